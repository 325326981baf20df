#pragma once
// TCanvas: what report code draws with. Coordinates are report pixels
// (1/96 inch); shapes follow GDI's rules (a rectangle from (l, t) to
// (r, b) covers columns l to r - 1). The canvas keeps a font, a pen and a
// brush by value and hands them to its device only when a drawing needs
// them. Two devices exist: TMetafileCanvas records enhanced-metafile
// records, TPainterCanvas paints at once onto a QPainter; both draw the
// same picture.

#include "platform/classlib/Colors.h"
#include "platform/classlib/Font.h"
#include "platform/report/EmfTypes.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QVector>
#include <optional>
#include <vector>

class TMetafile;

struct TCanvasPen {
    enum PenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
    TColor Color = clBlack;
    int Width = 1;
    PenStyle Style = psSolid;
    emf::LogPen toLogPen() const;
};

struct TCanvasBrush {
    enum BrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };
    TColor Color = clWhite;
    BrushStyle Style = bsSolid;
    emf::LogBrush toLogBrush() const;
};

// The logical font of a class-library font.
emf::LogFont toLogFont(const TFont& font);
// A colour as drawn (system colours resolved; clNone drawn black).
QColor drawnColor(TColor color);

class TCanvas {
public:
    virtual ~TCanvas();

    TFont Font;
    TCanvasPen Pen;
    TCanvasBrush Brush;

    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    // Outlined with the pen, filled with the brush.
    void Rectangle(int left, int top, int right, int bottom);
    void Ellipse(int left, int top, int right, int bottom);
    void RoundRect(int left, int top, int right, int bottom, int cornerWidth, int cornerHeight);
    void Polygon(const QVector<QPoint>& points);
    void Polyline(const QVector<QPoint>& points);
    // Fills [left, right) x [top, bottom) with the brush, no outline.
    void FillRect(int left, int top, int right, int bottom);

    // Text with its top-left corner at (x, y), in Font; on the brush's
    // colour unless the brush is clear.
    void TextOut(int x, int y, const QString& text);
    // The same, clipped to [left, right) x [top, bottom).
    void TextRect(const QRect& rect, int x, int y, const QString& text);
    int TextWidth(const QString& text) const;
    int TextHeight(const QString& text) const;

    // Pictures stretched into [left, right) x [top, bottom).
    void StretchDraw(int left, int top, int right, int bottom, const QImage& image);
    void StretchDraw(int left, int top, int right, int bottom, const TMetafile& metafile);

    // Clip and its undo.
    void SaveState();
    void RestoreState();
    void IntersectClipRect(int left, int top, int right, int bottom);

protected:
    TCanvas() = default;

    // --- The device ---
    virtual void devSelectPen(const emf::LogPen& pen) = 0;
    virtual void devSelectBrush(const emf::LogBrush& brush) = 0;
    virtual void devSelectFont(const emf::LogFont& font) = 0;
    virtual void devTextColor(const QColor& color) = 0;
    virtual void devBkMode(quint32 mode) = 0;
    virtual void devBkColor(const QColor& color) = 0;
    virtual void devTextAlign(quint32 align) = 0;
    virtual void devMoveTo(QPoint p) = 0;
    virtual void devLineTo(QPoint p) = 0;
    virtual void devRectangle(const emf::RectL& r) = 0;
    virtual void devEllipse(const emf::RectL& r) = 0;
    virtual void devRoundRect(const emf::RectL& r, QSize corner) = 0;
    virtual void devPolygon(const QVector<QPoint>& points) = 0;
    virtual void devPolyline(const QVector<QPoint>& points) = 0;
    virtual void devTextOut(QPoint p, quint32 options, const emf::RectL& rect, const QString& text,
                            const QVector<qint32>& dx, const QRect& bounds) = 0;
    virtual void devImage(const emf::RectL& dest, const QImage& image) = 0;
    virtual void devMetafile(const emf::RectL& dest, const TMetafile& metafile) = 0;
    virtual void devSave() = 0;
    virtual void devRestore() = 0;
    virtual void devIntersectClip(const emf::RectL& r) = 0;
    // Where drawing lands (device pixels), for the recorded bounds.
    virtual void devTouched(const QRect& area) { (void)area; }

    // Forgets what the device was last given (after the device state
    // changed behind the canvas's back).
    void forgetDeviceState();

private:
    struct Realized {
        std::optional<emf::LogPen> pen;
        std::optional<emf::LogBrush> brush;
        std::optional<emf::LogFont> font;
        std::optional<QColor> textColor;
        std::optional<QColor> bkColor;
        std::optional<quint32> bkMode;
        std::optional<quint32> textAlign;
    };
    void usePen();
    void useBrush();
    void usePenAndBrush();
    void useText();
    void shapeTouched(int l, int t, int r, int b);
    QVector<qint32> advances(const QString& text) const;
    void textOut(int x, int y, const QString& text, const QRect* clip);

    Realized m_realized;
    std::vector<Realized> m_saved;
};
