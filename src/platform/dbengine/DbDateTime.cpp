/*
 * Converts between day-count doubles (whole days since 1899-12-30, the time of day as the
 * fraction) and Qt dates, times and texts. parseIsoAscii handles the two common byte forms,
 * "YYYY-MM-DD" and "YYYY-MM-DD HH:MM:SS", with its own Gregorian day arithmetic, and hands every
 * other form to parseIso through a QString. IsoDateReader::readNewMonth uses that fast path and
 * keeps the month of a plain date, so the inline read can count later days of the same month
 * directly. For a date before the epoch (a negative day), the time fraction is added away from
 * zero, so the fraction's magnitude is always the time of day.
 */
#include "platform/dbengine/DbDateTime.h"

#include <QLocale>
#include <cmath>
#include <cstring>

namespace dbdt {
namespace {
const QDate epoch(1899, 12, 30);
constexpr double msPerDay = 86400000.0;

// Reads exactly `count` decimal digits at pos. It gives nothing when the text is too short or any
// of them is not a digit, so "2024" gives 2024 and "20a4" gives nothing.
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
    // The colon must be present at pos+2; the bounds test comes first so the index stays inside
    // the text.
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
            // Any number of fraction digits is read, each worth a tenth of the one before, so
            // ".25" adds 0.25 of a second.
            while (pos < s.size() && s[pos].isDigit()) {
                frac += scale * (s[pos].unicode() - '0');
                scale /= 10;
                ++pos;
            }
        }
    }
    // Hour 24 and second 60 are let through. For example, "12:30:15" gives
    // (43200+1800+15)*1000/86400000, about 0.52101.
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
    // "Z" counts only as the last character; after a sign, any run of digits and colons is
    // accepted without checking its length.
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

// 1900-01-01 gives 2, and dates before the epoch give negative days.
double fromDate(const QDate& date) { return double(epoch.daysTo(date)); }

double fromTime(const QTime& time) { return time.msecsSinceStartOfDay() / msPerDay; }

// Truncation goes toward zero, so -1.5 names day -1, 1899-12-29.
QDate toDate(double dateTime) { return epoch.addDays(qint64(std::trunc(dateTime))); }

QTime toTime(double dateTime)
{
    // fabs because negative values carry the time as a negative fraction: -1.25 reads as 06:00.
    double frac = std::fabs(dateTime - std::trunc(dateTime));
    qint64 ms = std::llround(frac * msPerDay);
    // A fraction just below 1 rounds to a full day, which QTime cannot hold, so it is kept at
    // 23:59:59.999.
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
// The fast path of parseIsoAscii: every row of a date column comes through
// it, so it reads the bytes straight and counts the days itself.
constexpr int DaysBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
// Indexed by month minus one; February has 28, and callers add the leap day.
constexpr int DaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Days from 0001-01-01 to the first of January of year y (1 to 9999).
constexpr int daysBeforeYear(int y)
{
    const int p = y - 1;
    return p * 365 + p / 4 - p / 100 + p / 400;
}
// The day count of 1899-12-30, day 0 of a date-time.
constexpr int EpochDays = daysBeforeYear(1899) + DaysBeforeMonth[11] + 29;

// The number that two ASCII digits at p give, -1 when either is not one.
inline int twoDigits(const char* p)
{
    // Unsigned subtraction makes a byte below '0' wrap to a large value, so one test of <= 9
    // rejects both sides. For example, 2001 gives p=2000: 730000+500-20+5 = 730485 days.
    const unsigned a = unsigned(quint8(p[0])) - '0', b = unsigned(quint8(p[1])) - '0';
    return a <= 9 && b <= 9 ? int(a * 10 + b) : -1;
}

// The forms the fast path does not read, through the general parser
// (kept out of line so that the fast path stays small).
[[gnu::noinline]] std::optional<double> parseIsoBytes(const char* text, qsizetype length)
{
    return parseIso(QString::fromLatin1(text, length));
}
} // namespace

std::optional<double> parseIsoAscii(const char* text, qsizetype length)
{
    // The common forms first: "YYYY-MM-DD" and "YYYY-MM-DD HH:MM:SS".
    const bool withTime = length == 19 && (text[10] == ' ' || text[10] == 'T') && text[13] == ':' && text[16] == ':';
    if ((length != 10 && !withTime) || text[4] != '-' || text[7] != '-')
        return parseIsoBytes(text, length);
    const int century = twoDigits(text), yy = twoDigits(text + 2);
    const int m = twoDigits(text + 5), d = twoDigits(text + 8);
    // OR-ing the values is negative exactly when one of them is -1.
    if ((century | yy | m | d) < 0)
        return parseIsoBytes(text, length); // not all digits: maybe another form
    const int y = century * 100 + yy;
    // A year ending in 00 is a leap year when it divides by 400, that is
    // (as it divides by 100) by 16.
    const bool leap = (y & 3) == 0 && (yy != 0 || (y & 15) == 0);
    // Year 0, month 13 or the 30th of February give nothing here, without a fallback.
    if (y < 1 || m < 1 || m > 12 || d < 1 || d > DaysInMonth[m - 1] + (m == 2 && leap))
        return std::nullopt;
    // For example, 2024-03-15 gives 45366: 2024-01-01 is day 45292, plus 31+29 days before March
    // and 14.
    const int days = daysBeforeYear(y) + DaysBeforeMonth[m - 1] + (m > 2 && leap) + d - 1;
    double value = double(days - EpochDays);
    if (withTime) {
        const int h = twoDigits(text + 11), mi = twoDigits(text + 14), se = twoDigits(text + 17);
        if ((h | mi | se) < 0)
            return parseIsoBytes(text, length);
        if (h > 23 || mi > 59 || se > 60)
            return std::nullopt;
        // Whole seconds only; a text with ".fff" is not 19 characters long and takes the general
        // parser.
        const double frac = (h * 3600.0 + mi * 60.0 + se) / 86400.0;
        value += value < 0 ? -frac : frac;
    }
    return value;
}

std::optional<double> IsoDateReader::readNewMonth(const char* text, qsizetype length)
{
    const std::optional<double> value = parseIsoAscii(text, length);
    // Only a plain "YYYY-MM-DD" that was read teaches the month (other texts
    // of ten characters, a time with a fraction for one, read otherwise).
    if (!value || length != 10 || text[4] != '-' || text[7] != '-')
        return value;
    const int century = twoDigits(text), yy = twoDigits(text + 2), m = twoDigits(text + 5), d = twoDigits(text + 8);
    if ((century | yy | m | d) < 0)
        return value;
    const int y = century * 100 + yy;
    const bool leap = (y & 3) == 0 && (yy != 0 || (y & 15) == 0);
    // The eight bytes "YYYY-MM-" become the key. It cannot be 0 because the bytes are digits and
    // dashes, so 0 can stand for "none".
    std::memcpy(&m_monthKey, text, sizeof m_monthKey);
    // For 2024-03-15 (45366), the first of the month is 45352; read adds day-1 to it.
    m_monthFirst = int(*value) - (d - 1);
    m_monthDays = DaysInMonth[m - 1] + (m == 2 && leap);
    return value;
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
    // The year must be exactly four digits, followed by a dash at 4 and at 7.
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
        // The time moves away from zero, as in parseIsoAscii.
        value += value < 0 ? -*t : *t;
    }
    if (!onlyZoneLeft(s, pos))
        return std::nullopt;
    return value;
}

std::optional<double> parseMonthFirst(QStringView text)
{
    QStringView s = text.trimmed();
    // At most two parts: the date, and optionally one time.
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
    // A year of one or two digits is placed by pivot 50: "3/4/99" gives 1999-03-04, and "3/4/07"
    // gives 2007.
    if (dmy[2].size() <= 2)
        year += year < 50 ? 2000 : 1900;
    QDate d(year, month, day);
    if (!d.isValid())
        return std::nullopt;
    double value = fromDate(d);
    if (parts.size() == 2) {
        QString t = parts[1].toString();
        // A one-digit hour gets a leading zero, "9:30" becomes "09:30", because readTime wants two
        // digits.
        if (t.size() == 4 || t.indexOf(QLatin1Char(':')) == 1)
            t.prepend(QLatin1Char('0'));
        qsizetype pos = 0;
        auto frac = readTime(t, pos);
        // The whole time text must be used up, so no zone suffix is allowed here.
        if (!frac || pos != t.size())
            return std::nullopt;
        value += value < 0 ? -*frac : *frac;
    }
    return value;
}

QString dateText(double dateTime)
{
    // Uses the default locale at the time of the call.
    return QLocale().toString(toDate(dateTime), QLocale::ShortFormat);
}

QString timeText(double dateTime) { return toTime(dateTime).toString(QStringLiteral("HH:mm:ss")); }

QString dateTimeText(double dateTime)
{
    QTime t = toTime(dateTime);
    // At midnight only the date is shown.
    if (t.msecsSinceStartOfDay() == 0)
        return dateText(dateTime);
    return dateText(dateTime) + QLatin1Char(' ') + timeText(dateTime);
}

} // namespace dbdt
