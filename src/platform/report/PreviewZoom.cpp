#include "platform/report/PreviewZoom.h"

#include <algorithm>
#include <cfenv>
#include <cmath>

namespace {
// Nearest, halves to even (the default rounding of the floating point unit).
int roundEven(double v)
{
    const int saved = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(v);
    std::fesetround(saved);
    return int(r);
}
} // namespace

int WholePageZoom(int w, int h, bool landscape)
{
    if (landscape)
        return std::min(roundEven(w / 447.0 * 36), roundEven(h / 447.0 * 53));
    return std::min(roundEven(h / 447.0 * 37), roundEven(w / 447.0 * 36));
}

int PageWidthZoom(int w, bool landscape) { return roundEven(w / 640.0 * (landscape ? 53 : 75)); }
