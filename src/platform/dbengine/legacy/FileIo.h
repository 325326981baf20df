#pragma once
// A file opened for positioned reads and writes, closed with its owner.
// Every read says how much it got, so that callers check lengths.

#include "platform/dbengine/legacy/LegacyError.h"

#include <QString>
#include <cstdint>

namespace legacy {

class PosixFile {
public:
    PosixFile() = default;
    PosixFile(const PosixFile&) = delete;
    PosixFile& operator=(const PosixFile&) = delete;
    PosixFile(PosixFile&& other) noexcept;
    PosixFile& operator=(PosixFile&& other) noexcept;
    ~PosixFile();

    // Raises FileError naming the file when it cannot be opened.
    static PosixFile open(const QString& path, bool writable);
    static PosixFile create(const QString& path); // truncates
    bool isOpen() const { return m_fd >= 0; }
    const QString& path() const { return m_path; }

    int64_t size() const;
    // Reads up to `length` bytes at `offset`; the count read.
    int64_t readAt(int64_t offset, void* buffer, int64_t length) const;
    // Reads exactly `length` bytes or raises FileError with `what`.
    void readExactly(int64_t offset, void* buffer, int64_t length, const QString& what) const;
    void writeAt(int64_t offset, const void* data, int64_t length);
    void truncate(int64_t length);
    void sync();
    void close();

private:
    int m_fd = -1;
    QString m_path;
};

// Replaces `target` by `temporary` in one step (rename), after syncing it.
void ReplaceFile(const QString& temporary, const QString& target);
// The file name shown in messages.
QString ShownName(const QString& path);

} // namespace legacy
