/*
 * Tests TDBDatasetMixer, which joins the records of several source datasets on a shared key field
 * into one result memory table, and TMixerCache, which keeps rows by key text. The fixture wires a
 * memory table and an SQLite query as sources, both keyed on CUST, and counts AfterMix calls. Each
 * test calls BuildResultFields before Mix, because Mix fills the columns that BuildResultFields
 * defines. rows() reads the result back as comma-joined strings so a whole result can be compared
 * as one list.
 */
#include "AnalysisFixtures.h"

#include "analysis/DatasetMixer.h"

namespace {

// Source 1 (memory): A 1, B 2, A 3. Source 2 (SQLite): A Ann, C Carl.
class MixerFixture : public ::testing::Test {
protected:
    // Holds the NAMES table that the second source queries.
    SqliteDb db;
    TMemoTable first;
    // Kept in a unique_ptr so a test can free the query and watch the mixer forget it.
    std::unique_ptr<TQuery> second;
    // Its fields are never defined here: BuildResultFields creates them.
    TMemoTable result;
    TDBDatasetMixer mixer;
    // Counts AfterMix calls; stays 0 when Mix does nothing.
    int mixes = 0;

    void SetUp() override
    {
        DefineMemoTable(first, {{"CUST", ftString, 10}, {"QTY", ftInteger, 0}, {"PRICE", ftFloat, 0}},
                        {{S("A"), Variant(1), Variant(0.5)}, {S("B"), Variant(2), Variant(1.5)},
                         {S("A"), Variant(3), Variant(2.5)}});
        db.exec(QStringLiteral("CREATE TABLE NAMES (CUST VARCHAR(10), NAME VARCHAR(20))"));
        db.exec(QStringLiteral("INSERT INTO NAMES VALUES ('A', 'Ann'), ('C', 'Carl')"));
        second = db.query(QStringLiteral("SELECT * FROM NAMES"));
        mixer.SetResultTable(&result);
        mixer.SetSrcDataSet1(&first);
        mixer.SetSrcFields1(QStringLiteral("QTY"));
        mixer.SetSrcDataSet2(second.get());
        mixer.SetSrcFields2(QStringLiteral("NAME"));
        // CUST is looked up in every source, and the key column comes first in the result.
        mixer.SetSIdxFields(QStringLiteral("CUST"));
        // The handler is passed the result dataset, which the check confirms.
        mixer.AfterMix = [this](TObject*, TDataSet* ds) {
            EXPECT_EQ(ds, &result);
            ++mixes;
        };
    }
    // A field a source left unset reads as empty text, so a key missing from a source shows as an
    // empty cell, as in "B,2,".
    QStringList rows()
    {
        QStringList out;
        for (result.First(); !result.Eof(); result.Next()) {
            QStringList cells;
            for (int i = 0; i < result.FieldCount(); ++i)
                cells << result.Fields(i)->AsString();
            out << cells.join(u',');
        }
        return out;
    }
    QStringList fieldNames() { return result.FieldNames(); }
};

TEST_F(MixerFixture, MixGivesOneRowPerKeyWithTheLastValues)
{
    mixer.BuildResultFields();
    EXPECT_EQ(fieldNames(), (QStringList{"CUST", "QTY", "NAME"}));
    // The key column gets size 32 even though CUST is declared with 10 in the first source.
    EXPECT_EQ(result.FieldByName(QStringLiteral("CUST"))->Size(), 32);
    EXPECT_EQ(result.FieldByName(QStringLiteral("NAME"))->DataType(), ftString);
    // A copied column takes its size from the source field's DataSize.
    EXPECT_EQ(result.FieldByName(QStringLiteral("NAME"))->Size(), second->FieldByName(QStringLiteral("NAME"))->DataSize());
    // The cursor is moved to record 2 so the checks after Mix can show that the position is
    // restored and that controls are enabled again.
    first.First();
    first.Next();
    mixer.Mix();
    // A appears twice in the first source with QTY 1 and 3, and the later 3 wins. B has no NAME,
    // and C exists only in the second source, so its QTY is empty. Keys appear in the order they
    // are first met.
    EXPECT_EQ(rows(), (QStringList{"A,3,Ann", "B,2,", "C,,Carl"}));
    EXPECT_EQ(mixes, 1);
    EXPECT_EQ(first.RecNo(), 2);
    EXPECT_FALSE(first.ControlsDisabled());
    EXPECT_TRUE(mixer.UsesDataSet(second.get()));
    EXPECT_FALSE(mixer.UsesDataSet(&result));
}

TEST_F(MixerFixture, LookUpCompletesEachRecordOfTheFirstSource)
{
    // With look-up, each record of the first source gives one row in its own order, completed by
    // key from the other sources, so both A rows get Ann.
    mixer.SetDoLookUp(true);
    mixer.BuildResultFields();
    mixer.Mix();
    EXPECT_EQ(rows(), (QStringList{"A,1,Ann", "B,2,", "A,3,Ann"}));
}

TEST_F(MixerFixture, KeysCompareWithoutCaseOnlyWhenMixing)
{
    db.exec(QStringLiteral("UPDATE NAMES SET CUST = 'a' WHERE CUST = 'A'"));
    // Reopening makes the query read the changed key.
    second->Close();
    second->Open();
    mixer.BuildResultFields();
    mixer.Mix();
    // While mixing, 'a' joins the 'A' row.
    EXPECT_EQ(rows(), (QStringList{"A,3,Ann", "B,2,", "C,,Carl"})); // the text met first is kept
    mixer.SetDoLookUp(true);
    mixer.Mix();
    // The look-up does not match 'a' to 'A', so NAME stays empty on every row.
    EXPECT_EQ(rows(), (QStringList{"A,1,", "B,2,", "A,3,"}));
}

TEST_F(MixerFixture, WithoutAKeyNothingHappens)
{
    // An empty key leaves the result inactive and Columns empty, and Mix then fires no AfterMix.
    mixer.SetSIdxFields(QString());
    mixer.BuildResultFields();
    EXPECT_FALSE(result.Active());
    EXPECT_EQ(mixer.Columns().Count(), 0);
    mixer.Mix();
    EXPECT_EQ(mixes, 0);
}

TEST_F(MixerFixture, EntriesNameTheirColumns)
{
    // Entries are separated by ";", and "QTY=AMOUNT" names the result column AMOUNT.
    mixer.SetSrcFields1(QStringLiteral("QTY=AMOUNT; PRICE"));
    mixer.SetSrcFields2(QString());
    mixer.BuildResultFields();
    EXPECT_EQ(fieldNames(), (QStringList{"CUST", "AMOUNT", "PRICE"}));
    // The list is read from the properties only while it is empty.
    mixer.SetSrcFields1(QStringLiteral("QTY"));
    mixer.BuildResultFields();
    EXPECT_EQ(fieldNames(), (QStringList{"CUST", "AMOUNT", "PRICE"}));
    // Only an emptied list makes the next build read the properties again: SrcFields1 is now QTY
    // and SrcFields2 is empty.
    mixer.Columns().Clear();
    mixer.BuildResultFields();
    EXPECT_EQ(fieldNames(), (QStringList{"CUST", "QTY"}));
}

TEST_F(MixerFixture, EachColumnGetsItsOwnEntryAfterAnEntryWithoutColumn)
{
    // NOSUCH and the empty entry give no column, while QTY and PRICE=P give one column each.
    mixer.SetSrcFields1(QStringLiteral("NOSUCH;QTY;;PRICE=P"));
    mixer.BuildResultFields();
    EXPECT_EQ(fieldNames(), (QStringList{"CUST", "QTY", "P", "NAME"}));
    mixer.Mix();
    // PRICE 2.5 comes from the last A record, like QTY 3.
    EXPECT_EQ(rows(), (QStringList{"A,3,2.5,Ann", "B,2,1.5,", "C,,,Carl"}));
}

TEST_F(MixerFixture, ASourceWithoutTheKeyFieldContributesNothing)
{
    // This source has CODE but no CUST field.
    TMemoTable third;
    DefineMemoTable(third, {{"CODE", ftString, 10}, {"NOTE", ftString, 10}}, {{S("A"), S("x")}});
    mixer.SetSrcDataSet3(&third);
    mixer.SetSrcFields3(QStringLiteral("NOTE"));
    mixer.BuildResultFields();
    EXPECT_EQ(fieldNames(), (QStringList{"CUST", "QTY", "NAME", "NOTE"}));
    mixer.Mix();
    // The NOTE column exists but stays empty, and no A row takes a value from this source.
    EXPECT_EQ(rows(), (QStringList{"A,3,Ann,", "B,2,,", "C,,Carl,"}));
}

TEST_F(MixerFixture, AKeyValueHoldingTheSeparatorShiftsTheKeyColumns)
{
    TMemoTable pairs;
    DefineMemoTable(pairs, {{"K1", ftString, 10}, {"K2", ftString, 10}, {"V", ftInteger, 0}},
                    {{S("x"), S("y"), Variant(1)}, {S("p;q"), S("r"), Variant(2)}});
    // Columns already holds this entry, so BuildResultFields skips the SrcFields properties and
    // the result has only K1, K2 and V.
    mixer.Columns().AddObject(QStringLiteral("V"), &pairs);
    // With two key fields, "p;q" and "r" come out as p and q in the two key columns, and "r" is
    // lost.
    mixer.SetSIdxFields(QStringLiteral("K1;K2"));
    mixer.BuildResultFields();
    mixer.Mix();
    EXPECT_EQ(rows(), (QStringList{"x,y,1", "p,q,2"}));
}

TEST_F(MixerFixture, AFreedSourceLeavesTheEntries)
{
    auto third = std::make_unique<TMemoTable>();
    DefineMemoTable(*third, {{"CUST", ftString, 10}, {"NOTE", ftString, 10}}, {{S("Z"), S("zed")}});
    mixer.BuildResultFields();
    mixer.Columns().AddObject(QStringLiteral("NOTE"), third.get());
    // The entries already in the list stay, and NOTE is added after them, so Z has empty QTY and
    // NAME.
    mixer.BuildResultFields();
    mixer.Mix();
    EXPECT_EQ(rows().last(), QStringLiteral("Z,,,zed"));
    // Freeing the source drops its entry, leaving the two entries read from the properties. The
    // NOTE column stays in the result but is empty, and Z is gone.
    third.reset();
    EXPECT_EQ(mixer.Columns().Count(), 2);
    mixer.Mix();
    EXPECT_EQ(rows(), (QStringList{"A,3,Ann,", "B,2,,", "C,,Carl,"}));
    second.reset(); // a published source: both its property and its entry go
    EXPECT_EQ(mixer.SrcDataSet2(), nullptr);
    mixer.Mix();
    // Without the second source, NAME is empty and C, which came only from it, is gone.
    EXPECT_EQ(rows(), (QStringList{"A,3,,", "B,2,,"}));
}

} // namespace

namespace {

TEST(MixerCache, KeysWithoutCaseAndRowsOfTheSameKey)
{
    TMixerCache cache(2);
    // FindOrAdd returns the row of a key that matches regardless of case, or appends a new row and
    // returns its index.
    EXPECT_EQ(cache.FindOrAdd(QStringLiteral("Città")), 0);
    EXPECT_EQ(cache.FindOrAdd(QStringLiteral("CITTÀ")), 0);
    // The accented and plain a differ, so this is a new row.
    EXPECT_EQ(cache.FindOrAdd(QStringLiteral("Citta")), 1);
    EXPECT_EQ(cache.Key(0), QStringLiteral("Città")); // the spelling met first
    // Each new key gets the next index, i + 2 after the two rows already present.
    for (int i = 0; i < 5000; ++i) // past several growths of the index
        EXPECT_EQ(cache.FindOrAdd(QStringLiteral("K%1").arg(i)), i + 2);
    // Lower-case spellings find the same rows.
    for (int i = 0; i < 5000; ++i)
        ASSERT_EQ(cache.FindOrAdd(QStringLiteral("k%1").arg(i)), i + 2);
    EXPECT_EQ(cache.Count(), 5002);
    cache.Cell(4, 1) = Variant(7);
    EXPECT_EQ(cache.Record(4).Cells[1].toInt(), 7);

    cache.Clear(1);
    // Append always adds a row. Rows with exactly the same key are chained, and 'a' forms a chain
    // of its own.
    for (const char* key : {"A", "B", "A", "a", "A"})
        cache.Append(QString::fromLatin1(key));
    std::vector<int> rows;
    for (int r = cache.FirstWithKey(QStringLiteral("A")); r >= 0; r = cache.NextWithSameKey(r))
        rows.push_back(r);
    EXPECT_EQ(rows, (std::vector<int>{0, 2, 4}));
    EXPECT_EQ(cache.FirstWithKey(QStringLiteral("a")), 3);
    EXPECT_EQ(cache.NextWithSameKey(3), -1);
    EXPECT_EQ(cache.FirstWithKey(QStringLiteral("C")), -1);
}

} // namespace
