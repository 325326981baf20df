/*
 * Drives a chart control whose series are kept in m_series and drawn through Qt Charts. Setters,
 * watched part changes, colour changes and data reloads all go through scheduleRebuild, which
 * merges them into a single rebuild on the next event-loop turn. rebuild packs the chart's
 * settings into a TChartLook and passes it, with the series list, to buildQChart; the previous
 * QChart is then replaced and deleted. Paging stores MaxPointsPerPage and Page, and changing
 * either makes each active data-bound series read its page again before the redraw. Draw and
 * ToImage first run any pending rebuild, so their output follows the latest settings.
 */
#include "platform/chart/DBChart.h"

#include "platform/chart/ChartDrawing.h"
#include "platform/chart/ChartSeries.h"
#include "platform/classlib/Exceptions.h"
#include "platform/controls/ControlProps.h"

#include <QChart>
#include <QGraphicsLayout>
#include <QPainter>
#include <QTimer>
#include <algorithm>

// The streamed properties and their defaults; these agree with the header's member initialisers
// and with the colour the constructor sets.
QV_DEFINE_CLASS(TDBChart, TWinControl, [](TClassBuilder<TDBChart>& b) {
    props::Align(b);
    b.boolean(QStringLiteral("AnimatedZoom"), &TDBChart::AnimatedZoom, &TDBChart::SetAnimatedZoom, false);
    b.integer(QStringLiteral("AnimatedZoomSteps"), &TDBChart::AnimatedZoomSteps, &TDBChart::SetAnimatedZoomSteps, 8);
    b.enumeration<TBackImageMode>(QStringLiteral("BackImageMode"), kBackImageModeInfo, &TDBChart::BackImageMode,
                                  &TDBChart::SetBackImageMode, pbmStretch);
    b.object<TChartWall>(QStringLiteral("BackWall"), &TDBChart::BackWall);
    b.enumeration<TBevelCut>(QStringLiteral("BevelOuter"), kBevelCutInfo, &TDBChart::BevelOuter,
                             &TDBChart::SetBevelOuter, bvRaised);
    b.object<TChartAxis>(QStringLiteral("BottomAxis"), &TDBChart::BottomAxis);
    b.integer(QStringLiteral("Chart3DPercent"), &TDBChart::Chart3DPercent, &TDBChart::SetChart3DPercent, 15);
    b.object<TChartAxis>(QStringLiteral("LeftAxis"), &TDBChart::LeftAxis);
    b.object<TChartLegend>(QStringLiteral("Legend"), &TDBChart::Legend);
    b.integer(QStringLiteral("MaxPointsPerPage"), &TDBChart::MaxPointsPerPage, &TDBChart::SetMaxPointsPerPage, 0);
    b.boolean(QStringLiteral("ScaleLastPage"), &TDBChart::ScaleLastPage, &TDBChart::SetScaleLastPage, true);
    b.object<TChartTitle>(QStringLiteral("Title"), &TDBChart::Title);
    b.boolean(QStringLiteral("View3D"), &TDBChart::View3D, &TDBChart::SetView3D, true);
    b.object<TView3DOptions>(QStringLiteral("View3DOptions"), &TDBChart::View3DOptions);
    b.boolean(QStringLiteral("View3DWalls"), &TDBChart::View3DWalls, &TDBChart::SetView3DWalls, true);
    props::Color(b, clBtnFace);
    props::ParentColor(b, false);
    props::Visible(b);
    props::PopupMenu(b);
    props::OnClick(b);
    props::OnDblClick(b);
    props::MouseEvents(b);
    props::OnResize(b);
})

void registerChartClasses()
{
    TClassRegistry::registerClass<TDBChart>();
    // The series classes are registered along with the chart.
    registerChartSeriesClasses();
}

TDBChart::TDBChart(TComponent* owner) : TQtControl<TChartViewBase, TWinControl>(owner)
{
    setRenderHint(QPainter::Antialiasing, true);
    setFrameShape(QFrame::NoFrame);
    SetBounds(0, 0, 400, 250);
    // Without a picture the chart shows its colour, the button face (grey).
    SetParentColor(false);
    SetColor(clBtnFace);
    m_title.Font()->SetColor(clBlue);
    // No title until one is given: the class name means nothing to a user.
    for (TChartPart* part : std::initializer_list<TChartPart*>{&m_title, &m_legend, &m_bottomAxis, &m_leftAxis,
                                                               &m_view3DOptions, &m_backWall})
        watch(*part);
    // Defers the first drawing to the event loop, so properties set or streamed right after
    // construction are already in it.
    scheduleRebuild();
}

TDBChart::~TDBChart()
{
    // Set first, so removeSeries (reached through SetParentChart(nullptr)) and scheduleRebuild do
    // nothing while the chart is torn down.
    m_freeing = true;
    // The series outlive the chart only when another owner holds them.
    for (TChartSeries* s : std::vector<TChartSeries*>(m_series))
        s->SetParentChart(nullptr);
}

void TDBChart::watch(TChartPart& part)
{
    // Plain assignment, so it replaces any handler the part had before.
    part.OnChange = [this] { scheduleRebuild(); };
}

TChartSeries* TDBChart::Series(int index) const
{
    // Both -1 and SeriesCount() are rejected with EListError.
    if (index < 0 || index >= SeriesCount())
        throw EListError(QStringLiteral("Series index out of bounds (%1)").arg(index));
    return m_series[std::size_t(index)];
}

int TDBChart::SeriesIndexOf(const TChartSeries* series) const
{
    const auto it = std::find(m_series.begin(), m_series.end(), series);
    // Linear search; -1 when the series is not in the list.
    return it == m_series.end() ? -1 : int(it - m_series.begin());
}

void TDBChart::addSeries(TChartSeries* series)
{
    // A series added twice is kept once, so it appears at most once in the list.
    if (SeriesIndexOf(series) < 0)
        m_series.push_back(series);
    scheduleRebuild();
}

void TDBChart::removeSeries(TChartSeries* series)
{
    // Removes every occurrence of the series. For a series not in the list only the redraw
    // happens.
    m_series.erase(std::remove(m_series.begin(), m_series.end(), series), m_series.end());
    // No redraw while the destructor is running.
    if (!m_freeing)
        scheduleRebuild();
}

void TDBChart::FreeAllSeries()
{
    // The copy keeps the loop valid if a series' destructor removes itself from m_series; clear
    // then drops whatever is left.
    for (TChartSeries* s : std::vector<TChartSeries*>(m_series))
        delete s;
    m_series.clear();
    scheduleRebuild();
}

void TDBChart::seriesChanged()
{
    scheduleRebuild();
}

void TDBChart::RefreshData()
{
    // Reads the current page of every active data-bound series, then redraws.
    reloadPages();
}

// --- appearance

void TDBChart::SetView3D(bool on)
{
    m_view3D = on;
    scheduleRebuild();
}

void TDBChart::SetView3DWalls(bool on)
{
    m_view3DWalls = on;
    scheduleRebuild();
}

void TDBChart::SetChart3DPercent(int percent)
{
    // Kept in 1..100: for example 0 becomes 1 and 250 becomes 100.
    m_chart3DPercent = std::clamp(percent, 1, 100);
    scheduleRebuild();
}

void TDBChart::SetAnimatedZoom(bool on)
{
    m_animatedZoom = on;
    // Rubber-band zoom is on only while AnimatedZoom is; the step count is stored here but not
    // used.
    setRubberBand(on ? QChartView::RectangleRubberBand : QChartView::NoRubberBand);
}

void TDBChart::SetAnimatedZoomSteps(int steps)
{
    m_animatedZoomSteps = std::max(1, steps);
}

void TDBChart::SetBackImageMode(TBackImageMode mode)
{
    m_backImageMode = mode;
    scheduleRebuild();
}

void TDBChart::SetBevelOuter(TBevelCut cut)
{
    m_bevelOuter = cut;
    // bvNone gives no frame, bvLowered a sunken panel, and any other cut a raised panel.
    setFrameShape(cut == bvNone ? QFrame::NoFrame : QFrame::Panel);
    setFrameShadow(cut == bvLowered ? QFrame::Sunken : QFrame::Raised);
}

void TDBChart::colorChanged()
{
    // The base class handles the colour first; the redraw then takes it through look.color.
    TWinControl::colorChanged();
    scheduleRebuild();
}

void TDBChart::SetBackImage(const QImage& image)
{
    m_backImage = image;
    scheduleRebuild();
}

// --- paging

void TDBChart::SetMaxPointsPerPage(int points)
{
    // A negative count is treated as 0, which means no paging; the page goes back to 1 either way.
    m_maxPointsPerPage = std::max(0, points);
    m_page = 1;
    // While streaming, nothing is read; Loaded later only schedules a rebuild.
    if (!isLoading())
        reloadPages();
}

void TDBChart::SetPage(int page)
{
    // Only a page beyond the first needs the page count.
    page = page <= 1 ? 1 : std::clamp(page, 1, std::max(1, NumPages()));
    // Asking for the current page again reads nothing.
    if (page == m_page)
        return;
    m_page = page;
    reloadPages();
}

int TDBChart::NumPages()
{
    if (m_maxPointsPerPage <= 0)
        return 1;
    qint64 most = 0;
    for (TChartSeries* s : m_series)
        if (s->Active())
            most = std::max(most, s->DataSource() ? s->SourceCount() : qint64(s->Count()));
    // Ceiling division with at least one page: 250 rows at 100 per page give (250+99)/100 = 3, and
    // no rows give 1.
    return int(std::max<qint64>(1, (most + m_maxPointsPerPage - 1) / m_maxPointsPerPage));
}

bool TDBChart::PageCountKnown() const
{
    if (m_maxPointsPerPage <= 0)
        return true;
    for (TChartSeries* s : m_series)
        if (s->Active() && s->DataSource() && !s->SourceCountKnown())
            return false;
    return true;
}

void TDBChart::SetScaleLastPage(bool on)
{
    m_scaleLastPage = on;
    scheduleRebuild();
}

// Each series reads its page; a series whose dataset cannot be read is
// left empty.
void TDBChart::reloadPages()
{
    for (TChartSeries* s : m_series) {
        if (!s->Active() || !s->DataSource())
            continue;
        try {
            // Failures are swallowed here: CheckDataSource leaves that series empty and the other
            // series still read.
            s->CheckDataSource();
        } catch (const Exception&) {
        }
    }
    // One redraw after all series have read.
    scheduleRebuild();
}

// --- drawing

void TDBChart::scheduleRebuild()
{
    // If a rebuild is already queued no second timer is started, and none is started while the
    // chart is being freed.
    if (m_rebuildPending || m_freeing)
        return;
    m_rebuildPending = true;
    // With this chart as the timer's context, Qt drops the call if the chart is destroyed first.
    QTimer::singleShot(0, this, [this] {
        // rebuildNow may already have rebuilt and cleared the flag; in that case the queued call
        // does nothing.
        if (m_rebuildPending)
            rebuild();
    });
}

void TDBChart::rebuildNow()
{
    // Rebuilds when one is pending, when no chart exists yet, or when the drawing's emptiness
    // disagrees with m_series (series present but nothing drawn, or the reverse).
    if (m_rebuildPending || !chart() || chart()->series().isEmpty() != m_series.empty())
        rebuild();
}

void TDBChart::rebuild()
{
    // Cleared first, so the queued timer call skips.
    m_rebuildPending = false;
    TChartLook look;
    look.title = &m_title;
    look.legendVisible = m_legend.Visible();
    look.bottomAxis = &m_bottomAxis;
    look.leftAxis = &m_leftAxis;
    look.view3D = m_view3D;
    look.chart3DPercent = m_chart3DPercent;
    look.walls = m_view3DWalls;
    look.backWall = &m_backWall;
    look.backImage = m_backImage;
    look.backImageMode = m_backImageMode;
    look.maxPointsPerPage = m_maxPointsPerPage;
    look.page = m_page;
    look.scaleLastPage = m_scaleLastPage;
    look.color = toQColor(Color());
    // Kept at least 1x1 even when the control has no width or height.
    look.size = QSize(std::max(1, Width()), std::max(1, Height()));
    QChart* drawn = buildQChart(look, m_series);
    QChart* old = chart();
    setChart(drawn);
    // The old QChart is deleted unless buildQChart returned the same object.
    if (old != drawn)
        delete old;
}

QImage TDBChart::ToImage(QSize size)
{
    // An empty size means the control's own size.
    if (size.isEmpty())
        size = QSize(std::max(1, Width()), std::max(1, Height()));
    QImage image(size, QImage::Format_RGB32);
    // White shows wherever the chart draws nothing.
    image.fill(Qt::white);
    QPainter painter(&image);
    Draw(painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

// The chart laid out at the target's size and drawn there; the control
// keeps its own size.
void TDBChart::Draw(QPainter& painter, const QRectF& target)
{
    rebuildNow();
    QChart* c = chart();
    const QSizeF shown = c->size();
    if (shown != target.size()) {
        c->resize(target.size());
        // Activating the layout recomputes the plot area at the new size before rendering.
        if (QGraphicsLayout* layout = c->layout())
            layout->activate();
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Renders the scene's rectangle from the origin at the target's size into the target.
    scene()->render(&painter, target, QRectF(QPointF(0, 0), target.size()));
    // A chart on screen gets its size back; a hidden one keeps the size
    // drawn at (the view sizes it when it is shown).
    if (isVisible() && shown != target.size())
        c->resize(shown);
}

void TDBChart::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root)
{
    TWinControl::GetChildren(proc, root);
    for (TChartSeries* s : m_series)
        if (s->Owner() == root)
            proc(s);
}

void TDBChart::Loaded()
{
    TWinControl::Loaded();
    // The drawing is rebuilt after the streamed properties are in place.
    scheduleRebuild();
}
