// A long step forward over rows not read yet (a scroll thumb dragged far,
// MoveBy of thousands of rows) reaches its row without reading the rows
// between: the server passes over them. The records reached, the rows
// around them, their numbers and an edit made there are those of a plain
// forward read.

#include "platform/dbengine/DbTestSupport.h"

namespace {

constexpr int Rows = 50000;

class FarStep : public SqliteFixture {
protected:
    void SetUp() override
    {
        SqliteFixture::SetUp();
        createNumberedTable(Rows);
    }
    static int nOf(TDataSet& ds) { return ds.FieldByName(QStringLiteral("N"))->AsInteger(); }
};

} // namespace

TEST_F(FarStep, RecordsReachedByALongStepAreThoseOfAForwardRead)
{
    const struct {
        const char* sql;
        int firstN, step;
    } cases[] = {
        {"SELECT * FROM T ORDER BY ID", 10, 10},
        {"SELECT * FROM T ORDER BY N DESC", Rows * 10, -10},
        {"SELECT ID, N FROM T WHERE ID > 100 ORDER BY ID", 1010, 10},
        {"SELECT * FROM T", 10, 10},
    };
    for (const auto& c : cases) {
        for (bool live : {false, true}) {
            SCOPED_TRACE(std::string(c.sql) + (live ? " (live)" : ""));
            auto q = query(QString::fromLatin1(c.sql), live);
            auto nAt = [&](int recNo) { return c.firstN + (recNo - 1) * c.step; };
            q->MoveBy(30000);
            EXPECT_EQ(q->RecNo(), 30001);
            EXPECT_EQ(nOf(*q), nAt(30001));
            q->Prior(); // a row passed over: read again by number
            EXPECT_EQ(nOf(*q), nAt(30000));
            q->Next();
            q->Next();
            EXPECT_EQ(nOf(*q), nAt(30002));
            q->MoveBy(-25000);
            EXPECT_EQ(q->RecNo(), 5002);
            EXPECT_EQ(nOf(*q), nAt(5002));
            // A grid reading a screen far down, without moving.
            TField* n = q->FieldByName(QStringLiteral("N"));
            EXPECT_EQ(q->VisibleRowValue(44000, n).toInt(), nAt(44001));
            EXPECT_EQ(q->VisibleRowValue(20000, n).toInt(), nAt(20001));
            q->GotoVisibleRow(40000);
            EXPECT_EQ(q->RecNo(), 40001);
            EXPECT_EQ(nOf(*q), nAt(40001));
            q->First();
            EXPECT_EQ(nOf(*q), c.firstN);
        }
    }
}

TEST_F(FarStep, TheRowsPassedOverAreNotRead)
{
    // Rows 101 to 29,000 cannot be read: computing their second column
    // fails. Stepping over them through the cursor would read them.
    auto q = query(QStringLiteral("SELECT ID, CASE WHEN ID > 100 AND ID <= 29000 THEN abs(-9223372036854775807 - 1) "
                                  "ELSE N END AS N FROM T ORDER BY ID"));
    q->MoveBy(30000);
    EXPECT_EQ(q->RecNo(), 30001);
    EXPECT_EQ(nOf(*q), 300010);
    for (int i = 0; i < 100; ++i)
        q->Next();
    EXPECT_EQ(nOf(*q), 301010);
}

TEST_F(FarStep, AnEditDeepInTheResultIsShownAndTheRowsAfterItFollow)
{
    auto q = query(QStringLiteral("SELECT * FROM T ORDER BY ID"), true);
    ASSERT_TRUE(q->CanModify());
    q->MoveBy(Rows / 2);
    ASSERT_EQ(q->FieldByName(QStringLiteral("ID"))->AsInteger(), Rows / 2 + 1);
    q->Edit();
    q->FieldByName(QStringLiteral("S"))->SetValue(QStringLiteral("edited"));
    q->Post();
    EXPECT_EQ(q->FieldByName(QStringLiteral("S"))->AsString(), QStringLiteral("edited"));
    EXPECT_EQ(q->RecNo(), Rows / 2 + 1);
    for (int i = 0; i < 100; ++i)
        q->Next();
    EXPECT_EQ(q->FieldByName(QStringLiteral("ID"))->AsInteger(), Rows / 2 + 101);
    EXPECT_EQ(q->FieldByName(QStringLiteral("S"))->AsString(), QStringLiteral("row %1").arg(Rows / 2 + 101));
    q->MoveBy(-100);
    EXPECT_EQ(q->FieldByName(QStringLiteral("S"))->AsString(), QStringLiteral("edited"));
    auto check = query(QStringLiteral("SELECT S FROM T WHERE ID = %1").arg(Rows / 2 + 1));
    EXPECT_EQ(check->Fields(0)->AsString(), QStringLiteral("edited"));
}
