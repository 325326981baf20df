#pragma once
// TShineButton: a flat speed button whose caption lights up in ShineColor
// while the mouse is over it and goes back to DefColor when it leaves (the
// caption keeps its font colour until the first leave).

#include "platform/controls/Buttons.h"

class TShineButton : public TSpeedButton {
    QV_CLASS(TShineButton)
public:
    explicit TShineButton(TComponent* owner = nullptr);

    TColor ShineColor() const { return m_shineColor; }
    void SetShineColor(TColor color);
    TColor DefColor() const { return m_defColor; }
    void SetDefColor(TColor color);

    void MouseEnter() override;
    void MouseLeave() override;

private:
    TColor m_shineColor = clRed;
    TColor m_defColor = clBlack;
};
