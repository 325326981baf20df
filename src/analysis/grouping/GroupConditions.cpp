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

// The month-first date text the enhanced query reads as a date: it does
// not depend on the user's date format.
QString monthFirstDate(double dateTime)
{
    int year = 0, month = 0, day = 0;
    DecodeDate(dateTime, year, month, day);
    return QStringLiteral("%1/%2/%3")
        .arg(month, 2, 10, QLatin1Char('0'))
        .arg(day, 2, 10, QLatin1Char('0'))
        .arg(year, 4, 10, QLatin1Char('0'));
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

QString isoDate(double dateTime)
{
    int year = 0, month = 0, day = 0;
    DecodeDate(dateTime, year, month, day);
    return QStringLiteral("%1-%2-%3")
        .arg(year, 4, 10, QLatin1Char('0'))
        .arg(month, 2, 10, QLatin1Char('0'))
        .arg(day, 2, 10, QLatin1Char('0'));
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
        return quoted(monthFirstDate(value.toDateTime()));
    if (type == ftTime)
        return quoted(timeText(value.toDateTime(), true));
    if (type == ftDateTime) {
        const double dt = value.toDateTime();
        // The month-first text has no milliseconds: such a time stamp is
        // compared as the ISO text the database keeps.
        if (hasMsec(dt))
            return quoted(isoDate(dt) + QLatin1Char(' ') + timeText(dt, true));
        return quoted(monthFirstDate(dt) + QLatin1Char(' ') + timeText(dt, false));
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
