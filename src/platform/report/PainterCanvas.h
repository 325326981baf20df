/*
 * Declares a canvas whose device calls each go straight to one TGdiPainter, so painting follows
 * the same GDI rules as playing back what TMetafileCanvas records. Most overrides only forward.
 * The ones that change argument types or play nested pictures are defined out of line.
 */
#pragma once
// TPainterCanvas: a canvas that paints at once onto a QPainter, with the
// same meaning as a recorded metafile played back.

#include "platform/report/Canvas.h"
#include "platform/report/GdiPainter.h"

class QPainter;

class TPainterCanvas : public TCanvas {
public:
    // `reportToPainter` maps report pixels onto the painter's coordinates.
    explicit TPainterCanvas(QPainter& painter, const QTransform& reportToPainter = QTransform());

protected:
    void devSelectPen(const emf::LogPen& pen) override { m_gdi.selectPen(pen); }
    void devSelectBrush(const emf::LogBrush& brush) override { m_gdi.selectBrush(brush); }
    void devSelectFont(const emf::LogFont& font) override { m_gdi.selectFont(font); }
    void devTextColor(const QColor& color) override { m_gdi.setTextColor(color); }
    void devBkMode(quint32 mode) override { m_gdi.setBkMode(mode); }
    void devBkColor(const QColor& color) override { m_gdi.setBkColor(color); }
    void devTextAlign(quint32 align) override { m_gdi.setTextAlign(align); }
    // The QPoint widens to QPointF with its values unchanged.
    void devMoveTo(QPoint p) override { m_gdi.moveTo(p); }
    void devLineTo(QPoint p) override { m_gdi.lineTo(p); }
    void devRectangle(const emf::RectL& r) override { m_gdi.rectangle(r); }
    void devEllipse(const emf::RectL& r) override { m_gdi.ellipse(r); }
    void devRoundRect(const emf::RectL& r, QSize corner) override { m_gdi.roundRect(r, corner); }
    void devPolygon(const QVector<QPoint>& points) override;
    void devPolyline(const QVector<QPoint>& points) override;
    void devTextOut(QPoint p, quint32 options, const emf::RectL& rect, const QString& text,
                    const QVector<qint32>& dx, const QRect& bounds) override;
    void devImage(const emf::RectL& dest, const QImage& image) override;
    void devMetafile(const emf::RectL& dest, const TMetafile& metafile) override;
    void devSave() override { m_gdi.saveDC(); }
    // An argument of -1 brings back the state saved last, matching devSave's single saveDC.
    void devRestore() override { m_gdi.restoreDC(-1); }
    void devIntersectClip(const emf::RectL& r) override { m_gdi.intersectClipRect(r); }

private:
    QPainter* m_painter;
    // Built on the same painter; its destructor restores the painter state it saved, so that state
    // returns when the canvas is destroyed.
    TGdiPainter m_gdi;
};
