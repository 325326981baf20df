#pragma once
// Tab stops of the text editor: a text of 1-based tab columns separated by
// blanks ("3 5"). Past the last stop the last interval repeats.

#include <QString>
#include <vector>

namespace TabStops {

// The 0-based stop columns read from the text. Reading stops at the first
// empty or non-numeric field; a stop that is not right of the one before
// (or not a column at all) is skipped, so the stops always increase.
std::vector<int> parse(const QString& tabStops);

// The first tab column right of `column`.
int next(const std::vector<int>& stops, int column);

// The last tab column left of `column` (0 when there is none).
int previous(const std::vector<int>& stops, int column);

// Every tab character replaced by `width` blanks.
QString expand(const QString& text, int width);

} // namespace TabStops
