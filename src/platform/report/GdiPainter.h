#pragma once
// TGdiPainter: a GDI-like device context drawn onto a QPainter. It keeps
// the state a metafile changes (pen, brush, font, colours, modes, mapping,
// world transform, clip, current position, a bounded stack of saved
// states) and draws the primitives with GDI's meaning: rectangles leave
// out their right and bottom edge, text is placed by its alignment, and so
// on. The EMF player drives it record by record; the painter canvas calls
// it directly. Without a QPainter it only follows the state (used to check
// a metafile without drawing it).

#include "platform/report/EmfTypes.h"

#include <QBrush>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QRegion>
#include <QTransform>
#include <vector>

class QPainter;

class TGdiPainter {
public:
    // `pageToTarget` maps the metafile's device pixels onto the painter;
    // `pixelsPerMM` is the reference device's resolution (for the metric
    // mapping modes). The painter's state is saved here and restored by
    // the destructor.
    TGdiPainter(QPainter* painter, const QTransform& pageToTarget, QSizeF pixelsPerMM);
    ~TGdiPainter();
    TGdiPainter(const TGdiPainter&) = delete;
    TGdiPainter& operator=(const TGdiPainter&) = delete;

    bool drawing() const { return m_painter != nullptr; }
    // Puts the current transform and clip on the painter (before drawing
    // on it from outside).
    void prepare() { applyTransform(); }

    // --- Objects in use ---
    void selectPen(const emf::LogPen& pen);
    void selectBrush(const emf::LogBrush& brush);
    void selectFont(const emf::LogFont& font);
    const emf::LogPen& pen() const { return m_dc.pen; }
    const emf::LogBrush& brush() const { return m_dc.brush; }
    const emf::LogFont& font() const { return m_dc.font; }

    // --- Modes and colours ---
    void setTextColor(const QColor& c) { m_dc.textColor = c; }
    void setBkColor(const QColor& c) { m_dc.bkColor = c; }
    void setBkMode(quint32 mode) { m_dc.bkMode = mode; }
    void setTextAlign(quint32 align) { m_dc.textAlign = align; }
    void setPolyFillMode(quint32 mode) { m_dc.polyFillMode = mode; }
    void setRop2(quint32 rop) { m_dc.rop2 = rop; }

    // --- Coordinates ---
    bool setMapMode(quint32 mode);
    void setWindowOrg(QPointF p);
    void setViewportOrg(QPointF p);
    bool setWindowExt(QSizeF s);
    bool setViewportExt(QSizeF s);
    bool scaleWindowExt(qint32 xNum, qint32 xDenom, qint32 yNum, qint32 yDenom);
    bool scaleViewportExt(qint32 xNum, qint32 xDenom, qint32 yNum, qint32 yDenom);
    bool setWorldTransform(const QTransform& t);
    bool modifyWorldTransform(const QTransform& t, quint32 mode);
    // Logical units to the metafile's device pixels.
    QTransform logicalToDevice() const;

    // --- Saved states ---
    bool saveDC();
    bool restoreDC(qint32 relative);

    // --- Clip (logical rectangles, device regions) ---
    void intersectClipRect(const emf::RectL& r);
    void excludeClipRect(const emf::RectL& r);
    // mode RGN_*: combine the clip with a region in device pixels; RGN_COPY
    // with no region removes the clip.
    bool selectClipRegion(quint32 mode, const QRegion* deviceRegion);

    // --- Drawing (logical coordinates) ---
    void moveTo(QPointF p) { m_dc.position = p; }
    void lineTo(QPointF p);
    void rectangle(const emf::RectL& r);
    void ellipse(const emf::RectL& r);
    void roundRect(const emf::RectL& r, QSizeF corner);
    // kind: 0 arc, 1 chord, 2 pie
    void arc(const emf::RectL& box, QPointF start, QPointF end, int kind, bool fromCurrent);
    void polygon(const QPolygonF& points);
    void polyline(const QPolygonF& points, bool fromCurrent);
    void polyPolygon(const std::vector<QPolygonF>& polygons);
    void polyBezier(const QPolygonF& points, bool fromCurrent);
    void setPixel(QPointF p, const QColor& c);
    // ExtTextOut. `rect` is used for ETO_CLIPPED and ETO_OPAQUE; `dx`, when
    // not empty, holds one advance per UTF-16 unit.
    void textOut(QPointF reference, quint32 options, const emf::RectL& rect, const QString& text,
                 const std::vector<qint32>& dx);
    // A bitmap into a logical rectangle (negative sizes mirror it).
    void drawImage(const QRectF& dest, const QImage& image, const QRectF& source, quint32 rop);
    // A raster operation without a source over a logical rectangle.
    void patBlt(const QRectF& dest, quint32 rop);

private:
    struct DcState {
        emf::LogPen pen;
        emf::LogBrush brush;
        emf::LogFont font;
        QColor textColor = Qt::black;
        QColor bkColor = Qt::white;
        quint32 bkMode = emf::OPAQUE;
        quint32 textAlign = 0;
        quint32 polyFillMode = emf::ALTERNATE;
        quint32 rop2 = 13; // R2_COPYPEN
        quint32 mapMode = emf::MM_TEXT;
        QPointF windowOrg, viewportOrg;
        QSizeF windowExt{1, 1}, viewportExt{1, 1};
        QTransform world;
        QPointF position;
        bool clipped = false;
        QRegion clip; // device pixels
    };

    void applyTransform();
    void applyClip();
    QPen qtPen() const;
    QBrush qtBrush() const;
    bool penVisible() const;
    bool brushVisible() const;
    QRectF shapeRect(const emf::RectL& r) const;
    void fillAndStroke(const QPainterPath& path, bool fill);
    void stroke(const QPainterPath& path);

    QPainter* m_painter;
    QTransform m_pageToTarget;
    QSizeF m_pixelsPerMM;
    DcState m_dc;
    std::vector<DcState> m_saved;
    bool m_transformDirty = true;
    bool m_clipDirty = false;
    bool m_hadClip = false;
    QPainterPath m_baseClip; // the painter's own clip when we started (target coordinates)
    bool m_hasBaseClip = false;
};
