#pragma once
// Runs a script of SQL statements on an SQLite file (made when missing), as
// the benchmarks do to generate their tables; false, with the error printed,
// when it fails.

#include <QString>
#include <sqlite3.h>
#include <cstdio>

inline bool RunSqliteScript(const QString& path, const QString& sql)
{
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    char* err = nullptr;
    const bool ran = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err) == SQLITE_OK;
    if (!ran)
        fprintf(stderr, "cannot make the table: %s\n", err ? err : sqlite3_errmsg(db));
    sqlite3_free(err);
    sqlite3_close(db);
    return ran;
}
