// Changes to a Paradox table: records placed in the chain of data blocks
// (in key order for a keyed table), the header's counts and the primary
// index written at commit, blobs appended to the blob file. Every byte
// changed reaches the journal first.

#include "platform/dbengine/legacy/ParadoxTable.h"

#include "platform/dbengine/legacy/ValueText.h"

#include <QFileInfo>
#include <cmath>
#include <cstring>

namespace legacy {

using namespace paradox;

namespace {
// Index of each file in the list handed to the journal in begin() (table, blob file, primary
// index, in that order); each protect() call names its file by this number.
enum JournalFile : size_t { TableFile = 0, BlobFile = 1, IndexFile = 2 };
// Block numbers in the primary index are stored as 16-bit signed numbers.
constexpr int MaxIndexedBlock = 32767;
// The most data blocks a table without key may have, as block numbers are written in 16-bit fields
// of block heads and the header.
constexpr int MaxBlock = 65535;
// A shared blob block: 16-byte units, the first ones taken by its head and
// entries.
constexpr int SharedBlockUnits = int(BlobChunk / 16);
constexpr int SharedBlockEntries = 64;
// Units taken by the head (12 bytes) and 64 entries of 5 bytes: (12 + 320 + 15) / 16 = 21, so a
// shared block's data starts at unit 21.
constexpr int SharedBlockFirstUnit = (12 + SharedBlockEntries * 5 + 15) / 16;

// Tells an AutoInc field left empty (all four bytes zero) from one that was given a number.
bool allZeroBytes(const unsigned char* p, int n)
{
    for (int i = 0; i < n; ++i)
        if (p[i])
            return false;
    return true;
}

// The date-time of a value: ISO text or a date-time number (days since
// 1899-12-30, the time as the fraction).
bool dateTimeOf(const FieldValue& value, QDate& date, int64_t& ms)
{
    if (value.kind == FieldValue::Text)
        return parseIsoText(value.bytes, date, ms);
    double d;
    if (!numberOfValue(value, d))
        return false;
    // floor keeps the time of day from 0 up to one day even for negative numbers: -0.25 gives days
    // -1 and the fraction 0.75, that is 18:00 on 1899-12-29.
    const double days = std::floor(d);
    // Numbers more than 5e6 days (about 13,700 years) from the epoch are turned down before they
    // reach QDate; the caller still checks the year.
    if (std::fabs(days) > 5e6)
        return false;
    date = QDate(1899, 12, 30).addDays(int64_t(days));
    // A fraction just below 1 can round to a whole day; the clamp keeps it at the day's last
    // millisecond so the date does not change.
    ms = std::min<int64_t>(std::llround((d - days) * double(MsPerDay)), MsPerDay - 1);
    return true;
}
} // namespace

// Walks every record in chain order and needs each key strictly above the one before, so equal
// neighbouring keys fail too; the reason is kept in m_readOnlyReason as well as thrown. Only runs
// when some key field is Alpha.
void ParadoxTable::checkKeyOrder()
{
    // Rows are placed by comparing key bytes. Numbers and dates sort so in
    // every file, but texts sort by the table's collation: a table whose
    // text keys are in another order than their bytes cannot take rows here.
    bool text = false;
    for (int i = 0; i < m_keyFields; ++i)
        text = text || m_fields[size_t(i)].type == Alpha;
    if (!text)
        return;
    std::string previous;
    for (int block : m_chain) {
        const Block b = loadBlock(block);
        for (int i = 0; i < b.count; ++i) {
            std::string key = keyOf(b.records.data() + size_t(i) * size_t(m_recordLength));
            if (!previous.empty() && !(previous < key)) {
                m_readOnlyReason = QStringLiteral("its text keys are sorted in an order this program does not keep");
                throw FileError(QStringLiteral("%1 cannot be changed: %2").arg(ShownName(m_path), m_readOnlyReason));
            }
            previous = std::move(key);
        }
    }
}

// Starts a transaction: the table is read again first, so changes made since the last one are
// seen, writability is checked again, and the key order is checked once per table object. Files
// that are not open reach the journal as null in their place.
void ParadoxTable::begin()
{
    if (!writable())
        throw FileError(QStringLiteral("%1 cannot be changed: %2").arg(ShownName(m_path), m_readOnlyReason));
    if (!inTransaction()) {
        refresh();
        if (!writable()) // known only once a change left by a crash was undone
            throw FileError(QStringLiteral("%1 cannot be changed: %2").arg(ShownName(m_path), m_readOnlyReason));
        if (!m_keyOrderChecked && m_keyFields > 0) {
            checkKeyOrder();
            m_keyOrderChecked = true;
        }
        // The order here must match JournalFile: table, blob file, index.
        m_journal->begin({&m_file, m_blobs.isOpen() ? &m_blobs : nullptr, m_index.isOpen() ? &m_index : nullptr});
    }
}

// Called by every writing method, so a change made without an explicit begin() still goes through
// the journal.
void ParadoxTable::ensureTransaction()
{
    if (!inTransaction())
        begin();
}

void ParadoxTable::commit()
{
    if (!inTransaction())
        return;
    // Header counts and the index are only rebuilt when rows changed; they are written before the
    // journal commits, so a crash undoes them together with the rows.
    if (m_dirty) {
        writeHeaderCounts();
        writePrimaryIndex();
    }
    m_dirty = false;
    m_journal->commit();
    // The file's time after the commit, kept as the one this object last saw.
    m_modified = modifiedTime();
}

void ParadoxTable::rollback()
{
    // Cleared even outside a transaction, so a later commit writes no header or index for undone
    // rows.
    m_dirty = false;
    m_sharedBlob = -1; // it may be gone
    if (!inTransaction())
        return;
    m_journal->rollback();
    // The counts may equal the ones in memory while the rows moved: read all again.
    m_liveRecords = -1;
    refresh();
}

std::string ParadoxTable::blankRecord() const
{
    // One byte more than the stored record: callers pass records in this form, encode() writes at
    // 1 + offset and append() and rewrite() drop byte 0 before storing.
    std::string r(size_t(m_recordLength) + 1, '\0');
    r[0] = ' ';
    return r;
}

// Writes one field of a record in blankRecord() form. Each rejected value throws before the
// field's bytes change; a Null value leaves the field all zero.
void ParadoxTable::encode(std::string& record, size_t index, const FieldValue& value)
{
    const Field& f = m_fields[index];
    auto* p = reinterpret_cast<unsigned char*>(record.data()) + 1 + f.offset;
    if (value.kind == FieldValue::Null) {
        std::memset(p, 0, size_t(f.length));
        return;
    }
    auto textOf = [&]() { return textOfValue(value); };
    auto toPage = [&](const std::string& utf8) { return textInCodePage(*m_codePage, utf8, f.name, m_path); };
    // Takes only whole numbers within plus or minus the limit, so a Short cannot take -32768 and a
    // Long cannot take -2147483648.
    auto integerIn = [&](int64_t limit, const QString& what) {
        double d;
        if (!numberOfValue(value, d) || d != std::floor(d) || d < -double(limit) || d > double(limit))
            throw FileError(fieldError(f, what));
        return int64_t(d);
    };
    // The field is zeroed before the copy, so a shorter value ends in zero bytes.
    auto putBytes = [&](const std::string& bytes, const QString& tooLong) {
        if (int(bytes.size()) > f.length)
            throw FileError(fieldError(f, tooLong));
        std::memset(p, 0, size_t(f.length));
        std::memcpy(p, bytes.data(), bytes.size());
    };
    switch (f.type) {
    case Alpha:
        // The text is put in the table's code page first, so the length limit counts bytes in that
        // page.
        putBytes(toPage(textOf()), QStringLiteral("the value is longer than %1 characters").arg(f.length));
        return;
    case Bytes:
        // Blob and text values go in as their bytes; numbers and other kinds are written as their
        // text.
        putBytes(value.kind == FieldValue::Blob || value.kind == FieldValue::Text ? value.bytes : textOf(),
                 QStringLiteral("the value is longer than %1 bytes").arg(f.length));
        return;
    case Short:
        putFlipped(p, integerIn(32767, QStringLiteral("the value is not an integer from -32767 to 32767")), 2);
        return;
    case Long:
    case AutoInc:
        putFlipped(p, integerIn(2147483647, QStringLiteral("the value is not an integer of 32 bits")), 4);
        return;
    case Number:
    case Money: {
        double d;
        if (!numberOfValue(value, d))
            throw FileError(fieldError(f, QStringLiteral("the value is not a number")));
        putFlippedDouble(p, d);
        return;
    }
    case Bcd: {
        double d;
        if (!numberOfValue(value, d) || !putBcd(p, d, f.decimals))
            throw FileError(fieldError(f, QStringLiteral("the value is not a number of at most %1 digits").arg(BcdDigits)));
        return;
    }
    case Logical: {
        int v = -1;
        if (value.kind == FieldValue::Integer || value.kind == FieldValue::Double)
            v = (value.kind == FieldValue::Integer ? value.integer != 0 : value.real != 0) ? 1 : 0;
        else if (value.kind == FieldValue::Text) {
            const QString t = QString::fromStdString(value.bytes).trimmed().toUpper();
            if (t == QLatin1String("T") || t == QLatin1String("TRUE") || t == QLatin1String("Y") || t == QLatin1String("YES") || t == QLatin1String("1"))
                v = 1;
            else if (t == QLatin1String("F") || t == QLatin1String("FALSE") || t == QLatin1String("N") || t == QLatin1String("NO") || t == QLatin1String("0"))
                v = 0;
        }
        if (v < 0)
            throw FileError(fieldError(f, QStringLiteral("the value is not true or false")));
        p[0] = v ? 0x81 : 0x80;
        return;
    }
    case Date:
    case Timestamp: {
        QDate date;
        int64_t ms = 0;
        if (!dateTimeOf(value, date, ms) || date.year() < 1 || date.year() > 9999)
            throw FileError(fieldError(f, QStringLiteral("'%1' is not a date from the year 1 to 9999").arg(QString::fromStdString(textOf()))));
        // Days counted from JulianDayBeforeYearOne; a Timestamp stores the milliseconds since then
        // as a double: days * MsPerDay + ms.
        const int64_t days = date.toJulianDay() - JulianDayBeforeYearOne;
        if (f.type == Date)
            putFlipped(p, days, 4);
        else
            putFlippedDouble(p, double(days) * double(MsPerDay) + double(ms));
        return;
    }
    case Time: {
        int64_t ms = 0;
        QDate date;
        // Text is read as a time of day; a number keeps only its fraction, so 1.5 gives half of
        // MsPerDay, and its date is dropped.
        const bool ok = value.kind == FieldValue::Text ? parseTimeText(value.bytes, ms) : dateTimeOf(value, date, ms);
        if (!ok)
            throw FileError(fieldError(f, QStringLiteral("'%1' is not a time of day").arg(QString::fromStdString(textOf()))));
        putFlipped(p, ms, 4);
        return;
    }
    default:
        break;
    }
    // Blob fields hold a leader of the data's first bytes followed by a pointer of
    // BlobPointerLength bytes. An empty value leaves the whole field zero, the same as null.
    if (isBlobType(f.type) && f.length >= BlobPointerLength) {
        const bool text = f.type == Memo || f.type == FmtMemo;
        const std::string data = text ? toPage(textOf()) : (value.kind == FieldValue::Blob || value.kind == FieldValue::Text ? value.bytes : textOf());
        std::memset(p, 0, size_t(f.length));
        if (!data.empty())
            writeBlob(data, p, f.length - BlobPointerLength);
        return;
    }
    throw FileError(fieldError(f, QStringLiteral("fields of this type (%1) cannot be written here").arg(declaredType(index))));
}

// Fills a blob field: the leader takes up to leaderLength bytes and the pointer (offset at 0,
// length at 4, modification number at 8) takes the rest. The length is always set; the blob file
// is written only for data longer than the leader, otherwise the offset stays as encode() zeroed
// it.
void ParadoxTable::writeBlob(const std::string& data, unsigned char* field, int leaderLength)
{
    const size_t leader = std::min(data.size(), size_t(leaderLength));
    std::memcpy(field, data.data(), leader);
    unsigned char* pointer = field + leaderLength;
    putLe32(pointer + 4, uint32_t(data.size()));
    if (data.size() <= size_t(leaderLength))
        return; // the record holds it whole
    if (!m_blobs.isOpen())
        throw FileError(QStringLiteral("The blob file (.MB) of %1 is missing").arg(ShownName(m_path)));
    // Before any blob file write, so that file's bytes reach the journal too.
    ensureTransaction();
    // Small data shares a block when its 16-byte units fit in the units left after the head and
    // entries.
    if ((data.size() + 15) / 16 <= size_t(SharedBlockUnits - SharedBlockFirstUnit)) {
        writeSharedBlob(data, pointer);
        return;
    }
    // A block of its own: a type byte, its size in chunks, the length and
    // a modification number, then the data.
    const int64_t chunks = (9 + int64_t(data.size()) + BlobChunk - 1) / BlobChunk;
    // New blocks go at the end of the file, rounded up to a whole chunk.
    const int64_t at = (m_blobs.size() + BlobChunk - 1) / BlobChunk * BlobChunk;
    // The chunk count must fit the 16-bit field at h + 1, and the block must end below 0xFFFFFF00.
    if (chunks > 0xFFFF || at + chunks * BlobChunk > int64_t(0xFFFFFF00u))
        throw FileError(QStringLiteral("The blob file of %1 cannot hold a value of %2 bytes more").arg(ShownName(m_path)).arg(data.size()));
    std::string block(size_t(chunks * BlobChunk), '\0');
    auto* h = reinterpret_cast<unsigned char*>(block.data());
    h[0] = 2;
    putLe16(h + 1, uint32_t(chunks));
    putLe32(h + 3, uint32_t(data.size()));
    putLe16(h + 7, 1);
    std::memcpy(h + 9, data.data(), data.size());
    m_journal->protect(BlobFile, at, int64_t(block.size()));
    m_blobs.writeAt(at, block.data(), int64_t(block.size()));
    // The offset's low byte set to 0xFF marks a block of its own; a shared blob's pointer carries
    // its entry number there instead.
    putLe32(pointer, uint32_t(at) | 0xFFu);
    putLe16(pointer + 8, 1);
}

// Puts small data in the current shared block, or starts a new one at the file's end when there is
// none, its 64 entries are used or its units are too few. Data fills units upward from unit 21
// while entries are used downward from 63.
void ParadoxTable::writeSharedBlob(const std::string& data, unsigned char* pointer)
{
    // A block shared by small blobs: a type byte and its size in chunks,
    // then 64 entries (a blob's place and length in 16-byte units, its
    // modification number and the bytes of its last unit), then the data.
    const int units = int((data.size() + 15) / 16);
    if (m_sharedBlob < 0 || m_sharedEntry < 0 || m_sharedUnit + units > SharedBlockUnits) {
        const int64_t at = (m_blobs.size() + BlobChunk - 1) / BlobChunk * BlobChunk;
        if (at + BlobChunk > int64_t(0xFFFFFF00u))
            throw FileError(QStringLiteral("The blob file of %1 cannot hold more values").arg(ShownName(m_path)));
        std::string block(size_t(BlobChunk), '\0');
        block[0] = 3;
        putLe16(reinterpret_cast<unsigned char*>(block.data()) + 1, 1);
        m_journal->protect(BlobFile, at, BlobChunk);
        m_blobs.writeAt(at, block.data(), BlobChunk);
        m_sharedBlob = at;
        m_sharedUnit = SharedBlockFirstUnit;
        m_sharedEntry = SharedBlockEntries - 1;
    }
    // The whole block is protected before each write into it; the journal decides what it keeps of
    // repeated ranges.
    m_journal->protect(BlobFile, m_sharedBlob, BlobChunk);
    m_blobs.writeAt(m_sharedBlob + int64_t(m_sharedUnit) * 16, data.data(), int64_t(data.size()));
    unsigned char entry[5];
    entry[0] = static_cast<unsigned char>(m_sharedUnit);
    entry[1] = static_cast<unsigned char>(units);
    putLe16(entry + 2, 1);
    // The bytes used in the last unit: 40 bytes take 3 units and the last holds 40 - 32 = 8.
    entry[4] = static_cast<unsigned char>(data.size() - size_t(units - 1) * 16);
    m_blobs.writeAt(m_sharedBlob + 12 + int64_t(m_sharedEntry) * 5, entry, 5);
    // The block's offset with the entry number ORed in its low bits.
    putLe32(pointer, uint32_t(m_sharedBlob) | uint32_t(m_sharedEntry));
    putLe16(pointer + 8, 1);
    m_sharedUnit += units;
    --m_sharedEntry;
}

// Reads a block's next and previous links from disk; the record count comes from m_rowsOf, not the
// block head, and only that many records are read.
ParadoxTable::Block ParadoxTable::loadBlock(int number) const
{
    Block b;
    b.number = number;
    unsigned char head[6];
    m_file.readExactly(blockOffset(number), head, 6, QStringLiteral("a data block"));
    b.next = int(le16(head));
    b.prev = int(le16(head + 2));
    b.count = int(m_rowsOf[size_t(number)].size());
    b.records.resize(size_t(b.count) * size_t(m_recordLength));
    m_file.readExactly(blockOffset(number) + 6, b.records.data(), int64_t(b.records.size()), QStringLiteral("a data block"));
    return b;
}

// The head's third field holds the offset of the last record: 3 records of 20 bytes give 40, an
// empty block gives -20 (0xFFEC). With `from` > 0 only the head and the records from there on are
// written.
void ParadoxTable::storeBlock(const Block& b, int from)
{
    unsigned char h[6];
    putLe16(h, uint32_t(b.next));
    putLe16(h + 2, uint32_t(b.prev));
    putLe16(h + 4, uint32_t(uint16_t(int16_t((b.count - 1) * m_recordLength))));
    const int64_t at = blockOffset(b.number);
    // The whole block is protected even when only part of it is written.
    m_journal->protect(TableFile, at, m_blockSize);
    if (from == 0) { // the whole block, its unused end zeroed
        std::string bytes(size_t(m_blockSize), '\0');
        std::memcpy(bytes.data(), h, 6);
        std::memcpy(bytes.data() + 6, b.records.data(), b.records.size());
        m_file.writeAt(at, bytes.data(), m_blockSize);
        return;
    }
    // The header and the records from `from` on, and a record's room after
    // them zeroed (the place of a record that moved down).
    const size_t length = size_t(m_recordLength);
    std::string tail = b.records.substr(size_t(from) * length);
    // The zeroed room is capped at the room left in the block, so writes never pass its end.
    tail.append(std::min(length, size_t(m_blockSize - 6) - b.records.size()), '\0');
    m_file.writeAt(at, h, 6);
    m_file.writeAt(at + 6 + int64_t(from) * m_recordLength, tail.data(), int64_t(tail.size()));
}

// Rewrites only the first four bytes (next and previous), leaving the record count as it is.
void ParadoxTable::linkBlock(int block, int next, int prev)
{
    unsigned char links[4];
    putLe16(links, uint32_t(next));
    putLe16(links + 2, uint32_t(prev));
    m_journal->protect(TableFile, blockOffset(block), m_blockSize);
    m_file.writeAt(blockOffset(block), links, 4);
}

// Reuses the most recently freed block first, or else adds one to the file. Numbers start at 1,
// since 0 stands for no block in links. A keyed table stops at 32767 because its index stores
// block numbers as signed 16-bit values.
int ParadoxTable::allocateBlock()
{
    int number;
    if (!m_freeBlocks.empty()) {
        number = m_freeBlocks.back();
        m_freeBlocks.pop_back();
    } else {
        if (m_fileBlocks >= (m_keyFields ? MaxIndexedBlock : MaxBlock))
            throw FileError(QStringLiteral("%1 cannot hold more records: it has the most data blocks a table can have").arg(ShownName(m_path)));
        number = ++m_fileBlocks;
    }
    // m_rowsOf is indexed by block number; growing it can move the row vectors, so references
    // taken before this call must be taken again.
    if (m_rowsOf.size() <= size_t(number))
        m_rowsOf.resize(size_t(number) + 1);
    m_rowsOf[size_t(number)].clear();
    return number;
}

// Writes the block back as all zero and keeps its number for allocateBlock(); the caller must have
// taken it out of the chain first.
void ParadoxTable::freeBlock(Block& b)
{
    b.count = 0;
    b.records.clear();
    b.next = b.prev = 0;
    storeBlock(b);
    m_rowsOf[size_t(b.number)].clear();
    m_freeBlocks.push_back(b.number);
}

// m_slots maps row id - 1 to block and position; it must be redone for every row at or after a
// position that moved.
void ParadoxTable::placeRows(const Block& b, int from)
{
    const auto& rows = m_rowsOf[size_t(b.number)];
    for (size_t i = size_t(from); i < rows.size(); ++i)
        m_slots[size_t(rows[i] - 1)] = Slot{b.number, int(i)};
}

// A binary search reading just the first key of each block from disk: with first keys A, D and G
// and the key E, it ends at index 1 (D).
size_t ParadoxTable::chainIndexFor(const std::string& key) const
{
    // The last block whose first key is not above `key` (the first block when none).
    size_t lo = 0, hi = m_chain.size();
    std::string first(size_t(m_keyLength), '\0');
    while (hi - lo > 1) {
        const size_t mid = (lo + hi) / 2;
        m_file.readExactly(blockOffset(m_chain[mid]) + 6, first.data(), m_keyLength, QStringLiteral("a data block"));
        if (first <= key)
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

namespace {
// The position of `key` in the sorted records of a block: the first whose
// key is not below it; `found` when that one has the key.
int positionInBlock(const std::string& records, int count, int recordLength, const std::string& key, bool& found)
{
    // A lower bound comparing key.size() bytes at the start of each record, where the key fields
    // lie.
    int lo = 0, hi = count;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (std::memcmp(records.data() + size_t(mid) * size_t(recordLength), key.data(), key.size()) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    found = lo < count && std::memcmp(records.data() + size_t(lo) * size_t(recordLength), key.data(), key.size()) == 0;
    return lo;
}
} // namespace

// Places a record with its row id: an empty table gets a one-block chain, records in key order
// take the fast path, and others go to their place by key, splitting a full block. A duplicate key
// throws before any byte is written.
void ParadoxTable::insertRecord(const std::string& fileRecord, int64_t rowid)
{
    const size_t length = size_t(m_recordLength);
    if (m_chain.empty()) {
        Block b;
        b.number = allocateBlock();
        b.count = 1;
        b.records = fileRecord;
        storeBlock(b);
        m_chain = {b.number};
        m_firstBlock = m_lastBlock = b.number;
        m_rowsOf[size_t(b.number)] = {rowid};
        placeRows(b, 0);
        return;
    }
    if (appendToLastBlock(fileRecord, rowid))
        return;
    size_t chainIndex = m_chain.size() - 1;
    int position;
    Block b;
    if (m_keyFields > 0) {
        const std::string key = keyOf(fileRecord.data());
        chainIndex = chainIndexFor(key);
        b = loadBlock(m_chain[chainIndex]);
        bool found;
        position = positionInBlock(b.records, b.count, m_recordLength, key, found);
        if (found)
            throw FileError(QStringLiteral("%1 already holds a record with this key (%2)").arg(ShownName(m_path), primaryKey().join(QStringLiteral(", "))));
    } else {
        b = loadBlock(m_chain[chainIndex]);
        position = b.count;
    }
    auto& rows = m_rowsOf[size_t(b.number)];
    // With room, the record goes in at its position and only the records from there on are written
    // again.
    if (b.count < capacity()) {
        b.records.insert(size_t(position) * length, fileRecord);
        ++b.count;
        rows.insert(rows.begin() + position, rowid);
        storeBlock(b, position);
        placeRows(b, position);
        return;
    }
    // A full block: a new block after it takes its upper half, or the new
    // record alone when that comes after all of the block's (rows added in
    // key order fill their blocks).
    if (m_keyFields > 0 && int64_t(m_chain.size()) + 1 > indexEntriesPerBlock(m_keyLength, m_indexBlockKb))
        throw FileError(QStringLiteral("%1 cannot hold more records: its primary index of one level is full").arg(ShownName(m_path)));
    Block n;
    n.number = allocateBlock();
    auto& blockRows = m_rowsOf[size_t(b.number)]; // again: allocating may have moved the vectors
    auto& newRows = m_rowsOf[size_t(n.number)];
    // A record going after all of a full block's records leaves that block whole and starts the
    // new block alone; otherwise the new block takes the upper half. With 10 records: position 10
    // keeps 10, position 3 keeps 5 and goes into the old block at 3, position 7 goes into the new
    // block at 2.
    const int keep = position == b.count ? b.count : b.count / 2;
    n.records = b.records.substr(size_t(keep) * length);
    n.count = b.count - keep;
    newRows.assign(blockRows.begin() + keep, blockRows.end());
    b.records.resize(size_t(keep) * length);
    b.count = keep;
    blockRows.resize(size_t(keep));
    // At position == keep the record ends the old block; an empty new block (the whole-block case)
    // takes it instead.
    Block& target = position <= keep && n.count > 0 ? b : n;
    const int at = &target == &b ? position : position - keep;
    auto& targetRows = m_rowsOf[size_t(target.number)];
    target.records.insert(size_t(at) * length, fileRecord);
    ++target.count;
    targetRows.insert(targetRows.begin() + at, rowid);
    n.prev = b.number;
    n.next = b.next;
    b.next = n.number;
    // The block after the new one gets its previous link pointed at it; without one, the new block
    // is the chain's last.
    const int after = chainIndex + 1 < m_chain.size() ? m_chain[chainIndex + 1] : 0;
    n.next = after;
    if (after)
        linkBlock(after, loadBlock(after).next, n.number);
    else
        m_lastBlock = n.number;
    storeBlock(b);
    storeBlock(n);
    m_chain.insert(m_chain.begin() + ptrdiff_t(chainIndex) + 1, n.number);
    // Every row of both blocks has a new position or block, so all are placed again.
    placeRows(b, 0);
    placeRows(n, 0);
}

// Tries the cheap path: the record is written after the last block's last record with the block's
// size field updated, leaving every other record alone. Returns false when the block is full or
// the key is not strictly above the last key, so equal keys reach the duplicate check in
// insertRecord().
bool ParadoxTable::appendToLastBlock(const std::string& fileRecord, int64_t rowid)
{
    // The common case of rows added in key order (or to a table without
    // key): the record goes after the last one, without moving any.
    const int block = m_chain.back();
    auto& rows = m_rowsOf[size_t(block)];
    const int count = int(rows.size());
    if (count >= capacity())
        return false;
    const int64_t lastAt = blockOffset(block) + 6 + int64_t(count - 1) * m_recordLength;
    if (m_keyFields > 0) {
        std::string lastKey(size_t(m_keyLength), '\0');
        m_file.readExactly(lastAt, lastKey.data(), m_keyLength, QStringLiteral("a data block"));
        if (!(lastKey < keyOf(fileRecord.data())))
            return false;
    }
    unsigned char added[2];
    // The new size field is the offset of the new last record, as storeBlock() writes it.
    putLe16(added, uint32_t(count * m_recordLength));
    m_journal->protect(TableFile, blockOffset(block), m_blockSize);
    m_file.writeAt(lastAt + m_recordLength, fileRecord.data(), m_recordLength);
    m_file.writeAt(blockOffset(block) + 4, added, 2);
    rows.push_back(rowid);
    m_slots[size_t(rowid - 1)] = Slot{block, count};
    return true;
}

// Takes a row out of its block; the rows after it move down one place. A block left empty is
// unlinked from its neighbours and freed.
void ParadoxTable::removeRecord(int64_t rowid)
{
    const Slot s = m_slots[size_t(rowid - 1)];
    Block b = loadBlock(s.block);
    b.records.erase(size_t(s.position) * size_t(m_recordLength), size_t(m_recordLength));
    --b.count;
    auto& rows = m_rowsOf[size_t(b.number)];
    rows.erase(rows.begin() + s.position);
    m_slots[size_t(rowid - 1)] = Slot{};
    if (b.count > 0) {
        storeBlock(b, s.position);
        placeRows(b, s.position);
        return;
    }
    // An empty block leaves the chain and waits to be used again.
    const auto it = std::find(m_chain.begin(), m_chain.end(), b.number);
    const int prev = it == m_chain.begin() ? 0 : *(it - 1);
    const int next = it + 1 == m_chain.end() ? 0 : *(it + 1);
    m_chain.erase(it);
    if (prev)
        linkBlock(prev, next, loadBlock(prev).prev);
    else
        m_firstBlock = next;
    if (next)
        linkBlock(next, loadBlock(next).next, prev);
    else
        m_lastBlock = prev;
    freeBlock(b);
}

// Fills each empty 4-byte AutoInc field with the next counter value; a field that already has a
// number raises the counter to it, so later numbers come after it. The record here has no leading
// byte, so f.offset is used as it is.
void ParadoxTable::assignAutoIncrement(std::string& fileRecord)
{
    for (const Field& f : m_fields) {
        if (f.type != AutoInc || f.length != 4)
            continue;
        auto* p = reinterpret_cast<unsigned char*>(fileRecord.data()) + f.offset;
        if (allZeroBytes(p, 4)) {
            if (m_autoIncrement >= 2147483647)
                throw FileError(fieldError(f, QStringLiteral("no number is left to give")));
            putFlipped(p, ++m_autoIncrement, 4);
        } else {
            m_autoIncrement = std::max(m_autoIncrement, getFlipped(p, 4));
        }
    }
}

// Row ids are the length of m_slots plus one and are not reused: deleted rows only clear their
// slot.
int64_t ParadoxTable::append(const std::string& record)
{
    if (int(record.size()) != m_recordLength + 1)
        throw FileError(QStringLiteral("A record of %1 has the wrong length").arg(ShownName(m_path)));
    ensureTransaction();
    std::string fileRecord = record.substr(1);
    const int64_t savedAutoIncrement = m_autoIncrement;
    assignAutoIncrement(fileRecord);
    const int64_t rowid = int64_t(m_slots.size()) + 1;
    m_slots.push_back(Slot{});
    try {
        insertRecord(fileRecord, rowid);
    } catch (...) {
        // A failed insert takes back its slot, if still the last and unplaced, and the counter
        // value it used.
        if (m_slots.size() == size_t(rowid) && m_slots.back().block == 0)
            m_slots.pop_back();
        m_autoIncrement = savedAutoIncrement;
        throw;
    }
    ++m_liveRecords;
    m_dirty = true;
    return rowid;
}

// Replaces a live record in place when its key is unchanged; otherwise the duplicate check runs
// before the old record is removed, so a taken key leaves the row as it was. The row keeps its id
// either way.
void ParadoxTable::rewrite(int64_t number, const std::string& record)
{
    if (number < 1 || number > int64_t(m_slots.size()) || m_slots[size_t(number - 1)].block == 0 || int(record.size()) != m_recordLength + 1)
        throw FileError(QStringLiteral("%1 has no record %2").arg(ShownName(m_path)).arg(number));
    ensureTransaction();
    std::string fileRecord = record.substr(1);
    assignAutoIncrement(fileRecord);
    const Slot s = m_slots[size_t(number - 1)];
    const int64_t at = blockOffset(s.block) + 6 + int64_t(s.position) * m_recordLength;
    std::string oldKey(size_t(m_keyLength), '\0');
    m_file.readExactly(at, oldKey.data(), m_keyLength, QStringLiteral("a data block"));
    if (oldKey == keyOf(fileRecord.data())) { // in place
        m_journal->protect(TableFile, blockOffset(s.block), m_blockSize);
        m_file.writeAt(at, fileRecord.data(), m_recordLength);
    } else {
        // A new key: the record moves to its place, unless the key is taken.
        const std::string key = keyOf(fileRecord.data());
        const Block target = loadBlock(m_chain[chainIndexFor(key)]);
        bool found;
        positionInBlock(target.records, target.count, m_recordLength, key, found);
        if (found)
            throw FileError(QStringLiteral("%1 already holds a record with this key (%2)").arg(ShownName(m_path), primaryKey().join(QStringLiteral(", "))));
        removeRecord(number);
        insertRecord(fileRecord, number);
    }
    m_dirty = true;
}

void ParadoxTable::markDeleted(int64_t number)
{
    if (number < 1 || number > int64_t(m_slots.size()) || m_slots[size_t(number - 1)].block == 0)
        throw FileError(QStringLiteral("%1 has no record %2").arg(ShownName(m_path)).arg(number));
    ensureTransaction();
    removeRecord(number);
    --m_liveRecords;
    m_dirty = true;
}

// Reads the header's first 0x12 bytes, sets the record count and block numbers, and writes them
// back with the autoincrement counter and the change count, whose single byte wraps past 255.
void ParadoxTable::writeHeaderCounts()
{
    unsigned char h[0x12];
    m_file.readExactly(0, h, sizeof h, QStringLiteral("the header"));
    putLe32(h + header::RecordCount, uint32_t(m_liveRecords));
    putLe16(h + header::NextBlock, uint32_t(m_fileBlocks));
    // NextBlock and FileBlocks both get the number of blocks in the file; first and last are 0 for
    // an empty chain.
    putLe16(h + header::FileBlocks, uint32_t(m_fileBlocks));
    putLe16(h + header::FirstBlock, uint32_t(m_chain.empty() ? 0 : m_firstBlock));
    putLe16(h + header::LastBlock, uint32_t(m_chain.empty() ? 0 : m_lastBlock));
    unsigned char counter[4];
    putLe32(counter, uint32_t(m_autoIncrement));
    const unsigned char changes = ++m_changeCount;
    m_journal->protect(TableFile, 0, m_headerLength);
    m_file.writeAt(0, h, sizeof h);
    m_file.writeAt(header::AutoIncrement, counter, 4);
    m_file.writeAt(header::ChangeCount, &changes, 1);
}

// Rebuilds the whole primary index from one entry per block in chain order: its first key read
// from disk, its number and its record count. The file is cut to the new length so an old, longer
// index leaves nothing behind.
void ParadoxTable::writePrimaryIndex()
{
    if (m_keyFields == 0)
        return;
    std::vector<FieldLayout> keyFields;
    for (int i = 0; i < m_keyFields; ++i)
        keyFields.push_back(FieldLayout{QByteArray(), m_fields[size_t(i)].type, m_fields[size_t(i)].length, m_fields[size_t(i)].decimals});
    std::vector<IndexEntry> entries;
    for (int block : m_chain) {
        IndexEntry e;
        e.key.resize(size_t(m_keyLength));
        m_file.readExactly(blockOffset(block) + 6, e.key.data(), m_keyLength, QStringLiteral("a data block"));
        e.block = block;
        e.records = int(m_rowsOf[size_t(block)].size());
        entries.push_back(std::move(e));
    }
    const std::string bytes = primaryIndexFile(keyFields, entries, m_indexBlockKb, QFileInfo(m_index.path()).fileName().toLatin1());
    m_journal->protect(IndexFile, 0, m_index.size());
    m_index.writeAt(0, bytes.data(), int64_t(bytes.size()));
    m_index.truncate(int64_t(bytes.size()));
}

// Pending changes are committed first; a second transaction then commits zero counts and an empty
// index before the files are cut short.
void ParadoxTable::empty()
{
    if (!writable())
        throw FileError(QStringLiteral("%1 cannot be changed: %2").arg(ShownName(m_path), m_readOnlyReason));
    commit();
    begin();
    m_slots.clear();
    m_chain.clear();
    m_freeBlocks.clear();
    // Index 0 stays as a placeholder, since block numbers start at 1.
    m_rowsOf.assign(1, {});
    m_fileBlocks = m_firstBlock = m_lastBlock = 0;
    m_liveRecords = 0;
    m_dirty = true;
    commit();
    m_sharedBlob = -1;
    // Nothing points past the header any more: the space goes back.
    m_file.truncate(m_headerLength);
    m_file.sync();
    if (m_blobs.isOpen()) {
        // The blob file keeps only its first chunk.
        m_blobs.truncate(BlobChunk);
        m_blobs.sync();
    }
    m_modified = modifiedTime();
}

} // namespace legacy
