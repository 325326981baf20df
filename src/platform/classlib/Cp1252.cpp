/*
 * Converts between code-page-1252 bytes and QChars, one byte per character. Bytes below 0x80 and
 * from 0xA0 up are the code point of the same number. The 32 bytes 0x80 to 0x9F go through a
 * table, which is looked up by index when decoding and searched when encoding. Decoding cannot
 * fail. Encoding either gives one byte per character or reports the first character that has no
 * byte.
 */
#include "platform/classlib/Cp1252.h"

#include "platform/classlib/Exceptions.h"

#include <array>

namespace cp1252 {
namespace {

// Bytes 0x80..0x9F; the rest of the code page equals Latin-1.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

QChar toUnicode(unsigned char byte)
{
    // Only the 32 bytes from 0x80 to 0x9F use the table, indexed by byte minus 0x80.
    if (byte >= 0x80 && byte <= 0x9F)
        return QChar(kHighControls[byte - 0x80]);
    return QChar(char16_t(byte));
}

std::optional<unsigned char> fromUnicode(QChar ch)
{
    const char16_t u = ch.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return static_cast<unsigned char>(u);
    // A linear search of the 32 entries; a match at index i is the byte 0x80 + i.
    for (std::size_t i = 0; i < kHighControls.size(); ++i)
        if (kHighControls[i] == u)
            return static_cast<unsigned char>(0x80 + i);
    return std::nullopt;
}

QString decode(const char* data, qsizetype size)
{
    // The output has exactly one character per byte and every slot is written, so nothing is left
    // uninitialized.
    QString out(size, Qt::Uninitialized);
    QChar* dst = out.data();
    for (qsizetype i = 0; i < size; ++i)
        dst[i] = toUnicode(static_cast<unsigned char>(data[i]));
    return out;
}

QString decode(const QByteArray& bytes)
{
    return decode(bytes.constData(), bytes.size());
}

std::optional<QByteArray> encode(const QString& text, qsizetype* badPosition)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Works per UTF-16 unit: a surrogate half never has a byte, so any character beyond U+FFFF
        // makes the whole text fail.
        const auto b = fromUnicode(text[i]);
        if (!b) {
            if (badPosition)
                *badPosition = i;
            return std::nullopt;
        }
        out[i] = static_cast<char>(*b);
    }
    return out;
}

bool canEncode(const QString& text)
{
    for (QChar ch : text)
        if (!fromUnicode(ch))
            return false;
    return true;
}

QByteArray encodeChecked(const QString& text)
{
    qsizetype bad = -1;
    if (auto bytes = encode(text, &bad))
        return *bytes;
    // The position in the message counts from 1: a bad character at index 0 is reported as
    // position 1.
    throw EEncodingError(QStringLiteral("The character \"%1\" cannot be stored (position %2).")
                             .arg(text.mid(bad, 1))
                             .arg(bad + 1));
}

} // namespace cp1252
