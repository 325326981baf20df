#pragma once
// A table named `table` whose every column gets numbers, texts, nulls and
// blobs over its six rows (SQLite keeps whatever it is given): what reading
// a record must give alike on every read path.

#include "platform/dbengine/Database.h"

inline void MakeMixedValuesTable(TDatabase& db, const QString& table)
{
    db.Execute(QStringLiteral("CREATE TABLE %1 (ID INTEGER PRIMARY KEY, SI SMALLINT, I INTEGER, L BIGINT, W WORD, "
                              "B BOOLEAN, F FLOAT, M MONEY, D DATE, TM TIME, DT DATETIME, S VARCHAR(10), X TEXT, BL BLOB)")
                   .arg(table));
    db.Execute(QStringLiteral(
                   "INSERT INTO %1 VALUES "
                   "(1, 7, 8, 9, 10, 1, 2.5, 3.25, '2024-03-25', '12:30:00', '2024-03-25 12:30:00', 'abc', 'memo', x'00ff'), "
                   "(2, 70000, 5000000000, 5000000000, -1, 0, 3, 4, 45000, 0.5, 45000.25, 12, 13, 'text'), "
                   "(3, 'x', 'seven', 'eight', 'nine', 'True', 'abc', 'def', 'not a date', 'noon', '2024-02-30', 1.5, 2.5, 99), "
                   "(4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL), "
                   "(5, 1.5, 2.5, 3.5, 4.5, 'no', x'01', x'02', x'03', x'04', x'05', x'c3a9', x'c3a9', ''), "
                   "(6, -32768, -2147483648, -9223372036854775808, 0, 2, -1e300, 0, '0001-01-01', '23:59:59', "
                   "'9999-12-31 23:59:59', 'M\u00fcller', '\u2713', x'')")
                   .arg(table));
}
