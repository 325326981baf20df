/*
 * Classifies characters as separators and finds the word around a 1-based position by scanning
 * left and right from it until a separator or the edge of the line.
 */
#include "components/editor/EditorWords.h"

namespace EditorWords {

bool isSeparator(QChar c)
{
    switch (c.unicode()) {
    case 0: case '\n': case '\r': case ' ': case '"': case '#': case '%': case '\'':
    case '(': case ')': case '*': case '+': case ',': case '-': case '.': case '/':
    case ':': case ';': case '<': case '=': case '>': case '[': case '\\': case ']':
    case '{': case '}':
        return true;
    default:
        return false;
    }
}

// In "foo.bar", position 2 gives "foo" and position 4 gives ".".
QString wordAt(const QString& line, int position)
{
    if (position < 1 || position > line.size())
        return QString();
    const int at = position - 1;
    if (isSeparator(line[at]))
        return QString(line[at]);
    int start = at;
    while (start > 0 && !isSeparator(line[start - 1]))
        --start;
    int end = at;
    while (end < line.size() && !isSeparator(line[end]))
        ++end;
    return line.mid(start, end - start);
}

Span wordBounds(const QString& line, int position)
{
    const int size = int(line.size());
    int at = position - 1;
    if (at < 0 || at >= size)
        return Span{std::max(at, 0), std::max(at, 0)};
    // A separator right after a word selects that word: in "ab " position 3 points at the blank,
    // the scan starts from "b" and yields the span 0 to 2.
    if (isSeparator(line[at])) {
        if (at == 0 || isSeparator(line[at - 1]))
            return Span{at, at};
        --at; // the word that ends just left of the separator
    }
    int start = at;
    while (start > 0 && !isSeparator(line[start - 1]))
        --start;
    int end = at;
    while (end < size && !isSeparator(line[end]))
        ++end;
    return Span{start, end};
}

} // namespace EditorWords
