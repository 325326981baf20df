// Editing, inserting and deleting records in the middle of a result larger
// than the dataset keeps in memory: the changes show where they were made,
// the rows around them still come from the database, positions and
// bookmarks stay right, and only the changed rows are kept.

#include "WritePathFixture.h"

#include <vector>

namespace {

constexpr int Rows = 60000;
constexpr int Pad = 150; // ~10 MB of rows: more than the store keeps

int idOf(TDataSet& ds) { return ds.FieldByName(QStringLiteral("id"))->AsInteger(); }
QString nameOf(TDataSet& ds) { return ds.FieldByName(QStringLiteral("name"))->AsString(); }

// The ids of the whole result in order, read with Next.
std::vector<int> allIds(TDataSet& ds)
{
    std::vector<int> ids;
    for (ds.First(); !ds.Eof(); ds.Next())
        ids.push_back(idOf(ds));
    return ids;
}

using WritePath = WritePathFixture;

TEST_P(WritePath, ChangesInTheMiddleOfALargeResultShowInPlace)
{
    createItems(Rows, Pad);
    auto q = liveQuery(QStringLiteral("SELECT * FROM items ORDER BY id"));
    ASSERT_TRUE(q->CanModify());

    // Each step: move to a record number, change, then where the cursor is.
    struct Step {
        const char* what;
        int recNo;
        int idAfter;       // the record current after the change
        int recNoAfter;
    };
    std::vector<int> expected;
    for (int i = 1; i <= Rows; ++i)
        expected.push_back(i);
    const Step steps[] = {
        {"edit key", 20000, 2000000, 20000},
        {"edit", 30000, 30000, 30000},
        {"insert", 40000, 1000001, 40000},
        {"delete", 50000, 50000, 50000}, // record 50000 holds id 49999 after the insert
    };
    std::vector<TBookmark> marks;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        q->SetRecNo(s.recNo);
        ASSERT_EQ(q->RecNo(), s.recNo);
        const QString what = QString::fromLatin1(s.what);
        if (what == QLatin1String("edit key")) {
            q->Edit();
            q->FieldByName(QStringLiteral("id"))->SetValue(2000000);
            q->Post();
            expected[size_t(s.recNo - 1)] = 2000000;
        } else if (what == QLatin1String("edit")) {
            q->Edit();
            q->FieldByName(QStringLiteral("name"))->SetValue(QStringLiteral("edited"));
            q->Post();
        } else if (what == QLatin1String("insert")) {
            q->Insert();
            q->FieldByName(QStringLiteral("id"))->SetValue(1000001);
            q->FieldByName(QStringLiteral("name"))->SetValue(QStringLiteral("inserted"));
            q->Post();
            expected.insert(expected.begin() + (s.recNo - 1), 1000001);
        } else {
            q->Delete();
            expected.erase(expected.begin() + (s.recNo - 1));
        }
        EXPECT_EQ(idOf(*q), s.idAfter);
        EXPECT_EQ(q->RecNo(), s.recNoAfter);
        marks.push_back(q->GetBookmark());
        // The rows after the change come on from the database.
        q->Next();
        EXPECT_EQ(idOf(*q), expected[size_t(s.recNoAfter)]);
        EXPECT_EQ(q->RecNo(), s.recNoAfter + 1);
    }
    EXPECT_LT(q->RowMemoryBytes(), size_t(16) << 20);

    // The whole result, read again from the start past the dropped rows.
    EXPECT_EQ(allIds(*q), expected);
    EXPECT_EQ(q->RecordCount(), Rows);
    q->Last();
    EXPECT_EQ(q->RecNo(), Rows);

    // Bookmarks of the changed records.
    q->GotoBookmark(marks[1]);
    EXPECT_EQ(idOf(*q), 30000);
    EXPECT_EQ(nameOf(*q), QStringLiteral("edited"));
    EXPECT_EQ(q->RecNo(), 30000);
    q->GotoBookmark(marks[2]);
    EXPECT_EQ(idOf(*q), 1000001);
    EXPECT_EQ(q->RecNo(), 40000);
    q->Prior();
    EXPECT_EQ(idOf(*q), 39999);
    q->GotoBookmark(marks[0]);
    EXPECT_EQ(idOf(*q), 2000000);
    EXPECT_EQ(q->RecNo(), 20000);

    // The database holds every change.
    EXPECT_EQ(scalar(QStringLiteral("SELECT name FROM items WHERE id = 30000")), QStringLiteral("edited"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT name FROM items WHERE id = 1000001")), QStringLiteral("inserted"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM items WHERE id IN (20000, 49999)")), QStringLiteral("0"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM items")), QString::number(Rows));
}

TEST_P(WritePath, OneEditKeepsTheRowMemorySmall)
{
    createItems(Rows, Pad);
    auto q = liveQuery(QStringLiteral("SELECT * FROM items ORDER BY id"));
    q->MoveBy(Rows / 2);
    const size_t before = q->RowMemoryBytes();
    q->Edit();
    q->FieldByName(QStringLiteral("qty"))->SetValue(-1);
    q->Post();
    for (int i = 0; i < 100; ++i)
        q->Next();
    EXPECT_EQ(idOf(*q), Rows / 2 + 101);
    EXPECT_LT(q->RowMemoryBytes(), before + (size_t(1) << 20));
    EXPECT_LT(q->RowMemoryBytes(), size_t(16) << 20);
}

TEST_P(WritePath, AppendedRecordsFollowTheLastWithoutReadingTheRows)
{
    createItems(Rows, Pad);
    auto q = liveQuery(QStringLiteral("SELECT * FROM items ORDER BY id"));
    q->MoveBy(10);
    for (int i = 1; i <= 3; ++i) {
        q->Append();
        q->FieldByName(QStringLiteral("id"))->SetValue(Rows + i);
        q->Post();
        EXPECT_EQ(q->RecNo(), Rows + i);
    }
    EXPECT_LT(q->RowMemoryBytes(), size_t(2) << 20); // the rows were counted, not read
    q->Prior();
    EXPECT_EQ(idOf(*q), Rows + 2);
    q->Last();
    EXPECT_EQ(idOf(*q), Rows + 3);
    q->MoveBy(-3);
    EXPECT_EQ(idOf(*q), Rows);
}

// Records appended to a table the database reads back by an integer key
// are not kept by the dataset; they show, change and go as kept ones do.
TEST_P(WritePath, AppendedRecordsAreReadBackFromTheDatabase)
{
    constexpr int Base = 100, Added = 3000;
    createItems(Base);
    auto q = liveQuery(QStringLiteral("SELECT * FROM items ORDER BY id"));
    q->Last();
    const size_t before = q->RowMemoryBytes();
    const QString filler(Pad, QLatin1Char('y'));
    auto nameFor = [&](int id) { return QStringLiteral("added-%1%2").arg(id).arg(filler); };
    db->StartTransaction();
    for (int id = Base + 1; id <= Base + Added; ++id) {
        q->Append();
        q->FieldByName(QStringLiteral("id"))->SetValue(id);
        q->FieldByName(QStringLiteral("name"))->SetValue(nameFor(id));
        q->FieldByName(QStringLiteral("qty"))->SetValue(id % 5);
        q->Post();
    }
    db->Commit();
    if (GetParam() == Backend::Sqlite) // about 170 bytes a record if kept
        EXPECT_LT(q->RowMemoryBytes() - before, size_t(64) << 10);
    EXPECT_EQ(q->RecordCount(), Base + Added);
    for (const int recNo : {Base, Base + 1, Base + Added / 2, Base + Added}) {
        SCOPED_TRACE(recNo);
        q->SetRecNo(recNo);
        EXPECT_EQ(idOf(*q), recNo);
        EXPECT_EQ(nameOf(*q), recNo > Base ? nameFor(recNo) : QStringLiteral("name-%1").arg(recNo));
        EXPECT_EQ(q->FieldByName(QStringLiteral("qty"))->AsInteger(), recNo > Base ? recNo % 5 : recNo % 7);
    }
    // Edited and deleted like any other record.
    q->SetRecNo(Base + 10);
    q->Edit();
    q->FieldByName(QStringLiteral("name"))->SetValue(QStringLiteral("edited"));
    q->Post();
    q->SetRecNo(Base + 20);
    q->Delete();
    EXPECT_EQ(q->RecordCount(), Base + Added - 1);
    q->SetRecNo(Base + 10);
    EXPECT_EQ(nameOf(*q), QStringLiteral("edited"));
    q->SetRecNo(Base + 20);
    EXPECT_EQ(idOf(*q), Base + 21);
    EXPECT_EQ(scalar(QStringLiteral("SELECT name FROM items WHERE id = %1").arg(Base + 10)), QStringLiteral("edited"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM items WHERE id = %1").arg(Base + 20)), QStringLiteral("0"));
}

// Records written one after another name only the columns they give a
// value; one that leaves a column out, between records that do not, is
// written with its own column list, and the next one with the full list.
TEST_P(WritePath, AppendedRecordsLeavingColumnsOutWriteOnlyTheirOwn)
{
    createItems(2);
    auto q = liveQuery(QStringLiteral("SELECT * FROM items ORDER BY id"));
    struct Row {
        int id;
        const char* name; // nullptr: left out
        int qty;          // -1: left out
    };
    const Row rows[] = {{3, "c", 3}, {4, nullptr, 4}, {5, "e", -1}, {6, "f", 6}, {7, nullptr, -1}, {8, "h", 8}};
    for (const Row& r : rows) {
        q->Append();
        q->FieldByName(QStringLiteral("id"))->SetValue(r.id);
        if (r.name)
            q->FieldByName(QStringLiteral("name"))->SetValue(QString::fromLatin1(r.name));
        if (r.qty >= 0)
            q->FieldByName(QStringLiteral("qty"))->SetValue(r.qty);
        q->Post();
    }
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        const QString where = QStringLiteral(" FROM items WHERE id = %1").arg(r.id);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*)") + where + QStringLiteral(" AND name IS NULL")),
                  r.name ? QStringLiteral("0") : QStringLiteral("1"));
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*)") + where + QStringLiteral(" AND qty IS NULL")),
                  r.qty < 0 ? QStringLiteral("1") : QStringLiteral("0"));
        if (r.name)
            EXPECT_EQ(scalar(QStringLiteral("SELECT name") + where), QString::fromLatin1(r.name));
        if (r.qty >= 0)
            EXPECT_EQ(scalar(QStringLiteral("SELECT qty") + where), QString::number(r.qty));
    }
}

// A value the table cannot hold (a computed column a handler filled) is
// not lost by reading the record back: such a record is kept.
TEST_P(WritePath, AppendedRecordWithAComputedValueKeepsIt)
{
    createItems(10);
    auto q = liveQuery(QStringLiteral("SELECT id, name, qty, qty * 2 AS twice FROM items ORDER BY id"));
    TField* twice = q->FieldByName(QStringLiteral("twice"));
    ASSERT_TRUE(twice->ReadOnly());
    twice->SetReadOnly(false);
    for (const int id : {11, 12}) {
        q->Append();
        q->FieldByName(QStringLiteral("id"))->SetValue(id);
        q->FieldByName(QStringLiteral("qty"))->SetValue(3);
        if (id == 11)
            twice->SetValue(99);
        q->Post();
    }
    q->First();
    q->SetRecNo(11);
    EXPECT_EQ(idOf(*q), 11);
    EXPECT_EQ(twice->AsInteger(), 99);
    q->SetRecNo(12);
    EXPECT_EQ(q->FieldByName(QStringLiteral("qty"))->AsInteger(), 3);
    EXPECT_TRUE(twice->IsNull()); // not written, not computed until read again
}

// Cached updates keep only the pending records and write them as one unit.
TEST_P(WritePath, CachedUpdatesApplyAllOrNothing)
{
    createItems(Rows, Pad);
    for (const bool failing : {false, true}) {
        SCOPED_TRACE(failing ? "failing" : "applied");
        exec(QStringLiteral("UPDATE items SET name = 'name' WHERE id = 1000"));
        auto q = liveQuery(QStringLiteral("SELECT * FROM items ORDER BY id"));
        q->SetCachedUpdates(true);
        q->SetRecNo(1000);
        q->Edit();
        q->FieldByName(QStringLiteral("name"))->SetValue(QStringLiteral("cached"));
        q->Post();
        const TBookmark edited = q->GetBookmark();
        q->SetRecNo(2000);
        q->Delete();
        q->SetRecNo(3000);
        q->Insert();
        // A key that exists makes the insert fail at apply time.
        q->FieldByName(QStringLiteral("id"))->SetValue(failing ? 5 : 3000000 + int(failing));
        q->Post();
        EXPECT_LT(q->RowMemoryBytes(), size_t(16) << 20);
        EXPECT_EQ(scalar(QStringLiteral("SELECT name FROM items WHERE id = 1000")), QStringLiteral("name"));
        if (failing) {
            EXPECT_THROW(q->ApplyUpdates(), EDatabaseError);
            EXPECT_TRUE(q->UpdatesPending());
            EXPECT_EQ(scalar(QStringLiteral("SELECT name FROM items WHERE id = 1000")), QStringLiteral("name"));
            EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM items WHERE id = 2000")), QStringLiteral("1"));
            q->GotoBookmark(edited);
            EXPECT_EQ(nameOf(*q), QStringLiteral("cached"));
            EXPECT_EQ(q->UpdateStatus(), usModified);
            // Cancelling brings the rows back as read.
            q->CancelUpdates();
            q->SetRecNo(1000);
            EXPECT_EQ(nameOf(*q), QStringLiteral("name"));
            q->SetRecNo(2000);
            EXPECT_EQ(idOf(*q), 2000);
            EXPECT_EQ(q->RecordCount(), Rows);
        } else {
            q->ApplyUpdates();
            q->CommitUpdates();
            EXPECT_FALSE(q->UpdatesPending());
            EXPECT_EQ(scalar(QStringLiteral("SELECT name FROM items WHERE id = 1000")), QStringLiteral("cached"));
            EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM items WHERE id IN (2000, 3000000)")), QStringLiteral("1"));
            EXPECT_EQ(q->RecordCount(), Rows);
            q->SetRecNo(3000);
            EXPECT_EQ(idOf(*q), 3000000);
            exec(QStringLiteral("DELETE FROM items WHERE id = 3000000"));
            exec(QStringLiteral("INSERT INTO items (id, name, qty) VALUES (2000, 'back', 0)"));
        }
    }
}

TEST_P(WritePath, RefreshDropsTheChangedRows)
{
    createItems(2000);
    auto q = liveQuery(QStringLiteral("SELECT * FROM items ORDER BY id"));
    q->SetRecNo(10);
    q->Edit();
    q->FieldByName(QStringLiteral("name"))->SetValue(QStringLiteral("mine"));
    q->Post();
    exec(QStringLiteral("UPDATE items SET name = 'theirs' WHERE id = 10"));
    EXPECT_EQ(nameOf(*q), QStringLiteral("mine"));
    q->Refresh();
    EXPECT_EQ(q->RecNo(), 10);
    EXPECT_EQ(nameOf(*q), QStringLiteral("theirs"));
}

INSTANTIATE_TEST_SUITE_P(PgAndFiles, WritePath,
                         ::testing::Values(Backend::Sqlite, Backend::Folder, Backend::Postgres), BackendName);

} // namespace
