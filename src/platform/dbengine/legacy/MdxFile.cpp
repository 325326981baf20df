/*
 * Reads the tag list of a .MDX file. The 544-byte header gives the size of the tag table, the
 * number of entries used and the length of each entry. Each entry gives a tag name and the page of
 * its tag header, which supplies the key length, the key expression and the unique and descending
 * flags. Every count and offset is checked against the file size before it is read, and any
 * failure raises FileError naming the file as damaged.
 */
#include "platform/dbengine/legacy/MdxFile.h"

#include "platform/dbengine/legacy/FileIo.h"

namespace legacy {

namespace {

// Little-endian reads of 2 and 4 bytes.
uint32_t le16(const unsigned char* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t le32(const unsigned char* p) { return le16(p) | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// The file header: the tag table follows it.
constexpr int HeaderLength = 544;
constexpr int PageLength = 512;
// A tag header: key expression from byte 24.
constexpr int TagHeaderLength = 24 + 220;

} // namespace

DbfIndexTags ReadMdxTags(const QString& path)
{
    const PosixFile file = PosixFile::open(path, false);
    const QString shown = ShownName(path);
    // Builds the error; the caller throws it.
    auto damaged = [&](const QString& why) { return FileError(QStringLiteral("The index file %1 is damaged: %2").arg(shown, why)); };
    const int64_t size = file.size();
    unsigned char head[HeaderLength];
    if (file.readAt(0, head, HeaderLength) != HeaderLength)
        throw damaged(QStringLiteral("it is shorter than its header"));
    const int entries = head[25];
    const int entryLength = head[26];
    const int used = int(le16(head + 28));
    // Lengths and counts outside these bounds are taken as damage.
    if (entryLength < 21 || entryLength > 64)
        throw damaged(QStringLiteral("its tag entries have the length %1").arg(entryLength));
    if (used > entries || used > 48)
        throw damaged(QStringLiteral("it counts %1 tags in a table of %2").arg(used).arg(entries));
    // Checked before allocating, so the table read is at most 48 × 64 = 3072 bytes.
    if (HeaderLength + int64_t(used) * entryLength > size)
        throw damaged(QStringLiteral("its tag table runs past its end"));
    std::vector<unsigned char> table(size_t(used) * size_t(entryLength));
    file.readExactly(HeaderLength, table.data(), int64_t(table.size()), QStringLiteral("the tag table"));

    DbfIndexTags tags;
    for (int i = 0; i < used; ++i) {
        const unsigned char* e = table.data() + size_t(i) * size_t(entryLength);
        DbfIndexTag tag;
        // The name is the 11 bytes from byte 4 of the entry.
        if (!IndexHeaderText(e + 4, 11, tag.name) || tag.name.isEmpty())
            throw damaged(QStringLiteral("tag %1 has no readable name").arg(i + 1));
        // The first 4 bytes give a page number: page 2 starts at byte 1024. The tag header must
        // lie past the file header and wholly inside the file.
        const int64_t at = int64_t(le32(e)) * PageLength;
        if (at < HeaderLength || at + TagHeaderLength > size)
            throw damaged(QStringLiteral("the header of tag %1 lies outside the file").arg(tag.name));
        unsigned char th[TagHeaderLength];
        file.readExactly(at, th, TagHeaderLength, QStringLiteral("the header of tag %1").arg(tag.name));
        const int keyLength = int(le16(th + 12));
        if (keyLength < 1 || keyLength > 100)
            throw damaged(QStringLiteral("tag %1 has keys of %2 bytes").arg(tag.name).arg(keyLength));
        if (!IndexHeaderText(th + 24, TagHeaderLength - 24, tag.expression) || tag.expression.isEmpty())
            throw damaged(QStringLiteral("tag %1 has no readable key expression").arg(tag.name));
        // Byte 8 of the tag header carries the descending bit 0x08 and the unique bit 0x40; a
        // nonzero byte 23 also makes the tag unique.
        tag.descending = (th[8] & 0x08) != 0;
        tag.unique = (th[8] & 0x40) != 0 || th[23] != 0;
        // Names compare without case, so NAME and name collide.
        for (const DbfIndexTag& other : tags)
            if (other.name.compare(tag.name, Qt::CaseInsensitive) == 0)
                throw damaged(QStringLiteral("the tag %1 appears twice").arg(tag.name));
        tags.push_back(std::move(tag));
    }
    return tags;
}

} // namespace legacy
