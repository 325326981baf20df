#pragma once
// Little-endian building blocks of EMF records: an appender that lays out
// record fields, and a bounds-checked view over one record for readers.

#include <QByteArray>
#include <QtEndian>
#include <cstring>
#include <optional>

namespace emf {

// Appends little-endian fields to a byte array.
class ByteAppender {
public:
    explicit ByteAppender(QByteArray& out) : m_out(out) {}
    void u8(quint8 v) { m_out.append(char(v)); }
    void u16(quint16 v) { put(qToLittleEndian(v)); }
    void u32(quint32 v) { put(qToLittleEndian(v)); }
    void i32(qint32 v) { put(qToLittleEndian(v)); }
    void i16(qint16 v) { put(qToLittleEndian(v)); }
    void f32(float v)
    {
        quint32 bits;
        std::memcpy(&bits, &v, 4);
        u32(bits);
    }
    void bytes(const void* data, qsizetype n) { m_out.append(static_cast<const char*>(data), n); }
    void zeros(qsizetype n) { m_out.append(n, '\0'); }
    // Pads with zero bytes up to a multiple of four.
    void pad4()
    {
        while (m_out.size() % 4 != 0)
            m_out.append('\0');
    }
    qsizetype size() const { return m_out.size(); }

private:
    template <class T>
    void put(T v) { m_out.append(reinterpret_cast<const char*>(&v), sizeof v); }
    QByteArray& m_out;
};

// A view over one record (or any byte range) whose reads are checked
// against its size: reading past the end yields nothing.
class RecordView {
public:
    RecordView() = default;
    RecordView(const uchar* data, quint32 size) : m_data(data), m_size(size) {}

    quint32 size() const { return m_size; }
    const uchar* data() const { return m_data; }
    // True when [offset, offset + length) lies inside the record.
    bool has(quint64 offset, quint64 length) const { return offset <= m_size && length <= m_size - offset; }

    std::optional<quint32> u32(quint64 off) const { return read<quint32>(off); }
    std::optional<qint32> i32(quint64 off) const { return read<qint32>(off); }
    std::optional<quint16> u16(quint64 off) const { return read<quint16>(off); }
    std::optional<qint16> i16(quint64 off) const { return read<qint16>(off); }
    std::optional<quint8> u8(quint64 off) const
    {
        if (!has(off, 1))
            return std::nullopt;
        return m_data[off];
    }
    std::optional<float> f32(quint64 off) const
    {
        auto bits = u32(off);
        if (!bits)
            return std::nullopt;
        float f;
        std::memcpy(&f, &*bits, 4);
        return f;
    }
    // Unchecked reads for callers that checked a whole range with has().
    quint32 u32At(quint64 off) const { return qFromLittleEndian<quint32>(m_data + off); }
    qint32 i32At(quint64 off) const { return qFromLittleEndian<qint32>(m_data + off); }
    qint16 i16At(quint64 off) const { return qFromLittleEndian<qint16>(m_data + off); }
    quint16 u16At(quint64 off) const { return qFromLittleEndian<quint16>(m_data + off); }

private:
    template <class T>
    std::optional<T> read(quint64 off) const
    {
        if (!has(off, sizeof(T)))
            return std::nullopt;
        return qFromLittleEndian<T>(m_data + off);
    }
    const uchar* m_data = nullptr;
    quint32 m_size = 0;
};

} // namespace emf
