// Last() on a big result reaches the end without reading the rows before
// it where the order can be reversed; wherever it reaches it, the records
// and their numbers are the same as those of a forward read, and so are
// the records around them.

#include "platform/dbengine/DbTestSupport.h"
#include "platform/dbengine/Table.h"

namespace {

constexpr int TableRows = 50000;

using LastRow = SqliteFixture;

// The N of the current record after each step from the last one: back a
// little, back far (before the rows read at the end), to the first, to
// the last again.
void walkFromTheEnd(TDataSet& ds, int count, int firstN, int step)
{
    TField* n = ds.FieldByName(QStringLiteral("N"));
    ds.Last();
    EXPECT_TRUE(ds.Eof());
    EXPECT_FALSE(ds.Bof());
    EXPECT_EQ(ds.RecNo(), count);
    EXPECT_EQ(ds.RecordCount(), count);
    EXPECT_EQ(n->Value().toInt(), firstN + (count - 1) * step);
    ds.Prior();
    ds.Prior();
    EXPECT_EQ(ds.RecNo(), count - 2);
    EXPECT_EQ(n->Value().toInt(), firstN + (count - 3) * step);
    ds.MoveBy(-(count / 2));
    EXPECT_EQ(ds.RecNo(), count - 2 - count / 2);
    EXPECT_EQ(n->Value().toInt(), firstN + (count - 3 - count / 2) * step);
    ds.Next();
    EXPECT_EQ(n->Value().toInt(), firstN + (count - 2 - count / 2) * step);
    ds.First();
    EXPECT_EQ(ds.RecNo(), 1);
    EXPECT_EQ(n->Value().toInt(), firstN);
    ds.Last();
    EXPECT_EQ(ds.RecNo(), count);
    EXPECT_EQ(n->Value().toInt(), firstN + (count - 1) * step);
    ds.Next();
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(ds.RecNo(), count);
}

class LastRowOf : public SqliteFixture {
protected:
    void SetUp() override
    {
        SqliteFixture::SetUp();
        createNumberedTable(TableRows);
    }
};

} // namespace

TEST_F(LastRowOf, QueriesInEveryKindOfOrderGiveTheSameRecordsAtTheEnd)
{
    // Reversible orders and those read forward to the end alike.
    const struct {
        const char* sql;
        int count, firstN, step;
    } cases[] = {
        {"SELECT * FROM T ORDER BY ID", TableRows, 10, 10},
        {"SELECT ID, N, S FROM T WHERE ID > 1000 ORDER BY ID", TableRows - 1000, 10010, 10},
        {"SELECT * FROM T ORDER BY N", TableRows, 10, 10},           // not the key: read forward
        {"SELECT * FROM T ORDER BY ID * -1", TableRows, TableRows * 10, -10}, // an expression: read forward
        {"SELECT * FROM T", TableRows, 10, 10},                       // no order: read forward
    };
    for (const auto& c : cases) {
        for (bool live : {false, true}) {
            SCOPED_TRACE(std::string(c.sql) + (live ? " (live)" : ""));
            auto q = query(QString::fromLatin1(c.sql), live);
            walkFromTheEnd(*q, c.count, c.firstN, c.step);
        }
    }
}

TEST_F(LastRowOf, AParameterAServerFilterAndAnEditStillGiveTheRightEnd)
{
    {
        SCOPED_TRACE("parameter");
        TQuery q;
        q.SetDatabaseName(db->DatabaseName());
        q.SQL()->SetText(QStringLiteral("SELECT * FROM T WHERE ID <= :TOP ORDER BY ID"));
        q.ParamByName(QStringLiteral("TOP"))->SetValue(3000);
        q.Open();
        walkFromTheEnd(q, 3000, 10, 10);
    }
    {
        SCOPED_TRACE("server filter");
        auto q = query(QStringLiteral("SELECT * FROM T ORDER BY ID"));
        q->SetFilter(QStringLiteral("N > 20000"));
        q->SetFiltered(true);
        walkFromTheEnd(*q, TableRows - 2000, 20010, 10);
    }
    {
        SCOPED_TRACE("edited near the end, then the end again");
        auto q = query(QStringLiteral("SELECT * FROM T ORDER BY ID"), true);
        q->Last();
        q->Prior();
        q->Edit();
        q->FieldByName(QStringLiteral("S"))->SetValue(QStringLiteral("changed"));
        q->Post();
        q->First();
        q->Last();
        EXPECT_EQ(q->RecNo(), TableRows);
        q->Prior();
        EXPECT_EQ(q->FieldByName(QStringLiteral("S"))->AsString(), QStringLiteral("changed"));
        EXPECT_EQ(q->FieldByName(QStringLiteral("N"))->Value().toInt(), (TableRows - 1) * 10);
        q->Close();
        q->Open();
        q->Last();
        q->Prior();
        EXPECT_EQ(q->FieldByName(QStringLiteral("S"))->AsString(), QStringLiteral("changed"));
    }
    {
        SCOPED_TRACE("table");
        TTable t;
        t.SetDatabaseName(db->DatabaseName());
        t.SetTableName(QStringLiteral("T"));
        t.Open();
        walkFromTheEnd(t, TableRows, 10, 10);
    }
}

TEST_F(LastRowOf, ReleasedRowsAreReadAgainAndAppendingGoesOnAfterThem)
{
    auto q = query(QStringLiteral("SELECT * FROM T ORDER BY ID"), true);
    db->StartTransaction();
    auto append = [&](int id) {
        q->Append();
        q->FieldByName(QStringLiteral("ID"))->SetValue(id);
        q->FieldByName(QStringLiteral("N"))->SetValue(id * 10);
        q->FieldByName(QStringLiteral("S"))->SetValue(QStringLiteral("new %1").arg(id));
        q->Post();
    };
    append(TableRows + 1);
    append(TableRows + 2);
    q->ReleaseRows(); // in the transaction, the written rows are the database's
    EXPECT_EQ(q->RecNo(), 1);
    append(TableRows + 3);
    EXPECT_EQ(q->RecordCount(), TableRows + 3);
    EXPECT_EQ(q->RecNo(), TableRows + 3);
    db->Commit();
    q->First();
    q->Last();
    EXPECT_EQ(q->RecNo(), TableRows + 3);
    EXPECT_EQ(q->FieldByName(QStringLiteral("S"))->AsString(), QStringLiteral("new %1").arg(TableRows + 3));
    q->Prior();
    EXPECT_EQ(q->FieldByName(QStringLiteral("S"))->AsString(), QStringLiteral("new %1").arg(TableRows + 2));
    q->Close();
    q->Open();
    EXPECT_EQ(q->RecordCount(), TableRows + 3);
}
