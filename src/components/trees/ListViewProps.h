/*
 * Publishes the list view's published properties and events on the class builder of T, for
 * TListView and its descendants. Properties come first in name order, then the events. Each
 * property binds a getter, a setter where there is one, and a default value. Each default equals
 * the matching member initializer in TListView: bsSingle, ColumnClick true, HideSelection true,
 * ShowColumnHeaders true, ViewStyle vsIcon, the other switches false. If one is changed, the other
 * must change with it.
 */
#pragma once
// The published properties of the list view family, in the platform's
// order; TListView and its descendants publish them through this helper.

#include "components/trees/ListView.h"
#include "platform/controls/ControlProps.h"

template <class T>
void publishListView(TClassBuilder<T>& b)
{
    props::Align(b);
    props::Anchors(b);
    // The member functions are TListView's, so T must be TListView or derive from it.
    b.template enumeration<TBorderStyle>(QStringLiteral("BorderStyle"), kBorderStyleInfo, &TListView::BorderStyle,
                                &TListView::SetBorderStyle, bsSingle);
    b.boolean(QStringLiteral("Checkboxes"), &TListView::Checkboxes, &TListView::SetCheckboxes, false);
    // The default color is clWindow, not the control's usual one; ParentColor below then defaults
    // to false.
    props::Color(b, clWindow);
    // Columns and Items have no setter: the stream fills the objects returned by the getters in
    // place.
    b.template collection<TListColumns>(QStringLiteral("Columns"), &TListView::Columns);
    b.boolean(QStringLiteral("ColumnClick"), &TListView::ColumnClick, &TListView::SetColumnClick, true);
    props::Constraints(b);
    props::Ctl3D(b);
    props::DragCursor(b);
    props::DragKind(b);
    props::DragMode(b);
    props::Enabled(b);
    props::Font(b);
    b.boolean(QStringLiteral("GridLines"), &TListView::GridLines, &TListView::SetGridLines, false);
    b.boolean(QStringLiteral("HideSelection"), &TListView::HideSelection, &TListView::SetHideSelection, true);
    // The items travel as TListItems' defined property "Data", in the binary form described at
    // TListItems.
    b.template object<TListItems>(QStringLiteral("Items"), &TListView::Items);
    // Image lists are component references, cleared through TListView::Notification when the list
    // goes away.
    b.template component<TImageList>(QStringLiteral("LargeImages"), &TListView::LargeImages,
                                     &TListView::SetLargeImages);
    b.boolean(QStringLiteral("MultiSelect"), &TListView::MultiSelect, &TListView::SetMultiSelect, false);
    b.boolean(QStringLiteral("ReadOnly"), &TListView::ReadOnly, &TListView::SetReadOnly, false);
    b.boolean(QStringLiteral("RowSelect"), &TListView::RowSelect, &TListView::SetRowSelect, false);
    props::ParentColor(b, false);
    props::ParentFont(b);
    props::ParentShowHint(b);
    props::PopupMenu(b);
    b.boolean(QStringLiteral("ShowColumnHeaders"), &TListView::ShowColumnHeaders, &TListView::SetShowColumnHeaders,
              true);
    props::ShowHint(b);
    b.template component<TImageList>(QStringLiteral("SmallImages"), &TListView::SmallImages,
                                     &TListView::SetSmallImages);
    props::TabOrder(b);
    props::TabStop(b, true);
    b.template enumeration<TViewStyle>(QStringLiteral("ViewStyle"), kViewStyleInfo, &TListView::ViewStyle,
                              &TListView::SetViewStyle, vsIcon);
    props::Visible(b);
    // props::as<T> adapts the event member of TListView to the builder of T.
    b.event(QStringLiteral("OnChange"), props::as<T>(&TListView::OnChange));
    props::OnClick(b);
    b.event(QStringLiteral("OnColumnClick"), props::as<T>(&TListView::OnColumnClick));
    props::OnDblClick(b);
    b.event(QStringLiteral("OnEdited"), props::as<T>(&TListView::OnEdited));
    b.event(QStringLiteral("OnEditing"), props::as<T>(&TListView::OnEditing));
    props::OnEnter(b);
    props::OnExit(b);
    props::KeyEvents(b);
    props::MouseEvents(b);
}
