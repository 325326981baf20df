#include "core/mainwin/PlugInTrust.h"

#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PlugInTrust {

QString Problem(const struct stat& info, bool above)
{
    if (info.st_uid != 0 && info.st_uid != ::geteuid())
        return QStringLiteral("it belongs to another user");
    // Others may add entries to a sticky folder but not rename or remove
    // ours: a folder above (such as /tmp) may be one.
    const bool sticky = above && S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX);
    if ((info.st_mode & S_IWOTH) && !sticky)
        return QStringLiteral("every user may change it");
    if ((info.st_mode & S_IWGRP) && info.st_gid != ::getegid() && !sticky)
        return QStringLiteral("the users of its group may change it");
    return QString();
}

QString Problem(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return QStringLiteral("it can not be read");
    return Problem(info);
}

QString FolderProblem(const QString& folder)
{
    if (const QString own = Problem(folder); !own.isEmpty())
        return own;
    // The folders the path really goes through (links followed).
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty())
        return QStringLiteral("it can not be read");
    for (QDir above(canonical); above.cdUp();) {
        struct stat info {};
        const QString path = above.absolutePath();
        if (::stat(QFile::encodeName(path).constData(), &info) != 0)
            return QStringLiteral("the folder %1 above it can not be read").arg(path);
        if (const QString problem = Problem(info, true); !problem.isEmpty())
            return QStringLiteral("the folder %1 above it: %2").arg(path, problem);
    }
    return QString();
}

} // namespace PlugInTrust

TCheckedLibrary::TCheckedLibrary(const QString& path)
{
    // O_NONBLOCK: a pipe put in the folder under a library's name must not
    // stall the program; it is refused below as no regular file.
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (m_fd < 0) {
        m_problem = QStringLiteral("it can not be read");
        return;
    }
    struct stat info {};
    if (::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        m_problem = QStringLiteral("it is not a regular file");
        return;
    }
    m_problem = PlugInTrust::Problem(info);
    if (m_problem.isEmpty() && !m_device.open(m_fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        m_problem = QStringLiteral("it can not be read");
}

TCheckedLibrary::~TCheckedLibrary()
{
    m_device.close();
    if (m_fd >= 0)
        ::close(m_fd);
}

void* TCheckedLibrary::Load(QString& error)
{
    if (!m_problem.isEmpty() || m_fd < 0) {
        error = m_problem;
        return nullptr;
    }
    // The open file itself, whatever its path names now.
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd);
    void* handle = ::dlopen(self.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        error = QString::fromLocal8Bit(::dlerror());
    return handle;
}

int TCheckedLibrary::TakeHandle()
{
    m_device.close();
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

void TCheckedLibrary::Unloaded(int handle)
{
    if (handle < 0)
        return;
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(handle);
    if (void* still = ::dlopen(self.constData(), RTLD_NOW | RTLD_NOLOAD)) {
        ::dlclose(still);
        return; // kept with the library for the rest of the run
    }
    ::close(handle);
}
