/*
 * Tests the serial date and time functions, where the whole part counts days from 30 December 1899
 * and the fraction is the time of day. Encoding and decoding are checked against fixed serials and
 * against QDate over years 1 to 9999, and invalid input must fail or raise EConvertError.
 * Formatting and parsing use the shared point and comma settings, and written text must read back
 * to the same value. Conversions to and from Qt types and the current clock close the file.
 */
#include "FormatTestSettings.h"

#include "platform/classlib/DateTime.h"
#include "platform/classlib/Exceptions.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cmath>
#include <limits>
#include "support/Utf8Text.h"

namespace {

TEST(DateTimeEncode, KnownDayNumbers)
{
    // Serial 0 is 30 December 1899 and each day adds one, so dates before it go negative, down to
    // -693593 for 1 January of year 1.
    const struct {
        int y, m, d;
        double serial;
    } cases[] = {
        {1899, 12, 30, 0},      {1899, 12, 31, 1},      {1900, 1, 1, 2},         {1899, 12, 29, -1},
        {2000, 1, 1, 36526},    {2000, 2, 29, 36585},   {2000, 3, 1, 36586},     {1, 1, 1, -693593},
        {9999, 12, 31, 2958465}, {1600, 2, 29, -109512},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.serial) << c.y << "-" << c.m << "-" << c.d;
        int y = 0, m = 0, d = 0;
        DecodeDate(c.serial, y, m, d);
        EXPECT_EQ(y * 10000 + m * 100 + d, c.y * 10000 + c.m * 100 + c.d) << c.serial;
    }
}

TEST(DateTimeEncode, AgreesWithQtOverTheWholeRange)
{
    const QDate epoch(1899, 12, 30);
    // A step of 997 lands on many different months and days while testing only a sample of about
    // 3.65 million days.
    for (qint64 day = -693593; day <= 2958465; day += 997) {
        const QDate q = epoch.addDays(day);
        EXPECT_EQ(EncodeDate(q.year(), q.month(), q.day()), double(day));
        EXPECT_EQ(toQDate(double(day)), q);
    }
}

TEST(DateTimeEncode, InvalidDatesAndTimesRaise)
{
    // 1900 is not a leap year, and years outside 1 to 9999 are refused like bad months and days.
    const int dates[][3] = {{2023, 2, 29}, {1900, 2, 29}, {2024, 13, 1}, {2024, 0, 1}, {2024, 4, 31},
                            {0, 1, 1},     {10000, 1, 1}, {2024, 1, 0}};
    for (const auto& d : dates) {
        // Seeded with 123 to show that a failed TryEncodeDate leaves its output untouched.
        TDateTime out = 123;
        EXPECT_FALSE(TryEncodeDate(d[0], d[1], d[2], out));
        EXPECT_EQ(out, 123);
        EXPECT_THROW(EncodeDate(d[0], d[1], d[2]), EConvertError);
    }
    const int times[][4] = {{24, 0, 0, 0}, {23, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 1000}, {-1, 0, 0, 0}};
    for (const auto& t : times) {
        TDateTime out = 0;
        EXPECT_FALSE(TryEncodeTime(t[0], t[1], t[2], t[3], out));
        EXPECT_THROW(EncodeTime(t[0], t[1], t[2], t[3]), EConvertError);
    }
    EXPECT_EQ(EncodeTime(6, 0, 0), 0.25);
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_FALSE(IsLeapYear(2100));
    EXPECT_EQ(DaysInAMonth(2024, 2), 29);
}

TEST(DateTimeDecode, NegativeValuesCountTheTimeForward)
{
    // -1.25: the day before 30 December 1899, at 06:00.
    int y = 0, m = 0, d = 0, h = 0, n = 0, s = 0, ms = 0;
    // The whole part is truncated toward zero to -1, which is 29 December, and the time comes from
    // the size of the fraction, 0.25, not from counting back from -2.
    DecodeDateTime(-1.25, y, m, d, h, n, s, ms);
    EXPECT_EQ(QDate(y, m, d), QDate(1899, 12, 29));
    EXPECT_EQ(QTime(h, n, s, ms), QTime(6, 0));
    // For a negative date the time is subtracted, so -1 and 0.25 give -1.25, while the next line
    // shows a positive date adding it.
    EXPECT_EQ(ComposeDateTime(EncodeDate(1899, 12, 29), EncodeTime(6, 0, 0)), -1.25);
    EXPECT_EQ(ComposeDateTime(EncodeDate(2024, 3, 25), EncodeTime(18, 0, 0)), EncodeDate(2024, 3, 25) + 0.75);
    EXPECT_EQ(DateTimeToStr(-1.25, pointSettings()), S("29/12/1899 06:00:00"));
    EXPECT_EQ(DateOf(-1.25), -1.0);
    EXPECT_EQ(TimeOf(-1.25), 0.25);
}

TEST(DateTimeDecode, RoundsToTheMillisecondAndRejectsOutOfRange)
{
    int y = 0, m = 0, d = 0, h = 0, n = 0, s = 0, ms = 0;
    // The value is within a millisecond of the next midnight, so it rounds up into 31 December
    // with a zero time.
    DecodeDateTime(0.99999999999, y, m, d, h, n, s, ms);
    EXPECT_EQ(QDate(y, m, d), QDate(1899, 12, 31));
    EXPECT_EQ(h + n + s + ms, 0);
    DecodeTime(EncodeTime(23, 59, 59, 999), h, n, s, ms);
    EXPECT_EQ(QTime(h, n, s, ms), QTime(23, 59, 59, 999));

    // NaN, values past year 9999 and values before serial -693593 all raise instead of giving a
    // date.
    EXPECT_THROW(DecodeDate(std::nan(""), y, m, d), EConvertError);
    EXPECT_THROW(DecodeDate(1e10, y, m, d), EConvertError);
    EXPECT_THROW(DecodeDate(-693594.0, y, m, d), EConvertError);
    EXPECT_THROW(DateTimeToStr(std::numeric_limits<double>::infinity()), EConvertError);
}

TEST(DateTimeDecode, DayOfWeekCountsFromSunday)
{
    EXPECT_EQ(DayOfWeek(0), 7); // 30 December 1899 was a Saturday
    EXPECT_EQ(DayOfWeek(1), 1);
    EXPECT_EQ(DayOfWeek(EncodeDate(2024, 3, 25) + 0.9), 2); // a Monday, late
    // -1.5 is noon on 29 December 1899, the day before the Saturday, so it is 6.
    EXPECT_EQ(DayOfWeek(-1.5), 6);
}

TEST(DateTimeFormat, Letters)
{
    const TDateTime v = EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 45);
    const TFormatSettings s = pointSettings();
    // Letters match in any case, and m right after h means minutes. am/pm and a/p keep the case
    // written in the format, and quoted text is copied unchanged.
    const struct {
        const char* format;
        const char* text;
    } cases[] = {
        {"dd/mm/yyyy", "05/03/2024"},
        {"d/m/yy", "5/3/24"},
        {"DD/MM/YYYY hh.nn.ss", "05/03/2024 14.07.09"},
        {"YYYYMMDDhhnnss", "20240305140709"},
        {"DDMMYYYY", "05032024"},
        {"hh:mm", "14:07"},
        {"h:nn am/pm", "2:07 pm"},
        {"hh AM/PM", "02 PM"},
        {"h a/p", "2 p"},
        {"h ampm", "2 PM"},
        {"ddd dddd", "Tue Tuesday"},
        {"mmm mmmm", "Mar March"},
        {"z zzz", "45 045"},
        {"c", "05/03/2024 14:07:09"},
        {"ddddd", "05/03/2024"},
        {"t|tt", "14:07|14:07:09"},
        {"\"dd at\" hh", "dd at 14"},
        {"'m' m", "m 3"},
        {"yyyy-mm-dd", "2024-03-05"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDateTime(S(c.format), v, s), S(c.text)) << c.format;

    EXPECT_EQ(FormatDateTime(S("c"), EncodeDate(2024, 3, 5), s), S("05/03/2024"));
    EXPECT_EQ(FormatDateTime(S("dd/mm/yyyy hh:nn"), v, commaSettings()), S("05.03.2024 14:07"));
    EXPECT_EQ(FormatDateTime(S("h:nn am/pm"), EncodeTime(0, 5, 0), s), S("12:05 am"));
}

TEST(DateTimeText, ReadsDatesAndTimes)
{
    const TFormatSettings s = pointSettings();
    // A date written without a year takes the current year.
    const int year = QDate::currentDate().year();
    const struct {
        const char* text;
        double value;
    } ok[] = {
        {"25/03/2024", EncodeDate(2024, 3, 25)},
        {" 5/3/2024 ", EncodeDate(2024, 3, 5)},
        {"31/12/99", EncodeDate(1999, 12, 31)},
        {"01/01/30", EncodeDate(2030, 1, 1)},
        {"25/03", EncodeDate(year, 3, 25)},
    };
    for (const auto& c : ok)
        EXPECT_EQ(StrToDate(S(c.text), s), c.value) << c.text;

    // A nonexistent day, other separators, trailing text, empty input and an added time are all
    // refused by the date-only reader.
    for (const char* bad : {"31/02/2024", "abc", "25-03-2024", "25/03/2024x", "", "25/03/2024 10:00"}) {
        TDateTime out = 0;
        EXPECT_FALSE(TryStrToDate(S(bad), out, s)) << bad;
    }
    try {
        StrToDate(S("32/01/2024"), s);
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.message(), S("'32/01/2024' is not a valid date"));
    }

    EXPECT_EQ(StrToTime(S("10:30"), s), EncodeTime(10, 30, 0));
    EXPECT_EQ(StrToTime(S("10:30:15.5"), s), EncodeTime(10, 30, 15, 500));
    EXPECT_EQ(StrToTime(S("2:30 PM"), s), EncodeTime(14, 30, 0));
    EXPECT_EQ(StrToTime(S("12:00 am"), s), 0.0);
    // A lone hour, 13 with PM, and a separator with no seconds after it are refused.
    for (const char* bad : {"25:00", "10", "10:60", "13:00 PM", "10:30:"}) {
        TDateTime out = 0;
        EXPECT_FALSE(TryStrToTime(S(bad), out, s)) << bad;
    }

    EXPECT_EQ(StrToDateTime(S("25/03/2024 10:30:00"), s), EncodeDate(2024, 3, 25) + EncodeTime(10, 30, 0));
    EXPECT_EQ(StrToDateTime(S("25/03/2024"), s), EncodeDate(2024, 3, 25));
    EXPECT_EQ(StrToDateTime(S("10:30"), s), EncodeTime(10, 30, 0));
    EXPECT_EQ(StrToDateTime(S("29/12/1899 06:00"), s), -1.25);
    EXPECT_EQ(StrToDateTime(S("25.03.2024 10:30"), commaSettings()), EncodeDate(2024, 3, 25) + EncodeTime(10, 30, 0));
    EXPECT_THROW(StrToDateTime(S("25/03/2024 soon"), s), EConvertError);
}

TEST(DateTimeText, WrittenTextsReadBack)
{
    // Every value, including the first and last days and a negative serial, must come back exactly
    // from its own written text.
    for (const TFormatSettings& s : {pointSettings(), commaSettings()}) {
        for (double v : {0.0, -1.25, 45376.5, EncodeDate(1, 1, 1), EncodeDate(9999, 12, 31) + EncodeTime(23, 59, 59)}) {
            EXPECT_EQ(StrToDateTime(DateTimeToStr(v, s), s), v) << v;
        }
        EXPECT_EQ(DateToStr(45376.75, s).size(), 10);
        EXPECT_EQ(TimeToStr(0.75, s), S("18:00:00"));
    }
}

TEST(DateTimeQt, ConvertsBothWays)
{
    const TDateTime v = EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 45);
    const QDateTime q(QDate(2024, 3, 5), QTime(14, 7, 9, 45));
    EXPECT_EQ(toQDateTime(v), q);
    EXPECT_EQ(fromQDateTime(q), v);
    EXPECT_EQ(fromQDate(QDate(1899, 12, 29)), -1.0);
    EXPECT_EQ(toQTime(-1.25), QTime(6, 0));
    EXPECT_THROW(fromQDate(QDate()), EConvertError);
    EXPECT_THROW(fromQDateTime(QDateTime()), EConvertError);

    // before is read first, so Now must not be earlier and should be within five seconds.
    const TDateTime before = fromQDateTime(QDateTime::currentDateTime());
    const TDateTime now = Now();
    EXPECT_GE(now, before);
    EXPECT_LT(now - before, 1.0 / 86400 * 5);
    // Date() gives a whole day number, so now is less than one day after it.
    const TDateTime today = Date();
    EXPECT_EQ(today, std::trunc(today)); // midnight
    EXPECT_LT(now - today, 1.0);
}

} // namespace
