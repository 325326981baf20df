/*
 * Implements the folder-chooser component: it registers its four published properties, completes
 * the option flags it is given, maps each root-folder value to a path on this desktop and runs the
 * dialog. Execute picks the start folder from Directory and RootFolder and calls DoInitialized
 * once. It then loops: an accepted folder goes to DoSelChanged and is written into Directory,
 * LastSelected and DisplayName, while a rejected one goes to DoValidateFailed, which decides
 * whether the dialog shows again.
 */
#include "components/trees/BrowsFld.h"

#include "platform/classlib/ClassInfo.h"
#include "platform/classlib/UiService.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

// The names follow the order of the TSHFolders values, so a new folder needs its name at the same
// position; the same holds for the flag names below.
const TEnumInfo kSHFoldersInfo{
    QStringLiteral("TSHFolders"),
    {"foDesktop", "foDesktopExpanded", "foPrograms", "foControlPanel", "foPrinters", "foPersonal", "foFavorites",
     "foStartup", "foRecent", "foSendto", "foRecycleBin", "foStartMenu", "foDesktopDirectory", "foMyComputer",
     "foNetwork", "foNetworkNeighborhood", "foFonts", "foTemplates"}};

const TEnumInfo kBrowseInfoFlagsInfo{
    QStringLiteral("TBrowseInfoFlags"),
    {"bfDirectoriesOnly", "bfDomainOnly", "bfAncestors", "bfComputers", "bfPrinters", "bfIncludeFiles", "bfEditBox",
     "bfIncludeURLs", "bfNewDialogStyle", "bfShareable", "bfUseNewUI"}};

// The defaults registered here match the member initialisers in the header (foDesktopExpanded and
// kDefaultBrowseOptions).
QV_DEFINE_CLASS(TBrowserFold, TComponent, [](TClassBuilder<TBrowserFold>& b) {
    b.string(QStringLiteral("Directory"), &TBrowserFold::Directory, &TBrowserFold::SetDirectory);
    b.string(QStringLiteral("Title"), &TBrowserFold::Title, &TBrowserFold::SetTitle);
    b.enumeration<TSHFolders>(QStringLiteral("RootFolder"), kSHFoldersInfo, &TBrowserFold::RootFolder,
                              &TBrowserFold::SetRootFolder, foDesktopExpanded);
    b.set(QStringLiteral("Options"), kBrowseInfoFlagsInfo, &TBrowserFold::Options, &TBrowserFold::SetOptions,
          kDefaultBrowseOptions);
})

TBrowserFold::TBrowserFold(TComponent* owner) : TComponent(owner) {}

// The implied flags are added in a fixed order so the chain completes in one pass. bfIncludeURLs
// alone gains bfIncludeFiles and bfUseNewUI, and the bfUseNewUI test after it then adds bfEditBox
// and bfNewDialogStyle, five flags in all. The equality test runs before completion, so passing
// the stored set again does nothing.
void TBrowserFold::SetOptions(TBrowseInfoFlagSet options)
{
    if (options == m_options)
        return;
    if (options & browseFlag(bfIncludeURLs))
        options |= browseFlag(bfIncludeFiles) | browseFlag(bfUseNewUI);
    if (options & browseFlag(bfShareable))
        options |= browseFlag(bfUseNewUI);
    if (options & browseFlag(bfUseNewUI))
        options |= browseFlag(bfEditBox) | browseFlag(bfNewDialogStyle);
    m_options = options;
}

QString TBrowserFold::RootFolderPath(TSHFolders folder)
{
    auto location = [](QStandardPaths::StandardLocation where) { return QStandardPaths::writableLocation(where); };
    const QString home = QDir::homePath();
    switch (folder) {
    // With no path, Execute starts at Directory or the home folder and accepts any folder.
    case foDesktopExpanded: return QString();
    case foDesktop:
    case foDesktopDirectory: return location(QStandardPaths::DesktopLocation);
    case foPersonal: return location(QStandardPaths::DocumentsLocation);
    case foPrograms:
    case foStartMenu:
    case foStartup: return location(QStandardPaths::ApplicationsLocation);
    case foFonts: return location(QStandardPaths::FontsLocation);
    case foTemplates: return home + QStringLiteral("/Templates");
    case foMyComputer: return QDir::rootPath();
    default: return home; // places this desktop has no folder for
    }
}

bool TBrowserFold::Execute()
{
    const QString root = RootFolderPath(m_rootFolder);
    const QFileInfo preset(m_directory);
    // Directory is used only when it names an existing folder. For example, a deleted folder with
    // foPersonal falls back to the documents location, and with foDesktopExpanded to the home
    // folder.
    const QString start = !m_directory.isEmpty() && preset.isDir() ? preset.absoluteFilePath()
                          : !root.isEmpty()                         ? root
                                                                    : QDir::homePath();
    DoInitialized();
    // The start folder is fixed before the loop, so every reopened dialog starts in the same
    // place.
    for (;;) {
        const std::optional<QString> chosen = UiService().folderDialog(m_title, start);
        if (!chosen)
            return false;
        const QFileInfo folder(*chosen);
        const QString path = QDir::cleanPath(folder.absoluteFilePath());
        const QString rootPath = root.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(root).absoluteFilePath());
        // The root itself or anything below it passes. Appending the slash keeps out siblings that
        // share a prefix: with root /home/u, /home/u/docs passes but /home/user does not. A root
        // of / already ends in a slash and is used as it is.
        const bool insideRoot = rootPath.isEmpty() || path == rootPath
                                || path.startsWith(rootPath.endsWith(QLatin1Char('/')) ? rootPath
                                                                                      : rootPath + QLatin1Char('/'));
        if (folder.isDir() && insideRoot) {
            // DoSelChanged sees the cleaned absolute path before Directory changes.
            DoSelChanged(path);
            m_directory = path;
            m_lastSelected = path;
            // A path with no last component, such as /, is shown as the whole path.
            m_displayName = folder.fileName().isEmpty() ? path : folder.fileName();
            m_imageIndex = 0;
            return true;
        }
        // A rejected choice shows the dialog again unless the handler ends it.
        bool keepOpen = true;
        // The handler gets the raw text the dialog returned, not the cleaned path.
        DoValidateFailed(*chosen, keepOpen);
        if (!keepOpen)
            return false;
    }
}
