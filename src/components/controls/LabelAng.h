#pragma once
// TLabelAngle: a label whose caption is drawn turned by an angle, starting
// at a given point of the control; alignment and layout do not apply.

#include "platform/controls/StdCtrls.h"

class QPainter;

// Draws `text` with its top-left corner at (x, y), turned counter-clockwise
// by `angle` degrees, in the painter's current font and pen. The painter is
// left as it was.
void TextOutAngle(QPainter& painter, int x, int y, const QString& text, int angle);

class TLabelAngle : public TCustomLabel {
    QV_CLASS(TLabelAngle)
public:
    explicit TLabelAngle(TComponent* owner = nullptr);

    int Angle() const { return m_angle; }
    void SetAngle(int degrees);
    int OffSetX() const { return m_offsetX; }
    void SetOffSetX(int x);
    int OffSetY() const { return m_offsetY; }
    void SetOffSetY(int y);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    int m_angle = 0;
    int m_offsetX = 0;
    int m_offsetY = 0;
};
