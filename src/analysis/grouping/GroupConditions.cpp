#include "analysis/grouping/GroupConditions.h"

#include "datasets/SqlClauses.h"
#include "platform/classlib/DateTime.h"
#include "platform/classlib/FormatSettings.h"

#include <QRegularExpression>
#include <charconv>
#include <cmath>

QString GroupFieldReference(const QString& fieldName)
{
    static const QRegularExpression plain(QStringLiteral(R"(^[\p{L}_][\p{L}\p{N}_$#]*$)"));
    if (plain.match(fieldName).hasMatch())
        return fieldName;
    QString inner = fieldName;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

bool CanGroupBy(const QString& fieldName)
{
    if (fieldName.trimmed().isEmpty())
        return false;
    for (const QChar c : fieldName)
        if (c.isSpace())
            return false;
    return true;
}

QString GroupConditionLine(const QString& fieldName, const Variant& value, TFieldType type)
{
    const QString field = GroupFieldReference(fieldName);
    if (value.isEmptyOrNull())
        return field + QStringLiteral(" IS NULL");
    // The typed form binds the value with its own type: a text stays a text
    // even when it reads like a date or a number.
    return field + QStringLiteral(" = ") + enhsql::TypedValueText(value, type);
}

namespace {

// The fewest digits that read back as the same number.
template <class F>
QString shortest(F value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

} // namespace

QString GroupValueText(const Variant& value, TFieldType type, const QString& shown, bool everyDigit)
{
    if (value.isEmptyOrNull())
        return shown;
    if (IsFloatType(type)) {
        const double d = value.toDouble();
        if (!std::isfinite(d))
            return shown;
        QString text;
        const float single = float(d);
        if (everyDigit)
            text = QString::number(d, 'g', 17);
        else if (double(single) == d && std::isfinite(single))
            // A single-precision column's value (REAL on PostgreSQL) at the
            // fewest digits that read back as that single.
            text = shortest(single);
        else
            text = shortest(d);
        const QChar separator = FormatSettings().DecimalSeparator;
        if (separator != QLatin1Char('.'))
            text.replace(QLatin1Char('.'), separator);
        return text;
    }
    if (type == ftDateTime || type == ftTime) {
        int hour = 0, minute = 0, second = 0, msec = 0;
        DecodeTime(value.toDateTime(), hour, minute, second, msec);
        // Time stamps that differ in milliseconds read differently.
        if (msec != 0)
            return shown + QStringLiteral(".%1").arg(msec, 3, 10, QLatin1Char('0'));
    }
    return shown;
}
