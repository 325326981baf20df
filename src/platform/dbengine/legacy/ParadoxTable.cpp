#include "platform/dbengine/legacy/ParadoxTable.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <cmath>
#include <cstring>

namespace legacy {

namespace {

uint32_t le16(const unsigned char* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t le32(const unsigned char* p) { return le16(p) | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
auto ucp(const char* p) { return reinterpret_cast<const unsigned char*>(p); }

// Paradox numbers are big-endian with the sign bit flipped, so that their
// bytes sort as the numbers do.
int64_t flippedInteger(const unsigned char* p, int bytes)
{
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | p[i];
    const uint64_t sign = uint64_t(1) << (8 * bytes - 1);
    v ^= sign;
    // Sign-extend from `bytes` bytes.
    if (v & sign)
        v |= ~((sign << 1) - 1);
    return int64_t(v);
}

double flippedDouble(const unsigned char* p)
{
    unsigned char b[8];
    std::memcpy(b, p, 8);
    if (b[0] & 0x80)
        b[0] &= 0x7F;
    else
        for (unsigned char& c : b)
            c = static_cast<unsigned char>(~c);
    uint64_t bits = 0;
    for (unsigned char c : b)
        bits = (bits << 8) | c;
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}

bool allZero(const char* p, int n)
{
    for (int i = 0; i < n; ++i)
        if (p[i])
            return false;
    return true;
}

// Day 1 is 1 January of the year 1.
constexpr int64_t JulianDayBeforeYearOne = 1721425;

void appendTwo(std::string& s, int64_t v)
{
    s.push_back(char('0' + v / 10 % 10));
    s.push_back(char('0' + v % 10));
}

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

void appendTime(std::string& s, int64_t ms)
{
    const int64_t secs = ms / 1000;
    appendTwo(s, secs / 3600);
    s.push_back(':');
    appendTwo(s, secs / 60 % 60);
    s.push_back(':');
    appendTwo(s, secs % 60);
}

bool isBlobType(unsigned char t) { return t >= 0x0C && t <= 0x10; }

} // namespace

void ParadoxTable::refuse() const
{
    throw FileError(QStringLiteral("The Paradox table %1 is read-only here: Paradox tables are read but not changed "
                                   "(their primary index would have to be kept in step)")
                        .arg(ShownName(m_path)));
}

std::unique_ptr<ParadoxTable> ParadoxTable::open(const QString& path)
{
    std::unique_ptr<ParadoxTable> t(new ParadoxTable);
    t->m_path = path;
    t->m_file = PosixFile::open(path, false);
    t->readHeader();
    t->readBlocks();
    bool blobs = false;
    for (const Field& f : t->m_fields)
        blobs = blobs || isBlobType(f.type);
    if (blobs) {
        const QFileInfo info(path);
        for (const QString& e : info.absoluteDir().entryList(QDir::Files))
            if (e.compare(info.completeBaseName() + QStringLiteral(".MB"), Qt::CaseInsensitive) == 0)
                t->m_blobs = PosixFile::open(info.absoluteDir().filePath(e), false);
    }
    return t;
}

void ParadoxTable::readHeader()
{
    const QString shown = ShownName(m_path);
    const int64_t size = m_file.size();
    std::vector<unsigned char> h(0x78);
    m_file.readExactly(0, h.data(), 0x78, QStringLiteral("the header"));
    m_recordLength = int(le16(&h[0]));
    m_headerLength = int(le16(&h[2]));
    const int fileType = h[4];
    const int blockKb = h[5];
    m_recordCount = le32(&h[6]);
    m_usedBlocks = int(le16(&h[0x0C]));
    m_firstBlock = int(le16(&h[0x0E]));
    const int fieldCount = int(le16(&h[0x21]));
    m_keyFields = int(le16(&h[0x23]));
    m_version = h[0x39];
    if (fileType != 0 && fileType != 2)
        throw FileError(QStringLiteral("%1 is not a Paradox table (file type %2)").arg(shown).arg(fileType));
    if (m_version < 3 || m_version > 12)
        throw FileError(QStringLiteral("%1 is not a Paradox table of a known version (%2)").arg(shown).arg(m_version));
    if (blockKb != 1 && blockKb != 2 && blockKb != 3 && blockKb != 4 && blockKb != 8 && blockKb != 16 && blockKb != 32)
        throw FileError(QStringLiteral("%1 is damaged: its block size is %2 KB").arg(shown).arg(blockKb));
    m_blockSize = int64_t(blockKb) * 1024;
    const uint32_t encryption = m_version >= 5 ? le32(&h[0x5C]) : le32(&h[0x25]);
    if (encryption != 0 && encryption != 0xFF00FF00u)
        throw FileError(QStringLiteral("%1 is protected by a password, which is not read here").arg(shown));
    if (m_headerLength < 0x58 || m_headerLength > size || m_recordLength < 1 || m_recordLength > m_blockSize - 6)
        throw FileError(QStringLiteral("%1 is damaged: its header gives impossible lengths").arg(shown));
    if (fieldCount < 1 || fieldCount > 255)
        throw FileError(QStringLiteral("%1 is damaged: it names %2 fields").arg(shown).arg(fieldCount));
    if (m_keyFields > fieldCount)
        throw FileError(QStringLiteral("%1 is damaged: its key has more fields than the table").arg(shown));
    std::vector<unsigned char> head(static_cast<size_t>(m_headerLength));
    m_file.readExactly(0, head.data(), m_headerLength, QStringLiteral("the header"));
    const bool extended = m_version >= 5;
    size_t at = extended ? 0x78 : 0x58;
    int page = 0;
    if (extended)
        page = int(le16(&head[0x6A]));
    m_codePage = CodePage::byNumber(page ? page : 1252);
    if (!m_codePage)
        throw FileError(QStringLiteral("%1 is written in code page %2, which cannot be read here").arg(shown).arg(page));
    auto need = [&](size_t end) {
        if (end > head.size())
            throw FileError(QStringLiteral("%1 is damaged: its field list runs past its header").arg(shown));
    };
    need(at + 2 * size_t(fieldCount));
    int offset = 0;
    for (int i = 0; i < fieldCount; ++i) {
        Field f;
        f.type = head[at + 2 * size_t(i)];
        f.length = head[at + 2 * size_t(i) + 1];
        f.offset = offset;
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
    at += 2 * size_t(fieldCount) + 4 + 4 * size_t(fieldCount); // the table and field name pointers
    at += m_version >= 12 ? 261 : 79;                           // the table name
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
    for (size_t i = 0; i < m_fields.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (m_fields[i].name.compare(m_fields[j].name, Qt::CaseInsensitive) == 0)
                throw FileError(QStringLiteral("%1 is damaged: the field %2 appears twice").arg(shown, m_fields[i].name));
}

void ParadoxTable::readBlocks()
{
    const QString shown = ShownName(m_path);
    const int64_t size = m_file.size();
    m_blocks.clear();
    int64_t total = 0;
    int block = m_recordCount == 0 && m_usedBlocks == 0 ? 0 : m_firstBlock;
    int visited = 0;
    while (block != 0) {
        if (block < 0 || block > m_usedBlocks || ++visited > m_usedBlocks)
            throw FileError(QStringLiteral("%1 is damaged: its chain of data blocks is broken").arg(shown));
        const int64_t at = m_headerLength + int64_t(block - 1) * m_blockSize;
        unsigned char head[6];
        m_file.readExactly(at, head, 6, QStringLiteral("a data block"));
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
        if (count > 0) {
            m_blocks.push_back(Block{at + 6, total + 1, count});
            total += count;
        }
        block = next;
    }
    if (total != m_recordCount)
        throw FileError(QStringLiteral("%1 is damaged: its header counts %2 records but its blocks hold %3")
                            .arg(shown)
                            .arg(m_recordCount)
                            .arg(total));
}

void ParadoxTable::refresh()
{
    unsigned char h[16];
    m_file.readExactly(0, h, 16, QStringLiteral("the header"));
    if (int64_t(le32(h + 6)) != m_recordCount || int(le16(h + 0x0C)) != m_usedBlocks || int(le16(h + 0x0E)) != m_firstBlock) {
        m_recordCount = le32(h + 6);
        m_usedBlocks = int(le16(h + 0x0C));
        m_firstBlock = int(le16(h + 0x0E));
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
    if (first < 1 || first > m_recordCount || count <= 0)
        return 0;
    auto it = std::upper_bound(m_blocks.begin(), m_blocks.end(), first,
                               [](int64_t slot, const Block& b) { return slot < b.firstSlot; });
    if (it == m_blocks.begin())
        return 0;
    --it;
    int64_t done = 0;
    for (int64_t slot = first; it != m_blocks.end() && done < count; ++it, slot = it == m_blocks.end() ? slot : it->firstSlot) {
        const int64_t skip = slot - it->firstSlot;
        const int64_t n = std::min(it->count - skip, count - done);
        const int64_t bytes = n * m_recordLength;
        if (m_file.readAt(it->offset + skip * m_recordLength, buffer + done * m_recordLength, bytes) != bytes)
            break;
        done += n;
    }
    return done;
}

QString ParadoxTable::declaredType(size_t i) const
{
    const Field& f = m_fields[i];
    switch (f.type) {
    case 0x01: return QStringLiteral("VARCHAR(%1)").arg(f.length);
    case 0x02: return QStringLiteral("DATE");
    case 0x03: return QStringLiteral("SMALLINT");
    case 0x04: return QStringLiteral("INTEGER");
    case 0x05: return QStringLiteral("MONEY");
    case 0x06: return QStringLiteral("FLOAT");
    case 0x09: return QStringLiteral("BOOLEAN");
    case 0x0C: return QStringLiteral("MEMO");
    case 0x0D: return QStringLiteral("BLOB");
    case 0x0E: return QStringLiteral("FMTMEMO");
    case 0x0F: return QStringLiteral("OLEOBJECT");
    case 0x10: return QStringLiteral("GRAPHIC");
    case 0x14: return QStringLiteral("TIME");
    case 0x15: return QStringLiteral("TIMESTAMP");
    case 0x16: return QStringLiteral("AUTOINC");
    default: return QStringLiteral("BYTES(%1)").arg(f.length);
    }
}

void ParadoxTable::decode(const char* record, size_t index, FieldValue& out) const
{
    const Field& f = m_fields[index];
    const char* p = record + f.offset;
    const auto* u = ucp(p);
    if (f.type != 0x01 && !isBlobType(f.type) && allZero(p, f.length)) {
        out.setNull();
        return;
    }
    switch (f.type) {
    case 0x01: {
        int n = 0;
        while (n < f.length && p[n])
            ++n;
        while (n > 0 && p[n - 1] == ' ')
            --n;
        if (n == 0) {
            out.setNull();
            return;
        }
        out.kind = FieldValue::Text;
        out.bytes.clear();
        m_codePage->appendUtf8(p, size_t(n), out.bytes);
        return;
    }
    case 0x02:
        if (f.length == 4) {
            out.kind = FieldValue::Text;
            out.bytes.clear();
            if (!appendDate(out.bytes, flippedInteger(u, 4)))
                out.setNull();
            return;
        }
        break;
    case 0x03:
        if (f.length == 2) {
            out.setInteger(flippedInteger(u, 2));
            return;
        }
        break;
    case 0x04:
    case 0x16:
        if (f.length == 4) {
            out.setInteger(flippedInteger(u, 4));
            return;
        }
        break;
    case 0x05:
    case 0x06:
        if (f.length == 8) {
            out.setDouble(flippedDouble(u));
            return;
        }
        break;
    case 0x09:
        if (f.length == 1) {
            out.setInteger(u[0] == 0x81 ? 1 : 0);
            return;
        }
        break;
    case 0x14:
        if (f.length == 4) {
            const int64_t ms = flippedInteger(u, 4);
            if (ms < 0 || ms >= 86400000) {
                out.setNull();
                return;
            }
            out.kind = FieldValue::Text;
            out.bytes.clear();
            appendTime(out.bytes, ms);
            return;
        }
        break;
    case 0x15:
        if (f.length == 8) {
            const double ms = flippedDouble(u);
            const double days = std::floor(ms / 86400000.0);
            out.kind = FieldValue::Text;
            out.bytes.clear();
            if (!std::isfinite(ms) || !appendDate(out.bytes, int64_t(days))) {
                out.setNull();
                return;
            }
            out.bytes.push_back(' ');
            appendTime(out.bytes, int64_t(std::llround(ms - days * 86400000.0)) % 86400000);
            return;
        }
        break;
    default:
        if (isBlobType(f.type) && f.length > 10) {
            readBlob(p, f.length - 10, out, f.type == 0x0C || f.type == 0x0E);
            return;
        }
        break;
    }
    out.kind = FieldValue::Blob;
    out.bytes.assign(p, size_t(f.length));
}

void ParadoxTable::readBlob(const char* pointer, int leaderLength, FieldValue& out, bool text) const
{
    const auto* p = ucp(pointer + leaderLength);
    const uint32_t where = le32(p);
    const int64_t length = le32(p + 4);
    if (length == 0) {
        out.setNull();
        return;
    }
    std::string raw;
    if (length <= leaderLength) {
        raw.assign(pointer, size_t(length)); // small blobs live in the record
    } else {
        const QString shown = m_blobs.isOpen() ? ShownName(m_blobs.path()) : ShownName(m_path);
        if (!m_blobs.isOpen())
            throw FileError(QStringLiteral("The blob file (.MB) of %1 is missing").arg(ShownName(m_path)));
        const int64_t size = m_blobs.size();
        const int64_t block = int64_t(where & 0xFFFFFF00u);
        const unsigned index = where & 0xFFu;
        unsigned char head[12];
        if (block + 12 > size)
            throw FileError(QStringLiteral("The blob file %1 is damaged: a record points past its end").arg(shown));
        m_blobs.readExactly(block, head, 12, QStringLiteral("a blob block"));
        int64_t dataAt;
        if (index == 0xFF) { // a block of its own
            if (head[0] != 2 || int64_t(le32(head + 3)) != length)
                throw FileError(QStringLiteral("The blob file %1 is damaged: a blob block does not match its record").arg(shown));
            dataAt = block + 9;
        } else { // one of the blobs of a shared block
            if (head[0] != 3)
                throw FileError(QStringLiteral("The blob file %1 is damaged: a blob block does not match its record").arg(shown));
            unsigned char entry[5];
            m_blobs.readExactly(block + 12 + int64_t(index) * 5, entry, 5, QStringLiteral("a blob entry"));
            const int64_t stored = (int64_t(entry[1]) - 1) * 16 + entry[4];
            if (entry[0] == 0 || stored != length)
                throw FileError(QStringLiteral("The blob file %1 is damaged: a blob entry does not match its record").arg(shown));
            dataAt = block + int64_t(entry[0]) * 16;
        }
        if (dataAt + length > size)
            throw FileError(QStringLiteral("The blob file %1 is damaged: a blob runs past its end").arg(shown));
        raw.resize(size_t(length));
        m_blobs.readExactly(dataAt, raw.data(), length, QStringLiteral("a blob"));
    }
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
