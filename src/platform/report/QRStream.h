#pragma once
// TQRStream: the page store of a report. It lives in memory until it grows
// past its memory limit, then moves for good into a private temporary file
// (name starting "QRP" in the system's temporary folder) that is deleted
// when the store is freed. A store can also be opened on an existing saved
// report file, read-only, through a TQRFileReader (its position is the
// store's own, so reads need no seeking). Every operation holds the
// store's lock.

#include "platform/classlib/TObject.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <mutex>

class QFile;
class QIODevice;
class QTemporaryFile;
class TQRFileReader;

enum class TSeekOrigin { Beginning, Current, End };

class TQRStream : public TObject {
public:
    // An empty store in memory mode; reports pass 100000.
    static std::unique_ptr<TQRStream> CreateInMemory(qint32 memoryLimit);
    // The store on an existing file, opened for reading only. Raises
    // EReadError when the file cannot be opened.
    static std::unique_ptr<TQRStream> CreateOnFile(const QString& path);
    ~TQRStream() override;

    qint64 Read(void* buffer, qint64 count);
    qint64 Write(const void* buffer, qint64 count);
    qint64 Seek(qint64 offset, TSeekOrigin origin);
    qint64 Position();
    qint64 Size();

    // Whole reads and writes: EReadError / EWriteError when short.
    void ReadBuffer(void* buffer, qint64 count);
    void WriteBuffer(const void* buffer, qint64 count);
    qint32 ReadInt32();
    void WriteInt32(qint32 value);
    // `count` bytes at `offset`, the position left where it was (at most
    // one system call on a store opened on a file): EReadError when short.
    void ReadAt(qint64 offset, void* buffer, qint64 count);
    qint32 ReadInt32At(qint64 offset);

    // Copies the whole store, from offset 0, to `target` in blocks of
    // 10,240 bytes; the store's position is left at its end.
    void CopyToFileStream(QIODevice& target);

    bool InMemory() const { return m_inMemory; }
    qint32 MemoryLimit() const { return m_memoryLimit; }
    // The temporary file's name once the store moved there (else empty).
    QString TempFileName() const { return m_tempFileName; }

    // A new private temporary file with the prefix "QRP", created empty.
    static std::unique_ptr<QTemporaryFile> MakeTempFileName();

private:
    TQRStream() = default;
    void moveToFile();

    std::recursive_mutex m_lock;
    QByteArray m_memory;             // memory mode data
    qint64 m_memoryPosition = 0;
    QString m_tempFileName;
    std::unique_ptr<QFile> m_file;   // file mode
    // Opened on a saved report: read only, at m_readerPosition.
    std::unique_ptr<TQRFileReader> m_reader;
    qint64 m_readerPosition = 0;
    bool m_inMemory = true;
    qint32 m_memoryLimit = 0;
};
