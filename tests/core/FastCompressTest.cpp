/*
 * Checks a block coder byte for byte against referencePack, a plain step-by-step packer, and
 * against hand-assembled blocks, then gives the decoder damaged blocks that it must refuse with
 * -1. pack and unpack wrap CompressBlock and DecompressBlock in buffers sized by the coder's
 * constants, and the seeded generators keep every input repeatable. The stream tests run
 * CompressStream between QBuffers and walk the records it writes against referencePack: a
 * little-endian 16-bit length, then the packed form of each 8192 input bytes. DecompressStream
 * must then append the plain bytes, keeping the blocks it decoded before a damaged record.
 */
#include "core/FastCompress.h"

#include <QBuffer>
#include <QByteArray>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The packing steps written out plainly, one byte at a time, to hold the
// optimised coder to the same output.
Bytes referencePack(const Bytes& input)
{
    const int n = int(input.size());
    Bytes b = input;
    // Two zero bytes of padding let the three-byte hash at the last two positions read b[x+1] and
    // b[x+2] inside the buffer, while runs and matches still stop at n.
    b.resize(std::size_t(n) + 2, 0);
    // Each slot holds the latest position whose hash landed there, or -1 for none; h is masked to
    // 12 bits, so only indices 0 to 4095 are used.
    std::vector<int> table(4097, -1);
    // An item starts only while y <= n, and the largest step, a new control word followed by a
    // 4-byte run, ends at y + 5, so n + 6 bytes suffice. The minimum of 3 covers the header and
    // first control word.
    Bytes o(std::size_t(std::max(n + 6, 3)), 0);
    o[0] = 0x40;
    // z indexes the current control word, y the next output byte, x the next input byte, and items
    // counts the items under z. y starts past the header and the first control word.
    int z = 1, y = 3, x = 0, items = 0;
    unsigned control = 0;
    while (x < n && y <= n) {
        // A control word covers 16 items; when full it is written big-endian at z, and two bytes
        // are reserved at y for the next one.
        if (items == 16) {
            o[std::size_t(z)] = std::uint8_t(control >> 8);
            o[std::size_t(z) + 1] = std::uint8_t(control);
            z = y;
            y += 2;
            items = 0;
        }
        // A run stops at the input end, so padding never counts, and at 4095, whose count - 16
        // still fits in 12 bits.
        int run = 1;
        while (x + run < n && b[std::size_t(x + run)] == b[std::size_t(x)] && run < 4095)
            ++run;
        // Run item: a zero byte, count - 16 in two big-endian bytes, then the byte. As count - 16
        // is at most 4079, the first two bytes read as a value below 16, a distance of zero that
        // no copy has; 4095 gives 0x00 0x0F 0xEF.
        if (run >= 16) {
            o[std::size_t(y)] = 0;
            o[std::size_t(y) + 1] = std::uint8_t((run - 16) / 256);
            o[std::size_t(y) + 2] = std::uint8_t((run - 16) % 256);
            o[std::size_t(y) + 3] = b[std::size_t(x)];
            y += 4;
            x += run;
            control = (control * 2 + 1) & 0xFFFF;
        } else {
            const unsigned h = (((((unsigned(b[std::size_t(x)]) * 16) ^ b[std::size_t(x) + 1]) * 16
                                  ^ b[std::size_t(x) + 2]) * 40543u) / 16) & 0x0FFF;
            const int p = table[h];
            // The slot is overwritten before matching, so it keeps only the newest position for a
            // later triple to compare against.
            table[h] = x;
            int m = 0;
            // Bytes are compared because different triples can share a slot. A match is taken only
            // within 4095 bytes back, stops at 18 bytes and at the input end, and may overlap x,
            // as a distance-1 copy does.
            if (p != -1 && x - p < 4096)
                while (m < 18 && x + m < n && b[std::size_t(x + m)] == b[std::size_t(p + m)])
                    ++m;
            if (m >= 3) {
                // Distance fills the high 12 bits and length - 3 the low 4: distance 1, length 14
                // gives 16 + 11 = 0x001B.
                const int v = (x - p) * 16 + m - 3;
                o[std::size_t(y)] = std::uint8_t(v >> 8);
                o[std::size_t(y) + 1] = std::uint8_t(v);
                y += 2;
                x += m;
                control = (control * 2 + 1) & 0xFFFF;
            } else {
                o[std::size_t(y++)] = b[std::size_t(x++)];
                control = (control * 2) & 0xFFFF;
            }
        }
        ++items;
    }
    // Left-aligns a partial control word so the first item sits in the top bit: four items 0001
    // become 0x1000. For empty input the shift of 16 clears it.
    control = (control << (16 - items)) & 0xFFFF;
    o[std::size_t(z)] = std::uint8_t(control >> 8);
    o[std::size_t(z) + 1] = std::uint8_t(control);
    // Past n bytes the packed form is no shorter than the stored one of n + 1 bytes, so the input
    // is stored after 0x80. Inputs of 0 to 2 bytes always end here, because y starts at 3.
    if (y > n) {
        Bytes stored{0x80};
        stored.insert(stored.end(), input.begin(), input.end());
        return stored;
    }
    o.resize(std::size_t(y));
    return o;
}

Bytes pack(TFastCompress& coder, const Bytes& input)
{
    Bytes out(TFastCompress::kPackBufferSize);
    const int n = coder.CompressBlock(input.data(), int(input.size()), out.data());
    EXPECT_GT(n, 0);
    out.resize(std::size_t(std::max(n, 0)));
    return out;
}

// -1 for a refused block.
int unpack(TFastCompress& coder, const Bytes& packed, Bytes* out = nullptr)
{
    Bytes buffer(TFastCompress::kBlockSize);
    const int n = coder.DecompressBlock(packed.data(), int(packed.size()), buffer.data());
    // A refused block leaves out untouched.
    if (out && n >= 0)
        *out = Bytes(buffer.begin(), buffer.begin() + n);
    return n;
}

Bytes randomByteVector(std::size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& v : b)
        v = std::uint8_t(rng());
    return b;
}

// Data with every kind of item: text lines, short repeats (distance-1
// copies), long runs, binary records and noise.
Bytes mixedData(std::size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    Bytes b;
    const char* words[] = {"SELECT ", "FROM ", "Customers ", "WHERE ", "Name", "=", "'x'", "\r\n", "Form.Size=", "640,480"};
    // Each round appends one piece: a word (two chances in five), a run of 0 to 39 equal bytes, or
    // a 4-byte little-endian id with 12 zeros, or up to 7 random bytes. The last piece can
    // overshoot, hence the cut to n.
    while (b.size() < n) {
        switch (rng() % 5) {
        case 0:
        case 1: {
            const char* w = words[rng() % 10];
            while (*w)
                b.push_back(std::uint8_t(*w++));
            break;
        }
        case 2:
            b.insert(b.end(), rng() % 40, std::uint8_t(rng() % 3 == 0 ? 0 : rng()));
            break;
        case 3: {
            const std::uint32_t id = rng() % 1000;
            for (int i = 0; i < 4; ++i)
                b.push_back(std::uint8_t(id >> (8 * i)));
            b.insert(b.end(), 12, 0);
            break;
        }
        default:
            for (unsigned i = rng() % 8; i > 0; --i)
                b.push_back(std::uint8_t(rng()));
        }
    }
    b.resize(n);
    return b;
}

} // namespace

TEST(FastCompress, ZeroBlockPacksAsRunsOfAtMost4095)
{
    TFastCompress coder;
    const Bytes packed = pack(coder, Bytes(8192, 0));
    // Two runs of 4095 (count - 16 = 0x0FEF), then two literals: the last two
    // zeros are too short for a run and have no earlier match of 3.
    const Bytes expected{0x40, 0xC0, 0x00, 0x00, 0x0F, 0xEF, 0x00, 0x00, 0x0F, 0xEF, 0x00, 0x00, 0x00};
    // Control bits 1100 left-aligned give 0xC0 0x00: 13 bytes for 8192.
    EXPECT_EQ(packed, expected);
    Bytes out;
    ASSERT_EQ(unpack(coder, packed, &out), 8192);
    EXPECT_EQ(out, Bytes(8192, 0));
}

TEST(FastCompress, IncompressibleAndShortInputsAreStored)
{
    TFastCompress coder;
    for (const Bytes& input : {randomByteVector(8192, 1), Bytes{0x41}, Bytes{0x41, 0x42}, Bytes{}}) {
        const Bytes packed = pack(coder, input);
        ASSERT_EQ(packed.size(), input.size() + 1);
        EXPECT_EQ(packed[0], 0x80);
        EXPECT_TRUE(std::equal(input.begin(), input.end(), packed.begin() + 1));
        Bytes out;
        EXPECT_EQ(unpack(coder, packed, &out), int(input.size()));
        EXPECT_EQ(out, input);
    }
}

TEST(FastCompress, ShortRepeatBecomesDistanceOneCopy)
{
    TFastCompress coder;
    Bytes input{'a', 'b'};
    input.insert(input.end(), 15, 'c'); // too short for a run
    // a, b, c literal, then c*14 copied from one byte back: control 0001.
    const Bytes expected{0x40, 0x10, 0x00, 'a', 'b', 'c', 0x00, 0x1B};
    // At x = 2 the triple ccc is new, so it is a literal that fills the slot; at x = 3 the same
    // triple finds it one byte back.
    EXPECT_EQ(pack(coder, input), expected);
}

TEST(FastCompress, HandAssembledBlockDecodes)
{
    // Control 0110 0000 0000 0000: literal 'A'; copy distance 1 length 18;
    // run of 20 'B'; literal 'C'.
    const Bytes packed{0x40, 0x60, 0x00, 'A', 0x00, 0x1F, 0x00, 0x00, 0x04, 'B', 'C'};
    Bytes expected(19, 'A');
    expected.insert(expected.end(), 20, 'B');
    expected.push_back('C');
    TFastCompress coder;
    Bytes out;
    // 1 + 18 + 20 + 1 = 40 bytes; the run count is 0x0004 + 16.
    ASSERT_EQ(unpack(coder, packed, &out), 40);
    EXPECT_EQ(out, expected);
}

TEST(FastCompress, PacksExactlyAsTheReferenceSteps)
{
    TFastCompress coder;
    std::vector<Bytes> inputs;
    for (unsigned seed = 1; seed <= 12; ++seed)
        inputs.push_back(mixedData(1 + seed * 683 % 8192, seed));
    inputs.push_back(mixedData(8192, 99));
    // Three equal bytes would pack to 4, so they are stored; seventeen make one run item.
    inputs.push_back(Bytes(3, 7));
    inputs.push_back(Bytes(17, 7));
    Bytes alternating(8192);
    for (std::size_t i = 0; i < alternating.size(); ++i)
        alternating[i] = std::uint8_t(i % 5 == 0 ? 1 : 0);
    inputs.push_back(alternating);
    for (const Bytes& input : inputs) {
        const Bytes packed = pack(coder, input);
        EXPECT_EQ(packed, referencePack(input)) << "input of " << input.size() << " bytes";
        Bytes out;
        EXPECT_EQ(unpack(coder, packed, &out), int(input.size()));
        EXPECT_EQ(out, input);
    }
}

TEST(FastCompress, DamagedBlocksAreRefused)
{
    Bytes tooLong(8194, 0);
    tooLong[0] = 0x80;
    // Control 1110: two runs of 4095, then a run of 0 + 16, reaching 8206 bytes.
    Bytes overflow{0x40, 0xE0, 0x00, 0x00, 0x0F, 0xEF, 'x', 0x00, 0x0F, 0xEF, 'x', 0x00, 0x00, 0x00, 'x'};
    // Two runs of 4095, then three literals: one byte too many.
    Bytes literalsOverflow{0x40, 0xC0, 0x00, 0x00, 0x0F, 0xEF, 'x', 0x00, 0x0F, 0xEF, 'x', 'a', 'b', 'c'};
    Bytes danglingControl{0x40, 0x00, 0x00};
    danglingControl.insert(danglingControl.end(), 16, 'a');
    danglingControl.insert(danglingControl.end(), {0x00, 0x00}); // control word without item
    const struct {
        const char* what;
        Bytes packed;
    } cases[] = {
        {"length 0", {}},
        {"length over 8193", tooLong},
        {"cut first control word", {0x40, 0x00}},
        {"cut back reference", {0x40, 0x40, 0x00, 'a', 0x00}},
        {"cut run", {0x40, 0x40, 0x00, 'a', 0x00, 0x00, 0x04}},
        {"cut control word", {0x40, 0x00, 0x00, 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 0x00}},
        {"control word without item", danglingControl},
        {"distance before start", {0x40, 0x40, 0x00, 'a', 0x00, 0x20}},
        {"distance before start at once", {0x40, 0x80, 0x00, 0x00, 0x10}},
        {"output over 8192", overflow},
        {"literals over 8192", literalsOverflow},
    };
    // In "distance before start" 0x0020 asks for distance 2 after one literal; in "at once" 0x0010
    // asks for distance 1 before any output.
    TFastCompress coder;
    for (const auto& c : cases)
        EXPECT_EQ(unpack(coder, c.packed), -1) << c.what;
}

namespace {

QByteArray toQBytes(const Bytes& b)
{
    return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()));
}

qint64 unpackStream(const QByteArray& packed, QByteArray* out)
{
    QBuffer source;
    source.setData(packed);
    source.open(QIODevice::ReadOnly);
    QBuffer destination(out);
    destination.open(QIODevice::WriteOnly | QIODevice::Append);
    TFastCompress coder;
    return coder.DecompressStream(source, destination);
}

} // namespace

TEST(FastCompress, StreamsRoundTripInBlockRecords)
{
    for (const std::size_t size : {std::size_t(0), std::size_t(1), std::size_t(8191), std::size_t(8192),
                                   std::size_t(8193), std::size_t(3 * 8192 + 5)}) {
        const QByteArray plain = toQBytes(mixedData(size, unsigned(size)));
        QBuffer source;
        source.setData(QByteArray("skip") + plain);
        source.open(QIODevice::ReadOnly);
        // CompressStream reads from the current position, so the skipped four bytes must appear in
        // no record.
        source.seek(4); // from the current position
        QByteArray packed("head");
        QBuffer destination(&packed);
        destination.open(QIODevice::WriteOnly | QIODevice::Append);
        TFastCompress coder;
        const qint64 written = coder.CompressStream(source, destination);
        ASSERT_EQ(written, packed.size() - 4) << size;

        // Records: 16-bit length, then the packed block of each 8192 bytes.
        qsizetype pos = 4;
        std::size_t blocks = 0;
        while (pos < packed.size()) {
            const int length = std::uint8_t(packed[pos]) | (std::uint8_t(packed[pos + 1]) << 8);
            const std::size_t from = blocks * 8192;
            const Bytes piece(plain.begin() + qsizetype(from),
                              plain.begin() + qsizetype(std::min(from + 8192, size)));
            EXPECT_EQ(packed.mid(pos + 2, length), toQBytes(referencePack(piece)));
            pos += 2 + length;
            ++blocks;
        }
        // Rounds up: 8193 bytes make two records, 0 bytes none.
        EXPECT_EQ(blocks, (size + 8191) / 8192);

        QByteArray unpacked("old");
        // The return is the plain byte count, and the bytes land after "old".
        EXPECT_EQ(unpackStream(packed.mid(4), &unpacked), qint64(size));
        EXPECT_EQ(unpacked, QByteArray("old") + plain);
    }
}

TEST(FastCompress, DamagedStreamStopsWithFailureKeepingEarlierBlocks)
{
    QByteArray plain = toQBytes(mixedData(8192 + 100, 5));
    QBuffer source;
    source.setData(plain);
    source.open(QIODevice::ReadOnly);
    QByteArray packed;
    QBuffer destination(&packed);
    destination.open(QIODevice::WriteOnly);
    TFastCompress coder;
    ASSERT_GT(coder.CompressStream(source, destination), 0);

    const int firstRecord = 2 + (std::uint8_t(packed[0]) | (std::uint8_t(packed[1]) << 8));
    const struct {
        const char* what;
        QByteArray stream;
    } cases[] = {
        {"record cut short", packed.left(packed.size() - 1)},
        {"half a length field", packed.left(firstRecord + 1)},
        {"length 0", packed.left(firstRecord) + QByteArray(2, '\0')},
        {"length 8194", packed.left(firstRecord) + QByteArray("\x02\x20", 2) + QByteArray(8194, '\x80')},
    };
    // Every damaged stream keeps the first record intact, so exactly its 8192 bytes reach out
    // before the failure; 0x2002 = 8194 exceeds the 8193 a block may hold.
    for (const auto& c : cases) {
        QByteArray out;
        EXPECT_EQ(unpackStream(c.stream, &out), -1) << c.what;
        EXPECT_EQ(out, plain.left(8192)) << c.what;
    }
}
