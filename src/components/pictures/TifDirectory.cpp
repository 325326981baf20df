/*
 * Reads the first image file directory of a classic TIFF held in memory. The constructor fixes the
 * byte order from the "II" or "MM" mark and reads every 12-byte entry. After that, value and
 * number fetch values on demand, either from the entry itself or from the offset it holds. Every
 * read goes through u16At or u32At, which raise Unexpected EOF for any position outside the data.
 */
#include "components/pictures/TifDirectory.h"

#include "components/pictures/TifMap.h"

namespace {

enum TTiffType : quint16 {
    kTypeByte = 1,
    kTypeShort = 3,
    kTypeLong = 4,
    kTypeSByte = 6,
    kTypeSShort = 8,
    kTypeSLong = 9,
};

// Only the byte, short and long types, signed or not, have a size here. Any other type gives 0,
// which value treats as bad data.
int numberTypeSize(quint16 type)
{
    switch (type) {
    case kTypeByte:
    case kTypeSByte: return 1;
    case kTypeShort:
    case kTypeSShort: return 2;
    case kTypeLong:
    case kTypeSLong: return 4;
    default: return 0;
    }
}

constexpr quint16 kBigTiffVersion = 43;

} // namespace

TTiffDirectory::TTiffDirectory(const uchar* data, qint64 size) : m_data(data), m_size(size)
{
    if (size < 2)
        TTifmap::RaiseTifError(TTifError::UnexpectedEof);
    if (data[0] == 'I' && data[1] == 'I')
        m_bigEndian = false;
    else if (data[0] == 'M' && data[1] == 'M')
        m_bigEndian = true;
    else
        TTifmap::RaiseTifError(TTifError::NotTif);
    // The version (42) is not checked, but the 64-bit variant cannot be read.
    if (u16At(2) == kBigTiffVersion)
        TTifmap::RaiseTifError(TTifError::UnsupportedFormat);

    // The directory offset lies at byte 4, and its first two bytes count the entries.
    const qint64 directory = u32At(4);
    const int count = u16At(directory);
    m_entries.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        // The entries follow the two-byte count, 12 bytes each. With the directory at 8, entry 2
        // starts at 8 + 2 + 24 = 34.
        const qint64 at = directory + 2 + 12 * qint64(i);
        TTiffEntry entry;
        entry.tag = u16At(at);
        entry.type = u16At(at + 2);
        entry.count = u32At(at + 4);
        entry.field = at + 8;
        // Reading the four value bytes makes a directory cut off mid-entry fail here, instead of
        // later, when a value is asked for.
        u32At(entry.field);  // the entry must be whole
        m_entries.push_back(entry);
    }
}

const TTiffEntry* TTiffDirectory::find(quint16 tag) const
{
    for (const TTiffEntry& entry : m_entries)
        if (entry.tag == tag)
            return &entry;
    return nullptr;
}

quint32 TTiffDirectory::value(const TTiffEntry& entry, quint32 index) const
{
    const int size = numberTypeSize(entry.type);
    if (size == 0 || index >= entry.count)
        TTifmap::RaiseTifError(TTifError::BadData);
    const qint64 total = qint64(entry.count) * size;
    // Values that fit in four bytes are stored in the entry's own field. For example, two SHORTs
    // take 4 bytes and stay inline, while three take 6 and are read from the offset in the field.
    const qint64 base = total <= 4 ? entry.field : qint64(u32At(entry.field));
    const qint64 pos = base + qint64(index) * size;
    switch (size) {
    case 1:
        // Single bytes need their own bounds check, because the 16- and 32-bit readers check for
        // themselves.
        if (pos >= m_size)
            TTifmap::RaiseTifError(TTifError::UnexpectedEof);
        return m_data[pos];
    case 2: return u16At(pos);
    default: return u32At(pos);
    }
}

quint32 TTiffDirectory::number(quint16 tag, quint32 fallback) const
{
    const TTiffEntry* entry = find(tag);
    if (!entry || entry->count == 0)
        return fallback;
    return value(*entry, 0);
}

quint16 TTiffDirectory::u16At(qint64 pos) const
{
    // The check is written as pos > m_size - 2, so that pos + 2 is never formed. Sizes below 2
    // make every position fail.
    if (pos < 0 || pos > m_size - 2)
        TTifmap::RaiseTifError(TTifError::UnexpectedEof);
    const uchar* p = m_data + pos;
    return m_bigEndian ? quint16(p[0] << 8 | p[1]) : quint16(p[1] << 8 | p[0]);
}

quint32 TTiffDirectory::u32At(qint64 pos) const
{
    if (pos < 0 || pos > m_size - 4)
        TTifmap::RaiseTifError(TTifError::UnexpectedEof);
    const uchar* p = m_data + pos;
    if (m_bigEndian)
        return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
    return quint32(p[3]) << 24 | quint32(p[2]) << 16 | quint32(p[1]) << 8 | quint32(p[0]);
}
