// The table windows on data, beside the same work done with the raw SQLite
// C API:
//
// - Following a master: a master window over 100,000 masters steps through
//   1,000 records while two detail windows over an indexed 1,000,000-row
//   table follow it; the raw side steps the masters' SELECT and runs two
//   indexed SELECTs, prepared once and bound per step, reading their rows
//   as values of their own types, as the windows' datasets do. Neither
//   side paints between steps, so neither makes texts of the values.
// - First screen: a table window over 1,000,000 and 10,000,000 rows is made,
//   laid out, opened and its first screen painted, then closed; the raw side
//   opens the database, lays out a window of the same size with a plain
//   table view, reads the same screen of rows into it, paints and closes. For reference, the same window without its rows shows what the
//   window itself costs. Peak memory of both, in a fresh child process per
//   case, as growth over a baseline taken just before it.
//
// The two cases of each ratio run in alternating pairs and the ratio is the
// median of the pairs' ratios. The master-detail tables are made once and kept in
// /tmp/quarvel-winbench-cache; the big item tables are the grid benchmark's
// (same layout, made the same way when missing), in
// /tmp/quarvel-gridbench-cache.
//
//   bench_dataset_windows [--winbench_10m] [benchmark options]   (the 10,000,000 rows when asked)
//   (QV_BENCH_PAIRS=N runs N pairs instead of 9.)

#include "BenchWindows.h"
#include "ItemsTable.h"
#include "MedianRatios.h"
#include "MemoryCases.h"
#include "RawSqlite.h"
#include "SqliteLikeDriver.h"
#include "datasets/EnhDBGrd.h"
#include "datasets/EnhQuery.h"

#include <QApplication>
#include <QTableView>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kSteps = 1000;
constexpr int kMasters = 100000;
constexpr int kDetails = 1000000;
constexpr int kWidth = 800;
constexpr int kHeight = 600;

// Ten details a master, spread over the table so that only the index finds
// them quickly.
QString linkTables()
{
    return benchmem::CachedSqliteFile(
        QStringLiteral("/tmp/quarvel-winbench-cache"), QStringLiteral("links.sqlite"),
        QStringLiteral("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"
                       "CREATE TABLE MASTERS (MASTER_ID INTEGER PRIMARY KEY, NAME VARCHAR(30));"
                       "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) "
                       "INSERT INTO MASTERS SELECT x, 'master ' || x FROM c;"
                       "CREATE TABLE DETAILS (ID INTEGER PRIMARY KEY, MASTER_ID INTEGER, "
                       "AMOUNT FLOAT, NOTE VARCHAR(30));"
                       "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %2) "
                       "INSERT INTO DETAILS SELECT x, (x - 1) % %1 + 1, x * 0.25, 'line ' || x FROM c;"
                       "CREATE INDEX DETAILS_MASTER ON DETAILS (MASTER_ID);")
            .arg(kMasters)
            .arg(kDetails));
}

// The screen the window shows, for the raw side to read and paint the same.
int g_pageRows = 0;

// --- Following a master ---------------------------------------------------------

void windowsFollowMaster(benchmark::State& state, const QString& file)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto w = std::make_unique<MasterDetailWindows>(file);
        if (!w->error.isEmpty())
            return state.SkipWithError(qPrintable(w->error));
        const int first = w->masterId();
        state.ResumeTiming();
        for (int i = 0; i < kSteps; ++i)
            w->step();
        state.PauseTiming();
        const int a = w->detailRows(*w->detailA), b = w->detailRows(*w->detailB);
        if (w->masterId() != first + kSteps || a != kDetails / kMasters || b != a)
            return state.SkipWithError("the details did not follow the master");
        w.reset();
        state.ResumeTiming();
    }
}

void rawFollowMaster(benchmark::State& state, const QString& file)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto raw = std::make_unique<RawMasterDetail>(file);
        if (!raw->ok())
            return state.SkipWithError("the raw statements could not be prepared");
        const int first = raw->masterId();
        state.ResumeTiming();
        for (int i = 0; i < kSteps; ++i)
            raw->step();
        state.PauseTiming();
        if (raw->masterId() != first + kSteps || raw->detailRows() != kDetails / kMasters)
            return state.SkipWithError("the raw side read the wrong rows");
        raw.reset();
        state.ResumeTiming();
    }
}

// --- First screen ------------------------------------------------------------------

void windowFirstScreen(benchmark::State& state, const QString& file)
{
    for (auto _ : state) {
        TableWindow w(file, kWidth, kHeight);
        w.firstScreen();
        if (!w.window->QueryMaster()->Active())
            return state.SkipWithError("the table window did not open");
    }
}

void windowWithoutData(benchmark::State& state, const QString& file)
{
    for (auto _ : state) {
        TableWindow w(file, kWidth, kHeight);
        w.emptyScreen();
    }
}

void rawFirstScreen(benchmark::State& state, const QString& file)
{
    for (auto _ : state) {
        RawFirstScreen raw(file, kWidth, kHeight);
        raw.show(g_pageRows);
        if (raw.rowsRead() != g_pageRows)
            return state.SkipWithError("the raw side read too few rows");
    }
}

// Finds the screen the window shows, and warms up what the first window of
// a process loads (fonts, styles).
void measureScreen(const QString& file)
{
    TableWindow w(file, kWidth, kHeight);
    w.firstScreen();
    g_pageRows = w.window->EnhDBGrid()->VisibleRowCount();
}

// --- Peak memory in a fresh child process -------------------------------------------

int memoryChild(const QString& file, const QString& who)
{
    measureScreen(file);
    return benchmem::PrintPeakGrowthOf([&] {
        if (who == QLatin1String("window")) {
            TableWindow w(file, kWidth, kHeight);
            w.firstScreen();
        } else {
            RawFirstScreen raw(file, kWidth, kHeight);
            raw.show(g_pageRows);
        }
        return true;
    });
}

void registerCases(const QString& links)
{
    using Case = void (*)(benchmark::State&, const QString&);
    const std::pair<const char*, Case> following[] = {{"windows_follow_master", windowsFollowMaster},
                                                      {"raw_follow_master", rawFollowMaster}};
    for (const auto& [name, run] : following)
        benchratio::RegisterOnce(name, run, links);
    for (const ItemsTableSize& size : ItemsTableSizes()) {
        const std::string at = std::string("/") + size.label;
        const std::pair<const char*, Case> screens[] = {{"window_first_screen", windowFirstScreen},
                                                        {"window_without_data", windowWithoutData},
                                                        {"raw_first_screen", rawFirstScreen}};
        for (const auto& [name, run] : screens)
            benchratio::RegisterOnce(name + at, run, size.file);
        for (const char* who : {"window", "raw"})
            benchmem::RegisterChildMemoryCase(std::string("memory_") + who + "_first_screen" + at,
                                              {QStringLiteral("--winbench_memory_child"), size.file,
                                               QString::fromLatin1(who)});
    }
}

class WindowRatios : public benchmem::MemoryRatioReporter {
protected:
    void printRatios() override
    {
        printf("  fair peer: the SQLite C API (%s), statements prepared once and bound per step; for the\n"
               "  first screen a plain QTableView over a QStandardItemModel of the same size\n",
               benchsqlite::SqliteOpenFlagsText());
        for (const char* who : {"windows_follow_master", "raw_follow_master"}) {
            if (!listing() && !series(who).empty())
                printf("  %-50s %.1f us a step\n", who, medianOf(who) * 1000.0 / kSteps);
        }
        ratio("master step with two details, windows / raw", "windows_follow_master", "raw_follow_master", 3.0);
        for (const ItemsTableSize& size : ItemsTableSizes()) {
            const std::string at = std::string("/") + size.label;
            ratio(("first screen, table window / raw, " + std::string(size.label) + " rows").c_str(),
                  "window_first_screen" + at, "raw_first_screen" + at, 2.0);
            // Where the time goes: the window alone, without its rows.
            ratio(("  of it the window without data / raw, " + std::string(size.label) + " rows").c_str(),
                  "window_without_data" + at, "raw_first_screen" + at, 0);
        }
        PrintFlatAcrossSizes(memory(), "first screen memory growth, table window", "memory_window_first_screen");
    }
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterBenchWindowClasses();
    BroadcastingMainServices mainServices;
    if (argc == 4 && std::strcmp(argv[1], "--winbench_memory_child") == 0)
        return memoryChild(QString::fromLocal8Bit(argv[2]), QString::fromLatin1(argv[3]));
    // The 10,000,000-row table takes minutes to make and to run: asked for.
    benchratio::BenchArguments args(argc, argv);
    args.take("--winbench_no_10m"); // the default
    const bool with10m = args.take("--winbench_10m");
    const QString links = linkTables();
    if (!MakeItemsTableSizes(with10m) || links.isEmpty())
        return 1;
    measureScreen(ItemsTableSizes().front().file);
    registerCases(links);
    WindowRatios reporter;
    return args.runPaired(reporter, benchratio::PairCount(9)) ? 0 : 1;
}
