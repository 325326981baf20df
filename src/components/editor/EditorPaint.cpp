// The editor model: the attributes of a line and the runs it is painted in.
#include "components/editor/EditorModel.h"

#include <algorithm>

using namespace EditorLimits;

// Record 0 stands for column -1. For example, setAttrs(9, 20, a) writes records 10 to 21. A first
// column below -1 starts at record 0.
void TEditorModel::setAttrs(int firstColumn, int lastColumn, const TLineAttr& attr)
{
    // Record i belongs to column i - 1; every write stays inside the array.
    const int first = std::max(firstColumn + 1, 0);
    // Columns whose record would lie past the array's end are dropped, not wrapped.
    const int last = std::min(lastColumn + 1, LineAttrCount - 1);
    for (int i = first; i <= last; ++i)
        m_lineAttrs[std::size_t(i)] = attr;
}

// Uses the same index mapping and clamping as setAttrs, but changes only the two colours, so the
// style set by earlier steps stays.
void TEditorModel::setSelectionAttrs(int firstColumn, int lastColumn)
{
    const int first = std::max(firstColumn + 1, 0);
    const int last = std::min(lastColumn + 1, LineAttrCount - 1);
    for (int i = first; i <= last; ++i) {
        m_lineAttrs[std::size_t(i)].foreColor = m_selForeColor;
        m_lineAttrs[std::size_t(i)].backColor = m_selBackColor;
    }
}

void TEditorModel::FillLineAttrs(int line, int first, int last)
{
    const TFont& font = editorFont();
    // Sets the default font colour, window colour and style from column first - 1 to last. The
    // syntax colouring and the handler then overwrite parts of it, and the selection overwrites
    // last.
    setAttrs(first - 1, last, TLineAttr{font.Color(), Color(), font.Style()});
    ColourSyntax(line, first, last);
    if (OnGetLineAttr) {
        QString text = lineText(line); // the handler may change its copy only
        // The handler receives the whole attribute array, so it can change any column, not only
        // the painted ones.
        OnGetLineAttr(eventSender(), text, line, m_lineAttrs);
    }
    if (m_selActive) {
        // Only the painted columns take the selection colours.
        auto select = [&](int from, int to) { setSelectionAttrs(std::max(from, first - 1), std::min(to, last)); };
        const TEditorPos start = m_selStart;
        const TEditorPos end = m_selEnd;
        // A column block uses the same column span on every line from the start line to the end
        // line.
        if (m_selBlockFormat == bfColumn) {
            if (line >= start.line && line <= end.line)
                select(start.column, end.column);
        } else {
            // In non-inclusive format the end column itself is not selected. For a start of (2,3)
            // and an end of (7,3), inclusive selects columns 2 to 7 and non-inclusive selects 2 to
            // 6.
            const int extra = m_selBlockFormat == bfInclusive ? 0 : -1;
            if (line == start.line && line == end.line)
                select(start.column, end.column + extra);
            else if (line == start.line)
                select(start.column, last);
            else if (line > start.line && line < end.line)
                select(first, last);
            else if (line == end.line)
                select(first, end.column + extra);
        }
    }
    // Runs after the selection, so an override sees the final attributes.
    AfterLineAttrs(line, first, last);
}

void TEditorModel::AfterLineAttrs(int line, int first, int last)
{
    (void)line;
    (void)first;
    (void)last;
}

std::optional<TLinePaint> TEditorModel::DrawTextLine(int line, int from, int to)
{
    // Accepts one line past the last full row, which covers a partly visible bottom row.
    if (line < m_topLine || line > m_topLine + m_visibleRows)
        return std::nullopt;
    from = std::max(from, m_leftColumn);
    const int right = m_leftColumn + m_visibleColumns;
    if (to < 0 || to > right)
        to = right;
    to = std::min(to, MaxPaintColumn);

    TLinePaint paint;
    paint.line = line;
    paint.row = line - m_topLine;
    paint.restFrom = from;
    // Lines beyond the text get no runs, only the window colour for the strip and the rest of the
    // row.
    if (line < m_lines->Count()) {
        paint.exists = true;
        if (from <= to) {
            FillLineAttrs(line, from, to);
            const QString& text = lineText(line);
            auto attrOf = [this](int column) -> const TLineAttr& { return m_lineAttrs[std::size_t(column + 1)]; };
            paint.stripColor = attrOf(from).backColor;
            int column = from;
            // Neighbouring columns with equal attributes join into one run. Columns 0 to 3 plain
            // and 4 to 5 selected give two runs, of 4 and 2 cells.
            while (column <= to) {
                TTextRun run;
                run.column = column;
                run.attr = attrOf(column);
                while (column <= to && attrOf(column) == run.attr) {
                    run.text += column < text.size() ? text[column] : QLatin1Char(' ');
                    ++column;
                }
                paint.runs.push_back(std::move(run));
            }
            paint.restFrom = column;
        } else {
            paint.stripColor = Color();
        }
    } else {
        paint.stripColor = Color();
    }
    const bool streamSelection = m_selActive && m_selBlockFormat != bfColumn;
    // On lines before the end line, a stream selection runs on past the line's end, so the row's
    // remainder takes the selection background. The end line does not.
    paint.restColor =
        streamSelection && m_selStart.line <= line && line < m_selEnd.line ? m_selBackColor : Color();
    return paint;
}
