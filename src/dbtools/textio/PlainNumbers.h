#pragma once
// Numbers read from a text file the quick way. Each function takes only
// texts of the plainest form and reads them exactly as the field's own
// conversion would; for any other text it answers false and the caller
// hands the text to the field, which converts it or names the fault.

#include <QString>

// An optional minus and one to nine digits.
bool PlainWholeNumber(const QString& text, int& number);

// An optional minus, digits and at most one `decimalSeparator` followed by
// digits (no blanks, plus sign, exponent or group separators): the double
// TryStrToFloat reads from it under that separator.
bool PlainDecimalNumber(const QString& text, QChar decimalSeparator, double& number);
