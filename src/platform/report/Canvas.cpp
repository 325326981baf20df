/*
 * Turns the canvas's pen, brush and font values into logical device objects and passes each
 * drawing call to the device's dev* methods. Before drawing, each call runs a use* helper. The
 * helper compares the wanted object with m_realized, the last one handed to the device, and
 * selects it only when the two differ. After a shape, text or picture is drawn, the area it covers
 * is reported through devTouched. SaveState and RestoreState keep a stack of m_realized copies in
 * step with devSave and devRestore, so the cache matches the device after a restore.
 */
#include "platform/report/Canvas.h"

#include "platform/report/EmfFonts.h"

#include <cmath>

using namespace emf;

// --- Font, pen, brush ---

QColor drawnColor(TColor color)
{
    // An invalid QColor from the colour conversion is drawn as black instead.
    const QColor c = toQColor(ColorToRGB(color));
    return c.isValid() ? c : QColor(Qt::black);
}

// Maps the style set to GDI figures: bold gives weight 700, else 400; fixed pitch gives 1,
// variable pitch 2, default pitch 0.
LogFont toLogFont(const TFont& font)
{
    LogFont f;
    f.height = font.Height();
    f.weight = font.Style().contains(fsBold) ? 700 : 400;
    f.italic = font.Style().contains(fsItalic);
    f.underline = font.Style().contains(fsUnderline);
    f.strikeOut = font.Style().contains(fsStrikeOut);
    f.charSet = quint8(font.Charset());
    f.pitchAndFamily = font.Pitch() == fpFixed ? 1 : font.Pitch() == fpVariable ? 2 : 0;
    f.faceName = font.Name();
    return f;
}

LogPen TCanvasPen::toLogPen() const
{
    // The table follows PenStyle's order, so the style value indexes it directly. qBound keeps a
    // value outside 0 to 6 inside the table, and a negative width becomes 0.
    static const quint32 styles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_NULL, PS_INSIDEFRAME};
    return LogPen{styles[qBound(0, int(Style), 6)], qMax(0, Width), drawnColor(Color)};
}

LogBrush TCanvasBrush::toLogBrush() const
{
    const QColor c = drawnColor(Color);
    switch (Style) {
    case bsSolid: return LogBrush{BS_SOLID, c, 0};
    case bsClear: return LogBrush{BS_NULL, c, 0};
    case bsHorizontal: return LogBrush{BS_HATCHED, c, HS_HORIZONTAL};
    case bsVertical: return LogBrush{BS_HATCHED, c, HS_VERTICAL};
    case bsFDiagonal: return LogBrush{BS_HATCHED, c, HS_FDIAGONAL};
    case bsBDiagonal: return LogBrush{BS_HATCHED, c, HS_BDIAGONAL};
    case bsCross: return LogBrush{BS_HATCHED, c, HS_CROSS};
    case bsDiagCross: return LogBrush{BS_HATCHED, c, HS_DIAGCROSS};
    }
    // Reached only for a Style value outside the enum; the device then gets a default-constructed
    // brush.
    return LogBrush{};
}

// --- Canvas ---

TCanvas::~TCanvas() = default;

// Every field becomes empty, so the next use* call reselects each object whatever its value.
void TCanvas::forgetDeviceState() { m_realized = Realized(); }

void TCanvas::usePen()
{
    const LogPen pen = Pen.toLogPen();
    // Selecting only on change keeps repeated draws with one pen from sending a select each time.
    if (m_realized.pen != pen) {
        devSelectPen(pen);
        m_realized.pen = pen;
    }
}

void TCanvas::useBrush()
{
    const LogBrush brush = Brush.toLogBrush();
    if (m_realized.brush != brush) {
        devSelectBrush(brush);
        m_realized.brush = brush;
    }
    // Hatched brushes show the background colour between their lines.
    if (brush.style == BS_HATCHED && m_realized.bkMode != TRANSPARENT) {
        devBkMode(TRANSPARENT);
        m_realized.bkMode = TRANSPARENT;
    }
}

void TCanvas::usePenAndBrush()
{
    usePen();
    useBrush();
}

void TCanvas::useText()
{
    const LogFont font = toLogFont(Font);
    if (m_realized.font != font) {
        devSelectFont(font);
        m_realized.font = font;
    }
    const QColor textColor = drawnColor(Font.Color());
    if (m_realized.textColor != textColor) {
        devTextColor(textColor);
        m_realized.textColor = textColor;
    }
    // Text is always placed by its top-left corner, matching the (x, y) given to TextOut.
    if (m_realized.textAlign != quint32(TA_TOP | TA_LEFT)) {
        devTextAlign(TA_TOP | TA_LEFT);
        m_realized.textAlign = TA_TOP | TA_LEFT;
    }
    // A clear brush leaves the text background unpainted; any other brush paints it in the brush
    // colour.
    const quint32 mode = Brush.Style == TCanvasBrush::bsClear ? TRANSPARENT : OPAQUE;
    if (m_realized.bkMode != mode) {
        devBkMode(mode);
        m_realized.bkMode = mode;
    }
    const QColor bkColor = drawnColor(Brush.Color);
    // The background colour is sent only in opaque mode, so transparent text never changes it.
    if (mode == OPAQUE && m_realized.bkColor != bkColor) {
        devBkColor(bkColor);
        m_realized.bkColor = bkColor;
    }
}

void TCanvas::shapeTouched(int l, int t, int r, int b)
{
    // Widens the reported area by half the pen width plus one: width 3 gives 3 / 2 + 1 = 2 pixels
    // on each side, and a clear pen adds nothing. The corners are sorted, so reversed coordinates
    // still give a proper rectangle.
    const int grow = Pen.Style == TCanvasPen::psClear ? 0 : qMax(1, Pen.Width) / 2 + 1;
    devTouched(QRect(QPoint(qMin(l, r) - grow, qMin(t, b) - grow), QPoint(qMax(l, r) + grow, qMax(t, b) + grow)));
}

void TCanvas::MoveTo(int x, int y) { devMoveTo(QPoint(x, y)); }

void TCanvas::LineTo(int x, int y)
{
    usePen();
    devLineTo(QPoint(x, y));
    // Only a square of side 2 * width + 1 around the end point is reported; the start point set by
    // MoveTo is not included.
    devTouched(QRect(QPoint(x - Pen.Width, y - Pen.Width), QSize(2 * Pen.Width + 1, 2 * Pen.Width + 1)));
}

void TCanvas::Rectangle(int left, int top, int right, int bottom)
{
    usePenAndBrush();
    devRectangle(RectL{left, top, right, bottom});
    shapeTouched(left, top, right, bottom);
}

void TCanvas::Ellipse(int left, int top, int right, int bottom)
{
    usePenAndBrush();
    devEllipse(RectL{left, top, right, bottom});
    shapeTouched(left, top, right, bottom);
}

void TCanvas::RoundRect(int left, int top, int right, int bottom, int cornerWidth, int cornerHeight)
{
    usePenAndBrush();
    devRoundRect(RectL{left, top, right, bottom}, QSize(cornerWidth, cornerHeight));
    shapeTouched(left, top, right, bottom);
}

void TCanvas::Polygon(const QVector<QPoint>& points)
{
    // An empty list selects nothing and draws nothing.
    if (points.isEmpty())
        return;
    usePenAndBrush();
    devPolygon(points);
    // The bounding box is inclusive, matching the corner points shapeTouched takes.
    const QRect box = QPolygon(points).boundingRect();
    shapeTouched(box.left(), box.top(), box.right(), box.bottom());
}

void TCanvas::Polyline(const QVector<QPoint>& points)
{
    if (points.isEmpty())
        return;
    usePen();
    devPolyline(points);
    const QRect box = QPolygon(points).boundingRect();
    shapeTouched(box.left(), box.top(), box.right(), box.bottom());
}

void TCanvas::FillRect(int left, int top, int right, int bottom)
{
    if (Brush.Style == TCanvasBrush::bsClear)
        return;
    // A rectangle without a pen fills one pixel less on the right and at
    // the bottom; the extra pixel makes it cover the whole area.
    const TCanvasPen kept = Pen;
    // The pen is cleared only for this call and then put back, so the caller's Pen is unchanged.
    // The clear pen stays in the cache until the next draw reselects a pen.
    Pen.Style = TCanvasPen::psClear;
    usePenAndBrush();
    devRectangle(RectL{left, top, right + 1, bottom + 1});
    Pen = kept;
    // Reports the inclusive last column and row, right - 1 and bottom - 1.
    devTouched(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
}

QVector<qint32> TCanvas::advances(const QString& text) const
{
    const QFontMetricsF metrics = qtFontMetrics(toLogFont(Font));
    // Each entry is the step from the previous rounded position to this one, so rounding errors
    // never add up. With 5.4-pixel glyphs, the positions 5.4, 10.8 and 16.2 round to 5, 11 and 16,
    // giving steps of 5, 6 and 5.
    QVector<qint32> dx(text.size());
    double position = 0;
    qint32 placed = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair is measured as one character: its whole advance goes on the high half
        // and 0 on the low half.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            position += metrics.horizontalAdvance(text.mid(i, 2));
            const qint32 at = qint32(std::lround(position));
            dx[i] = at - placed;
            dx[i + 1] = 0;
            placed = at;
            ++i;
            continue;
        }
        position += metrics.horizontalAdvance(text.at(i));
        const qint32 at = qint32(std::lround(position));
        dx[i] = at - placed;
        placed = at;
    }
    return dx;
}

int TCanvas::TextWidth(const QString& text) const
{
    if (text.isEmpty())
        return 0;
    return int(std::lround(qtFontMetrics(toLogFont(Font)).horizontalAdvance(text)));
}

int TCanvas::TextHeight(const QString& text) const
{
    (void)text;
    // The height comes from the font alone, so every text in one font measures the same.
    const LogFont f = toLogFont(Font);
    return textAscent(f) + textDescent(f);
}

void TCanvas::textOut(int x, int y, const QString& text, const QRect* clip)
{
    useText();
    const QVector<qint32> dx = advances(text);
    qint32 width = 0;
    for (qint32 d : dx)
        width += d;
    // The width is at least 1, so even text with zero measured width reports an area.
    QRect bounds(x, y, qMax(1, width), TextHeight(text));
    RectL rect{0, 0, 0, 0};
    quint32 options = 0;
    if (clip) {
        options = ETO_CLIPPED;
        // QRect's right() and bottom() are inclusive; adding 1 gives the exclusive edges of the
        // device rectangle.
        rect = RectL{clip->left(), clip->top(), clip->right() + 1, clip->bottom() + 1};
        bounds = bounds.intersected(*clip);
    }
    // Empty text, or text clipped away entirely, draws nothing, though the text state was still
    // selected above.
    if (text.isEmpty() || (clip && bounds.isEmpty()))
        return;
    devTextOut(QPoint(x, y), options, rect, text, dx, bounds);
    devTouched(bounds);
}

void TCanvas::TextOut(int x, int y, const QString& text) { textOut(x, y, text, nullptr); }

void TCanvas::TextRect(const QRect& rect, int x, int y, const QString& text) { textOut(x, y, text, &rect); }

void TCanvas::StretchDraw(int left, int top, int right, int bottom, const QImage& image)
{
    // A null image or an empty or inverted destination draws nothing.
    if (image.isNull() || right <= left || bottom <= top)
        return;
    devImage(RectL{left, top, right, bottom}, image);
    devTouched(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
}

void TCanvas::StretchDraw(int left, int top, int right, int bottom, const TMetafile& metafile)
{
    if (right <= left || bottom <= top)
        return;
    devMetafile(RectL{left, top, right, bottom}, metafile);
    devTouched(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
}

void TCanvas::SaveState()
{
    devSave();
    // The cache is saved together with the device state, so a restore brings both back together.
    m_saved.push_back(m_realized);
}

void TCanvas::RestoreState()
{
    // A restore without a matching save does nothing, so devRestore is never called more often
    // than devSave.
    if (m_saved.empty())
        return;
    devRestore();
    m_realized = m_saved.back();
    m_saved.pop_back();
}

void TCanvas::IntersectClipRect(int left, int top, int right, int bottom)
{
    devIntersectClip(RectL{left, top, right, bottom});
}
