#include "analysis/grouping/GroupConditions.h"

#include "platform/classlib/DateTime.h"

#include <QRegularExpression>
#include <cmath>

namespace {

QString quoted(const QString& text)
{
    QString inner = text;
    inner.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}

// A date as "MM/DD/YYYY", the month-first text the enhanced query reads
// as a date whatever the user's date format, or as ISO "YYYY-MM-DD".
QString dateText(double dateTime, bool monthFirst)
{
    int year = 0, month = 0, day = 0;
    DecodeDate(dateTime, year, month, day);
    const QString y = QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
    const QString m = QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0'));
    const QString d = QStringLiteral("%1").arg(day, 2, 10, QLatin1Char('0'));
    return monthFirst ? m + QLatin1Char('/') + d + QLatin1Char('/') + y : y + QLatin1Char('-') + m + QLatin1Char('-') + d;
}

QString timeText(double dateTime, bool withMsec)
{
    int hour = 0, minute = 0, second = 0, msec = 0;
    DecodeTime(dateTime, hour, minute, second, msec);
    QString text = QStringLiteral("%1:%2:%3")
                       .arg(hour, 2, 10, QLatin1Char('0'))
                       .arg(minute, 2, 10, QLatin1Char('0'))
                       .arg(second, 2, 10, QLatin1Char('0'));
    if (withMsec && msec)
        text += QStringLiteral(".%1").arg(msec, 3, 10, QLatin1Char('0'));
    return text;
}

bool hasMsec(double dateTime)
{
    int hour = 0, minute = 0, second = 0, msec = 0;
    DecodeTime(dateTime, hour, minute, second, msec);
    return msec != 0;
}

QString valueText(const Variant& value, TFieldType type)
{
    if (type == ftBoolean)
        return value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    if (IsIntegerType(type))
        return QString::number(value.toInt64());
    if (IsFloatType(type)) {
        const double d = value.toDouble();
        // Whole numbers stay integers; others keep every digit of the double.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 17);
    }
    if (type == ftDate)
        return quoted(dateText(value.toDateTime(), true));
    if (type == ftTime)
        return quoted(timeText(value.toDateTime(), true));
    if (type == ftDateTime) {
        const double dt = value.toDateTime();
        // The month-first text has no milliseconds: such a time stamp is
        // compared as the ISO text the database keeps.
        if (hasMsec(dt))
            return quoted(dateText(dt, false) + QLatin1Char(' ') + timeText(dt, true));
        return quoted(dateText(dt, true) + QLatin1Char(' ') + timeText(dt, false));
    }
    return quoted(value.toString());
}

} // namespace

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
    return field + QStringLiteral(" = ") + valueText(value, type);
}
