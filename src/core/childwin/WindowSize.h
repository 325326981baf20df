#pragma once
// The size a window opens at when nothing stored gives it one: two thirds of
// the area it opens in (the screen's available area for the main window,
// the client area for a child window), so that it shows the work and leaves
// room beside it. Never smaller than the window's designed size, unless
// the area itself is smaller; never larger than the area.

#include <QRect>
#include <QSize>

QSize WorkingSize(const QSize& area, const QSize& designed);

// WorkingSize centred in `area`.
QRect WorkingBounds(const QRect& area, const QSize& designed);
