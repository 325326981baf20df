#pragma once
// The platform group box's published properties, for TGroupBox and the
// program's own group boxes (which add theirs before these).

#include "platform/controls/ControlProps.h"
#include "platform/controls/StdCtrls.h"

template <class T>
void publishGroupBoxProperties(TClassBuilder<T>& b)
{
    props::Align(b);
    props::Anchors(b);
    props::BiDiMode(b);
    props::Caption(b);
    props::Color(b, clBtnFace);
    props::Constraints(b);
    props::Ctl3D(b);
    props::DragCursor(b);
    props::DragKind(b);
    props::DragMode(b);
    props::Enabled(b);
    props::Font(b);
    props::ParentBiDiMode(b);
    props::ParentColor(b, true);
    props::ParentCtl3D(b);
    props::ParentFont(b);
    props::ParentShowHint(b);
    props::PopupMenu(b);
    props::ShowHint(b);
    props::TabOrder(b);
    props::TabStop(b, false);
    props::Visible(b);
    props::OnClick(b);
    props::OnDblClick(b);
    props::OnEnter(b);
    props::OnExit(b);
    props::MouseEvents(b);
}

