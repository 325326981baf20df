// The transfer functions, the condition codes and the select-only check,
// as tables of cases.

#include "core/Util.h"
#include "dbtools/batch/BatchTexts.h"
#include "dbtools/batch/SelectOnly.h"
#include "dbtools/batch/TransferFunctions.h"
#include "platform/classlib/DateTime.h"

#include <QDate>
#include <gtest/gtest.h>
#include <map>

namespace {

// A single null Variant serves as a source value and as an expected result.
const Variant kNull = Variant::Null();
Variant S(const char* s) { return Variant(QString::fromUtf8(s)); }
// Dates are built with EncodeDate, so they compare with what the date functions return.
Variant D(int y, int m, int d) { return Variant::fromDateTime(EncodeDate(y, m, d)); }

// Builds one TransferInput and evaluates it. The field lookup reads a fixed set of fields: CITY is
// text, QTY is 40 and NOTE is null. Any other name throws EConvertError, which the error test
// expects to come out of TransferValueOf as BatchValueError.
Variant run(int f, const char* custom, const Variant& source, int row = 1)
{
    TransferInput in;
    in.function = f;
    in.custom = QString::fromUtf8(custom);
    in.source = source;
    in.row = row;
    // Because the map is static, it is built once and the capture-free lambda below can still
    // reach it.
    static const std::map<QString, Variant> fields{{QStringLiteral("CITY"), S("Pavia")},
                                                   {QStringLiteral("QTY"), Variant(40)},
                                                   {QStringLiteral("NOTE"), kNull}};
    in.fieldValue = [](const QString& name) {
        auto it = fields.find(name);
        if (it == fields.end())
            throw EConvertError(QStringLiteral("Field '%1' not found").arg(name));
        return it->second;
    };
    return TransferValueOf(in);
}

// The row defaults to 1; only the counter cases of function 20 set it.
struct Case {
    int function;
    const char* custom;
    Variant source;
    Variant expected;
    int row = 1;
};

} // namespace

TEST(TransferFunctions, EachFunctionGivesItsValue)
{
    // Worked numbers: function 4 adds the custom number, and reads "1936,27" the same as
    // "1936.27", so 10 gives 1946.27. Function 13 rounds half to even, so 2.5 becomes 2 and 3.5
    // becomes 4; with -1 decimals 1234 becomes 1230. Function 14 cuts toward zero, so -2.9 becomes
    // -2. Function 20 gives custom + row - 1, so custom 0 at row 7 gives 6. Function 26 numbers
    // Monday 1 and Sunday 7.
    const Case cases[] = {
        {0, "", S("abc"), S("abc")},
        {0, "", kNull, kNull},
        {1, "hello", S("abc"), S("hello")},
        {2, "X", S("abc"), S("abcX")},
        {2, "X", kNull, S("X")},
        {3, "X", S("abc"), S("Xabc")},
        {4, "1936,27", Variant(10), Variant(1946.27)},
        {4, "1936.27", Variant(10), Variant(1946.27)},
        {4, "", Variant(10), Variant(10.0)},
        {5, "10", Variant(3), Variant(7.0)},
        {6, "10", Variant(3), Variant(-7.0)},
        {7, "2,5", Variant(4), Variant(10.0)},
        {8, "4", Variant(10), Variant(2.5)},
        {9, "10", Variant(4), Variant(2.5)},
        {10, "CITY", S("abc"), S("abcPavia")},
        {10, "NOTE", S("abc"), S("abc")},
        {11, "CITY", S("abc"), S("Paviaabc")},
        {12, "QTY", Variant(2), Variant(42.0)},
        {13, "0", Variant(2.5), Variant(2.0)},
        {13, "0", Variant(3.5), Variant(4.0)},
        {13, "1", Variant(-2.25), Variant(-2.2)},
        {13, "-1", Variant(1234.0), Variant(1230.0)},
        {13, "2", kNull, kNull},
        {14, "2", Variant(2.349), Variant(2.34)},
        {14, "0", Variant(-2.9), Variant(-2.0)},
        // At the bounds of the decimals: nothing that far to round, or zero.
        {13, "308", Variant(2.5), Variant(2.5)},
        {14, "20", Variant(2.349), Variant(2.349)},
        {13, "-308", Variant(2.5), Variant(0.0)},
        {15, "3", S("ABCDEF"), S("ABC")},
        {15, "0", S("ABCDEF"), S("")},
        {15, "-2", S("ABCDEF"), S("")},
        {15, "99", S("ABCDEF"), S("ABCDEF")},
        {16, "3", S("ABCDEF"), S("CDEF")},
        {16, "0", S("ABCDEF"), S("ABCDEF")},
        {16, "-5", S("ABCDEF"), S("ABCDEF")},
        {16, "99", S("ABCDEF"), S("")},
        {17, "", S("m\u00FCller"), S("M\u00DCLLER")},
        {17, "", kNull, kNull},
        {18, "", S("ABC"), S("abc")},
        {19, "", S("hELLO wORLD"), S("Hello world")},
        {19, "", S(""), S("")},
        {19, "", kNull, kNull},
        {20, "100", kNull, Variant(qint64(100)), 1},
        {20, "100", kNull, Variant(qint64(101)), 2},
        {20, "0", kNull, Variant(qint64(6)), 7},
        {21, "yyyymmdd", D(2024, 3, 25), S("20240325")},
        {21, "yyyymmdd", kNull, kNull},
        {22, "DD/MM/YYYY", S("25/03/2024"), D(2024, 3, 25)},
        {22, "YYYYMMDD", kNull, kNull},
        {23, "", Variant(20240325), D(2024, 3, 25)},
        {23, "", kNull, kNull},
        {24, "", Variant(130509), Variant::fromDateTime(EncodeTime(13, 5, 9))},
        {24, "", Variant(905), Variant::fromDateTime(EncodeTime(0, 9, 5))},
        {25, "6", Variant(905), S("000905")},
        {25, "2", Variant(905), S("905")},
        {25, "6", kNull, kNull},
        {26, "", D(2024, 3, 25), Variant(1)}, // a Monday
        {26, "", Variant(20240331), Variant(7)},
        {26, "", Variant(true), Variant(-1)},
        {26, "", kNull, kNull},
    };
    for (const Case& c : cases) {
        // The trace names the case, so a failure inside the loop shows which row of the table
        // broke.
        SCOPED_TRACE(testing::Message() << "function " << c.function << " custom \"" << c.custom << "\" source "
                                        << c.source.toString().toStdString());
        const Variant got = run(c.function, c.custom, c.source, c.row);
        // The type is checked first, so 10 and 10.0 count as different. Doubles are then compared
        // within 1e-9 because values such as 1946.27 have no exact binary form, and every other
        // type is compared with Variant::equals.
        EXPECT_EQ(got.type(), c.expected.type()) << got.toString().toStdString();
        if (c.expected.type() == TVarType::Double)
            EXPECT_NEAR(got.toDouble(), c.expected.toDouble(), 1e-9);
        else
            EXPECT_TRUE(Variant::equals(got, c.expected)) << got.toString().toStdString();
    }
}

TEST(TransferFunctions, TheClockFunctionsGiveTheTimeOfTheRun)
{
    // Function 29's result must fall between the time taken before the call and the time taken
    // after it. Function 27 must equal today's date, function 28 must be a time of day under one
    // whole day, and function 30 formats with the custom mask.
    const double before = Now();
    EXPECT_DOUBLE_EQ(run(27, "", kNull).toDateTime(), Date());
    const double now = run(29, "", kNull).toDateTime();
    EXPECT_GE(now, before - 1e-6);
    EXPECT_LE(now, Now() + 1e-6);
    EXPECT_LT(run(28, "", kNull).toDateTime(), 1.0);
    EXPECT_EQ(run(30, "yyyy", kNull).toString(), QString::number(QDate::currentDate().year()));
}

TEST(TransferFunctions, AValueThatCannotBeComputedIsAnErrorNotZero)
{
    const struct {
        int function;
        const char* custom;
        Variant source;
    } cases[] = {
        {8, "0", Variant(10)},          // division by zero
        {9, "5", Variant(0)},           // division by zero
        {4, "abc", Variant(10)},        // custom value no number
        {13, "two", Variant(2.5)},
        {13, "400", Variant(2.5)},      // decimals no double has
        {13, "-400", Variant(2.5)},
        {13, "1e6", Variant(2.5)},
        {14, "400", Variant(2.5)},
        {14, "-1e6", Variant(2.5)},
        {13, "-308", Variant(1.7e308)}, // rounds up past the largest double
        {7, "1e308", Variant(10)},      // a product no double holds
        {4, "1e308", Variant(1.7e308)},
        {22, "YYYYMMDD", S("2024-13-45")}, // does not fit the mask
        {22, "DD/MM/YYYY", S("31/02/2024")},
        {23, "", Variant(20241399)},    // no such date
        {24, "", Variant(1234567)},     // more than six digits
        {24, "", Variant(256000)},      // hour 25
        {26, "", S("not a date")},
        {2, "X", Variant(5)},           // a number and a text do not add
        {12, "MISSING", Variant(1)},    // no such field
        {25, "1e12", Variant(905)},     // a padded text of a trillion characters
        {25, "65536", Variant(905)},
        {20, "1e300", kNull},           // a counter no integer holds
        {20, "9223372036854775807", kNull},
        {4, "nan", Variant(1)},
        {31, "", Variant(1)},           // no such function
        {-1, "", Variant(1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "function " << c.function << " custom " << c.custom);
        EXPECT_THROW(run(c.function, c.custom, c.source), BatchValueError);
    }
}

TEST(TransferFunctions, TheThirtyOneCaptionsAreInFunctionOrder)
{
    // Captions are indexed by function number, so entry 13 is the rounding function. A number past
    // the last one gives an empty caption.
    const QStringList captions = BatchText::TransferFunctionCaptions();
    ASSERT_EQ(captions.size(), BatchText::TransferFunctionCount);
    EXPECT_EQ(captions[0], QStringLiteral("Source Field"));
    EXPECT_EQ(captions[13], QStringLiteral("Round Source Field to the \"Custom\" Decimal"));
    EXPECT_EQ(captions[30], QStringLiteral("[DATE/TIME] of type String with format \"Custom\""));
    EXPECT_TRUE(BatchText::TransferFunctionCaption(31).isEmpty());
}

// Examples of how the codes read, from the cases below. An empty code, "1", or a code starting
// "00", "10" or "01" holds for any value. "12" means "not equal" and "11" means "equal", compared
// case-sensitively. "13" means "greater than" and "14" means "less than", so 150 > 100 holds. "15"
// holds only for null. "16" means the field contains the rest of the code, and "17" means the
// field is contained in it. A comparison that cannot be made gives false.
TEST(RelationConditions, CodesDecideWhichRowsARelationAppliesTo)
{
    const struct {
        const char* code;
        Variant field;
        bool holds;
    } cases[] = {
        {"", S("x"), true},         {"1", S("x"), true},          {"00", S("x"), true},
        {"10ABC", S("x"), true},    {"01ABC", S("x"), true},      {"12ABC", S("ABD"), true},
        {"12ABC", S("ABC"), false}, {"12ABC", kNull, true},       {"11ABC", S("ABC"), true},
        {"11ABC", S("abc"), false}, {"15", kNull, true},          {"15", S(""), false},
        {"13100", Variant(150), true}, {"13100", Variant(50), false}, {"14100", Variant(50), true},
        {"13abc", Variant(150), false}, // cannot compare: false
        {"16BC", S("ABCD"), true},  {"16bc", S("ABCD"), false},   {"16", S("ABCD"), false},
        {"17ABCD", S("BC"), true},  {"17ABCD", S(""), false},     {"17ABCD", kNull, false},
        {"18x", S("x"), false},     {"11", kNull, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(ConditionHolds(ParseCondition(QString::fromUtf8(c.code)), c.field), c.holds);
    }
    // A code whose first two characters are not both digits is refused, although codes shorter
    // than two characters parse.
    EXPECT_THROW(ParseCondition(QStringLiteral("1x")), BatchValueError);
    EXPECT_THROW(ParseCondition(QStringLiteral("a1")), BatchValueError);
}

TEST(SelectOnly, OnlyStatementsThatReadPass)
{
    const struct {
        const char* sql;
        bool ok;
    } cases[] = {
        {"SELECT * FROM T", true},
        {"  select UPDATED, LAST_UPDATE, DELETED_AT from t", true},
        {"-- update first\nSELECT 'DELETE' AS x FROM t /* insert */", true},
        {"SELECT \"update\" FROM t", true},
        {"WITH a AS (SELECT 1 AS n) SELECT n FROM a", true},
        {"(SELECT 1) UNION (SELECT 2)", true},
        {"UPDATE t SET a = 1", false},
        {"DELETE FROM t", false},
        {"INSERT INTO t SELECT * FROM u", false},
        {"SELECT * INTO copy FROM t", false},
        {"SELECT 1; DELETE FROM t", false},
        {"WITH d AS (DELETE FROM t RETURNING *) SELECT * FROM d", false},
        {"WITH a AS (SELECT 1) UPDATE t SET x = 1", false},
        {"PRAGMA writable_schema = 1", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsSelectOnly(QString::fromUtf8(c.sql)), c.ok) << c.sql;
}
