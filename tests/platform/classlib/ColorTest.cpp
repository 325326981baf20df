#include "platform/classlib/ClassInfo.h"
#include "platform/classlib/Colors.h"
#include "platform/classlib/Exceptions.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QGuiApplication>
#include <QPalette>
#include "support/Utf8Text.h"

namespace {

TEST(Colors, ConventionalNumbers)
{
    EXPECT_EQ(quint32(clBtnFace), 0x8000000Fu);
    EXPECT_EQ(quint32(clWindowText), 0x80000008u);
    EXPECT_EQ(quint32(clInfoBk), 0x80000018u);
    EXPECT_EQ(clRed, 0x0000FF);
    EXPECT_EQ(clBlue, 0xFF0000);
    EXPECT_EQ(clNone, 0x1FFFFFFF);
    EXPECT_EQ(RGB(0x12, 0x34, 0x56), 0x563412);
    EXPECT_EQ(GetRValue(0x563412), 0x12);
    EXPECT_EQ(GetBValue(0x563412), 0x56);
    EXPECT_TRUE(isSystemColor(clBtnFace));
    EXPECT_FALSE(isSystemColor(clNone));
    EXPECT_FALSE(isSystemColor(clWhite));
}

TEST(Colors, IdentifiersBothWays)
{
    const struct {
        TColor color;
        const char* ident;
    } cases[] = {
        {clBlack, "clBlack"},         {clRed, "clRed"},           {clSilver, "clSilver"},
        {clMoneyGreen, "clMoneyGreen"}, {clCream, "clCream"},     {clNone, "clNone"},
        {clDefault, "clDefault"},     {clBtnFace, "clBtnFace"},   {clWindowText, "clWindowText"},
        {cl3DDkShadow, "cl3DDkShadow"}, {clInfoBk, "clInfoBk"},   {clScrollBar, "clScrollBar"},
        {clInactiveCaptionText, "clInactiveCaptionText"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ColorToIdent(c.color).value_or(S("-")), S(c.ident));
        EXPECT_EQ(IdentToColor(S(c.ident)).value_or(0x7777), c.color) << c.ident;
        EXPECT_EQ(StringToColor(ColorToString(c.color)), c.color) << c.ident;
    }
    EXPECT_EQ(IdentToColor(S("CLRED")), clRed);
    EXPECT_EQ(IdentToColor(S("clbtnface")), clBtnFace);
    EXPECT_EQ(IdentToColor(S("clLtGray")), clSilver);
    EXPECT_EQ(ColorToIdent(clLtGray), S("clSilver"));
    EXPECT_FALSE(ColorToIdent(0x123456).has_value());
    EXPECT_FALSE(IdentToColor(S("Red")).has_value());
}

TEST(Colors, TextsOfNumbers)
{
    EXPECT_EQ(ColorToString(0x123456), S("$00123456"));
    EXPECT_EQ(ColorToString(TColor(0x8000001F)), S("$8000001F"));
    EXPECT_EQ(StringToColor(S("$00123456")), 0x123456);
    EXPECT_EQ(StringToColor(S("255")), clRed);
    EXPECT_EQ(StringToColor(S("clBlue")), clBlue);
    EXPECT_EQ(StringToColor(S("$8000000F")), clBtnFace);
    EXPECT_EQ(StringToColor(S("-2147483633")), clBtnFace);
    EXPECT_EQ(StringToColor(S(" clWhite ")), clWhite);
    try {
        StringToColor(S("notacolor"));
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.message(), S("'notacolor' is not a valid integer value"));
    }
}

TEST(Colors, SystemColoursFollowThePalette)
{
    const QPalette palette = QGuiApplication::palette();
    EXPECT_EQ(ColorToRGB(clBtnFace), fromQColor(palette.color(QPalette::Active, QPalette::Button)));
    EXPECT_EQ(ColorToRGB(clWindow), fromQColor(palette.color(QPalette::Active, QPalette::Base)));
    EXPECT_EQ(ColorToRGB(clHighlight), fromQColor(palette.color(QPalette::Active, QPalette::Highlight)));
    EXPECT_EQ(ColorToRGB(clGrayText), fromQColor(palette.color(QPalette::Disabled, QPalette::Text)));
    EXPECT_EQ(toQColor(clInfoBk), palette.color(QPalette::Active, QPalette::ToolTipBase).toRgb());
    EXPECT_EQ(ColorToRGB(clRed), clRed);
    EXPECT_EQ(ColorToRGB(clNone), clNone);
    EXPECT_EQ(ColorToRGB(TColor(0x800000FE)), clBlack); // no such system colour
}

TEST(Colors, QtColours)
{
    EXPECT_EQ(toQColor(clRed), QColor(255, 0, 0));
    EXPECT_EQ(toQColor(RGB(1, 2, 3)), QColor(1, 2, 3));
    EXPECT_FALSE(toQColor(clNone).isValid());
    EXPECT_FALSE(toQColor(clDefault).isValid());
    EXPECT_EQ(fromQColor(QColor(1, 2, 3)), RGB(1, 2, 3));
    EXPECT_EQ(fromQColor(QColor(10, 20, 30, 40)), RGB(10, 20, 30));
    EXPECT_EQ(fromQColor(QColor::fromHsv(0, 255, 255)), clRed);
    EXPECT_EQ(fromQColor(QColor()), clNone);
}

TEST(Colors, IdentMapOfStreams)
{
    const TIdentMap& map = colorIdentMap();
    EXPECT_EQ(map.toIdent(int(clBtnFace)), S("clBtnFace"));
    EXPECT_FALSE(map.toIdent(0x123456).has_value());
    EXPECT_EQ(map.fromIdent(S("clwhite")), int(clWhite));
    EXPECT_FALSE(map.fromIdent(S("clNothing")).has_value());
}

} // namespace
