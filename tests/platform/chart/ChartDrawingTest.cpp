// What the chart draws: every point its own bar (also where labels repeat),
// in one item whatever the number of points, the marks in the series'
// style for every kind, the background colour where there is no picture,
// round axis ticks, no class name as a title, and category labels that fit.
#include "platform/chart/ChartDrawing.h"
#include "platform/chart/ChartSeries.h"
#include "platform/chart/DBChart.h"
#include "platform/chart/SeriesOverlay.h"

#include <QCategoryAxis>
#include <QChart>
#include <QGraphicsScene>
#include <QPieSeries>
#include <QPieSlice>
#include <QValueAxis>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

struct DrawnPoint {
    const char* label;
    double x;
    double y;
    double z;
};

// The chart drawn at 600 x 400: its picture, and its overlays as painted.
QImage drawChart(TDBChart& chart)
{
    chart.SetBounds(0, 0, 600, 400);
    return chart.ToImage(QSize(600, 400));
}

std::vector<TSeriesOverlay*> overlaysOf(TDBChart& chart)
{
    std::vector<TSeriesOverlay*> out;
    for (QGraphicsItem* item : chart.chart()->childItems())
        if (auto* o = dynamic_cast<TSeriesOverlay*>(item))
            out.push_back(o);
    return out;
}

TChartSeries* addDrawnSeries(TDBChart& chart, TChartSeries* s, const std::vector<DrawnPoint>& points)
{
    s->SetParentChart(&chart);
    for (const DrawnPoint& p : points)
        s->AddPoint({p.x, p.y, p.z, QString::fromUtf8(p.label), clNone});
    return s;
}

QStringList categoryLabels(QAbstractAxis* axis)
{
    auto* categories = qobject_cast<QCategoryAxis*>(axis);
    return categories ? categories->categoriesLabels() : QStringList();
}

QAbstractAxis* axisAt(QChart* chart, Qt::Alignment where)
{
    const QList<QAbstractAxis*> axes = chart->axes(where == Qt::AlignBottom ? Qt::Horizontal : Qt::Vertical);
    return axes.isEmpty() ? nullptr : axes.first();
}

// Rows (A,1), (B,2), (A,3): three bars, the third at its own category,
// for both kinds of bars and with one colour or one per bar.
TEST(ChartDrawing, EveryPointIsItsOwnBarAlsoWhereLabelsRepeat)
{
    const struct {
        const char* what;
        std::function<TChartSeries*()> make;
        bool horizontal;
        bool perPoint;
    } cases[] = {
        {"bars, a colour each", [] { return new TBarSeries; }, false, true},
        {"bars, one colour", [] { return new TBarSeries; }, false, false},
        {"horizontal bars, a colour each", [] { return new THorizBarSeries; }, true, true},
        {"horizontal bars, one colour", [] { return new THorizBarSeries; }, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TDBChart chart;
        TChartSeries* s = c.make();
        s->SetColorEachPoint(c.perPoint);
        // Horizontal bars take their values from X.
        const std::vector<DrawnPoint> rows = c.horizontal
                                                 ? std::vector<DrawnPoint>{{"A", 1, 0, 0}, {"B", 2, 1, 0}, {"A", 3, 2, 0}}
                                                 : std::vector<DrawnPoint>{{"A", 0, 1, 0}, {"B", 1, 2, 0}, {"A", 2, 3, 0}};
        addDrawnSeries(chart, s, rows);
        drawChart(chart);
        const auto overlays = overlaysOf(chart);
        ASSERT_EQ(overlays.size(), 1u);
        ASSERT_EQ(overlays[0]->shapeCount(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(overlays[0]->shape(i).x1, i);
            EXPECT_EQ(overlays[0]->shape(i).y, i + 1);
        }
        EXPECT_EQ(overlays[0]->shape(0).color != overlays[0]->shape(1).color, c.perPoint);
        QAbstractAxis* categories = axisAt(chart.chart(), c.horizontal ? Qt::AlignLeft : Qt::AlignBottom);
        const QStringList labels = categoryLabels(categories);
        ASSERT_EQ(labels.size(), 3);
        EXPECT_EQ(labels[0].trimmed(), QStringLiteral("A"));
        EXPECT_EQ(labels[1].trimmed(), QStringLiteral("B"));
        EXPECT_EQ(labels[2].trimmed(), QStringLiteral("A"));
        delete s;
    }
}

// A colour per bar costs no more items than one colour: the scene holds a
// few items, not one per bar and category (which made drawing quadratic).
TEST(ChartDrawing, ColouredBarsAreOneItemWhateverTheirNumber)
{
    TDBChart chart;
    auto* s = new TBarSeries(&chart);
    s->SetColorEachPoint(true);
    s->SetParentChart(&chart);
    for (int i = 0; i < 400; ++i)
        s->AddPoint({double(i), double(i % 17), 0, QStringLiteral("P%1").arg(i), clNone});
    drawChart(chart);
    EXPECT_LT(chart.scene()->items().size(), 200);
    const auto overlays = overlaysOf(chart);
    ASSERT_EQ(overlays.size(), 1u);
    EXPECT_EQ(overlays[0]->shapeCount(), 400);
}

// The marks of every kind in the chosen style: value, percentage, label,
// label and value, X value.
TEST(ChartDrawing, EveryKindLabelsItsPointsInTheChosenStyle)
{
    const std::vector<DrawnPoint> points{{"Ann", 1, 10, 5}, {"Bob", 2, 30, 6}};
    const struct {
        const char* what;
        std::function<TChartSeries*()> make;
        TSeriesMarksStyle style;
        QStringList expected;
    } cases[] = {
        {"bar value", [] { return new TBarSeries; }, smsValue, {"10", "30"}},
        {"bar label", [] { return new TBarSeries; }, smsLabel, {"Ann", "Bob"}},
        {"bar percent", [] { return new TBarSeries; }, smsPercent, {"25%", "75%"}},
        {"bar label and value", [] { return new TBarSeries; }, smsLabelValue, {"Ann 10", "Bob 30"}},
        {"hbar label", [] { return new THorizBarSeries; }, smsLabel, {"Ann", "Bob"}},
        {"line label", [] { return new TLineSeries; }, smsLabel, {"Ann", "Bob"}},
        {"line label and percent", [] { return new TLineSeries; }, smsLabelPercent, {"Ann 25%", "Bob 75%"}},
        {"line X value", [] { return new TLineSeries; }, smsXValue, {"1", "2"}},
        {"area label", [] { return new TAreaSeries; }, smsLabel, {"Ann", "Bob"}},
        {"point value", [] { return new TPointSeries; }, smsValue, {"10", "30"}},
        {"fast line label", [] { return new TFastLineSeries; }, smsLabel, {"Ann", "Bob"}},
        {"bubble label", [] { return new TBubbleSeries; }, smsLabel, {"Ann", "Bob"}},
        {"gantt label", [] { return new TGanttSeries; }, smsLabel, {"Ann", "Bob"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TDBChart chart;
        TChartSeries* s = c.make();
        if (dynamic_cast<TGanttSeries*>(s)) {
            static_cast<TGanttSeries*>(s)->StartValues()->SetDateTime(false);
            static_cast<TGanttSeries*>(s)->EndValues()->SetDateTime(false);
        }
        s->Marks()->SetVisible(true);
        s->Marks()->SetStyle(c.style);
        addDrawnSeries(chart, s, points);
        drawChart(chart);
        QStringList drawn;
        for (TSeriesOverlay* o : overlaysOf(chart))
            drawn << o->drawnMarks();
        EXPECT_EQ(drawn, c.expected);
        delete s;
    }

    // The pie's slices are labelled in the style too.
    TDBChart chart;
    auto* pie = new TPieSeries;
    pie->Marks()->SetVisible(true);
    pie->Marks()->SetStyle(smsLabelPercent);
    addDrawnSeries(chart, pie, points);
    drawChart(chart);
    auto* drawnPie = qobject_cast<QPieSeries*>(chart.chart()->series().value(0));
    ASSERT_NE(drawnPie, nullptr);
    ASSERT_EQ(drawnPie->count(), 2);
    EXPECT_EQ(drawnPie->slices()[0]->label(), QStringLiteral("Ann 25%"));
    delete pie;
}

// Without a picture the chart shows its colour: the button face by
// default, or the one it is given.
TEST(ChartDrawing, WithoutAPictureTheChartShowsItsColour)
{
    TDBChart chart;
    EXPECT_EQ(chart.Color(), clBtnFace);
    chart.SetColor(clSilver);
    const QImage picture = drawChart(chart);
    EXPECT_EQ(QColor(picture.pixel(12, 12)), QColor(192, 192, 192));
    QImage tile(8, 8, QImage::Format_RGB32);
    tile.fill(QColor(10, 200, 10));
    chart.SetBackImage(tile);
    EXPECT_EQ(QColor(drawChart(chart).pixel(12, 12)), QColor(10, 200, 10));
}

// Values such as 1,943,731.9 give ticks at round numbers; a new chart has
// no title (no class name); a hundred long labels show only those that fit,
// whole.
TEST(ChartDrawing, RoundTicksNoClassNameTitleAndLabelsThatFit)
{
    TDBChart chart;
    EXPECT_EQ(chart.Title()->Caption(), QString());
    auto* s = new TBarSeries(&chart);
    s->SetParentChart(&chart);
    for (int i = 0; i < 120; ++i)
        s->AddPoint({double(i), 1943731.9 * (i + 1) / 120, 0, QStringLiteral("Classic Teapot %1").arg(i), clNone});
    const QImage shown = drawChart(chart);
    if (qEnvironmentVariableIsSet("QV_CHART_PICTURES"))
        shown.save(QStringLiteral("/tmp/chart-bars.png"));
    EXPECT_TRUE(chart.chart()->title().isEmpty());
    auto* values = qobject_cast<QValueAxis*>(axisAt(chart.chart(), Qt::AlignLeft));
    ASSERT_NE(values, nullptr);
    const double step = (values->max() - values->min()) / (values->tickCount() - 1);
    EXPECT_EQ(values->min(), 0);
    EXPECT_EQ(std::fmod(values->max(), step), 0);
    EXPECT_EQ(std::fmod(step, 100000), 0) << step;
    const QStringList labels = categoryLabels(axisAt(chart.chart(), Qt::AlignBottom));
    EXPECT_GE(labels.size(), 2);
    EXPECT_LE(labels.size(), 6); // 110 pixels a label on a 490-pixel axis
    EXPECT_EQ(labels.value(0), QStringLiteral("Classic Teapot 0"));
    // A smaller chart shows fewer, whole.
    chart.SetBounds(0, 0, 420, 270);
    const QImage small = chart.ToImage(QSize(420, 270));
    if (qEnvironmentVariableIsSet("QV_CHART_PICTURES"))
        small.save(QStringLiteral("/tmp/chart-bars-small.png"));
    const QStringList fewer = categoryLabels(axisAt(chart.chart(), Qt::AlignBottom));
    EXPECT_GE(fewer.size(), 2) << fewer.join(QLatin1Char('|')).toStdString();
    EXPECT_LE(fewer.size(), labels.size());
    // Turned upright, many more fit.
    chart.BottomAxis()->SetLabelsAngle(90);
    drawChart(chart);
    EXPECT_GT(categoryLabels(axisAt(chart.chart(), Qt::AlignBottom)).size(), 12);
}

} // namespace
