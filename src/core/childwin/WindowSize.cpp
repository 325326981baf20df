/*
 * Computes a window's opening size one axis at a time and centres it in its area.
 */
#include "core/childwin/WindowSize.h"

#include <algorithm>

namespace {

int workingExtent(int area, int designed)
{
    if (area <= 0)
        return designed;
    // Example: area 1200 and designed 600 give two thirds 800, which is larger than 600 and fits
    // in 1200. Designed 1000 gives 1000; an area of 500 gives 500.
    return std::min(area, std::max(designed, area * 2 / 3));
}

} // namespace

QSize WorkingSize(const QSize& area, const QSize& designed)
{
    return {workingExtent(area.width(), designed.width()), workingExtent(area.height(), designed.height())};
}

QRect WorkingBounds(const QRect& area, const QSize& designed)
{
    const QSize size = WorkingSize(area.size(), designed);
    return {area.left() + (area.width() - size.width()) / 2, area.top() + (area.height() - size.height()) / 2,
            size.width(), size.height()};
}
