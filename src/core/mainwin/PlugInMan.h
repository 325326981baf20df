#pragma once
// TPlugInManager: the main window's keeper of plug-in libraries (the
// contract is include/quarvel/QuarvelPlugin.h). LoadPlugIns registers the
// libraries of the plug-in folder from their manifests without loading
// them; Execute loads and starts one and shows its window inside the MDI
// area; Notify passes the program's broadcasts to the plug-ins' windows;
// CloseAllForms, StopPlugIn, StopAutoUnload and StopAll take them down.
// Calls into a library are made on the GUI thread, their failures caught
// (a start or a window that fails is named to the user); a plug-in's events
// reach the program's windows on the GUI thread whatever thread sent them.

#include "core/mainwin/PlugInfo.h"
#include "platform/classlib/Component.h"
#include "platform/classlib/Variant.h"

#include <QMdiArea>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

class QMdiArea;
class QObject;
struct QvHostApi;

class TPlugInManager : public TComponent {
    QV_CLASS(TPlugInManager)
public:
    explicit TPlugInManager(TComponent* owner = nullptr);
    ~TPlugInManager() override; // StopAll

    const QString& Folder() const { return m_folder; }
    void SetFolder(const QString& folder) { m_folder = folder; }
    const QString& Extension() const { return m_extension; }
    void SetExtension(const QString& extension) { m_extension = extension; }

    // Where plug-in windows are framed; without it they are top-level windows.
    void SetMdiArea(QMdiArea* area) { m_mdi = area; }
    // The database session handed to plug-ins (opaque to them).
    void SetSession(void* session) { m_session = session; }

    // A plug-in's own event for the program's windows (sender: the manager).
    // Always called on the GUI thread.
    std::function<void(TComponent* sender, const QString& action, const Variant& parms)> OnAppNotify;
    // One of a plug-in's windows closed.
    std::function<void(TComponent* sender, int plugIdx, QWidget* form)> OnFormClose;

    // The plug-in folder: the program's folder joined with Folder ("" when
    // Folder is empty).
    QString PlugInFolder(const QString& programFolder) const;
    // The files "*.<Extension>" of the folder (folders left out, letter case
    // of the extension ignored), as full paths sorted by name.
    QStringList ListFiles(const QString& folder) const;
    // `folder` and `name` with one "/" between them; "" for an empty folder.
    static QString JoinFolder(const QString& folder, const QString& name);

    // Registers every plug-in of the program's plug-in folder (the list is
    // cleared first). A folder that cannot be trusted (it or any folder
    // above it) registers nothing; files that cannot be trusted are passed
    // over; both are named in RefusedFiles.
    void LoadPlugIns(const QString& programFolder);
    // Registers one library from its manifest, read through the checked
    // file: false (nothing added) when the file is not a plug-in library or
    // cannot be trusted (then named in RefusedFiles). Loads nothing.
    bool RegisterPlugIn(const QString& path);
    // "<path>: <why>" for each file or folder the last scan refused.
    const QStringList& RefusedFiles() const { return m_refused; }
    // The version the library's manifest states ("" when none).
    static QString GetFileVersion(const QString& path);

    int Count() const { return m_list.Count(); }
    TPlugInfo* GetInfo(int index) const { return m_list.At(index); }
    TPlugInfoList& List() { return m_list; }

    // Starts the plug-in of that name (a text, case ignored) or index (an
    // integer) when it is not started, and shows its window; the shown
    // window, or nullptr.
    QWidget* Execute(const QVariant& nameOrIndex);
    void Notify(TComponent* sender, const QString& action, const Variant& parms);
    void CloseAllForms();
    void StopAutoUnload();
    void StopPlugIn(int index);
    void StopAll();
    // The plug-in that owns this window, or -1.
    int PlugInOfForm(const QWidget* form) const;
    // An event a plug-in sends (QvHostApi.notify): passed to OnAppNotify at
    // once on the GUI thread, queued for it from any other thread.
    void PlugInEvent(const QString& action, const Variant& parms);

private:
    QWidget* showPlugInForm(TPlugInfo& info);
    // The plug-in's create_window; nullptr (and the user told) when it fails.
    void* createWindow(TPlugInfo& info);
    // Keeps a new window of the plug-in, numbers it (MULTIPLE) and frames
    // it in the MDI area.
    void adoptWindow(TPlugInfo& info, QWidget* form);
    void closePlugInForms(TPlugInfo& info);
    void stopPlugInObject(TPlugInfo& info);
    void stopLibrary(TPlugInfo& info, bool unload);
    void formClosed(TPlugInfo& info, QWidget* form);

    QString m_folder;
    QString m_extension = QStringLiteral("DLL");
    TPlugInfoList m_list;
    QStringList m_refused;
    QPointer<QMdiArea> m_mdi;
    void* m_session = nullptr;
    std::unique_ptr<QvHostApi> m_host;
    std::unique_ptr<QObject> m_context; // for the windows' signals
};
