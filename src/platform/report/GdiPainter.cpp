/*
 * Replays GDI drawing calls on a QPainter. All GDI state lives in one device-context value, m_dc,
 * which holds the mapping mode, window and viewport, world transform, pen, brush, font, clip and
 * current position; saveDC copies it onto a bounded stack and restoreDC copies it back. Setters
 * that change the mapping or the clip only mark it dirty. A call that paints first runs
 * applyTransform, which installs the clip and then the combined logical-to-device-to-target
 * transform on the painter. With a null painter nothing is drawn, but state and the current
 * position are still tracked.
 */
#include "platform/report/GdiPainter.h"

#include "platform/report/EmfFonts.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

using namespace emf;

namespace {

// Saved states beyond this are refused: a metafile that only saves must
// not grow the stack without end.
constexpr size_t kMaxSavedStates = 4096;
// Pens wider than this are drawn this wide.
constexpr int kMaxPenWidth = 4096;
// An "everything" region for clips that start by excluding.
const QRect kWholePlane(-(1 << 24), -(1 << 24), 1 << 25, 1 << 25);

bool finite(double v) { return std::isfinite(v); }

// A clip rectangle in device pixels. A file's extents can scale logical
// coordinates far beyond int (or to no number at all): the rectangle is cut
// to the plane that clips live in while it is still floating point.
QRect deviceClipRect(const QTransform& logicalToDevice, const RectL& r)
{
    // The rectangle is normalised first, so files that give right < left or bottom < top still
    // clip the area between the edges.
    const QRectF logical = QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom)).normalized();
    const QRectF mapped = logicalToDevice.mapRect(logical);
    const double low = kWholePlane.left(), high = double(kWholePlane.right()) + 1;
    // A NaN edge collapses to the low edge of the plane and infinities clamp to the plane's edges,
    // so toRect never sees a value outside int.
    auto clamp = [low, high](double v) { return std::isnan(v) ? low : std::clamp(v, low, high); };
    return QRectF(QPointF(clamp(mapped.left()), clamp(mapped.top())),
                  QPointF(clamp(mapped.right()), clamp(mapped.bottom())))
        .toRect()
        .intersected(kWholePlane);
}

// Accepts a transform only if all six entries are finite and at most 1e9 in size and the
// determinant is not nearly zero, so mapping through it keeps finite, invertible results.
bool usable(const QTransform& t)
{
    const double v[] = {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()};
    for (double x : v) {
        if (!finite(x) || std::abs(x) > 1e9)
            return false;
    }
    return std::abs(t.determinant()) > 1e-12;
}

// Returns 0 for MM_TEXT and the two extent-driven modes, which logicalToDevice takes to mean not
// metric. Example: MM_TWIPS is 1/1440 inch, 25.4 / 1440, about 0.0176 mm.
double millimetresPerUnit(quint32 mode)
{
    switch (mode) {
    case MM_LOMETRIC: return 0.1;
    case MM_HIMETRIC: return 0.01;
    case MM_LOENGLISH: return 0.254;
    case MM_HIENGLISH: return 0.0254;
    case MM_TWIPS: return 25.4 / 1440.0;
    default: return 0;
    }
}

} // namespace

// Saves the painter, so the destructor's restore undoes every transform, clip and pen set while
// replaying.
TGdiPainter::TGdiPainter(QPainter* painter, const QTransform& pageToTarget, QSizeF pixelsPerMM)
    : m_painter(painter), m_pixelsPerMM(pixelsPerMM)
{
    if (m_painter) {
        m_painter->save();
        // Targets are given in the caller's coordinates.
        m_pageToTarget = pageToTarget * m_painter->transform();
        // The caller's clip is kept in device space because applyClip resets the painter transform
        // to identity before putting the clip back.
        if (m_painter->hasClipping()) {
            m_hasBaseClip = true;
            m_baseClip = m_painter->transform().map(m_painter->clipPath());
        }
    } else {
        m_pageToTarget = pageToTarget;
    }
}

TGdiPainter::~TGdiPainter()
{
    if (m_painter)
        m_painter->restore();
}

void TGdiPainter::selectPen(const LogPen& pen) { m_dc.pen = pen; }
void TGdiPainter::selectBrush(const LogBrush& brush) { m_dc.brush = brush; }
void TGdiPainter::selectFont(const LogFont& font) { m_dc.font = font; }

// --- Coordinates ---

bool TGdiPainter::setMapMode(quint32 mode)
{
    // An out-of-range mode is refused and the current mode stays.
    if (mode < MM_TEXT || mode > MM_ANISOTROPIC)
        return false;
    m_dc.mapMode = mode;
    m_transformDirty = true;
    return true;
}

void TGdiPainter::setWindowOrg(QPointF p)
{
    m_dc.windowOrg = p;
    m_transformDirty = true;
}

void TGdiPainter::setViewportOrg(QPointF p)
{
    m_dc.viewportOrg = p;
    m_transformDirty = true;
}

bool TGdiPainter::setWindowExt(QSizeF s)
{
    // A zero extent is refused: logicalToDevice divides by the window extent, and a zero viewport
    // extent would flatten all drawing.
    if (s.width() == 0 || s.height() == 0)
        return false;
    m_dc.windowExt = s;
    m_transformDirty = true;
    return true;
}

bool TGdiPainter::setViewportExt(QSizeF s)
{
    if (s.width() == 0 || s.height() == 0)
        return false;
    m_dc.viewportExt = s;
    m_transformDirty = true;
    return true;
}

bool TGdiPainter::scaleWindowExt(qint32 xNum, qint32 xDenom, qint32 yNum, qint32 yDenom)
{
    if (xDenom == 0 || yDenom == 0)
        return false;
    // Scaling is done in floating point, so an extent of 1000 scaled by 1/3 becomes 333.33. A zero
    // numerator gives a zero extent, which setWindowExt refuses.
    return setWindowExt(QSizeF(m_dc.windowExt.width() * xNum / xDenom, m_dc.windowExt.height() * yNum / yDenom));
}

bool TGdiPainter::scaleViewportExt(qint32 xNum, qint32 xDenom, qint32 yNum, qint32 yDenom)
{
    if (xDenom == 0 || yDenom == 0)
        return false;
    return setViewportExt(
        QSizeF(m_dc.viewportExt.width() * xNum / xDenom, m_dc.viewportExt.height() * yNum / yDenom));
}

bool TGdiPainter::setWorldTransform(const QTransform& t)
{
    if (!usable(t))
        return false;
    m_dc.world = t;
    m_transformDirty = true;
    return true;
}

bool TGdiPainter::modifyWorldTransform(const QTransform& t, quint32 mode)
{
    // In Qt's row-vector convention t * world applies t first, so MWT_LEFTMULTIPLY puts t before
    // the current world transform.
    QTransform result;
    switch (mode) {
    case MWT_IDENTITY: result = QTransform(); break;
    case MWT_LEFTMULTIPLY: result = t * m_dc.world; break;
    case MWT_RIGHTMULTIPLY: result = m_dc.world * t; break;
    case MWT_SET: result = t; break;
    default: return false;
    }
    // The result passes the same checks as setWorldTransform, so a product that overflows is
    // refused and the old transform stays.
    return setWorldTransform(result);
}

// Composes the world transform and then the window-to-viewport mapping into one matrix from
// logical units to device pixels.
QTransform TGdiPainter::logicalToDevice() const
{
    double sx = 1, sy = 1;
    const quint32 mode = m_dc.mapMode;
    // Metric modes scale by pixels per unit and flip y, since y grows upward in these modes. For
    // example, MM_LOMETRIC at 4 px/mm gives sx 0.4 and sy -0.4.
    if (const double mm = millimetresPerUnit(mode); mm > 0) {
        sx = m_pixelsPerMM.width() * mm;
        sy = -m_pixelsPerMM.height() * mm;
    } else if (mode == MM_ANISOTROPIC || mode == MM_ISOTROPIC) {
        sx = m_dc.viewportExt.width() / m_dc.windowExt.width();
        sy = m_dc.viewportExt.height() / m_dc.windowExt.height();
        // Isotropic mode uses the smaller magnitude on both axes, each with its own sign: sx 2, sy
        // -3 becomes 2, -2.
        if (mode == MM_ISOTROPIC) {
            const double s = qMin(std::abs(sx), std::abs(sy));
            sx = std::copysign(s, sx);
            sy = std::copysign(s, sy);
        }
    }
    // The window origin moves to 0, the scale applies, and the result moves to the viewport
    // origin.
    const QTransform mapping = QTransform::fromTranslate(-m_dc.windowOrg.x(), -m_dc.windowOrg.y())
                               * QTransform::fromScale(sx, sy)
                               * QTransform::fromTranslate(m_dc.viewportOrg.x(), m_dc.viewportOrg.y());
    return m_dc.world * mapping;
}

// The clip goes first because applyClip changes the painter transform and marks it dirty, so the
// drawing transform is always set last.
void TGdiPainter::applyTransform()
{
    if (!m_painter)
        return;
    if (m_clipDirty)
        applyClip();
    if (m_transformDirty) {
        m_painter->setTransform(logicalToDevice() * m_pageToTarget);
        m_transformDirty = false;
    }
}

// Rebuilds the painter clip from scratch: first the base clip taken at construction, then
// m_dc.clip, which is held in device pixels and mapped through m_pageToTarget.
void TGdiPainter::applyClip()
{
    m_clipDirty = false;
    m_transformDirty = true;
    if (!m_painter)
        return;
    // With no clip now and none installed before, the painter's clip already matches the context.
    if (!m_dc.clipped && !m_hadClip)
        return;
    m_painter->setTransform(QTransform());
    if (m_hasBaseClip)
        m_painter->setClipPath(m_baseClip, Qt::ReplaceClip);
    else
        m_painter->setClipping(false);
    if (m_dc.clipped) {
        const Qt::ClipOperation op = m_hasBaseClip ? Qt::IntersectClip : Qt::ReplaceClip;
        // Only scale and translation keep rectangles rectangular, so in that case each rectangle
        // is mapped and rounded outward; in other cases the region is handed over under
        // m_pageToTarget for Qt to transform.
        if (m_pageToTarget.type() <= QTransform::TxScale) {
            // Scaled down, a clip edge falls inside a pixel: the clip takes
            // that whole pixel, where a line drawn along the edge (a box's
            // top or left side) lands, so that no zoom cuts it away.
            QRegion target;
            const QRectF plane(kWholePlane);
            for (const QRect& r : m_dc.clip)
                target += m_pageToTarget.mapRect(QRectF(r)).intersected(plane).toAlignedRect();
            m_painter->setClipRegion(target, op);
        } else {
            m_painter->setTransform(m_pageToTarget);
            m_painter->setClipRegion(m_dc.clip, op);
        }
    }
    // Remembered so that a later restore which drops the clip knows the painter still carries one
    // to remove.
    m_hadClip = m_dc.clipped;
}

// --- Saved states ---

bool TGdiPainter::saveDC()
{
    if (m_saved.size() >= kMaxSavedStates)
        return false;
    // The whole context is copied, so a restore also brings back the selected objects, the
    // position and the clip.
    m_saved.push_back(m_dc);
    return true;
}

// Negative values count back from the top: with three saved states, -1 restores the third and
// leaves two. Positive values are absolute and 1-based: 1 restores the first state and empties the
// stack. Zero, or a count past the stack, is refused.
bool TGdiPainter::restoreDC(qint32 relative)
{
    size_t keep; // states left on the stack after restoring
    if (relative < 0) {
        // Negated in 64 bits so that INT_MIN does not overflow.
        const quint64 back = quint64(-qint64(relative));
        if (back > m_saved.size())
            return false;
        keep = m_saved.size() - size_t(back);
    } else if (relative > 0) {
        if (quint64(relative) > m_saved.size())
            return false;
        keep = size_t(relative) - 1;
    } else {
        return false;
    }
    m_dc = m_saved[keep];
    m_saved.resize(keep);
    // Both the transform and the clip may differ in the restored context, so both are reapplied
    // before the next draw.
    m_transformDirty = true;
    m_clipDirty = true;
    return true;
}

// --- Clip ---

void TGdiPainter::intersectClipRect(const RectL& r)
{
    // The rectangle is fixed in device pixels under the mapping in force now, so later mapping
    // changes do not move the clip.
    const QRegion region(deviceClipRect(logicalToDevice(), r));
    // The first clip replaces the unclipped state rather than being intersected with nothing.
    m_dc.clip = m_dc.clipped ? m_dc.clip.intersected(region) : region;
    m_dc.clipped = true;
    m_clipDirty = true;
}

void TGdiPainter::excludeClipRect(const RectL& r)
{
    // Excluding from an unclipped context starts from the whole plane, since an empty region minus
    // anything stays empty.
    const QRegion base = m_dc.clipped ? m_dc.clip : QRegion(kWholePlane);
    m_dc.clip = base.subtracted(QRegion(deviceClipRect(logicalToDevice(), r)));
    m_dc.clipped = true;
    m_clipDirty = true;
}

bool TGdiPainter::selectClipRegion(quint32 mode, const QRegion* region)
{
    if (mode < RGN_AND || mode > RGN_COPY)
        return false;
    // A null region is accepted only for RGN_COPY, where it removes the clip.
    if (region == nullptr) {
        if (mode != RGN_COPY)
            return false;
        m_dc.clipped = false;
        m_dc.clip = QRegion();
        m_clipDirty = true;
        return true;
    }
    // An unclipped context counts as the whole plane here, so RGN_AND with no clip yields the
    // given region itself.
    const QRegion current = m_dc.clipped ? m_dc.clip : QRegion(kWholePlane);
    switch (mode) {
    case RGN_AND: m_dc.clip = current.intersected(*region); break;
    case RGN_OR: m_dc.clip = current.united(*region); break;
    case RGN_XOR: m_dc.clip = current.xored(*region); break;
    case RGN_DIFF: m_dc.clip = current.subtracted(*region); break;
    case RGN_COPY: m_dc.clip = *region; break;
    }
    m_dc.clipped = true;
    m_clipDirty = true;
    return true;
}

// --- Pens and brushes ---

bool TGdiPainter::penVisible() const { return (m_dc.pen.style & PS_STYLE_MASK) != PS_NULL; }
bool TGdiPainter::brushVisible() const { return m_dc.brush.style != BS_NULL; }

// The line style is masked off the end-cap and join flags carried in the same field.
QPen TGdiPainter::qtPen() const
{
    const LogPen& p = m_dc.pen;
    const quint32 style = p.style & PS_STYLE_MASK;
    if (style == PS_NULL)
        return Qt::NoPen;
    QPen pen(p.color);
    // The width is clamped to 0..4096; in Qt a width of 0 gives a one-pixel cosmetic pen.
    const int width = qBound(0, int(p.width), kMaxPenWidth);
    pen.setWidth(width);
    switch (style) {
    case PS_DASH: pen.setStyle(Qt::DashLine); break;
    case PS_DOT:
    case PS_ALTERNATE: pen.setStyle(Qt::DotLine); break;
    case PS_DASHDOT: pen.setStyle(Qt::DashDotLine); break;
    case PS_DASHDOTDOT: pen.setStyle(Qt::DashDotDotLine); break;
    default: pen.setStyle(Qt::SolidLine); break;
    }
    // Pens one pixel wide or less get flat caps and miter joins; wider pens default to round caps
    // and joins unless the style asks for others.
    if (width <= 1) {
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
    } else {
        switch (p.style & PS_ENDCAP_MASK) {
        case PS_ENDCAP_SQUARE: pen.setCapStyle(Qt::SquareCap); break;
        case PS_ENDCAP_FLAT: pen.setCapStyle(Qt::FlatCap); break;
        default: pen.setCapStyle(Qt::RoundCap); break;
        }
        switch (p.style & PS_JOIN_MASK) {
        case PS_JOIN_BEVEL: pen.setJoinStyle(Qt::BevelJoin); break;
        case PS_JOIN_MITER: pen.setJoinStyle(Qt::MiterJoin); break;
        default: pen.setJoinStyle(Qt::RoundJoin); break;
        }
    }
    return pen;
}

// Hatches Qt has no pattern for, and every brush style other than null and hatched, become a solid
// brush of the brush colour.
QBrush TGdiPainter::qtBrush() const
{
    const LogBrush& b = m_dc.brush;
    switch (b.style) {
    case BS_NULL: return Qt::NoBrush;
    case BS_HATCHED:
        switch (b.hatch) {
        case HS_HORIZONTAL: return QBrush(b.color, Qt::HorPattern);
        case HS_VERTICAL: return QBrush(b.color, Qt::VerPattern);
        case HS_FDIAGONAL: return QBrush(b.color, Qt::FDiagPattern);
        case HS_BDIAGONAL: return QBrush(b.color, Qt::BDiagPattern);
        case HS_CROSS: return QBrush(b.color, Qt::CrossPattern);
        case HS_DIAGCROSS: return QBrush(b.color, Qt::DiagCrossPattern);
        default: return QBrush(b.color);
        }
    default: return QBrush(b.color);
    }
}

// GDI shapes cover [left, right) x [top, bottom): the outline runs through
// the last pixel inside.
QRectF TGdiPainter::shapeRect(const RectL& r) const
{
    // Example: RectL 10,10,20,20 gives a rectangle from 10 to 19, so the pen's centre line runs
    // through the last pixels inside.
    QRectF rect = QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom)).normalized();
    rect.adjust(0, 0, -1, -1);
    // An inside-frame pen wider than 1 is moved in by half its width so its outer edge stays on
    // the box: width 6 insets by 3 on each side.
    if ((m_dc.pen.style & PS_STYLE_MASK) == PS_INSIDEFRAME && m_dc.pen.width > 1) {
        const double half = qMin<double>(m_dc.pen.width, kMaxPenWidth) / 2.0;
        rect.adjust(half, half, -half, -half);
    }
    return rect;
}

// An opaque hatched fill first paints the whole path in the background colour and then draws the
// hatch on top, since Qt's hatch patterns leave their gaps unpainted.
void TGdiPainter::fillAndStroke(const QPainterPath& path, bool fill)
{
    if (!m_painter)
        return;
    applyTransform();
    const bool doFill = fill && brushVisible();
    if (!doFill && !penVisible())
        return;
    if (doFill && m_dc.brush.style == BS_HATCHED && m_dc.bkMode == OPAQUE)
        m_painter->fillPath(path, m_dc.bkColor);
    m_painter->setPen(qtPen());
    m_painter->setBrush(doFill ? qtBrush() : QBrush(Qt::NoBrush));
    m_painter->drawPath(path);
}

void TGdiPainter::stroke(const QPainterPath& path) { fillAndStroke(path, false); }

// --- Drawing ---

void TGdiPainter::lineTo(QPointF p)
{
    if (m_painter && penVisible()) {
        applyTransform();
        m_painter->setPen(qtPen());
        m_painter->drawLine(m_dc.position, p);
    }
    // The current position moves even when nothing is drawn, so later line and text calls start
    // from the right place.
    m_dc.position = p;
}

void TGdiPainter::rectangle(const RectL& r)
{
    if (!m_painter)
        return;
    applyTransform();
    // Opaque hatched brushes go through fillAndStroke to get the background fill; all other cases
    // draw directly.
    if (m_dc.brush.style == BS_HATCHED && m_dc.bkMode == OPAQUE) {
        QPainterPath path;
        path.addRect(shapeRect(r));
        fillAndStroke(path, true);
        return;
    }
    m_painter->setPen(qtPen());
    m_painter->setBrush(qtBrush());
    m_painter->drawRect(shapeRect(r));
}

void TGdiPainter::ellipse(const RectL& r)
{
    if (!m_painter)
        return;
    if (m_dc.brush.style == BS_HATCHED && m_dc.bkMode == OPAQUE) {
        QPainterPath path;
        path.addEllipse(shapeRect(r));
        fillAndStroke(path, true);
        return;
    }
    applyTransform();
    m_painter->setPen(qtPen());
    m_painter->setBrush(qtBrush());
    m_painter->drawEllipse(shapeRect(r));
}

void TGdiPainter::roundRect(const RectL& r, QSizeF corner)
{
    if (!m_painter)
        return;
    // corner is the size of the corner ellipse, so it is halved into radii, and each radius is
    // capped at 1e7.
    const double rx = qMin(std::abs(corner.width()) / 2.0, 1e7), ry = qMin(std::abs(corner.height()) / 2.0, 1e7);
    if (m_dc.brush.style == BS_HATCHED && m_dc.bkMode == OPAQUE) {
        QPainterPath path;
        path.addRoundedRect(shapeRect(r), rx, ry);
        fillAndStroke(path, true);
        return;
    }
    applyTransform();
    m_painter->setPen(qtPen());
    m_painter->setBrush(qtBrush());
    m_painter->drawRoundedRect(shapeRect(r), rx, ry);
}

// kind 0 strokes an open arc, 1 closes it into a filled chord, and 2 closes it through the centre
// into a filled pie. The start and end points only give directions from the centre.
void TGdiPainter::arc(const RectL& box, QPointF start, QPointF end, int kind, bool fromCurrent)
{
    const QRectF rect = shapeRect(box);
    const QPointF c = rect.center();
    // The radii have a tiny floor so that a zero-size box does not divide by zero.
    const double rx = qMax(rect.width() / 2.0, 1e-9), ry = qMax(rect.height() / 2.0, 1e-9);
    // Angles of the radial lines through the two points, on the ellipse.
    auto angleOf = [&](QPointF p) {
        // y is negated and each axis is divided by its radius, which gives the ellipse angle in
        // Qt's counterclockwise degrees.
        return std::atan2(-(p.y() - c.y()) / ry, (p.x() - c.x()) / rx) * 180.0 / M_PI;
    };
    const double a0 = angleOf(start);
    double sweep = angleOf(end) - a0;
    // The sweep is brought into (0, 360] going counterclockwise: from 90 to 0 degrees the
    // difference -90 becomes 270, and equal points give a full ellipse.
    while (sweep <= 0)
        sweep += 360.0;
    QPainterPath path;
    if (kind == 2) {
        path.moveTo(c);
        path.arcTo(rect, a0, sweep);
        path.closeSubpath();
    } else {
        // fromCurrent draws a line from the current position to the arc start, and the current
        // position then ends at the arc's end.
        if (fromCurrent) {
            path.moveTo(m_dc.position);
            QPainterPath probe;
            probe.arcMoveTo(rect, a0);
            path.lineTo(probe.currentPosition());
        } else {
            path.arcMoveTo(rect, a0);
        }
        path.arcTo(rect, a0, sweep);
        if (kind == 1)
            path.closeSubpath();
    }
    if (fromCurrent)
        m_dc.position = path.currentPosition();
    fillAndStroke(path, kind != 0);
}

void TGdiPainter::polygon(const QPolygonF& points)
{
    if (!m_painter || points.size() < 2)
        return;
    applyTransform();
    // polyFillMode chooses Qt's fill rule: WINDING gives winding fill, any other value odd-even.
    const Qt::FillRule rule = m_dc.polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill;
    if (m_dc.brush.style == BS_HATCHED && m_dc.bkMode == OPAQUE) {
        QPainterPath path;
        path.setFillRule(rule);
        path.addPolygon(points);
        path.closeSubpath();
        fillAndStroke(path, true);
        return;
    }
    m_painter->setPen(qtPen());
    m_painter->setBrush(qtBrush());
    m_painter->drawPolygon(points, rule);
}

void TGdiPainter::polyline(const QPolygonF& points, bool fromCurrent)
{
    if (points.isEmpty())
        return;
    if (m_painter && penVisible()) {
        applyTransform();
        m_painter->setPen(qtPen());
        if (fromCurrent) {
            QPolygonF all;
            all.reserve(points.size() + 1);
            // fromCurrent starts the line at the current position and leaves the position on the
            // last point.
            all << m_dc.position << points;
            m_painter->drawPolyline(all);
        } else {
            m_painter->drawPolyline(points);
        }
    }
    if (fromCurrent)
        m_dc.position = points.last();
}

// All polygons go into one path with one fill rule, so overlapping polygons can cut holes in each
// other; polygons with fewer than two points are skipped.
void TGdiPainter::polyPolygon(const std::vector<QPolygonF>& polygons)
{
    QPainterPath path;
    path.setFillRule(m_dc.polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    for (const QPolygonF& p : polygons) {
        if (p.size() < 2)
            continue;
        path.addPolygon(p);
        path.closeSubpath();
    }
    fillAndStroke(path, true);
}

// Points come in triples of control, control, end. Without fromCurrent the first point is the
// start, so seven points give two curves. Points that do not complete a triple are ignored.
void TGdiPainter::polyBezier(const QPolygonF& points, bool fromCurrent)
{
    QPainterPath path;
    int i = 0;
    if (fromCurrent) {
        path.moveTo(m_dc.position);
    } else {
        if (points.isEmpty())
            return;
        path.moveTo(points[0]);
        i = 1;
    }
    for (; i + 2 < points.size(); i += 3)
        path.cubicTo(points[i], points[i + 1], points[i + 2]);
    if (fromCurrent)
        m_dc.position = path.currentPosition();
    stroke(path);
}

void TGdiPainter::setPixel(QPointF p, const QColor& c)
{
    if (!m_painter)
        return;
    applyTransform();
    // Fills a one-unit square in logical coordinates, so under scaling it covers more or less than
    // one device pixel.
    m_painter->fillRect(QRectF(p, QSizeF(1, 1)), c);
}

namespace {
// Glyphs squeezed far flatter than they are wide, or thousands of pixels
// high, crash the font engine's glyph cache; a hostile metafile asks for
// exactly that, so such text is left out.
constexpr double kMaxGlyphStretch = 8.0;
constexpr double kMaxGlyphPixels = 4000.0;

// The font's stretch is combined with the painter's full transform, so the test sees the glyph
// size actually sent to the font engine.
bool glyphsDrawable(const QFont& font, const QTransform& toDevice)
{
    const double stretch = font.stretch() > 0 ? font.stretch() / 100.0 : 1.0;
    const QTransform t = QTransform::fromScale(stretch, 1) * toDevice;
    // The two scales of the glyph matrix are its singular values.
    const double a = t.m11(), b = t.m12(), c = t.m21(), d = t.m22();
    // For a 2x2 matrix the squared singular values are (S ± sqrt(S² - 4det²)) / 2, where S is the
    // sum of the squared entries. Example: a scale of 2 by 0.1 gives S 4.01 and det 0.2, so the
    // values are 2 and 0.1, a ratio of 20, and the text is refused.
    const double sum = a * a + b * b + c * c + d * d;
    const double det = std::abs(a * d - b * c);
    const double root = std::sqrt(std::max(0.0, sum * sum - 4 * det * det));
    const double large = std::sqrt((sum + root) / 2), small = std::sqrt(std::max(0.0, (sum - root) / 2));
    if (!std::isfinite(large) || !(small > 0) || large / small > kMaxGlyphStretch)
        return false;
    // Size in pixels is the pixel size if set, else the point size at 96 per inch, so 12 pt counts
    // as 16 px.
    const double pixels = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96.0 / 72.0;
    return pixels * large <= kMaxGlyphPixels;
}
} // namespace

// Places text as GDI would: the width comes from dx or the font, the alignment from the context's
// text-align flags, and the text is then drawn at the baseline.
void TGdiPainter::textOut(QPointF reference, quint32 options, const RectL& rect, const QString& text,
                          const std::vector<qint32>& dx)
{
    const LogFont& f = m_dc.font;
    const QFontMetricsF metrics = qtFontMetrics(f);
    const double natural = text.isEmpty() ? 0.0 : metrics.horizontalAdvance(text);
    double extent = natural;
    bool perGlyph = false;
    // Example: dx summing to 120 against a natural width of 100 switches to per-character
    // placement, while a difference of up to one unit keeps a single drawText.
    if (!dx.empty()) {
        double sum = 0;
        for (qint32 d : dx)
            sum += d;
        extent = sum;
        // Spacing that is not the font's own (justified text, another font
        // engine): place every character where the record says.
        perGlyph = std::abs(sum - natural) > 1.0;
    }
    // With TA_UPDATECP the reference point is ignored and the current position is used instead.
    const bool updateCp = m_dc.textAlign & TA_UPDATECP;
    const QPointF ref = updateCp ? m_dc.position : reference;
    double x0 = ref.x();
    // Horizontal alignment moves the left edge back by the full or half width; left alignment
    // leaves it.
    const quint32 horizontal = m_dc.textAlign & TA_CENTER;
    if (horizontal == TA_CENTER)
        x0 -= extent / 2.0;
    else if (horizontal == TA_RIGHT)
        x0 -= extent;
    const int ascent = textAscent(f), descent = textDescent(f);
    // The default top alignment puts the baseline one ascent below the reference; baseline
    // alignment uses the reference itself, and bottom alignment puts the baseline one descent
    // above it.
    double baseline = ref.y() + ascent;
    const quint32 vertical = m_dc.textAlign & TA_BASELINE;
    if (vertical == TA_BASELINE)
        baseline = ref.y();
    else if (vertical == TA_BOTTOM)
        baseline = ref.y() - descent;
    // Left-aligned text moves the current position past the text, right-aligned text moves it back
    // by the width, and centred text leaves it.
    if (updateCp) {
        if (horizontal == TA_RIGHT)
            m_dc.position.setX(ref.x() - extent);
        else if (horizontal != TA_CENTER)
            m_dc.position.setX(ref.x() + extent);
    }
    // The position updates happen before this return, so they hold even without a painter.
    if (!m_painter)
        return;
    applyTransform();
    const QRectF box = QRectF(QPointF(rect.left, rect.top), QPointF(rect.right, rect.bottom)).normalized();
    // This save keeps the rotation and the ETO_CLIPPED clip limited to this call.
    m_painter->save();
    // Escapement is in tenths of a degree and rotates the text about the reference point.
    if (f.escapement != 0) {
        m_painter->translate(ref);
        m_painter->rotate(-double(f.escapement) / 10.0); // widened: the file may hold INT_MIN
        m_painter->translate(-ref);
    }
    if (options & ETO_OPAQUE)
        m_painter->fillRect(box, m_dc.bkColor);
    if (options & ETO_CLIPPED)
        m_painter->setClipRect(box, Qt::IntersectClip);
    const QFont font = qtFont(f);
    if (!text.isEmpty() && glyphsDrawable(font, m_painter->combinedTransform())) {
        // An opaque background fills the text cell from ascent to descent, unless ETO_OPAQUE has
        // already filled the box.
        if (m_dc.bkMode == OPAQUE && !(options & ETO_OPAQUE))
            m_painter->fillRect(QRectF(x0, baseline - ascent, extent, ascent + descent), m_dc.bkColor);
        m_painter->setFont(font);
        m_painter->setPen(m_dc.textColor);
        if (!perGlyph) {
            m_painter->drawText(QPointF(x0, baseline), text);
        } else {
            double x = x0;
            const qsizetype n = text.size();
            for (qsizetype i = 0; i < n; ++i) {
                // A surrogate pair is drawn as one character and advances by both of its dx
                // entries; missing entries advance by 0.
                qsizetype len = 1;
                if (text.at(i).isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate())
                    len = 2;
                m_painter->drawText(QPointF(x, baseline), text.mid(i, len));
                for (qsizetype k = 0; k < len; ++k)
                    x += size_t(i + k) < dx.size() ? dx[size_t(i + k)] : 0;
                i += len - 1;
            }
        }
    }
    m_painter->restore();
    // restore() put back the transform set by applyTransform.
}

// A negative destination width or height mirrors the image and the source rectangle within it: a
// source from x 10 to 30 in a 100-wide image becomes 70 to 90.
void TGdiPainter::drawImage(const QRectF& dest, const QImage& image, const QRectF& source, quint32 rop)
{
    if (!m_painter || image.isNull())
        return;
    applyTransform();
    QImage img = image;
    QRectF target = dest;
    QRectF src = source;
    const bool mirrorX = target.width() < 0, mirrorY = target.height() < 0;
    if (mirrorX || mirrorY) {
        img = img.mirrored(mirrorX, mirrorY);
        target = target.normalized();
        if (mirrorX)
            src.moveLeft(img.width() - src.right());
        if (mirrorY)
            src.moveTop(img.height() - src.bottom());
    }
    // Raster operations are approximated with Qt composition modes; any other value draws normally
    // over the target.
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    switch (rop) {
    case SRCAND: mode = QPainter::CompositionMode_Multiply; break;
    case SRCPAINT: mode = QPainter::CompositionMode_Lighten; break;
    case SRCINVERT: mode = QPainter::CompositionMode_Difference; break;
    default: break;
    }
    // save and restore keep the composition mode from leaking into later drawing.
    m_painter->save();
    m_painter->setCompositionMode(mode);
    m_painter->drawImage(target, img, src);
    m_painter->restore();
}

void TGdiPainter::patBlt(const QRectF& dest, quint32 rop)
{
    if (!m_painter)
        return;
    applyTransform();
    const QRectF r = dest.normalized();
    switch (rop) {
    case BLACKNESS: m_painter->fillRect(r, Qt::black); break;
    case WHITENESS: m_painter->fillRect(r, Qt::white); break;
    // Inverting is done as a difference with white, so each channel becomes 255 minus its old
    // value.
    case DSTINVERT: {
        m_painter->save();
        m_painter->setCompositionMode(QPainter::CompositionMode_Difference);
        m_painter->fillRect(r, Qt::white);
        m_painter->restore();
        break;
    }
    // Other operations fill with the current brush when it is visible.
    default:
        if (brushVisible())
            m_painter->fillRect(r, qtBrush());
        break;
    }
}
