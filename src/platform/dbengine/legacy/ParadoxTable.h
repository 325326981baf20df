#pragma once
// A Paradox table file (.DB, versions 3 to 7) with its blob file (.MB) and,
// for a keyed table, its primary index (.PX). Every header value, block
// link and blob pointer is checked before use; a damaged file is refused
// with a message naming it.
//
// Records live in a chain of data blocks; a keyed table keeps them in key
// order across the chain, and its .PX holds the first key of every block.
// Writes keep both in step: they go through a journal beside the table, so
// that a crash leaves the change whole or not there. A table that cannot be
// kept sound (other indexes that would go stale, a primary index of more
// levels than written here, a missing index or blob file) opens read-only
// and says why on a write.
//
// Rows are numbered from 1 (the rowid) in chain order when the table is
// read; a row keeps its number while it moves (an insert in key order or a
// new key), and a deleted row's number is not given again, until the file
// is read again after another program changed it.

#include "platform/dbengine/legacy/CodePage.h"
#include "platform/dbengine/legacy/FileIo.h"
#include "platform/dbengine/legacy/Journal.h"
#include "platform/dbengine/legacy/LegacyTable.h"
#include "platform/dbengine/legacy/ParadoxFormat.h"

#include <memory>
#include <vector>

namespace legacy {

// A field of a new Paradox table: its name, type code (ParadoxFormat.h)
// and size: characters of an alpha field, bytes of a bytes field, the
// leader kept in the record for a memo or blob field (0 to 240), decimals
// of a BCD field; the size of other types is fixed and this one is ignored.
struct ParadoxFieldSpec {
    QString name;
    unsigned char type = paradox::Alpha;
    int size = 0;
};

class ParadoxTable : public LegacyTable {
public:
    // Opens `path`; with `writable` it can be changed when it can be kept
    // sound (a journal left by a crash is applied first). Raises FileError
    // naming the file.
    static std::unique_ptr<ParadoxTable> open(const QString& path, bool writable = false);
    // Writes a new empty table, its .PX when `keyFields` > 0 (the leading
    // fields are the key) and its .MB when a field needs one. Raises
    // FileError; nothing is left behind then.
    static void create(const QString& path, const std::vector<ParadoxFieldSpec>& fields, int keyFields, int codePage = 1252);
    // The other files of the table beside `path` (index, blob, journal):
    // what goes with the table when it is deleted.
    static QStringList companionFiles(const QString& path);
    ~ParadoxTable() override;

    const QString& path() const override { return m_path; }
    size_t fieldCount() const override { return m_fields.size(); }
    QString fieldName(size_t field) const override { return m_fields[field].name; }
    QString declaredType(size_t field) const override;
    QStringList primaryKey() const override;
    // A record as the module sees it: a flag byte ('*' for a row number
    // no longer in use), then the record as the file keeps it.
    int recordLength() const override { return m_recordLength + 1; }
    int64_t recordCount() const override { return int64_t(m_slots.size()); }
    void refresh() override;
    int64_t readRecords(int64_t first, int64_t count, char* buffer) const override;
    bool recordDeleted(const char* record) const override { return record[0] == '*'; }
    void decode(const char* record, size_t field, FieldValue& out) const override;
    int fileVersion() const { return m_version; }
    // Rows in the file.
    int64_t liveRecords() const { return m_liveRecords; }

    bool writable() const override { return m_readOnlyReason.isEmpty(); }
    QString readOnlyReason() const override { return m_readOnlyReason; }
    bool inTransaction() const override { return m_journal && m_journal->active(); }
    void begin() override;
    void commit() override;
    void rollback() override;
    std::string blankRecord() const override;
    void encode(std::string& record, size_t field, const FieldValue& value) override;
    int64_t append(const std::string& record) override;
    void rewrite(int64_t number, const std::string& record) override;
    void markDeleted(int64_t number) override;
    void empty() override;

private:
    struct Field {
        QString name;
        unsigned char type = 0;
        int offset = 0; // in the file's record
        int length = 0;
        int decimals = 0; // of a BCD field
    };
    struct Slot {
        int block = 0; // file block number from 1; 0 for a number not in use
        int position = 0;
    };
    struct Block {
        int number = 0;
        int next = 0;
        int prev = 0;
        int count = 0;
        std::string records; // count * record length
    };
    ParadoxTable() = default;
    void readHeader();
    void readBlocks();
    qint64 modifiedTime() const;
    void checkWritable();
    void readBlocksAndCheck(bool writable);
    // Applies the journal of a change cut off by a crash, found at open.
    void undoLeftChange();
    // Why the header a left journal holds cannot be this table's at the
    // size the journal cuts it to ("" when it can): see Journal::HeadCheck.
    QString journalHeadProblem(size_t index, const std::string& head, int64_t recordedSize) const;
    void readBlob(const char* pointer, int leaderLength, FieldValue& out, bool text) const;
    QString fieldError(const Field& f, const QString& what) const;

    // Writing.
    void ensureTransaction();
    void checkKeyOrder();
    int64_t blockOffset(int block) const { return m_headerLength + int64_t(block - 1) * m_blockSize; }
    int capacity() const { return int((m_blockSize - 6) / m_recordLength); }
    Block loadBlock(int number) const;
    // Writes a block: whole, or its header and the records from `from` on.
    void storeBlock(const Block& b, int from = 0);
    void linkBlock(int block, int next, int prev);
    int allocateBlock();
    void freeBlock(Block& b);
    std::string keyOf(const char* fileRecord) const { return std::string(fileRecord, size_t(m_keyLength)); }
    size_t chainIndexFor(const std::string& key) const;
    void insertRecord(const std::string& fileRecord, int64_t rowid);
    bool appendToLastBlock(const std::string& fileRecord, int64_t rowid);
    void removeRecord(int64_t rowid);
    void placeRows(const Block& b, int from);
    void writeHeaderCounts();
    void writePrimaryIndex();
    void writeBlob(const std::string& data, unsigned char* field, int leaderLength);
    void writeSharedBlob(const std::string& data, unsigned char* pointer);
    void assignAutoIncrement(std::string& fileRecord);

    QString m_path;
    PosixFile m_file;
    PosixFile m_blobs;
    PosixFile m_index;
    std::unique_ptr<Journal> m_journal;
    QString m_leftJournal; // a journal found at open, not yet applied
    QString m_readOnlyReason;
    std::vector<Field> m_fields;
    std::vector<Slot> m_slots;                   // by row number - 1
    std::vector<std::vector<int64_t>> m_rowsOf;  // by block number: the row at each position
    std::vector<int> m_chain;                    // block numbers in chain order
    std::vector<int> m_freeBlocks;               // blocks in the file but out of the chain
    const CodePage* m_codePage = nullptr;
    int m_version = 0; // 3 to 12, as the file numbers it
    int m_recordLength = 0;
    int m_headerLength = 0;
    int m_blockKb = 0;
    int m_indexBlockKb = 0; // of the .PX
    int64_t m_blockSize = 0;
    int64_t m_liveRecords = 0;
    int m_fileBlocks = 0;
    int m_firstBlock = 0;
    int m_lastBlock = 0;
    int m_keyFields = 0; // the leading fields that make the primary key
    int m_keyLength = 0;
    int64_t m_autoIncrement = 0;
    bool m_dirty = false;
    bool m_keyOrderChecked = false;
    // What tells that the file changed since it was last read: the
    // header's change counter (one more at each commit) and the file's time.
    unsigned char m_changeCount = 0;
    qint64 m_modified = -1;
    // The shared blob block being filled (its offset in the .MB; -1 for
    // none), its next free unit and entry.
    int64_t m_sharedBlob = -1;
    int m_sharedUnit = 0;
    int m_sharedEntry = -1;
};

} // namespace legacy
