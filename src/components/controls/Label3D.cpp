/*
 * Paints a label's caption several times at small offsets to give it a raised look, and publishes
 * the label properties with their stored defaults. Each of the three setters stores its value and
 * repaints only on a change. paintEvent reads all three fields, the caption and the enabled state
 * on every paint.
 */
#include "components/controls/Label3D.h"

#include "platform/controls/ControlProps.h"

#include <QPainter>

QV_DEFINE_CLASS(TLabel3D, TCustomLabel, [](TClassBuilder<TLabel3D>& b) {
    // These stored defaults match the fields' initial values: clBtnHighlight, clBtnShadow and 1.
    b.intIdent(QStringLiteral("FontHighLight"), colorIdentMap(), &TLabel3D::FontHighLight,
               &TLabel3D::SetFontHighLight, int(clBtnHighlight));
    b.intIdent(QStringLiteral("FontShadow"), colorIdentMap(), &TLabel3D::FontShadow, &TLabel3D::SetFontShadow,
               int(clBtnShadow));
    b.integer(QStringLiteral("Displacement"), &TLabel3D::Displacement, &TLabel3D::SetDisplacement, 1);
    props::Align(b);
    b.enumeration<TAlignment>(QStringLiteral("Alignment"), kAlignmentInfo, &TCustomLabel::Alignment,
                              &TCustomLabel::SetAlignment, taLeftJustify);
    b.boolean(QStringLiteral("AutoSize"), &TCustomLabel::AutoSize, &TCustomLabel::SetAutoSize, true);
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
    b.enumeration<TTextLayout>(QStringLiteral("Layout"), kTextLayoutInfo, &TCustomLabel::Layout,
                               &TCustomLabel::SetLayout, tlTop);
    props::Visible(b);
    b.boolean(QStringLiteral("WordWrap"), &TCustomLabel::WordWrap, &TCustomLabel::SetWordWrap, false);
    props::OnClick(b);
    props::OnDblClick(b);
    props::MouseEvents(b);
})

TLabel3D::TLabel3D(TComponent* owner) : TCustomLabel(owner) {}

void TLabel3D::SetFontHighLight(TColor color)
{
    if (color == m_highlight)
        return;
    m_highlight = color;
    repaint();
}

void TLabel3D::SetFontShadow(TColor color)
{
    if (color == m_shadow)
        return;
    m_shadow = color;
    repaint();
}

void TLabel3D::SetDisplacement(int value)
{
    // A negative value or one above 10 leaves the value unchanged; 0 puts all three copies on the
    // same spot.
    if (value < 0 || value > kMaxDisplacement || value == m_displacement)
        return;
    m_displacement = value;
    repaint();
}

void TLabel3D::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    const int flags = textFlags();
    const QString text = Caption();
    const QRect r = rect();
    auto drawIn = [&](TColor color, const QRect& where) {
        const QColor c = qColorOf(color);
        if (!c.isValid()) // clNone: that copy is left out
            return;
        painter.setPen(c);
        painter.drawText(where, flags, text);
    };
    // Order matters: the face is drawn last so it covers the middle of both copies. With d = 2,
    // the highlight sits 2 pixels left and up and the shadow 2 pixels right and down.
    if (Enabled()) {
        const int d = m_displacement;
        drawIn(m_highlight, r.translated(-d, -d));
        drawIn(m_shadow, r.translated(d, d));
        drawIn(Font()->Color(), r);
    } else {
        // Disabled: a fixed one-pixel etched look in system colours that ignores the chosen
        // colours and the displacement; the shadow copy goes on top.
        drawIn(clBtnHighlight, r.translated(1, 1));
        drawIn(clBtnShadow, r);
    }
}
