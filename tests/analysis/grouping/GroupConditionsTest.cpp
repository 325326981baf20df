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
        {"CITY", Variant(QStringLiteral("Rome")), ftString, "CITY = 'Rome'"},
        {"NAME", Variant(QStringLiteral("O'Brien")), ftString, "NAME = 'O''Brien'"},
        {"NAME", Variant(QStringLiteral("''")), ftWideString, "NAME = ''''''"},
        {"NAME", Variant(QStringLiteral("+")), ftFixedChar, "NAME = '+'"},
        {"QTY", Variant(qint64(42)), ftInteger, "QTY = 42"},
        {"QTY", Variant(qint64(-9000000000LL)), ftLargeint, "QTY = -9000000000"},
        {"PRICE", Variant(2.0), ftFloat, "PRICE = 2"},
        {"PRICE", Variant(0.1), ftFloat, "PRICE = 0.10000000000000001"},
        {"PRICE", Variant(-1.25), ftBCD, "PRICE = -1.25"},
        {"PAID", Variant(true), ftBoolean, "PAID = TRUE"},
        {"PAID", Variant(false), ftBoolean, "PAID = FALSE"},
        // Dates in the month-first text the query reads as a date, whatever
        // the user's date format.
        {"BORN", Variant::fromDateTime(day), ftDate, "BORN = '01/02/1980'"},
        {"SEEN", Variant::fromDateTime(EncodeDate(2024, 3, 25) + EncodeTime(10, 30, 0)), ftDateTime,
         "SEEN = '03/25/2024 10:30:00'"},
        {"SEEN", Variant::fromDateTime(EncodeDate(2024, 3, 25) + EncodeTime(10, 30, 0, 250)), ftDateTime,
         "SEEN = '2024-03-25 10:30:00.250'"},
        {"AT", Variant::fromDateTime(EncodeTime(8, 5, 9)), ftTime, "AT = '08:05:09'"},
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
    for (const char* name : {"COUNTRY", "NAME", "QTY", "PRICE", "BORN", "SEEN", "AT"}) {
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
