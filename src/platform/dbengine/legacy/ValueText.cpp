/*
 * Turns values handed in from SQL into what legacy table fields store. parseIsoText reads a date
 * with an optional time of day, and parseTimeText reuses it by putting a fixed day in front of a
 * bare time. numberOfValue and textOfValue view a FieldValue as a number or as text, and
 * textInCodePage recodes UTF-8 into a code page, raising FileError worded by fieldMessage when it
 * cannot. No state is kept, so the functions may be called in any order.
 */
#include "platform/dbengine/legacy/ValueText.h"

#include "platform/dbengine/legacy/FileIo.h"

#include <charconv>
#include <cmath>
#include <string>

namespace legacy {

bool parseIsoText(std::string_view t, QDate& date, int64_t& msOfDay)
{
    // Reads exactly n decimal digits starting at `at`; false when the text is too short or holds a
    // non-digit. At most four digits are read, so the int cannot overflow.
    auto digits = [&](size_t at, size_t n, int& out) {
        if (at + n > t.size())
            return false;
        out = 0;
        for (size_t i = at; i < at + n; ++i) {
            if (t[i] < '0' || t[i] > '9')
                return false;
            out = out * 10 + (t[i] - '0');
        }
        return true;
    };
    int y, m, d;
    size_t at;
    // The dashed form may be followed by a time; the compact form must be exactly eight
    // characters, so it never carries one.
    if (t.size() >= 10 && t[4] == '-' && t[7] == '-' && digits(0, 4, y) && digits(5, 2, m) && digits(8, 2, d))
        at = 10;
    else if (t.size() == 8 && digits(0, 4, y) && digits(4, 2, m) && digits(6, 2, d))
        at = 8;
    else
        return false;
    // "2021-02-30" passes the digit checks, but QDate rejects it here.
    date = QDate(y, m, d);
    if (!date.isValid())
        return false;
    msOfDay = 0;
    if (at == t.size())
        return true;
    if (t[at] != ' ' && t[at] != 'T')
        return false;
    int hh, mm, ss = 0, ms = 0;
    if (!digits(at + 1, 2, hh) || at + 3 >= t.size() || t[at + 3] != ':' || !digits(at + 4, 2, mm))
        return false;
    size_t p = at + 6;
    if (p < t.size() && t[p] == ':') {
        if (!digits(p + 1, 2, ss))
            return false;
        p += 3;
        if (p < t.size() && t[p] == '.') {
            // Fraction digits weigh 100, 10 and 1 ms, and any further digits weigh 0, so ".25"
            // gives 250 and ".123456" gives 123.
            int scale = 100;
            for (++p; p < t.size() && t[p] >= '0' && t[p] <= '9'; ++p, scale /= 10)
                ms += (t[p] - '0') * scale;
        }
    }
    if (hh > 23 || mm > 59 || ss > 59)
        return false;
    // "2021-03-04T05:06:07.25" gives ((5*60+6)*60+7)*1000+250 = 18367250.
    msOfDay = ((int64_t(hh) * 60 + mm) * 60 + ss) * 1000 + ms;
    return true;
}

bool parseTimeText(std::string_view t, int64_t& msOfDay)
{
    // The date part of a full date-time is ignored; a bare time is read
    // as the time of the first day.
    QDate date;
    if (parseIsoText(t, date, msOfDay))
        return true;
    // A bare "05:06" becomes "2000-01-01 05:06", which parses with at = 10; any time accepted
    // holds at least HH:MM, five characters.
    const std::string withDay = "2000-01-01 " + std::string(t);
    return parseIsoText(withDay, date, msOfDay) && t.size() >= 5;
}

bool numberOfValue(const FieldValue& value, double& d)
{
    switch (value.kind) {
    case FieldValue::Integer: d = double(value.integer); return true;
    case FieldValue::Double: d = value.real; return std::isfinite(d);
    case FieldValue::Text: {
        std::string_view t = value.bytes;
        // Only spaces are trimmed, because from_chars accepts no surrounding blanks.
        while (!t.empty() && t.back() == ' ')
            t.remove_suffix(1);
        while (!t.empty() && t.front() == ' ')
            t.remove_prefix(1);
        if (t.empty())
            return false;
        auto r = std::from_chars(t.data(), t.data() + t.size(), d);
        // The whole text must be consumed, so "12abc" fails; an out-of-range "1e999" sets an error
        // code and fails too, and from_chars takes no leading '+'.
        return r.ec == std::errc() && r.ptr == t.data() + t.size() && std::isfinite(d);
    }
    default: return false;
    }
}

std::string textOfValue(const FieldValue& value)
{
    if (value.kind == FieldValue::Integer)
        return std::to_string(value.integer);
    if (value.kind == FieldValue::Double) {
        char buf[40];
        // Fifteen significant digits: 0.1 is written "0.1" and 1e20 "1e+20".
        std::snprintf(buf, sizeof buf, "%.15g", value.real);
        return std::string(buf);
    }
    // Any other kind gives its bytes unchanged.
    return value.bytes;
}

QString fieldMessage(const QString& field, const QString& path, const QString& what)
{
    return QStringLiteral("Field %1 of %2: %3").arg(field, ShownName(path), what);
}

std::string textInCodePage(const CodePage& page, const std::string& utf8, const QString& field, const QString& path)
{
    std::string bytes;
    char32_t bad = 0;
    // On failure, fromUtf8 leaves in `bad` the character the page cannot hold, and the message
    // shows it.
    if (!page.fromUtf8(utf8.data(), utf8.size(), bytes, bad))
        throw FileError(fieldMessage(field, path,
                                     QStringLiteral("the character %1 cannot be stored in code page %2").arg(QString::fromUcs4(&bad, 1)).arg(page.number())));
    return bytes;
}

} // namespace legacy
