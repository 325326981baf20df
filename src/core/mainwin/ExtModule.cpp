/*
 * Reads and writes an external module's three-line definition, resolves its stored path against
 * the project or program folder, and runs the module after the user confirms. Run goes through
 * FullPath and refuses anything that is not an existing file under an absolute path. It then uses
 * the file name to choose between calling a library function through dlopen and starting a
 * detached program, whose parameters SplitParameters turns into an argument list. RelativePath
 * undoes FullPath's relative modes when a file is picked.
 */
#include "core/mainwin/ExtModule.h"

#include "core/MessRes.h"
#include "platform/classlib/StringList.h"
#include "platform/classlib/UiService.h"

#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <QProcess>
#include <QRegularExpression>

#include <dlfcn.h>

namespace ExternalModule {

TExternalModuleDef Read(QIODevice& stream)
{
    TStringList lines;
    lines.LoadFromStream(stream);
    TExternalModuleDef def;
    if (lines.Count() > 0) {
        bool ok = false;
        // A mode line that is not a number, or lies outside 0 to 2, keeps RelativeToProject;
        // missing lines keep empty strings.
        const int mode = lines[0].trimmed().toInt(&ok);
        if (ok && mode >= TExternalModuleDef::RelativeToProject && mode <= TExternalModuleDef::Absolute)
            def.Mode = mode;
    }
    if (lines.Count() > 1)
        def.Path = lines[1];
    if (lines.Count() > 2)
        def.Function = lines[2];
    return def;
}

void Write(const TExternalModuleDef& def, QIODevice& stream)
{
    TStringList lines;
    lines.Add(QString::number(def.Mode));
    lines.Add(def.Path);
    lines.Add(def.Function);
    lines.SaveToStream(stream);
}

static QString withSlashes(QString path)
{
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

QString FullPath(const TExternalModuleDef& def, const QString& projectFolder, const QString& programFolder)
{
    // Backslashes become slashes first, so "\mods\x.so" stored relative to the project folder
    // "/home/p" ends as "/home/p/mods/x.so" once the leading slash is stripped below.
    const QString path = withSlashes(def.Path);
    if (path.isEmpty())
        return QString();
    if (def.Mode == TExternalModuleDef::Absolute)
        return QDir::isAbsolutePath(path) ? QDir::cleanPath(path) : QString();
    const QString base = def.Mode == TExternalModuleDef::RelativeToProject ? projectFolder : programFolder;
    if (base.isEmpty())
        return QString();
    QString relative = path;
    // A leading slash would make the joined path absolute and drop the base folder.
    while (relative.startsWith(QLatin1Char('/')))
        relative.remove(0, 1);
    return QDir::cleanPath(QDir(base).absoluteFilePath(relative));
}

QString RelativePath(const QString& file, const QString& baseFolder)
{
    if (baseFolder.isEmpty())
        return QString();
    const QString base = QDir::cleanPath(QFileInfo(baseFolder).absoluteFilePath());
    const QString chosen = QDir::cleanPath(QFileInfo(file).absoluteFilePath());
    // The appended "/" keeps "/p/b2/x" from counting as inside "/p/b". The base folder itself is
    // not inside either, so it gives "". Example: "/p/mods/x.so" under "/p" gives "/mods/x.so".
    if (!chosen.startsWith(base + QLatin1Char('/')))
        return QString();
    return chosen.mid(base.size()); // keeps the leading "/", as the stored paths do
}

bool IsLibrary(const QString& path)
{
    // Matched against the file name only, ignoring case: "libx.so.1.2" and "M.QVL" are libraries,
    // "x.so.bak" is not.
    static const QRegularExpression library(QStringLiteral(R"(\.(so(\.\d+)*|dll|qvl)$)"),
                                            QRegularExpression::CaseInsensitiveOption);
    return library.match(QFileInfo(path).fileName()).hasMatch();
}

QStringList SplitParameters(const QString& line)
{
    QStringList arguments;
    QString current;
    bool inQuotes = false;
    bool started = false; // "" is an argument of its own
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == QLatin1Char('"')) {
            // A doubled quote counts as one literal quote only inside quotes. Example: a "b c" ""
            // gives a, b c and an empty argument, and "say ""hi""" gives say "hi".
            if (inQuotes && i + 1 < line.size() && line[i + 1] == QLatin1Char('"')) {
                current += c;
                ++i;
            } else {
                inQuotes = !inQuotes;
            }
            started = true;
        } else if (!inQuotes && (c == QLatin1Char(' ') || c == QLatin1Char('\t'))) {
            if (started)
                arguments << current;
            current.clear();
            started = false;
        } else {
            current += c;
            started = true;
        }
    }
    if (started)
        arguments << current;
    return arguments;
}

static void callLibraryFunction(const QString& path, const QString& function)
{
    // RTLD_NOW resolves every symbol at load, so a library with unresolved dependencies fails here
    // and nothing is called. A failed load or lookup returns without a message.
    void* handle = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return;
    using Procedure = void (*)();
    if (auto procedure = reinterpret_cast<Procedure>(::dlsym(handle, function.toUtf8().constData())))
        try {
            procedure();
        } catch (...) {
            // The module's own failure is its own business.
        }
    ::dlclose(handle);
}

void Run(const TExternalModuleDef& def, const QString& projectFolder, const QString& programFolder)
{
    // A full path: the file asked about is the very file run (a program by
    // a bare name would be looked for on the PATH, a library in the
    // system's library folders).
    const QString path = FullPath(def, projectFolder, programFolder);
    // The absolute check also catches a relative project or program folder, which would give a
    // relative full path.
    if (path.isEmpty() || !QDir::isAbsolutePath(path) || !QFileInfo(path).isFile()) {
        // The message names the resolved path when there is one, otherwise the stored path, with a
        // note when absolute mode was given a relative path.
        const QString named = !path.isEmpty() ? path
                              : def.Mode == TExternalModuleDef::Absolute && !def.Path.isEmpty()
                                  ? QStringLiteral("%1 (the absolute mode takes a full path)").arg(def.Path)
                                  : def.Path;
        ShowMessage(named.isEmpty() ? Msg::ExternModuleNotFound : Msg::ExternModuleNotFound + QLatin1Char('\n') + named);
        return;
    }
    const bool library = IsLibrary(path);
    const QString question =
        library ? QStringLiteral("Run the function \"%1\" of the library\n%2\n?").arg(def.Function, path)
                : QStringLiteral("Start the program\n%1\nwith the parameters\n%2\n?")
                      .arg(path, def.Function.isEmpty() ? QStringLiteral("(none)") : def.Function);
    if (UiService().confirm(question, TConfirmButtons::YesNo) != TConfirmResult::Yes)
        return;
    if (library) {
        callLibraryFunction(path, def.Function);
        return;
    }
    // The program starts detached, in its own folder, with the parameters as separate arguments.
    if (!QProcess::startDetached(path, SplitParameters(def.Function), QFileInfo(path).absolutePath()))
        ShowError(QStringLiteral("The program \"%1\" could not be started.").arg(path));
}

} // namespace ExternalModule
