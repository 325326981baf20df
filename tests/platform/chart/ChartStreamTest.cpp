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

    // A chart as a program sets one up: a look of its own and two series.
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

    ASSERT_EQ(read.SeriesCount(), 2);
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

    // Written again, the same bytes: nothing was lost or added.
    EXPECT_EQ(WriteComponentRes(QString(), &read), bytes);
}

} // namespace
