/*
 * Shows a borderless, always-on-top splash window with a tiled background, the program logo and
 * its name while the main window starts. WatchMainWindow installs an event filter on the main
 * window. The first Show event of that window starts the timer, and the timer's first tick closes
 * the splash. closeEvent then schedules the splash for deletion and enables the main window.
 */
#include "core/mainwin/FSplit.h"

#include "components/controls/Label3D.h"
#include "components/pattern/PatPanel.h"
#include "core/mainwin/TreeIcons.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

TFormSplit::TFormSplit() : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::SplashScreen)
{
    setObjectName(QStringLiteral("FormSplit"));
    setFixedSize(kClientWidth, kClientHeight);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - QPoint(kClientWidth / 2, kClientHeight / 2));

    m_pattern = std::make_unique<TPatternHolder>(nullptr);
    m_pattern->SetPatternPath(QStringLiteral("Res\\BackGrd.BMP"));
    // The pattern holder is owned by the splash through a unique_ptr, and the panel only keeps a
    // raw pointer to it.
    m_pattern->ReloadPattern();

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_panel = new TPatternPanel(nullptr);
    m_panel->SetName(QStringLiteral("PanelSplit"));
    m_panel->SetCaption(QString());
    m_panel->SetBevelOuter(bvRaised);
    m_panel->SetBevelInner(bvLowered);
    m_panel->SetPatternHolder(m_pattern.get());
    // The wait cursor is shown over the whole panel for as long as the splash is open.
    m_panel->setCursor(Qt::WaitCursor);
    outer->addWidget(m_panel);

    auto* column = new QVBoxLayout(m_panel);
    column->setContentsMargins(16, 20, 16, 16);
    auto* picture = new QLabel(m_panel);
    picture->setObjectName(QStringLiteral("ImageLogo"));
    picture->setPixmap(QPixmap::fromImage(ProgramLogo(112)));
    picture->setAlignment(Qt::AlignCenter);
    column->addWidget(picture, 1);

    auto addLabel = [&](const QString& name, const QString& text, int size, TColor color) {
        auto* label = new TLabel3D(nullptr);
        label->SetName(name);
        label->SetCaption(text);
        label->SetTransparent(true);
        label->SetAlignment(taCenter);
        label->SetAutoSize(false);
        label->Font()->SetSize(size);
        label->Font()->SetStyleBits(1);
        label->Font()->SetColor(color);
        label->SetDisplacement(2);
        // The minimum height is twice the point size plus 6: 50 pixels for the 22-point name and
        // 30 for the 12-point version.
        label->setMinimumHeight(size * 2 + 6);
        column->addWidget(label);
    };
    addLabel(QStringLiteral("Label3DName"), QStringLiteral("Quarvel"), 22, clNavy);
    addLabel(QStringLiteral("Label3DVersion"), QStringLiteral("Version 1.0"), 12, clTeal);
    auto* line = new QLabel(QStringLiteral("Quarvel 1.0 - Database Workbench"), m_panel);
    line->setObjectName(QStringLiteral("LabelLine"));
    line->setAlignment(Qt::AlignCenter);
    column->addWidget(line);

    m_timer.setObjectName(QStringLiteral("Timer"));
    m_timer.setInterval(kInterval);
    // The timer repeats, but TimerTimer stops it on the first tick, so the splash closes about
    // 1000 ms after the main window shows.
    m_timer.setSingleShot(false);
    connect(&m_timer, &QTimer::timeout, this, [this] { TimerTimer(); });
}

TFormSplit::~TFormSplit()
{
    // The filter is removed here as well, in case the main window was never shown while the splash
    // lived.
    if (m_main)
        m_main->removeEventFilter(this);
}

void TFormSplit::WatchMainWindow(QWidget* mainWindow)
{
    m_main = mainWindow;
    if (mainWindow)
        mainWindow->installEventFilter(this);
}

bool TFormSplit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_main && event->type() == QEvent::Show) {
        // The filter removes itself on the first Show, so later shows of the main window do not
        // restart the timer.
        m_main->removeEventFilter(this);
        m_timer.start();
    }
    return QWidget::eventFilter(watched, event);
}

void TFormSplit::TimerTimer()
{
    m_timer.stop();
    close();
}

void TFormSplit::closeEvent(QCloseEvent* event)
{
    QCoreApplication::processEvents();
    event->accept();
    // deleteLater frees the splash once control is back in the event loop, after this handler
    // returns.
    deleteLater();
    // m_main is a QPointer, so it reads null if the main window was already destroyed.
    if (m_main)
        m_main->setEnabled(true);
}
