// The editor window's input: Qt's key and mouse events run the model's
// handling, and the model hands the platform's part of it (the control's
// key, mouse and double-click events) back to the control. Also the size
// checks a control makes before taking new bounds.
#include "components/editor/KQEditor.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>
#include <unordered_map>

// The model's shift set is the platform's, bit for bit.
static_assert(EditShift::Shift == ssShift && EditShift::Alt == ssAlt && EditShift::Ctrl == ssCtrl
              && EditShift::Left == ssLeft && EditShift::Right == ssRight && EditShift::Middle == ssMiddle
              && EditShift::Double == ssDouble);

namespace {

TEditMouseButton editButtonOf(TMouseButton button)
{
    switch (button) {
    case mbRight: return TEditMouseButton::Right;
    case mbMiddle: return TEditMouseButton::Middle;
    default: return TEditMouseButton::Left;
    }
}

TMouseButton platformButtonOf(TEditMouseButton button)
{
    switch (button) {
    case TEditMouseButton::Right: return mbRight;
    case TEditMouseButton::Middle: return mbMiddle;
    default: return mbLeft;
    }
}

// The Qt key of a virtual-key code (0 when none), the inverse of
// virtualKeyOf over the keys that have a code; where several Qt keys share
// one code, the first listed wins.
int qtKeyOf(quint16 virtualKey)
{
    static const std::unordered_map<quint16, int> keys = [] {
        std::vector<int> candidates = {
            Qt::Key_Backspace, Qt::Key_Tab, Qt::Key_Return, Qt::Key_Shift, Qt::Key_Control, Qt::Key_Alt,
            Qt::Key_Pause, Qt::Key_CapsLock, Qt::Key_Escape, Qt::Key_Space, Qt::Key_PageUp, Qt::Key_PageDown,
            Qt::Key_End, Qt::Key_Home, Qt::Key_Left, Qt::Key_Up, Qt::Key_Right, Qt::Key_Down, Qt::Key_Print,
            Qt::Key_Insert, Qt::Key_Delete, Qt::Key_Help, Qt::Key_Asterisk, Qt::Key_Plus, Qt::Key_Minus,
            Qt::Key_Period, Qt::Key_Comma, Qt::Key_Slash, Qt::Key_Backtab, Qt::Key_Enter};
        for (int k = Qt::Key_A; k <= Qt::Key_Z; ++k)
            candidates.push_back(k);
        for (int k = Qt::Key_0; k <= Qt::Key_9; ++k)
            candidates.push_back(k);
        for (int k = Qt::Key_F1; k <= Qt::Key_F24; ++k)
            candidates.push_back(k);
        std::unordered_map<quint16, int> map;
        for (int key : candidates)
            if (const quint16 code = virtualKeyOf(key))
                map.emplace(code, key);
        return map;
    }();
    const auto it = keys.find(virtualKey);
    return it == keys.end() ? 0 : it->second;
}

} // namespace

// ---------------------------------------------------------------- bounds

void TKQCustomEditor::SetBounds(int left, int top, int width, int height)
{
    if (!isLoading() && (width != Width() || height != Height())) {
        bool resize = true;
        OnCanResize(this, width, height, resize);
        if (!resize) {
            width = Width();
            height = Height();
        }
        TSizeConstraints* limits = Constraints();
        int minWidth = limits->MinWidth(), minHeight = limits->MinHeight();
        int maxWidth = limits->MaxWidth(), maxHeight = limits->MaxHeight();
        OnConstrainedResize(this, minWidth, minHeight, maxWidth, maxHeight);
        if (maxWidth > 0)
            width = std::min(width, maxWidth);
        if (maxHeight > 0)
            height = std::min(height, maxHeight);
        width = std::max(width, minWidth);
        height = std::max(height, minHeight);
    }
    ControlBase::SetBounds(left, top, width, height);
}

// ---------------------------------------------------------------- platform entry points

bool TKQCustomEditor::KeyDown(quint16& key, TShiftState shift)
{
    if (TEditorModel::KeyDown(qtKeyOf(key), shift)) {
        key = 0;
        return false;
    }
    return true;
}

bool TKQCustomEditor::KeyPress(QChar& key)
{
    TEditorModel::KeyPress(key);
    return false; // the editor took the character (or swallowed it)
}

void TKQCustomEditor::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TEditorModel::MouseDown(editButtonOf(button), shift, x, y);
}

void TKQCustomEditor::MouseMove(TShiftState shift, int x, int y)
{
    TEditorModel::MouseMove(shift, x, y);
}

void TKQCustomEditor::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TEditorModel::MouseUp(editButtonOf(button), shift, x, y);
}

void TKQCustomEditor::DblClick()
{
    TEditorModel::DblClick();
}

// ---------------------------------------------------------------- the platform's handling

void TKQCustomEditor::platformKeyDown(int& key, TEditShift shift)
{
    quint16 code = virtualKeyOf(key);
    if (code == 0)
        return; // the platform has no code for this key, so no event
    const quint16 before = code;
    TWinControl::KeyDown(code, shift);
    if (code != before)
        key = qtKeyOf(code);
}

void TKQCustomEditor::platformKeyPress(QChar& character)
{
    TWinControl::KeyPress(character);
}

void TKQCustomEditor::platformKeyUp(int& key, TEditShift shift)
{
    quint16 code = virtualKeyOf(key);
    if (code != 0)
        TWinControl::KeyUp(code, shift);
}

void TKQCustomEditor::platformMouseDown(TEditMouseButton button, TEditShift shift, int x, int y)
{
    TWinControl::MouseDown(platformButtonOf(button), shift, x, y);
}

void TKQCustomEditor::platformMouseMove(TEditShift shift, int x, int y)
{
    TWinControl::MouseMove(shift, x, y);
}

void TKQCustomEditor::platformMouseUp(TEditMouseButton button, TEditShift shift, int x, int y)
{
    TWinControl::MouseUp(platformButtonOf(button), shift, x, y);
}

void TKQCustomEditor::platformDblClick()
{
    TWinControl::DblClick();
}

// ---------------------------------------------------------------- Qt events

bool TKQCustomEditor::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // Keys of the key map and typed characters belong to the editor, not
        // to shortcuts of the window around it.
        auto* key = static_cast<QKeyEvent*>(event);
        const TEditShift shift = shiftStateOf(key->modifiers());
        if (ChordPending() || Keyboard().LookupKey(key->key(), shift) != 0
            || (!key->text().isEmpty() && !(shift & (EditShift::Ctrl | EditShift::Alt)))) {
            event->accept();
            return true;
        }
    }
    return ControlBase::event(event);
}

bool TKQCustomEditor::focusNextPrevChild(bool)
{
    return false; // Tab and Shift+Tab are editor commands
}

void TKQCustomEditor::keyPressEvent(QKeyEvent* event)
{
    // The key map holds Qt keys, so the model gets the Qt key; the control's
    // OnKeyDown sees its virtual-key code on the way.
    int key = event->key();
    if (key == Qt::Key_Backtab)
        key = Qt::Key_Tab;
    else if (key == Qt::Key_Enter)
        key = Qt::Key_Return;
    const TEditShift shift = shiftStateOf(event->modifiers());
    const bool pendingBefore = ChordPending();
    const bool consumed = TEditorModel::KeyDown(key, shift);

    QString text = event->text();
    // Ctrl with a letter types the control character of that letter, which
    // only pads the line when no command is bound to it.
    if ((shift & EditShift::Ctrl) && !(shift & EditShift::Alt) && key >= Qt::Key_A && key <= Qt::Key_Z)
        text = QString(QChar(key - Qt::Key_A + 1));
    // Alt alone makes menu accelerators, not characters.
    const bool menuKey = (shift & EditShift::Alt) && !(shift & EditShift::Ctrl);
    if (!menuKey && !text.isEmpty() && key != Qt::Key_Escape) {
        for (QChar c : text)
            TEditorModel::KeyPress(c);
        event->accept();
        return;
    }
    if (consumed || pendingBefore)
        event->accept();
    else
        event->ignore();
}

void TKQCustomEditor::keyReleaseEvent(QKeyEvent* event)
{
    TEditorModel::KeyUp(event->key(), shiftStateOf(event->modifiers()));
    event->accept();
}

// Mouse events of the viewport arrive here in viewport coordinates. They are
// taken whole: the scroll area's own handlers would pass them on to the
// parent control.
void TKQCustomEditor::mousePressEvent(QMouseEvent* event)
{
    m_leftPressedInside = event->button() == Qt::LeftButton;
    const QPoint at = event->position().toPoint();
    MouseDown(mouseButtonOf(event->button()), shiftStateOf(event->modifiers(), event->buttons()), at.x(), at.y());
    event->accept();
}

void TKQCustomEditor::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    MouseMove(shiftStateOf(event->modifiers(), event->buttons()), at.x(), at.y());
    event->accept();
}

void TKQCustomEditor::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    const bool click =
        m_leftPressedInside && event->button() == Qt::LeftButton && viewport()->rect().contains(at);
    m_leftPressedInside = false;
    if (click)
        Click();
    MouseUp(mouseButtonOf(event->button()), shiftStateOf(event->modifiers(), event->buttons()), at.x(), at.y());
    event->accept();
}

void TKQCustomEditor::mouseDoubleClickEvent(QMouseEvent* event)
{
    // As the platform does it: the double click first, then the press that
    // comes with it (which the double click told the editor to swallow).
    if (event->button() == Qt::LeftButton)
        DblClick();
    const QPoint at = event->position().toPoint();
    MouseDown(mouseButtonOf(event->button()), shiftStateOf(event->modifiers(), event->buttons()) | ssDouble,
              at.x(), at.y());
    event->accept();
}

void TKQCustomEditor::contextMenuEvent(QContextMenuEvent* event)
{
    // The event's position is the viewport's; the popup wants the control's.
    if (popupAt(mapFromGlobal(event->globalPos())))
        event->accept();
    else
        QAbstractScrollArea::contextMenuEvent(event);
}

void TKQCustomEditor::focusInEvent(QFocusEvent* event)
{
    ControlBase::focusInEvent(event);
    m_caretHidden = 0;
    m_blinkOn = true;
    m_blinkTimer.start();
    m_caretRect = caretRect();
    viewport()->update(m_caretRect);
}

void TKQCustomEditor::focusOutEvent(QFocusEvent* event)
{
    ControlBase::focusOutEvent(event);
    m_blinkTimer.stop();
    viewport()->update(m_caretRect);
}
