/*
 * Declares the persistent pen, brush and page of report controls. Pen and brush each wrap a canvas
 * pen or brush, exposed through clamped setters and a read-only accessor. The page keeps paper
 * size, orientation, margins and a custom size in millimetres, and derives the laid-out paper from
 * them.
 */
#pragma once
// Persistent pieces of report controls: the pen and brush of shapes and
// the page setup of a report, with their published properties.

#include "platform/classlib/Colors.h"
#include "platform/classlib/Persistent.h"
#include "platform/report/Canvas.h"
#include "platform/report/QRPaper.h"

struct TEnumInfo;

class TQRPen : public TPersistent {
    QV_CLASS(TQRPen)
public:
    TColor Color() const { return m_pen.Color; }
    void SetColor(TColor c) { m_pen.Color = c; }
    int Style() const { return int(m_pen.Style); }
    // Out-of-range values are clamped rather than rejected: -3 becomes 0, and 99 becomes
    // psInsideFrame.
    void SetStyle(int s) { m_pen.Style = TCanvasPen::PenStyle(qBound(0, s, int(TCanvasPen::psInsideFrame))); }
    int Width() const { return m_pen.Width; }
    // A negative width becomes 0.
    void SetWidth(int w) { m_pen.Width = qMax(0, w); }
    const TCanvasPen& pen() const { return m_pen; }

private:
    TCanvasPen m_pen;
};

class TQRBrush : public TPersistent {
    QV_CLASS(TQRBrush)
public:
    TColor Color() const { return m_brush.Color; }
    void SetColor(TColor c) { m_brush.Color = c; }
    int Style() const { return int(m_brush.Style); }
    // Clamped like the pen's style, up to bsDiagCross.
    void SetStyle(int s) { m_brush.Style = TCanvasBrush::BrushStyle(qBound(0, s, int(TCanvasBrush::bsDiagCross))); }
    const TCanvasBrush& brush() const { return m_brush; }

private:
    TCanvasBrush m_brush;
};

// The page of a report: paper, orientation and margins in millimetres.
class TQRPage : public TPersistent {
    QV_CLASS(TQRPage)
public:
    TQRPaperSize PaperSize() const { return m_paperSize; }
    void SetPaperSize(TQRPaperSize s) { m_paperSize = s; }
    TQRPrinterOrientation Orientation() const { return m_orientation; }
    void SetOrientation(TQRPrinterOrientation o) { m_orientation = o; }
    double TopMargin() const { return m_top; }
    // Negative margins become 0; all four margin setters do the same.
    void SetTopMargin(double mm) { m_top = qMax(0.0, mm); }
    double BottomMargin() const { return m_bottom; }
    void SetBottomMargin(double mm) { m_bottom = qMax(0.0, mm); }
    double LeftMargin() const { return m_left; }
    void SetLeftMargin(double mm) { m_left = qMax(0.0, mm); }
    double RightMargin() const { return m_right; }
    void SetRightMargin(double mm) { m_right = qMax(0.0, mm); }
    // Custom paper (millimetres, portrait), used with TQRPaperSize::Custom.
    double Width() const { return m_width; }
    // At least 1 mm, so custom paper never has a zero or negative size: 0.2 becomes 1.
    void SetWidth(double mm) { m_width = qMax(1.0, mm); }
    double Length() const { return m_length; }
    void SetLength(double mm) { m_length = qMax(1.0, mm); }

    // The paper as it lies, in millimetres and in report pixels.
    double PaperWidthMM() const;
    double PaperLengthMM() const;
    double PixelsOf(double mm) const;

private:
    // Defaults are A4 portrait, 10 mm margins and a custom size of 210 × 297 mm.
    TQRPaperSize m_paperSize = TQRPaperSize::A4;
    TQRPrinterOrientation m_orientation = TQRPrinterOrientation::poPortrait;
    double m_top = 10, m_bottom = 10, m_left = 10, m_right = 10;
    double m_width = 210, m_length = 297;
};

const TEnumInfo& qrPaperSizeEnumInfo();
const TEnumInfo& qrOrientationEnumInfo();
const TEnumInfo& qrPenStyleEnumInfo();
const TEnumInfo& qrBrushStyleEnumInfo();
