// TTable.FindKey and GotoKey position through a keyed query: the record is
// found on the server, the rows around it read from there, and its record
// number counted only when asked.

#include "WritePathFixture.h"

namespace {

using KeyedLookup = WritePathFixture;

// Returns the `val` column of the current record as text.
QString valOf(TDataSet& ds) { return ds.FieldByName(QStringLiteral("val"))->AsString(); }

TEST_P(KeyedLookup, SingleKeyFoundAndNotFound)
{
    // The test expects the record with id n to be record number n.
    createItems(20000);
    auto t = table(QStringLiteral("items"));
    // This starts from a set position so that the first lookup moves the cursor.
    t->SetRecNo(5);
    struct Case {
        int key;
        bool found;
        int idAfter;
    } cases[] = {{12345, true, 12345}, {99999999, false, 12345}, {1, true, 1}, {20000, true, 20000}, {0, false, 20000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(t->FindKey({Variant(c.key)}), c.found);
        EXPECT_EQ(t->FieldByName(QStringLiteral("id"))->AsInteger(), c.idAfter);
    }
    // Records next to a found key are reached with `Next` and `Prior`, and `RecNo` and bookmarks
    // stay consistent there.
    ASSERT_TRUE(t->FindKey({Variant(12345)}));
    const TBookmark mark = t->GetBookmark();
    t->Next();
    EXPECT_EQ(t->FieldByName(QStringLiteral("id"))->AsInteger(), 12346);
    t->Prior();
    t->Prior();
    EXPECT_EQ(t->FieldByName(QStringLiteral("id"))->AsInteger(), 12344);
    EXPECT_EQ(t->RecNo(), 12344);
    t->First();
    t->GotoBookmark(mark);
    EXPECT_EQ(t->FieldByName(QStringLiteral("id"))->AsInteger(), 12345);
    EXPECT_EQ(t->RecNo(), 12345);
    // Edits after a keyed position write by the key and stay in place.
    ASSERT_TRUE(t->FindKey({Variant(15000)}));
    t->Edit();
    t->FieldByName(QStringLiteral("qty"))->SetValue(-5);
    t->Post();
    t->Next();
    EXPECT_EQ(t->FieldByName(QStringLiteral("id"))->AsInteger(), 15001);
    t->Prior();
    EXPECT_EQ(t->FieldByName(QStringLiteral("qty"))->AsInteger(), -5);
    EXPECT_EQ(t->RecNo(), 15000);
}

TEST_P(KeyedLookup, CompositeKey)
{
    // There are 50 × 40 pairs. Record number (a−1)×40+b holds a/b; for example, 7/3 is 243.
    createPairs(50, 40);
    auto t = table(QStringLiteral("pairs"));
    struct Case {
        std::vector<Variant> key;
        bool found;
        QString valAfter;
        int recNo;
    } cases[] = {
        {{Variant(7), Variant(3)}, true, "7/3", 6 * 40 + 3},
        {{Variant(7), Variant(41)}, false, "7/3", 6 * 40 + 3},
        {{Variant(8)}, true, "8/1", 7 * 40 + 1}, // a part of the key: the first record with it
        {{Variant(51), Variant(1)}, false, "8/1", 7 * 40 + 1},
        {{Variant(50), Variant(40)}, true, "50/40", 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.valAfter.toStdString());
        EXPECT_EQ(t->FindKey(c.key), c.found);
        EXPECT_EQ(valOf(*t), c.valAfter);
        EXPECT_EQ(t->RecNo(), c.recNo);
    }
    // The key is set through the fields and `GotoKey`, instead of a value list. 9/40 is record
    // 360, and two `Prior` calls from 10/1 land on 9/39, record 359.
    t->SetKey();
    t->FieldByName(QStringLiteral("a"))->SetValue(9);
    t->FieldByName(QStringLiteral("b"))->SetValue(40);
    ASSERT_TRUE(t->GotoKey());
    EXPECT_EQ(valOf(*t), QStringLiteral("9/40"));
    t->Next();
    EXPECT_EQ(valOf(*t), QStringLiteral("10/1"));
    t->Prior();
    t->Prior();
    EXPECT_EQ(valOf(*t), QStringLiteral("9/39"));
    EXPECT_FALSE(t->Bof());
    EXPECT_EQ(t->RecNo(), 8 * 40 + 39);
}

// Each test runs once on each of the three backends.
INSTANTIATE_TEST_SUITE_P(PgAndFiles, KeyedLookup,
                         ::testing::Values(Backend::Sqlite, Backend::Folder, Backend::Postgres), BackendName);

} // namespace
