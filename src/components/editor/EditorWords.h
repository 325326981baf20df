#pragma once
// Words as the text editor sees them: runs of characters outside a fixed
// set of 26 separators (control characters NUL, LF, CR, blank and
// " # % ' ( ) * + , - . / : ; < = > [ \ ] { }).

#include <QString>

namespace EditorWords {

bool isSeparator(QChar c);

// The word around the 1-based position of the line: empty beyond the line
// or below 1; the single character when it is a separator.
QString wordAt(const QString& line, int position);

// 0-based start and end (exclusive) of a word; empty when start == end.
struct Span {
    int start = 0;
    int end = 0;
};

// The word around the 1-based position (callers pass the line with a blank
// appended); when the character there is a separator and the one before is
// not, the word to its left; otherwise nothing (start == end == position - 1).
Span wordBounds(const QString& line, int position);

} // namespace EditorWords
