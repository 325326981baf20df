#pragma once
// A small texture whose every pixel tells its own coordinates, so that a
// rendered pixel shows which texture point was drawn there.

#include "components/pattern/PatPanel.h"

#include <QImage>

constexpr int kTexW = 7;
constexpr int kTexH = 5;

inline QRgb texel(int x, int y)
{
    return qRgb(20 + x * 30, 20 + y * 40, 200);
}

inline QImage coordinateTexture()
{
    QImage image(kTexW, kTexH, QImage::Format_RGB32);
    for (int y = 0; y < kTexH; ++y)
        for (int x = 0; x < kTexW; ++x)
            image.setPixel(x, y, texel(x, y));
    return image;
}

inline void useCoordinateTexture(TPatternHolder& holder)
{
    TBitmap bitmap;
    bitmap.setImage(coordinateTexture());
    holder.SetPattern(bitmap);
}

inline QImage renderWidget(QWidget& w)
{
    QImage image(w.size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    w.render(&image);
    return image;
}
