/*
 * Gives TShineButton two streamed colour properties and its hover behaviour: entering the button
 * sets the caption font to ShineColor, leaving sets it to DefColor. The setters store a new colour
 * and repaint only when the value really changed.
 */
#include "components/controls/ShineBtn.h"

#include "platform/controls/ControlProps.h"

QV_DEFINE_CLASS(TShineButton, TSpeedButton, [](TClassBuilder<TShineButton>& b) {
    // The defaults given here, clRed and clBlack, match the member initialisers in the header.
    b.intIdent(QStringLiteral("ShineColor"), colorIdentMap(), &TShineButton::ShineColor,
               &TShineButton::SetShineColor, int(clRed));
    b.intIdent(QStringLiteral("DefColor"), colorIdentMap(), &TShineButton::DefColor, &TShineButton::SetDefColor,
               int(clBlack));
})

TShineButton::TShineButton(TComponent* owner) : TSpeedButton(owner) {}

void TShineButton::SetShineColor(TColor color)
{
    if (color == m_shineColor)
        return;
    m_shineColor = color;
    Repaint();
}

void TShineButton::SetDefColor(TColor color)
{
    if (color == m_defColor)
        return;
    m_defColor = color;
    Repaint();
}

void TShineButton::MouseEnter()
{
    TSpeedButton::MouseEnter();
    Font()->SetColor(m_shineColor);
}

void TShineButton::MouseLeave()
{
    TSpeedButton::MouseLeave();
    Font()->SetColor(m_defColor);
}
