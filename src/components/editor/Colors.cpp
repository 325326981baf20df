/*
 * Registers the streamed properties of the two colour classes and sets the default colours of each
 * syntax class. A TSymbolColor streams as Style, a font-style set, plus ForeColor and BackColor,
 * which are colours written by identifier name. TColors streams its six TSymbolColor members as
 * nested objects through the pointer accessors.
 */
#include "components/editor/Colors.h"

#include "platform/classlib/ClassInfo.h"

QV_DEFINE_CLASS(TSymbolColor, TPersistent, [](TClassBuilder<TSymbolColor>& b) {
    // Style is streamed as its raw bit pattern through StyleBits and SetStyleBits, with the names
    // taken from the font-style enum info.
    b.set(QStringLiteral("Style"), fontStyleEnumInfo(), &TSymbolColor::StyleBits, &TSymbolColor::SetStyleBits,
          std::nullopt);
    b.intIdent(QStringLiteral("ForeColor"), colorIdentMap(), &TSymbolColor::ForeColor,
               &TSymbolColor::SetForeColor, std::nullopt);
    b.intIdent(QStringLiteral("BackColor"), colorIdentMap(), &TSymbolColor::BackColor,
               &TSymbolColor::SetBackColor, std::nullopt);
})

QV_DEFINE_CLASS(TColors, TPersistent, [](TClassBuilder<TColors>& b) {
    b.object(QStringLiteral("Comment"), &TColors::Comment);
    b.object(QStringLiteral("Number"), &TColors::Number);
    b.object(QStringLiteral("Strings"), &TColors::Strings);
    b.object(QStringLiteral("Symbol"), &TColors::Symbol);
    b.object(QStringLiteral("Reserved"), &TColors::Reserved);
    b.object(QStringLiteral("Identifier"), &TColors::Identifier);
})

TColors::TColors()
    : m_comment(clSilver, clWindow, TFontStyles{fsItalic}),
      m_number(clGreen, clWindow, TFontStyles{fsBold}),
      m_strings(clBlue, clWindow, TFontStyles{fsBold}),
      m_symbol(clBlack, clWindow, TFontStyles{fsBold}),
      m_reserved(clRed, clWindow, TFontStyles{fsBold}),
      m_identifier(clPurple, clWindow, TFontStyles{fsBold})
{
}
