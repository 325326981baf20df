#pragma once
// TDBDataSet: a dataset whose rows come from a database named by
// DatabaseName (a TDatabase's name, an alias or a folder). It writes the
// records a user edits back to the one table they come from, identified
// by the table's primary key or the driver's row identity.

#include "platform/dbengine/DataSet.h"
#include "platform/dbengine/OrderByClause.h"

#include <string>

class TDatabase;
class TDataSource;

class TDBDataSet : public TDataSet {
    QV_CLASS(TDBDataSet)
public:
    explicit TDBDataSet(TComponent* owner = nullptr);
    ~TDBDataSet() override;

    const QString& DatabaseName() const { return m_databaseName; }
    void SetDatabaseName(const QString& name);
    const QString& SessionName() const { return m_sessionName; }
    void SetSessionName(const QString& name) { m_sessionName = name; }
    // The database the dataset runs on while open (nullptr when closed).
    TDatabase* Database() const { return m_database; }
    // Opens the named database and answers it.
    TDatabase* OpenDatabase();

    bool CanModify() const override;

    // While on, inserted records posted may be queued and written many at
    // a time (COPY on PostgreSQL): a refused one is then reported by
    // FlushQueuedAppends, for all of them at once, not by its Post. For
    // runs that go again record by record when anything fails. Records
    // still queued when it is turned off are not written.
    void SetQueuedAppends(bool on);
    // Writes the queued records; false, with the server's message, when it
    // refused one: none of them was written and the transaction is spoilt.
    bool FlushQueuedAppends(QString* error = nullptr);
    // Queues a new record with `values[k]` in `fields[k]` and every other
    // field null, as Append, setting those fields and Post would while
    // appends are queued, for callers that write many rows and keep none:
    // the record is not kept among the dataset's rows and nothing is made
    // current. False, with nothing done, where that would not be the same:
    // a value the field converts or refuses, a required field left null, a
    // value the queue hands back to the INSERT, rows still to read, or
    // anything that listens (events, field handlers, data sources whose
    // controls are enabled, calculated fields), or a kind of dataset whose
    // Post writes more than the record (PostWritesRecordAlone). The caller
    // then writes the record the usual way.
    bool QueueNewRecord(const std::vector<TField*>& fields, const std::vector<Variant>& values);

    // Called by a database being destroyed that this dataset registered with.
    void forgetDatabase(const TDatabase* database)
    {
        if (m_database == database)
            m_database = nullptr;
    }

protected:
    // Where edits go: the table, the key columns and each column's name in
    // the table (empty for a column that cannot be written).
    struct LiveTarget {
        bool valid = false;
        QString table;
        std::vector<int> keyColumns;
        std::vector<QString> baseColumns;
        std::vector<bool> autoIncrement;
        int rowIdColumn = -1;
    };
    // Opens a cursor and sets the dataset's columns and field definitions
    // from it. With `live` the cursor's rows are tied to `table` when it can
    // be done (a key or the row identity), else the result is read-only.
    void openCursor(const QString& sql, const std::vector<DbParam>& params, bool live, const QString& table,
                    int selectListStart, const QString& alias);
    void closeCursor();
    const LiveTarget& liveTarget() const { return m_live; }
    // `sql` (a select of the edited table) with the hidden row identity
    // column first, as the dataset's own cursor reads it.
    QString withRowIdColumn(const QString& sql);
    // The column of the rows for a name in an ORDER BY list or a field
    // name (the row identity too); -1 when none.
    int columnForName(const QString& name) const;
    // A cursor over `sql` whose columns are those of the dataset's cursor.
    std::unique_ptr<DbCursor> openReadCursor(const QString& sql, const std::vector<DbParam>& params);
    DbConnection& conn();

    void InternalClose() override;
    void FieldsBound() override;
    std::unique_ptr<DbCursor> ReopenCursor() override;
    std::unique_ptr<DbCursor> ReopenCursorAfter(const std::vector<Variant>& row) override;
    std::unique_ptr<DbCursor> ReopenCursorReversed(qint64 rows) override;
    std::vector<int> RowKeyColumns() const override;
    // The filter as a WHERE over the statement as a subquery (FilterSql).
    std::unique_ptr<DbCursor> OpenFilteredCursor(const FilterExpression* filter, unsigned options) override;
    // The rows of the statement with the filter the source applies.
    qint64 SourceRecordCount() override;
    void InternalPostRecord(bool inserting, const std::vector<Variant>* oldValues, std::vector<Variant>& values) override;
    // False for a kind whose InternalPostRecord writes more than the record
    // (QueueNewRecord then leaves its records to Post).
    virtual bool PostWritesRecordAlone() const { return true; }
    void InternalDeleteRecord(const std::vector<Variant>& values) override;
    void BeginApplyUpdates() override;
    void EndApplyUpdates(bool success) override;
    bool FinishQueuedWrites() override { return FlushQueuedAppends(); }
    std::optional<qint64> WrittenRecordKey(const std::vector<Variant>& values) override;
    bool ReadWrittenRecord(qint64 key, std::vector<Variant>& out) override;
    bool ReadStoredRecord(const std::vector<Variant>& values, std::vector<Variant>& out) override;
    bool RestartApplyUpdates() override;

private:
    std::vector<int> plainOrderColumns();
    std::vector<int> plainOrderColumns(const sqltext::OrderByPlace& place);
    // Whether the columns hold every field of a primary or unique index of
    // the one table they all come from (so that they tell rows apart).
    bool columnsHoldAKey(const std::vector<int>& cols);
    // The key values of a record as parameters (null keys are written as
    // IS NULL); `shape` records which, from index `at`.
    void addKeyParams(const std::vector<Variant>& values, std::vector<DbParam>& params, std::string& shape, int at);
    QString keyCondition(const std::string& shape, int at, int firstParam);
    // Fills in the keys the database gave a row just inserted.
    void completeInserted(DbConnection& c, std::vector<Variant>& values);
    void setColumnsFromCursor(const std::vector<DbColumn>& cols, int hiddenColumn);
    // Prepares reading inserted records back by their key (see
    // WrittenRecordKey) when the table has one integer key and the
    // database runs in this process, so that a read costs no round trip.
    void prepareReadBack();
    // Queues an inserted record; false when it is written by INSERT (no
    // bulk writer, a key the database gives, a default for a null value).
    bool queueInsert(const std::vector<Variant>& values);

    QString m_databaseName;
    QString m_sessionName;
    TDatabase* m_database = nullptr;
    LiveTarget m_live;
    QString m_cursorSql;
    std::vector<DbParam> m_cursorParams;
    int m_selectListStart = -1;
    QString m_alias;
    // Statements of the write path by the set of columns they name: the
    // text stays the same from row to row (the driver keeps it prepared).
    std::map<std::string, QString> m_writeSql;
    std::vector<DbParam> m_writeParams;
    std::vector<DbParamRef> m_writeRefs; // an inserted record's values, bound in place
    // The statement of the last record inserted, most often the next one's.
    std::string m_lastWriteShape;
    std::string m_insertShape; // the shape of the record being inserted
    const QString* m_lastWriteSql = nullptr; // in m_writeSql
    // The statement as opened, before a filter is applied to it.
    QString m_plainSql;
    std::vector<DbParam> m_plainParams;
    bool m_ownTransaction = false;
    bool m_savepoint = false;
    // Queued inserts: the writer, once asked for, and the columns it writes.
    bool m_queueAppends = false;
    bool m_queueOutsideApply = false;
    bool m_appendsQueued = false; // since the last flush
    bool m_queuedInUnit = false;  // since the cached updates began to be applied
    bool m_appendWriterAsked = false;
    std::unique_ptr<DbBulkWriter> m_appendWriter;
    std::vector<int> m_appendColumns;
    std::vector<DbParam> m_appendParams;
    std::vector<Variant> m_newRecord; // QueueNewRecord's record, kept for its storage
    QString m_queueFailure; // a refusal met when the dataset closed
    // Reading inserted records back: the statement (empty when they are
    // kept) and the columns it reads, in its order.
    QString m_readBackSql;
    std::vector<int> m_readBackColumns;
    std::vector<int> m_readBackOthers; // columns the table does not hold
    bool m_insertWritten = false; // by the last InternalPostRecord
    // The table and column each result column comes from (as the server
    // tells; empty when it is computed).
    std::vector<std::pair<QString, QString>> m_columnBases;
    std::vector<bool> m_notNull; // each column's NOT NULL, as the server tells
    // Whether a column of the rows may hold NULL (not a key, not NOT NULL).
    bool mayBeNull(int column) const;
    // The statement that reads on after a known row (ReopenCursorAfter),
    // made once for the statement the cursor reads: every read after a
    // write of this dataset's own needs it, and the text stays the same
    // (the row's values are bound), so the driver keeps it prepared.
    struct AfterStatement {
        QString forSql;        // the cursor's statement it was made for
        const DbConnection* connection = nullptr;
        std::vector<int> columns; // of the order; empty: it cannot be sought
        QString sql;
    };
    std::optional<AfterStatement> m_after;
    const AfterStatement& afterStatement();
};
