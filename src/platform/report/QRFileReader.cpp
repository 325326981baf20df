/*
 * Opens a file for reading by path and rejects anything that is not a regular file, raising
 * EReadError with the file named in native form. It records the size seen at opening and reads the
 * first min(size, HeadBytes) bytes once into m_head. ReadAt copies any range that lies wholly
 * inside that head from memory. Every other range goes to readFromFile, a pread loop that never
 * moves a file position.
 */
#include "platform/report/QRFileReader.h"

#include "platform/classlib/Exceptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString tr(const char* text) { return QCoreApplication::translate("TQRStream", text); }

[[noreturn]] void cannotOpen(const QString& path, const QString& why)
{
    throw EReadError(tr("Cannot open file \"%1\": %2").arg(QDir::toNativeSeparators(path), why));
}

QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Whether `[offset, offset + count)` lies inside `[start, start + length)`.
bool inside(qint64 offset, qint64 count, qint64 start, qint64 length)
{
    // Written without computing offset + count, so no sum can overflow. For example, offset 500
    // and count 20 in a 512-byte head gives 500 <= 492, which is false.
    return offset >= start && count <= length && offset - start <= length - count;
}

} // namespace

std::unique_ptr<TQRFileReader> TQRFileReader::Open(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    std::unique_ptr<TQRFileReader> reader(new TQRFileReader);
    // Non-blocking only for the opening itself: a pipe named like a report
    // must not hang the program; a regular file ignores the flag.
    reader->m_fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (reader->m_fd < 0)
        cannotOpen(path, systemError(errno));
    struct stat info {};
    if (::fstat(reader->m_fd, &info) != 0)
        cannotOpen(path, systemError(errno));
    if (S_ISDIR(info.st_mode))
        cannotOpen(path, systemError(EISDIR));
    if (!S_ISREG(info.st_mode))
        cannotOpen(path, tr("it is not a regular file"));
    reader->m_size = qint64(info.st_size);
    reader->m_headSize = std::min(reader->m_size, HeadBytes);
    // readFromFile leaves errno at 0 when it meets end of file, so a file that shrank after fstat
    // gets its own message.
    if (!reader->readFromFile(0, reader->m_head.data(), reader->m_headSize))
        cannotOpen(path, errno != 0 ? systemError(errno) : tr("the file is shorter than it was"));
    return reader;
}

TQRFileReader::~TQRFileReader()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool TQRFileReader::readFromFile(qint64 offset, char* buffer, qint64 count) const
{
    // Cleared so that a caller can tell an early end of file (pread returns 0 and errno stays 0)
    // from a failed read.
    errno = 0;
    while (count > 0) {
        const ssize_t n = ::pread(m_fd, buffer, size_t(count), off_t(offset));
        // An interrupted read is retried; a partial read advances the buffer and offset and loops
        // until all count bytes have arrived.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        buffer += n;
        offset += n;
        count -= n;
    }
    return true;
}

bool TQRFileReader::ReadAt(qint64 offset, void* buffer, qint64 count) const
{
    if (count <= 0)
        return count == 0;
    if (!inside(offset, count, 0, m_size))
        return false;
    if (inside(offset, count, 0, m_headSize)) {
        std::memcpy(buffer, m_head.data() + offset, size_t(count));
        return true;
    }
    return readFromFile(offset, static_cast<char*>(buffer), count);
}
