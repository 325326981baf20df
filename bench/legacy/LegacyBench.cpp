// Benchmarks of the folder driver over a 1,000,000-row dBASE table file,
// measured in the same run:
// - a full scan (SELECT * through the folder driver's connection, every
//   value into a row store; the driver reads such a plain select straight
//   from the file) beside shapelib's .DBF reader (Debian libshp-dev), an
//   independent library in this process, reading every field of every
//   record into rows held in memory (numbers as numbers, texts as texts,
//   the date parsed into a day number) in pieces of 1,024 rows as the scan
//   holds them (target: at most 1.5x). Both sides' values are checked
//   equal before the timings (row count and a checksum of every value);
// - the same scan beside a raw loop of our own file reader that decodes
//   every field of every record into the same row store, through the SQL
//   engine, and beside the same rows through our SQLite driver (for
//   reference: our own code, not peers);
// - peak memory growth of the folder scan at 100,000 and 1,000,000 rows
//   (flat in rows: the scan holds a chunk of records, not the table).
// --legacy_rows=N makes smaller tables. Each ratio's two cases run in 5
// alternating pairs (QV_BENCH_PAIRS) and the ratio is the median of the
// pairs' ratios.

#include "MedianRatios.h"
#include "ProcessMemory.h"

#include "platform/dbengine/DbDateTime.h"
#include "platform/dbengine/FolderDriver.h"
#include "platform/dbengine/RowStore.h"
#include "platform/dbengine/SqliteDriver.h"
#include "platform/dbengine/legacy/DbfTable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>
#include <map>
#include <shapefil.h>
#include <string>

namespace {

QString g_folder;      // BIG.DBF (rows) and SMALL.DBF (rows / 10)
QString g_sqliteFile;  // the same rows as BIG
qint64 g_rows = 1000000;

QString rowsSelect(qint64 rows)
{
    return QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) "
                          "SELECT x, 'Customer ' || x, 'City ' || (x % 97), round(x * 0.37, 2), x % 1000, "
                          "date('2020-01-01', '+' || (x % 1500) || ' days') FROM c")
        .arg(rows);
}

void makeDbf(FolderConnection& folder, const QString& name, qint64 rows)
{
    DbTableDefinition def;
    def.name = name;
    def.kind = QStringLiteral("DBASE");
    const std::pair<const char*, std::pair<TFieldType, int>> columns[] = {
        {"ID", {ftInteger, 0}}, {"NAME", {ftString, 30}}, {"CITY", {ftString, 20}},
        {"AMOUNT", {ftBCD, 2}}, {"QTY", {ftSmallint, 0}},   {"CREATED", {ftDate, 0}}};
    for (const auto& [name, type] : columns) {
        DbColumn c;
        c.name = QString::fromLatin1(name);
        c.type = type.first;
        c.size = type.second;
        def.columns.push_back(c);
    }
    folder.createTable(def);
    folder.startTransaction(TTransIsolation::tiReadCommitted);
    folder.execute(QStringLiteral("INSERT INTO \"%1\" ").arg(name) + rowsSelect(rows), {});
    folder.commit();
}

void setUp()
{
    static QTemporaryDir dir;
    g_folder = dir.path();
    {
        FolderConnection folder;
        DbConnectParams p;
        p.database = g_folder;
        folder.open(p);
        makeDbf(folder, QStringLiteral("BIG.DBF"), g_rows);
        makeDbf(folder, QStringLiteral("SMALL.DBF"), g_rows / 10);
    }
    g_sqliteFile = QDir(g_folder).filePath(QStringLiteral("peer.sqlite"));
    SqliteConnection peer;
    DbConnectParams p;
    p.database = g_sqliteFile;
    p.create = true;
    peer.open(p);
    peer.execute(QStringLiteral("CREATE TABLE T (ID INTEGER, NAME VARCHAR(30), CITY VARCHAR(20), AMOUNT NUMERIC(14,2), "
                                "QTY SMALLINT, CREATED DATE)"),
                 {});
    peer.startTransaction(TTransIsolation::tiReadCommitted);
    peer.execute(QStringLiteral("INSERT INTO T ") + rowsSelect(g_rows), {});
    peer.commit();
}

// Fetches every row of a cursor; the row count.
qint64 drain(DbCursor& cursor)
{
    RowStore store;
    qint64 rows = 0;
    while (cursor.fetch(store)) {
        if (++rows % 1024 == 0)
            store.resetAt(store.rowCount());
    }
    return rows;
}

void BM_Folder_SqlScan(benchmark::State& state)
{
    FolderConnection folder;
    DbConnectParams p;
    p.database = g_folder;
    folder.open(p);
    folder.setDirectReads(state.range(1) == 0);
    const QString table = state.range(0) == 0 ? QStringLiteral("BIG") : QStringLiteral("SMALL");
    benchmem::ResetPeakMemory();
    const qint64 base = benchmem::StatusKiB("VmRSS:");
    qint64 rows = 0;
    for (auto _ : state) {
        auto cursor = folder.openCursor(QStringLiteral("SELECT * FROM ") + table, {}, true);
        rows = drain(*cursor);
    }
    if (rows != (state.range(0) == 0 ? g_rows : g_rows / 10))
        return state.SkipWithError("the scan did not read every row");
    state.counters["rows"] = double(rows);
    state.counters["peak_growth_KiB"] = double(benchmem::StatusKiB("VmHWM:") - base);
}
// Args: {0: BIG, 1: SMALL}, {0: as the driver reads it, 1: through the SQL engine}.
BENCHMARK(BM_Folder_SqlScan)->Args({0, 0})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Folder_SqlScan)->Name("BM_Folder_SqlScan_TenthOfTheRows")->Args({1, 0})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Folder_SqlScan)->Name("BM_Folder_SqlEnginePath")->Args({0, 1})->Unit(benchmark::kMillisecond)->Iterations(1);

// Days from 1899-12-30 (as a date-time value counts them) of a "YYYYMMDD"
// text, as the peer parses a date field itself; NaN when it is not one.
double dbfDay(const char* s)
{
    if (!s || std::strlen(s) != 8)
        return std::nan("");
    int v[3] = {0, 0, 0};
    const int at[3] = {0, 4, 6}, len[3] = {4, 2, 2};
    for (int k = 0; k < 3; ++k)
        for (int i = at[k]; i < at[k] + len[k]; ++i) {
            if (s[i] < '0' || s[i] > '9')
                return std::nan("");
            v[k] = v[k] * 10 + (s[i] - '0');
        }
    int y = v[0];
    const int m = v[1], d = v[2];
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    return double(era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468) + 25569.0;
}

// Both sides add up the same figures of a row: the numbers, the texts'
// lengths, the amount in cents and the date's day number.
struct ScanSums {
    qint64 rows = 0;
    double sum = 0;
    bool operator==(const ScanSums&) const = default;
    void add(qint64 id, qint64 name, qint64 city, double amount, qint64 qty, double day)
    {
        ++rows;
        sum += double(id + name + city + qty) + double(std::llround(amount * 100)) + day;
    }
};

// A row as the peer holds it.
struct PeerRow {
    qint64 id = 0;
    std::string name, city;
    double amount = 0;
    qint64 qty = 0;
    double day = 0;
};

// The peer: shapelib's reader over the big file, every field of every
// record read into rows held in memory, 1,024 at a time. `sums`, when
// given, adds up the rows' values (outside the timings).
qint64 shapelibScan(ScanSums* sums)
{
    const QByteArray path = QDir(g_folder).filePath(QStringLiteral("BIG.DBF")).toLocal8Bit();
    DBFHandle dbf = DBFOpen(path.constData(), "rb");
    if (!dbf)
        return -1;
    const int records = DBFGetRecordCount(dbf);
    std::vector<PeerRow> rows(1024);
    size_t held = 0;
    qint64 read = 0;
    for (int r = 0; r < records; ++r) {
        if (DBFIsRecordDeleted(dbf, r))
            continue;
        PeerRow& row = rows[held];
        row.id = DBFReadIntegerAttribute(dbf, r, 0);
        row.name = DBFReadStringAttribute(dbf, r, 1);
        row.city = DBFReadStringAttribute(dbf, r, 2);
        row.amount = DBFReadDoubleAttribute(dbf, r, 3);
        row.qty = DBFReadIntegerAttribute(dbf, r, 4);
        row.day = dbfDay(DBFReadStringAttribute(dbf, r, 5));
        if (sums)
            sums->add(row.id, qint64(row.name.size()), qint64(row.city.size()), row.amount, row.qty, row.day);
        ++read;
        if (++held == rows.size())
            held = 0;
    }
    benchmark::DoNotOptimize(rows.data());
    DBFClose(dbf);
    return read;
}

void BM_Shapelib_Scan(benchmark::State& state)
{
    qint64 rows = 0;
    for (auto _ : state)
        rows = shapelibScan(nullptr);
    if (rows != g_rows)
        return state.SkipWithError("shapelib did not read every row (is libshp installed?)");
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_Shapelib_Scan)->Unit(benchmark::kMillisecond)->Iterations(1);

// Our file reader at its best without SQL: the records in chunks, plain
// ASCII text taken as it stands, every other field decoded, all stored as
// the driver's cursor stores them (dates parsed to date-times).
void BM_Raw_DbfReader(benchmark::State& state)
{
    qint64 rows = 0;
    for (auto _ : state) {
        auto table = legacy::DbfTable::open(QDir(g_folder).filePath(QStringLiteral("BIG.DBF")), false);
        const int length = table->recordLength();
        const int64_t chunk = std::max<int64_t>(1, (256 * 1024) / length);
        std::vector<char> buffer(size_t(chunk * length));
        const size_t fields = table->fields().size();
        std::vector<bool> isDate;
        for (size_t i = 0; i < fields; ++i)
            isDate.push_back(table->fields()[i].type == 'D');
        RowStore store;
        legacy::FieldValue v;
        rows = 0;
        for (int64_t first = 1; first <= table->recordCount(); first += chunk) {
            const int64_t n = table->readRecords(first, chunk, buffer.data());
            for (int64_t r = 0; r < n; ++r) {
                const char* record = buffer.data() + r * length;
                if (legacy::DbfTable::isDeleted(record))
                    continue;
                store.beginRow();
                for (size_t i = 0; i < fields; ++i) {
                    const char* text;
                    size_t length;
                    if (table->asciiText(record, i, text, length)) {
                        store.addText(text, qsizetype(length));
                        continue;
                    }
                    table->decode(record, i, v);
                    switch (v.kind) {
                    case legacy::FieldValue::Null: store.addNull(); break;
                    case legacy::FieldValue::Integer: store.addInt(v.integer); break;
                    case legacy::FieldValue::Double: store.addDouble(v.real); break;
                    case legacy::FieldValue::Text:
                        if (isDate[i]) {
                            if (auto d = dbdt::parseIsoAscii(v.bytes.data(), qsizetype(v.bytes.size()))) {
                                store.addDateTime(*d);
                                break;
                            }
                        }
                        store.addText(v.bytes.data(), qsizetype(v.bytes.size()));
                        break;
                    case legacy::FieldValue::Blob: store.addBytes(v.bytes.data(), qsizetype(v.bytes.size())); break;
                    }
                }
                store.endRow();
                if (++rows % 1024 == 0)
                    store.resetAt(store.rowCount());
            }
        }
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_Raw_DbfReader)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Sqlite_SqlScan(benchmark::State& state)
{
    SqliteConnection peer;
    DbConnectParams p;
    p.database = g_sqliteFile;
    peer.open(p);
    qint64 rows = 0;
    for (auto _ : state) {
        auto cursor = peer.openCursor(QStringLiteral("SELECT * FROM T"), {}, true);
        rows = drain(*cursor);
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_Sqlite_SqlScan)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same figures of the big table through the folder driver's scan.
ScanSums folderSums()
{
    FolderConnection folder;
    DbConnectParams p;
    p.database = g_folder;
    folder.open(p);
    auto cursor = folder.openCursor(QStringLiteral("SELECT * FROM BIG"), {}, true);
    RowStore store;
    ScanSums sums;
    while (cursor->fetch(store)) {
        const qint64 row = store.rowCount() - 1;
        sums.add(store.value(row, 0, ftInteger).toInt64(), store.value(row, 1, ftString).toString().size(),
                 store.value(row, 2, ftString).toString().size(), store.value(row, 3, ftBCD).toDouble(),
                 store.value(row, 4, ftSmallint).toInt64(), store.value(row, 5, ftDate).toDateTime());
        if (sums.rows % 1024 == 0)
            store.resetAt(store.rowCount());
    }
    return sums;
}

class RatioReporter : public benchratio::MedianRatioReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        MedianRatioReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            auto peak = r.counters.find("peak_growth_KiB");
            if (!r.error_occurred && peak != r.counters.end())
                m_peaks[r.run_name.function_name] = peak->second.value;
        }
    }

protected:
    void printRatios() override
    {
        printf("  fair peer: shapelib's .DBF reader (Debian libshp-dev) in this process, every field of every record\n"
               "  read into rows held in memory; both sides' values checked equal (count and checksum)\n");
        ratio("full scan, folder driver / shapelib", "BM_Folder_SqlScan", "BM_Shapelib_Scan", 1.5);
        printf("  not peers (our own code, for reference):\n");
        ratio("full scan, folder driver / our raw file reader", "BM_Folder_SqlScan", "BM_Raw_DbfReader", 0);
        ratio("full scan, folder driver / our SQLite driver", "BM_Folder_SqlScan", "BM_Sqlite_SqlScan", 0);
        ratio("full scan through the SQL engine (reference) / raw file reader", "BM_Folder_SqlEnginePath", "BM_Raw_DbfReader", 0);
        auto big = m_peaks.find("BM_Folder_SqlScan"), small = m_peaks.find("BM_Folder_SqlScan_TenthOfTheRows");
        if (big != m_peaks.end() && small != m_peaks.end())
            printf("  peak memory growth of the folder scan: %.0f KiB at %lld rows, %.0f KiB at %lld rows\n", small->second,
                   static_cast<long long>(g_rows / 10), big->second, static_cast<long long>(g_rows));
    }

private:
    std::map<std::string, double> m_peaks;
};

} // namespace

int main(int argc, char** argv)
{
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (strncmp(argv[i], "--legacy_rows=", 14) == 0)
            g_rows = std::max<qint64>(10, QByteArray(argv[i] + 14).toLongLong());
        else
            args.push_back(argv[i]);
    }
    int n = int(args.size());
    benchmark::Initialize(&n, args.data());
    setUp();
    ScanSums peer;
    const ScanSums ours = folderSums();
    shapelibScan(&peer);
    if (!(ours == peer) || ours.rows != g_rows) {
        fprintf(stderr, "the folder driver and shapelib read different values (%lld and %lld rows, sums %.17g and %.17g)\n",
                static_cast<long long>(ours.rows), static_cast<long long>(peer.rows), ours.sum, peer.sum);
        return 1;
    }
    printf("both sides read the same %lld rows and values\n", static_cast<long long>(ours.rows));
    RatioReporter reporter;
    benchratio::RunPaired(reporter, benchratio::PairCount(5));
    return 0;
}
