// The record being inserted as one of the visible rows the grids read:
// where it stands, and what moving away from it does to the rows.

#include "DbTestSupport.h"

#include "platform/dbengine/Fields.h"

namespace {

class NewRecordRow : public SqliteFixture {
protected:
    void SetUp() override
    {
        SqliteFixture::SetUp();
        exec(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, n INTEGER)"));
        exec(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1000) "
                            "INSERT INTO t SELECT x, x FROM c"));
    }
    static QStringList ids(TDataSet& ds, qint64 rows)
    {
        QStringList out;
        for (qint64 r = 0; r < rows; ++r)
            out << ds.VisibleRowValue(r, ds.FieldByName(QStringLiteral("id"))).toString();
        return out;
    }
};

// Rows filtered on the client, read to their end: the appended record
// follows the last row shown. Stored with a value the filter hides, it
// leaves the rows as they were and the move lands on the row asked for.
TEST_F(NewRecordRow, AppendedAfterTheFilteredRowsAndStoredOutOfSight)
{
    auto q = query(QStringLiteral("SELECT * FROM t WHERE id <= 5 ORDER BY id"), true);
    q->OnFilterRecord = [](TDataSet* ds, bool& accept) { accept = ds->FieldByName(QStringLiteral("n"))->AsInteger() % 2 == 1; };
    q->SetFiltered(true);
    ASSERT_EQ(q->VisibleRowCount(-1), 3);
    q->Append();
    EXPECT_EQ(q->CurrentVisibleRow(), 3);
    EXPECT_EQ(q->VisibleRowCount(-1), 4);
    q->FieldByName(QStringLiteral("id"))->SetValue(Variant(2000));
    q->FieldByName(QStringLiteral("n"))->SetValue(Variant(2));
    EXPECT_EQ(ids(*q, 4), (QStringList{"1", "3", "5", "2000"}));
    q->GotoVisibleRow(1);
    EXPECT_EQ(q->State(), dsBrowse);
    EXPECT_EQ(q->FieldByName(QStringLiteral("id"))->AsInteger(), 3);
    EXPECT_EQ(q->VisibleRowCount(-1), 3) << "the stored record does not pass the filter";
    EXPECT_EQ(query(QStringLiteral("SELECT COUNT(*) FROM t WHERE id = 2000"))->Fields(0)->AsInteger(), 1);
}

// Rows not read to their end: nothing is read to show an appended record,
// which stands at the current row until it is stored after the last.
TEST_F(NewRecordRow, AppendedBeforeTheEndIsKnownStandsAtTheCurrentRow)
{
    auto q = query(QStringLiteral("SELECT * FROM t ORDER BY id"), true);
    q->MoveBy(2);
    bool complete = true;
    const qint64 known = q->VisibleRowCount(3, &complete);
    ASSERT_FALSE(complete);
    q->Append();
    EXPECT_EQ(q->CurrentVisibleRow(), 2);
    EXPECT_EQ(ids(*q, 4), (QStringList{"1", "2", "", "3"}));
    EXPECT_EQ(q->VisibleRowCount(3, &complete), known + 1);
    EXPECT_FALSE(complete);
    q->FieldByName(QStringLiteral("id"))->SetValue(Variant(5000));
    q->Post();
    EXPECT_EQ(q->RecNo(), 1001);
    EXPECT_EQ(ids(*q, 3), (QStringList{"1", "2", "3"}));
    q->Append();
    EXPECT_EQ(q->CurrentVisibleRow(), 1001) << "after the post the end is known";
    q->Cancel();
    EXPECT_EQ(q->CurrentVisibleRow(), 1000);
}

} // namespace
