/*
 * Builds in memory the bytes of .MDX and .CDX index files, with their headers and tag catalogs at
 * fixed offsets and each tag's key tree left as one empty root leaf. It also helps tests write
 * those bytes to disk, mark a table as keeping a production index, and list the catalog through an
 * outside Perl reader. The endian writers and putText only overwrite bytes of a string that is
 * already sized, so every builder first allocates its pages zero-filled and then fills fields in
 * place. CdxBytes appends header, directory nodes and each tag's header plus leaf in file order,
 * computing every offset before those bytes exist.
 */
#include "IndexFixtures.h"

#include <QFile>
#include <QProcess>
#include <algorithm>
#include <gtest/gtest.h>

// Stores the low 16 bits of v, low byte first; higher bits are dropped, e.g. 0x1234 becomes 0x34
// then 0x12.
void PutLe16(std::string& s, size_t at, uint32_t v)
{
    s[at] = char(v & 0xFF);
    s[at + 1] = char((v >> 8) & 0xFF);
}

void PutLe32(std::string& s, size_t at, uint32_t v)
{
    // Low half at `at`, high half two bytes later, so 0x11223344 lands as 44 33 22 11.
    PutLe16(s, at, v & 0xFFFF);
    PutLe16(s, at + 2, v >> 16);
}

namespace {

// Most significant byte first, the order in which the directory node's tag and child offsets are
// written below.
void putBe32(std::string& s, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s[at + size_t(i)] = char((v >> (24 - 8 * i)) & 0xFF);
}

// Copies the text with no terminator; the caller makes sure it fits inside s.
void putText(std::string& s, size_t at, const std::string& text) { std::copy(text.begin(), text.end(), s.begin() + long(at)); }

constexpr size_t Node = 512;

// A compact leaf node holding `keys` (padded with blanks to `keyLength`),
// each with its record number: entries of 3 bytes (16 bits of record
// number, 4 of duplicate count, 4 of trailing count) from the front, the
// keys' new bytes from the back.
std::string leafNode(const std::vector<std::pair<std::string, uint32_t>>& keys, size_t keyLength, bool root, uint32_t right)
{
    std::string n(Node, '\0');
    PutLe16(n, 0, root ? 3 : 2);
    PutLe16(n, 2, uint32_t(keys.size()));
    PutLe32(n, 4, 0xFFFFFFFF);
    PutLe32(n, 8, right);
    PutLe32(n, 14, 0xFFFF);
    n[18] = 0x0F, n[19] = 0x0F, n[20] = 16, n[21] = 4, n[22] = 4, n[23] = 3;
    std::string previous;
    size_t end = Node;
    // Worked example with keyLength 10: after "ALPHA" the key "ALTO" shares 2 leading bytes and
    // ends in 6 blanks. Only "TO" is stored, end drops from 512 to 510, and the entry packs the
    // record number with 2 << 16 and 6 << 20.
    for (size_t i = 0; i < keys.size(); ++i) {
        std::string key = keys[i].first;
        key.resize(keyLength, ' ');
        size_t duplicate = 0;
        // The shared prefix is capped at 15 because it has only 4 bits in the entry.
        while (duplicate < previous.size() && duplicate < 15 && key[duplicate] == previous[duplicate])
            ++duplicate;
        size_t trail = 0;
        // Trailing blanks are counted only within the bytes not already shared, and are also
        // capped at 15.
        while (trail < std::min<size_t>(15, keyLength - duplicate) && key[keyLength - 1 - trail] == ' ')
            ++trail;
        const std::string fresh = key.substr(duplicate, keyLength - duplicate - trail);
        end -= fresh.size();
        putText(n, end, fresh);
        // The record number must fit in 16 bits or it would spill into the count bits; the three
        // low bytes are stored least significant first.
        const uint32_t packed = keys[i].second | uint32_t(duplicate) << 16 | uint32_t(trail) << 20;
        n[24 + 3 * i] = char(packed & 0xFF), n[25 + 3 * i] = char((packed >> 8) & 0xFF), n[26 + 3 * i] = char(packed >> 16);
        previous = key;
    }
    // Free space: the bytes between the end of the last 3-byte entry (entries start at 24) and the
    // lowest key byte.
    PutLe16(n, 12, uint32_t(end - 24 - 3 * keys.size()));
    return n;
}

// An index header: its fields, then the expression pool (key, zero, FOR).
std::string indexHeader(uint32_t root, size_t keyLength, unsigned options, bool descending, const std::string& key,
                        const std::string& filter)
{
    std::string h(1024, '\0');
    PutLe32(h, 0, root);
    PutLe32(h, 4, 0xFFFFFFFF);
    PutLe16(h, 12, uint32_t(keyLength));
    // Bit 0x08 is added to the caller's options when a FOR condition is given.
    h[14] = char(options | (filter.empty() ? 0 : 0x08));
    h[15] = 1;
    PutLe16(h, 502, descending ? 1 : 0);
    // The pool length counts both zero terminators; e.g. key "NAME" with no filter gives 6 here, 1
    // at 506 and 5 at 510.
    PutLe16(h, 504, uint32_t(key.size() + filter.size() + 2));
    PutLe16(h, 506, uint32_t(filter.size() + 1));
    PutLe16(h, 510, uint32_t(key.size() + 1));
    putText(h, 512, key);
    putText(h, 512 + key.size() + 1, filter);
    return h;
}

} // namespace

std::string MdxBytes(const std::vector<FixtureTag>& tags, const std::string& tableName)
{
    // Header and tag table (48 entries of 32 bytes) fill pages 0 to 4; each
    // tag then has its header page and an empty root page.
    const uint32_t firstTagPage = 5;
    // The file is zero-filled up front so that each page can be written in place; three tags give
    // 11 pages, 5632 bytes.
    std::string f(size_t(firstTagPage + 2 * tags.size()) * Node, '\0');
    f[0] = 2;
    f[1] = 120, f[2] = 6, f[3] = 1;
    putText(f, 4, tableName.substr(0, 16));
    PutLe16(f, 20, 2);
    PutLe16(f, 22, 1024);
    f[24] = 1;
    f[25] = 48;
    f[26] = 32;
    PutLe16(f, 28, uint32_t(tags.size()));
    PutLe32(f, 32, uint32_t(f.size() / Node));
    for (size_t i = 0; i < tags.size(); ++i) {
        // Tag i has its header on page 5 + 2i and its empty root on the next page, which the
        // header's first field points to.
        const uint32_t page = firstTagPage + 2 * uint32_t(i);
        const size_t entry = 544 + 32 * i;
        PutLe32(f, entry, page);
        putText(f, entry + 4, tags[i].name.substr(0, 10));
        f[entry + 15] = 0x10;
        f[entry + 20] = 'C';
        const size_t h = page * Node;
        PutLe32(f, h, page + 1);
        // The file header and each tag header both record the total page count.
        PutLe32(f, h + 4, uint32_t(f.size() / Node));
        f[h + 8] = char((tags[i].descending ? 0x08 : 0) | (tags[i].unique ? 0x40 : 0));
        f[h + 9] = 'C';
        PutLe16(f, h + 12, 20);
        PutLe16(f, h + 14, 40);
        PutLe16(f, h + 18, 24);
        f[h + 23] = tags[i].unique ? 1 : 0;
        putText(f, h + 24, tags[i].expression);
    }
    return f;
}

std::string CdxBytes(const std::vector<FixtureTag>& tags, bool leavesOfTwo)
{
    const size_t keyLength = 10;
    std::vector<FixtureTag> sorted = tags; // the directory keeps its tags in order
    std::sort(sorted.begin(), sorted.end(), [](const FixtureTag& a, const FixtureTag& b) { return a.name < b.name; });
    // Example with five tags and leavesOfTwo: 3 leaves and 4 directory nodes, so the first tag
    // header is at 1024 + 4 * 512 = 3072. Tag i is then at 3072 + 1536i, a 1024-byte header plus
    // its 512-byte leaf.
    const size_t leaves = leavesOfTwo ? (sorted.size() + 1) / 2 : 1;
    const size_t directoryNodes = leaves + (leavesOfTwo ? 1 : 0);
    const size_t firstTag = 1024 + directoryNodes * Node;
    auto tagAt = [&](size_t i) { return uint32_t(firstTag + i * (1024 + Node)); };

    // The directory header's root is the node right after it, at 1024: the index node when
    // leavesOfTwo, else the single leaf.
    std::string f = indexHeader(1024, keyLength, 0xE0, false, "", "");
    if (leavesOfTwo) {
        std::string root(Node, '\0');
        PutLe16(root, 0, 1);
        PutLe16(root, 2, uint32_t(leaves));
        PutLe32(root, 4, 0xFFFFFFFF);
        PutLe32(root, 8, 0xFFFFFFFF);
        // Each index entry holds the name of the last tag in its leaf, that tag's header offset
        // and the leaf's offset; with five tags, leaf 2 holds only tag 4.
        for (size_t l = 0; l < leaves; ++l) {
            const size_t last = std::min(sorted.size(), 2 * l + 2) - 1;
            std::string key = sorted[last].name;
            key.resize(keyLength, ' ');
            const size_t e = 12 + l * (keyLength + 8);
            putText(root, e, key);
            putBe32(root, e + keyLength, tagAt(last));
            putBe32(root, e + keyLength + 4, uint32_t(1024 + (1 + l) * Node));
        }
        f += root;
    }
    for (size_t l = 0; l < leaves; ++l) {
        std::vector<std::pair<std::string, uint32_t>> keys;
        // Leaf l covers tags 2l and 2l+1 (only one for an odd last leaf), or all tags when there
        // is a single leaf.
        const size_t from = leavesOfTwo ? 2 * l : 0, to = leavesOfTwo ? std::min(sorted.size(), 2 * l + 2) : sorted.size();
        for (size_t i = from; i < to; ++i)
            keys.emplace_back(sorted[i].name, tagAt(i));
        const bool lastLeaf = l + 1 == leaves;
        // This leaf is appended at f.size(), so the next leaf starts Node bytes later. The last
        // leaf has no right neighbour, and only a lone leaf is marked root. Each tag's header
        // offset goes where a leaf entry puts its record number.
        f += leafNode(keys, keyLength, !leavesOfTwo, lastLeaf ? 0xFFFFFFFF : uint32_t(f.size() + Node));
    }
    for (size_t i = 0; i < sorted.size(); ++i) {
        // The tag's root is the empty leaf appended right after its 1024-byte header; tag keys are
        // 20 bytes, and 0x01 is added for a unique tag.
        f += indexHeader(uint32_t(f.size() + 1024), 20, 0x60 | (sorted[i].unique ? 0x01 : 0), sorted[i].descending,
                         sorted[i].expression, sorted[i].filter);
        f += leafNode({}, 20, true, 0xFFFFFFFF);
    }
    return f;
}

void WriteFile(const QString& path, const std::string& bytes)
{
    QFile f(path);
    // A failed ASSERT here returns from this helper only; the calling test goes on unless it
    // checks for a fatal failure.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes.data(), qint64(bytes.size())), qint64(bytes.size()));
}

void FlagProductionIndex(const QString& tablePath)
{
    QFile f(tablePath);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite)) << tablePath.toStdString();
    ASSERT_TRUE(f.seek(28));
    char flags = 0;
    ASSERT_EQ(f.read(&flags, 1), 1);
    flags = char(flags | 0x01);
    // Seeks again because the read moved past byte 28; the other bits of that byte are kept.
    ASSERT_TRUE(f.seek(28));
    ASSERT_EQ(f.write(&flags, 1), 1);
}

QStringList IndependentIndexTags(const QString& path)
{
    const char* const script = R"(
use XBase::Index;
my $file = shift;
my $index = XBase::Index->new($file, type => 'C') or die XBase::Index->errstr;
for my $tag ($index->tags) {
    my $t = XBase::Index->new($file, tag => $tag, type => 'C') or die XBase::Index->errstr;
    print join('|', $tag, $t->{key_string} // '', $t->{for_string} // ''), "\n";
}
)";
    QProcess p;
    p.start(QStringLiteral("perl"), {QStringLiteral("-e"), QString::fromLatin1(script), path});
    // A timeout after 30 seconds, a crash, or a nonzero exit adds a non-fatal failure and gives an
    // empty list. The script dies when the reader cannot open the file or one of its tags.
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << "the XBase reader failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    // Output is taken as Latin-1 text, one "name|key|for" line per tag, with blank lines dropped.
    return QString::fromLatin1(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
