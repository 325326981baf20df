/*
 * Paints the panel from the outside in: an optional single frame, the outer bevel, the border, the
 * inner bevel and then the caption, with each ring narrowing the rect the next one gets. AlignRect
 * insets by the same widths, so aligned children sit inside what is drawn. Every setter that
 * changes a width, cut or border style calls Realign before repainting.
 */
#include "platform/controls/Panel.h"

#include "platform/controls/PanelProps.h"

#include <QPainter>

QV_DEFINE_CLASS_NOPROPS(TCustomPanel, TWinControl)
QV_DEFINE_CLASS(TPanel, TCustomPanel, [](TClassBuilder<TPanel>& b) { publishPanelProperties(b); })

TCustomPanel::TCustomPanel(TComponent* owner) : TQtControl<QWidget, TWinControl>(owner)
{
    // The panel uses clBtnFace rather than its parent's colour, takes no focus, and starts at 185
    // by 41.
    SetParentColor(false);
    SetColor(clBtnFace);
    setFocusPolicy(Qt::NoFocus);
    SetBounds(0, 0, 185, 41);
}

void TCustomPanel::SetAlignment(TAlignment a)
{
    m_alignment = a;
    update();
}

void TCustomPanel::SetBevelInner(TBevelCut cut)
{
    m_bevelInner = cut;
    Realign();
    update();
}

void TCustomPanel::SetBevelOuter(TBevelCut cut)
{
    m_bevelOuter = cut;
    Realign();
    update();
}

void TCustomPanel::SetBevelWidth(int width)
{
    // The bevel width is kept at 1 or more, so SetBevelWidth(0) gives 1; the border width is kept
    // at 0 or more.
    m_bevelWidth = std::max(1, width);
    Realign();
    update();
}

void TCustomPanel::SetBorderWidth(int width)
{
    m_borderWidth = std::max(0, width);
    Realign();
    update();
}

void TCustomPanel::SetBorderStyle(TBorderStyle style)
{
    m_borderStyle = style;
    Realign();
    update();
}

int TCustomPanel::bevelSize() const
{
    // bvSpace counts along with the drawn cuts: an outer bvRaised and an inner bvSpace at width 2
    // give 4.
    int size = 0;
    if (m_bevelOuter != bvNone)
        size += m_bevelWidth;
    if (m_bevelInner != bvNone)
        size += m_bevelWidth;
    return size;
}

int TCustomPanel::frameSize() const
{
    // bsSingle draws a window-frame ring, with a sunken ring outside it under Ctl3D, which makes 2
    // pixels, or 1 without Ctl3D.
    return m_borderStyle == bsSingle ? (Ctl3D() ? 2 : 1) : 0;
}

QRect TCustomPanel::AlignRect() const
{
    // With the defaults (no frame, no border, one raised bevel of 1), a 185 by 41 panel aligns its
    // children in 183 by 39 starting at 1,1.
    const int inset = frameSize() + m_borderWidth + bevelSize();
    return QRect(0, 0, width(), height()).adjusted(inset, inset, -inset, -inset);
}

QRect drawFrame3D(QPainter& painter, QRect rect, const QColor& topLeft, const QColor& bottomRight, int width)
{
    painter.save();
    painter.setBrush(Qt::NoBrush);
    // Each pass draws one ring and shrinks the rect by a pixel on every side. Top and left stop
    // one pixel short, so the bottom-right colour owns the corners. The loop stops early once the
    // rect has collapsed.
    for (int i = 0; i < width && rect.width() > 0 && rect.height() > 0; ++i) {
        const int l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
        painter.setPen(topLeft);
        painter.drawLine(l, t, r - 1, t);
        painter.drawLine(l, t, l, b - 1);
        painter.setPen(bottomRight);
        painter.drawLine(r, t, r, b);
        painter.drawLine(l, b, r, b);
        rect.adjust(1, 1, -1, -1);
    }
    painter.restore();
    return rect;
}

QRect TCustomPanel::drawBevels(QPainter& painter, QRect rect) const
{
    const QColor light = qColorOf(clBtnHighlight), dark = qColorOf(clBtnShadow);
    auto bevel = [&](TBevelCut cut, QRect r) {
        // bvSpace only insets. A raised cut is light at top-left; any other drawn cut is dark
        // there.
        if (cut == bvNone)
            return r;
        if (cut == bvSpace)
            return r.adjusted(m_bevelWidth, m_bevelWidth, -m_bevelWidth, -m_bevelWidth);
        return cut == bvRaised ? drawFrame3D(painter, r, light, dark, m_bevelWidth)
                               : drawFrame3D(painter, r, dark, light, m_bevelWidth);
    };
    rect = bevel(m_bevelOuter, rect);
    rect.adjust(m_borderWidth, m_borderWidth, -m_borderWidth, -m_borderWidth);
    return bevel(m_bevelInner, rect);
}

void TCustomPanel::drawCaption(QPainter& painter, const QRect& rect) const
{
    const QString caption = Caption();
    if (caption.isEmpty())
        return;
    // TextShowMnemonic draws '&' as an underline under the next character instead of printing it.
    int flags = Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic | Qt::TextExpandTabs;
    switch (m_alignment) {
    case taLeftJustify: flags |= Qt::AlignLeft; break;
    case taRightJustify: flags |= Qt::AlignRight; break;
    default: flags |= Qt::AlignHCenter; break;
    }
    painter.setFont(font());
    painter.setPen(qColorOf(Font()->Color()));
    painter.drawText(rect, flags, caption);
}

void TCustomPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QRect rect = QRect(0, 0, width(), height());
    if (m_borderStyle == bsSingle) {
        const QColor dark = qColorOf(clBtnShadow), light = qColorOf(clBtnHighlight);
        // These rings match frameSize, so AlignRect and the painting agree on the inset.
        rect = Ctl3D() ? drawFrame3D(painter, rect, dark, light, 1) : rect;
        rect = drawFrame3D(painter, rect, qColorOf(clWindowFrame), qColorOf(clWindowFrame), 1);
    }
    // The border between the bevels takes the panel's colour, as the inside.
    painter.fillRect(rect, paintColor());
    drawCaption(painter, drawBevels(painter, rect));
}
