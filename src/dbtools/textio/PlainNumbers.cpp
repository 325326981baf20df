#include "dbtools/textio/PlainNumbers.h"

#include <charconv>
#include <cstdint>

bool PlainWholeNumber(const QString& text, int& number)
{
    const qsizetype n = text.size();
    const bool negative = n > 0 && text[0] == QLatin1Char('-');
    const qsizetype digits = n - (negative ? 1 : 0);
    if (digits < 1 || digits > 9)
        return false;
    int value = 0;
    for (qsizetype i = negative ? 1 : 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + int(c - '0');
    }
    number = negative ? -value : value;
    return true;
}

bool PlainDecimalNumber(const QString& text, QChar decimalSeparator, double& number)
{
    // Long texts (many digits) go the field's way: the buffer stays small.
    constexpr qsizetype kLongest = 40;
    const qsizetype n = text.size();
    if (n == 0 || n > kLongest)
        return false;
    char ascii[kLongest];
    const QChar* const chars = text.constData();
    const qsizetype start = chars[0] == QLatin1Char('-') ? 1 : 0;
    ascii[0] = '-';
    qsizetype i = start;
    int digits = 0;
    bool separatorSeen = false;
    for (; i < n; ++i) {
        const char16_t c = chars[i].unicode();
        if (c >= '0' && c <= '9') {
            ascii[i] = char(c);
            ++digits;
        } else if (chars[i] == decimalSeparator && !separatorSeen) {
            ascii[i] = '.';
            separatorSeen = true;
        } else {
            return false;
        }
    }
    // A separator between digits only: "5." and ".5" are left to the field.
    if (digits == 0 || ascii[start] == '.' || ascii[n - 1] == '.')
        return false;
    // Up to 15 digits the digits make an exact double, and so does the
    // power of ten below it: their quotient, rounded once, is the nearest
    // double to the decimal, as any exact reading gives it.
    if (digits <= 15) {
        static constexpr double powers[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        std::uint64_t whole = 0;
        int fraction = 0;
        bool inFraction = false;
        for (qsizetype k = start; k < n; ++k) {
            if (ascii[k] == '.') {
                inFraction = true;
                continue;
            }
            whole = whole * 10 + std::uint64_t(ascii[k] - '0');
            fraction += inFraction ? 1 : 0;
        }
        const double magnitude = double(whole) / powers[fraction];
        number = start ? -magnitude : magnitude;
        return true;
    }
    double value = 0;
    const auto res = std::from_chars(ascii, ascii + n, value);
    if (res.ec != std::errc() || res.ptr != ascii + n)
        return false;
    number = value;
    return true;
}
