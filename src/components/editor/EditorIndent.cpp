// The editor model: smart tab columns and the backspace unindent column.
#include "components/editor/EditorModel.h"

#include <algorithm>
#include <vector>

using namespace EditorLimits;

namespace {

// Only ASCII letters, digits and the underscore count, so an accented letter ends a word.
bool isWordChar(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
           || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_');
}

// The length of the text with trailing spaces dropped.
int trimmedLength(const QString& text)
{
    int end = int(text.size());
    while (end > 0 && text[end - 1] == QLatin1Char(' '))
        --end;
    return end;
}

} // namespace

int TEditorModel::SmartTabColumn(int column, int line, bool build, bool forward) const
{
    // Columns outside the mark table are ignored by mark.
    std::vector<bool> marks(std::size_t(LineAttrCount), false);
    auto mark = [&marks](int c) {
        if (c >= 0 && c < LineAttrCount)
            marks[std::size_t(c)] = true;
    };
    if (build) {
        // The nearest lines above come first; a farther line adds only
        // columns right of the text of the nearer ones.
        int scan = 1; // 1-based position shared by all lines
        // At most twice the visible rows are scanned upward, and only while the shared position is
        // within the first 255 columns.
        const int maxLines = 2 * std::max(m_visibleRows, 1);
        for (int above = line - 1, walked = 0; above >= 0 && walked < maxLines && scan <= 255; --above, ++walked) {
            const QString& text = lineText(above);
            const int length = trimmedLength(text);
            // The column just after a line's text is a stop when it lies right of what nearer
            // lines covered.
            if (length > scan)
                mark(length);
            // Word starts are taken only from the shared position on. With "  foo" nearest, then
            // "a b c d e", the marks are 2 and 5, then 9, 6 and 8.
            int i = scan - 1;
            while (i < length) {
                if (isWordChar(text[i])) {
                    mark(i);
                    while (i < length && isWordChar(text[i]))
                        ++i;
                } else {
                    ++i;
                }
            }
            scan = std::max(scan, length + 1);
        }
    }
    // The search starts right of the caret column; without a mark, or when not searching forward,
    // the plain tab stop is used.
    if (forward)
        for (int c = std::max(column + 1, 0); c <= MaxCaretColumn; ++c)
            if (marks[std::size_t(c)])
                return c;
    return NextTabStop(column);
}

int TEditorModel::UnindentColumn(int column, int line) const
{
    const QString& text = lineText(line);
    const int length = trimmedLength(text);
    bool leftBlank = true;
    for (int i = 0; i < std::min(column, length); ++i)
        if (text[i] != QLatin1Char(' ')) {
            leftBlank = false;
            break;
        }
    const bool onBlank = column < text.size() && text[column] == QLatin1Char(' ');
    // Text left of the caret, or a blank under the caret inside the text, means one column back.
    if (!leftBlank || (column < length && onBlank))
        return column - 1;

    // The indentation of the nearest line above that starts at least two
    // columns left of the caret, else column 0.
    int result = 0;
    int limit = column - 1;
    const int maxLines = 2 * std::max(m_visibleRows, 1);
    // Each line that starts left of the limit lowers the limit to its start plus one, so farther
    // lines count only if they start further left. With the caret at column 8 and lines above
    // starting at 4 and 0, the result is 4.
    for (int above = line - 1, walked = 0; above >= 0 && walked < maxLines && limit > 1; --above, ++walked) {
        const QString& upper = lineText(above);
        int first = -1;
        for (int i = 0; i < upper.size(); ++i)
            if (upper[i] != QLatin1Char(' ')) {
                first = i;
                break;
            }
        if (first >= 0 && first < limit) {
            if (first <= column)
                result = std::max(result, first);
            limit = first + 1;
        }
    }
    return result;
}
