#pragma once
// Number texts in the class library's forms: integers, floats in general,
// fixed, number (thousands grouped) and currency form, and reading them
// back. Floats use the format settings' decimal separator, never the C
// locale's, and are rounded on their decimal digits (2.675 with two
// decimals gives 2.68), halves away from zero.

#include "platform/classlib/FormatSettings.h"

#include <QString>
#include <QtGlobal>

QString IntToStr(qint64 value);

// Decimal integers with an optional sign, or hexadecimal after "$" or "0x"
// (hexadecimal wraps to the width: "$FFFFFFFF" is -1). Blanks around the
// text are ignored. StrToInt raises EConvertError "'x' is not a valid
// integer value".
int StrToInt(const QString& text);
qint64 StrToInt64(const QString& text);
bool TryStrToInt(const QString& text, int& value);
bool TryStrToInt64(const QString& text, qint64& value);
int StrToIntDef(const QString& text, int defaultValue);

enum class TFloatFormat {
    General,  // shortest of fixed and scientific with `precision` significant digits
    Exponent, // d.dddE+xxx with `precision` digits and at least `digits` exponent digits
    Fixed,    // `digits` decimals
    Number,   // as Fixed with thousand separators
    Currency, // as Number with the currency symbol placed as the settings say
};

// Precision counts significant digits (1 to 17; doubles hold 15 reliably).
QString FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                    const TFormatSettings& settings = FormatSettings());
// General form with 15 significant digits: "0.1", "1234.5", "1E20", "1E-7".
QString FloatToStr(double value, const TFormatSettings& settings = FormatSettings());

// Reads [sign] digits [separator digits] [E [sign] digits] with the
// settings' decimal separator (no thousand separators); blanks around are
// ignored. StrToFloat raises EConvertError "'x' is not a valid floating
// point value".
double StrToFloat(const QString& text, const TFormatSettings& settings = FormatSettings());
bool TryStrToFloat(const QString& text, double& value, const TFormatSettings& settings = FormatSettings());

// Currency given in units of 1/10000: the shortest exact decimal text
// ("1.5" for 15000 units).
QString CurrToStr(qint64 units, const TFormatSettings& settings = FormatSettings());

// Rounds to the nearest integer, halves to the even neighbour (2.5 -> 2,
// 3.5 -> 4, -2.5 -> -2). Infinite and NaN values come back unchanged.
double RoundHalfEven(double value);
