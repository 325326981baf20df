/*
 * A template that registers the panel's properties on the builder of any class derived from
 * TCustomPanel. It mixes the shared props:: helpers with calls bound to TCustomPanel's getters and
 * setters. Calling it fixes the order in which the properties are published. The defaults given
 * here match TCustomPanel's initializers and constructor, so a fresh panel holds every default.
 */
#pragma once
// The platform panel's published properties, for TPanel and the program's
// own panels (which add theirs before these).

#include "platform/controls/ControlProps.h"
#include "platform/controls/Panel.h"

template <class T>
void publishPanelProperties(TClassBuilder<T>& b)
{
    props::Align(b);
    // The template keyword is needed because b's type depends on T. The default taCenter matches
    // m_alignment's initializer.
    b.template enumeration<TAlignment>(QStringLiteral("Alignment"), kAlignmentInfo, &TCustomPanel::Alignment,
                                       &TCustomPanel::SetAlignment, taCenter);
    props::Anchors(b);
    b.boolean(QStringLiteral("AutoSize"), &TCustomPanel::AutoSize, &TCustomPanel::SetAutoSize, false);
    b.template enumeration<TBevelCut>(QStringLiteral("BevelInner"), kBevelCutInfo, &TCustomPanel::BevelInner,
                                      &TCustomPanel::SetBevelInner, bvNone);
    b.template enumeration<TBevelCut>(QStringLiteral("BevelOuter"), kBevelCutInfo, &TCustomPanel::BevelOuter,
                                      &TCustomPanel::SetBevelOuter, bvRaised);
    b.integer(QStringLiteral("BevelWidth"), &TCustomPanel::BevelWidth, &TCustomPanel::SetBevelWidth, 1);
    props::BiDiMode(b);
    b.integer(QStringLiteral("BorderWidth"), &TCustomPanel::BorderWidth, &TCustomPanel::SetBorderWidth, 0);
    b.template enumeration<TBorderStyle>(QStringLiteral("BorderStyle"), kBorderStyleInfo, &TCustomPanel::BorderStyle,
                                         &TCustomPanel::SetBorderStyle, bsNone);
    props::Caption(b);
    // clBtnFace here and ParentColor false below are the values the constructor sets.
    props::Color(b, clBtnFace);
    props::Constraints(b);
    props::Ctl3D(b);
    b.boolean(QStringLiteral("UseDockManager"), &TCustomPanel::UseDockManager, &TCustomPanel::SetUseDockManager, true);
    b.boolean(QStringLiteral("DockSite"), &TCustomPanel::DockSite, &TCustomPanel::SetDockSite, false);
    props::DragCursor(b);
    props::DragKind(b);
    props::DragMode(b);
    props::Enabled(b);
    b.boolean(QStringLiteral("FullRepaint"), &TCustomPanel::FullRepaint, &TCustomPanel::SetFullRepaint, true);
    props::Font(b);
    b.boolean(QStringLiteral("Locked"), &TCustomPanel::Locked, &TCustomPanel::SetLocked, false);
    props::ParentBiDiMode(b);
    props::ParentColor(b, false);
    props::ParentCtl3D(b);
    props::ParentFont(b);
    props::ParentShowHint(b);
    props::PopupMenu(b);
    props::ShowHint(b);
    props::TabOrder(b);
    // TabStop defaults to false, in line with the constructor's Qt::NoFocus.
    props::TabStop(b, false);
    props::Visible(b);
    props::OnClick(b);
    props::OnDblClick(b);
    props::OnEnter(b);
    props::OnExit(b);
    props::MouseEvents(b);
    props::OnResize(b);
}
