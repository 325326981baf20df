/*
 * Decodes the variable-width LZW codes of GIF image data into pixel indices, on demand. read first
 * drains any leftover of the previous string, then pulls codes with nextCode, grows the string
 * table and writes each string through emitString. emitString parks whatever does not fit in
 * m_pending for the next call. resetTable restores the code width and the table state at
 * construction and at every clear code.
 */
#include "components/pictures/GifLzw.h"

#include "components/pictures/GifMap.h"

#include <cstring>

TGifLzwDecoder::TGifLzwDecoder(const uchar* codes, qint64 size, int minCodeSize, bool truncated)
    : m_data(codes), m_size(size), m_truncated(truncated), m_minCodeSize(minCodeSize),
      m_clear(1 << minCodeSize), m_end(m_clear + 1)
{
    // Root codes 0 to clear-1 are one-pixel strings standing for themselves; entries above the end
    // code are built during decoding.
    for (int code = 0; code < m_clear; ++code) {
        m_prefix[code] = 0;
        m_length[code] = 1;
        m_suffix[code] = quint8(code);
        m_first[code] = quint8(code);
    }
    // A stream that does not begin with a clear code starts from the same
    // empty table.
    resetTable();
}

void TGifLzwDecoder::resetTable()
{
    // For minCodeSize 8, clear is 256, end is 257 and the next free entry is 258; codes start at 9
    // bits and widen when next reaches 512.
    m_width = m_minCodeSize + 1;
    m_limit = 1 << m_width;
    m_next = m_end + 1;
    m_prev = -1;
}

int TGifLzwDecoder::nextCode()
{
    while (m_bitCount < m_width) {
        if (m_pos >= m_size)
            TGifmap::RaiseGifError(m_truncated ? TGifError::UnexpectedEof : TGifError::NoData);
        // Bits are taken least significant first, so the low bits of the first byte form the first
        // code.
        m_bits |= quint32(m_data[m_pos++]) << m_bitCount;
        m_bitCount += 8;
    }
    const int code = int(m_bits & ((1u << m_width) - 1));
    m_bits >>= m_width;
    m_bitCount -= m_width;
    return code;
}

qint64 TGifLzwDecoder::emitString(int code, uchar* out, qint64 room)
{
    const int length = m_length[code];
    // A string longer than the space left is built whole in m_pending, and only its first room
    // pixels are copied out.
    uchar* target = length <= room ? out : m_pending;
    // The chain runs from the last pixel back to the first.
    uchar* p = target + length;
    for (int i = 0; i < length; ++i) {
        *--p = m_suffix[code];
        code = m_prefix[code];
    }
    if (target == out)
        return length;
    std::memcpy(out, m_pending, size_t(room));
    m_pendingBegin = int(room);
    m_pendingEnd = length;
    return room;
}

qint64 TGifLzwDecoder::read(uchar* out, qint64 count)
{
    qint64 done = 0;
    // Leftover pixels from a string cut off by the previous call come first, so a row continues
    // where the last one stopped.
    if (m_pendingBegin < m_pendingEnd) {
        const qint64 n = qMin<qint64>(count, m_pendingEnd - m_pendingBegin);
        std::memcpy(out, m_pending + m_pendingBegin, size_t(n));
        m_pendingBegin += int(n);
        done = n;
    }
    while (done < count && !m_ended) {
        int code = nextCode();
        if (code == m_clear) {
            resetTable();
            continue;
        }
        if (code == m_end) {
            if (m_prev < 0)
                TGifmap::RaiseGifError(TGifError::BadCode);
            m_ended = true;
            break;
        }
        if (m_prev < 0) {
            // The first string after a clear is a single pixel.
            if (code >= m_next)
                code = 0;
            out[done++] = m_suffix[code];
            m_prev = code;
            continue;
        }
        if (code > m_next || (code == m_next && m_next >= kMaxCodes))
            TGifmap::RaiseGifError(TGifError::BadCode);
        // A full table takes no more entries until the encoder clears it.
        if (m_next < kMaxCodes) {
            const int entry = m_next;
            m_prefix[entry] = quint16(m_prev);
            // When code equals the entry being made, its string is not yet in the table, so its
            // last pixel is the first pixel of the previous string.
            m_suffix[entry] = code < entry ? m_first[code] : m_first[m_prev];
            m_length[entry] = quint16(m_length[m_prev] + 1);
            m_first[entry] = m_first[m_prev];
            ++m_next;
            // For minCodeSize 2, entries start at 6 with 3-bit codes; adding entry 7 makes next 8,
            // so the width becomes 4. Once codes reach 12 bits, the width stays there.
            if (m_next == m_limit && m_width < kMaxWidth) {
                ++m_width;
                m_limit <<= 1;
            }
        }
        done += emitString(code, out + done, count - done);
        m_prev = code;
    }
    return done;
}
