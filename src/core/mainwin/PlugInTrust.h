#pragma once
// Whether a plug-in library may be trusted to hold code the program runs:
// no one but its owner (the user or root) can change the file, its folder,
// or any folder above them. TCheckedLibrary opens the file once, checks it
// through the open handle and loads that very file, so that what is loaded
// is what was checked, whatever happens to the path meanwhile.

#include <QFile>
#include <QString>

struct stat;

namespace PlugInTrust {

// Why a file or folder with these facts cannot be trusted ("" when it
// can): another user than the user or root owns it, every user may write
// it, or a group other than the user's may. `above`: a folder above the
// plug-in folder, where a sticky folder (such as /tmp) may be written by
// others, who can then change only what they own.
QString Problem(const struct stat& info, bool above = false);
// The same for a path (followed to what it names).
QString Problem(const QString& path);
// Why the plug-in folder `folder` cannot be trusted: the folder itself, or
// the first folder above it (up to the root) that others could change.
QString FolderProblem(const QString& folder);

} // namespace PlugInTrust

class TCheckedLibrary {
public:
    // Opens `path` (without blocking, without following it to a device) and
    // checks the open file: a regular file no one else can change.
    explicit TCheckedLibrary(const QString& path);
    ~TCheckedLibrary();
    TCheckedLibrary(const TCheckedLibrary&) = delete;
    TCheckedLibrary& operator=(const TCheckedLibrary&) = delete;

    // Why the file cannot be used ("" when it can).
    const QString& Problem() const { return m_problem; }
    // The checked file, for reading (its manifest and icon).
    QIODevice& Device() { return m_device; }
    // Loads the checked file itself as a library (RTLD_NOW | RTLD_LOCAL);
    // nullptr and `error` when it cannot be loaded. The open handle then
    // belongs to the library (TakeHandle) until it is unloaded.
    void* Load(QString& error);
    // The open handle, given up by this object (-1 when there is none).
    int TakeHandle();

    // After a library loaded through `handle` was closed: lets the handle
    // go when the library is gone; one still loaded (the C library keeps
    // some) keeps its handle, so no other file is loaded under its name.
    static void Unloaded(int handle);

private:
    QString m_problem;
    int m_fd = -1;
    QFile m_device;
};
