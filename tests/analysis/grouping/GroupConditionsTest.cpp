// The condition a group adds: its text for each kind of value, and that
// the enhanced query, given that text, selects exactly the group's rows.
#include "GroupingFixture.h"

#include "analysis/grouping/DBGroupTreeView.h"
#include "analysis/grouping/GroupConditions.h"
#include "components/trees/TreeNode.h"
#include "platform/classlib/DateTime.h"

TEST(GroupConditionTest, WritesEachKindOfValueSoThatItIsBoundWithItsType)
{
    const TDateTime day = EncodeDate(1980, 1, 2);
    const struct {
        const char* field;
        Variant value;
        TFieldType type;
        const char* line;
    } cases[] = {
        {"CITY", Variant(QStringLiteral("Rome")), ftString, "CITY = {s 'Rome'}"},
        {"NAME", Variant(QStringLiteral("O'Brien")), ftString, "NAME = {s 'O''Brien'}"},
        {"NAME", Variant(QStringLiteral("''")), ftWideString, "NAME = {s ''''''}"},
        {"NAME", Variant(QStringLiteral("+")), ftFixedChar, "NAME = {s '+'}"},
        {"QTY", Variant(qint64(42)), ftInteger, "QTY = 42"},
        {"QTY", Variant(qint64(-9000000000LL)), ftLargeint, "QTY = -9000000000"},
        {"PRICE", Variant(2.0), ftFloat, "PRICE = 2"},
        {"PRICE", Variant(0.1), ftFloat, "PRICE = 0.10000000000000001"},
        {"PRICE", Variant(-1.25), ftBCD, "PRICE = -1.25"},
        {"PAID", Variant(true), ftBoolean, "PAID = TRUE"},
        {"PAID", Variant(false), ftBoolean, "PAID = FALSE"},
        // Texts that read like dates or numbers stay texts.
        {"CODE", Variant(QStringLiteral("01/02/1980")), ftString, "CODE = {s '01/02/1980'}"},
        {"CODE", Variant(QStringLiteral("12")), ftString, "CODE = {s '12'}"},
        // Dates, times and time stamps in their typed forms, whatever the
        // user's date format.
        {"BORN", Variant::fromDateTime(day), ftDate, "BORN = {d '1980-01-02'}"},
        {"SEEN", Variant::fromDateTime(EncodeDate(2024, 3, 25) + EncodeTime(10, 30, 0)), ftDateTime,
         "SEEN = {ts '2024-03-25 10:30:00'}"},
        {"SEEN", Variant::fromDateTime(EncodeDate(2024, 3, 25) + EncodeTime(10, 30, 0, 250)), ftDateTime,
         "SEEN = {ts '2024-03-25 10:30:00.250'}"},
        {"AT", Variant::fromDateTime(EncodeTime(8, 5, 9)), ftTime, "AT = {t '08:05:09'}"},
        // No value equals NULL: a null group is written as such.
        {"CITY", Variant::Null(), ftString, "CITY IS NULL"},
        {"QTY", Variant::Null(), ftInteger, "QTY IS NULL"},
        {"BORN", Variant(), ftDate, "BORN IS NULL"},
        // Names that are not plain identifiers are quoted.
        {"A\"B", Variant(qint64(1)), ftInteger, "\"A\"\"B\" = 1"},
        {"UNIT-PRICE", Variant(qint64(1)), ftInteger, "\"UNIT-PRICE\" = 1"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(CanGroupBy(QString::fromUtf8(c.field))) << c.field;
    // A condition line ends its field at the first blank.
    for (const char* name : {"HOME TOWN", "TAB\tNAME", "", " "})
        EXPECT_FALSE(CanGroupBy(QString::fromUtf8(name))) << name;
    for (const auto& c : cases)
        EXPECT_EQ(GroupConditionLine(QString::fromUtf8(c.field), c.value, c.type), QString::fromUtf8(c.line))
            << c.field << " " << c.line;
}

// For every kind of column: each first-level group, applied, shows
// exactly the rows the database counts for that value (nulls included).
TEST_F(GroupingTest, EveryGroupSelectsExactlyItsRows)
{
    for (const char* name : {"COUNTRY", "NAME", "QTY", "PRICE", "BORN", "SEEN", "AT", "CODE"}) {
        const QString field = QString::fromUtf8(name);
        SCOPED_TRACE(name);
        auto query = makeQuery();
        TDBGroupTreeView tree;
        tree.SetQuery(query.get());
        tree.SetFieldList({field});
        tree.Rebuild();
        const QString column = GroupFieldReference(field);
        const QStringList expected =
            rows(QStringLiteral("SELECT COUNT(*) FROM CUST GROUP BY %1 ORDER BY %1").arg(column));
        TTreeNode* root = tree.Root();
        ASSERT_EQ(root->Count(), expected.size());
        // Distinct groups read differently (time stamps apart by
        // milliseconds included).
        QSet<QString> texts;
        for (int i = 0; i < root->Count(); ++i)
            texts.insert(root->Item(i)->Text());
        EXPECT_EQ(texts.size(), root->Count());
        QStringList counts;
        int total = 0;
        for (int i = 0; i < root->Count(); ++i) {
            tree.SetSelected(root->Item(i));
            tree.ApplyNodeFilter();
            const int n = query->RecordCount();
            counts << QString::number(n);
            total += n;
        }
        EXPECT_EQ(counts, expected);
        EXPECT_EQ(total, 8);
    }
}

// What a group's node shows: floating values at their shortest exact form
// (a single-precision value as the single it is), time stamps with their
// milliseconds when they have some, anything else as its field shows it.
TEST(GroupConditionTest, EachGroupShowsItsValueSoThatDistinctGroupsReadDifferently)
{
    const struct {
        Variant value;
        TFieldType type;
        const char* shown; // the field's own text
        const char* text;
    } cases[] = {
        {Variant(0.1), ftFloat, "0.1", "0.1"},
        {Variant(double(0.1f)), ftFloat, "0.100000001490116", "0.1"}, // REAL on PostgreSQL
        {Variant(1.0 / 3), ftFloat, "0.333333333333333", "0.3333333333333333"},
        {Variant(2.0), ftFloat, "2", "2"},
        {Variant(-1.25), ftBCD, "-1.25", "-1.25"},
        {Variant(qint64(42)), ftInteger, "42", "42"},
        {Variant::fromDateTime(EncodeDate(2024, 3, 25) + EncodeTime(10, 30, 0, 250)), ftDateTime, "25/03/2024 10:30:00",
         "25/03/2024 10:30:00.250"},
        {Variant::fromDateTime(EncodeDate(2024, 3, 25) + EncodeTime(10, 30, 0)), ftDateTime, "25/03/2024 10:30:00",
         "25/03/2024 10:30:00"},
        {Variant::fromDateTime(EncodeTime(8, 5, 9, 7)), ftTime, "08:05:09", "08:05:09.007"},
        {Variant(QStringLiteral("01/02/1980")), ftString, "01/02/1980", "01/02/1980"},
        {Variant::Null(), ftFloat, "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GroupValueText(c.value, c.type, QString::fromUtf8(c.shown)), QString::fromUtf8(c.text)) << c.text;
    // Two values that would read alike show every digit.
    EXPECT_EQ(GroupValueText(Variant(double(0.1f)), ftFloat, QString(), true), QStringLiteral("0.10000000149011612"));
}
