#pragma once
// A Paradox table file (.DB, versions 3 to 7) with its blob file (.MB),
// read only: writing would have to keep the primary index (.PX) in step,
// which is not done here, so every change is refused with a message that
// says so. Every header value, block link and blob pointer is checked
// before use; a damaged file is refused with a message naming it.
//
// The records of the data blocks, in block-chain order, are numbered from
// 1 (the rowid).

#include "platform/dbengine/legacy/CodePage.h"
#include "platform/dbengine/legacy/FileIo.h"
#include "platform/dbengine/legacy/LegacyTable.h"

#include <memory>
#include <vector>

namespace legacy {

class ParadoxTable : public LegacyTable {
public:
    // Raises FileError naming the file.
    static std::unique_ptr<ParadoxTable> open(const QString& path);

    const QString& path() const override { return m_path; }
    size_t fieldCount() const override { return m_fields.size(); }
    QString fieldName(size_t field) const override { return m_fields[field].name; }
    QString declaredType(size_t field) const override;
    QStringList primaryKey() const override;
    int recordLength() const override { return m_recordLength; }
    int64_t recordCount() const override { return m_recordCount; }
    void refresh() override;
    int64_t readRecords(int64_t first, int64_t count, char* buffer) const override;
    bool recordDeleted(const char*) const override { return false; }
    void decode(const char* record, size_t field, FieldValue& out) const override;
    int fileVersion() const { return m_version; }

    bool writable() const override { return false; }
    void begin() override { refuse(); }
    std::string blankRecord() const override { refuse(); }
    void encode(std::string&, size_t, const FieldValue&) override { refuse(); }
    int64_t append(const std::string&) override { refuse(); }
    void rewrite(int64_t, const std::string&) override { refuse(); }
    void markDeleted(int64_t) override { refuse(); }
    void empty() override { refuse(); }

private:
    struct Field {
        QString name;
        unsigned char type = 0;
        int offset = 0;
        int length = 0;
    };
    struct Block {
        int64_t offset;    // of its first record in the file
        int64_t firstSlot; // record number of its first record
        int64_t count;
    };
    ParadoxTable() = default;
    [[noreturn]] void refuse() const;
    void readHeader();
    void readBlocks();
    void readBlob(const char* pointer, int leaderLength, FieldValue& out, bool text) const;

    QString m_path;
    PosixFile m_file;
    PosixFile m_blobs;
    std::vector<Field> m_fields;
    std::vector<Block> m_blocks;
    const CodePage* m_codePage = nullptr;
    int m_version = 0; // 3 to 12, as the file numbers it
    int m_recordLength = 0;
    int m_headerLength = 0;
    int64_t m_blockSize = 0;
    int64_t m_recordCount = 0;
    int m_firstBlock = 0;
    int m_keyFields = 0; // the leading fields that make the primary key
    int m_usedBlocks = 0;
};

} // namespace legacy
