#include "platform/chart/ChartDrawing.h"

#include "platform/chart/ChartSeries.h"
#include "platform/chart/SeriesOverlay.h"
#include "platform/controls/GraphicsBridge.h"

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QHorizontalBarSeries>
#include <QHorizontalStackedBarSeries>
#include <QLegend>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QScatterSeries>
#include <QStackedBarSeries>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kMsecsPerDay = 86400000.0;
constexpr double kUnixEpochDays = 25569.0; // 1970-01-01 counted from 1899-12-30

const QColor kPalette[] = {QColor(255, 0, 0),   QColor(0, 128, 0),   QColor(255, 255, 0), QColor(0, 0, 255),
                           QColor(255, 255, 255), QColor(128, 128, 128), QColor(255, 0, 255), QColor(0, 128, 128),
                           QColor(0, 0, 128),   QColor(128, 0, 0),   QColor(0, 255, 0),   QColor(128, 128, 0),
                           QColor(128, 0, 128), QColor(192, 192, 192), QColor(0, 255, 255), QColor(0, 0, 0)};
constexpr int kPaletteSize = int(sizeof(kPalette) / sizeof(kPalette[0]));

struct Range {
    double min = std::numeric_limits<double>::max();
    double max = std::numeric_limits<double>::lowest();
    void take(double v)
    {
        if (!std::isfinite(v))
            return;
        min = std::min(min, v);
        max = std::max(max, v);
    }
    bool empty() const { return min > max; }
    // A little room around the values, and a span even for one value.
    std::pair<double, double> padded() const
    {
        if (empty())
            return {0, 1};
        const double span = max - min;
        const double pad = span > 0 ? span * 0.05 : std::max(1.0, std::abs(min) * 0.1);
        return {min - pad, max + pad};
    }
};

// The points a series shows: a dataset gives it only its page already;
// points added by code are cut to the page here.
std::vector<TChartPoint> pagePoints(TChartSeries& s, const TChartLook& look)
{
    const auto& all = s.Points();
    if (s.DataSource() || look.maxPointsPerPage <= 0)
        return all;
    const std::size_t first = std::size_t(std::max(0, look.page - 1)) * std::size_t(look.maxPointsPerPage);
    if (first >= all.size())
        return {};
    const std::size_t last = std::min(all.size(), first + std::size_t(look.maxPointsPerPage));
    return {all.begin() + qsizetype(first), all.begin() + qsizetype(last)};
}

double dateMsecs(double days)
{
    return (days - kUnixEpochDays) * kMsecsPerDay;
}

QString pointLabel(const TChartPoint& p, int index)
{
    return p.label.isEmpty() ? QString::number(index + 1) : p.label;
}

double valueSum(const std::vector<TChartPoint>& points, bool xIsValue)
{
    double sum = 0;
    for (const TChartPoint& p : points)
        sum += xIsValue ? p.x : p.y;
    return sum;
}

void applyAxisLook(QAbstractAxis* axis, const TChartAxis* look)
{
    if (!axis || !look)
        return;
    axis->setTitleText(look->title().Caption());
    axis->setTitleFont(qFontOf(look->title().font()));
    axis->setTitleBrush(toQColor(look->title().font().Color()));
    axis->setLabelsAngle(-look->LabelsAngle());
    axis->setVisible(look->Visible());
}

class Builder {
public:
    Builder(const TChartLook& look, QChart* chart) : m_look(look), m_chart(chart) {}

    void add(TChartSeries& s, int index)
    {
        std::vector<TChartPoint> points = pagePoints(s, m_look);
        if (auto* gantt = dynamic_cast<TGanttSeries*>(&s))
            addGantt(*gantt, points, index);
        else if (auto* bubble = dynamic_cast<TBubbleSeries*>(&s))
            addBubble(*bubble, points, index);
        else if (auto* hbar = dynamic_cast<THorizBarSeries*>(&s))
            addBars(*hbar, points, index, true);
        else if (auto* bar = dynamic_cast<TCustomBarSeries*>(&s))
            addBars(*bar, points, index, false);
        else if (auto* pie = dynamic_cast<TPieSeries*>(&s))
            addPie(*pie, points, index);
        else
            addXY(s, points, index);
    }

    void finishAxes()
    {
        QAbstractAxis* bottom = nullptr;
        QAbstractAxis* left = nullptr;
        if (!m_barCategories.isEmpty()) {
            auto* categories = new QBarCategoryAxis;
            categories->append(m_barCategories);
            auto* values = new QValueAxis;
            const auto [lo, hi] = barRange();
            values->setRange(lo, hi);
            bottom = m_horizontalBars ? static_cast<QAbstractAxis*>(values) : categories;
            left = m_horizontalBars ? static_cast<QAbstractAxis*>(categories) : values;
        } else if (!m_xy.empty()) {
            const auto [xlo, xhi] = m_x.padded();
            if (m_dateX) {
                auto* dates = new QDateTimeAxis;
                dates->setRange(QDateTime::fromMSecsSinceEpoch(qint64(xlo)), QDateTime::fromMSecsSinceEpoch(qint64(xhi)));
                dates->setFormat(QStringLiteral("yyyy-MM-dd"));
                bottom = dates;
            } else if (!m_xLabels.empty()) {
                auto* labelled = new QCategoryAxis;
                labelled->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
                labelled->setRange(xlo, xhi);
                // A dozen labels at most: more overlap, and each is a text
                // item of its own to lay out.
                const int step = std::max<int>(1, int((m_xLabels.size() + 11) / 12));
                QSet<QString> used;
                for (std::size_t i = 0; i < m_xLabels.size(); i += std::size_t(step)) {
                    QString text = m_xLabels[i].second;
                    while (used.contains(text))
                        text += QLatin1Char(' '); // category labels must differ
                    used.insert(text);
                    labelled->append(text, m_xLabels[i].first);
                }
                bottom = labelled;
            } else {
                auto* values = new QValueAxis;
                values->setRange(xlo, xhi);
                bottom = values;
            }
            if (!m_yLabels.empty()) {
                auto* labelled = new QCategoryAxis;
                labelled->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
                const auto [ylo, yhi] = m_y.padded();
                labelled->setRange(ylo, yhi);
                QSet<QString> used;
                for (const auto& [pos, text0] : m_yLabels) {
                    QString text = text0;
                    while (used.contains(text))
                        text += QLatin1Char(' ');
                    used.insert(text);
                    labelled->append(text, pos);
                }
                left = labelled;
            } else {
                auto* values = new QValueAxis;
                const auto [ylo, yhi] = m_y.padded();
                values->setRange(ylo, yhi);
                left = values;
            }
        }
        if (!bottom && !left) {
            if (m_onlyPies)
                return;
            // An empty chart still shows its frame and titles.
            bottom = new QValueAxis;
            left = new QValueAxis;
        }
        m_chart->addAxis(bottom, Qt::AlignBottom);
        m_chart->addAxis(left, Qt::AlignLeft);
        applyAxisLook(bottom, m_look.bottomAxis);
        applyAxisLook(left, m_look.leftAxis);
        for (QAbstractSeries* s : m_chart->series()) {
            if (s->type() == QAbstractSeries::SeriesTypePie)
                continue;
            s->attachAxis(bottom);
            s->attachAxis(left);
        }
    }

private:
    std::pair<double, double> barRange() const
    {
        double lo = std::min(0.0, m_bars.empty() ? 0.0 : m_bars.min);
        double hi = std::max(0.0, m_bars.empty() ? 1.0 : m_bars.max);
        if (hi == lo)
            hi = lo + 1;
        return {lo, hi + (hi - lo) * 0.05};
    }

    void noteLabels(const std::vector<TChartPoint>& points, bool onY)
    {
        auto& target = onY ? m_yLabels : m_xLabels;
        if (!target.empty())
            return;
        for (const TChartPoint& p : points)
            if (!p.label.isEmpty())
                target.emplace_back(onY ? p.y : p.x, p.label);
    }

    void addXY(TChartSeries& s, const std::vector<TChartPoint>& points, int index)
    {
        m_onlyPies = false;
        QXYSeries* line = nullptr;
        QAbstractSeries* shown = nullptr;
        const QColor color = pointColor(s, -1, index);
        auto* custom = dynamic_cast<TCustomSeries*>(&s);
        if (dynamic_cast<TPointSeries*>(&s)) {
            auto* scatter = new QScatterSeries;
            const TSeriesPointer* p = custom->Pointer();
            scatter->setMarkerShape(p->Style() == psCircle ? QScatterSeries::MarkerShapeCircle
                                                           : QScatterSeries::MarkerShapeRectangle);
            scatter->setMarkerSize(std::max(2, p->HorizSize() * 2));
            line = scatter;
            shown = scatter;
        } else {
            line = new QLineSeries;
            shown = line;
            QPen pen(color, 2);
            if (auto* fast = dynamic_cast<TFastLineSeries*>(&s))
                pen.setWidth(std::max(1, fast->LinePen()->Width()));
            line->setPen(pen);
            if (custom && custom->Pointer()->Visible()) {
                line->setPointsVisible(true);
                line->setMarkerSize(std::max(2, custom->Pointer()->HorizSize() * 2));
            }
        }
        line->setColor(color);
        const bool dates = s.XValues()->DateTime();
        m_dateX = m_dateX || dates;
        for (const TChartPoint& p : points) {
            const double x = dates ? dateMsecs(p.x) : p.x;
            line->append(x, p.y);
            m_x.take(x);
            m_y.take(p.y);
        }
        if (!dates)
            noteLabels(points, false);
        if (s.Marks()->Visible()) {
            line->setPointLabelsVisible(true);
            line->setPointLabelsFormat(s.Marks()->Style() == smsXValue ? QStringLiteral("@xPoint")
                                                                      : QStringLiteral("@yPoint"));
            line->setPointLabelsClipping(false);
        }
        if (auto* area = dynamic_cast<TAreaSeries*>(&s)) {
            auto* filled = new QAreaSeries(static_cast<QLineSeries*>(line));
            QPen border(toQColor(area->AreaLinesPen()->Color()), 1,
                        area->AreaLinesPen()->Style() == cpsSmallDots || area->AreaLinesPen()->Style() == cpsDot
                            ? Qt::DotLine
                            : Qt::SolidLine);
            filled->setPen(border);
            QColor fill = color;
            if (!area->DrawArea())
                fill.setAlpha(0);
            filled->setBrush(fill);
            filled->setPointLabelsVisible(line->pointLabelsVisible());
            shown = filled;
        }
        shown->setName(s.Title());
        m_chart->addSeries(shown);
        m_xy.push_back(shown);
    }

    void addBars(TChartSeries& s, const std::vector<TChartPoint>& points, int index, bool horizontal)
    {
        m_onlyPies = false;
        m_horizontalBars = horizontal;
        if (m_barCategories.isEmpty())
            for (std::size_t i = 0; i < points.size(); ++i)
                m_barCategories << pointLabel(points[i], int(i));
        const int n = int(m_barCategories.size());
        const bool perPoint = s.ColorEachPoint();
        QAbstractBarSeries* bars = nullptr;
        if (perPoint)
            bars = horizontal ? static_cast<QAbstractBarSeries*>(new QHorizontalStackedBarSeries)
                              : new QStackedBarSeries;
        else
            bars = horizontal ? static_cast<QAbstractBarSeries*>(new QHorizontalBarSeries) : new QBarSeries;
        auto valueOf = [horizontal](const TChartPoint& p) { return horizontal ? p.x : p.y; };
        if (perPoint) {
            // One set per point, holding its value at its own place only.
            for (int i = 0; i < int(points.size()) && i < n; ++i) {
                auto* set = new QBarSet(pointLabel(points[std::size_t(i)], i));
                for (int j = 0; j < n; ++j)
                    *set << (j == i ? valueOf(points[std::size_t(i)]) : 0.0);
                set->setColor(pointColor(s, i, index));
                bars->append(set);
            }
        } else {
            auto* set = new QBarSet(s.Title());
            for (int i = 0; i < n; ++i)
                *set << (i < int(points.size()) ? valueOf(points[std::size_t(i)]) : 0.0);
            set->setColor(pointColor(s, -1, index));
            bars->append(set);
        }
        for (const TChartPoint& p : points)
            m_bars.take(valueOf(p));
        if (s.Marks()->Visible()) {
            bars->setLabelsVisible(true);
            bars->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
        }
        bars->setName(s.Title());
        if (m_look.view3D)
            bars->setBarWidth(0.5 + 0.4 * std::min(100, m_look.chart3DPercent) / 100.0);
        m_chart->addSeries(bars);
    }

    void addPie(TPieSeries& s, const std::vector<TChartPoint>& points, int index)
    {
        auto* pie = new QPieSeries;
        pie->setName(s.Title());
        const double total = valueSum(points, false);
        const TPieOtherSlice* other = s.OtherSlice();
        double gathered = 0;
        for (int i = 0; i < int(points.size()); ++i) {
            const TChartPoint& p = points[std::size_t(i)];
            const bool small = (other->Style() == poBelowPercent && total != 0 && p.y / total * 100 < other->Value())
                               || (other->Style() == poBelowValue && p.y < other->Value());
            if (small) {
                gathered += p.y;
                continue;
            }
            auto* slice = pie->append(markText(s.Marks()->Style(), p.y, p.x, pointLabel(p, i), total), p.y);
            slice->setColor(pointColor(s, i, index));
        }
        if (gathered != 0)
            pie->append(markText(s.Marks()->Style(), gathered, 0, other->Text(), total), gathered);
        pie->setLabelsVisible(s.Marks()->Visible());
        pie->setPieSize(s.Circled() ? 0.6 : 0.7);
        m_chart->addSeries(pie);
    }

    // An invisible scatter series that spans the extent of our own items.
    QScatterSeries* anchor(const QString& name, double x1, double y1, double x2, double y2)
    {
        auto* a = new QScatterSeries;
        a->setName(name);
        a->setMarkerSize(0.1);
        a->setColor(Qt::transparent);
        a->setBorderColor(Qt::transparent);
        a->append(x1, y1);
        a->append(x2, y2);
        m_chart->addSeries(a);
        m_xy.push_back(a);
        return a;
    }

    void addGantt(TGanttSeries& s, const std::vector<TChartPoint>& points, int index)
    {
        m_onlyPies = false;
        m_dateX = m_dateX || s.StartValues()->DateTime();
        std::vector<TOverlayShape> shapes;
        Range xr, yr;
        for (int i = 0; i < int(points.size()); ++i) {
            const TChartPoint& p = points[std::size_t(i)];
            TOverlayShape shape;
            shape.x1 = s.StartValues()->DateTime() ? dateMsecs(p.x) : p.x;
            shape.x2 = s.EndValues()->DateTime() ? dateMsecs(p.z) : p.z;
            shape.y = p.y;
            shape.color = pointColor(s, s.ColorEachPoint() ? i : -1, index);
            shape.label = s.Marks()->Visible() ? markText(s.Marks()->Style(), p.y, p.x, p.label, 0) : QString();
            xr.take(shape.x1);
            xr.take(shape.x2);
            yr.take(p.y);
            if (!p.label.isEmpty() && m_yLabels.size() < 200)
                m_yLabels.emplace_back(p.y, p.label);
            shapes.push_back(shape);
        }
        if (xr.empty())
            return;
        m_x.take(xr.min), m_x.take(xr.max), m_y.take(yr.min), m_y.take(yr.max);
        QScatterSeries* a = anchor(s.Title(), xr.min, yr.min, xr.max, yr.max);
        new TSeriesOverlay(m_chart, a, TSeriesOverlay::Gantt, std::move(shapes), std::max(2, s.Pointer()->VertSize()),
                           s.Marks()->Visible());
    }

    void addBubble(TBubbleSeries& s, const std::vector<TChartPoint>& points, int index)
    {
        m_onlyPies = false;
        std::vector<TOverlayShape> shapes;
        Range xr, yr;
        for (int i = 0; i < int(points.size()); ++i) {
            const TChartPoint& p = points[std::size_t(i)];
            TOverlayShape shape{p.x, p.y, std::abs(p.z), pointColor(s, s.ColorEachPoint() ? i : -1, index),
                                s.Marks()->Visible() ? markText(s.Marks()->Style(), p.y, p.x, p.label, 0)
                                                     : QString()};
            xr.take(p.x);
            yr.take(p.y - shape.x2);
            yr.take(p.y + shape.x2);
            shapes.push_back(shape);
        }
        if (xr.empty())
            return;
        m_x.take(xr.min), m_x.take(xr.max), m_y.take(yr.min), m_y.take(yr.max);
        QScatterSeries* a = anchor(s.Title(), xr.min, yr.min, xr.max, yr.max);
        new TSeriesOverlay(m_chart, a, TSeriesOverlay::Bubble, std::move(shapes), 0, s.Marks()->Visible());
    }

    const TChartLook& m_look;
    QChart* m_chart;
    std::vector<QAbstractSeries*> m_xy;
    Range m_x, m_y, m_bars;
    bool m_dateX = false;
    bool m_horizontalBars = false;
    bool m_onlyPies = true;
    QStringList m_barCategories;
    std::vector<std::pair<double, QString>> m_xLabels, m_yLabels;
};

void applyBackground(QChart* chart, const TChartLook& look)
{
    if (look.backImage.isNull()) {
        chart->setBackgroundBrush(Qt::white);
    } else if (look.backImageMode == pbmTile) {
        chart->setBackgroundBrush(QBrush(look.backImage)); // a texture brush tiles
    } else {
        chart->setBackgroundBrush(QBrush(look.backImage.scaled(800, 600)));
    }
    const bool wall = look.walls && look.backWall && !look.backWall->Transparent();
    chart->setPlotAreaBackgroundVisible(wall);
    if (wall) {
        chart->setPlotAreaBackgroundBrush(toQColor(look.backWall->Color()));
        // In 3D the wall gets a heavier frame on its lower right, as depth.
        // (A blurred shadow would cost more than the points themselves.)
        chart->setPlotAreaBackgroundPen(look.view3D ? QPen(QColor(96, 96, 96), 3) : QPen(QColor(160, 160, 160), 1));
    }
}

} // namespace

QString markText(TSeriesMarksStyle style, double value, double x, const QString& label, double total)
{
    const QString number = QString::number(value, 'g', 10);
    const QString percent = total != 0 ? QString::number(value / total * 100, 'f', 0) + QLatin1Char('%') : QString();
    switch (style) {
    case smsValue:
        return number;
    case smsPercent:
    case smsPercentTotal:
        return percent;
    case smsLabel:
    case smsLegend:
        return label.isEmpty() ? number : label;
    case smsLabelPercent:
    case smsLabelPercentTotal:
        return label + QLatin1Char(' ') + percent;
    case smsLabelValue:
        return label + QLatin1Char(' ') + number;
    case smsXValue:
        return QString::number(x, 'g', 10);
    }
    return number;
}

QColor pointColor(const TChartSeries& series, int pointIndex, int seriesIndex)
{
    if (pointIndex >= 0) {
        const TChartPoint& p = series.Points().size() > std::size_t(pointIndex) ? series.Points()[std::size_t(pointIndex)]
                                                                               : TChartPoint{};
        if (p.color != clNone)
            return toQColor(p.color);
        if (series.ColorEachPoint())
            return kPalette[pointIndex % kPaletteSize];
    }
    const TColor c = series.SeriesColor();
    if (c == clNone || c < 0)
        return kPalette[seriesIndex % kPaletteSize];
    return toQColor(c);
}

QChart* buildQChart(const TChartLook& look, const std::vector<TChartSeries*>& series)
{
    auto* chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    if (look.title && look.title->Visible()) {
        chart->setTitle(look.title->Caption());
        chart->setTitleFont(qFontOf(look.title->font()));
        chart->setTitleBrush(toQColor(look.title->font().Color()));
    }
    chart->legend()->setVisible(look.legendVisible);
    applyBackground(chart, look);
    Builder builder(look, chart);
    for (int i = 0; i < int(series.size()); ++i)
        if (series[std::size_t(i)]->Active())
            builder.add(*series[std::size_t(i)], i);
    builder.finishAxes();
    return chart;
}
