// Benchmarks of the folder driver over a 1,000,000-row dBASE table file,
// measured in the same run:
// - a full scan (SELECT * through the folder driver's connection, every
//   value into a row store; the driver reads such a plain select straight
//   from the file) beside pgdbf, an independent .DBF reader, converting the
//   same file to text as a whole process (output to /dev/null; target: at
//   most 1.5x). Its output, written once more to a file after the runs, is
//   checked to hold the same rows (count, sum of the IDs and quantities);
// - the same scan beside a raw loop of our own file reader that decodes
//   every field of every record into the same row store (reported: what
//   the driver adds to its reader; our own code, so not a peer);
// - the same statement made to run through the SQL engine (the virtual
//   table), beside the same raw loop (reported: the SQL engine's cost);
// - the same scan beside the same rows in an SQLite table through the
//   SQLite driver (reported);
// - peak memory growth of the folder scan at 100,000 and 1,000,000 rows
//   (flat in rows: the scan holds a chunk of records, not the table).
// Both sides of a pair run the same steps: open a cursor, fetch every row,
// drop the stored rows every 1,024 (as the engine's skip does).
// --legacy_rows=N makes smaller tables. The cases run 5 times in random
// interleaving and the ratios are of medians.

#include "InterleavedArgs.h"
#include "MedianRatios.h"
#include "ProcessMemory.h"

#include "platform/dbengine/DbDateTime.h"
#include "platform/dbengine/FolderDriver.h"
#include "platform/dbengine/RowStore.h"
#include "platform/dbengine/SqliteDriver.h"
#include "platform/dbengine/legacy/DbfTable.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>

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
    state.counters["rows"] = double(rows);
    state.counters["peak_growth_KiB"] = double(benchmem::StatusKiB("VmHWM:") - base);
}
// Args: {0: BIG, 1: SMALL}, {0: as the driver reads it, 1: through the SQL engine}.
BENCHMARK(BM_Folder_SqlScan)->Args({0, 0})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Folder_SqlScan)->Name("BM_Folder_SqlScan_TenthOfTheRows")->Args({1, 0})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Folder_SqlScan)->Name("BM_Folder_SqlEnginePath")->Args({0, 1})->Unit(benchmark::kMillisecond)->Iterations(1);

// pgdbf's whole run over the big file: read every record, write it as text.
bool runPgdbf(const QString& output)
{
    QProcess p;
    p.setStandardOutputFile(output);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral("pgdbf"), {QStringLiteral("-P"), QDir(g_folder).filePath(QStringLiteral("BIG.DBF"))});
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

void BM_Pgdbf_Scan(benchmark::State& state)
{
    for (auto _ : state)
        if (!runPgdbf(QStringLiteral("/dev/null")))
            return state.SkipWithError("pgdbf failed (is the pgdbf package installed?)");
}
BENCHMARK(BM_Pgdbf_Scan)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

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

// Row count, sum of the IDs and of the quantities of the big table.
struct ScanSums {
    qint64 rows = 0, ids = 0, qtys = 0;
    bool operator==(const ScanSums&) const = default;
};

ScanSums folderSums()
{
    FolderConnection folder;
    DbConnectParams p;
    p.database = g_folder;
    folder.open(p);
    auto cursor = folder.openCursor(QStringLiteral("SELECT ID, QTY FROM BIG"), {}, true);
    RowStore store;
    ScanSums sums;
    while (cursor->fetch(store)) {
        const qint64 row = store.rowCount() - 1;
        sums.ids += store.value(row, 0, ftInteger).toInt64();
        sums.qtys += store.value(row, 1, ftSmallint).toInt64();
        ++sums.rows;
        if (sums.rows % 1024 == 0)
            store.resetAt(store.rowCount());
    }
    return sums;
}

// The same from pgdbf's text: the tab-separated lines after its \COPY line.
ScanSums pgdbfSums()
{
    const QString output = QDir(g_folder).filePath(QStringLiteral("pgdbf.sql"));
    ScanSums sums;
    if (!runPgdbf(output))
        return sums;
    QFile f(output);
    f.open(QIODevice::ReadOnly);
    bool inCopy = false;
    while (!f.atEnd()) {
        const QByteArray line = f.readLine().chopped(1);
        if (!inCopy) {
            inCopy = line.startsWith("\\COPY ") || line.startsWith("COPY ");
            continue;
        }
        if (line == "\\.")
            break;
        const QList<QByteArray> values = line.split('\t');
        ++sums.rows;
        sums.ids += values.value(0).toLongLong();
        sums.qtys += values.value(4).toLongLong();
    }
    QFile::remove(output);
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
        printf("  fair peer: pgdbf -P (Debian package pgdbf), an independent .DBF reader, as a whole process\n"
               "  writing the table as text to /dev/null; the rows it reads are checked equal to ours\n");
        ratio("full scan, folder driver / pgdbf", "BM_Folder_SqlScan", "BM_Pgdbf_Scan", 1.5);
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
    benchratio::InterleavedArgs interleaved(int(args.size()), args.data(), benchratio::benchRepetitions(5));
    benchmark::Initialize(&interleaved.argc(), interleaved.argv());
    setUp();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const ScanSums ours = folderSums(), peer = pgdbfSums();
    if (!(ours == peer) || ours.rows != g_rows) {
        fprintf(stderr, "the folder driver and pgdbf read different rows (%lld and %lld rows)\n",
                static_cast<long long>(ours.rows), static_cast<long long>(peer.rows));
        return 1;
    }
    printf("  both read the same %lld rows\n", static_cast<long long>(ours.rows));
    return 0;
}
