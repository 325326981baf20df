// Table export against the raw client libraries, in the same run (the
// sides alternating in pairs): a 1,000,000-row, 8-column SQLite table exported
// into another SQLite file and into PostgreSQL, beside a raw loop that
// reads the same rows with the SQLite C API and writes them with prepared
// INSERTs in one transaction (into PostgreSQL: libpq's COPY FROM STDIN, in
// one transaction) on the same target. Ratios are medians of paired ratios. Both sides start from the
// same empty target table; the raw side opens SQLite as our driver does,
// and after every run the rows each side wrote are checked equal. Memory: peak growth over the resident size just
// before the export, in a fresh process per case, at two table sizes (flat
// in rows means the larger table costs no more).
// Options: --full (1,000,000 rows; by default 100,000), --no-pg, --reps=N (pairs).
// The generated source tables are kept under /tmp, named by their size.

#include "BenchTiming.h"
#include "BenchDatabases.h"
#include "ChildRun.h"
#include "PrivatePgServer.h"
#include "PairedRatios.h"
#include "PgCopy.h"
#include "PgDigest.h"
#include "SqliteDigest.h"
#include "SqliteLikeDriver.h"
#include "SqliteScript.h"
#include "dbtools/tables/TableExporter.h"
#include "platform/dbengine/Database.h"
#include "platform/dbengine/Registration.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <libpq-fe.h>
#include <memory>
#include <sqlite3.h>
#include <vector>

namespace {

const char* const kTargetDdl = "CREATE TABLE items (id INTEGER PRIMARY KEY, code VARCHAR(12), name VARCHAR(40), qty INTEGER, "
                               "price FLOAT, flag INTEGER, note VARCHAR(60), total FLOAT)";
const char* const kPgTargetDdl = "CREATE TABLE items (id integer PRIMARY KEY, code varchar(12), name varchar(40), qty integer, "
                                 "price double precision, flag integer, note varchar(60), total double precision)";

void requireSame(const benchsqlite::Digest& ours, const benchsqlite::Digest& raw);

// Runs `reps` pairs of the two sides, the order changing from pair to pair;
// each run starts from `fresh()` outside the time taken, and what it wrote
// (`written()`, after the clock) must be the same on both sides.
benchratio::Pairs interleave(int reps, const std::function<void()>& fresh, const std::function<void()>& ours,
                             const std::function<void()>& raw, const std::function<benchsqlite::Digest()>& written)
{
    benchsqlite::Digest ourResult, rawResult;
    auto runOurs = [&] {
        fresh();
        const double s = seconds(ours);
        ourResult = written();
        return s;
    };
    auto runRaw = [&] {
        fresh();
        const double s = seconds(raw);
        rawResult = written();
        return s;
    };
    return benchratio::RunPairs(reps, runOurs, runRaw, [&](int) { requireSame(ourResult, rawResult); });
}

[[noreturn]] void die(const QString& what)
{
    fprintf(stderr, "%s\n", qPrintable(what));
    exit(1);
}

QString sourceFile(qint64 rows)
{
    const QString file = QStringLiteral("/tmp/quarvel-tabletools-%1.sqlite").arg(rows);
    if (QFile::exists(file))
        return file;
    const QString part = file + QStringLiteral(".part");
    QFile::remove(part);
    const QString sql = QStringLiteral("PRAGMA journal_mode = WAL; %1; "
                                       "INSERT INTO items WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < %2) "
                                       "SELECT n, 'C' || (n % 100000), 'item number ' || n, n % 97, n * 0.25, n % 2, "
                                       "'a note of some length for row ' || n, n * 1.5 FROM s;")
                            .arg(QString::fromLatin1(kTargetDdl))
                            .arg(rows);
    if (!RunSqliteScript(part, sql))
        die(QStringLiteral("cannot make the source table"));
    QFile::rename(part, file);
    return file;
}

void requireSame(const benchsqlite::Digest& ours, const benchsqlite::Digest& raw)
{
    benchsqlite::RequireSameResult("table export", ours, raw);
}

// Our side: the export of the source table into the prepared target.
qint64 exportWithTool(TDatabase& source, TDatabase& target)
{
    TExportOptions options;
    options.createMissing = false;
    TTableExporter exporter(source, target, options);
    const TTableExportResult r = exporter.ExportTable(QStringLiteral("items"));
    if (r.failed || r.failedRows)
        die(QStringLiteral("export failed: ") + r.lines.join(QLatin1Char('\n')));
    return r.copied;
}

void check(int rc, sqlite3* db, const char* what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        die(QStringLiteral("%1: %2").arg(QString::fromLatin1(what), QString::fromUtf8(sqlite3_errmsg(db))));
}

// The raw side's connections, opened once as a program would keep them.
struct RawSqlite {
    sqlite3* source = nullptr;
    sqlite3* target = nullptr;
    RawSqlite(const QString& sourceFile, const QString& targetFile)
    {
        source = benchsqlite::OpenLikeOurDriver(sourceFile);
        if (!targetFile.isEmpty())
            target = benchsqlite::OpenLikeOurDriver(targetFile);
    }
    ~RawSqlite()
    {
        sqlite3_close(source);
        sqlite3_close(target);
    }
};

// Every row of the source table through the C API.
template <class Row>
qint64 readRaw(sqlite3* src, Row row)
{
    sqlite3_stmt* sel = nullptr;
    check(sqlite3_prepare_v2(src, "SELECT * FROM items", -1, &sel, nullptr), src, "select");
    qint64 n = 0;
    while (sqlite3_step(sel) == SQLITE_ROW) {
        row(sel);
        ++n;
    }
    sqlite3_finalize(sel);
    return n;
}

qint64 rawSqliteToSqlite(RawSqlite& raw)
{
    sqlite3* dst = raw.target;
    sqlite3_stmt* ins = nullptr;
    check(sqlite3_prepare_v2(dst, "INSERT INTO items VALUES (?, ?, ?, ?, ?, ?, ?, ?)", -1, &ins, nullptr), dst, "prepare");
    check(sqlite3_exec(dst, "BEGIN", nullptr, nullptr, nullptr), dst, "begin");
    const qint64 n = readRaw(raw.source, [&](sqlite3_stmt* sel) {
        for (int c = 0; c < 8; ++c)
            sqlite3_bind_value(ins, c + 1, sqlite3_column_value(sel, c));
        check(sqlite3_step(ins), dst, "insert");
        sqlite3_reset(ins);
    });
    check(sqlite3_exec(dst, "COMMIT", nullptr, nullptr, nullptr), dst, "commit");
    sqlite3_finalize(ins);
    return n;
}

QByteArray pgConninfo(int port, const QString& password)
{
    return QStringLiteral("host=127.0.0.1 port=%1 dbname=%2 user=%3 password=%4")
        .arg(port)
        .arg(PrivatePgServer::database(), PrivatePgServer::user(), password)
        .toUtf8();
}

void pgRun(PGconn* pg, const char* sql)
{
    PGresult* r = PQexec(pg, sql);
    if (PQresultStatus(r) != PGRES_COMMAND_OK)
        die(QStringLiteral("libpq %1: %2").arg(QString::fromLatin1(sql), QString::fromUtf8(PQerrorMessage(pg))));
    PQclear(r);
}

// Into PostgreSQL the peer sends the rows with COPY FROM STDIN, as a
// program writing many rows does rather than one INSERT a row. Numbers are
// read as numbers and written by std::to_chars (asking SQLite for their
// text would format them with its own, slower printf).
qint64 rawSqliteToPg(sqlite3* source, PGconn* pg)
{
    qint64 n = 0;
    const QString error = benchpg::CopyIn(pg, "COPY items FROM STDIN", [&](benchpg::CopyRows& out) {
        bool sent = true;
        n = readRaw(source, [&](sqlite3_stmt* sel) {
            for (int c = 0; c < 8; ++c) {
                switch (sqlite3_column_type(sel, c)) {
                case SQLITE_NULL: out.null(); break;
                case SQLITE_INTEGER: out.number(qint64(sqlite3_column_int64(sel, c))); break;
                case SQLITE_FLOAT: out.number(sqlite3_column_double(sel, c)); break;
                default:
                    out.text(reinterpret_cast<const char*>(sqlite3_column_text(sel, c)), sqlite3_column_bytes(sel, c));
                }
            }
            sent = out.endRow() && sent;
        });
        return sent;
    });
    if (!error.isEmpty())
        die(QStringLiteral("libpq COPY: ") + error);
    return n;
}

void timeSqlite(const QString& source, int reps, const QString& dir)
{
    const QString target = dir + QStringLiteral("/target.sqlite");
    auto src = OpenSqliteDatabase(QStringLiteral("KQ_QVB10_ExpTabSrc"), source);
    auto dst = OpenSqliteDatabase(QStringLiteral("KQ_QVB10_ExpTabDst"), target);
    // Each run starts from an empty table and an emptied write-ahead log.
    auto fresh = [&] {
        dst->Execute(QStringLiteral("DROP TABLE IF EXISTS items"));
        dst->Execute(QString::fromLatin1(kTargetDdl));
        dst->Execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    };
    RawSqlite raw(source, target);
    qint64 rowsOurs = 0, rowsRaw = 0;
    auto written = [&] { return benchsqlite::QueryDigest(raw.target, "SELECT * FROM items ORDER BY id"); };
    const benchratio::Pairs pairs = interleave(reps, fresh, [&] { rowsOurs = exportWithTool(*src, *dst); },
                                               [&] { rowsRaw = rawSqliteToSqlite(raw); }, written);
    if (rowsOurs != rowsRaw || rowsRaw == 0)
        die(QStringLiteral("the two sides copied %1 and %2 rows").arg(rowsOurs).arg(rowsRaw));
    benchratio::PrintPairs(qPrintable(QStringLiteral("export %1 rows SQLite -> SQLite").arg(rowsOurs)), pairs, 1.5);
}

void timePg(const QString& source, int reps, PrivatePgServer& server)
{
    auto src = OpenSqliteDatabase(QStringLiteral("KQ_QVB10_ExpTabSrc"), source);
    auto dst = OpenPgDatabase(QStringLiteral("KQ_QVB10_ExpTabDst"), server.port(), server.password());
    RawSqlite reader(source, QString());
    PGconn* raw = PQconnectdb(pgConninfo(server.port(), server.password()).constData());
    if (PQstatus(raw) != CONNECTION_OK)
        die(QStringLiteral("libpq: ") + QString::fromUtf8(PQerrorMessage(raw)));
    auto fresh = [&] {
        pgRun(raw, "DROP TABLE IF EXISTS items");
        pgRun(raw, kPgTargetDdl);
    };
    qint64 rowsOurs = 0, rowsRaw = 0;
    auto written = [&] {
        return benchsqlite::PgTableDigest(raw, "items", "id, code, name, qty, price, flag, note, total", "id");
    };
    const benchratio::Pairs pairs = interleave(reps, fresh, [&] { rowsOurs = exportWithTool(*src, *dst); },
                                               [&] { rowsRaw = rawSqliteToPg(reader.source, raw); }, written);
    PQfinish(raw);
    if (rowsOurs != rowsRaw || rowsRaw == 0)
        die(QStringLiteral("the two sides copied %1 and %2 rows").arg(rowsOurs).arg(rowsRaw));
    benchratio::PrintPairs(qPrintable(QStringLiteral("export %1 rows SQLite -> PostgreSQL").arg(rowsOurs)), pairs, 1.5);
}

// Child side of the memory case: one export into a fresh SQLite target.
int memoryChild(qint64 rows)
{
    QTemporaryDir dir;
    const QString source = sourceFile(rows);
    auto src = OpenSqliteDatabase(QStringLiteral("KQ_QVB10_ExpTabSrc"), source);
    auto dst = OpenSqliteDatabase(QStringLiteral("KQ_QVB10_ExpTabDst"), dir.filePath(QStringLiteral("mem.sqlite")));
    dst->Execute(QString::fromLatin1(kTargetDdl));
    benchmem::PeakGrowth growth;
    exportWithTool(*src, *dst);
    benchmem::PrintFigure("growth_kib", double(growth.growthKiB()));
    return 0;
}

void memoryCases(qint64 small, qint64 large)
{
    sourceFile(small);
    sourceFile(large);
    const auto a = benchmem::ChildFigures({QStringLiteral("--memory-child=%1").arg(small)});
    const auto b = benchmem::ChildFigures({QStringLiteral("--memory-child=%1").arg(large)});
    if (!a.contains(QStringLiteral("growth_kib")) || !b.contains(QStringLiteral("growth_kib"))) {
        printf("  memory: not measured\n");
        return;
    }
    const double ka = a.value(QStringLiteral("growth_kib")), kb = b.value(QStringLiteral("growth_kib"));
    printf("  %-52s %lld rows: %.1f MB, %lld rows: %.1f MB (flat in rows: %s)\n", "peak memory growth of an export",
           small, ka / 1024.0, large, kb / 1024.0, kb <= std::max(ka * 1.25, ka + 4096.0) ? "met" : "NOT MET");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    registerDbEngineClasses();
    const QStringList args = app.arguments();
    for (const QString& a : args)
        if (a.startsWith(QStringLiteral("--memory-child=")))
            return memoryChild(a.mid(15).toLongLong());
    const bool full = args.contains(QStringLiteral("--full"));
    const bool pgToo = !args.contains(QStringLiteral("--no-pg"));
    int reps = benchratio::PairCount(5);
    for (const QString& a : args)
        if (a.startsWith(QStringLiteral("--reps=")))
            reps = std::max(1, a.mid(7).toInt());
    const qint64 rows = full ? 1000000 : 100000;
    const QString source = sourceFile(rows);
    QTemporaryDir dir;
    printf("Table export against raw reads and bulk writes in one transaction (median of %d paired ratios, the\n"
           "sides alternating)\n", reps);
    printf("  fair peer: the SQLite C API (%s) reading the rows and writing them with a prepared\n"
           "  INSERT in one transaction; into PostgreSQL with libpq's COPY FROM STDIN. The rows written are checked\n"
           "  equal after every run\n",
           benchsqlite::SqliteOpenFlagsText());
    fflush(stdout);
    timeSqlite(source, reps, dir.path());
    if (pgToo) {
        PrivatePgServer pg{{QStringLiteral("b3nch-Pa55"), QStringLiteral("quarvel-pgexport"),
                            QStringLiteral("-c shared_buffers=128MB -c synchronous_commit=off")}};
        if (!pg.start())
            die(QStringLiteral("PostgreSQL server: ") + pg.failure());
        timePg(source, reps, pg);
    }
    memoryCases(rows / 5, rows);
    return 0;
}
