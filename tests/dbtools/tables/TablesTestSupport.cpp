/*
 * Opens test databases under a given name, either on a SQLite file created when missing or on a
 * folder created first on disk. Also returns a statement's rows as text lines.
 */
#include "TablesTestSupport.h"

#include "support/QueryRowTexts.h"

#include "datasets/DBUtil.h"
#include "platform/dbengine/Query.h"

#include <QDir>
#include <gtest/gtest.h>

std::unique_ptr<TDatabase> SqliteDatabase(const QString& name, const QString& file)
{
    auto db = std::make_unique<TDatabase>();
    db->SetDatabaseName(name);
    db->SetDriverName(QStringLiteral("SQLITE"));
    db->SetLoginPrompt(false);
    db->SetCreateIfMissing(true);
    db->Params()->Add(QStringLiteral("DATABASE NAME=") + file);
    db->Open();
    return db;
}

std::unique_ptr<TDatabase> FolderDatabase(const QString& name, const QString& folder)
{
    QDir().mkpath(folder);
    auto db = std::make_unique<TDatabase>();
    db->SetDatabaseName(name);
    // A failed connect is recorded as a test failure, but the database is still returned.
    EXPECT_TRUE(ConnectToPath(db.get(), folder));
    return db;
}

QStringList RowsOf(TDatabase& db, const QString& sql) { return QueryRowTexts(db, sql); }
