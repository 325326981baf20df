#pragma once
// Writes the text of COPY rows into a byte array through a plain pointer:
// the array is grown ahead in steps and cut back to what was written when
// the writer closes, so that a value costs no call into the array.

#include <QByteArray>
#include <algorithm>

class PgCopyLineWriter {
public:
    explicit PgCopyLineWriter(QByteArray& bytes) : m_bytes(bytes) { open(); }
    PgCopyLineWriter(const PgCopyLineWriter&) = delete;
    PgCopyLineWriter& operator=(const PgCopyLineWriter&) = delete;
    ~PgCopyLineWriter() { close(); }

    // Where the next `count` bytes go; advance() past what was written.
    char* room(qsizetype count)
    {
        if (m_end - m_at < count)
            grow(count);
        return m_at;
    }
    void advance(char* to) { m_at = to; }
    void put(char c) { *room(1) = c; ++m_at; }
    void put(const char* text, qsizetype count)
    {
        std::copy_n(text, count, room(count));
        m_at += count;
    }
    qsizetype size() const { return m_at - m_base; }
    // Back to `size` bytes (a row taken back).
    void cut(qsizetype size) { m_at = m_base + size; }

    // The array at its written size, for writing into it directly; open()
    // goes on after what it then holds.
    void close()
    {
        if (m_base)
            m_bytes.resize(m_at - m_base);
        m_base = m_at = m_end = nullptr;
    }
    void open()
    {
        const qsizetype used = m_bytes.size();
        if (m_bytes.capacity() < used + 64)
            m_bytes.reserve(std::max<qsizetype>(2 * m_bytes.capacity(), used + 64));
        m_bytes.resize(m_bytes.capacity());
        m_base = m_bytes.data();
        m_at = m_base + used;
        m_end = m_base + m_bytes.size();
    }

private:
    void grow(qsizetype count)
    {
        const qsizetype used = m_at - m_base;
        m_bytes.resize(used);
        m_bytes.reserve(std::max<qsizetype>(2 * m_bytes.capacity(), used + count + 64));
        open();
    }

    QByteArray& m_bytes;
    char* m_base = nullptr;
    char* m_at = nullptr;
    char* m_end = nullptr;
};
