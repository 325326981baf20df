#include "datasets/StatementRun.h"

#include "platform/classlib/Exceptions.h"
#include "platform/dbengine/Database.h"
#include "platform/dbengine/DbDataSet.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

class TStatementRun::InputFilter : public QObject {
public:
    explicit InputFilter(TStatementRun& run) : m_run(run) { qApp->installEventFilter(this); }
    ~InputFilter() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override { return m_run.filterEvent(watched, event); }

private:
    TStatementRun& m_run;
};

TStatementRun::TStatementRun(TDatabase& database, QWidget* window) : m_window(window)
{
    try {
        attach(&database.connection());
    } catch (const Exception&) {
        // Not connected: the statement's own call reports it.
    }
}

TStatementRun::TStatementRun(TDBDataSet& dataSet, QWidget* window) : m_window(window)
{
    try {
        attach(&dataSet.OpenDatabase()->connection());
    } catch (const Exception&) {
    }
}

TStatementRun::~TStatementRun()
{
    if (m_connection)
        m_connection->setWaitHook(std::move(m_previousHook));
    m_filter.reset();
    if (m_panel) {
        delete m_panel;
        // What was not painted while the statement ran is painted now: every
        // visible widget, since a window's own update left the parts of its
        // children that a closed message box had covered stale on screen.
        for (QWidget* widget : QApplication::allWidgets())
            if (widget->isVisible())
                widget->update();
    }
}

void TStatementRun::attach(DbConnection* connection)
{
    // A run inside another run (a statement started from a window the outer
    // run waits in cannot happen: the connection refuses it) keeps the outer
    // hook and gives it back at the end.
    if (connection->hasWaitHook())
        return;
    m_connection = connection;
    m_started.start();
    m_connection->setWaitHook([this] { waiting(); });
}

void TStatementRun::cancel()
{
    if (m_cancelled || !m_connection)
        return;
    m_cancelled = true;
    if (onCancel)
        onCancel();
    m_connection->interrupt();
    if (m_label)
        m_label->setText(QStringLiteral("Cancelling..."));
}

void TStatementRun::waiting()
{
    if (m_started.elapsed() < PanelDelayMs)
        return;
    if (!m_panel)
        showPanel();
    // Events in short slices: the statement goes on between them.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

void TStatementRun::showPanel()
{
    QWidget* host = m_window ? m_window : nullptr;
    m_panel = new QWidget(host, host ? Qt::Widget : Qt::Tool);
    m_panel->setObjectName(QStringLiteral("StatementRunPanel"));
    m_panel->setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(m_panel);
    m_label = new QLabel(QStringLiteral("The statement is running... (Esc cancels)"), m_panel);
    auto* button = new QPushButton(QStringLiteral("Cancel"), m_panel);
    button->setObjectName(QStringLiteral("BtnCancelStatement"));
    QObject::connect(button, &QPushButton::clicked, m_panel, [this] { cancel(); });
    layout->addWidget(m_label);
    layout->addWidget(button);
    m_panel->adjustSize();
    if (host)
        m_panel->move(std::max(0, (host->width() - m_panel->width()) / 2), std::max(0, (host->height() - m_panel->height()) / 2));
    m_panel->show();
    m_panel->raise();
    button->setFocus();
    m_filter = std::make_unique<InputFilter>(*this);
}

bool TStatementRun::inPanel(QObject* object) const
{
    for (QObject* o = object; o; o = o->parent())
        if (o == m_panel)
            return true;
    return false;
}

bool TStatementRun::filterEvent(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            cancel();
            return true;
        }
        [[fallthrough]];
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
        // Space or Enter on the focused Cancel button still press it.
        return !inPanel(watched);
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::DragEnter:
    case QEvent::Drop:
        return !inPanel(watched);
    case QEvent::Close:
        // No window closes under a running statement.
        event->ignore();
        return true;
    case QEvent::Paint:
    case QEvent::Timer:
        // Painting a grid or a timer's work could read from the connection
        // the statement holds: they wait (timers fire again, windows are
        // repainted when the run ends).
        return !inPanel(watched);
    default:
        return false;
    }
}
