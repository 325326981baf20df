// The dataset write path and keyed positioning against the raw client
// libraries, in the same run (the sides alternating):
// - one record edited in the middle of a live query over 1,000,000 and
//   10,000,000 rows, then the next 100 rows read, beside a raw UPDATE by
//   key and a raw read of those rows; time ratio and peak memory growth
//   (over the resident size just before the case);
// - 1,000,000 rows appended through a dataset in one transaction beside
//   raw prepared INSERTs in one transaction (SQLite) and libpq's COPY FROM
//   STDIN (PostgreSQL; for reference also libpq's pipelined INSERTs against
//   the same COPY);
// - 10,000 TTable.FindKey beside raw indexed SELECTs on 1,000,000 rows.
// Options: --full (the big sizes: 1M finds and edits, the 10M edit, 1M
// PostgreSQL appends; by default 100,000 rows, the SQLite append at its
// goal's 1,000,000), --quick (the SQLite append at 100,000 too), --no-pg,
// --only=find|edit|append, --edit_rows=N (the edit case on N rows alone).
// The raw SQLite side of the find and append cases opens the file as our
// driver does (SqliteLikeDriver.h); the sides alternate which goes first;
// the rows both sides appended or found are checked equal. The find and
// append ratios, and the edit's, are medians of paired ratios (PairedRatios.h; QV_BENCH_PAIRS).
// In the edit case each side writes a value of its own, new to the file, and
// is seen to commit it (its file syncs counted, SyncCountingVfs.h, and the
// row read back); both keep their statements prepared from one edit to the
// next and scroll to the row before the clock the same way (an OFFSET).
// The generated SQLite files are kept under /tmp, named by their size.

#include "AlternatingRuns.h"
#include "BenchTiming.h"
#include "BenchDatabases.h"
#include "PairedRatios.h"
#include "PgCopy.h"
#include "PgDigest.h"
#include "PrivatePgServer.h"
#include "ProcessMemory.h"
#include "SqliteDigest.h"
#include "SqliteLikeDriver.h"
#include "SyncCountingVfs.h"
#include "platform/dbengine/Database.h"
#include "platform/dbengine/Query.h"
#include "platform/dbengine/Registration.h"
#include "platform/dbengine/RowStore.h"
#include "platform/dbengine/Table.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <libpq-fe.h>
#include <memory>
#include <optional>
#include <random>
#include <sqlite3.h>
#include <vector>

namespace {

void check(int rc, sqlite3* db, const char* what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
        exit(1);
    }
}

void rawExec(sqlite3* db, const char* sql) { check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db, sql); }

// items(id INTEGER PRIMARY KEY, name TEXT, qty INTEGER), ids 1..rows.
QString itemsFile(qint64 rows)
{
    const QString file = QStringLiteral("/tmp/quarvel-writepath-%1.sqlite").arg(rows);
    if (QFile::exists(file))
        return file;
    const QString part = file + QStringLiteral(".part");
    QFile::remove(part);
    sqlite3* db = nullptr;
    check(sqlite3_open(part.toUtf8().constData(), &db), db, "open");
    rawExec(db, "PRAGMA journal_mode = WAL");
    rawExec(db, "CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT, qty INTEGER)");
    const QByteArray fill = QStringLiteral("INSERT INTO items WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s "
                                           "WHERE n < %1) SELECT n, 'item number ' || n, n % 97 FROM s")
                                .arg(rows)
                                .toUtf8();
    rawExec(db, fill.constData());
    sqlite3_close(db);
    QFile::rename(part, file);
    return file;
}

// --- Edit one record in the middle, then read the next 100 ----------------

// The raw side of the edit case opens the file as our SQLite driver does:
// no mutex, a busy timeout, write-ahead log (kept in the file), the
// library's default synchronous setting (the driver sets none).
sqlite3* openLikeTheDriver(const QString& file)
{
    sqlite3* raw = nullptr;
    check(sqlite3_open_v2(file.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr), raw,
          "open");
    sqlite3_busy_timeout(raw, 5000);
    rawExec(raw, "PRAGMA journal_mode = WAL");
    return raw;
}

QString pragmaText(sqlite3* db, const char* sql)
{
    sqlite3_stmt* st = nullptr;
    check(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), db, sql);
    QString text;
    if (sqlite3_step(st) == SQLITE_ROW)
        text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return text;
}

void editInTheMiddle(qint64 rows, int reps)
{
    const QString file = itemsFile(rows);
    // Every connection of the case counts its file syncs: each side must
    // be seen to commit its write. (Declared first: it goes last.)
    const syncvfs::Counting counting;
    auto db = OpenSqliteDatabase(QStringLiteral("EDITDB"), file);
    sqlite3* raw = openLikeTheDriver(file);
    {
        // Our connection's settings, read through its own cursor.
        auto setting = [&](const char* sql) {
            auto cursor = db->connection().openCursor(QString::fromLatin1(sql), {}, false);
            RowStore store;
            if (!cursor->fetch(store)) {
                fprintf(stderr, "%s gave no row\n", sql);
                exit(1);
            }
            return store.value(0, 0, ftString).toString();
        };
        const QString ours = setting("PRAGMA synchronous");
        const QString journal = setting("PRAGMA journal_mode");
        if (ours != pragmaText(raw, "PRAGMA synchronous") || journal != pragmaText(raw, "PRAGMA journal_mode")) {
            fprintf(stderr, "the two connections do not run with the same settings\n");
            exit(1);
        }
        printf("  fair peer: sqlite3 C API, opened READWRITE|NOMUTEX, journal %s, synchronous %s, busy timeout as the "
               "driver; a keyed UPDATE and a keyed SELECT of the next 100 rows, each prepared on first use and kept "
               "(as the driver's statement cache keeps ours); each side scrolls to the row untimed with an OFFSET; sides "
               "alternate; each side's commit seen to sync\n",
               qPrintable(journal), qPrintable(ours));
    }
    // Every value written is new to the file (this run, this side, this
    // repetition): a value the row already holds would leave no page to
    // write, and the commit would sync nothing.
    const QString runTag = QString::number(QRandomGenerator::system()->generate64(), 36);
    // What the row holds now, read by the raw connection.
    auto storedName = [&](qint64 id) {
        sqlite3_stmt* st = nullptr;
        check(sqlite3_prepare_v2(raw, "SELECT name FROM items WHERE id = ?", -1, &st, nullptr), raw, "prepare");
        sqlite3_bind_int64(st, 1, id);
        QString name;
        if (sqlite3_step(st) == SQLITE_ROW)
            name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        return name;
    };
    auto requireCommitted = [&](const char* side, long syncs, const QString& stored, const QString& value) {
        if (syncs < 1 || stored != value) {
            fprintf(stderr, "the %s side's edit was not committed (%ld file syncs, the row holds \"%s\")\n", side, syncs,
                    qPrintable(stored));
            exit(1);
        }
    };
    sqlite3_stmt* up = nullptr;
    sqlite3_stmt* sel = nullptr;
    std::vector<double> ours, peer;
    qint64 peakKiB = 0;
    for (int rep = 0; rep < reps; ++rep) {
        // Both sides edit the same row and read the same 100 rows after it:
        // their sums must agree.
        const qint64 middle = rows / 2 + rep;
        qint64 sumOurs = 0, sumRaw = 0;
        auto runOurs = [&] {
            const QString value = QStringLiteral("edited %1 o %2").arg(runTag).arg(rep);
            TQuery q;
            q.SetDatabaseName(QStringLiteral("EDITDB"));
            q.SetRequestLive(true);
            q.SQL()->SetText(QStringLiteral("SELECT * FROM items ORDER BY id"));
            q.Open();
            q.MoveBy(int(middle - 1)); // not timed: the user scrolled there
            TField* id = q.FieldByName(QStringLiteral("id"));
            TField* name = q.FieldByName(QStringLiteral("name"));
            TField* qty = q.FieldByName(QStringLiteral("qty"));
            if (id->AsInteger() != middle) {
                fprintf(stderr, "the edit case stands on row %d, not %lld\n", id->AsInteger(), middle);
                exit(1);
            }
            benchmem::ResetPeakMemory();
            const qint64 before = benchmem::StatusKiB("VmRSS:");
            const long syncsBefore = syncvfs::Syncs();
            QString shown;
            ours.push_back(seconds([&] {
                q.Edit();
                name->SetValue(value);
                q.Post();
                shown = name->AsString();
                for (int i = 0; i < 100; ++i) {
                    q.Next();
                    sumOurs += id->AsInteger() + qty->AsInteger() + name->AsString().size();
                }
            }));
            const long syncs = syncvfs::Syncs() - syncsBefore;
            peakKiB = std::max(peakKiB, benchmem::StatusKiB("VmHWM:") - before);
            if (shown != value || id->AsInteger() != middle + 100) {
                fprintf(stderr, "the edit case showed the wrong row (%d: %s)\n", id->AsInteger(), qPrintable(shown));
                exit(1);
            }
            requireCommitted("dataset", syncs, storedName(middle), value);
        };
        auto runRaw = [&] {
            const QString value = QStringLiteral("edited %1 r %2").arg(runTag).arg(rep);
            // Not timed: the user scrolled there, as on our side (which
            // passes over the rows before with an OFFSET too): both timed
            // parts start after the same reading of the file.
            {
                sqlite3_stmt* at = nullptr;
                check(sqlite3_prepare_v2(raw, "SELECT id FROM items ORDER BY id LIMIT 1 OFFSET ?", -1, &at, nullptr), raw,
                      "prepare");
                sqlite3_bind_int64(at, 1, middle - 1);
                const bool there = sqlite3_step(at) == SQLITE_ROW && sqlite3_column_int64(at, 0) == middle;
                sqlite3_finalize(at);
                if (!there) {
                    fprintf(stderr, "the raw side did not reach row %lld\n", middle);
                    exit(1);
                }
            }
            const long syncsBefore = syncvfs::Syncs();
            peer.push_back(seconds([&] {
                if (!up)
                    check(sqlite3_prepare_v2(raw, "UPDATE items SET name = ? WHERE id = ?", -1, &up, nullptr), raw,
                          "prepare");
                const QByteArray text = value.toUtf8();
                sqlite3_bind_text(up, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
                sqlite3_bind_int64(up, 2, middle);
                check(sqlite3_step(up), raw, "update");
                sqlite3_reset(up);
                if (!sel)
                    check(sqlite3_prepare_v2(raw, "SELECT id, name, qty FROM items WHERE id > ? ORDER BY id LIMIT 100",
                                             -1, &sel, nullptr),
                          raw, "prepare");
                sqlite3_bind_int64(sel, 1, middle);
                while (sqlite3_step(sel) == SQLITE_ROW) {
                    const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(sel, 1)));
                    sumRaw += sqlite3_column_int64(sel, 0) + sqlite3_column_int64(sel, 2) + name.size();
                }
                sqlite3_reset(sel);
            }));
            requireCommitted("raw", syncvfs::Syncs() - syncsBefore, storedName(middle), value);
        };
        benchratio::RunAlternately(rep, runOurs, runRaw);
        if (sumOurs != sumRaw) {
            fprintf(stderr, "the two sides read other rows after the edit\n");
            exit(1);
        }
    }
    sqlite3_finalize(up);
    sqlite3_finalize(sel);
    sqlite3_close(raw);
    const QString what = QStringLiteral("edit 1 of %1 rows + read next 100 (SQLite)").arg(rows);
    benchratio::PrintRatio(what.toUtf8().constData(), ours, peer, 2.0);
    printf("  %-58s peak memory growth %.1f MB (target at most 16 MB: %s)\n", "", double(peakKiB) / 1024.0,
           peakKiB <= 16 * 1024 ? "met" : "NOT MET");
}

// --- Append rows through a dataset in one transaction ---------------------

void appendThroughDataSet(TDatabase& db, const QString& dbName, int rows)
{
    TQuery q;
    q.SetDatabaseName(dbName);
    q.SetRequestLive(true);
    q.SQL()->SetText(QStringLiteral("SELECT * FROM bulk"));
    q.Open();
    TField* id = q.FieldByName(QStringLiteral("id"));
    TField* name = q.FieldByName(QStringLiteral("name"));
    TField* qty = q.FieldByName(QStringLiteral("qty"));
    db.StartTransaction();
    for (int i = 1; i <= rows; ++i) {
        q.Append();
        id->SetValue(i);
        name->SetValue(QStringLiteral("bulk row"));
        qty->SetValue(i % 97);
        q.Post();
    }
    db.Commit();
}

void appendSqlite(int rows, int reps, const QString& dir)
{
    const QString file = dir + QStringLiteral("/append.sqlite");
    auto db = OpenSqliteDatabase(QStringLiteral("APPENDDB"), file);
    sqlite3* raw = benchsqlite::OpenLikeOurDriver(file);
    printf("  fair peer: a raw prepared INSERT loop in one transaction through the SQLite C API, %s (%s)\n",
           benchsqlite::SqliteOpenFlagsText(), benchsqlite::SqliteSettingsOf(raw).c_str());
    // Each run starts from an empty table and an emptied write-ahead log,
    // so that neither side finds the log file already grown by the other.
    auto fresh = [&] {
        db->Execute(QStringLiteral("DROP TABLE IF EXISTS bulk"));
        db->Execute(QStringLiteral("CREATE TABLE bulk (id INTEGER PRIMARY KEY, name TEXT, qty INTEGER)"));
        rawExec(raw, "PRAGMA wal_checkpoint(TRUNCATE)");
    };
    // What a run left in the table, for both sides to be checked equal.
    auto written = [&] { return benchsqlite::QueryDigest(raw, "SELECT id, name, qty FROM bulk ORDER BY id"); };
    benchratio::Pairs ours, driver;
    std::optional<benchsqlite::Digest> peerResult;
    std::vector<benchsqlite::Digest> otherResults;
    double oursTime = 0, driverTime = 0, peerTime = 0;
    auto runOurs = [&] {
        fresh();
        oursTime = seconds([&] { appendThroughDataSet(*db, QStringLiteral("APPENDDB"), rows); });
        otherResults.push_back(written());
    };
    auto runDriver = [&] {
        fresh();
        driverTime = (seconds([&] {
            db->StartTransaction();
            for (int i = 1; i <= rows; ++i)
                db->Execute(QStringLiteral("INSERT INTO \"bulk\" (\"id\", \"name\", \"qty\") VALUES (?1, ?2, ?3)"),
                            {DbParam{Variant(i), ftInteger}, DbParam{Variant(QStringLiteral("bulk row")), ftString},
                             DbParam{Variant(i % 97), ftInteger}});
            db->Commit();
        }));
        otherResults.push_back(written());
    };
    auto runRaw = [&] {
        fresh();
        peerTime = (seconds([&] {
            sqlite3_stmt* ins = nullptr;
            check(sqlite3_prepare_v2(raw, "INSERT INTO bulk (id, name, qty) VALUES (?, ?, ?)", -1, &ins, nullptr), raw, "prepare");
            rawExec(raw, "BEGIN");
            const QByteArray text = QByteArrayLiteral("bulk row");
            for (int i = 1; i <= rows; ++i) {
                sqlite3_bind_int64(ins, 1, i);
                sqlite3_bind_text(ins, 2, text.constData(), int(text.size()), SQLITE_STATIC);
                sqlite3_bind_int64(ins, 3, i % 97);
                check(sqlite3_step(ins), raw, "insert");
                sqlite3_reset(ins);
            }
            rawExec(raw, "COMMIT");
            sqlite3_finalize(ins);
        }));
        peerResult = written();
    };
    for (int rep = 0; rep < reps; ++rep) {
        // The order changes from run to run; ours and the raw loop run
        // next to each other.
        if (rep % 2 == 0) {
            runOurs();
            runRaw();
            runDriver();
        } else {
            runDriver();
            runRaw();
            runOurs();
        }
        ours.add(oursTime, peerTime);
        driver.add(driverTime, peerTime);
    }
    for (const benchsqlite::Digest& d : otherResults)
        benchsqlite::RequireSameResult("append (SQLite)", d, *peerResult);
    if (peerResult->rows != rows) {
        fprintf(stderr, "append (SQLite): %lld rows written, not %d\n", peerResult->rows, rows);
        exit(1);
    }
    sqlite3_close(raw);
    // The same INSERTs through TDatabase.Execute: what the driver alone adds.
    benchratio::PrintPairs("  of which the driver's Execute of the INSERTs", driver, 0);
    const QString what = QStringLiteral("append %1 rows in one transaction (SQLite)").arg(rows);
    benchratio::PrintPairs(what.toUtf8().constData(), ours, 1.3);
}

// The rows of the append case as one prepared INSERT a row in libpq's
// pipeline mode, in one transaction; exits on any refusal.
void pipelinedInserts(PGconn* raw, int rows)
{
    auto fail = [&](const char* what) {
        fprintf(stderr, "libpq pipeline, %s: %s\n", what, PQerrorMessage(raw));
        exit(1);
    };
    PGresult* r = PQexec(raw, "BEGIN");
    if (PQresultStatus(r) != PGRES_COMMAND_OK)
        fail("BEGIN");
    PQclear(r);
    r = PQprepare(raw, "", "INSERT INTO bulk (id, name, qty) VALUES ($1, $2, $3)", 3, nullptr);
    if (PQresultStatus(r) != PGRES_COMMAND_OK)
        fail("prepare");
    PQclear(r);
    if (!PQenterPipelineMode(raw))
        fail("enter");
    char id[16], qty[16];
    const char* values[3] = {id, "bulk row", qty};
    constexpr int kBatch = 1000;
    for (int i = 1; i <= rows; ++i) {
        snprintf(id, sizeof id, "%d", i);
        snprintf(qty, sizeof qty, "%d", i % 97);
        if (!PQsendQueryPrepared(raw, "", 3, values, nullptr, nullptr, 0))
            fail("send");
        if (i % kBatch != 0 && i != rows)
            continue;
        if (!PQpipelineSync(raw))
            fail("sync");
        // Each INSERT's result, then the NULL that ends it, up to the sync.
        for (;;) {
            PGresult* answer = PQgetResult(raw);
            if (!answer)
                continue;
            const ExecStatusType status = PQresultStatus(answer);
            PQclear(answer);
            if (status == PGRES_PIPELINE_SYNC)
                break;
            if (status != PGRES_COMMAND_OK)
                fail("INSERT");
        }
    }
    if (!PQexitPipelineMode(raw))
        fail("exit");
    r = PQexec(raw, "COMMIT");
    if (PQresultStatus(r) != PGRES_COMMAND_OK)
        fail("COMMIT");
    PQclear(r);
}

void appendPostgres(int rows, int reps, PrivatePgServer& pg)
{
    auto db = std::make_unique<TDatabase>();
    db->SetDatabaseName(QStringLiteral("APPENDPG"));
    db->SetDriverName(QStringLiteral("POSTGRESQL"));
    db->SetLoginPrompt(false);
    db->Params()->Add(QStringLiteral("SERVER NAME=127.0.0.1"));
    db->Params()->Add(QStringLiteral("PORT=%1").arg(pg.port()));
    db->Params()->Add(QStringLiteral("DATABASE NAME=") + PrivatePgServer::database());
    db->Params()->Add(QStringLiteral("USER NAME=") + PrivatePgServer::user());
    db->Params()->Add(QStringLiteral("PASSWORD=") + pg.password());
    db->Open();
    const QByteArray conninfo = QStringLiteral("host=127.0.0.1 port=%1 dbname=%2 user=%3 password=%4")
                                    .arg(pg.port())
                                    .arg(PrivatePgServer::database(), PrivatePgServer::user(), pg.password())
                                    .toUtf8();
    PGconn* raw = PQconnectdb(conninfo.constData());
    if (PQstatus(raw) != CONNECTION_OK) {
        fprintf(stderr, "libpq: %s\n", PQerrorMessage(raw));
        exit(1);
    }
    auto rawRun = [&](const char* sql) {
        PGresult* r = PQexec(raw, sql);
        if (PQresultStatus(r) != PGRES_COMMAND_OK) {
            fprintf(stderr, "libpq %s: %s\n", sql, PQerrorMessage(raw));
            exit(1);
        }
        PQclear(r);
    };
    auto fresh = [&] {
        rawRun("DROP TABLE IF EXISTS bulk");
        rawRun("CREATE TABLE bulk (id INTEGER PRIMARY KEY, name VARCHAR(40), qty INTEGER)");
    };
    // What a run left in the table, as a digest over its rows in id order.
    auto written = [&] { return benchsqlite::PgTableDigest(raw, "bulk", "id, name, qty", "id"); };
    printf("  fair peer: libpq's COPY FROM STDIN of the same rows in one transaction on the same server and table\n");
    benchsqlite::Digest ourResult, peerResult;
    auto runOurs = [&] {
        fresh();
        const double s = seconds([&] { appendThroughDataSet(*db, QStringLiteral("APPENDPG"), rows); });
        ourResult = written();
        return s;
    };
    auto runRaw = [&] {
        fresh();
        const double s = seconds([&] {
            const QString error = benchpg::CopyIn(raw, "COPY bulk (id, name, qty) FROM STDIN", [&](benchpg::CopyRows& out) {
                for (int i = 1; i <= rows; ++i) {
                    out.number(qint64(i));
                    out.text("bulk row", 8);
                    out.number(qint64(i % 97));
                    if (!out.endRow())
                        return false;
                }
                return true;
            });
            if (!error.isEmpty()) {
                fprintf(stderr, "libpq COPY: %s\n", qPrintable(error));
                exit(1);
            }
        });
        peerResult = written();
        return s;
    };
    const benchratio::Pairs pairs = benchratio::RunPairs(reps, runOurs, runRaw, [&](int) {
        benchsqlite::RequireSameResult("append (PostgreSQL)", ourResult, peerResult);
        if (peerResult.rows != rows) {
            fprintf(stderr, "append (PostgreSQL): %lld rows written, not %d\n", peerResult.rows, rows);
            exit(1);
        }
    });
    // For reference, the fastest a writer of one INSERT a row gets on this
    // server: libpq's pipeline mode, the prepared INSERTs sent without
    // waiting, their answers read a thousand at a time, against COPY again.
    benchsqlite::Digest pipelinedResult;
    auto runPipelined = [&] {
        fresh();
        const double s = seconds([&] { pipelinedInserts(raw, rows); });
        pipelinedResult = written();
        return s;
    };
    const benchratio::Pairs pipelined = benchratio::RunPairs(reps, runPipelined, runRaw, [&](int) {
        benchsqlite::RequireSameResult("append (PostgreSQL, pipelined INSERTs)", pipelinedResult, peerResult);
    });
    PQfinish(raw);
    const QString what = QStringLiteral("append %1 rows in one transaction (PostgreSQL)").arg(rows);
    benchratio::PrintPairs(what.toUtf8().constData(), pairs, 1.5);
    benchratio::PrintPairs("pipelined INSERTs, libpq / COPY", pipelined, 0);
}

// --- FindKey ---------------------------------------------------------------

void findKeys(qint64 rows, int lookups, int reps)
{
    const QString file = itemsFile(rows);
    auto db = OpenSqliteDatabase(QStringLiteral("FINDDB"), file);
    sqlite3* raw = benchsqlite::OpenLikeOurDriver(file);
    printf("  fair peer: a raw prepared indexed SELECT by key through the SQLite C API, %s\n",
           benchsqlite::SqliteOpenFlagsText());
    std::mt19937 random(7);
    benchratio::Pairs pairs;
    for (int rep = 0; rep < reps; ++rep) {
        std::vector<qint64> keys;
        for (int i = 0; i < lookups; ++i)
            keys.push_back(1 + qint64(random() % quint64(rows)));
        TTable t;
        t.SetDatabaseName(QStringLiteral("FINDDB"));
        t.SetTableName(QStringLiteral("items"));
        t.Open();
        TField* id = t.FieldByName(QStringLiteral("id"));
        TField* name = t.FieldByName(QStringLiteral("name"));
        TField* qty = t.FieldByName(QStringLiteral("qty"));
        qint64 sumOurs = 0, sumRaw = 0;
        auto runOurs = [&] {
            return seconds([&] {
                for (qint64 k : keys) {
                    if (!t.FindKey({Variant(k)})) {
                        fprintf(stderr, "FindKey(%lld) found nothing\n", k);
                        exit(1);
                    }
                    sumOurs += id->AsInteger() + qty->AsInteger() + name->AsString().size();
                }
            });
        };
        auto runRaw = [&] {
            return seconds([&] {
                sqlite3_stmt* sel = nullptr;
                check(sqlite3_prepare_v2(raw, "SELECT id, name, qty FROM items WHERE id = ?", -1, &sel, nullptr), raw,
                      "prepare");
                for (qint64 k : keys) {
                    sqlite3_bind_int64(sel, 1, k);
                    if (sqlite3_step(sel) == SQLITE_ROW)
                        sumRaw += sqlite3_column_int64(sel, 0) + sqlite3_column_int64(sel, 2)
                                  + QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(sel, 1))).size();
                    sqlite3_reset(sel);
                }
                sqlite3_finalize(sel);
            });
        };
        // One pair a set of keys; the order turns with `rep`.
        double a = 0, b = 0;
        alternate(rep, [&] { a = runOurs(); }, [&] { b = runRaw(); });
        pairs.add(a, b);
        if (sumOurs != sumRaw || sumRaw == 0) {
            fprintf(stderr, "FindKey read other rows than the raw SELECTs\n");
            exit(1);
        }
    }
    sqlite3_close(raw);
    const QString what = QStringLiteral("%1 FindKey on %2 indexed rows (SQLite)").arg(lookups).arg(rows);
    benchratio::PrintPairs(what.toUtf8().constData(), pairs, 2.0);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    registerDbEngineClasses();
    const QStringList args = app.arguments();
    // The big sizes (1,000,000-row finds and edits, the 10,000,000-row edit,
    // 1,000,000 PostgreSQL appends) take minutes: --full asks for them. The
    // SQLite append runs at its goal's 1,000,000 rows unless --quick.
    const bool quick = !args.contains(QStringLiteral("--full"));
    const bool quickAppend = args.contains(QStringLiteral("--quick"));
    const bool pgToo = !args.contains(QStringLiteral("--no-pg"));
    // --only=find|edit|append runs one case.
    QString only;
    for (const QString& a : args)
        if (a.startsWith(QStringLiteral("--only=")))
            only = a.mid(7);
    auto runs = [&](const char* name) { return only.isEmpty() || only == QLatin1String(name); };
    QTemporaryDir dir;
    printf("Dataset write path and keyed positioning (medians of paired ratios, the sides alternating)\n");
    fflush(stdout);
    if (runs("find"))
        findKeys(quick ? 100000 : 1000000, 10000, benchratio::PairCount(5));
    // --edit_rows=N: the edit case on N rows alone (a profiling run).
    qint64 editRows = 0;
    for (const QString& a : args)
        if (a.startsWith(QStringLiteral("--edit_rows=")))
            editRows = a.mid(12).toLongLong();
    if (runs("edit")) {
        // Both sides end in a commit's disk flush, whose time varies from
        // one to the next: enough runs for a steady median.
        if (editRows > 0) {
            editInTheMiddle(editRows, 9);
        } else {
            editInTheMiddle(quick ? 100000 : 1000000, 9);
            if (!quick)
                editInTheMiddle(10000000, 9);
        }
    }
    const int appendRows = quick ? 100000 : 1000000;
    if (runs("append"))
        appendSqlite(quickAppend ? 100000 : 1000000, benchratio::PairCount(5), dir.path());
    if (pgToo && runs("append")) {
        PrivatePgServer pg{{QStringLiteral("b3nch-Pa55"), QStringLiteral("quarvel-pgwrite"),
                            QStringLiteral("-c shared_buffers=128MB -c synchronous_commit=off")}};
        if (!pg.start()) {
            fprintf(stderr, "PostgreSQL server: %s\n", qPrintable(pg.failure()));
            return 1;
        }
        appendPostgres(appendRows, benchratio::PairCount(3), pg);
    }
    return 0;
}
