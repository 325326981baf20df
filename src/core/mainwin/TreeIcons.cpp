/*
 * Paints every tree picture and the logo at run time with QPainter on transparent premultiplied
 * ARGB images. A few shared helpers draw in a 20-unit square. ProjectTreeIcon picks the drawing by
 * image index. ProgramLogo draws two cylinders in the same 20-unit space and scales the painter so
 * that any size fits.
 */
#include "core/mainwin/TreeIcons.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// The transparent fill is needed because a new QImage holds undefined pixels.
QImage blank(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// A closed folder in the given colour.
void drawFolder(QPainter& p, const QColor& color)
{
    // The tab path outlines the whole folder; the lighter rectangle drawn over its lower part
    // forms the front flap.
    p.setPen(color.darker(160));
    p.setBrush(color);
    QPainterPath tab;
    tab.moveTo(2, 5);
    tab.lineTo(8, 5);
    tab.lineTo(10, 7);
    tab.lineTo(18, 7);
    tab.lineTo(18, 16);
    tab.lineTo(2, 16);
    tab.closeSubpath();
    p.drawPath(tab);
    p.setBrush(color.lighter(120));
    p.drawRect(QRectF(2, 9, 16, 7));
}

// A cylinder: the usual sign of a database.
void drawCylinder(QPainter& p, const QRectF& r, const QColor& color)
{
    p.setPen(color.darker(170));
    p.setBrush(color);
    // Each cap is an ellipse a quarter of the height tall. For example, a 10-high box gives
    // 2.5-high caps, with the sides running from 1.25 below the top to 1.25 above the bottom.
    const qreal cap = r.height() / 4;
    QPainterPath body;
    body.moveTo(r.left(), r.top() + cap / 2);
    body.lineTo(r.left(), r.bottom() - cap / 2);
    // This is the lower half-ellipse: starting at 180 degrees and sweeping 180 runs along the
    // bottom from left to right.
    body.arcTo(QRectF(r.left(), r.bottom() - cap, r.width(), cap), 180, 180);
    body.lineTo(r.right(), r.top() + cap / 2);
    body.closeSubpath();
    p.drawPath(body);
    p.setBrush(color.lighter(140));
    // The top cap is drawn last and lighter, so it covers the body's flat top edge.
    p.drawEllipse(QRectF(r.left(), r.top(), r.width(), cap));
}

// A sheet with a header row and grid lines.
void drawGrid(QPainter& p, const QColor& header)
{
    p.setPen(QColor(60, 60, 60));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(2, 3, 16, 14));
    p.setBrush(header);
    p.drawRect(QRectF(2, 3, 16, 4));
    p.setPen(QColor(150, 150, 150));
    // Grid rows fall at y 10, 13 and 16, below the 4-pixel header.
    for (int y = 10; y < 17; y += 3)
        p.drawLine(3, y, 17, y);
    p.drawLine(8, 7, 8, 17);
    p.drawLine(13, 7, 13, 17);
}

void drawPage(QPainter& p, const QColor& fill)
{
    p.setPen(QColor(60, 60, 60));
    p.setBrush(fill);
    QPainterPath page;
    page.moveTo(4, 2);
    page.lineTo(13, 2);
    page.lineTo(16, 5);
    page.lineTo(16, 18);
    page.lineTo(4, 18);
    page.closeSubpath();
    p.drawPath(page);
}

void drawLetters(QPainter& p, const QString& text, const QColor& color)
{
    QFont f = p.font();
    f.setPixelSize(7);
    f.setBold(true);
    p.setFont(f);
    p.setPen(color);
    // The text is 7-pixel bold, centred in a 14 by 9 box inside the 20-pixel square.
    p.drawText(QRectF(3, 8, 14, 9), Qt::AlignCenter, text);
}

} // namespace

QImage ProjectTreeIcon(int index)
{
    // Outside 0 to kTreeIconCount - 1, no painter is created and a null image is returned.
    if (index < 0 || index >= kTreeIconCount)
        return QImage();
    QImage image = blank(kTreeIconSize);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    switch (index) {
    // Two overlapping cylinders: the lower right one is drawn first, so the upper left one covers
    // it.
    case 0: // project
        drawCylinder(p, QRectF(5, 8, 11, 10), QColor(0, 128, 128));
        drawCylinder(p, QRectF(3, 2, 11, 10), QColor(64, 160, 224));
        break;
    case 1: // folder
        drawFolder(p, QColor(240, 200, 80));
        break;
    case 2: // database
        drawCylinder(p, QRectF(4, 2, 12, 16), QColor(64, 128, 200));
        break;
    case 3: // table
        drawGrid(p, QColor(64, 128, 200));
        break;
    case 4: // query
        drawGrid(p, QColor(200, 120, 40));
        // A magnifier over the query grid, drawn as a 2-pixel ring and handle.
        p.setPen(QPen(QColor(120, 40, 40), 2));
        p.drawEllipse(QRectF(10, 9, 6, 6));
        p.drawLine(15, 14, 18, 17);
        break;
    case 5: // SQL script
        drawPage(p, QColor(255, 255, 230));
        drawLetters(p, QStringLiteral("SQL"), QColor(128, 0, 0));
        break;
    case 6: // data form
        p.setPen(QColor(60, 60, 60));
        p.setBrush(QColor(220, 220, 220));
        p.drawRect(QRectF(2, 3, 16, 14));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(8, 6, 8, 3));
        p.drawRect(QRectF(8, 11, 8, 3));
        p.setBrush(QColor(0, 128, 128));
        p.drawRect(QRectF(4, 6, 3, 3));
        p.drawRect(QRectF(4, 11, 3, 3));
        break;
    case 7: // analysis module
        p.setPen(QColor(60, 60, 60));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(2, 2, 16, 16));
        p.setBrush(QColor(200, 60, 60));
        p.drawRect(QRectF(4, 10, 3, 6));
        p.setBrush(QColor(60, 160, 60));
        p.drawRect(QRectF(8.5, 6, 3, 10));
        p.setBrush(QColor(60, 90, 200));
        p.drawRect(QRectF(13, 8, 3, 8));
        break;
    case 8: // report
        drawPage(p, Qt::white);
        p.setPen(QColor(90, 90, 90));
        // Text lines fall at y 6, 9, 12 and 15.
        for (int y = 6; y < 17; y += 3)
            p.drawLine(6, y, 14, y);
        break;
    case 9: // batch procedure
        p.setPen(QPen(QColor(40, 100, 40), 2));
        p.drawLine(3, 10, 14, 10);
        p.drawLine(10, 6, 14, 10);
        p.drawLine(10, 14, 14, 10);
        p.setPen(QColor(60, 60, 60));
        p.setBrush(QColor(64, 128, 200));
        p.drawRect(QRectF(15, 5, 3, 10));
        break;
    case 10: // window scheme
        p.setPen(QColor(60, 60, 60));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(2, 2, 11, 9));
        p.drawRect(QRectF(7, 8, 11, 9));
        p.setBrush(QColor(0, 0, 128));
        p.drawRect(QRectF(2, 2, 11, 2));
        p.drawRect(QRectF(7, 8, 11, 2));
        break;
    case 11: // external module
        p.setPen(QColor(60, 60, 60));
        p.setBrush(QColor(200, 200, 200));
        p.drawRoundedRect(QRectF(2, 4, 16, 12), 2, 2);
        drawLetters(p, QStringLiteral("EXE"), QColor(0, 0, 128));
        break;
    default:
        break;
    }
    return image;
}

QImage ProgramLogo(int size)
{
    QImage image = blank(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The helpers draw in a 20-unit square, so scaling by size / 20 fits them; for example, size
    // 48 scales by 2.4.
    const qreal s = size / 20.0;
    p.scale(s, s);
    drawCylinder(p, QRectF(6, 9, 12, 10), QColor(0, 128, 128));
    drawCylinder(p, QRectF(2, 1, 12, 10), QColor(64, 160, 224));
    return image;
}
