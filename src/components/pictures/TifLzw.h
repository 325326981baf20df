#pragma once
// TTiffLzwDecoder: the LZW decoder of TIFF strips (codes most significant
// bit first, 9 to 12 bits, the width growing one code early). It hands out
// bytes in pieces of any length, so that a string may run over rows.

#include <QtGlobal>

class TTiffLzwDecoder {
public:
    TTiffLzwDecoder(const uchar* data, qint64 size);

    // Writes up to count bytes to out; fewer only once the end code is
    // read. Data that ends early or a full table raise ETifException.
    qint64 read(uchar* out, qint64 count);

private:
    static constexpr int kClear = 256;
    static constexpr int kEnd = 257;
    static constexpr int kFirstFree = 258;
    static constexpr int kMaxCodes = 4096;
    static constexpr int kMaxWidth = 12;

    struct Entry {
        quint16 prefix;
        quint16 length;
        quint8 suffix;
        quint8 first;
        bool repeated;  // every byte of the string is the same: a memset
    };

    const uchar* m_data;
    qint64 m_size;
    qint64 m_pos = 0;
    quint64 m_bits = 0;
    int m_bitCount = 0;

    int m_next = kFirstFree;
    int m_width = 9;
    int m_prev = -1;  // -1: no string since the last clear
    bool m_ended = false;

    Entry m_table[kMaxCodes];

    // The part of the last string that did not fit into the caller's buffer.
    uchar m_pending[kMaxCodes];
    int m_pendingBegin = 0;
    int m_pendingEnd = 0;
};
