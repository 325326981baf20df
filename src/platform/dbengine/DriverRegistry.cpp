/*
 * Maps a driver name to its connection class, and to the alias parameter lines it starts from.
 * Both lookups trim the name and fold it to upper case first, so " sqlite" and "SQLite" pick the
 * same driver. An unknown name gives nullptr or an empty list, and callers must check for that.
 */
#include "platform/dbengine/Driver.h"

#include "platform/dbengine/FolderDriver.h"
#include "platform/dbengine/PgDriver.h"
#include "platform/dbengine/SqliteDriver.h"

std::unique_ptr<DbConnection> CreateDriverConnection(const QString& driverName)
{
    const QString name = driverName.trimmed().toUpper();
    if (name == QLatin1String("SQLITE"))
        return std::make_unique<SqliteConnection>();
    if (name == QLatin1String("POSTGRESQL"))
        return std::make_unique<PgConnection>();
    if (name == QLatin1String("STANDARD"))
        return std::make_unique<FolderConnection>();
    return nullptr;
}

QStringList DriverNames()
{
    return {QStringLiteral("POSTGRESQL"), QStringLiteral("SQLITE"), QStringLiteral("STANDARD")};
}

QStringList DriverDefaultParams(const QString& driverName)
{
    const QString name = driverName.trimmed().toUpper();
    // Each entry is a NAME=VALUE line. An entry ending in "=", such as PATH= or DATABASE NAME=,
    // names a parameter that has no default value.
    if (name == QLatin1String("STANDARD"))
        return {QStringLiteral("PATH="), QStringLiteral("DEFAULT DRIVER=PARADOX"), QStringLiteral("ENABLE BCD=FALSE")};
    if (name == QLatin1String("SQLITE"))
        return {QStringLiteral("DATABASE NAME="), QStringLiteral("OPEN MODE=READ/WRITE")};
    if (name == QLatin1String("POSTGRESQL"))
        return {QStringLiteral("SERVER NAME=localhost"), QStringLiteral("PORT=5432"), QStringLiteral("DATABASE NAME="),
                QStringLiteral("USER NAME="), QStringLiteral("OPEN MODE=READ/WRITE"),
                QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"), QStringLiteral("SQLQRYMODE="),
                QStringLiteral("ENABLE BCD=FALSE")};
    return {};
}
