/*
 * Converts colour values between identifiers, "$" hex text, plain 0x00BBGGRR values and QColor.
 * Two tables drive the names: kNames is searched in both directions, kAliases only when reading. A
 * system colour is resolved by using its low byte as an index into systemColor. That index gives a
 * palette group and role, read from the running GUI application. It also gives a fixed classic
 * colour, used when there is no such application or the index has no role. colorIdentMap wraps the
 * identifier conversions for component streams.
 */
#include "platform/classlib/Colors.h"

#include "platform/classlib/ClassInfo.h"
#include "platform/classlib/NumberFormat.h"

#include <QColor>
#include <QGuiApplication>
#include <QPalette>
#include <iterator>

namespace {

// One table row: a colour value and the identifier text for it.
struct NamedColor {
    TColor value;
    const char* name;
};

// Written names, in the order identifiers are looked up.
const NamedColor kNames[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"},
    {clSkyBlue, "clSkyBlue"},
    {clCream, "clCream"},
    {clMedGray, "clMedGray"},
    {clActiveBorder, "clActiveBorder"},
    {clActiveCaption, "clActiveCaption"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clBackground, "clBackground"},
    {clBtnFace, "clBtnFace"},
    {clBtnHighlight, "clBtnHighlight"},
    {clBtnShadow, "clBtnShadow"},
    {clBtnText, "clBtnText"},
    {clCaptionText, "clCaptionText"},
    {clDefault, "clDefault"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"},
    {clGrayText, "clGrayText"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clHotLight, "clHotLight"},
    {clInactiveBorder, "clInactiveBorder"},
    {clInactiveCaption, "clInactiveCaption"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clInfoBk, "clInfoBk"},
    {clInfoText, "clInfoText"},
    {clMenu, "clMenu"},
    {clMenuBar, "clMenuBar"},
    {clMenuHighlight, "clMenuHighlight"},
    {clMenuText, "clMenuText"},
    {clNone, "clNone"},
    {clScrollBar, "clScrollBar"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clWindowText, "clWindowText"},
};

// Names read but never written.
const NamedColor kAliases[] = {
    {clLtGray, "clLtGray"},
    {clDkGray, "clDkGray"},
};

// Where a system colour is read from the live palette, plus the value used when it cannot be.
struct SystemColor {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
    TColor classic; // the classic desktop colour, used without a GUI application
};

// The palette entry each system colour index follows.
SystemColor systemColor(int index)
{
    using P = QPalette;
    // Index 25 has no case, so clSystemColor | 25 falls to the default; its NoRole makes
    // ColorToRGB return clBlack.
    switch (index) {
    case 0: return {P::Active, P::Button, RGB(0xC8, 0xC8, 0xC8)};              // scroll bar
    case 1: return {P::Active, P::Dark, RGB(0x00, 0x00, 0x00)};                // desktop
    case 2: return {P::Active, P::Highlight, RGB(0x99, 0xB4, 0xD1)};           // active caption
    case 3: return {P::Inactive, P::Mid, RGB(0xBF, 0xCD, 0xDB)};               // inactive caption
    case 4: return {P::Active, P::Window, RGB(0xF0, 0xF0, 0xF0)};              // menu
    case 5: return {P::Active, P::Base, RGB(0xFF, 0xFF, 0xFF)};                // window
    case 6: return {P::Active, P::Shadow, RGB(0x64, 0x64, 0x64)};              // window frame
    case 7: return {P::Active, P::WindowText, RGB(0x00, 0x00, 0x00)};          // menu text
    case 8: return {P::Active, P::Text, RGB(0x00, 0x00, 0x00)};                // window text
    case 9: return {P::Active, P::HighlightedText, RGB(0x00, 0x00, 0x00)};     // caption text
    case 10: return {P::Active, P::Window, RGB(0xB4, 0xB4, 0xB4)};             // active border
    case 11: return {P::Inactive, P::Window, RGB(0xF4, 0xF7, 0xFC)};           // inactive border
    case 12: return {P::Active, P::Mid, RGB(0xAB, 0xAB, 0xAB)};                // MDI workspace
    case 13: return {P::Active, P::Highlight, RGB(0x33, 0x99, 0xFF)};          // highlight
    case 14: return {P::Active, P::HighlightedText, RGB(0xFF, 0xFF, 0xFF)};    // highlight text
    case 15: return {P::Active, P::Button, RGB(0xF0, 0xF0, 0xF0)};             // button face
    case 16: return {P::Active, P::Dark, RGB(0xA0, 0xA0, 0xA0)};               // button shadow
    case 17: return {P::Disabled, P::Text, RGB(0x6D, 0x6D, 0x6D)};             // grey text
    case 18: return {P::Active, P::ButtonText, RGB(0x00, 0x00, 0x00)};         // button text
    case 19: return {P::Inactive, P::WindowText, RGB(0x00, 0x00, 0x00)};      // inactive caption text
    case 20: return {P::Active, P::Light, RGB(0xFF, 0xFF, 0xFF)};              // button highlight
    case 21: return {P::Active, P::Shadow, RGB(0x69, 0x69, 0x69)};             // 3D dark shadow
    case 22: return {P::Active, P::Midlight, RGB(0xE3, 0xE3, 0xE3)};           // 3D light
    case 23: return {P::Active, P::ToolTipText, RGB(0x00, 0x00, 0x00)};        // info text
    case 24: return {P::Active, P::ToolTipBase, RGB(0xFF, 0xFF, 0xE1)};        // info background
    case 26: return {P::Active, P::Link, RGB(0x00, 0x66, 0xCC)};               // hot light
    case 27: return {P::Active, P::Highlight, RGB(0xB9, 0xD1, 0xEA)};          // gradient active caption
    case 28: return {P::Inactive, P::Mid, RGB(0xD7, 0xE4, 0xF2)};              // gradient inactive caption
    case 29: return {P::Active, P::Highlight, RGB(0x33, 0x99, 0xFF)};          // menu highlight
    case 30: return {P::Active, P::Window, RGB(0xF0, 0xF0, 0xF0)};             // menu bar
    default: return {P::Active, P::NoRole, clBlack};
    }
}

// Alpha is ignored and red goes to the low byte: red 0x12, green 0x34, blue 0x56 gives 0x00563412.
TColor packed(const QColor& c)
{
    return RGB(c.red(), c.green(), c.blue());
}

} // namespace

std::optional<QString> ColorToIdent(TColor color)
{
    // Returns the identifier of the first entry with an equal value; values not in kNames give
    // nullopt.
    for (const auto& n : kNames)
        if (n.value == color)
            return QString::fromLatin1(n.name);
    return std::nullopt;
}

std::optional<TColor> IdentToColor(const QString& ident)
{
    for (const auto& n : kNames)
        if (ident.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0)
            return n.value;
    // Aliases are tried only after every kNames entry fails to match.
    for (const auto& n : kAliases)
        if (ident.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0)
            return n.value;
    return std::nullopt;
}

QString ColorToString(TColor color)
{
    if (auto ident = ColorToIdent(color))
        return *ident;
    // The quint32 cast prints a system value as hex rather than a negative number: index 25, with
    // no name, gives "$80000019"; RGB(1, 2, 3) gives "$00030201".
    return QStringLiteral("$") + QStringLiteral("%1").arg(quint32(color), 8, 16, QLatin1Char('0')).toUpper();
}

TColor StringToColor(const QString& text)
{
    // Only the identifier lookup uses trimmed text; anything else is handed to StrToInt as given.
    if (auto c = IdentToColor(text.trimmed()))
        return *c;
    return StrToInt(text);
}

TColor ColorToRGB(TColor color)
{
    // Any value whose top byte is not 0x80 is returned as is, including clNone and clDefault.
    if (!isSystemColor(color))
        return color;
    // Only the low byte picks the entry, so 0x8000010F resolves like clBtnFace (index 15).
    const SystemColor sc = systemColor(color & 0xFF);
    if (sc.role == QPalette::NoRole)
        return sc.classic;
    // With no application, or only a non-GUI one, the cast yields nullptr and the classic colour
    // is used.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return sc.classic;
    return packed(QGuiApplication::palette().color(sc.group, sc.role));
}

QColor toQColor(TColor color)
{
    // These markers must be caught before ColorToRGB: clNone would otherwise become the colour of
    // its low bytes, white.
    if (color == clNone || color == clDefault)
        return QColor();
    const TColor rgb = ColorToRGB(color);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

TColor fromQColor(const QColor& color)
{
    if (!color.isValid())
        return clNone;
    // toRgb turns any other colour spec into RGB before its channels are packed.
    return packed(color.toRgb());
}

const TIdentMap& colorIdentMap()
{
    // Built once, on the first call; the lambdas convert between the map's int values and TColor.
    static const TIdentMap map{
        [](int value) { return ColorToIdent(TColor(value)); },
        [](const QString& ident) -> std::optional<int> {
            if (auto c = IdentToColor(ident))
                return int(*c);
            return std::nullopt;
        },
    };
    return map;
}
