// The export and print dialog's exports of a 6-column SQLite table read
// through the database engine:
//   delimited text, string fields quoted as users export them (the data
//   holds separators), beside the sqlite3 shell writing the same rows as
//   CSV (its own best: one process, -csv, straight to a file);
//   HTML (the whole page as the HTML exporter saves it) beside the shell's
//   -html table rows.
// After the runs the files of both sides are checked to hold the same
// values; the differences they may have: the title line (our field
// captions, the shell's column names), the quote (ours a single quote, the
// shell's CSV a double quote, only where needed) and the page around the
// HTML table.
// Memory: each export in a fresh child process, peak growth over the
// resident size just before it, at a tenth of the rows and at all rows.
//
//   bench_exportprint            (3 interleaved repetitions by default)
//
// 1,000,000 rows unless EXPORTPRINT_BENCH_ROWS says otherwise; the
// generated table is kept under /tmp between runs.
#include "ChildRun.h"
#include "DelimitedDigest.h"
#include "InterleavedArgs.h"
#include "MedianRatios.h"
#include "platform/classlib/Exceptions.h"
#include "platform/dbengine/Database.h"
#include "platform/dbengine/Fields.h"
#include "platform/dbengine/Query.h"
#include "reports/ExportRows.h"
#include "reports/HtmlTableProducer.h"

#include <QApplication>
#include <QCryptographicHash>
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

// The sqlite3 shell writing the rows in `mode` ("-csv" or "-html").
bool sqliteShell(const char* mode, qint64 rows, const QString& path)
{
    QProcess shell;
    shell.setStandardOutputFile(path);
    shell.start(QStringLiteral("sqlite3"), {QString::fromLatin1(mode), QStringLiteral("-header"), dataFile(benchRows()),
                                           selectRows(rows)});
    return shell.waitForFinished(-1) && shell.exitStatus() == QProcess::NormalExit && shell.exitCode() == 0;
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

// False, with a message, when the two sides' files differ.
bool sameExports()
{
    if (!g_data)
        return true;
    const QDir out(g_data->out.path());
    bool same = true;
    auto compare = [&](const char* what, const QByteArray& ours, const QByteArray& peer, qint64 oursCount,
                       qint64 peerCount) {
        if (ours.isEmpty() || ours != peer || oursCount != peerCount) {
            fprintf(stderr, "%s: the two sides wrote different values (%lld and %lld)\n", what,
                    static_cast<long long>(oursCount), static_cast<long long>(peerCount));
            same = false;
        }
    };
    qint64 a = 0, b = 0;
    if (out.exists(QStringLiteral("ours.csv")) && out.exists(QStringLiteral("shell.csv"))) {
        const benchtext::TextDigest ours =
            benchtext::DelimitedDigest(out.filePath(QStringLiteral("ours.csv")), QLatin1Char(','), QLatin1Char('\''));
        const benchtext::TextDigest peer =
            benchtext::DelimitedDigest(out.filePath(QStringLiteral("shell.csv")), QLatin1Char(','), QLatin1Char('"'));
        compare("delimited text", ours.hash, peer.hash, ours.lines, peer.lines);
    }
    if (out.exists(QStringLiteral("ours.htm")) && out.exists(QStringLiteral("shell.htm"))) {
        const QByteArray ours = htmlCellDigest(out.filePath(QStringLiteral("ours.htm")), &a);
        const QByteArray peer = htmlCellDigest(out.filePath(QStringLiteral("shell.htm")), &b);
        compare("HTML", ours, peer, a, b);
    }
    if (same) {
        printf("  both sides' files hold the same values\n");
    } else {
        g_data->out.setAutoRemove(false);
        fprintf(stderr, "the files are kept in %s\n", qPrintable(out.path()));
    }
    return same;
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

// The shell's runs in `mode` into the file `name` of the output folder.
void shellRuns(benchmark::State& state, const char* mode, const char* name)
{
    TBenchData& d = data();
    const QString path = d.out.filePath(QString::fromLatin1(name));
    for (auto _ : state)
        if (!sqliteShell(mode, d.rows, path))
            state.SkipWithError("sqlite3 failed");
    state.counters["rows/s"] = benchmark::Counter(double(d.rows) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_TextSqliteShell(benchmark::State& state) { shellRuns(state, "-csv", "shell.csv"); }

void BM_HtmlOurs(benchmark::State& state)
{
    TBenchData& d = data();
    const QString path = d.out.filePath(QStringLiteral("ours.htm"));
    for (auto _ : state)
        if (!exportHtml(d.rows, path))
            state.SkipWithError("the export failed");
    state.counters["rows/s"] = benchmark::Counter(double(d.rows) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_HtmlSqliteShell(benchmark::State& state) { shellRuns(state, "-html", "shell.htm"); }

BENCHMARK(BM_TextOurs)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_TextSqliteShell)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_HtmlOurs)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_HtmlSqliteShell)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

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
        printf("  fair peer: the sqlite3 shell as a whole process (-csv -header, -html -header) on the same file\n"
               "  and query, straight to a file; it opens the file with its own library defaults, ours with\n"
               "  the connection opened before the clock\n");
        ratio("delimited text: ours / sqlite3 -csv", "BM_TextOurs", "BM_TextSqliteShell", 1.5);
        ratio("HTML: ours / sqlite3 -html", "BM_HtmlOurs", "BM_HtmlSqliteShell", 1.5);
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
    const bool same = sameExports();
    g_data.reset();
    benchmark::Shutdown();
    return same ? 0 : 1;
}
