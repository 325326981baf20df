#pragma once
// Colours as the class library names and stores them. A TColor is a 32-bit
// integer: 0x00BBGGRR for a plain colour (red in the low byte), or the high
// bit 0x80000000 plus an index for a system colour, which follows the
// desktop's palette (clBtnFace is the current button face). clNone and
// clDefault are markers, not colours.
//
// Texts: an identifier ("clRed", letter case ignored when read), otherwise
// "$" and eight hexadecimal digits ("$00123456"); decimal numbers are read
// too. Stored streams write colour properties by identifier when the value
// has one and as an integer otherwise (colorIdentMap).

#include <QString>
#include <QtGlobal>
#include <optional>

class QColor;
struct TIdentMap;

using TColor = qint32;

constexpr TColor RGB(int red, int green, int blue)
{
    return TColor((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}
constexpr int GetRValue(TColor color) { return color & 0xFF; }
constexpr int GetGValue(TColor color) { return (color >> 8) & 0xFF; }
constexpr int GetBValue(TColor color) { return (color >> 16) & 0xFF; }

constexpr TColor clSystemColor = TColor(0x80000000u);
constexpr bool isSystemColor(TColor color) { return (quint32(color) & 0xFF000000u) == 0x80000000u; }

// Plain colours.
constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clLtGray = 0xC0C0C0;
constexpr TColor clDkGray = 0x808080;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMedGray = 0xA4A0A0;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

// System colours (high bit plus the desktop's colour index).
constexpr TColor clScrollBar = TColor(0x80000000u | 0);
constexpr TColor clBackground = TColor(0x80000000u | 1);
constexpr TColor clActiveCaption = TColor(0x80000000u | 2);
constexpr TColor clInactiveCaption = TColor(0x80000000u | 3);
constexpr TColor clMenu = TColor(0x80000000u | 4);
constexpr TColor clWindow = TColor(0x80000000u | 5);
constexpr TColor clWindowFrame = TColor(0x80000000u | 6);
constexpr TColor clMenuText = TColor(0x80000000u | 7);
constexpr TColor clWindowText = TColor(0x80000000u | 8);
constexpr TColor clCaptionText = TColor(0x80000000u | 9);
constexpr TColor clActiveBorder = TColor(0x80000000u | 10);
constexpr TColor clInactiveBorder = TColor(0x80000000u | 11);
constexpr TColor clAppWorkSpace = TColor(0x80000000u | 12);
constexpr TColor clHighlight = TColor(0x80000000u | 13);
constexpr TColor clHighlightText = TColor(0x80000000u | 14);
constexpr TColor clBtnFace = TColor(0x80000000u | 15);
constexpr TColor clBtnShadow = TColor(0x80000000u | 16);
constexpr TColor clGrayText = TColor(0x80000000u | 17);
constexpr TColor clBtnText = TColor(0x80000000u | 18);
constexpr TColor clInactiveCaptionText = TColor(0x80000000u | 19);
constexpr TColor clBtnHighlight = TColor(0x80000000u | 20);
constexpr TColor cl3DDkShadow = TColor(0x80000000u | 21);
constexpr TColor cl3DLight = TColor(0x80000000u | 22);
constexpr TColor clInfoText = TColor(0x80000000u | 23);
constexpr TColor clInfoBk = TColor(0x80000000u | 24);
constexpr TColor clHotLight = TColor(0x80000000u | 26);
constexpr TColor clGradientActiveCaption = TColor(0x80000000u | 27);
constexpr TColor clGradientInactiveCaption = TColor(0x80000000u | 28);
constexpr TColor clMenuHighlight = TColor(0x80000000u | 29);
constexpr TColor clMenuBar = TColor(0x80000000u | 30);

// "clRed" for clRed; nothing for a value without identifier.
std::optional<QString> ColorToIdent(TColor color);
// Case ignored; clLtGray and clDkGray are read as well (written as clSilver
// and clGray).
std::optional<TColor> IdentToColor(const QString& ident);
// Identifier, or "$" and eight hexadecimal digits.
QString ColorToString(TColor color);
// Identifier, "$hex", "0xhex" or a decimal number; anything else raises
// EConvertError "'x' is not a valid integer value".
TColor StringToColor(const QString& text);

// The plain 0x00BBGGRR value: system colours resolved through the
// application's palette (classic desktop colours without a GUI
// application); other values are returned unchanged.
TColor ColorToRGB(TColor color);
// clNone and clDefault give an invalid QColor; an invalid QColor gives
// clNone. Alpha is dropped.
QColor toQColor(TColor color);
TColor fromQColor(const QColor& color);

// Identifier mapping of colour properties in component streams.
const TIdentMap& colorIdentMap();
