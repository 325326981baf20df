#include "platform/dbengine/PgRowValues.h"

#include <QDateTime>

namespace pgrow {

// The nearest double to a numeric in binary form (base-10000 digits), as
// reading its decimal text gives: digits that fit in 53 bits are scaled
// once by an exact power of ten; longer ones go through the text.
double numericToDouble(const char* p, int len)
{
    if (len < 8)
        return 0;
    auto rd = [&](int i) { return qFromBigEndian<qint16>(p + i); };
    const int ndigits = std::min<int>(rd(0), (len - 8) / 2), weight = rd(2);
    const quint16 sign = qFromBigEndian<quint16>(p + 4);
    if (sign == 0xC000)
        return std::nan("");
    if (sign == 0xD000 || sign == 0xF000) // infinity, minus infinity
        return sign == 0xD000 ? HUGE_VAL : -HUGE_VAL;
    static constexpr double Pow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr quint64 Exact = quint64(1) << 53;
    quint64 mantissa = 0;
    int i = 0;
    for (; i < ndigits && mantissa < Exact / 10000; ++i)
        mantissa = mantissa * 10000 + quint64(rd(8 + 2 * i));
    double v;
    const int exponent = 4 * (weight - i + 1);
    if (i == ndigits && mantissa < Exact && exponent >= -22 && exponent <= 22) {
        v = exponent >= 0 ? double(mantissa) * Pow10[exponent] : double(mantissa) / Pow10[-exponent];
    } else {
        QByteArray text;
        for (int k = 0; k < ndigits; ++k)
            text += QByteArray::number(rd(8 + 2 * k)).rightJustified(4, '0');
        text += 'e' + QByteArray::number(4 * (weight - ndigits + 1));
        v = text.toDouble();
    }
    return sign == 0x4000 ? -v : v;
}

QByteArray decodeHexBytea(const char* s, int len)
{
    if (len >= 2 && s[0] == '\\' && s[1] == 'x')
        return QByteArray::fromHex(QByteArray(s + 2, len - 2));
    return QByteArray(s, len);
}

double timestampToDateTime(qint64 us)
{
    const qint64 days = dayOfStamp(us);
    return dbdt::fromDate(QDate(2000, 1, 1).addDays(days)) + double(us - days * MicrosPerDayInt) / MicrosPerDay;
}

double timestampTzToDateTime(qint64 us)
{
    const QDateTime local = QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC).addMSecs(us / 1000).toLocalTime();
    return dbdt::fromDate(local.date()) + dbdt::fromTime(local.time());
}

// A timestamptz in text form, written in the session's time zone
// ("2024-03-25 18:00:00+05:30"): the client-local date-time the binary
// form gives.
std::optional<double> textTimestampTz(const char* v, int len)
{
    int zone = len - 1;
    while (zone > 10 && v[zone] != '+' && v[zone] != '-')
        --zone;
    if (zone <= 10)
        return std::nullopt;
    const std::optional<double> wall = dbdt::parseIsoAscii(v, zone);
    if (!wall)
        return std::nullopt;
    const QList<QByteArray> parts = QByteArray::fromRawData(v + zone + 1, len - zone - 1).split(':');
    qint64 seconds = 0, unit = 3600;
    for (const QByteArray& part : parts) {
        bool ok = false;
        seconds += part.toInt(&ok) * unit;
        if (!ok || unit == 0)
            return std::nullopt;
        unit /= 60;
    }
    if (v[zone] == '-')
        seconds = -seconds;
    return timestampTzToDateTime(std::llround((*wall - PgEpochDays) * MicrosPerDay) - seconds * 1000000);
}

// The text PostgreSQL writes (ISO style) for a date or time stamp no
// date-time value holds: 'infinity', '-infinity', a year before 1 ("BC")
// or after 9999. Time stamps with a zone are written in UTC.
QByteArray pgDateBeyondCalendar(qint64 days, qint64 microsOfDay, bool withTime, bool withZone)
{
    const QDate date = QDate(2000, 1, 1).addDays(days);
    const bool bc = date.year() < 0; // Qt counts 1 BC as year -1
    QByteArray text = QByteArray::number(bc ? -date.year() : date.year()).rightJustified(4, '0') + '-'
                      + QByteArray::number(date.month()).rightJustified(2, '0') + '-'
                      + QByteArray::number(date.day()).rightJustified(2, '0');
    if (withTime) {
        const QTime time = QTime::fromMSecsSinceStartOfDay(int(microsOfDay / 1000));
        text += ' ' + time.toString(QStringLiteral("HH:mm:ss")).toLatin1();
        if (const qint64 fraction = microsOfDay % 1000000) {
            QByteArray digits = QByteArray::number(fraction).rightJustified(6, '0');
            while (digits.endsWith('0'))
                digits.chop(1);
            text += '.' + digits;
        }
        if (withZone)
            text += "+00";
    }
    if (bc)
        text += " BC";
    return text;
}

// A number in the server's text form, with its words for the values
// that are not finite.
double textToDouble(const char* v, int len)
{
    const QByteArray text = QByteArray::fromRawData(v, len);
    if (text == "NaN")
        return std::nan("");
    if (text == "Infinity" || text == "-Infinity")
        return text[0] == '-' ? -HUGE_VAL : HUGE_VAL;
    return text.toDouble();
}

} // namespace pgrow
