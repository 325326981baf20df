/*
 * Checks the Variant type's arithmetic, text formatting, conversions, comparisons, arrays and
 * in-place UTF-8 text reads against fixed expectations. Two parameterised tables,
 * VariantArithmetic and VariantCompare, run one case per row under point format settings. Their
 * cases are PrintTo-labelled so a failing row reports its name. Standalone tests cover raised
 * EVariantError faults, comma settings, kind checks, RoundHalfEven and copy isolation. Each test
 * installs a TFormatSettingsOverride before it parses or prints text, because number and date
 * texts follow the current settings.
 */
#include "FormatTestSettings.h"

#include "platform/classlib/DateTime.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/Variant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <functional>
#include <ostream>
#include <limits>
#include "support/Utf8Text.h"

namespace {

// Wraps S(text) in a Variant so the tables can write text operands briefly.
Variant V(const char* text)
{
    return Variant(S(text));
}

// The operation is kept as a function so it runs only inside the test body, after the point
// settings are in force, because text parsing and the result's toString both follow those
// settings.
struct ArithmeticCase {
    const char* what;
    std::function<Variant()> compute;
    TVarType type;
    QString text; // toString() of the result, point settings
};

// Lets gtest name a failing parameter by its label rather than dumping the struct's bytes.
void PrintTo(const ArithmeticCase& c, std::ostream* os)
{
    *os << c.what;
}

class VariantArithmetic : public ::testing::TestWithParam<ArithmeticCase> {};

TEST_P(VariantArithmetic, GivesKindAndValue)
{
    // Point settings give '.' decimals and dd/mm/yyyy dates, which are the forms the expected
    // texts are written in.
    TFormatSettingsOverride settings(pointSettings());
    const ArithmeticCase& c = GetParam();
    const Variant r = c.compute();
    // Kinds are compared through typeName so a mismatch prints readable names instead of enum
    // numbers.
    EXPECT_EQ(Variant::typeName(r.type()), Variant::typeName(c.type)) << c.what;
    EXPECT_EQ(r.toString(), c.text) << c.what;
}

// Adding 1 to this value cannot stay in Int64, which pushes the result on to Double.
const qint64 kMax64 = std::numeric_limits<qint64>::max();

INSTANTIATE_TEST_SUITE_P(
    Table, VariantArithmetic,
    ::testing::Values(
        ArithmeticCase{"int+int", [] { return Variant(2) + Variant(3); }, TVarType::Integer, S("5")},
        ArithmeticCase{"int32 overflow -> Int64", [] { return Variant(2147483647) + Variant(1); }, TVarType::Int64,
                       S("2147483648")},
        ArithmeticCase{"int32 product overflow", [] { return Variant(100000) * Variant(100000); },
                       TVarType::Int64, S("10000000000")},
        ArithmeticCase{"negating int32 min", [] { return -Variant(std::numeric_limits<int>::min()); },
                       TVarType::Int64, S("2147483648")},
        ArithmeticCase{"Int64 overflow -> double", [] { return Variant(kMax64) + Variant(1); }, TVarType::Double,
                       S("9.22337203685478E18")},
        ArithmeticCase{"smallints give integers",
                       [] { return Variant::fromSmallInt(30000) + Variant::fromSmallInt(30000); },
                       TVarType::Integer, S("60000")},
        ArithmeticCase{"int with float", [] { return Variant(1) + Variant(0.5); }, TVarType::Double, S("1.5")},
        ArithmeticCase{"single gives double", [] { return Variant::fromSingle(0.5f) * Variant(3); },
                       TVarType::Double, S("1.5")},
        ArithmeticCase{"Null left", [] { return Variant::Null() + Variant(1); }, TVarType::Null, S("")},
        ArithmeticCase{"Null right", [] { return Variant(2.5) * Variant::Null(); }, TVarType::Null, S("")},
        ArithmeticCase{"Null beats a bad text", [] { return Variant::Null() + V("abc"); }, TVarType::Null,
                       S("")},
        ArithmeticCase{"Null beats division by zero", [] { return Variant::Null() / Variant(0); },
                       TVarType::Null, S("")},
        ArithmeticCase{"Empty counts 0", [] { return Variant() + Variant(7); }, TVarType::Integer, S("7")},
        ArithmeticCase{"Empty counts \"\"", [] { return Variant() + V("ab"); }, TVarType::String, S("ab")},
        ArithmeticCase{"texts joined", [] { return V("ab") + V("cd"); }, TVarType::String, S("abcd")},
        ArithmeticCase{"integer text", [] { return V("2") + Variant(3); }, TVarType::Integer, S("5")},
        ArithmeticCase{"float text", [] { return V("2.5") * Variant(2); }, TVarType::Double, S("5")},
        ArithmeticCase{"texts subtracted as numbers", [] { return V("10") - V("4"); }, TVarType::Integer,
                       S("6")},
        ArithmeticCase{"True counts -1", [] { return Variant(true) + Variant(1); }, TVarType::Integer, S("0")},
        ArithmeticCase{"date plus number", [] { return Variant::fromDateTime(EncodeDate(2024, 3, 25)) + Variant(1); },
                       TVarType::Date, S("26/03/2024")},
        ArithmeticCase{"date minus date is a date-time",
                       [] {
                           // Noon on the 25th minus the 20th is 5.5 days. Read as a date serial,
                           // that prints as 04/01/1900 12:00:00. Together with 10 / 4 = 2.5
                           // printing as 01/01/1900 12:00:00, the expected texts place day 0 on
                           // 30/12/1899.
                           return Variant::fromDateTime(EncodeDate(2024, 3, 25) + 0.5)
                                  - Variant::fromDateTime(EncodeDate(2024, 3, 20));
                       },
                       TVarType::Date, S("04/01/1900 12:00:00")},
        ArithmeticCase{"date beside a date text",
                       [] { return Variant::fromDateTime(EncodeDate(2024, 3, 25)) - V("20/03/2024"); },
                       TVarType::Date, S("04/01/1900")},
        ArithmeticCase{"date divided", [] { return Variant::fromDateTime(10.0) / Variant(4); }, TVarType::Date,
                       S("01/01/1900 12:00:00")},
        ArithmeticCase{"currency exact",
                       [] { return Variant::fromCurrencyUnits(1000) + Variant::fromCurrencyUnits(2000); },
                       TVarType::Currency, S("0.3")},
        ArithmeticCase{"currency times integer", [] { return Variant::fromCurrency(1.25) * Variant(3); },
                       TVarType::Currency, S("3.75")},
        ArithmeticCase{"currency times currency rounds halves to even",
                       [] { return Variant::fromCurrencyUnits(5) * Variant::fromCurrency(0.5); },
                       TVarType::Currency, S("0.0002")},
        ArithmeticCase{"currency with double", [] { return Variant::fromCurrency(1.5) * Variant(0.5); },
                       TVarType::Double, S("0.75")},
        ArithmeticCase{"division gives double", [] { return Variant(7) / Variant(2); }, TVarType::Double,
                       S("3.5")},
        ArithmeticCase{"intDiv truncates", [] { return Variant::intDiv(Variant(7), Variant(2)); },
                       TVarType::Integer, S("3")},
        ArithmeticCase{"intDiv toward zero", [] { return Variant::intDiv(Variant(-7), Variant(2)); },
                       TVarType::Integer, S("-3")},
        ArithmeticCase{"intDiv rounds 2.5 to 2", [] { return Variant::intDiv(Variant(2.5), Variant(1)); },
                       TVarType::Integer, S("2")},
        ArithmeticCase{"intDiv rounds 3.5 to 4", [] { return Variant::intDiv(Variant(3.5), Variant(1)); },
                       TVarType::Integer, S("4")},
        ArithmeticCase{"intDiv rounds both", [] { return Variant::intDiv(Variant(7.5), Variant(2.5)); },
                       TVarType::Integer, S("4")},
        ArithmeticCase{"intDiv of a text", [] { return Variant::intDiv(V("9"), Variant(2)); }, TVarType::Integer,
                       S("4")},
        ArithmeticCase{"intDiv of Null", [] { return Variant::intDiv(Variant::Null(), Variant(0)); },
                       TVarType::Null, S("")},
        ArithmeticCase{"intDiv of currency 2.5", [] { return Variant::intDiv(Variant::fromCurrency(2.5), Variant(1)); },
                       TVarType::Integer, S("2")},
        ArithmeticCase{"mod keeps the dividend's sign", [] { return Variant::mod(Variant(-7), Variant(3)); },
                       TVarType::Integer, S("-1")},
        ArithmeticCase{"abs of a negative double", [] { return Variant(-2.5).abs(); }, TVarType::Double, S("2.5")},
        ArithmeticCase{"abs of Null", [] { return Variant::Null().abs(); }, TVarType::Null, S("")}));

// Each expression here must raise EVariantError rather than return a Null, an infinity or a
// partial result.
TEST(VariantFaults, BadOperandsRaise)
{
    TFormatSettingsOverride settings(pointSettings());
    EXPECT_THROW(V("abc") + Variant(1), EVariantError);
    EXPECT_THROW(Variant(1) - V("1.2.3"), EVariantError);
    EXPECT_THROW(Variant(1) / Variant(0), EVariantError);
    EXPECT_THROW(Variant(1.0) / Variant(0.0), EVariantError);
    EXPECT_THROW(Variant::intDiv(Variant(1), Variant(0.4)), EVariantError); // 0.4 rounds to 0
    EXPECT_THROW(Variant::mod(Variant(5), Variant(0)), EVariantError);
    EXPECT_THROW(Variant::fromArray({Variant(1)}) + Variant(1), EVariantError);
    // 1e308 * 10 exceeds the double range, and that overflow counts as a fault.
    EXPECT_THROW(Variant(1e308) * Variant(10.0), EVariantError);
    // Multiplying a text tries to turn it into Double, so the message names String as the source
    // kind and Double as the target.
    try {
        (void)(V("abc") * Variant(2));
        FAIL() << "no fault";
    } catch (const EVariantError& e) {
        EXPECT_EQ(e.message(), S("Could not convert variant of type (String) into type (Double)"));
    }
}

TEST(VariantText, FollowsTheFormatSettings)
{
    // Comma settings use ',' as the decimal separator and dd.mm.yyyy for dates.
    TFormatSettingsOverride settings(commaSettings());
    EXPECT_EQ(Variant(1234.5).toString(), S("1234,5"));
    // Doubles print with 15 significant digits, the last one rounded, so 2/3 ends in 7.
    EXPECT_EQ(Variant(1.0 / 3.0).toString(), S("0,333333333333333"));
    EXPECT_EQ(Variant(2.0 / 3.0).toString(), S("0,666666666666667"));
    EXPECT_EQ(Variant(1.5e-7).toString(), S("1,5E-7"));
    // Negative zero prints without its sign.
    EXPECT_EQ(Variant(-0.0).toString(), S("0"));
    // 0.1f is not exactly 0.1 as a float, yet it is expected to print as 0,1.
    EXPECT_EQ(Variant::fromSingle(0.1f).toString(), S("0,1"));
    // 15000 units at 10000 per unit give 1,5.
    EXPECT_EQ(Variant::fromCurrencyUnits(15000).toString(), S("1,5"));
    EXPECT_EQ(Variant::fromDateTime(EncodeDate(2024, 3, 25)).toString(), S("25.03.2024"));
    EXPECT_EQ(Variant::fromDateTime(EncodeDate(2024, 3, 25) + EncodeTime(10, 30, 0)).toString(),
              S("25.03.2024 10:30:00"));
    EXPECT_EQ(Variant(true).toString(), S("True"));
    EXPECT_EQ(Variant(qint64(-9000000000)).toString(), S("-9000000000"));
    EXPECT_EQ(Variant::Null().toString(), S(""));
    EXPECT_EQ(Variant().toString(), S(""));
    // Texts are read with the settings' separator only.
    EXPECT_DOUBLE_EQ(V("2,5").toDouble(), 2.5);
    // Under comma settings a '.' is not read as a decimal point, so the text fails to convert.
    EXPECT_THROW(V("2.5").toDouble(), EVariantError);
    EXPECT_DOUBLE_EQ((V("1,5") + Variant(1)).toDouble(), 2.5);
}

TEST(VariantConversion, ToNumbersAndKinds)
{
    TFormatSettingsOverride settings(pointSettings());
    // Integer conversions round halves to even: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
    // Currency follows the same rule.
    EXPECT_EQ(Variant(2.5).toInt64(), 2);
    EXPECT_EQ(Variant(3.5).toInt64(), 4);
    EXPECT_EQ(Variant(-2.5).toInt(), -2);
    EXPECT_EQ(V("7").toInt(), 7);
    EXPECT_EQ(V("2.5").toInt(), 2);
    EXPECT_EQ(Variant::fromCurrency(3.5).toInt64(), 4);
    EXPECT_EQ(Variant::fromCurrency(-2.5).toInt64(), -2);
    // 2^40 fits Int64 but not int, so toInt raises.
    EXPECT_THROW(Variant(qint64(1) << 40).toInt(), EVariantError);
    EXPECT_THROW(Variant(1e30).toInt64(), EVariantError);
    // Null has no number and raises, while Empty, on the next line, reads as 0.
    EXPECT_THROW(Variant::Null().toDouble(), EVariantError);
    EXPECT_DOUBLE_EQ(Variant().toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(Variant::fromDateTime(1.25).toDouble(), 1.25);

    EXPECT_TRUE(V("true").toBool());
    EXPECT_FALSE(V("FALSE").toBool());
    // Text "0" is read as a number and counts as false. The texts true and false match without
    // regard to case.
    EXPECT_FALSE(V("0").toBool());
    EXPECT_TRUE(Variant(0.1).toBool());
    EXPECT_THROW(V("maybe").toBool(), EVariantError);

    EXPECT_DOUBLE_EQ(V("25/03/2024").toDateTime(), EncodeDate(2024, 3, 25));
    // A numeric text that is not in date form is taken as a date serial.
    EXPECT_DOUBLE_EQ(V("2.5").toDateTime(), 2.5);
    EXPECT_THROW(V("someday").toDateTime(), EVariantError);

    const Variant i = V("12").convertedTo(TVarType::Integer);
    EXPECT_EQ(i.type(), TVarType::Integer);
    EXPECT_EQ(i.toInt(), 12);
    // Converting to Currency keeps 4 decimals, so 1.23456 gives 12346 units.
    EXPECT_EQ(Variant(1.23456).convertedTo(TVarType::Currency).currencyUnits(), 12346);
    EXPECT_EQ(V("True").convertedTo(TVarType::Boolean).type(), TVarType::Boolean);
    EXPECT_EQ(Variant(70000).convertedTo(TVarType::Integer).toInt(), 70000);
    // 70000 fits Integer but is beyond the SmallInt range.
    EXPECT_THROW(Variant(70000).convertedTo(TVarType::SmallInt), EVariantError);
    EXPECT_THROW(Variant::Null().convertedTo(TVarType::String), EVariantError);
    EXPECT_EQ(Variant(5).convertedTo(TVarType::String).toString(), S("5"));
}

// isNumber is expected to accept SmallInt, Integer, Single, Double and Currency only. isNumeric
// also takes Int64 and Date but not Boolean.
TEST(VariantKinds, NumberTestsMatchTheHelpers)
{
    EXPECT_TRUE(Variant::fromSmallInt(1).isNumber());
    EXPECT_TRUE(Variant(1).isNumber());
    EXPECT_TRUE(Variant::fromSingle(1).isNumber());
    EXPECT_TRUE(Variant(1.0).isNumber());
    EXPECT_TRUE(Variant::fromCurrencyUnits(1).isNumber());
    EXPECT_FALSE(Variant(qint64(1)).isNumber());
    EXPECT_FALSE(Variant::fromDateTime(1).isNumber());
    EXPECT_FALSE(V("1").isNumber());
    EXPECT_TRUE(Variant(qint64(1)).isNumeric());
    EXPECT_TRUE(Variant::fromDateTime(1).isNumeric());
    EXPECT_FALSE(Variant(true).isNumeric());
}

struct CompareCase {
    const char* what;
    Variant a, b;
    TVarRelationship expected;
};

void PrintTo(const CompareCase& c, std::ostream* os)
{
    *os << c.what;
}

class VariantCompare : public ::testing::TestWithParam<CompareCase> {};

TEST_P(VariantCompare, MixedKinds)
{
    TFormatSettingsOverride settings(pointSettings());
    const CompareCase& c = GetParam();
    // Cast to int so a mismatch prints numbers, and equals must agree with compare returning
    // Equal.
    EXPECT_EQ(int(Variant::compare(c.a, c.b)), int(c.expected)) << c.what;
    EXPECT_EQ(Variant::equals(c.a, c.b), c.expected == TVarRelationship::Equal) << c.what;
}

using R = TVarRelationship;

// Null sorts below every value, including Empty and an empty text. Empty equals both 0 and "". A
// text against a number compares as a number, but two texts compare by characters, so "10" < "9"
// and "B" < "a". 9007199254740993 and 9007199254740992 differ only beyond double precision, so
// Greater shows Int64 is compared as integers. 20001 currency units is 2.0001, above 2. NaN
// against NaN gives NotEqual, not Equal.
INSTANTIATE_TEST_SUITE_P(
    Table, VariantCompare,
    ::testing::Values(
        CompareCase{"Null = Null", Variant::Null(), Variant::Null(), R::Equal},
        CompareCase{"Null below 0", Variant::Null(), Variant(0), R::Less},
        CompareCase{"Null below a text", Variant::Null(), V(""), R::Less},
        CompareCase{"above Null", Variant(-5), Variant::Null(), R::Greater},
        CompareCase{"Null below Empty", Variant::Null(), Variant(), R::Less},
        CompareCase{"Empty = Empty", Variant(), Variant(), R::Equal},
        CompareCase{"Empty = 0", Variant(), Variant(0), R::Equal},
        CompareCase{"Empty = \"\"", Variant(), V(""), R::Equal},
        CompareCase{"Empty below 1", Variant(), Variant(1.5), R::Less},
        CompareCase{"number text as a number", V("10"), Variant(9), R::Greater},
        CompareCase{"texts by letters", V("10"), V("9"), R::Less},
        CompareCase{"case counted", V("B"), V("a"), R::Less},
        CompareCase{"int = double", Variant(1), Variant(1.0), R::Equal},
        CompareCase{"Int64 beyond double precision",
                    Variant(qint64(9007199254740993)), Variant(qint64(9007199254740992)), R::Greater},
        CompareCase{"currency = double", Variant::fromCurrency(1.5), Variant(1.5), R::Equal},
        CompareCase{"currency against integer", Variant::fromCurrencyUnits(20001), Variant(2), R::Greater},
        CompareCase{"date against a date text", Variant::fromDateTime(EncodeDate(2024, 3, 25)), V("25/03/2024"),
                    R::Equal},
        CompareCase{"date against a number", Variant::fromDateTime(2.0), Variant(3), R::Less},
        CompareCase{"True = 1", Variant(true), Variant(1), R::Equal},
        CompareCase{"False below True", Variant(false), Variant(true), R::Less},
        CompareCase{"Boolean text", V("true"), Variant(true), R::Equal},
        CompareCase{"equal arrays", Variant::fromArray({Variant(1), V("a")}), Variant::fromArray({Variant(1.0), V("a")}),
                    R::Equal},
        CompareCase{"arrays of other lengths", Variant::fromArray({Variant(1)}),
                    Variant::fromArray({Variant(1), Variant(2)}), R::NotEqual},
        CompareCase{"NaN", Variant(std::nan("")), Variant(std::nan("")), R::NotEqual}));

// compare raises on a text that cannot convert, while == and != give an answer instead of raising.
TEST(VariantCompareFaults, UnconvertibleTextRaisesButIsNotEqual)
{
    TFormatSettingsOverride settings(pointSettings());
    EXPECT_THROW(Variant::compare(V("abc"), Variant(1)), EVariantError);
    EXPECT_THROW(Variant::compare(Variant::fromDateTime(1), V("soon")), EVariantError);
    EXPECT_FALSE(V("abc") == Variant(1));
    EXPECT_TRUE(V("abc") != Variant(1));
    // Null compares below Empty, so == is false here even though both print as "".
    EXPECT_FALSE(Variant::Null() == Variant());
}

// Includes the largest double below 0.5, which must give 0. 4503599627370497 is an odd integer
// beyond 2^52 and must come back unchanged, as must 1e300 and -7.
TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour)
{
    const struct {
        double in, out;
    } cases[] = {
        {0.5, 0.0},   {1.5, 2.0},   {2.5, 2.0},   {3.5, 4.0},   {-0.5, -0.0}, {-1.5, -2.0},
        {-2.5, -2.0}, {2.4999, 2.0}, {2.5000001, 3.0}, {0.49999999999999994, 0.0},
        {4503599627370497.0, 4503599627370497.0}, {1e300, 1e300}, {-7.0, -7.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoundHalfEven(c.in), c.out) << c.in;
    // NaN passes through unrounded.
    EXPECT_TRUE(std::isnan(RoundHalfEven(std::nan(""))));
}

// Each copy takes its own items, so writing through operator[] or append on one copy never shows
// in another.
TEST(VariantArray, CopiesNeverShareChanges)
{
    Variant a = Variant::fromArray({Variant(1), Variant(2)});
    Variant b = a;
    b[0] = Variant(5);
    EXPECT_EQ(a.at(0).toInt(), 1);
    EXPECT_EQ(b.at(0).toInt(), 5);
    Variant c = a;
    c.append(Variant(3));
    EXPECT_EQ(a.arrayCount(), 2);
    EXPECT_EQ(c.arrayCount(), 3);

    // Two dimensions as an array of arrays.
    Variant grid = Variant::createArray(2);
    grid[0] = Variant::fromArray({Variant(1), Variant(2)});
    // grid[1] takes a copy of row 0, so the write on the next line must leave row 0 unchanged.
    grid[1] = grid.at(0);
    grid[1][1] = Variant(9);
    EXPECT_EQ(grid.at(0).at(1).toInt(), 2);
    EXPECT_EQ(grid.at(1).at(1).toInt(), 9);

    // at and operator[] raise on an index outside 0..count-1, and a non-array raises on item
    // access or append. items() on a non-array is simply empty.
    EXPECT_THROW(a.at(2), EVariantError);
    EXPECT_THROW(a[-1], EVariantError);
    EXPECT_THROW(Variant(1).at(0), EVariantError);
    EXPECT_THROW(Variant(1).append(Variant(2)), EVariantError);
    EXPECT_TRUE(Variant(1).items().empty());
}

// A record's value read row after row: the text written in place must never
// show through a copy, a QString taken from it or an assignment.
TEST(VariantReadText, CopiesKeepTheirTextWhileTheRecordReadsOn)
{
    // Passes the byte length, so the texts may hold bytes beyond ASCII.
    auto read = [](Variant& v, const char* utf8) { v.assignUtf8(utf8, qsizetype(std::strlen(utf8))); };
    Variant record;
    read(record, "Customer 1");
    // The copy and the QString are taken before the next read overwrites record's text.
    Variant copy = record;
    const QString taken = record.toString();
    read(record, "Customer 22");
    EXPECT_EQ(copy.toString(), S("Customer 1"));
    EXPECT_EQ(taken, S("Customer 1"));
    EXPECT_EQ(record.toString(), S("Customer 22"));

    read(record, "Zed");
    // Forty copies, then a push_back that may grow the vector and move every copy. All of them
    // must still read "Zed".
    std::vector<Variant> copies(40, record); // moved as the vector grows
    copies.push_back(record);
    Variant assigned(5);
    assigned = record;
    // Switching record to Integer and back to text must not disturb the earlier assignment.
    record.setInteger(3);
    read(record, "\xc3\x84rger 12");
    EXPECT_EQ(assigned.toString(), S("Zed"));
    EXPECT_EQ(copies.front().toString(), S("Zed"));
    EXPECT_EQ(copies.back().toString(), S("Zed"));
    EXPECT_EQ(record.toString(), S("\xc3\x84rger 12"));

    Variant moved(std::move(assigned));
    EXPECT_EQ(moved.toString(), S("Zed"));
    // Self-assignment must leave the text intact.
    moved = moved;
    EXPECT_EQ(moved.toString(), S("Zed"));
    Variant swapped(1.5);
    swapped.swap(moved);
    EXPECT_EQ(swapped.toString(), S("Zed"));
    EXPECT_DOUBLE_EQ(moved.toDouble(), 1.5);

    // An array assigned one of its own items.
    Variant list = Variant::fromArray({record, Variant(1)});
    // The source is an item held inside the destination, so it must be kept alive until the
    // assignment is done.
    list = list.at(0);
    EXPECT_EQ(list.toString(), S("\xc3\x84rger 12"));

    // Read texts convert and compare as any text does.
    read(record, "12.5");
    EXPECT_DOUBLE_EQ(record.toDouble(), 12.5);
    // A read text equals an ordinary text of the same characters. Against "Customer 1" it compares
    // by characters, and '1' sorts before 'C'.
    EXPECT_EQ(Variant::compare(record, Variant(S("12.5"))), TVarRelationship::Equal);
    EXPECT_EQ(Variant::compare(record, copy), TVarRelationship::Less);
}

// Texts of one length row after row are written over in place: whatever
// held the text before (a plain text, an array, a text taken from it) keeps
// its own, and bytes beyond ASCII decode as QString::fromUtf8 does.
TEST(VariantReadText, SameLengthTextsWrittenOverInPlace)
{
    // Rows differ in byte length from one to the next, while each reversed row below matches its
    // own row's length.
    const char* const rows[] = {"Anna 1", "Bert 2", "\xc3\x84rger", "Cora 3", "\xff\xfe  12", "\xef\xbb\xbfabc", "Dora 4"};
    Variant record;
    // The same rows run from four starting kinds: text, array, Integer and Empty.
    for (const Variant& before : {Variant(S("plain")), Variant::fromArray({Variant(1)}), Variant(7), Variant()}) {
        record = before;
        QString previous; // the text held, decoded apart
        for (const char* utf8 : rows) {
            const auto n = qsizetype(std::strlen(utf8));
            // Copied before each read so the old value can be checked after the overwrite.
            const Variant copy = record; // a copy alone, then a text taken too
            record.assignUtf8(utf8, n);
            const QString taken = record.toString();
            EXPECT_EQ(record.toString(), QString::fromUtf8(utf8, n)) << utf8;
            // On the first row of each pass no text has been read yet, so the copy must still
            // equal the starting value.
            if (!previous.isNull())
                EXPECT_EQ(copy.toString(), previous) << utf8;
            else
                EXPECT_TRUE(Variant::equals(copy, before)) << utf8;
            // Reversed bytes have the same count, so this write lands on a text of equal length
            // while taken still holds the forward text.
            const std::string reversed(std::make_reverse_iterator(utf8 + n), std::make_reverse_iterator(utf8));
            record.assignUtf8(reversed.data(), n); // as long, over a text taken
            EXPECT_EQ(taken, QString::fromUtf8(utf8, n));
            previous = QString::fromUtf8(reversed.data(), n);
        }
    }
    // The last row written is "Dora 4" reversed.
    EXPECT_EQ(record.toString(), S("4 aroD"));

    // A moved-from text is an empty text; a text read into it is its own.
    Variant moved(std::move(record));
    // The moved-from variant stays a text kind that holds an empty QString, and a later read gives
    // it a new text of its own.
    EXPECT_TRUE(record.isText());
    EXPECT_EQ(record.toString(), QString());
    record.assignUtf8("Eva 55", 6);
    EXPECT_EQ(record.toString(), S("Eva 55"));
    EXPECT_EQ(moved.toString(), S("4 aroD"));
}

} // namespace
