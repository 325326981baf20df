// The editor model: the commands that change the text.
#include "components/editor/EditorCommands.h"
#include "components/editor/EditorModel.h"
#include "components/editor/TabStops.h"
#include "platform/classlib/Cp1252.h"

#include <algorithm>

namespace {

// Clamps the count at zero, so a target left of the current width, as in blanks(-3), gives an
// empty string.
QString blanks(int count)
{
    return QString(std::max(count, 0), QLatin1Char(' '));
}

// Only the space character counts as blank, so a tab makes the text non-blank; empty text counts
// as blank.
bool isBlankText(const QString& text)
{
    for (QChar c : text)
        if (c != QLatin1Char(' '))
            return false;
    return true;
}

// Text split at CR LF, CR or LF; a break at the end gives an empty last piece.
std::vector<QString> splitPieces(const QString& text)
{
    std::vector<QString> pieces;
    QString piece;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            pieces.push_back(piece);
            piece.clear();
            // CR LF counts as one break, so "a\r\nb" gives the two pieces "a" and "b", while
            // "a\r\rb" gives three pieces with an empty one in the middle.
            if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
                ++i;
        } else {
            piece += c;
        }
    }
    // The last piece is always pushed, so the result is never empty and empty text gives one empty
    // piece; insertAt relies on at least one piece.
    pieces.push_back(piece);
    return pieces;
}

} // namespace

// ---------------------------------------------------------------- line helpers

QString TEditorModel::trimLine(const QString& text) const
{
    // With m_keepTrailingBlanks set the text is stored as given; otherwise "ab  " becomes "ab".
    if (m_keepTrailingBlanks)
        return text;
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == QLatin1Char(' '))
        --end;
    return end == text.size() ? text : text.left(end);
}

// Only writes through this helper lose trailing blanks; the direct putRaw calls in padLine,
// insertAt and deleteRange keep them.
void TEditorModel::putLine(int line, const QString& text)
{
    m_lines->putRaw(line, trimLine(text));
}

void TEditorModel::ensureLine(int line)
{
    const int missing = line + 1 - m_lines->Count();
    if (missing > 0)
        m_lines->insertRaw(m_lines->Count(), std::vector<QString>(std::size_t(missing)));
}

void TEditorModel::padLine(int line, int column)
{
    // Lines beyond the text are left alone, so callers that need the line run ensureLine first.
    if (line < 0 || line >= m_lines->Count())
        return;
    const QString& text = m_lines->Strings(line);
    // Fills with spaces up to the column, so "ab" padded to column 5 becomes "ab   "; putRaw keeps
    // these blanks until the next trimmed write.
    if (text.size() < column)
        m_lines->putRaw(line, text + blanks(column - int(text.size())));
}

TEditorPos TEditorModel::insertAt(TEditorPos at, const QString& text)
{
    const QString& current = lineText(at.line);
    // A column past the end is clamped, so inserting there appends without padding.
    const int column = std::min(at.column, int(current.size()));
    const QString head = current.left(column);
    const QString tail = current.mid(column);
    std::vector<QString> pieces = splitPieces(text);
    // Text without a break stays on the line; the returned column is just after the inserted text.
    if (pieces.size() == 1) {
        m_lines->putRaw(at.line, head + pieces[0] + tail);
        return TEditorPos{column + int(pieces[0].size()), at.line};
    }
    const int added = int(pieces.size()) - 1;
    // The end column is taken before the tail is appended. For line "abcd", column 2 and text
    // "X\r\nYZ", the line becomes "abX", a new line "YZcd" follows, and the result is column 2 on
    // the next line.
    const int endColumn = int(pieces.back().size());
    m_lines->putRaw(at.line, head + pieces.front());
    pieces.back() += tail;
    pieces.erase(pieces.begin());
    m_lines->insertRaw(at.line + 1, std::move(pieces));
    return TEditorPos{endColumn, at.line + added};
}

QString TEditorModel::deleteRange(TEditorPos from, TEditorPos to)
{
    // Both columns are clamped to their line lengths, so positions past the end of a line delete
    // up to its end.
    from.column = std::min(from.column, lineLength(from.line));
    to.column = std::min(to.column, lineLength(to.line));
    const QString first = lineText(from.line);
    if (from.line == to.line) {
        // An end left of the start on the same line gives a count of zero and removes nothing.
        const int count = std::max(to.column - from.column, 0);
        QString text = first;
        const QString removed = text.mid(from.column, count);
        text.remove(from.column, count);
        m_lines->putRaw(from.line, text);
        return removed;
    }
    QString removed = first.mid(from.column);
    for (int line = from.line + 1; line < to.line; ++line) {
        removed += QLatin1String("\r\n");
        removed += lineText(line);
    }
    const QString last = lineText(to.line);
    removed += QLatin1String("\r\n");
    removed += last.left(to.column);
    m_lines->putRaw(from.line, first.left(from.column) + last.mid(to.column));
    // Removes the middle lines and the end line, which have already been merged into the start
    // line.
    m_lines->deleteRaw(from.line + 1, to.line - from.line);
    return removed;
}

// ---------------------------------------------------------------- selection edits

void TEditorModel::RemoveSelection()
{
    if (!m_selActive)
        return;
    const int count = m_lines->Count();
    // An empty document only drops the selection flag.
    if (count == 0) {
        m_selActive = false;
        return;
    }
    LockPaint();
    viewHideCaret();
    // Lines are clamped into the document, columns are not; each branch handles columns past the
    // text.
    const TEditorPos start{m_selStart.column, std::clamp(m_selStart.line, 0, count - 1)};
    const TEditorPos end{m_selEnd.column, std::clamp(m_selEnd.line, 0, count - 1)};
    if (m_selBlockFormat == bfColumn) {
        QString removed;
        for (int line = start.line; line <= end.line; ++line) {
            QString text = lineText(line);
            // The end column is part of the block, so columns 2 to 4 give a width of 3.
            const int width = end.column - start.column + 1;
            // Every line adds its slice and a CR LF, even a line too short to reach the block, so
            // the reported text has one row per line.
            removed += text.mid(start.column, width) + QLatin1String("\r\n");
            // A line that ends at or before the block's left edge is not rewritten.
            if (start.column < text.size()) {
                text.remove(start.column, width);
                putLine(line, text);
            }
        }
        m_selActive = false;
        TextChanged(OffsetOf(start.column, start.line), TTextChangeKind::ColumnDelete, TChangedText(removed));
        // The caret keeps its own line and only moves to the block's left column.
        MoveCaret(start.column, m_caret.line);
    } else {
        TEditorPos to = end;
        // The inclusive kind takes the end character too, when there is one.
        if (m_selBlockFormat == bfInclusive && to.column < lineLength(to.line))
            ++to.column;
        // The offset is taken before deleting, while the start position still lies in the text as
        // it was.
        const int offset = OffsetOf(start.column, start.line);
        const QString removed = deleteRange(start, to);
        m_selActive = false;
        // Metrics only change when lines disappear.
        if (start.line != to.line)
            RecalcMetrics();
        TextChanged(offset, TTextChangeKind::Delete, TChangedText(removed));
        MoveCaret(start.column, start.line);
    }
    UnlockPaint();
    viewShowCaret();
    Changed();
}

void TEditorModel::InsertText(const QString& text)
{
    LockPaint();
    viewHideCaret();
    // Tabs become blanks before anything is stored, so the lines hold spaces only.
    const QString expanded = ExpandTabs(text);
    // A caret below the last line first gets empty lines up to it.
    ensureLine(m_caret.line);
    const int before = m_lines->Count();
    // The caret column is clamped to the line, so text typed past the end lands right after the
    // text, not after padding.
    const TEditorPos at{std::min(m_caret.column, lineLength(m_caret.line)), m_caret.line};
    TextChanged(OffsetOf(at.column, at.line), TTextChangeKind::Insert, TChangedText(expanded));
    const TEditorPos end = insertAt(at, expanded);
    m_selActive = false;
    // Metrics are recalculated only when the insertion added lines.
    if (m_lines->Count() != before)
        RecalcMetrics();
    MoveCaret(end.column, end.line);
    UnlockPaint();
    viewShowCaret();
    Changed();
}

void TEditorModel::ReplaceSelection(const QString& text)
{
    // The outer lock keeps the inner unlocks of RemoveSelection and InsertText from repainting
    // between the two steps.
    LockPaint();
    ++m_selPaintLock;
    RemoveSelection();
    ensureLine(m_caret.line);
    // The insertion point is taken after the old selection is gone, so it is where the new text
    // starts.
    const TEditorPos at{std::min(m_caret.column, lineLength(m_caret.line)), m_caret.line};
    InsertText(text);
    // Empty text leaves no selection, since RemoveSelection already dropped it.
    if (!text.isEmpty()) {
        m_selActive = false;
        // The new text is selected from its start to the caret after it; replacing with "abc" at
        // {4,1} selects {4,1} to {7,1}.
        ExtendSelection(at.column, at.line);
        ExtendSelection(m_caret.column, m_caret.line);
    }
    --m_selPaintLock;
    UnlockPaint();
}

// ---------------------------------------------------------------- typing

void TEditorModel::typeChar(int code)
{
    // The line is padded to the caret even for control codes, which are then ignored.
    padLine(m_caret.line, m_caret.column);
    if (code < 32)
        return;
    RemoveSelection();
    const TEditorPos at = m_caret;
    ensureLine(at.line);
    padLine(at.line, at.column);
    // The code is taken as a code page 1252 byte and turned into its Unicode character.
    const QChar character = cp1252::toUnicode(static_cast<unsigned char>(code));
    QString text = lineText(at.line);
    // Insert mode shifts the rest of the line; overwrite mode replaces the character under the
    // caret, or appends when the caret is at the end of the padded line.
    if (m_insertMode)
        text.insert(at.column, character);
    else if (at.column < text.size())
        text[at.column] = character;
    else
        text += character;
    putLine(at.line, text);
    MoveCaret(at.column + 1, at.line);
    TextChanged(OffsetOf(at.column, at.line), TTextChangeKind::Insert, TChangedText(QString(character)));
    invalidateLines(at.line, at.line);
    Changed();
}

void TEditorModel::newLine()
{
    RemoveSelection();
    const int column = m_caret.column;
    const int line = m_caret.line;
    LockPaint();
    ensureLine(line);
    const QString text = lineText(line);
    const QString before = text.left(column);
    // A caret past the end of the line gives an empty tail.
    const QString after = column < text.size() ? text.mid(column) : QString();
    putLine(line, before);

    int indent = 0;
    // The new line is indented when the text before the caret starts with a space, or when it is
    // all blank and the caret is not in column 0; text starting with a non-blank gives column 0.
    if (m_autoIndent) {
        bool indented;
        if (before.startsWith(QLatin1Char(' ')))
            indented = true;
        else if (!isBlankText(before))
            indented = false;
        else
            indented = column != 0;
        if (indented)
            indent = SmartTabColumn(0, line + 1, true, true);
    }
    std::vector<QString> added;
    // The indent is trimmed away when the tail is empty, unless trailing blanks are kept; the
    // caret still moves to the indent column.
    added.push_back(trimLine(blanks(indent) + after));
    m_lines->insertRaw(line + 1, std::move(added));
    MoveCaret(indent, line + 1);
    RecalcMetrics();
    // Reported as a CR LF inserted at the split point, the offset before the line was split.
    TextChanged(OffsetOf(column, line), TTextChangeKind::Insert, TChangedText(QStringLiteral("\r\n")));
    UnlockPaint();
    invalidateAll();
    Changed();
}

void TEditorModel::backspace()
{
    const int column = m_caret.column;
    const int line = m_caret.line;
    // At the very start of the document there is nothing to delete.
    if (column == 0 && line == 0)
        return;
    if (m_selActive) {
        RemoveSelection();
        return;
    }
    if (line >= m_lines->Count()) {
        // Beyond the text there is nothing to delete: only the caret moves.
        if (column > 0)
            MoveCaret(column - 1, line);
        else
            MoveCaret(lineLength(line - 1), line - 1);
        return;
    }
    if (column == 0) {
        // Joining at column 0: with "ab" above "cd", the line becomes "abcd" and the caret goes to
        // column 2 of the line above.
        const int joinAt = lineLength(line - 1);
        putLine(line - 1, lineText(line - 1) + lineText(line));
        m_lines->deleteRaw(line, 1);
        MoveCaret(joinAt, line - 1);
        RecalcMetrics();
        TextChanged(OffsetOf(joinAt, line - 1), TTextChangeKind::Delete, TChangedText(QStringLiteral("\r\n")));
        invalidateAll();
        Changed();
        return;
    }
    // Padding puts the caret column inside the text, so the removed range always exists.
    padLine(line, column);
    // With m_backSpaceUnindents, several blanks may go at once, back to an indentation column;
    // otherwise one character; the target never drops below 0.
    const int target = std::max(m_backSpaceUnindents ? UnindentColumn(column, line) : column - 1, 0);
    QString text = lineText(line);
    const QString removed = text.mid(target, column - target);
    text.remove(target, column - target);
    putLine(line, text);
    MoveCaret(target, line);
    TextChanged(OffsetOf(target, line), TTextChangeKind::Delete, TChangedText(removed));
    invalidateLines(line, line);
    Changed();
}

void TEditorModel::deleteChar()
{
    // An empty document gets one line first, so the checks below have a line to work on.
    if (m_lines->Count() == 0) {
        LockPaint();
        ensureLine(0);
        UnlockPaint();
    }
    if (m_selActive) {
        RemoveSelection();
        return;
    }
    const int column = m_caret.column;
    const int line = m_caret.line;
    // A caret below the last line deletes nothing.
    if (line >= m_lines->Count())
        return;
    QString text = lineText(line);
    if (column < text.size()) {
        const QString removed = text.mid(column, 1);
        text.remove(column, 1);
        putLine(line, text);
        TextChanged(OffsetOf(column, line), TTextChangeKind::Delete, TChangedText(removed));
        invalidateLines(line, line);
        Changed();
    } else if (line + 1 < m_lines->Count()) {
        const int offset = OffsetOf(int(text.size()), line);
        putLine(line, text + lineText(line + 1));
        m_lines->deleteRaw(line + 1, 1);
        RecalcMetrics();
        TextChanged(offset, TTextChangeKind::Delete, TChangedText(QStringLiteral("\r\n")));
        invalidateAll();
        Changed();
    }
}

void TEditorModel::tab(int command)
{
    if (m_selActive) {
        // With a selection the command is queued as block indent or unindent and runs later
        // through RunPostedCommands.
        viewPostCommand(command == EditorCommand::Tab ? EditorCommand::BlockIndent : EditorCommand::BlockUnindent);
        return;
    }
    const int column = m_caret.column;
    const int line = m_caret.line;
    padLine(line, column);
    if (command == EditorCommand::BackTab) {
        // Back to the previous tab stop; the text stays as it is.
        MoveCaret(TabStops::previous(m_tabStopColumns, column), line);
        return;
    }
    // The target comes from the lines above when smart tab is on, else from the tab stops; it lies
    // right of the caret.
    const int target = SmartTabColumn(column, line, m_smartTab, true);
    // In overwrite mode the tab only moves the caret and leaves the text unchanged.
    if (m_insertMode) {
        ensureLine(line);
        padLine(line, column);
        QString text = lineText(line);
        text.insert(column, blanks(target - column));
        putLine(line, text);
        TextChanged(OffsetOf(column, line), TTextChangeKind::Insert, TChangedText(blanks(target - column)));
        invalidateLines(line, line);
        Changed();
    }
    MoveCaret(target, line);
}

void TEditorModel::blockIndent(bool indent)
{
    // Works only on a selection of whole lines: it must span several lines and start and end in
    // column 0.
    if (m_readOnly || !m_selActive || m_selStart.line == m_selEnd.line || m_selStart.column != 0
        || m_selEnd.column != 0)
        return;
    const QString& caretLine = lineText(m_caret.line);
    // The 1-based position of the first non-blank on the caret line, 1 when the line is blank.
    int firstNonBlank = 1;
    for (int i = 0; i < caretLine.size(); ++i)
        if (caretLine[i] != QLatin1Char(' ')) {
            firstNonBlank = i + 1;
            break;
        }
    // One step of blanks spans from the caret column to the tab stop after that position; with the
    // caret at column 0 and that stop at 8, the step is eight blanks.
    const QString step = blanks(NextTabStop(firstNonBlank) - m_caret.column);
    const QString breakStep = QStringLiteral("\r\n") + step;
    QString text = SelectionText();
    if (indent) {
        // Every line break gets a step after it; since the selection ends in column 0, the text
        // ends with a break, and the step after it would indent the line below the selection, so
        // it is chopped off.
        text.replace(QStringLiteral("\r\n"), breakStep);
        if (!step.isEmpty() && text.endsWith(breakStep))
            text.chop(step.size());
        text.prepend(step);
    } else {
        // Only breaks followed by a full step lose it; lines with less indentation keep theirs.
        if (!step.isEmpty())
            text.replace(breakStep, QStringLiteral("\r\n"));
        // The first line has no break before it, so up to one step of its leading blanks is
        // removed here.
        int lead = 0;
        while (lead < step.size() && lead < text.size() && text[lead] == QLatin1Char(' '))
            ++lead;
        text.remove(0, lead);
    }
    // ReplaceSelection leaves the changed lines selected, so the command can be repeated.
    ReplaceSelection(text);
}

void TEditorModel::changeCase(int command)
{
    if (!m_selActive)
        return;
    // Character by character, so that the length stays; a character whose
    // other case code page 1252 cannot hold stays as it is.
    auto convert = [command](QString text) {
        for (QChar& c : text) {
            QChar other = c;
            if (command == EditorCommand::UpperCase || (command == EditorCommand::ToggleCase && c.isLower()))
                other = c.toUpper();
            else if (command == EditorCommand::LowerCase || (command == EditorCommand::ToggleCase && c.isUpper()))
                other = c.toLower();
            if (cp1252::fromUnicode(other))
                c = other;
        }
        return text;
    };
    if (m_selBlockFormat == bfColumn) {
        // A column block changes in place, line by line; the block stays selected.
        for (int line = m_selStart.line; line <= std::min(m_selEnd.line, lastLineIndex()); ++line) {
            QString text = lineText(line);
            if (m_selStart.column >= text.size())
                continue;
            // The end column is part of the block, as in RemoveSelection.
            const int width = m_selEnd.column - m_selStart.column + 1;
            text.replace(m_selStart.column, width, convert(text.mid(m_selStart.column, width)));
            // Written with putRaw, so trailing blanks inside the block survive.
            m_lines->putRaw(line, text);
        }
        // Reported as an insert of the whole selection text at the block's start.
        TextChanged(OffsetOf(m_selStart.column, m_selStart.line), TTextChangeKind::Insert,
                    TChangedText(SelectionText()));
        invalidateLines(m_selStart.line, m_selEnd.line);
        Changed();
        return;
    }
    const QString text = SelectionText();
    // A selection with no text is left unchanged.
    if (!text.isEmpty())
        ReplaceSelection(convert(text));
}
