/*
 * Exercises TMemoTable through a fixture that defines columns with FieldDefs, RebuildFields and
 * Open, appends rows with AppendRecord, and reads one column back by walking from First to Eof.
 * The tests cover navigation, emptying and closing, sorting with nulls, bookmarks across edits,
 * filter expressions and their errors, Locate options, failed posts, scroll events and the
 * streaming of the caption and field definitions. Records are lost on Close while the field
 * definitions remain, so a test that reopens the table starts with no rows.
 */
#include "datasets/memotab/MemoTab.h"

#include "platform/classlib/ComponentStream.h"
#include "platform/classlib/DateTime.h"

#include <gtest/gtest.h>

namespace {

// A table with a name, a number and a date column, filled with rows.
struct MemoFixture : ::testing::Test {
    // Each test gets a fresh table, because gtest builds a new fixture for every test.
    TMemoTable table;

    // Closes the table and clears the old definitions, so a table opened by an earlier call, as in
    // the per-type sort loop, starts over. New definitions are added in order, and RebuildFields
    // makes the fields before Open.
    void define(std::initializer_list<std::tuple<const char*, TFieldType, int>> columns)
    {
        table.Close();
        table.FieldDefs().Clear();
        for (auto& [name, type, size] : columns)
            table.FieldDefs().Add(QString::fromLatin1(name), type, size);
        table.RebuildFields();
        table.Open();
    }
    // Takes one value per column in definition order, and the table must be open.
    void add(std::vector<Variant> values) { table.AppendRecord(values); }
    // Walks from First to Eof and writes <null> for null values. It then returns to the saved
    // record so the callers' position checks still hold; an empty bookmark skips the return.
    QStringList column(const QString& name)
    {
        QStringList out;
        TBookmark mark = table.GetBookmark();
        for (table.First(); !table.Eof(); table.Next())
            out << (table.FieldByName(name)->IsNull() ? QStringLiteral("<null>") : table.FieldByName(name)->AsString());
        if (!mark.isEmpty())
            table.GotoBookmark(mark);
        return out;
    }
    // Four rows mixing case and quotes in NAME. PRICE is null for O'Brien and QTY is null for
    // abacus, which the sort, filter and Locate cases rely on.
    void people()
    {
        define({{"NAME", ftString, 20}, {"PRICE", ftFloat, 0}, {"QTY", ftInteger, 0}});
        add({Variant(QStringLiteral("Rossi")), Variant(12.5), Variant(3)});
        add({Variant(QStringLiteral("abacus")), Variant(10.0), Variant::Null()});
        add({Variant(QStringLiteral("Abbot")), Variant(7.0), Variant(1)});
        add({Variant(QStringLiteral("O'Brien")), Variant::Null(), Variant(8)});
    }
};

TEST_F(MemoFixture, RecordsAreAppendedAndWalkedInOrder)
{
    people();
    EXPECT_EQ(table.RecordCount(), 4);
    EXPECT_EQ(column(QStringLiteral("NAME")), (QStringList{"Rossi", "abacus", "Abbot", "O'Brien"}));
    table.First();
    EXPECT_TRUE(table.Bof());
    EXPECT_EQ(table.RecNo(), 1);
    table.Last();
    // Eof is already true right after Last, and a further Next stays on record 4.
    EXPECT_TRUE(table.Eof());
    EXPECT_EQ(table.RecNo(), 4);
    table.Next();
    EXPECT_EQ(table.RecNo(), 4);
    // MoveBy returns the distance actually moved: from record 4 back 2 to record 2, abacus.
    EXPECT_EQ(table.MoveBy(-2), -2);
    // Field names match whatever their case, since "name" finds NAME.
    EXPECT_EQ(table.FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("abacus"));
}

TEST_F(MemoFixture, ClosingEmptiesAndEmptyTableKeepsItOpen)
{
    people();
    // A sort set before EmptyTable is dropped by it, as SortFieldName shows.
    table.SortOnField(QStringLiteral("NAME"), false);
    table.EmptyTable();
    EXPECT_TRUE(table.Active());
    EXPECT_EQ(table.RecordCount(), 0);
    EXPECT_TRUE(table.SortFieldName().isEmpty());
    add({Variant(QStringLiteral("x")), Variant(1.0), Variant(1)});
    // Closing discards the appended row but keeps the three fields.
    table.Close();
    table.Open();
    EXPECT_EQ(table.RecordCount(), 0);
    EXPECT_EQ(table.FieldCount(), 3); // the fields survive closing
}

TEST_F(MemoFixture, SortOrdersNullsFirstAndKeepsTheRowNumber)
{
    define({{"V", ftInteger, 0}});
    add({Variant(2)});
    add({Variant::Null()});
    add({Variant(1)});
    table.First();
    // The records are 2, null, 1, so the current record is now the null one.
    table.Next(); // row 2
    // Sorting ascending puts the null first, giving null, 1, 2. RecNo stays 2 while the record
    // there becomes the 1.
    table.SortOnField(QStringLiteral("V"), false);
    EXPECT_EQ(column(QStringLiteral("V")), (QStringList{"<null>", "1", "2"}));
    EXPECT_EQ(table.RecNo(), 2);
    EXPECT_EQ(table.FieldByName(QStringLiteral("V"))->AsInteger(), 1);
    table.SortOnField(QStringLiteral("V"), true);
    EXPECT_EQ(column(QStringLiteral("V")), (QStringList{"2", "1", "<null>"}));
    bool desc = false;
    // GetSortField gives the field's place among the sort keys (0 for the first) and sets desc. It
    // returns -1 once ClearSort removes the sort.
    EXPECT_EQ(table.GetSortField(table.FieldByName(QStringLiteral("v")), desc), 0);
    EXPECT_TRUE(desc);
    table.ClearSort();
    EXPECT_EQ(table.GetSortField(table.FieldByName(QStringLiteral("V")), desc), -1);
}

TEST_F(MemoFixture, SortOrdersEveryFieldType)
{
    struct Case {
        TFieldType type;
        std::vector<Variant> values; // given in descending order
        QStringList ascending;
    };
    // Strings and memos sort without regard to case: a, b, B2 and Alpha, zeta. Smallint takes
    // negatives, word reaches 60000 and largeint goes past 32 bits (1 << 40 = 1099511627776).
    // Booleans put False first.
    const std::vector<Case> cases = {
        {ftString, {Variant(QStringLiteral("b")), Variant(QStringLiteral("B2")), Variant(QStringLiteral("a"))}, {"a", "b", "B2"}},
        {ftSmallint, {Variant(300), Variant(-2), Variant(-40)}, {"-40", "-2", "300"}},
        {ftWord, {Variant(60000), Variant(2), Variant(1)}, {"1", "2", "60000"}},
        {ftLargeint, {Variant(qint64(1) << 40), Variant(5), Variant(-7)}, {"-7", "5", "1099511627776"}},
        {ftCurrency, {Variant(10.25), Variant(2.5), Variant(-1.0)}, {"-1", "2.5", "10.25"}},
        {ftBoolean, {Variant(true), Variant(false)}, {"False", "True"}},
        {ftDate, {Variant::fromDateTime(EncodeDate(2024, 3, 1)), Variant::fromDateTime(EncodeDate(2023, 12, 31))},
         {DateToStr(EncodeDate(2023, 12, 31)), DateToStr(EncodeDate(2024, 3, 1))}},
        {ftTime, {Variant::fromDateTime(EncodeTime(13, 0, 0)), Variant::fromDateTime(EncodeTime(9, 30, 0))},
         {TimeToStr(EncodeTime(9, 30, 0)), TimeToStr(EncodeTime(13, 0, 0))}},
        {ftMemo, {Variant(QStringLiteral("zeta")), Variant(QStringLiteral("Alpha"))}, {"Alpha", "zeta"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(FieldTypeIdent(c.type).toStdString());
        // ftString needs a size, here 10; every other type takes 0.
        define({{"V", c.type, c.type == ftString ? 10 : 0}});
        for (const Variant& v : c.values)
            add({v});
        table.SortOnField(QStringLiteral("V"), false);
        EXPECT_EQ(column(QStringLiteral("V")), c.ascending);
    }
}

TEST_F(MemoFixture, BookmarksStayValidAcrossInsertDeleteAndSort)
{
    people();
    // Options 0 means an exact, case-sensitive match.
    table.Locate(QStringLiteral("NAME"), Variant(QStringLiteral("Abbot")), 0);
    TBookmark abbot = table.GetBookmark();
    table.First();
    // Inserting at the top, deleting the last record (O'Brien) and sorting by PRICE descending all
    // shift positions. The Abbot bookmark must still find Abbot.
    table.Insert();
    table.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("First"));
    table.Post();
    table.Last();
    table.Delete();
    table.SortOnField(QStringLiteral("PRICE"), true);
    ASSERT_TRUE(table.BookmarkValid(abbot));
    table.GotoBookmark(abbot);
    EXPECT_EQ(table.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Abbot"));
    // A deleted record's bookmark is no longer valid.
    TBookmark gone = table.GetBookmark();
    table.Delete();
    // A deleted record's bookmark tests invalid, and GotoBookmark on it throws instead of moving.
    EXPECT_FALSE(table.BookmarkValid(gone));
    EXPECT_THROW(table.GotoBookmark(gone), EDatabaseError);
}

TEST_F(MemoFixture, FilterExpressions)
{
    people();
    struct Case {
        const char* filter;
        QStringList names;
    };
    // The cases cover a doubled quote inside a literal, '<>' inside a literal that is not an
    // operator, IS NULL, AND/OR with brackets, a bracketed field name, LIKE with _ and %, '*'
    // matching a prefix under =, and IN. PRICE <> 10 leaves out the null PRICE of O'Brien.
    const std::vector<Case> cases = {
        {"PRICE>=10", {"Rossi", "abacus"}},
        {"NAME = 'O''Brien'", {"O'Brien"}},
        {"NAME = 'a<>b'", {}},
        {"PRICE IS NULL", {"O'Brien"}},
        {"QTY IS NOT NULL AND (PRICE < 10 OR NAME LIKE 'R%')", {"Rossi", "Abbot"}},
        {"NOT ([NAME] LIKE '_b%')", {"Rossi", "O'Brien"}},
        {"NAME = 'Ab*'", {"Abbot"}},
        {"QTY IN (1, 8)", {"Abbot", "O'Brien"}},
        {"PRICE <> 10", {"Rossi", "Abbot"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        // Filtering is switched off before the text changes, so each filter is parsed as it is
        // switched on.
        table.SetFiltered(false);
        table.SetFilter(QString::fromLatin1(c.filter));
        table.SetFiltered(true);
        EXPECT_EQ(column(QStringLiteral("NAME")), c.names);
        // RecordCount counts only the records that pass the filter.
        EXPECT_EQ(table.RecordCount(), c.names.size());
    }
}

TEST_F(MemoFixture, CaseInsensitiveFilterOptionAndRecNoInWholeList)
{
    people();
    table.SetFilter(QStringLiteral("NAME = 'ABBOT'"));
    table.SetFiltered(true);
    // Comparison is case-sensitive by default, so ABBOT matches nothing.
    EXPECT_EQ(table.RecordCount(), 0);
    // Setting the option on an active filter filters again at once.
    table.SetFilterOptions(foCaseInsensitive);
    ASSERT_EQ(table.RecordCount(), 1);
    table.First();
    // RecNo gives the place in the unfiltered list, and Abbot was the third record added.
    EXPECT_EQ(table.RecNo(), 3); // its place in the whole list
}

TEST_F(MemoFixture, AFilterThatDoesNotParseIsReported)
{
    people();
    // Each text fails differently: a missing operand, an unknown field, a bad operator, an
    // unclosed bracket and a missing operator. The empty text is handled apart.
    for (const char* bad : {"NAME =", "NOSUCH = 1", "PRICE >> 3", "(PRICE > 1", "NAME 'x'", ""}) {
        SCOPED_TRACE(bad);
        table.SetFiltered(false);
        table.SetFilter(QString::fromLatin1(bad));
        if (QString::fromLatin1(bad).isEmpty()) {
            table.SetFiltered(true); // an empty filter passes every record
            EXPECT_EQ(table.RecordCount(), 4);
            continue;
        }
        // Switching on a filter that does not parse throws, leaves Filtered false and still shows
        // all 4 records.
        EXPECT_THROW(table.SetFiltered(true), EDatabaseError);
        EXPECT_FALSE(table.Filtered());
        EXPECT_EQ(table.RecordCount(), 4);
    }
    // Changing the text of an active filter to one that does not parse
    // keeps the filter in force.
    table.SetFiltered(false);
    table.SetFilter(QStringLiteral("QTY = 3"));
    table.SetFiltered(true);
    // Setting the text of an active filter parses it at once. On failure QTY = 3 stays in force,
    // leaving only Rossi.
    EXPECT_THROW(table.SetFilter(QStringLiteral("QTY = ")), EDatabaseError);
    EXPECT_EQ(table.RecordCount(), 1);
}

TEST_F(MemoFixture, AFilterSetWhileClosedAppliesAtOpen)
{
    people();
    table.Close();
    table.SetFilter(QStringLiteral("QTY > 2"));
    // Set while the table is closed, the filter is parsed only at Open.
    table.SetFiltered(true);
    table.Open();
    add({Variant(QStringLiteral("Neri")), Variant(1.0), Variant(9)});
    add({Variant(QStringLiteral("Gialli")), Variant(1.0), Variant(1)});
    // The people rows were lost on Close, and of the two new rows only Neri has QTY over 2.
    EXPECT_EQ(column(QStringLiteral("NAME")), QStringList{"Neri"});
    table.Close();
    table.SetFilter(QStringLiteral("QTY >"));
    // Open throws, yet the table ends up active with filtering off.
    EXPECT_THROW(table.Open(), EDatabaseError); // reported, and the table opens unfiltered
    EXPECT_TRUE(table.Active());
    EXPECT_FALSE(table.Filtered());
}

TEST_F(MemoFixture, LocateOptions)
{
    people();
    struct Case {
        const char* key;
        unsigned options;
        const char* found; // nullptr: not found
    };
    // Each search starts from Last (O'Brien), so a miss is seen to keep that record. A partial,
    // case-insensitive 'ab' finds abacus before Abbot. The key holding quotes and OR is compared
    // as plain text.
    const std::vector<Case> cases = {
        {"ab", loPartialKey | loCaseInsensitive, "abacus"},
        {"Ab", loPartialKey, "Abbot"},
        {"ABBOT", loCaseInsensitive, "Abbot"},
        {"ABBOT", 0, nullptr},
        {"Abbot", 0, "Abbot"},
        {"O'Brien", 0, "O'Brien"},
        {"x' OR '1'='1", 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        table.Last();
        bool found = table.Locate(QStringLiteral("NAME"), Variant(QString::fromLatin1(c.key)), c.options);
        EXPECT_EQ(found, c.found != nullptr);
        EXPECT_EQ(table.FieldByName(QStringLiteral("NAME"))->AsString(), QString::fromLatin1(c.found ? c.found : "O'Brien"));
    }
    // Several field names are separated by ';' and take an array of values, all of which must
    // match.
    EXPECT_TRUE(table.Locate(QStringLiteral("NAME;QTY"),
                             Variant::fromArray({Variant(QStringLiteral("Rossi")), Variant(3)}), 0));
    EXPECT_FALSE(table.Locate(QStringLiteral("NAME;QTY"),
                              Variant::fromArray({Variant(QStringLiteral("Rossi")), Variant(4)}), 0));
    // An unknown field name makes Locate return false instead of throwing.
    EXPECT_FALSE(table.Locate(QStringLiteral("NOSUCH"), Variant(1), 0));
}

TEST_F(MemoFixture, FailedPostLeavesTheRecordBeingEdited)
{
    // The fourth argument makes CODE required, and its size limits it to 4 characters.
    table.FieldDefs().Add(QStringLiteral("CODE"), ftString, 4, true);
    table.FieldDefs().Add(QStringLiteral("N"), ftSmallint);
    table.RebuildFields();
    table.Open();
    table.Append();
    table.FieldByName(QStringLiteral("N"))->SetAsInteger(5);
    // The failed Post leaves the record in dsInsert, so it can still be completed.
    EXPECT_THROW(table.Post(), EDatabaseError); // CODE is required
    EXPECT_EQ(table.State(), dsInsert);
    // Values are checked when set: 7 characters exceed size 4, 70000 is outside the smallint range
    // and 'abc' is no number. Each throws, and N keeps its 5.
    EXPECT_THROW(table.FieldByName(QStringLiteral("CODE"))->SetAsString(QStringLiteral("TOOLONG")), EDatabaseError);
    EXPECT_THROW(table.FieldByName(QStringLiteral("N"))->SetAsInteger(70000), EDatabaseError);
    EXPECT_THROW(table.FieldByName(QStringLiteral("N"))->SetAsString(QStringLiteral("abc")), EDatabaseError);
    table.FieldByName(QStringLiteral("CODE"))->SetAsString(QStringLiteral("AB"));
    table.Post();
    EXPECT_EQ(table.RecordCount(), 1);
    EXPECT_EQ(table.FieldByName(QStringLiteral("N"))->AsInteger(), 5);
}

TEST_F(MemoFixture, ScrollEventsFireWhileControlsAreDisabled)
{
    people();
    int scrolls = 0;
    table.AfterScroll = [&](TDataSet*) { ++scrolls; };
    table.DisableControls();
    EXPECT_TRUE(table.ControlsDisabled());
    table.First();
    table.Next();
    table.EnableControls();
    // Scroll events fire even with controls disabled: First and Next give one each.
    EXPECT_EQ(scrolls, 2);
}

TEST_F(MemoFixture, StreamsItsCaptionAndFieldDefinitions)
{
    registerMemoTableClass();
    people();
    table.SetName(QStringLiteral("Result"));
    table.SetCaption(QStringLiteral("Totals"));
    // Closed before writing. The copy comes back closed, holding the caption and the three
    // definitions with their name, size and type.
    table.Close();
    QByteArray bytes = WriteComponentRes(QString(), &table);
    TMemoTable copy;
    ReadComponentRes(bytes, &copy);
    EXPECT_EQ(copy.Caption(), QStringLiteral("Totals"));
    ASSERT_EQ(copy.FieldDefs().Count(), 3);
    EXPECT_EQ(copy.FieldDefs()[0]->Name(), QStringLiteral("NAME"));
    EXPECT_EQ(copy.FieldDefs()[0]->Size(), 20);
    EXPECT_EQ(copy.FieldDefs()[2]->DataType(), ftInteger);
    EXPECT_FALSE(copy.Active());
}

} // namespace
