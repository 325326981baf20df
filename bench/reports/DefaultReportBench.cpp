// The default grid report over a SQLite table read through the database
// engine, run to a saved report file: pages per second and the peak
// resident memory of the run, which must stay bounded as the pages grow
// (the page store moves to a temporary file, the query keeps only the rows
// it reads now).
//
//   bench_default_report [--save-report=PATH] [--benchmark_filter=...]
//
// --save-report keeps the file of the smallest run (to look at in Skellan).
//
// Counters: pages, pages/s, records/s, the saved file's size, the peak
// resident memory during the run (VmHWM, reset before it where the system
// allows) and the resident memory before it, and the memory that the
// query's fetched rows held at the end (the engine keeps at most 8 MiB of
// them), and the peak without them.
#include "ProcessMemory.h"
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

void BM_DefaultReportFromSqlite(benchmark::State& state)
{
    const qint64 rows = state.range(0);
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

    int pages = 0;
    qint64 fileBytes = 0;
    size_t rowBytes = 0;
    qint64 rssBefore = 0, peak = 0;
    bool peakReset = false;
    const QString path = dir.filePath("Customers.QVR");
    for (auto _ : state) {
        state.PauseTiming();
        peakReset = benchmem::ResetPeakMemory();
        rssBefore = benchmem::StatusKiB("VmRSS:");
        state.ResumeTiming();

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

        state.PauseTiming();
        peak = benchmem::StatusKiB("VmHWM:");
        pages = report->QuickReport->QRPrinter()->PageCount();
        fileBytes = QFileInfo(path).size();
        rowBytes = query->RowMemoryBytes();
        state.ResumeTiming();
    }
    if (!g_savePath.isEmpty() && rows == 10000) {
        QFile::remove(g_savePath);
        QFile::copy(path, g_savePath);
    }
    state.counters["pages"] = pages;
    state.counters["pages/s"] = benchmark::Counter(double(pages) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["records/s"] = benchmark::Counter(double(rows) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["file_MiB"] = double(fileBytes) / (1 << 20);
    state.counters["rss_before_MiB"] = double(rssBefore) / 1024;
    state.counters[peakReset ? "peak_rss_run_MiB" : "peak_rss_process_MiB"] = double(peak) / 1024;
    state.counters["query_rows_KiB"] = double(rowBytes) / 1024;
    // The report's own share: the query keeps at most a fixed budget of rows.
    state.counters["peak_less_rows_MiB"] = double(peak) / 1024 - double(rowBytes) / (1 << 20);
}
BENCHMARK(BM_DefaultReportFromSqlite)->Arg(10000)->Arg(100000)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Our own option first: Google Benchmark refuses what it does not know.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--save-report=", 14) == 0)
            g_savePath = QString::fromLocal8Bit(argv[i] + 14);
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
