#pragma once
// A rollback journal for tables kept in files that are changed in place.
// Before a byte range of a file changes for the first time in a
// transaction, its old bytes reach the journal on disk; the file sizes at
// the start are kept too. Commit syncs the files and deletes the journal;
// rollback (or recovery after a crash, when a journal is found at open)
// writes the old bytes back and cuts the files to their old sizes. So a
// change is either whole or not there, never half.

#include "platform/dbengine/legacy/FileIo.h"

#include <set>
#include <utility>
#include <vector>

namespace legacy {

class Journal {
public:
    explicit Journal(QString path) : m_path(std::move(path)) {}
    ~Journal();

    const QString& path() const { return m_path; }
    bool active() const { return m_file.isOpen(); }
    // Starts a transaction over `files` (which stay owned by the caller).
    void begin(const std::vector<PosixFile*>& files);
    // Keeps the bytes of file `index` at [offset, offset + length) that
    // exist at the start, once per range.
    void protect(size_t index, int64_t offset, int64_t length);
    void commit();
    void rollback();

    // Applies a journal left behind by a crash to `files`. False when there
    // was none. A journal whose ranges or sizes do not fit the files raises
    // FileError and is left where it is, the files untouched.
    static bool recover(const QString& path, const std::vector<PosixFile*>& files);
    static bool exists(const QString& path);

private:
    QString m_path;
    PosixFile m_file;
    int64_t m_end = 0;
    std::vector<PosixFile*> m_files;
    std::vector<int64_t> m_sizes;
    std::set<std::pair<size_t, int64_t>> m_saved;
};

} // namespace legacy
