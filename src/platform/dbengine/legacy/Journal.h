#pragma once
// A rollback journal for tables kept in files that are changed in place.
// Before a byte range of a file changes for the first time in a
// transaction, its old bytes reach the journal on disk; the file sizes at
// the start are kept too. Commit syncs the files and deletes the journal;
// rollback (or recovery after a crash, when a journal is found at open)
// writes the old bytes back and cuts the files to their old sizes. So a
// change is either whole or not there, never half.
//
// A file that grows keeps its head (first bytes) in the journal before the
// first byte past its old end is written: a change that grows a table also
// changes its header, and the journal of a crash always holds that header
// as it was. Recovery cuts a file only when the journal holds its head and
// the head agrees with the size recorded (see recover); otherwise the
// journal is not the journal of a crash of this table.

#include "platform/dbengine/legacy/FileIo.h"

#include <functional>
#include <map>
#include <string>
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

    // Bytes of a file's head kept before it first grows.
    static constexpr int64_t HeadBytes = 512;

    // Whether the head a journal holds for file `index` (its first bytes
    // when the change began) can be that file's header at the size the
    // journal records: "" when it can, else why not. Asked only for a file
    // recovery would cut.
    using HeadCheck = std::function<QString(size_t index, const std::string& head, int64_t recordedSize)>;

    // Applies a journal left behind by a crash to `files`. False when there
    // was none. A journal whose ranges or sizes do not fit the files, or
    // that would cut a file without holding its head (or with a head
    // `check` refuses), raises FileError and is left where it is, the files
    // untouched.
    static bool recover(const QString& path, const std::vector<PosixFile*>& files, const HeadCheck& check = {});
    static bool exists(const QString& path);

private:
    QString m_path;
    PosixFile m_file;
    int64_t m_end = 0;
    std::vector<PosixFile*> m_files;
    std::vector<int64_t> m_sizes;
    // The bytes kept, per file: start -> end of ranges that neither touch
    // nor overlap. Each byte is kept once, before its first change, so
    // overlapping requests never keep a byte already changed.
    std::vector<std::map<int64_t, int64_t>> m_saved;

    // Keeps the bytes of [offset, end) not kept yet; one write, one sync.
    void keep(size_t index, int64_t offset, int64_t end);
    // recover's work; a journal this object wrote (`own`, a rollback) is
    // not asked for the heads of the files it cuts.
    static bool apply(const QString& path, const std::vector<PosixFile*>& files, const HeadCheck& check, bool own);
};

} // namespace legacy
