#pragma once
// RowStore: a compact, append-only store of fetched rows. Each row is a run
// of tagged values (a tag byte, then 4 or 8 bytes or a length and the
// bytes) kept in large blocks, so a million rows cost little more than the
// data itself. Values come out as Variants typed by the column's field type.

#include "platform/classlib/Variant.h"
#include "platform/dbengine/FieldTypes.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

class RowStore {
public:
    RowStore() = default;
    ~RowStore();
    RowStore(const RowStore&) = delete;
    RowStore& operator=(const RowStore&) = delete;

    // Building one row: beginRow, one add per column, endRow.
    void beginRow();
    void addNull();
    void addInt(qint64 value);
    void addDouble(double value);
    void addBool(bool value);
    void addDateTime(double value);
    void addText(const char* utf8, qsizetype length);
    void addText(const QString& text);
    void addBytes(const char* data, qsizetype length);
    // Adds a value of the given field type (the dataset's own rows).
    void addVariant(const Variant& value, TFieldType type);
    void endRow();
    // Copies row `row` of another store as it is encoded.
    void appendEncoded(const RowStore& other, qint64 row);

    // Rows are numbered from 0 in the order they were added; the rows
    // before firstRow() were dropped to bound the memory.
    qint64 rowCount() const { return m_rowCount; }
    qint64 firstRow() const { return m_firstRow; }
    bool hasRow(qint64 row) const { return row >= m_firstRow && row < m_rowCount; }
    // All columns of a row, each converted for its field type.
    void decodeRow(qint64 row, const std::vector<TFieldType>& types, std::vector<Variant>& out) const;
    Variant value(qint64 row, int column, TFieldType type) const;
    // Drops whole blocks of rows before `row` (their memory is reused).
    void dropBefore(qint64 row);
    // Drops every row; the next row added is number `firstRow`.
    void resetAt(qint64 firstRow);
    // Bytes held (blocks and row index), for the memory checks.
    size_t memoryBytes() const;
    void clear();

private:
    struct Block {
        std::unique_ptr<char[]> data;
        size_t size = 0;
        size_t capacity = 0;
        qint64 firstRow = 0;
        std::vector<uint32_t> offsets; // start of each row in the block
    };
    void makeRoom(size_t bytes);
    void put(const void* data, size_t size);
    void putByte(uint8_t b);
    void putLength(uint64_t length);
    const Block& blockOf(qint64 row) const;
    const char* rowStart(qint64 row) const;
    Block takeBlock(size_t capacity);

    static constexpr size_t BlockSize = 256 * 1024;
    static constexpr size_t FirstBlockSize = 8 * 1024;
    size_t m_nextBlockSize = FirstBlockSize;
    std::deque<Block> m_blocks;
    std::vector<Block> m_spare;
    qint64 m_rowCount = 0;
    qint64 m_firstRow = 0;
    size_t m_rowStart = 0; // offset of the row being built in the last block
    mutable size_t m_lastBlock = 0;
    size_t m_bytes = 0; // capacity of all blocks, spare ones included
};

// Converts a value to the Variant kind a field of `type` holds (a text read
// from an integer column stays text: nothing is lost).
Variant VariantForType(const Variant& value, TFieldType type);
