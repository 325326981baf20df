#include "platform/dbengine/RowStore.h"
#include "platform/dbengine/RowStoreDecode.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <sys/mman.h>

namespace {
using namespace rowstorebytes;

// decodeOne written over `out` (a row decoded into the current record).
// A text goes into the string `out` holds: no allocation when no one
// shares it and it has room. The common number kinds are written in place.
void decodeInto(const char*& p, TFieldType type, Variant& out)
{
    switch (Tag(*p)) {
    case TagText: {
        ++p;
        auto n = qsizetype(readLength(p));
        out.assignUtf8(p, n);
        p += n;
        return;
    }
    case TagBytes:
        if (IsTextBlobType(type) || IsStringType(type)) {
            ++p;
            auto n = qsizetype(readLength(p));
            out.assignUtf8(p, n);
            p += n;
            return;
        }
        break;
    case TagNull:
        ++p;
        out.setNull();
        return;
    case TagInt32:
        if (type == ftInteger || type == ftAutoInc || type == ftWord) {
            ++p;
            out.setInteger(readRaw<int32_t>(p));
            return;
        }
        if (type == ftLargeint) {
            ++p;
            out.setInt64(readRaw<int32_t>(p));
            return;
        }
        break;
    case TagInt64:
        if (type == ftLargeint) {
            ++p;
            out.setInt64(readRaw<int64_t>(p));
            return;
        }
        break;
    case TagDouble:
        if (type == ftFloat || type == ftCurrency || type == ftBCD) {
            ++p;
            out.setDouble(readRaw<double>(p));
            return;
        }
        break;
    case TagDate:
        ++p;
        out.setDateTime(readRaw<double>(p));
        return;
    default:
        break;
    }
    out = decodeOne(p, type);
}

} // namespace

namespace {
// Full-size blocks given back by stores that closed, kept for the next
// ones so that reading query after query does not fault in fresh memory.
struct BlockPool {
    std::mutex mutex;
    std::vector<std::unique_ptr<char[]>> blocks; // BlockSize each, from the heap
    static constexpr size_t MaxBlocks = 32;
};
BlockPool& pool()
{
    static BlockPool p;
    return p;
}
} // namespace

RowStore::~RowStore() { clear(); }

namespace {
// Indexes from this size on are mapped (and given back) on their own.
constexpr size_t MappedIndexFrom = 64 * 1024;

// Faults in a fresh mapping in one call where the system can; elsewhere
// its pages come in as they are first written.
void prefault(void* memory, size_t bytes)
{
#ifdef MADV_POPULATE_WRITE
    madvise(memory, bytes, MADV_POPULATE_WRITE);
#else
    (void)memory, (void)bytes;
#endif
}
} // namespace

void* RowStoreIndexAllocate(size_t bytes)
{
    if (bytes < MappedIndexFrom)
        return ::operator new(bytes);
    void* mapping = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED)
        throw std::bad_alloc();
    prefault(mapping, bytes);
    return mapping;
}

void RowStoreIndexFree(void* memory, size_t bytes) noexcept
{
    if (bytes < MappedIndexFrom)
        ::operator delete(memory);
    else
        munmap(memory, bytes);
}

void RowStoreBlockFree::operator()(char* data) const
{
    if (mapped)
        munmap(data, mapped);
    else
        delete[] data;
}

RowStore::BlockData RowStore::mapLargeBlock()
{
    // Mapped with room to start it at a multiple of its size, where one
    // huge page can back it; the rest of the mapping is given back.
    const size_t span = 2 * LargeBlockSize;
    void* mapping = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<uintptr_t>(mapping);
    const uintptr_t aligned = (start + LargeBlockSize - 1) & ~uintptr_t(LargeBlockSize - 1);
    if (aligned > start)
        munmap(mapping, aligned - start);
    const uintptr_t end = aligned + LargeBlockSize;
    if (start + span > end)
        munmap(reinterpret_cast<void*>(end), start + span - end);
#ifdef MADV_HUGEPAGE
    madvise(reinterpret_cast<void*>(aligned), LargeBlockSize, MADV_HUGEPAGE);
#endif
    // A large block is taken only by a store already megabytes big, which
    // goes on filling it.
    prefault(reinterpret_cast<void*>(aligned), LargeBlockSize);
    return BlockData(reinterpret_cast<char*>(aligned), RowStoreBlockFree{LargeBlockSize});
}

RowStore::Block RowStore::takeBlock(size_t capacity)
{
    forgetNextValue(); // a spare block's bytes are written over
    Block b;
    if (!m_spare.empty() && m_spare.back().capacity >= capacity) {
        b = std::move(m_spare.back());
        m_spare.pop_back();
    } else if (capacity <= BlockSize && m_nextBlockSize == BlockSize && [&] {
                   std::lock_guard lock(pool().mutex);
                   if (pool().blocks.empty())
                       return false;
                   b.data.reset(pool().blocks.back().release());
                   pool().blocks.pop_back();
                   return true;
               }()) {
        b.capacity = BlockSize;
        m_bytes += b.capacity;
    } else if (m_largeBlocks && m_bytes >= LargeBlocksAfter && capacity <= LargeBlockSize) {
        b.data = mapLargeBlock();
        b.capacity = LargeBlockSize;
        m_bytes += b.capacity;
        // Room for the index of rows as long as those so far (a quarter
        // more, 16 bytes at least), so that it seldom moves as it grows.
        size_t rowBytes = 16;
        if (!m_blocks.empty() && !m_blocks.back().offsets.empty())
            rowBytes = std::max(rowBytes, m_blocks.back().size / m_blocks.back().offsets.size());
        b.offsets.reserve(std::min(LargeBlockSize / 16, LargeBlockSize / rowBytes * 5 / 4));
    } else {
        // Blocks grow from small to BlockSize: a query read only for its
        // first rows stays small.
        b.capacity = std::max(m_nextBlockSize, capacity);
        m_nextBlockSize = std::min(BlockSize, m_nextBlockSize * 2);
        b.data.reset(new char[b.capacity]);
        m_bytes += b.capacity;
    }
    b.size = 0;
    b.offsets.clear();
    b.firstRow = m_rowCount;
    return b;
}

void RowStore::writeInto(Block& block, size_t used)
{
    m_last = &block;
    m_put = block.data.get() + used;
    m_end = block.data.get() + block.capacity;
}

void RowStore::startFirstBlock()
{
    m_keepBelow = 0;
    m_blocks.push_back(takeBlock(0));
    writeInto(m_blocks.back(), 0);
}

void RowStore::makeRoom(size_t bytes)
{
    m_keepBelow = 0;
    Block& last = m_blocks.back();
    const size_t used = size_t(m_put - last.data.get());
    if (last.capacity - used >= bytes)
        return;
    // The row moves whole into a new block.
    const size_t partial = used - m_rowStart;
    Block b = takeBlock((partial + bytes) * 2);
    std::memcpy(b.data.get(), last.data.get() + m_rowStart, partial);
    b.size = partial;
    last.size = m_rowStart;
    m_blocks.push_back(std::move(b));
    writeInto(m_blocks.back(), partial);
    m_rowStart = 0;
}

void RowStore::put(const void* data, size_t size)
{
    if (size == 0)
        return; // `data` may be null (an empty blob): nothing to copy
    std::memcpy(reserve(size), data, size);
    m_put += size;
}

void RowStore::putByte(uint8_t b)
{
    *reserve(1) = char(b);
    m_put += 1;
}

void RowStore::putLength(uint64_t length)
{
    while (length >= 0x80) {
        putByte(uint8_t(length) | 0x80);
        length >>= 7;
    }
    putByte(uint8_t(length));
}

void RowStore::addText(const QString& text)
{
    // Plain ASCII (most texts) is written as it is, without a UTF-8 copy.
    const qsizetype n = text.size();
    char* p = reserve(size_t(n) + MaxLengthBytes + 1);
    *p++ = char(TagText);
    auto length = uint64_t(n);
    while (length >= 0x80) {
        *p++ = char(uint8_t(length) | 0x80);
        length >>= 7;
    }
    *p++ = char(uint8_t(length));
    const QChar* from = text.constData();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = from[i].unicode();
        if (c >= 0x80) {
            // Nothing was advanced yet: the value is written again.
            QByteArray utf8 = text.toUtf8();
            addText(utf8.constData(), utf8.size());
            return;
        }
        p[i] = char(c);
    }
    advance(p + n);
}

void RowStore::addBytes(const char* data, qsizetype length)
{
    putByte(TagBytes);
    putLength(uint64_t(length));
    put(data, size_t(length));
}

void RowStore::addOtherVariant(const Variant& value, TFieldType type)
{
    if (value.isEmptyOrNull()) {
        addNull();
        return;
    }
    if (value.isText() && IsBinaryType(type)) {
        QByteArray bytes = value.toString().toLatin1();
        addBytes(bytes.constData(), bytes.size());
        return;
    }
    switch (value.type()) {
    case TVarType::SmallInt: case TVarType::Integer: case TVarType::Int64:
        addInt(value.toInt64());
        break;
    case TVarType::Single: case TVarType::Double: case TVarType::Currency:
        addDouble(value.toDouble());
        break;
    case TVarType::Date:
        addDateTime(value.toDateTime());
        break;
    case TVarType::Boolean:
        addBool(value.toBool());
        break;
    default:
        addText(value.toString());
        break;
    }
}

void RowStore::appendEncoded(const RowStore& other, qint64 row)
{
    const Block& block = other.blockOf(row);
    const size_t index = size_t(row - block.firstRow);
    const size_t start = block.offsets[index];
    const size_t end = index + 1 < block.offsets.size() ? block.offsets[index + 1] : block.size;
    beginRow();
    put(block.data.get() + start, end - start);
    endRow();
}

const RowStore::Block& RowStore::blockOf(qint64 row) const
{
    if (m_lastBlock < m_blocks.size()) {
        const Block& b = m_blocks[m_lastBlock];
        if (row >= b.firstRow && row < b.firstRow + qint64(b.offsets.size()))
            return b;
    }
    // The last block that starts at or before the row (a block left empty
    // by a moved row starts where the next one does, which wins).
    size_t lo = 0, hi = m_blocks.size();
    while (lo + 1 < hi) {
        size_t mid = (lo + hi) / 2;
        if (m_blocks[mid].firstRow <= row)
            lo = mid;
        else
            hi = mid;
    }
    m_lastBlock = lo;
    return m_blocks[lo];
}

void RowStore::dropBlocksBefore(qint64 row)
{
    forgetNextValue();
    while (m_blocks.size() > 1) {
        const Block& next = m_blocks[1];
        if (next.offsets.empty() || next.firstRow > row)
            break;
        m_spare.push_back(std::move(m_blocks.front()));
        m_blocks.pop_front();
        m_firstRow = m_blocks.front().firstRow;
    }
    m_lastBlock = 0;
    // Until a block is added (or the rows renumbered), nothing before the
    // second block's first row can go. A second block still without rows
    // is the one being written: it gets rows without a new block.
    if (m_blocks.size() <= 1)
        m_keepBelow = std::numeric_limits<qint64>::max();
    else
        m_keepBelow = m_blocks[1].offsets.empty() ? 0 : m_blocks[1].firstRow;
}

void RowStore::resetAt(qint64 firstRow)
{
    forgetNextValue();
    m_keepBelow = 0;
    while (!m_blocks.empty()) {
        m_spare.push_back(std::move(m_blocks.front()));
        m_blocks.pop_front();
    }
    m_rowCount = m_firstRow = firstRow;
    m_lastBlock = 0;
    m_last = nullptr;
    m_put = m_end = nullptr;
}

void RowStore::truncate(qint64 row)
{
    forgetNextValue();
    m_keepBelow = 0;
    if (row >= m_rowCount)
        return;
    if (row <= m_firstRow) {
        resetAt(row);
        return;
    }
    while (m_blocks.size() > 1 && m_blocks.back().firstRow >= row) {
        m_spare.push_back(std::move(m_blocks.back()));
        m_blocks.pop_back();
    }
    Block& b = m_blocks.back();
    const size_t keep = size_t(row - b.firstRow);
    if (keep < b.offsets.size()) {
        b.size = b.offsets[keep];
        b.offsets.resize(keep);
    }
    m_rowCount = row;
    m_lastBlock = 0;
    writeInto(b, b.size);
}

void RowStore::renumber(qint64 delta)
{
    forgetNextValue();
    m_keepBelow = 0;
    m_firstRow += delta;
    m_rowCount += delta;
    for (Block& b : m_blocks)
        b.firstRow += delta;
}

void RowStore::decodeRow(qint64 row, const std::vector<TFieldType>& types, std::vector<Variant>& out) const
{
    const size_t n = types.size();
    if (out.size() != n)
        out.resize(n);
    const char* p = rowStart(row);
    const TFieldType* type = types.data();
    Variant* value = out.data();
    for (size_t i = 0; i < n; ++i)
        decodeInto(p, type[i], value[i]);
}

void RowStore::loadFrom(size_t rowOffset, TFieldType type, Variant& out) const
{
    const char* p = m_last->data.get() + m_rowStart + rowOffset;
    decodeInto(p, type, out);
}

Variant RowStore::value(qint64 row, int column, TFieldType type) const { return readValue(row, column, type); }

bool RowStore::wholeNumberAt(qint64 row, int column, qint64& out) const
{
    const char* p = skipRow(rowStart(row), column);
    switch (Tag(*p++)) {
    case TagInt32:
        out = readRaw<int32_t>(p);
        return true;
    case TagInt64:
        out = readRaw<int64_t>(p);
        return true;
    default:
        return false;
    }
}

void RowStore::clear()
{
    forgetNextValue();
    m_keepBelow = 0;
    {
        std::lock_guard lock(pool().mutex);
        auto giveBack = [](Block& b) {
            if (b.capacity == BlockSize && b.data && !b.data.get_deleter().mapped
                && pool().blocks.size() < BlockPool::MaxBlocks)
                pool().blocks.emplace_back(b.data.release());
        };
        for (Block& b : m_blocks)
            giveBack(b);
        for (Block& b : m_spare)
            giveBack(b);
    }
    m_blocks.clear();
    m_spare.clear();
    m_bytes = 0;
    m_nextBlockSize = FirstBlockSize;
    m_rowCount = m_firstRow = 0;
    m_rowStart = 0;
    m_lastBlock = 0;
    m_last = nullptr;
    m_put = m_end = nullptr;
}

Variant VariantForType(const Variant& value, TFieldType type)
{
    if (value.isEmptyOrNull())
        return Variant::Null();
    if (IsStringType(type) || IsTextBlobType(type))
        return value.isText() ? value : Variant(value.toString());
    if (IsBinaryType(type))
        return value.isText() ? value : Variant(value.toString());
    if (IsIntegerType(type))
        return numberFor(value.toInt64(), type);
    if (IsFloatType(type))
        return Variant(value.toDouble());
    if (IsDateTimeType(type))
        return Variant::fromDateTime(value.toDateTime());
    if (type == ftBoolean)
        return Variant(value.toBool());
    return value;
}
