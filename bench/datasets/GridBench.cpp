// The data grid over a big SQLite table: time to show the first screen
// and to jump to the last row, beside the same done with the raw SQLite C
// API, and the peak memory each takes.
//
// Both sides time the same steps. First screen: open the database, prepare
// the query and lay out the window, read and paint the first screen (the
// event loop run until nothing more is painted), close everything. The raw side reads through the SQLite C API and shows the
// texts in a plain table view over a small item model, as a Qt program at
// its best practice would. Last row: from the first screen shown, reach the
// last screen and paint it (the raw side at its best: a COUNT and the last
// screen read in reverse order). The two cases of each ratio run in
// alternating pairs and the ratio is the median of the pairs' ratios; the
// screens both sides show are checked equal; memory is measured in a fresh child
// process per case, as growth over a baseline taken just before it.
//
// The tables (1,000,000 and 10,000,000 rows) are made once and kept in
// /tmp/quarvel-gridbench-cache for later runs.
//
//   bench_grid [--grid_10m] [benchmark options]   (the 10,000,000 rows when asked)
//   (QV_BENCH_PAIRS=N runs N pairs instead of 9.)

#include "ChildRun.h"
#include "MedianRatios.h"
#include "PaintSettle.h"
#include "SideResults.h"
#include "ItemsTable.h"
#include "MemoryCases.h"
#include "SqliteLikeDriver.h"
#include "datasets/EnhDBGrd.h"
#include "datasets/EnhQuery.h"
#include "datasets/GridWindowModel.h"
#include "platform/controls/Form.h"
#include "platform/dbengine/DataSource.h"
#include "platform/dbengine/Database.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QStandardItemModel>
#include <QTableView>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
const char* const kSql = "SELECT ID, NAME, PRICE, QTY, D FROM ITEMS ORDER BY ID";
// For the raw side's jump to the end: the query in reverse order, and its
// count without the ORDER BY (which does not change a count, and with which
// SQLite would step through every row instead of counting the table).
const char* const kReverseSql = "SELECT ID, NAME, PRICE, QTY, D FROM ITEMS ORDER BY ID DESC";
const char* const kCountSql = "SELECT COUNT(*) FROM (SELECT ID, NAME, PRICE, QTY, D FROM ITEMS)";

using benchpaint::settle;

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
    void paint() { settle(); }
};

// --- The raw API ------------------------------------------------------------------

// The peer at a Qt program's best practice: the raw C API reads the rows of
// a screen, and a plain table view over a small item model of those texts
// lays out the window and paints them (the same window size as the grid's).
struct RawCursor {
    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    std::vector<std::string> screen;
    std::unique_ptr<QStandardItemModel> model;
    std::unique_ptr<QTableView> view;

    explicit RawCursor(const QString& file)
    {
        db = benchsqlite::OpenLikeOurDriver(file);
        sqlite3_prepare_v2(db, kSql, -1, &stmt, nullptr);
        model = std::make_unique<QStandardItemModel>(0, 5);
        model->setHorizontalHeaderLabels({QStringLiteral("ID"), QStringLiteral("NAME"), QStringLiteral("PRICE"),
                                          QStringLiteral("QTY"), QStringLiteral("D")});
        view = std::make_unique<QTableView>();
        view->setGeometry(0, 0, kWidth, kHeight);
        view->setModel(model.get());
        view->show();
        QApplication::processEvents();
    }
    ~RawCursor()
    {
        view.reset();
        model.reset();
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
        int read = 0;
        while (read < page && readRow(size_t(read)))
            ++read;
        screen.resize(size_t(read));
        paint();
    }
    // The quickest way to the last page with the raw API: count the rows,
    // read the last page in reverse order and show it in the query's order.
    qint64 lastRow(int page)
    {
        sqlite3_stmt* count = nullptr;
        sqlite3_prepare_v2(db, kCountSql, -1, &count, nullptr);
        sqlite3_step(count);
        const qint64 rows = sqlite3_column_int64(count, 0);
        sqlite3_finalize(count);
        sqlite3_finalize(stmt);
        const QByteArray pageSql = QByteArray(kReverseSql) + " LIMIT " + QByteArray::number(page);
        sqlite3_prepare_v2(db, pageSql.constData(), -1, &stmt, nullptr);
        screen.assign(size_t(page), std::string());
        int read = 0;
        while (read < page && readRow(size_t(read)))
            ++read;
        screen.resize(size_t(read));
        std::reverse(screen.begin(), screen.end());
        paint();
        return rows;
    }
    // The page's texts into the model, then the window painted.
    void paint()
    {
        model->setRowCount(int(screen.size()));
        for (size_t r = 0; r < screen.size(); ++r) {
            const QList<QByteArray> cells = QByteArray::fromStdString(screen[r]).split('|');
            for (int c = 0; c < 5 && c < cells.size(); ++c)
                model->setItem(int(r), c, new QStandardItem(QString::fromUtf8(cells[c])));
        }
        settle();
    }
};

int g_pageRows = 0;
benchratio::SideResults g_results;

// The ID, NAME and QTY texts of the rows a screen shows, a line a row, for
// the check that both sides show the same rows (the other columns are
// written in each side's own number and date forms).
std::string screenText(const std::vector<std::array<QString, 3>>& rows)
{
    std::string text;
    for (const auto& r : rows)
        text += (r[0] + QLatin1Char('|') + r[1] + QLatin1Char('|') + r[2] + QLatin1Char('\n')).toStdString();
    return text;
}

// What the grid's window shows in its first `rows` rows.
std::string gridScreen(const GridSetup& g, int rows)
{
    const GridWindowModel* m = g.grid->gridModel();
    std::vector<std::array<QString, 3>> shown;
    for (int r = 0; r < std::min(rows, m->windowRows()); ++r) {
        auto text = [&](int c) { return m->data(m->index(r, c)).toString().remove(QLatin1Char(',')); };
        shown.push_back({text(0), text(1), text(3)});
    }
    return screenText(shown);
}

std::string rawScreen(const RawCursor& c)
{
    std::vector<std::array<QString, 3>> shown;
    for (const std::string& line : c.screen) {
        const QStringList cells = QString::fromStdString(line).split(QLatin1Char('|'));
        shown.push_back({cells.value(0), cells.value(1), cells.value(3)});
    }
    return screenText(shown);
}

// Open, lay out, paint the first screen, close.
void gridFirstScreen(benchmark::State& state, const QString& file)
{
    int windowRows = 0;
    std::string shown;
    for (auto _ : state) {
        GridSetup g(file);
        g.firstScreen();
        state.PauseTiming();
        windowRows = g.grid->gridModel()->windowRows();
        shown = gridScreen(g, g_pageRows);
        state.ResumeTiming();
    }
    if (windowRows < g_pageRows || !g_results.agree(file.toStdString(), "grid", shown))
        return state.SkipWithError("the grid shows other rows than the raw side");
    state.counters["window_rows"] = windowRows;
}

void rawFirstScreen(benchmark::State& state, const QString& file)
{
    std::string shown;
    for (auto _ : state) {
        RawCursor c(file);
        c.firstScreen(g_pageRows);
        state.PauseTiming();
        shown = rawScreen(c);
        state.ResumeTiming();
    }
    if (!g_results.agree(file.toStdString(), "raw", shown))
        return state.SkipWithError("the raw side shows other rows than the grid");
}

// From the first screen shown: reach the last screen and paint it. Both
// sides must end on the table's last row (IDs run 1..rows).
void gridLastRow(benchmark::State& state, const QString& file, qint64 rows)
{
    int topRow = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto g = std::make_unique<GridSetup>(file);
        g->firstScreen();
        state.ResumeTiming();
        g->lastRow();
        state.PauseTiming();
        topRow = g->grid->TopRow();
        const qint64 shown = g->query->FieldByName(QStringLiteral("ID"))->AsInteger();
        g.reset();
        if (shown != rows)
            return state.SkipWithError(("the grid shows row " + std::to_string(shown) + ", not the last").c_str());
        state.ResumeTiming();
    }
    state.counters["top_row"] = topRow;
}

void rawLastRow(benchmark::State& state, const QString& file, qint64 rows)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto c = std::make_unique<RawCursor>(file);
        c->firstScreen(g_pageRows);
        state.ResumeTiming();
        benchmark::DoNotOptimize(c->lastRow(g_pageRows));
        state.PauseTiming();
        const qint64 shown = c->screen.empty() ? 0 : std::stoll(c->screen.back());
        c.reset();
        if (shown != rows)
            return state.SkipWithError(("the raw side shows row " + std::to_string(shown) + ", not the last").c_str());
        state.ResumeTiming();
    }
}

// --- Peak memory in a fresh child process -------------------------------------------

int memoryChild(const QString& file, const QString& who, const QString& what)
{
    {
        // The first grid of a process loads fonts and styles: not the case's.
        GridSetup warm(file);
        g_pageRows = warm.grid->VisibleRowCount();
    }
    return benchmem::PrintPeakGrowthOf([&] {
        if (who == QLatin1String("grid")) {
            GridSetup g(file);
            g.firstScreen();
            if (what == QLatin1String("last"))
                g.lastRow();
        } else {
            RawCursor c(file);
            c.firstScreen(g_pageRows);
            if (what == QLatin1String("last"))
                c.lastRow(g_pageRows);
        }
        return true;
    });
}

void registerCases()
{
    for (const ItemsTableSize& size : ItemsTableSizes()) {
        const std::string at = std::string("/") + size.label;
        const QString file = size.file;
        using Case = void (*)(benchmark::State&, const QString&);
        const std::pair<const char*, Case> timed[] = {{"grid_first_screen", gridFirstScreen},
                                                      {"raw_first_screen", rawFirstScreen}};
        for (const auto& [name, run] : timed)
            benchratio::RegisterOnce(name + at, run, file);
        using LastRowCase = void (*)(benchmark::State&, const QString&, qint64);
        const std::pair<const char*, LastRowCase> lastRows[] = {{"grid_last_row", gridLastRow},
                                                                {"raw_last_row", rawLastRow}};
        for (const auto& [name, run] : lastRows)
            benchratio::RegisterOnce(name + at, run, file, size.rows);
        for (const char* who : {"grid", "raw"})
            for (const char* what : {"first", "last"})
                benchmem::RegisterChildMemoryCase(std::string("memory_") + who + "_" + what + at,
                                                  {QStringLiteral("--grid_memory_child"), file,
                                                   QString::fromLatin1(who), QString::fromLatin1(what)});
    }
}

// Console output plus the ratios of the goals at the end.
class GridRatios : public benchmem::MemoryRatioReporter {
protected:
    void printRatios() override
    {
        printf("  fair peer: the SQLite C API (%s) reading the rows into a plain QTableView over a\n"
               "  QStandardItemModel of the same size; the jump to the end as a COUNT and the last screen read in\n"
               "  reverse order; both sides checked to show the same first screen and the last row\n",
               benchsqlite::SqliteOpenFlagsText());
        for (const ItemsTableSize& size : ItemsTableSizes()) {
            const std::string at = std::string("/") + size.label;
            ratio(("first screen, grid / raw, " + std::string(size.label) + " rows").c_str(),
                  "grid_first_screen" + at, "raw_first_screen" + at, 1.5);
            ratio(("jump to the last row, grid / raw, " + std::string(size.label) + " rows").c_str(),
                  "grid_last_row" + at, "raw_last_row" + at, 1.5);
        }
        // Memory flat: the grid's first screen takes about the same at every
        // table size.
        PrintFlatAcrossSizes(memory(), "first screen memory growth, grid", "memory_grid_first");
    }
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 5 && std::strcmp(argv[1], "--grid_memory_child") == 0)
        return memoryChild(QString::fromLocal8Bit(argv[2]), QString::fromLatin1(argv[3]), QString::fromLatin1(argv[4]));
    // The 10,000,000-row table takes minutes to make and to run: asked for.
    benchratio::BenchArguments args(argc, argv);
    args.take("--grid_no_10m"); // the default
    if (!MakeItemsTableSizes(args.take("--grid_10m")))
        return 1;
    {
        // Warms up what the first grid of a process loads (fonts, styles)
        // and finds the rows of a screen, for the raw side.
        GridSetup warm(ItemsTableSizes().front().file);
        warm.firstScreen();
        g_pageRows = warm.grid->VisibleRowCount();
    }
    registerCases();
    GridRatios reporter;
    return args.runPaired(reporter, benchratio::PairCount(9)) ? 0 : 1;
}
