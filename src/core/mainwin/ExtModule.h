#pragma once
// External modules: project objects that name a program to start or a
// function of a library to call. The definition is three lines of text
// (path mode, path, function or parameters) in the main window's stream
// holder. Nothing named by a project runs before the user has seen the
// path and the function (or parameters) and said yes; a program gets its
// parameters as an argument list and no shell ever reads them.

#include <QString>
#include <QStringList>

class QIODevice;

struct TExternalModuleDef {
    enum PathMode { RelativeToProject = 0, RelativeToProgram = 1, Absolute = 2 };
    int Mode = RelativeToProject;
    QString Path;     // as stored; relative modes may begin with "\" or "/"
    QString Function; // a library's function, or a program's parameters
};

namespace ExternalModule {

// The three lines from the stream's position to its end; an empty stream
// gives the defaults, a damaged mode line the first mode.
TExternalModuleDef Read(QIODevice& stream);
// Writes the three lines (code page 1252; EEncodingError for a text it
// cannot hold).
void Write(const TExternalModuleDef& def, QIODevice& stream);

// The module's file as a full path: the project's folder (mode 0) or the
// program's (mode 1) joined with the path, or the path itself (mode 2,
// which takes a full path only); "" when the needed folder or the path is
// missing, or mode 2 holds a relative path. Either separator is taken.
QString FullPath(const TExternalModuleDef& def, const QString& projectFolder, const QString& programFolder);
// The path a chosen file is stored under in that mode: the part after the
// base folder when the file lies in it, else nothing (the file is outside).
QString RelativePath(const QString& file, const QString& baseFolder);
// True for a shared library (".so", ".so.N", ".dll", ".qvl" and the like):
// its function is called. Any other file is a program to start.
bool IsLibrary(const QString& path);
// The parameters line as an argument list: blanks separate, double quotes
// keep blanks (and "" inside quotes is one quote); nothing else is special.
QStringList SplitParameters(const QString& line);

// Runs the module after the user's yes to a question showing its full
// path, the very path then run: "Extern module not found!" (and the path)
// for a missing file or a relative path in mode 2.
void Run(const TExternalModuleDef& def, const QString& projectFolder, const QString& programFolder);

} // namespace ExternalModule
