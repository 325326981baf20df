/*
 * Paints each canvas call at once through a TGdiPainter, turning the canvas's integer arguments
 * into the forms it takes. Nested metafiles are played by TEmfPlayer straight onto the same
 * painter, inside a saved and clipped state.
 */
#include "platform/report/PainterCanvas.h"

#include "platform/report/EmfPlayer.h"
#include "platform/report/Metafile.h"

#include <QPainter>

using namespace emf;

TPainterCanvas::TPainterCanvas(QPainter& painter, const QTransform& reportToPainter)
    : m_painter(&painter), m_gdi(&painter, reportToPainter, QSizeF(kReportDpi / 25.4, kReportDpi / 25.4))
{
}

void TPainterCanvas::devPolygon(const QVector<QPoint>& points)
{
    QPolygonF p;
    p.reserve(points.size());
    for (const QPoint& pt : points)
        p << QPointF(pt);
    m_gdi.polygon(p);
}

void TPainterCanvas::devPolyline(const QVector<QPoint>& points)
{
    QPolygonF p;
    p.reserve(points.size());
    for (const QPoint& pt : points)
        p << QPointF(pt);
    // Passing false makes the line start at its first point, not at the current position.
    m_gdi.polyline(p, false);
}

void TPainterCanvas::devTextOut(QPoint p, quint32 options, const RectL& rect, const QString& text,
                                const QVector<qint32>& dx, const QRect& bounds)
{
    (void)bounds;
    // Painting makes no use of the bounds.
    m_gdi.textOut(p, options, rect, text, std::vector<qint32>(dx.begin(), dx.end()));
}

void TPainterCanvas::devImage(const RectL& dest, const QImage& image)
{
    // Pictures lose their transparency on white, as when recorded.
    QImage rgb(image.size(), QImage::Format_RGB32);
    rgb.fill(Qt::white);
    {
        QPainter p(&rgb);
        p.drawImage(0, 0, image);
    }
    m_gdi.drawImage(QRectF(dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top), rgb,
                    QRectF(rgb.rect()), SRCCOPY);
}

void TPainterCanvas::devMetafile(const RectL& dest, const TMetafile& metafile)
{
    if (metafile.Empty())
        return;
    m_gdi.saveDC();
    m_gdi.intersectClipRect(dest);
    // Puts the clip onto the painter so that the player's drawing stays inside dest; restoreDC
    // afterwards takes the saved state back.
    m_gdi.prepare();
    TEmfPlayer::play(metafile.Data(), *m_painter,
                     QRectF(dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top));
    m_gdi.restoreDC(-1);
}
