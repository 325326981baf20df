#pragma once
// Exporting the rows of a query to a delimited text file: a title line of
// the chosen field names, then one line per row with the fields' texts,
// each value quoted where it must be (see DelimitedText.h) and string
// fields always when asked. The rows are read again from the database
// with the query's own statement, streamed, so memory stays flat; the
// file is written beside and put in place only when whole.

#include <QString>
#include <functional>
#include <vector>

class TQuery;

struct TExportOptions {
    QString separator;
    bool quoteStrings = false;
    // The query's fields to write, by field index, in list order.
    std::vector<int> fields;
};

struct TTextExportResult {
    bool ok = true;
    bool cancelled = false;
    qint64 rows = 0;
    QString error;
};

// `progress` gets the rows written so far and answers false to stop (the
// file is then left as it was).
TTextExportResult ExportDelimitedFile(TQuery& query, const QString& path, const TExportOptions& options,
                                  const std::function<bool(qint64)>& progress = {});

// The name a save dialog's choice is written under: ".TXT" for the first
// and third filters, ".CSV" for the second, put on a name whose extension
// is empty or a bare point.
QString ExportFileName(const QString& chosen, int filterIndex);
