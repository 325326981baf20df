#pragma once
// A dBASE (III, IV) or FoxPro (2.x, Visual FoxPro) table file with its
// memo file (.DBT or .FPT). Every header value is checked when the file
// opens, so that a damaged or hostile file is refused with a message that
// names it instead of being read past its end.
//
// Records are numbered from 1. A deleted record keeps its place with the
// deleted flag set and is hidden from readers. Changes go through a
// journal (see Journal.h) so that they are whole or not there.

#include "platform/dbengine/legacy/CodePage.h"
#include "platform/dbengine/legacy/DbfIndexTag.h"
#include "platform/dbengine/legacy/DbfValue.h"
#include "platform/dbengine/legacy/FileIo.h"
#include "platform/dbengine/legacy/Journal.h"
#include "platform/dbengine/legacy/LegacyTable.h"

#include <QString>
#include <memory>
#include <vector>

namespace legacy {

enum class DbfFlavor { DBase3, DBase4, FoxPro, VisualFoxPro };

struct DbfField {
    QString name;
    char type = 'C';
    int offset = 0; // in the record, the deleted flag at 0
    int length = 0;
    int decimals = 0;
    bool nullable = false; // Visual FoxPro: may hold null
    int nullBit = -1;      // its bit in the _NullFlags field
};

// What a new table holds: its fields (type letters of the flavor).
struct DbfFieldSpec {
    QString name;
    char type = 'C';
    int length = 0;
    int decimals = 0;
    bool nullable = false;
};

class DbfTable final : public LegacyTable {
public:
    // Opens `path`. With `writable` the table can be changed (a journal
    // left by a crash is applied first); without, a table that has one is
    // refused. Raises FileError naming the file.
    static std::unique_ptr<DbfTable> open(const QString& path, bool writable);
    // Writes a new empty table (and its memo file when a field needs one)
    // beside `path` and renames it into place. `codePage` must be a page of
    // CodePage. Raises FileError.
    static void create(const QString& path, DbfFlavor flavor, const std::vector<DbfFieldSpec>& fields, int codePage);
    // The memo file that goes with a table file ("" when none exists).
    static QString memoPathOf(const QString& path, DbfFlavor flavor);
    // The production index file (.MDX for dBASE, .CDX for FoxPro) the
    // table's header says it keeps ("" when it keeps none or it is gone).
    const QString& indexPath() const { return m_indexPath; }
    // Its tags, as its header lists them; empty when it could not be read.
    const DbfIndexTags& indexTags() const { return m_indexTags; }
    // Why the index file could not be read ("" when it was read).
    const QString& indexError() const { return m_indexError; }
    ~DbfTable() override;

    const QString& path() const override { return m_path; }
    size_t fieldCount() const override { return m_fields.size(); }
    QString fieldName(size_t field) const override { return m_fields[field].name; }
    DbfFlavor flavor() const { return m_flavor; }
    bool writable() const override { return m_writable; }
    const std::vector<DbfField>& fields() const { return m_fields; }
    const CodePage& codePage() const { return *m_codePage; }
    int recordLength() const override { return m_recordLength; }
    // Records in the file, deleted ones included.
    int64_t recordCount() const override { return m_recordCount; }
    // Reads the record count from the file again (another writer may have
    // added records).
    void refresh() override;
    // The SQL type of a field, as a column declaration names it.
    QString declaredType(size_t field) const override;

    // Reads up to `count` whole records from record `first` (1-based) into
    // `buffer`; the number read.
    int64_t readRecords(int64_t first, int64_t count, char* buffer) const override;
    static bool isDeleted(const char* record) { return record[0] == '*'; }
    bool recordDeleted(const char* record) const override { return isDeleted(record); }
    // The value of field `field` of a record read by readRecords.
    void decode(const char* record, size_t field, FieldValue& out) const override;
    // A character field whose bytes are plain ASCII, as it stands in the
    // record (no copy): false when the field needs decode().
    bool asciiText(const char* record, size_t field, const char*& text, size_t& length) const override;

    // --- Changes (a transaction is begun by the first one) ---
    void begin() override;
    void commit() override;
    void rollback() override;
    bool inTransaction() const override { return m_journal && m_journal->active(); }
    // A blank record; fields set with encode. Raises FileError for a value
    // the field cannot hold.
    std::string blankRecord() const override;
    void encode(std::string& record, size_t field, const FieldValue& value) override;
    // Appends a record; its number.
    int64_t append(const std::string& record) override;
    void rewrite(int64_t number, const std::string& record) override;
    void markDeleted(int64_t number) override;
    // Empties the table (write beside, then rename).
    void empty() override;

private:
    DbfTable() = default;
    void parseHeader(const std::vector<unsigned char>& head, int64_t fileSize);
    void giveRepeatedNamesTheirOwn();
    void openMemo();
    void openIndex();
    void refuseUnkeptIndex() const;
    void readMemo(uint64_t block, std::string& out, bool& found) const;
    uint64_t writeMemo(const std::string& data, bool text);
    uint64_t memoBlockOf(const char* record, const DbfField& f) const;
    void writeHeaderCount();
    void ensureTransaction();
    // Applies the journal of a change cut off by a crash, found at open.
    void undoLeftChange();
    // Why the header a left journal holds cannot be this table's at the
    // size the journal cuts it to ("" when it can): see Journal::HeadCheck.
    QString journalHeadProblem(size_t index, const std::string& head, int64_t recordedSize) const;
    char blankFill(const DbfField& f) const;
    QString fieldError(const DbfField& f, const QString& what) const;

    QString m_path;
    PosixFile m_file;
    PosixFile m_memo;
    std::unique_ptr<Journal> m_journal;
    bool m_journalLeft = false; // a journal found at open, not yet applied
    bool m_writable = false;
    DbfFlavor m_flavor = DbfFlavor::DBase3;
    unsigned char m_version = 0;
    unsigned char m_language = 0;
    const CodePage* m_codePage = nullptr;
    int m_headerLength = 0;
    int m_recordLength = 0;
    int64_t m_recordCount = 0;
    std::vector<DbfField> m_fields;
    int m_nullFlagsOffset = -1;
    int m_nullFlagsLength = 0;
    // Memo file: kind and block size.
    enum class MemoKind { None, DBase3, DBase4, Fpt } m_memoKind = MemoKind::None;
    int64_t m_memoBlockSize = 512;
    bool m_hasMemoFields = false;
    // The production index: we read its tags but do not keep its keys, so
    // a table that has one is not changed here.
    unsigned char m_tableFlags = 0;
    QString m_indexPath;
    DbfIndexTags m_indexTags;
    QString m_indexError;
    // The record count and date in the header wait for the commit.
    bool m_headerDirty = false;
};

} // namespace legacy
