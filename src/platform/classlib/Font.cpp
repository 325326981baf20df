/*
 * Implements TFont: setters that fire OnChange only when a value really differs, copying and
 * assignment, conversion between point sizes and pixel heights at 96 pixels per inch, and mapping
 * to and from QFont. The stored properties and their defaults are registered through
 * QV_DEFINE_CLASS. Assignment compares first and calls Changed at most once. setFromQFont edits a
 * copy and assigns it, so a whole Qt font also notifies at most once.
 */
#include "platform/classlib/Font.h"

#include "platform/classlib/ClassInfo.h"
#include "platform/classlib/Exceptions.h"

#include <QColor>
#include <QFont>
#include <cmath>

namespace {

// a * b / c rounded to the nearest integer, halves away from zero.
int mulDivRounded(int a, int b, int c)
{
    // The product is taken in 64 bits so that size * 96 cannot overflow int.
    const qint64 num = qint64(a) * b;
    const qint64 q = num / c;
    const qint64 r = num % c;
    // The remainder decides the rounding. For 8 * 96 / 72: num 768, q 10, r 48, and 96 >= 72
    // rounds up to 11. For -11 * 72 / 96: num -792, q -8, r -24, and 48 < 96 keeps -8.
    if (2 * (r < 0 ? -r : r) >= c)
        return int(q + (num < 0 ? -1 : 1));
    return int(q);
}

} // namespace

const TEnumInfo& fontStyleEnumInfo()
{
    static const TEnumInfo info{QStringLiteral("TFontStyle"),
                                {QStringLiteral("fsBold"), QStringLiteral("fsItalic"),
                                 QStringLiteral("fsUnderline"), QStringLiteral("fsStrikeOut")}};
    return info;
}

const TEnumInfo& fontPitchEnumInfo()
{
    static const TEnumInfo info{QStringLiteral("TFontPitch"),
                                {QStringLiteral("fpDefault"), QStringLiteral("fpVariable"),
                                 QStringLiteral("fpFixed")}};
    return info;
}

QV_DEFINE_CLASS(TFont, TPersistent, [](TClassBuilder<TFont>& b) {
    b.integer("Charset", &TFont::Charset, &TFont::SetCharset, TFont::DefaultCharset);
    b.intIdent("Color", colorIdentMap(), &TFont::Color, &TFont::SetColor, clWindowText);
    b.integer("Height", &TFont::Height, &TFont::SetHeight, std::nullopt);
    // Always stored: a new font is Arial, so an empty name left out would
    // read back as Arial.
    b.string("Name", &TFont::Name, &TFont::SetName, std::nullopt);
    b.enumeration<TFontPitch>("Pitch", fontPitchEnumInfo(), &TFont::Pitch, &TFont::SetPitch, fpDefault);
    b.integer("Size", &TFont::Size, &TFont::SetSize, std::nullopt).storedWhen([](const TFont&) { return false; });
    b.set("Style", fontStyleEnumInfo(), &TFont::StyleBits, &TFont::SetStyleBits, 0u);
})

TFont::TFont() = default;

TFont::TFont(const TFont& other)
    : TPersistent(other),
      m_charset(other.m_charset),
      m_color(other.m_color),
      m_height(other.m_height),
      m_name(other.m_name),
      m_pitch(other.m_pitch),
      m_style(other.m_style)
{
}

TFont& TFont::operator=(const TFont& other)
{
    // operator== ignores the case of the name, so the exact comparison is added. Without it,
    // assigning "arial" over "Arial" would be skipped.
    const bool same = *this == other && m_name == other.m_name; // a new letter case is a change
    if (!same) {
        m_charset = other.m_charset;
        m_color = other.m_color;
        m_height = other.m_height;
        m_name = other.m_name;
        m_pitch = other.m_pitch;
        m_style = other.m_style;
        Changed();
    }
    return *this;
}

void TFont::Assign(const TPersistent& source)
{
    // Any source that is not a TFont goes on to TPersistent::Assign.
    if (const auto* font = dynamic_cast<const TFont*>(&source)) {
        *this = *font;
        return;
    }
    TPersistent::Assign(source);
}

void TFont::Changed()
{
    OnChange(this);
}

void TFont::SetCharset(int charset)
{
    if (charset != m_charset) {
        m_charset = charset;
        Changed();
    }
}

void TFont::SetColor(TColor color)
{
    if (color != m_color) {
        m_color = color;
        Changed();
    }
}

void TFont::SetHeight(int height)
{
    if (height != m_height) {
        m_height = height;
        Changed();
    }
}

void TFont::SetName(const QString& name)
{
    if (name != m_name) {
        m_name = name;
        Changed();
    }
}

void TFont::SetPitch(TFontPitch pitch)
{
    if (pitch != m_pitch) {
        m_pitch = pitch;
        Changed();
    }
}

// Size is always derived from the height. Height -11 gives -(-8) = 8, and SetSize(8) sets -11
// again.
int TFont::Size() const
{
    return sizeForHeight(m_height);
}

void TFont::SetSize(int size)
{
    SetHeight(heightForSize(size));
}

void TFont::SetStyle(TFontStyles style)
{
    if (style != m_style) {
        m_style = style;
        Changed();
    }
}

int TFont::heightForSize(int size)
{
    return -mulDivRounded(size, PixelsPerInch, 72);
}

int TFont::sizeForHeight(int height)
{
    return -mulDivRounded(height, 72, PixelsPerInch);
}

QFont TFont::toQFont() const
{
    QFont f(m_name);
    // Height 0 keeps QFont's default size. The sign is dropped, so a cell height is read like a
    // character height of the same pixels: -11 gives 11 * 72 / 96 = 8.25 points.
    if (m_height != 0)
        f.setPointSizeF(std::abs(m_height) * 72.0 / PixelsPerInch);
    f.setBold(m_style.contains(fsBold));
    f.setItalic(m_style.contains(fsItalic));
    f.setUnderline(m_style.contains(fsUnderline));
    f.setStrikeOut(m_style.contains(fsStrikeOut));
    // fpDefault leaves QFont's pitch and style hint as they are.
    if (m_pitch == fpFixed) {
        f.setFixedPitch(true);
        f.setStyleHint(QFont::TypeWriter);
    } else if (m_pitch == fpVariable) {
        f.setFixedPitch(false);
    }
    return f;
}

QColor TFont::qColor() const
{
    return toQColor(m_color);
}

void TFont::setFromQFont(const QFont& font)
{
    // Changes go to a copy that is assigned once at the end, so listeners see one change, not one
    // per field. Charset and colour come through the copy unchanged.
    TFont next(*this);
    next.m_name = font.family();
    // The point size wins over the pixel size: 10 points gives -round(13.33) = -13. When neither
    // is positive, the height stays as it was.
    if (font.pointSizeF() > 0)
        next.m_height = -int(std::lround(font.pointSizeF() * PixelsPerInch / 72.0));
    else if (font.pixelSize() > 0)
        next.m_height = -font.pixelSize();
    TFontStyles style;
    if (font.bold())
        style = style.with(fsBold);
    if (font.italic())
        style = style.with(fsItalic);
    if (font.underline())
        style = style.with(fsUnderline);
    if (font.strikeOut())
        style = style.with(fsStrikeOut);
    next.m_style = style;
    // A Qt font that is not fixed clears only fpFixed; fpVariable stays.
    if (font.fixedPitch())
        next.m_pitch = fpFixed;
    else if (next.m_pitch == fpFixed)
        next.m_pitch = fpDefault;
    *this = next;
}

bool operator==(const TFont& a, const TFont& b)
{
    return a.m_charset == b.m_charset && a.m_color == b.m_color && a.m_height == b.m_height
           && a.m_pitch == b.m_pitch && a.m_style == b.m_style
           && a.m_name.compare(b.m_name, Qt::CaseInsensitive) == 0;
}
