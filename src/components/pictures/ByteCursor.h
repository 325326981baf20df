#pragma once
// TByteCursor: a bounds-checked reading position in a file held in memory.
// A read or a seek past the end calls the decoder's failure function, which
// raises the format's own exception; nothing is ever read outside the data.

#include <QtGlobal>

class TByteCursor {
public:
    using FailFunction = void (*)();  // must raise

    TByteCursor(const uchar* data, qint64 size, FailFunction onEnd)
        : m_data(data), m_size(size < 0 ? 0 : size), m_onEnd(onEnd) {}

    qint64 pos() const { return m_pos; }
    qint64 size() const { return m_size; }
    qint64 remaining() const { return m_size - m_pos; }
    bool atEnd() const { return m_pos >= m_size; }
    const uchar* data() const { return m_data; }

    void seek(qint64 pos)
    {
        if (pos < 0 || pos > m_size)
            fail();
        m_pos = pos;
    }
    void skip(qint64 count) { take(count); }

    // The next count bytes, all of which exist.
    const uchar* take(qint64 count)
    {
        if (count < 0 || count > m_size - m_pos)
            fail();
        const uchar* p = m_data + m_pos;
        m_pos += count;
        return p;
    }

    quint8 u8() { return *take(1); }
    quint16 u16le() { const uchar* p = take(2); return quint16(p[0] | p[1] << 8); }
    quint16 u16be() { const uchar* p = take(2); return quint16(p[0] << 8 | p[1]); }
    quint32 u32le()
    {
        const uchar* p = take(4);
        return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
    }
    quint32 u32be()
    {
        const uchar* p = take(4);
        return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
    }

    [[noreturn]] void fail() const
    {
        m_onEnd();
        qFatal("TByteCursor: the failure function returned");
    }

private:
    const uchar* m_data;
    qint64 m_size;
    qint64 m_pos = 0;
    FailFunction m_onEnd;
};
