#pragma once
// The big ITEMS table of the grid and window benchmarks (ID, NAME, PRICE,
// QTY, D), made once per size and kept in /tmp/quarvel-gridbench-cache.

#include "MemoryCases.h"

#include <QString>

#include <string>
#include <vector>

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

// A size a benchmark runs at: its label in case names ("1M"), its rows and
// its table's file.
struct ItemsTableSize {
    const char* label;
    qint64 rows;
    QString file;
};

// The sizes of this run, in the order made by MakeItemsTableSizes.
inline std::vector<ItemsTableSize>& ItemsTableSizes()
{
    static std::vector<ItemsTableSize> all;
    return all;
}

// Finds or makes the tables of 1,000,000 rows and, `with10m`, of
// 10,000,000; false when one of them cannot be made.
inline bool MakeItemsTableSizes(bool with10m)
{
    std::vector<ItemsTableSize>& sizes = ItemsTableSizes();
    sizes.push_back({"1M", 1000000, CachedItemsTable(1000000)});
    if (with10m)
        sizes.push_back({"10M", 10000000, CachedItemsTable(10000000)});
    for (const ItemsTableSize& size : sizes)
        if (size.file.isEmpty())
            return false;
    return true;
}

// The line saying whether the memory case `prefix` stays flat from the
// smallest size to the biggest; nothing when the run has one size.
inline void PrintFlatAcrossSizes(const benchmem::MemoryFigures& memory, const char* what, const std::string& prefix)
{
    const std::vector<ItemsTableSize>& sizes = ItemsTableSizes();
    if (sizes.size() == 2)
        memory.printFlat(what, prefix, sizes[0].label, sizes[1].label);
}
