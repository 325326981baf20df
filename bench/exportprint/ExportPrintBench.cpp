// The export and print dialog's exports of a 6-column SQLite table read
// through the database engine:
//   delimited text beside the sqlite3 shell writing the same rows as CSV
//   (its own best: one process, -csv, straight to a file);
//   HTML (the whole page as the HTML exporter saves it) beside our
//   delimited text.
// Memory: each export in a fresh child process, peak growth over the
// resident size just before it, at a tenth of the rows and at all rows.
//
//   bench_exportprint            (3 interleaved repetitions by default)
//
// 1,000,000 rows unless EXPORTPRINT_BENCH_ROWS says otherwise; the
// generated table is kept under /tmp between runs.
#include "ChildRun.h"
#include "InterleavedArgs.h"
#include "MedianRatios.h"
#include "platform/classlib/Exceptions.h"
#include "platform/dbengine/Database.h"
#include "platform/dbengine/Fields.h"
#include "platform/dbengine/Query.h"
#include "reports/ExportRows.h"
#include "reports/HtmlTableProducer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

namespace {

constexpr const char* kDbName = "EXPORTPRINTBENCH";

qint64 benchRows()
{
    bool ok = false;
    const qint64 rows = qEnvironmentVariable("EXPORTPRINT_BENCH_ROWS").toLongLong(&ok);
    return ok && rows > 0 ? rows : 1000000;
}

QString dataFile(qint64 rows) { return QStringLiteral("/tmp/quarvel-bench-exportprint-%1.sqlite").arg(rows); }

// The generated table, made once and kept.
void ensureData(qint64 rows)
{
    const QString file = dataFile(rows);
    if (QFileInfo::exists(file))
        return;
    const QString building = file + QStringLiteral(".building");
    QFile::remove(building);
    {
        TDatabase db;
        db.SetDatabaseName(QStringLiteral("EXPORTPRINTBENCH_BUILD"));
        db.SetDriverName("SQLITE");
        db.Params()->Add("DATABASE NAME=" + building);
        db.SetLoginPrompt(false);
        db.SetCreateIfMissing(true);
        db.Open();
        db.Execute("CREATE TABLE ITEMS (ID INTEGER PRIMARY KEY, NAME VARCHAR(30), CITY VARCHAR(20), "
                   "AMOUNT FLOAT, QTY INTEGER, NOTE VARCHAR(40))");
        db.Execute(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) "
                                  "INSERT INTO ITEMS SELECT x, 'Item ' || x, "
                                  "CASE x % 3 WHEN 0 THEN 'Rome' WHEN 1 THEN 'Milan' ELSE 'Turin' END, "
                                  "(x % 10007) * 1.25, x % 31, 'Note, for item number ' || x FROM c")
                       .arg(rows));
        db.Close();
    }
    QFile::remove(building + QStringLiteral("-wal"));
    QFile::remove(building + QStringLiteral("-shm"));
    QFile::rename(building, file);
}

struct TBenchData {
    qint64 rows = 0;
    TDatabase db;
    QTemporaryDir out;
};
std::unique_ptr<TBenchData> g_data;

TBenchData& data()
{
    if (!g_data) {
        g_data = std::make_unique<TBenchData>();
        g_data->rows = benchRows();
        ensureData(g_data->rows);
        TDatabase& db = g_data->db;
        db.SetDatabaseName(kDbName);
        db.SetDriverName("SQLITE");
        db.Params()->Add("DATABASE NAME=" + dataFile(g_data->rows));
        db.SetLoginPrompt(false);
        db.Open();
    }
    return *g_data;
}

const std::vector<TExportColumn> kColumns{{"Id", "ID"},         {"Name", "NAME"}, {"City", "CITY"},
                                          {"Amount", "AMOUNT"}, {"Qty", "QTY"},   {"Note", "NOTE"}};

QString selectRows(qint64 rows)
{
    return QStringLiteral("SELECT * FROM ITEMS WHERE ID <= %1 ORDER BY ID").arg(rows);
}

// Our delimited-text export of the first `rows` rows into `path`.
bool exportText(qint64 rows, const QString& path)
{
    TComponent owner;
    auto* query = new TQuery(&owner);
    query->SetDatabaseName(kDbName);
    query->SQL()->SetText(selectRows(rows));
    TExportProgress progress;
    return ExportDelimitedFile(query, kColumns, QStringLiteral(","), false, path, progress).completed();
}

// The HTML export as the dialog runs it: the exporter's producer writes
// the checked fields of every record, from the first, into the saved page.
bool exportHtml(qint64 rows, const QString& path)
{
    TComponent owner;
    auto* query = new TQuery(&owner);
    query->SetDatabaseName(kDbName);
    query->SQL()->SetText(selectRows(rows));
    query->Open();
    query->First();
    TDataSetTableProducer producer;
    producer.DataSet = query;
    producer.Caption = QStringLiteral("Items");
    producer.MaxRows = -1;
    for (const TExportColumn& c : kColumns)
        producer.FieldNames << c.fieldName;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    producer.WriteContent(file);
    return file.commit();
}

bool sqliteShellCsv(qint64 rows, const QString& path)
{
    QProcess shell;
    shell.setStandardOutputFile(path);
    shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-csv"), QStringLiteral("-header"), dataFile(benchRows()),
                                           selectRows(rows)});
    return shell.waitForFinished(-1) && shell.exitStatus() == QProcess::NormalExit && shell.exitCode() == 0;
}

void BM_TextOurs(benchmark::State& state)
{
    TBenchData& d = data();
    const QString path = d.out.filePath(QStringLiteral("ours.csv"));
    for (auto _ : state)
        if (!exportText(d.rows, path))
            state.SkipWithError("the export failed");
    state.counters["rows/s"] = benchmark::Counter(double(d.rows) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_TextSqliteShell(benchmark::State& state)
{
    TBenchData& d = data();
    const QString path = d.out.filePath(QStringLiteral("shell.csv"));
    for (auto _ : state)
        if (!sqliteShellCsv(d.rows, path))
            state.SkipWithError("sqlite3 failed");
    state.counters["rows/s"] = benchmark::Counter(double(d.rows) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_HtmlOurs(benchmark::State& state)
{
    TBenchData& d = data();
    const QString path = d.out.filePath(QStringLiteral("ours.htm"));
    for (auto _ : state)
        if (!exportHtml(d.rows, path))
            state.SkipWithError("the export failed");
    state.counters["rows/s"] = benchmark::Counter(double(d.rows) * state.iterations(), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_TextOurs)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_TextSqliteShell)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_HtmlOurs)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The child side of a memory case: "text:<rows>" or "html:<rows>".
int runMemoryCase(const QString& memoryCase)
{
    const QString kind = memoryCase.section(QLatin1Char(':'), 0, 0);
    const qint64 rows = memoryCase.section(QLatin1Char(':'), 1, 1).toLongLong();
    TBenchData& d = data();
    const QString path = d.out.filePath(QStringLiteral("memory.out"));
    const benchmem::PeakGrowth memory;
    const bool ok = kind == QLatin1String("html") ? exportHtml(rows, path) : exportText(rows, path);
    benchmem::PrintFigure("peak_growth_kib", double(memory.growthKiB()));
    benchmem::PrintFigure("peak_reset", memory.peakWasReset() ? 1 : 0);
    return ok ? 0 : 1;
}

class TExportPrintRatios : public benchratio::MedianRatioReporter {
protected:
    void printRatios() override
    {
        ratio("delimited text: ours / sqlite3 -csv", "BM_TextOurs", "BM_TextSqliteShell", 1.5);
        ratio("HTML: ours / our delimited text", "BM_HtmlOurs", "BM_TextOurs", 1.5);
        const qint64 rows = benchRows();
        for (const char* kind : {"text", "html"}) {
            double growth[2] = {0, 0};
            const qint64 counts[2] = {rows / 10, rows};
            for (int i = 0; i < 2; ++i) {
                const auto figures = benchmem::ChildFigures(
                    {QStringLiteral("--memory_case=%1:%2").arg(QString::fromLatin1(kind)).arg(counts[i])});
                growth[i] = figures.value(QStringLiteral("peak_growth_kib"), -1);
            }
            printf("  %-50s %.1f MiB at %lld rows, %.1f MiB at %lld rows (%.2fx for 10x the rows)\n",
                   (std::string(kind) + " export: peak memory growth").c_str(), growth[0] / 1024,
                   static_cast<long long>(counts[0]), growth[1] / 1024, static_cast<long long>(counts[1]),
                   growth[0] > 0 ? growth[1] / growth[0] : 0.0);
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QString memoryCase;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--memory_case=", 14) == 0)
            memoryCase = QString::fromLocal8Bit(argv[i] + 14);
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    QApplication app(argc, argv);
    if (!memoryCase.isEmpty()) {
        const int rc = runMemoryCase(memoryCase);
        g_data.reset();
        return rc;
    }
    benchratio::InterleavedArgs args(argc, argv, 3);
    benchmark::Initialize(&args.argc(), args.argv());
    if (benchmark::ReportUnrecognizedArguments(args.argc(), args.argv()))
        return 1;
    TExportPrintRatios reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    g_data.reset();
    benchmark::Shutdown();
    return 0;
}
