/*
 * Checks the text made from dates, times, floating-point numbers and 64-bit integers under the
 * format settings from pointSettings and commaSettings, against fixed expected strings. The date
 * and time cases each take a copy of pointSettings, change its short date format, long time format
 * and date separator, and require DateToStr, TimeToStr, DateTimeToStr and FormatDateTime to follow
 * them.
 */
#include "FormatTestSettings.h"

#include "platform/classlib/DateTime.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/NumberFormat.h"
#include "platform/classlib/Variant.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Turns UTF-8 literals into QString for the comparisons.
QString S(const char* text) { return QString::fromUtf8(text); }

// Date and time texts for settings whose formats are plain numbers and
// separators and for ones with names, half-day markers and literals: both
// kinds must follow the settings letter for letter.
TEST(DateTimeTexts, FollowTheSettingsFormats)
{
    const TDateTime afternoon = EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9);
    // A date with no time part: DateTimeToStr then prints the date alone, as atMidnight shows, and
    // year 987 becomes 0987 under yyyy and 87 under yy.
    const TDateTime midnight = EncodeDate(987, 11, 30);
    const struct {
        const char* shortDate;
        const char* longTime;
        QChar dateSeparator;
        const char* date;     // DateToStr(afternoon)
        const char* time;     // TimeToStr(afternoon)
        const char* dateTime; // DateTimeToStr(afternoon)
        const char* atMidnight; // DateTimeToStr(midnight)
    } cases[] = {
        {"dd/mm/yyyy", "hh:nn:ss", u'/', "05/03/2024", "14:07:09", "05/03/2024 14:07:09", "30/11/0987"},
        {"dd/mm/yyyy", "hh:nn:ss", u'.', "05.03.2024", "14:07:09", "05.03.2024 14:07:09", "30.11.0987"},
        {"yyyy-mm-dd", "hh:mm", u'/', "2024-03-05", "14:07", "2024-03-05 14:07", "0987-11-30"},
        {"d/m/yy", "h:nn:ss", u'/', "5/3/24", "14:07:09", "5/3/24 14:07:09", "30/11/87"},
        {"DD MM YYYY", "HH NN", u'/', "05 03 2024", "14 07", "05 03 2024 14 07", "30 11 0987"},
        {"d mmm yyyy", "hh:nn am/pm", u'/', "5 Mar 2024", "02:07 pm", "5 Mar 2024 02:07 pm", "30 Nov 0987"},
        {"dddd d mmmm", "'at' hh:nn", u'/', "Tuesday 5 March", "at 14:07", "Tuesday 5 March at 14:07", "Friday 30 November"},
    };
    // Here mm right after hh means minutes, upper-case letters act like lower-case ones, am/pm
    // switches to a 12-hour clock (14:07 gives 02:07 pm), and quoted text is copied as it stands.
    for (const auto& c : cases) {
        TFormatSettings s = pointSettings();
        s.ShortDateFormat = S(c.shortDate);
        s.LongTimeFormat = S(c.longTime);
        s.DateSeparator = c.dateSeparator;
        EXPECT_EQ(DateToStr(afternoon, s), S(c.date)) << c.shortDate;
        EXPECT_EQ(TimeToStr(afternoon, s), S(c.time)) << c.longTime;
        EXPECT_EQ(DateTimeToStr(afternoon, s), S(c.dateTime)) << c.shortDate << " " << c.longTime;
        EXPECT_EQ(DateTimeToStr(midnight, s), S(c.atMidnight)) << c.shortDate;
        EXPECT_EQ(FormatDateTime(s.ShortDateFormat, afternoon, s), S(c.date)) << c.shortDate;
    }
    EXPECT_EQ(TimeToStr(midnight, pointSettings()), S("00:00:00"));
    // A value of 1e9 days lies outside the dates that can be printed, so the conversion throws
    // instead of returning text.
    EXPECT_THROW(DateToStr(1e9, pointSettings()), EConvertError);
}

TEST(FloatTexts, GeneralFormAtOtherPrecisionsAndExponentWidths)
{
    const TFormatSettings s = pointSettings();
    const struct {
        double value;
        int precision;
        int exponentDigits;
        const char* text;
    } cases[] = {
        {1.5e-7, 7, 2, "1.5E-07"},
        {-1.5e-7, 15, 3, "-1.5E-007"},
        {123456789.0, 7, 0, "1.234568E8"},
        {1234567.0, 7, 0, "1234567"},
        {0.1, 17, 0, "0.10000000000000001"},
        {-0.000012345, 3, 0, "-0.0000123"},
        {9.99999, 3, 0, "10"},
        {-0.0, 15, 0, "0"},
        {1e300, 15, 0, "1E300"},
        {5e-324, 15, 0, "4.94065645841247E-324"},
    };
    // Precision counts significant digits: 123456789 needs nine, more than 7, so it takes exponent
    // form, while 1234567 fits exactly; exponentDigits pads the exponent (E-07, E-007); 9.99999
    // rounds to 10.0 at three digits and prints as 10, and -0.0 prints without a sign.
    for (const auto& c : cases)
        EXPECT_EQ(FloatToStrF(c.value, TFloatFormat::General, c.precision, c.exponentDigits, s), S(c.text)) << c.text;
    // Under commaSettings the decimal separator is a comma.
    EXPECT_EQ(FloatToStr(-2.5e-3, commaSettings()), S("-0,0025"));
}

TEST(IntegerTexts, WholeRange)
{
    EXPECT_EQ(Variant(0).toString(), S("0"));
    EXPECT_EQ(Variant(-7).toString(), S("-7"));
    // The qint64 minimum has no positive counterpart, so its digits must come out without negating
    // it.
    EXPECT_EQ(Variant(std::numeric_limits<qint64>::min()).toString(), S("-9223372036854775808"));
    EXPECT_EQ(Variant(std::numeric_limits<qint64>::max()).toString(), S("9223372036854775807"));
    EXPECT_EQ(Variant::fromSmallInt(-32768).toString(), S("-32768"));
}

} // namespace
