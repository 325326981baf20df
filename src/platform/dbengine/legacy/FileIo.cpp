/*
 * Wraps a POSIX file descriptor in a move-only owner that reads and writes at explicit offsets and
 * closes the descriptor when the owner goes. Every failing call raises FileError naming the file
 * through ShownName and the system's message. ReplaceFile syncs a finished temporary file, renames
 * it over its target, then syncs the folder.
 */
#include "platform/dbengine/legacy/FileIo.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace legacy {

namespace {
QString errnoText() { return QString::fromLocal8Bit(std::strerror(errno)); }
} // namespace

QString ShownName(const QString& path) { return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()); }

// The source gets -1 so that its destructor and close() do not close the descriptor this object
// now owns.
PosixFile::PosixFile(PosixFile&& other) noexcept : m_fd(other.m_fd), m_path(std::move(other.m_path)) { other.m_fd = -1; }

PosixFile& PosixFile::operator=(PosixFile&& other) noexcept
{
    if (this != &other) {
        // The descriptor held before the move is closed first, so it is not leaked.
        close();
        m_fd = other.m_fd;
        m_path = std::move(other.m_path);
        other.m_fd = -1;
    }
    return *this;
}

PosixFile::~PosixFile() { close(); }

PosixFile PosixFile::open(const QString& path, bool writable)
{
    PosixFile f;
    const QByteArray name = QFile::encodeName(path);
    // O_CLOEXEC keeps the descriptor from being inherited by child processes.
    f.m_fd = ::open(name.constData(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (f.m_fd < 0)
        throw FileError(QStringLiteral("Cannot open the file %1: %2").arg(ShownName(path), errnoText()));
    struct stat st {};
    // Directories, devices and pipes are refused; on this throw, f's destructor closes the
    // descriptor that was opened.
    if (::fstat(f.m_fd, &st) != 0 || !S_ISREG(st.st_mode))
        throw FileError(QStringLiteral("%1 is not a regular file").arg(ShownName(path)));
    f.m_path = path;
    return f;
}

PosixFile PosixFile::create(const QString& path)
{
    PosixFile f;
    const QByteArray name = QFile::encodeName(path);
    // An existing file is cut to 0 bytes; new files get mode 0644, less the process umask.
    f.m_fd = ::open(name.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (f.m_fd < 0)
        throw FileError(QStringLiteral("Cannot create the file %1: %2").arg(ShownName(path), errnoText()));
    f.m_path = path;
    return f;
}

int64_t PosixFile::size() const
{
    struct stat st {};
    if (::fstat(m_fd, &st) != 0)
        throw FileError(QStringLiteral("Cannot read the size of %1: %2").arg(ShownName(m_path), errnoText()));
    return int64_t(st.st_size);
}

int64_t PosixFile::readAt(int64_t offset, void* buffer, int64_t length) const
{
    int64_t done = 0;
    char* out = static_cast<char*>(buffer);
    while (done < length) {
        // pread leaves the file position alone, so reads at different offsets do not disturb each
        // other.
        ssize_t n = ::pread(m_fd, out + done, size_t(length - done), off_t(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw FileError(QStringLiteral("Cannot read %1: %2").arg(ShownName(m_path), errnoText()));
        }
        // End of file returns a short count: asking 100 bytes at offset 950 of a 1000-byte file
        // gives 50.
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

void PosixFile::readExactly(int64_t offset, void* buffer, int64_t length, const QString& what) const
{
    // A negative offset or length is refused before any read, with the same message as a short
    // read.
    if (offset < 0 || length < 0 || readAt(offset, buffer, length) != length)
        throw FileError(QStringLiteral("%1 is damaged: %2 lies beyond the end of the file").arg(ShownName(m_path), what));
}

void PosixFile::writeAt(int64_t offset, const void* data, int64_t length)
{
    int64_t done = 0;
    const char* in = static_cast<const char*>(data);
    while (done < length) {
        // pwrite may write fewer bytes than asked, so the loop resumes at offset + done until all
        // are written.
        ssize_t n = ::pwrite(m_fd, in + done, size_t(length - done), off_t(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw FileError(QStringLiteral("Cannot write %1: %2").arg(ShownName(m_path), errnoText()));
        }
        done += n;
    }
}

void PosixFile::truncate(int64_t length)
{
    if (::ftruncate(m_fd, off_t(length)) != 0)
        throw FileError(QStringLiteral("Cannot change the size of %1: %2").arg(ShownName(m_path), errnoText()));
}

void PosixFile::sync()
{
    if (::fdatasync(m_fd) != 0)
        throw FileError(QStringLiteral("Cannot write %1 to the disk: %2").arg(ShownName(m_path), errnoText()));
}

void PosixFile::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void ReplaceFile(const QString& temporary, const QString& target)
{
    {
        // The inner scope closes the temporary after its data is synced and before the rename.
        PosixFile f = PosixFile::open(temporary, true);
        f.sync();
    }
    if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0)
        throw FileError(QStringLiteral("Cannot replace %1: %2").arg(ShownName(target), errnoText()));
    // The rename itself reaches the disk with its folder.
    int dir = ::open(QFile::encodeName(QFileInfo(target).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // If the folder cannot be opened, the rename stands but is not synced.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

} // namespace legacy
