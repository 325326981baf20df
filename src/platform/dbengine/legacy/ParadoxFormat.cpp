/*
 * Byte codecs and file builders for the Paradox format. Integers and doubles are big-endian with
 * the sign flipped, which makes comparing the bytes follow numeric order. BCD numbers are a
 * sign-and-decimals byte followed by digit nibbles. tableHeader and primaryIndexFile both start
 * from putCommon and round their headers up to 0x800-byte units; blobFileHeader makes the first
 * chunk of a blob file.
 */
#include "platform/dbengine/legacy/ParadoxFormat.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace legacy::paradox {

// Reads big-endian, flips the top bit, then sign-extends. 80 05 gives 0x8005 ^ 0x8000 = 5; 7F FF
// gives 0xFFFF with the sign set, so -1.
int64_t getFlipped(const unsigned char* p, int bytes)
{
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | p[i];
    // For 8 bytes, sign << 1 wraps to 0, so the mask is 0 and nothing is extended.
    const uint64_t sign = uint64_t(1) << (8 * bytes - 1);
    v ^= sign;
    if (v & sign) // sign-extend from `bytes` bytes
        v |= ~((sign << 1) - 1);
    return int64_t(v);
}

// Undoes getFlipped: 5 in 2 bytes is stored as 80 05.
void putFlipped(unsigned char* p, int64_t value, int bytes)
{
    uint64_t v = uint64_t(value) ^ (uint64_t(1) << (8 * bytes - 1));
    for (int i = bytes - 1; i >= 0; --i, v >>= 8)
        p[i] = static_cast<unsigned char>(v & 0xFF);
}

// A set top bit marks a positive value stored with only its sign bit set; otherwise every byte was
// inverted. 1.0 is stored as BF F0 00…; clearing the bit gives 3F F0 00…, which is 1.0.
double getFlippedDouble(const unsigned char* p)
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

void putFlippedDouble(unsigned char* p, double value)
{
    // -0 == 0 holds, so this turns -0 into +0 and it is stored as 80 00….
    if (value == 0)
        value = 0; // -0 is stored as 0
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    for (int i = 7; i >= 0; --i, bits >>= 8)
        p[i] = static_cast<unsigned char>(bits & 0xFF);
    // After the copy, the top bit of p[0] is the IEEE sign: negatives are inverted whole,
    // positives only get the bit set.
    if (p[0] & 0x80)
        for (int i = 0; i < 8; ++i)
            p[i] = static_cast<unsigned char>(~p[i]);
    else
        p[0] |= 0x80;
}

// Bit 0x80 of the first byte marks a value that is not negative, and its low 6 bits give the
// decimals. BcdDigits nibbles follow, high nibble first; negatives store each digit as 15 − digit,
// and nibbles above 9 count as 9. Digits …12345 with 2 decimals give 123.45.
double getBcd(const unsigned char* p)
{
    const bool negative = !(p[0] & 0x80);
    const int decimals = p[0] & 0x3F;
    double v = 0;
    for (int i = 0; i < BcdDigits; ++i) {
        int digit = (p[1 + i / 2] >> (i % 2 ? 0 : 4)) & 0x0F;
        if (negative)
            digit = 0x0F - digit;
        v = v * 10 + std::min(digit, 9);
    }
    v /= std::pow(10.0, std::min(decimals, BcdDigits));
    return negative ? -v : v;
}

bool putBcd(unsigned char* p, double value, int decimals)
{
    decimals = std::clamp(decimals, 0, BcdDigits);
    const bool negative = value < 0;
    char text[80];
    // Returns false when the formatted text would not fit 80 characters, as with 1e80.
    const int n = std::snprintf(text, sizeof text, "%.*f", decimals, std::fabs(value));
    if (n <= 0 || n >= int(sizeof text))
        return false;
    std::string digits;
    for (int i = 0; i < n; ++i)
        if (text[i] >= '0' && text[i] <= '9')
            digits.push_back(text[i]);
    // Leading zeros go, but decimals + 1 digits stay: 0.5 with 2 decimals gives "0.50", then
    // "050".
    while (digits.size() > size_t(decimals) + 1 && digits.front() == '0')
        digits.erase(digits.begin());
    if (digits.size() > size_t(BcdDigits))
        return false;
    digits.insert(0, size_t(BcdDigits) - digits.size(), '0');
    const bool zero = digits.find_first_not_of('0') == std::string::npos;
    // A value that rounds to zero, such as -0.001 with 2 decimals, is stored as positive zero,
    // never inverted.
    const bool inverted = negative && !zero;
    p[0] = static_cast<unsigned char>((inverted ? 0x00 : 0x80) | 0x40 | decimals);
    for (int i = 0; i < BcdDigits; ++i) {
        int digit = digits[size_t(i)] - '0';
        if (inverted)
            digit = 0x0F - digit;
        unsigned char& b = p[1 + i / 2];
        // An even digit writes the high nibble and clears the low one; the following odd digit
        // fills the low nibble.
        b = i % 2 ? static_cast<unsigned char>((b & 0xF0) | digit) : static_cast<unsigned char>(digit << 4);
    }
    return true;
}

namespace {

// Header sizes are rounded up to multiples of this.
constexpr int HeaderUnit = 0x800;
constexpr int NameLength = 261; // the table name's place in a version 7 header
constexpr char SortOrderName[] = "ANSIINTL";

// Writes the fields shared by table and index headers; h must already have its final size, since
// that size is stored as the header length.
void putCommon(std::string& h, int recordLength, FileType type, int blockKb, int fieldCount, int keyFields)
{
    auto* u = reinterpret_cast<unsigned char*>(h.data());
    putLe16(u + header::RecordLength, uint32_t(recordLength));
    putLe16(u + header::HeaderLength, uint32_t(h.size()));
    u[header::FileType] = type;
    u[header::BlockKb] = static_cast<unsigned char>(blockKb);
    putLe16(u + header::FieldCount, uint32_t(fieldCount));
    putLe16(u + header::KeyFields, uint32_t(keyFields));
    u[0x29] = 0x62;                 // sort order: international
    u[header::Version] = 0x0C;      // version 7
    putLe16(u + 0x3A, 1);           // blocks of the largest size
}

// 418 rounds up to 2048, and 2049 to 4096.
size_t roundUp(size_t n) { return (n + HeaderUnit - 1) / HeaderUnit * HeaderUnit; }

// At most NameLength − 1 bytes are copied into the zero-filled header, so the slot keeps a
// terminating zero. at advances by the whole slot whatever the name's length.
void appendName(std::string& h, size_t& at, const QByteArray& name)
{
    std::memcpy(h.data() + at, name.constData(), size_t(std::min<qsizetype>(name.size(), NameLength - 1)));
    at += NameLength;
}

} // namespace

std::string tableHeader(const std::vector<FieldLayout>& fields, int keyFields, int blockKb, int codePage, const QByteArray& tableName)
{
    const size_t n = fields.size();
    size_t names = 0;
    int recordLength = 0;
    for (const FieldLayout& f : fields) {
        names += size_t(f.name.size()) + 1;
        recordLength += f.length;
    }
    // For fields ID and NAME: names = 3 + 5 = 8, so used = 120 + 4 + 4 + 8 + 261 + 8 + 4 + 9 =
    // 418, rounded to 2048.
    const size_t used = 0x78 + 2 * n + 4 + 4 * n + NameLength + names + 2 * n + sizeof SortOrderName;
    std::string h(roundUp(used), '\0');
    putCommon(h, recordLength, keyFields > 0 ? KeyedTable : PlainTable, blockKb, int(n), keyFields);
    auto* u = reinterpret_cast<unsigned char*>(h.data());
    putLe32(u + 0x25, 0xFF00FF00u); // not encrypted
    putLe16(u + 0x58, 0x010C);
    putLe16(u + 0x5A, 0x010C);
    putLe16(u + 0x64, uint32_t(n + 1)); // the next field number
    putLe16(u + 0x6A, uint32_t(codePage));
    size_t at = 0x78;
    for (const FieldLayout& f : fields) {
        u[at++] = f.type;
        // A BCD field stores its decimals here instead of its length; its length is always
        // BcdLength.
        u[at++] = static_cast<unsigned char>(f.type == Bcd ? f.decimals : f.length);
    }
    at += 4 + 4 * n; // name pointers: rebuilt by readers when they load the header
    appendName(h, at, tableName);
    for (const FieldLayout& f : fields) {
        std::memcpy(h.data() + at, f.name.constData(), size_t(f.name.size()));
        at += size_t(f.name.size()) + 1;
    }
    // Field numbers 1 to n, one 2-byte value per field.
    for (size_t i = 0; i < n; ++i, at += 2)
        putLe16(u + at, uint32_t(i + 1));
    std::memcpy(h.data() + at, SortOrderName, sizeof SortOrderName);
    return h;
}

// A block loses 6 bytes to its header, and each entry takes its key plus 6 bytes: a 4-byte key in
// 32 KB blocks gives (32768 − 6) / 10 = 3276 entries.
int indexEntriesPerBlock(int keyLength, int blockKb) { return (blockKb * 1024 - 6) / (keyLength + 6); }

std::string primaryIndexFile(const std::vector<FieldLayout>& keyFields, const std::vector<IndexEntry>& entries, int blockKb,
                             const QByteArray& tableName)
{
    int keyLength = 0;
    for (const FieldLayout& f : keyFields)
        keyLength += f.length;
    const int entryLength = keyLength + 6;
    const size_t k = keyFields.size();
    // Each entry is the key followed by three numbers (the block, its
    // record count and a spare); the header describes the key fields alone.
    std::string h(roundUp(0x58 + 2 * k + 4 + NameLength), '\0');
    putCommon(h, entryLength, PrimaryIndex, blockKb, int(k), int(k));
    auto* u = reinterpret_cast<unsigned char*>(h.data());
    putLe32(u + header::RecordCount, uint32_t(entries.size()));
    // With entries, block 1 is the only block and the index has one level; an empty index keeps
    // these fields zero and is the header alone.
    if (!entries.empty()) {
        for (int at : {header::NextBlock, header::FileBlocks, header::FirstBlock, header::LastBlock, header::IndexRoot})
            putLe16(u + at, 1);
        u[header::IndexLevels] = 1;
    }
    size_t at = 0x58;
    for (const FieldLayout& f : keyFields) {
        u[at++] = f.type;
        u[at++] = static_cast<unsigned char>(f.type == Bcd ? f.decimals : f.length);
    }
    at += 4;
    appendName(h, at, tableName);
    if (entries.empty())
        return h;
    const size_t blockStart = h.size();
    // The single block follows the header, zero-filled.
    h.resize(blockStart + size_t(blockKb) * 1024, '\0');
    u = reinterpret_cast<unsigned char*>(h.data()) + blockStart;
    // Byte 4 holds the offset of the last entry in the block: 3 entries of 10 bytes give 20. The
    // early return means this is never computed for zero entries.
    putLe16(u + 4, uint32_t(int16_t((int(entries.size()) - 1) * entryLength)));
    unsigned char* p = u + 6;
    for (const IndexEntry& e : entries) {
        std::memcpy(p, e.key.data(), size_t(keyLength));
        // The three numbers are 2-byte flipped integers, like those getFlipped reads.
        putFlipped(p + keyLength, e.block, 2);
        putFlipped(p + keyLength + 2, e.records, 2);
        putFlipped(p + keyLength + 4, 0, 2);
        p += entryLength;
    }
    return h;
}

// One zero-filled BlobChunk, with 1 as a 16-bit value at byte 1.
std::string blobFileHeader()
{
    std::string h(size_t(BlobChunk), '\0');
    putLe16(reinterpret_cast<unsigned char*>(h.data()) + 1, 1); // the header is one chunk
    return h;
}

} // namespace legacy::paradox
