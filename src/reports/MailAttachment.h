#pragma once
// Files handed to the desktop's mail client as attachments.
//
// Each file is written in a folder of its own inside one private folder of
// the program (mode 0700, under the system's temporary folder), under a
// name made safe from the report's title. A mail client reads an
// attachment when the message is sent, which may be long after xdg-email
// has returned, so a file that was handed over is kept until the program
// ends: the private folder is removed then, with everything in it. A file
// that was not handed over (the hand-off failed) is removed at once.

#include <QString>

// A file name made from a report title: only letters and digits that code
// page 1252 holds, spaces (runs of them made one), "_", "-", ".", "(" and
// ")" are kept, every other character becomes "_"; no leading dots,
// dashes or spaces, no trailing dots or spaces, at most 100 characters;
// "Report" when nothing is left. The extension is added to that.
QString SafeReportFileName(const QString& title, const QString& extension = QStringLiteral(".QVR"));

// A new path for an attachment made from `title`, in a new folder of its
// own inside the private folder. Raises EWriteError when the folders
// cannot be made.
QString NewMailAttachmentPath(const QString& title);
// Removes an attachment that was not handed over, with its folder.
void DiscardMailAttachment(const QString& path);
// The private folder (made on first use), for tests and the clean-up.
QString MailAttachmentFolder();
// Removes the private folder and everything in it now (at the program's end).
void RemoveMailAttachments();
