/*
 * Creates, when first needed, the alias and the SQLite file of the default database.
 */
#include "core/mainwin/DefaultDatabase.h"

#include "platform/classlib/Exceptions.h"
#include "platform/dbengine/Database.h"
#include "platform/dbengine/Session.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString EnsureDefaultDatabase(const QString& dataFolder, QString* error)
{
    const QString folder =
        dataFolder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) : dataFolder;
    const QString file = QDir(folder).filePath(QStringLiteral("Default.sqlite"));
    try {
        TSession& session = Session();
        // An alias that already exists is left as it is, so the file it names is the one checked
        // and returned, even when that file is not `file`.
        if (!session.IsAlias(kDefaultDatabaseAlias)) {
            session.AddAlias(kDefaultDatabaseAlias, QStringLiteral("SQLITE"),
                             {QStringLiteral("DATABASE NAME=") + file, QStringLiteral("OPEN MODE=READ/WRITE")});
            session.SaveConfigFile();
        }
        const QString aliasFile = ParamValue(session.GetAliasParams(kDefaultDatabaseAlias), QStringLiteral("DATABASE NAME"));
        // An alias with no database name returns "" without setting `error`.
        if (!aliasFile.isEmpty() && !QFileInfo::exists(aliasFile)) {
            // The file is made by connecting once.
            QDir().mkpath(QFileInfo(aliasFile).absolutePath());
            TDatabase database;
            database.SetDatabaseName(QStringLiteral("KQ_QVB10_Default"));
            database.SetAliasName(kDefaultDatabaseAlias);
            database.SetLoginPrompt(false);
            database.SetCreateIfMissing(true);
            database.Open();
            database.Close();
        }
        return aliasFile;
    } catch (const Exception& e) {
        if (error)
            *error = e.message();
    }
    return QString();
}
