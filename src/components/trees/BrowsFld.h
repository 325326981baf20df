#pragma once
// TBrowserFold: the desktop's folder chooser as a component. Execute shows
// the folder dialog (through the UI service) starting at Directory when it
// names an existing folder, else at the root folder; the chosen folder
// becomes Directory.

#include "platform/classlib/Component.h"
#include "platform/classlib/Event.h"

#include <QString>

struct TEnumInfo;

enum TSHFolders {
    foDesktop, foDesktopExpanded, foPrograms, foControlPanel, foPrinters, foPersonal, foFavorites, foStartup,
    foRecent, foSendto, foRecycleBin, foStartMenu, foDesktopDirectory, foMyComputer, foNetwork,
    foNetworkNeighborhood, foFonts, foTemplates
};
extern const TEnumInfo kSHFoldersInfo;

enum TBrowseInfoFlags {
    bfDirectoriesOnly, bfDomainOnly, bfAncestors, bfComputers, bfPrinters, bfIncludeFiles, bfEditBox,
    bfIncludeURLs, bfNewDialogStyle, bfShareable, bfUseNewUI
};
extern const TEnumInfo kBrowseInfoFlagsInfo;
using TBrowseInfoFlagSet = quint32; // bit i = TBrowseInfoFlags i
constexpr TBrowseInfoFlagSet browseFlag(TBrowseInfoFlags f) { return 1u << unsigned(f); }
constexpr TBrowseInfoFlagSet kDefaultBrowseOptions = browseFlag(bfDirectoriesOnly) | browseFlag(bfNewDialogStyle);

class TBrowserFold : public TComponent {
    QV_CLASS(TBrowserFold)
public:
    explicit TBrowserFold(TComponent* owner = nullptr);

    const QString& Directory() const { return m_directory; }
    void SetDirectory(const QString& directory) { m_directory = directory; }
    const QString& Title() const { return m_title; }
    void SetTitle(const QString& title) { m_title = title; }
    TSHFolders RootFolder() const { return m_rootFolder; }
    void SetRootFolder(TSHFolders folder) { m_rootFolder = folder; }
    TBrowseInfoFlagSet Options() const { return m_options; }
    // Stores a changed value completed with the flags it implies.
    void SetOptions(TBrowseInfoFlagSet options);

    // The chosen folder's name as shown, its picture index (always 0 here)
    // and the folder selected last.
    const QString& DisplayName() const { return m_displayName; }
    int ImageIndex() const { return m_imageIndex; }
    const QString& LastSelected() const { return m_lastSelected; }

    // The folder a root stands for on this desktop; empty for
    // foDesktopExpanded (no root: the whole file system).
    static QString RootFolderPath(TSHFolders folder);

    // Runs the dialog; true when a folder was chosen (Directory holds it).
    bool Execute();

protected:
    // Before the dialog shows.
    virtual void DoInitialized() {}
    // When a folder is selected in the dialog.
    virtual void DoSelChanged(const QString& path) { m_lastSelected = path; }
    // The chosen text is not a folder of the root. `keepOpen` comes in
    // true: left so, the dialog shows again; set false, it ends without a
    // choice.
    virtual void DoValidateFailed(const QString& text, bool& keepOpen)
    {
        (void)text;
        (void)keepOpen;
    }

private:
    QString m_directory;
    QString m_title;
    TSHFolders m_rootFolder = foDesktopExpanded;
    TBrowseInfoFlagSet m_options = kDefaultBrowseOptions;
    QString m_displayName;
    int m_imageIndex = 0;
    QString m_lastSelected;
};
