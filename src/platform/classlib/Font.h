#pragma once
// TFont: a font as the class library describes and stores it: name, height
// in pixels, style set, colour, pitch and character set. Sizes are points
// at 96 pixels per inch (one report pixel is 1/96 inch): Height = -Size *
// 96 / 72 rounded, so Size 8 is Height -11 and Height -11 is Size 8. A
// negative Height is the character height; a positive one the cell height.
//
// Published properties (the stored names of "Font.X" in component streams),
// in this order: Charset (default 1), Color (identifier, default
// clWindowText), Height (always stored), Name (always stored), Pitch (default fpDefault),
// Size (never stored: Height carries it), Style (default none).
//
// A new font is Arial of size 8 (Height -11) in clWindowText: the
// metric-compatible family the program installs, in the size of the
// platform's default user interface font.

#include "platform/classlib/Colors.h"
#include "platform/classlib/Event.h"
#include "platform/classlib/Persistent.h"

#include <QString>
#include <initializer_list>

class QFont;
class QColor;
struct TEnumInfo;

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
enum TFontPitch { fpDefault, fpVariable, fpFixed };

// A set of TFontStyle (bit i = style i), the form stored in streams.
class TFontStyles {
public:
    constexpr TFontStyles() = default;
    constexpr TFontStyles(std::initializer_list<TFontStyle> styles)
    {
        for (TFontStyle s : styles)
            m_bits |= bit(s);
    }
    static constexpr TFontStyles fromBits(quint32 bits)
    {
        TFontStyles s;
        s.m_bits = bits & 0xFu;
        return s;
    }
    constexpr quint32 bits() const { return m_bits; }
    constexpr bool contains(TFontStyle s) const { return (m_bits & bit(s)) != 0; }
    constexpr bool isEmpty() const { return m_bits == 0; }
    constexpr TFontStyles with(TFontStyle s) const { return fromBits(m_bits | bit(s)); }
    constexpr TFontStyles without(TFontStyle s) const { return fromBits(m_bits & ~bit(s)); }
    friend constexpr bool operator==(TFontStyles a, TFontStyles b) { return a.m_bits == b.m_bits; }
    friend constexpr bool operator!=(TFontStyles a, TFontStyles b) { return a.m_bits != b.m_bits; }

private:
    static constexpr quint32 bit(TFontStyle s) { return 1u << unsigned(s); }
    quint32 m_bits = 0;
};

const TEnumInfo& fontStyleEnumInfo();
const TEnumInfo& fontPitchEnumInfo();

class TFont : public TPersistent {
    QV_CLASS(TFont)
public:
    static constexpr int PixelsPerInch = 96;
    static constexpr int DefaultCharset = 1;

    TFont();
    // Copies the font's values, not its OnChange handler.
    TFont(const TFont& other);
    // Assigns the values (OnChange fires once when something changed).
    TFont& operator=(const TFont& other);

    int Charset() const { return m_charset; }
    void SetCharset(int charset);
    TColor Color() const { return m_color; }
    void SetColor(TColor color);
    int Height() const { return m_height; }
    void SetHeight(int height);
    const QString& Name() const { return m_name; }
    void SetName(const QString& name);
    TFontPitch Pitch() const { return m_pitch; }
    void SetPitch(TFontPitch pitch);
    int Size() const;
    void SetSize(int size);
    TFontStyles Style() const { return m_style; }
    void SetStyle(TFontStyles style);
    // The style as the stored bit mask.
    quint32 StyleBits() const { return m_style.bits(); }
    void SetStyleBits(quint32 bits) { SetStyle(TFontStyles::fromBits(bits)); }

    // Copies another TFont; any other class raises EConvertError.
    void Assign(const TPersistent& source) override;

    // Qt font: family, point size (the pixel height at 96 dpi), weight,
    // italic, underline, strike-out, fixed pitch. The colour is separate.
    QFont toQFont() const;
    QColor qColor() const;
    // Takes family, size, styles and pitch from a Qt font; colour and
    // character set stay.
    void setFromQFont(const QFont& font);

    // Equal values (the name compared without regard to case).
    friend bool operator==(const TFont& a, const TFont& b);
    friend bool operator!=(const TFont& a, const TFont& b) { return !(a == b); }

    // Fired after any value changed.
    TEvent<TObject*> OnChange;

    // Height of a point size at 96 dpi and back, rounded halves away from zero.
    static int heightForSize(int size);
    static int sizeForHeight(int height);

protected:
    void Changed();

private:
    int m_charset = DefaultCharset;
    TColor m_color = clWindowText;
    int m_height = -11;
    QString m_name = QStringLiteral("Arial");
    TFontPitch m_pitch = fpDefault;
    TFontStyles m_style;
};
