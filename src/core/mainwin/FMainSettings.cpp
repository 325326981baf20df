// The main window's settings (its first-run bounds, window bounds, project panel, last and recent
// projects, child background) and the File > Reopen list.
#include "core/mainwin/FMain.h"

#include "components/controls/Label3D.h"
#include "components/pattern/PatPanel.h"
#include "core/childwin/WindowSize.h"
#include "core/project/NVXPrj.h"
#include "platform/classlib/UiService.h"
#include "platform/os/Registry.h"

#include <QAction>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QGuiApplication>
#include <QScreen>

namespace {

const QString kVoid = QStringLiteral("Void");

QString recentValueName(int n)
{
    return QStringLiteral("RecentProjectPath") + QString::number(n);
}

QString pathOfItem(const QAction* item)
{
    return item->data().toString();
}

} // namespace

void TFormNorvexMain::LoadSettings()
{
    // A project named on the command line opens whatever the settings
    // hold, at the first start too; the last project only when its value
    // was read.
    bool lastProjectRead = false;
    readStoredSettings(lastProjectRead);
    if (!m_options.arguments.isEmpty()) {
        const QString named = m_options.arguments.first();
        if (!QFileInfo(named).isFile())
            ShowMessage(QStringLiteral("The project file %1 named on the command line does not exist.")
                            .arg(QDir::toNativeSeparators(named)));
        else if (openProjectFile(named)) {
            projectOpened(named);
            // File > Reopen finds it again, as any project opened.
            AddRecentProject(QFileInfo(named).absoluteFilePath());
        }
        return;
    }
    if (lastProjectRead && !LastProjectPath.isEmpty() && QFileInfo(LastProjectPath).isFile()
        && openProjectFile(LastProjectPath))
        projectOpened(LastProjectPath);
}

void TFormNorvexMain::applyFirstRunBounds()
{
    const QSize designed(kDesignedWidth, kDesignedHeight);
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        resize(designed);
        return;
    }
    const QRect bounds = WorkingBounds(screen->availableGeometry(), designed);
    resize(bounds.size());
    move(bounds.topLeft());
}

void TFormNorvexMain::readStoredSettings(bool& lastProjectRead)
{
    const std::unique_ptr<TRegistry> store = makeRegistry();
    TRegistry& registry = *store;
    // Without the key nothing is read.
    if (!registry.OpenKey(kRegistryKey, false))
        return;
    try {
        const int left = registry.ReadInteger(QStringLiteral("MainLeft"));
        const int top = registry.ReadInteger(QStringLiteral("MainTop"));
        const int width = registry.ReadInteger(QStringLiteral("MainWidth"));
        const int height = registry.ReadInteger(QStringLiteral("MainHeight"));
        const int panelWidth = registry.ReadInteger(QStringLiteral("PrjPanelWidth"));
        const bool maximized = registry.ReadBool(QStringLiteral("MainMaximized"));
        LastProjectPath = registry.ReadString(QStringLiteral("LastProjectPath"));

        for (int n = 0; n < kRecentStored; ++n) {
            const QString path = registry.ReadString(recentValueName(n));
            if (QFileInfo(path).isFile())
                addReopenItem(path, false);
        }
        // The "Void" placeholder goes once a real item follows it.
        const QList<QAction*> items = m_reopen->actions();
        if (items.size() > 1 && !items.first()->isEnabled())
            delete items.first();

        m_patternChild->SetPatternPath(registry.ReadString(QStringLiteral("PatternPath")));

        resize(width, height);
        move(left, top);
        if (maximized)
            setWindowState(windowState() | Qt::WindowMaximized);
        SavedPanelWidth = std::clamp(panelWidth, kPanelMinWidth, kPanelMaxWidth);
        m_panelWidthStored = true;
        if (!m_panelHidden)
            setPanelWidth(SavedPanelWidth);
        QCoreApplication::processEvents();
        lastProjectRead = true;
    } catch (const ERegistryException&) {
        // A missing value, or one of another type, ends the reading here;
        // what was already applied stays.
    }
}

std::unique_ptr<TRegistry> TFormNorvexMain::makeRegistry() const
{
    return settingsFile().isEmpty() ? std::make_unique<TRegistry>() : std::make_unique<TRegistry>(settingsFile());
}

void TFormNorvexMain::SaveSettings()
{
    try {
        const std::unique_ptr<TRegistry> store = makeRegistry();
        TRegistry& registry = *store;
        if (!registry.OpenKey(kRegistryKey, true))
            return;
        QRect bounds(pos(), size());
        const bool maximized = isMaximized();
        if (maximized) {
            // A maximized window is stored as 640 x 480 centred, for the
            // time it is restored.
            const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
            const QRect area = s ? s->geometry() : QRect(0, 0, 640, 480);
            bounds = QRect((area.width() - 640) / 2, (area.height() - 480) / 2, 640, 480);
        }
        registry.WriteInteger(QStringLiteral("MainLeft"), bounds.left());
        registry.WriteInteger(QStringLiteral("MainTop"), bounds.top());
        registry.WriteInteger(QStringLiteral("MainWidth"), bounds.width());
        registry.WriteInteger(QStringLiteral("MainHeight"), bounds.height());
        registry.WriteInteger(QStringLiteral("PrjPanelWidth"), m_panelHidden ? SavedPanelWidth : m_panelProject->width());
        registry.WriteBool(QStringLiteral("MainMaximized"), maximized);
        registry.WriteString(QStringLiteral("LastProjectPath"), LastProjectPath);
        const QStringList recent = RecentProjects();
        for (int n = 0; n < kRecentStored; ++n)
            registry.WriteString(recentValueName(n), n < recent.size() ? recent[n] : kVoid);
        registry.WriteString(QStringLiteral("PatternPath"), m_patternChild->PatternPath());
        registry.CloseKey();
        registry.Flush();
    } catch (const Exception&) {
        // Settings that cannot be written are not worth a message at exit.
    }
}

// ---------------------------------------------------------------- File > Reopen

QStringList TFormNorvexMain::RecentProjects() const
{
    QStringList paths;
    for (const QAction* item : m_reopen->actions())
        if (item->isEnabled() && !pathOfItem(item).isEmpty())
            paths << pathOfItem(item);
    return paths;
}

void TFormNorvexMain::ensureReopenPlaceholder()
{
    if (!m_reopen->actions().isEmpty())
        return;
    QAction* placeholder = m_reopen->addAction(kVoid);
    placeholder->setObjectName(QStringLiteral("ReopenVoidItem"));
    placeholder->setEnabled(false);
}

QAction* TFormNorvexMain::addReopenItem(const QString& path, bool atTop)
{
    // The caption shows the path: ampersands are doubled so that none
    // becomes a hot key; the path itself rides in the item's data.
    auto* item = new QAction(QString(path).replace(QLatin1Char('&'), QStringLiteral("&&")), m_reopen);
    item->setData(path);
    item->setStatusTip(path);
    connect(item, &QAction::triggered, this, [this, item] { ReopenVoidItemClick(item); });
    const QList<QAction*> items = m_reopen->actions();
    if (atTop && !items.isEmpty())
        m_reopen->insertAction(items.first(), item);
    else
        m_reopen->addAction(item);
    return item;
}

void TFormNorvexMain::AddRecentProject(const QString& path)
{
    QList<QAction*> items = m_reopen->actions();
    if (!items.isEmpty() && !items.first()->isEnabled())
        delete items.takeFirst();
    for (QAction* item : items)
        if (pathOfItem(item).compare(path, Qt::CaseInsensitive) == 0) {
            delete item;
            break;
        }
    addReopenItem(path, true);
}

namespace {
// The settings key of the answers about project folders, and one value
// name per project file and folder (a digest: paths hold characters a
// settings name cannot).
const QString kProjectFoldersKey = QStringLiteral("\\ProjectFolders");

QString projectFolderValueName(const QString& projectPath, const QString& folder)
{
    const QString project = QFileInfo(projectPath).absoluteFilePath();
    const QByteArray digest =
        QCryptographicHash::hash((project + QLatin1Char('\n') + folder).toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("F") + QString::fromLatin1(digest.toHex());
}
} // namespace

bool TFormNorvexMain::ApproveProjectFolder(const QString& projectPath, const QString& folder)
{
    const QString name = projectFolderValueName(projectPath, folder);
    try {
        const std::unique_ptr<TRegistry> store = makeRegistry();
        if (store->OpenKey(kRegistryKey + kProjectFoldersKey, false) && store->ValueExists(name))
            return store->ReadBool(name);
    } catch (const Exception&) {
        // An unreadable answer is asked again.
    }
    const bool allowed =
        UiService().confirm(QStringLiteral("The project %1 keeps its window layouts in the folder %2, which its file "
                                           "names.\nMay this project write its layouts into that folder?\n\n"
                                           "No keeps them beside the project file.")
                                .arg(QDir::toNativeSeparators(projectPath), QDir::toNativeSeparators(folder)),
                            TConfirmButtons::YesNo)
        == TConfirmResult::Yes;
    try {
        const std::unique_ptr<TRegistry> store = makeRegistry();
        if (store->OpenKey(kRegistryKey + kProjectFoldersKey, true)) {
            store->WriteBool(name, allowed);
            store->Flush();
        }
    } catch (const Exception&) {
        // Not remembered: asked again next time.
    }
    return allowed;
}
