// The first page of a graph window beside the same page read and drawn
// with the raw SQLite C API and a plain Qt Charts line series.
//
// - Graph window: a child window shows a query over the 1,000,000-row ITEMS
//   table; a graph window with 1,000 points a page has a line graph of PRICE
//   by NAME over it (made untimed, then the database closed). Timed: the
//   database and the query open, the graph window refreshes its series
//   (the first page read, the pages counted) and the chart is drawn at
//   800 x 600. For reference, the same with the windows made and the graph
//   added in the timing.
// - Raw peer: opens the same file as our SQLite driver does (read-write,
//   SQLITE_OPEN_NOMUTEX, WAL), steps the same SELECT for 1,000 rows into a
//   QLineSeries and draws a QChart with it at 800 x 600.
// Both check that they read the same 1,000 values. Peak memory of the graph
// window's first page in a fresh child process, as growth over a baseline
// taken just before it, at 1,000,000 and 10,000,000 rows: it must stay flat.
//
// The tables are the grid benchmark's, kept in /tmp/quarvel-gridbench-cache.
//
// Coloured bars (no database): a chart with one bar series of 1,000 and of
// 100,000 points, a colour per bar (the graph window's default) and value
// marks, drawn for the first time at 800 x 600 (the chart made, the points
// added, the picture drawn), against a plain Qt Charts QBarSeries with one
// QBarSet of one colour over the same values, its default axes, drawn at
// the same size. The two take turns (and turns at going first); the median
// of the paired ratios must be at most 1.5x. Peak memory of each side in a
// fresh child process at both sizes: ours must grow linearly, by no more a
// point than the peer's.
//
//   bench_graph [--graphbench_no_10m] [--graphbench_bars_only] [benchmark options]
//   (QV_BENCH_PAIRS=N runs N pairs instead of 9;
//   QV_BARS_ROUNDS=N takes N pairs of the coloured bars at each size instead
//   of 7 at 1,000 and 3 at 100,000 points.)

#include "BenchDatabases.h"
#include "ItemsTable.h"
#include "MedianRatios.h"
#include "MemoryCases.h"
#include "NullMainServices.h"
#include "SameCpu.h"

#include "analysis/graph/FChlGraph.h"
#include "components/controls/RegisterSmallControls.h"
#include "components/trees/ListView.h"
#include "components/trees/RegisterTrees.h"
#include "datasets/EnhQuery.h"
#include "platform/chart/ChartSeries.h"
#include "platform/chart/DBChart.h"
#include "platform/classlib/ComponentStream.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/RegisterControls.h"
#include "platform/controls/StdCtrls.h"

#include <QApplication>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGraphicsScene>
#include <QLineSeries>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kPagePoints = 1000;
constexpr int kWidth = 800;
constexpr int kHeight = 600;
const QString kAlias = QStringLiteral("GRAPHBENCH");
const char* const kSelect = "SELECT ID, NAME, PRICE FROM ITEMS";

// The main window's part: an MDI area to list the source window in.
class Services : public NullMainServices {
public:
    QMdiArea area;
    QMdiArea* MdiArea() const override { return const_cast<QMdiArea*>(&area); }
};

// The value the page's last point must have (PRICE of row 1,000).
constexpr double kLastPrice = kPagePoints * 0.5;

QImage drawn;

// The peers' drawing: a plain Qt Charts chart with its default axes,
// laid out at 800 x 600 and drawn into an image through a scene.
QImage drawPlainChart(QChart& chart)
{
    chart.createDefaultAxes();
    chart.resize(kWidth, kHeight);
    QGraphicsScene scene;
    scene.addItem(&chart);
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        scene.render(&painter, QRectF(0, 0, kWidth, kHeight), QRectF(0, 0, kWidth, kHeight));
    }
    scene.removeItem(&chart);
    return image;
}

// --- Graph window --------------------------------------------------------------

// A source window over ITEMS and a graph window with a line graph of PRICE
// by NAME on it, made as the user makes them; then the database is closed,
// so that showing the first page opens it again as the raw side does.
struct GraphWindows {
    std::unique_ptr<TDatabase> db;
    TFormNVXChildVoid* source = nullptr;
    TEnhQuery* query = nullptr;
    TFormNVXChildGraphic* graph = nullptr;

    explicit GraphWindows(const QString& file)
    {
        db = OpenSqliteDatabase(kAlias, file);
        source = new TFormNVXChildVoid;
        source->SetCaption(QStringLiteral("1 - Items"));
        query = new TEnhQuery(source);
        query->SetCaption(QStringLiteral("Master"));
        query->SetDatabaseName(kAlias);
        query->SQL()->SetText(QString::fromLatin1(kSelect));
        query->Open();

        graph = new TFormNVXChildGraphic;
        graph->RefreshDataSources();
        graph->DBChart()->SetMaxPointsPerPage(kPagePoints);
        graph->DBChart()->SetBounds(0, 0, kWidth, kHeight);
        TComboBox* sources = graph->CBDataSrc();
        sources->setCurrentIndex(0);
        emit sources->activated(0);
        graph->CBFieldObj()->setCurrentIndex(graph->CBFieldObj()->Items()->IndexOf(QStringLiteral("NAME")));
        graph->CBFieldVal1()->setCurrentIndex(graph->CBFieldVal1()->Items()->IndexOf(QStringLiteral("PRICE")));
        graph->ListViewGrfType()->SetSelected(graph->ListViewGrfType()->Item(6)); // "Line"
        graph->BtnInsert()->click();
    }
    ~GraphWindows()
    {
        delete graph;
        delete source;
        db.reset();
    }
    void closeDatabase() { db->Close(); }

    // The first page: the database and the query open, the graph window
    // reads its series' first page (Refresh) and the chart is drawn.
    bool showFirstPage()
    {
        db->Open();
        query->Open();
        graph->RefreshSeries();
        drawn = graph->DBChart()->ToImage(QSize(kWidth, kHeight));
        TChartSeries* s = graph->DBChart()->SeriesCount() == 1 ? graph->DBChart()->Series(0) : nullptr;
        return s && s->Count() == kPagePoints && s->Points().back().y == kLastPrice
               && graph->DBChart()->Page() == 1;
    }
};

bool graphFirstPage(const QString& file)
{
    GraphWindows windows(file);
    windows.closeDatabase();
    return windows.showFirstPage();
}

// --- Raw peer -----------------------------------------------------------------------

bool rawFirstPage(const QString& file)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr)
        != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    sqlite3_busy_timeout(db, 5000);
    sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, kSelect, -1, &stmt, nullptr);
    auto* line = new QLineSeries;
    QStringList names;
    int rows = 0;
    while (rows < kPagePoints && sqlite3_step(stmt) == SQLITE_ROW) {
        names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)));
        line->append(rows, sqlite3_column_double(stmt, 2));
        ++rows;
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    const bool ok = rows == kPagePoints && line->at(kPagePoints - 1).y() == kLastPrice && names.size() == rows;

    QChart chart;
    chart.setAnimationOptions(QChart::NoAnimation);
    chart.addSeries(line);
    drawn = drawPlainChart(chart);
    return ok;
}

void graphCase(benchmark::State& state, const QString& file)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto windows = std::make_unique<GraphWindows>(file);
        windows->closeDatabase();
        state.ResumeTiming();
        const bool ok = windows->showFirstPage();
        state.PauseTiming();
        windows.reset();
        state.ResumeTiming();
        if (!ok)
            return state.SkipWithError("the graph window did not show the first page's 1,000 points");
    }
}

// For reference: the windows made, the graph added by the user and its
// first page shown, all timed.
void graphMadeCase(benchmark::State& state, const QString& file)
{
    for (auto _ : state)
        if (!graphFirstPage(file))
            return state.SkipWithError("the graph window did not show the first page's 1,000 points");
}

void rawCase(benchmark::State& state, const QString& file)
{
    for (auto _ : state)
        if (!rawFirstPage(file))
            return state.SkipWithError("the raw side did not read the first 1,000 rows");
}

// --- Coloured bars ----------------------------------------------------------------------

// The same values on both sides: a saw with some noise, none negative.
std::vector<double> barValues(int n)
{
    std::vector<double> values(static_cast<std::size_t>(n));
    quint32 seed = 12345;
    for (int i = 0; i < n; ++i) {
        seed = seed * 1664525u + 1013904223u;
        values[std::size_t(i)] = 1000.0 + (i % 97) * 37.5 + double(seed % 1000);
    }
    return values;
}

// Ours: the chart a graph window draws for a Bars graph (a colour per bar,
// value marks, gradient bars, 3D look), made, filled and drawn.
bool oursBarsFirstDraw(const std::vector<double>& values)
{
    TDBChart chart;
    chart.SetBounds(0, 0, kWidth, kHeight);
    chart.Legend()->SetVisible(false);
    chart.SetChart3DPercent(30);
    auto* series = new TBarSeries(&chart);
    series->SetColorEachPoint(true);
    series->SetBarStyle(bsRectGradient);
    series->Marks()->SetStyle(smsValue);
    series->Marks()->SetVisible(true);
    series->SetParentChart(&chart);
    for (std::size_t i = 0; i < values.size(); ++i)
        series->AddPoint({double(i), values[i], 0, QString(), clNone});
    drawn = chart.ToImage(QSize(kWidth, kHeight));
    return series->Count() == int(values.size()) && !drawn.isNull();
}

// The peer: a plain Qt Charts bar series of one colour over the same
// values, with its default axes, drawn at the same size.
bool peerBarsFirstDraw(const std::vector<double>& values)
{
    QChart chart;
    chart.setAnimationOptions(QChart::NoAnimation);
    chart.legend()->setVisible(false);
    auto* series = new QBarSeries;
    auto* set = new QBarSet(QStringLiteral("Values"));
    QList<qreal> list;
    list.reserve(qsizetype(values.size()));
    for (double v : values)
        list.append(v);
    set->append(list);
    set->setColor(QColor(31, 119, 180));
    series->append(set);
    chart.addSeries(series);
    drawn = drawPlainChart(chart);
    return set->count() == qsizetype(values.size());
}

double secondsOf(const std::function<bool()>& run, bool& ok)
{
    const auto t0 = std::chrono::steady_clock::now();
    ok = run() && ok;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Pairs of runs, the sides taking turns at going first; prints both medians
// and the median of the paired ratios against the goal.
bool timeColouredBars(int points, int rounds)
{
    const std::vector<double> values = barValues(points);
    bool ok = true;
    // A first drawing of each loads fonts and styles.
    oursBarsFirstDraw(barValues(10));
    peerBarsFirstDraw(barValues(10));
    const benchratio::Pairs pairs =
        benchratio::RunPairs(rounds, [&] { return secondsOf([&] { return oursBarsFirstDraw(values); }, ok); },
                             [&] { return secondsOf([&] { return peerBarsFirstDraw(values); }, ok); });
    const double ratio = pairs.ratio();
    std::printf("  coloured bars, %7d points, first draw:  ours %9.1f ms  peer %9.1f ms (medians of %d pairs)\n"
                "    median of paired ratios ours/peer %.3fx (goal at most 1.5x: %s)\n",
                points, pairs.oursMedian() * 1e3, pairs.peerMedian() * 1e3, rounds, ratio,
                ratio <= 1.5 ? "met" : "NOT met");
    std::fflush(stdout);
    return ok;
}

int barsMemoryChild(bool ours, int points)
{
    const std::vector<double> values = barValues(points);
    // Fonts and styles of a first drawing belong to no size.
    if (ours)
        oursBarsFirstDraw(barValues(10));
    else
        peerBarsFirstDraw(barValues(10));
    return benchmem::PrintPeakGrowthOf([&] { return ours ? oursBarsFirstDraw(values) : peerBarsFirstDraw(values); });
}

double barsMemoryKiB(bool ours, int points)
{
    return benchmem::ChildPeakGrowthKiB({QStringLiteral("--graphbench_bars_memory_child"),
                                         ours ? QStringLiteral("ours") : QStringLiteral("peer"),
                                         QString::number(points)})
        .value_or(-1);
}

void printBarsMemory(int small, int big)
{
    const double oursSmall = barsMemoryKiB(true, small), oursBig = barsMemoryKiB(true, big);
    const double peerSmall = barsMemoryKiB(false, small), peerBig = barsMemoryKiB(false, big);
    if (oursSmall < 0 || oursBig < 0 || peerSmall < 0 || peerBig < 0) {
        std::printf("  coloured bars memory: not measured\n");
        return;
    }
    const double extra = double(big - small);
    const double oursPerPoint = std::max(0.0, oursBig - oursSmall) * 1024 / extra;
    const double peerPerPoint = std::max(0.0, peerBig - peerSmall) * 1024 / extra;
    std::printf("  coloured bars peak memory growth: ours %.1f MB at %d, %.1f MB at %d points; peer %.1f MB, %.1f MB\n"
                "    per added point: ours %.0f bytes, peer %.0f bytes (goal: linear, at most the peer's a point: %s)\n",
                oursSmall / 1024, small, oursBig / 1024, big, peerSmall / 1024, peerBig / 1024, oursPerPoint,
                peerPerPoint, oursPerPoint <= peerPerPoint ? "met" : "NOT met");
    std::fflush(stdout);
}

// --- Peak memory ----------------------------------------------------------------------

int memoryChild(const QString& file)
{
    graphFirstPage(file); // fonts, styles and the statement cache of a first run
    return benchmem::PrintPeakGrowthOf([&] { return graphFirstPage(file); });
}

class GraphRatios : public benchmem::MemoryRatioReporter {
protected:
    void printRatios() override
    {
        printf("  fair peer: the raw SQLite C API (opened as our driver opens: read-write, NOMUTEX, WAL) reading "
               "the same 1,000 rows into a plain Qt Charts QLineSeries, drawn at the same size\n");
        ratio("graph window first page of 1,000 points / raw, 1M rows", "graph_first_page/1M", "raw_first_page/1M",
              1.5);
        ratio("  windows made and graph added too / raw, 1M rows", "graph_made_first_page/1M", "raw_first_page/1M",
              0);
        PrintFlatAcrossSizes(memory(), "graph window first page memory growth", "memory_graph_first_page");
    }
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerClasslibClasses();
    registerControlClasses();
    registerTreeClasses();
    registerSmallControlClasses();
    TClassRegistry::registerClass<TEnhQuery>();
    registerGraphClasses();
    Services services;
    setMainServices(&services);
    benchcpu::PinToCurrentCpu();
    if (argc == 3 && std::strcmp(argv[1], "--graphbench_memory_child") == 0)
        return memoryChild(QString::fromLocal8Bit(argv[2]));
    if (argc == 4 && std::strcmp(argv[1], "--graphbench_bars_memory_child") == 0)
        return barsMemoryChild(std::strcmp(argv[2], "ours") == 0, std::atoi(argv[3]));
    // One first draw of one side (for callgrind: --graphbench_bars_once ours|peer N).
    if (argc == 4 && std::strcmp(argv[1], "--graphbench_bars_once") == 0) {
        const std::vector<double> values = barValues(std::atoi(argv[3]));
        return (std::strcmp(argv[2], "ours") == 0 ? oursBarsFirstDraw(values) : peerBarsFirstDraw(values)) ? 0 : 1;
    }

    benchratio::BenchArguments args(argc, argv);
    const bool with10m = !args.take("--graphbench_no_10m");
    const bool barsOnly = args.take("--graphbench_bars_only");
    // The peer takes over a minute for 100,000 bars (an item and an axis
    // label for each): fewer pairs there.
    const bool roundsGiven = qEnvironmentVariableIsSet("QV_BARS_ROUNDS");
    const int smallRounds = roundsGiven ? std::max(1, qEnvironmentVariableIntValue("QV_BARS_ROUNDS")) : 7;
    const int bigRounds = roundsGiven ? smallRounds : 3;
    auto runBars = [smallRounds, bigRounds] {
        std::printf("\nColoured bars (fair peer: a plain Qt Charts QBarSeries, one QBarSet of one colour over the same "
                    "values, default axes, drawn at %d x %d):\n",
                    kWidth, kHeight);
        const bool ok = timeColouredBars(1000, smallRounds) && timeColouredBars(100000, bigRounds);
        printBarsMemory(1000, 100000);
        return ok;
    };
    if (barsOnly) {
        const bool ok = runBars();
        setMainServices(nullptr);
        return ok ? 0 : 1;
    }
    if (!MakeItemsTableSizes(with10m))
        return 1;
    // Warm both sides once: the first drawing of a process loads fonts.
    const ItemsTableSize& first = ItemsTableSizes().front();
    if (!graphFirstPage(first.file) || !rawFirstPage(first.file))
        return 1;

    const std::string at = std::string("/") + first.label;
    benchratio::RegisterOnce("graph_first_page" + at, graphCase, first.file);
    benchratio::RegisterOnce("graph_made_first_page" + at, graphMadeCase, first.file);
    benchratio::RegisterOnce("raw_first_page" + at, rawCase, first.file);
    for (const ItemsTableSize& size : ItemsTableSizes())
        benchmem::RegisterChildMemoryCase(std::string("memory_graph_first_page/") + size.label,
                                          {QStringLiteral("--graphbench_memory_child"), size.file});

    GraphRatios reporter;
    if (!args.runPaired(reporter, benchratio::PairCount(9)))
        return 1;
    const bool barsOk = runBars();
    setMainServices(nullptr);
    return barsOk ? 0 : 1;
}
