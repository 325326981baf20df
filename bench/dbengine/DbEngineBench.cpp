// Benchmarks of the database engine layer beside the raw C APIs and the
// sqlite3 shell, measured in the same run:
// - open a query over a 1,000,000-row SQLite table and read its first 100
//   rows, beside sqlite3 step on a statement the peer prepared once and
//   resets (our driver keeps its prepared statements too: both sides reuse
//   one; target: at most 2x); the rows read are checked equal;
// - read all 1,000,000 rows through the dataset (Next and every field's
//   value), beside a raw sqlite3 step loop (target: at most 1.3x). Each run
//   is a fresh process on both sides (ColdReads.h), timed inside it from
//   open to close, so no memory warmed by an earlier run helps;
// - every field's display text of all rows written out as comma-separated
//   lines (quoted as the shell quotes), beside the sqlite3 shell's -csv output of the same query (target:
//   at most 1.5x). Both are whole processes writing to a file in /dev/shm,
//   timed from start to exit by this program; the two files are checked to
//   hold the same values (DelimitedDigest.h);
// - the same full read on PostgreSQL beside raw libpq at its best: single-
//   row mode, and a cursor fetched in pieces of the sizes the driver asks
//   for with the next piece asked for before the one in hand is read; the ratio
//   is printed against each (target: at most 1.3x). Both read binary
//   results, as the driver does for these column types, and add up the same
//   checksum of every value, checked equal.
// The raw SQLite peer opens its connection as the driver does (no
// per-connection mutex) and reads every column in its own C type: the two
// integers, the double, and each text's bytes and length. The dataset side
// hands out a Variant per field: texts as QStrings, the DATE column parsed
// into a date-time.
// - peak memory of opening and reading the first 100 rows, measured in a
//   child process, for 1,000,000 rows and, with --dbengine_10m, for
//   10,000,000 rows (generating that table takes a while).
// The PostgreSQL part starts a private server; --dbengine_no_pg skips it.
// --dbengine_rows=N makes smaller tables, for profiling runs. The two cases
// of each ratio run in alternating pairs and the ratio is the median of the
// pairs' ratios (9 pairs; QV_BENCH_PAIRS=N changes it; --benchmark_filter
// picks ratios by a case's name). Every case, its child processes and
// peers included, runs on one CPU (SameCpu.h); the PostgreSQL server keeps
// all CPUs.

#include "ChildRun.h"
#include "ColdReads.h"
#include "DelimitedDigest.h"
#include "MedianRatios.h"
#include "SideResults.h"
#include "SqliteScript.h"
#include "PrivatePgServer.h"
#include "SameCpu.h"
#include "SqliteLikeDriver.h"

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
#include <cmath>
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
    return benchsqlite::OpenLikeOurDriver(g_sqlite1m);
}

// The results each side of a case gave, checked equal after every run.
benchratio::SideResults g_results;

// What a pass read: its rows and the sum of their ids and quantities.
struct PassSum {
    qint64 rows = 0;
    qint64 sum = 0;
    std::string text() const { return std::to_string(rows) + ":" + std::to_string(sum); }
};

// One pass of each measured read: open, read up to `maxRows` rows (-1:
// all), close. Kept out of line so that a profile (callgrind_annotate
// --inclusive=yes) shows the cost of one pass.
[[gnu::noinline]] PassSum datasetPass(qint64 maxRows)
{
    TQuery q;
    q.SetDatabaseName(QStringLiteral("BENCH1M"));
    q.SQL()->SetText(Sql);
    q.Open();
    const auto fields = fieldsOf(q);
    PassSum done;
    for (; (maxRows < 0 || done.rows < maxRows) && !q.Eof(); ++done.rows) {
        readRecord(fields);
        done.sum += fields[0]->AsInteger() + fields[4]->AsInteger();
        q.Next();
    }
    q.Close();
    return done;
}

// The peer's pass on a statement prepared once: our driver keeps the
// statement of a query it opened before and resets it, and so does the
// peer, so that neither side prepares in the clock.
template <void (*ReadRow)(sqlite3_stmt*)>
[[gnu::noinline]] PassSum rawPass(sqlite3_stmt* st, qint64 maxRows)
{
    PassSum done;
    for (; (maxRows < 0 || done.rows < maxRows) && sqlite3_step(st) == SQLITE_ROW; ++done.rows) {
        ReadRow(st);
        done.sum += sqlite3_column_int64(st, 0) + sqlite3_column_int64(st, 4);
    }
    sqlite3_reset(st);
    return done;
}

void datasetBenchmark(benchmark::State& state, qint64 maxRows)
{
    auto db = openSqlite(QStringLiteral("BENCH1M"), g_sqlite1m);
    datasetPass(maxRows); // prepares the statement the timed passes reuse
    PassSum done;
    for (auto _ : state)
        done = datasetPass(maxRows);
    if (!g_results.agree("first100", "dataset", done.text()))
        return state.SkipWithError("the two sides read other rows");
    state.counters["rows"] = double(done.rows);
}

template <void (*ReadRow)(sqlite3_stmt*)>
void rawBenchmark(benchmark::State& state, qint64 maxRows)
{
    sqlite3* db = openRawSqlite();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, Sql.toUtf8().constData(), -1, &st, nullptr);
    PassSum done;
    for (auto _ : state)
        done = rawPass<ReadRow>(st, maxRows);
    sqlite3_finalize(st);
    sqlite3_close(db);
    if (!g_results.agree("first100", "raw", done.text()))
        return state.SkipWithError("the two sides read other rows");
    state.counters["rows"] = double(done.rows);
}

void BM_Dataset_Open_First100(benchmark::State& state) { datasetBenchmark(state, 100); }
BENCHMARK(BM_Dataset_Open_First100)->Unit(benchmark::kMicrosecond);

void BM_RawSqlite_Open_First100(benchmark::State& state) { rawBenchmark<rawReadRow>(state, 100); }
BENCHMARK(BM_RawSqlite_Open_First100)->Unit(benchmark::kMicrosecond);

// A run in a fresh process: the child's own figure "seconds"; its row count
// and checksum of the values must agree with the other side's.
void coldChildBenchmark(benchmark::State& state, const char* which)
{
    qint64 rows = 0;
    for (auto _ : state) {
        const QMap<QString, double> f =
            benchmem::ChildFigures({QStringLiteral("--dbengine_cold"), QString::fromLatin1(which), g_sqlite1m});
        if (!f.contains(QStringLiteral("seconds")))
            return state.SkipWithError("the child process failed");
        const std::string result = QStringLiteral("%1:%2")
                                       .arg(f.value(QStringLiteral("rows")), 0, 'g', 17)
                                       .arg(f.value(QStringLiteral("checksum")), 0, 'g', 17)
                                       .toStdString();
        if (!g_results.agree("fullread", which, result))
            return state.SkipWithError("the row count or values differ from the other side's");
        state.SetIterationTime(f.value(QStringLiteral("seconds")));
        rows = qint64(f.value(QStringLiteral("rows")));
    }
    state.counters["rows"] = double(rows);
}

void BM_Dataset_FullRead(benchmark::State& state) { coldChildBenchmark(state, "dataset"); }
BENCHMARK(BM_Dataset_FullRead)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

void BM_RawSqlite_FullRead(benchmark::State& state) { coldChildBenchmark(state, "raw"); }
BENCHMARK(BM_RawSqlite_FullRead)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// Wall time of a whole process, its standard output written to `output`.
double processSeconds(const QString& program, const QStringList& args, const QString& output)
{
    QProcess p;
    p.setStandardOutputFile(output);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    p.start(program, args);
    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return -1;
    return double(timer.nsecsElapsed()) / 1e9;
}

// Both sides write into memory (/dev/shm), so that the file is there to be
// checked and neither side waits for a disk. The values are compared after
// the run: the same lines, the same values once quoting is set aside.
void displayCsvBenchmark(benchmark::State& state, const char* side, const QString& program, const QStringList& args)
{
    const QString output = QStringLiteral("/dev/shm/quarvel-dbengine-%1-%2.csv").arg(qint64(getpid())).arg(QLatin1String(side));
    for (auto _ : state) {
        QFile::remove(output);
        const double s = processSeconds(program, args, output);
        if (s < 0)
            return state.SkipWithError("the process failed");
        state.SetIterationTime(s);
    }
    // The grid shows a date as DD/MM/YYYY, the shell as the file holds it.
    const auto isoDate = [](const QString& v) {
        if (v.size() != 10 || v.at(2) != QLatin1Char('/') || v.at(5) != QLatin1Char('/'))
            return v;
        return v.mid(6, 4) + QLatin1Char('-') + v.mid(3, 2) + QLatin1Char('-') + v.left(2);
    };
    const benchtext::TextDigest d = benchtext::DelimitedDigest(output, QLatin1Char(','), QLatin1Char('"'), false, isoDate);
    QFile::remove(output);
    if (d.lines != g_rows)
        return state.SkipWithError(QStringLiteral("%1 lines written, not %2").arg(d.lines).arg(g_rows).toUtf8().constData());
    if (!g_results.agree("displaycsv", side, std::to_string(d.lines) + ":" + d.hash.toStdString()))
        return state.SkipWithError("the two sides wrote other values");
}

void BM_Dataset_DisplayCsv(benchmark::State& state)
{
    displayCsvBenchmark(state, "dataset", QStringLiteral("/proc/self/exe"),
                        {QStringLiteral("--dbengine_cold"), QStringLiteral("displaycsv"), g_sqlite1m});
}
BENCHMARK(BM_Dataset_DisplayCsv)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

void BM_SqliteShell_Csv(benchmark::State& state)
{
    // -init /dev/null: no start-up file of the user's changes the output.
    displayCsvBenchmark(state, "shell", QStringLiteral("sqlite3"),
                        {QStringLiteral("-init"), QStringLiteral("/dev/null"), QStringLiteral("-csv"), g_sqlite1m,
                         coldread::Sql()});
}
BENCHMARK(BM_SqliteShell_Csv)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// The checksum both PostgreSQL sides add up from every row (as the SQLite
// full read's): numbers, text lengths, the amount in cents, the date's day
// number from 1899-12-30.
double pgRowChecksum(qint64 id, qint64 nameLength, qint64 cityLength, double amount, qint64 qty, double day)
{
    return double(id + nameLength + cityLength + qty) + double(std::llround(amount * 100)) + day;
}

std::string pgResult(qint64 rows, double checksum)
{
    return QStringLiteral("%1:%2").arg(rows).arg(checksum, 0, 'g', 17).toStdString();
}

void BM_Dataset_Pg_FullRead(benchmark::State& state)
{
    if (!g_pg.running()) {
        state.SkipWithError(("no PostgreSQL server: " + g_pgFailure).toUtf8().constData());
        return;
    }
    auto db = openPg();
    qint64 rows = 0;
    double checksum = 0;
    for (auto _ : state) {
        TQuery q;
        q.SetDatabaseName(QStringLiteral("BENCHPG"));
        q.SQL()->SetText(QStringLiteral("SELECT * FROM t ORDER BY id"));
        q.SetForwardOnly(true);
        q.Open();
        const auto fields = fieldsOf(q);
        TField* const* f = fields.data();
        rows = 0;
        checksum = 0;
        while (!q.Eof()) {
            {
                const Variant id = f[0]->Value(), name = f[1]->Value(), city = f[2]->Value(), amount = f[3]->Value(),
                              qty = f[4]->Value(), created = f[5]->Value();
                checksum += pgRowChecksum(id.toInt64(), name.toString().size(), city.toString().size(), amount.toDouble(),
                                          qty.toInt64(), created.toDateTime());
            }
            q.Next();
            ++rows;
        }
        q.Close();
    }
    if (!g_results.agree("pgread", "dataset", pgResult(rows, checksum)))
        return state.SkipWithError("the row count or values differ from the other side's");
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

// Reads every column of one binary row in its own C type, adding up the
// same checksum as the dataset side (a date counts days from 2000-01-01).
double readPgRow(const PGresult* r, int i)
{
    const qint32 id = qFromBigEndian<qint32>(PQgetvalue(r, i, 0));
    benchmark::DoNotOptimize(PQgetvalue(r, i, 1));
    const int name = PQgetlength(r, i, 1);
    benchmark::DoNotOptimize(PQgetvalue(r, i, 2));
    const int city = PQgetlength(r, i, 2);
    quint64 bits = qFromBigEndian<quint64>(PQgetvalue(r, i, 3));
    double amount;
    std::memcpy(&amount, &bits, 8);
    const qint32 qty = qFromBigEndian<qint32>(PQgetvalue(r, i, 4));
    const double day = PQgetisnull(r, i, 5) ? 0 : qFromBigEndian<qint32>(PQgetvalue(r, i, 5)) + 36526.0;
    return pgRowChecksum(id, name, city, amount, qty, day);
}

void BM_RawLibpq_SingleRow_FullRead(benchmark::State& state)
{
    if (!g_pg.running()) {
        state.SkipWithError(("no PostgreSQL server: " + g_pgFailure).toUtf8().constData());
        return;
    }
    PGconn* conn = rawPgConnection();
    qint64 rows = 0;
    double checksum = 0;
    for (auto _ : state) {
        rows = 0;
        checksum = 0;
        PQsendQueryParams(conn, "SELECT * FROM t ORDER BY id", 0, nullptr, nullptr, nullptr, nullptr, 1);
        PQsetSingleRowMode(conn);
        while (PGresult* r = PQgetResult(conn)) {
            if (PQresultStatus(r) == PGRES_SINGLE_TUPLE) {
                checksum += readPgRow(r, 0);
                ++rows;
            }
            PQclear(r);
        }
    }
    PQfinish(conn);
    if (!g_results.agree("pgread", "singlerow", pgResult(rows, checksum)))
        return state.SkipWithError("the row count or values differ from the other side's");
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
    double checksum = 0;
    for (auto _ : state) {
        rows = 0;
        checksum = 0;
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
                checksum += readPgRow(r, i);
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
    if (!g_results.agree("pgread", "cursor", pgResult(rows, checksum)))
        return state.SkipWithError("the row count or values differ from the other side's");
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

// Console output plus, at the end, the median of the paired ratios of each
// goal.
class RatioReporter : public benchratio::MedianRatioReporter {
protected:
    void printRatios() override
    {
        printf("  fair peer: the SQLite C API's step loop, opened with the driver's flags (SQLITE_OPEN_NOMUTEX, WAL,\n"
               "  busy timeout, default synchronous), reading each column as the dataset types it (the date parsed);\n"
               "  our side is a forward-only dataset read (every field's Value); the rows both read checked equal\n");
        ratio("open + first 100 rows, SQLite (both reuse the statement)", "BM_Dataset_Open_First100",
              "BM_RawSqlite_Open_First100", 2.0);
        ratio("read all rows, SQLite, fresh processes", "BM_Dataset_FullRead", "BM_RawSqlite_FullRead", 1.15);
        printf("  fair peer: the sqlite3 shell's -csv output of the same query, a whole process like ours, both\n"
               "  writing a file in /dev/shm whose values are checked equal\n");
        ratio("display texts as CSV / sqlite3 -csv", "BM_Dataset_DisplayCsv", "BM_SqliteShell_Csv", 1.5);
        printf("  fair peer: libpq reading the same binary rows, in single-row mode and through a cursor fetched\n"
               "  ahead in the driver's piece sizes; the checksum of every value checked equal\n");
        ratio("read all rows, PostgreSQL / libpq single-row mode", "BM_Dataset_Pg_FullRead",
              "BM_RawLibpq_SingleRow_FullRead", 1.3);
        ratio("read all rows, PostgreSQL / libpq cursor", "BM_Dataset_Pg_FullRead", "BM_RawLibpq_Cursor_FullRead", 1.3);
    }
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
    benchratio::RunPaired(reporter, benchratio::PairCount(9));
    g_pg.stop();
    return 0;
}
