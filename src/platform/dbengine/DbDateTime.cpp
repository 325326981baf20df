#include "platform/dbengine/DbDateTime.h"

#include <QLocale>
#include <cmath>
#include <cstring>

namespace dbdt {
namespace {
const QDate epoch(1899, 12, 30);
constexpr double msPerDay = 86400000.0;

std::optional<int> digits(QStringView s, qsizetype pos, int count)
{
    if (pos + count > s.size())
        return std::nullopt;
    int v = 0;
    for (int i = 0; i < count; ++i) {
        QChar c = s[pos + i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        v = v * 10 + (c.unicode() - '0');
    }
    return v;
}

// Reads "HH:MM[:SS[.fff]]" at pos; returns the fraction of a day.
std::optional<double> readTime(QStringView s, qsizetype& pos)
{
    auto h = digits(s, pos, 2);
    if (!h || pos + 2 >= s.size() || s[pos + 2] != QLatin1Char(':'))
        return std::nullopt;
    auto m = digits(s, pos + 3, 2);
    if (!m)
        return std::nullopt;
    pos += 5;
    int sec = 0;
    double frac = 0;
    if (pos < s.size() && s[pos] == QLatin1Char(':')) {
        auto sv = digits(s, pos + 1, 2);
        if (!sv)
            return std::nullopt;
        sec = *sv;
        pos += 3;
        if (pos < s.size() && s[pos] == QLatin1Char('.')) {
            ++pos;
            double scale = 0.1;
            while (pos < s.size() && s[pos].isDigit()) {
                frac += scale * (s[pos].unicode() - '0');
                scale /= 10;
                ++pos;
            }
        }
    }
    if (*h > 24 || *m > 59 || sec > 60)
        return std::nullopt;
    return ((*h * 3600.0 + *m * 60.0 + sec + frac) * 1000.0) / msPerDay;
}

bool onlyZoneLeft(QStringView s, qsizetype pos)
{
    // "Z", "+01", "+01:00", "-0500" or nothing.
    if (pos >= s.size())
        return true;
    QChar c = s[pos];
    if (c == QLatin1Char('Z') && pos + 1 == s.size())
        return true;
    if (c != QLatin1Char('+') && c != QLatin1Char('-'))
        return false;
    for (qsizetype i = pos + 1; i < s.size(); ++i)
        if (!s[i].isDigit() && s[i] != QLatin1Char(':'))
            return false;
    return true;
}
} // namespace

double fromDate(const QDate& date) { return double(epoch.daysTo(date)); }

double fromTime(const QTime& time) { return time.msecsSinceStartOfDay() / msPerDay; }

QDate toDate(double dateTime) { return epoch.addDays(qint64(std::trunc(dateTime))); }

QTime toTime(double dateTime)
{
    double frac = std::fabs(dateTime - std::trunc(dateTime));
    qint64 ms = std::llround(frac * msPerDay);
    if (ms >= qint64(msPerDay))
        ms = qint64(msPerDay) - 1;
    return QTime::fromMSecsSinceStartOfDay(int(ms));
}

QString toIso(double dateTime, TFieldType type)
{
    QDate d = toDate(dateTime);
    QTime t = toTime(dateTime);
    QString time = t.msec() ? t.toString(QStringLiteral("HH:mm:ss.zzz")) : t.toString(QStringLiteral("HH:mm:ss"));
    if (type == ftDate)
        return d.toString(Qt::ISODate);
    if (type == ftTime)
        return time;
    return d.toString(Qt::ISODate) + QLatin1Char(' ') + time;
}

namespace {
// Days since 1970-01-01 of a civil date (proleptic Gregorian calendar).
constexpr qint64 daysFromCivil(qint64 y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + qint64(doe) - 719468;
}
constexpr qint64 EpochOffset = daysFromCivil(1899, 12, 30);

bool validDate(int y, int m, int d)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1)
        return false;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= days[m - 1] + (m == 2 && leap ? 1 : 0);
}
} // namespace

namespace {
// The forms the fast path below does not read, through the general parser
// (kept out of line so that the fast path stays small).
[[gnu::noinline]] std::optional<double> parseIsoBytes(const char* text, qsizetype length)
{
    return parseIso(QString::fromLatin1(text, length));
}
} // namespace

std::optional<double> parseIsoAscii(const char* text, qsizetype length)
{
    // The common forms first, straight from the bytes (every row of a date
    // column comes through here): "YYYY-MM-DD" and "YYYY-MM-DD HH:MM:SS".
    const bool withTime = length == 19 && (text[10] == ' ' || text[10] == 'T') && text[13] == ':' && text[16] == ':';
    if ((length == 10 || withTime) && text[4] == '-' && text[7] == '-') {
        // "YYYY-MM-" and "DD" as one word with '0' in place of the dashes;
        // every byte a digit when the high nibbles are 3 and adding 6 to
        // each byte carries none of them past 9.
        quint64 word;
        std::memcpy(&word, text, 8);
        word = (word & ~0xFF0000FF00000000ULL) | 0x3000003000000000ULL;
        const quint64 day = quint64(quint8(text[8])) | quint64(quint8(text[9])) << 8 | 0x3030303030300000ULL;
        constexpr quint64 High = 0xF0F0F0F0F0F0F0F0ULL, Threes = 0x3030303030303030ULL, Sixes = 0x0606060606060606ULL;
        const bool digits = (word & High) == Threes && ((word + Sixes) & High) == Threes && (day & High) == Threes
                            && ((day + Sixes) & High) == Threes;
        auto digit = [text](int i) { return text[i] >= '0' && text[i] <= '9'; };
        const bool timeDigits = !withTime || (digit(11) && digit(12) && digit(14) && digit(15) && digit(17) && digit(18));
        if (digits && timeDigits) {
            auto at = [](quint64 w, int i) { return int((w >> (8 * i)) & 0xFF) - '0'; };
            const int y = at(word, 0) * 1000 + at(word, 1) * 100 + at(word, 2) * 10 + at(word, 3);
            const int m = at(word, 5) * 10 + at(word, 6), d = at(day, 0) * 10 + at(day, 1);
            if (!validDate(y, m, d))
                return std::nullopt;
            double value = double(daysFromCivil(y, unsigned(m), unsigned(d)) - EpochOffset);
            if (withTime) {
                auto two = [text](int i) { return (text[i] - '0') * 10 + (text[i + 1] - '0'); };
                const int h = two(11), mi = two(14), se = two(17);
                if (h > 23 || mi > 59 || se > 60)
                    return std::nullopt;
                const double frac = (h * 3600.0 + mi * 60.0 + se) / 86400.0;
                value += value < 0 ? -frac : frac;
            }
            return value;
        }
    }
    return parseIsoBytes(text, length);
}

std::optional<double> parseIso(QStringView text)
{
    QStringView s = text.trimmed();
    qsizetype pos = 0;
    // A time alone.
    if (s.size() >= 5 && s[2] == QLatin1Char(':')) {
        auto t = readTime(s, pos);
        if (t && onlyZoneLeft(s, pos))
            return t;
        return std::nullopt;
    }
    auto y = digits(s, 0, 4);
    if (!y || s.size() < 10 || s[4] != QLatin1Char('-') || s[7] != QLatin1Char('-'))
        return std::nullopt;
    auto mo = digits(s, 5, 2), da = digits(s, 8, 2);
    if (!mo || !da)
        return std::nullopt;
    QDate d(*y, *mo, *da);
    if (!d.isValid())
        return std::nullopt;
    double value = fromDate(d);
    pos = 10;
    if (pos < s.size() && (s[pos] == QLatin1Char('T') || s[pos] == QLatin1Char(' '))) {
        ++pos;
        auto t = readTime(s, pos);
        if (!t)
            return std::nullopt;
        value += value < 0 ? -*t : *t;
    }
    if (!onlyZoneLeft(s, pos))
        return std::nullopt;
    return value;
}

std::optional<double> parseMonthFirst(QStringView text)
{
    QStringView s = text.trimmed();
    const QList<QStringView> parts = s.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.isEmpty() || parts.size() > 2)
        return std::nullopt;
    const QList<QStringView> dmy = parts[0].split(QLatin1Char('/'));
    if (dmy.size() != 3)
        return std::nullopt;
    bool ok1 = false, ok2 = false, ok3 = false;
    int month = dmy[0].toInt(&ok1), day = dmy[1].toInt(&ok2), year = dmy[2].toInt(&ok3);
    if (!ok1 || !ok2 || !ok3)
        return std::nullopt;
    if (dmy[2].size() <= 2)
        year += year < 50 ? 2000 : 1900;
    QDate d(year, month, day);
    if (!d.isValid())
        return std::nullopt;
    double value = fromDate(d);
    if (parts.size() == 2) {
        QString t = parts[1].toString();
        if (t.size() == 4 || t.indexOf(QLatin1Char(':')) == 1)
            t.prepend(QLatin1Char('0'));
        qsizetype pos = 0;
        auto frac = readTime(t, pos);
        if (!frac || pos != t.size())
            return std::nullopt;
        value += value < 0 ? -*frac : *frac;
    }
    return value;
}

QString dateText(double dateTime)
{
    return QLocale().toString(toDate(dateTime), QLocale::ShortFormat);
}

QString timeText(double dateTime) { return toTime(dateTime).toString(QStringLiteral("HH:mm:ss")); }

QString dateTimeText(double dateTime)
{
    QTime t = toTime(dateTime);
    if (t.msecsSinceStartOfDay() == 0)
        return dateText(dateTime);
    return dateText(dateTime) + QLatin1Char(' ') + timeText(dateTime);
}

} // namespace dbdt
