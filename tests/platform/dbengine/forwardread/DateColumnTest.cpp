// Dates of a column read in turn: a date in the month of the one before is
// counted from that month's first day. Whatever the order of the texts, each
// must read as the parser reads it alone.

#include "platform/dbengine/DbDateTime.h"

#include <QByteArray>
#include <gtest/gtest.h>

namespace {

void expectAsParsedAlone(dbdt::IsoDateReader& reader, const QByteArray& text)
{
    const auto got = reader.read(text.constData(), text.size());
    const auto alone = dbdt::parseIsoAscii(text.constData(), text.size());
    ASSERT_EQ(got.has_value(), alone.has_value()) << text.constData();
    if (got) {
        EXPECT_EQ(*got, *alone) << text.constData();
    }
}

QByteArray isoDate(int y, int m, int d)
{
    return QByteArray::number(y).rightJustified(4, '0') + '-' + QByteArray::number(m).rightJustified(2, '0') + '-'
           + QByteArray::number(d).rightJustified(2, '0');
}

} // namespace

TEST(DateColumn, EveryDayInTurnAndTheDaysAMonthDoesNotHave)
{
    // Years around the leap-year rules and the ends of the range, each
    // month's days in order with the impossible ones (0, 29 to 32) among
    // them, so the known month is asked for days it lacks.
    const int years[] = {1, 4, 100, 400, 1899, 1900, 2000, 2023, 2024, 2100, 9999};
    dbdt::IsoDateReader reader;
    for (int y : years)
        for (int m = 1; m <= 12; ++m)
            for (int d = 0; d <= 32; ++d)
                expectAsParsedAlone(reader, isoDate(y, m, d));
}

TEST(DateColumn, OtherTextsAfterADateOfTheSameMonth)
{
    dbdt::IsoDateReader reader;
    const char* const texts[] = {
        "2024-02-10",
        "2024-02-1x",          // not a digit where the day is
        "2024-02-29",          // leap year
        "2024-02-10 12:00:00", // a time too
        "13:45:30.5",          // ten characters, a time
        "2024-02-11",
        "2024-02- 9",
        "2023-02-28",
        "2023-02-29", // the same month a year before has no 29th
        "2024-03-25",
        "not a date",
        "2024-03-26",
    };
    for (const char* text : texts)
        expectAsParsedAlone(reader, QByteArray(text));
}
