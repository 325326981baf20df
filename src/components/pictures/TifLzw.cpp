/*
 * Decodes one TIFF LZW strip into a caller's buffer, piece by piece, keeping its bit reader and
 * string table between calls. A string longer than the room left is finished in m_pending, and the
 * next call hands that remainder out before it decodes anything further. The table stores each
 * string as a prefix code plus a suffix byte, so output is built backwards along the prefix chain.
 * Strings made of a single repeated byte are written with memset instead.
 */
#include "components/pictures/TifLzw.h"

#include "components/pictures/TifMap.h"

#include <cstring>

TTiffLzwDecoder::TTiffLzwDecoder(const uchar* data, qint64 size) : m_data(data), m_size(size)
{
    // Codes 0 to 255 are the single-byte strings. Each of them counts as repeated, so longer
    // strings can inherit that flag.
    for (int code = 0; code < kClear; ++code)
        m_table[code] = {0, 1, quint8(code), quint8(code), true};
}

qint64 TTiffLzwDecoder::read(uchar* out, qint64 count)
{
    qint64 done = 0;
    // The pending remainder is only ever written once it has been fully handed out. A call whose
    // count is smaller than the remainder returns without decoding, so the buffer is never
    // overwritten early.
    if (m_pendingBegin < m_pendingEnd) {
        const qint64 n = qMin<qint64>(count, m_pendingEnd - m_pendingBegin);
        std::memcpy(out, m_pending + m_pendingBegin, size_t(n));
        m_pendingBegin += int(n);
        done = n;
    }
    if (m_ended)
        return done;

    // The state lives in locals while decoding: the output bytes could
    // otherwise alias the members and force them back to memory each time.
    const uchar* const data = m_data;
    const qint64 size = m_size;
    qint64 pos = m_pos;
    quint64 bits = m_bits;
    int bitCount = m_bitCount;
    int next = m_next;
    int width = m_width;
    int prev = m_prev;
    Entry* const table = m_table;

    while (done < count) {
        if (bitCount < width) {
            // Three bytes are taken at once while they are there. At most 11 bits remain unread
            // beforehand, so the buffer holds at most 35 bits.
            if (size - pos >= 3) {
                bits = bits << 24 | quint64(data[pos]) << 16 | quint64(data[pos + 1]) << 8 | data[pos + 2];
                pos += 3;
                bitCount += 24;
            } else {
                while (bitCount < width) {
                    if (pos >= size)
                        TTifmap::RaiseTifError(TTifError::UnexpectedEof);
                    bits = bits << 8 | data[pos++];
                    bitCount += 8;
                }
            }
        }
        bitCount -= width;
        // Codes are read most significant bit first from the top of the unread bits. For example,
        // with bitCount 20 and width 9, the code is bits 19 to 11.
        int code = int((bits >> bitCount) & ((1u << width) - 1));

        if (code == kClear) {
            next = kFirstFree;
            width = 9;
            prev = -1;
            continue;
        }
        if (code == kEnd) {
            m_ended = true;
            break;
        }
        if (prev < 0) {
            // The first string after a clear (or at the strip's start) is a
            // single byte; there is nothing else it could refer to.
            if (code > 255)
                TTifmap::RaiseTifError(TTifError::BadCode);
            out[done++] = quint8(code);
            prev = code;
            continue;
        }
        if (next >= kMaxCodes)
            TTifmap::RaiseTifError(TTifError::BadCode);
        // A code beyond the table is taken as the next free one: the
        // previous string followed by its own first byte.
        const int entry = next++;
        if (code > entry)
            code = entry;
        const Entry& previous = table[prev];
        const quint8 suffix = code < entry ? table[code].first : previous.first;
        table[entry] = {quint16(prev), quint16(previous.length + 1), suffix, previous.first,
                        previous.repeated && suffix == previous.first};
        // The width grows one code early. Once entry 510 is added, next is 511, and 511 + 1 == 512
        // == 1 << 9, so the following code is read in 10 bits. Width stays at 12 after that.
        if (next + 1 == 1 << width && width < kMaxWidth)
            ++width;
        prev = code;

        if (code < 256) {
            out[done++] = quint8(code);
            continue;
        }
        const Entry& string = table[code];
        const int length = string.length;
        const qint64 room = count - done;
        // When the string does not fit, it is built whole in m_pending and only the part that fits
        // is copied out.
        uchar* target = length <= room ? out + done : m_pending;
        if (string.repeated) {
            std::memset(target, string.first, size_t(length));
        } else {
            uchar* p = target + length;
            // The string is written from its last byte back to its first, following the prefix
            // chain. When code equals the entry just added, this walks the new entry.
            for (int c = code; p > target; c = table[c].prefix)
                *--p = table[c].suffix;
        }
        if (length <= room) {
            done += length;
        } else {
            std::memcpy(out + done, m_pending, size_t(room));
            // The rest of the string, from room to its length, waits for the next call. This call
            // then reports a full count.
            m_pendingBegin = int(room);
            m_pendingEnd = length;
            done = count;
        }
    }

    m_pos = pos;
    m_bits = bits;
    m_bitCount = bitCount;
    m_next = next;
    m_width = width;
    m_prev = prev;
    return done;
}
