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
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

// Frees a row store block: from the heap, or mapped on its own (large).
struct RowStoreBlockFree {
    size_t mapped = 0;
    void operator()(char* data) const;
};

// Memory for a block's row index. Large ones are mapped and faulted in by
// one call: touching fresh pages one at a time costs a trap each, which on
// some systems (virtual machines above all) costs more than the row.
void* RowStoreIndexAllocate(size_t bytes);
void RowStoreIndexFree(void* memory, size_t bytes) noexcept;
template <class T>
struct RowStoreIndexAllocator {
    using value_type = T;
    RowStoreIndexAllocator() = default;
    template <class U>
    RowStoreIndexAllocator(const RowStoreIndexAllocator<U>&) noexcept
    {
    }
    T* allocate(size_t n) { return static_cast<T*>(RowStoreIndexAllocate(n * sizeof(T))); }
    void deallocate(T* p, size_t n) noexcept { RowStoreIndexFree(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const RowStoreIndexAllocator<U>&) const noexcept
    {
        return true;
    }
};

class RowStore {
public:
    RowStore() = default;
    ~RowStore();
    RowStore(const RowStore&) = delete;
    RowStore& operator=(const RowStore&) = delete;

    // Building one row: beginRow, one add per column, endRow. The adds of
    // fixed-size values and texts are inline: drivers call them for every
    // value they fetch.
    void beginRow()
    {
        if (!m_last)
            startFirstBlock();
        m_rowStart = size_t(m_put - m_last->data.get());
    }
    void addNull() { advance(encodeTag(reserve(1), TagNull)); }
    void addInt(qint64 value) { advance(encodeInt(reserve(9), value)); }
    void addDouble(double value) { advance(encodeTagged(reserve(9), TagDouble, value)); }
    void addBool(bool value) { advance(encodeTag(reserve(1), value ? TagTrue : TagFalse)); }
    void addDateTime(double value) { advance(encodeTagged(reserve(9), TagDate, value)); }
    void addText(const char* utf8, qsizetype length)
    {
        advance(encodeText(reserve(size_t(length) + MaxLengthBytes + 1), utf8, size_t(length)));
    }
    void addText(const QString& text);
    void addBytes(const char* data, qsizetype length);
    // Adds a value of the given field type (the dataset's own rows). Numbers,
    // dates and nulls inline: records written row after row are mostly so.
    void addVariant(const Variant& value, TFieldType type)
    {
        switch (value.type()) {
        case TVarType::Empty: case TVarType::Null: addNull(); return;
        case TVarType::Integer: case TVarType::Int64: addInt(value.toInt64()); return;
        case TVarType::Double: addDouble(value.toDouble()); return;
        case TVarType::Date: addDateTime(value.toDateTime()); return;
        default: addOtherVariant(value, type); return;
        }
    }
    // Forced inline, like the adds: it ends every row fetched.
    [[gnu::always_inline]] void endRow()
    {
        Block& b = *m_last;
        b.size = size_t(m_put - b.data.get());
        if (b.offsets.empty())
            b.firstRow = m_rowCount;
        b.offsets.push_back(uint32_t(m_rowStart));
        ++m_rowCount;
    }
    // Loading while storing: a forward read fills the current record as it
    // stores each value, written over `out` exactly as decodeRow would read
    // it back for a column of `type`. The common kinds are set in place;
    // the rest are read back from where they were just written:
    // rowOffset() before the add, loadFrom(that offset) after it.
    void addNull(Variant& out)
    {
        addNull();
        out.setNull();
    }
    void addText(const char* utf8, qsizetype length, Variant& out)
    {
        addText(utf8, length);
        out.assignUtf8(utf8, length);
    }
    void addDateTime(double value, Variant& out)
    {
        addDateTime(value);
        out.setDateTime(value);
    }
    void addInt(qint64 value, TFieldType type, Variant& out)
    {
        const size_t at = rowOffset();
        addInt(value);
        const bool small = value >= INT32_MIN && value <= INT32_MAX;
        if (small && (type == ftInteger || type == ftAutoInc || type == ftWord))
            out.setInteger(int(value));
        else if (type == ftLargeint)
            out.setInt64(value);
        else
            loadFrom(at, type, out);
    }
    void addDouble(double value, TFieldType type, Variant& out)
    {
        const size_t at = rowOffset();
        addDouble(value);
        if (type == ftFloat || type == ftCurrency || type == ftBCD)
            out.setDouble(value);
        else
            loadFrom(at, type, out);
    }
    // Where the next value of the row being built goes, counted from the
    // row's start (which stays right when the row moves to a new block).
    size_t rowOffset() const { return size_t(m_put - m_last->data.get()) - m_rowStart; }
    void loadFrom(size_t rowOffset, TFieldType type, Variant& out) const;
    // Copies row `row` of another store as it is encoded.
    void appendEncoded(const RowStore& other, qint64 row);

    // Rows are numbered from 0 in the order they were added; the rows
    // before firstRow() were dropped to bound the memory.
    qint64 rowCount() const { return m_rowCount; }
    qint64 firstRow() const { return m_firstRow; }
    bool hasRow(qint64 row) const { return row >= m_firstRow && row < m_rowCount; }
    // All columns of a row, each converted for its field type. The values
    // are written over those `out` holds, reusing the storage of texts no
    // one else shares.
    void decodeRow(qint64 row, const std::vector<TFieldType>& types, std::vector<Variant>& out) const;
    Variant value(qint64 row, int column, TFieldType type) const;
    // value(), inline where RowStoreDecode.h is included (the grid's reads).
    Variant readValue(qint64 row, int column, TFieldType type) const;
    // The whole number stored at a column of a row, when it was stored as
    // one (not a text, a real or a null).
    bool wholeNumberAt(qint64 row, int column, qint64& out) const;
    // Drops whole blocks of rows before `row` (their memory is reused).
    // Inline up to the test, since a long read asks after every row.
    void dropBefore(qint64 row)
    {
        if (row >= m_keepBelow)
            dropBlocksBefore(row);
    }
    // Drops every row; the next row added is number `firstRow`.
    void resetAt(qint64 firstRow);
    // Drops the rows from `row` on (rows held before it stay).
    void truncate(qint64 row);
    // Numbers the rows held `delta` further on (a position found later).
    void renumber(qint64 delta);
    // Lets the store grow in large blocks once it holds a few megabytes:
    // blocks the system can back with huge pages, so that a store of
    // millions of rows is not written a small page fault at a time.
    void setLargeBlocks(bool on) { m_largeBlocks = on; }
    // Bytes held (blocks and row index), for the memory checks.
    size_t memoryBytes() const
    {
        // Blocks (in use or kept for reuse) and about 4 bytes a row of index.
        return m_bytes + size_t(m_rowCount - m_firstRow) * sizeof(uint32_t);
    }
    void clear();

    enum Tag : uint8_t { TagNull, TagInt32, TagInt64, TagDouble, TagFalse, TagTrue, TagDate, TagText, TagBytes };

private:
    using BlockData = std::unique_ptr<char[], RowStoreBlockFree>;
    struct Block {
        BlockData data;
        size_t size = 0;
        size_t capacity = 0;
        qint64 firstRow = 0;
        std::vector<uint32_t, RowStoreIndexAllocator<uint32_t>> offsets; // start of each row in the block
    };
    // Room for `bytes` more bytes of the row being built: where they go.
    char* reserve(size_t bytes)
    {
        if (size_t(m_end - m_put) < bytes)
            makeRoom(bytes);
        return m_put;
    }
    // The bytes up to `end` (from reserve) now belong to the row.
    void advance(char* end) { m_put = end; }

    // Encoders: each writes one tagged value at `p` and answers its end.
    static constexpr size_t MaxLengthBytes = 10; // a 64-bit length, 7 bits a byte
    static char* encodeTag(char* p, Tag tag)
    {
        *p = char(tag);
        return p + 1;
    }
    template <class T>
    static char* encodeTagged(char* p, Tag tag, T value)
    {
        p[0] = char(tag);
        std::memcpy(p + 1, &value, sizeof(T));
        return p + 1 + sizeof(T);
    }
    static char* encodeInt(char* p, qint64 value)
    {
        if (value >= INT32_MIN && value <= INT32_MAX)
            return encodeTagged(p, TagInt32, int32_t(value));
        return encodeTagged(p, TagInt64, value);
    }
    static char* encodeText(char* p, const char* utf8, size_t length)
    {
        *p++ = char(TagText);
        auto n = uint64_t(length);
        while (n >= 0x80) {
            *p++ = char(uint8_t(n) | 0x80);
            n >>= 7;
        }
        *p++ = char(uint8_t(n));
        copyBytes(p, utf8, length);
        return p + length;
    }
    // Short texts (most values) are copied without a call.
    static void copyBytes(char* to, const char* from, size_t n)
    {
        if (n >= 8 && n <= 16) {
            uint64_t head, tail;
            std::memcpy(&head, from, 8);
            std::memcpy(&tail, from + n - 8, 8);
            std::memcpy(to, &head, 8);
            std::memcpy(to + n - 8, &tail, 8);
        } else if (n >= 4 && n < 8) {
            uint32_t head, tail;
            std::memcpy(&head, from, 4);
            std::memcpy(&tail, from + n - 4, 4);
            std::memcpy(to, &head, 4);
            std::memcpy(to + n - 4, &tail, 4);
        } else if (n < 4) {
            for (size_t i = 0; i < n; ++i)
                to[i] = from[i];
        } else {
            std::memcpy(to, from, n);
        }
    }
    void addOtherVariant(const Variant& value, TFieldType type);
    void dropBlocksBefore(qint64 row);
    void makeRoom(size_t bytes);
    void startFirstBlock();
    void writeInto(Block& block, size_t used);
    void put(const void* data, size_t size);
    void putByte(uint8_t b);
    void putLength(uint64_t length);
    const Block& blockOf(qint64 row) const;
    const char* rowStart(qint64 row) const;
    Block takeBlock(size_t capacity);

    static constexpr size_t BlockSize = 256 * 1024;
    static constexpr size_t FirstBlockSize = 8 * 1024;
    static constexpr size_t LargeBlockSize = 2 * 1024 * 1024;
    static constexpr size_t LargeBlocksAfter = 2 * 1024 * 1024; // bytes held first
    static BlockData mapLargeBlock();
    bool m_largeBlocks = false;
    size_t m_nextBlockSize = FirstBlockSize;
    std::deque<Block> m_blocks;
    Block* m_last = nullptr; // m_blocks.back() while a row is built
    // Where the row being built goes on in m_last, and the end of its room
    // (m_last->size catches up at endRow).
    char* m_put = nullptr;
    char* m_end = nullptr;
    std::vector<Block> m_spare;
    qint64 m_rowCount = 0;
    qint64 m_firstRow = 0;
    size_t m_rowStart = 0; // offset of the row being built in the last block
    mutable size_t m_lastBlock = 0;
    // Where value() read last: the value after it starts at m_nextAt (a
    // grid reads a row's cells one after another, so the next read starts
    // there instead of walking the row from its start). m_nextRow is -1
    // when not known; whatever drops, reuses or renumbers rows forgets it.
    mutable qint64 m_nextRow = -1;
    mutable int m_nextColumn = 0;
    mutable const char* m_nextAt = nullptr;
    void forgetNextValue() { m_nextRow = -1; }
    // dropBefore(row) drops nothing for rows below this: the first row of
    // the second block while it holds rows (0 when not known: look).
    qint64 m_keepBelow = 0;
    size_t m_bytes = 0; // capacity of all blocks, spare ones included
};

// Converts a value to the Variant kind a field of `type` holds (a text read
// from an integer column stays text: nothing is lost).
Variant VariantForType(const Variant& value, TFieldType type);
