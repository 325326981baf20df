// Benchmarks of the database engine layer beside the raw C APIs and the
// sqlite3 shell, measured in the same run:
// - open a query over a 1,000,000-row SQLite table and read its first 100
//   rows, beside sqlite3 prepare and step (target: at most 2x);
// - read all 1,000,000 rows through the dataset (Next and every field's
//   value), beside a raw sqlite3 step loop (target: at most 1.3x). Each run
//   is a fresh process on both sides (ColdReads.h), timed inside it from
//   open to close, so no memory warmed by an earlier run helps;
// - every field's display text of all rows written out as comma-separated
//   lines (quoted as the shell quotes), beside the sqlite3 shell's -csv output of the same query (target:
//   at most 1.5x). Both are whole processes writing to /dev/null, timed
//   from start to exit by this program;
// - the same full read on PostgreSQL beside raw libpq at its best: single-
//   row mode, and a cursor fetched in pieces of the sizes the driver asks
//   for with the next piece asked for before the one in hand is read; the ratio
//   is against the faster (target: at most 1.3x). Both read binary results,
//   as the driver does for these column types.
// The raw SQLite peer opens its connection as the driver does (no
// per-connection mutex) and reads every column in its own C type: the two
// integers, the double, and each text's bytes and length. The dataset side
// hands out a Variant per field: texts as QStrings, the DATE column parsed
// into a date-time.
// - peak memory of opening and reading the first 100 rows, measured in a
//   child process, for 1,000,000 rows and, with --dbengine_10m, for
//   10,000,000 rows (generating that table takes a while).
// The PostgreSQL part starts a private server; --dbengine_no_pg skips it.
// --dbengine_rows=N makes smaller tables, for profiling runs. Repetitions
// are interleaved in random order and ratios are of medians (9 by default;
// --benchmark_repetitions=N changes it). Every case, its child processes and
// peers included, runs on one CPU (SameCpu.h); the PostgreSQL server keeps
// all CPUs.

#include "ChildRun.h"
#include "ColdReads.h"
#include "InterleavedArgs.h"
#include "SqliteScript.h"
#include "PrivatePgServer.h"
#include "SameCpu.h"

#include "platform/dbengine/Database.h"
#include "platform/dbengine/PgDriver.h"
#include "platform/dbengine/Query.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstring>
#include <libpq-fe.h>
#include <map>
#include <sqlite3.h>
#include <unistd.h>

namespace {

QString g_dir;
QString g_sqlite1m;
QString g_sqlite10m;
bool g_with10m = false;
bool g_withPg = true;
qint64 g_rows = 1000000; // --dbengine_rows=N: a smaller table for profiling runs
PrivatePgServer g_pg{{QStringLiteral("b3nch-Pa55"), QStringLiteral("quarvel-pgbench"), QStringLiteral("-c shared_buffers=128MB")}};
// Why PostgreSQL is not measured (empty when it is).
QString g_pgFailure;
const QString Sql = coldread::Sql();

void makeSqliteTable(const QString& path, qint64 rows)
{
    RunSqliteScript(path, QStringLiteral(
                      "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"
                      "CREATE TABLE T (ID INTEGER PRIMARY KEY, NAME VARCHAR(30), CITY VARCHAR(20), AMOUNT FLOAT, QTY INTEGER, CREATED DATE);"
                      "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) "
                      "INSERT INTO T SELECT x, 'Customer ' || x, 'City ' || (x % 97), x * 0.37, x % 1000, "
                      "date('2020-01-01', '+' || (x % 1500) || ' days') FROM c;")
                      .arg(rows));
}

std::unique_ptr<TDatabase> openSqlite(const QString& name, const QString& path)
{
    auto db = std::make_unique<TDatabase>();
    db->SetDatabaseName(name);
    db->SetDriverName(QStringLiteral("SQLITE"));
    db->SetLoginPrompt(false);
    db->Params()->Add(QStringLiteral("DATABASE NAME=") + path);
    db->SetCreateIfMissing(true);
    db->Open();
    return db;
}

std::unique_ptr<TDatabase> openPg()
{
    auto db = std::make_unique<TDatabase>();
    db->SetDatabaseName(QStringLiteral("BENCHPG"));
    db->SetDriverName(QStringLiteral("POSTGRESQL"));
    db->SetLoginPrompt(false);
    db->Params()->Add(QStringLiteral("SERVER NAME=127.0.0.1"));
    db->Params()->Add(QStringLiteral("PORT=%1").arg(g_pg.port()));
    db->Params()->Add(QStringLiteral("DATABASE NAME=postgres"));
    db->Params()->Add(QStringLiteral("USER NAME=") + PrivatePgServer::user());
    db->Params()->Add(QStringLiteral("PASSWORD=") + g_pg.password());
    db->Open();
    return db;
}

// The fields of an open query, taken once, as a caller that reads many
// rows does (FieldByName or Fields once, then Value for every row).
std::vector<TField*> fieldsOf(const TQuery& q)
{
    std::vector<TField*> fields;
    for (int i = 0; i < q.FieldCount(); ++i)
        fields.push_back(q.Fields(i));
    return fields;
}

// Reads every field's value of the current record.
void readRecord(const std::vector<TField*>& fields)
{
    for (TField* f : fields) {
        Variant v = f->Value();
        benchmark::DoNotOptimize(v);
    }
}

void rawReadRow(sqlite3_stmt* st)
{
    benchmark::DoNotOptimize(sqlite3_column_int64(st, 0));
    const unsigned char* name = sqlite3_column_text(st, 1);
    benchmark::DoNotOptimize(name);
    benchmark::DoNotOptimize(sqlite3_column_bytes(st, 1));
    const unsigned char* city = sqlite3_column_text(st, 2);
    benchmark::DoNotOptimize(city);
    benchmark::DoNotOptimize(sqlite3_column_bytes(st, 2));
    benchmark::DoNotOptimize(sqlite3_column_double(st, 3));
    benchmark::DoNotOptimize(sqlite3_column_int64(st, 4));
    const unsigned char* created = sqlite3_column_text(st, 5);
    benchmark::DoNotOptimize(created);
    benchmark::DoNotOptimize(sqlite3_column_bytes(st, 5));
}

// The raw peer's connection, opened the way the SQLITE driver opens its
// own: without the per-connection mutex (the default serialized mode would
// lock and unlock a mutex in every sqlite3_column_* call, a cost the
// dataset side does not pay).
sqlite3* openRawSqlite()
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(g_sqlite1m.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    return db;
}

// One pass of each measured read: open, read up to `maxRows` rows (-1:
// all), close; the number of rows read. Kept out of line so that a
// profile (callgrind_annotate --inclusive=yes) shows the cost of one pass.
[[gnu::noinline]] qint64 datasetPass(qint64 maxRows)
{
    TQuery q;
    q.SetDatabaseName(QStringLiteral("BENCH1M"));
    q.SQL()->SetText(Sql);
    q.Open();
    const auto fields = fieldsOf(q);
    qint64 rows = 0;
    for (; (maxRows < 0 || rows < maxRows) && !q.Eof(); ++rows) {
        readRecord(fields);
        q.Next();
    }
    q.Close();
    return rows;
}

template <void (*ReadRow)(sqlite3_stmt*)>
[[gnu::noinline]] qint64 rawPass(sqlite3* db, const QByteArray& sql, qint64 maxRows)
{
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
    qint64 rows = 0;
    for (; (maxRows < 0 || rows < maxRows) && sqlite3_step(st) == SQLITE_ROW; ++rows)
        ReadRow(st);
    sqlite3_finalize(st);
    return rows;
}

void datasetBenchmark(benchmark::State& state, qint64 maxRows)
{
    auto db = openSqlite(QStringLiteral("BENCH1M"), g_sqlite1m);
    qint64 rows = 0;
    for (auto _ : state)
        rows = datasetPass(maxRows);
    state.counters["rows"] = double(rows);
}

template <void (*ReadRow)(sqlite3_stmt*)>
void rawBenchmark(benchmark::State& state, qint64 maxRows)
{
    sqlite3* db = openRawSqlite();
    const QByteArray sql = Sql.toUtf8();
    qint64 rows = 0;
    for (auto _ : state)
        rows = rawPass<ReadRow>(db, sql, maxRows);
    sqlite3_close(db);
    state.counters["rows"] = double(rows);
}

void BM_Dataset_Open_First100(benchmark::State& state) { datasetBenchmark(state, 100); }
BENCHMARK(BM_Dataset_Open_First100)->Unit(benchmark::kMicrosecond);

void BM_RawSqlite_Open_First100(benchmark::State& state) { rawBenchmark<rawReadRow>(state, 100); }
BENCHMARK(BM_RawSqlite_Open_First100)->Unit(benchmark::kMicrosecond);

// The checksum of the values each side of the full read gave (both must
// agree: the same rows, the same values).
std::map<std::string, std::pair<double, double>> g_fullReadChecksums;

// A run in a fresh process: the child's own figure "seconds".
void coldChildBenchmark(benchmark::State& state, const char* which)
{
    qint64 rows = 0;
    for (auto _ : state) {
        const QMap<QString, double> f =
            benchmem::ChildFigures({QStringLiteral("--dbengine_cold"), QString::fromLatin1(which), g_sqlite1m});
        if (!f.contains(QStringLiteral("seconds")))
            return state.SkipWithError("the child process failed");
        const std::pair<double, double> checksum{f.value(QStringLiteral("rows")), f.value(QStringLiteral("checksum"))};
        g_fullReadChecksums.emplace(which, checksum);
        for (const auto& [side, other] : g_fullReadChecksums)
            if (other != checksum)
                return state.SkipWithError(("the row count or values differ from side " + side).c_str());
        state.SetIterationTime(f.value(QStringLiteral("seconds")));
        rows = qint64(f.value(QStringLiteral("rows")));
    }
    state.counters["rows"] = double(rows);
}

void BM_Dataset_FullRead(benchmark::State& state) { coldChildBenchmark(state, "dataset"); }
BENCHMARK(BM_Dataset_FullRead)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

void BM_RawSqlite_FullRead(benchmark::State& state) { coldChildBenchmark(state, "raw"); }
BENCHMARK(BM_RawSqlite_FullRead)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// Wall time of a whole process, standard output to /dev/null.
double processSeconds(const QString& program, const QStringList& args)
{
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    p.start(program, args);
    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return -1;
    return double(timer.nsecsElapsed()) / 1e9;
}

void displayCsvBenchmark(benchmark::State& state, const QString& program, const QStringList& args)
{
    for (auto _ : state) {
        const double s = processSeconds(program, args);
        if (s < 0)
            return state.SkipWithError("the process failed");
        state.SetIterationTime(s);
    }
}

void BM_Dataset_DisplayCsv(benchmark::State& state)
{
    displayCsvBenchmark(state, QStringLiteral("/proc/self/exe"),
                        {QStringLiteral("--dbengine_cold"), QStringLiteral("displaycsv"), g_sqlite1m});
}
BENCHMARK(BM_Dataset_DisplayCsv)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

void BM_SqliteShell_Csv(benchmark::State& state)
{
    // -init /dev/null: no start-up file of the user's changes the output.
    displayCsvBenchmark(state, QStringLiteral("sqlite3"),
                        {QStringLiteral("-init"), QStringLiteral("/dev/null"), QStringLiteral("-csv"), g_sqlite1m,
                         coldread::Sql()});
}
BENCHMARK(BM_SqliteShell_Csv)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

void BM_Dataset_Pg_FullRead(benchmark::State& state)
{
    if (!g_pg.running()) {
        state.SkipWithError(("no PostgreSQL server: " + g_pgFailure).toUtf8().constData());
        return;
    }
    auto db = openPg();
    qint64 rows = 0;
    for (auto _ : state) {
        TQuery q;
        q.SetDatabaseName(QStringLiteral("BENCHPG"));
        q.SQL()->SetText(QStringLiteral("SELECT * FROM t ORDER BY id"));
        q.Open();
        const auto fields = fieldsOf(q);
        rows = 0;
        while (!q.Eof()) {
            readRecord(fields);
            q.Next();
            ++rows;
        }
        q.Close();
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_Dataset_Pg_FullRead)->Unit(benchmark::kMillisecond)->Iterations(1);

PGconn* rawPgConnection()
{
    QByteArray conninfo = QStringLiteral("host=127.0.0.1 port=%1 dbname=postgres user=%2 password=%3")
                              .arg(g_pg.port())
                              .arg(PrivatePgServer::user(), g_pg.password())
                              .toUtf8();
    return PQconnectdb(conninfo.constData());
}

// Reads every column of one binary row in its own C type.
void readPgRow(const PGresult* r, int i)
{
    benchmark::DoNotOptimize(qFromBigEndian<qint32>(PQgetvalue(r, i, 0)));
    benchmark::DoNotOptimize(PQgetvalue(r, i, 1));
    benchmark::DoNotOptimize(PQgetlength(r, i, 1));
    benchmark::DoNotOptimize(PQgetvalue(r, i, 2));
    benchmark::DoNotOptimize(PQgetlength(r, i, 2));
    quint64 bits = qFromBigEndian<quint64>(PQgetvalue(r, i, 3));
    double d;
    std::memcpy(&d, &bits, 8);
    benchmark::DoNotOptimize(d);
    benchmark::DoNotOptimize(qFromBigEndian<qint32>(PQgetvalue(r, i, 4)));
    benchmark::DoNotOptimize(PQgetisnull(r, i, 5));
    benchmark::DoNotOptimize(qFromBigEndian<qint32>(PQgetvalue(r, i, 5)));
}

void BM_RawLibpq_SingleRow_FullRead(benchmark::State& state)
{
    if (!g_pg.running()) {
        state.SkipWithError(("no PostgreSQL server: " + g_pgFailure).toUtf8().constData());
        return;
    }
    PGconn* conn = rawPgConnection();
    qint64 rows = 0;
    for (auto _ : state) {
        rows = 0;
        PQsendQueryParams(conn, "SELECT * FROM t ORDER BY id", 0, nullptr, nullptr, nullptr, nullptr, 1);
        PQsetSingleRowMode(conn);
        while (PGresult* r = PQgetResult(conn)) {
            if (PQresultStatus(r) == PGRES_SINGLE_TUPLE) {
                readPgRow(r, 0);
                ++rows;
            }
            PQclear(r);
        }
    }
    PQfinish(conn);
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_RawLibpq_SingleRow_FullRead)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RawLibpq_Cursor_FullRead(benchmark::State& state)
{
    if (!g_pg.running()) {
        state.SkipWithError(("no PostgreSQL server: " + g_pgFailure).toUtf8().constData());
        return;
    }
    PGconn* conn = rawPgConnection();
    // Pieces of the sizes the driver asks for.
    int piece = 100;
    auto sendFetch = [&] {
        const QByteArray fetch = "FETCH FORWARD " + QByteArray::number(piece) + " FROM raw_c";
        PQsendQueryParams(conn, fetch.constData(), 0, nullptr, nullptr, nullptr, nullptr, 1);
    };
    qint64 rows = 0;
    for (auto _ : state) {
        rows = 0;
        piece = 100;
        PQclear(PQexec(conn, "BEGIN READ ONLY"));
        PQclear(PQexec(conn, "DECLARE raw_c NO SCROLL CURSOR FOR SELECT * FROM t ORDER BY id"));
        sendFetch();
        // A piece is freed once the next has arrived, as the driver does: the
        // allocator then reuses its memory instead of giving it back to the
        // system and faulting it in again.
        PGresult* done = nullptr;
        for (;;) {
            PGresult* r = PQgetResult(conn);
            while (PGresult* extra = PQgetResult(conn))
                PQclear(extra);
            PQclear(done);
            const int n = PQntuples(r);
            // The server makes the next piece while this one is read.
            if (n > 0) {
                piece = PgNextPieceRows(piece, qint64(PQresultMemorySize(r)) / n);
                sendFetch();
            }
            for (int i = 0; i < n; ++i)
                readPgRow(r, i);
            rows += n;
            done = r;
            if (n == 0)
                break;
        }
        PQclear(done);
        PQclear(PQexec(conn, "CLOSE raw_c"));
        PQclear(PQexec(conn, "COMMIT"));
    }
    PQfinish(conn);
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_RawLibpq_Cursor_FullRead)->Unit(benchmark::kMillisecond)->Iterations(1);

qint64 statusKb(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(strlen(key))).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Peak memory growth (kB) of a fresh process (this program started again)
// that opens the query on the file and reads `rowsToRead` rows (-1: all).
qint64 peakGrowthInChild(const QString& file, qint64 rowsToRead)
{
    QProcess p;
    p.start(QStringLiteral("/proc/self/exe"),
            {QStringLiteral("--dbengine_memory_child"), file, QString::number(rowsToRead)});
    if (!p.waitForFinished(600000))
        return -1;
    bool ok = false;
    qint64 kb = p.readAllStandardOutput().trimmed().toLongLong(&ok);
    return ok ? kb : -1;
}

int memoryChild(const QString& file, qint64 rowsToRead)
{
    qint64 before = statusKb("VmRSS:");
    auto db = openSqlite(QStringLiteral("MEMDB"), file);
    TQuery q;
    q.SetDatabaseName(QStringLiteral("MEMDB"));
    q.SQL()->SetText(Sql);
    q.Open();
    const auto fields = fieldsOf(q);
    for (qint64 r = 0; (rowsToRead < 0 || r < rowsToRead) && !q.Eof(); ++r) {
        readRecord(fields);
        q.Next();
    }
    printf("%lld\n", statusKb("VmHWM:") - before);
    return 0;
}

void BM_Memory_Open_First100(benchmark::State& state)
{
    const qint64 rows = state.range(0);
    const QString file = rows > 1000000 ? g_sqlite10m : g_sqlite1m;
    if (file.isEmpty()) {
        state.SkipWithError("the 10,000,000-row table is made only with --dbengine_10m");
        return;
    }
    qint64 kb = 0;
    for (auto _ : state)
        kb = peakGrowthInChild(file, 100);
    state.counters["peak_growth_kB"] = double(kb);
}
BENCHMARK(BM_Memory_Open_First100)->Arg(1000000)->Arg(10000000)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);

void BM_Memory_FullRead(benchmark::State& state)
{
    qint64 kb = 0;
    for (auto _ : state)
        kb = peakGrowthInChild(g_sqlite1m, -1);
    state.counters["peak_growth_kB"] = double(kb);
}
BENCHMARK(BM_Memory_FullRead)->Arg(1000000)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);

// Console output plus the ratios of each goal at the end, of the medians of
// the interleaved repetitions.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred)
                continue;
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (r.run_type == Run::RT_Aggregate && !median)
                continue;
            Result& result = m_results[r.run_name.function_name];
            if (median || !result.median)
                result = Result{r.GetAdjustedRealTime(), median};
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        printf("\nRatios (ours / peer, same run):\n");
        printf("  fair peer: the SQLite C API's step loop, opened with the driver's flags (SQLITE_OPEN_NOMUTEX, WAL,\n"
               "  busy timeout, default synchronous), reading each column as the dataset types it (the date parsed);\n"
               "  our side is a forward-only dataset read (every field's Value); fresh processes, sides interleaved,\n"
               "  row count and checksum of values checked equal\n");
        ratio("open + first 100 rows, SQLite", "BM_Dataset_Open_First100", {"BM_RawSqlite_Open_First100"}, 2.0);
        ratio("read all rows, SQLite, fresh processes", "BM_Dataset_FullRead", {"BM_RawSqlite_FullRead"}, 1.15);
        ratio("display texts as CSV / sqlite3 -csv", "BM_Dataset_DisplayCsv", {"BM_SqliteShell_Csv"}, 1.5);
        ratio("read all rows, PostgreSQL / best libpq", "BM_Dataset_Pg_FullRead",
              {"BM_RawLibpq_SingleRow_FullRead", "BM_RawLibpq_Cursor_FullRead"}, 1.3);
    }

private:
    struct Result {
        double time = 0;
        bool median = false;
    };
    // Against the fastest of `peers`.
    void ratio(const char* what, const std::string& ours, const std::vector<std::string>& peers, double target)
    {
        auto a = m_results.find(ours);
        const Result* best = nullptr;
        std::string bestName;
        for (const std::string& peer : peers) {
            auto b = m_results.find(peer);
            if (b != m_results.end() && b->second.time > 0 && (!best || b->second.time < best->time)) {
                best = &b->second;
                bestName = peer;
            }
        }
        if (a == m_results.end() || !best) {
            printf("  %-42s not measured\n", what);
            return;
        }
        const double r = a->second.time / best->time;
        const char* medians = a->second.median && best->median ? "medians" : "single runs";
        printf("  %-42s %.2fx (%s; peer %s) target at most %.2fx: %s\n", what, r, medians, bestName.c_str(), target,
               r <= target ? "met" : "NOT met");
    }
    std::map<std::string, Result> m_results;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && strcmp(argv[1], "--dbengine_memory_child") == 0)
        return memoryChild(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toLongLong());
    if (argc == 4 && strcmp(argv[1], "--dbengine_cold") == 0) {
        const QString file = QString::fromLocal8Bit(argv[3]);
        if (strcmp(argv[2], "dataset") == 0)
            return coldread::DatasetFullRead(file);
        if (strcmp(argv[2], "raw") == 0)
            return coldread::RawFullRead(file);
        if (strcmp(argv[2], "displaycsv") == 0)
            return coldread::DatasetDisplayCsv(file);
        return 2;
    }
    benchratio::InterleavedArgs interleaved(argc, argv, 9);
    argc = interleaved.argc();
    argv = interleaved.argv();
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (strcmp(argv[i], "--dbengine_10m") == 0)
            g_with10m = true;
        else if (strcmp(argv[i], "--dbengine_no_pg") == 0)
            g_withPg = false;
        else if (strncmp(argv[i], "--dbengine_rows=", 16) == 0)
            g_rows = std::max<qint64>(1, QByteArray(argv[i] + 16).toLongLong());
        else
            args.push_back(argv[i]);
    }
    int n = int(args.size());
    benchmark::Initialize(&n, args.data());
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/quarvel-bench-XXXXXX"));
    g_dir = dir.path();
    g_sqlite1m = dir.filePath(QStringLiteral("rows1m.sqlite"));
    fprintf(stderr, "making the %lld-row SQLite table...\n", g_rows);
    makeSqliteTable(g_sqlite1m, g_rows);
    if (g_with10m) {
        g_sqlite10m = dir.filePath(QStringLiteral("rows10m.sqlite"));
        fprintf(stderr, "making the 10,000,000-row SQLite table...\n");
        makeSqliteTable(g_sqlite10m, 10000000);
    }
    if (g_withPg) {
        fprintf(stderr, "starting PostgreSQL and loading 1,000,000 rows...\n");
        if (g_pg.start()) {
            try {
                auto db = openPg();
                db->Execute(QStringLiteral("CREATE TABLE t (id integer PRIMARY KEY, name varchar(30), city varchar(20), "
                                           "amount double precision, qty integer, created date)"));
                db->Execute(QStringLiteral("INSERT INTO t SELECT g, 'Customer ' || g, 'City ' || (g % 97), g * 0.37, g % 1000, "
                                           "date '2020-01-01' + (g % 1500) FROM generate_series(1, %1) g").arg(g_rows));
                db->Execute(QStringLiteral("VACUUM ANALYZE t"));
            } catch (const Exception& e) {
                g_pgFailure = e.message();
                g_pg.stop();
            }
        } else {
            g_pgFailure = g_pg.failure();
            fprintf(stderr, "PostgreSQL did not start: %s\n", g_pgFailure.toUtf8().constData());
        }
    }
    // After the server started: it keeps its own CPUs.
    benchcpu::PinToCurrentCpu();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    g_pg.stop();
    return 0;
}
