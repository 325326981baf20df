#pragma once
// Recognises a statement that reads whole rows of one table as they stand:
// "SELECT * FROM T" or "SELECT a, T.b AS c FROM T [AS] x", with an optional
// trailing ";" and nothing else (no WHERE, ORDER BY, GROUP BY, LIMIT, join,
// expression, DISTINCT or parameter). A driver may answer such a statement
// by reading the table's file itself.

#include <QString>

namespace sqltext {

struct PlainSelect {
    bool ok = false;
    // The table as written: one name, or NAME.EXT joined by ".".
    QString table;
};

PlainSelect AnalyzePlainSelect(const QString& sql);

} // namespace sqltext
