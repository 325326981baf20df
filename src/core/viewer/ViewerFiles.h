#pragma once
// What the file viewer decides from a file before showing it: the page it
// goes to (by its extension, letter case aside), whether it is a program
// or a script that must not be started without asking, and how its text
// is read.

#include <QByteArray>
#include <QString>

enum class TViewerPage { None, Images, Text, Html, Media };

namespace viewer {

// Files larger than this are not taken into a text or web page.
inline constexpr qint64 kMaxViewedBytes = 32LL * 1024 * 1024;

// The page that shows the file; None for files handed to the desktop.
TViewerPage PageForFile(const QString& path);

// True for a file the desktop would run rather than open: an executable
// file, or one whose extension names a program, a script, a launcher or
// an installer.
bool IsProgramFile(const QString& path);

// The local file a stored text names, as an absolute path: a plain path as
// it is, a "file:" URL as its path. Text with any other scheme ("http:",
// "smb:" ...) gives "" and sets `scheme`: it is not a file of this machine.
// The path returned is the one to check and to open, so that a check and
// the opener never read one text two ways.
QString LocalPathOf(const QString& stored, QString* scheme = nullptr);

// The whole file, at most kMaxViewedBytes; raises EReadError naming the
// file when it cannot be read or is larger.
QByteArray ReadViewedFile(const QString& path);

// Plain text: UTF-8 or UTF-16 by their byte-order marks, UTF-8 when the
// bytes are valid UTF-8, else code page 1252.
QString DecodePlainText(const QByteArray& bytes);

} // namespace viewer
