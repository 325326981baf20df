/*
 * Helpers that each register one published property or event on a TClassBuilder<T>, binding it to
 * the getter and setter that TControl or TWinControl already has, with the default that decides
 * whether it is written. Where a property is written only while its Parent* flag is off,
 * b.storedWhen follows at once and qualifies the property just registered, so that pair of calls
 * must stay together. The TabOrder, TabStop, OnEnter, OnExit and key helpers bind TWinControl
 * members, so T must derive from TWinControl for them to compile.
 */
#pragma once
// Declaring the platform's common control properties in a class table.
// Each stand-in class lists the properties it publishes, in the platform's
// order, with these one-liners:
//
//   QV_DEFINE_CLASS(TPanel, TCustomPanel, [](TClassBuilder<TPanel>& b) {
//       props::Align(b);
//       props::Caption(b);
//       props::Color(b, clBtnFace);
//       ...
//       props::OnClick(b);
//   })
//
// Defaults are the values a new control has, so that a control fresh from
// its constructor writes nothing but what differs. Colour, font, Ctl3D,
// bidi mode and show-hint are stored only while not taken from the parent.

#include "platform/controls/Control.h"
#include "platform/controls/GraphicsBridge.h"
#include "platform/controls/Menus.h"

namespace props {

// A member of a base class seen as a member of T (event properties need
// the exact class).
template <class T, class B, class E>
E T::*as(E B::*member)
{
    return static_cast<E T::*>(member);
}

// Classes whose new controls start docked pass their own def, so that Align is still written only
// when it differs.
template <class T> void Align(TClassBuilder<T>& b, TAlign def = alNone)
{
    b.template enumeration<TAlign>(QStringLiteral("Align"), kAlignInfo, &TControl::Align, &TControl::SetAlign, def);
}
template <class T> void Anchors(TClassBuilder<T>& b)
{
    // A set property: the default of akLeft plus akTop leaves the common case out of the stream,
    // while akLeft, akTop, akRight is written.
    b.set(QStringLiteral("Anchors"), kAnchorsInfo, &TControl::Anchors, &TControl::SetAnchors, kDefaultAnchors);
}
template <class T> void BiDiMode(TClassBuilder<T>& b)
{
    b.template enumeration<int>(QStringLiteral("BiDiMode"), kBiDiModeInfo, &TControl::BiDiMode,
                                &TControl::SetBiDiMode, bdLeftToRight);
    // Written only while the control has its own mode; SetBiDiMode clears ParentBiDiMode, so
    // reading BiDiMode back leaves it the control's own.
    b.storedWhen([](const T& c) { return !c.ParentBiDiMode(); });
}
template <class T> void ParentBiDiMode(TClassBuilder<T>& b)
{
    b.boolean(QStringLiteral("ParentBiDiMode"), &TControl::ParentBiDiMode, &TControl::SetParentBiDiMode, true);
}
template <class T> void Caption(TClassBuilder<T>& b)
{
    // Caption and Text both reach m_text through GetText and SetText, so a class publishes one or
    // the other under the platform's name.
    b.string(QStringLiteral("Caption"), &TControl::Caption, &TControl::SetCaption);
}
template <class T> void Text(TClassBuilder<T>& b)
{
    b.string(QStringLiteral("Text"), &TControl::GetText, &TControl::SetText);
}
template <class T> void Color(TClassBuilder<T>& b, TColor def)
{
    // There is no default def: each class passes the colour its new controls have (clBtnFace for a
    // panel), and the value goes through colorIdentMap so named colours can be matched.
    b.intIdent(QStringLiteral("Color"), colorIdentMap(), &TControl::Color, &TControl::SetColor, int(def));
    b.storedWhen([](const T& c) { return !c.ParentColor(); });
}
template <class T> void ParentColor(TClassBuilder<T>& b, bool def)
{
    b.boolean(QStringLiteral("ParentColor"), &TControl::ParentColor, &TControl::SetParentColor, def);
}
template <class T> void Constraints(TClassBuilder<T>& b)
{
    // A nested object with no setter: its fields are read into the control's own TSizeConstraints
    // reached through the getter.
    b.template object<TSizeConstraints>(QStringLiteral("Constraints"), &TControl::Constraints);
}
template <class T> void Ctl3D(TClassBuilder<T>& b)
{
    // SetCtl3D also clears ParentCtl3D, so a Ctl3D value, stored only while ParentCtl3D is false,
    // reads back with that flag still false.
    b.boolean(QStringLiteral("Ctl3D"), &TControl::Ctl3D, &TControl::SetCtl3D, true);
    b.storedWhen([](const T& c) { return !c.ParentCtl3D(); });
}
template <class T> void ParentCtl3D(TClassBuilder<T>& b)
{
    b.boolean(QStringLiteral("ParentCtl3D"), &TControl::ParentCtl3D, &TControl::SetParentCtl3D, true);
}
template <class T> void DragCursor(TClassBuilder<T>& b)
{
    // Written through kCursorIdents, so listed cursors such as crDrag (-12) appear by name.
    b.intIdent(QStringLiteral("DragCursor"), kCursorIdents, &TControl::DragCursor, &TControl::SetDragCursor,
               int(crDrag));
}
template <class T> void DragKind(TClassBuilder<T>& b)
{
    b.template enumeration<int>(QStringLiteral("DragKind"), kDragKindInfo, &TControl::DragKind,
                                &TControl::SetDragKind, dkDrag);
}
template <class T> void DragMode(TClassBuilder<T>& b)
{
    b.template enumeration<int>(QStringLiteral("DragMode"), kDragModeInfo, &TControl::DragMode,
                                &TControl::SetDragMode, dmManual);
}
template <class T> void Enabled(TClassBuilder<T>& b)
{
    b.boolean(QStringLiteral("Enabled"), &TControl::Enabled, &TControl::SetEnabled, true);
}
template <class T> void Font(TClassBuilder<T>& b)
{
    // Registered through the non-const Font() getter; the TFont object is streamed in place and
    // only while the control does not take the parent's font.
    b.template object<TFont>(QStringLiteral("Font"), &TControl::Font);
    b.storedWhen([](const T& c) { return !c.ParentFont(); });
}
template <class T> void ParentFont(TClassBuilder<T>& b, bool def = true)
{
    b.boolean(QStringLiteral("ParentFont"), &TControl::ParentFont, &TControl::SetParentFont, def);
}
template <class T> void ShowHint(TClassBuilder<T>& b)
{
    // Stored whenever it is the control's own (false too): read back,
    // ParentShowHint False keeps what the parent gave meanwhile.
    b.boolean(QStringLiteral("ShowHint"), &TControl::ShowHint, &TControl::SetShowHint, std::nullopt);
    b.storedWhen([](const T& c) { return !c.ParentShowHint(); });
}
template <class T> void ParentShowHint(TClassBuilder<T>& b)
{
    b.boolean(QStringLiteral("ParentShowHint"), &TControl::ParentShowHint, &TControl::SetParentShowHint, true);
}
template <class T> void PopupMenu(TClassBuilder<T>& b)
{
    // A reference to a TPopupMenu component, not a nested object, set through SetPopupMenu.
    b.template component<TPopupMenu>(QStringLiteral("PopupMenu"), &TControl::PopupMenu, &TControl::SetPopupMenu);
}
template <class T> void TabOrder(TClassBuilder<T>& b)
{
    // With -1 as the default, any position a windowed control has in its parent's tab order is
    // written.
    b.integer(QStringLiteral("TabOrder"), &TWinControl::TabOrder, &TWinControl::SetTabOrder, -1);
}
template <class T> void TabStop(TClassBuilder<T>& b, bool def)
{
    b.boolean(QStringLiteral("TabStop"), &TWinControl::TabStop, &TWinControl::SetTabStop, def);
}
template <class T> void Visible(TClassBuilder<T>& b)
{
    b.boolean(QStringLiteral("Visible"), &TControl::Visible, &TControl::SetVisible, true);
}

// --- Events ---
template <class T> void OnClick(TClassBuilder<T>& b) { b.event(QStringLiteral("OnClick"), as<T>(&TControl::OnClick)); }
template <class T> void OnDblClick(TClassBuilder<T>& b) { b.event(QStringLiteral("OnDblClick"), as<T>(&TControl::OnDblClick)); }
template <class T> void OnEnter(TClassBuilder<T>& b) { b.event(QStringLiteral("OnEnter"), as<T>(&TWinControl::OnEnter)); }
template <class T> void OnExit(TClassBuilder<T>& b) { b.event(QStringLiteral("OnExit"), as<T>(&TWinControl::OnExit)); }
template <class T> void OnKeyDown(TClassBuilder<T>& b) { b.event(QStringLiteral("OnKeyDown"), as<T>(&TWinControl::OnKeyDown)); }
template <class T> void OnKeyPress(TClassBuilder<T>& b) { b.event(QStringLiteral("OnKeyPress"), as<T>(&TWinControl::OnKeyPress)); }
template <class T> void OnKeyUp(TClassBuilder<T>& b) { b.event(QStringLiteral("OnKeyUp"), as<T>(&TWinControl::OnKeyUp)); }
template <class T> void OnMouseDown(TClassBuilder<T>& b) { b.event(QStringLiteral("OnMouseDown"), as<T>(&TControl::OnMouseDown)); }
template <class T> void OnMouseMove(TClassBuilder<T>& b) { b.event(QStringLiteral("OnMouseMove"), as<T>(&TControl::OnMouseMove)); }
template <class T> void OnMouseUp(TClassBuilder<T>& b) { b.event(QStringLiteral("OnMouseUp"), as<T>(&TControl::OnMouseUp)); }
// OnResize fires once per new widget size, as sizeMaybeChanged reports it, not once per SetBounds
// call.
template <class T> void OnResize(TClassBuilder<T>& b) { b.event(QStringLiteral("OnResize"), as<T>(&TControl::OnResize)); }

// The mouse trio in the platform's order.
template <class T> void MouseEvents(TClassBuilder<T>& b)
{
    // The order of these calls is the order the three properties take in the class table.
    OnMouseDown(b);
    OnMouseMove(b);
    OnMouseUp(b);
}
template <class T> void KeyEvents(TClassBuilder<T>& b)
{
    OnKeyDown(b);
    OnKeyPress(b);
    OnKeyUp(b);
}

} // namespace props
