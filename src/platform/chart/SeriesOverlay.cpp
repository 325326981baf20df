/*
 * Draws series shapes that Qt Charts does not draw, as a graphics item laid over a QChart:
 * vertical or horizontal bars, Gantt tasks, bubbles, or only the value marks of another series. On
 * each paint, a linear value-to-pixel mapping is rebuilt from the first two points of an anchor
 * scatter series, and drawing is dispatched by kind. Each shape painter draws its shapes, then
 * calls drawMark for each shape index when marks are visible and have a text function. drawMark
 * keeps labels from overlapping: bar marks are checked against the last mark drawn, and other
 * kinds against a grid of occupied cells that is reset on every paint. The item repaints whenever
 * the chart's plot area changes.
 */
#include "platform/chart/SeriesOverlay.h"

#include <QChart>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>
#include <QScatterSeries>
#include <algorithm>
#include <cmath>

namespace {

// Room around the plot area that marks may take (above the highest bar).
constexpr double kMarkMarginX = 60;
// The bounding rectangle is enlarged by these margins, so marks that stand outside the plot area
// are still painted and repainted.
constexpr double kMarkMarginY = 30;

QColor shapeColor(const TOverlayShape& s)
{
    // The stored colour carries its alpha.
    return QColor::fromRgba(s.color);
}

} // namespace

// The axes are linear: two corners of the anchor give every position, so
// that a bar costs a few multiplications instead of a trip through the
// chart's domain.
struct TSeriesOverlay::Mapping {
    // b is the anchor's first data point, o its pixel position, and s the pixels per data unit on
    // each axis.
    double bx = 0, by = 0, ox = 0, oy = 0, sx = 1, sy = 1;
    // For example, with bx=0, ox=50 and sx=2, the value x=10 maps to pixel 70.
    QPointF at(double x, double y) const { return {ox + sx * (x - bx), oy + sy * (y - by)}; }
    double x(double v) const { return ox + sx * (v - bx); }
    double y(double v) const { return oy + sy * (v - by); }
};

TSeriesOverlay::TSeriesOverlay(QChart* chart, QScatterSeries* anchor, Kind kind, std::vector<TOverlayShape> shapes,
                               double size, TOverlayMarks marks, bool depth, bool gradient)
    : QGraphicsItem(chart), m_chart(chart), m_anchor(anchor), m_kind(kind), m_shapes(std::move(shapes)),
      m_size(size), m_marks(std::move(marks)), m_depth(depth), m_gradient(gradient)
{
    m_font = chart->font();
    // One point smaller than the chart font but never below 6: 10 gives 9 and 6 stays 6. A font
    // with no point size (pointSizeF not above 0) gives 8.
    m_font.setPointSizeF(std::max(6.0, m_font.pointSizeF() > 0 ? m_font.pointSizeF() - 1 : 8.0));
    // A marks-only overlay is stacked above the shape overlays.
    setZValue(kind == Marks ? 12 : 10);
    QObject::connect(chart, &QChart::plotAreaChanged, chart, [this](const QRectF&) {
        // boundingRect follows the plot area, so Qt must be told before it changes.
        prepareGeometryChange();
        update();
    });
}

QRectF TSeriesOverlay::boundingRect() const
{
    return m_chart->plotArea().adjusted(-kMarkMarginX, -kMarkMarginY, kMarkMarginX, kMarkMarginY);
}

void TSeriesOverlay::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    // The drawn marks, the last mark and the occupancy grid start empty on every paint.
    m_drawnMarks.clear();
    m_lastMark = QRectF();
    const QRectF area = boundingRect();
    // The grid covers the bounding rectangle in kCell-sized cells, with at least one cell each
    // way.
    m_cellColumns = std::max(1, int(std::ceil(area.width() / kCell)));
    m_cellRows = std::max(1, int(std::ceil(area.height() / kCell)));
    m_cells.assign(std::size_t(m_cellColumns) * std::size_t(m_cellRows), false);
    // Fewer than two anchor points give no mapping, so nothing is drawn; the grid is still reset.
    if (!m_anchor || m_anchor->count() < 2)
        return;
    Mapping m;
    const QPointF a = m_anchor->at(0), b = m_anchor->at(1);
    QPointF pa = m_chart->mapToPosition(a, m_anchor);
    QPointF pb = m_chart->mapToPosition(b, m_anchor);
    m.bx = a.x();
    m.by = a.y();
    m.ox = pa.x();
    m.oy = pa.y();
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    // When the two corners share a coordinate, the scale is taken from a point one unit away on
    // both axes instead.
    if (dx == 0 || dy == 0) {
        // A corner repeated: one unit away gives the scale.
        pb = m_chart->mapToPosition(QPointF(a.x() + 1, a.y() + 1), m_anchor);
        m.sx = pb.x() - pa.x();
        m.sy = pb.y() - pa.y();
    } else {
        m.sx = (pb.x() - pa.x()) / dx;
        m.sy = (pb.y() - pa.y()) / dy;
    }
    // A non-finite scale draws nothing.
    if (!std::isfinite(m.sx) || !std::isfinite(m.sy))
        return;

    painter->save();
    painter->setFont(m_font);
    // Shapes are clipped to the plot area; the mark passes widen the clip to the bounding
    // rectangle.
    painter->setClipRect(m_chart->plotArea());
    switch (m_kind) {
    case Bars:
    case HorizBars:
        paintBars(*painter, m);
        break;
    case Gantt:
        paintGantt(*painter, m);
        break;
    case Bubble:
        paintBubbles(*painter, m);
        break;
    case Marks:
        paintMarks(*painter, m);
        break;
    }
    painter->restore();
}

// Bars wide enough are drawn one by one (with their gradient and depth);
// bars narrower than two pixels are gathered by pixel column, each column
// drawn once in the colour of its longest bar.
void TSeriesOverlay::paintBars(QPainter& p, const Mapping& m)
{
    const bool vertical = m_kind == Bars;
    const QRectF plot = m_chart->plotArea();
    // The bars' width in pixels along the category direction.
    const double unit = std::abs(vertical ? m.sx : m.sy);
    const double thickness = unit * m_size;
    // The pixel of value 0 on the value axis, where every bar starts.
    const double base = vertical ? m.y(0) : m.x(0);

    if (thickness < 2) {
        p.setRenderHint(QPainter::Antialiasing, false);
        // One column per pixel across the plot, plus one.
        const int span = int(std::ceil(vertical ? plot.width() : plot.height())) + 1;
        struct Column {
            double from = 0, to = 0, length = -1;
            QRgb color = 0;
        };
        std::vector<Column> columns(std::size_t(std::max(1, span)));
        const double start = vertical ? plot.left() : plot.top();
        for (const TOverlayShape& s : m_shapes) {
            const double centre = vertical ? m.x(s.x1) : m.y(s.x1);
            // The bar's pixel column counted from the plot's start; bars outside the plot are
            // skipped.
            const long c = std::lround(std::floor(centre - start));
            if (c < 0 || c >= long(columns.size()))
                continue;
            const double end = vertical ? m.y(s.y) : m.x(s.y);
            const double length = std::abs(end - base);
            Column& col = columns[std::size_t(c)];
            // length -1 marks an empty column. The first bar sets its span, and later bars widen
            // it to the union.
            if (col.length < 0) {
                col.from = std::min(base, end);
                col.to = std::max(base, end);
            } else {
                col.from = std::min(col.from, std::min(base, end));
                col.to = std::max(col.to, std::max(base, end));
            }
            // The column takes the colour of its longest bar.
            if (length > col.length) {
                col.length = length;
                col.color = s.color;
            }
        }
        p.setPen(Qt::NoPen);
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const Column& col = columns[c];
            if (col.length < 0)
                continue;
            p.setBrush(QColor::fromRgba(col.color));
            const double at = start + double(c);
            // Each column is 1 px wide and at least 1 px long.
            if (vertical)
                p.drawRect(QRectF(at, col.from, 1, std::max(1.0, col.to - col.from)));
            else
                p.drawRect(QRectF(col.from, at, std::max(1.0, col.to - col.from), 1));
        }
    } else {
        p.setRenderHint(QPainter::Antialiasing, true);
        // Depth is 35% of the thickness, capped at 10 px: 20 px bars get 7, and 40 px bars get 10.
        const double depth = m_depth ? std::min(thickness * 0.35, 10.0) : 0;
        for (const TOverlayShape& s : m_shapes) {
            const QColor color = shapeColor(s);
            const double centre = vertical ? m.x(s.x1) : m.y(s.x1);
            const double end = vertical ? m.y(s.y) : m.x(s.y);
            QRectF bar = vertical ? QRectF(QPointF(centre - thickness / 2, std::min(base, end)),
                                           QPointF(centre + thickness / 2, std::max(base, end)))
                                  : QRectF(QPointF(std::min(base, end), centre - thickness / 2),
                                           QPointF(std::max(base, end), centre + thickness / 2));
            // Bars lying wholly outside the plot, even with the depth added, are skipped.
            if (!bar.intersects(plot.adjusted(-depth - 1, -depth - 1, depth + 1, depth + 1)))
                continue;
            if (depth > 0) {
                // Depth: a lighter top (or end) face and a darker side.
                p.setPen(QPen(color.darker(160), 0.8));
                QPolygonF top, side;
                if (vertical) {
                    top << bar.topLeft() << bar.topLeft() + QPointF(depth, -depth)
                        << bar.topRight() + QPointF(depth, -depth) << bar.topRight();
                    side << bar.topRight() << bar.topRight() + QPointF(depth, -depth)
                         << bar.bottomRight() + QPointF(depth, -depth) << bar.bottomRight();
                } else {
                    top << bar.topLeft() << bar.topLeft() + QPointF(depth, -depth)
                        << bar.topRight() + QPointF(depth, -depth) << bar.topRight();
                    side << bar.topRight() << bar.topRight() + QPointF(depth, -depth)
                         << bar.bottomRight() + QPointF(depth, -depth) << bar.bottomRight();
                }
                p.setBrush(color.lighter(125));
                p.drawPolygon(top);
                p.setBrush(color.darker(135));
                p.drawPolygon(side);
            }
            // Gradients are drawn only on bars at least 6 px thick.
            if (m_gradient && thickness >= 6) {
                QLinearGradient g(vertical ? bar.topLeft() : bar.topLeft(), vertical ? bar.topRight() : bar.bottomLeft());
                g.setColorAt(0, color.lighter(140));
                g.setColorAt(1, color.darker(110));
                p.setBrush(g);
            } else {
                p.setBrush(color);
            }
            // Bars under 4 px get no outline.
            p.setPen(thickness >= 4 ? QPen(color.darker(160), 0.8) : QPen(Qt::NoPen));
            p.drawRect(bar);
        }
    }

    // Marks need to be visible and to have a text function.
    if (!m_marks.visible || !m_marks.text)
        return;
    p.setClipRect(boundingRect());
    p.setRenderHint(QPainter::Antialiasing, true);
    // Marks are moved past the depth faces by the same amount.
    const double lift = m_depth ? std::min(thickness * 0.35, 10.0) : 0;
    for (int i = 0; i < int(m_shapes.size()); ++i) {
        const TOverlayShape& s = m_shapes[std::size_t(i)];
        const double centre = vertical ? m.x(s.x1) : m.y(s.x1);
        const double end = vertical ? m.y(s.y) : m.x(s.y);
        if (vertical) {
            if (centre < plot.left() - 1 || centre > plot.right() + 1)
                continue;
            // Screen y grows downward, so an end below the base is a negative value, and its mark
            // hangs under the bar end.
            const bool below = end > base; // a negative bar
            drawMark(p, i, QPointF(centre + lift / 2, below ? end + 2 : end - 2 - lift), below);
        } else {
            if (centre < plot.top() - 1 || centre > plot.bottom() + 1)
                continue;
            // Horizontal marks start 4 px (plus the lift) beyond the end of a bar reaching right,
            // and 4 px before the end otherwise.
            drawMark(p, i, QPointF(end + (end >= base ? 4 + lift : -4), centre - lift / 2), false, true);
        }
    }
}

void TSeriesOverlay::paintGantt(QPainter& p, const Mapping& m)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    for (const TOverlayShape& s : m_shapes) {
        const QPointF a = m.at(s.x1, s.y);
        const QPointF b = m.at(s.x2, s.y);
        // x1 is the task's start, x2 its end and y its row. The bar is m_size pixels tall and at
        // least 2 px wide.
        const QRectF shape(QPointF(std::min(a.x(), b.x()), a.y() - m_size / 2.0),
                           QSizeF(std::max(2.0, std::abs(b.x() - a.x())), m_size));
        const QColor color = shapeColor(s);
        p.setPen(QPen(color.darker(150), 1));
        p.setBrush(color);
        p.drawRect(shape);
    }
    if (!m_marks.visible || !m_marks.text)
        return;
    p.setClipRect(boundingRect());
    for (int i = 0; i < int(m_shapes.size()); ++i) {
        const TOverlayShape& s = m_shapes[std::size_t(i)];
        const QPointF a = m.at(s.x1, s.y), b = m.at(s.x2, s.y);
        // Each mark is centred above its task bar.
        drawMark(p, i, QPointF((a.x() + b.x()) / 2, a.y() - m_size / 2.0 - 2), false);
    }
}

void TSeriesOverlay::paintBubbles(QPainter& p, const Mapping& m)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    for (const TOverlayShape& s : m_shapes) {
        // The radius is in units of the left axis, as the values are.
        const QPointF c = m.at(s.x1, s.y);
        // x2 holds the radius in left-axis units; multiplying by sy gives pixels, and abs removes
        // the sign of the downward y.
        const double r = std::abs(m.sy * s.x2);
        QColor fill = shapeColor(s);
        // Partly transparent, so overlapping bubbles stay visible.
        fill.setAlpha(170);
        p.setPen(QPen(shapeColor(s).darker(150), 1));
        p.setBrush(fill);
        p.drawEllipse(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r));
    }
    if (!m_marks.visible || !m_marks.text)
        return;
    p.setClipRect(boundingRect());
    for (int i = 0; i < int(m_shapes.size()); ++i) {
        const TOverlayShape& s = m_shapes[std::size_t(i)];
        const QPointF c = m.at(s.x1, s.y);
        // The mark sits just above the bubble's top.
        drawMark(p, i, QPointF(c.x(), c.y() - std::abs(m.sy * s.x2) - 2), false);
    }
}

void TSeriesOverlay::paintMarks(QPainter& p, const Mapping& m)
{
    if (!m_marks.visible || !m_marks.text)
        return;
    p.setClipRect(boundingRect());
    p.setRenderHint(QPainter::Antialiasing, true);
    // Widened by 1 px so points on the plot's edge keep their marks.
    const QRectF plot = m_chart->plotArea().adjusted(-1, -1, 1, 1);
    for (int i = 0; i < int(m_shapes.size()); ++i) {
        const QPointF at = m.at(m_shapes[std::size_t(i)].x1, m_shapes[std::size_t(i)].y);
        if (plot.contains(at))
            drawMark(p, i, at - QPointF(0, 6), false);
    }
}

void TSeriesOverlay::drawMark(QPainter& p, int i, QPointF at, bool below, bool sideways)
{
    // Bars take their marks in order along the categories: a mark whose
    // place lies within the room the last one took (plus half its size) is
    // left out before its text is made, so of a hundred thousand bars only
    // those whose marks show cost a text. Other kinds keep marks from
    // covering any drawn before.
    const bool alongBars = m_kind == Bars || m_kind == HorizBars;
    if (!m_lastMark.isNull() && alongBars) {
        // Example: a last mark with right edge 100 and width 40 means the next mark must start at
        // x 122 or later.
        if (m_kind == Bars && at.x() < m_lastMark.right() + m_lastMark.width() / 2 + 2)
            return;
        if (m_kind == HorizBars && at.y() > m_lastMark.top() - m_lastMark.height() / 2 - 1)
            return;
    }
    // Points of other kinds that are already covered are skipped before their text is built.
    if (!alongBars && occupied(QRectF(at - QPointF(1, 1), QSizeF(2, 2))))
        return;
    const QString text = m_marks.text(i);
    if (text.isEmpty())
        return;
    const QFontMetricsF fm(m_font);
    // The text is padded by 6 px across and 2 px down.
    const QSizeF size(fm.horizontalAdvance(text) + 6, fm.height() + 2);
    QRectF box;
    if (sideways)
        box = QRectF(QPointF(at.x(), at.y() - size.height() / 2), size);
    else if (below)
        box = QRectF(QPointF(at.x() - size.width() / 2, at.y()), size);
    else
        box = QRectF(QPointF(at.x() - size.width() / 2, at.y() - size.height()), size);
    // A mark at the plot's edge is moved in, whole, rather than cut.
    const QRectF plot = m_chart->plotArea();
    // Only a box narrower than the plot is moved in.
    if (box.width() < plot.width()) {
        if (box.left() < plot.left())
            box.moveLeft(plot.left());
        else if (box.right() > plot.right())
            box.moveRight(plot.right());
    }
    // The check is made again with the final, possibly moved box.
    if (alongBars ? (!m_lastMark.isNull() && (m_kind == Bars ? box.left() < m_lastMark.right() + 2
                                                             : box.bottom() > m_lastMark.top() - 1))
                  : occupied(box))
        return;
    // Only kinds other than bars fill the grid.
    if (!alongBars)
        occupy(box);
    // Marks that are not transparent get a light fill, framed in grey when frame is set;
    // transparent ones get only the frame, if any.
    if (!m_marks.transparent) {
        p.setPen(m_marks.frame ? QPen(QColor(128, 128, 128), 0.8) : QPen(Qt::NoPen));
        p.setBrush(QColor(255, 255, 225));
        p.drawRect(box);
    } else if (m_marks.frame) {
        p.setPen(QPen(QColor(128, 128, 128), 0.8));
        p.setBrush(Qt::NoBrush);
        p.drawRect(box);
    }
    p.setPen(Qt::black);
    p.drawText(box, Qt::AlignCenter, text);
    // The bar checks compare against this box; m_drawnMarks keeps the texts drawn during this
    // paint.
    m_lastMark = box;
    m_drawnMarks << text;
}

// The room marks took, in cells of kCell pixels over the item's rectangle:
// calls `visit` with the index of every cell `box` covers until it returns true.
template <typename Visit>
bool TSeriesOverlay::forEachCell(const QRectF& box, Visit visit) const
{
    const QRectF area = boundingRect();
    // The cell range is clamped to the grid, so a box only partly inside visits just its inner
    // cells.
    const int x0 = std::max(0, int((box.left() - area.left()) / kCell));
    const int x1 = std::min(m_cellColumns - 1, int((box.right() - area.left()) / kCell));
    const int y0 = std::max(0, int((box.top() - area.top()) / kCell));
    const int y1 = std::min(m_cellRows - 1, int((box.bottom() - area.top()) / kCell));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (visit(std::size_t(y) * std::size_t(m_cellColumns) + std::size_t(x)))
                return true;
    return false;
}

bool TSeriesOverlay::occupied(const QRectF& box) const
{
    // Stops at the first occupied cell.
    return forEachCell(box, [this](std::size_t cell) { return bool(m_cells[cell]); });
}

void TSeriesOverlay::occupy(const QRectF& box)
{
    forEachCell(box, [this](std::size_t cell) {
        m_cells[cell] = true;
        // Returns false so every covered cell is marked.
        return false;
    });
}
