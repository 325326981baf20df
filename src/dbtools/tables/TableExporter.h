#pragma once
// The export of one table from a source database into a target database:
// the target name, the exists test, creating a missing target, emptying
// it and copying the rows. Emptying and copying are one transaction where
// the target has them, so that a table that fails before its rows leaves
// the target as it was. Rows go through one prepared INSERT; on servers
// whose failed statement spoils the transaction (PostgreSQL) the rows stand
// in batches under a savepoint, and a batch that meets a failing row is
// written again row by row, so that every failing row is named and the
// others are kept. A Break commits the rows copied so far and says how
// many. Rows are read through a forward cursor, in one stream where the
// source has one (PostgreSQL's COPY TO): memory stays flat. Rows
// copied into a PostgreSQL serial or identity column move its sequence past
// them. Where the target takes them, a batch's rows go by COPY, and a batch
// the server refuses is written again row by row as above.

#include "dbtools/tables/ExportPlan.h"

#include <QStringList>
#include <functional>

class TDatabase;

struct TExportOptions {
    bool copyData = true;
    bool emptyFirst = true;
    bool byPosition = false;
    bool createMissing = true;
};

struct TExportRowProgress {
    qint64 position = 0; // rows done
    qint64 maximum = 1;  // the source's row count (at least 1)
};

struct TTableExportResult {
    QString targetName;
    bool failed = false;    // the table failed before or while its rows were written
    bool created = false;
    bool broken = false;    // stopped by Break
    qint64 copied = 0;      // rows written and committed
    qint64 failedRows = 0;  // rows refused
    QStringList lines;      // the memo's error lines for this table
    QString note;           // after a Break: how many rows were kept
};

class TTableExporter {
public:
    TTableExporter(TDatabase& source, TDatabase& target, const TExportOptions& options);

    // Called at the start and end of a table's rows and every few tenths
    // of a second during them: the place to repaint and let Break through.
    std::function<void(const TExportRowProgress&)> onRowProgress;
    // Polled after each progress call: true stops the rows (Break).
    std::function<bool()> breakRequested;
    // Failed rows named one by one in the memo per table; the rest counted.
    int maxRowLines = 100;
    // Rows a savepoint covers on servers that need one.
    int batchRows = 1000;
    // Rows a savepoint covers when they go by COPY (one COPY each).
    int bulkBatchRows = 20000;

    // A new run: the run's index names are forgotten.
    void StartRun() { m_indexNames.Clear(); }
    const TIndexNameList& IndexNames() const { return m_indexNames; }

    // Exports one list entry of the source's table list.
    TTableExportResult ExportTable(const QString& entry);

    // The memo's line: fixed text, "(", target table, ") - Err: " and the
    // message with its line breaks turned into blanks.
    static QString ErrorLine(const QString& fixedText, const QString& table, const QString& message);
    // A message on one line: carriage returns and line feeds become blanks.
    static QString OneLine(const QString& message);

private:
    struct Copy;
    // After rows were copied into a PostgreSQL table: moves the sequence of
    // each serial or identity column that took values past their largest.
    void advanceSequences(const QString& targetTable, const std::vector<DbColumn>& targetColumns,
                          const std::vector<std::pair<int, int>>& map, bool inTransaction, TTableExportResult& result);
    bool sameTable(const QString& sourceTable, const QString& targetTable);

    TDatabase& m_source;
    TDatabase& m_target;
    TExportOptions m_options;
    TIndexNameList m_indexNames;
};

// Whether two connected databases are one database (the same driver and
// the same file, folder or server database).
bool SameDatabase(TDatabase& a, TDatabase& b);
