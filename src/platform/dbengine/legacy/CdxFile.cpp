/*
 * Reads the tag list of a compact multi-tag index file. The file header gives the directory's key
 * length and root node. forEachLeafEntry walks down the leftmost children to the first leaf and
 * then along the right links, and leafEntries unpacks each leaf's bit-packed entries and
 * front-compressed keys. Each directory key is a tag name, and its number is the offset of the
 * tag's own header, which readTag reads for the expression, condition and flags. Offsets, counts
 * and sizes are checked against the file, and visited nodes and headers are tracked, so a loop or
 * a shared header throws a FileError naming the file.
 */
#include "platform/dbengine/legacy/CdxFile.h"

#include "platform/dbengine/legacy/FileIo.h"

#include <set>

namespace legacy {

namespace {

// Little-endian reads. be32 serves the interior nodes, which store their numbers with the high
// byte first.
uint32_t le16(const unsigned char* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t le32(const unsigned char* p) { return le16(p) | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint32_t be32(const unsigned char* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

constexpr int NodeLength = 512;
constexpr int HeaderLength = 1024; // an index header: fields, then its expressions
constexpr uint32_t NoNode = 0xFFFFFFFF;

class CdxReader {
public:
    explicit CdxReader(const QString& path) : m_file(PosixFile::open(path, false)), m_shown(ShownName(path)), m_size(m_file.size()) {}

    DbfIndexTags tags()
    {
        unsigned char head[HeaderLength];
        readHeader(0, head, QStringLiteral("the tag directory"));
        // The directory's key length is a 16-bit value at offset 12 and must be between 1 and 240.
        const int keyLength = int(le16(head + 12));
        if (keyLength < 1 || keyLength > 240)
            throw damaged(QStringLiteral("its tag directory has keys of %1 bytes").arg(keyLength));
        DbfIndexTags out;
        std::set<int64_t> seenHeaders;
        // In the directory, each key is a tag name and its record number is the offset of that
        // tag's header.
        forEachLeafEntry(le32(head), keyLength, [&](const std::string& key, uint32_t headerAt) {
            DbfIndexTag tag;
            if (!IndexHeaderText(reinterpret_cast<const unsigned char*>(key.data()), key.size(), tag.name) || tag.name.isEmpty())
                throw damaged(QStringLiteral("a tag has no readable name"));
            if (!seenHeaders.insert(headerAt).second)
                throw damaged(QStringLiteral("two tags share one header"));
            readTag(headerAt, tag);
            out.push_back(std::move(tag));
        });
        return out;
    }

private:
    FileError damaged(const QString& why) const { return FileError(QStringLiteral("The index file %1 is damaged: %2").arg(m_shown, why)); }

    void readHeader(int64_t at, unsigned char* head, const QString& what) const
    {
        // A header must start on a 512-byte boundary and all 1024 bytes must lie inside the file.
        if (at < 0 || at % NodeLength != 0 || at + HeaderLength > m_size)
            throw damaged(QStringLiteral("%1 lies outside the file").arg(what));
        m_file.readExactly(at, head, HeaderLength, what);
    }

    void readTag(int64_t at, DbfIndexTag& tag) const
    {
        unsigned char head[HeaderLength];
        readHeader(at, head, QStringLiteral("the header of tag %1").arg(tag.name));
        // In the option byte, 0x01 marks a unique tag and 0x08 a tag with a condition. The two
        // expression lengths are only checked to fit together in the 512-byte pool.
        const unsigned options = head[14];
        const int keyExprLength = int(le16(head + 510));
        const int forLength = int(le16(head + 506));
        if (keyExprLength > NodeLength || forLength > NodeLength || keyExprLength + forLength > NodeLength)
            throw damaged(QStringLiteral("the expressions of tag %1 run past its header").arg(tag.name));
        // The expression pool: the key expression, a zero, the FOR condition.
        const unsigned char* pool = head + 512;
        if (!IndexHeaderText(pool, NodeLength, tag.expression) || tag.expression.isEmpty())
            throw damaged(QStringLiteral("tag %1 has no readable key expression").arg(tag.name));
        // Finds the zero that ends the key expression; the condition starts just after it. With no
        // zero in the pool, end reaches 512 and no condition is read.
        size_t end = 0;
        while (end < NodeLength && pool[end] != 0)
            ++end;
        if ((options & 0x08) && end + 1 < NodeLength && !IndexHeaderText(pool + end + 1, NodeLength - end - 1, tag.filter))
            throw damaged(QStringLiteral("tag %1 has an unreadable condition").arg(tag.name));
        tag.unique = (options & 0x01) != 0;
        tag.descending = le16(head + 502) != 0;
    }

    // Calls `visit(key, recordNumber)` for each key of the compact index
    // whose root node is at `root`, in order: down the leftmost branch,
    // then along the leaves.
    template <typename Visit>
    void forEachLeafEntry(uint32_t root, int keyLength, Visit&& visit)
    {
        // Nodes must lie after the first header and be visited at most once. The visit count is
        // also capped by the number of 512-byte nodes the file can hold.
        const int64_t maxNodes = m_size / NodeLength;
        std::set<int64_t> seen;
        auto readNode = [&](uint32_t at, unsigned char* node) {
            if (at == NoNode || int64_t(at) % NodeLength != 0 || int64_t(at) + NodeLength > m_size || int64_t(at) < HeaderLength)
                throw damaged(QStringLiteral("a node of its tag directory lies outside the file"));
            if (!seen.insert(at).second || int64_t(seen.size()) > maxNodes)
                throw damaged(QStringLiteral("the nodes of its tag directory run in a circle"));
            m_file.readExactly(at, node, NodeLength, QStringLiteral("a node of the tag directory"));
        };
        unsigned char node[NodeLength];
        readNode(root, node);
        // Interior nodes: key, record number, child (both high byte first).
        while ((le16(node) & 0x02) == 0) {
            const int keys = int(le16(node + 2));
            if (keys < 1 || 12 + keys * (keyLength + 8) > NodeLength)
                throw damaged(QStringLiteral("a node of its tag directory counts %1 keys").arg(keys));
            readNode(be32(node + 12 + keyLength + 4), node);
        }
        for (;;) {
            leafEntries(node, keyLength, visit);
            const uint32_t right = le32(node + 8);
            if (right == NoNode)
                break;
            readNode(right, node);
            // Once the walk is along the leaves, only another leaf may follow a right link.
            if ((le16(node) & 0x02) == 0)
                throw damaged(QStringLiteral("a leaf of its tag directory is followed by a node that is none"));
        }
    }

    // A leaf node: after its fields, an entry per key (record number,
    // duplicate count and trailing count packed in a few bytes) from the
    // front, and the keys' new bytes from the back.
    template <typename Visit>
    void leafEntries(const unsigned char* node, int keyLength, Visit&& visit) const
    {
        const int keys = int(le16(node + 2));
        const uint32_t recordMask = le32(node + 14);
        const unsigned duplicateMask = node[18], trailMask = node[19];
        const int recordBits = node[20], duplicateBits = node[21], trailBits = node[22], entryBytes = node[23];
        // The entry size, bit counts and entry area are checked before any entry is unpacked, so
        // the masks and shifts stay within the 64 packed bits.
        if (entryBytes < 1 || entryBytes > 8 || recordBits + duplicateBits + trailBits > entryBytes * 8 || recordBits > 32
            || 24 + keys * entryBytes > NodeLength)
            throw damaged(QStringLiteral("a leaf of its tag directory has entries of a size that is none"));
        std::string key, previous;
        int keyEnd = NodeLength; // the keys' bytes fill the node from its end
        for (int i = 0; i < keys; ++i) {
            uint64_t packed = 0;
            const unsigned char* e = node + 24 + i * entryBytes;
            for (int b = entryBytes - 1; b >= 0; --b)
                packed = packed << 8 | e[b];
            const uint32_t record = uint32_t(packed) & recordMask;
            const int duplicate = int((packed >> recordBits) & duplicateMask);
            const int trail = int((packed >> (recordBits + duplicateBits)) & trailMask);
            const int fresh = keyLength - duplicate - trail;
            // A key may not share more bytes than the previous key has, and its new bytes must not
            // reach back into the entry area.
            if (duplicate > int(previous.size()) || fresh < 0 || keyEnd - fresh < 24 + keys * entryBytes)
                throw damaged(QStringLiteral("a key of its tag directory runs past its node"));
            keyEnd -= fresh;
            key.assign(previous, 0, size_t(duplicate));
            key.append(reinterpret_cast<const char*>(node) + keyEnd, size_t(fresh));
            visit(key, record);
            // The key is visited without its trailing blanks. They are added back to the previous
            // key so the next key can share them.
            previous = key + std::string(size_t(trail), ' ');
        }
    }

    PosixFile m_file;
    QString m_shown;
    int64_t m_size;
};

} // namespace

// Each call opens the file anew, and the file is released when the reader goes out of scope.
DbfIndexTags ReadCdxTags(const QString& path) { return CdxReader(path).tags(); }

} // namespace legacy
