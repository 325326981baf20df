/*
 * Opens a dBASE or FoxPro table by parsing its header into field descriptions, then opens its memo
 * file, and reads its production index's tag list when the header flags one. Reads go through
 * readRecords and then decode, or asciiText for plain text, turning a record's bytes into
 * FieldValues and reading memos from the memo file by block. Writes go through begin, encode and
 * then append or rewrite, under a Journal that saves each region before it is overwritten; the
 * header count is written once, at commit. A change left by a cut-off run is undone by
 * undoLeftChange before the first read or write. empty and create replace whole files through a
 * temporary file.
 */
#include "platform/dbengine/legacy/DbfTable.h"

#include "platform/dbengine/legacy/CdxFile.h"
#include "platform/dbengine/legacy/MdxFile.h"
#include "platform/dbengine/legacy/ValueText.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <unistd.h>

namespace legacy {

namespace {

// A number as an N or F field holds it: the shortest decimal that reads
// back as the same double, padded with zeros to the field's decimals
// (1234.5678 in a field of 15 decimals is "1234.567800000000000", not the
// binary value's "1234.567800000000034"); rounded to the decimals when it
// needs more of them. Answers the length written.
int numberText(char* out, size_t size, double d, int decimals)
{
    // First tries the shortest form that to_chars gives. If that form has no more decimals than
    // the field and there is room, it is padded with zeros. Otherwise snprintf rounds to exactly
    // the field's decimals: 2.345 in a field of 1 decimal has 3 digits after the point, so it goes
    // to snprintf.
    const std::to_chars_result shortest = std::to_chars(out, out + size - 1, d, std::chars_format::fixed);
    if (shortest.ec == std::errc()) {
        const char* point = std::find(out, shortest.ptr, '.');
        const int have = point == shortest.ptr ? 0 : int(shortest.ptr - point - 1);
        // The +2 leaves room for a point that may be added and for the terminating zero; to_chars
        // was given size - 1 bytes for the same terminator.
        if (have <= decimals && size_t(shortest.ptr - out) + size_t(decimals - have) + 2 < size) {
            char* end = shortest.ptr;
            // A whole number such as 12 in a field of 2 decimals becomes 12.00; with 0 decimals it
            // stays 12.
            if (decimals > 0 && have == 0)
                *end++ = '.';
            for (int i = have; i < decimals; ++i)
                *end++ = '0';
            *end = 0;
            return int(end - out);
        }
    }
    // Reached when to_chars runs out of room or the value needs more decimals than the field has.
    return std::snprintf(out, size, "%.*f", decimals, d);
}


// Byte readers and writers for fixed-width numbers. Table headers, records and DBT headers use
// little-endian order; FPT memo headers and block lengths use big-endian order.
uint32_t le16(const unsigned char* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t le32(const unsigned char* p) { return le16(p) | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint32_t be32(const unsigned char* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint32_t be16(const unsigned char* p) { return uint32_t(p[0]) << 8 | p[1]; }
void putLe16(unsigned char* p, uint32_t v) { p[0] = v & 0xFF, p[1] = (v >> 8) & 0xFF; }
void putLe32(unsigned char* p, uint32_t v) { putLe16(p, v), putLe16(p + 2, v >> 16); }
void putBe32(unsigned char* p, uint32_t v) { p[0] = v >> 24, p[1] = (v >> 16) & 0xFF, p[2] = (v >> 8) & 0xFF, p[3] = v & 0xFF; }
void putBe16(unsigned char* p, uint32_t v) { p[0] = (v >> 8) & 0xFF, p[1] = v & 0xFF; }
auto ucp(const char* p) { return reinterpret_cast<const unsigned char*>(p); }

// B is a memo reference only in dBASE tables. In FoxPro tables it holds an 8-byte double, as
// decode reads it.
bool isMemoType(char type, DbfFlavor flavor)
{
    if (type == 'M' || type == 'G' || type == 'P')
        return true;
    return type == 'B' && (flavor == DbfFlavor::DBase3 || flavor == DbfFlavor::DBase4);
}

bool isFox(DbfFlavor f) { return f == DbfFlavor::FoxPro || f == DbfFlavor::VisualFoxPro; }

// Trims blanks (and the zero bytes some writers pad with) at both ends.
void trimField(const char*& p, int& n)
{
    while (n > 0 && (p[0] == ' ' || p[0] == '\0'))
        ++p, --n;
    while (n > 0 && (p[n - 1] == ' ' || p[n - 1] == '\0'))
        --n;
}

// Writes the two digits of v; callers pass values from 0 to 99.
void appendTwo(std::string& s, int v)
{
    s.push_back(char('0' + v / 10));
    s.push_back(char('0' + v % 10));
}

// Writes YYYY-MM-DD using the year's last four digits.
void appendIsoDate(std::string& s, int y, int m, int d)
{
    const char text[10] = {char('0' + y / 1000 % 10), char('0' + y / 100 % 10), char('0' + y / 10 % 10), char('0' + y % 10), '-',
                           char('0' + m / 10), char('0' + m % 10), '-', char('0' + d / 10), char('0' + d % 10)};
    s.append(text, 10);
}

// Ends a table file after its last record, and ends a dBASE III memo.
constexpr unsigned char EndOfFile = 0x1A;

} // namespace

DbfTable::~DbfTable() = default;

QString DbfTable::fieldError(const DbfField& f, const QString& what) const { return fieldMessage(f.name, m_path, what); }

namespace {
// The first file beside `path` with its base name and one of `extensions`
// (in that order, letter case ignored); "" when there is none.
QString siblingFile(const QString& path, const QStringList& extensions)
{
    // Lists the folder once and compares names with case ignored, so TABLE.dbf finds table.FPT on
    // a file system that tells case apart. The order of the extensions wins over the order of the
    // listing.
    const QFileInfo info(path);
    const QString base = info.completeBaseName();
    const QStringList entries = info.absoluteDir().entryList(QDir::Files | QDir::Hidden);
    for (const QString& ext : extensions)
        for (const QString& e : entries)
            if (e.compare(base + QLatin1Char('.') + ext, Qt::CaseInsensitive) == 0)
                return info.absoluteDir().filePath(e);
    return QString();
}
} // namespace

// A FoxPro table looks for an FPT first and a dBASE table for a DBT first, each falling back to
// the other extension.
QString DbfTable::memoPathOf(const QString& path, DbfFlavor flavor)
{
    return siblingFile(path, isFox(flavor) ? QStringList{QStringLiteral("FPT"), QStringLiteral("DBT")}
                                           : QStringList{QStringLiteral("DBT"), QStringLiteral("FPT")});
}

void DbfTable::openIndex()
{
    // Byte 28 of the header: bit 0 says the table keeps a production
    // index (dBASE IV .MDX, FoxPro structural .CDX).
    if (!(m_tableFlags & 0x01))
        return;
    const bool fox = isFox(m_flavor);
    m_indexPath = siblingFile(m_path, {fox ? QStringLiteral("CDX") : QStringLiteral("MDX")});
    // A flagged index that is not beside the table leaves m_indexPath empty, so writes are not
    // refused on its account.
    if (m_indexPath.isEmpty())
        return;
    // A damaged index does not stop the table from opening. Its error is kept and added to the
    // message that refuseUnkeptIndex gives.
    try {
        m_indexTags = fox ? ReadCdxTags(m_indexPath) : ReadMdxTags(m_indexPath);
    } catch (const FileError& e) {
        m_indexError = e.message();
    }
}

// Makes read-only any table whose production index was found beside it, whether or not its tags
// could be read. begin and empty call this before changing anything.
void DbfTable::refuseUnkeptIndex() const
{
    if (m_indexPath.isEmpty())
        return;
    QString message = QStringLiteral("%1 can only be read here: a change would not be entered in its index file %2, "
                                     "which would then be out of date for other programs")
                          .arg(ShownName(m_path), ShownName(m_indexPath));
    if (!m_indexError.isEmpty())
        message += QStringLiteral(". ") + m_indexError;
    throw FileError(message);
}

// Programs that cut names to ten characters write the same name twice
// ("CUSTOMER_N" for CUSTOMER_NAME and CUSTOMER_NO). Such a file is read:
// a repeated name is given a number ("NAME_2", one no other field has), so
// that SQL can tell the columns apart; reads and writes go by position.
void DbfTable::giveRepeatedNamesTheirOwn()
{
    // True when a field other than except already has the name, with case ignored.
    auto taken = [this](const QString& name, size_t except) {
        for (size_t j = 0; j < m_fields.size(); ++j)
            if (j != except && m_fields[j].name.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    // Starts at 1: the first field with a name keeps it, and later ones are renamed. With fields
    // NAME, NAME and NAME_2, the second NAME tries NAME_2, finds it taken by the third field, and
    // becomes NAME_3.
    for (size_t i = 1; i < m_fields.size(); ++i) {
        bool repeated = false;
        for (size_t j = 0; j < i && !repeated; ++j)
            repeated = m_fields[j].name.compare(m_fields[i].name, Qt::CaseInsensitive) == 0;
        if (!repeated)
            continue;
        const QString base = m_fields[i].name;
        QString unique;
        // unique.isEmpty() forces the first try. Each candidate is also checked against names
        // given earlier in this loop, since m_fields[i] is updated before the next i.
        for (int n = 2; unique.isEmpty() || taken(unique, i); ++n)
            unique = base + QStringLiteral("_%1").arg(n);
        m_fields[i].name = unique;
    }
}

// The journal lives beside the table. A journal left from an earlier run makes a read-only open
// fail, since undoing its change needs writing. The header is read twice: first 32 bytes to learn
// the header's length, then the whole header with its field list.
std::unique_ptr<DbfTable> DbfTable::open(const QString& path, bool writable)
{
    std::unique_ptr<DbfTable> t(new DbfTable);
    t->m_path = path;
    t->m_writable = writable;
    t->m_file = PosixFile::open(path, writable);
    t->m_journal = std::make_unique<Journal>(path + QStringLiteral(".qvjournal"));
    const bool hot = Journal::exists(t->m_journal->path());
    if (hot && !writable)
        throw FileError(QStringLiteral("%1 holds a change that was cut off; it opens only where the folder can be written, "
                                       "so that the change can be undone")
                            .arg(ShownName(path)));
    std::vector<unsigned char> head(32);
    t->m_file.readExactly(0, head.data(), 32, QStringLiteral("the header"));
    const int headerLength = int(le16(&head[8]));
    // 33 is the least: the 32-byte fixed part plus the end mark of an empty field list.
    if (headerLength < 32 + 1)
        throw FileError(QStringLiteral("%1 is not a dBASE or FoxPro table (its header length is %2)").arg(ShownName(path)).arg(headerLength));
    head.resize(size_t(headerLength));
    t->m_file.readExactly(0, head.data(), headerLength, QStringLiteral("the field list"));
    t->parseHeader(head, t->m_file.size());
    if (t->m_hasMemoFields)
        t->openMemo();
    t->openIndex();
    // A change cut off by a crash is undone when the table is first used
    // (read or written), not by opening it to list its fields.
    t->m_journalLeft = hot;
    return t;
}

// Throws FileError for an unknown version byte, a code page that is not here, or any length, count
// or offset that does not fit. On success m_fields holds every field except _NullFlags, each with
// its offset inside the record.
void DbfTable::parseHeader(const std::vector<unsigned char>& head, int64_t fileSize)
{
    const QString shown = ShownName(m_path);
    m_version = head[0];
    switch (m_version) {
    case 0x03: m_flavor = DbfFlavor::DBase3; break;
    case 0x83: m_flavor = DbfFlavor::DBase3; break;
    case 0x8B:
    case 0xCB: m_flavor = DbfFlavor::DBase4; break;
    case 0x02:
    case 0xF5:
    case 0xFB: m_flavor = DbfFlavor::FoxPro; break;
    case 0x30:
    case 0x31:
    case 0x32: m_flavor = DbfFlavor::VisualFoxPro; break;
    case 0x04:
    case 0x8C: throw FileError(QStringLiteral("%1 is a dBASE 7 table, which cannot be read here").arg(shown));
    default: throw FileError(QStringLiteral("%1 is not a dBASE or FoxPro table (version byte %2)").arg(shown).arg(m_version, 2, 16, QLatin1Char('0')));
    }
    m_recordCount = le32(&head[4]);
    m_headerLength = int(head.size());
    m_recordLength = int(le16(&head[10]));
    m_tableFlags = head[28];
    m_language = head[29];
    // A language byte that names no page falls back to page 1252.
    const int page = CodePage::numberOfLanguageByte(m_language);
    m_codePage = CodePage::byNumber(page ? page : 1252);
    if (!m_codePage)
        throw FileError(QStringLiteral("%1 is written in code page %2, which cannot be read here").arg(shown).arg(page));

    // Offset 1, because byte 0 of each record is the deletion mark (markDeleted writes '*' there).
    int offset = 1;
    int nullBits = 0;
    size_t pos = 32;
    // Field descriptors are 32 bytes each, running from byte 32 up to the 0x0D end mark.
    while (pos < head.size() && head[pos] != 0x0D) {
        if (pos + 32 > head.size())
            throw FileError(QStringLiteral("%1 is damaged: its field list runs past its header").arg(shown));
        const unsigned char* d = &head[pos];
        pos += 32;
        int nameLength = 0;
        // A name takes at most 11 bytes and ends at the first zero.
        while (nameLength < 11 && d[nameLength] != 0)
            ++nameLength;
        DbfField f;
        f.name = QString::fromLatin1(reinterpret_cast<const char*>(d), nameLength).trimmed();
        f.type = char(std::toupper(d[11]));
        f.length = d[16];
        f.decimals = d[17];
        const unsigned char flags = d[18];
        // In FoxPro, a C field's decimals byte is the high byte of its length: length 44 with
        // decimals 1 is a 300-byte field.
        if (f.type == 'C' && isFox(m_flavor))
            f.length += 256 * f.decimals, f.decimals = 0; // long character fields
        // Offsets are the running sum of the lengths, not read from the descriptor, so a field's
        // place depends only on the fields before it.
        f.offset = offset;
        if (f.length == 0)
            throw FileError(QStringLiteral("%1 is damaged: field %2 has no length").arg(shown, f.name));
        offset += f.length;
        // _NullFlags takes room in the record but is not listed as a field.
        if (f.type == '0') { // _NullFlags: a bit per nullable field
            m_nullFlagsOffset = f.offset;
            m_nullFlagsLength = f.length;
            continue;
        }
        if (f.name.isEmpty())
            throw FileError(QStringLiteral("%1 is damaged: a field has no name").arg(shown));
        for (QChar c : f.name)
            if (c.unicode() < 0x20 || c.unicode() > 0x7E)
                throw FileError(QStringLiteral("%1 is damaged: a field name holds unreadable characters").arg(shown));
        auto needLength = [&](bool ok) {
            if (!ok)
                throw FileError(QStringLiteral("%1 is damaged: field %2 of type %3 cannot have the length %4")
                                    .arg(shown, f.name, QString(QLatin1Char(f.type)))
                                    .arg(f.length));
        };
        switch (f.type) {
        case 'C': needLength(f.length <= (isFox(m_flavor) ? 65500 : 255)); break;
        case 'N':
        // The decimals must be fewer than the length: N(5,4) passes and N(5,5) fails.
        case 'F': needLength(f.length <= 32 && f.decimals < std::max(f.length, 1)); break;
        case 'D': needLength(f.length == 8); break;
        case 'L': needLength(f.length == 1); break;
        case 'M':
        case 'G':
        case 'P': needLength(f.length == 10 || (m_flavor == DbfFlavor::VisualFoxPro && f.length == 4)); break;
        case 'B': needLength(isFox(m_flavor) ? f.length == 8 : f.length == 10); break;
        case 'I': needLength(f.length == 4); break;
        case 'Y':
        case 'T': needLength(f.length == 8); break;
        // A type not listed here is accepted, and decode and declaredType treat its bytes as raw
        // bytes.
        default: break; // read as bytes
        }
        if (isMemoType(f.type, m_flavor))
            m_hasMemoFields = true;
        // In Visual FoxPro, each V or Q field takes one null bit before its own, and each field
        // flagged 0x02 takes the next bit. With a nullable field A, then a nullable V, A gets bit
        // 0, V's length bit is 1, and V's null bit is 2.
        if (m_flavor == DbfFlavor::VisualFoxPro) {
            if (f.type == 'V' || f.type == 'Q')
                ++nullBits; // the "full length" bit of variable fields
            if (flags & 0x02) {
                f.nullable = true;
                f.nullBit = nullBits++;
            }
        }
        m_fields.push_back(f);
        if (m_fields.size() > 2048)
            throw FileError(QStringLiteral("%1 is damaged: it names too many fields").arg(shown));
    }
    // The loop ends either at the 0x0D mark, with pos inside the header, or at the header's end. A
    // missing mark is accepted only when the descriptors fill the header exactly and the table is
    // not Visual FoxPro.
    if (pos >= head.size() && !(pos == head.size() && m_flavor != DbfFlavor::VisualFoxPro))
        throw FileError(QStringLiteral("%1 is damaged: its field list has no end mark").arg(shown));
    // A table without fields is read (and listed); the folder refuses to
    // open it as SQL, saying so.
    giveRepeatedNamesTheirOwn();
    // offset is now one past the last field's end. The record may be longer than its fields, but
    // never shorter.
    if (offset > m_recordLength)
        throw FileError(QStringLiteral("%1 is damaged: its fields need %2 bytes a record, its header says %3")
                            .arg(shown)
                            .arg(offset)
                            .arg(m_recordLength));
    // Every null bit must fall inside _NullFlags: 9 bits need a _NullFlags of at least 2 bytes.
    if (nullBits > 0 && (m_nullFlagsOffset < 0 || nullBits > 8 * m_nullFlagsLength))
        throw FileError(QStringLiteral("%1 is damaged: it has nullable fields without room for their null marks").arg(shown));
    // Computed in 64 bits so that counts near 2^32 do not overflow. The file may be longer than
    // its records, but not shorter.
    if (int64_t(m_headerLength) + m_recordCount * int64_t(m_recordLength) > fileSize)
        throw FileError(QStringLiteral("%1 is damaged: its header counts %2 records but the file holds only %3")
                            .arg(shown)
                            .arg(m_recordCount)
                            .arg(std::max<int64_t>(0, (fileSize - m_headerLength) / m_recordLength)));
}

// Picks the memo layout from the file found. Any FPT file is read as FoxPro, whatever the table's
// flavor, and a DBT is read as dBASE IV only for a dBASE IV table. The block size comes from the
// FPT header at byte 6, or from the dBASE IV header at byte 20 (0 meaning 512); dBASE III always
// uses 512.
void DbfTable::openMemo()
{
    const QString memoPath = memoPathOf(m_path, m_flavor);
    if (memoPath.isEmpty())
        throw FileError(QStringLiteral("The memo file of %1 (%2) is missing")
                            .arg(ShownName(m_path), QFileInfo(m_path).completeBaseName() + (isFox(m_flavor) ? QStringLiteral(".FPT") : QStringLiteral(".DBT"))));
    m_memo = PosixFile::open(memoPath, m_writable);
    // Zeroed and read for up to 512 bytes, though only 8 are required; the bytes past the end of a
    // short file stay zero.
    unsigned char head[512] = {};
    const int64_t got = m_memo.readAt(0, head, sizeof head);
    if (got < 8)
        throw FileError(QStringLiteral("The memo file %1 is damaged: it has no header").arg(ShownName(memoPath)));
    if (memoPath.endsWith(QLatin1String("FPT"), Qt::CaseInsensitive)) {
        m_memoKind = MemoKind::Fpt;
        m_memoBlockSize = be16(head + 6);
    } else if (m_flavor == DbfFlavor::DBase4) {
        m_memoKind = MemoKind::DBase4;
        m_memoBlockSize = le16(head + 20);
        if (m_memoBlockSize == 0)
            m_memoBlockSize = 512;
    } else {
        m_memoKind = MemoKind::DBase3;
        m_memoBlockSize = 512;
    }
    if (m_memoBlockSize <= 0)
        throw FileError(QStringLiteral("The memo file %1 is damaged: its block size is 0").arg(ShownName(memoPath)));
}

// Does nothing once the change is undone; open defers the undo so that opening a table only to
// list its fields changes no file. The callback lets recover refuse a saved table header that does
// not match this table.
void DbfTable::undoLeftChange()
{
    if (!m_journalLeft)
        return;
    Journal::recover(m_journal->path(), {&m_file, m_memo.isOpen() ? &m_memo : nullptr},
                     [this](size_t index, const std::string& head, int64_t size) {
                         return journalHeadProblem(index, head, size);
                     });
    m_journalLeft = false;
}

// Checks a table header that the journal saved, before it is restored. The version, header length
// and record length must equal those read at open, and the saved count must fit in the size
// recorded with it. An empty answer accepts, and any text names the problem. With 100-byte records
// after a 98-byte header, a saved count of 10 needs 1098 bytes.
QString DbfTable::journalHeadProblem(size_t index, const std::string& head, int64_t recordedSize) const
{
    if (index != 0)
        return QString(); // a memo file's head tells nothing its size must match
    if (head.size() < 12)
        return QStringLiteral("it holds only %1 bytes of its header").arg(head.size());
    const auto* h = reinterpret_cast<const unsigned char*>(head.data());
    // A change never alters the kind of file, the header's length or the records'.
    const int headerLength = int(le16(h + 8));
    const int recordLength = int(le16(h + 10));
    if (h[0] != m_version || headerLength != m_headerLength || recordLength != m_recordLength)
        return QStringLiteral("the header it holds is not this table's (records of %1 bytes after %2 bytes of header, "
                              "where the table has %3 and %4)")
            .arg(recordLength)
            .arg(headerLength)
            .arg(m_recordLength)
            .arg(m_headerLength);
    const int64_t count = le32(h + 4);
    const int64_t needed = int64_t(headerLength) + count * recordLength;
    if (needed > recordedSize)
        return QStringLiteral("the header it holds counts %1 records, which take %2 bytes").arg(count).arg(needed);
    return QString();
}

// Rereads the record count from the header after undoing any left change; the header and record
// lengths are kept from open. Called when a scan or a transaction starts and after a rollback, so
// that records added by others, or a restored header, are seen.
void DbfTable::refresh()
{
    undoLeftChange();
    unsigned char head[32];
    m_file.readExactly(0, head, 32, QStringLiteral("the header"));
    const int64_t count = le32(head + 4);
    if (int64_t(m_headerLength) + count * m_recordLength > m_file.size())
        throw FileError(QStringLiteral("%1 is damaged: its header counts %2 records but the file is shorter").arg(ShownName(m_path)).arg(count));
    m_recordCount = count;
}

// The SQL type shown for field i. An N field without decimals is sized by its digit count: N(6) is
// SMALLINT, N(11) INTEGER and N(12) BIGINT.
QString DbfTable::declaredType(size_t i) const
{
    const DbfField& f = m_fields[i];
    switch (f.type) {
    case 'C': return QStringLiteral("VARCHAR(%1)").arg(f.length);
    case 'N':
        if (f.decimals > 0)
            return QStringLiteral("NUMERIC(%1,%2)").arg(f.length).arg(f.decimals);
        return f.length <= 6 ? QStringLiteral("SMALLINT") : f.length <= 11 ? QStringLiteral("INTEGER") : QStringLiteral("BIGINT");
    case 'F': return QStringLiteral("FLOAT");
    case 'D': return QStringLiteral("DATE");
    case 'T': return QStringLiteral("TIMESTAMP");
    case 'L': return QStringLiteral("BOOLEAN");
    case 'M': return QStringLiteral("MEMO");
    case 'G': return isFox(m_flavor) ? QStringLiteral("OLEOBJECT") : QStringLiteral("DBASEOLE");
    case 'P': return QStringLiteral("BLOB");
    case 'B': return isFox(m_flavor) ? QStringLiteral("FLOAT") : QStringLiteral("BLOB");
    case 'I': return QStringLiteral("INTEGER");
    case 'Y': return QStringLiteral("MONEY");
    default: return QStringLiteral("BYTES(%1)").arg(f.length);
    }
}

// Reads up to count whole records, starting at the 1-based first, into buffer and answers how many
// it read. The count is clipped to the header's count, and a shorter file yields fewer; a first
// out of range, or a count of zero or less, gives 0. With 5 records, first 3 and count 10 read
// records 3 to 5.
int64_t DbfTable::readRecords(int64_t first, int64_t count, char* buffer) const
{
    if (first < 1 || first > m_recordCount || count <= 0)
        return 0;
    count = std::min(count, m_recordCount - first + 1);
    const int64_t bytes = m_file.readAt(m_headerLength + (first - 1) * m_recordLength, buffer, count * m_recordLength);
    return bytes / m_recordLength;
}

// A 4-byte reference (Visual FoxPro) is a little-endian block number. A 10-byte reference is
// decimal digits padded with blanks or zeros, and a blank one reads as block 0, which readMemo
// takes as no memo. Values above 2^40 are refused before they can overflow.
uint64_t DbfTable::memoBlockOf(const char* record, const DbfField& f) const
{
    const char* p = record + f.offset;
    if (f.length == 4)
        return le32(ucp(p));
    int n = f.length;
    trimField(p, n);
    uint64_t block = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9')
            throw FileError(fieldError(f, QStringLiteral("the memo reference is damaged")));
        block = block * 10 + uint64_t(p[i] - '0');
        if (block > (uint64_t(1) << 40))
            throw FileError(fieldError(f, QStringLiteral("the memo reference is damaged")));
    }
    return block;
}

// found stays false for block 0, or when no memo file is open, so decode gives NULL; otherwise the
// block must start inside the file. Block 5 with 64-byte blocks starts at byte 320.
void DbfTable::readMemo(uint64_t block, std::string& out, bool& found) const
{
    found = false;
    if (block == 0 || !m_memo.isOpen())
        return;
    const QString shown = ShownName(m_memo.path());
    const int64_t size = m_memo.size();
    const int64_t at = int64_t(block) * m_memoBlockSize;
    if (at >= size || at < 0)
        throw FileError(QStringLiteral("The memo file %1 is damaged: a record points past its end").arg(shown));
    unsigned char head[8];
    switch (m_memoKind) {
    case MemoKind::Fpt: {
        m_memo.readExactly(at, head, 8, QStringLiteral("a memo"));
        // An FPT block starts with 4 bytes of type, then the data length in big-endian order; the
        // length does not count these 8 bytes.
        const int64_t length = be32(head + 4);
        if (at + 8 + length > size)
            throw FileError(QStringLiteral("The memo file %1 is damaged: a memo runs past its end").arg(shown));
        out.resize(size_t(length));
        m_memo.readExactly(at + 8, out.data(), length, QStringLiteral("a memo"));
        break;
    }
    case MemoKind::DBase4: {
        m_memo.readExactly(at, head, 8, QStringLiteral("a memo"));
        if (head[0] != 0xFF || head[1] != 0xFF || head[2] != 0x08 || head[3] != 0x00)
            throw FileError(QStringLiteral("The memo file %1 is damaged: a memo block has no header").arg(shown));
        // A dBASE IV block starts with the bytes FF FF 08 00, then a length that counts the 8
        // header bytes, so 8 is taken off.
        const int64_t length = int64_t(le32(head + 4)) - 8;
        if (length < 0 || at + 8 + length > size)
            throw FileError(QStringLiteral("The memo file %1 is damaged: a memo runs past its end").arg(shown));
        out.resize(size_t(length));
        m_memo.readExactly(at + 8, out.data(), length, QStringLiteral("a memo"));
        break;
    }
    // Reads 512 bytes at a time until the 0x1A mark or the end of the file, so a memo with no mark
    // runs to the file's end.
    default: { // dBASE III: text up to the end mark
        out.clear();
        char chunk[512];
        for (int64_t p = at; p < size;) {
            const int64_t n = m_memo.readAt(p, chunk, sizeof chunk);
            if (n <= 0)
                break;
            const void* end = std::memchr(chunk, EndOfFile, size_t(n));
            if (end) {
                out.append(chunk, size_t(static_cast<const char*>(end) - chunk));
                break;
            }
            out.append(chunk, size_t(n));
            p += n;
        }
        break;
    }
    }
    found = true;
}

namespace {

// True when the bytes are 7-bit ASCII without zero bytes, eight at a time.
bool plainAscii(const char* p, int n)
{
    // The word test finds a zero byte through (w - ones) & ~w & high, and a byte with its top bit
    // set through w & high. The bytes after the last whole word are checked one by one.
    constexpr uint64_t high = 0x8080808080808080ull, ones = 0x0101010101010101ull;
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        if ((w & high) || ((w - ones) & ~w & high))
            return false;
    }
    for (; i < n; ++i)
        if (static_cast<unsigned char>(p[i]) >= 0x80 || p[i] == '\0')
            return false;
    return true;
}

// A whole number of at most 18 digits with optional sign, as number fields
// hold it once trimmed; false for anything else (fractions, exponents).
bool parseWhole(const char* p, int n, int64_t& out)
{
    int i = 0;
    bool negative = false;
    if (n > 0 && (p[0] == '-' || p[0] == '+'))
        negative = p[0] == '-', i = 1;
    // At most 18 digits stay below 2^63, so v cannot overflow; longer numbers are left to
    // from_chars in decode.
    if (i == n || n - i > 18)
        return false;
    int64_t v = 0;
    for (; i < n; ++i) {
        const unsigned d = unsigned(p[i] - '0');
        if (d > 9)
            return false;
        v = v * 10 + int64_t(d);
    }
    out = negative ? -v : v;
    return true;
}

// A number with at most 15 digits and an optional point, read exactly as
// from_chars reads it: the digits make an integer below 2^53 and one
// division by an exact power of ten rounds once. False for anything else.
bool parseFixed(const char* p, int n, double& out)
{
    static constexpr double powers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    int i = 0;
    bool negative = false;
    if (n > 0 && (p[0] == '-' || p[0] == '+'))
        negative = p[0] == '-', i = 1;
    int64_t v = 0;
    int digits = 0, fraction = -1;
    for (; i < n; ++i) {
        if (p[i] == '.' && fraction < 0) {
            fraction = 0;
            continue;
        }
        const unsigned d = unsigned(p[i] - '0');
        // 15 digits stay below 2^53, so v converts to a double exactly: 123.45 gives v 12345 and
        // fraction 2, then 12345 / 100. A second point is not skipped and fails as a non-digit.
        if (d > 9 || ++digits > 15)
            return false;
        v = v * 10 + int64_t(d);
        if (fraction >= 0)
            ++fraction;
    }
    // A lone sign or point is not a number.
    if (digits == 0)
        return false;
    const double d = fraction > 0 ? double(v) / powers[fraction] : double(v);
    out = negative ? -d : d;
    return true;
}

// The length of a field's bytes without its trailing blanks.
int withoutTrailingBlanks(const char* p, int n)
{
    // Drops whole words of eight blanks while they last, then single blanks.
    constexpr uint64_t blanks = 0x2020202020202020ull;
    while (n >= 8) {
        uint64_t w;
        std::memcpy(&w, p + n - 8, 8);
        if (w != blanks)
            break;
        n -= 8;
    }
    while (n > 0 && p[n - 1] == ' ')
        --n;
    return n;
}

} // namespace

// Gives a pointer into the record itself, so the text lasts only as long as the record buffer
// does. Answers false for non-C fields, nullable ones, blank ones, and any byte of zero or at or
// above 0x80, leaving those to decode. Trailing zero bytes are not trimmed here, so plainAscii
// refuses them and decode handles the field.
bool DbfTable::asciiText(const char* record, size_t field, const char*& text, size_t& length) const
{
    const DbfField& f = m_fields[field];
    if (f.type != 'C' || f.nullBit >= 0)
        return false;
    const char* p = record + f.offset;
    const int n = withoutTrailingBlanks(p, f.length);
    if (n == 0 || !plainAscii(p, n))
        return false; // blank (null, as decode says) or bytes of the code page
    text = p;
    length = size_t(n);
    return true;
}

// Turns field index of record into out: NULL when its null bit is set, otherwise by type. Text
// comes out as UTF-8 from the table's code page, dates as YYYY-MM-DD, timestamps as YYYY-MM-DD
// HH:MM:SS, logicals as 1 or 0, and memos as read from the memo file, which may throw FileError.
void DbfTable::decode(const char* record, size_t index, FieldValue& out) const
{
    const DbfField& f = m_fields[index];
    if (f.nullBit >= 0) {
        // Bits of _NullFlags count from the least significant bit of each byte, so bit 10 is bit 2
        // of the second byte.
        const unsigned char flags = ucp(record)[m_nullFlagsOffset + f.nullBit / 8];
        if (flags & (1u << (f.nullBit % 8))) {
            out.setNull();
            return;
        }
    }
    const char* p = record + f.offset;
    int n = f.length;
    switch (f.type) {
    case 'C': {
        while (n > 0 && (p[n - 1] == ' ' || p[n - 1] == '\0'))
            --n;
        // A C field of only blanks or zero bytes reads as NULL, not as empty text.
        if (n == 0) {
            out.setNull();
            return;
        }
        out.kind = FieldValue::Text;
        out.bytes.clear();
        m_codePage->appendUtf8(p, size_t(n), out.bytes);
        return;
    }
    case 'N':
    case 'F': {
        trimField(p, n);
        // A trimmed value starting with '*' reads as NULL.
        if (n == 0 || p[0] == '*') {
            out.setNull();
            return;
        }
        if (f.decimals == 0) {
            // Whole numbers as integers; a fraction or exponent is read as
            // a double below.
            int64_t v = 0;
            if (parseWhole(p, n, v)) {
                out.setInteger(v);
                return;
            }
            // from_chars takes no '+', so the sign is skipped here. This path catches 19-digit
            // values that still fit in int64_t.
            const char* s = p[0] == '+' ? p + 1 : p;
            auto r = std::from_chars(s, p + n, v);
            if (r.ec == std::errc() && r.ptr == p + n) {
                out.setInteger(v);
                return;
            }
        }
        double d = 0;
        if (parseFixed(p, n, d)) {
            out.setDouble(d);
            return;
        }
        // The last resort, for exponents, more than 15 digits or other forms that from_chars
        // accepts.
        auto r = std::from_chars(p, p + n, d);
        if (r.ec == std::errc() && r.ptr == p + n)
            out.setDouble(d);
        else
            out.setNull(); // not a number: shown as empty, as the writers of such files do
        return;
    }
    case 'D': {
        int v[8];
        bool blank = true;
        // All eight bytes must be digits, so any blank gives NULL. Eight zeros pass the digit
        // check, but the blank flag then makes them NULL too.
        for (int i = 0; i < 8; ++i) {
            if (p[i] != ' ' && p[i] != '0' && p[i] != '\0')
                blank = false;
            v[i] = p[i] - '0';
            if (v[i] < 0 || v[i] > 9) {
                out.setNull();
                return;
            }
        }
        const int y = v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3], m = v[4] * 10 + v[5], d = v[6] * 10 + v[7];
        if (blank || m < 1 || m > 12 || d < 1 || d > 31) {
            out.setNull();
            return;
        }
        out.kind = FieldValue::Text;
        out.bytes.clear();
        appendIsoDate(out.bytes, y, m, d);
        return;
    }
    case 'L':
        switch (p[0]) {
        case 'T': case 't': case 'Y': case 'y': out.setInteger(1); return;
        case 'F': case 'f': case 'N': case 'n': out.setInteger(0); return;
        default: out.setNull(); return;
        }
    // I: a signed 32-bit little-endian integer.
    case 'I': out.setInteger(int32_t(le32(ucp(p)))); return;
    // Y: a signed 64-bit count of ten-thousandths in the machine's byte order, so 123456 is
    // 12.3456.
    case 'Y': {
        int64_t v;
        std::memcpy(&v, p, 8);
        out.setDouble(double(v) / 10000.0);
        return;
    }
    // T: a Julian day number, then milliseconds since midnight, both 32-bit little-endian; both
    // zero is the empty value.
    case 'T': {
        const int64_t day = int32_t(le32(ucp(p)));
        const int64_t ms = int32_t(le32(ucp(p) + 4));
        if (day == 0 && ms == 0) {
            out.setNull();
            return;
        }
        const QDate date = QDate::fromJulianDay(day);
        if (!date.isValid() || ms < 0 || ms >= 86400000) {
            out.setNull();
            return;
        }
        out.kind = FieldValue::Text;
        out.bytes.clear();
        appendIsoDate(out.bytes, date.year(), date.month(), date.day());
        // Whole seconds, as the files' writers round them.
        const int64_t secs = (ms + 500) / 1000;
        out.bytes.push_back(' ');
        appendTwo(out.bytes, int(std::min<int64_t>(secs / 3600, 23)));
        out.bytes.push_back(':');
        appendTwo(out.bytes, int(secs / 60 % 60));
        out.bytes.push_back(':');
        appendTwo(out.bytes, int(secs % 60));
        return;
    }
    default:
        break;
    }
    // Reached for the types the switch leaves. A FoxPro B is a double in the machine's byte order;
    // M, G, P and dBASE B are read from the memo file; anything else is returned as raw bytes.
    if (f.type == 'B' && isFox(m_flavor)) {
        double d;
        std::memcpy(&d, p, 8);
        out.setDouble(d);
        return;
    }
    if (isMemoType(f.type, m_flavor)) {
        bool found = false;
        std::string raw;
        readMemo(memoBlockOf(record, f), raw, found);
        if (!found) {
            out.setNull();
            return;
        }
        // Only M is text in the code page; G, P and dBASE B come out as the memo's bytes.
        if (f.type == 'M') {
            out.kind = FieldValue::Text;
            out.bytes.clear();
            m_codePage->appendUtf8(raw.data(), raw.size(), out.bytes);
        } else {
            out.kind = FieldValue::Blob;
            out.bytes = std::move(raw);
        }
        return;
    }
    out.kind = FieldValue::Blob;
    out.bytes.assign(p, size_t(n));
}

// --- Changes ---

void DbfTable::begin()
{
    // Refuses a read-only table or one with a production index before any journal starts. A left
    // change is undone before the journal begins, and the count is reread afterwards, so the
    // transaction starts from the file as it is.
    if (!m_writable)
        throw FileError(QStringLiteral("%1 is read-only").arg(ShownName(m_path)));
    refuseUnkeptIndex();
    if (!inTransaction()) {
        undoLeftChange();
        m_journal->begin({&m_file, m_memo.isOpen() ? &m_memo : nullptr});
        refresh();
    }
}

void DbfTable::ensureTransaction()
{
    if (!inTransaction())
        begin();
}

// Writes the header's count and date only if a record was appended or rewritten, and does so
// before the journal commits. append and rewrite saved the header's first 32 bytes in the journal.
void DbfTable::commit()
{
    if (!inTransaction())
        return;
    if (m_headerDirty)
        writeHeaderCount();
    m_headerDirty = false;
    m_journal->commit();
}

// The journal restores the saved bytes, and refresh then rereads the record count that append had
// raised in memory.
void DbfTable::rollback()
{
    m_headerDirty = false;
    if (inTransaction()) {
        m_journal->rollback();
        refresh();
    }
}

// The byte an empty field is filled with: zero for binary fields (I, Y, T, a FoxPro B, a 4-byte
// memo reference), '?' for a FoxPro logical, and a blank otherwise.
char DbfTable::blankFill(const DbfField& f) const
{
    if (std::strchr("IYT", f.type) || (f.type == 'B' && isFox(m_flavor)) || (f.length == 4 && isMemoType(f.type, m_flavor)))
        return '\0';
    if (f.type == 'L' && isFox(m_flavor))
        return '?';
    return ' ';
}

// A record with every field empty: byte 0 is a blank, so the record is not deleted, and every
// nullable field's null bit is set. When no field is nullable, _NullFlags is zeroed.
std::string DbfTable::blankRecord() const
{
    std::string r(size_t(m_recordLength), ' ');
    for (const DbfField& f : m_fields) {
        std::memset(r.data() + f.offset, blankFill(f), size_t(f.length));
        if (f.nullBit >= 0)
            r[size_t(m_nullFlagsOffset + f.nullBit / 8)] |= char(1u << (f.nullBit % 8));
    }
    if (m_nullFlagsOffset >= 0 && m_fields.end() == std::find_if(m_fields.begin(), m_fields.end(), [](const DbfField& f) { return f.nullBit >= 0; }))
        std::memset(r.data() + m_nullFlagsOffset, 0, size_t(m_nullFlagsLength));
    return r;
}

// Writes value into field index of record, which must be m_recordLength bytes long, as blankRecord
// gives. A NULL fills the field with its blank byte and sets its null bit, and any other value
// clears that bit first. A value that does not fit the type or length throws FileError naming the
// field. A memo value is written to the memo file at once, under the journal.
void DbfTable::encode(std::string& record, size_t index, const FieldValue& value)
{
    const DbfField& f = m_fields[index];
    char* p = record.data() + f.offset;
    auto setNullBit = [&](bool isNull) {
        if (f.nullBit < 0)
            return;
        char& b = record[size_t(m_nullFlagsOffset + f.nullBit / 8)];
        b = isNull ? char(b | (1u << (f.nullBit % 8))) : char(b & ~(1u << (f.nullBit % 8)));
    };
    if (value.kind == FieldValue::Null) {
        std::memset(p, blankFill(f), size_t(f.length));
        setNullBit(true);
        return;
    }
    setNullBit(false);
    // Accepts an integer, a finite double, or text that is a number once its surrounding blanks
    // are dropped; anything else, blank text included, fails.
    auto numberOf = [&](double& d) {
        if (value.kind == FieldValue::Integer) {
            d = double(value.integer);
            return true;
        }
        if (value.kind == FieldValue::Double) {
            d = value.real;
            return std::isfinite(d);
        }
        if (value.kind == FieldValue::Text) {
            std::string t = value.bytes;
            while (!t.empty() && t.back() == ' ')
                t.pop_back();
            size_t s = t.find_first_not_of(' ');
            if (s == std::string::npos)
                return false;
            auto r = std::from_chars(t.data() + s, t.data() + t.size(), d);
            return r.ec == std::errc() && r.ptr == t.data() + t.size() && std::isfinite(d);
        }
        return false;
    };
    auto textOf = [&]() { return textOfValue(value); };
    auto toPage = [&](const std::string& utf8) { return textInCodePage(*m_codePage, utf8, f.name, m_path); };
    switch (f.type) {
    case 'C': {
        const std::string bytes = toPage(textOf());
        if (int(bytes.size()) > f.length)
            throw FileError(fieldError(f, QStringLiteral("the value is longer than %1 characters").arg(f.length)));
        // Left-aligned and padded with blanks.
        std::memset(p, ' ', size_t(f.length));
        std::memcpy(p, bytes.data(), bytes.size());
        return;
    }
    case 'N':
    case 'F': {
        double d;
        if (!numberOf(d))
            throw FileError(fieldError(f, QStringLiteral("the value is not a number")));
        char buf[400];
        int n;
        // Integers going into whole-number fields are printed exactly. Everything else goes
        // through numberText, so 7 into N(6,2) becomes "  7.00".
        if (value.kind == FieldValue::Integer && f.decimals == 0)
            n = std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(value.integer));
        else
            n = numberText(buf, sizeof buf, d, f.decimals);
        if (n > f.length)
            throw FileError(fieldError(f, QStringLiteral("the value does not fit in %1 characters").arg(f.length)));
        std::memset(p, ' ', size_t(f.length));
        // Right-aligned, with blanks before the number.
        std::memcpy(p + f.length - n, buf, size_t(n));
        return;
    }
    case 'D':
    case 'T': {
        QDate date;
        int64_t ms = 0;
        // Text must be an ISO date or date-time. Numbers are read as day counts from 1899-12-30
        // with the time as the fraction, so 1.25 is one day after that date at 06:00.
        if (value.kind == FieldValue::Text) {
            if (!parseIsoText(value.bytes, date, ms))
                throw FileError(fieldError(f, QStringLiteral("'%1' is not a date").arg(QString::fromStdString(value.bytes))));
        } else {
            double d;
            if (!numberOf(d))
                throw FileError(fieldError(f, QStringLiteral("the value is not a date")));
            // A date-time number: days since 1899-12-30, the time as the fraction.
            const double days = std::floor(d);
            date = QDate(1899, 12, 30).addDays(int64_t(days));
            ms = std::llround((d - days) * 86400000.0);
            // Rounding can reach a whole day; the value is held at the last millisecond instead of
            // moving to the next day.
            if (ms >= 86400000)
                ms = 86399999;
        }
        if (f.type == 'D') {
            if (date.year() < 1 || date.year() > 9999)
                throw FileError(fieldError(f, QStringLiteral("the year is out of range")));
            char buf[16];
            std::snprintf(buf, sizeof buf, "%04d%02d%02d", date.year(), date.month(), date.day());
            std::memcpy(p, buf, 8);
        } else {
            // Stores the Julian day and milliseconds in the layout decode reads.
            putLe32(reinterpret_cast<unsigned char*>(p), uint32_t(int32_t(date.toJulianDay())));
            putLe32(reinterpret_cast<unsigned char*>(p) + 4, uint32_t(ms));
        }
        return;
    }
    case 'L': {
        char c = 0;
        // A number is true when it is nonzero. Text is trimmed and compared with case ignored: T,
        // TRUE, Y, YES or 1, and F, FALSE, N, NO or 0; anything else throws.
        if (value.kind == FieldValue::Integer || value.kind == FieldValue::Double)
            c = (value.kind == FieldValue::Integer ? value.integer != 0 : value.real != 0) ? 'T' : 'F';
        else if (value.kind == FieldValue::Text && !value.bytes.empty()) {
            const QString t = QString::fromStdString(value.bytes).trimmed().toUpper();
            if (t == QLatin1String("T") || t == QLatin1String("TRUE") || t == QLatin1String("Y") || t == QLatin1String("YES") || t == QLatin1String("1"))
                c = 'T';
            else if (t == QLatin1String("F") || t == QLatin1String("FALSE") || t == QLatin1String("N") || t == QLatin1String("NO") || t == QLatin1String("0"))
                c = 'F';
        }
        if (!c)
            throw FileError(fieldError(f, QStringLiteral("the value is not true or false")));
        p[0] = c;
        return;
    }
    case 'I': {
        double d;
        // Only whole numbers in the int32 range pass: 3.0 passes and 3.5 fails.
        if (!numberOf(d) || d != std::floor(d) || d < -2147483648.0 || d > 2147483647.0)
            throw FileError(fieldError(f, QStringLiteral("the value is not an integer of 32 bits")));
        putLe32(reinterpret_cast<unsigned char*>(p), uint32_t(int32_t(d)));
        return;
    }
    case 'Y': {
        double d;
        // The bound keeps d * 10000 within int64_t; 12.34567 stores 123457.
        if (!numberOf(d) || std::fabs(d) > 9.2e14)
            throw FileError(fieldError(f, QStringLiteral("the value is not an amount of money")));
        const int64_t v = std::llround(d * 10000.0);
        std::memcpy(p, &v, 8);
        return;
    }
    default:
        break;
    }
    if (f.type == 'B' && isFox(m_flavor)) {
        double d;
        if (!numberOf(d))
            throw FileError(fieldError(f, QStringLiteral("the value is not a number")));
        std::memcpy(p, &d, 8);
        return;
    }
    if (isMemoType(f.type, m_flavor)) {
        const bool text = f.type == 'M';
        // M text is converted to the code page. Binary memos keep blob or text bytes as given, and
        // other values take their text form.
        std::string data = text ? toPage(textOf()) : (value.kind == FieldValue::Blob || value.kind == FieldValue::Text ? value.bytes : textOf());
        // An empty memo writes no block: the reference is blanked, which reads back as NULL.
        if (data.empty()) {
            std::memset(p, blankFill(f), size_t(f.length));
            return;
        }
        const uint64_t block = writeMemo(data, text);
        if (f.length == 4) {
            putLe32(reinterpret_cast<unsigned char*>(p), uint32_t(block));
        } else {
            char buf[24];
            // Ten digits, right-aligned: block 8 is written as nine blanks followed by 8.
            std::snprintf(buf, sizeof buf, "%10llu", static_cast<unsigned long long>(block));
            std::memcpy(p, buf, 10);
        }
        return;
    }
    throw FileError(fieldError(f, QStringLiteral("fields of type %1 cannot be written here").arg(QLatin1Char(f.type))));
}

// Appends data at the memo file's next free block and answers that block, then moves the next-free
// pointer in bytes 0..3 past it. Both the header region and the new blocks are saved in the
// journal (file 1) before they are written.
uint64_t DbfTable::writeMemo(const std::string& data, bool text)
{
    if (!m_memo.isOpen())
        throw FileError(QStringLiteral("%1 has no memo file").arg(ShownName(m_path)));
    ensureTransaction();
    m_journal->protect(1, 0, 512);
    unsigned char head[8] = {};
    m_memo.readExactly(0, head, 8, QStringLiteral("the header"));
    const bool fpt = m_memoKind == MemoKind::Fpt;
    const uint64_t next = fpt ? be32(head) : le32(head);
    // A next block of 0, or one whose byte offset would pass 2^32, is taken as a damaged header.
    if (next == 0 || next > (uint64_t(1) << 32) / uint64_t(m_memoBlockSize))
        throw FileError(QStringLiteral("The memo file %1 is damaged: its next free block is %2").arg(ShownName(m_memo.path())).arg(next));
    std::string block;
    if (m_memoKind == MemoKind::DBase3) {
        if (data.find(char(EndOfFile)) != std::string::npos)
            throw FileError(QStringLiteral("A dBASE III memo cannot hold the byte 1A (hex) in %1").arg(ShownName(m_path)));
        // A dBASE III memo ends with two 0x1A bytes, so data containing that byte would end early
        // when read back.
        block = data + "\x1A\x1A";
    } else {
        block.resize(8);
        auto* h = reinterpret_cast<unsigned char*>(block.data());
        if (fpt) {
            putBe32(h, text ? 1 : 0);
            putBe32(h + 4, uint32_t(data.size()));
        } else {
            h[0] = 0xFF, h[1] = 0xFF, h[2] = 0x08, h[3] = 0x00;
            putLe32(h + 4, uint32_t(data.size() + 8));
        }
        block += data;
    }
    // Rounded up to whole blocks: 8 + 100 bytes with 64-byte blocks take 2 blocks (128 bytes), and
    // the next free block moves on by 2.
    const uint64_t blocks = (block.size() + size_t(m_memoBlockSize) - 1) / size_t(m_memoBlockSize);
    block.resize(size_t(blocks * uint64_t(m_memoBlockSize)), '\0');
    const int64_t at = int64_t(next) * m_memoBlockSize;
    m_journal->protect(1, at, int64_t(block.size()));
    m_memo.writeAt(at, block.data(), int64_t(block.size()));
    unsigned char nextBytes[4];
    if (fpt)
        putBe32(nextBytes, uint32_t(next + blocks));
    else
        putLe32(nextBytes, uint32_t(next + blocks));
    m_memo.writeAt(0, nextBytes, 4);
    return next;
}

// Writes the first 8 header bytes: the version, today's date as year - 1900, month and day, and
// the record count.
void DbfTable::writeHeaderCount()
{
    unsigned char head[8];
    const QDate today = QDate::currentDate();
    head[0] = m_version;
    head[1] = (today.year() - 1900) & 0xFF;
    head[2] = today.month();
    head[3] = today.day();
    putLe32(head + 4, uint32_t(m_recordCount));
    m_file.writeAt(0, head, 8);
}

// Writes the record at the end of the records, followed by an end-of-file mark, after saving the
// header and that region in the journal. The count rises in memory at once, and the header's count
// is written at commit. Answers the new record's 1-based number.
int64_t DbfTable::append(const std::string& record)
{
    if (int(record.size()) != m_recordLength)
        throw FileError(QStringLiteral("A record of %1 has the wrong length").arg(ShownName(m_path)));
    ensureTransaction();
    if (m_recordCount >= 0xFFFFFFFFLL)
        throw FileError(QStringLiteral("%1 cannot hold more records").arg(ShownName(m_path)));
    m_journal->protect(0, 0, 32);
    const int64_t at = m_headerLength + m_recordCount * m_recordLength;
    // The +1 covers the end mark written after the record.
    m_journal->protect(0, at, m_recordLength + 1);
    std::string bytes = record;
    bytes.push_back(char(EndOfFile));
    m_file.writeAt(at, bytes.data(), int64_t(bytes.size()));
    ++m_recordCount;
    m_headerDirty = true; // written once, at commit
    return m_recordCount;
}

// Overwrites the record in place. It also marks the header dirty, so commit rewrites the header's
// date and count.
void DbfTable::rewrite(int64_t number, const std::string& record)
{
    if (number < 1 || number > m_recordCount || int(record.size()) != m_recordLength)
        throw FileError(QStringLiteral("%1 has no record %2").arg(ShownName(m_path)).arg(number));
    ensureTransaction();
    const int64_t at = m_headerLength + (number - 1) * m_recordLength;
    m_journal->protect(0, 0, 32);
    m_journal->protect(0, at, m_recordLength);
    m_file.writeAt(at, record.data(), m_recordLength);
    m_headerDirty = true;
}

// Reads the record, sets its deletion byte to '*' and writes it back through rewrite, so the
// change is journaled like any other. A number out of range makes readRecords answer 0.
void DbfTable::markDeleted(int64_t number)
{
    std::string record(size_t(m_recordLength), ' ');
    if (readRecords(number, 1, record.data()) != 1)
        throw FileError(QStringLiteral("%1 has no record %2").arg(ShownName(m_path)).arg(number));
    record[0] = '*';
    rewrite(number, record);
}

// Commits any open transaction, then replaces the table with its header alone, count 0. The memo
// file is replaced with its 512-byte header alone. Each new file is written as a .qvtmp file and
// then moved over the original. The memo's next free block is the first block after 512 bytes: 8
// for 64-byte blocks, 1 for 512-byte blocks.
void DbfTable::empty()
{
    if (!m_writable)
        throw FileError(QStringLiteral("%1 is read-only").arg(ShownName(m_path)));
    refuseUnkeptIndex();
    commit();
    undoLeftChange();
    std::string head(size_t(m_headerLength), '\0');
    m_file.readExactly(0, head.data(), m_headerLength, QStringLiteral("the header"));
    putLe32(reinterpret_cast<unsigned char*>(head.data()) + 4, 0);
    head.push_back(char(EndOfFile));
    const QString temporary = m_path + QStringLiteral(".qvtmp");
    {
        PosixFile t = PosixFile::create(temporary);
        t.writeAt(0, head.data(), int64_t(head.size()));
    }
    ReplaceFile(temporary, m_path);
    // Reopened because the file open before was replaced.
    m_file = PosixFile::open(m_path, true);
    m_recordCount = 0;
    if (m_memo.isOpen()) {
        std::string memoHead(512, '\0');
        m_memo.readExactly(0, memoHead.data(), 512, QStringLiteral("the header"));
        auto* h = reinterpret_cast<unsigned char*>(memoHead.data());
        const uint64_t first = (512 + uint64_t(m_memoBlockSize) - 1) / uint64_t(m_memoBlockSize);
        if (m_memoKind == MemoKind::Fpt)
            putBe32(h, uint32_t(first));
        else
            putLe32(h, uint32_t(first));
        const QString memoPath = m_memo.path();
        const QString memoTemporary = memoPath + QStringLiteral(".qvtmp");
        {
            PosixFile t = PosixFile::create(memoTemporary);
            t.writeAt(0, memoHead.data(), int64_t(memoHead.size()));
        }
        ReplaceFile(memoTemporary, memoPath);
        m_memo = PosixFile::open(memoPath, true);
    }
}

// Checks the specs, then builds the header in memory. Each field gets a 32-byte descriptor, with
// _NullFlags added when Visual FoxPro fields are nullable, followed by the 0x0D mark and, for
// Visual FoxPro, 263 more bytes. Names must be 1 to 10 letters, digits or _ beginning with a
// letter, and lengths must run from 1 to 254.
void DbfTable::create(const QString& path, DbfFlavor flavor, const std::vector<DbfFieldSpec>& specs, int codePage)
{
    const QString shown = ShownName(path);
    if (QFileInfo::exists(path))
        throw FileError(QStringLiteral("%1 already exists").arg(shown));
    if (specs.empty())
        throw FileError(QStringLiteral("%1 needs at least one field").arg(shown));
    const bool vfp = flavor == DbfFlavor::VisualFoxPro;
    bool memo = false, binaryMemo = false;
    int nullable = 0;
    int recordLength = 1;
    for (const DbfFieldSpec& s : specs) {
        const QByteArray name = s.name.toLatin1();
        bool nameOk = !name.isEmpty() && name.size() <= 10 && std::isalpha(static_cast<unsigned char>(name[0]));
        for (char c : name)
            nameOk = nameOk && (std::isalnum(static_cast<unsigned char>(c)) || c == '_');
        if (!nameOk || QString::fromLatin1(name) != s.name)
            throw FileError(QStringLiteral("The field name '%1' cannot be stored in %2: at most 10 letters, digits or _, "
                                           "beginning with a letter")
                                .arg(s.name, shown));
        if (s.length < 1 || s.length > 254)
            throw FileError(QStringLiteral("Field %1 of %2 cannot have the length %3").arg(s.name, shown).arg(s.length));
        if (isMemoType(s.type, flavor)) {
            memo = true;
            binaryMemo = binaryMemo || s.type != 'M';
        }
        if (s.nullable && vfp)
            ++nullable;
        recordLength += s.length;
    }
    if (flavor == DbfFlavor::DBase3 && binaryMemo)
        throw FileError(QStringLiteral("A dBASE III table (%1) cannot hold binary memo fields").arg(shown));
    // One null bit per nullable field, rounded up to whole bytes: 9 nullable fields need 2 bytes.
    const int nullFlagsLength = (nullable + 7) / 8;
    const int fieldCount = int(specs.size()) + (nullable ? 1 : 0);
    // Two fields, one of them nullable, in Visual FoxPro give 32 + 32 * 3 + 1 + 263 = 392 bytes.
    const int headerLength = 32 + 32 * fieldCount + 1 + (vfp ? 263 : 0);
    recordLength += nullFlagsLength;
    if (headerLength > 65535 || recordLength > 65535)
        throw FileError(QStringLiteral("%1 would have too many or too long fields").arg(shown));
    // Without memo fields, every flavor but Visual FoxPro writes version 0x03, which parseHeader
    // opens as dBASE III.
    unsigned char version = 0x03;
    switch (flavor) {
    case DbfFlavor::DBase3: version = memo ? 0x83 : 0x03; break;
    case DbfFlavor::DBase4: version = memo ? 0x8B : 0x03; break;
    case DbfFlavor::FoxPro: version = memo ? 0xF5 : 0x03; break;
    case DbfFlavor::VisualFoxPro: version = 0x30; break;
    }
    std::string head(size_t(headerLength), '\0');
    auto* h = reinterpret_cast<unsigned char*>(head.data());
    const QDate today = QDate::currentDate();
    h[0] = version;
    h[1] = (today.year() - 1900) & 0xFF, h[2] = today.month(), h[3] = today.day();
    putLe16(h + 8, uint32_t(headerLength));
    putLe16(h + 10, uint32_t(recordLength));
    if (vfp && memo)
        h[28] = 0x02; // has a memo file
    // Written as 0 when the page has no language byte.
    h[29] = CodePage::languageByteOf(codePage);
    int offset = 1;
    int bit = 0;
    // Only Visual FoxPro descriptors carry the field's offset, in bytes 12..15.
    auto putField = [&](int i, const QByteArray& name, char type, int length, int decimals, unsigned char flags) {
        unsigned char* d = h + 32 + 32 * i;
        std::memcpy(d, name.constData(), size_t(name.size()));
        d[11] = static_cast<unsigned char>(type);
        if (vfp)
            putLe32(d + 12, uint32_t(offset));
        d[16] = static_cast<unsigned char>(length);
        d[17] = static_cast<unsigned char>(decimals);
        d[18] = flags;
        offset += length;
    };
    int i = 0;
    for (const DbfFieldSpec& s : specs) {
        unsigned char flags = 0;
        if (vfp && s.nullable)
            flags |= 0x02, ++bit;
        if (vfp && (s.type == 'G' || s.type == 'P'))
            flags |= 0x04;
        putField(i++, s.name.toLatin1(), s.type, s.length, s.decimals, flags);
    }
    if (nullable)
        putField(i++, QByteArrayLiteral("_NullFlags"), '0', nullFlagsLength, 0, 0x05);
    h[32 + 32 * fieldCount] = 0x0D;
    head.push_back(char(EndOfFile));

    // The memo file first: a table never names a memo file that is not there.
    if (memo) {
        // The FoxPro flavors get an FPT with 64-byte blocks and next free block 8, just past the
        // 512-byte header. dBASE gets a DBT with next block 1, and dBASE IV also gets block size
        // 512 at byte 20.
        const bool fpt = flavor == DbfFlavor::FoxPro || vfp;
        QString memoPath = QFileInfo(path).absoluteDir().filePath(QFileInfo(path).completeBaseName()
                                                                   + (fpt ? QStringLiteral(".FPT") : QStringLiteral(".DBT")));
        const QString existing = memoPathOf(path, flavor);
        if (!existing.isEmpty())
            memoPath = existing; // a stale memo file of an earlier table goes
        std::string m(512, '\0');
        auto* mh = reinterpret_cast<unsigned char*>(m.data());
        if (fpt) {
            putBe32(mh, 512 / 64);
            putBe16(mh + 6, 64);
        } else {
            putLe32(mh, 1);
            if (flavor == DbfFlavor::DBase4)
                putLe16(mh + 20, 512);
        }
        const QString temporary = memoPath + QStringLiteral(".qvtmp");
        {
            PosixFile t = PosixFile::create(temporary);
            t.writeAt(0, m.data(), int64_t(m.size()));
        }
        ReplaceFile(temporary, memoPath);
    }
    // The table is moved into place only after its memo file is in place.
    const QString temporary = path + QStringLiteral(".qvtmp");
    {
        PosixFile t = PosixFile::create(temporary);
        t.writeAt(0, head.data(), int64_t(head.size()));
    }
    ReplaceFile(temporary, path);
}

} // namespace legacy
