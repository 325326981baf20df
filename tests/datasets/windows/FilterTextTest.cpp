// How filter conditions become client filter texts: splitting, quoting,
// numbers and dates checked, placeholder tokens, and the joining of filters.
#include "WindowTestSupport.h"

#include "datasets/DSetFilters.h"
#include "datasets/EnhQuery.h"
#include "platform/classlib/DateTime.h"

namespace {

// SplitCondition trims the text and cuts it at the first two runs of blanks into field, operator
// and value. The value keeps its inner blanks and quotes. For example, "  CITY   IS   NOT NULL "
// gives CITY, IS and "NOT NULL". Parts that are missing come back empty, as the last two cases
// show.
TEST(SplitConditionTest, SplitsAtTheFirstTwoBlanks)
{
    const struct {
        QString text, field, op, value;
    } cases[] = {
        {"NAME = 'O''Brien is here'", "NAME", "=", "'O''Brien is here'"},
        {"  CITY   IS   NOT NULL ", "CITY", "IS", "NOT NULL"},
        {"CITY IS", "CITY", "IS", ""},
        {"CITY", "CITY", "", ""},
    };
    for (const auto& c : cases) {
        QString field, op, value;
        SplitCondition(c.text, field, op, value);
        EXPECT_EQ(field, c.field) << c.text.toStdString();
        EXPECT_EQ(op, c.op) << c.text.toStdString();
        EXPECT_EQ(value, c.value) << c.text.toStdString();
    }
}

// Each filter is wrapped in parentheses, and a bracketed entry puts its word between the filters
// on either side. Blank entries and a trailing separator with nothing after it are dropped, so {"
// ", "A1", "[OR]"} gives just "(A1)", and an empty list gives an empty text.
TEST(BuildClientFilterTest, JoinsFiltersInParenthesesWithTheirSeparators)
{
    EXPECT_EQ(BuildClientFilter({"A1 AND A2", "[OR]", "B1"}), QStringLiteral("(A1 AND A2) OR (B1)"));
    EXPECT_EQ(BuildClientFilter({"A1 AND A2", "[AND]", "B1"}), QStringLiteral("(A1 AND A2) AND (B1)"));
    EXPECT_EQ(BuildClientFilter({"  ", "A1", "[OR]"}), QStringLiteral("(A1)"));
    EXPECT_EQ(BuildClientFilter({}), QString());
}

// Integer and float values must parse as numbers, or EFilterError is thrown. Text is quoted with
// its inner quotes doubled, so a quote in the input stays inside one literal. A date in slash form
// or ISO form becomes the same quoted ISO date, and an unparsable date throws.
TEST(ClientLiteralTest, NumbersAndDatesAreCheckedTextsQuoted)
{
    EXPECT_EQ(ClientFilterLiteralFromText("12", ftInteger, "ID"), QStringLiteral("12"));
    EXPECT_EQ(ClientFilterLiteralFromText("2.5", ftFloat, "P"), QStringLiteral("2.5"));
    EXPECT_THROW(ClientFilterLiteralFromText("1 OR 1=1", ftInteger, "ID"), EFilterError);
    EXPECT_EQ(ClientFilterLiteralFromText("O'Brien", ftString, "NAME"), QStringLiteral("'O''Brien'"));
    EXPECT_EQ(ClientFilterLiteralFromText("x') OR (1=1", ftString, "NAME"), QStringLiteral("'x'') OR (1=1'"));
    EXPECT_EQ(ClientFilterLiteralFromText("12/31/1990", ftDate, "BORN"), QStringLiteral("'1990-12-31'"));
    EXPECT_EQ(ClientFilterLiteralFromText("1990-12-31", ftDate, "BORN"), QStringLiteral("'1990-12-31'"));
    EXPECT_THROW(ClientFilterLiteralFromText("someday", ftDate, "BORN"), EFilterError);
}

// This fixture opens a query on CUST so that field types and field names can be checked. It also
// fixes the clock and replaces the value prompt.
class ClientConditionTest : public DataSetWindowTest {
protected:
    void SetUp() override
    {
        DataSetWindowTest::SetUp();
        query = std::make_unique<TEnhQuery>();
        query->SetDatabaseName(QStringLiteral("WINTEST"));
        query->ZFrom()->Add(QStringLiteral("CUST"));
        ASSERT_TRUE(query->ApplySQL(true));
        context.dataSet = query.get();
        // The clock is half a day past a fixed date, so the expected dates below show that date
        // tokens drop the time part.
        context.now = [] { return EncodeDate(2024, 3, 15) + 0.5; };
        // Each call records the field it asks about and hands out the queued answers front first.
        // Once they run out it returns nullopt, which stands for a cancelled prompt.
        context.ask = [this](const QString& field) -> std::optional<QString> {
            asked << field;
            if (answers.isEmpty())
                return std::nullopt;
            return answers.takeFirst();
        };
    }
    std::unique_ptr<TEnhQuery> query;
    TClientConditionContext context;
    QStringList asked, answers;
};

// A value without quotes is quoted by the field's type, and a lower-case NOT NULL is upper-cased.
// Date tokens resolve against context.now whether or not they are quoted: YESTERDAY is one day
// back, and the month and year begin tokens give the 1st. An ASK token takes the next answer and
// quotes or checks it like any typed value.
TEST_F(ClientConditionTest, StoredValuesAndTokensBecomeSafeLiterals)
{
    answers = {QStringLiteral("O'Brien"), QStringLiteral("3")};
    const struct {
        QString condition, expected;
    } cases[] = {
        {"NAME = 'O''Brien'", "NAME = 'O''Brien'"},
        {"NAME = Bob", "NAME = 'Bob'"},
        {"ID >= 2", "ID >= 2"},
        {"CITY IS NULL", "CITY IS NULL"},
        {"CITY IS not null", "CITY IS NOT NULL"},
        {"NAME LIKE 'B%'", "NAME LIKE 'B%'"},
        {"NAME = '[ASK FOR  VALUE]'", "NAME = 'O''Brien'"},
        {"ID = [ASK FOR  VALUE]", "ID = 3"},
        {"BORN = '[THIS  DAY]'", "BORN = '2024-03-15'"},
        {"BORN >= [YESTERDAY]", "BORN >= '2024-03-14'"},
        {"BORN >= '[THIS MONTH BEGIN]'", "BORN >= '2024-03-01'"},
        {"BORN >= [THIS YEAR BEGIN]", "BORN >= '2024-01-01'"},
        {"BORN = '12/31/1990'", "BORN = '1990-12-31'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClientFilterCondition(c.condition, context), c.expected) << c.condition.toStdString();
    // Only the two ASK tokens call ask, in the order they appear, so the recorded fields are
    // exactly NAME then ID.
    EXPECT_EQ(asked, (QStringList{"NAME", "ID"}));
}

// Each of these is refused with EFilterError: an answer that is no number for ID, extra text after
// a number, IS followed by something other than NULL or NOT NULL, an unknown operator, a field the
// dataset lacks, and a date text that does not parse.
TEST_F(ClientConditionTest, WrongValuesOperatorsAndFieldsAreRefused)
{
    answers = {QStringLiteral("1 OR 1=1")};
    for (const QString& condition :
         {QStringLiteral("ID = [ASK FOR  VALUE]"), QStringLiteral("ID = 1 OR 1=1"), QStringLiteral("CITY IS 'Rome'"),
          QStringLiteral("CITY ; 'Rome'"), QStringLiteral("NOPE = 1"), QStringLiteral("BORN = 'tomorrow'")})
        EXPECT_THROW(ClientFilterCondition(condition, context), EFilterError) << condition.toStdString();
}

TEST_F(ClientConditionTest, AskCancelledGivesAnEmptyValue)
{
    // With no answers queued the prompt counts as cancelled, and the value becomes an empty quoted
    // text instead of an error.
    EXPECT_EQ(ClientFilterCondition("NAME = '[ASK FOR  VALUE]'", context), QStringLiteral("NAME = ''"));
}

} // namespace
