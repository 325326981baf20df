// The import's quick reading of plain numbers: it must give exactly what
// the field's own text conversion gives, and leave every other text to it.

#include "dbtools/textio/PlainNumbers.h"
#include "platform/classlib/FormatSettings.h"
#include "platform/classlib/NumberFormat.h"

#include <cstring>
#include <random>
#include <gtest/gtest.h>

namespace {

struct DecimalCase {
    const char* text;
    char16_t separator;
    bool plain; // taken by the quick reading
};

// Compares the raw bytes, so -0 and 0 count as different readings, although == would call them
// equal.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

} // namespace

TEST(PlainNumbers, DecimalsReadExactlyAsTheFieldReadsThemOrAreLeftToIt)
{
    // The accepted rows include texts that need correct rounding: "9007199254740993" lies between
    // two doubles and "0.30000000000000004" sits next to 0.3. A quick reading that rounds
    // differently from the field fails the bit comparison. The rejected rows cover a wrong
    // separator, signs, spaces, exponents, group separators, a missing digit on one side of the
    // separator and a text longer than the quick buffer.
    const DecimalCase cases[] = {
        {"0", u'.', true},
        {"-0", u'.', true},
        {"370.37", u'.', true},
        {"-12.5", u'.', true},
        {"0.1", u'.', true},
        {"999999999999999", u'.', true},
        {"0.000000000000001", u'.', true},
        {"9007199254740993", u'.', true},
        {"123456789012345678.25", u'.', true},
        {"0.30000000000000004", u'.', true},
        {"1,5", u',', true},
        {"-0,001", u',', true},
        // Under a comma separator a point is no decimal separator.
        {"1.5", u',', false},
        {"1,5", u'.', false},
        {"1.2.3", u'.', false},
        {"5.", u'.', false},
        {".5", u'.', false},
        {"-.5", u'.', false},
        {"+1", u'.', false},
        {" 1", u'.', false},
        {"1 ", u'.', false},
        {"1e5", u'.', false},
        {"1,000.5", u'.', false},
        {"-", u'.', false},
        {"", u'.', false},
        {"12x", u'.', false},
        {"1.00000000000000000000000000000000000000001", u'.', false}, // longer than the quick buffer
    };
    for (const DecimalCase& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        // The field's conversion gets the same separator through its settings, so both readers are
        // judged under one rule.
        TFormatSettings settings = FormatSettings();
        settings.DecimalSeparator = QChar(c.separator);
        // 99 is a sentinel: a text that is not taken must leave the output untouched, and the else
        // branch checks this.
        double quick = 99;
        const bool taken = PlainDecimalNumber(text, QChar(c.separator), quick);
        EXPECT_EQ(taken, c.plain) << c.text << " under " << char(c.separator);
        double field = 0;
        const bool fieldReads = TryStrToFloat(text, field, settings);
        // Only a text that was taken is compared with the field's reading. Whether the field can
        // read a text that was not taken is not checked here.
        if (taken) {
            ASSERT_TRUE(fieldReads) << c.text;
            EXPECT_TRUE(sameBits(quick, field)) << c.text << ": " << quick << " vs " << field;
        } else {
            EXPECT_EQ(quick, 99) << "a text left to the field leaves the number alone: " << c.text;
        }
    }
}

TEST(PlainNumbers, ManyDecimalsOfEveryLengthReadToTheSameBits)
{
    // Random digits, 1 to 19 of them, the separator anywhere between them.
    std::mt19937 random(7);
    for (int i = 0; i < 20000; ++i) {
        const int count = 1 + int(random() % 19);
        QString text = random() % 3 == 0 ? QStringLiteral("-") : QString();
        // point lies in [0, count). At 0 no comma is written and the text is a whole number; count
        // 3 with point 1 gives a text such as "4,27".
        const int point = int(random() % unsigned(count));
        for (int d = 0; d < count; ++d) {
            if (d == point && d > 0)
                text += QLatin1Char(',');
            text += QChar(u'0' + char16_t(random() % 10));
        }
        TFormatSettings settings = FormatSettings();
        settings.DecimalSeparator = u',';
        double quick = 0, field = 0;
        // Every generated text must be taken: at most 19 digits, an optional minus, and at most
        // one comma, never at either end.
        ASSERT_TRUE(PlainDecimalNumber(text, u',', quick)) << text.toStdString();
        ASSERT_TRUE(TryStrToFloat(text, field, settings)) << text.toStdString();
        ASSERT_TRUE(sameBits(quick, field)) << text.toStdString() << ": " << quick << " vs " << field;
    }
}

TEST(PlainNumbers, WholeNumbersUpToNineDigits)
{
    // "1234567890" fits in an int but is still not taken, so the limit is nine digits, not the int
    // range.
    const struct {
        const char* text;
        bool plain;
        int value;
    } cases[] = {{"0", true, 0},          {"-12", true, -12}, {"007", true, 7},  {"999999999", true, 999999999},
                 {"1234567890", false, 0}, {"+5", false, 0},   {"-", false, 0}, {"", false, 0},
                 {" 4", false, 0},         {"1e3", false, 0}};
    for (const auto& c : cases) {
        // For a rejected text the -1 is not checked, so PlainWholeNumber may leave any value
        // there.
        int value = -1;
        EXPECT_EQ(PlainWholeNumber(QString::fromLatin1(c.text), value), c.plain) << c.text;
        if (c.plain) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}
