#pragma once
// The embedded default database: an SQLite file in the user's data folder,
// reached through the alias "QUARVEL_DEFAULT", so that the program has a
// database to work on from its first start.

#include <QString>

inline const QString kDefaultDatabaseAlias = QStringLiteral("QUARVEL_DEFAULT");

// Makes sure the alias exists (added and saved to the alias file when
// missing) and its database file too (created empty). `dataFolder` empty
// means the user's data folder. Returns the database file, or "" with
// `error` set when it could not be made.
QString EnsureDefaultDatabase(const QString& dataFolder, QString* error = nullptr);
