// The editor model: running numbered commands, and the caret movements.
#include "components/editor/EditorCommands.h"
#include "components/editor/EditorModel.h"
#include "components/editor/EditorWords.h"

#include <algorithm>

using namespace EditorCommand;

namespace {

// These are the selecting movements; each shares its motion with the plain movement of the same
// name in runMove.
bool isSelectVariant(int command)
{
    switch (command) {
    case SelLeft: case SelRight: case SelUp: case SelDown: case SelWordLeft: case SelWordRight:
    case SelLineStart: case SelLineEnd: case SelTextStart: case SelTextEnd:
        return true;
    default:
        return false;
    }
}

bool isPlainMove(int command)
{
    switch (command) {
    case Left: case Right: case Up: case Down: case WordLeft: case WordRight:
    case LineStart: case LineEnd: case TextStart: case TextEnd:
        return true;
    default:
        return false;
    }
}

} // namespace

bool TEditorModel::isMoveCommand(int command) const
{
    return isSelectVariant(command) || isPlainMove(command);
}

// Writes into pos, which starts at the caret, only the fields the command changes. Out-of-range
// results such as column -1 are left for RunCommand's clampPosition.
void TEditorModel::runMove(int command, TEditorPos& pos)
{
    const int column = m_caret.column;
    const int line = m_caret.line;
    switch (command) {
    case Left:
    case SelLeft:
        pos.column = column - 1;
        break;
    case Right:
    case SelRight:
        pos.column = column + 1;
        break;
    case Up:
    case SelUp:
        pos.line = line - 1;
        break;
    case Down:
    case SelDown:
        // Down stops at m_scrollRows - 1 unless the caret may go beyond the end of the text.
        if (line < m_scrollRows - 1 || m_cursorBeyondEOF)
            pos.line = line + 1;
        break;
    case WordLeft:
    case SelWordLeft: {
        const QString& text = lineText(line);
        // A caret past the end of the line first jumps back to the line's end.
        if (text.size() < column) {
            pos.column = int(text.size());
            break;
        }
        // Skips the separators to the left of the caret, then the word before them. For example,
        // in "foo bar" with the caret at column 7, i stops at 3 and the caret goes to column 4.
        int i = column - 1;
        while (i >= 0 && EditorWords::isSeparator(text[i]))
            --i;
        while (i >= 0 && !EditorWords::isSeparator(text[i]))
            --i;
        pos.column = i + 1 == column ? 0 : i + 1;
        break;
    }
    case WordRight:
    case SelWordRight: {
        const QString& text = lineText(line);
        const int length = int(text.size());
        // Skips the rest of the word and then the separators after it; in "foo bar", starting at
        // column 1, it stops at column 4. At or past the end of the line it moves to the start of
        // the next line, if there is one or the caret may go beyond the text.
        if (column < length) {
            int i = column;
            while (i < length && !EditorWords::isSeparator(text[i]))
                ++i;
            while (i < length && EditorWords::isSeparator(text[i]))
                ++i;
            pos.column = i == column ? length : i;
        } else if (line + 1 < m_lines->Count() || m_cursorBeyondEOF) {
            pos = TEditorPos{0, line + 1};
        }
        break;
    }
    case LineStart:
    case SelLineStart:
        pos.column = 0;
        break;
    case LineEnd:
    case SelLineEnd:
        pos.column = lineLength(line);
        break;
    case TextStart:
    case SelTextStart:
        pos = TEditorPos{0, 0};
        SetTopLeft(0, 0);
        break;
    case TextEnd:
    case SelTextEnd: {
        const int last = std::max(lastLineIndex(), 0);
        pos = TEditorPos{lineLength(last), last};
        SetTopLeft(pos.column - m_visibleColumns, last - m_visibleRows / 2);
        break;
    }
    default:
        break;
    }
}

void TEditorModel::RunCommand(int command)
{
    viewHideCaret();
    TEditorPos pos = m_caret;

    // Codes 0 to 255 are characters to type. A read-only editor ignores them but still places the
    // caret again.
    if (command >= 0 && command <= 255) {
        if (!m_readOnly)
            typeChar(command);
        pos = m_caret;
    } else if (isMoveCommand(command)) {
        // The selection is anchored at the caret before the move, so the first selecting step
        // spans from the old caret.
        if (isSelectVariant(command) && !m_selActive)
            ExtendSelection(m_caret.column, m_caret.line);
        runMove(command, pos);
        pos = clampPosition(pos);
        if (isSelectVariant(command))
            ExtendSelection(pos.column, pos.line);
        else
            ClearSelection();
    } else {
        switch (command) {
        case SelectWord:
            if (!m_selActive)
                selectWord(m_caret.column, m_caret.line);
            pos = m_caret;
            break;
        case ViewTop:
            pos.line = m_topLine;
            break;
        case ViewBottom:
            pos.line = LastVisibleLine();
            break;
        case PageUp:
        case PageDown: {
            const int sign = command == PageUp ? -1 : 1;
            ClearSelection();
            // Scrolls by one LargeChange, capped at Max - Page + 1, the last position where a full
            // page fits; for example, Max 99 and Page 20 cap it at 80. No lower bound is applied
            // here.
            m_vertBar.SetPosition(std::min(m_vertBar.Position() + sign * m_vertBar.LargeChange(),
                                           std::max(0, m_vertBar.Max() - m_vertBar.Page() + 1)));
            ScrollView(true, m_vertBar.Position());
            // The caret moves by one view height; SetCaret at the end places it.
            pos.line = m_caret.line + sign * m_visibleRows;
            break;
        }
        case SelPageUp:
        case SelPageDown: {
            const int sign = command == SelPageUp ? -1 : 1;
            LockPaint();
            if (!m_selActive)
                ExtendSelection(m_caret.column, m_caret.line);
            m_vertBar.SetPosition(std::min(m_vertBar.Position() + sign * m_vertBar.LargeChange(),
                                           std::max(0, m_vertBar.Max() - m_vertBar.Page() + 1)));
            ScrollView(true, m_vertBar.Position());
            pos.line = m_caret.line + sign * m_visibleRows;
            if (command == SelPageDown)
                pos.line = std::min(pos.line, std::max(lastLineIndex(), 0));
            pos = clampPosition(pos);
            ExtendSelection(pos.column, pos.line);
            UnlockPaint();
            break;
        }
        case SelectAll:
            // The steps run as nested commands under one paint lock. The case returns early
            // because TextStart and SelTextEnd have already placed the caret, and the
            // viewShowCaret below balances the hide at entry.
            RunCommand(EditorCommand::LockPaint);
            RunCommand(TextStart);
            RunCommand(SelTextEnd);
            RunCommand(EditorCommand::UnlockPaint);
            viewShowCaret();
            return;
        case ScrollUp:
        case ScrollDown:
            scrollLine(command == ScrollDown);
            pos = m_caret;
            // After the scroll, the caret is kept within the visible lines; the max guards against
            // a last visible line above the top line.
            pos.line = std::clamp(pos.line, m_topLine, std::max(LastVisibleLine(), m_topLine));
            break;
        case BlockInclusive:
        case BlockLine:
        case BlockColumn:
        case BlockNonInclusive:
            // The block commands are consecutive, so the offset from BlockInclusive is the format
            // ordinal.
            m_selBlockFormat = TSelBlockFormat(command - BlockInclusive);
            repaintSelectionLines();
            StatusChanged();
            break;
        case NewLine:
            if (!m_readOnly)
                newLine();
            pos = m_caret;
            break;
        case Backspace:
            if (!m_readOnly)
                backspace();
            pos = m_caret;
            break;
        case DeleteChar:
            if (!m_readOnly)
                deleteChar();
            pos = m_caret;
            break;
        case ToggleInsert:
            m_insertMode = !m_insertMode;
            StatusChanged();
            break;
        case Tab:
        case BackTab:
            if (!m_readOnly)
                tab(command);
            pos = m_caret;
            break;
        case BlockIndent:
        case BlockUnindent:
            blockIndent(command == BlockIndent);
            pos = m_caret;
            break;
        case DeleteSelection:
            if (!m_readOnly && m_selActive)
                RemoveSelection();
            pos = m_caret;
            break;
        case Copy:
            ClipCopy();
            break;
        case Cut:
            if (!m_readOnly)
                ClipCut();
            pos = m_caret;
            break;
        case Paste:
            if (!m_readOnly)
                ClipPaste();
            pos = m_caret;
            break;
        case DeleteLine:
            if (!m_readOnly) {
                // Selects from the line start to the line end and then runs DeleteChar twice, all
                // under one paint lock. The nested calls place the caret, so this case returns
                // early.
                for (int step : {int(EditorCommand::LockPaint), int(LineStart), int(SelLineEnd), int(DeleteChar),
                                 int(DeleteChar), int(EditorCommand::UnlockPaint)})
                    RunCommand(step);
            }
            viewShowCaret();
            return;
        case DeleteWord:
            if (!m_readOnly) {
                for (int step : {int(EditorCommand::LockPaint), int(SelectWord), int(DeleteSelection),
                                 int(EditorCommand::UnlockPaint)})
                    RunCommand(step);
            }
            viewShowCaret();
            return;
        case UpperCase:
        case LowerCase:
        case ToggleCase:
            if (!m_readOnly)
                changeCase(command);
            pos = m_caret;
            break;
        case EditorCommand::LockPaint:
            LockPaint();
            break;
        case EditorCommand::UnlockPaint:
            UnlockPaint();
            break;
        default:
            break;
        }
    }
    // Each case that breaks out of the switch ends here. Copy, the view moves and the lock
    // commands place the caret at pos as they set it, or leave it where it was at entry.
    SetCaret(pos.column, pos.line);
    viewShowCaret();
}

void TEditorModel::scrollLine(bool down)
{
    if (!down) {
        if (m_topLine > 0)
            SetTopLeft(m_leftColumn, m_topLine - 1);
        return;
    }
    // Scrolling down stops once the caret is on or below the last line and is also the top visible
    // line, so the text cannot scroll fully out of view.
    if (m_caret.line >= lastLineIndex() && m_caret.line == m_topLine)
        return;
    SetTopLeft(m_leftColumn, m_topLine + 1);
}

void TEditorModel::selectWord(int column, int line)
{
    const EditorWords::Span span = EditorWords::wordBounds(lineText(line) + QLatin1Char(' '), column + 1);
    // An empty span, where start >= end, leaves the selection unchanged.
    if (span.start >= span.end)
        return;
    // Anchors at the start of the word, extends to its end, and puts the caret there.
    ExtendSelection(span.start, line);
    ExtendSelection(span.end, line);
    MoveCaret(span.end, line);
}
