/*
 * Implements the designer's input overlay, a child of the client's container widget that keeps the
 * container's size. Its mouse handlers map each event into the client widget's coordinates and
 * call the client control's MouseDown, MouseMove or MouseUp, then copy back the cursor and hint
 * those handlers left. Painting hands a translated painter to TDesignAtRunTime::DrawHandles, and
 * Tab and arrow keys go to SelectNextControl and NudgeSelected.
 */
#include "components/designer/DesignOverlay.h"

#include "components/designer/DsgnRunT.h"
#include "platform/controls/QtControl.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStatusTipEvent>

TDesignOverlay::TDesignOverlay(TDesignAtRunTime* designer, TWinControl* client)
    : QWidget(client->containerWidget()), m_designer(designer), m_client(client), m_clientWidget(client->widget())
{
    setObjectName(QStringLiteral("DesignOverlay"));
    setMouseTracking(true); // hovering picks controls and sets the cursor
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    setGeometry(parentWidget()->rect());
    // Watching the parent lets eventFilter follow its resizes and raise the overlay again when a
    // child is added, because a new child would otherwise stack above it.
    parentWidget()->installEventFilter(this);
    keepOnTop();
    show();
}

void TDesignOverlay::keepOnTop()
{
    raise();
    update();
}

void TDesignOverlay::followClient()
{
    // WA_SetCursor tells whether the client has its own cursor; without one the overlay drops its
    // cursor so the inherited one shows.
    if (m_clientWidget->testAttribute(Qt::WA_SetCursor))
        setCursor(m_clientWidget->cursor());
    else
        unsetCursor();
    setToolTip(m_clientWidget->toolTip());
    const QString tip = m_clientWidget->statusTip();
    if (tip != statusTip()) {
        setStatusTip(tip);
        // The status line follows the hint while the pointer stays here.
        QStatusTipEvent event(tip);
        QCoreApplication::sendEvent(this, &event);
    }
}

bool TDesignOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        else if (event->type() == QEvent::ChildAdded)
            keepOnTop();
    }
    return QWidget::eventFilter(watched, event);
}

void TDesignOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // DrawHandles works in client coordinates; translating by the overlay's origin mapped into the
    // client puts the handles on the right pixels.
    painter.translate(mapTo(m_clientWidget, QPoint(0, 0)));
    m_designer->DrawHandles(&painter);
}

QPoint TDesignOverlay::clientPoint(const QMouseEvent* event) const
{
    return mapTo(m_clientWidget, event->position().toPoint());
}

void TDesignOverlay::forwardButton(QMouseEvent* event, bool press, TShiftState extra)
{
    const QPoint p = clientPoint(event);
    const TMouseButton button = mouseButtonOf(event->button());
    const TShiftState shift = shiftStateOf(event->modifiers(), event->buttons()) | extra;
    if (press)
        m_client->MouseDown(button, shift, p.x(), p.y());
    else
        m_client->MouseUp(button, shift, p.x(), p.y());
    event->accept();
    followClient();
}

void TDesignOverlay::mousePressEvent(QMouseEvent* event)
{
    forwardButton(event, true, 0);
}

void TDesignOverlay::mouseDoubleClickEvent(QMouseEvent* event)
{
    forwardButton(event, true, ssDouble);
}

void TDesignOverlay::mouseReleaseEvent(QMouseEvent* event)
{
    forwardButton(event, false, 0);
}

void TDesignOverlay::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = clientPoint(event);
    m_client->MouseMove(shiftStateOf(event->modifiers(), event->buttons()), p.x(), p.y());
    event->accept();
    followClient();
}

bool TDesignOverlay::event(QEvent* event)
{
    // Tab picks controls here before the focus chain sees it.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool noCtrl = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        // Ctrl or Alt with Tab is left alone. Backtab, or Tab with Shift, asks for the previous
        // control. When SelectNextControl returns false, the event goes on to QWidget::event and
        // the focus moves on.
        if (noCtrl && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
            && m_designer->SelectNextControl(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier))) {
            key->accept();
            followClient();
            return true;
        }
    }
    return QWidget::event(event);
}

void TDesignOverlay::keyPressEvent(QKeyEvent* event)
{
    const bool resize = event->modifiers() & Qt::ShiftModifier;
    int dx = 0, dy = 0;
    switch (event->key()) {
    case Qt::Key_Left: dx = -1; break;
    case Qt::Key_Right: dx = 1; break;
    case Qt::Key_Up: dy = -1; break;
    case Qt::Key_Down: dy = 1; break;
    default: QWidget::keyPressEvent(event); return;
    }
    // When the designer refuses (nothing selected, changes off, or a drag running), the key goes
    // on to QWidget instead of being swallowed.
    if (m_designer->NudgeSelected(dx, dy, resize))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

void TDesignOverlay::contextMenuEvent(QContextMenuEvent* event)
{
    // A right press is the designer's (OnMouseRight): no popup of the
    // controls underneath.
    event->accept();
}
