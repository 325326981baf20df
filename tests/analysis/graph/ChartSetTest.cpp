// The chart routines: series of each numbered type as created, their field
// roles bound and read back, axis titles, and the view a pie calls for.
#include "analysis/graph/ChartSet.h"
#include "platform/chart/ChartSeries.h"
#include "platform/chart/DBChart.h"

#include <gtest/gtest.h>

namespace {

// Expected state of a freshly created series for one type number: class, activity, marks arrow
// length and visibility, colour, and the names and order of its X and Y value lists.
struct CreatedCase {
    int type;
    const char* className;
    bool active;
    int arrowLength;
    bool marksVisible;
    TColor color;
    const char* xName;
    TChartListOrder xOrder;
    const char* yName;
};

TEST(ChartSet, CreatesEachNumberedTypeAsTheTableGivesIt)
{
    // Types 1 to 9 each give a distinct class. Only type 1 starts active. Only the horizontal bar,
    // type 3, leaves X unordered and puts its Bar list on X rather than Y.
    const CreatedCase cases[] = {
        {1, "TLineSeries", true, 8, false, 255, "X", loAscending, "Y"},
        {2, "TBarSeries", false, 20, true, 255, "X", loAscending, "Bar"},
        {3, "THorizBarSeries", false, 20, true, 255, "Bar", loNone, "Y"},
        {4, "TAreaSeries", false, 8, false, 255, "X", loAscending, "Y"},
        {5, "TPointSeries", false, 0, false, 16777215, "X", loAscending, "Y"},
        {6, "TPieSeries", false, 8, true, 8421504, "X", loAscending, "Pie"},
        {7, "TFastLineSeries", false, 8, false, -1, "X", loAscending, "Y"},
        {8, "TGanttSeries", false, 0, false, 8421376, "Start", loAscending, "Y"},
        {9, "TBubbleSeries", false, 0, false, 128, "X", loAscending, "Y"},
    };
    // One chart takes every series, so SeriesCount reaches 9 and the indices follow the order of
    // creation.
    TDBChart chart;
    for (const CreatedCase& c : cases) {
        SCOPED_TRACE(c.className);
        // The same chart is passed as owner and as parent chart, and both links must be kept.
        TChartSeries* s = CreateChartSeries(&chart, &chart, c.type);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->ClassName(), QLatin1String(c.className));
        EXPECT_EQ(s->Owner(), &chart);
        EXPECT_EQ(s->ParentChart(), &chart);
        EXPECT_EQ(s->Active(), c.active);
        EXPECT_EQ(s->Marks()->ArrowLength(), c.arrowLength);
        EXPECT_EQ(s->Marks()->Visible(), c.marksVisible);
        EXPECT_EQ(s->Marks()->Style(), smsValue);
        EXPECT_EQ(s->SeriesColor(), c.color);
        EXPECT_EQ(s->XValues()->Name(), QLatin1String(c.xName));
        EXPECT_EQ(s->XValues()->Order(), c.xOrder);
        EXPECT_EQ(s->YValues()->Name(), QLatin1String(c.yName));
        EXPECT_EQ(s->YValues()->Order(), loNone);
        // Every value list of every kind, the extra Gantt and bubble lists included, starts with
        // multiplier 1.
        for (TChartValueList* list : s->ValueLists())
            EXPECT_EQ(list->Multiplier(), 1);
        // Reading the info back from the series gives the type number it was created with, so
        // creation and lookup agree on the numbering.
        EXPECT_EQ(GetChartSeriesInfo(s).type, c.type);
    }
    EXPECT_EQ(chart.SeriesCount(), 9);
    // Numbers outside 1 to 9 give null and add no series, which the unchanged count confirms.
    EXPECT_EQ(CreateChartSeries(&chart, &chart, 0), nullptr);
    EXPECT_EQ(CreateChartSeries(&chart, &chart, 10), nullptr);
    EXPECT_EQ(chart.SeriesCount(), 9);

    // Series(7) is the eighth series created, type 8; Series(8) and Series(5) below are types 9
    // and 6.
    auto* gantt = dynamic_cast<TGanttSeries*>(chart.Series(7));
    ASSERT_NE(gantt, nullptr);
    EXPECT_TRUE(gantt->StartValues()->DateTime());
    EXPECT_TRUE(gantt->EndValues()->DateTime());
    EXPECT_EQ(gantt->EndValues()->Name(), QStringLiteral("End"));
    EXPECT_EQ(gantt->NextTask()->Name(), QStringLiteral("NextTask"));
    EXPECT_EQ(gantt->Pointer()->VertSize(), 8);
    EXPECT_TRUE(gantt->ColorEachPoint());
    auto* bubble = dynamic_cast<TBubbleSeries*>(chart.Series(8));
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(bubble->RadiusValues()->Name(), QStringLiteral("Radius"));
    EXPECT_FALSE(bubble->Marks()->FrameVisible());
    EXPECT_TRUE(bubble->Marks()->Transparent());
    EXPECT_EQ(bubble->Pointer()->HorizSize(), 49);
    auto* pie = dynamic_cast<TPieSeries*>(chart.Series(5));
    ASSERT_NE(pie, nullptr);
    EXPECT_TRUE(pie->Circled());
    EXPECT_EQ(pie->OtherSlice()->Text(), QStringLiteral("Other"));
}

// Expected result of binding entity E, value1 V1 and value2 V2 to one type.
struct BindCase {
    int type;
    // What the series' own properties hold after binding E, V1, V2.
    QString labels, x, y, third;
    // The axis titles the binding sets, bottom first, then left.
    QString bottomTitle, leftTitle;
};

// Returns the source of a series' third role: the end values of a Gantt, the radius of a bubble,
// and empty for any other kind, so one table column covers both.
QString third(TChartSeries* s)
{
    if (auto* g = dynamic_cast<TGanttSeries*>(s))
        return g->EndValues()->ValueSource();
    if (auto* b = dynamic_cast<TBubbleSeries*>(s))
        return b->RadiusValues()->ValueSource();
    return QString();
}

TEST(ChartSet, BindsEachKindsFieldRolesAndReadsThemBack)
{
    // Most kinds label X with the entity and put value1 on Y. The horizontal bar swaps this:
    // value1 goes on X and the titles swap too. A Gantt labels with the entity, starts at V1, ends
    // at V2 and titles the bottom "V1 -> V2". A bubble has no labels, puts the entity itself on X,
    // V1 on Y and V2 as the radius, and titles the left "V1 # V2".
    const BindCase cases[] = {
        {1, "E", "", "V1", "", "E", "V1"},
        {2, "E", "", "V1", "", "E", "V1"},
        {3, "E", "V1", "", "", "V1", "E"},
        {4, "E", "", "V1", "", "E", "V1"},
        {5, "E", "", "V1", "", "E", "V1"},
        {6, "E", "", "V1", "", "E", "V1"},
        {7, "E", "", "V1", "", "E", "V1"},
        {8, "E", "V1", "", "V2", "V1 -> V2", "E"},
        {9, "", "E", "V1", "V2", "E", "V1 # V2"},
    };
    for (const BindCase& c : cases) {
        SCOPED_TRACE(c.type);
        TDBChart chart;
        TChartSeries* s = CreateChartSeries(&chart, &chart, c.type);
        // After the index come the entity, then value2, then value1. The read-back below confirms
        // this order: the fifth argument comes back as value1.
        BindChartSeries(&chart, 0, QStringLiteral("E"), QStringLiteral("V2"), QStringLiteral("V1"));
        EXPECT_EQ(s->XLabelsSource(), c.labels);
        EXPECT_EQ(s->XValues()->ValueSource(), c.x);
        EXPECT_EQ(s->YValues()->ValueSource(), c.y);
        EXPECT_EQ(third(s), c.third);
        EXPECT_EQ(chart.BottomAxis()->Title()->Caption(), c.bottomTitle);
        EXPECT_EQ(chart.LeftAxis()->Title()->Caption(), c.leftTitle);

        // Info read by chart index recovers the entity and value1, whichever property each kind
        // stored them in.
        const TChartSeriesInfo info = GetChartSeriesInfo(&chart, 0);
        EXPECT_EQ(info.type, c.type);
        EXPECT_EQ(info.entity, QStringLiteral("E"));
        EXPECT_EQ(info.value1, QStringLiteral("V1"));
        EXPECT_EQ(info.value2, c.type >= 8 ? QStringLiteral("V2") : QString()); // only Gantt and bubble
    }
    TDBChart empty;
    // Binding an index past the end of an empty chart does nothing and throws nothing. Info for a
    // missing series reports type 0, a number CreateChartSeries refuses.
    EXPECT_NO_THROW(BindChartSeries(&empty, 3, QStringLiteral("E"), QString(), QStringLiteral("V1")));
    EXPECT_EQ(GetChartSeriesInfo(&empty, 0).type, 0);
}

TEST(ChartSet, AxisTitlesFollowTheOneActiveSeriesAndAPieHidesTheAxes)
{
    TDBChart chart;
    // The horizontal bar is created inactive, so it is activated before the axes are updated.
    TChartSeries* bars = CreateChartSeries(&chart, &chart, 3);
    BindChartSeries(&chart, 0, QStringLiteral("Country"), QString(), QStringLiteral("Area"));
    bars->SetActive(true);
    UpdateChartAxes(&chart);
    // The titles follow the bar's swapped roles, with the value at the bottom and the entity on
    // the left, and the view is orthogonal.
    EXPECT_EQ(chart.BottomAxis()->Title()->Caption(), QStringLiteral("Area"));
    EXPECT_EQ(chart.LeftAxis()->Title()->Caption(), QStringLiteral("Country"));
    EXPECT_TRUE(chart.View3DOptions()->Orthogonal());

    TChartSeries* pie = CreateChartSeries(&chart, &chart, 6);
    BindChartSeries(&chart, 1, QStringLiteral("Country"), QString(), QStringLiteral("Population"));
    pie->SetActive(true);
    UpdateChartAxes(&chart);
    // Two active series: no titles; a pie among them: no axes, no walls.
    EXPECT_EQ(chart.BottomAxis()->Title()->Caption(), QString());
    EXPECT_EQ(chart.LeftAxis()->Title()->Caption(), QString());
    EXPECT_FALSE(chart.BottomAxis()->Visible());
    EXPECT_FALSE(chart.LeftAxis()->Visible());
    EXPECT_FALSE(chart.View3DWalls());
    EXPECT_FALSE(chart.View3DOptions()->Orthogonal());

    // Each update works from the series active at that moment. With the pie off again, the axes,
    // the walls and the orthogonal view return, and so do the bar's titles.
    pie->SetActive(false);
    UpdateChartAxes(&chart);
    EXPECT_TRUE(chart.BottomAxis()->Visible());
    EXPECT_TRUE(chart.LeftAxis()->Visible());
    EXPECT_TRUE(chart.View3DWalls());
    EXPECT_TRUE(chart.View3DOptions()->Orthogonal());
    EXPECT_EQ(chart.BottomAxis()->Title()->Caption(), QStringLiteral("Area"));
}

TEST(ChartSet, DefaultLook)
{
    TDBChart chart;
    // The chart is fresh, so every value checked below comes from SetChartDefaults alone.
    SetChartDefaults(&chart);
    EXPECT_EQ(chart.Align(), alClient);
    EXPECT_EQ(chart.BevelOuter(), bvNone);
    EXPECT_TRUE(chart.AnimatedZoom());
    EXPECT_EQ(chart.AnimatedZoomSteps(), 5);
    EXPECT_EQ(chart.BackImageMode(), pbmTile);
    EXPECT_EQ(chart.Color(), clSilver); // shown where no picture is given
    EXPECT_EQ(chart.Title()->Caption(), QString());
    EXPECT_EQ(chart.Chart3DPercent(), 30);
    EXPECT_FALSE(chart.ScaleLastPage());
    EXPECT_FALSE(chart.Legend()->Visible());
    EXPECT_EQ(chart.View3DOptions()->Elevation(), 315);
    EXPECT_FALSE(chart.View3DOptions()->Orthogonal());
    EXPECT_EQ(chart.View3DOptions()->Perspective(), 0);
    EXPECT_EQ(chart.View3DOptions()->Rotation(), 360);
    EXPECT_EQ(chart.Title()->font().Color(), clBlue);
    EXPECT_EQ(chart.Title()->font().Size(), 10);
    EXPECT_EQ(chart.Title()->font().Style(), TFontStyles({fsBold, fsItalic}));
    // Both axis titles share one font: navy, size 9, bold.
    for (TChartAxis* axis : {chart.BottomAxis(), chart.LeftAxis()}) {
        EXPECT_EQ(axis->title().font().Color(), clNavy);
        EXPECT_EQ(axis->title().font().Size(), 9);
        EXPECT_EQ(axis->title().font().Style(), TFontStyles({fsBold}));
    }
}

} // namespace
