/*
 * Registers a tree view's published properties and events on a class builder, one call per entry.
 * Most entries go through the shared props helpers, while the tree-specific ones bind a
 * TCustomTreeView getter and setter pair plus a last argument handed to the builder with it. T is
 * the concrete view class the builder describes, and events go through props::as<T> so that the
 * TCustomTreeView member pointers fit a builder for T. The flag full decides only the two guarded
 * entries; both kinds of view get everything else. Items comes last and is published as a
 * TTreeNodes object through its getter alone.
 */
#pragma once
// The published properties of the program's tree views, in the platform's
// order. The check tree (full = false) draws its own boxes and publishes
// neither StateImages nor OnContextPopup. The drag, dock and custom-draw
// events are not published: the controls have no such machinery.

#include "components/trees/CustomTreeV.h"
#include "platform/controls/ControlProps.h"

template <class T>
void publishTreeView(TClassBuilder<T>& b, bool full)
{
    props::Align(b);
    props::Anchors(b);
    // Getter and setter are TCustomTreeView members, so a builder for any class derived from it
    // can use them without wrapping.
    b.boolean(QStringLiteral("AutoExpand"), &TCustomTreeView::AutoExpand, &TCustomTreeView::SetAutoExpand, false);
    props::BiDiMode(b);
    // The template keyword is required here because TClassBuilder<T> is a dependent type and
    // enumeration is called with an explicit template argument.
    b.template enumeration<TBorderStyle>(QStringLiteral("BorderStyle"), kBorderStyleInfo,
                                         &TCustomTreeView::BorderStyle, &TCustomTreeView::SetBorderStyle, bsSingle);
    b.integer(QStringLiteral("BorderWidth"), &TCustomTreeView::BorderWidth, &TCustomTreeView::SetBorderWidth, 0);
    b.integer(QStringLiteral("ChangeDelay"), &TCustomTreeView::ChangeDelay, &TCustomTreeView::SetChangeDelay, 0);
    // Color is given clWindow and ParentColor is given false further down; the view keeps a window
    // colour of its own instead of taking the parent's.
    props::Color(b, clWindow);
    props::Ctl3D(b);
    props::Constraints(b);
    props::DragKind(b);
    props::DragCursor(b);
    props::DragMode(b);
    props::Enabled(b);
    props::Font(b);
    b.boolean(QStringLiteral("HideSelection"), &TCustomTreeView::HideSelection, &TCustomTreeView::SetHideSelection,
              true);
    b.boolean(QStringLiteral("HotTrack"), &TCustomTreeView::HotTrack, &TCustomTreeView::SetHotTrack, false);
    b.template component<TImageList>(QStringLiteral("Images"), &TCustomTreeView::Images, &TCustomTreeView::SetImages);
    b.integer(QStringLiteral("Indent"), &TCustomTreeView::Indent, &TCustomTreeView::SetIndent, 19);
    props::ParentBiDiMode(b);
    props::ParentColor(b, false);
    props::ParentCtl3D(b);
    props::ParentFont(b);
    props::ParentShowHint(b);
    props::PopupMenu(b);
    b.boolean(QStringLiteral("ReadOnly"), &TCustomTreeView::ReadOnly, &TCustomTreeView::SetReadOnly, false);
    b.boolean(QStringLiteral("RightClickSelect"), &TCustomTreeView::RightClickSelect,
              &TCustomTreeView::SetRightClickSelect, false);
    b.boolean(QStringLiteral("RowSelect"), &TCustomTreeView::RowSelect, &TCustomTreeView::SetRowSelect, false);
    b.boolean(QStringLiteral("ShowButtons"), &TCustomTreeView::ShowButtons, &TCustomTreeView::SetShowButtons, true);
    props::ShowHint(b);
    b.boolean(QStringLiteral("ShowLines"), &TCustomTreeView::ShowLines, &TCustomTreeView::SetShowLines, true);
    b.boolean(QStringLiteral("ShowRoot"), &TCustomTreeView::ShowRoot, &TCustomTreeView::SetShowRoot, true);
    b.template enumeration<TSortType>(QStringLiteral("SortType"), kSortTypeInfo, &TCustomTreeView::SortType,
                                      &TCustomTreeView::SetSortType, stNone);
    // StateImages is published only for the full tree view and falls between SortType and TabOrder
    // to keep the list in order.
    if (full)
        b.template component<TImageList>(QStringLiteral("StateImages"), &TCustomTreeView::StateImages,
                                         &TCustomTreeView::SetStateImages);
    props::TabOrder(b);
    props::TabStop(b, true);
    b.boolean(QStringLiteral("ToolTips"), &TCustomTreeView::ToolTips, &TCustomTreeView::SetToolTips, true);
    props::Visible(b);
    b.event(QStringLiteral("OnChange"), props::as<T>(&TCustomTreeView::OnChange));
    b.event(QStringLiteral("OnChanging"), props::as<T>(&TCustomTreeView::OnChanging));
    props::OnClick(b);
    b.event(QStringLiteral("OnCollapsed"), props::as<T>(&TCustomTreeView::OnCollapsed));
    b.event(QStringLiteral("OnCollapsing"), props::as<T>(&TCustomTreeView::OnCollapsing));
    b.event(QStringLiteral("OnCompare"), props::as<T>(&TCustomTreeView::OnCompare));
    if (full)
        b.event(QStringLiteral("OnContextPopup"), props::as<T>(&TCustomTreeView::OnContextPopup));
    props::OnDblClick(b);
    b.event(QStringLiteral("OnDeletion"), props::as<T>(&TCustomTreeView::OnDeletion));
    b.event(QStringLiteral("OnEdited"), props::as<T>(&TCustomTreeView::OnEdited));
    b.event(QStringLiteral("OnEditing"), props::as<T>(&TCustomTreeView::OnEditing));
    props::OnEnter(b);
    props::OnExit(b);
    b.event(QStringLiteral("OnExpanding"), props::as<T>(&TCustomTreeView::OnExpanding));
    b.event(QStringLiteral("OnExpanded"), props::as<T>(&TCustomTreeView::OnExpanded));
    b.event(QStringLiteral("OnGetImageIndex"), props::as<T>(&TCustomTreeView::OnGetImageIndex));
    b.event(QStringLiteral("OnGetSelectedIndex"), props::as<T>(&TCustomTreeView::OnGetSelectedIndex));
    props::KeyEvents(b);
    props::MouseEvents(b);
    // No setter is passed, so Items is published as a nested object whose content is streamed, and
    // the reference itself cannot be replaced.
    b.template object<TTreeNodes>(QStringLiteral("Items"), &TCustomTreeView::Items);
}
