#pragma once
// TGifLzwDecoder: the variable-width LZW decoder of GIF image data. It hands
// out pixels in pieces of any length, so that rows are filled straight from
// the code stream, and a string that runs past a row goes on in the next.

#include <QtGlobal>

class TGifLzwDecoder {
public:
    // codes: the image's data sub-blocks joined together; truncated: the
    // file ended inside them (running out of codes is then "Unexpected EOF"
    // rather than "No data").
    TGifLzwDecoder(const uchar* codes, qint64 size, int minCodeSize, bool truncated);

    // Writes up to count pixels to out; fewer only once the end code is read.
    // A fault in the code stream raises EGifException.
    qint64 read(uchar* out, qint64 count);

private:
    static constexpr int kMaxCodes = 4096;
    static constexpr int kMaxWidth = 12;

    int nextCode();
    void resetTable();
    // Writes the string of code to out, which has room for `room` pixels;
    // what does not fit is kept for the next read. Returns pixels written.
    qint64 emitString(int code, uchar* out, qint64 room);

    const uchar* m_data;
    qint64 m_size;
    qint64 m_pos = 0;
    bool m_truncated;
    quint32 m_bits = 0;
    int m_bitCount = 0;

    int m_minCodeSize;
    int m_clear;
    int m_end;
    int m_next = 0;
    int m_width = 0;
    int m_limit = 0;
    int m_prev = -1;  // -1: no string yet since the last clear
    bool m_ended = false;

    quint16 m_prefix[kMaxCodes];
    quint16 m_length[kMaxCodes];
    quint8 m_suffix[kMaxCodes];
    quint8 m_first[kMaxCodes];

    // The part of the last string that did not fit into the caller's buffer.
    uchar m_pending[kMaxCodes];
    int m_pendingBegin = 0;
    int m_pendingEnd = 0;
};
