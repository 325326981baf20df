/*
 * Tests the single-byte code page conversion: all 256 bytes decode to one character each and
 * encode back to the same bytes, single characters map both ways, and text holding a character
 * outside the page fails to encode, reporting its index or raising EEncodingError.
 */
#include "platform/classlib/Cp1252.h"
#include "platform/classlib/Exceptions.h"

#include <gtest/gtest.h>

TEST(Cp1252, EveryByteRoundTrips)
{
    QByteArray all(256, '\0');
    for (int i = 0; i < 256; ++i)
        all[i] = char(i);
    const QString text = cp1252::decode(all);
    ASSERT_EQ(text.size(), 256);
    const auto back = cp1252::encode(text);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, all);
}

TEST(Cp1252, KnownCharacters)
{
    struct Case { unsigned char byte; char16_t unicode; };
    const Case cases[] = {
        {0xA7, u'\u00A7'}, // section sign, the stored separator
        {0x80, u'\u20AC'}, // euro sign
        {0x9C, u'\u0153'},
        {0xE0, u'\u00E0'},
        {0x41, u'A'},
        {0x81, u'\u0081'}, // unassigned byte keeps its control character
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cp1252::toUnicode(c.byte).unicode(), c.unicode);
        EXPECT_EQ(cp1252::fromUnicode(QChar(c.unicode)), c.byte);
    }
}

TEST(Cp1252, CharacterOutsideTheCodePageIsReported)
{
    // Starts at -1 so the check below shows that encode wrote the index of the first unmappable
    // character, here 2.
    qsizetype bad = -1;
    EXPECT_FALSE(cp1252::encode(QStringLiteral("ab\u4E2Dc"), &bad).has_value());
    EXPECT_EQ(bad, 2);
    EXPECT_FALSE(cp1252::canEncode(QStringLiteral("\u0100")));
    EXPECT_THROW(cp1252::encodeChecked(QStringLiteral("x\u0100")), EEncodingError);
}
