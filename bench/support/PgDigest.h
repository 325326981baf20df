#pragma once
// The digest of a PostgreSQL table's rows for a benchmark's check that both
// sides wrote the same: the row count and an md5 over every row's values
// in key order, computed by the server.

#include "SqliteDigest.h"

#include <QByteArray>
#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>

namespace benchsqlite {

// `columns` is the list of the table's columns ("ID, NAME"), `key` the
// column the rows are ordered by; exits with the error printed when it fails.
inline Digest PgTableDigest(PGconn* conn, const char* table, const char* columns, const char* key)
{
    const QByteArray sql = QByteArray("SELECT count(*), md5(coalesce(string_agg(concat_ws('|', ") + columns
                           + "), ',' ORDER BY " + key + "), '')) FROM " + table;
    PGresult* r = PQexec(conn, sql.constData());
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        std::fprintf(stderr, "cannot check the result (%s): %s\n", sql.constData(), PQerrorMessage(conn));
        std::exit(1);
    }
    const Digest d{QByteArray(PQgetvalue(r, 0, 0)).toLongLong(), QByteArray(PQgetvalue(r, 0, 1))};
    PQclear(r);
    return d;
}

} // namespace benchsqlite
