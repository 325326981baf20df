// How RowStore reads its encoded values, inline: the store itself and
// the grid's reads of it (TDataSet::VisibleRowValue) decode a cell
// without a call. Only those two include this.
#pragma once

#include "platform/dbengine/RowStore.h"

#include <cstring>

namespace rowstorebytes {
using Tag = RowStore::Tag;
constexpr Tag TagNull = RowStore::TagNull, TagInt32 = RowStore::TagInt32, TagInt64 = RowStore::TagInt64,
              TagDouble = RowStore::TagDouble, TagFalse = RowStore::TagFalse, TagTrue = RowStore::TagTrue,
              TagDate = RowStore::TagDate, TagText = RowStore::TagText, TagBytes = RowStore::TagBytes;

inline uint64_t readLength(const char*& p)
{
    uint64_t v = 0;
    int shift = 0;
    for (;;) {
        auto b = uint8_t(*p++);
        v |= uint64_t(b & 0x7F) << shift;
        if (!(b & 0x80))
            return v;
        shift += 7;
    }
}

template <class T>
T readRaw(const char*& p)
{
    T v;
    std::memcpy(&v, p, sizeof(T));
    p += sizeof(T);
    return v;
}

inline Variant bytesVariant(const char* data, qsizetype length)
{
    // Binary values travel as texts whose characters are the bytes 0-255.
    return Variant(QString::fromLatin1(data, length));
}

[[gnu::always_inline]] inline Variant numberFor(qint64 v, TFieldType type)
{
    switch (type) {
    case ftSmallint:
        if (v >= -32768 && v <= 32767)
            return Variant::fromSmallInt(qint16(v));
        return Variant(v);
    case ftInteger: case ftWord: case ftAutoInc:
        if (v >= INT32_MIN && v <= INT32_MAX)
            return Variant(int(v));
        return Variant(v);
    case ftFloat: case ftCurrency: case ftBCD:
        return Variant(double(v));
    case ftBoolean:
        return Variant(v != 0);
    case ftDate: case ftTime: case ftDateTime:
        return Variant::fromDateTime(double(v));
    case ftString: case ftFixedChar: case ftWideString: case ftMemo: case ftFmtMemo:
        return Variant(QString::number(v));
    default:
        return Variant(v);
    }
}

[[gnu::always_inline]] inline Variant doubleFor(double v, TFieldType type)
{
    switch (type) {
    case ftDate: case ftTime: case ftDateTime:
        return Variant::fromDateTime(v);
    case ftString: case ftFixedChar: case ftWideString: case ftMemo: case ftFmtMemo:
        return Variant(Variant(v).toString());
    default:
        return Variant(v);
    }
}

// A stored text as a QString. Most are ASCII: found so eight bytes at a
// time and widened by Latin-1 (the same string QString::fromUtf8 gives,
// which reads any other).
inline QString textOf(const char* s, qsizetype n)
{
    if (n == 0)
        return QString::fromUtf8(s, n);
    uint64_t bits = 0;
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t word;
        std::memcpy(&word, s + i, sizeof word);
        bits |= word;
    }
    for (; i < n; ++i)
        bits |= static_cast<unsigned char>(s[i]);
    if (bits & 0x8080808080808080ULL)
        return QString::fromUtf8(s, n);
    return QString::fromLatin1(s, n);
}

// Forced inline: value() runs it for every cell a grid reads.
[[gnu::always_inline]] inline Variant decodeOne(const char*& p, TFieldType type)
{
    switch (Tag(*p++)) {
    case TagNull:
        return Variant::Null();
    case TagInt32:
        return numberFor(readRaw<int32_t>(p), type);
    case TagInt64:
        return numberFor(readRaw<int64_t>(p), type);
    case TagDouble:
        return doubleFor(readRaw<double>(p), type);
    case TagFalse:
        return IsStringType(type) ? Variant(QStringLiteral("False")) : Variant(false);
    case TagTrue:
        return IsStringType(type) ? Variant(QStringLiteral("True")) : Variant(true);
    case TagDate:
        return Variant::fromDateTime(readRaw<double>(p));
    case TagText: {
        auto n = qsizetype(readLength(p));
        const char* s = p;
        p += n;
        return Variant(textOf(s, n));
    }
    case TagBytes: {
        auto n = qsizetype(readLength(p));
        const char* s = p;
        p += n;
        if (IsTextBlobType(type) || IsStringType(type))
            return Variant(QString::fromUtf8(s, n));
        return bytesVariant(s, n);
    }
    }
    return Variant::Null();
}

inline void skipOne(const char*& p)
{
    switch (Tag(*p++)) {
    case TagNull: case TagFalse: case TagTrue:
        return;
    case TagInt32:
        p += 4;
        return;
    case TagInt64: case TagDouble: case TagDate:
        p += 8;
        return;
    case TagText: case TagBytes:
        p += readLength(p);
        return;
    }
}

inline const char* skipRow(const char* p, int columns)
{
    for (int i = 0; i < columns; ++i)
        skipOne(p);
    return p;
}
} // namespace rowstorebytes

// Reading forward asks for the row just fetched, a grid for the rows of a
// screen just read: rows of the last block.
inline const char* RowStore::rowStart(qint64 row) const
{
    if (m_last && !m_last->offsets.empty() && row >= m_last->firstRow && row < m_rowCount)
        return m_last->data.get() + m_last->offsets[size_t(row - m_last->firstRow)];
    const Block& b = blockOf(row);
    return b.data.get() + b.offsets[size_t(row - b.firstRow)];
}

[[gnu::always_inline]] inline Variant RowStore::readValue(qint64 row, int column, TFieldType type) const
{
    const char* p;
    if (row == m_nextRow && column >= m_nextColumn)
        p = rowstorebytes::skipRow(m_nextAt, column - m_nextColumn);
    else
        p = rowstorebytes::skipRow(rowStart(row), column);
    Variant v = rowstorebytes::decodeOne(p, type);
    m_nextRow = row;
    m_nextColumn = column + 1;
    m_nextAt = p;
    return v;
}
