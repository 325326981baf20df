// A chart and its series as a component stream: the stored names are
// pinned by golden bytes (project files hold them), and what is read back
// is the chart that was written.
#include "platform/chart/ChartSeries.h"
#include "platform/chart/DBChart.h"
#include "platform/classlib/ComponentStream.h"
#include "platform/controls/RegisterControls.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

class ChartStream : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        registerClasslibClasses();
        registerControlClasses();
        registerChartClasses();
    }

    // A chart as a program sets one up: a look of its own and a series of
    // each kind, each with the settings only its kind stores.
    static void fill(TDBChart& chart)
    {
        chart.SetName(QStringLiteral("DBChart"));
        chart.SetBevelOuter(bvNone);
        chart.SetAnimatedZoom(true);
        chart.SetAnimatedZoomSteps(5);
        chart.SetBackImageMode(pbmTile);
        chart.SetChart3DPercent(30);
        chart.SetScaleLastPage(false);
        chart.SetMaxPointsPerPage(12);
        chart.Legend()->SetVisible(false);
        chart.View3DOptions()->SetElevation(315);
        chart.View3DOptions()->SetOrthogonal(false);
        chart.BottomAxis()->Title()->SetCaption(QStringLiteral("Country"));
        chart.BottomAxis()->SetLabelsAngle(90);
        chart.LeftAxis()->Title()->SetCaption(QStringLiteral("Area"));
        chart.Title()->SetCaption(QStringLiteral("Countries"));
        chart.SetColor(clSilver);

        auto* line = new TLineSeries(&chart);
        line->SetName(QStringLiteral("Series1"));
        line->SetTitle(QStringLiteral("1 - Query->Master"));
        line->SetXLabelsSource(QStringLiteral("NAME"));
        line->YValues()->SetValueSource(QStringLiteral("AREA"));
        line->Pointer()->SetVisible(true);
        line->Pointer()->SetStyle(psCircle);
        line->Marks()->SetArrowLength(8);
        line->SetParentChart(&chart);

        auto* gantt = new TGanttSeries(&chart);
        gantt->SetName(QStringLiteral("Series2"));
        gantt->SetActive(false);
        gantt->SetSeriesColor(8421376);
        gantt->SetColorEachPoint(true);
        gantt->StartValues()->SetValueSource(QStringLiteral("BEGIN"));
        gantt->EndValues()->SetValueSource(QStringLiteral("FINISH"));
        gantt->SetParentChart(&chart);

        auto* pie = new TPieSeries(&chart);
        pie->SetName(QStringLiteral("Series3"));
        pie->SetCircled(true);
        pie->OtherSlice()->SetStyle(poBelowPercent);
        pie->OtherSlice()->SetText(QStringLiteral("Other"));
        pie->OtherSlice()->SetValue(5);
        pie->SetParentChart(&chart);

        auto* area = new TAreaSeries(&chart);
        area->SetName(QStringLiteral("Series4"));
        area->AreaLinesPen()->SetColor(clNavy);
        area->AreaLinesPen()->SetStyle(cpsSmallDots);
        area->AreaLinesPen()->SetWidth(2);
        area->SetDrawArea(false);
        area->SetParentChart(&chart);

        auto* bar = new TBarSeries(&chart);
        bar->SetName(QStringLiteral("Series5"));
        bar->SetBarStyle(bsRectGradient);
        bar->Marks()->SetStyle(smsLabelValue);
        bar->Marks()->SetVisible(true);
        bar->SetParentChart(&chart);

        auto* fast = new TFastLineSeries(&chart);
        fast->SetName(QStringLiteral("Series6"));
        fast->LinePen()->SetColor(clNone);
        fast->LinePen()->SetWidth(2);
        fast->SetParentChart(&chart);

        auto* bubble = new TBubbleSeries(&chart);
        bubble->SetName(QStringLiteral("Series7"));
        bubble->RadiusValues()->SetValueSource(QStringLiteral("SIZE"));
        bubble->Marks()->SetFrameVisible(false);
        bubble->Marks()->SetTransparent(true);
        bubble->SetParentChart(&chart);

        auto* hbar = new THorizBarSeries(&chart);
        hbar->SetName(QStringLiteral("Series8"));
        hbar->XValues()->SetMultiplier(2);
        hbar->SetParentChart(&chart);

        auto* points = new TPointSeries(&chart);
        points->SetName(QStringLiteral("Series9"));
        points->Pointer()->SetHorizSize(49);
        points->Pointer()->SetVertSize(49);
        points->Pointer()->SetInflateMargins(true);
        points->SetParentChart(&chart);
    }
};

TEST_F(ChartStream, MatchesTheGoldenBytes)
{
    TDBChart chart;
    fill(chart);
    const QByteArray bytes = WriteComponentRes(QString(), &chart);
    QFile golden(QStringLiteral(QUARVEL_FIXTURES "/chart/DBChart.res"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << "fixture missing";
    const QByteArray expected = golden.readAll();
    if (bytes != expected) {
        QFile actual(QStringLiteral("/tmp/DBChart.actual.res"));
        if (actual.open(QIODevice::WriteOnly))
            actual.write(bytes);
    }
    EXPECT_EQ(bytes.toHex(' '), expected.toHex(' '));
}

TEST_F(ChartStream, ReadsBackTheChartAndItsSeries)
{
    TDBChart written;
    fill(written);
    const QByteArray bytes = WriteComponentRes(QString(), &written);

    TDBChart read;
    ReadComponentRes(bytes, &read);
    EXPECT_EQ(read.BevelOuter(), bvNone);
    EXPECT_TRUE(read.AnimatedZoom());
    EXPECT_EQ(read.AnimatedZoomSteps(), 5);
    EXPECT_EQ(read.BackImageMode(), pbmTile);
    EXPECT_EQ(read.Chart3DPercent(), 30);
    EXPECT_FALSE(read.ScaleLastPage());
    EXPECT_EQ(read.MaxPointsPerPage(), 12);
    EXPECT_FALSE(read.Legend()->Visible());
    EXPECT_EQ(read.View3DOptions()->Elevation(), 315);
    EXPECT_FALSE(read.View3DOptions()->Orthogonal());
    EXPECT_EQ(read.BottomAxis()->Title()->Caption(), QStringLiteral("Country"));
    EXPECT_EQ(read.BottomAxis()->LabelsAngle(), 90);
    EXPECT_EQ(read.LeftAxis()->Title()->Caption(), QStringLiteral("Area"));

    EXPECT_EQ(read.Title()->Caption(), QStringLiteral("Countries"));
    EXPECT_EQ(read.Color(), clSilver);

    ASSERT_EQ(read.SeriesCount(), 9);
    auto* line = dynamic_cast<TLineSeries*>(read.Series(0));
    auto* gantt = dynamic_cast<TGanttSeries*>(read.Series(1));
    ASSERT_TRUE(line && gantt);
    EXPECT_EQ(line->Owner(), &read);
    EXPECT_EQ(line->Title(), QStringLiteral("1 - Query->Master"));
    EXPECT_EQ(line->XLabelsSource(), QStringLiteral("NAME"));
    EXPECT_EQ(line->YValues()->ValueSource(), QStringLiteral("AREA"));
    EXPECT_EQ(line->Pointer()->Style(), psCircle);
    EXPECT_TRUE(line->Pointer()->Visible());
    EXPECT_EQ(line->Marks()->ArrowLength(), 8);
    EXPECT_FALSE(gantt->Active());
    EXPECT_EQ(gantt->SeriesColor(), 8421376);
    EXPECT_TRUE(gantt->ColorEachPoint());
    EXPECT_EQ(gantt->StartValues()->Name(), QStringLiteral("Start"));
    EXPECT_TRUE(gantt->StartValues()->DateTime());
    EXPECT_EQ(gantt->StartValues()->ValueSource(), QStringLiteral("BEGIN"));
    EXPECT_EQ(gantt->EndValues()->ValueSource(), QStringLiteral("FINISH"));

    auto* pie = dynamic_cast<TPieSeries*>(read.Series(2));
    auto* area = dynamic_cast<TAreaSeries*>(read.Series(3));
    auto* bar = dynamic_cast<TBarSeries*>(read.Series(4));
    auto* fast = dynamic_cast<TFastLineSeries*>(read.Series(5));
    auto* bubble = dynamic_cast<TBubbleSeries*>(read.Series(6));
    auto* hbar = dynamic_cast<THorizBarSeries*>(read.Series(7));
    auto* points = dynamic_cast<TPointSeries*>(read.Series(8));
    ASSERT_TRUE(pie && area && bar && fast && bubble && hbar && points);
    EXPECT_TRUE(pie->Circled());
    EXPECT_EQ(pie->OtherSlice()->Style(), poBelowPercent);
    EXPECT_EQ(pie->OtherSlice()->Text(), QStringLiteral("Other"));
    EXPECT_EQ(pie->OtherSlice()->Value(), 5);
    EXPECT_EQ(area->AreaLinesPen()->Color(), clNavy);
    EXPECT_EQ(area->AreaLinesPen()->Style(), cpsSmallDots);
    EXPECT_EQ(area->AreaLinesPen()->Width(), 2);
    EXPECT_FALSE(area->DrawArea());
    EXPECT_EQ(bar->BarStyle(), bsRectGradient);
    EXPECT_EQ(bar->Marks()->Style(), smsLabelValue);
    EXPECT_TRUE(bar->Marks()->Visible());
    EXPECT_EQ(fast->LinePen()->Color(), clNone);
    EXPECT_EQ(fast->LinePen()->Width(), 2);
    EXPECT_EQ(bubble->RadiusValues()->ValueSource(), QStringLiteral("SIZE"));
    EXPECT_FALSE(bubble->Marks()->FrameVisible());
    EXPECT_TRUE(bubble->Marks()->Transparent());
    EXPECT_EQ(hbar->XValues()->Name(), QStringLiteral("Bar"));
    EXPECT_EQ(hbar->XValues()->Multiplier(), 2);
    EXPECT_EQ(points->Pointer()->HorizSize(), 49);
    EXPECT_TRUE(points->Pointer()->InflateMargins());

    // Written again, the same bytes: nothing was lost or added.
    EXPECT_EQ(WriteComponentRes(QString(), &read), bytes);
}

} // namespace
