/*
 * Converts driver names between the engine's form and the form shown to users, decides which
 * connection parameters each driver reads, and gives the next value for parameters that have a
 * fixed cycle of values. The functions share no state.
 */
#include "dbtools/aliases/AliasValues.h"

#include "platform/dbengine/Database.h"

#include <QStringList>

QString ShownDriverName(const QString& engineDriver)
{
    // Only the exact, upper-case "STANDARD" is renamed; every other name passes through unchanged.
    return engineDriver == kStandardDriver ? kStandardDriverShown : engineDriver;
}

QString EngineDriverName(const QString& shownDriver)
{
    return shownDriver == kStandardDriverShown ? kStandardDriver : shownDriver;
}

// Example: DriverUsesParam("postgresql", " port ") trims and upper-cases both strings, finds
// "PORT" in the server list and returns true. The common names are accepted for any driver,
// including unknown ones.
bool DriverUsesParam(const QString& engineDriver, const QString& name)
{
    // What the engine turns into connection settings for each driver; the
    // database is taken from "DATABASE NAME", else from "PATH", for all.
    static const QStringList common{QStringLiteral("DATABASE NAME"), QStringLiteral("PATH"),
                                    QStringLiteral("OPEN MODE")};
    static const QStringList folder{QStringLiteral("DEFAULT DRIVER")};
    static const QStringList server{QStringLiteral("SERVER NAME"), QStringLiteral("PORT"), QStringLiteral("USER NAME"),
                                    QStringLiteral("PASSWORD")};
    const QString n = name.trimmed().toUpper();
    const QString driver = engineDriver.trimmed().toUpper();
    if (common.contains(n))
        return true;
    if (driver == kStandardDriver)
        return folder.contains(n);
    if (driver == QLatin1String("POSTGRESQL"))
        return server.contains(n);
    // A driver other than STANDARD or POSTGRESQL reads only the common names.
    return false;
}

bool IsPasswordParam(const QString& name) { return TDatabaseParams::isSecretName(name); }

// `name` is compared exactly, with no trimming or case folding, so "open mode" gets no cycle.
std::optional<QString> NextParamValue(const QString& name, const QString& value)
{
    // Any value other than "FALSE", including an empty one, becomes "FALSE".
    if (name.startsWith(QLatin1String("ENABLE")))
        return value == QLatin1String("FALSE") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    if (name == QLatin1String("OPEN MODE"))
        return value == QLatin1String("READ ONLY") ? QStringLiteral("READ/WRITE") : QStringLiteral("READ ONLY");
    // The cycle is NOT SHARED, then SHARED AUTOCOMMIT, then SHARED NOAUTOCOMMIT; an unknown value
    // restarts it at NOT SHARED.
    if (name == QLatin1String("SQLPASSTHRU MODE")) {
        if (value == QLatin1String("NOT SHARED"))
            return QStringLiteral("SHARED AUTOCOMMIT");
        if (value == QLatin1String("SHARED AUTOCOMMIT"))
            return QStringLiteral("SHARED NOAUTOCOMMIT");
        return QStringLiteral("NOT SHARED");
    }
    // The cycle is empty, then SERVER, then LOCAL, then empty again; any other value also goes to
    // empty.
    if (name == QLatin1String("SQLQRYMODE")) {
        if (value.isEmpty())
            return QStringLiteral("SERVER");
        if (value == QLatin1String("SERVER"))
            return QStringLiteral("LOCAL");
        return QString();
    }
    return std::nullopt;
}
