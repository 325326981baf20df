#include "platform/classlib/TextDecoding.h"

#include "platform/classlib/Cp1252.h"

#include <QIODevice>
#include <QStringDecoder>
#include <cstring>
#include <optional>

namespace {

constexpr qint64 kChunk = 1 << 20;

// Validates UTF-8 bytes: the number of bytes that form whole valid
// sequences (a sequence cut at the end is left for the next call unless
// `final`), or -1 at the first invalid byte. Overlong forms, surrogates and
// values beyond U+10FFFF are invalid.
qsizetype validUtf8Prefix(const unsigned char* p, qsizetype n, bool final)
{
    qsizetype i = 0;
    while (i < n) {
        if (i + 8 <= n) {
            quint64 word;
            std::memcpy(&word, p + i, 8);
            if (!(word & 0x8080808080808080ULL)) {
                i += 8;
                continue;
            }
        }
        const unsigned c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int length = 0;
        if (c >= 0xC2 && c <= 0xDF)
            length = 2;
        else if (c >= 0xE0 && c <= 0xEF)
            length = 3;
        else if (c >= 0xF0 && c <= 0xF4)
            length = 4;
        else
            return -1;
        if (i + length > n)
            return final ? -1 : i;
        const unsigned c1 = p[i + 1];
        if ((c1 & 0xC0) != 0x80 || (c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 > 0x9F) || (c == 0xF0 && c1 < 0x90)
            || (c == 0xF4 && c1 > 0x8F))
            return -1;
        for (int k = 2; k < length; ++k)
            if ((p[i + k] & 0xC0) != 0x80)
                return -1;
        i += length;
    }
    return i;
}

// The encoding a byte-order mark at the start of `head` names, if any.
std::optional<TTextEncoding> byteOrderMarkEncoding(const QByteArray& head)
{
    if (head.startsWith(QByteArray("\xFF\xFE", 2)))
        return TTextEncoding::Utf16LE;
    if (head.startsWith(QByteArray("\xFE\xFF", 2)))
        return TTextEncoding::Utf16BE;
    return std::nullopt;
}

} // namespace

TTextEncoding DetectTextEncoding(QIODevice& device)
{
    device.seek(0);
    if (const auto marked = byteOrderMarkEncoding(device.peek(2)))
        return *marked;
    QByteArray pending;
    bool valid = true;
    for (;;) {
        const QByteArray chunk = device.read(kChunk);
        const bool final = chunk.isEmpty();
        pending += chunk;
        const qsizetype done = validUtf8Prefix(reinterpret_cast<const unsigned char*>(pending.constData()),
                                               pending.size(), final);
        if (done < 0) {
            valid = false;
            break;
        }
        pending.remove(0, done);
        if (final)
            break;
    }
    device.seek(0);
    return valid ? TTextEncoding::Utf8 : TTextEncoding::Cp1252;
}

std::unique_ptr<QStringDecoder> TextDecoderFor(TTextEncoding encoding)
{
    // A decoder drops the byte-order mark at the start only; one further
    // on is text.
    switch (encoding) {
    case TTextEncoding::Utf8:
        return std::make_unique<QStringDecoder>(QStringConverter::Utf8);
    case TTextEncoding::Utf16LE:
        return std::make_unique<QStringDecoder>(QStringConverter::Utf16LE);
    case TTextEncoding::Utf16BE:
        return std::make_unique<QStringDecoder>(QStringConverter::Utf16BE);
    case TTextEncoding::Cp1252:
        break;
    }
    return nullptr;
}

QString DecodeTextBytes(const QByteArray& bytes)
{
    // DetectTextEncoding's rule on bytes already in memory, checked where
    // they are rather than read again in chunks.
    TTextEncoding encoding = TTextEncoding::Cp1252;
    if (const auto marked = byteOrderMarkEncoding(bytes))
        encoding = *marked;
    else if (validUtf8Prefix(reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size(), true) == bytes.size())
        encoding = TTextEncoding::Utf8;
    const std::unique_ptr<QStringDecoder> decoder = TextDecoderFor(encoding);
    return decoder ? decoder->decode(bytes) : cp1252::decode(bytes);
}
