#include "core/mainwin/MdiClient.h"

#include "components/pattern/PatPanel.h"

#include <QPainter>

TMdiClientArea::TMdiClientArea(QWidget* parent) : QMdiArea(parent)
{
    setObjectName(QStringLiteral("ClientArea"));
}

// The painter is not owned. When it is missing or disabled, the area keeps the plain MDI
// background.
void TMdiClientArea::paintEvent(QPaintEvent* event)
{
    // The base class paints first, so the pattern is drawn over its background.
    QMdiArea::paintEvent(event);
    if (!m_painter || !m_painter->Enabled())
        return;
    QPainter painter(viewport());
    m_painter->PaintBackground(painter, viewport()->rect());
}
