/*
 * Each function configures a fresh TDatabase through its setters and its Params list, opens it,
 * and hands ownership to the caller. The SQLite connection points at a file that the setters allow
 * to be created when missing. The PostgreSQL connection goes to the loopback address, using the
 * private server's database and user names.
 */
#pragma once
// The database components the benchmarks open: an SQLite file (made when
// missing) and the private PostgreSQL server's database, connected.

#include "PrivatePgServer.h"
#include "platform/dbengine/Database.h"

#include <QString>
#include <memory>

inline std::unique_ptr<TDatabase> OpenSqliteDatabase(const QString& name, const QString& file)
{
    auto db = std::make_unique<TDatabase>();
    db->SetDatabaseName(name);
    db->SetDriverName(QStringLiteral("SQLITE"));
    db->SetLoginPrompt(false);
    db->SetCreateIfMissing(true);
    // The file path goes in as a parameter; `name` is only the component's database name.
    db->Params()->Add(QStringLiteral("DATABASE NAME=") + file);
    db->Open();
    return db;
}

inline std::unique_ptr<TDatabase> OpenPgDatabase(const QString& name, int port, const QString& password)
{
    auto db = std::make_unique<TDatabase>();
    db->SetDatabaseName(name);
    db->SetDriverName(QStringLiteral("POSTGRESQL"));
    db->SetLoginPrompt(false);
    db->Params()->Add(QStringLiteral("SERVER NAME=127.0.0.1"));
    // The caller supplies the port, so it must be the one the private server listens on.
    db->Params()->Add(QStringLiteral("PORT=%1").arg(port));
    db->Params()->Add(QStringLiteral("DATABASE NAME=") + PrivatePgServer::database());
    db->Params()->Add(QStringLiteral("USER NAME=") + PrivatePgServer::user());
    db->Params()->Add(QStringLiteral("PASSWORD=") + password);
    db->Open();
    return db;
}
