#pragma once
// How the program reads text files written by others (scripts, query
// texts, delimited data): UTF-16 by its byte-order mark; otherwise UTF-8
// when the whole of it is valid UTF-8 (a leading byte-order mark dropped,
// one further on kept as text); else code page 1252. One rule for every
// text file read, whole or in pieces.

#include <QByteArray>
#include <QString>
#include <memory>

class QIODevice;
class QStringDecoder;

enum class TTextEncoding { Utf8, Cp1252, Utf16LE, Utf16BE };

// The device's encoding (read from its start, then put back there).
TTextEncoding DetectTextEncoding(QIODevice& device);

// A decoder of that encoding, which drops a byte-order mark at the start;
// nullptr for code page 1252 (cp1252::decode reads it).
std::unique_ptr<QStringDecoder> TextDecoderFor(TTextEncoding encoding);

// The text of a whole file's bytes, by the rule above.
QString DecodeTextBytes(const QByteArray& bytes);
