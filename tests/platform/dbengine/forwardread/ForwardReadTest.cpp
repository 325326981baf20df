// A forward read loads the current record while it fetches the row (the
// row is not read back from the stored rows): the record must be the one
// the stored row gives when read again, value kind included, for every
// field type and every kind of value SQLite may hold in the column.

#include "platform/dbengine/DbTestSupport.h"
#include "platform/dbengine/RecordCompare.h"
#include "MixedValues.h"

#include <vector>

using ForwardRead = SqliteFixture;

TEST_F(ForwardRead, TheRecordLoadedWhileFetchingIsTheStoredRowReadBack)
{
    MakeMixedValuesTable(*db, QStringLiteral("T"));
    // The last column is an expression: it has no declared type, so the
    // first row is read before the rows are asked for.
    const QString sql = QStringLiteral("SELECT T.*, ID * 2 AS E FROM T ORDER BY ID");

    auto forward = query(sql);
    std::vector<std::vector<Variant>> fetched;
    for (; !forward->Eof(); forward->Next())
        fetched.push_back(currentRecord(*forward));
    ASSERT_EQ(fetched.size(), 6u);

    // Back over the rows held: each record read again from the stored row.
    forward->First();
    for (int row = 0; !forward->Eof(); forward->Next(), ++row) {
        ASSERT_LT(size_t(row), fetched.size());
        expectSameRecord(fetched[size_t(row)], currentRecord(*forward), *forward, row + 1);
    }

    // A step of more than one row loads only the row it ends on.
    auto skipping = query(sql);
    EXPECT_EQ(skipping->MoveBy(3), 3);
    expectSameRecord(currentRecord(*skipping), fetched[3], *skipping, 4);
    EXPECT_EQ(skipping->RecNo(), 4);
    skipping->Prior();
    expectSameRecord(currentRecord(*skipping), fetched[2], *skipping, 3);
}

TEST_F(ForwardRead, ARowThatFailsToBeReadLeavesTheCurrentRecord)
{
    exec(QStringLiteral("CREATE TABLE T (N INTEGER PRIMARY KEY, S VARCHAR(10))"));
    exec(QStringLiteral("INSERT INTO T VALUES (1, 'one'), (2, 'two'), (3, 'three')"));
    // abs() of the smallest integer fails in SQLite: the third row cannot
    // be read (the rows come in key order, unsorted, so only when reached).
    auto q = query(QStringLiteral(
        "SELECT N, S, CASE WHEN N = 3 THEN abs(-9223372036854775807 - 1) ELSE N END AS C FROM T ORDER BY N"));
    q->Next();
    ASSERT_EQ(q->RecNo(), 2);
    EXPECT_THROW(q->Next(), EDatabaseError);
    EXPECT_EQ(q->RecNo(), 2);
    EXPECT_EQ(q->FieldByName(QStringLiteral("N"))->Value().toInt(), 2);
    EXPECT_EQ(q->FieldByName(QStringLiteral("S"))->AsString(), QStringLiteral("two"));
    q->Prior();
    EXPECT_EQ(q->FieldByName(QStringLiteral("S"))->AsString(), QStringLiteral("one"));
}
