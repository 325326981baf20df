#include "dbtools/textio/PlainNumbers.h"

#include <charconv>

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
    double value = 0;
    const auto res = std::from_chars(ascii, ascii + n, value);
    if (res.ec != std::errc() || res.ptr != ascii + n)
        return false;
    number = value;
    return true;
}
