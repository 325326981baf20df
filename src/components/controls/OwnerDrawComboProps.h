/*
 * Publishes the property list the owner-drawn pickers share and is called from each one's class
 * definition. withAnchors puts Anchors at the front. The rest follow in one fixed order with their
 * stored defaults.
 */
#pragma once
// The published properties the owner-drawn pickers share, in the
// platform's order (the colour picker adds Anchors, the font picker not).

#include "components/controls/OwnerDrawCombo.h"
#include "platform/controls/ControlProps.h"

template <class T>
inline void publishOwnerDrawCombo(TClassBuilder<T>& b, bool withAnchors)
{
    if (withAnchors)
        props::Anchors(b);
    props::Color(b, clWindow);
    props::Ctl3D(b);
    props::DragMode(b);
    props::DragCursor(b);
    b.integer(QStringLiteral("DropDownCount"), &TCustomComboBox::DropDownCount, &TCustomComboBox::SetDropDownCount,
              8);
    props::Enabled(b);
    props::Font(b);
    // b has a type that depends on T, so the template keyword is needed before a member template
    // called with explicit arguments.
    b.template enumeration<TImeMode>(QStringLiteral("ImeMode"), kImeModeInfo, &TOwnerDrawCombo::ImeMode,
                                     &TOwnerDrawCombo::SetImeMode, imDontCare);
    b.string(QStringLiteral("ImeName"), &TOwnerDrawCombo::ImeName, &TOwnerDrawCombo::SetImeName);
    // Set from the font; stored as it is.
    b.integer(QStringLiteral("ItemHeight"), &TCustomComboBox::ItemHeight, &TCustomComboBox::SetItemHeight,
              std::nullopt);
    b.integer(QStringLiteral("MaxLength"), &TCustomComboBox::MaxLength, &TCustomComboBox::SetMaxLength, 0);
    props::ParentColor(b, false);
    props::ParentCtl3D(b);
    props::ParentFont(b);
    props::ParentShowHint(b);
    props::PopupMenu(b);
    props::ShowHint(b);
    b.boolean(QStringLiteral("Sorted"), &TOwnerDrawCombo::SortedFlag, &TOwnerDrawCombo::SetSortedFlag, false);
    props::TabOrder(b);
    props::TabStop(b, true);
    props::Visible(b);
    // OnChange and OnDropDown are members of TCustomComboBox; each member pointer goes through
    // props::as<T> before it is registered.
    b.event(QStringLiteral("OnChange"), props::as<T>(&TCustomComboBox::OnChange));
    props::OnClick(b);
    props::OnDblClick(b);
    b.event(QStringLiteral("OnDropDown"), props::as<T>(&TCustomComboBox::OnDropDown));
    props::OnEnter(b);
    props::OnExit(b);
    props::KeyEvents(b);
}
