#pragma once
// The one code-page-1252 codec of the program. Every stored byte format
// (projects, layouts, component streams, definitions, settings lines) goes
// through it, so a byte read is always the same character and back.

#include <QByteArray>
#include <QString>
#include <optional>

namespace cp1252 {

// The character that a single byte stands for. The five bytes that code page
// 1252 leaves unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the control
// characters of the same number, so every byte round-trips.
QChar toUnicode(unsigned char byte);

// The byte for a character, or nothing when code page 1252 cannot hold it.
std::optional<unsigned char> fromUnicode(QChar ch);

QString decode(const QByteArray& bytes);
QString decode(const char* data, qsizetype size);

// Encodes the whole text, or nothing when any character cannot be held;
// `badPosition` then receives the index of the first such character.
std::optional<QByteArray> encode(const QString& text, qsizetype* badPosition = nullptr);

// True when every character of the text can be stored.
bool canEncode(const QString& text);

// Encodes where the caller has already made sure the text fits (canEncode);
// throws EncodingError otherwise, never writes '?' in silence.
QByteArray encodeChecked(const QString& text);

} // namespace cp1252
