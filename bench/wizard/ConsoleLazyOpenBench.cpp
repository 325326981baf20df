// A selection of 10,000,000 rows run in the SQL console: the time until
// its first screen shows, with the record count the console puts above
// the grid, beside the same done with the raw SQLite C API.
//
// Both sides time the same steps: connect to the database file (the raw
// side with our driver's flags), run the
// selection, count its rows once (COUNT over the statement), read the rows
// of one screen and paint them. The console's window is laid out before
// the timing starts, as the raw side's picture needs no window. The two
// cases run in alternating pairs; the ratio is the median of the pairs'
// ratios (MedianRatios.h).
//
// The table is made once and kept in /tmp/quarvel-gridbench-cache (the
// grid benchmark keeps its tables there too).
//
//   bench_console_lazy_open [benchmark options]

#include "MedianRatios.h"
#include "SqliteLikeDriver.h"
#include "SqliteScript.h"
#include "datasets/DBChooser.h"
#include "datasets/EnhDBGrd.h"
#include "datasets/EnhQuery.h"
#include "dbtools/FConsoleSQL.h"
#include "platform/classlib/ScriptedUiService.h"
#include "platform/dbengine/Database.h"
#include "platform/dbengine/Session.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr qint64 kRows = 10000000;
constexpr int kWidth = 800;
constexpr int kHeight = 600;
const char* const kSql = "SELECT ID, NAME, PRICE, QTY, D FROM ITEMS";
const char* const kCountSql = "SELECT COUNT(*) FROM (SELECT ID, NAME, PRICE, QTY, D FROM ITEMS)";
const QString kAlias = QStringLiteral("BENCH_CONSOLE_LITE");

QString g_file;
int g_pageRows = 40;

// The table in the cache folder, made there first when it is missing
// (under a temporary name, so that a cut-short run leaves none).
QString cachedTable()
{
    const QString folder = QStringLiteral("/tmp/quarvel-gridbench-cache");
    QDir().mkpath(folder);
    const QString path = QStringLiteral("%1/items%2.sqlite").arg(folder).arg(kRows);
    if (QFile::exists(path))
        return path;
    const QString part = path + QStringLiteral(".part");
    QFile::remove(part);
    const bool made = RunSqliteScript(
        part, QStringLiteral("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"
                             "CREATE TABLE ITEMS (ID INTEGER PRIMARY KEY, NAME VARCHAR(30), PRICE FLOAT, QTY INTEGER, "
                             "D DATE);"
                             "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) "
                             "INSERT INTO ITEMS SELECT x, 'item ' || x, x * 0.5, x % 17, "
                             "date('2024-01-01', '+' || (x % 300) || ' days') FROM c;")
                  .arg(kRows));
    if (!made || !QFile::rename(part, path)) {
        QFile::remove(part);
        return QString();
    }
    return path;
}

// --- The console ------------------------------------------------------------

struct ConsoleRun {
    TFormConsoleSQL console;

    ConsoleRun()
    {
        console.resize(kWidth, kHeight);
        console.SetScriptText(QString::fromLatin1(kSql));
        console.show();
        QApplication::processEvents();
    }
    // Connects through the alias, runs the selection, paints the grid.
    qint64 firstScreen()
    {
        console.Chooser()->SelectAlias(kAlias);
        console.BtnExecuteClick();
        QApplication::processEvents();
        TEnhDBGrid* grid = console.DBGrid();
        grid->mainView()->viewport()->repaint();
        if (QTableView* frozen = grid->frozenView())
            frozen->viewport()->repaint();
        return console.Query()->Active() ? console.Query()->RecordCount() : -1;
    }
};

// --- The raw API ------------------------------------------------------------

qint64 rawFirstScreen()
{
    sqlite3* db = benchsqlite::OpenLikeOurDriver(g_file);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, kSql, -1, &stmt, nullptr);
    std::vector<std::string> screen{size_t(g_pageRows), std::string()};
    for (int r = 0; r < g_pageRows && sqlite3_step(stmt) == SQLITE_ROW; ++r)
        for (int c = 0; c < 5; ++c) {
            const unsigned char* t = sqlite3_column_text(stmt, c);
            if (t)
                screen[size_t(r)].append(reinterpret_cast<const char*>(t));
            screen[size_t(r)].push_back('|');
        }
    sqlite3_stmt* count = nullptr;
    sqlite3_prepare_v2(db, kCountSql, -1, &count, nullptr);
    sqlite3_step(count);
    const qint64 rows = sqlite3_column_int64(count, 0);
    sqlite3_finalize(count);

    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.fillRect(image.rect(), Qt::white);
    const int rowHeight = p.fontMetrics().height() + 4;
    p.drawText(QRect(0, 0, kWidth, rowHeight), Qt::AlignLeft, QStringLiteral(" %1 Records").arg(rows));
    for (size_t r = 0; r < screen.size(); ++r) {
        const QList<QByteArray> cells = QByteArray::fromStdString(screen[r]).split('|');
        for (int c = 0; c < 5 && c < cells.size(); ++c)
            p.drawText(QRect(12 + c * 150, int(r) * rowHeight + 20, 148, rowHeight), Qt::AlignVCenter,
                       QString::fromUtf8(cells[c]));
    }
    p.end();
    benchmark::DoNotOptimize(image.constBits());
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

// --- Timed runs --------------------------------------------------------------

void BM_ConsoleFirstScreen(benchmark::State& state)
{
    qint64 rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto run = std::make_unique<ConsoleRun>();
        state.ResumeTiming();
        rows = run->firstScreen();
        state.PauseTiming();
        run.reset();
        Session().DropConnections();
        state.ResumeTiming();
    }
    if (rows != kRows)
        state.SkipWithError("the console did not show the selection");
    state.counters["records"] = double(rows);
}

void BM_RawFirstScreen(benchmark::State& state)
{
    qint64 rows = 0;
    for (auto _ : state)
        rows = rawFirstScreen();
    if (rows != kRows)
        state.SkipWithError("the raw count is wrong");
}

class Reporter : public benchratio::MedianRatioReporter {
    void printRatios() override
    {
        printf("  fair peer: the SQLite C API (%s) reading the screen's rows and the COUNT,\n"
               "  painted as text into an image of the window's size\n",
               benchsqlite::SqliteOpenFlagsText());
        ratio("10,000,000-row selection, first screen: console / raw", "BM_ConsoleFirstScreen", "BM_RawFirstScreen",
              2.0);
    }
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    g_file = cachedTable();
    if (g_file.isEmpty())
        return 1;
    QTemporaryDir config;
    Session().SetConfigFile(QDir(config.path()).filePath(QStringLiteral("aliases.cfg")));
    Session().AddAlias(kAlias, QStringLiteral("SQLITE"), {QStringLiteral("DATABASE NAME=") + g_file});
    ScriptedUiService ui;
    TUiServiceOverride useUi(ui);
    {
        // Warms up what the first window of a process loads (fonts, styles)
        // and finds the rows of a screen, for the raw side.
        ConsoleRun warm;
        warm.firstScreen();
        g_pageRows = warm.console.DBGrid()->VisibleRowCount();
        fprintf(stderr, "%s; %d rows a screen\n", qPrintable(warm.console.LabelRecCount()->text().trimmed()),
                g_pageRows);
    }
    Session().DropConnections();
    for (auto* b : {benchmark::RegisterBenchmark("BM_ConsoleFirstScreen", BM_ConsoleFirstScreen),
                    benchmark::RegisterBenchmark("BM_RawFirstScreen", BM_RawFirstScreen)})
        b->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Reporter reporter;
    benchratio::RunPaired(reporter, benchratio::PairCount(9));
    benchmark::Shutdown();
    Session().SetConfigFile(QString());
    return 0;
}
