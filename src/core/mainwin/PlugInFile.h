#pragma once
// What the program learns of a plug-in library without loading it: the
// manifest and menu icon from the library's ELF sections, and whether the
// file may be trusted at all (no one but its owner, root or the user can
// change it).

#include <QByteArray>
#include <QImage>
#include <QString>
#include <optional>

struct TPlugInManifest {
    QString Name;
    QString Description;
    QString Extra;
    QString Version; // "1.2.3.4"; empty when the library states none
};

enum class TPlugInSection { Found, Missing, Unreadable };

namespace PlugInFile {

// The bytes of the named section of a 64-bit little-endian ELF file.
// Missing: an ELF file without that section; Unreadable: not such an ELF
// file, or a section running past the file's end.
TPlugInSection ReadSection(const QString& path, const char* name, QByteArray& bytes);

// The manifest held by the section bytes; nothing when they are not a
// manifest of this program's contract (wrong size, magic or version, a text
// without its end, text that is not UTF-8).
std::optional<TPlugInManifest> ParseManifest(const QByteArray& section);

// The menu icon: the image in the library's icon section scaled to 16 by
// 16, or a blank (transparent) 16 by 16 image.
QImage ReadMenuIcon(const QString& path);

// Why a file or folder cannot be trusted to hold code the program runs
// ("" when it can): someone other than the user or root owns it, or
// others (or a group that is not the user's) may write it.
QString TrustProblem(const QString& path);

} // namespace PlugInFile
