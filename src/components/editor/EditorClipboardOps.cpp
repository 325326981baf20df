// The editor model: copy, cut and paste.
#include "components/editor/EditorClipboard.h"
#include "components/editor/EditorCommands.h"
#include "components/editor/EditorModel.h"
#include "platform/classlib/Cp1252.h"

#include <algorithm>

void TEditorModel::ClipCopy()
{
    // Without a selection the clipboard keeps what it holds.
    if (!m_selActive)
        return;
    // The block format is stored as its ordinal, so a paste restores the same kind of block.
    Clipboard().setBlock(SelectionText(), int(m_selBlockFormat));
}

void TEditorModel::ClipCut()
{
    if (!m_selActive)
        return;
    // The copy comes first so that the clipboard holds the text before the text is removed.
    ClipCopy();
    RemoveSelection();
}

void TEditorModel::ClipPaste()
{
    // A caret below the last line only beeps; the paste still goes on.
    if (m_lines->Count() > 0 && m_caret.line > lastLineIndex())
        viewBeep();
    TEditorClipboard& clipboard = Clipboard();
    if (!clipboard.hasText())
        return;
    QString text = clipboard.text();
    if (text.isEmpty())
        return;
    qsizetype bad = -1;
    // Text that code page 1252 cannot hold is refused whole. bad is the index of the first such
    // character, and a surrogate pair is quoted with both halves.
    if (!cp1252::encode(text, &bad)) {
        viewRefused(QStringLiteral("The clipboard text holds the character \"%1\", which cannot be stored "
                                   "in a script (code page 1252). Nothing was pasted.")
                        .arg(text.mid(bad, text[bad].isHighSurrogate() ? 2 : 1)));
        return;
    }
    // Line breaks are normalised in three passes: CRLF, then a lone CR, become LF, and then each
    // LF becomes CRLF. For example, "a\rb\r\nc" becomes "a\r\nb\r\nc" with no doubled breaks.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    text = ExpandTabs(text);

    viewHideCaret();
    LockPaint();
    // The paint lock and the selection-paint lock are held over the whole edit and released in
    // reverse order at the end.
    ++m_selPaintLock;
    RemoveSelection();
    if (m_lines->Count() > 0)
        padLine(m_caret.line, m_caret.column);
    const int kind = clipboard.blockKind();
    // Sets the selection block format to the pasted kind, since BlockInclusive+k selects format k.
    RunCommand(EditorCommand::BlockInclusive + kind);

    const int column = m_caret.column;
    const int line = m_caret.line;
    TEditorPos target;
    if (kind == bfColumn) {
        // One clipboard line into each line from the caret down, at the
        // caret column; missing lines are added, short lines padded first.
        std::vector<QString> pieces = TEditorStrings::splitLines(text);
        for (int i = 0; i < int(pieces.size()); ++i) {
            const int at = line + i;
            if (at >= m_lines->Count()) {
                ensureLine(at - 1);
                m_lines->insertRaw(m_lines->Count(), std::vector<QString>{QString(column, QLatin1Char(' '))});
            }
            padLine(at, column);
            QString current = lineText(at);
            current.insert(column, pieces[std::size_t(i)]);
            putLine(at, current);
        }
        TextChanged(OffsetOf(column, line), TTextChangeKind::Insert, TChangedText(text));
        target = TEditorPos{column, line + int(pieces.size())};
    } else {
        ensureLine(line);
        padLine(line, column);
        // The insert column is capped at the line's length after padding.
        const TEditorPos at{std::min(column, lineLength(line)), line};
        TextChanged(OffsetOf(at.column, at.line), TTextChangeKind::Insert, TChangedText(text));
        target = insertAt(at, text);
    }
    RecalcMetrics();
    MoveCaret(target.column, target.line);
    --m_selPaintLock;
    Changed();
    UnlockPaint();
    viewShowCaret();
}
