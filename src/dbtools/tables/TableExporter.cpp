#include "dbtools/tables/TableExporter.h"

#include "platform/dbengine/Database.h"
#include "platform/dbengine/DbDateTime.h"
#include "platform/dbengine/FolderDriver.h"
#include "platform/dbengine/RowStore.h"
#include "platform/dbengine/Session.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cmath>

namespace {

const QString kOpenSource = QStringLiteral("Unable to Open the Source table!");
const QString kCreate = QStringLiteral("Unable to Create the Table!");
const QString kEmpty = QStringLiteral("Unable to Empty the Target table!");
const QString kOpenTarget = QStringLiteral("Unable to Open the Target table!");
const QString kCopy = QStringLiteral("Unable to Copy the Rows!");
const QString kCommit = QStringLiteral("Unable to Commit the Rows!");

constexpr int kProgressEveryRows = 64;
constexpr int kProgressMs = 50;

bool isLocal(const DbConnection& c) { return c.driverName() == QLatin1String("STANDARD"); }

// Servers on which a failed statement spoils the rest of the transaction.
bool needsSavepoints(const DbConnection& c)
{
    return c.driverName() != QLatin1String("SQLITE") && c.driverName() != QLatin1String("STANDARD");
}

bool listed(DbConnection& c, const QString& table)
{
    const QStringList names = c.tableNames(false);
    return names.contains(table, Qt::CaseInsensitive);
}

QString folderKind(DbConnection& c, const QString& table)
{
    auto* folder = dynamic_cast<FolderConnection*>(&c);
    return folder ? folder->tableKind(table) : QStringLiteral("PARADOX");
}

qint64 countRows(DbConnection& c, const QString& quotedTable)
{
    try {
        auto cursor = c.openCursor(QStringLiteral("SELECT COUNT(*) FROM ") + quotedTable, {}, true);
        RowStore rows;
        return cursor->fetch(rows) ? rows.value(0, 0, ftLargeint).toInt64() : 0;
    } catch (const Exception&) {
        return 0;
    }
}

// The columns of a PostgreSQL table declared GENERATED ALWAYS AS IDENTITY:
// they take copied values only when the INSERT overrides the server's. The
// table name is read as SQL (quoted); an unknown one has none.
QStringList alwaysIdentityColumns(DbConnection& c, const QString& quotedTable)
{
    QStringList names;
    auto cursor = c.openCursor(QStringLiteral("SELECT attname FROM pg_attribute WHERE attrelid = to_regclass($1) "
                                              "AND attidentity = 'a' AND attnum > 0 AND NOT attisdropped"),
                               {DbParam{Variant(quotedTable), ftString}}, true);
    RowStore rows;
    while (cursor->fetch(rows))
        names << rows.value(rows.rowCount() - 1, 0, ftString).toString();
    return names;
}

// The parameter lines a database connects with: an alias's lines (or the
// connected database that name stands for) and its own.
QString identityOf(TDatabase& db, int depth = 0)
{
    QStringList lines = db.ParamsConst().toQStringList();
    const QString alias = db.AliasName();
    if (!alias.isEmpty()) {
        TDatabase* named = depth < 4 ? Session().FindDatabase(alias) : nullptr;
        if (named && named != &db)
            return identityOf(*named, depth + 1);
        try {
            lines = Session().GetAliasParams(alias) + lines;
        } catch (const Exception&) {
        }
    }
    const QString driver = db.EffectiveDriverName().toUpper();
    const DbConnectParams p = ConnectParamsFromLines(lines);
    QString where = p.database;
    if (driver == QLatin1String("SQLITE") || driver == QLatin1String("STANDARD")) {
        const QFileInfo info(where);
        where = info.exists() ? info.canonicalFilePath() : QDir::cleanPath(info.absoluteFilePath());
    }
    return driver + QLatin1Char('|') + p.server.toLower() + QLatin1Char('|') + QString::number(p.port) + QLatin1Char('|') + where;
}

} // namespace

bool SameDatabase(TDatabase& a, TDatabase& b)
{
    return &a == &b || identityOf(a) == identityOf(b);
}

TTableExporter::TTableExporter(TDatabase& source, TDatabase& target, const TExportOptions& options)
    : m_source(source), m_target(target), m_options(options)
{
}

QString TTableExporter::ErrorLine(const QString& fixedText, const QString& table, const QString& message)
{
    return fixedText + QLatin1Char('(') + table + QStringLiteral(") - Err: ") + OneLine(message);
}

QString TTableExporter::OneLine(const QString& message)
{
    QString text = message;
    return text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

bool TTableExporter::sameTable(const QString& sourceTable, const QString& targetTable)
{
    return sourceTable.compare(targetTable, Qt::CaseInsensitive) == 0 && SameDatabase(m_source, m_target);
}

// The rows of one table: one prepared INSERT, values bound per row.
struct TTableExporter::Copy {
    Copy(TTableExporter& o, TTableExportResult& r, DbCursor& c) : owner(o), result(r), cursor(c) {}
    TTableExporter& owner;
    TTableExportResult& result;
    DbCursor& cursor;
    QString insertSql;
    std::vector<std::pair<int, int>> map; // source column -> target column
    std::vector<TFieldType> sourceTypes;
    std::vector<TFieldType> targetTypes;
    bool savepoints = false;
    // Rows of a batch go by COPY where the target has it; a batch the
    // server refuses is written again by INSERT to name the refused rows.
    std::unique_ptr<DbBulkWriter> bulk;
    bool replaying = false;
    qint64 timesDropped = 0; // date-times that went into date fields with a time of day
    RowStore rows;
    std::vector<Variant> values;
    std::vector<DbParam> params;
    QElapsedTimer sinceProgress;
    TExportRowProgress progress;

    // Writes row `storeRow` of the batch again.
    bool insert(qint64 storeRow, QString* error)
    {
        rows.decodeRow(storeRow, sourceTypes, values);
        return insertLoaded(error);
    }

    // Writes the row `values` holds (the one just fetched).
    bool insertLoaded(QString* error)
    {
        for (size_t k = 0; k < map.size(); ++k) {
            Variant v = values[size_t(map[k].first)];
            // A logical value going into a text field is written as its text.
            const TFieldType sourceType = sourceTypes[size_t(map[k].first)];
            if (v.type() == TVarType::Boolean && IsStringType(targetTypes[k]))
                v = Variant(v.toBool() ? QStringLiteral("True") : QStringLiteral("False"));
            // Dates and times going into text fields are written in ISO form,
            // which any reader can take back.
            else if (v.isDate() && IsStringType(targetTypes[k]) && IsDateTimeType(sourceType))
                v = Variant(dbdt::toIso(v.toDateTime(), sourceType));
            else if (targetTypes[k] == ftDate && sourceType == ftDateTime && v.isDate()
                     && v.toDateTime() != std::floor(v.toDateTime()))
                ++timesDropped;
            params[k] = DbParam{v, targetTypes[k]};
        }
        const bool written = write(error);
        // The values let go: the next row is decoded into their storage.
        for (DbParam& p : params)
            p.value.setNull();
        return written;
    }

    bool write(QString* error)
    {
        // Queued for COPY: the server answers for the batch at its end.
        if (bulk && !replaying && bulk->add(params))
            return true;
        try {
            owner.m_target.Execute(insertSql, params);
            return true;
        } catch (const Exception& e) {
            *error = e.message();
            return false;
        }
    }

    void rowFailed(qint64 rowNumber, const QString& error)
    {
        ++result.failedRows;
        if (result.failedRows <= owner.maxRowLines)
            result.lines << ErrorLine(QStringLiteral("Unable to Copy the Row %1!").arg(rowNumber), result.targetName, error);
    }

    void exec(const QString& sql) { owner.m_target.Execute(sql); }

    // Writes the rows of the spoilt batch again one by one, each under a
    // savepoint of its own; the rows that fail are named.
    void replayBatch(qint64 firstRowNumber)
    {
        if (bulk)
            bulk->flush(); // what the server said of it no longer matters
        replaying = true;
        exec(QStringLiteral("ROLLBACK TO SAVEPOINT qv_export"));
        for (qint64 i = rows.firstRow(); i < rows.rowCount(); ++i) {
            QString error;
            exec(QStringLiteral("SAVEPOINT qv_export_row"));
            if (insert(i, &error)) {
                ++result.copied;
            } else {
                exec(QStringLiteral("ROLLBACK TO SAVEPOINT qv_export_row"));
                rowFailed(firstRowNumber + (i - rows.firstRow()), error);
            }
            exec(QStringLiteral("RELEASE SAVEPOINT qv_export_row"));
        }
        replaying = false;
    }

    // Ends the batch's COPY; a refused row sends the batch row by row.
    // False when it was replayed (its rows are counted then).
    bool flushBatch(qint64 firstRowNumber)
    {
        if (!bulk || bulk->flush())
            return true;
        replayBatch(firstRowNumber);
        return false;
    }

    void report(bool force)
    {
        if (!force && sinceProgress.isValid() && sinceProgress.elapsed() < kProgressMs)
            return;
        if (owner.onRowProgress)
            owner.onRowProgress(progress);
        sinceProgress.start();
    }

    // Copies every row; false when Break stopped it.
    bool run()
    {
        params.resize(map.size());
        if (savepoints)
            exec(QStringLiteral("SAVEPOINT qv_export"));
        qint64 rowNumber = 0;
        qint64 batchFirstNumber = 1;
        bool broken = false;
        report(true);
        if (owner.breakRequested && owner.breakRequested())
            broken = true;
        for (; !broken;) {
            // The row is stored (for a batch written again) and loaded.
            if (!cursor.fetchInto(rows, sourceTypes, values))
                break;
            ++rowNumber;
            QString error;
            const bool ok = insertLoaded(&error);
            if (!savepoints) {
                if (ok)
                    ++result.copied;
                else
                    rowFailed(rowNumber, error);
            } else if (!ok) {
                replayBatch(batchFirstNumber);
                exec(QStringLiteral("RELEASE SAVEPOINT qv_export"));
                exec(QStringLiteral("SAVEPOINT qv_export"));
                rows.resetAt(0);
                batchFirstNumber = rowNumber + 1;
            }
            if (rows.rowCount() - rows.firstRow() >= (bulk ? owner.bulkBatchRows : owner.batchRows)) {
                if (savepoints) {
                    if (flushBatch(batchFirstNumber))
                        result.copied += rows.rowCount() - rows.firstRow();
                    exec(QStringLiteral("RELEASE SAVEPOINT qv_export"));
                    exec(QStringLiteral("SAVEPOINT qv_export"));
                }
                rows.resetAt(0);
                batchFirstNumber = rowNumber + 1;
            }
            progress.position = rowNumber;
            if (rowNumber % kProgressEveryRows == 0) {
                report(false);
                if (owner.breakRequested && owner.breakRequested()) {
                    broken = true;
                    break;
                }
            }
        }
        if (savepoints) {
            if (flushBatch(batchFirstNumber))
                result.copied += rows.rowCount() - rows.firstRow();
            exec(QStringLiteral("RELEASE SAVEPOINT qv_export"));
        }
        progress.position = broken ? rowNumber : progress.maximum;
        report(true);
        return !broken;
    }
};

TTableExportResult TTableExporter::ExportTable(const QString& entry)
{
    TTableExportResult r;
    DbConnection& src = m_source.connection();
    DbConnection& dst = m_target.connection();
    const bool srcLocal = isLocal(src);
    const bool dstLocal = isLocal(dst);
    const QString target = ExportTargetName(entry, srcLocal, dstLocal);
    r.targetName = target;
    auto fail = [&](const QString& fixedText, const QString& message) {
        r.failed = true;
        r.lines << ErrorLine(fixedText, target, message);
        return r;
    };

    // The source by its own name as listed (extension or owner kept).
    QString sourceTable;
    std::vector<DbColumn> sourceColumns;
    try {
        sourceTable = src.resolveTableName(entry, QString());
        auto probe = src.openCursor(QStringLiteral("SELECT * FROM ") + src.quoteTableName(sourceTable), {}, true);
        sourceColumns = probe->columns();
    } catch (const Exception& e) {
        return fail(kOpenSource, e.message());
    }

    QString targetTable;
    bool exists = false;
    try {
        targetTable = dst.resolveTableName(target, QString());
        exists = listed(dst, targetTable);
    } catch (const Exception& e) {
        return fail(kOpenTarget, e.message());
    }
    if (exists && sameTable(sourceTable, targetTable))
        return fail(kOpenTarget, QStringLiteral("the source and the target are the same table: nothing was done"));

    if (!exists) {
        if (!m_options.createMissing)
            return fail(m_options.emptyFirst ? kEmpty : kOpenTarget, QStringLiteral("Table not found: %1").arg(target));
        try {
            const DbTableDefinition source = ReadSourceDefinition(src, sourceTable);
            const DbTableDefinition def = dstLocal ? BuildLocalTarget(source, target, folderKind(dst, target))
                                                   : BuildServerTarget(source, target, m_indexNames);
            dst.createTable(def);
            r.created = true;
            targetTable = dst.resolveTableName(target, QString());
        } catch (const Exception& e) {
            return fail(kCreate, e.message());
        }
    }

    std::vector<DbColumn> targetColumns;
    try {
        targetColumns = dst.tableColumns(targetTable);
    } catch (const Exception& e) {
        return fail(kOpenTarget, e.message());
    }

    // Which source field goes to which target field, checked before the
    // target is touched.
    std::vector<std::pair<int, int>> map;
    if (m_options.byPosition) {
        if (targetColumns.size() < sourceColumns.size())
            return fail(kCopy, QStringLiteral("Match Fields by position: the target has %1 fields, the source %2; the target was left as it was")
                                   .arg(targetColumns.size())
                                   .arg(sourceColumns.size()));
        for (size_t k = 0; k < sourceColumns.size(); ++k)
            map.emplace_back(int(k), int(k));
    } else {
        for (size_t k = 0; k < sourceColumns.size(); ++k)
            for (size_t j = 0; j < targetColumns.size(); ++j)
                if (sourceColumns[k].name.compare(targetColumns[j].name, Qt::CaseInsensitive) == 0) {
                    map.emplace_back(int(k), int(j));
                    break;
                }
        if (map.empty() && m_options.copyData)
            return fail(kCopy, QStringLiteral("no field of the source has a field of its name in the target; the target was left as it was"));
    }

    if (!m_options.copyData && !m_options.emptyFirst)
        return r;

    const QString quotedTarget = dst.quoteTableName(targetTable);
    // Read before the transaction starts: a refused catalog query must not
    // spoil it.
    bool overrideIdentity = false;
    if (m_options.copyData && dst.driverName() == QLatin1String("POSTGRESQL")) {
        try {
            const QStringList always = alwaysIdentityColumns(dst, quotedTarget);
            for (const auto& [from, to] : map) {
                (void)from;
                overrideIdentity = overrideIdentity || always.contains(targetColumns[size_t(to)].name);
            }
        } catch (const Exception&) {
            // Unknown: the rows are written plainly and refused by name if need be.
        }
    }
    bool transaction = false;
    if (!m_target.InTransaction()) {
        try {
            m_target.StartTransaction();
            transaction = true;
        } catch (const Exception&) {
            // No transactions here: each statement stands on its own.
        }
    }
    auto rollback = [&] {
        if (transaction)
            try {
                m_target.Rollback();
            } catch (const Exception&) {
            }
        transaction = false;
    };

    if (m_options.emptyFirst) {
        try {
            m_target.Execute(QStringLiteral("DELETE FROM ") + quotedTarget);
        } catch (const Exception& e) {
            rollback();
            return fail(kEmpty, e.message());
        }
    }

    qint64 timesDropped = 0;
    if (m_options.copyData) {
        try {
            const QString quotedSource = src.quoteTableName(sourceTable);
            TExportRowProgress progress;
            progress.maximum = std::max<qint64>(1, countRows(src, quotedSource));
            // Read in one stream where the source has one: nothing else runs
            // on its connection meanwhile, unless it is the target's too.
            const QString select = QStringLiteral("SELECT * FROM ") + quotedSource;
            auto cursor = &src != &dst ? src.openStreamCursor(select) : src.openCursor(select, {}, true);
            Copy copy{*this, r, *cursor};
            copy.progress = progress;
            copy.map = map;
            QStringList names, marks;
            for (const auto& [from, to] : map) {
                (void)from;
                names << dst.quoteIdentifier(targetColumns[size_t(to)].name);
                marks << dst.placeholder(int(marks.size()) + 1);
                copy.targetTypes.push_back(targetColumns[size_t(to)].type);
            }
            // Every source column is decoded (by position), mapped or not.
            for (const DbColumn& c : sourceColumns)
                copy.sourceTypes.push_back(c.type);
            copy.insertSql = QStringLiteral("INSERT INTO %1 (%2) %3VALUES (%4)")
                                 .arg(quotedTarget, names.join(QStringLiteral(", ")),
                                      overrideIdentity ? QStringLiteral("OVERRIDING SYSTEM VALUE ") : QString(),
                                      marks.join(QStringLiteral(", ")));
            copy.savepoints = transaction && needsSavepoints(dst);
            if (copy.savepoints) {
                QStringList targetNames;
                for (const auto& [from, to] : map) {
                    (void)from;
                    targetNames << targetColumns[size_t(to)].name;
                }
                try {
                    copy.bulk = dst.openBulkWriter(targetTable, targetNames, overrideIdentity);
                } catch (const Exception&) {
                    // The catalog could not tell: the rows go by INSERT.
                }
            }
            r.broken = !copy.run();
            timesDropped = copy.timesDropped;
        } catch (const Exception& e) {
            // The statements of the transaction itself failed (the
            // connection was lost, a savepoint refused): nothing is kept.
            rollback();
            r.copied = 0;
            return fail(kCopy, e.message() + QStringLiteral("; no row of this table was saved"));
        }
    }

    if (m_options.copyData && r.copied > 0)
        advanceSequences(targetTable, targetColumns, map, transaction, r);

    if (transaction) {
        try {
            m_target.Commit();
        } catch (const Exception& e) {
            rollback();
            const qint64 lost = r.copied;
            r.copied = 0;
            return fail(kCommit, e.message() + QStringLiteral("; %1 copied rows were not saved").arg(lost));
        }
    }
    if (r.failedRows > maxRowLines)
        r.lines << QStringLiteral("(%1) - %2 more rows could not be copied").arg(target).arg(r.failedRows - maxRowLines);
    QStringList notes;
    if (r.broken)
        notes << QStringLiteral("Transfer broken (%1): %2 rows copied and committed").arg(target).arg(r.copied);
    if (timesDropped > 0)
        notes << QStringLiteral("(%1) - %2 date-time values went into date fields, which keep no time of day: their times were dropped")
                     .arg(target)
                     .arg(timesDropped);
    r.note = notes.join(QLatin1Char('\n'));
    return r;
}

void TTableExporter::advanceSequences(const QString& targetTable, const std::vector<DbColumn>& targetColumns,
                                      const std::vector<std::pair<int, int>>& map, bool inTransaction,
                                      TTableExportResult& result)
{
    DbConnection& dst = m_target.connection();
    if (dst.driverName() != QLatin1String("POSTGRESQL"))
        return;
    const QString quotedTable = dst.quoteTableName(targetTable);
    for (const auto& [from, to] : map) {
        (void)from;
        const DbColumn& column = targetColumns[size_t(to)];
        if (!column.autoIncrement)
            continue;
        // The sequence goes on from the largest value copied in, so that
        // the next row the server numbers does not meet a copied one. The
        // table name is read as SQL (quoted), the column name literally.
        const QString sql = QStringLiteral("SELECT setval(pg_get_serial_sequence($1, $2), m) FROM (SELECT MAX(%1) AS m FROM %2) s "
                                           "WHERE m IS NOT NULL")
                                .arg(dst.quoteIdentifier(column.name), quotedTable);
        try {
            if (inTransaction)
                m_target.Execute(QStringLiteral("SAVEPOINT qv_sequence"));
            m_target.Execute(sql, {DbParam{Variant(quotedTable), ftString}, DbParam{Variant(column.name), ftString}});
            if (inTransaction)
                m_target.Execute(QStringLiteral("RELEASE SAVEPOINT qv_sequence"));
        } catch (const Exception& e) {
            if (inTransaction)
                try {
                    m_target.Execute(QStringLiteral("ROLLBACK TO SAVEPOINT qv_sequence"));
                } catch (const Exception&) {
                }
            result.lines << ErrorLine(QStringLiteral("Unable to Advance the Sequence of %1!").arg(column.name), result.targetName,
                                      e.message());
        }
    }
}
