// The colour and font pickers: their lists, selection both ways, and the
// layout of a font item.
#include "components/controls/ColCbBox.h"
#include "components/controls/FntCbBox.h"

#include <gtest/gtest.h>

#include <QFontDatabase>

namespace {

TEST(ColorComboBox, ListsTheTwentyColoursInOrderAndSelectsTheFirst)
{
    TColorComboBox combo;
    const struct {
        const char* name;
        TColor color;
    } table[] = {
        {"Black", 0x000000},  {"Maroon", 0x000080},  {"Green", 0x008000},         {"Olive", 0x008080},
        {"Navy", 0x800000},   {"Purple", 0x800080},  {"Teal", 0x808000},          {"Gray", 0x808080},
        {"Silver", 0xC0C0C0}, {"Red", 0x0000FF},     {"Lime", 0x00FF00},          {"Yellow", 0x00FFFF},
        {"Blue", 0xFF0000},   {"Fuchsia", 0xFF00FF}, {"Aqua", 0xFFFF00},          {"White", 0xFFFFFF},
        {"Window", clWindow}, {"Window Text", clWindowText}, {"Button Face", clBtnFace},
        {"Button Shadow", clBtnShadow},
    };
    ASSERT_EQ(combo.count(), 20);
    ASSERT_EQ(combo.Items()->Count(), 20);
    // Each row is checked by text, index to colour, colour to index and colour to name, so the
    // table order must match the combo's order exactly.
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(combo.itemText(i), QString::fromLatin1(table[i].name));
        EXPECT_EQ(TColorComboBox::IndexToColor(i), table[i].color) << table[i].name;
        EXPECT_EQ(TColorComboBox::ColorToIndex(table[i].color), i) << table[i].name;
        EXPECT_EQ(TColorComboBox::ColorToName(table[i].color), QString::fromLatin1(table[i].name));
    }
    EXPECT_EQ(combo.ItemIndex(), 0);
    EXPECT_EQ(combo.GetColorValue(), clBlack);
}

TEST(ColorComboBox, SelectionFollowsTheColourAndTheColourTheSelection)
{
    TColorComboBox combo;
    combo.SetColorValue(clBtnFace);
    // Button Face is the nineteenth entry of the table, index 18.
    EXPECT_EQ(combo.ItemIndex(), 18);
    EXPECT_EQ(combo.currentText(), QStringLiteral("Button Face"));
    EXPECT_EQ(combo.GetColorValue(), clBtnFace);

    combo.SetColorValue(clTeal);
    EXPECT_EQ(combo.currentText(), QStringLiteral("Teal"));

    // A colour that is not listed selects "Black".
    combo.SetColorValue(0x123456);
    EXPECT_EQ(combo.ItemIndex(), 0);
    EXPECT_EQ(combo.GetColorValue(), clBlack);

    // Picking an item gives its colour.
    combo.SetItemIndex(13);
    EXPECT_EQ(combo.GetColorValue(), clFuchsia);
    // Index -1 clears the selection, and the colour then falls back to black like an unlisted one.
    combo.SetItemIndex(-1);
    EXPECT_EQ(combo.GetColorValue(), clBlack) << "nothing selected reads as black";
}

TEST(ColorComboBox, ConversionsOutsideTheTable)
{
    // Indexes on either side of the 20 entries fall back to black; name lookup ignores case, and
    // an unknown name also gives black.
    EXPECT_EQ(TColorComboBox::IndexToColor(20), clBlack);
    EXPECT_EQ(TColorComboBox::IndexToColor(-1), clBlack);
    EXPECT_EQ(TColorComboBox::ColorToName(0x123456), QStringLiteral("Black"));
    EXPECT_EQ(TColorComboBox::NameToColor(QStringLiteral("window text")), clWindowText);
    EXPECT_EQ(TColorComboBox::NameToColor(QStringLiteral("BUTTON shadow")), clBtnShadow);
    EXPECT_EQ(TColorComboBox::NameToColor(QStringLiteral("Mauve")), clBlack);
}

TEST(ColorComboBox, ItemHeightFollowsTheFontWithAMinimum)
{
    TColorComboBox combo;
    combo.Font()->SetSize(24);
    // At size 24 the item height equals the font's line height.
    EXPECT_EQ(combo.ItemHeight(), QFontMetrics(combo.font()).height());
    // A height of -2 makes a very small font, where the item height is held at no less than 8.
    combo.Font()->SetHeight(-2);
    EXPECT_EQ(combo.ItemHeight(), std::max(8, QFontMetrics(combo.font()).height()));
    EXPECT_GE(combo.ItemHeight(), 8);
}

TEST(FontComboBox, ListsTheInstalledFamiliesWithTheirKinds)
{
    TFontComboBox combo;
    // The combo must list exactly the installed families in the order QFontDatabase returns them,
    // each with the kind KindOfFamily reports.
    const QStringList families = QFontDatabase::families();
    ASSERT_FALSE(families.isEmpty());
    ASSERT_EQ(combo.count(), families.size());
    for (int i = 0; i < families.size(); ++i) {
        EXPECT_EQ(combo.itemText(i), families[i]);
        EXPECT_EQ(combo.ItemKind(i), TFontComboBox::KindOfFamily(families[i]));
    }
    // The program installs the Liberation families: outline fonts.
    const int liberation = combo.findText(QStringLiteral("Liberation Sans"));
    ASSERT_GE(liberation, 0);
    EXPECT_EQ(combo.ItemKind(liberation), fkTrueType);
    // A new combo selects its first item, uses size 10 in smFonts mode and has items at least 16
    // pixels high.
    EXPECT_EQ(combo.ItemIndex(), 0);
    EXPECT_EQ(combo.Font()->Size(), 10);
    EXPECT_EQ(combo.ShowMode(), smFonts);
    EXPECT_GE(combo.ItemHeight(), 16);
}

TEST(FontComboBox, FontNameSelectsIgnoringCaseAndClearsForUnknownFonts)
{
    TFontComboBox combo;
    // The lowercase name finds the family, and reading it back gives the listed spelling.
    combo.SetFontName(QStringLiteral("liberation serif"));
    EXPECT_EQ(combo.GetFontName(), QStringLiteral("Liberation Serif"));

    combo.SetFontName(QStringLiteral("No Such Font 123"));
    // An unknown name clears the selection to -1, and the name reads back empty.
    EXPECT_EQ(combo.ItemIndex(), -1);
    EXPECT_EQ(combo.GetFontName(), QString());
}

TEST(FontComboBox, ItemLayoutOfEachShowMode)
{
    const QRect item(0, 40, 200, 20);
    // Names in their own font after the glyph.
    TFontItemLayout fonts = fontItemLayout(smFonts, item, fkTrueType, 200);
    // In the 200 by 20 item the glyph is a square as high as the item at its left edge, so the
    // text begins at x 20.
    EXPECT_EQ(fonts.glyph, QRect(0, 40, 20, 20));
    EXPECT_TRUE(fonts.controlText.isNull());
    EXPECT_EQ(fonts.ownFontText.left(), 20);
    EXPECT_FALSE(fonts.sample);

    // Names in the control's font; no glyph for an ordinary font.
    TFontItemLayout normal = fontItemLayout(smNormal, item, fkOther, 200);
    EXPECT_TRUE(normal.glyph.isNull());
    // Without a glyph the text still starts at 20, keeping the glyph's room free.
    EXPECT_EQ(normal.controlText.left(), 20);
    EXPECT_TRUE(normal.ownFontText.isNull());

    // Both: the sample starts half the control's width right of the glyph,
    // also when the control is narrower than that.
    TFontItemLayout both = fontItemLayout(smBoth, QRect(0, 0, 60, 16), fkDevice, 60);
    // For the 60 by 16 item the glyph is 16 square; the sample starts at 16 plus half of 60, x 46,
    // and the refill 10 pixels earlier, at 36.
    EXPECT_EQ(both.glyph, QRect(0, 0, 16, 16));
    EXPECT_EQ(both.ownFontText.left(), 16 + 30);
    EXPECT_EQ(both.refill.left(), 16 + 30 - 10);
    EXPECT_TRUE(both.sample);
}

} // namespace
