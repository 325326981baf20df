/*
 * Makes file names safe from report titles and hands out attachment paths inside one private
 * temporary folder. A single TAttachmentStore, reached through store(), creates that folder on the
 * first request and numbers a new subfolder for each path. DiscardMailAttachment removes one file
 * with its subfolder. RemoveMailAttachments drops the whole folder; the next request then makes a
 * fresh one, while the numbering goes on.
 */
#include "reports/MailAttachment.h"

#include "platform/classlib/Cp1252.h"
#include "platform/classlib/Exceptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>

namespace {

constexpr int kMaxNameLength = 100;

QString tr(const char* text) { return QCoreApplication::translate("MailAttachment", text); }

// Letters and digits stay only when code page 1252 can encode them, so "é" is kept while a CJK
// character becomes "_".
bool keptCharacter(QChar c)
{
    if (c.isLetterOrNumber())
        return cp1252::fromUnicode(c).has_value();
    return c == QLatin1Char('_') || c == QLatin1Char('-') || c == QLatin1Char('.') || c == QLatin1Char('(')
           || c == QLatin1Char(')');
}

// root stays null until folder() is first called; next is the last subfolder number handed out and
// is not reset when the folder is removed.
struct TAttachmentStore {
    std::unique_ptr<QTemporaryDir> root;
    int next = 0;

    ~TAttachmentStore() { root.reset(); }

    const QTemporaryDir& folder()
    {
        if (!root) {
            auto dir = std::make_unique<QTemporaryDir>(QDir(QDir::tempPath()).filePath(QStringLiteral("Quarvel-mail-XXXXXX")));
            if (!dir->isValid())
                throw EWriteError(tr("Cannot make a private folder for the mail attachment: %1").arg(dir->errorString()));
            QFile::setPermissions(dir->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            root = std::move(dir);
            // Removed when the program ends, whether or not static objects are
            // torn down after the application object.
            if (QCoreApplication::instance())
                QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &RemoveMailAttachments);
        }
        return *root;
    }
};

TAttachmentStore& store()
{
    static TAttachmentStore s;
    return s;
}

} // namespace

// Example: "  .My   Report: Q1?" collapses to " .My Report_ Q1_", loses its leading space and dot,
// and gives "My Report_ Q1_.QVR". Any whitespace, tabs and line breaks included, becomes a plain
// space.
QString SafeReportFileName(const QString& title, const QString& extension)
{
    QString name;
    bool lastWasSpace = false;
    for (QChar c : title) {
        if (c.isSpace()) {
            if (!lastWasSpace)
                name += QLatin1Char(' ');
            lastWasSpace = true;
            continue;
        }
        lastWasSpace = false;
        name += keptCharacter(c) ? c : QLatin1Char('_');
    }
    qsizetype start = 0;
    while (start < name.size()
           && (name.at(start) == QLatin1Char('.') || name.at(start) == QLatin1Char('-') || name.at(start) == QLatin1Char(' ')))
        ++start;
    name = name.mid(start).left(kMaxNameLength);
    // Trimmed after the cut to 100, so a cut that lands on a space or dot can leave fewer
    // characters. A title of only dots, such as "...", ends up empty and becomes "Report".
    while (!name.isEmpty() && (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' '))))
        name.chop(1);
    if (name.isEmpty())
        name = QStringLiteral("Report");
    return name + extension;
}

QString MailAttachmentFolder() { return store().folder().path(); }

QString NewMailAttachmentPath(const QString& title)
{
    TAttachmentStore& s = store();
    QDir root(s.folder().path());
    QString sub;
    // Numbers start at 1 and skip any name already present; only the folder is made here, and the
    // file is left for the caller to write.
    do {
        sub = QString::number(++s.next);
    } while (root.exists(sub));
    if (!root.mkdir(sub))
        throw EWriteError(tr("Cannot make a private folder for the mail attachment in \"%1\".")
                              .arg(QDir::toNativeSeparators(root.path())));
    const QString folder = root.filePath(sub);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return QDir(folder).filePath(SafeReportFileName(title));
}

void DiscardMailAttachment(const QString& path)
{
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    // The file goes first because rmdir below removes only an empty folder; a subfolder that still
    // holds other files is kept.
    QFile::remove(path);
    // Only a folder of ours, inside the private folder, is removed.
    if (store().root && info.absoluteDir().absolutePath().startsWith(store().root->path() + QLatin1Char('/')))
        QDir().rmdir(info.absolutePath());
}

void RemoveMailAttachments()
{
    // Destroying the QTemporaryDir deletes the folder with its contents; the next folder() call
    // makes a new one.
    store().root.reset();
}
