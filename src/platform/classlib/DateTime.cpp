/*
 * Handles TDateTime, a double whose whole part counts days so that 25569 is 1970-01-01 and whose
 * fraction is the time of day. split turns a value into a day and milliseconds, refusing anything
 * outside years 1 to 9999, and partsOf turns that into calendar fields; decoding, Qt conversion
 * and formatting all start from these. Formatting first tries formatSimple on a stack buffer and,
 * when it refuses, uses the general formatInto, which may call itself for named formats. Parsing
 * goes through a Scanner with scanDate and scanTime, and then TryEncodeDate or TryEncodeTime. The
 * Str and Encode functions raise EConvertError where the Try functions return false.
 */
#include "platform/classlib/DateTime.h"

#include "platform/classlib/Exceptions.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cmath>

namespace {

// Used to carry a rounded time of exactly one whole day into the day count.
constexpr qint64 kMsPerDay = 86400000;
constexpr qint64 kMinDay = -693593;  // 1 January 0001
constexpr qint64 kMaxDay = 2958465;  // 31 December 9999
constexpr qint64 kEpochShift = 25569; // 1899-12-30 to 1970-01-01

// Days from 1970-01-01 of a proleptic Gregorian date (and back): the
// well-known era-based civil calendar arithmetic.
qint64 daysFromCivil(int y, int m, int d)
{
    // Starts the year in March, so a leap day falls at its end. Traced for 1970-01-01: y becomes
    // 1969, era 4, yoe 369, doy 306, doe 135080, and the result is 584388 + 135080 - 719468 = 0.
    y -= m <= 2;
    // Rounds the era down for negative years, not toward zero.
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const qint64 yoe = y - era * 400;
    const qint64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civilFromDays(qint64 z, int& y, int& m, int& d)
{
    z += 719468;
    // The inverse of daysFromCivil, also rounding the era down for negative day counts. z = 0
    // gives back 1970, 1, 1.
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const qint64 doe = z - era * 146097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    // mp counts months from March, so 10 and 11 are January and February, which belong to the next
    // year.
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(yoe + era * 400 + (m <= 2));
}

// A value split into its day and its time of day in milliseconds.
struct Stamp {
    qint64 day = 0;
    qint64 ms = 0;
};

bool trySplit(TDateTime value, Stamp& out)
{
    // Refuses NaN and infinities. The slack of two days lets a value just past the range reach the
    // exact day check below after rounding.
    if (!std::isfinite(value) || std::fabs(value) > double(kMaxDay) + 2)
        return false;
    // Truncates toward zero, and the time is taken from the absolute fraction: -1.25 splits into
    // day -1 and 21600000 ms. So a negative value still has a forward-running time of day.
    const double dayPart = std::trunc(value);
    qint64 day = qint64(dayPart);
    qint64 ms = std::llround(std::fabs(value - dayPart) * MSecsPerDay);
    // Rounding can give a whole day: 0.9999999999 gives 86400000 ms, which becomes day 1 and 0 ms.
    // For negative values, the carry moves the day away from zero.
    if (ms >= kMsPerDay) {
        ms -= kMsPerDay;
        day += value < 0 ? -1 : 1;
    }
    if (day < kMinDay || day > kMaxDay)
        return false;
    out = {day, ms};
    return true;
}

Stamp split(TDateTime value)
{
    Stamp s;
    if (!trySplit(value, s))
        throw EConvertError(QStringLiteral("Invalid date-time value %1").arg(value));
    return s;
}

struct Parts {
    int year, month, day, hour, minute, second, msec, dayOfWeek; // dayOfWeek 1 = Sunday
    bool midnight;
};

Parts partsOf(const Stamp& s)
{
    Parts p{};
    civilFromDays(s.day - kEpochShift, p.year, p.month, p.day);
    // Splits the milliseconds of the day: 45296789 ms gives 12:34:56.789.
    p.hour = int(s.ms / 3600000);
    p.minute = int(s.ms / 60000 % 60);
    p.second = int(s.ms / 1000 % 60);
    p.msec = int(s.ms % 1000);
    // Day 0 gives 7 and day 1 gives 1. The added 7 keeps the C++ remainder of a negative day from
    // going below zero: day -1 gives 6.
    p.dayOfWeek = int(((s.day % 7) + 7 + 6) % 7) + 1;
    // With no time part, "c" writes only the date.
    p.midnight = s.ms == 0;
    return p;
}

// --- FormatDateTime ---

QString pad2(int v)
{
    // Pads to at least two digits: 5 gives "05", and 123 stays "123".
    return QString::number(v).rightJustified(2, u'0');
}

bool matchesAt(const QString& format, int i, QLatin1String word)
{
    // Compares a case-blind slice, so "AM/PM" and "am/pm" both match. Near the end of the format,
    // the slice is shorter and does not match.
    return QStringView(format).mid(i, word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

// Whether a format holds a half-day marker outside quotes (then hours are
// written on the 12-hour clock).
bool hasHalfDayMarker(const QString& f)
{
    QChar quote;
    // Text inside single or double quotes is skipped, so a quoted 'am/pm' keeps the 24-hour clock.
    for (int i = 0; i < f.size(); ++i) {
        const QChar c = f[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
            continue;
        }
        if (matchesAt(f, i, QLatin1String("am/pm")) || matchesAt(f, i, QLatin1String("a/p"))
            || matchesAt(f, i, QLatin1String("ampm")))
            return true;
    }
    return false;
}

void formatInto(QString& out, const QString& f, const Parts& p, const TFormatSettings& s, int depth)
{
    // Allows at most three levels of nesting below the caller's format, which ends a
    // ShortDateFormat that contains "ddddd" or "c".
    if (depth > 3)
        return; // a format that names itself
    // Decided once for the whole format, so an "h" written before the marker also uses the 12-hour
    // clock.
    const bool twelveHour = hasHalfDayMarker(f);
    // Set after an hour so that a following "m" or "mm" means minutes. Literal characters and
    // separators leave it unchanged, so in "hh:mm" the "mm" gives minutes.
    bool afterHour = false;
    const int n = int(f.size());
    int i = 0;
    auto nested = [&](const QString& inner) { formatInto(out, inner, p, s, depth + 1); };
    auto name = [](const QStringList& names, int index) { return index >= 0 && index < names.size() ? names[index] : QString(); };

    while (i < n) {
        const QChar c = f[i];
        const QChar lc = c.toLower();
        // Counts how often the letter repeats, ignoring case. Each case below decides how much of
        // the run it uses, and the rest is handled on the next pass.
        int run = 1;
        while (i + run < n && f[i + run].toLower() == lc)
            ++run;

        // Copies quoted text as it is, without the quotes. An unclosed quote copies the rest of
        // the format.
        if (c == u'"' || c == u'\'') {
            const int end = f.indexOf(c, i + 1);
            const int stop = end < 0 ? n : end;
            out += QStringView(f).mid(i + 1, stop - i - 1);
            i = end < 0 ? n : end + 1;
            continue;
        }
        switch (lc.unicode()) {
        case 'c':
            nested(s.ShortDateFormat);
            if (!p.midnight) {
                out += u' ';
                nested(s.LongTimeFormat);
            }
            i += 1;
            afterHour = false;
            break;
        case 'd': {
            // Runs longer than six use six: "ddddddd" is the long date format followed by a single
            // "d".
            const int used = qMin(run, 6);
            switch (used) {
            case 1: out += QString::number(p.day); break;
            case 2: out += pad2(p.day); break;
            case 3: out += name(s.ShortDayNames, p.dayOfWeek - 1); break;
            case 4: out += name(s.LongDayNames, p.dayOfWeek - 1); break;
            case 5: nested(s.ShortDateFormat); break;
            default: nested(s.LongDateFormat); break;
            }
            i += used;
            afterHour = false;
            break;
        }
        case 'm': {
            // Only one or two m's right after an hour mean minutes. "mmm" there is still the short
            // month name.
            if (afterHour && run <= 2) {
                out += run == 1 ? QString::number(p.minute) : pad2(p.minute);
                i += run;
            } else {
                const int used = qMin(run, 4);
                switch (used) {
                case 1: out += QString::number(p.month); break;
                case 2: out += pad2(p.month); break;
                case 3: out += name(s.ShortMonthNames, p.month - 1); break;
                default: out += name(s.LongMonthNames, p.month - 1); break;
                }
                i += used;
            }
            afterHour = false;
            break;
        }
        case 'y':
            // Any run of three or more y's is used whole and gives a four-digit year, padded with
            // zeros: year 5 gives "0005". One or two give the last two digits.
            out += run <= 2 ? pad2(p.year % 100) : QString::number(p.year).rightJustified(4, u'0');
            i += run;
            afterHour = false;
            break;
        case 'h': {
            int h = p.hour;
            // 0 becomes 12 and 13 becomes 1 when the format holds a half-day marker.
            if (twelveHour) {
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            const int used = qMin(run, 2);
            out += used == 1 ? QString::number(h) : pad2(h);
            i += used;
            afterHour = true;
            break;
        }
        case 'n': {
            const int used = qMin(run, 2);
            out += used == 1 ? QString::number(p.minute) : pad2(p.minute);
            i += used;
            afterHour = false;
            break;
        }
        case 's': {
            const int used = qMin(run, 2);
            out += used == 1 ? QString::number(p.second) : pad2(p.second);
            i += used;
            afterHour = false;
            break;
        }
        case 'z':
            // Three or more z's use three and write the milliseconds padded to three digits; fewer
            // use a single z.
            if (run >= 3) {
                out += QString::number(p.msec).rightJustified(3, u'0');
                i += 3;
            } else {
                out += QString::number(p.msec);
                i += 1;
            }
            afterHour = false;
            break;
        case 't':
            // "tt" is the long time format and a single "t" the short one.
            if (run >= 2) {
                nested(s.LongTimeFormat);
                i += 2;
            } else {
                nested(s.ShortTimeFormat);
                i += 1;
            }
            afterHour = false;
            break;
        case 'a': {
            const bool pm = p.hour >= 12;
            if (matchesAt(f, i, QLatin1String("am/pm"))) {
                const QString text = pm ? QStringLiteral("pm") : QStringLiteral("am");
                // The case of the first letter decides the case of the output: "AM/PM" gives "PM"
                // and "am/pm" gives "pm". "ampm" uses the settings' own strings instead.
                out += c.isUpper() ? text.toUpper() : text;
                i += 5;
            } else if (matchesAt(f, i, QLatin1String("a/p"))) {
                const QString text = pm ? QStringLiteral("p") : QStringLiteral("a");
                out += c.isUpper() ? text.toUpper() : text;
                i += 3;
            } else if (matchesAt(f, i, QLatin1String("ampm"))) {
                out += pm ? s.TimePMString : s.TimeAMString;
                i += 4;
            } else {
                out += c;
                i += 1;
                // An "a" that starts no marker is copied as it is and does not reset afterHour.
                break;
            }
            afterHour = false;
            break;
        }
        case '/':
            // "/" and ":" are replaced by the settings' separators.
            out += s.DateSeparator;
            i += 1;
            break;
        case ':':
            out += s.TimeSeparator;
            i += 1;
            break;
        default:
            out += c;
            i += 1;
            break;
        }
    }
}

// The common formats (numbers and separators only: "dd/mm/yyyy",
// "hh:nn:ss") written straight into a small buffer, as formatInto would
// write them; grids format a date this way for every row. False, with
// nothing written, for anything else (names, nested formats, half-day
// markers, quotes, long formats).
constexpr int SimpleFormatMax = 24;

bool formatSimple(const QString& f, const Parts& p, const TFormatSettings& s, char16_t* out, int& n)
{
    const int size = int(f.size());
    // A format of at most 24 characters, each giving at most two output characters, bounds the
    // callers' stack buffers. The only output longer than its input, "yyy" or more, gives four
    // from three or more.
    if (size > SimpleFormatMax)
        return false;
    const QChar* c = f.constData();
    // put2 always writes two digits (the value modulo 100). put writes one digit for values below
    // 10 and two otherwise, so 5 gives "5" and 12 gives "12".
    auto put2 = [&](int v) {
        out[n++] = char16_t(u'0' + v / 10 % 10);
        out[n++] = char16_t(u'0' + v % 10);
    };
    auto put = [&](int v) {
        if (v >= 10)
            out[n++] = char16_t(u'0' + v / 10 % 10);
        out[n++] = char16_t(u'0' + v % 10);
    };
    bool afterHour = false;
    int i = 0;
    while (i < size) {
        const char16_t u = c[i].unicode();
        // Lowers only ASCII capitals. Other characters stay as they are and are then copied or
        // refused below.
        const char16_t lc = u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u;
        int run = 1;
        while (i + run < size) {
            const char16_t v = c[i + run].unicode();
            if ((v >= u'A' && v <= u'Z' ? char16_t(v + 32) : v) != lc)
                break;
            ++run;
        }
        switch (lc) {
        case u'd':
            // Day and month names and nested formats are left to formatInto. When false is
            // returned, the characters already written are discarded by both callers.
            if (run > 2)
                return false;
            run == 1 ? put(p.day) : put2(p.day);
            i += run;
            afterHour = false;
            break;
        case u'm':
            if (afterHour && run <= 2) {
                run == 1 ? put(p.minute) : put2(p.minute);
            } else {
                if (run > 2)
                    return false;
                run == 1 ? put(p.month) : put2(p.month);
            }
            i += run;
            afterHour = false;
            break;
        case u'y':
            if (run <= 2) {
                put2(p.year % 100);
            } else {
                // Writes four digits the way formatInto pads them: year 987 gives "0987".
                out[n++] = char16_t(u'0' + p.year / 1000 % 10);
                out[n++] = char16_t(u'0' + p.year / 100 % 10);
                put2(p.year);
            }
            i += run;
            afterHour = false;
            break;
        case u'h': case u'n': case u's': {
            const int used = qMin(run, 2);
            // Runs longer than two use two, as in formatInto, and only "h" makes a following "m"
            // mean minutes.
            const int v = lc == u'h' ? p.hour : lc == u'n' ? p.minute : p.second;
            used == 1 ? put(v) : put2(v);
            i += used;
            afterHour = lc == u'h';
            break;
        }
        case u'/':
            out[n++] = s.DateSeparator.unicode();
            i += 1;
            break;
        case u':':
            out[n++] = s.TimeSeparator.unicode();
            i += 1;
            break;
        default:
            // Letters have meanings (or may one day); quotes open literals.
            if ((lc >= u'a' && lc <= u'z') || lc == u'"' || lc == u'\'' || lc >= 0x80)
                return false;
            // Copies other punctuation, digits and blanks as they are, for example "-" or ".".
            out[n++] = u;
            i += 1;
            break;
        }
    }
    return true;
}

// Short date, and the long time unless `withTime` is false or the time is
// midnight, as "c" (or "ddddd") would give them.
QString dateTimeText(TDateTime value, const TFormatSettings& s, bool withDate, bool withTime)
{
    // The buffer holds two formats of at most 24 characters each, at most two output characters
    // per format character, plus the blank between them.
    const Parts p = partsOf(split(value));
    // Each format character gives at most two: room for both formats and the blank.
    char16_t out[4 * SimpleFormatMax + 1];
    int n = 0;
    bool simple = true;
    if (withDate)
        simple = formatSimple(s.ShortDateFormat, p, s, out, n);
    // A date with a midnight time gives the date alone, as "c" does. A time alone is written even
    // at midnight.
    if (simple && withTime && !(withDate && p.midnight)) {
        if (withDate)
            out[n++] = u' ';
        simple = formatSimple(s.LongTimeFormat, p, s, out, n);
    }
    if (simple)
        return QString(reinterpret_cast<const QChar*>(out), n);
    QString text;
    // Falls back to the named formats that mean the same output: "c" for date and time, "ddddd"
    // for the short date, "tt" for the long time.
    formatInto(text, withDate && withTime ? QStringLiteral("c") : withDate ? QStringLiteral("ddddd") : QStringLiteral("tt"), p,
               s, 0);
    return text;
}

// --- Reading texts ---

class Scanner {
public:
    // Keeps a reference to the text, so the text must outlive the scanner; each caller passes its
    // own parameter.
    explicit Scanner(const QString& text) : m_t(text) {}

    // Blanks are allowed before every number, separator and word.
    void skipBlanks()
    {
        while (m_pos < m_t.size() && m_t[m_pos].isSpace())
            ++m_pos;
    }
    bool atEnd()
    {
        skipBlanks();
        return m_pos >= m_t.size();
    }
    int pos() const { return m_pos; }
    void setPos(int pos) { m_pos = pos; }

    // Up to `maxDigits` decimal digits after optional blanks.
    bool number(int maxDigits, int& value, int& digits)
    {
        skipBlanks();
        value = 0;
        digits = 0;
        // Stops after maxDigits digits: "12345" read with four gives 1234 and leaves "5".
        while (m_pos < m_t.size() && digits < maxDigits && m_t[m_pos].unicode() >= '0'
               && m_t[m_pos].unicode() <= '9') {
            value = value * 10 + (m_t[m_pos].unicode() - '0');
            ++digits;
            ++m_pos;
        }
        return digits > 0;
    }
    bool character(QChar c)
    {
        skipBlanks();
        if (m_pos < m_t.size() && m_t[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }
    bool word(const QString& w)
    {
        skipBlanks();
        // An empty word never matches, so an empty AM or PM string in the settings is never taken.
        if (!w.isEmpty() && QStringView(m_t).mid(m_pos, w.size()).compare(w, Qt::CaseInsensitive) == 0) {
            m_pos += int(w.size());
            return true;
        }
        return false;
    }

private:
    const QString& m_t;
    int m_pos = 0;
};

// The order of day, month and year in the short date format: "DMY", "MDY"
// or "YMD".
QString dateOrder(const QString& shortDateFormat)
{
    // Decided by where the first d, m and y appear: "yyyy-mm-dd" gives YMD, "m/d/yyyy" gives MDY,
    // and every other order, or a format missing one of the letters, gives DMY.
    const QString f = shortDateFormat.toLower();
    const int d = f.indexOf(u'd');
    const int m = f.indexOf(u'm');
    const int y = f.indexOf(u'y');
    if (d < 0 || m < 0 || y < 0)
        return QStringLiteral("DMY");
    if (y < m && m < d)
        return QStringLiteral("YMD");
    if (m < d && d < y)
        return QStringLiteral("MDY");
    return QStringLiteral("DMY");
}

int expandTwoDigitYear(int year, int window)
{
    // With no window, the year goes into the current century. Otherwise the result is the first
    // year with those two digits that is not before the current year minus the window: with a
    // current year of 2030 and a window of 50, 85 gives 1985 and 5 gives 2005.
    const int current = QDate::currentDate().year();
    if (window <= 0)
        return current / 100 * 100 + year;
    const int threshold = current - window;
    int full = threshold / 100 * 100 + year;
    if (full < threshold)
        full += 100;
    return full;
}

bool scanDate(Scanner& sc, const TFormatSettings& s, TDateTime& out)
{
    int v[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    // Needs at least two numbers of up to four digits each, separated by the date separator.
    if (!sc.number(4, v[0], digits[0]) || !sc.character(s.DateSeparator) || !sc.number(4, v[1], digits[1]))
        return false;
    int count = 2;
    // A missing third part puts the scanner back, so a time can follow a two-part date.
    const int before = sc.pos();
    if (sc.character(s.DateSeparator)) {
        if (!sc.number(4, v[2], digits[2]))
            return false;
        count = 3;
    } else {
        sc.setPos(before);
    }

    const QString order = dateOrder(s.ShortDateFormat);
    int year = 0, month = 0, day = 0, yearDigits = 4;
    if (count == 3) {
        for (int k = 0; k < 3; ++k) {
            switch (order[k].unicode()) {
            case 'D': day = v[k]; break;
            case 'M': month = v[k]; break;
            default: year = v[k]; yearDigits = digits[k]; break;
            }
        }
        // Only a year written with one or two digits is expanded: "0099" has four digits and stays
        // year 99.
        if (yearDigits <= 2)
            year = expandTwoDigitYear(year, s.TwoDigitYearCenturyWindow);
    } else {
        // Two parts are read as day and month in the order the short date format uses, in the
        // current year: "5/3" with MDY is May 3.
        const bool monthFirst = order.indexOf(u'M') < order.indexOf(u'D');
        month = monthFirst ? v[0] : v[1];
        day = monthFirst ? v[1] : v[0];
        year = QDate::currentDate().year();
    }
    // Rejects impossible dates such as 31/2, so the caller returns false.
    return TryEncodeDate(year, month, day, out);
}

bool scanTime(Scanner& sc, const TFormatSettings& s, TDateTime& out)
{
    int hour = 0, minute = 0, second = 0, msec = 0, digits = 0;
    // Hours, minutes and seconds may have at most two digits each.
    if (!sc.number(2, hour, digits))
        return false;
    bool separated = false;
    if (sc.character(s.TimeSeparator)) {
        separated = true;
        if (!sc.number(2, minute, digits))
            return false;
        if (sc.character(s.TimeSeparator)) {
            if (!sc.number(2, second, digits))
                return false;
            // Accepts "." as well as the decimal separator before the milliseconds, read as a
            // fraction: ".5" gives 500 and ".05" gives 50.
            if (sc.character(u'.') || sc.character(s.DecimalSeparator)) {
                int raw = 0;
                if (!sc.number(3, raw, digits))
                    return false;
                msec = digits == 1 ? raw * 100 : digits == 2 ? raw * 10 : raw;
            }
        }
    }
    bool am = false, pm = false;
    // The settings' strings are tried first, then plain "AM" and "PM", ignoring case.
    if (sc.word(s.TimeAMString) || sc.word(QStringLiteral("AM")))
        am = true;
    else if (sc.word(s.TimePMString) || sc.word(QStringLiteral("PM")))
        pm = true;
    // A lone number is a time only with a half-day marker: "2 pm" gives 14:00, while "14" alone
    // fails.
    if (!separated && !am && !pm)
        return false;
    // With a marker, hours above 12 fail, "12 am" becomes 0 and "12 pm" stays 12.
    if (am || pm) {
        if (hour > 12)
            return false;
        if (am && hour == 12)
            hour = 0;
        else if (pm && hour < 12)
            hour += 12;
    }
    return TryEncodeTime(hour, minute, second, msec, out);
}

[[noreturn]] void invalidText(const char* what, const QString& text)
{
    throw EConvertError(QStringLiteral("'%1' is not a valid %2").arg(text, QLatin1String(what)));
}

} // namespace

bool IsLeapYear(int year)
{
    // 2000 is a leap year and 1900 is not.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInAMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // An invalid month gives 0, so TryEncodeDate refuses every day for it.
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool TryEncodeDate(int year, int month, int day, TDateTime& result)
{
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInAMonth(year, month))
        return false;
    // The day count from 1970 plus the shift: 1970-01-01 gives 25569.
    result = double(daysFromCivil(year, month, day) + kEpochShift);
    return true;
}

bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& result)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 || msec > 999)
        return false;
    // The time as a fraction of a day: 06:00 gives 0.25.
    result = double(((qint64(hour) * 60 + minute) * 60 + second) * 1000 + msec) / MSecsPerDay;
    return true;
}

TDateTime EncodeDate(int year, int month, int day)
{
    TDateTime r = 0;
    if (!TryEncodeDate(year, month, day, r))
        throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    return r;
}

TDateTime EncodeTime(int hour, int minute, int second, int msec)
{
    TDateTime r = 0;
    if (!TryEncodeTime(hour, minute, second, msec, r))
        throw EConvertError(QStringLiteral("Invalid argument to time encode"));
    return r;
}

TDateTime ComposeDateTime(TDateTime date, TDateTime time)
{
    // Subtracts the time from a negative day so that trySplit reads it back: day -1 with 0.25
    // gives -1.25, which splits back into day -1 and 06:00. Only the fraction of `time` is used.
    const double day = std::trunc(date);
    const double t = std::fabs(time - std::trunc(time));
    return day < 0 ? day - t : day + t;
}

void DecodeDate(TDateTime value, int& year, int& month, int& day)
{
    const Parts p = partsOf(split(value));
    year = p.year;
    month = p.month;
    day = p.day;
}

void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& msec)
{
    const Parts p = partsOf(split(value));
    hour = p.hour;
    minute = p.minute;
    second = p.second;
    msec = p.msec;
}

void DecodeDateTime(TDateTime value, int& year, int& month, int& day, int& hour, int& minute, int& second,
                    int& msec)
{
    const Parts p = partsOf(split(value));
    year = p.year;
    month = p.month;
    day = p.day;
    hour = p.hour;
    minute = p.minute;
    second = p.second;
    msec = p.msec;
}

TDateTime DateOf(TDateTime value)
{
    // Drops the time toward zero: -1.25 gives -1.
    return double(split(value).day);
}

TDateTime TimeOf(TDateTime value)
{
    // The time is always positive: -1.25 gives 0.25.
    return double(split(value).ms) / MSecsPerDay;
}

int DayOfWeek(TDateTime value)
{
    return partsOf(split(value)).dayOfWeek;
}

TDateTime Now()
{
    return fromQDateTime(QDateTime::currentDateTime());
}

TDateTime Date()
{
    return fromQDate(QDate::currentDate());
}

TDateTime Time()
{
    return fromQTime(QTime::currentTime());
}

QDate toQDate(TDateTime value)
{
    const Parts p = partsOf(split(value));
    return QDate(p.year, p.month, p.day);
}

QTime toQTime(TDateTime value)
{
    // The milliseconds of the day, from 0 to 86399999, fit an int.
    return QTime::fromMSecsSinceStartOfDay(int(split(value).ms));
}

QDateTime toQDateTime(TDateTime value)
{
    return QDateTime(toQDate(value), toQTime(value));
}

TDateTime fromQDate(const QDate& date)
{
    if (!date.isValid())
        throw EConvertError(QStringLiteral("Invalid date"));
    // Goes through EncodeDate, so a valid QDate outside years 1 to 9999 still raises
    // EConvertError.
    return EncodeDate(date.year(), date.month(), date.day());
}

TDateTime fromQTime(const QTime& time)
{
    if (!time.isValid())
        throw EConvertError(QStringLiteral("Invalid time"));
    return double(time.msecsSinceStartOfDay()) / MSecsPerDay;
}

TDateTime fromQDateTime(const QDateTime& dateTime)
{
    if (!dateTime.isValid())
        throw EConvertError(QStringLiteral("Invalid date and time"));
    return ComposeDateTime(fromQDate(dateTime.date()), fromQTime(dateTime.time()));
}

QString FormatDateTime(const QString& format, TDateTime value, const TFormatSettings& settings)
{
    const Parts p = partsOf(split(value));
    // Sized for one format of at most 24 characters giving at most two output characters each.
    char16_t simple[2 * SimpleFormatMax];
    int n = 0;
    if (formatSimple(format, p, settings, simple, n))
        return QString(reinterpret_cast<const QChar*>(simple), n);
    QString out;
    formatInto(out, format, p, settings, 0);
    return out;
}

QString DateToStr(TDateTime value, const TFormatSettings& settings)
{
    return dateTimeText(value, settings, true, false);
}

QString TimeToStr(TDateTime value, const TFormatSettings& settings)
{
    return dateTimeText(value, settings, false, true);
}

QString DateTimeToStr(TDateTime value, const TFormatSettings& settings)
{
    return dateTimeText(value, settings, true, true);
}

bool TryStrToDate(const QString& text, TDateTime& value, const TFormatSettings& settings)
{
    Scanner sc(text);
    TDateTime d = 0;
    if (!scanDate(sc, settings, d) || !sc.atEnd())
        return false;
    value = d;
    return true;
}

bool TryStrToTime(const QString& text, TDateTime& value, const TFormatSettings& settings)
{
    Scanner sc(text);
    TDateTime t = 0;
    if (!scanTime(sc, settings, t) || !sc.atEnd())
        return false;
    value = t;
    return true;
}

bool TryStrToDateTime(const QString& text, TDateTime& value, const TFormatSettings& settings)
{
    Scanner sc(text);
    TDateTime d = 0;
    // Tries a date first. Either it ends the text, or a time must follow and end it. Text that
    // does not start with a date is then read as a time alone.
    if (scanDate(sc, settings, d)) {
        if (sc.atEnd()) {
            value = d;
            return true;
        }
        TDateTime t = 0;
        if (!scanTime(sc, settings, t) || !sc.atEnd())
            return false;
        value = ComposeDateTime(d, t);
        return true;
    }
    return TryStrToTime(text, value, settings);
}

TDateTime StrToDate(const QString& text, const TFormatSettings& settings)
{
    TDateTime v = 0;
    // The message quotes the whole text as it was given.
    if (!TryStrToDate(text, v, settings))
        invalidText("date", text);
    return v;
}

TDateTime StrToTime(const QString& text, const TFormatSettings& settings)
{
    TDateTime v = 0;
    if (!TryStrToTime(text, v, settings))
        invalidText("time", text);
    return v;
}

TDateTime StrToDateTime(const QString& text, const TFormatSettings& settings)
{
    TDateTime v = 0;
    if (!TryStrToDateTime(text, v, settings))
        invalidText("date and time", text);
    return v;
}
