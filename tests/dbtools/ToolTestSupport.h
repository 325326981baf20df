#pragma once
// Helpers of the database tool tests: a SQLite alias and a PostgreSQL alias
// in the session (the latter with its login remembered for the run), and
// statements run on a connection of our own.

#include "platform/dbengine/Database.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// The session's aliases for the test: "DBT_LITE" (a SQLite file holding
// nothing) and, when `withPg`, "DBT_PG" on the private server.
class ToolAliases {
public:
    explicit ToolAliases(bool withPg);
    ~ToolAliases();
    QString sqliteFile;
    QTemporaryDir dir;

private:
    bool m_pg;
};

// Runs statements on a database name of the session (an alias or a
// connected tool database).
void ExecOn(TDatabase& db, const QStringList& statements);
// The number of rows of a table (through a statement of our own).
int RowCount(TDatabase& db, const QString& table);
