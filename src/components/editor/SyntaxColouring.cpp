// The editor model: the single-line scanner that colours SQL-like text.
#include "components/editor/EditorModel.h"

#include <algorithm>

using namespace EditorLimits;

namespace {

// The slash is not listed; the scanner handles it itself, as it may start a comment.
bool isSymbol(QChar c)
{
    switch (c.unicode()) {
    case '\n': case '\r': case ' ': case '#': case '%': case '(': case ')': case '*':
    case '+': case '-': case ':': case ';': case '<': case '=': case '>': case '[':
    case '\\': case ']': case '{': case '}':
        return true;
    default:
        return false;
    }
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// ASCII letters and underscore only; other characters reach the scanner's last branch and are
// skipped.
bool isLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
           || c == QLatin1Char('_');
}

// Comma and dot count, so runs such as 3.14 or 1,000 are coloured as one number.
bool isNumberChar(QChar c)
{
    return isDigit(c) || c == QLatin1Char('.') || c == QLatin1Char(',');
}

} // namespace

void TEditorModel::ColourSyntax(int line, int first, int last)
{
    if (!m_syntaxHL || line < 0 || line >= m_lines->Count())
        return;
    // The scan starts at the line's start, so that a string or comment that
    // began left of the view keeps its colour; only columns first .. last
    // are written.
    const QString& text = m_lines->Strings(line);
    const int length = int(text.size());
    // paint clamps every span to first .. stop, so a string or comment starting before first
    // colours only its visible part.
    const int stop = std::min(last, MaxPaintColumn);
    auto paint = [&](int from, int to, const TSymbolColor& cls) {
        from = std::max(from, first);
        to = std::min(to, stop);
        if (from <= to)
            setAttrs(from, to, cls.attr());
    };

    int i = 0;
    while (i <= stop && i < length) {
        const QChar c = text[i];
        if (isSymbol(c)) {
            paint(i, i, m_colors.symbol());
            ++i;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // An unclosed quote colours to the end of the line.
            const qsizetype close = text.indexOf(c, i + 1);
            const int end = close < 0 ? length - 1 : int(close);
            paint(i, end, m_colors.strings());
            i = end + 1;
        } else if (isNumberChar(c)) {
            int end = i;
            while (end < length && isNumberChar(text[end]))
                ++end;
            // A lone dot or comma is coloured as a symbol, while .5 or 12 is a number.
            if (end - i == 1 && !isDigit(c))
                paint(i, i, m_colors.symbol());
            else
                paint(i, end - 1, m_colors.number());
            i = end;
        } else if (c == QLatin1Char('/')) {
            paint(i, i, m_colors.symbol());
            if (i + 1 < length && (text[i + 1] == QLatin1Char('/') || text[i + 1] == QLatin1Char('*'))) {
                paint(i, stop, m_colors.comment());
                break;
            }
            ++i;
        } else if (isLetter(c)) {
            int end = i;
            while (end < length && (isLetter(text[end]) || isDigit(text[end])))
                ++end;
            // Words ending before first skip the lower-case copy; reserved words are checked
            // before identifiers, and a word in neither set is not painted.
            if (end - 1 >= first) {
                const QString word = text.mid(i, end - i).toLower();
                if (m_reservedSet.contains(word))
                    paint(i, end - 1, m_colors.reserved());
                else if (m_identifierSet.contains(word))
                    paint(i, end - 1, m_colors.identifier());
            }
            i = end;
        } else {
            ++i;
        }
    }
}
