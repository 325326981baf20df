/*
 * Checks the font value class: its defaults, the conversion between point size and pixel height at
 * 96 dpi, its published property table, the change event, equality that ignores letter case, round
 * trips through QFont and the style set helpers. Each test builds its own TFont objects, so no
 * state carries from one test to the next.
 */
#include "platform/classlib/ClassInfo.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/Font.h"
#include "platform/classlib/StringList.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QFont>
#include "support/Utf8Text.h"

namespace {

TEST(Font, Defaults)
{
    // The defaults agree with the size conversion below: size 8 gives height -11, which is also
    // the first entry of the 96 dpi table.
    const TFont f;
    EXPECT_EQ(f.Name(), S("Arial"));
    EXPECT_EQ(f.Size(), 8);
    EXPECT_EQ(f.Height(), -11);
    EXPECT_EQ(f.Color(), clWindowText);
    EXPECT_EQ(f.Charset(), 1);
    EXPECT_EQ(f.Pitch(), fpDefault);
    EXPECT_TRUE(f.Style().isEmpty());
}

TEST(Font, SizeAndHeightAt96Dpi)
{
    // Each expected height is minus size*96/72 rounded to the nearest whole number. For example,
    // 11 gives 14.67, so -15, and 14 gives 18.67, so -19. Each pair is also checked in reverse, so
    // these sizes must round-trip exactly.
    const struct {
        int size, height;
    } cases[] = {{8, -11}, {9, -12}, {10, -13}, {11, -15}, {12, -16}, {14, -19}, {72, -96}};
    for (const auto& c : cases) {
        TFont f;
        f.SetSize(c.size);
        EXPECT_EQ(f.Height(), c.height) << c.size;
        f.SetHeight(c.height);
        EXPECT_EQ(f.Size(), c.size) << c.height;
    }
    TFont cell;
    // 16*72/96 = 12, so the expected size is -12.
    cell.SetHeight(16); // a cell height gives a negative size, as the platform reports it
    EXPECT_EQ(cell.Size(), -12);
}

TEST(Font, PublishedPropertiesInStoredOrder)
{
    const TClassInfo& info = TFont::staticClassInfo();
    QStringList names;
    for (const TPropInfo& p : info.ownProperties())
        names << p.name;
    // The expected order is alphabetical by property name.
    EXPECT_EQ(names, (QStringList{S("Charset"), S("Color"), S("Height"), S("Name"), S("Pitch"), S("Size"),
                                  S("Style")}));

    TFont f;
    f.SetStyle({fsBold, fsStrikeOut});
    f.SetPitch(fpFixed);
    f.SetColor(clRed);
    const TPropInfo* color = info.findProperty(S("Color"));
    ASSERT_NE(color, nullptr);
    // Color is published as an integer with an identifier map and clWindowText as its default,
    // while get still returns the color that was set.
    EXPECT_EQ(color->kind, TPropKind::IntIdent);
    EXPECT_EQ(color->identMap, &colorIdentMap());
    EXPECT_EQ(color->defaultValue->toInt(), int(clWindowText));
    EXPECT_EQ(color->get(f).toInt(), int(clRed));
    EXPECT_FALSE(info.findProperty(S("Height"))->defaultValue.has_value()); // always stored
    EXPECT_EQ(info.findProperty(S("Charset"))->defaultValue->toInt(), 1);
    const TPropInfo* size = info.findProperty(S("Size"));
    // Size has a stored predicate, and it returns false for this font.
    ASSERT_TRUE(bool(size->stored));
    EXPECT_FALSE(size->stored(f));
    const TPropInfo* style = info.findProperty(S("Style"));
    EXPECT_EQ(style->enumInfo->names.at(3), S("fsStrikeOut"));
    // Style is carried as a bit set with fsBold in bit 0 and fsStrikeOut in bit 3, so {fsBold,
    // fsStrikeOut} is 0b1001. Setting 0b0110 turns on bits 1 and 2, which are fsItalic and
    // fsUnderline.
    EXPECT_EQ(style->get(f).toUInt(), 0b1001u);
    style->set(f, QVariant(quint32(0b0110)));
    EXPECT_EQ(f.Style(), (TFontStyles{fsItalic, fsUnderline}));
    EXPECT_EQ(info.findProperty(S("Pitch"))->get(f).toInt(), int(fpFixed));
}

TEST(Font, ChangeEventFiresOncePerChange)
{
    TFont f;
    int changes = 0;
    f.OnChange = [&](TObject* sender) {
        EXPECT_EQ(sender, &f);
        ++changes;
    };
    f.SetSize(8); // same height: no change
    // Setting the name the font already has does not fire the event either.
    f.SetName(S("Arial"));
    EXPECT_EQ(changes, 0);
    f.SetSize(10);
    f.SetStyle({fsBold});
    f.SetColor(clRed);
    // Three real changes give three events, one for each setter.
    EXPECT_EQ(changes, 3);

    TFont other;
    other.SetName(S("Courier New"));
    other.SetStyle({fsItalic});
    f.Assign(other);
    // Assign counts as a single change even though name and style both differ. Assigning an equal
    // font again fires nothing.
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(f, other);
    f.Assign(other);
    EXPECT_EQ(changes, 4);

    TFont copy(f);
    copy.SetSize(20);
    EXPECT_EQ(changes, 4); // the copy has no handler

    TStringList notAFont;
    // Assigning from an object that is not a font raises EConvertError.
    EXPECT_THROW(f.Assign(notAFont), EConvertError);
}

TEST(Font, EqualityIgnoresTheNamesLetterCase)
{
    TFont a, b;
    b.SetName(S("ARIAL"));
    // The names differ only in case, so the fonts are equal. Any other field, such as Color, makes
    // them differ.
    EXPECT_EQ(a, b);
    b.SetColor(clBlack);
    EXPECT_NE(a, b);
}

TEST(Font, QtFontsBothWays)
{
    TFont f;
    f.SetName(S("Arial"));
    f.SetSize(10);
    f.SetStyle({fsBold, fsItalic, fsUnderline});
    f.SetColor(clNavy);
    const QFont q = f.toQFont();
    EXPECT_EQ(q.family(), S("Arial"));
    // Size 10 is height -13, and 13*72/96 = 9.75 points.
    EXPECT_DOUBLE_EQ(q.pointSizeF(), 9.75); // 13 pixels at 96 dpi
    EXPECT_TRUE(q.bold());
    EXPECT_TRUE(q.italic());
    EXPECT_TRUE(q.underline());
    EXPECT_FALSE(q.strikeOut());
    EXPECT_EQ(f.qColor(), QColor(0, 0, 128));

    TFont back;
    // back is given clNavy beforehand, because the comparison with f below includes the color.
    back.SetColor(clNavy);
    back.setFromQFont(q);
    EXPECT_EQ(back, f);

    QFont courier(S("Courier New"), 12);
    courier.setFixedPitch(true);
    courier.setStrikeOut(true);
    TFont g;
    g.setFromQFont(courier);
    EXPECT_EQ(g.Name(), S("Courier New"));
    // 12 points gives height -16, matching the 96 dpi table above.
    EXPECT_EQ(g.Size(), 12);
    EXPECT_EQ(g.Height(), -16);
    EXPECT_EQ(g.Pitch(), fpFixed);
    EXPECT_EQ(g.Style(), TFontStyles{fsStrikeOut});
    EXPECT_EQ(g.Color(), clWindowText); // kept
    EXPECT_TRUE(g.toQFont().fixedPitch());

    QFont pixels(S("Arial"));
    // A QFont sized in pixels maps to a negative height of the same pixel count. A QFont without
    // fixed pitch sets Pitch back to fpDefault.
    pixels.setPixelSize(20);
    g.setFromQFont(pixels);
    EXPECT_EQ(g.Height(), -20);
    EXPECT_EQ(g.Pitch(), fpDefault);
}

TEST(FontStyles, SetHelpers)
{
    constexpr TFontStyles s{fsBold, fsUnderline};
    // s is constexpr, so contains can be checked at compile time.
    static_assert(s.contains(fsBold) && !s.contains(fsItalic));
    EXPECT_EQ(s.bits(), 0b0101u);
    EXPECT_EQ(s.with(fsItalic).bits(), 0b0111u);
    EXPECT_EQ(s.without(fsBold), TFontStyles{fsUnderline});
    // fromBits keeps only the four style bits, so 0xFF becomes 0xF.
    EXPECT_EQ(TFontStyles::fromBits(0xFFu).bits(), 0xFu);
}

} // namespace
