#pragma once
// Helpers of the table tool tests: databases on a SQLite file or a folder
// under a name of their own, and the rows of a statement as text.

#include "platform/dbengine/Database.h"

#include <QStringList>
#include <memory>

std::unique_ptr<TDatabase> SqliteDatabase(const QString& name, const QString& file);
std::unique_ptr<TDatabase> FolderDatabase(const QString& name, const QString& folder);
// The rows of a statement, one "a|b|c" line each.
QStringList RowsOf(TDatabase& db, const QString& sql);
