#pragma once
// The byte layout of Paradox table files: field type codes, the way
// numbers, dates and times are stored so that their bytes sort as the
// values do, and the headers of new table (.DB), primary index (.PX) and
// blob (.MB) files.

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

namespace legacy::paradox {

enum FieldType : unsigned char {
    Alpha = 0x01,
    Date = 0x02,
    Short = 0x03,
    Long = 0x04,
    Money = 0x05,
    Number = 0x06,
    Logical = 0x09,
    Memo = 0x0C,
    Binary = 0x0D,
    FmtMemo = 0x0E,
    Ole = 0x0F,
    Graphic = 0x10,
    Time = 0x14,
    Timestamp = 0x15,
    AutoInc = 0x16,
    Bcd = 0x17,
    Bytes = 0x18,
};

inline bool isBlobType(unsigned char t) { return t >= Memo && t <= Graphic; }
// Bytes a blob field keeps in the record besides its leader: offset,
// length and modification number.
constexpr int BlobPointerLength = 10;
// Day 1 (of dates and timestamps) is 1 January of the year 1.
constexpr int64_t JulianDayBeforeYearOne = 1721425;
constexpr int64_t MsPerDay = 86400000;
// The blob file is made of chunks of this size.
constexpr int64_t BlobChunk = 4096;

inline uint32_t le16(const unsigned char* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
inline uint32_t le32(const unsigned char* p) { return le16(p) | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
inline void putLe16(unsigned char* p, uint32_t v) { p[0] = v & 0xFF, p[1] = (v >> 8) & 0xFF; }
inline void putLe32(unsigned char* p, uint32_t v) { putLe16(p, v), putLe16(p + 2, v >> 16); }

// Integers: big-endian with the sign bit flipped.
int64_t getFlipped(const unsigned char* p, int bytes);
void putFlipped(unsigned char* p, int64_t value, int bytes);
// Doubles: big-endian, positive ones with the sign bit set, negative ones
// with every bit inverted.
double getFlippedDouble(const unsigned char* p);
void putFlippedDouble(unsigned char* p, double value);

// BCD numbers: 17 bytes, the first the sign (0x80 when not negative), a
// marker bit and the count of decimals, then 32 digits, one a nibble, the
// last `decimals` of them after the point; a negative number has every
// digit nibble inverted.
constexpr int BcdLength = 17;
constexpr int BcdDigits = 32;
double getBcd(const unsigned char* p);
// False when the value needs more digits before the point than there are.
bool putBcd(unsigned char* p, double value, int decimals);

// Offsets in the header of a table or index file.
namespace header {
constexpr int RecordLength = 0x00;
constexpr int HeaderLength = 0x02;
constexpr int FileType = 0x04;
constexpr int BlockKb = 0x05;
constexpr int RecordCount = 0x06;
constexpr int NextBlock = 0x0A;
constexpr int FileBlocks = 0x0C;
constexpr int FirstBlock = 0x0E;
constexpr int LastBlock = 0x10;
constexpr int IndexRoot = 0x1E;
constexpr int IndexLevels = 0x20;
constexpr int FieldCount = 0x21;
constexpr int KeyFields = 0x23;
constexpr int ChangeCount = 0x2D;
constexpr int Version = 0x39;
constexpr int AutoIncrement = 0x49;
} // namespace header

enum FileType : unsigned char { KeyedTable = 0, PrimaryIndex = 1, PlainTable = 2 };

struct FieldLayout {
    QByteArray name; // in the table's code page
    unsigned char type = Alpha;
    int length = 0;   // bytes in the record
    int decimals = 0; // of a BCD field, which its descriptor gives in place of its length
};

// The header of an empty table file (version 7) with these fields, the
// first `keyFields` of them its key.
std::string tableHeader(const std::vector<FieldLayout>& fields, int keyFields, int blockKb, int codePage, const QByteArray& tableName);

// A whole primary index file with one level: one entry per data block,
// each the block's first key, its number and its record count.
struct IndexEntry {
    std::string key;
    int block = 0;
    int records = 0;
};
std::string primaryIndexFile(const std::vector<FieldLayout>& keyFields, const std::vector<IndexEntry>& entries, int blockKb,
                             const QByteArray& tableName);
// The entries one index block of `blockKb` can hold for keys of `keyLength`.
int indexEntriesPerBlock(int keyLength, int blockKb);

// The first chunk of a new blob file.
std::string blobFileHeader();

} // namespace legacy::paradox
