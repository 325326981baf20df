// The export and print dialog's exports of a 6-column SQLite table read
// through the database engine:
//   delimited text, string fields quoted as users export them (the data
//   holds separators), beside the sqlite3 shell writing the same rows as
//   CSV (its own best: one process, -csv, straight to a file);
//   HTML (the whole page as the HTML exporter saves it) beside the shell's
//   -html table rows.
// Both sides are timed as whole processes, from start to exit as this
// program sees them: ours a fresh copy of this program that opens the
// database, exports and exits, the peer the sqlite3 shell. After every run
// the file written is checked to hold the same values as the other side's;
// the differences they may have: the title line (our field captions, the
// shell's column names), the quote (ours a single quote, the shell's CSV a
// double quote, only where needed) and the page around the HTML table. The
// sides alternate in pairs; the ratio is the median of the pairs' ratios.
// Memory: each export in a fresh child process, peak growth over the
// resident size just before it, at a tenth of the rows and at all rows.
//
//   bench_exportprint            (3 pairs by default; QV_BENCH_PAIRS=N)
//
// 1,000,000 rows unless EXPORTPRINT_BENCH_ROWS says otherwise; the
// generated table is kept under /tmp between runs.
#include "ChildRun.h"
#include "DelimitedDigest.h"
#include "MedianRatios.h"
#include "SideResults.h"
#include "platform/classlib/Exceptions.h"
#include "platform/dbengine/Database.h"
#include "platform/dbengine/Fields.h"
#include "platform/dbengine/Query.h"
#include "reports/ExportRows.h"
#include "reports/HtmlTableProducer.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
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
    return ExportDelimitedFile(query, kColumns, QStringLiteral(","), true, path, progress).completed();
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

// --- Both sides' files hold the same values -----------------------------------

// A digest of the texts of an HTML page's data cells (<td>, in either
// letter case), with the entities both sides write put back and whole
// numbers without the shell's ".0".
QByteArray htmlCellDigest(const QString& path, qint64* cells)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    const QByteArray page = f.readAll();
    const QByteArray lower = page.toLower();
    QCryptographicHash hash(QCryptographicHash::Sha1);
    *cells = 0;
    for (qsizetype at = lower.indexOf("<td>"); at >= 0; at = lower.indexOf("<td>", at)) {
        const qsizetype end = lower.indexOf("</td>", at);
        if (end < 0)
            break;
        QByteArray text = page.mid(at + 4, end - at - 4);
        text.replace("&nbsp;", "").replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"");
        text.replace("&#39;", "'").replace("&amp;", "&");
        hash.addData(benchtext::WithoutPointZero(QString::fromUtf8(text)).toUtf8() + '\0');
        ++*cells;
        at = end;
    }
    return hash.result();
}

// The digest of what a file holds, for the check that both sides wrote the
// same values; empty when it cannot be read.
std::string exportDigest(const QString& path, bool html, QChar quote)
{
    if (html) {
        qint64 cells = 0;
        const QByteArray d = htmlCellDigest(path, &cells);
        return d.isEmpty() ? std::string() : std::to_string(cells) + ":" + d.toHex().toStdString();
    }
    const benchtext::TextDigest d = benchtext::DelimitedDigest(path, QLatin1Char(','), quote);
    return d.hash.isEmpty() ? std::string() : std::to_string(d.lines) + ":" + d.hash.toStdString();
}

benchratio::SideResults g_results;

// Wall time of a whole process writing its export into `path`.
double processSeconds(const QString& program, const QStringList& args, const QString& path, bool toStdout)
{
    QProcess p;
    if (toStdout)
        p.setStandardOutputFile(path);
    p.setProcessChannelMode(toStdout ? QProcess::ForwardedErrorChannel : QProcess::ForwardedChannels);
    QElapsedTimer clock;
    clock.start();
    p.start(program, args);
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return -1;
    return double(clock.nsecsElapsed()) / 1e9;
}

// The runs of one side of a format: `ours` (this program again, as a whole
// process) or the sqlite3 shell; the file checked against the other side's.
void exportRuns(benchmark::State& state, const char* kind, bool ours)
{
    TBenchData& d = data();
    const bool html = std::strcmp(kind, "html") == 0;
    const QString path = d.out.filePath(QStringLiteral("%1.%2").arg(QLatin1String(ours ? "ours" : "shell"),
                                                                    QLatin1String(html ? "htm" : "csv")));
    for (auto _ : state) {
        QFile::remove(path);
        const double s =
            ours ? processSeconds(QStringLiteral("/proc/self/exe"),
                                  {QStringLiteral("--export_case=%1:%2:%3").arg(QLatin1String(kind)).arg(d.rows).arg(path)},
                                  path, false)
                 : processSeconds(QStringLiteral("sqlite3"),
                                  {QLatin1String(html ? "-html" : "-csv"), QStringLiteral("-header"), dataFile(d.rows),
                                   selectRows(d.rows)},
                                  path, true);
        if (s < 0)
            return state.SkipWithError(ours ? "the export failed" : "sqlite3 failed");
        state.SetIterationTime(s);
    }
    if (!g_results.agree(kind, ours ? "ours" : "shell", exportDigest(path, html, QLatin1Char(ours ? '\'' : '"'))))
        return state.SkipWithError("the two sides wrote different values");
    state.counters["rows/s"] = benchmark::Counter(double(d.rows) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_TextOurs(benchmark::State& state) { exportRuns(state, "text", true); }
void BM_TextSqliteShell(benchmark::State& state) { exportRuns(state, "text", false); }
void BM_HtmlOurs(benchmark::State& state) { exportRuns(state, "html", true); }
void BM_HtmlSqliteShell(benchmark::State& state) { exportRuns(state, "html", false); }

BENCHMARK(BM_TextOurs)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_TextSqliteShell)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_HtmlOurs)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_HtmlSqliteShell)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// Our side as a whole process: "text:<rows>:<path>" or "html:<rows>:<path>".
int runExportCase(const QString& exportCase)
{
    const QString kind = exportCase.section(QLatin1Char(':'), 0, 0);
    const qint64 rows = exportCase.section(QLatin1Char(':'), 1, 1).toLongLong();
    const QString path = exportCase.section(QLatin1Char(':'), 2);
    data();
    return (kind == QLatin1String("html") ? exportHtml(rows, path) : exportText(rows, path)) ? 0 : 1;
}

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
        printf("  fair peer: the sqlite3 shell (-csv -header, -html -header) on the same file and query, straight\n"
               "  to a file, with its own library defaults; both sides whole processes timed from start to exit,\n"
               "  their files checked to hold the same values after every run\n");
        ratio("delimited text: ours / sqlite3 -csv", "BM_TextOurs", "BM_TextSqliteShell", 1.5);
        ratio("HTML: ours / sqlite3 -html", "BM_HtmlOurs", "BM_HtmlSqliteShell", 1.5);
        if (listing())
            return;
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
    QString memoryCase, exportCase;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--memory_case=", 14) == 0)
            memoryCase = QString::fromLocal8Bit(argv[i] + 14);
        else if (std::strncmp(argv[i], "--export_case=", 14) == 0)
            exportCase = QString::fromLocal8Bit(argv[i] + 14);
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    QApplication app(argc, argv);
    if (!memoryCase.isEmpty() || !exportCase.isEmpty()) {
        const int rc = memoryCase.isEmpty() ? runExportCase(exportCase) : runMemoryCase(memoryCase);
        g_data.reset();
        return rc;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    ensureData(benchRows());
    TExportPrintRatios reporter;
    benchratio::RunPaired(reporter, benchratio::PairCount(3));
    g_data.reset();
    benchmark::Shutdown();
    return 0;
}
