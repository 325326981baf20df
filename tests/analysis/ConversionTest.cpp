/*
 * Tests TCustomFunctionCalc::ConvertValue, which turns a calculated value into another unit or a
 * text by mode number, and ResultColumnType, which picks the result column's type and size for
 * each mode. Seconds become time texts with a day count (3, 5), numbers are rounded half to even
 * (1), truncated (2) or scaled (4, 7, 8), and dates give a day count with the time of day (6).
 * Null, strings, out-of-range doubles and unknown modes pass through unchanged.
 */
#include "analysis/FunctionCalc.h"

#include "platform/classlib/DateTime.h"
#include "platform/classlib/FormatSettings.h"
#include "platform/dbengine/FieldTypes.h"

#include <gtest/gtest.h>

namespace {

class ConversionFixture : public ::testing::Test {
protected:
    // Each test owns its settings override, so a test that changes the separators affects no other
    // test.
    TFormatSettingsOverride locale{TFormatSettings::invariant()}; // hh:nn:ss, "." decimals
    TCustomFunctionCalc calc;

    Variant convert(const Variant& v, int mode) { return calc.ConvertValue(v, mode); }
};

TEST_F(ConversionFixture, SecondsBecomeDaysAndTimeTexts)
{
    struct Case {
        double seconds;
        int mode;
        const char* text;
    };
    // 200000 s is 2 days (172800) plus 27200 s, which is 7 h 33 min 20 s. 59.6 rounds to 60 s and
    // 3599.4 rounds to 3599 s.
    const Case cases[] = {
        {59.6, 3, "00:01:00"},
        {86400, 3, "1 days 00:00:00"},
        {200000, 3, "2 days 07:33:20"},
        {3599.4, 3, "00:59:59"},
        {200000, 5, "2 days   & 8hours"},
        {0, 5, "0 days   & 0hours"},
        {5400, 5, "0 days   & 2hours"}, // 1.5 hours: halves go to the even neighbour
    };
    for (const Case& c : cases) {
        const Variant r = convert(Variant(c.seconds), c.mode);
        EXPECT_EQ(r.type(), TVarType::String) << c.seconds;
        EXPECT_EQ(r.toString(), QString::fromLatin1(c.text)) << c.seconds << " mode " << c.mode;
    }
    // A negative input gives no time of day: it passes unchanged.
    const Variant negative = convert(Variant(-100.0), 3);
    EXPECT_EQ(negative.type(), TVarType::Double);
    EXPECT_EQ(negative.toDouble(), -100.0);
}

TEST_F(ConversionFixture, NumbersRoundTruncateAndScale)
{
    struct Case {
        Variant in;
        int mode;
        double out;
    };
    // Mode 1 rounds half to even, so 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. Mode 2 cuts
    // toward zero, so -2.7 gives -2. Mode 4 divides seconds by 3600, so 7200 gives 2.
    const Case cases[] = {
        {Variant(2.5), 1, 2},
        {Variant(3.5), 1, 4},
        {Variant(-2.5), 1, -2},
        {Variant(-2.7), 2, -2},
        {Variant(2.7), 2, 2},
        {Variant(7200), 4, 2},
        {Variant(), 1, 0},                                    // Empty counts as 0
        {Variant::fromDateTime(1.5), 7, 129600},              // 1 day 12 hours
        {Variant::fromDateTime(EncodeTime(0, 0, 1, 600)), 7, 1}, // milliseconds dropped
        {Variant::fromDateTime(1.5), 8, 36},
        {Variant::fromDateTime(45000.25), 9, 45000.25},
        {Variant::fromCurrency(12.5), 9, 12.5},
    };
    for (const Case& c : cases) {
        const Variant r = convert(c.in, c.mode);
        EXPECT_EQ(r.type(), TVarType::Double) << "mode " << c.mode;
        EXPECT_DOUBLE_EQ(r.toDouble(), c.out) << "mode " << c.mode;
    }
}

TEST_F(ConversionFixture, DateTimesBecomeDaysAndTimeOfDay)
{
    EXPECT_EQ(convert(Variant::fromDateTime(2.25), 6).toString(), QStringLiteral("2 days 06:00:00"));
    // A plain double is read as days too, so 0.5 gives half a day of twelve hours.
    EXPECT_EQ(convert(Variant(0.5), 6).toString(), QStringLiteral("0 days 12:00:00"));
}

TEST_F(ConversionFixture, WhatCannotBeConvertedPassesUnchanged)
{
    const Variant text(QStringLiteral("12.5"));
    for (int mode = 0; mode <= 9; ++mode) {
        // Every mode from 0 to 9 is tried on Null and on a numeric-looking string, and neither is
        // converted.
        EXPECT_TRUE(convert(Variant::Null(), mode).isNull()) << mode;
        const Variant r = convert(text, mode);
        EXPECT_EQ(r.type(), TVarType::String) << mode;
        EXPECT_EQ(r.toString(), QStringLiteral("12.5")) << mode;
    }
    // Out of the 64-bit range, and unknown modes.
    EXPECT_EQ(convert(Variant(1e300), 1).toDouble(), 1e300);
    EXPECT_EQ(convert(Variant(1e300), 6).type(), TVarType::Double);
    const Variant date = Variant::fromDateTime(3.5);
    EXPECT_EQ(convert(date, 0).type(), TVarType::Date);
    EXPECT_EQ(convert(Variant(7), 0).type(), TVarType::Integer);
    // Mode 0 converts nothing, and mode 10 is outside the known modes: both keep the input's type.
    EXPECT_EQ(convert(Variant(7), 10).type(), TVarType::Integer);
}

TEST_F(ConversionFixture, ResultColumnsFollowTheMode)
{
    TDBCalcParm parm;
    parm.DataType = ftDateTime;
    parm.DataSize = 0;
    // Mode 0 keeps the parameter's own type and size, the text modes 3, 5 and 6 get 32-character
    // strings, 1 and 2 give integers, and the rest give floats.
    const int expected[10][2] = {{ftDateTime, 0}, {ftInteger, 0}, {ftInteger, 0}, {ftString, 32}, {ftFloat, 0},
                                 {ftString, 32}, {ftString, 32}, {ftFloat, 0}, {ftFloat, 0}, {ftFloat, 0}};
    for (int mode = 0; mode <= 9; ++mode) {
        parm.Conversion = quint8(mode);
        // Starting at -1 shows that ResultColumnType writes both outputs for every mode.
        int type = -1;
        int size = -1;
        TCustomFunctionCalc::ResultColumnType(parm, type, size);
        EXPECT_EQ(type, expected[mode][0]) << mode;
        EXPECT_EQ(size, expected[mode][1]) << mode;
    }
    EXPECT_EQ(TCustomFunctionCalc::ConversionCaptions().size(), 10);
    // There is one caption for each of the ten modes, indexed by mode number.
    EXPECT_EQ(TCustomFunctionCalc::ConversionCaptions()[3], QStringLiteral("sec.  --> hh.mm.ss"));
}

TEST_F(ConversionFixture, TimeTextsFollowTheLongTimeFormat)
{
    TFormatSettings dotted = TFormatSettings::invariant();
    dotted.TimeSeparator = u'.';
    TFormatSettingsOverride other(dotted);
    // Only the separator changes; 200000 s still gives 2 days and 07:33:20.
    EXPECT_EQ(convert(Variant(200000.0), 3).toString(), QStringLiteral("2 days 07.33.20"));
}

} // namespace
