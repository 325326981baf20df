#pragma once
// What Qt Charts draws badly or not at all, drawn as our own items over the
// plot area: bars (one item for all the bars of a series, each bar in its
// own colour, so that drawing is linear in the points), Gantt tasks,
// bubbles, and the marks (point labels) of every kind but the pie. Each
// item is anchored to an invisible scatter series that holds the corners
// of its extent, so that the axes span it and positions map through the
// chart.
//
// Marks are drawn only where they fit: a bar's mark needs room beside the
// last one drawn, any other mark room no drawn mark took; the text of a
// mark left out is mostly never made.

#include <QColor>
#include <QFont>
#include <QGraphicsItem>
#include <QString>
#include <functional>
#include <vector>

class QChart;
class QScatterSeries;

struct TOverlayShape {
    // Bars: category position, value, 0; Gantt: start, row, end; bubble: x,
    // y, radius (in y units); marks: x, y, 0.
    double x1 = 0, y = 0, x2 = 0;
    QRgb color = 0;
};

// How the marks of an item look.
struct TOverlayMarks {
    bool visible = false;
    bool frame = true;
    bool transparent = false;
    // The text of shape i's mark (empty: none).
    std::function<QString(int)> text;
};

class TSeriesOverlay : public QGraphicsItem {
public:
    enum Kind { Bars, HorizBars, Gantt, Bubble, Marks };
    // `size`: the bars' width in category units (Bars, HorizBars) or the
    // Gantt bars' height in pixels.
    TSeriesOverlay(QChart* chart, QScatterSeries* anchor, Kind kind, std::vector<TOverlayShape> shapes, double size,
                   TOverlayMarks marks, bool depth = false, bool gradient = false);

    Kind kind() const { return m_kind; }
    int shapeCount() const { return int(m_shapes.size()); }
    const TOverlayShape& shape(int i) const { return m_shapes[std::size_t(i)]; }
    // The marks drawn at the last paint (tests).
    const QStringList& drawnMarks() const { return m_drawnMarks; }

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    struct Mapping;
    void paintBars(QPainter& p, const Mapping& m);
    void paintGantt(QPainter& p, const Mapping& m);
    void paintBubbles(QPainter& p, const Mapping& m);
    void paintMarks(QPainter& p, const Mapping& m);
    // Draws the mark of shape i with its box's bottom centre (top centre
    // when `below`) at `at`, unless it overlaps the last mark drawn.
    void drawMark(QPainter& p, int i, QPointF at, bool below, bool sideways = false);
    bool occupied(const QRectF& box) const;
    void occupy(const QRectF& box);
    template <typename Visit>
    bool forEachCell(const QRectF& box, Visit visit) const;
    static constexpr double kCell = 6;

    QChart* m_chart;
    QScatterSeries* m_anchor;
    Kind m_kind;
    std::vector<TOverlayShape> m_shapes;
    double m_size;
    TOverlayMarks m_marks;
    bool m_depth;
    bool m_gradient;
    QFont m_font;
    QRectF m_lastMark;
    std::vector<bool> m_cells;
    int m_cellColumns = 0;
    int m_cellRows = 0;
    QStringList m_drawnMarks;
};
