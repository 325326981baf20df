#include "core/FastCompress.h"

#include <QIODevice>
#include <algorithm>
#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr int kHashBias = 4096;

inline std::uint64_t load64(const std::uint8_t* p)
{
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Index of the first differing byte of two 8-byte words that differ (the
// words were loaded from memory in native order).
inline int firstDifferentByte(std::uint64_t diff)
{
    if constexpr (std::endian::native == std::endian::little)
        return std::countr_zero(diff) / 8;
    else
        return std::countl_zero(diff) / 8;
}

// Length of the run of b[x] starting at x, counting up to `limit` bytes.
// The caller knows that b[x + 1] == b[x]. The buffer has eight readable
// bytes past x + limit.
inline int runLength(const std::uint8_t* b, int x, int limit)
{
    const std::uint64_t pattern = std::uint64_t(b[x]) * 0x0101010101010101ull;
    int length = 2;
    while (length + 8 <= limit) {
        const std::uint64_t diff = load64(b + x + length) ^ pattern;
        if (diff != 0)
            return length + firstDifferentByte(diff);
        length += 8;
    }
    while (length < limit && b[x + length] == b[x])
        ++length;
    return length;
}

// Number of equal bytes at x and at p, at most `limit` (<= 18). The buffer
// has eighteen readable bytes from x and from p.
inline int matchLength(const std::uint8_t* b, int p, int x, int limit)
{
    int length;
    std::uint64_t diff = load64(b + x) ^ load64(b + p);
    if (diff != 0) {
        length = firstDifferentByte(diff);
    } else {
        diff = load64(b + x + 8) ^ load64(b + p + 8);
        if (diff != 0)
            length = 8 + firstDifferentByte(diff);
        else if (b[x + 16] != b[p + 16])
            length = 16;
        else
            length = b[x + 17] != b[p + 17] ? 17 : 18;
    }
    return std::min(length, limit);
}

// The hash of the three bytes at every position 0..n-1 (reading up to
// b[n + 1]). ((b0 * 16 xor b1) * 16 xor b2) fits 16 bits, and
// only the low 16 bits of its product with 40543 reach the hash, so 16-bit
// lanes compute it exactly.
void hashPositions(const std::uint8_t* b, int n, std::uint16_t* hashes)
{
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i factor = _mm_set1_epi16(short(40543));
    for (; i + 8 <= n; i += 8) {
        const __m128i b0 = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(b + i)), zero);
        const __m128i b1 = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(b + i + 1)), zero);
        const __m128i b2 = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(b + i + 2)), zero);
        const __m128i v = _mm_xor_si128(_mm_xor_si128(_mm_slli_epi16(b0, 8), _mm_slli_epi16(b1, 4)), b2);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(hashes + i), _mm_srli_epi16(_mm_mullo_epi16(v, factor), 4));
    }
#endif
    for (; i < n; ++i)
        hashes[i] = std::uint16_t(
            (((((std::uint32_t(b[i]) << 4) ^ b[i + 1]) << 4) ^ b[i + 2]) * 40543u >> 4) & 0x0FFFu);
}

// Reads until `size` bytes arrived or the device has no more; -1 on a read error.
int readFully(QIODevice& device, std::uint8_t* data, int size)
{
    int got = 0;
    while (got < size) {
        const qint64 n = device.read(reinterpret_cast<char*>(data) + got, size - got);
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        got += int(n);
    }
    return got;
}

} // namespace

TFastCompress::TFastCompress() = default;

int TFastCompress::CompressBlock(const std::uint8_t* source, int sourceLength, std::uint8_t* destination)
{
    if (sourceLength < 0 || sourceLength > kBlockSize)
        return -1;
    if (sourceLength > 0)
        std::memcpy(m_input.data(), source, std::size_t(sourceLength));
    return compressInput(sourceLength, destination);
}

// The input is in m_input[0..n-1]. Every choice below (hash, table update,
// run before match, the order of the tests) is part of the packed format.
int TFastCompress::compressInput(int n, std::uint8_t* o)
{
    std::uint8_t* const b = m_input.data();
    // The hash of the last two positions reads these; zero keeps the output
    // independent of what an earlier block left there.
    b[n] = 0;
    b[n + 1] = 0;
    std::int16_t* const table = m_hash.data();
    std::memset(table, 0, sizeof m_hash); // every entry empty
    // Hashes depend on the input alone: computed up front, they leave the
    // item loop's chain of dependent steps.
    std::uint16_t* const hashes = m_positionHash.data();
    hashPositions(b, n, hashes);

    o[0] = kCompressedFlag;
    int z = 1; // position of the current control word
    int y = 3; // output position
    int x = 0; // input position
    int items = 0;
    std::uint32_t control = 0;

    while (x < n && y <= n) {
        if (items == 16) {
            o[z] = std::uint8_t(control >> 8);
            o[z + 1] = std::uint8_t(control);
            z = y;
            y += 2;
            items = 0;
            control = 0;
        }
        const std::uint8_t c = b[x];
        int run = 1;
        if (x + 1 < n && b[x + 1] == c)
            run = runLength(b, x, std::min(n - x, 4095));
        if (run >= 16) {
            o[y] = 0;
            o[y + 1] = std::uint8_t((run - 16) >> 8);
            o[y + 2] = std::uint8_t(run - 16);
            o[y + 3] = c;
            y += 4;
            x += run;
            control = control * 2 + 1;
        } else {
            const std::uint32_t h = hashes[x];
            // Entries hold position + 4096 (0 when empty), so that an empty
            // entry reads as too far back: one test instead of two.
            const int distance = x + kHashBias - table[h];
            table[h] = std::int16_t(x + kHashBias);
            int match = 0;
            if (distance < 4096)
                match = matchLength(b, x - distance, x, std::min(18, n - x));
            if (match >= 3) {
                const unsigned v = unsigned(distance) * 16 + unsigned(match - 3);
                o[y] = std::uint8_t(v >> 8);
                o[y + 1] = std::uint8_t(v);
                y += 2;
                x += match;
                control = control * 2 + 1;
            } else {
                o[y++] = c;
                ++x;
                control *= 2;
            }
        }
        ++items;
    }
    control <<= (16 - items);
    o[z] = std::uint8_t(control >> 8);
    o[z + 1] = std::uint8_t(control);

    if (y > n) {
        o[0] = kStoredFlag;
        if (n > 0)
            std::memcpy(o + 1, b, std::size_t(n));
        return n + 1;
    }
    return y;
}

int TFastCompress::DecompressBlock(const std::uint8_t* p, int m, std::uint8_t* out)
{
    if (m <= 0 || m > kMaxPackedLength)
        return -1;
    if (p[0] == kStoredFlag) {
        if (m > 1)
            std::memcpy(out, p + 1, std::size_t(m - 1));
        return m - 1;
    }
    if (m < 3)
        return -1; // the first control word is cut

    std::uint32_t control = (std::uint32_t(p[1]) << 8) | p[2];
    int bits = 16;
    int x = 3;
    int y = 0;
    while (x < m) {
        if (bits == 0) {
            // A control word always has an item after it.
            if (x + 2 >= m)
                return -1;
            control = (std::uint32_t(p[x]) << 8) | p[x + 1];
            x += 2;
            bits = 16;
        }
        // The literals before the next copy item (the control word's
        // leading zero bits) are bytes in a row: copied at once. The zero
        // bits that pad the last word stop at the block's end.
        const int literals = std::min({std::countl_zero(std::uint16_t(control)), bits, m - x});
        if (literals > 0) {
            if (literals > kBlockSize - y)
                return -1;
            if (x + 16 <= m && y + 16 <= kBlockSize)
                std::memcpy(out + y, p + x, 16); // the bytes past `literals` are rewritten next
            else
                std::memcpy(out + y, p + x, std::size_t(literals));
            x += literals;
            y += literals;
            control <<= literals;
            bits -= literals;
            continue;
        }
        if (x + 2 > m)
            return -1;
        const int distance = (int(p[x]) << 4) | (p[x + 1] >> 4);
        if (distance == 0) {
            if (x + 4 > m)
                return -1;
            const int count = ((int(p[x + 1]) << 8) | p[x + 2]) + 16;
            if (count > kBlockSize - y)
                return -1;
            std::memset(out + y, p[x + 3], std::size_t(count));
            y += count;
            x += 4;
        } else {
            const int length = (p[x + 1] & 0x0F) + 3;
            if (distance > y || length > kBlockSize - y)
                return -1;
            std::uint8_t* d = out + y;
            const std::uint8_t* s = d - distance;
            if (distance >= 18 && y + 18 <= kBlockSize) {
                // No overlap: one fixed-size copy (the bytes past `length`
                // are rewritten by the items that follow).
                std::memcpy(d, s, 18);
            } else if (distance >= 8 && y + 24 <= kBlockSize) {
                // Pieces of eight, each read from bytes already written.
                for (int i = 0; i < length; i += 8)
                    std::memcpy(d + i, s + i, 8);
            } else if (distance == 1) {
                std::memset(d, *s, std::size_t(length));
            } else {
                for (int i = 0; i < length; ++i)
                    d[i] = s[i];
            }
            y += length;
            x += 2;
        }
        control <<= 1;
        --bits;
    }
    return y;
}

qint64 TFastCompress::CompressStream(QIODevice& source, QIODevice& destination)
{
    qint64 written = 0;
    for (;;) {
        const int n = readFully(source, m_input.data(), kBlockSize);
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        std::uint8_t* record = m_output.data();
        const int packed = compressInput(n, record + 2);
        record[0] = std::uint8_t(packed);
        record[1] = std::uint8_t(packed >> 8);
        if (destination.write(reinterpret_cast<const char*>(record), packed + 2) != packed + 2)
            return -1;
        written += packed + 2;
        if (n < kBlockSize)
            break;
    }
    return written;
}

qint64 TFastCompress::DecompressStream(QIODevice& source, QIODevice& destination)
{
    qint64 written = 0;
    for (;;) {
        std::uint8_t header[2];
        const int got = readFully(source, header, 2);
        if (got == 0)
            break;
        if (got != 2)
            return -1;
        const int length = header[0] | (header[1] << 8);
        if (length == 0 || length > kMaxPackedLength)
            return -1;
        if (readFully(source, m_input.data(), length) != length)
            return -1;
        const int n = DecompressBlock(m_input.data(), length, m_output.data());
        if (n < 0)
            return -1;
        if (n > 0 && destination.write(reinterpret_cast<const char*>(m_output.data()), n) != n)
            return -1;
        written += n;
    }
    return written;
}
