/*
 * Draws a label's caption turned by an angle from a point set by two offsets, and publishes the
 * label properties that still apply. Each setter invalidates only on a change. paintEvent passes
 * the fields to TextOutAngle, which does the turning.
 */
#include "components/controls/LabelAng.h"

#include "platform/controls/ControlProps.h"

#include <QPainter>

QV_DEFINE_CLASS(TLabelAngle, TCustomLabel, [](TClassBuilder<TLabelAngle>& b) {
    b.integer(QStringLiteral("Angle"), &TLabelAngle::Angle, &TLabelAngle::SetAngle, 0);
    b.integer(QStringLiteral("OffSetX"), &TLabelAngle::OffSetX, &TLabelAngle::SetOffSetX, 0);
    b.integer(QStringLiteral("OffSetY"), &TLabelAngle::OffSetY, &TLabelAngle::SetOffSetY, 0);
    props::Align(b);
    props::Caption(b);
    props::Color(b, clBtnFace);
    props::DragCursor(b);
    props::DragMode(b);
    props::Enabled(b);
    b.component<TWinControl>(QStringLiteral("FocusControl"), &TCustomLabel::FocusControl,
                             &TCustomLabel::SetFocusControl);
    props::Font(b);
    props::ParentColor(b, true);
    props::ParentFont(b);
    props::ParentShowHint(b);
    props::PopupMenu(b);
    b.boolean(QStringLiteral("ShowAccelChar"), &TCustomLabel::ShowAccelChar, &TCustomLabel::SetShowAccelChar, true);
    props::ShowHint(b);
    b.boolean(QStringLiteral("Transparent"), &TCustomLabel::Transparent, &TCustomLabel::SetTransparent, false);
    props::Visible(b);
    props::OnClick(b);
    props::OnDblClick(b);
    props::MouseEvents(b);
})

void TextOutAngle(QPainter& painter, int x, int y, const QString& text, int angle)
{
    painter.save();
    painter.translate(x, y);
    // Qt turns clockwise for positive angles; the label's angle turns the
    // other way, as on screen coordinates with y pointing up.
    painter.rotate(-angle);
    // Placing the baseline at the ascent puts the text's top edge on the turned origin; at angle
    // 90 the text runs upward from (x, y).
    painter.drawText(QPoint(0, painter.fontMetrics().ascent()), text);
    painter.restore();
}

TLabelAngle::TLabelAngle(TComponent* owner) : TCustomLabel(owner)
{
    // Both are turned off because paintEvent places the caption by the offsets alone and never
    // wraps it.
    SetAutoSize(false);
    SetWordWrap(false);
}

void TLabelAngle::SetAngle(int degrees)
{
    // Any integer is kept as given; 360 and 0 draw the same but count as different values.
    if (degrees == m_angle)
        return;
    m_angle = degrees;
    Invalidate();
}

void TLabelAngle::SetOffSetX(int x)
{
    if (x == m_offsetX)
        return;
    m_offsetX = x;
    Invalidate();
}

void TLabelAngle::SetOffSetY(int y)
{
    if (y == m_offsetY)
        return;
    m_offsetY = y;
    Invalidate();
}

void TLabelAngle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    const QString text = Caption();
    if (Enabled()) {
        painter.setPen(qColorOf(Font()->Color()));
        TextOutAngle(painter, m_offsetX, m_offsetY, text, m_angle);
    } else {
        // Disabled: the highlight is drawn one pixel down and right, then the shadow at the offset
        // on top of it.
        painter.setPen(qColorOf(clBtnHighlight));
        TextOutAngle(painter, m_offsetX + 1, m_offsetY + 1, text, m_angle);
        painter.setPen(qColorOf(clBtnShadow));
        TextOutAngle(painter, m_offsetX, m_offsetY, text, m_angle);
    }
}
