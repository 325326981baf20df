#pragma once
// Exports of the dialog into tables: a new local table file (Paradox,
// dBASE or FoxPro kind) in a folder, and an existing table of any
// database. Records go in one transaction: a failure or a cancel leaves
// the target as it was.

#include "platform/dbengine/Table.h"
#include "reports/ExportRows.h"

#include <QString>
#include <QStringList>

struct TNewTableResult {
    TExportResult rows;
    // Columns the table kind cannot hold, left out of the new table.
    QStringList leftOut;
    // Set when the table could not be made (nothing was changed).
    bool notCreated = false;
};

// Writes the columns of `source` into a new table file `fileName` of
// `kind` (ttParadox, ttDBase or ttFoxPro). An existing table of that name
// is replaced only once the new one is complete: the new table is made
// under a temporary name, filled in one transaction, and then takes the
// old one's place; until then (and after any failure) the old table is
// kept whole.
TNewTableResult ExportNewTable(TDataSet* source, const std::vector<TExportColumn>& columns, const QString& fileName,
                               TTableType kind, TExportProgress& progress);

// True when `source` reads `target` (same database, the table named in
// its select): appending to it would meet its own new rows.
bool ReadsTable(TDataSet* source, TTable& target);

// Appends the columns of `source` to an open table in one transaction
// (where the database has them): a cancel or a stop by an error rolls
// every appended record back. The table `source` reads is refused.
TExportResult ExportIntoTable(TDataSet* source, const std::vector<TExportColumn>& columns, TTable& target,
                              TExportProgress& progress);
