// The chart and grid commands of an analysis module: paging by a press
// near a chart's edges, points per page, the check items, saving in the
// three formats, and the grid popup's target.
#include "CustomFixture.h"

#include "datasets/EnhDBGrd.h"
#include "platform/chart/ChartSeries.h"
#include "platform/chart/DBChart.h"
#include "platform/controls/Menus.h"

#include <QDir>
#include <QFile>

namespace {

// The module's chart alone, 300 pixels wide, its first series holding `points` points.
TDBChart* chartWithPoints(TFormNVXChildCustom* window, int points)
{
    // The fixture's chart; it is aligned to nothing so that the bounds below hold.
    auto* chart = dynamic_cast<TDBChart*>(window->FindComponent(QStringLiteral("DBChart")));
    chart->SetAlign(alNone);
    // A fixed 300-pixel width makes the edge zones used by the paging test predictable.
    chart->SetBounds(0, 0, 300, 200);
    TChartSeries* series = chart->Series(0);
    series->SetActive(true);
    // Point i sits at x = i, y = i*i, labelled with its number.
    for (int i = 0; i < points; ++i)
        series->AddPoint({double(i), double(i * i), 0, QString::number(i)});
    // The popup's component is the chart that the menu commands act on when they are called with
    // no sender.
    window->PopupMenuDefGraph()->SetPopupComponent(chart);
    return chart;
}

} // namespace

// 25 points at 10 per page make three pages; from page 2, x below 20 goes back, x above 280 goes
// forward, anything between stays.
TEST_F(CustomTest, PressNearAChartEdgePagesIt)
{
    TFormNVXChildCustom* window = newWindow(QStringLiteral("1 - Chart"));
    window->Prepare();
    TDBChart* chart = chartWithPoints(window, 25);
    chart->SetMaxPointsPerPage(10);
    const struct {
        int x;
        int page;
    } cases[] = {{0, 1}, {19, 1}, {20, 2}, {150, 2}, {280, 2}, {281, 3}, {299, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        chart->SetPage(2);
        // The right button pages too, as the left does below.
        window->DBChartMouseDown(chart, mbRight, 0, c.x, 50);
        EXPECT_EQ(chart->Page(), c.page);
    }
    // The first and the last page are as far as it goes.
    chart->SetPage(3);
    // On the last page a press at the right edge changes nothing, and on the first page a press at
    // the left edge changes nothing.
    window->DBChartMouseDown(chart, mbLeft, 0, 299, 50);
    EXPECT_EQ(chart->Page(), 3);
    chart->SetPage(1);
    window->DBChartMouseDown(chart, mbLeft, 0, 0, 50);
    EXPECT_EQ(chart->Page(), 1);
}

// 0 means all points on one page. Decreasing from 0 gives 10, or one less than the points when
// fewer (8 gives 7), never below 1; increasing from 0 stays 0; "all" sets 0.
TEST_F(CustomTest, PointsPerPageCommandsStayWithinBounds)
{
    const struct {
        int points;
        int start;
        void (TFormNVXChildCustom::*command)(TObject*);
        int expected;
    } cases[] = {
        {25, 0, &TFormNVXChildCustom::PopDefGrafDecPPPItemClick, 10},
        {8, 0, &TFormNVXChildCustom::PopDefGrafDecPPPItemClick, 7},
        {1, 0, &TFormNVXChildCustom::PopDefGrafDecPPPItemClick, 1},
        {0, 0, &TFormNVXChildCustom::PopDefGrafDecPPPItemClick, 1},
        {25, 5, &TFormNVXChildCustom::PopDefGrafDecPPPItemClick, 4},
        {25, 1, &TFormNVXChildCustom::PopDefGrafDecPPPItemClick, 1},
        {25, 0, &TFormNVXChildCustom::PopDefGrafIncPPPItemClick, 0},
        {25, 5, &TFormNVXChildCustom::PopDefGrafIncPPPItemClick, 6},
        {25, 5, &TFormNVXChildCustom::PopDefGrafAllPPPItemClick, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.points << " points from " << c.start);
        TFormNVXChildCustom* window = newWindow(QStringLiteral("Chart"));
        window->Prepare();
        TDBChart* chart = chartWithPoints(window, c.points);
        chart->SetMaxPointsPerPage(c.start);
        (window->*c.command)(nullptr);
        EXPECT_EQ(chart->MaxPointsPerPage(), c.expected);
        closeWindow(window);
    }
}

TEST_F(CustomTest, ChartCheckItemsToggleAndActOnThePopupChartOnly)
{
    TFormNVXChildCustom* window = newWindow(QStringLiteral("1 - Chart"));
    window->Prepare();
    TMenuItem* view3D = window->MenuItem(QStringLiteral("PopDefGrafView3DItem"));
    TMenuItem* vertical = window->MenuItem(QStringLiteral("PopDefGrafLabelsXVertItem"));
    TMenuItem* legend = window->MenuItem(QStringLiteral("PopDefGrafLegendaItem"));

    // Opened on nothing: nothing changes, not even the marks.
    window->PopDefGrafView3DItemClick(nullptr);
    EXPECT_TRUE(view3D->Checked());

    // The items reach their handlers as a click on the menu does.
    TDBChart* chart = chartWithPoints(window, 3);
    // Each handler flips its item's check mark and applies it to the chart.
    view3D->Click();
    vertical->Click();
    legend->Click();
    EXPECT_FALSE(view3D->Checked());
    EXPECT_FALSE(chart->View3D());
    EXPECT_TRUE(vertical->Checked());
    EXPECT_EQ(chart->BottomAxis()->LabelsAngle(), 90);
    EXPECT_TRUE(legend->Checked());
    EXPECT_TRUE(chart->Legend()->Visible());
    // A second call turns the labels back to horizontal.
    window->PopDefGrafLabelsXVertItemClick(nullptr);
    EXPECT_EQ(chart->BottomAxis()->LabelsAngle(), 0);
}

// With no extension typed, filter 1 or 4 adds BMP, 2 adds WMF and 3 adds EMF; a trailing dot is
// simply completed. An image extension that is typed is kept, and any other extension is refused.
TEST_F(CustomTest, SaveAddsTheFilterExtensionAndRefusesOthers)
{
    TFormNVXChildCustom* window = newWindow(QStringLiteral("1 - Chart"));
    window->Prepare();
    chartWithPoints(window, 3);
    const QDir folder(dir.path());
    const struct {
        const char* typed;
        int filter;
        const char* written; // nullptr: nothing
    } cases[] = {
        {"plain", 2, "plain.WMF"},
        {"dotted.", 3, "dotted.EMF"},
        {"picture", 1, "picture.BMP"},
        {"any", 4, "any.BMP"},
        {"kept.emf", 1, "kept.emf"},
        {"notes.txt", 1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // The scripted questions are counted before each save, so only that save's questions are
        // compared.
        const int warningsBefore = int(ui.questions().size());
        ui.answerSave(folder.filePath(QString::fromLatin1(c.typed)), c.filter);
        window->PopDefGrafSaveItemClick(nullptr);
        if (c.written) {
            EXPECT_TRUE(QFile::exists(folder.filePath(QString::fromLatin1(c.written))));
        } else {
            EXPECT_FALSE(QFile::exists(folder.filePath(QString::fromLatin1(c.typed))));
            // More than one new question means the save dialog and then a warning; the file itself
            // was not written.
            EXPECT_GT(int(ui.questions().size()), warningsBefore + 1); // the dialog, then the warning
        }
    }
}

TEST_F(CustomTest, GridPopupActsOnTheGridItWasOpenedOn)
{
    TFormNVXChildCustom* window = newWindow(QStringLiteral("1 - Grid"));
    window->Prepare();
    auto* grid = dynamic_cast<TEnhDBGrid*>(window->FindComponent(QStringLiteral("DBGridDetail")));
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->PopupMenu(), window->PopupMenuDefGrid());
    // A style other than raised, so the restore can be seen.
    grid->SetCellStyle(csLowered);

    // With no popup component and no grid focused, the restore finds no grid and leaves the style.
    window->PopDefGridRestoreSetClick(nullptr); // opened on nothing, no grid focused
    EXPECT_EQ(grid->CellStyle(), csLowered);
    window->PopupMenuDefGrid()->SetPopupComponent(grid);
    // Once the popup is tied to the grid, the restore sets raised cells.
    window->PopDefGridRestoreSetClick(nullptr);
    EXPECT_EQ(grid->CellStyle(), csRaised);
}
