// The editor model: keys, mouse and the auto-scroll timer of drag selection.
#include "components/editor/EditorModel.h"
#include "components/editor/EditorWords.h"
#include "platform/classlib/Cp1252.h"

#include <Qt>
#include <algorithm>

namespace {

// Modifier and lock keys, which may be pressed between the two keys of a chord.
bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift: case Qt::Key_Control: case Qt::Key_Alt: case Qt::Key_Meta:
    case Qt::Key_AltGr: case Qt::Key_CapsLock: case Qt::Key_Super_L: case Qt::Key_Super_R:
        return true;
    default:
        return false;
    }
}

} // namespace

bool TEditorModel::KeyDown(int key, TEditShift shift)
{
    // Only the modifier bits of the keys are kept for lookups.
    shift &= EditShift::Keys;
    int command = 0;
    if (!m_chordPending) {
        platformKeyDown(key, shift);
        m_chordKey = key;
        m_chordShift = shift;
        command = m_keyboard.LookupKey(key, shift);
        // The first key of a chord waits for the second; its character is swallowed.
        if (command == TKeyboard::ChordPending) {
            m_chordPending = true;
            m_swallowChar = true;
            return true;
        }
        // A key that ran a command swallows the character event that follows it.
        m_swallowChar = command != 0;
    } else {
        // A modifier pressed on its way to the second key keeps the chord.
        if (isModifierKey(key))
            return true;
        // The second key is looked up together with the first; it is consumed and the chord ends
        // even when no command matches.
        command = m_keyboard.LookupChord(m_chordKey, m_chordShift, key, shift);
        m_chordPending = false;
        m_swallowChar = true;
        if (command != 0)
            RunCommand(command);
        return true;
    }
    if (command != 0) {
        RunCommand(command);
        return true;
    }
    // False tells the caller the key was not used.
    return false;
}

void TEditorModel::KeyPress(QChar character)
{
    // Skips the character of a key KeyDown already handled.
    if (m_swallowChar) {
        m_swallowChar = false;
        return;
    }
    if (m_readOnly)
        return;
    viewHideCaret();
    platformKeyPress(character);
    // The code page 1252 byte is passed to RunCommand as the command number; a character without a
    // byte is refused with a message.
    const std::optional<unsigned char> code = cp1252::fromUnicode(character);
    if (code)
        RunCommand(*code);
    else
        viewRefused(QStringLiteral("The character \"%1\" cannot be stored in a script (code page 1252).")
                        .arg(character));
    viewShowCaret();
}

void TEditorModel::KeyUp(int key, TEditShift shift)
{
    platformKeyUp(key, shift);
}

// With a width of 8, x=12 gives column 1 and rest 4, an exact half with an odd column, so column
// 2; x=4 stays at column 0. Negative x is not rounded and is clamped to 0.
TEditorPos TEditorModel::PointToCell(int x, int y) const
{
    // Nearest character boundary, halves to even.
    int column = x / m_charWidth;
    const int rest = x % m_charWidth;
    if (x >= 0 && (2 * rest > m_charWidth || (2 * rest == m_charWidth && column % 2 == 1)))
        ++column;
    int row = y / m_rowHeight;
    column = std::max(column, 0) + m_leftColumn;
    row = std::max(row, 0) + m_topLine;
    // The cell is limited to the last visible column and the last line, so a click below the text
    // lands on the last line.
    column = std::min(column, std::max(LastVisibleColumn(), m_leftColumn));
    row = std::min(row, std::max(lastLineIndex(), 0));
    return TEditorPos{column, row};
}

void TEditorModel::MouseDown(TEditMouseButton button, TEditShift shift, int x, int y)
{
    // The press after a double-click is dropped, so it does not undo the selection DblClick made.
    if (m_swallowPress) {
        m_swallowPress = false;
        return;
    }
    viewHideCaret();
    // A left press resets the block format and the selection; other buttons keep the caret and
    // only take focus.
    if (button == TEditMouseButton::Left) {
        SetSelBlockFormat(bfNonInclusive);
        ClearSelection();
    }
    viewTakeFocus();
    const TEditorPos cell = PointToCell(x, y);
    if (button == TEditMouseButton::Left)
        SetCaret(cell.column, cell.line);
    m_dragTarget = m_caret;
    viewShowCaret();
    m_buttonDown = true;
    platformMouseDown(button, shift, x, y);
}

void TEditorModel::MouseMove(TEditShift shift, int x, int y)
{
    // Only a drag with the left button alone counts; the double-click flag is ignored.
    if (m_buttonDown && (shift & ~EditShift::Double) == EditShift::Left) {
        m_lastMouseY = y;
        const TEditorPos cell = PointToCell(x, y);
        if (cell.line <= LastVisibleLine()) {
            // The selection starts where the button went down, even when the
            // pointer has already left that cell.
            if (!m_selActive)
                ExtendSelection(m_caret.column, m_caret.line);
            ExtendSelection(cell.column, cell.line);
            MoveCaret(cell.column, cell.line);
            m_dragTarget = cell;
        }
        // The view hears about auto-scroll only when the pointer crosses the top or bottom edge.
        const bool outside = y < 0 || y > m_clientHeight;
        if (outside != m_autoScroll) {
            m_autoScroll = outside;
            viewSetAutoScroll(outside);
        }
    }
    platformMouseMove(shift, x, y);
}

void TEditorModel::MouseUp(TEditMouseButton button, TEditShift shift, int x, int y)
{
    // Releasing the button always stops the auto-scroll timer.
    if (m_autoScroll) {
        m_autoScroll = false;
        viewSetAutoScroll(false);
    }
    m_buttonDown = false;
    platformMouseUp(button, shift, x, y);
}

void TEditorModel::AutoScrollTick()
{
    const int y = m_lastMouseY;
    // While the pointer is inside the client area the timer does nothing.
    if (y >= 0 && y <= m_clientHeight)
        return;
    int line = m_dragTarget.line;
    // Up to 20 pixels beyond an edge scrolls one line per tick, farther a page; with 30 visible
    // rows and y=-25 the line drops by 30 and is clamped at 0.
    if (y < -20)
        line -= m_visibleRows;
    else if (y < 0)
        line -= 1;
    else if (y > m_clientHeight + 20)
        line += m_visibleRows;
    else
        line += 1;
    line = std::clamp(line, 0, std::max(lastLineIndex(), 0));
    m_dragTarget.line = line;
    if (!m_selActive)
        ExtendSelection(m_caret.column, m_caret.line);
    ExtendSelection(m_dragTarget.column, line);
    MoveCaret(m_dragTarget.column, line);
}

void TEditorModel::DblClick()
{
    // Marks the next press to be ignored.
    m_swallowPress = true;
    platformDblClick();
    const int line = m_caret.line;
    if (line < 0 || line >= m_lines->Count())
        return;
    ClearSelection();
    // Whole-line mode selects the line with its break; the last line is selected to its end.
    if (m_doubleClickLine) {
        ExtendSelection(0, line);
        const TEditorPos end = line == lastLineIndex() ? TEditorPos{lineLength(line), line} : TEditorPos{0, line + 1};
        ExtendSelection(end.column, end.line);
        MoveCaret(end.column, end.line);
        return;
    }
    const QString& text = lineText(line);
    int trimmed = int(text.size());
    // Trailing characters up to the space, control characters included, are ignored; a line with
    // only those selects nothing.
    while (trimmed > 0 && text[trimmed - 1] <= QLatin1Char(' '))
        --trimmed;
    if (trimmed == 0)
        return;
    int column = m_caret.column;
    // A caret in blanks moves right to the next word; a caret past the text goes to its last
    // character.
    if (column < trimmed) {
        while (column < trimmed && text[column] <= QLatin1Char(' '))
            ++column;
    } else {
        column = trimmed - 1;
    }
    MoveCaret(column, line);
    selectWord(column, line);
}
