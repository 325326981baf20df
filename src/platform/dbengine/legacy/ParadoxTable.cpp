/*
 * Reads a Paradox table: open checks for a journal left by a crash, opens the .DB and, when they
 * exist beside it, its .MB and .PX, then readHeader parses the header and field list and
 * readBlocks walks the chain of data blocks to number the rows. readHeader must run before
 * readBlocks, because the block size, record length and block count it sets are what the walk
 * uses. m_slots maps each row number to a block and position, m_rowsOf maps back from block to
 * rows, and m_chain and m_freeBlocks split the file's blocks into used and unused. readRecords
 * copies raw records with a flag byte in front, and decode turns one field of such a record into a
 * value, following blob pointers into the .MB. refresh rebuilds the row map when another program
 * has changed the file, and it applies a pending journal first.
 */
#include "platform/dbengine/legacy/ParadoxTable.h"

#include "platform/dbengine/legacy/ValueText.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace legacy {

using namespace paradox;

namespace {

// Views record bytes as unsigned so that le16, le32 and the getFlipped readers see values from 0
// to 255.
auto ucp(const char* p) { return reinterpret_cast<const unsigned char*>(p); }

// Used by decode: a field of a fixed-size type whose bytes are all zero is null.
bool allZero(const char* p, int n)
{
    for (int i = 0; i < n; ++i)
        if (p[i])
            return false;
    return true;
}

// Appends only the last two decimal digits, so 7 gives "07" and 125 gives "25"; callers pass
// hours, minutes or seconds already below 100.
void appendTwo(std::string& s, int64_t v)
{
    s.push_back(char('0' + v / 10 % 10));
    s.push_back(char('0' + v % 10));
}

// `days` counts from day 1 = 1 January of the year 1, so days 1 gives Julian day 1721426, which is
// 0001-01-01. A date outside the years 1 to 9999 returns false and appends nothing, and the caller
// makes the value null. The 12-byte buffer fits "YYYY-MM-DD" and its terminator.
bool appendDate(std::string& s, int64_t days)
{
    const QDate d = QDate::fromJulianDay(JulianDayBeforeYearOne + days);
    if (!d.isValid() || d.year() < 1 || d.year() > 9999)
        return false;
    char buf[12];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year(), d.month(), d.day());
    s += buf;
    return true;
}

// Writes HH:MM:SS and drops the milliseconds: 45296789 ms is 45296 s, which gives 12:34:56.
// Callers keep `ms` below one day, so the hour stays between 0 and 23.
void appendTime(std::string& s, int64_t ms)
{
    const int64_t secs = ms / 1000;
    appendTwo(s, secs / 3600);
    s.push_back(':');
    appendTwo(s, secs / 60 % 60);
    s.push_back(':');
    appendTwo(s, secs % 60);
}

// The file beside `path` with its base name and extension `ext`, in any
// letter case; "" when there is none.
QString sibling(const QString& path, const QString& ext)
{
    const QFileInfo info(path);
    const QString wanted = info.completeBaseName() + QLatin1Char('.') + ext;
    // The directory is listed and compared case-insensitively so that "orders.mb" is found for
    // "ORDERS.DB" on a case-sensitive file system; the first match in listing order wins.
    for (const QString& e : info.absoluteDir().entryList(QDir::Files | QDir::Hidden))
        if (e.compare(wanted, Qt::CaseInsensitive) == 0)
            return info.absoluteDir().filePath(e);
    return QString();
}

// Secondary indexes (.Xnn, .Ynn, .XGn, .YGn) of the table at `path`.
QStringList secondaryIndexFiles(const QString& path)
{
    // Matches suffixes such as X01, Y1F or XG3: X or Y, then two hex digits or G and one hex
    // digit. The list holds bare file names, which checkWritable puts into its message.
    static const QRegularExpression ext(QStringLiteral("^[XY]([0-9A-F]{2}|G[0-9A-F])$"), QRegularExpression::CaseInsensitiveOption);
    const QFileInfo info(path);
    QStringList out;
    for (const QString& e : info.absoluteDir().entryList(QDir::Files | QDir::Hidden)) {
        const QFileInfo f(e);
        if (f.completeBaseName().compare(info.completeBaseName(), Qt::CaseInsensitive) == 0 && ext.match(f.suffix()).hasMatch())
            out << e;
    }
    return out;
}

// The journal is named after the whole table path, so ORDERS.DB gets ORDERS.DB.qvjournal in the
// same folder.
QString journalPathOf(const QString& path) { return path + QStringLiteral(".qvjournal"); }

} // namespace

ParadoxTable::~ParadoxTable() = default;

QString ParadoxTable::fieldError(const Field& f, const QString& what) const { return fieldMessage(f.name, m_path, what); }

std::unique_ptr<ParadoxTable> ParadoxTable::open(const QString& path, bool writable)
{
    std::unique_ptr<ParadoxTable> t(new ParadoxTable);
    t->m_path = path;
    const QString journal = journalPathOf(path);
    // A journal on disk means a change was cut off. Undoing it rewrites the files, so a read-only
    // open is refused outright instead of showing the half-made change.
    const bool hot = Journal::exists(journal);
    if (hot && !writable)
        throw FileError(QStringLiteral("%1 holds a change that was cut off; it opens only where the folder can be written, "
                                       "so that the change can be undone")
                            .arg(ShownName(path)));
    if (!writable)
        t->m_readOnlyReason = QStringLiteral("it is open read-only");
    if (writable) {
        // When the .DB cannot be opened for writing, the table falls back to read-only with a
        // reason. With a pending journal the error is raised instead, because the change could not
        // be undone.
        try {
            t->m_file = PosixFile::open(path, true);
        } catch (const FileError&) {
            if (hot)
                throw;
            t->m_readOnlyReason = QStringLiteral("the file cannot be written");
            writable = false;
        }
    }
    if (!writable)
        t->m_file = PosixFile::open(path, false);
    const QString blobs = sibling(path, QStringLiteral("MB"));
    const QString index = sibling(path, QStringLiteral("PX"));
    // Each companion file is writable only when the table is and the file itself is. A missing
    // file stays closed, and checkWritable then gives a reason for read-only where it matters.
    if (!blobs.isEmpty())
        t->m_blobs = PosixFile::open(blobs, writable && QFileInfo(blobs).isWritable());
    if (!index.isEmpty())
        t->m_index = PosixFile::open(index, writable && QFileInfo(index).isWritable());
    // Taken before the header is read, so that refresh can later tell whether the file changed
    // since.
    t->m_modified = t->modifiedTime();
    t->readHeader();
    // With a pending journal the blocks are not read yet, so m_slots stays empty and recordCount
    // is 0 until undoLeftChange runs from refresh.
    if (hot) {
        // A change cut off by a crash is undone when the table is first used
        // (read or written), not by opening it to list its fields; the
        // blocks are read after that.
        t->m_leftJournal = journal;
        return t;
    }
    t->readBlocksAndCheck(writable);
    return t;
}

// `index` follows the order of files that undoLeftChange passes to Journal::recover: 0 is the .DB,
// then the .MB and the .PX.
QString ParadoxTable::journalHeadProblem(size_t index, const std::string& head, int64_t recordedSize) const
{
    if (index != 0)
        return QString(); // the blob and index files' heads tell nothing their sizes must match
    // The header copy must reach at least the end of the two-byte FileBlocks field (0x0E bytes).
    if (head.size() < size_t(header::FileBlocks + 2))
        return QStringLiteral("it holds only %1 bytes of its header").arg(head.size());
    const auto* h = reinterpret_cast<const unsigned char*>(head.data());
    // A change never alters the lengths of the header, the records or the blocks.
    const int recordLength = int(le16(h + header::RecordLength));
    const int headerLength = int(le16(h + header::HeaderLength));
    const int blockKb = h[header::BlockKb];
    if (recordLength != m_recordLength || headerLength != m_headerLength || blockKb != m_blockKb)
        return QStringLiteral("the header it holds is not this table's (records of %1 bytes, blocks of %2 KB, "
                              "where the table has %3 and %4)")
            .arg(recordLength)
            .arg(blockKb)
            .arg(m_recordLength)
            .arg(m_blockKb);
    // The blocks the recorded header counts must fit in the size the journal restores. For
    // example, a 2048-byte header with 3 blocks of 2 KB needs 2048 + 3 × 2048 = 8192 bytes, so a
    // recorded size of 6000 is refused.
    const int64_t blocks = le16(h + header::FileBlocks);
    const int64_t needed = int64_t(headerLength) + blocks * int64_t(blockKb) * 1024;
    if (needed > recordedSize)
        return QStringLiteral("the header it holds counts %1 data blocks, which take %2 bytes").arg(blocks).arg(needed);
    return QString();
}

void ParadoxTable::readBlocksAndCheck(bool writable)
{
    // Blocks are read before checkWritable, because its checks use m_chain and m_rowsOf.
    readBlocks();
    if (writable)
        checkWritable();
    // `writable` is what the caller asked for, and this->writable() is whether any check has since
    // recorded a reason to refuse. A journal is only created when no reason was found.
    if (this->writable())
        m_journal = std::make_unique<Journal>(journalPathOf(m_path));
}

void ParadoxTable::undoLeftChange()
{
    if (m_leftJournal.isEmpty())
        return;
    // A missing companion file is passed as null, so that only files that are open are restored.
    Journal::recover(m_leftJournal, {&m_file, m_blobs.isOpen() ? &m_blobs : nullptr, m_index.isOpen() ? &m_index : nullptr},
                     [this](size_t index, const std::string& head, int64_t size) {
                         return journalHeadProblem(index, head, size);
                     });
    m_leftJournal.clear();
    // recover has rewritten the files, so the time, the header and the block map are all read
    // again. True is passed because open keeps a left journal only when it opened the .DB for
    // writing.
    m_modified = modifiedTime();
    readHeader();
    readBlocksAndCheck(true);
}

void ParadoxTable::checkWritable()
{
    // Keeps only the first reason. Later checks still run, but they cannot replace a reason
    // already given.
    auto refuse = [&](const QString& why) {
        if (m_readOnlyReason.isEmpty())
            m_readOnlyReason = why;
    };
    const QStringList secondary = secondaryIndexFiles(m_path);
    if (!secondary.isEmpty())
        refuse(QStringLiteral("it has secondary indexes (%1), which would not be kept in step").arg(secondary.join(QStringLiteral(", "))));
    bool blobFields = false;
    for (const Field& f : m_fields)
        blobFields = blobFields || isBlobType(f.type);
    if (blobFields && !m_blobs.isOpen())
        refuse(QStringLiteral("its blob file (.MB) is missing"));
    // A table without key fields has no primary index to check.
    if (m_keyFields == 0)
        return;
    if (!m_index.isOpen()) {
        refuse(QStringLiteral("its primary index (.PX) is missing"));
        return;
    }
    // The .PX header must be readable, must say it is a primary index, and must have index records
    // that are the key length plus 6 bytes.
    unsigned char h[0x58];
    if (m_index.readAt(0, h, sizeof h) != int64_t(sizeof h) || h[header::FileType] != PrimaryIndex
        || int(le16(h + header::RecordLength)) != m_keyLength + 6) {
        refuse(QStringLiteral("its primary index (.PX) does not match the table"));
        return;
    }
    m_indexBlockKb = h[header::BlockKb];
    if (m_indexBlockKb < 1 || m_indexBlockKb > 32) {
        refuse(QStringLiteral("its primary index (.PX) is damaged"));
        return;
    }
    if (h[header::IndexLevels] > 1)
        refuse(QStringLiteral("its primary index (.PX) has %1 levels, and only indexes of one level are kept here")
                   .arg(h[header::IndexLevels]));
    // Only a one-level index is kept, so every block of the chain needs an entry in one index
    // block.
    if (int64_t(m_chain.size()) > indexEntriesPerBlock(m_keyLength, m_indexBlockKb))
        refuse(QStringLiteral("it has more data blocks than a primary index of one level can hold"));
    // The index holds each block's first key, which an empty block does not have.
    for (int b : m_chain)
        if (m_rowsOf[size_t(b)].empty())
            refuse(QStringLiteral("its chain of data blocks holds empty blocks"));
}

void ParadoxTable::readHeader()
{
    const QString shown = ShownName(m_path);
    const int64_t size = m_file.size();
    // A fixed 0x78 bytes are read first, so that the lengths and counts can be checked before the
    // header length they give is used to read the rest.
    std::vector<unsigned char> h(0x78);
    m_file.readExactly(0, h.data(), 0x78, QStringLiteral("the header"));
    m_recordLength = int(le16(&h[header::RecordLength]));
    m_headerLength = int(le16(&h[header::HeaderLength]));
    const int fileType = h[header::FileType];
    m_blockKb = h[header::BlockKb];
    m_liveRecords = le32(&h[header::RecordCount]);
    m_fileBlocks = int(le16(&h[header::FileBlocks]));
    m_firstBlock = int(le16(&h[header::FirstBlock]));
    m_lastBlock = int(le16(&h[header::LastBlock]));
    const int fieldCount = int(le16(&h[header::FieldCount]));
    m_keyFields = int(le16(&h[header::KeyFields]));
    m_version = h[header::Version];
    m_autoIncrement = int32_t(le32(&h[header::AutoIncrement]));
    m_changeCount = h[header::ChangeCount];
    if (fileType != KeyedTable && fileType != PlainTable)
        throw FileError(QStringLiteral("%1 is not a Paradox table (file type %2)").arg(shown).arg(fileType));
    if (m_version < 3 || m_version > 12)
        throw FileError(QStringLiteral("%1 is not a Paradox table of a known version (%2)").arg(shown).arg(m_version));
    const int blockKb = m_blockKb;
    // Only block sizes of 1, 2, 3, 4, 8, 16 and 32 KB are accepted.
    if (blockKb != 1 && blockKb != 2 && blockKb != 3 && blockKb != 4 && blockKb != 8 && blockKb != 16 && blockKb != 32)
        throw FileError(QStringLiteral("%1 is damaged: its block size is %2 KB").arg(shown).arg(blockKb));
    m_blockSize = int64_t(blockKb) * 1024;
    // The word that marks a password sits at a different offset before version 5. Only the two
    // values accepted here are treated as no password.
    const uint32_t encryption = m_version >= 5 ? le32(&h[0x5C]) : le32(&h[0x25]);
    if (encryption != 0 && encryption != 0xFF00FF00u)
        throw FileError(QStringLiteral("%1 is protected by a password, which is not read here").arg(shown));
    // A record must fit in one block after the block's 6-byte head, and the header must lie within
    // the file.
    if (m_headerLength < 0x58 || m_headerLength > size || m_recordLength < 1 || m_recordLength > m_blockSize - 6)
        throw FileError(QStringLiteral("%1 is damaged: its header gives impossible lengths").arg(shown));
    if (fieldCount < 1 || fieldCount > 255)
        throw FileError(QStringLiteral("%1 is damaged: it names %2 fields").arg(shown).arg(fieldCount));
    if (m_keyFields > fieldCount)
        throw FileError(QStringLiteral("%1 is damaged: its key has more fields than the table").arg(shown));
    std::vector<unsigned char> head(static_cast<size_t>(m_headerLength));
    m_file.readExactly(0, head.data(), m_headerLength, QStringLiteral("the header"));
    // From version 5 on, the header is extended: the field descriptors start at 0x78, and the code
    // page is at 0x6A. A code page of 0 (or an older version) is taken as 1252.
    const bool extended = m_version >= 5;
    size_t at = extended ? 0x78 : 0x58;
    const int page = extended ? int(le16(&head[0x6A])) : 0;
    m_codePage = CodePage::byNumber(page ? page : 1252);
    if (!m_codePage)
        throw FileError(QStringLiteral("%1 is written in code page %2, which cannot be read here").arg(shown).arg(page));
    auto need = [&](size_t end) {
        if (end > head.size())
            throw FileError(QStringLiteral("%1 is damaged: its field list runs past its header").arg(shown));
    };
    // Each field descriptor is two bytes, its type then its length. The field offsets are the
    // running sum of the lengths.
    need(at + 2 * size_t(fieldCount));
    m_fields.clear();
    int offset = 0;
    for (int i = 0; i < fieldCount; ++i) {
        Field f;
        f.type = head[at + 2 * size_t(i)];
        f.length = head[at + 2 * size_t(i) + 1];
        f.offset = offset;
        // For a BCD field the descriptor's length byte is its decimals, capped at 32, while the
        // field always takes 17 bytes in the record.
        if (f.type == Bcd) { // its descriptor gives the decimals
            f.decimals = std::min(f.length, BcdDigits);
            f.length = BcdLength;
        }
        if (f.length < 1)
            throw FileError(QStringLiteral("%1 is damaged: field %2 has no length").arg(shown).arg(i + 1));
        offset += f.length;
        m_fields.push_back(f);
    }
    if (offset != m_recordLength)
        throw FileError(QStringLiteral("%1 is damaged: its fields need %2 bytes a record, its header says %3")
                            .arg(shown)
                            .arg(offset)
                            .arg(m_recordLength));
    // The key fields lead the record, so the key ends where the last key field ends: an alpha
    // field of 10 and a long of 4 give a key of 14 bytes.
    m_keyLength = m_keyFields > 0 ? m_fields[size_t(m_keyFields - 1)].offset + m_fields[size_t(m_keyFields - 1)].length : 0;
    // Skips the descriptors, a 4-byte table name pointer and 4 bytes of name pointer per field,
    // then the table name, which takes 261 bytes from version 12 on and 79 before.
    at += 2 * size_t(fieldCount) + 4 + 4 * size_t(fieldCount); // the table and field name pointers
    at += m_version >= 12 ? 261 : 79;                           // the table name
    // The field names follow one after another, each ended by a zero byte, and each is decoded in
    // the table's code page and trimmed.
    for (Field& f : m_fields) {
        need(at + 1);
        const auto* start = reinterpret_cast<const char*>(&head[at]);
        const void* end = std::memchr(start, 0, head.size() - at);
        if (!end)
            throw FileError(QStringLiteral("%1 is damaged: its field names run past its header").arg(shown));
        const size_t n = size_t(static_cast<const char*>(end) - start);
        f.name = m_codePage->toUnicode(start, n).trimmed();
        at += n + 1;
        if (f.name.isEmpty())
            throw FileError(QStringLiteral("%1 is damaged: a field has no name").arg(shown));
    }
    // Duplicate names are found case-insensitively, which matches how the names are compared
    // elsewhere.
    for (size_t i = 0; i < m_fields.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (m_fields[i].name.compare(m_fields[j].name, Qt::CaseInsensitive) == 0)
                throw FileError(QStringLiteral("%1 is damaged: the field %2 appears twice").arg(shown, m_fields[i].name));
}

void ParadoxTable::readBlocks()
{
    const QString shown = ShownName(m_path);
    const int64_t size = m_file.size();
    m_slots.clear();
    m_chain.clear();
    m_freeBlocks.clear();
    // Indexed by block number from 1; entry 0 is unused, so the vectors hold one more than the
    // count of blocks.
    m_rowsOf.assign(size_t(m_fileBlocks) + 1, {});
    std::vector<char> inChain(size_t(m_fileBlocks) + 1, 0);
    // An empty table with no blocks has no chain to walk; any other table starts at its first
    // block.
    int block = m_liveRecords == 0 && m_fileBlocks == 0 ? 0 : m_firstBlock;
    while (block != 0) {
        // A block out of range, or one already seen (a loop), stops the walk.
        if (block < 0 || block > m_fileBlocks || inChain[size_t(block)])
            throw FileError(QStringLiteral("%1 is damaged: its chain of data blocks is broken").arg(shown));
        inChain[size_t(block)] = 1;
        const int64_t at = blockOffset(block);
        unsigned char head[6];
        m_file.readExactly(at, head, 6, QStringLiteral("a data block"));
        // A block's head holds the next block at offset 0 and, at offset 4, the signed byte offset
        // of its last record. A negative value is an empty block, and a record length of 20 with
        // an offset of 40 gives 3 records.
        const int next = int(le16(head));
        const int added = int16_t(le16(head + 4));
        int64_t count = 0;
        if (added >= 0) {
            if (added % m_recordLength != 0 || 6 + added + m_recordLength > m_blockSize)
                throw FileError(QStringLiteral("%1 is damaged: a data block holds an impossible number of records").arg(shown));
            count = added / m_recordLength + 1;
        }
        if (at + 6 + count * m_recordLength > size)
            throw FileError(QStringLiteral("%1 is damaged: a data block lies beyond the end of the file").arg(shown));
        // Stops before counting more rows than the header has. Since `block` is then not 0, the
        // check after the loop reports it.
        if (int64_t(m_slots.size()) + count > m_liveRecords)
            break; // more than the header counts: reported below
        m_chain.push_back(block);
        auto& rows = m_rowsOf[size_t(block)];
        for (int i = 0; i < count; ++i) {
            m_slots.push_back(Slot{block, i});
            // Rows are numbered from 1 in chain order, and m_rowsOf records each row's number at
            // its position.
            rows.push_back(int64_t(m_slots.size()));
        }
        block = next;
    }
    if (block != 0 || int64_t(m_slots.size()) != m_liveRecords)
        throw FileError(QStringLiteral("%1 is damaged: its header counts %2 records but its blocks hold others")
                            .arg(shown)
                            .arg(m_liveRecords));
    // Blocks that the chain does not reach are the free ones.
    for (int b = 1; b <= m_fileBlocks; ++b)
        if (!inChain[size_t(b)])
            m_freeBlocks.push_back(b);
}

qint64 ParadoxTable::modifiedTime() const { return QFileInfo(m_path).lastModified().toMSecsSinceEpoch(); }

void ParadoxTable::refresh()
{
    // Inside a transaction, the in-memory state is left as it is.
    if (inTransaction())
        return;
    if (!m_leftJournal.isEmpty()) {
        undoLeftChange();
        return;
    }
    // 0x4D bytes reach the end of the auto-increment value at 0x49.
    unsigned char h[0x4D];
    const qint64 modified = modifiedTime();
    m_file.readExactly(0, h, sizeof h, QStringLiteral("the header"));
    // The auto-increment value is always taken from the file; only the other values decide whether
    // to rebuild.
    m_autoIncrement = int32_t(le32(h + header::AutoIncrement));
    // Any difference in the counts, the block links, the change counter or the file time rebuilds
    // the row map, which numbers the rows again in chain order. The field list is not read again.
    if (int64_t(le32(h + header::RecordCount)) != m_liveRecords || int(le16(h + header::FileBlocks)) != m_fileBlocks
        || int(le16(h + header::FirstBlock)) != m_firstBlock || int(le16(h + header::LastBlock)) != m_lastBlock
        || h[header::ChangeCount] != m_changeCount || modified != m_modified) {
        // Changed by another connection or program: rows may have moved.
        m_liveRecords = le32(h + header::RecordCount);
        m_fileBlocks = int(le16(h + header::FileBlocks));
        m_firstBlock = int(le16(h + header::FirstBlock));
        m_lastBlock = int(le16(h + header::LastBlock));
        m_changeCount = h[header::ChangeCount];
        m_modified = modified;
        readBlocks();
    }
}

QStringList ParadoxTable::primaryKey() const
{
    QStringList names;
    for (int i = 0; i < m_keyFields; ++i)
        names << m_fields[size_t(i)].name;
    return names;
}

int64_t ParadoxTable::readRecords(int64_t first, int64_t count, char* buffer) const
{
    const int64_t rows = int64_t(m_slots.size());
    // Rows are numbered from 1. A start out of range, or no count, gives 0, and the end is cut at
    // the last row.
    if (first < 1 || first > rows || count <= 0)
        return 0;
    const int64_t end = std::min(rows + 1, first + count);
    const size_t length = size_t(m_recordLength);
    std::vector<char> run;
    int64_t done = 0;
    for (int64_t row = first; row < end;) {
        // Each output record is recordLength() bytes: a flag byte, then the file's record.
        char* out = buffer + done * int64_t(length + 1);
        const Slot s = m_slots[size_t(row - 1)];
        // A slot with block 0 is a row number no longer in use. It is given the '*' flag and
        // zeros, and no file read.
        if (s.block == 0) {
            out[0] = '*';
            std::memset(out + 1, 0, length);
            ++row, ++done;
            continue;
        }
        // The following rows that lie next to it in its block come in one read.
        int64_t n = 1;
        // Following rows at the next positions in the same block are read at once: rows 5, 6 and 7
        // at positions 2, 3 and 4 of block 9 take a single read of three records.
        while (row + n < end && m_slots[size_t(row + n - 1)].block == s.block && m_slots[size_t(row + n - 1)].position == s.position + n)
            ++n;
        run.resize(size_t(n) * length);
        const int64_t bytes = n * int64_t(length);
        // A short read stops the copy, and the rows filled so far are returned.
        if (m_file.readAt(blockOffset(s.block) + 6 + int64_t(s.position) * m_recordLength, run.data(), bytes) != bytes)
            break;
        for (int64_t i = 0; i < n; ++i, out += length + 1) {
            out[0] = ' ';
            std::memcpy(out + 1, run.data() + size_t(i) * length, length);
        }
        row += n, done += n;
    }
    return done;
}

QString ParadoxTable::declaredType(size_t i) const
{
    const Field& f = m_fields[i];
    switch (f.type) {
    case Alpha: return QStringLiteral("VARCHAR(%1)").arg(f.length);
    case Date: return QStringLiteral("DATE");
    case Short: return QStringLiteral("SMALLINT");
    case Long: return QStringLiteral("INTEGER");
    case Money: return QStringLiteral("MONEY");
    case Number: return QStringLiteral("FLOAT");
    case Logical: return QStringLiteral("BOOLEAN");
    case Memo: return QStringLiteral("MEMO");
    case Binary: return QStringLiteral("BLOB");
    case FmtMemo: return QStringLiteral("FMTMEMO");
    case Ole: return QStringLiteral("OLEOBJECT");
    case Graphic: return QStringLiteral("GRAPHIC");
    case Time: return QStringLiteral("TIME");
    case Timestamp: return QStringLiteral("TIMESTAMP");
    case AutoInc: return QStringLiteral("AUTOINC");
    case Bcd: return QStringLiteral("NUMERIC(32,%1)").arg(f.decimals);
    // Bytes fields, and any type code not listed, are shown with their length.
    default: return QStringLiteral("BYTES(%1)").arg(f.length);
    }
}

void ParadoxTable::decode(const char* record, size_t index, FieldValue& out) const
{
    const Field& f = m_fields[index];
    // Skips the flag byte that readRecords puts in front of each record.
    const char* p = record + 1 + f.offset;
    const auto* u = ucp(p);
    // For fixed-size types, all-zero bytes are the null value, while alpha and blob fields have
    // their own empty forms below.
    if (f.type != Alpha && !isBlobType(f.type) && allZero(p, f.length)) {
        out.setNull();
        return;
    }
    switch (f.type) {
    case Alpha: {
        // Text ends at the first zero byte or the field's end. Empty text is null, and the rest is
        // converted from the table's code page to UTF-8.
        int n = 0;
        while (n < f.length && p[n])
            ++n;
        if (n == 0) {
            out.setNull();
            return;
        }
        out.kind = FieldValue::Text;
        out.bytes.clear();
        m_codePage->appendUtf8(p, size_t(n), out.bytes);
        return;
    }
    case Date:
        // Each type is decoded only at its expected length. Any other length falls through to the
        // raw bytes as a blob at the end.
        if (f.length == 4) {
            out.kind = FieldValue::Text;
            out.bytes.clear();
            if (!appendDate(out.bytes, getFlipped(u, 4)))
                out.setNull();
            return;
        }
        break;
    case Short:
        if (f.length == 2) {
            out.setInteger(getFlipped(u, 2));
            return;
        }
        break;
    case Long:
    case AutoInc:
        if (f.length == 4) {
            out.setInteger(getFlipped(u, 4));
            return;
        }
        break;
    case Money:
    case Number:
        if (f.length == 8) {
            out.setDouble(getFlippedDouble(u));
            return;
        }
        break;
    case Logical:
        if (f.length == 1) {
            // Only 0x81 is true. Any other nonzero byte reads as false, and zero was already made
            // null.
            out.setInteger(u[0] == 0x81 ? 1 : 0);
            return;
        }
        break;
    case Bcd:
        out.setDouble(getBcd(u));
        return;
    case Time:
        if (f.length == 4) {
            const int64_t ms = getFlipped(u, 4);
            // A time is milliseconds since midnight, and a value outside one day is null.
            if (ms < 0 || ms >= MsPerDay) {
                out.setNull();
                return;
            }
            out.kind = FieldValue::Text;
            out.bytes.clear();
            appendTime(out.bytes, ms);
            return;
        }
        break;
    case Timestamp:
        if (f.length == 8) {
            // The timestamp counts milliseconds so that 86400000 is the start of 0001-01-01. For
            // example, 86400000 + 3600000 gives day 1 and 01:00:00.
            const double ms = getFlippedDouble(u);
            const double days = std::floor(ms / double(MsPerDay));
            out.kind = FieldValue::Text;
            out.bytes.clear();
            // The 5e6-day bound keeps the conversion of `days` to an integer within range before
            // the date is built.
            if (!std::isfinite(ms) || std::fabs(days) > 5e6 || !appendDate(out.bytes, int64_t(days))) {
                out.setNull();
                return;
            }
            out.bytes.push_back(' ');
            // The modulo keeps the rounded remainder below one day.
            appendTime(out.bytes, int64_t(std::llround(ms - days * double(MsPerDay))) % MsPerDay);
            return;
        }
        break;
    default:
        // A blob field holds its leader, then a 10-byte pointer. Memo and formatted memo fields
        // become text, and the other blob types stay bytes.
        if (isBlobType(f.type) && f.length >= BlobPointerLength) {
            readBlob(p, f.length - BlobPointerLength, out, f.type == Memo || f.type == FmtMemo);
            return;
        }
        break;
    }
    out.kind = FieldValue::Blob;
    out.bytes.assign(p, size_t(f.length));
}

void ParadoxTable::readBlob(const char* pointer, int leaderLength, FieldValue& out, bool text) const
{
    // The pointer follows the leader: a 4-byte place in the .MB, then a 4-byte length.
    const auto* p = ucp(pointer + leaderLength);
    const uint32_t where = le32(p);
    const int64_t length = le32(p + 4);
    if (length == 0) {
        out.setNull();
        return;
    }
    std::string raw;
    // A blob no longer than the leader is read from the record's leader.
    if (length <= leaderLength) {
        raw.assign(pointer, size_t(length)); // small blobs live in the record
    } else {
        // This name is worked out before the check below, and the later messages use it.
        const QString shown = m_blobs.isOpen() ? ShownName(m_blobs.path()) : ShownName(m_path);
        if (!m_blobs.isOpen())
            throw FileError(QStringLiteral("The blob file (.MB) of %1 is missing").arg(ShownName(m_path)));
        const int64_t size = m_blobs.size();
        // The low byte of the place picks an entry of a shared block, or 0xFF for a block of its
        // own; the rest is the block's offset in the .MB.
        const int64_t block = int64_t(where & 0xFFFFFF00u);
        const unsigned index = where & 0xFFu;
        unsigned char head[12];
        if (block + 12 > size)
            throw FileError(QStringLiteral("The blob file %1 is damaged: a record points past its end").arg(shown));
        m_blobs.readExactly(block, head, 12, QStringLiteral("a blob block"));
        int64_t dataAt;
        // A block of its own must have type 2 and the same length at offset 3, and its data starts
        // 9 bytes in.
        if (index == 0xFF) { // a block of its own
            if (head[0] != 2 || int64_t(le32(head + 3)) != length)
                throw FileError(QStringLiteral("The blob file %1 is damaged: a blob block does not match its record").arg(shown));
            dataAt = block + 9;
        } else { // one of the blobs of a shared block
            if (head[0] != 3)
                throw FileError(QStringLiteral("The blob file %1 is damaged: a blob block does not match its record").arg(shown));
            // Entries of 5 bytes follow the shared block's 12-byte head. Byte 0 gives the data
            // offset in 16-byte units. The length is computed as 16 for each unit after the first,
            // plus the bytes of byte 4, so 3 units with 5 gives 37 bytes.
            unsigned char entry[5];
            m_blobs.readExactly(block + 12 + int64_t(index) * 5, entry, 5, QStringLiteral("a blob entry"));
            const int64_t stored = (int64_t(entry[1]) - 1) * 16 + entry[4];
            if (entry[0] == 0 || stored != length)
                throw FileError(QStringLiteral("The blob file %1 is damaged: a blob entry does not match its record").arg(shown));
            dataAt = block + int64_t(entry[0]) * 16;
        }
        // Every offset in the .MB is checked against its size before the data is read.
        if (dataAt + length > size)
            throw FileError(QStringLiteral("The blob file %1 is damaged: a blob runs past its end").arg(shown));
        raw.resize(size_t(length));
        m_blobs.readExactly(dataAt, raw.data(), length, QStringLiteral("a blob"));
    }
    // Memo text is converted from the table's code page, while other blobs are handed back as raw
    // bytes.
    if (text) {
        out.kind = FieldValue::Text;
        out.bytes.clear();
        m_codePage->appendUtf8(raw.data(), raw.size(), out.bytes);
    } else {
        out.kind = FieldValue::Blob;
        out.bytes = std::move(raw);
    }
}

} // namespace legacy
