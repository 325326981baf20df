/*
 * Builds a Qt Charts QChart from a chart look and its series. buildQChart sets the title, legend
 * and background, counts the active bar series, and passes each active series to a Builder, which
 * picks a drawing by series type. Lines, points and areas become Qt XY series and pies become Qt
 * pie series. Bars, Gantt bars, bubbles and XY marks are drawn by a TSeriesOverlay tied to an
 * invisible scatter "anchor" series that spans their extent, so the axes cover them. As series are
 * added, the Builder gathers x and y ranges, bar values, label sources and legend colours;
 * finishAxes must run after the last add, because it makes the bottom and left axes from that
 * state, attaches them to each non-pie series and refits category labels whenever the plot area
 * changes.
 */
#include "platform/chart/ChartDrawing.h"

#include "platform/chart/ChartSeries.h"
#include "platform/chart/SeriesOverlay.h"
#include "platform/controls/GraphicsBridge.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QFontMetricsF>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QScatterSeries>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace {

// Used with kUnixEpochDays by dateMsecs to turn a day count into Qt's milliseconds since the
// epoch.
constexpr double kMsecsPerDay = 86400000.0;
constexpr double kUnixEpochDays = 25569.0; // 1970-01-01 counted from 1899-12-30

// Colours that read on a white wall and on the child windows' pattern
// alike: no white, yellow, silver or pale tones.
const QColor kPalette[] = {QColor(31, 119, 180), QColor(255, 127, 14), QColor(44, 160, 44),  QColor(214, 39, 40),
                           QColor(148, 103, 189), QColor(140, 86, 75),  QColor(227, 119, 194), QColor(127, 127, 127),
                           QColor(188, 189, 34),  QColor(23, 190, 207), QColor(0, 0, 128),    QColor(128, 0, 0),
                           QColor(0, 128, 128),   QColor(128, 0, 128),  QColor(0, 128, 0),    QColor(90, 90, 90)};
// The palette's length (16), used as the modulus in pointColor so any index wraps onto a colour.
constexpr int kPaletteSize = int(sizeof(kPalette) / sizeof(kPalette[0]));

// The most labels a category axis shows.
constexpr int kMostAxisLabels = 24;
// Labels measured to find the widest (evenly spread over the points).
constexpr int kLabelsMeasured = 200;

using PointList = std::shared_ptr<const std::vector<TChartPoint>>;

// Starts empty, with min above max, so the first finite value taken sets both bounds.
struct Range {
    double min = std::numeric_limits<double>::max();
    double max = std::numeric_limits<double>::lowest();
    void take(double v)
    {
        // NaN and infinities are skipped, so a series holding only such values leaves the range
        // empty.
        if (!std::isfinite(v))
            return;
        min = std::min(min, v);
        max = std::max(max, v);
    }
    // Merging an empty range adds nothing; otherwise its two bounds are taken like values.
    void take(const Range& r)
    {
        if (!r.empty()) {
            take(r.min);
            take(r.max);
        }
    }
    bool empty() const { return min > max; }
    // A little room around the values, and a span even for one value.
    std::pair<double, double> padded() const
    {
        if (empty())
            return {0, 1};
        const double span = max - min;
        // Example: 10..30 gives span 20 and pad 1, so 9..31. A single value 50 gives pad max(1, 5)
        // = 5, so 45..55. A single 0 gives pad 1, so -1..1.
        const double pad = span > 0 ? span * 0.05 : std::max(1.0, std::abs(min) * 0.1);
        return {min - pad, max + pad};
    }
};

// The points a series shows: a dataset gives it only its page already;
// points added by code are cut to the page here.
PointList pagePoints(TChartSeries& s, const TChartLook& look)
{
    const auto& all = s.Points();
    // The points are copied into a shared list, so the mark and label lambdas can keep them after
    // the builder is gone.
    if (s.DataSource() || look.maxPointsPerPage <= 0)
        return std::make_shared<const std::vector<TChartPoint>>(all);
    // Pages count from 1, and page 0 or below counts as page 1. Example: page 3 with 50 per page
    // starts at point 100 and ends before min(size, 150).
    const std::size_t first = std::size_t(std::max(0, look.page - 1)) * std::size_t(look.maxPointsPerPage);
    // A page past the last point shows nothing.
    if (first >= all.size())
        return std::make_shared<const std::vector<TChartPoint>>();
    const std::size_t last = std::min(all.size(), first + std::size_t(look.maxPointsPerPage));
    return std::make_shared<const std::vector<TChartPoint>>(all.begin() + qsizetype(first),
                                                            all.begin() + qsizetype(last));
}

// Example: day 25570 gives (25570 - 25569) * 86400000 = 86400000 ms, one day after the epoch.
double dateMsecs(double days)
{
    return (days - kUnixEpochDays) * kMsecsPerDay;
}

QString pointLabel(const TChartPoint& p, int index)
{
    // Unlabelled points are named by their 1-based position: index 0 gives "1".
    return p.label.isEmpty() ? QString::number(index + 1) : p.label;
}

// Horizontal bars carry their value in x, so the sum used as the percent total reads x for them
// and y for everything else.
double valueSum(const std::vector<TChartPoint>& points, bool xIsValue)
{
    double sum = 0;
    for (const TChartPoint& p : points)
        sum += xIsValue ? p.x : p.y;
    return sum;
}

// The text of each point's mark in the series' marks style, made only when
// the mark is drawn.
TOverlayMarks marksOf(TChartSeries& s, const PointList& points, bool xIsValue)
{
    TOverlayMarks marks;
    TSeriesMarks* m = s.Marks();
    marks.visible = m->Visible();
    marks.frame = m->FrameVisible();
    marks.transparent = m->Transparent();
    // When marks are hidden, text stays unset; callers test visible before using it.
    if (!marks.visible)
        return marks;
    const TSeriesMarksStyle style = m->Style();
    const bool percent = style == smsPercent || style == smsPercentTotal || style == smsLabelPercent
                         || style == smsLabelPercentTotal;
    // The total is only summed for the percent styles. With a zero total, markText gives an empty
    // percent.
    const double total = percent ? valueSum(*points, xIsValue) : 0;
    // The lambda holds the shared point list, so it stays valid after this returns; the index must
    // lie within that list.
    marks.text = [points, style, total, xIsValue](int i) {
        const TChartPoint& p = (*points)[std::size_t(i)];
        return markText(style, xIsValue ? p.x : p.y, xIsValue ? p.y : p.x, p.label, total);
    };
    return marks;
}

// Round tick values: the range is widened to whole steps of 1, 2, 2.5 or
// 5 times a power of ten, about five of them, and the labels show as many
// decimals as the step needs.
void makeNice(QValueAxis* axis, double lo, double hi)
{
    // Bounds that are not finite fall back to 0..1, and an empty or inverted range is widened to
    // one unit.
    if (!std::isfinite(lo) || !std::isfinite(hi))
        lo = 0, hi = 1;
    if (!(hi > lo))
        hi = lo + 1;
    // Example: 0..37 gives rough 7.4 and power 1; none of 1, 2, 2.5 or 5 covers 7.4, so the step
    // stays 10, the range becomes 0..40 and there are 5 ticks. For 0..1, rough 0.2 gives power 0.1
    // and step 0.2.
    const double rough = (hi - lo) / 5;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    double step = power * 10;
    for (const double f : {1.0, 2.0, 2.5, 5.0})
        if (rough <= f * power * (1 + 1e-9)) {
            step = f * power;
            break;
        }
    // The 1e-9 nudges keep floating-point error from pushing a bound that already sits on a whole
    // step out to the next step.
    const double first = std::floor(lo / step + 1e-9) * step;
    const double last = std::ceil(hi / step - 1e-9) * step;
    // The tick count is the number of whole steps plus one, kept between 2 and 12. The axis ends
    // at the last tick rather than at `last` itself.
    const int ticks = std::clamp(int(std::lround((last - first) / step)) + 1, 2, 12);
    axis->setRange(first, first + step * (ticks - 1));
    axis->setTickCount(ticks);
    // As many decimals as the step needs: 2.5 one, 0.25 two, 500 none.
    int decimals = 0;
    // Example: step 0.2 is not whole at 0 decimals, but 0.2 * 10 = 2 is, so one decimal. The
    // search stops at 8 decimals.
    while (decimals < 8) {
        const double scaled = step * std::pow(10.0, decimals);
        if (std::abs(scaled - std::round(scaled)) <= 1e-6 * std::max(1.0, scaled))
            break;
        ++decimals;
    }
    axis->setLabelFormat(QStringLiteral("%.") + QString::number(decimals) + QStringLiteral("f"));
}

// Every how many labels one is shown so that the shown ones fit side by
// side along `length` pixels (read across the axis when turned).
int labelStep(int count, const std::function<QString(int)>& labelAt, double length, int angle, const QFont& font)
{
    // With no labels, every (absent) label counts as shown.
    if (count <= 0)
        return 1;
    const QFontMetricsF fm(font);
    double widest = 0;
    // Turned labels stand across the axis, so each one takes a line height along it instead of its
    // text width.
    if (angle % 180 != 0) {
        widest = fm.height();
    } else {
        // Up to 200 labels are sampled evenly. With 1000 labels the indices measured are 0, 5, 10
        // and so on.
        const int measured = std::min(count, kLabelsMeasured);
        for (int k = 0; k < measured; ++k) {
            const int i = int(qint64(k) * count / measured);
            widest = std::max(widest, fm.horizontalAdvance(labelAt(i)));
        }
    }
    // Each label gets its width plus 12 px of gap, on a length of at least 40, giving 1 to 24
    // labels. Example: 600 px with widest 38 gives 12; 100 labels then give a step of ceil(100 /
    // 12) = 9.
    const int fits = std::clamp(int(std::max(40.0, length) / (widest + 12)), 1, kMostAxisLabels);
    // Ceiling division, so the labels shown never exceed the number that fit.
    return std::max(1, (count + fits - 1) / fits);
}

// The labels of a category axis: one every `step` points, the step chosen
// so that the labels shown fit the axis's length. They stand at the points'
// positions (0, 1, ...) and are made unique, since the axis keys them by
// text. The length is the plot area's, known only once the chart is laid
// out, so the labels are chosen again whenever the plot area changes.
struct CategoryLabels {
    QCategoryAxis* axis = nullptr;
    int count = 0;
    std::function<QString(int)> labelAt;
    std::function<double(int)> positionAt;
    bool alongHeight = false; // the axis runs up the plot's left side
    int angle = 0;            // of the labels against the axis's direction
    // Starts at 0, which labelStep never returns, so the first fit always lays labels out.
    int step = 0;
    // The step before the current one and the length it was chosen at; fit uses them to damp
    // flapping between two steps.
    int previousStep = 0;
    double lengthAtStep = 0;

    void fit(const QRectF& plot)
    {
        // An axis up the left side is measured by the plot's height, a bottom one by its width.
        const double length = alongHeight ? plot.height() : plot.width();
        const int wanted = labelStep(count, labelAt, length, angle, axis->labelsFont());
        if (wanted == step)
            return;
        // New labels lay the chart out again: going back to the step before
        // when the length hardly moved would be labels and layout chasing
        // each other.
        if (wanted == previousStep && std::abs(length - lengthAtStep) < 8)
            return;
        previousStep = step;
        step = wanted;
        lengthAtStep = length;
        // All current categories are removed before the new step's labels are appended.
        for (const QString& label : axis->categoriesLabels())
            axis->remove(label);
        QSet<QString> used;
        for (int i = 0; i < count; i += step) {
            QString text = labelAt(i);
            // Repeated texts get trailing blanks: "A", "A", "A" become "A", "A " and "A  ", since
            // the axis keys categories by text.
            while (used.contains(text))
                text += QLatin1Char(' ');
            used.insert(text);
            axis->append(text, positionAt(i));
        }
    }
};

QCategoryAxis* categoryAxis(double lo, double hi)
{
    auto* axis = new QCategoryAxis;
    // Labels stand at their values, not centred between boundaries, so each one sits under its
    // point or bar.
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axis->setRange(lo, hi);
    return axis;
}

void applyAxisLook(QAbstractAxis* axis, const TChartAxis* look)
{
    // A missing axis or a missing look leaves the axis as it is.
    if (!axis || !look)
        return;
    axis->setTitleText(look->title().Caption());
    axis->setTitleFont(qFontOf(look->title().font()));
    axis->setTitleBrush(toQColor(look->title().font().Color()));
    // The look's label angle is handed to Qt negated.
    axis->setLabelsAngle(-look->LabelsAngle());
    axis->setVisible(look->Visible());
}

class Builder {
public:
    // At least one bar series is assumed, so the share each bar series gets in addBars never
    // divides by zero.
    Builder(const TChartLook& look, QChart* chart, int barSeries)
        : m_look(look), m_chart(chart), m_barSeriesCount(std::max(1, barSeries))
    {
    }

    void add(TChartSeries& s, int index)
    {
        PointList points = pagePoints(s, m_look);
        // The order matters: THorizBarSeries is tested before TCustomBarSeries, so a series
        // matching both is drawn horizontally. A series matching none of the tests goes to addXY.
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
        // The expected plot size is the chart size (at least 100) minus fixed margins. It is used
        // only for the first label fit, before the chart is laid out.
        const double width = std::max(100, m_look.size.width()) - 110.0;
        const double height = std::max(100, m_look.size.height()) - 90.0;
        // Category labels are chosen once the axes have their fonts, and
        // again whenever the plot area changes.
        std::vector<std::shared_ptr<CategoryLabels>> labels;
        // Once any bar series is added, its categories and a value axis make up the axes, whatever
        // XY series are also present.
        if (m_barCategories) {
            // The categories at 0, 1, ...; the values from 0 (or below).
            const PointList cats = m_barCategories;
            const int n = int(cats->size());
            // The range runs half a unit beyond the first and last category, so each bar sits
            // centred on its index: 3 points give -0.5..2.5.
            QCategoryAxis* categories = categoryAxis(-0.5, std::max(0, n - 1) + 0.5);
            categories->setGridLineVisible(false);
            const bool horizontal = m_horizontalBars;
            const TChartAxis* catLook = horizontal ? m_look.leftAxis : m_look.bottomAxis;
            const int angle = catLook ? catLook->LabelsAngle() : 0;
            labels.push_back(std::make_shared<CategoryLabels>(CategoryLabels{
                categories, n, [cats](int i) { return pointLabel((*cats)[std::size_t(i)], i); },
                [](int i) { return double(i); }, horizontal, horizontal ? 90 - angle : angle}));
            auto* values = new QValueAxis;
            const auto [lo, hi] = barRange();
            makeNice(values, lo, hi);
            bottom = horizontal ? static_cast<QAbstractAxis*>(values) : categories;
            left = horizontal ? static_cast<QAbstractAxis*>(categories) : values;
        } else if (!m_xy.empty()) {
            const auto [xlo, xhi] = m_x.padded();
            // Date x values were already turned into milliseconds by addXY or addGantt, so the
            // padded range converts directly.
            if (m_dateX) {
                auto* dates = new QDateTimeAxis;
                dates->setRange(QDateTime::fromMSecsSinceEpoch(qint64(xlo)), QDateTime::fromMSecsSinceEpoch(qint64(xhi)));
                dates->setFormat(QStringLiteral("yyyy-MM-dd"));
                bottom = dates;
            } else if (m_xLabels && !m_xLabels->empty()) {
                const PointList pts = m_xLabels;
                const int n = int(pts->size());
                QCategoryAxis* categories = categoryAxis(xlo, xhi);
                const int angle = m_look.bottomAxis ? m_look.bottomAxis->LabelsAngle() : 0;
                labels.push_back(std::make_shared<CategoryLabels>(CategoryLabels{
                    categories, n, [pts](int i) { return (*pts)[std::size_t(i)].label; },
                    [pts](int i) { return (*pts)[std::size_t(i)].x; }, false, angle}));
                bottom = categories;
            } else {
                auto* values = new QValueAxis;
                makeNice(values, xlo, xhi);
                bottom = values;
            }
            const auto [ylo, yhi] = m_y.padded();
            if (!m_yLabels.empty()) {
                // The Gantt's rows: a label at each row's position.
                QCategoryAxis* rows = categoryAxis(ylo, yhi);
                // The Gantt row labels are moved into a shared list for the lambdas, which leaves
                // m_yLabels empty afterwards.
                const auto names = std::make_shared<std::vector<std::pair<double, QString>>>(std::move(m_yLabels));
                const int angle = m_look.leftAxis ? m_look.leftAxis->LabelsAngle() : 0;
                labels.push_back(std::make_shared<CategoryLabels>(CategoryLabels{
                    rows, int(names->size()), [names](int i) { return (*names)[std::size_t(i)].second; },
                    [names](int i) { return (*names)[std::size_t(i)].first; }, true, 90 - angle}));
                left = rows;
            } else {
                auto* values = new QValueAxis;
                makeNice(values, ylo, yhi);
                left = values;
            }
        }
        // With no axes from bars or XY data, a chart of pies alone gets no axes; anything else
        // gets 0..1 value axes.
        if (!bottom && !left) {
            if (m_onlyPies)
                return;
            // An empty chart still shows its frame and titles.
            auto* x = new QValueAxis;
            auto* y = new QValueAxis;
            makeNice(x, 0, 1);
            makeNice(y, 0, 1);
            bottom = x;
            left = y;
        }
        m_chart->addAxis(bottom, Qt::AlignBottom);
        m_chart->addAxis(left, Qt::AlignLeft);
        applyAxisLook(bottom, m_look.bottomAxis);
        applyAxisLook(left, m_look.leftAxis);
        // First as the chart's size lets expect, then as laid out.
        const QRectF expected(0, 0, width, height);
        // Each label set is fitted once to the expected size. The connection then refits it as the
        // plot area changes; the lambda owns the labels, and the connection ends with the axis.
        for (const auto& l : labels) {
            l->fit(expected);
            QObject::connect(m_chart, &QChart::plotAreaChanged, l->axis, [l](const QRectF& plot) { l->fit(plot); });
        }
        // Every non-pie series gets both axes, anchors included; their extents are what make
        // overlays fall inside the axis ranges.
        for (QAbstractSeries* s : m_chart->series()) {
            if (s->type() == QAbstractSeries::SeriesTypePie)
                continue;
            s->attachAxis(bottom);
            s->attachAxis(left);
        }
        // Anchors carry a series' name only where the legend shows it.
        for (QAbstractSeries* a : m_hiddenAnchors)
            for (QLegendMarker* marker : m_chart->legend()->markers(a))
                marker->setVisible(false);
        // Anchors are transparent, so their legend markers are given the series' colour, with a
        // darker border.
        for (const auto& [a, color] : m_legendColors)
            for (QLegendMarker* marker : m_chart->legend()->markers(a)) {
                marker->setBrush(color);
                marker->setPen(QPen(color.darker(150)));
            }
    }

private:
    // Vertical bars share the value axis with the XY series' y range. The range always includes 0,
    // and an empty range gives 0..1.
    std::pair<double, double> barRange() const
    {
        Range r = m_bars;
        if (!m_horizontalBars)
            r.take(m_y);
        double lo = std::min(0.0, r.empty() ? 0.0 : r.min);
        double hi = std::max(0.0, r.empty() ? 1.0 : r.max);
        if (hi == lo)
            hi = lo + 1;
        // Room for the marks beyond the longest bars.
        const double room = (hi - lo) * 0.08;
        return {lo < 0 ? lo - room : lo, hi > 0 ? hi + room : hi};
    }

    // An invisible scatter series that spans the extent of our own items.
    QScatterSeries* anchor(const QString& name, double x1, double y1, double x2, double y2, bool inLegend)
    {
        // Two transparent points at opposite corners of the extent. Adding the anchor to m_xy lets
        // finishAxes build axes for overlay-only charts.
        auto* a = new QScatterSeries;
        a->setName(name);
        a->setMarkerSize(0.1);
        a->setColor(Qt::transparent);
        a->setBorderColor(Qt::transparent);
        a->append(x1, y1);
        a->append(x2, y2);
        m_chart->addSeries(a);
        m_xy.push_back(a);
        if (!inLegend)
            m_hiddenAnchors.push_back(a);
        return a;
    }

    void addXY(TChartSeries& s, const PointList& points, int index)
    {
        m_onlyPies = false;
        QXYSeries* line = nullptr;
        QAbstractSeries* shown = nullptr;
        const QColor color = pointColor(s, -1, index);
        auto* custom = dynamic_cast<TCustomSeries*>(&s);
        // Point series become scatter markers twice the pointer's horizontal size (at least 2),
        // circles for psCircle and squares otherwise.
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
        // Date x values are stored as epoch milliseconds. A single date series makes the bottom
        // axis a date axis for the whole chart.
        const bool dates = s.XValues()->DateTime();
        m_dateX = m_dateX || dates;
        Range xr, yr;
        QList<QPointF> xy;
        xy.reserve(qsizetype(points->size()));
        for (const TChartPoint& p : *points) {
            const double x = dates ? dateMsecs(p.x) : p.x;
            xy.append(QPointF(x, p.y));
            xr.take(x);
            yr.take(p.y);
        }
        line->replace(xy);
        m_x.take(xr);
        m_y.take(yr);
        // The first non-date series with any labelled point supplies the bottom axis labels,
        // placed at that series' x values.
        if (!dates && !m_xLabels)
            for (const TChartPoint& p : *points)
                if (!p.label.isEmpty()) {
                    m_xLabels = points;
                    break;
                }
        // The area uses the line as its upper edge. Small-dot and dot pen styles draw a dotted
        // border, and with DrawArea off the fill is fully transparent.
        if (auto* area = dynamic_cast<TAreaSeries*>(&s)) {
            auto* filled = new QAreaSeries(static_cast<QLineSeries*>(line));
            // The area does not own its line, and the line is not on the chart.
            line->setParent(filled);
            QPen border(toQColor(area->AreaLinesPen()->Color()), 1,
                        area->AreaLinesPen()->Style() == cpsSmallDots || area->AreaLinesPen()->Style() == cpsDot
                            ? Qt::DotLine
                            : Qt::SolidLine);
            filled->setPen(border);
            QColor fill = color;
            if (!area->DrawArea())
                fill.setAlpha(0);
            filled->setBrush(fill);
            shown = filled;
        }
        shown->setName(s.Title());
        m_chart->addSeries(shown);
        m_xy.push_back(shown);

        // The marks, in the series' style, drawn over the points.
        TOverlayMarks marks = marksOf(s, points, false);
        // Marks are drawn only when visible and when at least one x value is finite. Their anchor
        // stays out of the legend, because the series itself is listed there.
        if (marks.visible && !xr.empty()) {
            std::vector<TOverlayShape> shapes;
            shapes.reserve(points->size());
            for (const TChartPoint& p : *points)
                shapes.push_back({dates ? dateMsecs(p.x) : p.x, p.y, 0, color.rgba()});
            QScatterSeries* a = anchor(s.Title(), xr.min, yr.min, xr.max, yr.max, false);
            new TSeriesOverlay(m_chart, a, TSeriesOverlay::Marks, std::move(shapes), 0, std::move(marks));
        }
    }

    // Bars are our own item: each bar in its own colour, drawn in one pass,
    // at the category of its point (so points with equal labels keep their
    // own bars). Several bar series stand side by side in each category.
    void addBars(TCustomBarSeries& s, const PointList& points, int index, bool horizontal)
    {
        m_onlyPies = false;
        // The first bar series fixes the categories and whether bars run horizontally; later bar
        // series are laid onto those categories.
        if (!m_barCategories) {
            m_barCategories = points;
            m_horizontalBars = horizontal;
        }
        const int slot = m_barSlot++;
        // Share of a category the bars fill: 0.7 flat, or in 3D 0.5 + 0.4 * percent / 100 with the
        // percent capped at 100, so 50% gives 0.7 and 100% gives 0.9.
        const double width = m_look.view3D ? 0.5 + 0.4 * std::min(100, m_look.chart3DPercent) / 100.0 : 0.7;
        const double each = width / m_barSeriesCount;
        // Example: two bar series at width 0.7 get 0.35 each, placed at offsets -0.175 and +0.175
        // from the category's centre.
        const double offset = -width / 2 + each * (slot + 0.5);
        // Points beyond the first series' categories are not drawn.
        const int n = int(std::min(points->size(), m_barCategories->size()));
        const bool perPoint = s.ColorEachPoint();
        const QRgb seriesColor = pointColor(s, -1, index).rgba();
        std::vector<TOverlayShape> shapes;
        shapes.reserve(std::size_t(n));
        Range values;
        for (int i = 0; i < n; ++i) {
            const TChartPoint& p = (*points)[std::size_t(i)];
            const double v = horizontal ? p.x : p.y;
            values.take(v);
            // A point takes its own colour when the series colours each point or the point has a
            // colour set; otherwise it takes the series colour.
            const QRgb c = perPoint || p.color != clNone ? pointColor(s, i, index).rgba() : seriesColor;
            // Values that are not finite are drawn as 0 but are left out of the value range.
            shapes.push_back({i + offset, std::isfinite(v) ? v : 0.0, 0, c});
        }
        m_bars.take(values);
        const double lo = std::min(0.0, values.empty() ? 0.0 : values.min);
        // The anchor always reaches 0, and its top sits at least a hair above its bottom, so it
        // never collapses to a line.
        const double hi = std::max(values.empty() ? 1.0 : values.max, lo + 1e-9);
        const double last = std::max(0, int(m_barCategories->size()) - 1) + 0.5;
        QScatterSeries* a = horizontal ? anchor(s.Title(), lo, -0.5, hi, last, true)
                                       : anchor(s.Title(), -0.5, lo, last, hi, true);
        m_legendColors.emplace_back(a, QColor::fromRgba(seriesColor));
        new TSeriesOverlay(m_chart, a, horizontal ? TSeriesOverlay::HorizBars : TSeriesOverlay::Bars,
                           std::move(shapes), each, marksOf(s, points, horizontal), m_look.view3D,
                           s.BarStyle() == bsRectGradient);
    }

    void addPie(TPieSeries& s, const PointList& pointList, int index)
    {
        const std::vector<TChartPoint>& points = *pointList;
        auto* pie = new QPieSeries;
        pie->setName(s.Title());
        // The total of y values drives both the percent cut-off and the percent shown in labels.
        const double total = valueSum(points, false);
        const TPieOtherSlice* other = s.OtherSlice();
        double gathered = 0;
        for (int i = 0; i < int(points.size()); ++i) {
            const TChartPoint& p = points[std::size_t(i)];
            // Example: total 200 with a 5% cut-off sends a value of 6 (3%) into the gathered
            // slice. Under poBelowValue the raw value is compared instead.
            const bool small = (other->Style() == poBelowPercent && total != 0 && p.y / total * 100 < other->Value())
                               || (other->Style() == poBelowValue && p.y < other->Value());
            if (small) {
                gathered += p.y;
                continue;
            }
            auto* slice = pie->append(markText(s.Marks()->Style(), p.y, p.x, pointLabel(p, i), total), p.y);
            slice->setColor(pointColor(s, i, index));
        }
        // The gathered values form one slice, added last and labelled with the other slice's text,
        // but only when they sum to something other than zero.
        if (gathered != 0)
            pie->append(markText(s.Marks()->Style(), gathered, 0, other->Text(), total), gathered);
        pie->setLabelsVisible(s.Marks()->Visible());
        // A circled pie is drawn smaller (0.6 of the plot instead of 0.7).
        pie->setPieSize(s.Circled() ? 0.6 : 0.7);
        m_chart->addSeries(pie);
    }

    void addGantt(TGanttSeries& s, const PointList& points, int index)
    {
        m_onlyPies = false;
        m_dateX = m_dateX || s.StartValues()->DateTime();
        std::vector<TOverlayShape> shapes;
        shapes.reserve(points->size());
        Range xr, yr;
        for (int i = 0; i < int(points->size()); ++i) {
            const TChartPoint& p = (*points)[std::size_t(i)];
            TOverlayShape shape;
            // A Gantt bar runs from x (start) to z (end), each converted to milliseconds when its
            // value list holds dates, on the row at y.
            shape.x1 = s.StartValues()->DateTime() ? dateMsecs(p.x) : p.x;
            shape.x2 = s.EndValues()->DateTime() ? dateMsecs(p.z) : p.z;
            shape.y = p.y;
            shape.color = pointColor(s, s.ColorEachPoint() ? i : -1, index).rgba();
            xr.take(shape.x1);
            xr.take(shape.x2);
            yr.take(p.y);
            // At most 200 row labels are kept for the left axis.
            if (!p.label.isEmpty() && m_yLabels.size() < 200)
                m_yLabels.emplace_back(p.y, p.label);
            shapes.push_back(shape);
        }
        // When no start or end is finite, nothing is drawn and no anchor is added.
        if (xr.empty())
            return;
        m_x.take(xr);
        m_y.take(yr);
        QScatterSeries* a = anchor(s.Title(), xr.min, yr.min, xr.max, yr.max, true);
        m_legendColors.emplace_back(a, pointColor(s, -1, index));
        // The bar thickness is the pointer's vertical size, at least 2.
        new TSeriesOverlay(m_chart, a, TSeriesOverlay::Gantt, std::move(shapes), std::max(2, s.Pointer()->VertSize()),
                           marksOf(s, points, false));
    }

    void addBubble(TBubbleSeries& s, const PointList& points, int index)
    {
        m_onlyPies = false;
        std::vector<TOverlayShape> shapes;
        shapes.reserve(points->size());
        Range xr, yr;
        for (int i = 0; i < int(points->size()); ++i) {
            const TChartPoint& p = (*points)[std::size_t(i)];
            // The shape's third value holds the magnitude of z, so a negative z draws like a
            // positive one.
            const TOverlayShape shape{p.x, p.y, std::abs(p.z), pointColor(s, s.ColorEachPoint() ? i : -1, index).rgba()};
            xr.take(p.x);
            // The y range is widened by the shape's x2 both below and above each point, so the
            // anchor covers more than the centres.
            yr.take(p.y - shape.x2);
            yr.take(p.y + shape.x2);
            shapes.push_back(shape);
        }
        if (xr.empty())
            return;
        m_x.take(xr);
        m_y.take(yr);
        QScatterSeries* a = anchor(s.Title(), xr.min, yr.min, xr.max, yr.max, true);
        m_legendColors.emplace_back(a, pointColor(s, -1, index));
        new TSeriesOverlay(m_chart, a, TSeriesOverlay::Bubble, std::move(shapes), 0, marksOf(s, points, false));
    }

    const TChartLook& m_look;
    QChart* m_chart;
    int m_barSeriesCount;
    int m_barSlot = 0;
    std::vector<QAbstractSeries*> m_xy;
    std::vector<QAbstractSeries*> m_hiddenAnchors;
    std::vector<std::pair<QAbstractSeries*, QColor>> m_legendColors;
    Range m_x, m_y, m_bars;
    bool m_dateX = false;
    bool m_horizontalBars = false;
    bool m_onlyPies = true;
    // The points whose labels the category axis shows.
    PointList m_barCategories;
    PointList m_xLabels;
    std::vector<std::pair<double, QString>> m_yLabels;
};

void applyBackground(QChart* chart, const TChartLook& look)
{
    // With no image the background is the plain colour. A tiled image becomes a texture brush; any
    // other mode scales the image to a fixed 800 by 600.
    if (look.backImage.isNull()) {
        chart->setBackgroundBrush(look.color);
    } else if (look.backImageMode == pbmTile) {
        chart->setBackgroundBrush(QBrush(look.backImage)); // a texture brush tiles
    } else {
        chart->setBackgroundBrush(QBrush(look.backImage.scaled(800, 600)));
    }
    // The plot wall shows only when walls are on and a back wall exists and is not transparent.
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
    // Values print with up to 10 significant digits. Percents are whole numbers, and are empty
    // when the total is 0: 30 of 120 gives "25%".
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
        // Only these two styles fall back to the number when the label is empty; the combined
        // styles keep the empty label before the blank.
        return label.isEmpty() ? number : label;
    case smsLabelPercent:
    case smsLabelPercentTotal:
        return label + QLatin1Char(' ') + percent;
    case smsLabelValue:
        return label + QLatin1Char(' ') + number;
    case smsXValue:
        return QString::number(x, 'g', 10);
    }
    // Any style not listed above shows the plain number.
    return number;
}

QColor pointColor(const TChartSeries& series, int pointIndex, int seriesIndex)
{
    // Colour order: the point's own colour, then the palette by point index when each point is
    // coloured, then the series colour, and last the palette by series index. Example: point 17
    // with ColorEachPoint and no colour of its own gets kPalette[1].
    if (pointIndex >= 0) {
        const TChartPoint& p = series.Points().size() > std::size_t(pointIndex) ? series.Points()[std::size_t(pointIndex)]
                                                                               : TChartPoint{};
        if (p.color != clNone)
            return toQColor(p.color);
        if (series.ColorEachPoint())
            return kPalette[pointIndex % kPaletteSize];
    }
    const TColor c = series.SeriesColor();
    // A series colour that is unset or negative falls back to the palette.
    if (c == clNone || c < 0)
        return kPalette[seriesIndex % kPaletteSize];
    return toQColor(c);
}

QChart* buildQChart(const TChartLook& look, const std::vector<TChartSeries*>& series)
{
    auto* chart = new QChart;
    // Animation is off, so the chart draws in its final state at once.
    chart->setAnimationOptions(QChart::NoAnimation);
    if (look.title && look.title->Visible() && !look.title->Caption().isEmpty()) {
        chart->setTitle(look.title->Caption());
        chart->setTitleFont(qFontOf(look.title->font()));
        chart->setTitleBrush(toQColor(look.title->font().Color()));
    }
    chart->legend()->setVisible(look.legendVisible);
    applyBackground(chart, look);
    // Only active series matching TCustomBarSeries are counted, which sets how many slots each bar
    // category is split into.
    int bars = 0;
    for (TChartSeries* s : series)
        if (s->Active() && dynamic_cast<TCustomBarSeries*>(s))
            ++bars;
    Builder builder(look, chart, bars);
    // The index passed is the series' place in the full list, inactive ones included, so palette
    // colours follow list positions.
    for (int i = 0; i < int(series.size()); ++i)
        if (series[std::size_t(i)]->Active())
            builder.add(*series[std::size_t(i)], i);
    // Axes are made only after every series is added, since they depend on the ranges and labels
    // all of them gathered.
    builder.finishAxes();
    return chart;
}
