// Reading PostgreSQL results through cursors: the size of the pieces rows
// arrive in, every row delivered once and in order whatever their width,
// nulls apart from empty values, an error in a piece asked for ahead, and
// other statements and transactions while a read is part-way. A forward
// read loads the current record while it fetches the row: that record must
// be the one the stored row gives when read again.

#include "PgSchemaTest.h"
#include "RecordCompare.h"

#include "platform/classlib/DateTime.h"
#include "platform/dbengine/Database.h"
#include "platform/dbengine/PgDriver.h"
#include "platform/dbengine/Query.h"
#include "platform/dbengine/RowStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

TEST(PgPieceRows, GrowFourfoldFromAHundredUpToAboutOneMebibyte)
{
    struct Case {
        int lastRows;
        qint64 bytesPerRow;
        int expected;
    } cases[] = {
        {100, 0, 400},          // size not known yet: growth alone
        {100, 150, 400},
        {1600, 150, 6400},
        {6400, 150, 6990},      // 1 MiB / 150 bytes
        {6990, 150, 6990},      // stays there
        {6400, 40, 20000},      // narrow rows: the row limit
        {100, 4096, 256},       // wide rows: the byte limit
        {100, 8 << 20, 1},      // a row bigger than a piece: one at a time
        {1, 8 << 20, 1},
        {1, 0, 100},            // after the first row: at least 100 rows,
        {1, 150, 100},
        {1, 100000, 10},        // as many as fit when it was wide
    };
    for (const Case& c : cases)
        EXPECT_EQ(PgNextPieceRows(c.lastRows, c.bytesPerRow), c.expected) << c.lastRows << " rows of " << c.bytesPerRow;
}

class PgRead : public PgSchemaTest {
protected:
    PgRead()
        : PgSchemaTest(QStringLiteral("PGREAD"))
    {
    }
    // A table of every type the driver reads in binary form: extremes, and
    // nulls and empty values apart.
    void makeTypesTable()
    {
        db->Execute(QStringLiteral(
            "CREATE TABLE t (id integer PRIMARY KEY, si smallint, i integer, l bigint, b boolean, r real, f double precision, "
            "n numeric(10,2), nf numeric, d date, tm time, ts timestamp, tz timestamptz, s varchar(10), c char(3), x text, "
            "bl bytea, o oid, nm name, j json)"));
        db->Execute(QStringLiteral(
            "INSERT INTO t VALUES "
            "(1, 7, 8, 9, true, 2.5, 3.25, 12.34, 0.5, '2024-03-25', '12:30:00', '2024-03-25 12:30:00', '2024-03-25 12:30:00+00', "
            "'abc', 'ab', 'memo', '\\x00ff', 42, 'nm', '{\"a\": 1}'), "
            "(2, -32768, -2147483648, -9223372036854775808, false, -1e30, -1e300, -99999999.99, -123456.789, '0001-01-01', "
            "'23:59:59.5', '1899-12-30 06:00:00', '1969-12-31 23:59:59+00', 'M\u00fcller', '\u2713', '', '\\x', 4294967295, '', 'null'), "
            "(3, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL), "
            "(4, 32767, 2147483647, 5000000000, true, 0, 0, 0, 0, '9999-12-31', '00:00:00', '9999-12-31 23:59:59', "
            "'2000-01-01 00:00:00+00', '', '', 'x', '\\x41', 0, 'n', '[]')"));
    }
};

TEST_F(PgRead, EveryRowArrivesOnceInOrderWhateverItsWidth)
{
    // From 4-byte rows to rows bigger than a whole piece.
    for (int width : {4, 3000, 1500000}) {
        const int rows = width > 100000 ? 12 : 30000;
        auto cursor = conn().openCursor(QStringLiteral("SELECT g, repeat('x', %1) || g FROM generate_series(1, %2) g").arg(width).arg(rows),
                                        {}, true);
        RowStore store;
        qint64 n = 0;
        while (cursor->fetch(store)) {
            ++n;
            ASSERT_EQ(store.value(store.rowCount() - 1, 0, ftInteger).toInt(), n) << "width " << width;
            const QString text = store.value(store.rowCount() - 1, 1, ftMemo).toString();
            ASSERT_EQ(text.size(), width + QString::number(n).size());
            store.resetAt(n);
        }
        EXPECT_EQ(n, rows) << "width " << width;
    }
}

TEST_F(PgRead, NullsAndEmptyValuesStayApart)
{
    // Binary rows, and text rows (a uuid column makes the driver read text).
    for (const char* extra : {"1", "'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11'::uuid"}) {
        auto cursor = conn().openCursor(
            QStringLiteral("SELECT NULL::text, ''::text, NULL::bytea, ''::bytea, NULL::integer, %1").arg(QLatin1String(extra)), {}, true);
        RowStore store;
        ASSERT_TRUE(cursor->fetch(store));
        const TFieldType types[] = {ftMemo, ftMemo, ftBlob, ftBlob, ftInteger};
        const bool nulls[] = {true, false, true, false, true};
        for (int c = 0; c < 5; ++c) {
            const Variant v = store.value(0, c, types[c]);
            EXPECT_EQ(v.isNull(), nulls[c]) << extra << " column " << c;
            if (!nulls[c])
                EXPECT_TRUE(v.toString().isEmpty()) << extra << " column " << c;
        }
    }
}

TEST_F(PgRead, AnErrorPartWayIsReportedAndOtherReadsGoOn)
{
    // Row 50 divides by zero, in the second piece (rows 2 to 101): the rows
    // of the first come, then the error.
    const QString failing = QStringLiteral("SELECT g, 1 / (50 - g) FROM generate_series(1, 10000) g");
    // The failed piece is met by the read itself, or first by another
    // statement run while it was being made.
    for (bool metByAnother : {false, true}) {
        SCOPED_TRACE(metByAnother ? "met by another statement" : "met by the read");
        auto other = query(QStringLiteral("SELECT g FROM generate_series(1, 5000) g"));
        for (int i = 0; i < 9; ++i)
            other->Next();
        auto cursor = conn().openCursor(failing, {}, true);
        RowStore store;
        ASSERT_TRUE(cursor->fetch(store));
        if (metByAnother)
            EXPECT_EQ(scalar(QStringLiteral("SELECT 7")), 7);
        qint64 n = 1;
        try {
            while (cursor->fetch(store))
                ++n;
            ADD_FAILURE() << "no error";
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("division by zero"))) << e.message().toStdString();
        }
        EXPECT_LT(n, 50);
        EXPECT_EQ(store.rowCount(), n);
        EXPECT_FALSE(cursor->fetch(store));
        // Reads right after the error, and the read that was open beside.
        EXPECT_EQ(scalar(QStringLiteral("SELECT 8")), 8);
        for (int expected = 10; expected <= 5000; ++expected, other->Next())
            ASSERT_EQ(other->FieldByName(QStringLiteral("g"))->AsInteger(), expected);
        EXPECT_TRUE(other->Eof());
    }
    db->Execute(QStringLiteral("CREATE TABLE after_error (v integer)"));
    db->Execute(QStringLiteral("INSERT INTO after_error VALUES (1)"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM after_error")), 1);
}

TEST_F(PgRead, ATransactionAroundAReadPartWay)
{
    db->Execute(QStringLiteral("CREATE TABLE r (n integer PRIMARY KEY, v integer)"));
    db->Execute(QStringLiteral("INSERT INTO r SELECT g, 0 FROM generate_series(1, 50000) g"));
    db->StartTransaction();
    auto q = query(QStringLiteral("SELECT n, v FROM r ORDER BY n"));
    for (int i = 0; i < 999; ++i)
        q->Next();
    // A write in the transaction while the read is open: the read goes on
    // where it was and sees the transaction's own change.
    db->Execute(QStringLiteral("UPDATE r SET v = 1 WHERE n > 49990"));
    EXPECT_EQ(q->FieldByName(QStringLiteral("n"))->AsInteger(), 1000);
    qint64 rows = 1000, changed = 0;
    for (q->Next(); !q->Eof(); q->Next()) {
        ASSERT_EQ(q->FieldByName(QStringLiteral("n"))->AsInteger(), ++rows);
        changed += q->FieldByName(QStringLiteral("v"))->AsInteger();
    }
    EXPECT_EQ(rows, 50000);
    EXPECT_EQ(changed, 10);
    db->Rollback();
    EXPECT_EQ(scalar(QStringLiteral("SELECT sum(v) FROM r")), 0);
}

TEST_F(PgRead, AQueryThatFailsOnItsFirstRowLeavesTheUsersTransaction)
{
    db->Execute(QStringLiteral("CREATE TABLE w (v integer)"));
    db->StartTransaction();
    db->Execute(QStringLiteral("INSERT INTO w VALUES (1)"));
    EXPECT_THROW(query(QStringLiteral("SELECT 1 / (g - 1) FROM generate_series(1, 5) g")), EDatabaseError);
    db->Execute(QStringLiteral("INSERT INTO w VALUES (2)"));
    db->Commit();
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM w")), 2);
}

TEST_F(PgRead, TheRecordLoadedWhileFetchingIsTheStoredRowReadBack)
{
    makeTypesTable();
    // Enough rows that pieces arrive while the dataset reads; an expression
    // column, and a uuid column that makes the whole result come as text.
    const QString binary = QStringLiteral("SELECT t.*, g, id * 2 AS e FROM t CROSS JOIN generate_series(1, 600) g ORDER BY g, id");
    const QString text = QStringLiteral(
        "SELECT t.*, g, id * 2 AS e, 'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11'::uuid AS u "
        "FROM t CROSS JOIN generate_series(1, 600) g ORDER BY g, id");
    for (const QString& sql : {binary, text}) {
        SCOPED_TRACE(sql.toStdString());
        auto forward = query(sql);
        std::vector<std::vector<Variant>> fetched;
        for (; !forward->Eof(); forward->Next())
            fetched.push_back(currentRecord(*forward));
        ASSERT_EQ(fetched.size(), 2400u);
        // Nulls stay apart from empty values in the record too.
        EXPECT_TRUE(fetched[2][15].isNull());
        EXPECT_FALSE(fetched[1][15].isNull());
        EXPECT_FALSE(fetched[1][16].isNull());

        // Back over the rows held: each record read again from the stored row.
        forward->First();
        for (qint64 row = 0; !forward->Eof(); forward->Next(), ++row) {
            ASSERT_LT(size_t(row), fetched.size());
            expectSameRecord(fetched[size_t(row)], currentRecord(*forward), *forward, row + 1);
            if (HasFailure())
                return;
        }

        // A forward-only read keeps no row: each value goes straight into
        // the record, which must be the record the stored row gives.
        auto once = std::make_unique<TQuery>();
        once->SetDatabaseName(QStringLiteral("PGREAD"));
        once->SetForwardOnly(true);
        once->SQL()->SetText(sql);
        once->Open();
        for (qint64 row = 0; !once->Eof(); once->Next(), ++row) {
            ASSERT_LT(size_t(row), fetched.size());
            expectSameRecord(currentRecord(*once), fetched[size_t(row)], *once, row + 1);
            if (HasFailure())
                return;
        }
        EXPECT_EQ(once->RecNo(), qint64(fetched.size()));

        // A step of more than one row loads only the row it ends on.
        auto skipping = query(sql);
        EXPECT_EQ(skipping->MoveBy(150), 150);
        EXPECT_EQ(skipping->RecNo(), 151);
        expectSameRecord(currentRecord(*skipping), fetched[150], *skipping, 151);
        skipping->Next();
        expectSameRecord(currentRecord(*skipping), fetched[151], *skipping, 152);
        skipping->Prior();
        skipping->Prior();
        expectSameRecord(currentRecord(*skipping), fetched[149], *skipping, 150);
    }
}

TEST_F(PgRead, TheFirstRowReadsAsTheRowsAfterIt)
{
    // The first row comes in text form, the rest in binary form: each row
    // of the table, twice, gives the same values both times.
    makeTypesTable();
    for (int id = 1; id <= 4; ++id) {
        SCOPED_TRACE(id);
        auto q = query(QStringLiteral("SELECT t.* FROM t CROSS JOIN generate_series(1, 2) g WHERE id = %1").arg(id));
        const std::vector<Variant> first = currentRecord(*q);
        q->Next();
        ASSERT_FALSE(q->Eof());
        expectSameRecord(first, currentRecord(*q), *q, 2);
    }
    // Numbers whose decimal digits no double holds exactly, and times of
    // day in other zones than the client's.
    for (const char* value : {"0.1", "0.3", "1.1", "0.07", "99.99", "123456.789", "-0.000123", "3.14159265358979",
                              "12345678901234.5678", "1e-7", "2.5e15"}) {
        SCOPED_TRACE(value);
        auto q = query(QStringLiteral("SELECT v::numeric(30,10), v::numeric, v::real, v::double precision "
                                      "FROM (SELECT %1::numeric AS v) x CROSS JOIN generate_series(1, 2) g").arg(QLatin1String(value)));
        const std::vector<Variant> first = currentRecord(*q);
        q->Next();
        expectSameRecord(first, currentRecord(*q), *q, 2);
    }
    for (const char* value : {"NaN", "Infinity", "-Infinity"}) {
        SCOPED_TRACE(value);
        auto q = query(QStringLiteral("SELECT '%1'::real, '%1'::double precision, '%1'::numeric "
                                      "FROM generate_series(1, 2) g").arg(QLatin1String(value)));
        std::vector<double> first;
        for (int c = 0; c < 3; ++c)
            first.push_back(q->Fields(c)->AsFloat());
        q->Next();
        for (int c = 0; c < 3; ++c) {
            const double second = q->Fields(c)->AsFloat();
            if (std::isnan(second))
                EXPECT_TRUE(std::isnan(first[size_t(c)])) << c << ": " << first[size_t(c)];
            else
                EXPECT_EQ(first[size_t(c)], second) << c;
        }
    }
    // Dates no date-time value holds come as PostgreSQL's own text, in
    // either form; a read goes on past them.
    db->Execute(QStringLiteral("SET TIME ZONE 'UTC'"));
    for (const char* value : {"infinity", "-infinity", "0044-03-15 BC", "10000-01-01", "4713-11-24 BC"}) {
        SCOPED_TRACE(value);
        const QString stamp = QLatin1String(value).contains(QLatin1String("inf"))
                                  ? QLatin1String(value)
                                  : QString(QLatin1String(value)).replace(QLatin1String(" BC"), QLatin1String(" 12:30:05.25 BC"));
        auto q = query(QStringLiteral("SELECT '%1'::date, '%2'::timestamp, '%2'::timestamptz, '%1'::date::text, "
                                      "'%2'::timestamp::text, '%2'::timestamptz::text, date '2024-02-29' "
                                      "FROM generate_series(1, 3) g").arg(QLatin1String(value), stamp));
        for (int row = 1; row <= 3; ++row, q->Next()) {
            SCOPED_TRACE(row);
            ASSERT_FALSE(q->Eof());
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(q->Fields(c)->AsString(), q->Fields(c + 3)->AsString()) << c;
            EXPECT_EQ(q->Fields(6)->AsDateTime(), EncodeDate(2024, 2, 29));
        }
        EXPECT_TRUE(q->Eof());
    }
    for (const char* zone : {"UTC", "Asia/Kolkata", "America/St_Johns", "Pacific/Chatham"}) {
        SCOPED_TRACE(zone);
        db->Execute(QStringLiteral("SET TIME ZONE '%1'").arg(QLatin1String(zone)));
        auto q = query(QStringLiteral("SELECT tz FROM t CROSS JOIN generate_series(1, 2) g WHERE id = 1"));
        const std::vector<Variant> first = currentRecord(*q);
        q->Next();
        expectSameRecord(first, currentRecord(*q), *q, 2);
    }
}

// The next piece is taken in while the rows in hand are read: a server
// that goes away meanwhile is reported once those rows are read, as a lost
// connection, without a wait and without a row twice or missing.
TEST_F(PgRead, AConnectionLostPartWayIsReportedAfterTheRowsInHand)
{
    const qint64 pid = scalar(QStringLiteral("SELECT pg_backend_pid()"));
    auto cursor = conn().openCursor(QStringLiteral("SELECT g, repeat('x', 40) FROM generate_series(1, 200000) g"), {}, true);
    const std::vector<TFieldType> types{ftInteger, ftString};
    RowStore scratch;
    std::vector<Variant> record;
    qint64 n = 0;
    for (; n < 150; ++n) {
        ASSERT_TRUE(cursor->fetchRecord(types, record, scratch));
        ASSERT_EQ(record[0].toInt64(), n + 1);
    }
    TDatabase other;
    PgServer::configure(other, QStringLiteral("PGREADOTHER"), PgServer::password());
    other.Open();
    TQuery ended;
    ended.SetDatabaseName(QStringLiteral("PGREADOTHER"));
    ended.SQL()->SetText(QStringLiteral("SELECT pg_terminate_backend(%1, 10000)").arg(pid));
    ended.Open();
    ASSERT_TRUE(ended.Fields(0)->AsBoolean());
    try {
        for (;;) {
            ASSERT_TRUE(cursor->fetchRecord(types, record, scratch)) << "the rows ended as though all were read";
            ++n;
            ASSERT_EQ(record[0].toInt64(), n);
        }
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("the connection to the server was lost"))) << e.message().toStdString();
    }
    EXPECT_LT(n, 200000);
    EXPECT_FALSE(cursor->fetchRecord(types, record, scratch));
}

TEST_F(PgRead, ARowThatFailsToBeReadLeavesTheCurrentRecord)
{
    // Row 300 divides by zero: the piece holding it fails, after the rows
    // of the pieces before it were read.
    auto q = query(QStringLiteral("SELECT g, 'row ' || g AS s, 1 / (300 - g) AS c FROM generate_series(1, 1000) g"));
    qint64 reached = 1;
    try {
        for (; !q->Eof(); ++reached)
            q->Next();
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("division by zero"))) << e.message().toStdString();
    }
    ASSERT_GE(reached, 100);
    ASSERT_LT(reached, 300);
    EXPECT_EQ(q->RecNo(), reached);
    EXPECT_EQ(q->FieldByName(QStringLiteral("g"))->AsInteger(), reached);
    EXPECT_EQ(q->FieldByName(QStringLiteral("s"))->AsString(), QStringLiteral("row %1").arg(reached));
    q->Prior();
    EXPECT_EQ(q->FieldByName(QStringLiteral("s"))->AsString(), QStringLiteral("row %1").arg(reached - 1));
}

// A stream read (COPY ... TO STDOUT) gives every row as a cursor gives it
// (and a forward-only read of either as a read that keeps its rows):
// the same columns, and each value of the same kind and value, in binary
// form and in text form (a uuid column), where COPY's escapes are undone:
// tabs, line breaks, backslashes, a text that reads "\N", bytes of every
// kind, nulls apart from empty values, dates beyond the calendar.
TEST_F(PgRead, AStreamReadGivesTheRowsACursorGives)
{
    makeTypesTable();
    db->Execute(QStringLiteral("CREATE TABLE awkward (k integer PRIMARY KEY, s text, b bytea)"));
    db->Execute(QStringLiteral("INSERT INTO awkward VALUES (1, E'a\\tb', '\\x5c09'), (2, E'l1\\r\\nl2\\\\N', '\\x00'), "
                               "(3, '\\N', '\\x'), (4, '', NULL), (5, NULL, '\\x0a5c4e0d'), (6, E'\\\\', '\\x5c'), "
                               "(7, E'Zo\u00eb \u20ac \u2713\\x01\\b\\f\\x0b', '\\xff0c')"));
    const QString rows = QStringLiteral(
        "SELECT t.*, a.*, g, CASE g % 3 WHEN 0 THEN 'infinity'::timestamp WHEN 1 THEN '0044-03-15 12:30:05.25 BC'::timestamp "
        "ELSE '2024-02-29 10:00'::timestamp END AS far %1 "
        "FROM t CROSS JOIN awkward a CROSS JOIN generate_series(1, 150) g ORDER BY g, t.id, a.k");
    struct Read {
        std::vector<DbColumn> columns;
        std::vector<std::vector<Variant>> rows;
    };
    // Each row's values as the record gets them: read back from the stored
    // row, loaded while fetching, or loaded alone (a forward-only read).
    enum class Load { ReadBack, WhileFetching, Alone };
    auto readAll = [](std::unique_ptr<DbCursor> cursor, Load load) {
        Read read;
        read.columns = cursor->columns();
        std::vector<TFieldType> types;
        for (const DbColumn& c : read.columns)
            types.push_back(c.type);
        RowStore store;
        std::vector<Variant> record;
        for (;;) {
            if (load == Load::Alone) {
                if (!cursor->fetchRecord(types, record, store))
                    break;
            } else if (load == Load::WhileFetching) {
                if (!cursor->fetchInto(store, types, record))
                    break;
            } else {
                if (!cursor->fetch(store))
                    break;
                store.decodeRow(store.rowCount() - 1, types, record);
            }
            read.rows.push_back(record);
            store.resetAt(store.rowCount());
        }
        return read;
    };
    for (const char* extra : {"", ", 'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11'::uuid AS u, interval '1 day 02:00' AS iv"}) {
        SCOPED_TRACE(extra);
        const QString sql = rows.arg(QLatin1String(extra));
        const Read want = readAll(conn().openCursor(sql, {}, true), Load::ReadBack);
        ASSERT_EQ(want.rows.size(), 4u * 7u * 150u);
        // The stream read every way, and the cursor's own forward-only read.
        const std::pair<Load, bool> reads[] = {
            {Load::ReadBack, true}, {Load::WhileFetching, true}, {Load::Alone, true}, {Load::Alone, false}};
        for (const auto& [load, stream] : reads) {
            SCOPED_TRACE(std::string(stream ? "stream, " : "cursor, ")
                         + (load == Load::Alone ? "loaded alone" : load == Load::WhileFetching ? "loaded while fetching" : "read back"));
            const Read got = readAll(stream ? conn().openStreamCursor(sql) : conn().openCursor(sql, {}, true), load);
            ASSERT_EQ(got.columns.size(), want.columns.size());
            for (size_t c = 0; c < want.columns.size(); ++c) {
                const DbColumn &a = got.columns[c], &b = want.columns[c];
                EXPECT_TRUE(a.name == b.name && a.type == b.type && a.size == b.size && a.baseTable == b.baseTable
                            && a.baseColumn == b.baseColumn && a.required == b.required && a.autoIncrement == b.autoIncrement)
                    << "column " << c << " " << b.name.toStdString();
            }
            ASSERT_EQ(got.rows.size(), want.rows.size());
            for (size_t r = 0; r < want.rows.size(); ++r)
                for (size_t c = 0; c < want.columns.size(); ++c) {
                    const Variant &a = got.rows[r][c], &b = want.rows[r][c];
                    ASSERT_TRUE(a.type() == b.type() && (b.isNull() || Variant::equals(a, b)))
                        << "row " << r << ", " << want.columns[c].name.toStdString() << ": " << a.toString().toStdString()
                        << " / " << b.toString().toStdString();
                }
        }
    }
    // The awkward texts as they were written.
    const Read awkward = readAll(conn().openStreamCursor(QStringLiteral("SELECT s, encode(b, 'hex') FROM awkward ORDER BY k")), Load::ReadBack);
    ASSERT_EQ(awkward.rows.size(), 7u);
    EXPECT_EQ(awkward.rows[0][0].toString(), QStringLiteral("a\tb"));
    EXPECT_EQ(awkward.rows[1][0].toString(), QStringLiteral("l1\r\nl2\\N"));
    EXPECT_EQ(awkward.rows[2][0].toString(), QStringLiteral("\\N"));
    EXPECT_FALSE(awkward.rows[3][0].isNull());
    EXPECT_TRUE(awkward.rows[4][0].isNull());
    EXPECT_EQ(awkward.rows[4][1].toString(), QStringLiteral("0a5c4e0d"));
    EXPECT_EQ(awkward.rows[5][0].toString(), QStringLiteral("\\"));
    EXPECT_EQ(awkward.rows[6][0].toString(), QString::fromUtf8("Zo\u00eb \u20ac \u2713\x01\b\f\v"));
}

// A stream holds its connection until its last row. Another statement, a
// write or a transaction first stops it, and the read then fails rather
// than ending as though every row had come; a stream given up part-way (a
// Break) or failing part-way leaves the connection as it was.
TEST_F(PgRead, AStreamStoppedPartWaySaysSoAndLeavesTheConnection)
{
    const QString many = QStringLiteral("SELECT g FROM generate_series(1, 1000000) g");
    db->Execute(QStringLiteral("CREATE TABLE w (v integer)"));
    const std::function<void()> others[] = {
        [&] { EXPECT_EQ(scalar(QStringLiteral("SELECT 7")), 7); },
        [&] { db->Execute(QStringLiteral("INSERT INTO w VALUES (1)")); },
        [&] { db->StartTransaction(); db->Commit(); },
    };
    for (const auto& other : others) {
        auto stream = conn().openStreamCursor(many);
        RowStore store;
        for (int i = 1; i <= 10; ++i) {
            ASSERT_TRUE(stream->fetch(store));
            ASSERT_EQ(store.value(store.rowCount() - 1, 0, ftInteger).toInt(), i);
        }
        other();
        EXPECT_THROW(stream->fetch(store), EDatabaseError);
        EXPECT_FALSE(stream->fetch(store));
    }
    {
        auto stream = conn().openStreamCursor(many);
        RowStore store;
        ASSERT_TRUE(stream->fetch(store));
    }
    db->Execute(QStringLiteral("INSERT INTO w VALUES (2)"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM w")), 2);

    // Row 5000 divides by zero: the rows before it come, then the error.
    auto failing = conn().openStreamCursor(QStringLiteral("SELECT g, 1 / (5000 - g) FROM generate_series(1, 10000) g"));
    RowStore store;
    qint64 n = 0;
    try {
        while (failing->fetch(store))
            ++n;
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("division by zero"))) << e.message().toStdString();
    }
    EXPECT_LT(n, 5000);
    EXPECT_FALSE(failing->fetch(store));
    EXPECT_EQ(scalar(QStringLiteral("SELECT 8")), 8);

    // In the user's transaction the rows come as a cursor reads them.
    db->StartTransaction();
    db->Execute(QStringLiteral("INSERT INTO w VALUES (3)"));
    auto inside = conn().openStreamCursor(QStringLiteral("SELECT v FROM w ORDER BY v"));
    qint64 seen = 0;
    while (inside->fetch(store))
        ++seen;
    EXPECT_EQ(seen, 3);
    db->Rollback();
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM w")), 2);
}

} // namespace
