/*
 * Keeps the picture and three drawing flags and repaints whenever one changes. Setting the picture
 * or auto size also resizes the control to the picture and tells the layout that the size hint
 * changed, while stretch and centre only repaint. When both stretch and centre are on, stretch is
 * used.
 */
#include "core/viewer/ImageView.h"

#include <QPainter>

TViewerImage::TViewerImage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Image"));
}

void TViewerImage::SetPicture(const QImage& picture)
{
    m_picture = picture;
    fitToPicture();
    updateGeometry();
    update();
}

void TViewerImage::SetAutoSize(bool on)
{
    m_autoSize = on;
    fitToPicture();
    updateGeometry();
    update();
}

void TViewerImage::SetStretch(bool on)
{
    m_stretch = on;
    update();
}

void TViewerImage::SetCenter(bool on)
{
    m_center = on;
    update();
}

void TViewerImage::fitToPicture()
{
    // A null picture leaves the size as it is, so clearing the picture does not shrink the
    // control.
    if (m_autoSize && !m_picture.isNull())
        resize(m_picture.size());
}

QSize TViewerImage::sizeHint() const
{
    return m_picture.isNull() ? QSize(105, 105) : m_picture.size();
}

// The control may be as small as its page when it fills the page.
QSize TViewerImage::minimumSizeHint() const { return m_autoSize ? sizeHint() : QSize(0, 0); }

void TViewerImage::paintEvent(QPaintEvent*)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    if (m_stretch) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(rect(), m_picture);
    } else if (m_center) {
        // The offsets are integer halves of the difference: a 300-wide picture in a 200-wide
        // control starts at x = -50, so both sides are clipped.
        painter.drawImage(QPoint((width() - m_picture.width()) / 2, (height() - m_picture.height()) / 2), m_picture);
    } else {
        painter.drawImage(QPoint(0, 0), m_picture);
    }
}
