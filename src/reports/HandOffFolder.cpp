/*
 * Keeps one owner-only temporary folder per run for handed-off files, made on first use and shared
 * through a function-local static store. Each new path gets a fresh numbered sub-folder, so two
 * files of the same name never collide. The folder goes with everything in it when the application
 * quits or RemoveHandOffFolder resets the store.
 */
#include "reports/HandOffFolder.h"

#include "platform/classlib/Exceptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

namespace {

constexpr QFileDevice::Permissions kOwnerOnly =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

QString tr(const char* text) { return QCoreApplication::translate("HandOffFolder", text); }

// root owns the temporary folder and removing it deletes the folder; next is the last sub-folder
// number handed out.
struct THandOffStore {
    std::unique_ptr<QTemporaryDir> root;
    int next = 0;
};

THandOffStore& store()
{
    static THandOffStore s;
    return s;
}

} // namespace

QString HandOffFolder()
{
    THandOffStore& s = store();
    if (!s.root) {
        // QTemporaryDir replaces the trailing XXXXXX with a random suffix.
        auto dir = std::make_unique<QTemporaryDir>(QDir(QDir::tempPath()).filePath(QStringLiteral("Quarvel-share-XXXXXX")));
        if (!dir->isValid())
            throw EWriteError(tr("Cannot make a private folder for the file: %1").arg(dir->errorString()));
        QFile::setPermissions(dir->path(), kOwnerOnly);
        s.root = std::move(dir);
        // Removed when the program ends, whether or not static objects are
        // torn down after the application object.
        if (QCoreApplication::instance())
            QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &RemoveHandOffFolder);
    }
    return s.root->path();
}

QString NewHandOffPath(const QString& fileName)
{
    QDir root(HandOffFolder());
    THandOffStore& s = store();
    QString sub;
    // Numbers count up from 1 and skip names already present, e.g. with 1 and 2 existing the first
    // call uses 3.
    do {
        sub = QString::number(++s.next);
    } while (root.exists(sub));
    if (!root.mkdir(sub))
        throw EWriteError(tr("Cannot make a private folder for the file in \"%1\".").arg(QDir::toNativeSeparators(root.path())));
    const QString folder = root.filePath(sub);
    QFile::setPermissions(folder, kOwnerOnly);
    return QDir(folder).filePath(fileName);
}

void RemoveHandOffFolder() { store().root.reset(); }
