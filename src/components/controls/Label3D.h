#pragma once
// TLabel3D: a label whose text is drawn raised: a highlight copy moved up
// and left, a shadow copy moved down and right, then the face on top.

#include "platform/controls/StdCtrls.h"

class TLabel3D : public TCustomLabel {
    QV_CLASS(TLabel3D)
public:
    static constexpr int kMaxDisplacement = 10;

    explicit TLabel3D(TComponent* owner = nullptr);

    TColor FontHighLight() const { return m_highlight; }
    void SetFontHighLight(TColor color);
    TColor FontShadow() const { return m_shadow; }
    void SetFontShadow(TColor color);
    int Displacement() const { return m_displacement; }
    // Values outside 0 to kMaxDisplacement are ignored.
    void SetDisplacement(int value);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    TColor m_highlight = clBtnHighlight;
    TColor m_shadow = clBtnShadow;
    int m_displacement = 1;
};
