#pragma once
// The keyboard road to popup menus: Shift+F10 and the menu key open the
// popup of the focused control at its current item (the current row of a
// list or tree, the caret of an edit), as a right click there would.
//
// A control asks for it in its key handling after its OnKeyDown handlers
// had their say (TWinControl::KeyDown does so for every control): the
// widget gets a context menu request of the keyboard kind, which it
// handles as it handles a right click (its popup menu, its OnContextPopup)
// or passes to its parents. Item views get the point in their viewport's
// coordinates, as a right click gives it.

#include "platform/controls/ControlTypes.h"

#include <QPoint>
#include <QtGlobal>

class QWidget;

// Virtual key codes of the two keys (the menu key is VK_APPS).
constexpr quint16 kVkApps = 0x5D;
constexpr quint16 kVkF10 = 0x79;

// Whether a key pressed asks for the popup: the menu key alone, or F10
// with Shift alone.
bool IsPopupKey(quint16 key, TShiftState shift);

// Where the popup of `widget` opens from the keyboard, in the coordinates
// a right click on its current item would carry.
QPoint KeyboardPopupPoint(const QWidget* widget);

// Sends `widget` a context menu request from the keyboard at that point;
// true when it (or a parent) took it. Nothing is sent while a popup is
// open already.
bool RequestPopupFromKeyboard(QWidget* widget);

// Plain Qt widgets that show a context menu of their own (a custom or an
// actions context menu) take the same keys: Shift+F10 and the menu key ask
// them for it from the keyboard. The road lives as long as the widget.
void AddKeyboardPopupRoad(QWidget* widget);
