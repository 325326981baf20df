/*
 * Lets the keyboard open context menus. The Applications key with no modifier, or Shift+F10, sends
 * a keyboard QContextMenuEvent to the widget at a point near its current item or caret.
 * AddKeyboardPopupRoad installs an event filter that tests each key press with IsPopupKey and then
 * calls RequestPopupFromKeyboard. The key is swallowed only when the widget accepts the request.
 */
#include "platform/controls/KeyboardPopup.h"

#include "platform/controls/Control.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QWidget>
#include <algorithm>

bool IsPopupKey(quint16 key, TShiftState shift)
{
    // Only Shift, Alt and Ctrl count; other shift bits are dropped, so Ctrl+Shift+F10 does not
    // match.
    const TShiftState keys = shift & (ssShift | ssAlt | ssCtrl);
    return (key == kVkApps && keys == 0) || (key == kVkF10 && keys == ssShift);
}

QPoint KeyboardPopupPoint(const QWidget* widget)
{
    if (const auto* view = qobject_cast<const QAbstractItemView*>(widget)) {
        // The current item, in the viewport (where a right click lands).
        const QModelIndex current = view->currentIndex();
        const QRect item =
            current.isValid() ? view->visualRect(current).intersected(view->viewport()->rect()) : QRect();
        // With no valid current item, or one scrolled out of the viewport, the menu opens at the
        // viewport's top-left.
        if (item.isEmpty())
            return QPoint(0, 0);
        // The point sits just inside the item's left edge: a 10-pixel-wide item gives left+5, a
        // 100-pixel one left+8, at the item's vertical centre.
        return QPoint(item.left() + std::min(8, item.width() / 2), item.center().y());
    }
    const QRect caret = widget->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    // Other widgets report their caret through the input method query; without a caret the
    // widget's top-left is used.
    return caret.isValid() ? caret.center() : QPoint(0, 0);
}

bool RequestPopupFromKeyboard(QWidget* widget)
{
    // Refused for a missing or disabled widget, or while another popup is open.
    if (!widget || !widget->isEnabled() || QApplication::activePopupWidget())
        return false;
    const QPoint at = KeyboardPopupPoint(widget);
    const auto* view = qobject_cast<const QAbstractItemView*>(widget);
    // For item views the point is in viewport coordinates, so it must be mapped from the viewport.
    const QPoint global = view ? view->viewport()->mapToGlobal(at) : widget->mapToGlobal(at);
    // Accepted unless ignored, as every event starts: a widget that opens
    // its own menu need not say so.
    QContextMenuEvent request(QContextMenuEvent::Keyboard, at, global, QApplication::keyboardModifiers());
    QApplication::sendEvent(widget, &request);
    return request.isAccepted();
}

namespace {

class TKeyboardPopupRoad : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // True eats the key only when a popup request was accepted; otherwise the key reaches the
        // widget as usual.
        return IsPopupKey(virtualKeyOf(key->key()), shiftStateOf(key->modifiers()))
               && RequestPopupFromKeyboard(qobject_cast<QWidget*>(watched));
    }
};

} // namespace

void AddKeyboardPopupRoad(QWidget* widget)
{
    // The filter is parented to the widget, so Qt deletes it along with the widget; a null widget
    // is ignored.
    if (widget)
        widget->installEventFilter(new TKeyboardPopupRoad(widget));
}
