// Cancelling a statement that runs long: the wait hook runs while it does,
// nothing else may use the connection meanwhile, a Cancel from the hook or
// from another thread stops it with an error, and the connection and the
// reads open beside it go on afterwards.

#include "DbTestSupport.h"
#include "PgServer.h"

#include "platform/dbengine/Database.h"
#include "platform/dbengine/Query.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

// Counts to a number far beyond what runs in a test's time.
const QString SlowSqlite = QStringLiteral(
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 10000000000) SELECT count(*) FROM c");
// Sleeps: a count over a long series would fill the disk with its spill.
const QString SlowPg = QStringLiteral("SELECT 1 AS one FROM pg_sleep(60)");

std::unique_ptr<TQuery> makeQuery(const QString& database, const QString& sql)
{
    auto q = std::make_unique<TQuery>();
    q->SetDatabaseName(database);
    q->SQL()->SetText(sql);
    return q;
}

// How a slow statement is started: a dataset opened over it, or run alone.
struct Start {
    const char* name;
    std::function<void(TDatabase&, const QString& database, const QString& sql)> run;
};
const Start Starts[] = {
    {"dataset open", [](TDatabase&, const QString& database, const QString& sql) { makeQuery(database, sql)->Open(); }},
    {"execute", [](TDatabase& db, const QString&, const QString& sql) { db.Execute(sql); }},
};

// Runs the slow statement with a hook that tries the connection, then
// cancels after a few calls; checks what the hook saw and the error.
void expectCancelledFromTheHook(TDatabase& db, const QString& database, const QString& sql, const Start& start,
                                const QString& messagePart)
{
    DbConnection& conn = db.connection();
    int calls = 0;
    bool refusedMeanwhile = false;
    conn.setWaitHook([&] {
        if (++calls == 1) {
            try {
                db.Execute(QStringLiteral("SELECT 1"));
            } catch (const EDatabaseError&) {
                refusedMeanwhile = true;
            }
        }
        if (calls == 3)
            conn.interrupt();
    });
    try {
        start.run(db, database, sql);
        ADD_FAILURE() << start.name << ": the statement ended without being cancelled";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.message().contains(messagePart, Qt::CaseInsensitive)) << start.name << ": " << e.message().toStdString();
    }
    conn.setWaitHook({});
    EXPECT_GE(calls, 3) << start.name;
    EXPECT_TRUE(refusedMeanwhile) << start.name << ": the connection took another statement while one ran";
}

} // namespace

using SqliteCancel = SqliteFixture;

TEST_F(SqliteCancel, ACancelFromTheWaitHookStopsTheStatementAndTheReadsBesideItGoOn)
{
    exec(QStringLiteral("CREATE TABLE T (N INTEGER PRIMARY KEY)"));
    exec(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 3) INSERT INTO T SELECT x FROM c"));
    for (const Start& start : Starts) {
        // A read part-way, its statement still running in SQLite's eyes.
        auto beside = makeQuery(QStringLiteral("TESTDB"), QStringLiteral("SELECT N FROM T ORDER BY N"));
        beside->SetForwardOnly(true);
        beside->Open();
        expectCancelledFromTheHook(*db, QStringLiteral("TESTDB"), SlowSqlite, start, DbConnection::cancelledMessage());
        // The Cancel was for the slow statement only.
        beside->Next();
        EXPECT_EQ(beside->Fields(0)->AsInteger(), 2) << start.name;
        EXPECT_EQ(query(QStringLiteral("SELECT count(*) FROM T"))->Fields(0)->AsInteger(), 3) << start.name;
    }
}

TEST_F(SqliteCancel, ACancelFromAnotherThreadStopsTheStatementWithoutAHook)
{
    DbConnection& conn = db->connection();
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        conn.interrupt();
    });
    EXPECT_THROW(db->Execute(SlowSqlite), EDatabaseError);
    canceller.join();
    // A Cancel asked for when nothing runs does not stop the next statement.
    conn.interrupt();
    EXPECT_EQ(query(QStringLiteral("SELECT 41 + 1"))->Fields(0)->AsInteger(), 42);
}

class PgCancel : public ::testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_PG_SERVER();
        db = std::make_unique<TDatabase>();
        PgServer::configure(*db, QStringLiteral("PGCANCEL"), PgServer::password());
        db->Open();
    }
    qint64 scalar(const QString& sql)
    {
        auto q = makeQuery(QStringLiteral("PGCANCEL"), sql);
        q->Open();
        return q->Fields(0)->AsInteger();
    }
    std::unique_ptr<TDatabase> db;
};

TEST_F(PgCancel, ACancelRequestStopsTheServerAndTheConnectionGoesOn)
{
    for (const Start& start : Starts) {
        // The server's own message for a statement cancelled at our request.
        expectCancelledFromTheHook(*db, QStringLiteral("PGCANCEL"), SlowPg, start, QStringLiteral("cancel"));
        EXPECT_EQ(scalar(QStringLiteral("SELECT 41 + 1")), 42) << start.name;
    }
    // Inside the user's transaction the statement fails as any other: the
    // transaction can be rolled back and the connection used again.
    db->StartTransaction();
    expectCancelledFromTheHook(*db, QStringLiteral("PGCANCEL"), SlowPg, Starts[0], QStringLiteral("cancel"));
    db->Rollback();
    EXPECT_EQ(scalar(QStringLiteral("SELECT 6 * 7")), 42);
}

TEST_F(PgCancel, ACancelFromAnotherThreadStopsTheServerWithoutAHook)
{
    DbConnection& conn = db->connection();
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        conn.interrupt();
    });
    EXPECT_THROW(db->Execute(SlowPg), EDatabaseError);
    canceller.join();
    EXPECT_EQ(scalar(QStringLiteral("SELECT 41 + 1")), 42);
}
