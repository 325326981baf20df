/*
 * Implements the chart series: their stored properties, the registration of the concrete kinds,
 * and the reading of points from a dataset. A series watches its parts, so a change in a part, a
 * setter or the point list calls changed, which tells the parent chart through seriesChanged.
 * SetParentChart keeps the chart's list in step by leaving the old chart before joining the new
 * one. CheckDataSource fills the points from the dataset's visible rows, one page at a time when
 * the chart pages. Each kind's ValueLists decides which lists feed the x, y and z of a point.
 */
#include "platform/chart/ChartSeries.h"

#include "platform/chart/DBChart.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/Variant.h"
#include "platform/dbengine/DataSet.h"
#include "platform/dbengine/Fields.h"

#include <algorithm>

namespace {

// The value lists of every series kind share one description.
template <class T>
void valueLists(TClassBuilder<T>& b)
{
    // The template keyword is needed because b depends on T. The properties point at TChartSeries
    // members and are described only for TChartSeries, so every kind inherits them.
    b.template object<TChartValueList>(QStringLiteral("XValues"), &TChartSeries::XValues);
    b.template object<TChartValueList>(QStringLiteral("YValues"), &TChartSeries::YValues);
}

} // namespace

QV_DEFINE_CLASS(TChartSeries, TComponent, [](TClassBuilder<TChartSeries>& b) {
    b.boolean(QStringLiteral("Active"), &TChartSeries::Active, &TChartSeries::SetActive, true);
    b.boolean(QStringLiteral("ColorEachPoint"), &TChartSeries::ColorEachPoint, &TChartSeries::SetColorEachPoint,
              false);
    b.component<TDataSet>(QStringLiteral("DataSource"), &TChartSeries::DataSource, &TChartSeries::SetDataSource);
    // A dataset of another window is found again by the series' title, not
    // stored: its name means nothing in the stream of this chart alone.
    b.storedWhen([](const TChartSeries& s) { return s.DataSource() && s.DataSource()->Owner() == s.Owner(); });
    b.object<TSeriesMarks>(QStringLiteral("Marks"), &TChartSeries::Marks);
    b.intIdent(QStringLiteral("SeriesColor"), colorIdentMap(), &TChartSeries::SeriesColor,
               &TChartSeries::SetSeriesColor, int(clRed));
    b.string(QStringLiteral("Title"), &TChartSeries::Title, &TChartSeries::SetTitle);
    b.string(QStringLiteral("XLabelsSource"), &TChartSeries::XLabelsSource, &TChartSeries::SetXLabelsSource);
    valueLists(b);
})

QV_DEFINE_CLASS(TCustomSeries, TChartSeries, [](TClassBuilder<TCustomSeries>& b) {
    b.object<TSeriesPointer>(QStringLiteral("Pointer"), &TCustomSeries::Pointer);
})
QV_DEFINE_CLASS_NOPROPS(TLineSeries, TCustomSeries)
QV_DEFINE_CLASS(TAreaSeries, TCustomSeries, [](TClassBuilder<TAreaSeries>& b) {
    b.object<TChartPen>(QStringLiteral("AreaLinesPen"), &TAreaSeries::AreaLinesPen);
    b.boolean(QStringLiteral("DrawArea"), &TAreaSeries::DrawArea, &TAreaSeries::SetDrawArea, true);
})
QV_DEFINE_CLASS_NOPROPS(TPointSeries, TCustomSeries)
QV_DEFINE_CLASS(TCustomBarSeries, TChartSeries, [](TClassBuilder<TCustomBarSeries>& b) {
    b.enumeration<TBarStyle>(QStringLiteral("BarStyle"), kBarStyleInfo, &TCustomBarSeries::BarStyle,
                             &TCustomBarSeries::SetBarStyle, bsRectangle);
})
QV_DEFINE_CLASS_NOPROPS(TBarSeries, TCustomBarSeries)
QV_DEFINE_CLASS_NOPROPS(THorizBarSeries, TCustomBarSeries)
QV_DEFINE_CLASS(TPieSeries, TChartSeries, [](TClassBuilder<TPieSeries>& b) {
    b.boolean(QStringLiteral("Circled"), &TPieSeries::Circled, &TPieSeries::SetCircled, false);
    b.object<TPieOtherSlice>(QStringLiteral("OtherSlice"), &TPieSeries::OtherSlice);
})
QV_DEFINE_CLASS(TFastLineSeries, TChartSeries, [](TClassBuilder<TFastLineSeries>& b) {
    b.object<TChartPen>(QStringLiteral("LinePen"), &TFastLineSeries::LinePen);
})
QV_DEFINE_CLASS(TGanttSeries, TPointSeries, [](TClassBuilder<TGanttSeries>& b) {
    b.object<TChartValueList>(QStringLiteral("EndValues"), &TGanttSeries::EndValues);
    b.object<TChartValueList>(QStringLiteral("NextTask"), &TGanttSeries::NextTask);
})
QV_DEFINE_CLASS(TBubbleSeries, TPointSeries, [](TClassBuilder<TBubbleSeries>& b) {
    b.object<TChartValueList>(QStringLiteral("RadiusValues"), &TBubbleSeries::RadiusValues);
})

void registerChartSeriesClasses()
{
    // Only the nine concrete kinds are registered here; TChartSeries, TCustomSeries and
    // TCustomBarSeries are left out.
    TClassRegistry::registerClass<TLineSeries>();
    TClassRegistry::registerClass<TBarSeries>();
    TClassRegistry::registerClass<THorizBarSeries>();
    TClassRegistry::registerClass<TAreaSeries>();
    TClassRegistry::registerClass<TPointSeries>();
    TClassRegistry::registerClass<TPieSeries>();
    TClassRegistry::registerClass<TFastLineSeries>();
    TClassRegistry::registerClass<TGanttSeries>();
    TClassRegistry::registerClass<TBubbleSeries>();
}

// ---------------------------------------------------------------- TChartSeries

TChartSeries::TChartSeries(TComponent* owner) : TComponent(owner)
{
    // Each watched part's OnChange becomes a call to changed, so edits to the marks or value lists
    // redraw the chart.
    watch(m_marks);
    watch(m_xValues);
    watch(m_yValues);
}

TChartSeries::~TChartSeries()
{
    // Leaves the chart's list, so the chart holds no pointer to a destroyed series.
    SetParentChart(nullptr);
}

void TChartSeries::watch(TChartPart& part)
{
    // The lambda holds this; the parts watched are members, so they die with the series.
    part.OnChange = [this] { changed(); };
}

void TChartSeries::changed()
{
    // A series without a chart only stores the change.
    if (m_chart)
        m_chart->seriesChanged();
}

void TChartSeries::SetParentChart(TDBChart* chart)
{
    // Setting the same chart again does nothing, so this path never lists a series twice.
    if (chart == m_chart)
        return;
    // Removed first, so a series moved between charts ends up only in the new one.
    if (m_chart)
        m_chart->removeSeries(this);
    m_chart = chart;
    if (m_chart)
        m_chart->addSeries(this);
}

void TChartSeries::SetActive(bool on)
{
    // Unlike the other setters of the series, this one skips an unchanged value.
    if (m_active == on)
        return;
    m_active = on;
    changed();
}

void TChartSeries::SetTitle(const QString& title)
{
    // Calls changed even when the title is the same.
    m_title = title;
    changed();
}

void TChartSeries::SetSeriesColor(TColor color)
{
    m_color = color;
    changed();
}

void TChartSeries::SetColorEachPoint(bool on)
{
    m_colorEachPoint = on;
    changed();
}

void TChartSeries::SetDataSource(TDataSet* dataSet)
{
    // Only the reference is kept. No changed follows, so the points stay as they are until
    // CheckDataSource reads again.
    setReference(m_dataSource, dataSet);
}

void TChartSeries::SetXLabelsSource(const QString& field)
{
    m_labelsSource = field;
    changed();
}

std::vector<TChartValueList*> TChartSeries::ValueLists()
{
    // CheckDataSource writes the lists, in this order, into p.x, p.y and p.z; kinds with a third
    // list override this.
    return {&m_xValues, &m_yValues};
}

void TChartSeries::AddPoint(const TChartPoint& point)
{
    m_points.push_back(point);
    changed();
}

void TChartSeries::Clear()
{
    m_points.clear();
    changed();
}

TComponent* TChartSeries::GetParentComponent() const
{
    return m_chart;
}

void TChartSeries::SetParentComponent(TComponent* parent)
{
    // Parents other than a TDBChart are ignored.
    if (auto* chart = dynamic_cast<TDBChart*>(parent))
        SetParentChart(chart);
}

void TChartSeries::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    // Drops the pointer when the dataset goes away, without clearing the points or redrawing.
    if (operation == TOperation::Remove && component == m_dataSource)
        m_dataSource = nullptr;
}

qint64 TChartSeries::SourceCount()
{
    // A negative count means unknown. The count is then taken from RecordCount, or 0 without an
    // open dataset, and kept until CheckDataSource sets it again.
    if (m_sourceCount < 0)
        m_sourceCount = m_dataSource && m_dataSource->Active() ? m_dataSource->RecordCount() : 0;
    return m_sourceCount;
}

namespace {

double numberOf(const Variant& value, double multiplier)
{
    // An empty or null field reads as 0 before the multiplier, so it plots at zero rather than
    // being skipped.
    if (value.isEmptyOrNull())
        return 0;
    return value.toDouble() * multiplier;
}

} // namespace

void TChartSeries::CheckDataSource()
{
    // The points are cleared and the chart is told before the dataset is checked, so a missing or
    // closed dataset leaves an empty series drawn.
    m_points.clear();
    m_sourceCount = 0;
    changed();
    if (!m_dataSource)
        return;
    if (!m_dataSource->Active())
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));

    // The fields first: a missing one leaves the series empty.
    const std::vector<TChartValueList*> lists = ValueLists();
    std::vector<std::pair<const TField*, double>> sources; // per value x, y, z
    for (TChartValueList* list : lists)
        sources.emplace_back(list->ValueSource().isEmpty() ? nullptr : m_dataSource->FieldByName(list->ValueSource()),
                             list->Multiplier());
    const TField* labels = m_labelsSource.isEmpty() ? nullptr : m_dataSource->FieldByName(m_labelsSource);

    // Paging example: 10 points per page on page 3 gives first = 20 and wanted = 30. A page below
    // 1 counts as page 1.
    const int perPage = m_chart ? m_chart->MaxPointsPerPage() : 0;
    const int page = m_chart ? std::max(1, m_chart->Page()) : 1;
    const qint64 first = perPage > 0 ? qint64(page - 1) * perPage : 0;
    // Without paging, -1 asks VisibleRowCount for every row.
    const qint64 wanted = perPage > 0 ? first + perPage : -1;
    bool complete = false;
    const qint64 known = m_dataSource->VisibleRowCount(wanted, &complete);
    // With 25 visible rows, last = min(25, 30) = 25, so the page holds rows 20 to 24. When first
    // lies past the rows, last is smaller than first and the loop adds nothing.
    const qint64 last = perPage > 0 ? std::min(known, wanted) : known;

    std::vector<TChartPoint> points;
    // The max keeps the reserve size from going negative when the page lies beyond the rows.
    points.reserve(std::size_t(std::max<qint64>(0, last - first)));
    for (qint64 row = first; row < last; ++row) {
        TChartPoint p;
        double* targets[] = {&p.x, &p.y, &p.z};
        // Only the first three lists are read, into x, y and z, in the order ValueLists gives
        // them.
        for (std::size_t i = 0; i < sources.size() && i < 3; ++i) {
            // A bound list reads the visible row's value through numberOf. An unbound one counts
            // from 0 at the page's first row, so row 22 of page 3 at 10 per page gives 2.
            if (sources[i].first)
                *targets[i] = numberOf(m_dataSource->VisibleRowValue(row, sources[i].first), sources[i].second);
            else
                *targets[i] = double(row - first); // an unbound list counts the points
        }
        if (labels)
            p.label = m_dataSource->VisibleRowValue(row, labels).toString();
        points.push_back(std::move(p));
    }
    // Set only after every row is read, so a throw while reading leaves the empty list set
    // earlier.
    m_points = std::move(points);
    // Without paging the count is known from the read; after a paged read
    // it is asked for only when the page count is wanted.
    m_sourceCount = complete ? known : -1;
    changed();
}

// ---------------------------------------------------------------- kinds

TCustomSeries::TCustomSeries(TComponent* owner) : TChartSeries(owner)
{
    watch(m_pointer);
}

TAreaSeries::TAreaSeries(TComponent* owner) : TCustomSeries(owner)
{
    watch(m_areaLines);
}

void TAreaSeries::SetDrawArea(bool on)
{
    m_drawArea = on;
    changed();
}

TPointSeries::TPointSeries(TComponent* owner) : TCustomSeries(owner)
{
    // Point series, and the Gantt and bubble kinds built on them, show their pointers by default.
    Pointer()->SetVisible(true);
}

void TCustomBarSeries::SetBarStyle(TBarStyle style)
{
    m_barStyle = style;
    changed();
}

TBarSeries::TBarSeries(TComponent* owner) : TCustomBarSeries(owner)
{
    // Names the Y list Bar, the name the list is stored and known by.
    YValues()->SetName(QStringLiteral("Bar"));
}

THorizBarSeries::THorizBarSeries(TComponent* owner) : TCustomBarSeries(owner)
{
    XValues()->SetName(QStringLiteral("Bar"));
    XValues()->SetOrder(loNone);
}

// The bar values are the X list; the Y list places the bars.
std::vector<TChartValueList*> THorizBarSeries::ValueLists()
{
    // Returns the same lists, in the same order, as the base class.
    return {XValues(), YValues()};
}

TPieSeries::TPieSeries(TComponent* owner) : TChartSeries(owner)
{
    YValues()->SetName(QStringLiteral("Pie"));
    watch(m_other);
}

void TPieSeries::SetCircled(bool on)
{
    m_circled = on;
    changed();
}

// A pie has only its values: the labels come from XLabelsSource.
std::vector<TChartValueList*> TPieSeries::ValueLists()
{
    return {XValues(), YValues()};
}

TFastLineSeries::TFastLineSeries(TComponent* owner) : TChartSeries(owner)
{
    watch(m_linePen);
}

TGanttSeries::TGanttSeries(TComponent* owner) : TPointSeries(owner)
{
    // Start times go in the X list, flagged as dates like the end values.
    XValues()->SetName(QStringLiteral("Start"));
    XValues()->SetDateTime(true);
    watch(m_endValues);
    watch(m_nextTask);
    m_endValues.SetDateTime(true);
}

// Start and end along the bottom axis; the Y list places the task.
std::vector<TChartValueList*> TGanttSeries::ValueLists()
{
    // The end values are the third list, so they land in each point's z. NextTask is watched but
    // never read from the dataset.
    return {XValues(), YValues(), &m_endValues};
}

TBubbleSeries::TBubbleSeries(TComponent* owner) : TPointSeries(owner)
{
    watch(m_radiusValues);
}

std::vector<TChartValueList*> TBubbleSeries::ValueLists()
{
    // The radii are the third list and land in each point's z.
    return {XValues(), YValues(), &m_radiusValues};
}
