// Spreadsheet exports of a 6-column SQLite table read through the database
// engine, beside the same rows read with the SQLite library and written by
// a plain libxlsxwriter loop in constant-memory mode (the best a program
// writing .xlsx from SQLite can do), and the binary worksheet file of
// 65,000 rows for its figure.
//
//   bench_export [benchmark options]   (3 alternating pairs by default; QV_BENCH_PAIRS=N)
//
// The row count of the .xlsx pair is 1,000,000 unless EXPORT_BENCH_ROWS
// says otherwise. Both sides read through a connection opened before the
// clock (the raw one as our driver opens the file), and the two workbooks'
// cells are checked equal at the end: their worksheets must be the same
// but for the cell style numbers, as ours gives its cells the chosen fonts.
// Counters: rows/s and the growth of the peak resident memory over the
// resident memory just before the run.
#include "MedianRatios.h"
#include "ProcessMemory.h"
#include "SqliteLikeDriver.h"
#include "platform/classlib/ScriptedUiService.h"
#include "platform/dbengine/Database.h"
#include "platform/dbengine/Query.h"
#include "reports/ExcelExp.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <xlsxwriter.h>

#include <memory>

namespace {

// Builds one generated SQLite table, shared by all benchmarks through data(), and times three
// exports of it. The three are the engine's .xlsx export, a direct SQLite-plus-libxlsxwriter loop
// that serves as the peer, and the binary worksheet of the first 65,000 rows. Each .xlsx run
// starts and reports a TMemoryProbe with the clock paused. After RunPaired, main compares the two
// workbooks through worksheetCells and returns 1 if they differ. g_data is reset before
// benchmark::Shutdown, while the QApplication still exists.
constexpr const char* kDbName = "EXPORTBENCH";

// The destructor body closes `raw` first; the members are then destroyed in reverse order, so
// `dir`, declared first, removes the database file last. sqlite3_close accepts a null handle.
struct TBenchData {
    QTemporaryDir dir;
    TDatabase db;
    sqlite3* raw = nullptr;
    qint64 rows = 0;
    QString file() const { return dir.filePath(QStringLiteral("bench.sqlite")); }
    ~TBenchData() { sqlite3_close(raw); }
};

std::unique_ptr<TBenchData> g_data;

// A missing, unparsable, zero or negative value falls back to 1,000,000 rows.
qint64 benchRows()
{
    bool ok = false;
    const qint64 rows = qEnvironmentVariable("EXPORT_BENCH_ROWS").toLongLong(&ok);
    return ok && rows > 0 ? rows : 1000000;
}

// Creates the database on first use and makes it persist for the whole run. The recursive CTE
// yields x from 1 to rows. For example, x = 4 gives city 'Milan' (4 % 3 = 1), amount 5.0 and qty
// 4.
TBenchData& data()
{
    if (!g_data) {
        g_data = std::make_unique<TBenchData>();
        TDatabase& db = g_data->db;
        db.SetDatabaseName(kDbName);
        db.SetDriverName("SQLITE");
        db.Params()->Add("DATABASE NAME=" + g_data->file());
        db.SetLoginPrompt(false);
        db.SetCreateIfMissing(true);
        db.Open();
        g_data->rows = benchRows();
        db.Execute("CREATE TABLE ITEMS (ID INTEGER PRIMARY KEY, NAME VARCHAR(30), CITY VARCHAR(20), "
                   "AMOUNT FLOAT, QTY INTEGER, NOTE VARCHAR(40))");
        db.Execute(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) "
                                  "INSERT INTO ITEMS SELECT x, 'Item ' || x, "
                                  "CASE x % 3 WHEN 0 THEN 'Rome' WHEN 1 THEN 'Milan' ELSE 'Turin' END, "
                                  "(x % 10007) * 1.25, x % 31, 'Note for item number ' || x FROM c")
                       .arg(g_data->rows));
        // The raw handle is opened only after the rows are inserted, and before any clock starts.
        g_data->raw = benchsqlite::OpenLikeOurDriver(g_data->file());
    }
    return *g_data;
}

struct TMemoryProbe {
    qint64 before = 0;
    bool reset = false;
    // When the peak reset fails, report falls back to the whole process peak under its own counter
    // name, so the two figures are never mixed.
    void start()
    {
        reset = benchmem::ResetPeakMemory();
        before = benchmem::StatusKiB("VmRSS:");
    }
    void report(benchmark::State& state) const
    {
        const qint64 peak = benchmem::StatusKiB("VmHWM:");
        // StatusKiB reads KiB, so dividing by 1024 gives MiB.
        state.counters[reset ? "peak_growth_MiB" : "peak_process_MiB"] =
            double(reset ? peak - before : peak) / 1024;
    }
};

void BM_XlsxOurs(benchmark::State& state)
{
    TBenchData& d = data();
    const QString path = d.dir.filePath(QStringLiteral("ours.xlsx"));
    ScriptedUiService ui;
    // While this override is alive, any question the export would ask goes to `ui`; the check
    // after the run requires that none was asked.
    TUiServiceOverride uiOverride(ui);
    TMemoryProbe memory;
    for (auto _ : state) {
        state.PauseTiming();
        memory.start();
        state.ResumeTiming();
        TComponent owner;
        // The query is given the stack owner `owner`, which belongs to this iteration.
        auto* query = new TQuery(&owner);
        query->SetDatabaseName(kDbName);
        query->SQL()->SetText("SELECT * FROM ITEMS ORDER BY ID");
        TExcelOLESender sender;
        // The path, the handler lookup and the opener all get fixed answers: the workbook goes to
        // `path`, and the opener only reports success.
        sender.SetWorkbookPathMaker([&path] { return path; });
        sender.SetHandlerLookup([] { return QStringLiteral("bench.desktop"); });
        sender.SetOpener([](const QString&) { return true; });
        sender.Connect();
        sender.SendDataSet(query);
        sender.SetVisible(true);
        // The checks and the memory figure happen with the clock paused.
        state.PauseTiming();
        memory.report(state);
        if (!ui.questions().empty())
            state.SkipWithError("the export showed a message");
        if (sender.WorkbookPath() != path || !QFile::exists(path))
            state.SkipWithError("the export wrote no workbook where it was told");
        state.ResumeTiming();
    }
    // Rows times iterations, reported as a rate over the measured time.
    state.counters["rows/s"] = benchmark::Counter(double(d.rows) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_XlsxRawLoop(benchmark::State& state)
{
    TBenchData& d = data();
    const QByteArray path = QFile::encodeName(d.dir.filePath(QStringLiteral("raw.xlsx")));
    // libxlsxwriter keeps its constant-memory temporary files in the benchmark's own temporary
    // directory.
    const QByteArray tmp = QFile::encodeName(d.dir.path());
    TMemoryProbe memory;
    for (auto _ : state) {
        state.PauseTiming();
        memory.start();
        state.ResumeTiming();
        sqlite3* db = d.raw;
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "SELECT * FROM ITEMS ORDER BY ID", -1, &stmt, nullptr);
        lxw_workbook_options options{};
        // In constant-memory mode each row is flushed once the next one starts, so cells must be
        // written in row order, which this loop does.
        options.constant_memory = LXW_TRUE;
        options.tmpdir = const_cast<char*>(tmp.constData());
        lxw_workbook* book = workbook_new_opt(path.constData(), &options);
        lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
        const int columns = sqlite3_column_count(stmt);
        // Row 0 holds the column names, so the data starts at row 1.
        for (int c = 0; c < columns; ++c)
            worksheet_write_string(sheet, 0, lxw_col_t(c), sqlite3_column_name(stmt, c), nullptr);
        lxw_row_t row = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            ++row;
            for (int c = 0; c < columns; ++c) {
                // Integers and floats become numbers, and NULL leaves the cell empty. Text, and
                // anything else, is written as a string.
                switch (sqlite3_column_type(stmt, c)) {
                case SQLITE_INTEGER:
                    worksheet_write_number(sheet, row, lxw_col_t(c), double(sqlite3_column_int64(stmt, c)), nullptr);
                    break;
                case SQLITE_FLOAT:
                    worksheet_write_number(sheet, row, lxw_col_t(c), sqlite3_column_double(stmt, c), nullptr);
                    break;
                case SQLITE_NULL: break;
                default:
                    worksheet_write_string(sheet, row, lxw_col_t(c),
                                           reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)), nullptr);
                    break;
                }
            }
        }
        sqlite3_finalize(stmt);
        // The file is only written out on close; a failure skips the run.
        if (workbook_close(book) != LXW_NO_ERROR)
            state.SkipWithError("workbook_close failed");
        state.PauseTiming();
        memory.report(state);
        state.ResumeTiming();
    }
    state.counters["rows/s"] = benchmark::Counter(double(d.rows) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_Xls65000Rows(benchmark::State& state)
{
    TBenchData& d = data();
    const QString path = d.dir.filePath(QStringLiteral("rows.xls"));
    for (auto _ : state) {
        TComponent owner;
        auto* query = new TQuery(&owner);
        query->SetDatabaseName(kDbName);
        query->SQL()->SetText("SELECT * FROM ITEMS ORDER BY ID LIMIT 65000");
        TExcelExporter exporter;
        exporter.ExportDataSet(query, path);
    }
    // The rate is computed from the fixed LIMIT count rather than from d.rows.
    state.counters["rows/s"] = benchmark::Counter(65000.0 * state.iterations(), benchmark::Counter::kIsRate);
}

// One iteration each: every run is a full export of the table.
BENCHMARK(BM_XlsxOurs)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_XlsxRawLoop)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Xls65000Rows)->Unit(benchmark::kMillisecond)->Iterations(1);

class TExportRatios : public benchratio::MedianRatioReporter {
protected:
    void printRatios() override
    {
        printf("  fair peer: the same rows read with the SQLite C API (%s) and written by a plain\n"
               "  libxlsxwriter loop in constant-memory mode; the workbooks' cells are checked equal\n",
               benchsqlite::SqliteOpenFlagsText());
        ratio(".xlsx: ours / raw libxlsxwriter loop", "BM_XlsxOurs", "BM_XlsxRawLoop", 1.3);
        absolute("binary worksheet of 65,000 rows", "BM_Xls65000Rows",
                 "no library here writes the old binary worksheet format");
    }
};

// The worksheet of a workbook with the cell style numbers taken out.
QByteArray worksheetCells(const QString& workbook)
{
    QProcess unzip;
    // `unzip -p` prints the one entry to stdout. A failure or a wait over ten minutes gives an
    // empty result, which sameWorkbooks counts as a difference.
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), workbook, QStringLiteral("xl/worksheets/sheet1.xml")});
    if (!unzip.waitForFinished(600000) || unzip.exitCode() != 0)
        return QByteArray();
    QByteArray xml = unzip.readAllStandardOutput();
    // Removes the style attributes, so `<c r="A1" s="3" t="s">` becomes `<c r="A1" t="s">`. The
    // SHA-1 of what is left is then compared.
    static const QRegularExpression style(QStringLiteral(" s=\"[0-9]+\""));
    return QCryptographicHash::hash(QString::fromUtf8(xml).remove(style).toUtf8(), QCryptographicHash::Sha1);
}

// Both workbooks hold the same cells; false, with a message, when not.
bool sameWorkbooks()
{
    // If g_data was never created, no benchmark ran, so there is nothing to compare.
    if (!g_data)
        return true;
    const QByteArray ours = worksheetCells(g_data->dir.filePath(QStringLiteral("ours.xlsx")));
    const QByteArray raw = worksheetCells(g_data->dir.filePath(QStringLiteral("raw.xlsx")));
    if (ours.isEmpty() || raw.isEmpty() || ours != raw) {
        fprintf(stderr, "the two .xlsx workbooks differ (or one is missing)\n");
        return false;
    }
    printf("  both workbooks hold the same cells\n");
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Forces the offscreen platform, whatever the environment says.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Unknown options end the program with status 1 before anything runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    TExportRatios reporter;
    benchratio::RunPaired(reporter, benchratio::PairCount(3));
    // The check reads files that live in g_data's directory, so it has to come before the reset
    // that removes them.
    const bool same = sameWorkbooks();
    g_data.reset();
    benchmark::Shutdown();
    return same ? 0 : 1;
}
