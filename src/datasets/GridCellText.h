#pragma once
// What a grid cell shows of a value beyond the value's own text.

#include <QString>

class QFontMetrics;
class QRect;
class TField;

// The text of a number field's cell as drawn in `rect`: a number too wide
// for the cell is never cut to some of its digits; the cell shows "#"
// marks across instead, as spreadsheets do. Other fields' texts are
// given back as they are.
QString FittedNumberText(const QFontMetrics& metrics, const QRect& rect, const QString& text, const TField* field);
