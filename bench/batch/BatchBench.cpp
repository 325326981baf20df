// Batch runs beside raw loops that do the same work:
// - transfer 1,000,000 rows with 6 relations (two of them functions: upper
//   case and a product) from SQLite to SQLite and from SQLite to PostgreSQL,
//   beside a loop that reads, converts and inserts the rows with prepared
//   statements in one transaction;
// - Update Target of 100,000 keys in a 1,000,000-row target beside raw keyed
//   UPDATEs in one transaction.
// The raw side opens SQLite as our driver does (SqliteLikeDriver.h) and
// writes into PostgreSQL with COPY FROM STDIN (PgCopy.h); both sides open
// their databases inside the clock, and after every run the rows written
// are compared with the other side's. The ratio is the median of the
// pairs' ratios (PairedRatios.h; QV_BENCH_PAIRS=N pairs).
// Every case runs in a fresh child process (ours and raw in alternating
// pairs), which prints its wall time and its memory growth over a baseline
// taken just before the case; memory is also measured at a tenth of the
// rows, to show whether it grows with them.
//
// Options: --full (1,000,000 rows; by default 100,000, as the full run
// takes many minutes), --no-pg, --only=update (the
// Update Target case alone; --only=transfer the transfers alone).
// One side by hand: --make-data=DIR --rows=N, then --child=transfer-ours
// --target=sqlite --dir=DIR --rows=N.

#include "BenchDatabases.h"
#include "ChildRun.h"
#include "PrivatePgServer.h"
#include "PairedRatios.h"
#include "PgCopy.h"
#include "PgDigest.h"
#include "SqliteDigest.h"
#include "SqliteLikeDriver.h"
#include "SqliteScript.h"

#include "dbtools/batch/BatchEngine.h"
#include "platform/dbengine/Database.h"
#include "platform/dbengine/Query.h"
#include "platform/dbengine/Table.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <libpq-fe.h>
#include <memory>
#include <sqlite3.h>
#include <vector>

namespace {

// Options a child process reads from its command line; the parent also uses it for the make-data
// path, where kind carries the folder and rows the row count. pgPort and pgPassword matter only
// when target is pg.
struct ChildArgs {
    QString kind;   // transfer-ours, transfer-raw, update-ours, update-raw
    QString target; // sqlite or pg
    QString dir;
    int rows = 0;
    int pgPort = 0;
    QString pgPassword;
};

// Ends the process with status 1. It exits before runChild prints its "seconds" figure, so the
// parent's run lambda sees no such figure and stops the whole benchmark.
[[noreturn]] void die(const QString& what)
{
    fprintf(stderr, "%s\n", what.toUtf8().constData());
    exit(1);
}

// SQLITE_ROW and SQLITE_DONE also count as success because the same check wraps sqlite3_step of
// the INSERT and UPDATE statements, which end with SQLITE_DONE. Any other code ends the process
// with SQLite's message for that connection.
void check(int rc, sqlite3* db, const char* what)
{
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
        die(QStringLiteral("sqlite %1: %2").arg(QLatin1String(what), QString::fromUtf8(sqlite3_errmsg(db))));
}

// Connects over loopback to the private server, taking its database and user from PrivatePgServer
// and the password from the caller. A connection that is not CONNECTION_OK ends the process with
// libpq's message.
PGconn* rawPg(int port, const QString& password)
{
    const QByteArray conninfo = QStringLiteral("host=127.0.0.1 port=%1 dbname=%2 user=%3 password=%4")
                                    .arg(port)
                                    .arg(PrivatePgServer::database(), PrivatePgServer::user(), password)
                                    .toUtf8();
    PGconn* raw = PQconnectdb(conninfo.constData());
    if (PQstatus(raw) != CONNECTION_OK)
        die(QStringLiteral("libpq: ") + QString::fromUtf8(PQerrorMessage(raw)));
    return raw;
}

// Only for statements that return no rows (DROP, CREATE). Anything but PGRES_COMMAND_OK, a
// row-returning result included, ends the process.
void pgRun(PGconn* raw, const char* sql)
{
    PGresult* r = PQexec(raw, sql);
    if (PQresultStatus(r) != PGRES_COMMAND_OK)
        die(QStringLiteral("libpq %1: %2").arg(QLatin1String(sql), QString::fromUtf8(PQerrorMessage(raw))));
    PQclear(r);
}

// One DDL for both targets. SQLite accepts the VARCHAR and DOUBLE PRECISION type names, so the
// SQLite and PostgreSQL DST tables have the same columns in the same order.
const char* kTargetDdl = "CREATE TABLE DST (ID INTEGER PRIMARY KEY, NAME VARCHAR(40), CITY VARCHAR(40), "
                         "PRICE DOUBLE PRECISION, QTY INTEGER, DAY VARCHAR(10))";

// One relation from a source field to a target field through a numbered function. In this file 0
// is used for plain copies, while 17 on NAME and 7 with "1,5" on PRICE are the conversions
// SourceRow::read repeats by hand (upper case, times 1.5).
TransferRelation rel(const char* source, int function, const char* target, const char* custom = "")
{
    TransferRelation r;
    r.sourceField = QString::fromUtf8(source);
    r.functionNumber = QString::number(function);
    r.targetField = QString::fromUtf8(target);
    r.setCustomValue(QString::fromUtf8(custom));
    return r;
}

// --- The cases, each run once in a child process --------------------------

void transferOurs(const ChildArgs& a)
{
    // The same engine code writes into either target; only the database opened under the target
    // alias differs.
    const std::unique_ptr<TDatabase> target =
        a.target == QStringLiteral("pg") ? OpenPgDatabase(QStringLiteral("KQ_QVB10_BenchDst"), a.pgPort, a.pgPassword)
                                         : OpenSqliteDatabase(QStringLiteral("KQ_QVB10_BenchDst"), a.dir + QStringLiteral("/dst.sqlite"));
    auto source = OpenSqliteDatabase(QStringLiteral("KQ_QVB10_BenchSrc"), a.dir + QStringLiteral("/src.sqlite"));
    // The engine gets a query on the source, a query on the target and a table bound to the
    // target. All three are bound by alias to the databases opened above, which must stay open
    // until Run returns.
    TQuery src, dst;
    TTable table;
    src.SetDatabaseName(source->DatabaseName());
    dst.SetDatabaseName(target->DatabaseName());
    table.SetDatabaseName(target->DatabaseName());
    BatchDefinition d;
    d.sourceSql = QStringList{QStringLiteral("SELECT * FROM SRC")};
    d.targetSql = QStringList{QStringLiteral("SELECT * FROM DST")};
    d.relations = {rel("ID", 0, "ID"),     rel("NAME", 17, "NAME"), rel("CITY", 0, "CITY"),
                   rel("PRICE", 7, "PRICE", "1,5"), rel("QTY", 0, "QTY"), rel("DAY", 0, "DAY")};
    BatchEngine e(d, {&src, &dst, &table});
    // A run counts as failed when Run returns false or when it returns true but still reports
    // errors.
    if (!e.Run() || !e.Errors().isEmpty())
        die(QStringLiteral("transfer failed: ") + e.message() + e.Errors().join(QLatin1Char('\n')));
}

// Reads a source row and converts it as the relations do.
struct SourceRow {
    // Texts are kept as UTF-8 bytes so the raw loops can bind or copy them without converting
    // again. The arrays stay unchanged until the next read.
    qint64 id = 0;
    QByteArray name, city, day;
    double price = 0;
    qint64 qty = 0;

    // Column positions follow the raw side's SELECT ID, NAME, CITY, PRICE, QTY, DAY, not the
    // table's layout.
    void read(sqlite3_stmt* s)
    {
        id = sqlite3_column_int64(s, 0);
        // Upper-casing goes through QString so non-ASCII letters are converted as the engine's
        // function converts them. sqlite3_column_text is called before sqlite3_column_bytes, the
        // order in which SQLite reports the length of the text it returned.
        name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)), sqlite3_column_bytes(s, 1))
                   .toUpper()
                   .toUtf8();
        // CITY holds non-ASCII text ('città …') and is copied byte for byte, as the plain relation
        // copies it.
        city = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(s, 2)), sqlite3_column_bytes(s, 2));
        // Mirrors the PRICE relation's product with 1.5.
        price = sqlite3_column_double(s, 3) * 1.5;
        qty = sqlite3_column_int64(s, 4);
        day = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(s, 5)), sqlite3_column_bytes(s, 5));
    }
};

// Opens with the same flags and settings as the engine's SQLite driver, so the two sides differ
// only in the work done.
sqlite3* rawSqlite(const QString& file)
{
    return benchsqlite::OpenLikeOurDriver(file);
}

void transferRawSqlite(const QString& dir)
{
    sqlite3* src = rawSqlite(dir + QStringLiteral("/src.sqlite"));
    sqlite3* dst = rawSqlite(dir + QStringLiteral("/dst.sqlite"));
    sqlite3_stmt* read = nullptr;
    sqlite3_stmt* ins = nullptr;
    // The explicit column list fixes the positions SourceRow::read expects.
    check(sqlite3_prepare_v2(src, "SELECT ID, NAME, CITY, PRICE, QTY, DAY FROM SRC", -1, &read, nullptr), src, "select");
    check(sqlite3_prepare_v2(dst, "INSERT INTO DST (ID, NAME, CITY, PRICE, QTY, DAY) VALUES (?, ?, ?, ?, ?, ?)", -1,
                             &ins, nullptr),
          dst, "prepare");
    // One transaction around every insert. Without it SQLite would commit each row on its own.
    check(sqlite3_exec(dst, "BEGIN", nullptr, nullptr, nullptr), dst, "begin");
    SourceRow row;
    while (sqlite3_step(read) == SQLITE_ROW) {
        row.read(read);
        sqlite3_bind_int64(ins, 1, row.id);
        // SQLITE_STATIC means SQLite does not copy the bytes. Row's arrays are next replaced only
        // by row.read, which comes after this row's step and reset.
        sqlite3_bind_text(ins, 2, row.name.constData(), int(row.name.size()), SQLITE_STATIC);
        sqlite3_bind_text(ins, 3, row.city.constData(), int(row.city.size()), SQLITE_STATIC);
        sqlite3_bind_double(ins, 4, row.price);
        sqlite3_bind_int64(ins, 5, row.qty);
        sqlite3_bind_text(ins, 6, row.day.constData(), int(row.day.size()), SQLITE_STATIC);
        // A completed insert returns SQLITE_DONE. A constraint failure, such as a duplicate ID,
        // ends the process.
        check(sqlite3_step(ins), dst, "insert");
        // Reset lets the prepared insert run again. The old bindings remain, but every parameter
        // is rebound for the next row.
        sqlite3_reset(ins);
    }
    check(sqlite3_exec(dst, "COMMIT", nullptr, nullptr, nullptr), dst, "commit");
    sqlite3_finalize(read);
    sqlite3_finalize(ins);
    sqlite3_close(src);
    sqlite3_close(dst);
}

// Into PostgreSQL the peer sends the converted rows with COPY FROM STDIN:
// what a program writing many rows picks over one INSERT a row.
void transferRawPg(const QString& dir, int port, const QString& password)
{
    sqlite3* src = rawSqlite(dir + QStringLiteral("/src.sqlite"));
    PGconn* pg = rawPg(port, password);
    sqlite3_stmt* read = nullptr;
    check(sqlite3_prepare_v2(src, "SELECT ID, NAME, CITY, PRICE, QTY, DAY FROM SRC", -1, &read, nullptr), src, "select");
    // The callback feeds one COPY row per source row, with columns in the COPY list's order. It
    // returns false, ending the feed, when endRow reports a failure. A non-empty returned text
    // means the COPY failed.
    const QString error = benchpg::CopyIn(pg, "COPY DST (ID, NAME, CITY, PRICE, QTY, DAY) FROM STDIN", [&](benchpg::CopyRows& out) {
        SourceRow row;
        while (sqlite3_step(read) == SQLITE_ROW) {
            row.read(read);
            out.number(row.id);
            out.text(row.name);
            out.text(row.city);
            out.number(row.price);
            out.number(row.qty);
            out.text(row.day);
            if (!out.endRow())
                return false;
        }
        return true;
    });
    if (!error.isEmpty())
        die(QStringLiteral("libpq COPY: ") + error);
    sqlite3_finalize(read);
    sqlite3_close(src);
    PQfinish(pg);
}

// Update Target: rows of UPD are matched to TGT on ID, and only PRICE is written.
void updateOurs(const QString& dir)
{
    auto source = OpenSqliteDatabase(QStringLiteral("KQ_QVB10_BenchSrc"), dir + QStringLiteral("/src.sqlite"));
    auto target = OpenSqliteDatabase(QStringLiteral("KQ_QVB10_BenchDst"), dir + QStringLiteral("/tgt.sqlite"));
    TQuery src, dst;
    TTable table;
    src.SetDatabaseName(source->DatabaseName());
    dst.SetDatabaseName(target->DatabaseName());
    table.SetDatabaseName(target->DatabaseName());
    BatchDefinition d;
    d.mode = BatchMode::UpdateTarget;
    d.sourceSql = QStringList{QStringLiteral("SELECT * FROM UPD")};
    d.targetTable = QStringLiteral("TGT");
    d.sourceKeyFields = QStringLiteral("ID");
    d.targetKeyFields = QStringLiteral("ID");
    d.relations = {rel("PRICE", 0, "PRICE")};
    BatchEngine e(d, {&src, &dst, &table});
    // Every UPD key comes from SRC and TGT is a copy of SRC, so any unmatched key means the engine
    // matched wrongly and the run fails.
    if (!e.Run() || !e.Errors().isEmpty() || e.Counters().unmatched != 0)
        die(QStringLiteral("update target failed: ") + e.message() + e.Errors().join(QLatin1Char('\n')));
}

// The raw peer: one prepared keyed UPDATE for each UPD row, all in one transaction.
void updateRaw(const QString& dir)
{
    sqlite3* src = rawSqlite(dir + QStringLiteral("/src.sqlite"));
    sqlite3* dst = rawSqlite(dir + QStringLiteral("/tgt.sqlite"));
    sqlite3_stmt* read = nullptr;
    sqlite3_stmt* upd = nullptr;
    check(sqlite3_prepare_v2(src, "SELECT ID, PRICE FROM UPD", -1, &read, nullptr), src, "select");
    check(sqlite3_prepare_v2(dst, "UPDATE TGT SET PRICE = ? WHERE ID = ?", -1, &upd, nullptr), dst, "prepare");
    check(sqlite3_exec(dst, "BEGIN", nullptr, nullptr, nullptr), dst, "begin");
    while (sqlite3_step(read) == SQLITE_ROW) {
        // The parameters are numbered by their place in the UPDATE: price first (column 1), then
        // the key (column 0).
        sqlite3_bind_double(upd, 1, sqlite3_column_double(read, 1));
        sqlite3_bind_int64(upd, 2, sqlite3_column_int64(read, 0));
        // An UPDATE that matches no row still returns SQLITE_DONE, so this side has no unmatched
        // count to check.
        check(sqlite3_step(upd), dst, "update");
        sqlite3_reset(upd);
    }
    check(sqlite3_exec(dst, "COMMIT", nullptr, nullptr, nullptr), dst, "commit");
    sqlite3_finalize(read);
    sqlite3_finalize(upd);
    sqlite3_close(src);
    sqlite3_close(dst);
}

// The target as makeData built it. runChild restores tgt.sqlite from it before each update run,
// and runCase uses it to see that a run changed something.
QString targetCopy(const QString& dir)
{
    return dir + QStringLiteral("/tgt-unchanged.sqlite");
}

// Replaces `file` (and its log files) by a copy of `from`.
bool restoreFile(const QString& from, const QString& file)
{
    // The -wal and -shm files go first: a leftover log would be applied to the restored copy.
    // QFile::copy does not overwrite an existing file, so the target itself must go too.
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(file + QLatin1String(suffix));
    // False when the copy fails, for example when the pristine copy is missing.
    return QFile::copy(from, file);
}

// Prepares the target outside the clock, times one case, then prints its figures. It returns 1
// when the SQLite target cannot be created and 2 for an unknown kind; the other failures end the
// process through die.
int runChild(const ChildArgs& a)
{
    // Before the clock, for both sides: an empty transfer target, or the
    // Update Target's table as it was made. Each side opens its databases
    // inside the clock.
    if (a.kind.startsWith(QStringLiteral("transfer"))) {
        // Dropping and recreating DST gives every PostgreSQL run an empty table, whichever side
        // wrote last.
        if (a.target == QStringLiteral("pg")) {
            PGconn* pg = rawPg(a.pgPort, a.pgPassword);
            pgRun(pg, "DROP TABLE IF EXISTS DST");
            pgRun(pg, kTargetDdl);
            PQfinish(pg);
        } else {
            // The SQLite target is rebuilt from nothing, logs included, so no rows or log of the
            // previous run remain.
            const QString file = a.dir + QStringLiteral("/dst.sqlite");
            for (const char* suffix : {"", "-wal", "-shm"})
                QFile::remove(file + QLatin1String(suffix));
            if (!RunSqliteScript(file, QString::fromLatin1(kTargetDdl)))
                return 1;
        }
    } else if (!restoreFile(targetCopy(a.dir), a.dir + QStringLiteral("/tgt.sqlite"))) {
        die(QStringLiteral("cannot restore the Update Target table"));
    }
    // Memory baseline taken just before the clock, so preparing the target is not counted as
    // growth.
    benchmem::PeakGrowth memory;
    QElapsedTimer clock;
    clock.start();
    if (a.kind == QStringLiteral("transfer-ours"))
        transferOurs(a);
    else if (a.kind == QStringLiteral("transfer-raw"))
        a.target == QStringLiteral("pg") ? transferRawPg(a.dir, a.pgPort, a.pgPassword) : transferRawSqlite(a.dir);
    else if (a.kind == QStringLiteral("update-ours"))
        updateOurs(a.dir);
    else if (a.kind == QStringLiteral("update-raw"))
        updateRaw(a.dir);
    else
        return 2;
    // The parent reads these two figures by name from the child's output.
    benchmem::PrintFigure("seconds", clock.nsecsElapsed() / 1e9);
    benchmem::PrintFigure("growthKiB", double(memory.growthKiB()));
    return 0;
}

// --- The parent: data, interleaved child runs, ratios ----------------------

bool makeData(const QString& dir, int rows)
{
    // Removes the files of any earlier run first, so the scripts below always create fresh tables.
    const QString src = dir + QStringLiteral("/src.sqlite");
    const QString tgt = dir + QStringLiteral("/tgt.sqlite");
    QFile::remove(src);
    QFile::remove(tgt);
    QFile::remove(targetCopy(dir));
    // A recursive CTE that counts i from 1 to rows, one source row each.
    const QString rowsCte = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ")
                                .arg(rows);
    // Worked row: i = 10 gives 'customer name 10', 'città 10', price (10 % 997) * 0.25 = 2.5, QTY
    // 10 and DAY printf of 11, 11, 10, that is '11/11/2010'.
    const QString fill =
        QStringLiteral("SELECT i, 'customer name ' || i, 'città ' || (i % 1000), (i % 997) * 0.25, i % 50, "
                       "printf('%02d/%02d/20%02d', 1 + i % 28, 1 + i % 12, i % 30) FROM n;");
    // SRC and UPD go into src.sqlite: UPD keeps each ID divisible by 10, so rows / 10 keys, with
    // the price raised by 1. TGT is SRC copied through ATTACH, and its pristine copy is made last.
    // Any failed step returns false without ending the process.
    return RunSqliteScript(src, QStringLiteral("CREATE TABLE SRC (ID INTEGER PRIMARY KEY, NAME TEXT, CITY TEXT, "
                                               "PRICE REAL, QTY INTEGER, DAY TEXT); INSERT INTO SRC ") +
                                    rowsCte + fill +
                                    // Every tenth row gets a new price.
                                    QStringLiteral("CREATE TABLE UPD (ID INTEGER, PRICE REAL); "
                                                   "INSERT INTO UPD SELECT ID, PRICE + 1 FROM SRC WHERE ID % 10 = 0;")) &&
           RunSqliteScript(tgt, QStringLiteral("CREATE TABLE TGT (ID INTEGER PRIMARY KEY, NAME TEXT, CITY TEXT, "
                                               "PRICE REAL, QTY INTEGER, DAY TEXT); ATTACH '%1' AS s; "
                                               "INSERT INTO TGT SELECT * FROM s.SRC;")
                                    .arg(src)) &&
           QFile::copy(tgt, targetCopy(dir));
}

// What a side wrote: the transfer's target or the updated table, in key
// order, for the two sides to be checked equal.
benchsqlite::Digest writtenRows(const QString& kind, const QString& target, const QString& dir, const PrivatePgServer* pg)
{
    // After an update the whole TGT is compared, changed and unchanged rows alike, ordered by key.
    if (kind == QStringLiteral("update"))
        return benchsqlite::FileQueryDigest(dir + QStringLiteral("/tgt.sqlite"), "SELECT * FROM TGT ORDER BY ID");
    if (target != QStringLiteral("pg"))
        return benchsqlite::FileQueryDigest(dir + QStringLiteral("/dst.sqlite"), "SELECT * FROM DST ORDER BY ID");
    // A fresh connection reads PostgreSQL's DST in ID order, with the same columns as the SQLite
    // digests.
    PGconn* raw = rawPg(pg->port(), pg->password());
    const benchsqlite::Digest d = benchsqlite::PgTableDigest(raw, "DST", "ID, NAME, CITY, PRICE, QTY, DAY", "ID");
    PQfinish(raw);
    return d;
}

// Runs reps pairs of child processes for one case and returns their times and the median memory
// growth of our side.
benchratio::PairsWithMemory runCase(const QString& kind, const QString& target, const QString& dir, int rows,
                                    int reps, const PrivatePgServer* pg)
{
    // Command line for one child. The PostgreSQL options are passed only when a server is given.
    auto args = [&](const QString& side) {
        QStringList a{QStringLiteral("--child=%1-%2").arg(kind, side), QStringLiteral("--target=") + target,
                      QStringLiteral("--dir=") + dir, QStringLiteral("--rows=%1").arg(rows)};
        if (pg)
            a << QStringLiteral("--pg-port=%1").arg(pg->port()) << QStringLiteral("--pg-password=") + pg->password();
        return a;
    };
    std::vector<double> oursKiB;
    benchsqlite::Digest ourResult, rawResult;
    // Starts one child and returns its seconds. The digest of what it wrote is taken in the parent
    // after the child has exited, so it is outside that side's time.
    auto run = [&](const QString& side) {
        const QMap<QString, double> f = benchmem::ChildFigures(args(side));
        if (!f.contains(QStringLiteral("seconds")))
            die(QStringLiteral("the %1 %2 run failed").arg(kind, side));
        const bool ours = side == QStringLiteral("ours");
        if (ours)
            oursKiB.push_back(f.value(QStringLiteral("growthKiB")));
        // What the side wrote, after its clock stopped.
        (ours ? ourResult : rawResult) = writtenRows(kind, target, dir, pg);
        return f.value(QStringLiteral("seconds"));
    };
    benchratio::PairsWithMemory result;
    // After each pair, the check callback compares what the two sides wrote; the pair's index is
    // not used.
    result.times = benchratio::RunPairs(
        reps, [&] { return run(QStringLiteral("ours")); }, [&] { return run(QStringLiteral("raw")); },
        [&](int) {
            benchsqlite::RequireSameResult(qPrintable(kind + QLatin1Char(' ') + target), ourResult, rawResult);
            // Both sides writing the same thing is not enough: an update that left TGT as the
            // pristine copy means neither side changed anything.
            if (kind == QStringLiteral("update")
                && rawResult == benchsqlite::FileQueryDigest(targetCopy(dir), "SELECT * FROM TGT ORDER BY ID"))
                die(QStringLiteral("the Update Target runs changed nothing"));
            // An update changes a tenth of the rows; a transfer writes them all.
            if (rawResult.rows != rows)
                die(QStringLiteral("the %1 left %2 rows, not %3").arg(kind).arg(rawResult.rows).arg(rows));
        });
    // Only our side's memory growth is kept, as a median over its runs.
    result.oursKiB = benchratio::MedianOf(oursKiB);
    return result;
}

} // namespace

// With --child or --make-data the process runs that one job and returns. Otherwise it is the
// parent: it builds the data, starts PostgreSQL if needed and runs the cases.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ChildArgs child;
    bool full = false, pgToo = true;
    QString only;
    for (const QString& arg : app.arguments().mid(1)) {
        // The option's value: the text after its prefix.
        auto value = [&](const char* prefix) { return arg.mid(int(strlen(prefix))); };
        if (arg.startsWith(QStringLiteral("--child=")))
            child.kind = value("--child=");
        else if (arg.startsWith(QStringLiteral("--target=")))
            child.target = value("--target=");
        else if (arg.startsWith(QStringLiteral("--dir=")))
            child.dir = value("--dir=");
        else if (arg.startsWith(QStringLiteral("--rows=")))
            child.rows = value("--rows=").toInt();
        else if (arg.startsWith(QStringLiteral("--pg-port=")))
            child.pgPort = value("--pg-port=").toInt();
        else if (arg.startsWith(QStringLiteral("--pg-password=")))
            child.pgPassword = value("--pg-password=");
        else if (arg == QStringLiteral("--full"))
            full = true;
        else if (arg == QStringLiteral("--no-pg"))
            pgToo = false;
        else if (arg.startsWith(QStringLiteral("--only=")))
            only = value("--only=");
        else if (arg.startsWith(QStringLiteral("--make-data=")))
            // For profiling one side by hand: --make-data=DIR --rows=N.
            child.kind = QStringLiteral("make-data:") + value("--make-data=");
    }
    // mid(10) removes the 10 characters of "make-data:", leaving the folder.
    if (child.kind.startsWith(QStringLiteral("make-data:")))
        return makeData(child.kind.mid(10), child.rows) ? 0 : 1;
    if (!child.kind.isEmpty())
        return runChild(child);

    // With --full, 1,000,000 rows; otherwise 100,000.
    const int rows = full ? 1000000 : 100000;
    // Both folders are temporary and are removed when main returns. The small one holds a tenth of
    // the rows for the memory comparison.
    QTemporaryDir bigDir, smallDir;
    if (!makeData(bigDir.path(), rows) || !makeData(smallDir.path(), rows / 10))
        return 1;
    // An --only value other than transfer or update turns both groups off, so no case runs.
    const bool transfers = only.isEmpty() || only == QStringLiteral("transfer");
    const bool updates = only.isEmpty() || only == QStringLiteral("update");
    std::unique_ptr<PrivatePgServer> pg;
    // The private server is started only when a PostgreSQL transfer will run. Pg stays null
    // otherwise, which also skips the PostgreSQL case below.
    if (pgToo && transfers) {
        pg = std::make_unique<PrivatePgServer>(PrivatePgServer::Options{QStringLiteral("b3nch-batch"), QStringLiteral("quarvel-pgbatch"), QString()});
        if (!pg->start()) {
            fprintf(stderr, "PostgreSQL: %s\n", pg->failure().toUtf8().constData());
            return 1;
        }
    }
    // Five pairs unless the environment asks for another count.
    const int reps = benchratio::PairCount(5);
    printf("Batch procedures beside raw loops (median of %d paired ratios, the sides alternating, each run in a\n"
           "fresh process)\n", reps);
    printf("  fair peer: a loop of prepared statements in one transaction through the SQLite C API (%s) and, for\n"
           "  PostgreSQL, the SQLite C API's read sent by libpq's COPY FROM STDIN in one transaction; both sides\n"
           "  open their databases inside the clock, and the rows they write are checked equal after every run\n",
           benchsqlite::SqliteOpenFlagsText());
    // The big data runs reps pairs for the ratio; the small data runs one pair, only for its
    // memory figure.
    auto both = [&](const QString& kind, const QString& target, const PrivatePgServer* server) {
        return std::pair{runCase(kind, target, bigDir.path(), rows, reps, server),
                         runCase(kind, target, smallDir.path(), rows / 10, 1, server)};
    };
    if (transfers) {
        auto [sqliteBig, sqliteSmall] = both(QStringLiteral("transfer"), QStringLiteral("sqlite"), nullptr);
        benchratio::PrintPairsWithMemory(
            QStringLiteral("transfer %1 rows, 6 relations, SQLite to SQLite").arg(rows).toUtf8().constData(), sqliteBig,
            sqliteSmall, 2.0);
    }
    if (pg) {
        auto [pgBig, pgSmall] = both(QStringLiteral("transfer"), QStringLiteral("pg"), pg.get());
        benchratio::PrintPairsWithMemory(
            QStringLiteral("transfer %1 rows, 6 relations, SQLite to PostgreSQL").arg(rows).toUtf8().constData(), pgBig,
            pgSmall, 2.0);
    }
    if (updates) {
        // The update's key count is a tenth of the rows, as UPD holds one ID in ten.
        auto [updBig, updSmall] = both(QStringLiteral("update"), QStringLiteral("sqlite"), nullptr);
        benchratio::PrintPairsWithMemory(
            QStringLiteral("Update Target of %1 keys in a %2-row target").arg(rows / 10).arg(rows).toUtf8().constData(),
            updBig, updSmall, 2.0);
    }
    return 0;
}
