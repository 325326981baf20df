// A table window's query over the 10,000,000-row ITEMS table, beside the
// SQLite C API, in the same run (alternating runs on one CPU; each case
// prints the median of the pairs' ratios):
// - reaching the middle: the rows of a screen at 50 % (what the grid reads
//   when its thumb is dragged there: the dataset moved to the row, then
//   40 rows' values) beside the raw OFFSET query of those 40 rows;
// - sorting by a column click: the window's query sorted on NAME (what the
//   title click does) and its first screen's values read, beside the raw
//   ORDER BY NAME LIMIT 40 query; both sides have the index on NAME.
// Neither side paints: the grid's painting is measured by bench_grid.
// Options: --quick (1,000,000 rows, fewer runs), --only=middle|sort.
// The indexed copy of the table is kept in /tmp/quarvel-bigresult-cache.

#include "AlternatingRuns.h"
#include "BenchTiming.h"
#include "ItemsTable.h"
#include "SameCpu.h"

#include "datasets/EnhQuery.h"
#include "platform/dbengine/Database.h"
#include "platform/dbengine/Fields.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kScreen = 40;
const char* const kColumns[] = {"ID", "NAME", "PRICE", "QTY", "D"};

[[noreturn]] void fail(const QString& what)
{
    fprintf(stderr, "%s\n", qPrintable(what));
    exit(1);
}

// The ITEMS table with an index on NAME, copied from the shared big table
// once (the shared file stays as the other benchmarks expect it).
QString indexedItems(qint64 rows)
{
    const QString folder = QStringLiteral("/tmp/quarvel-bigresult-cache");
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/items%1-byname.sqlite").arg(rows);
    if (QFile::exists(path))
        return path;
    const QString source = CachedItemsTable(rows);
    const QString part = path + QStringLiteral(".part");
    QFile::remove(part);
    if (source.isEmpty() || !QFile::copy(source, part))
        fail(QStringLiteral("cannot copy the items table"));
    sqlite3* db = nullptr;
    sqlite3_open(part.toUtf8().constData(), &db);
    if (sqlite3_exec(db, "CREATE INDEX ITEMS_NAME ON ITEMS (NAME)", nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(QStringLiteral("cannot index: %1").arg(QString::fromUtf8(sqlite3_errmsg(db))));
    sqlite3_close(db);
    QFile::rename(part, path);
    return path;
}

// The raw side opens the file as our driver does: no mutex, a busy
// timeout, the schema read, write-ahead log, the library's default
// synchronous setting.
sqlite3* openLikeTheDriver(const QString& file)
{
    sqlite3* raw = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
        fail(QStringLiteral("cannot open %1").arg(file));
    sqlite3_busy_timeout(raw, 5000);
    // The driver reads the schema when it opens a file (a file that is not
    // a database is found out there), then switches to the log.
    sqlite3_exec(raw, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    sqlite3_exec(raw, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
    return raw;
}

// A screen of rows as texts, one line a row, as both sides give them.
using Screen = QStringList;

// The values of a screen as each side holds them once read, made into
// texts (a Screen) after the clock, so that neither side's time holds the
// harness's formatting. The raw side keeps what the C API hands out as Qt
// values (texts as QString); ours the dataset's values.
struct RawRow {
    qint64 id;
    QString name;
    double price;
    qint64 qty;
    QString date;
};
using RawCells = std::vector<RawRow>;
using OurCells = std::vector<Variant>; // kColumns' values, row after row

RawCells rawCells(sqlite3* raw, const char* sql)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(raw, sql, -1, &st, nullptr) != SQLITE_OK)
        fail(QString::fromUtf8(sqlite3_errmsg(raw)));
    RawCells cells;
    cells.reserve(kScreen);
    while (sqlite3_step(st) == SQLITE_ROW)
        cells.push_back(RawRow{sqlite3_column_int64(st, 0),
                               QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))),
                               sqlite3_column_double(st, 2), sqlite3_column_int64(st, 3),
                               QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 4)))});
    sqlite3_finalize(st);
    return cells;
}

Screen screenOf(const RawCells& cells)
{
    Screen screen;
    for (const RawRow& r : cells)
        screen << QStringList{QString::number(r.id), r.name, QString::number(r.price), QString::number(r.qty), r.date}
                      .join(QLatin1Char('|'));
    return screen;
}

Screen rawScreen(sqlite3* raw, const char* sql, qint64 offset)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(raw, sql, -1, &st, nullptr) != SQLITE_OK)
        fail(QString::fromUtf8(sqlite3_errmsg(raw)));
    sqlite3_bind_int64(st, 1, offset);
    Screen screen;
    while (sqlite3_step(st) == SQLITE_ROW) {
        QStringList cells;
        cells << QString::number(sqlite3_column_int64(st, 0))
              << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)))
              << QString::number(sqlite3_column_double(st, 2)) << QString::number(sqlite3_column_int64(st, 3))
              << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 4)));
        screen << cells.join(QLatin1Char('|'));
    }
    sqlite3_finalize(st);
    return screen;
}

// The rows of a screen from `top` on, read as a grid reads them: without
// moving the dataset, field by field.
Screen datasetScreen(TDataSet& ds, qint64 top)
{
    TField* fields[5];
    for (int i = 0; i < 5; ++i)
        fields[i] = ds.FieldByName(QString::fromLatin1(kColumns[i]));
    Screen screen;
    for (qint64 row = top; row < top + kScreen; ++row) {
        QStringList cells;
        cells << QString::number(ds.VisibleRowValue(row, fields[0]).toInt64())
              << ds.VisibleRowValue(row, fields[1]).toString()
              << QString::number(ds.VisibleRowValue(row, fields[2]).toDouble())
              << QString::number(ds.VisibleRowValue(row, fields[3]).toInt64());
        const Variant d = ds.VisibleRowValue(row, fields[4]);
        cells << (d.isEmptyOrNull() ? QString()
                                   : QDate(1899, 12, 30).addDays(qint64(d.toDateTime())).toString(Qt::ISODate));
        screen << cells.join(QLatin1Char('|'));
    }
    return screen;
}

// The values of a screen from `top` on, read as a grid reads them (see
// datasetScreen), kept as the dataset gives them.
OurCells datasetCells(TDataSet& ds, qint64 top)
{
    TField* fields[5];
    for (int i = 0; i < 5; ++i)
        fields[i] = ds.FieldByName(QString::fromLatin1(kColumns[i]));
    OurCells cells;
    cells.reserve(size_t(kScreen) * 5);
    for (qint64 row = top; row < top + kScreen; ++row)
        for (TField* f : fields)
            cells.push_back(ds.VisibleRowValue(row, f));
    return cells;
}

Screen screenOf(const OurCells& cells)
{
    Screen screen;
    for (size_t i = 0; i + 5 <= cells.size(); i += 5) {
        const Variant& d = cells[i + 4];
        screen << QStringList{QString::number(cells[i].toInt64()), cells[i + 1].toString(),
                              QString::number(cells[i + 2].toDouble()), QString::number(cells[i + 3].toInt64()),
                              d.isEmptyOrNull() ? QString()
                                                : QDate(1899, 12, 30).addDays(qint64(d.toDateTime())).toString(Qt::ISODate)}
                      .join(QLatin1Char('|'));
    }
    return screen;
}

struct Window {
    std::unique_ptr<TDatabase> db;
    std::unique_ptr<TEnhQuery> query;
    explicit Window(const QString& file)
    {
        db = std::make_unique<TDatabase>();
        db->SetDatabaseName(QStringLiteral("BIGRESULT"));
        db->SetDriverName(QStringLiteral("SQLITE"));
        db->SetLoginPrompt(false);
        db->Params()->Add(QStringLiteral("DATABASE NAME=") + file);
        db->Open();
        // A table window's query: its clause lists, the table in FROM.
        query = std::make_unique<TEnhQuery>();
        query->SetDatabaseName(QStringLiteral("BIGRESULT"));
        query->ZFrom()->Add(QStringLiteral("ITEMS"));
        if (!query->ApplySQL(true))
            fail(QStringLiteral("the window's query did not open: ") + query->LastError());
    }
};

void reachTheMiddle(const QString& file, qint64 rows, int reps)
{
    const qint64 middle = rows / 2;
    std::vector<double> ours, peer;
    for (int rep = 0; rep < reps; ++rep) {
        Screen a, b;
        auto runOurs = [&] {
            Window w(file); // opened outside the clock, as the raw file is
            ours.push_back(seconds([&] {
                w.query->GotoVisibleRow(middle);
                a = datasetScreen(*w.query, middle);
            }));
        };
        auto runRaw = [&] {
            sqlite3* raw = openLikeTheDriver(file); // a fresh connection, as the window's
            peer.push_back(seconds([&] { b = rawScreen(raw, "SELECT * FROM ITEMS LIMIT 40 OFFSET ?", middle); }));
            sqlite3_close(raw);
        };
        benchratio::RunAlternately(rep, runOurs, runRaw);
        if (a != b || a.size() != kScreen)
            fail(QStringLiteral("the two sides show other rows at 50 %: %1 / %2").arg(a.value(0), b.value(0)));
    }
    benchratio::PrintRatio(qPrintable(QStringLiteral("screen at 50 % of %1 rows").arg(rows)), ours, peer, 1.5);
}

// Each side on a fresh connection (opened outside the clock) prepares its
// statement inside the clock, once: the window's query prepares the sorted
// statement the click builds, the raw side its ORDER BY ... LIMIT. Both
// read the first screen's values inside the clock and keep them as they
// hand them out; the texts compared are made after it.
void sortByClick(const QString& file, qint64 rows, int reps)
{
    std::vector<double> ours, peer;
    for (int rep = 0; rep < reps; ++rep) {
        OurCells a;
        RawCells b;
        auto runOurs = [&] {
            Window w(file);
            TField* name = w.query->FieldByName(QStringLiteral("NAME"));
            ours.push_back(seconds([&] {
                w.query->ToggleSortField(name);
                a = datasetCells(*w.query, 0);
            }));
            if (w.query->RowMemoryBytes() > (size_t(16) << 20))
                fail(QStringLiteral("the sorted window holds %1 bytes of rows").arg(w.query->RowMemoryBytes()));
        };
        auto runRaw = [&] {
            sqlite3* raw = openLikeTheDriver(file);
            peer.push_back(seconds([&] { b = rawCells(raw, "SELECT * FROM ITEMS ORDER BY NAME LIMIT 40"); }));
            sqlite3_close(raw);
        };
        benchratio::RunAlternately(rep, runOurs, runRaw);
        const Screen shownOurs = screenOf(a), shownRaw = screenOf(b);
        if (shownOurs != shownRaw || shownOurs.size() != kScreen)
            fail(QStringLiteral("the two sides show other first rows: %1 / %2").arg(shownOurs.value(0), shownRaw.value(0)));
    }
    benchratio::PrintRatio(qPrintable(QStringLiteral("sort %1 rows by a click, first screen").arg(rows)), ours, peer, 1.3);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool quick = app.arguments().contains(QStringLiteral("--quick"));
    // --only=middle|sort runs one case.
    QString only;
    for (const QString& a : app.arguments())
        if (a.startsWith(QStringLiteral("--only=")))
            only = a.mid(7);
    const qint64 rows = quick ? 1000000 : 10000000;
    const QString file = indexedItems(rows);
    benchcpu::PinToCurrentCpu();
    printf("A table window's query on %lld rows (medians of paired ratios, the sides alternating)\n", rows);
    printf("fair peer: sqlite3 C API opened READWRITE|NOMUTEX, WAL, default synchronous, busy timeout (as the driver); "
           "the statement prepared inside the clock on both sides, once; each side a fresh connection opened outside it; "
           "the screens compared (the sort's values made into texts after the clock on both sides)\n");
    fflush(stdout);
    if (only.isEmpty() || only == QLatin1String("middle"))
        reachTheMiddle(file, rows, quick ? 3 : 7);
    if (only.isEmpty() || only == QLatin1String("sort"))
        sortByClick(file, rows, quick ? 3 : 7);
    return 0;
}
