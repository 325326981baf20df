/*
 * Draws four small icons on request: LiveGlyph makes a transparent square image with an
 * antialiased painter and hands the painter to one of four drawing helpers, picked by the enum
 * value. Each helper paints vector shapes in the image's own pixel coordinates.
 */
#include "datasets/LiveGlyphs.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// The side of the square image in pixels; every coordinate in the helpers below lies within it.
constexpr int kSize = 16;

void drawPencil(QPainter& p)
{
    // Moves the origin to the image's centre and turns by 45 degrees, so the upright body, band
    // and tip drawn below come out diagonal.
    p.translate(8, 8);
    p.rotate(45);
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.setBrush(QColor(240, 190, 40));
    p.drawRect(QRectF(-2.5, -7, 5, 10));
    p.setBrush(QColor(230, 120, 120));
    p.drawRect(QRectF(-2.5, -7.5, 5, 2.5));
    QPainterPath tip;
    tip.moveTo(-2.5, 3);
    tip.lineTo(2.5, 3);
    tip.lineTo(0, 7.5);
    tip.closeSubpath();
    p.setBrush(QColor(245, 220, 170));
    p.drawPath(tip);
}

void drawUndo(QPainter& p)
{
    p.setPen(QPen(QColor(180, 30, 30), 2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    QPainterPath curve;
    curve.moveTo(4, 6);
    curve.cubicTo(9, 2, 15, 5, 13, 10);
    curve.cubicTo(12, 13, 9, 14, 6, 13);
    p.drawPath(curve);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(180, 30, 30));
    p.drawPolygon(QPolygonF({QPointF(1, 6), QPointF(7, 2), QPointF(7, 10)}));
}

void drawCheck(QPainter& p)
{
    p.setPen(QPen(QColor(20, 130, 40), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(2.5, 8.5), QPointF(6.5, 12.5), QPointF(13.5, 3.5)}));
}

void drawLock(QPainter& p)
{
    p.setPen(QPen(QColor(60, 60, 60), 1.5));
    p.setBrush(Qt::NoBrush);
    // Qt measures arc angles in sixteenths of a degree, so 0 to 180*16 is the upper half of the
    // ellipse; the two short lines below carry its ends down to the rectangle.
    p.drawArc(QRectF(4.5, 1.5, 7, 8), 0, 180 * 16);
    p.drawLine(QPointF(4.5, 5.5), QPointF(4.5, 7.5));
    p.drawLine(QPointF(11.5, 5.5), QPointF(11.5, 7.5));
    p.setPen(QPen(QColor(90, 70, 20), 1));
    p.setBrush(QColor(220, 170, 50));
    p.drawRect(QRectF(2.5, 7.5, 11, 7));
    p.setBrush(QColor(90, 70, 20));
    p.drawEllipse(QPointF(8, 11), 1, 1);
}

} // namespace

QImage LiveGlyph(TLiveGlyph which)
{
    QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    // The image starts fully transparent, so only the drawn shapes show on the button.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    switch (which) {
    case TLiveGlyph::BeginEdit: drawPencil(p); break;
    case TLiveGlyph::CancelUpdates: drawUndo(p); break;
    case TLiveGlyph::ApplyUpdates: drawCheck(p); break;
    case TLiveGlyph::EndEdit: drawLock(p); break;
    }
    return image;
}
