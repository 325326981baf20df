/*
 * Keeps the plug-in libraries of a folder and runs their lifecycle. Registration reads each
 * library's manifest and icon through a TCheckedLibrary without loading it, and stores them in a
 * TPlugInfo. Execute checks the folder and file again, loads the library, calls its start symbol
 * with the heap-held QvHostApi, and keeps the returned object, the handle and the checked file
 * handle in that TPlugInfo. Windows the object creates are held in info.Forms as QPointers, framed
 * in the MDI area, and report their destruction through m_context to formClosed. Broadcasts go out
 * through Notify as QvValue; plug-in events come back through hostNotify and PlugInEvent on
 * m_context's thread. Stopping closes the windows, calls the object's and the library's stop, and
 * unloads the library when asked.
 */
#include "core/mainwin/PlugInMan.h"

#include "core/mainwin/PlugInFile.h"
#include "core/mainwin/PlugInTrust.h"
#include "platform/classlib/ClassInfo.h"
#include "platform/classlib/UiService.h"
#include "quarvel/QuarvelPlugin.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <dlfcn.h>

// Registers Folder and Extension as string properties; Extension defaults to "DLL".
QV_DEFINE_CLASS(TPlugInManager, TComponent, [](TClassBuilder<TPlugInManager>& b) {
    b.string(QStringLiteral("Folder"), &TPlugInManager::Folder, &TPlugInManager::SetFolder);
    b.string(QStringLiteral("Extension"), &TPlugInManager::Extension, &TPlugInManager::SetExtension,
             QStringLiteral("DLL"));
})

namespace {

// A broadcast value in the C form of the contract; `text` keeps the UTF-8
// bytes alive for the call.
struct TCValue {
    // A null kind with an empty text means `value.text` is never a null pointer, even for a Null
    // or failed conversion.
    QvValue value{QV_VALUE_NULL, 0, 0.0, ""};
    QByteArray text;

    // The kind checks run in this order and the first match wins; anything that is not boolean,
    // ordinal or numeric is sent as text, and a conversion that throws leaves a null value.
    explicit TCValue(const Variant& v)
    {
        try {
            if (v.isEmptyOrNull())
                return;
            if (v.isBoolean()) {
                value.kind = QV_VALUE_BOOLEAN;
                value.integer = v.toBool() ? 1 : 0;
            } else if (v.isOrdinal()) {
                value.kind = QV_VALUE_INTEGER;
                value.integer = v.toInt64();
            } else if (v.isNumeric()) {
                value.kind = QV_VALUE_NUMBER;
                value.number = v.toDouble();
            } else {
                value.kind = QV_VALUE_TEXT;
                text = v.toString().toUtf8();
                // The pointer is valid while this TCValue lives, which is why Notify keeps one for
                // its whole loop.
                value.text = text.constData();
            }
        } catch (...) {
            value = QvValue{QV_VALUE_NULL, 0, 0.0, ""};
        }
    }
};

// A null pointer or an unknown kind becomes Null, and a null text pointer becomes an empty string.
Variant fromCValue(const QvValue* v)
{
    if (!v)
        return Variant::Null();
    switch (v->kind) {
    case QV_VALUE_INTEGER:
        return Variant(qint64(v->integer));
    case QV_VALUE_NUMBER:
        return Variant(v->number);
    case QV_VALUE_TEXT:
        return Variant(QString::fromUtf8(v->text ? v->text : ""));
    case QV_VALUE_BOOLEAN:
        return Variant(v->integer != 0);
    default:
        return Variant::Null();
    }
}

// QvHostApi.notify: may be called from any thread of a plug-in.
void hostNotify(void* host, const char* action, const QvValue* parms)
{
    // `host` is the manager pointer the constructor stored in QvHostApi.
    auto* manager = static_cast<TPlugInManager*>(host);
    if (!manager || !action)
        return;
    // Copied now: the texts are the caller's for this call only.
    manager->PlugInEvent(QString::fromUtf8(action), fromCValue(parms));
}

// A null handle gives a null function pointer without calling dlsym.
template <typename Fn> Fn symbol(void* handle, const char* name)
{
    return handle ? reinterpret_cast<Fn>(::dlsym(handle, name)) : nullptr;
}

// The frame around a plug-in window inside the MDI area, or the window.
QWidget* outerWindow(QWidget* form)
{
    // A window framed by adoptWindow has a QMdiSubWindow as its parent; that frame is what is
    // shown, closed and deleted.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(form->parentWidget()))
        return frame;
    return form;
}

} // namespace

// m_host lives on the heap, so the pointer handed to plug-ins stays the same for the manager's
// life; application and session are filled in by Execute before each start.
TPlugInManager::TPlugInManager(TComponent* owner)
    : TComponent(owner), m_host(std::make_unique<QvHostApi>()), m_context(std::make_unique<QObject>())
{
    *m_host = QvHostApi{QV_PLUGIN_ABI_VERSION, this, nullptr, nullptr, &hostNotify};
}

TPlugInManager::~TPlugInManager()
{
    // The owner may be half gone: it hears nothing of this last stop.
    OnAppNotify = nullptr;
    // Both callbacks are cleared before StopAll, so the windows it closes reach neither
    // OnFormClose nor the owner.
    OnFormClose = nullptr;
    StopAll();
}

void TPlugInManager::PlugInEvent(const QString& action, const Variant& parms)
{
    // m_context was made on the thread that built the manager, and its thread is treated as the
    // GUI thread.
    if (QThread::currentThread() != m_context->thread()) {
        // The program's windows live on the GUI thread: the event waits
        // for it there.
        QMetaObject::invokeMethod(
            m_context.get(), [this, action, parms] { PlugInEvent(action, parms); }, Qt::QueuedConnection);
        return;
    }
    if (!OnAppNotify)
        return;
    try {
        OnAppNotify(this, action, parms);
    } catch (...) {
        // The program's windows ignore what they cannot follow.
    }
}

QString TPlugInManager::PlugInFolder(const QString& programFolder) const
{
    if (m_folder.isEmpty())
        return QString();
    return JoinFolder(programFolder, m_folder);
}

// "/opt/app" with "plugins" gives "/opt/app/plugins"; "/opt/app/" gives the same, with no doubled
// slash.
QString TPlugInManager::JoinFolder(const QString& folder, const QString& name)
{
    if (folder.isEmpty())
        return QString();
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

QStringList TPlugInManager::ListFiles(const QString& folder) const
{
    QStringList files;
    if (folder.isEmpty())
        return files;
    const QDir dir(folder);
    // QDir matches name filters without regard to case, and Hidden keeps files whose names start
    // with a dot.
    QStringList names = dir.entryList({QStringLiteral("*.") + m_extension}, QDir::Files | QDir::Hidden);
    // A stable menu: by name without regard to case, then by case.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        // "b", "A", "a" sort as "A", "a", "b".
        return c != 0 ? c < 0 : a < b;
    });
    for (const QString& name : names)
        files << dir.filePath(name);
    return files;
}

void TPlugInManager::LoadPlugIns(const QString& programFolder)
{
    // A rescan stops and unloads every plug-in and clears the list and the refusals before
    // anything is read.
    StopAll();
    m_refused.clear();
    const QString folder = PlugInFolder(programFolder);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    // One folder problem refuses the whole folder, and no file in it is examined.
    if (const QString problem = PlugInTrust::FolderProblem(folder); !problem.isEmpty()) {
        m_refused << folder + QStringLiteral(": ") + problem;
        return;
    }
    for (const QString& path : ListFiles(folder))
        RegisterPlugIn(path);
}

bool TPlugInManager::RegisterPlugIn(const QString& path)
{
    // Read through the checked file: what is listed is what was checked.
    TCheckedLibrary file(path);
    if (!file.Problem().isEmpty()) {
        m_refused << path + QStringLiteral(": ") + file.Problem();
        return false;
    }
    QByteArray section;
    // A file without a manifest section is not a plug-in: it is neither listed nor named as
    // refused.
    if (PlugInFile::ReadSection(file.Device(), QV_PLUGIN_MANIFEST_SECTION, section) != TPlugInSection::Found)
        return false;
    // The entry is added before the manifest is parsed, so a library with a damaged manifest is
    // still listed under its file name.
    TPlugInfo* info = m_list.AddInfo();
    info->Path = QFileInfo(path).absoluteFilePath();
    if (const auto manifest = PlugInFile::ParseManifest(section)) {
        info->Name = manifest->Name;
        info->Description = manifest->Description;
        info->Extra = manifest->Extra;
        info->Version = manifest->Version;
    } else {
        info->Name = QFileInfo(path).fileName();
    }
    if (info->Name.isEmpty())
        info->Name = QFileInfo(path).fileName();
    info->MenuBitmap = PlugInFile::ReadMenuIcon(file.Device());
    return true;
}

QString TPlugInManager::GetFileVersion(const QString& path)
{
    QByteArray section;
    // Reads the file by path for its version only; nothing is loaded.
    if (PlugInFile::ReadSection(path, QV_PLUGIN_MANIFEST_SECTION, section) != TPlugInSection::Found)
        return QString();
    const auto manifest = PlugInFile::ParseManifest(section);
    return manifest ? manifest->Version : QString();
}

QWidget* TPlugInManager::Execute(const QVariant& nameOrIndex)
{
    TPlugInfo* info = nullptr;
    // Any type other than a string or an integer finds no plug-in and returns nullptr.
    switch (nameOrIndex.typeId()) {
    case QMetaType::QString:
        info = m_list.FindByName(nameOrIndex.toString());
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        info = m_list.At(nameOrIndex.toInt());
        break;
    default:
        break;
    }
    if (!info)
        return nullptr;
    // A started plug-in is not loaded again; its window is shown or a new one is made.
    if (info->Started)
        return showPlugInForm(*info);

    // Checked again (it may have changed since the scan), and the file that
    // was checked is the one loaded.
    const QString folder = QFileInfo(info->Path).absolutePath();
    TCheckedLibrary file(info->Path);
    QString refused;
    if (const QString problem = PlugInTrust::FolderProblem(folder); !problem.isEmpty())
        refused = folder + QStringLiteral(": ") + problem;
    else if (!file.Problem().isEmpty())
        refused = info->Path + QStringLiteral(": ") + file.Problem();
    if (!refused.isEmpty()) {
        ShowWarning(QStringLiteral("The plug-in \"%1\" was not started: %2.").arg(info->Name, refused));
        return nullptr;
    }
    QString loadError;
    void* handle = file.Load(loadError);
    if (!handle) {
        ShowWarning(QStringLiteral("The plug-in \"%1\" could not be loaded from %2: %3")
                        .arg(info->Name, info->Path, loadError));
        return nullptr;
    }
    auto start = symbol<QvPluginStartFn>(handle, QV_PLUGIN_START_SYMBOL);
    if (!start) {
        ::dlclose(handle);
        TCheckedLibrary::Unloaded(file.TakeHandle());
        ShowWarning(QStringLiteral("The plug-in \"%1\" could not be started: %2 has no entry point \"%3\".")
                        .arg(info->Name, info->Path, QLatin1String(QV_PLUGIN_START_SYMBOL)));
        return nullptr;
    }
    // From here the checked file's handle belongs to the info, and stopLibrary hands it to
    // Unloaded on unload.
    info->LibraryFile = file.TakeHandle();
    m_host->application = qApp;
    m_host->session = m_session;
    QvPluginObject* object = nullptr;
    QString failure;
    try {
        object = start(m_host.get());
        if (!object)
            failure = QStringLiteral("its start gave no plug-in object");
        else if (object->abi_version != QV_PLUGIN_ABI_VERSION)
            failure = QStringLiteral("it was made for version %1 of the plug-in contract, this program has version %2")
                          .arg(object->abi_version)
                          .arg(QV_PLUGIN_ABI_VERSION);
    } catch (const std::exception& e) {
        failure = QStringLiteral("its start failed: %1").arg(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        failure = QStringLiteral("its start failed");
    }
    // Started is set even when the start failed, because StopPlugIn ignores plug-ins that are not
    // started; with Object still null, that call unloads the library.
    info->Handle = handle;
    info->Started = true;
    if (!failure.isEmpty()) {
        StopPlugIn(info->Index); // no object: unloaded again
        ShowWarning(QStringLiteral("The plug-in \"%1\" could not be started: %2.").arg(info->Name, failure));
        return nullptr;
    }
    info->Object = object;
    QWidget* form = showPlugInForm(*info);
    // An unload-on-close plug-in that leaves no window open, such as a modal one, is stopped at
    // once.
    if (!form && (info->Object->flags & QV_PLUGIN_UNLOAD))
        StopPlugIn(info->Index);
    return form;
}

void* TPlugInManager::createWindow(TPlugInfo& info)
{
    QString failure;
    try {
        return info.Object->create_window(info.Object);
    } catch (const std::exception& e) {
        failure = QString::fromLocal8Bit(e.what());
    } catch (...) {
        failure = QStringLiteral("it failed");
    }
    ShowWarning(QStringLiteral("The plug-in \"%1\" could not open its window: %2.").arg(info.Name, failure));
    return nullptr;
}

QWidget* TPlugInManager::showPlugInForm(TPlugInfo& info)
{
    QvPluginObject* object = info.Object;
    if (!object)
        return nullptr;
    // Entries for windows already deleted have become null and are dropped first.
    info.Forms.removeAll(QPointer<QWidget>());
    QWidget* form = info.Forms.isEmpty() ? nullptr : info.Forms.first().data();
    // A new window is made when none is open or the plug-in allows several; otherwise the first
    // open window is shown again.
    if ((!form || (object->flags & QV_PLUGIN_MULTIPLE)) && object->create_window) {
        form = static_cast<QWidget*>(createWindow(info));
        if (!form)
            return nullptr;
        // A modal window lives only inside this dialog: exec blocks until it closes, and the
        // window is never added to Forms, so Notify never reaches it.
        if (object->flags & QV_PLUGIN_MODAL) {
            QDialog dialog(QApplication::activeWindow());
            dialog.setWindowTitle(form->windowTitle());
            auto* layout = new QVBoxLayout(&dialog);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(form); // the dialog deletes it
            dialog.exec();
            return nullptr;
        }
        adoptWindow(info, form);
    }
    if (form && !outerWindow(form)->isVisible()) {
        outerWindow(form)->show();
        form->show();
    }
    return form;
}

void TPlugInManager::adoptWindow(TPlugInfo& info, QWidget* form)
{
    // The QPointer turns null when the window is deleted, which is how the other methods skip dead
    // windows.
    info.Forms << QPointer<QWidget>(form);
    // Numbered by a count of the plug-in's windows: a number is never
    // given twice while the plug-in runs, whichever windows were closed.
    if (info.Object->flags & QV_PLUGIN_MULTIPLE)
        form->setWindowTitle(form->windowTitle() + QStringLiteral(" #") + QString::number(++info.WindowsOpened));
    // Kept as a plain widget: the frame may be half destroyed (its children
    // go first) when the window's destruction is heard.
    QPointer<QWidget> frame;
    if (m_mdi) {
        // WA_Resized is set once the window has been resized explicitly, so only a size the
        // plug-in chose is kept.
        const bool sized = form->testAttribute(Qt::WA_Resized);
        const QSize asked = form->size();
        QMdiSubWindow* sub = m_mdi->addSubWindow(form);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        // A window the plug-in gave a size opens at that size (the frame
        // would take the window's size hint), its frame's border and title
        // bar around it.
        if (sized && form->sizeHint().isValid())
            sub->resize((asked + sub->sizeHint() - form->sizeHint()).expandedTo(sub->minimumSizeHint()));
        frame = sub;
    }
    // The info is found again by index when the signal comes, and m_context as receiver ends the
    // connection when the manager goes.
    QObject::connect(form, &QObject::destroyed, m_context.get(), [this, index = info.Index, form, frame] {
        if (TPlugInfo* owner = m_list.At(index))
            formClosed(*owner, form);
        // A window the plug-in deleted itself leaves its frame empty: the
        // frame closes too. Later, as the frame may be what is being
        // deleted now (then it is gone by then).
        if (frame)
            QMetaObject::invokeMethod(
                m_context.get(),
                [frame] {
                    auto* sub = qobject_cast<QMdiSubWindow*>(frame.data());
                    if (sub && !sub->widget())
                        sub->close();
                },
                Qt::QueuedConnection);
    });
}

void TPlugInManager::formClosed(TPlugInfo& info, QWidget* form)
{
    // Null entries are removed together with the closed window.
    info.Forms.removeIf([form](const QPointer<QWidget>& f) { return f.isNull() || f.data() == form; });
    if (OnFormClose)
        try {
            OnFormClose(this, info.Index, form);
        } catch (...) {
        }
}

int TPlugInManager::PlugInOfForm(const QWidget* form) const
{
    for (int i = 0; i < m_list.Count(); ++i)
        for (const QPointer<QWidget>& f : m_list.At(i)->Forms)
            if (f && f.data() == form)
                return i;
    return -1;
}

void TPlugInManager::Notify(TComponent* sender, const QString& action, const Variant& parms)
{
    // The action and the value are converted once and shared by every plug-in.
    const QByteArray actionText = action.toUtf8();
    const TCValue value(parms);
    for (int i = 0; i < m_list.Count(); ++i) {
        TPlugInfo& info = *m_list.At(i);
        if (!info.Started || !info.Object || !info.Object->notify_window)
            continue;
        // A copy, newest window first: a window closed while it is notified cannot disturb the
        // loop.
        const QList<QPointer<QWidget>> forms = info.Forms;
        for (auto it = forms.crbegin(); it != forms.crend(); ++it) {
            if (!*it)
                continue;
            try {
                info.Object->notify_window(info.Object, it->data(), actionText.constData(), &value.value);
            } catch (...) {
                // A window that fails to follow a broadcast does not stop the others.
            }
        }
    }
}

void TPlugInManager::closePlugInForms(TPlugInfo& info)
{
    // A copy, because each delete makes formClosed remove entries from info.Forms.
    const QList<QPointer<QWidget>> forms = info.Forms;
    for (auto it = forms.crbegin(); it != forms.crend(); ++it) {
        if (!*it)
            continue;
        try {
            // Deleted now, not later: the library may be unloaded next.
            QWidget* outer = outerWindow(it->data());
            outer->close();
            delete outer;
        } catch (...) {
        }
        // Lets queued work, such as frames closing themselves, run before the library may be
        // unloaded.
        QCoreApplication::processEvents();
    }
    info.Forms.clear();
}

void TPlugInManager::CloseAllForms()
{
    for (int i = 0; i < m_list.Count(); ++i)
        if (m_list.At(i)->Started)
            closePlugInForms(*m_list.At(i));
}

void TPlugInManager::stopPlugInObject(TPlugInfo& info)
{
    // Windows close before the object's stop, so none outlives it.
    closePlugInForms(info);
    if (info.Object && info.Object->stop)
        info.Object->stop(info.Object);
    QCoreApplication::processEvents();
}

void TPlugInManager::stopLibrary(TPlugInfo& info, bool unload)
{
    try {
        // The stop symbol is looked up on each call; without a handle nothing is called.
        if (auto stop = symbol<QvPluginStopFn>(info.Handle, QV_PLUGIN_STOP_SYMBOL))
            stop();
    } catch (...) {
    }
    if (unload && info.Handle) {
        // Widgets the library made and Qt deletes later go before its code.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ::dlclose(info.Handle);
        TCheckedLibrary::Unloaded(info.LibraryFile);
        info.LibraryFile = -1;
        info.Handle = nullptr;
        info.Object = nullptr;
        // The info is reset to not started, so the next Execute loads and starts the library
        // again.
        info.Started = false;
        info.WindowsOpened = 0;
    }
}

void TPlugInManager::StopPlugIn(int index)
{
    TPlugInfo* info = m_list.At(index);
    if (!info || !info->Started)
        return;
    // A plug-in that gave no object has nothing to keep loaded for.
    const bool unload = !info->Object || (info->Object->flags & QV_PLUGIN_UNLOAD);
    try {
        stopPlugInObject(*info);
    } catch (...) {
    }
    stopLibrary(*info, unload);
}

void TPlugInManager::StopAutoUnload()
{
    for (int i = 0; i < m_list.Count(); ++i) {
        TPlugInfo& info = *m_list.At(i);
        // Only plug-ins that ask to be unloaded are stopped; the others keep running.
        if (info.Started && info.Object && (info.Object->flags & QV_PLUGIN_UNLOAD))
            StopPlugIn(i);
    }
}

void TPlugInManager::StopAll()
{
    for (int i = 0; i < m_list.Count(); ++i)
        StopPlugIn(i);
    // The list is cleared only after every plug-in has been stopped.
    m_list.Clear();
}
