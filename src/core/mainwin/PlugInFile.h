#pragma once
// What the program learns of a plug-in library without loading it: the
// manifest and menu icon from the library's ELF sections. The files are
// outside input: every offset and size is checked against the file, and
// nothing is allocated that the file does not hold.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <optional>

class QIODevice;

struct TPlugInManifest {
    QString Name;
    QString Description;
    QString Extra;
    QString Version; // "1.2.3.4"; empty when the library states none
};

enum class TPlugInSection { Found, Missing, Unreadable };

namespace PlugInFile {

// Manifests and icons are small: a larger section is not read.
constexpr qint64 kMaxSectionSize = 1 << 20;

// The bytes of the named section of a 64-bit little-endian ELF file read
// from `file` (a device that can seek). Missing: such a file without that
// section; Unreadable: not such a file, a damaged section table, or a
// section running past the file's end or larger than `maxSize`.
TPlugInSection ReadSection(QIODevice& file, const char* name, QByteArray& bytes, qint64 maxSize = kMaxSectionSize);
TPlugInSection ReadSection(const QString& path, const char* name, QByteArray& bytes);

// The manifest held by the section bytes; nothing when they are not a
// manifest of this program's contract (wrong size, magic or version, a text
// without its end, text that is not UTF-8).
std::optional<TPlugInManifest> ParseManifest(const QByteArray& section);

// The menu icon from the icon section's bytes: an XPM image of at most
// QV_PLUGIN_ICON_MAX_SIDE pixels each way and QV_PLUGIN_ICON_MAX_BYTES
// (its size taken from its header before anything is decoded), scaled to
// 16 by 16. Anything else gives a blank (transparent) 16 by 16 image.
QImage MenuIconFromSection(QByteArray bytes);
QImage ReadMenuIcon(QIODevice& file);
QImage ReadMenuIcon(const QString& path);

} // namespace PlugInFile
