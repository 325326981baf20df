#pragma once
// TQRFileReader: a saved report file opened for reading only. Opening
// reads the file's head (the header, the probe of the older layout and the
// first page's record head) in one positional read and serves reads there
// from memory; every other read is one positional read, straight into the
// caller's buffer. Only a regular file is accepted, and opening never
// blocks on a pipe or takes a terminal.

#include <QString>
#include <array>
#include <memory>

class TQRFileReader {
public:
    static constexpr qint64 HeadBytes = 512;

    // Raises EReadError naming the file when it cannot be opened or read.
    static std::unique_ptr<TQRFileReader> Open(const QString& path);
    ~TQRFileReader();
    TQRFileReader(const TQRFileReader&) = delete;
    TQRFileReader& operator=(const TQRFileReader&) = delete;

    // The size taken at opening: the file is never written through here.
    qint64 Size() const { return m_size; }
    // `count` bytes at `offset`; false when they are not all inside the
    // file or the file cannot give them (it shrank, a read failed).
    bool ReadAt(qint64 offset, void* buffer, qint64 count) const;

private:
    TQRFileReader() = default;
    bool readFromFile(qint64 offset, char* buffer, qint64 count) const;

    int m_fd = -1;
    qint64 m_size = 0;
    std::array<char, HeadBytes> m_head{}; // the file's first m_headSize bytes
    qint64 m_headSize = 0;
};
