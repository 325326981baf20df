#pragma once
// Importing a delimited text file into the table behind the import tool's
// query. The file is read record by record; the n-th checked field takes
// the n-th value whose text column is checked (values beyond the parsed
// columns count as unchecked), a line with fewer values fills fewer fields.
// Rows are inserted with one prepared statement in transactions of many
// rows; a line whose values do not convert or whose insert fails is
// reported by its number and left out, and the lines after it go on.

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class TField;
class TImpExpQuery;

struct TImportOptions {
    QString separator;
    bool skipFirst = false;
    // The query's fields to fill, by field index, in list order.
    std::vector<int> fields;
    // The parsed text columns, checked or not.
    std::vector<bool> columns;
    // Rows per transaction.
    int rowsPerTransaction = 20000;
};

struct TImportResult {
    bool ok = true;       // false: the import could not run (see error)
    bool cancelled = false;
    qint64 imported = 0;
    std::vector<qint64> badLines;
    QStringList badReasons; // the first reasons, one per bad line
    QString error;
};

// Runs the import; the query must be open and writable, and is closed
// while the rows are written (the caller reopens it). `progress` gets the
// bytes read and the file's size and answers false to stop.
TImportResult ImportDelimitedFile(TImpExpQuery& query, const QString& path, const TImportOptions& options,
                                  const std::function<bool(qint64, qint64)>& progress = {});

// Why a text value does not go into `field` (its text column counted from
// 1), in words, from the engine's `error`.
QString BadValueText(const TField& field, int column, const QString& text, const QString& error);

// The message that tells the user how an import went.
QString ImportResultText(const TImportResult& result);
