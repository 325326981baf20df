// The editor model: the selection, its text and its offsets.
#include "components/editor/EditorModel.h"

#include <algorithm>

void TEditorModel::ExtendSelection(int column, int line)
{
    const TEditorPos target{column, line};
    if (!m_selActive) {
        m_selAnchor = m_selStart = m_selEnd = target;
        m_selLowestLine = m_selHighestLine = line;
        m_selActive = true;
        // A paint lock above zero skips the repaint and both notifications, but the selection
        // state still changes.
        if (m_selPaintLock == 0) {
            invalidateLines(line, line);
            SelectionChanged();
            OnSelectionChange(eventSender());
        }
        return;
    }
    const TEditorPos oldStart = m_selStart;
    const TEditorPos oldEnd = m_selEnd;
    const TEditorPos anchor = m_selAnchor;
    m_selStart.line = std::min(line, anchor.line);
    m_selEnd.line = std::max(line, anchor.line);
    // True when the target lies at or before the anchor in reading order; an equal position counts
    // as before.
    const bool before = line < anchor.line || (line == anchor.line && column <= anchor.column);
    if (before) {
        // A column rectangle whose target is on an earlier line but to the right of the anchor
        // still needs its columns in increasing order.
        if (m_selBlockFormat == bfColumn && anchor.column < column) {
            m_selStart.column = anchor.column;
            m_selEnd.column = column;
        } else {
            m_selStart.column = column;
            m_selEnd.column = anchor.column;
        }
    } else {
        if (m_selBlockFormat == bfColumn && column < anchor.column) {
            m_selStart.column = column;
            m_selEnd.column = anchor.column;
        } else {
            m_selStart.column = anchor.column;
            m_selEnd.column = column;
        }
    }
    m_selActive = true;
    if (m_selPaintLock == 0) {
        // In column mode every line of the old and new rectangles can change its columns, so their
        // whole union is repainted; stream mode repaints from each old end to that end's new line.
        if (m_selBlockFormat == bfColumn) {
            invalidateLines(std::min(oldStart.line, m_selStart.line), std::max(oldEnd.line, m_selEnd.line));
        } else {
            invalidateLines(oldStart.line, m_selStart.line);
            invalidateLines(oldEnd.line, m_selEnd.line);
        }
        SelectionChanged();
        OnSelectionChange(eventSender());
    }
    // These bounds only grow until the selection starts again, so ClearSelection repaints every
    // line the selection has covered since then.
    m_selLowestLine = std::min(m_selLowestLine, m_selStart.line);
    m_selHighestLine = std::max(m_selHighestLine, m_selEnd.line);
}

// Repaints the widest range the selection reached, not just its last extent, and sends no change
// notification.
void TEditorModel::ClearSelection()
{
    if (!m_selActive)
        return;
    m_selActive = false;
    invalidateLines(m_selLowestLine, m_selHighestLine);
}

void TEditorModel::repaintSelectionLines()
{
    if (m_selActive)
        invalidateLines(std::min(m_selLowestLine, m_selStart.line), std::max(m_selHighestLine, m_selEnd.line));
}

void TEditorModel::SelectFromOffset(int offset)
{
    const TEditorPos pos = PositionOfOffset(offset);
    ClearSelection();
    ExtendSelection(pos.column, pos.line);
    if (pos.line < m_topLine || pos.line > LastVisibleLine())
        SetTopLeft(m_leftColumn, pos.line - m_visibleRows / 2);
    MoveCaret(pos.column, pos.line);
}

// Only the end, the highest line and the caret change; the start and anchor keep their values,
// which after SelectFromOffset equal the old caret position, so the pair selects length characters
// from an offset.
void TEditorModel::SetSelectionLength(int length)
{
    if (length <= 0) {
        // Nothing selected: the caret stays where it is.
        if (m_selActive) {
            m_selActive = false;
            invalidateLines(m_selLowestLine, m_selHighestLine);
        }
        return;
    }
    const TEditorPos end = PositionOfOffset(CaretOffset() + length);
    m_selActive = true;
    m_selEnd = end;
    m_selHighestLine = std::max(m_selHighestLine, end.line);
    MoveCaret(end.column, end.line);
    // The end can move to any line, so the whole view is repainted rather than a range.
    invalidateAll();
}

QString TEditorModel::SelectionText() const
{
    if (!m_selActive)
        return QString();
    const int count = m_lines->Count();
    // A start or end line outside the list beeps and yields an empty string.
    if (m_selStart.line < 0 || m_selStart.line >= count || m_selEnd.line < 0 || m_selEnd.line >= count) {
        const_cast<TEditorModel*>(this)->viewBeep();
        return QString();
    }
    const TEditorPos start = m_selStart;
    const TEditorPos end = m_selEnd;
    if (m_selBlockFormat == bfColumn) {
        // The end column is included: columns 2 to 4 of "abcdef" give "cde", and a line shorter
        // than the rectangle is padded with blanks to the full width.
        const int width = end.column - start.column + 1;
        QString out;
        for (int line = start.line; line <= end.line; ++line) {
            QString piece = lineText(line).mid(start.column, std::max(width, 0));
            if (piece.size() < width)
                piece += QString(width - piece.size(), QLatin1Char(' '));
            out += piece;
            out += QLatin1String("\r\n");
        }
        return out;
    }
    // Only bfInclusive takes the end column's character; bfLine and bfNonInclusive stop before it,
    // so columns 2 to 4 of "abcdef" give "cde" or "cd".
    const int extra = m_selBlockFormat == bfInclusive ? 1 : 0;
    if (start.line == end.line)
        return lineText(start.line).mid(start.column, std::max(end.column - start.column + extra, 0));
    // Several lines: the first from its start column, whole middle lines, the last up to its end
    // column, joined by CR LF with no break at the end.
    QString out = lineText(start.line).mid(start.column);
    for (int line = start.line + 1; line < end.line; ++line) {
        out += QLatin1String("\r\n");
        out += lineText(line);
    }
    out += QLatin1String("\r\n");
    out += lineText(end.line).left(std::max(end.column + extra, 0));
    return out;
}
