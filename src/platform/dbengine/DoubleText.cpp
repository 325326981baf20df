#include "platform/dbengine/DoubleText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

int ShortestDoubleText(double value, char* out)
{
    if (!std::isfinite(value))
        return -1;
    if (value == 0) {
        out[0] = '0';
        return 1;
    }
    // The shortest digits, in exponent form: [-]D[.DDD]e(+|-)XX[X].
    char sci[ShortestDoubleRoom];
    const char* const end = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific).ptr;
    const char* const e = static_cast<const char*>(std::memchr(sci, 'e', size_t(end - sci)));
    const bool negative = sci[0] == '-';
    char digits[ShortestDoubleRoom];
    int count = 0;
    for (const char* p = sci + (negative ? 1 : 0); p < e; ++p)
        if (*p != '.')
            digits[count++] = *p;
    const int exponent = std::atoi(e + 1);
    const int exponentDigits = std::abs(exponent) >= 100 ? 3 : 2;
    const int expLength = count + (count > 1 ? 1 : 0) + 2 + exponentDigits;
    const int plainLength = exponent >= 0 ? std::max(count, exponent + 1) + (count > exponent + 1 ? 1 : 0)
                                          : 2 + (-exponent - 1) + count;
    if (expLength < plainLength) {
        std::memcpy(out, sci, size_t(end - sci));
        return int(end - sci);
    }
    char* o = out;
    if (negative)
        *o++ = '-';
    if (exponent >= 0) {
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
