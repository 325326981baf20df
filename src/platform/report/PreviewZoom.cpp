#include "platform/report/PreviewZoom.h"

#include <algorithm>
#include <cmath>

namespace {
// Nearest, halves to even, worked out without touching the floating point
// unit's rounding mode (saving and restoring it costs more than the zoom).
int roundEven(double v)
{
    const double down = std::floor(v);
    const double fraction = v - down;
    if (fraction < 0.5)
        return int(down);
    if (fraction > 0.5)
        return int(down) + 1;
    return std::fmod(down, 2.0) == 0 ? int(down) : int(down) + 1;
}
} // namespace

int WholePageZoom(int w, int h, bool landscape)
{
    if (landscape)
        return std::min(roundEven(w / 447.0 * 36), roundEven(h / 447.0 * 53));
    return std::min(roundEven(h / 447.0 * 37), roundEven(w / 447.0 * 36));
}

int PageWidthZoom(int w, bool landscape) { return roundEven(w / 640.0 * (landscape ? 53 : 75)); }
