/*
 * Keeps a report's page data in a byte array until it outgrows its memory limit, then in a
 * temporary file, or reads an existing saved file through a TQRFileReader. The three modes share
 * one interface: memory (m_inMemory), reader (m_reader set) and file (m_file), tested in that
 * order. The move from memory to file happens inside Write, and only once. Each public method
 * takes the recursive lock, so the methods can call one another while holding it.
 */
#include "platform/report/QRStream.h"

#include "platform/classlib/Exceptions.h"
#include "platform/report/QRFileReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <QtEndian>
#include <cstring>

namespace {
QString tr(const char* text) { return QCoreApplication::translate("TQRStream", text); }
constexpr qint64 kCopyBlock = 10240;
} // namespace

std::unique_ptr<TQRStream> TQRStream::CreateInMemory(qint32 memoryLimit)
{
    std::unique_ptr<TQRStream> s(new TQRStream);
    s->m_inMemory = true;
    s->m_memoryLimit = memoryLimit;
    return s;
}

std::unique_ptr<TQRStream> TQRStream::CreateOnFile(const QString& path)
{
    std::unique_ptr<TQRStream> s(new TQRStream);
    s->m_reader = TQRFileReader::Open(path);
    s->m_inMemory = false;
    s->m_memoryLimit = 0;
    return s;
}

TQRStream::~TQRStream() = default; // a QTemporaryFile removes itself

std::unique_ptr<QTemporaryFile> TQRStream::MakeTempFileName()
{
    // QTemporaryFile replaces the trailing XXXXXX with a unique part. Auto-remove deletes the file
    // when the object is destroyed, which for the store happens at its own destruction.
    auto file = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/QRPXXXXXX"));
    file->setAutoRemove(true);
    if (!file->open()) // created empty, readable and writable by the user only
        throw EWriteError(tr("Cannot create a temporary file in \"%1\": %2")
                              .arg(QDir::toNativeSeparators(QDir::tempPath()), file->errorString()));
    return file;
}

void TQRStream::moveToFile()
{
    auto file = MakeTempFileName();
    if (file->write(m_memory) != m_memory.size())
        throw EWriteError(tr("Cannot write the temporary file \"%1\": %2")
                              .arg(QDir::toNativeSeparators(file->fileName()), file->errorString()));
    // The file position takes over the memory position, so reads and writes carry on at the same
    // offset.
    file->seek(m_memoryPosition);
    m_tempFileName = file->fileName();
    m_file = std::move(file);
    // Frees the memory copy; from here on m_file holds the only data.
    m_memory = QByteArray();
    m_memoryPosition = 0;
    m_inMemory = false;
}

qint64 TQRStream::Read(void* buffer, qint64 count)
{
    std::lock_guard lock(m_lock);
    if (count <= 0)
        return 0;
    if (m_inMemory) {
        // A position past the end, which Seek allows, reads nothing.
        const qint64 available = qMax<qint64>(0, m_memory.size() - m_memoryPosition);
        const qint64 n = qMin(count, available);
        if (n > 0)
            std::memcpy(buffer, m_memory.constData() + m_memoryPosition, size_t(n));
        m_memoryPosition += n;
        return n;
    }
    if (m_reader) {
        const qint64 n = qMin(count, qMax<qint64>(0, m_reader->Size() - m_readerPosition));
        // A failed read returns 0 and leaves the position unchanged.
        if (n > 0 && !m_reader->ReadAt(m_readerPosition, buffer, n))
            return 0;
        m_readerPosition += n;
        return n;
    }
    const qint64 n = m_file->read(static_cast<char*>(buffer), count);
    return n < 0 ? 0 : n;
}

qint64 TQRStream::Write(const void* buffer, qint64 count)
{
    std::lock_guard lock(m_lock);
    // A store on a saved file is read-only: Write returns 0, and WriteBuffer then raises.
    if (count <= 0 || m_reader)
        return 0;
    if (m_inMemory) {
        const qint64 end = m_memoryPosition + count;
        // Writing after a seek past the end fills the gap with zeros. For example, size 4,
        // position 10 and 2 bytes written give size 12, with bytes 4 to 9 zero.
        if (end > m_memory.size())
            m_memory.resize(qsizetype(end), '\0');
        std::memcpy(m_memory.data() + m_memoryPosition, buffer, size_t(count));
        m_memoryPosition = end;
        // Strictly greater: a store of exactly the limit stays in memory.
        if (m_memory.size() > m_memoryLimit)
            moveToFile();
        return count;
    }
    const qint64 n = m_file->write(static_cast<const char*>(buffer), count);
    return n < 0 ? 0 : n;
}

qint64 TQRStream::Seek(qint64 offset, TSeekOrigin origin)
{
    std::lock_guard lock(m_lock);
    const qint64 base = origin == TSeekOrigin::Beginning ? 0 : origin == TSeekOrigin::Current ? Position() : Size();
    // A target before the start is clamped to 0, and the clamped target is returned in every mode.
    const qint64 target = qMax<qint64>(0, base + offset);
    if (m_inMemory)
        m_memoryPosition = target;
    else if (m_reader)
        m_readerPosition = target;
    else
        m_file->seek(target);
    return target;
}

qint64 TQRStream::Position()
{
    std::lock_guard lock(m_lock);
    return m_inMemory ? m_memoryPosition : m_reader ? m_readerPosition : m_file->pos();
}

qint64 TQRStream::Size()
{
    std::lock_guard lock(m_lock);
    return m_inMemory ? m_memory.size() : m_reader ? m_reader->Size() : m_file->size();
}

void TQRStream::ReadBuffer(void* buffer, qint64 count)
{
    if (Read(buffer, count) != count)
        throw EReadError(tr("Stream read error"));
}

void TQRStream::WriteBuffer(const void* buffer, qint64 count)
{
    if (Write(buffer, count) != count)
        throw EWriteError(tr("Stream write error"));
}

qint32 TQRStream::ReadInt32()
{
    uchar b[4];
    ReadBuffer(b, 4);
    // Little-endian whatever the host's byte order.
    return qFromLittleEndian<qint32>(b);
}

void TQRStream::ReadAt(qint64 offset, void* buffer, qint64 count)
{
    std::lock_guard lock(m_lock);
    if (count <= 0)
        return;
    if (offset < 0)
        throw EReadError(tr("Stream read error"));
    if (m_inMemory) {
        // Written as offset > size − count so that offset + count cannot overflow.
        if (offset > m_memory.size() - count)
            throw EReadError(tr("Stream read error"));
        std::memcpy(buffer, m_memory.constData() + offset, size_t(count));
        return;
    }
    if (m_reader) {
        if (!m_reader->ReadAt(offset, buffer, count))
            throw EReadError(tr("Stream read error"));
        return;
    }
    // Restores the file position so that sequential Read and Write are not disturbed; the lock
    // keeps other threads from seeing the moved position.
    const qint64 position = m_file->pos();
    m_file->seek(offset);
    const bool whole = m_file->read(static_cast<char*>(buffer), count) == count;
    m_file->seek(position);
    if (!whole)
        throw EReadError(tr("Stream read error"));
}

qint32 TQRStream::ReadInt32At(qint64 offset)
{
    uchar b[4];
    ReadAt(offset, b, 4);
    return qFromLittleEndian<qint32>(b);
}

void TQRStream::WriteInt32(qint32 value)
{
    uchar b[4];
    qToLittleEndian<qint32>(value, b);
    WriteBuffer(b, 4);
}

void TQRStream::CopyToFileStream(QIODevice& target)
{
    // The lock is held across the whole copy so that no write slips in; Seek and Read take it
    // again, which the recursive mutex allows.
    std::lock_guard lock(m_lock);
    Seek(0, TSeekOrigin::Beginning);
    char block[kCopyBlock];
    for (;;) {
        const qint64 n = Read(block, kCopyBlock);
        if (n <= 0)
            break;
        if (target.write(block, n) != n)
            throw EWriteError(tr("Stream write error: %1").arg(target.errorString()));
    }
}
