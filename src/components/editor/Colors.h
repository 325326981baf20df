/*
 * Declares the colour settings that the editor's syntax painting reads. TSymbolColor holds one
 * font style and two colours, and TColors owns six of them by value. The pointer accessors hand
 * out the members for streaming and for changes, and the const lowercase accessors serve readers.
 */
#pragma once
// The colours of the syntax classes of the text editor: one TSymbolColor
// (font style, text colour, background colour) for each of comments,
// numbers, strings, symbols, reserved words and identifiers.

#include "components/editor/EditorTypes.h"
#include "platform/classlib/Persistent.h"

class TSymbolColor : public TPersistent {
    QV_CLASS(TSymbolColor)
public:
    // The default object has window text on the window background, set by the field initialisers
    // below.
    TSymbolColor() = default;
    TSymbolColor(TColor fore, TColor back, TFontStyles style)
        : m_fore(fore), m_back(back), m_style(style)
    {
    }

    TFontStyles Style() const { return m_style; }
    void SetStyle(TFontStyles style) { m_style = style; }
    quint32 StyleBits() const { return m_style.bits(); }
    // Replaces the whole style set with the one decoded from the bits, so no earlier style
    // survives.
    void SetStyleBits(quint32 bits) { m_style = TFontStyles::fromBits(bits); }
    TColor ForeColor() const { return m_fore; }
    void SetForeColor(TColor color) { m_fore = color; }
    TColor BackColor() const { return m_back; }
    void SetBackColor(TColor color) { m_back = color; }

    // Packs foreground, background and style into one TLineAttr, in that order.
    TLineAttr attr() const { return TLineAttr{m_fore, m_back, m_style}; }

private:
    TColor m_fore = clWindowText;
    TColor m_back = clWindow;
    TFontStyles m_style;
};

class TColors : public TPersistent {
    QV_CLASS(TColors)
public:
    TColors();

    // These pointers point into this object, so they stay valid only as long as the TColors
    // itself.
    TSymbolColor* Comment() { return &m_comment; }
    TSymbolColor* Number() { return &m_number; }
    TSymbolColor* Strings() { return &m_strings; }
    TSymbolColor* Symbol() { return &m_symbol; }
    TSymbolColor* Reserved() { return &m_reserved; }
    TSymbolColor* Identifier() { return &m_identifier; }
    const TSymbolColor& comment() const { return m_comment; }
    const TSymbolColor& number() const { return m_number; }
    const TSymbolColor& strings() const { return m_strings; }
    const TSymbolColor& symbol() const { return m_symbol; }
    const TSymbolColor& reserved() const { return m_reserved; }
    const TSymbolColor& identifier() const { return m_identifier; }

private:
    TSymbolColor m_comment;
    TSymbolColor m_number;
    TSymbolColor m_strings;
    TSymbolColor m_symbol;
    TSymbolColor m_reserved;
    TSymbolColor m_identifier;
};
