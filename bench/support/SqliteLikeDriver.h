#pragma once
// Opens an SQLite file for a benchmark's raw side the way our SQLite driver
// opens it (platform/dbengine/SqliteDriver.cpp), so that the two sides of a
// case differ in their own work only:
// - SQLITE_OPEN_NOMUTEX: no mutex around each call (the default open
//   serializes every call with one);
// - a busy timeout of 5 s and extended result codes;
// - WAL journal on a file opened for writing; the synchronous setting is
//   the library's default on both sides (the driver sets none).
// SqliteOpenFlagsText() names the settings for a benchmark's
// "fair peer: ..." line.

#include <QString>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace benchsqlite {

// The connection, or exits with the error printed: a benchmark cannot go on
// without its peer.
// Like the driver on a writable file, it opens read-write (and creates a
// missing file) even where the case only reads.
inline sqlite3* OpenLikeOurDriver(const QString& file)
{
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, flags, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(file), db ? sqlite3_errmsg(db) : "out of memory");
        std::exit(1);
    }
    sqlite3_busy_timeout(db, 5000);
    sqlite3_extended_result_codes(db, 1);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
    return db;
}

// The journal mode and synchronous setting a connection runs with, as
// "journal_mode=wal, synchronous=2".
inline std::string SqliteSettingsOf(sqlite3* db)
{
    auto pragma = [db](const char* sql) {
        sqlite3_stmt* s = nullptr;
        std::string value = "?";
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
            value = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        sqlite3_finalize(s);
        return value;
    };
    return "journal_mode=" + pragma("PRAGMA journal_mode") + ", synchronous=" + pragma("PRAGMA synchronous");
}

// What OpenLikeOurDriver sets, for a "fair peer: ..." line.
inline const char* SqliteOpenFlagsText()
{
    return "opened as our driver opens a file: SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, WAL, busy timeout 5 s, "
           "synchronous at the library default";
}

} // namespace benchsqlite
