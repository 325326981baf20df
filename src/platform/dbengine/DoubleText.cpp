#include "platform/dbengine/DoubleText.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Writes the number of the significant `digits` (no leading or trailing
// zeros) times 10^exponent in the shorter of the plain and the exponent
// form, the plain one when both are as long.
int formatDigits(bool negative, const char* digits, int count, int exponent, char* out)
{
    const int exponentDigits = std::abs(exponent) >= 100 ? 3 : 2;
    const int expLength = count + (count > 1 ? 1 : 0) + 2 + exponentDigits;
    const int plainLength = exponent >= 0 ? std::max(count, exponent + 1) + (count > exponent + 1 ? 1 : 0)
                                          : 2 + (-exponent - 1) + count;
    char* o = out;
    if (negative)
        *o++ = '-';
    if (expLength < plainLength) {
        *o++ = digits[0];
        if (count > 1) {
            *o++ = '.';
            std::memcpy(o, digits + 1, size_t(count - 1));
            o += count - 1;
        }
        *o++ = 'e';
        *o++ = exponent < 0 ? '-' : '+';
        int e = std::abs(exponent);
        if (exponentDigits == 3) {
            *o++ = char('0' + e / 100);
            e %= 100;
        }
        *o++ = char('0' + e / 10);
        *o++ = char('0' + e % 10);
    } else if (exponent >= 0) {
        const int whole = exponent + 1;
        for (int i = 0; i < whole; ++i)
            *o++ = i < count ? digits[i] : '0';
        if (count > whole) {
            *o++ = '.';
            std::memcpy(o, digits + whole, size_t(count - whole));
            o += count - whole;
        }
    } else {
        *o++ = '0';
        *o++ = '.';
        for (int i = 0; i < -exponent - 1; ++i)
            *o++ = '0';
        std::memcpy(o, digits, size_t(count));
        o += count;
    }
    return int(o - out);
}

// Most numbers stored are short decimals (amounts, measures): a whole
// number of millionths at most, found by scaling, and taken only when it
// reads back as the very same double (a division of two exact doubles is
// rounded as reading the decimal text is). False when there is none.
bool shortDecimal(double magnitude, char* digits, int& count, int& exponent)
{
    static constexpr double scales[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
    if (!(magnitude >= 1e-4 && magnitude < 1e9))
        return false;
    for (int k = 0; k < 7; ++k) {
        const double whole = std::round(magnitude * scales[k]);
        if (whole / scales[k] != magnitude)
            continue;
        auto units = std::uint64_t(whole);
        // A smaller scale would have found it: the rounding above did not
        // give the nearest whole number, so the general road decides.
        if (k > 0 && units % 10 == 0)
            return false;
        char text[24];
        const int length = int(std::to_chars(text, text + sizeof text, units).ptr - text);
        count = length;
        while (count > 1 && text[count - 1] == '0')
            --count;
        std::memcpy(digits, text, size_t(count));
        exponent = length - 1 - k;
        return true;
    }
    return false;
}

} // namespace

int ShortestDoubleText(double value, char* out)
{
    if (!std::isfinite(value))
        return -1;
    if (value == 0) {
        out[0] = '0';
        return 1;
    }
    const bool negative = value < 0;
    char digits[ShortestDoubleRoom];
    int count = 0;
    int exponent = 0;
    if (!shortDecimal(std::fabs(value), digits, count, exponent)) {
        // The shortest digits, in exponent form: [-]D[.DDD]e(+|-)XX[X].
        char sci[ShortestDoubleRoom];
        const char* const end = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific).ptr;
        const char* const e = static_cast<const char*>(std::memchr(sci, 'e', size_t(end - sci)));
        for (const char* p = sci + (negative ? 1 : 0); p < e; ++p)
            if (*p != '.')
                digits[count++] = *p;
        // The text is not NUL-terminated: its exponent read up to its end.
        for (const char* p = e + 2; p < end; ++p)
            exponent = exponent * 10 + (*p - '0');
        if (e[1] == '-')
            exponent = -exponent;
    }
    return formatDigits(negative, digits, count, exponent, out);
}
