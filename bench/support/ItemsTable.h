#pragma once
// The big ITEMS table of the grid and window benchmarks (ID, NAME, PRICE,
// QTY, D), made once per size and kept in /tmp/quarvel-gridbench-cache.

#include "MemoryCases.h"

#include <QString>

// The file of the `rows`-row table; empty when it cannot be made.
inline QString CachedItemsTable(qint64 rows)
{
    return benchmem::CachedSqliteFile(
        QStringLiteral("/tmp/quarvel-gridbench-cache"), QStringLiteral("items%1.sqlite").arg(rows),
        QStringLiteral("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"
                       "CREATE TABLE ITEMS (ID INTEGER PRIMARY KEY, NAME VARCHAR(30), PRICE FLOAT, QTY INTEGER, D DATE);"
                       "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) "
                       "INSERT INTO ITEMS SELECT x, 'item ' || x, x * 0.5, x % 17, "
                       "date('2024-01-01', '+' || (x % 300) || ' days') FROM c;")
            .arg(rows));
}
