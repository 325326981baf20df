// The data grid over a big SQLite table: time to show the first screen
// and to jump to the last row, beside the same done with the raw SQLite C
// API in this run, and the peak memory each takes, measured in a fresh
// child process so that one measure does not hide another. The tables
// (1,000,000 and 10,000,000 rows) are made once in a temporary folder.
//
//   bench_grid [--grid_no_10m] [benchmark options]

#include "ProcessMemory.h"
#include "datasets/EnhDBGrd.h"
#include "datasets/EnhQuery.h"
#include "datasets/GridWindowModel.h"
#include "platform/controls/Form.h"
#include "platform/dbengine/DataSource.h"
#include "platform/dbengine/Database.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace {

QString g_file1m;
QString g_file10m;
constexpr int kWidth = 800;
constexpr int kHeight = 600;
const char* const kSql = "SELECT ID, NAME, PRICE, QTY, D FROM ITEMS ORDER BY ID";

double makeTable(const QString& path, qint64 rows)
{
    QElapsedTimer timer;
    timer.start();
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    const QString sql = QStringLiteral(
                            "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"
                            "CREATE TABLE ITEMS (ID INTEGER PRIMARY KEY, NAME VARCHAR(30), PRICE FLOAT, QTY INTEGER, D DATE);"
                            "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) "
                            "INSERT INTO ITEMS SELECT x, 'item ' || x, x * 0.5, x % 17, "
                            "date('2024-01-01', '+' || (x % 300) || ' days') FROM c;")
                            .arg(rows);
    char* err = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        fprintf(stderr, "cannot make the table: %s\n", err ? err : "?");
        sqlite3_free(err);
    }
    sqlite3_close(db);
    return double(timer.elapsed()) / 1000.0;
}

// --- The grid -------------------------------------------------------------------

struct GridSetup {
    std::unique_ptr<TDatabase> db;
    std::unique_ptr<TEnhQuery> query;
    std::unique_ptr<TDataSource> source;
    std::unique_ptr<TForm> form;
    TEnhDBGrid* grid = nullptr;

    explicit GridSetup(const QString& file)
    {
        db = std::make_unique<TDatabase>();
        db->SetDatabaseName(QStringLiteral("GRIDBENCH"));
        db->SetDriverName(QStringLiteral("SQLITE"));
        db->SetLoginPrompt(false);
        db->Params()->Add(QStringLiteral("DATABASE NAME=") + file);
        db->SetCreateIfMissing(true);
        db->Open();
        query = std::make_unique<TEnhQuery>();
        query->SetDatabaseName(QStringLiteral("GRIDBENCH"));
        query->SetFreeSQL(true);
        query->SQL()->SetText(QString::fromLatin1(kSql));
        source = std::make_unique<TDataSource>();
        source->SetDataSet(query.get());
        form = std::make_unique<TForm>();
        form->SetBounds(0, 0, kWidth, kHeight);
        grid = new TEnhDBGrid(form.get());
        grid->SetParent(form.get());
        grid->SetAlign(alClient);
        grid->SetDataSource(source.get());
        form->show();
        QApplication::processEvents();
    }
    ~GridSetup()
    {
        form.reset();
        source.reset();
        query.reset();
        db.reset();
    }
    // Opens the query and paints the first screen.
    void firstScreen()
    {
        query->OpenDataSet();
        paint();
    }
    // Ctrl+End in the grid, then paint.
    void lastRow()
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
        QApplication::sendEvent(grid->mainView(), &press);
        paint();
        if (query->RecNo() < 1000)
            fprintf(stderr, "the jump to the last row did not happen\n");
    }
    void paint()
    {
        QApplication::processEvents();
        grid->mainView()->viewport()->repaint();
        grid->frozenView()->viewport()->repaint();
    }
};

// --- The raw API ------------------------------------------------------------------

// Opens the statement and reads `page` rows as texts, as a screen shows them.
struct RawCursor {
    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    std::vector<std::string> screen;

    explicit RawCursor(const QString& file)
    {
        sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_prepare_v2(db, kSql, -1, &stmt, nullptr);
    }
    ~RawCursor()
    {
        sqlite3_finalize(stmt);
        sqlite3_close(db);
    }
    bool readRow(size_t slot)
    {
        if (sqlite3_step(stmt) != SQLITE_ROW)
            return false;
        std::string& s = screen[slot];
        s.clear();
        for (int c = 0; c < 5; ++c) {
            const unsigned char* t = sqlite3_column_text(stmt, c);
            if (t)
                s.append(reinterpret_cast<const char*>(t));
            s.push_back('|');
        }
        return true;
    }
    void firstScreen(int page)
    {
        screen.assign(size_t(page), std::string());
        for (int r = 0; r < page && readRow(size_t(r)); ++r) {
        }
        paint();
    }
    // The quickest way to the last page with the raw API: count the rows,
    // then read the page at its offset.
    qint64 lastRow(int page)
    {
        sqlite3_stmt* count = nullptr;
        const QByteArray countSql = QByteArray("SELECT COUNT(*) FROM (") + kSql + ")";
        sqlite3_prepare_v2(db, countSql.constData(), -1, &count, nullptr);
        sqlite3_step(count);
        const qint64 rows = sqlite3_column_int64(count, 0);
        sqlite3_finalize(count);
        sqlite3_finalize(stmt);
        const QByteArray pageSql = QByteArray(kSql) + " LIMIT " + QByteArray::number(page) + " OFFSET "
                                   + QByteArray::number(std::max<qint64>(0, rows - page));
        sqlite3_prepare_v2(db, pageSql.constData(), -1, &stmt, nullptr);
        for (int r = 0; r < page && readRow(size_t(r)); ++r) {
        }
        paint();
        return rows;
    }
    // Draws the page's texts in cells, as a screen would show them.
    void paint()
    {
        QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&image);
        p.fillRect(image.rect(), Qt::white);
        const int rowHeight = p.fontMetrics().height() + 4;
        for (size_t r = 0; r < screen.size(); ++r) {
            const QList<QByteArray> cells = QByteArray::fromStdString(screen[r]).split('|');
            for (int c = 0; c < 5 && c < cells.size(); ++c)
                p.drawText(QRect(12 + c * 150, int(r) * rowHeight + 20, 148, rowHeight), Qt::AlignVCenter,
                           QString::fromUtf8(cells[c]));
        }
        benchmark::DoNotOptimize(image.constBits());
    }
};

int pageRows()
{
    static int rows = 0;
    if (rows == 0) {
        GridSetup g(g_file1m);
        rows = g.grid->VisibleRowCount();
    }
    return rows;
}

const QString& fileFor(qint64 rows) { return rows > 1000000 ? g_file10m : g_file1m; }

// --- Timed runs --------------------------------------------------------------------

void BM_Grid_FirstScreen(benchmark::State& state)
{
    const QString& file = fileFor(state.range(0));
    if (file.isEmpty())
        return state.SkipWithError("no 10,000,000-row table (--grid_no_10m)");
    std::unique_ptr<GridSetup> g;
    for (auto _ : state) {
        state.PauseTiming();
        g.reset();
        g = std::make_unique<GridSetup>(file);
        state.ResumeTiming();
        g->firstScreen();
        benchmark::DoNotOptimize(g->grid->gridModel()->windowRows());
    }
    state.counters["window_rows"] = double(g->grid->gridModel()->windowRows());
    g.reset();
}

void BM_Raw_FirstScreen(benchmark::State& state)
{
    const QString& file = fileFor(state.range(0));
    if (file.isEmpty())
        return state.SkipWithError("no 10,000,000-row table (--grid_no_10m)");
    const int page = pageRows();
    for (auto _ : state) {
        RawCursor c(file);
        c.firstScreen(page);
        benchmark::DoNotOptimize(c.screen.data());
    }
}

void BM_Grid_LastRow(benchmark::State& state)
{
    const QString& file = fileFor(state.range(0));
    if (file.isEmpty())
        return state.SkipWithError("no 10,000,000-row table (--grid_no_10m)");
    std::unique_ptr<GridSetup> g;
    for (auto _ : state) {
        state.PauseTiming();
        g.reset();
        g = std::make_unique<GridSetup>(file);
        g->firstScreen();
        state.ResumeTiming();
        g->lastRow();
    }
    state.counters["top_row"] = double(g->grid->TopRow());
    g.reset();
}

void BM_Raw_LastRow(benchmark::State& state)
{
    const QString& file = fileFor(state.range(0));
    if (file.isEmpty())
        return state.SkipWithError("no 10,000,000-row table (--grid_no_10m)");
    const int page = pageRows();
    std::unique_ptr<RawCursor> c;
    for (auto _ : state) {
        state.PauseTiming();
        c.reset();
        c = std::make_unique<RawCursor>(file);
        c->firstScreen(page);
        state.ResumeTiming();
        benchmark::DoNotOptimize(c->lastRow(page));
    }
    c.reset();
}

// --- Peak memory in a child process ------------------------------------------------

qint64 peakInChild(const QString& file, const char* who, const char* what)
{
    QProcess p;
    p.start(QStringLiteral("/proc/self/exe"),
            {QStringLiteral("--grid_memory_child"), file, QString::fromLatin1(who), QString::fromLatin1(what)});
    if (!p.waitForFinished(1800000))
        return -1;
    bool ok = false;
    const qint64 kb = p.readAllStandardOutput().trimmed().split('\n').last().toLongLong(&ok);
    return ok ? kb : -1;
}

int memoryChild(const QString& file, const QString& who, const QString& what)
{
    g_file1m = file;
    const int page = pageRows(); // before the baseline: the layout work is the same for all
    const qint64 before = benchmem::StatusKiB("VmRSS:");
    if (who == QLatin1String("grid")) {
        GridSetup g(file);
        const qint64 afterWidgets = benchmem::StatusKiB("VmRSS:");
        g.firstScreen();
        if (what == QLatin1String("last"))
            g.lastRow();
        printf("%lld\n", benchmem::StatusKiB("VmHWM:") - afterWidgets);
    } else {
        RawCursor c(file);
        c.firstScreen(page);
        if (what == QLatin1String("last"))
            c.lastRow(page);
        printf("%lld\n", benchmem::StatusKiB("VmHWM:") - before);
    }
    return 0;
}

void BM_PeakMemory(benchmark::State& state, const char* who, const char* what)
{
    const QString& file = fileFor(state.range(0));
    if (file.isEmpty())
        return state.SkipWithError("no 10,000,000-row table (--grid_no_10m)");
    qint64 kb = 0;
    for (auto _ : state)
        kb = peakInChild(file, who, what);
    state.counters["peak_growth_MB"] = double(kb) / 1024.0;
}

BENCHMARK(BM_Grid_FirstScreen)->Arg(1000000)->Arg(10000000)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Raw_FirstScreen)->Arg(1000000)->Arg(10000000)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grid_LastRow)->Arg(1000000)->Arg(10000000)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Raw_LastRow)->Arg(1000000)->Arg(10000000)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PeakMemory, grid_first, "grid", "first")->Arg(1000000)->Arg(10000000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PeakMemory, grid_last, "grid", "last")->Arg(1000000)->Arg(10000000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PeakMemory, raw_first, "raw", "first")->Arg(1000000)->Arg(10000000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PeakMemory, raw_last, "raw", "last")->Arg(1000000)->Arg(10000000)->Iterations(1)->Unit(benchmark::kMillisecond);

// Console output plus the grid / raw ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (!r.error_occurred)
                m_times[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        printf("\nRatios (grid time / raw SQLite API time, same run):\n");
        for (const char* rows : {"1000000", "10000000"}) {
            ratio("first screen", "BM_Grid_FirstScreen", "BM_Raw_FirstScreen", rows, "5");
            ratio("jump to the last row", "BM_Grid_LastRow", "BM_Raw_LastRow", rows, "2");
        }
    }

private:
    void ratio(const char* what, const char* ours, const char* peer, const char* rows, const char* iterations)
    {
        const std::string suffix = std::string("/") + rows + "/iterations:" + iterations;
        auto a = m_times.find(ours + suffix), b = m_times.find(peer + suffix);
        if (a == m_times.end() || b == m_times.end() || b->second <= 0) {
            printf("  %-24s %9s rows: not measured\n", what, rows);
            return;
        }
        printf("  %-24s %9s rows: %.2fx\n", what, rows, a->second / b->second);
    }
    std::map<std::string, double> m_times;
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 5 && std::strcmp(argv[1], "--grid_memory_child") == 0)
        return memoryChild(QString::fromLocal8Bit(argv[2]), QString::fromLatin1(argv[3]), QString::fromLatin1(argv[4]));
    bool with10m = true;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--grid_no_10m") == 0)
            with10m = false;
        else
            args.push_back(argv[i]);
    }
    int n = int(args.size());
    benchmark::Initialize(&n, args.data());
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/quarvel-gridbench-XXXXXX"));
    g_file1m = dir.filePath(QStringLiteral("rows1m.sqlite"));
    fprintf(stderr, "making the 1,000,000-row table: %.1f s\n", makeTable(g_file1m, 1000000));
    if (with10m) {
        g_file10m = dir.filePath(QStringLiteral("rows10m.sqlite"));
        fprintf(stderr, "making the 10,000,000-row table: %.1f s\n", makeTable(g_file10m, 10000000));
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
