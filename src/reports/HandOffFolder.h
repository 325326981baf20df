#pragma once
// Files handed to another program (a spreadsheet, a web browser) live in
// one private folder of this program (mode 0700, under the system's
// temporary folder), each in a sub-folder of its own. The other program may
// read a file long after the hand-off returned, so the files stay until
// this program ends; the private folder is removed then.

#include <QString>

// The private folder, made on first use. Raises EWriteError when it cannot
// be made.
QString HandOffFolder();
// A new path named `fileName` in a new sub-folder (0700) of the private
// folder. Raises EWriteError when the folder cannot be made.
QString NewHandOffPath(const QString& fileName);
// Removes the private folder with everything in it (at the program's end;
// tests).
void RemoveHandOffFolder();
