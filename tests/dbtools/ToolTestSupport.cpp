/*
 * Builds the session state the tool tests run against: a configuration file and an empty SQLite
 * file inside a temporary folder, the "DBT_LITE" alias on that file and, on request, a "DBT_PG"
 * alias with its login remembered. The destructor undoes the session-wide parts. ExecOn and
 * RowCount reach a connection through its database name in the session.
 */
#include "ToolTestSupport.h"

#include "PgServer.h"
#include "platform/dbengine/Query.h"
#include "platform/dbengine/Session.h"

ToolAliases::ToolAliases(bool withPg) : m_pg(withPg)
{
    // The configuration file sits inside the member folder, so it is removed along with that
    // folder when the object goes.
    Session().SetConfigFile(dir.filePath(QStringLiteral("aliases.cfg")));
    sqliteFile = dir.filePath(QStringLiteral("lite.sqlite"));
    {
        // This throwaway connection creates the SQLite file, so the file exists before the alias
        // names it. The connection is destroyed at the end of the block.
        TDatabase make;
        make.SetDatabaseName(QStringLiteral("DBT_MAKE"));
        make.SetDriverName(QStringLiteral("SQLITE"));
        make.SetCreateIfMissing(true);
        make.Params()->Add(QStringLiteral("DATABASE NAME=") + sqliteFile);
        make.Open();
    }
    Session().AddAlias(QStringLiteral("DBT_LITE"), QStringLiteral("SQLITE"), {QStringLiteral("DATABASE NAME=") + sqliteFile});
    if (withPg) {
        Session().AddAlias(QStringLiteral("DBT_PG"), QStringLiteral("POSTGRESQL"),
                           {QStringLiteral("SERVER NAME=127.0.0.1"), QStringLiteral("PORT=%1").arg(PgServer::instance().port()),
                            QStringLiteral("DATABASE NAME=") + PgServer::database(),
                            QStringLiteral("USER NAME=") + PgServer::user()});
        // The login is stored under the alias name. m_pg records that it was stored, so the
        // destructor forgets it only in that case.
        Session().rememberLogin(QStringLiteral("DBT_PG"), PgServer::user(), PgServer::password());
    }
}

ToolAliases::~ToolAliases()
{
    if (m_pg)
        Session().forgetLogin(QStringLiteral("DBT_PG"));
    // The empty name detaches the session from the file. This runs in the destructor body, before
    // the members (and with them the temporary folder) are destroyed.
    Session().SetConfigFile(QString());
}

void ExecOn(TDatabase& db, const QStringList& statements)
{
    for (const QString& s : statements)
        db.Execute(s);
}

int RowCount(TDatabase& db, const QString& table)
{
    // The query finds the caller's connection by its database name. The table name is appended as
    // it stands, and N names the count column so that FieldByName finds it.
    TQuery q;
    q.SetDatabaseName(db.DatabaseName());
    q.SQL()->Add(QStringLiteral("SELECT COUNT(*) AS N FROM ") + table);
    q.Open();
    return q.FieldByName(QStringLiteral("N"))->AsInteger();
}
