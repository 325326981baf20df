#include "platform/chart/SeriesOverlay.h"

#include <QChart>
#include <QPainter>
#include <QScatterSeries>
#include <cmath>

TSeriesOverlay::TSeriesOverlay(QChart* chart, QScatterSeries* anchor, Kind kind, std::vector<TOverlayShape> shapes,
                               int barHeight, bool marks)
    : QGraphicsItem(chart), m_chart(chart), m_anchor(anchor), m_kind(kind), m_shapes(std::move(shapes)),
      m_barHeight(barHeight), m_marks(marks)
{
    setZValue(10);
    QObject::connect(chart, &QChart::plotAreaChanged, chart, [this](const QRectF&) {
        prepareGeometryChange();
        update();
    });
}

QRectF TSeriesOverlay::boundingRect() const
{
    return m_chart->plotArea();
}

void TSeriesOverlay::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->save();
    painter->setClipRect(m_chart->plotArea());
    painter->setRenderHint(QPainter::Antialiasing, true);
    for (const TOverlayShape& s : m_shapes) {
        QRectF shape;
        if (m_kind == Gantt) {
            const QPointF a = m_chart->mapToPosition(QPointF(s.x1, s.y), m_anchor);
            const QPointF b = m_chart->mapToPosition(QPointF(s.x2, s.y), m_anchor);
            shape = QRectF(QPointF(std::min(a.x(), b.x()), a.y() - m_barHeight / 2.0),
                           QSizeF(std::max(2.0, std::abs(b.x() - a.x())), m_barHeight));
            painter->setPen(QPen(s.color.darker(150), 1));
            painter->setBrush(s.color);
            painter->drawRect(shape);
        } else {
            // The radius is in units of the left axis, as the values are.
            const QPointF c = m_chart->mapToPosition(QPointF(s.x1, s.y), m_anchor);
            const QPointF top = m_chart->mapToPosition(QPointF(s.x1, s.y + s.x2), m_anchor);
            const double r = std::abs(c.y() - top.y());
            shape = QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r);
            QColor fill = s.color;
            fill.setAlpha(170);
            painter->setPen(QPen(s.color.darker(150), 1));
            painter->setBrush(fill);
            painter->drawEllipse(shape);
        }
        if (m_marks && !s.label.isEmpty()) {
            painter->setPen(Qt::black);
            painter->drawText(shape.adjusted(-40, -18, 40, 0), Qt::AlignHCenter | Qt::AlignTop, s.label);
        }
    }
    painter->restore();
}
