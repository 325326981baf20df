/*
 * Builds and inspects TDBChart series by the numeric type listed in ChartSet.h. makeSeries creates
 * each kind with its own look, and CreateChartSeries adds the look from kCreated before attaching
 * the series to the chart. GetChartSeriesInfo turns a series back into its type and bound field
 * names. BindChartSeries writes the field names and then reads them back through
 * GetChartSeriesInfo, so axisTitlesOf captions the axes from what the series really holds.
 * UpdateChartAxes recomputes the titles and the pie-dependent view from the active series.
 */
#include "analysis/graph/ChartSet.h"

#include "platform/chart/ChartSeries.h"
#include "platform/chart/DBChart.h"

namespace {

constexpr TColor kColorRed = 255;
constexpr TColor kColorWhite = 16777215;
constexpr TColor kColorGrey = 8421504;
constexpr TColor kColorTeal = 8421376;
constexpr TColor kColorMaroon = 128;
constexpr TColor kColorAutomatic = -1;

void setFont(TFont* font, TColor color, int size, TFontStyles style)
{
    font->SetColor(color);
    font->SetSize(size);
    font->SetStyle(style);
}

void showPointer(TCustomSeries& s, TSeriesPointerStyle style)
{
    s.Pointer()->SetStyle(style);
    s.Pointer()->SetVisible(true);
    s.Pointer()->SetInflateMargins(true);
}

// Gives the kind only its own settings; the returned series is owned by owner and is not yet on a
// chart. Any type outside 1 to 9 yields nullptr, and CreateChartSeries relies on that before it
// indexes kCreated.
TChartSeries* makeSeries(TComponent* owner, int type)
{
    switch (type) {
    case 1: {
        auto* s = new TLineSeries(owner);
        showPointer(*s, psCircle);
        return s;
    }
    case 2: {
        auto* s = new TBarSeries(owner);
        s->SetColorEachPoint(true);
        s->SetBarStyle(bsRectGradient);
        return s;
    }
    case 3: {
        auto* s = new THorizBarSeries(owner);
        s->SetColorEachPoint(true);
        s->SetBarStyle(bsRectGradient);
        return s;
    }
    case 4: {
        auto* s = new TAreaSeries(owner);
        s->AreaLinesPen()->SetStyle(cpsSmallDots);
        s->SetDrawArea(true);
        showPointer(*s, psCircle);
        return s;
    }
    case 5: {
        auto* s = new TPointSeries(owner);
        showPointer(*s, psRectangle);
        return s;
    }
    case 6: {
        auto* s = new TPieSeries(owner);
        s->SetCircled(true);
        s->OtherSlice()->SetText(QStringLiteral("Other"));
        return s;
    }
    case 7: {
        auto* s = new TFastLineSeries(owner);
        s->LinePen()->SetColor(kColorAutomatic);
        s->LinePen()->SetWidth(2);
        return s;
    }
    case 8: {
        auto* s = new TGanttSeries(owner);
        s->SetColorEachPoint(true);
        showPointer(*s, psRectangle);
        s->Pointer()->SetVertSize(8);
        return s;
    }
    case 9: {
        auto* s = new TBubbleSeries(owner);
        s->Marks()->SetFrameVisible(false);
        s->Marks()->SetTransparent(true);
        showPointer(*s, psRectangle);
        s->Pointer()->SetHorizSize(49);
        s->Pointer()->SetVertSize(49);
        return s;
    }
    default:
        return nullptr;
    }
}

struct CreatedLook {
    bool active;
    int arrowLength;
    bool marksVisible;
    TColor color;
};

// By type - 1.
constexpr CreatedLook kCreated[kChartSeriesTypeCount] = {
    {true, 8, false, kColorRed},    {false, 20, true, kColorRed},   {false, 20, true, kColorRed},
    {false, 8, false, kColorRed},   {false, 0, false, kColorWhite}, {false, 8, true, kColorGrey},
    {false, 8, false, kColorAutomatic}, {false, 0, false, kColorTeal}, {false, 0, false, kColorMaroon},
};

} // namespace

// Sets only chart-wide properties: it fills its parent, zooms with animation in five steps, tiles
// its back image, uses 30 percent 3D depth, hides the legend and sets bold title fonts (a blue
// title and navy axis titles).
void SetChartDefaults(TDBChart* chart)
{
    chart->SetAlign(alClient);
    chart->SetBevelOuter(bvNone);
    chart->SetAnimatedZoom(true);
    chart->SetAnimatedZoomSteps(5);
    chart->SetBackImageMode(pbmTile);
    // The grey shown where no picture is given (the "Gray Background").
    chart->SetColor(clSilver);
    chart->SetChart3DPercent(30);
    chart->SetScaleLastPage(false);
    chart->Legend()->SetVisible(false);
    chart->View3DOptions()->SetElevation(315);
    chart->View3DOptions()->SetOrthogonal(false);
    chart->View3DOptions()->SetPerspective(0);
    chart->View3DOptions()->SetRotation(360);
    setFont(chart->Title()->Font(), clBlue, 10, {fsBold, fsItalic});
    setFont(chart->BottomAxis()->Title()->Font(), clNavy, 9, {fsBold});
    setFont(chart->LeftAxis()->Title()->Font(), clNavy, 9, {fsBold});
}

TChartSeries* CreateChartSeries(TComponent* owner, TDBChart* chart, int type)
{
    TChartSeries* s = makeSeries(owner, type);
    if (!s)
        return nullptr;
    // Indexed only after makeSeries has rejected types outside 1 to 9. Type 6 reads kCreated[5]: a
    // pie created inactive, with visible marks, arrow length 8 and grey colour. Type 1 is the only
    // kind created active.
    const CreatedLook& look = kCreated[type - 1];
    s->SetActive(look.active);
    s->Marks()->SetArrowLength(look.arrowLength);
    s->Marks()->SetVisible(look.marksVisible);
    s->Marks()->SetStyle(smsValue);
    s->SetSeriesColor(look.color);
    s->SetParentChart(chart);
    return s;
}

// Returns type 0 with empty names for a null series or any kind not listed. Each test returns at
// the first match, so a kind tested earlier is reported even if it would also pass a later test.
// Gantt, bubble and horizontal bar fill their own fields; the rest share the labels source plus
// the Y values.
TChartSeriesInfo GetChartSeriesInfo(TChartSeries* s)
{
    TChartSeriesInfo info;
    if (!s)
        return info;
    // Gantt and bubble are point series: the most derived kinds first.
    if (auto* gantt = dynamic_cast<TGanttSeries*>(s))
        return {8, gantt->XLabelsSource(), gantt->StartValues()->ValueSource(), gantt->EndValues()->ValueSource()};
    if (auto* bubble = dynamic_cast<TBubbleSeries*>(s))
        return {9, bubble->XValues()->ValueSource(), bubble->YValues()->ValueSource(),
                bubble->RadiusValues()->ValueSource()};
    // A horizontal bar keeps its value in XValues, not YValues, and has no second value.
    if (dynamic_cast<THorizBarSeries*>(s))
        return {3, s->XLabelsSource(), s->XValues()->ValueSource(), {}};
    if (dynamic_cast<TBarSeries*>(s))
        info.type = 2;
    else if (dynamic_cast<TAreaSeries*>(s))
        info.type = 4;
    else if (dynamic_cast<TPointSeries*>(s))
        info.type = 5;
    else if (dynamic_cast<TPieSeries*>(s))
        info.type = 6;
    else if (dynamic_cast<TFastLineSeries*>(s))
        info.type = 7;
    else if (dynamic_cast<TLineSeries*>(s))
        info.type = 1;
    else
        return info;
    info.entity = s->XLabelsSource();
    info.value1 = s->YValues()->ValueSource();
    return info;
}

// A null chart or an index outside 0 to SeriesCount-1 gives the empty info (type 0).
TChartSeriesInfo GetChartSeriesInfo(TDBChart* chart, int index)
{
    if (!chart || index < 0 || index >= chart->SeriesCount())
        return {};
    return GetChartSeriesInfo(chart->Series(index));
}

namespace {

// The bottom and left axis titles of a series' bound fields.
std::pair<QString, QString> axisTitlesOf(const TChartSeriesInfo& info)
{
    // Example: a Gantt with entity "Task", value1 "Start" and value2 "End" gives bottom "Start ->
    // End" and left "Task". A bubble with "X", "Y" and "R" gives bottom "X" and left "Y # R". Type
    // 0 falls to the default case, and its empty names clear both captions.
    switch (info.type) {
    case 3:
        return {info.value1, info.entity};
    case 8:
        return {info.value1 + QStringLiteral(" -> ") + info.value2, info.entity};
    case 9:
        return {info.entity, info.value1 + QStringLiteral(" # ") + info.value2};
    default:
        return {info.entity, info.value1};
    }
}

} // namespace

// Note that value2Field comes before value1Field. For Gantt, value1 feeds the start values and
// value2 the end values. For bubble, the entity field feeds the X values, value1 feeds Y and
// value2 feeds the radius.
void BindChartSeries(TDBChart* chart, int index, const QString& entityField, const QString& value2Field,
                     const QString& value1Field)
{
    if (!chart || index < 0 || index >= chart->SeriesCount())
        return;
    TChartSeries* s = chart->Series(index);
    if (auto* gantt = dynamic_cast<TGanttSeries*>(s)) {
        gantt->SetXLabelsSource(entityField);
        gantt->StartValues()->SetValueSource(value1Field);
        gantt->EndValues()->SetValueSource(value2Field);
    } else if (auto* bubble = dynamic_cast<TBubbleSeries*>(s)) {
        bubble->XValues()->SetValueSource(entityField);
        bubble->YValues()->SetValueSource(value1Field);
        bubble->RadiusValues()->SetValueSource(value2Field);
    } else if (dynamic_cast<THorizBarSeries*>(s)) {
        s->SetXLabelsSource(entityField);
        s->XValues()->SetValueSource(value1Field);
    } else {
        s->SetXLabelsSource(entityField);
        s->YValues()->SetValueSource(value1Field);
    }
    // The titles come from reading the series back, so they follow the branch taken above; a
    // series of no listed kind gets empty titles.
    const auto [bottom, left] = axisTitlesOf(GetChartSeriesInfo(s));
    chart->BottomAxis()->Title()->SetCaption(bottom);
    chart->LeftAxis()->Title()->SetCaption(left);
}

void UpdateChartAxes(TDBChart* chart)
{
    if (!chart)
        return;
    // Cleared first so that both titles stay empty when there is no active series, or more than
    // one.
    chart->BottomAxis()->Title()->SetCaption(QString());
    chart->LeftAxis()->Title()->SetCaption(QString());
    TChartSeries* onlyActive = nullptr;
    int active = 0;
    bool pie = false;
    for (int i = 0; i < chart->SeriesCount(); ++i) {
        TChartSeries* s = chart->Series(i);
        if (!s->Active())
            continue;
        ++active;
        // Holds the last active series; it is used only when exactly one series is active.
        onlyActive = s;
        pie = pie || dynamic_cast<TPieSeries*>(s) != nullptr;
    }
    if (active == 1) {
        const auto [bottom, left] = axisTitlesOf(GetChartSeriesInfo(onlyActive));
        chart->BottomAxis()->Title()->SetCaption(bottom);
        chart->LeftAxis()->Title()->SetCaption(left);
    }
    // One active pie is enough to hide both axes and the walls for the whole chart, whatever the
    // other active series are.
    chart->View3DOptions()->SetOrthogonal(!pie);
    chart->BottomAxis()->SetVisible(!pie);
    chart->LeftAxis()->SetVisible(!pie);
    chart->SetView3DWalls(!pie);
}
