// Series read their points from the fields their value lists name, and a
// paging chart feeds them only the rows of its page.
#include "DbTestSupport.h"

#include "platform/chart/ChartSeries.h"
#include "platform/chart/DBChart.h"
#include "platform/classlib/Exceptions.h"

#include <functional>

namespace {

// Row i of t is ('n' + i, i, 10·i, 100·i), so a point's values tell which field and which row fed
// it. The chart is the parent every series is tied to.
class ChartData : public SqliteFixture {
protected:
    void SetUp() override
    {
        SqliteFixture::SetUp();
        exec(QStringLiteral("CREATE TABLE t (name TEXT, a REAL, b REAL, c REAL)"));
        for (int i = 1; i <= 10; ++i)
            exec(QStringLiteral("INSERT INTO t VALUES ('n%1', %1, %2, %3)").arg(i).arg(i * 10).arg(i * 100));
        q = query(QStringLiteral("SELECT * FROM t"));
    }
    std::unique_ptr<TQuery> q;
    TDBChart chart;
};

struct KindCase {
    const char* kind;
    std::function<TChartSeries*()> make;
};

// The lists of each kind are bound in order to a, b, c, and the name column gives the labels.
// Point 2 is row 3: x = 3 and y = 30, while z is 300 only for kinds with three lists and 0
// otherwise.
TEST_F(ChartData, EveryKindReadsItsBoundListsInOrder)
{
    const KindCase cases[] = {
        {"line", [] { return new TLineSeries; }},         {"bar", [] { return new TBarSeries; }},
        {"hbar", [] { return new THorizBarSeries; }},     {"area", [] { return new TAreaSeries; }},
        {"point", [] { return new TPointSeries; }},       {"pie", [] { return new TPieSeries; }},
        {"fastline", [] { return new TFastLineSeries; }}, {"gantt", [] { return new TGanttSeries; }},
        {"bubble", [] { return new TBubbleSeries; }},
    };
    const QString fields[] = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.kind);
        std::unique_ptr<TChartSeries> s(c.make());
        s->SetParentChart(&chart);
        s->SetDataSource(q.get());
        s->SetXLabelsSource(QStringLiteral("name"));
        const auto lists = s->ValueLists();
        for (std::size_t i = 0; i < lists.size(); ++i)
            lists[i]->SetValueSource(fields[i]);
        s->CheckDataSource();
        ASSERT_EQ(s->Count(), 10);
        const TChartPoint& p = s->Points()[2];
        EXPECT_EQ(p.x, 3);
        EXPECT_EQ(p.y, 30);
        EXPECT_EQ(p.z, lists.size() == 3 ? 300 : 0);
        EXPECT_EQ(p.label, QStringLiteral("n3"));
    }
}

// With only the Y list bound, x falls back to the point's index, so point 4 has x = 4, and y = b ×
// 0.5 = 50 × 0.5 = 25.
TEST_F(ChartData, AnUnboundListCountsThePointsAndAMultiplierScales)
{
    TBarSeries s;
    s.SetParentChart(&chart);
    s.SetDataSource(q.get());
    s.YValues()->SetValueSource(QStringLiteral("b"));
    s.YValues()->SetMultiplier(0.5);
    s.CheckDataSource();
    ASSERT_EQ(s.Count(), 10);
    EXPECT_EQ(s.Points()[4].x, 4);
    EXPECT_EQ(s.Points()[4].y, 25);
}

// A field name the dataset lacks and a closed dataset both throw, and either way the points read
// before are cleared.
TEST_F(ChartData, AMissingFieldOrClosedDatasetRaisesAndLeavesTheSeriesEmpty)
{
    TLineSeries s;
    s.SetParentChart(&chart);
    s.SetDataSource(q.get());
    s.YValues()->SetValueSource(QStringLiteral("a"));
    s.CheckDataSource();
    ASSERT_EQ(s.Count(), 10);
    s.YValues()->SetValueSource(QStringLiteral("nosuch"));
    EXPECT_THROW(s.CheckDataSource(), Exception);
    EXPECT_EQ(s.Count(), 0);
    s.YValues()->SetValueSource(QStringLiteral("a"));
    q->Close();
    EXPECT_THROW(s.CheckDataSource(), Exception);
    EXPECT_EQ(s.Count(), 0);
}

// Changing the page size or page re-reads the series with no CheckDataSource call. Ten rows at
// three a page make 4 pages, and the last holds only row 10.
TEST_F(ChartData, PagingFeedsEachSeriesOnlyItsPage)
{
    TLineSeries s;
    s.SetParentChart(&chart);
    s.SetDataSource(q.get());
    s.YValues()->SetValueSource(QStringLiteral("a"));

    chart.SetMaxPointsPerPage(0); // one page of everything
    EXPECT_EQ(chart.NumPages(), 1);
    EXPECT_EQ(s.Count(), 10);

    chart.SetMaxPointsPerPage(3);
    EXPECT_EQ(chart.Page(), 1);
    EXPECT_EQ(chart.NumPages(), 4);
    ASSERT_EQ(s.Count(), 3);
    EXPECT_EQ(s.Points()[0].y, 1);

    chart.SetPage(4);
    ASSERT_EQ(s.Count(), 1);
    EXPECT_EQ(s.Points()[0].y, 10);
    EXPECT_EQ(s.Points()[0].x, 0); // counted within its page

    // SetPage keeps the page within 1 to NumPages.
    chart.SetPage(9); // beyond the end: the last page
    EXPECT_EQ(chart.Page(), 4);
    chart.SetPage(0);
    EXPECT_EQ(chart.Page(), 1);
    EXPECT_EQ(s.Points()[2].y, 3);
}

// off is bound to the ten-row query but inactive, so only on's two rows count: one point a page
// gives 2 pages, and off is never read.
TEST_F(ChartData, InactiveSeriesAreNotReadNorCountedForPages)
{
    TLineSeries on, off;
    for (TLineSeries* s : {&on, &off}) {
        s->SetParentChart(&chart);
        s->YValues()->SetValueSource(QStringLiteral("a"));
    }
    on.SetDataSource(q.get());
    auto small = query(QStringLiteral("SELECT * FROM t WHERE a <= 2"));
    off.SetDataSource(small.get());
    off.SetActive(false);
    on.SetDataSource(small.get());
    off.SetDataSource(q.get());
    chart.SetMaxPointsPerPage(1);
    EXPECT_EQ(chart.NumPages(), 2);
    EXPECT_EQ(off.Count(), 0);
}

// Destroying the dataset unbinds the series, and checking a series with no source does not throw.
TEST_F(ChartData, AFreedDatasetLeavesTheSeriesUnbound)
{
    TLineSeries s;
    s.SetParentChart(&chart);
    s.SetDataSource(q.get());
    q.reset();
    EXPECT_EQ(s.DataSource(), nullptr);
    EXPECT_NO_THROW(s.CheckDataSource());
}

// SetParentChart appends to the chart's list in order. Deleting a series takes it out, so b moves
// to index 0, and FreeAllSeries empties the list.
TEST(ChartSeriesList, SeriesJoinAndLeaveTheirChart)
{
    TDBChart chart;
    auto* a = new TLineSeries;
    auto* b = new TPieSeries;
    a->SetParentChart(&chart);
    b->SetParentChart(&chart);
    ASSERT_EQ(chart.SeriesCount(), 2);
    EXPECT_EQ(chart.SeriesIndexOf(b), 1);
    delete a;
    ASSERT_EQ(chart.SeriesCount(), 1);
    EXPECT_EQ(chart.Series(0), b);
    chart.FreeAllSeries();
    EXPECT_EQ(chart.SeriesCount(), 0);
}

} // namespace
