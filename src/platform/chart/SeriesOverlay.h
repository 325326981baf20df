#pragma once
// The Gantt and bubble series, which Qt Charts has no series for, drawn as
// our own items over the plot area. Each is anchored to an invisible
// scatter series that holds the corners of its extent, so that the axes
// span it and positions map through the chart.

#include <QColor>
#include <QGraphicsItem>
#include <QString>
#include <vector>

class QChart;
class QScatterSeries;

struct TOverlayShape {
    double x1 = 0, y = 0, x2 = 0; // Gantt: start, row, end; bubble: x, y, radius (in y units)
    QColor color;
    QString label;
};

class TSeriesOverlay : public QGraphicsItem {
public:
    enum Kind { Gantt, Bubble };
    TSeriesOverlay(QChart* chart, QScatterSeries* anchor, Kind kind, std::vector<TOverlayShape> shapes,
                   int barHeight, bool marks);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QChart* m_chart;
    QScatterSeries* m_anchor;
    Kind m_kind;
    std::vector<TOverlayShape> m_shapes;
    int m_barHeight;
    bool m_marks;
};
