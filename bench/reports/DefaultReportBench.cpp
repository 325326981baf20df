// The default grid report over a SQLite table read through the database
// engine, run to a saved report file: pages per second (wall time) and the
// peak memory of the run, which must stay bounded as the pages grow (the
// page store moves to a temporary file, the query keeps only the rows it
// reads now). Each case runs in a fresh process, so that one case's memory
// does not hide another's.
//
//   bench_default_report [--save-report=PATH] [--benchmark_filter=...]
//
// --save-report keeps the file of the smallest run (to look at in Skellan).
//
// Counters: pages, pages/s and records/s by wall time, the saved file's
// size, the resident memory just before the report and the peak growth over
// it (VmHWM, reset at the baseline), the memory that the query's fetched
// rows held at the end (the engine keeps at most 8 MiB of them), and the
// growth without them.
#include "ChildRun.h"
#include "platform/dbengine/Database.h"
#include "platform/dbengine/Query.h"
#include "platform/report/QRPrinter.h"
#include "platform/report/QuickRep.h"
#include "reports/FDefRep.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

QString g_savePath;

void fillCustomers(TDatabase& db, qint64 rows)
{
    db.Execute("CREATE TABLE CUSTOMER (CUSTNO INTEGER PRIMARY KEY, NAME VARCHAR(30), CITY VARCHAR(20), "
               "CODE VARCHAR(4), PHONE VARCHAR(16), AMOUNT FLOAT, ORDERS INTEGER, NOTE VARCHAR(40))");
    db.Execute(QStringLiteral(
                   "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) "
                   "INSERT INTO CUSTOMER SELECT x, 'Customer ' || x, "
                   "CASE x % 5 WHEN 0 THEN 'Rome' WHEN 1 THEN 'Milan' WHEN 2 THEN 'Turin' WHEN 3 THEN 'Naples' "
                   "ELSE 'Bologna' END, 'C' || (x % 97), '+39 06 ' || (1000000 + x), (x % 10007) * 1.25, x % 31, "
                   "'Note for customer number ' || x FROM c")
                   .arg(rows));
}

// One case, in a fresh process: the table is made first, then the report
// runs from a memory baseline taken just before it, timed by the wall
// clock. Prints its figures for the parent.
int runCase(qint64 rows)
{
    QTemporaryDir dir;
    const QString dbName = QStringLiteral("BENCHDB%1").arg(rows);
    TDatabase db;
    db.SetDatabaseName(dbName);
    db.SetDriverName("SQLITE");
    db.Params()->Add("DATABASE NAME=" + dir.filePath("bench.sqlite"));
    db.SetLoginPrompt(false);
    db.SetCreateIfMissing(true);
    db.Open();
    fillCustomers(db, rows);
    const QString path = dir.filePath("Customers.QVR");

    const benchmem::PeakGrowth memory;
    QElapsedTimer wall;
    wall.start();
    TComponent owner;
    auto* query = new TQuery(&owner);
    query->SetDatabaseName(dbName);
    query->SQL()->SetText("SELECT * FROM CUSTOMER ORDER BY CUSTNO");
    auto* report = new TFormDefaultReport(&owner);
    report->SetReportDataSet(query);
    report->SetTitle("Customers");
    report->PrepareReport();
    report->QuickReport->Prepare();
    report->QuickReport->QRPrinter()->SaveReportFile(path);
    const double seconds = double(wall.nsecsElapsed()) / 1e9;
    const qint64 growth = memory.growthKiB();

    benchmem::PrintFigure("seconds", seconds);
    benchmem::PrintFigure("pages", report->QuickReport->QRPrinter()->PageCount());
    benchmem::PrintFigure("file_bytes", double(QFileInfo(path).size()));
    benchmem::PrintFigure("rss_before_kib", double(memory.baselineKiB()));
    benchmem::PrintFigure("peak_growth_kib", double(growth));
    benchmem::PrintFigure("peak_reset", memory.peakWasReset() ? 1 : 0);
    benchmem::PrintFigure("query_rows_bytes", double(query->RowMemoryBytes()));
    if (!g_savePath.isEmpty() && rows == 10000) {
        QFile::remove(g_savePath);
        QFile::copy(path, g_savePath);
    }
    return 0;
}

void BM_DefaultReportFromSqlite(benchmark::State& state)
{
    const qint64 rows = state.range(0);
    QStringList args{QStringLiteral("--report_case=%1").arg(rows)};
    if (!g_savePath.isEmpty())
        args << QStringLiteral("--save-report=") + g_savePath;
    QMap<QString, double> f;
    for (auto _ : state) {
        f = benchmem::ChildFigures(args);
        if (!f.contains("seconds"))
            return state.SkipWithError("the report case failed in its child process");
        state.SetIterationTime(f.value("seconds"));
    }
    const double pages = f.value("pages");
    state.counters["pages"] = pages;
    // Rates by the case's wall time (a rate counter would divide by the
    // parent's CPU time).
    state.counters["pages/s"] = pages / f.value("seconds");
    state.counters["records/s"] = double(rows) / f.value("seconds");
    state.counters["file_MiB"] = f.value("file_bytes") / (1 << 20);
    state.counters["rss_before_MiB"] = f.value("rss_before_kib") / 1024;
    state.counters[f.value("peak_reset") != 0 ? "peak_growth_MiB" : "peak_growth_unreset_MiB"]
        = f.value("peak_growth_kib") / 1024;
    state.counters["query_rows_KiB"] = f.value("query_rows_bytes") / 1024;
    // The report's own share: the query keeps at most a fixed budget of rows.
    state.counters["growth_less_rows_MiB"] = f.value("peak_growth_kib") / 1024 - f.value("query_rows_bytes") / (1 << 20);
}
BENCHMARK(BM_DefaultReportFromSqlite)->Arg(10000)->Arg(100000)->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Our own option first: Google Benchmark refuses what it does not know.
    int kept = 1;
    qint64 childRows = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--save-report=", 14) == 0)
            g_savePath = QString::fromLocal8Bit(argv[i] + 14);
        else if (std::strncmp(argv[i], "--report_case=", 14) == 0)
            childRows = std::atoll(argv[i] + 14);
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    QApplication app(argc, argv);
    if (childRows > 0)
        return runCase(childRows);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    std::printf("fair peer: none (no other program writes this saved-report file from a database); the figures\n"
                "below are absolute: pages/s, records/s and memory, with no ratio\n");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
