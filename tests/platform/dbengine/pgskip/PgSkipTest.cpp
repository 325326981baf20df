// Reads that pass over rows (a cursor's skip, a dataset's step of many
// rows, a jump to a row by number or to the end, a read again after a
// write) while a piece asked for ahead fails on the same connection. The
// failure ends the driver's own transaction: the other reads go on with the
// right rows in order, never with an error about a cursor the driver
// closed; the failing read reports its own error, and the connection is
// usable after it. Inside the user's transaction the failure aborts it.

#include "PgServer.h"

#include "platform/dbengine/Database.h"
#include "platform/dbengine/PgDriver.h"
#include "platform/dbengine/Query.h"
#include "platform/dbengine/RowStore.h"

#include <gtest/gtest.h>

namespace {

// The series 1..rows where row `failsAt` divides by zero.
QString failingSql(int failsAt, int rows = 10000)
{
    return QStringLiteral("SELECT g, 1 / (%1 - g) AS c FROM generate_series(1, %2) g").arg(failsAt).arg(rows);
}
const QString SeriesSql = QStringLiteral("SELECT g FROM generate_series(1, 20000) g");

int lastValue(const RowStore& store) { return store.value(store.rowCount() - 1, 0, ftInteger).toInt(); }

class PgSkip : public ::testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_PG_SERVER();
        db = std::make_unique<TDatabase>();
        PgServer::configure(*db, QStringLiteral("PGSKIP"), PgServer::password());
        db->Open();
        db->Execute(QStringLiteral("DROP TABLE IF EXISTS s"));
        db->Execute(QStringLiteral("CREATE TABLE s (n integer PRIMARY KEY, v integer)"));
        db->Execute(QStringLiteral("INSERT INTO s SELECT g, 0 FROM generate_series(1, 20000) g"));
    }
    DbConnection& conn() { return db->connection(); }
    std::unique_ptr<TQuery> query(const QString& sql, bool live = false)
    {
        auto q = std::make_unique<TQuery>();
        q->SetDatabaseName(QStringLiteral("PGSKIP"));
        q->SetRequestLive(live);
        q->SQL()->SetText(sql);
        q->Open();
        return q;
    }
    qint64 scalar(const QString& sql) { return query(sql)->Fields(0)->AsInteger(); }
    // A read whose second piece (rows 2 to 101), asked for as soon as the
    // first row arrived, fails at row 50.
    std::unique_ptr<DbCursor> failingRead()
    {
        auto cursor = conn().openCursor(failingSql(50), {}, true);
        RowStore store;
        EXPECT_TRUE(cursor->fetch(store));
        return cursor;
    }
    static void expectDivisionByZero(const std::function<void()>& read)
    {
        try {
            read();
            ADD_FAILURE() << "no error";
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("division by zero"))) << e.message().toStdString();
        }
    }
    static void expectFailsWithItsOwnError(DbCursor& cursor)
    {
        RowStore store;
        expectDivisionByZero([&] {
            while (cursor.fetch(store)) {
            }
        });
    }
    // Reads the series on from `expected`, checking every row, as a dataset
    // does: a read that let go is opened again and passes over the rows it
    // had. The last value read.
    int readSeriesOn(std::unique_ptr<DbCursor>& read, RowStore& store, int expected)
    {
        for (;;) {
            while (read->fetch(store))
                EXPECT_EQ(lastValue(store), ++expected);
            if (!read->released())
                return expected;
            read = conn().openCursor(SeriesSql, {}, true);
            if (!read->skip(expected))
                return expected;
        }
    }
    // The connection reads and writes as before.
    void expectUsable()
    {
        EXPECT_EQ(scalar(QStringLiteral("SELECT 8")), 8);
        db->Execute(QStringLiteral("UPDATE s SET v = v WHERE n = 1"));
    }
    std::unique_ptr<TDatabase> db;
};

TEST_F(PgSkip, ACursorPassesOverRowsAfterAnotherReadsPieceFailed)
{
    // How far the read is when the other read's piece fails, and how far it
    // then passes: within the piece in hand, into the one asked for ahead,
    // beyond the pieces received, to the last row and past it.
    struct Case {
        const char* name;
        int readFirst;
        qint64 skip;
        bool rowsRemain;
    } cases[] = {
        {"within the piece in hand", 10, 50, true},
        {"into the piece asked for ahead", 10, 300, true},
        {"beyond the pieces received", 10, 5000, true},
        {"from the end of a piece", 101, 5000, true},
        {"to the last row", 10, 19989, true},
        {"past the last row", 10, 30000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto read = conn().openCursor(SeriesSql, {}, true);
        RowStore store;
        for (int i = 0; i < c.readFirst; ++i)
            ASSERT_TRUE(read->fetch(store));
        auto failing = failingRead();
        bool skipped = false;
        ASSERT_NO_THROW(skipped = read->skip(c.skip));
        EXPECT_EQ(skipped, c.rowsRemain);
        // The rows after it follow in order, to the end.
        if (c.rowsRemain) {
            EXPECT_EQ(readSeriesOn(read, store, int(c.readFirst + c.skip)), 20000);
        }
        EXPECT_FALSE(read->fetch(store));
        EXPECT_FALSE(read->released());
        expectFailsWithItsOwnError(*failing);
        expectUsable();
    }
}

TEST_F(PgSkip, ACursorThatLetGoForAWritePassesOverRowsFromWhereItStood)
{
    auto read = conn().openCursor(SeriesSql, {}, true);
    RowStore store;
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(read->fetch(store));
    db->Execute(QStringLiteral("UPDATE s SET v = 1 WHERE n = 2"));
    // The rows of the piece in hand, then the statement read again.
    ASSERT_TRUE(read->skip(50));
    ASSERT_TRUE(read->fetch(store));
    EXPECT_EQ(lastValue(store), 61);
    ASSERT_TRUE(read->skip(5000));
    ASSERT_TRUE(read->fetch(store));
    EXPECT_EQ(lastValue(store), 5062);
    ASSERT_TRUE(read->fetch(store));
    EXPECT_EQ(lastValue(store), 5063);
}

TEST_F(PgSkip, PassingOverAFailingRowReportsItsErrorAndLeavesOtherReadsUsable)
{
    // The failing row in the piece asked for ahead, or further on among the
    // rows passed over on the server.
    for (int failsAt : {50, 3000}) {
        SCOPED_TRACE(failsAt);
        auto other = conn().openCursor(SeriesSql, {}, true);
        RowStore otherRows;
        for (int i = 0; i < 10; ++i)
            ASSERT_TRUE(other->fetch(otherRows));
        auto failing = conn().openCursor(failingSql(failsAt), {}, true);
        RowStore store;
        ASSERT_TRUE(failing->fetch(store));
        expectDivisionByZero([&] { failing->skip(5000); });
        EXPECT_FALSE(failing->fetch(store));
        expectUsable();
        // The read beside let go; it is read again from where it stood.
        EXPECT_EQ(readSeriesOn(other, otherRows, 10), 20000);
    }
}

TEST_F(PgSkip, InsideTheUsersTransactionAFailedPieceAbortsIt)
{
    db->StartTransaction();
    db->Execute(QStringLiteral("UPDATE s SET v = 5 WHERE n = 1"));
    auto read = conn().openCursor(SeriesSql, {}, true);
    RowStore store;
    ASSERT_TRUE(read->fetch(store));
    auto failing = failingRead();
    // The server aborted the transaction: nothing reads on in it.
    EXPECT_THROW(read->skip(5000), EDatabaseError);
    expectFailsWithItsOwnError(*failing);
    read.reset();
    failing.reset();
    db->Rollback();
    EXPECT_EQ(scalar(QStringLiteral("SELECT sum(v) FROM s")), 0);
    expectUsable();
}

TEST_F(PgSkip, ADatasetMovesOnAfterAnotherDatasetsPieceFailed)
{
    // A step of many rows, a row by number, the last row; and the same on a
    // dataset that changed a row (read again by key after the write).
    struct Case {
        const char* name;
        bool edited;
        std::function<void(TQuery&)> move;
        int row;
    } cases[] = {
        {"step of many rows", false, [](TQuery& q) { q.MoveBy(5000); }, 5010},
        {"row by number", false, [](TQuery& q) { q.SetRecNo(15000); }, 15000},
        {"last row", false, [](TQuery& q) { q.Last(); }, 20000},
        {"step of many rows after an edit", true, [](TQuery& q) { q.MoveBy(5000); }, 5010},
        {"row by number after an edit", true, [](TQuery& q) { q.SetRecNo(15000); }, 15000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto a = query(QStringLiteral("SELECT n, v FROM s ORDER BY n"), c.edited);
        for (int i = 0; i < 9; ++i)
            a->Next();
        if (c.edited) {
            a->Edit();
            a->FieldByName(QStringLiteral("v"))->SetAsInteger(7);
            a->Post();
        }
        auto b = query(failingSql(50));
        ASSERT_NO_THROW(c.move(*a));
        EXPECT_EQ(a->FieldByName(QStringLiteral("n"))->AsInteger(), c.row);
        EXPECT_EQ(a->RecNo(), c.row);
        // Back and forth around it, then on to the end in order.
        a->MoveBy(-3);
        EXPECT_EQ(a->FieldByName(QStringLiteral("n"))->AsInteger(), c.row - 3);
        int expected = c.row - 3;
        for (a->Next(); !a->Eof(); a->Next())
            ASSERT_EQ(a->FieldByName(QStringLiteral("n"))->AsInteger(), ++expected);
        EXPECT_EQ(expected, 20000);
        expectDivisionByZero([&] {
            while (!b->Eof())
                b->Next();
        });
        if (c.edited) {
            a->SetRecNo(10);
            EXPECT_EQ(a->FieldByName(QStringLiteral("v"))->AsInteger(), 7);
            db->Execute(QStringLiteral("UPDATE s SET v = 0"));
        }
    }
}

} // namespace
