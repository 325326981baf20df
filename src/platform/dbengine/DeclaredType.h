#pragma once
// What a declared column type text tells beyond the field type: the
// precision of "NUMERIC(10,2)" (10), so that a copy of the column or its
// script keeps the digits the database was asked for.

#include <QString>

// The precision (total digits) of a declared NUMERIC, DECIMAL or BCD type
// with a precision; 0 when the text declares none.
inline int DeclaredNumericPrecision(const QString& declared)
{
    const QString text = declared.trimmed().toUpper();
    const qsizetype open = text.indexOf(QLatin1Char('('));
    if (open < 0)
        return 0;
    const QString base = text.left(open).trimmed();
    if (base != QLatin1String("NUMERIC") && base != QLatin1String("DECIMAL") && base != QLatin1String("BCD"))
        return 0;
    const qsizetype close = text.indexOf(QLatin1Char(')'), open);
    if (close < 0)
        return 0;
    bool ok = false;
    const int precision = text.mid(open + 1, close - open - 1).section(QLatin1Char(','), 0, 0).trimmed().toInt(&ok);
    return ok && precision > 0 ? precision : 0;
}
