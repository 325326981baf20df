/*
 * Checks number-to-text and text-to-number conversions against fixed settings from
 * FormatTestSettings.h, so results do not depend on the machine's locale. It covers general and
 * formatted float text, strict float and integer parsing, currency text, settings built from a
 * QLocale, and the scoped override of the default settings. Each failed Try parse must leave its
 * output argument untouched, and each throwing parse must carry a fixed message.
 */
#include "FormatTestSettings.h"

#include "platform/classlib/DateTime.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/NumberFormat.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <cmath>
#include <limits>
#include "support/Utf8Text.h"

namespace {

TEST(FloatToStr, GeneralFormWithFifteenDigits)
{
    const TFormatSettings s = pointSettings();
    // Values keep up to 15 significant digits. For example, 0.1+0.2 is 0.30000000000000004 in
    // binary and prints as 0.3, while 1e15 needs 16 digits and switches to exponent form. Below 1,
    // the plain form holds down to 1e-5, and 1e-6 is written with an exponent.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.0, "0"},
        {1.0, "1"},
        {-1.5, "-1.5"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3.0, "0.333333333333333"},
        {100.0, "100"},
        {123456.789, "123456.789"},
        {999999999999999.0, "999999999999999"},
        {1e15, "1E15"},
        {9.999999999999999e14, "1E15"}, // rounds up to 16 digits
        {-1.5e20, "-1.5E20"},
        {0.0001, "0.0001"},
        {0.00012345, "0.00012345"},
        {1e-5, "0.00001"},
        {1e-6, "1E-6"},
        {1.5e-7, "1.5E-7"},
        {std::nan(""), "NAN"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatToStr(c.value, s), S(c.text)) << c.text;
    // commaSettings changes the decimal character, and the general form adds no thousands
    // grouping.
    EXPECT_EQ(FloatToStr(-1234.5, commaSettings()), S("-1234,5"));
}

TEST(FloatToStrF, FixedNumberAndCurrencyRoundOnDecimalDigits)
{
    const TFormatSettings p = pointSettings();
    const struct {
        double value;
        TFloatFormat format;
        int digits;
        const char* text;
    } cases[] = {
        {2.675, TFloatFormat::Fixed, 2, "2.68"},
        {1.005, TFloatFormat::Fixed, 2, "1.01"},
        {0.5, TFloatFormat::Fixed, 0, "1"},
        {-0.5, TFloatFormat::Fixed, 0, "-1"},
        {-0.001, TFloatFormat::Fixed, 2, "0.00"},
        {999.999, TFloatFormat::Fixed, 2, "1000.00"},
        {0.0, TFloatFormat::Fixed, 3, "0.000"},
        {1234567.891, TFloatFormat::Number, 2, "1,234,567.89"},
        {-1234.5, TFloatFormat::Number, 1, "-1,234.5"},
        {123456.0, TFloatFormat::Number, 0, "123,456"},
        {100.0, TFloatFormat::Number, 0, "100"},
        {0.25, TFloatFormat::Number, 4, "0.2500"},
        {1234.5, TFloatFormat::Currency, 2, "$1,234.50"},
        {-1234.5, TFloatFormat::Currency, 2, "-$1,234.50"},
        {12345.678, TFloatFormat::Exponent, 0, "1.2346E+4"},
    };
    for (const auto& c : cases) {
        // For Exponent, precision is the count of significant digits: 5 gives 1.2346. The other
        // formats get 15.
        const int precision = c.format == TFloatFormat::Exponent ? 5 : 15;
        EXPECT_EQ(FloatToStrF(c.value, c.format, precision, c.digits, p), S(c.text)) << c.text;
    }
    TFormatSettings euro = commaSettings();
    euro.CurrencyString = S("€");
    // As the expected texts show, format 3 puts the currency symbol after the amount with a space,
    // and the minus sign stays in front.
    euro.CurrencyFormat = 3;
    EXPECT_EQ(FloatToStrF(1234567.891, TFloatFormat::Number, 16, 2, euro), S("1.234.567,89"));
    EXPECT_EQ(FloatToStrF(-1234.5, TFloatFormat::Currency, 16, 2, euro), S("-1.234,50 €"));
}

TEST(StrToFloat, UsesOnlyTheSettingsSeparator)
{
    const TFormatSettings p = pointSettings();
    const TFormatSettings c = commaSettings();
    EXPECT_EQ(StrToFloat(S("1.5"), p), 1.5);
    EXPECT_EQ(StrToFloat(S(" -2.5e3 "), p), -2500.0);
    EXPECT_EQ(StrToFloat(S("+3"), p), 3.0);
    EXPECT_EQ(StrToFloat(S(".5"), p), 0.5);
    // With comma settings 1936,27 parses. With point settings, the comma is not taken as a
    // thousands separator, so 1,5 fails.
    EXPECT_EQ(StrToFloat(S("1936,27"), c), 1936.27);
    // Each rejected text leaves out at 7, so a failed Try parse writes nothing. Hexadecimal,
    // infinity names, inner spaces, a doubled sign and a bare point or exponent marker are all
    // refused.
    for (const char* bad : {"1,5", "", ".", "1e", "abc", "1.2.3", "1 000", "--1", "0x10", "inf"}) {
        double out = 7;
        EXPECT_FALSE(TryStrToFloat(S(bad), out, p)) << bad;
        EXPECT_EQ(out, 7);
    }
    double out = 0;
    EXPECT_FALSE(TryStrToFloat(S("1.5"), out, c));
    try {
        StrToFloat(S("abc"), p);
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.message(), S("'abc' is not a valid floating point value"));
    }
}

TEST(StrToInt, DecimalAndHexadecimal)
{
    const struct {
        const char* text;
        int value;
    } ok[] = {{"42", 42},     {" -7 ", -7},       {"+5", 5},
              {"$FF", 255},   {"0x10", 16},       {"$FFFFFFFF", -1},
              {"-2147483648", std::numeric_limits<int>::min()}, {"$8000000F", int(0x8000000F)}};
    for (const auto& c : ok)
        EXPECT_EQ(StrToInt(S(c.text)), c.value) << c.text;
    // Nine hex digits exceed 32 bits and fail. 1.0 and a non-ASCII digit are not accepted as
    // integers.
    for (const char* bad : {"2147483648", "12a", "", "-", "$", "$123456789", "1.0", "٣"}) {
        int out = 3;
        EXPECT_FALSE(TryStrToInt(S(bad), out)) << bad;
        EXPECT_EQ(out, 3);
    }
    try {
        StrToInt(S("12a"));
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.message(), S("'12a' is not a valid integer value"));
    }
    // The 64-bit parser accepts exactly the qint64 range, and one past the maximum throws.
    EXPECT_EQ(StrToInt64(S("9223372036854775807")), std::numeric_limits<qint64>::max());
    EXPECT_EQ(StrToInt64(S("-9223372036854775808")), std::numeric_limits<qint64>::min());
    EXPECT_THROW(StrToInt64(S("9223372036854775808")), EConvertError);
    EXPECT_EQ(StrToIntDef(S("x"), -1), -1);
    EXPECT_EQ(IntToStr(-12), S("-12"));
}

TEST(CurrToStr, ShortestExactText)
{
    // CurrToStr takes the amount in units of 1/10000: 15000 is 1.5 and -1 is -0.0001. Trailing
    // zeros are dropped, and a bare decimal point is dropped with them. The qint64 minimum prints
    // all of its digits exactly.
    EXPECT_EQ(CurrToStr(15000, pointSettings()), S("1.5"));
    EXPECT_EQ(CurrToStr(10000, pointSettings()), S("1"));
    EXPECT_EQ(CurrToStr(-1, commaSettings()), S("-0,0001"));
    EXPECT_EQ(CurrToStr(0, pointSettings()), S("0"));
    EXPECT_EQ(CurrToStr(std::numeric_limits<qint64>::min(), pointSettings()), S("-922337203685477.5808"));
}

TEST(FormatSettings, FromLocaleKeepsDayMonthYear)
{
    const TFormatSettings de = TFormatSettings::fromLocale(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(de.DecimalSeparator, u',');
    EXPECT_EQ(de.ThousandSeparator, u'.');
    EXPECT_EQ(de.DateSeparator, u'.');
    EXPECT_EQ(de.TimeSeparator, u':');
    EXPECT_EQ(de.ShortDateFormat, S("dd/mm/yyyy"));
    // The month number is the index into the name list, so index 2 is March.
    EXPECT_EQ(de.LongMonthNames.value(2), S("März"));
    EXPECT_EQ(DateToStr(EncodeDate(2024, 3, 25), de), S("25.03.2024"));
    EXPECT_EQ(de.CurrencyFormat, 3); // "1,00 €"

    const TFormatSettings us = TFormatSettings::fromLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(us.DecimalSeparator, u'.');
    EXPECT_EQ(us.DateSeparator, u'/');
    EXPECT_EQ(DateToStr(EncodeDate(2024, 3, 25), us), S("25/03/2024"));
    EXPECT_EQ(us.CurrencyString, S("$"));
    EXPECT_EQ(us.CurrencyFormat, 0);
}

TEST(FormatSettings, OverrideIsScoped)
{
    // before is read from the default settings so that, once every override has ended, they can be
    // checked as unchanged.
    const QChar before = FormatSettings().DecimalSeparator;
    TFormatSettings s = pointSettings();
    s.DecimalSeparator = u'#';
    {
        // Overrides nest: each one applies until its scope ends, and then the enclosing one is
        // used again.
        TFormatSettingsOverride use(s);
        EXPECT_EQ(FloatToStr(1.5), S("1#5"));
        {
            TFormatSettingsOverride inner(commaSettings());
            EXPECT_EQ(FloatToStr(1.5), S("1,5"));
        }
        EXPECT_EQ(FloatToStr(1.5), S("1#5"));
    }
    EXPECT_EQ(FormatSettings().DecimalSeparator, before);
}

} // namespace
