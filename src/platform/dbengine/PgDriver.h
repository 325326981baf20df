#pragma once
// The "POSTGRESQL" driver, through libpq. Rows of a query arrive in pieces
// through a server-side cursor (FETCH in batches growing to about 1 MiB),
// never all at once; the next piece is asked for as soon as one arrives,
// and taken in while the rows in hand are read.
// Outside a transaction of the user, cursors run in a read-only transaction
// of their own, which ends when they end; any statement that writes first
// makes the open cursors let go of the server (their owners read again), so
// it never waits on them. When a piece fails, that transaction ends at once:
// the other cursors in it let go, and the failed one reports the error after
// the rows it already has. A cursor that let go and is asked to skip rows
// declares its statement again and moves to where its read stood. A reader
// of every row in one pass may read through COPY ... TO STDOUT instead
// (openStreamCursor, PgStreamCursor.cpp).
//
// Names follow the server's rule for unquoted identifiers: tables, columns
// and indexes made by createTable take plain names (letters, digits, "_")
// in lower case, so that the name typed unquoted in SQL finds them; other
// names keep their letters and are always quoted. The catalog lists tables
// of the search path by name and the others as schema.table.
//
// Statements run through execute() are prepared once per text (named
// server-side statements, a small cache); a change of the schema or a
// failed run drops what it may have made stale.

#include "platform/dbengine/Driver.h"
#include "platform/dbengine/StatementCache.h"

#include <QByteArray>
#include <QHash>
#include <thread>

class PgCopyStream;
struct pg_conn;
struct pg_result;
struct pg_cancel;

// A request sent ahead (a cursor's next batch) whose answer must be
// collected before the connection can run anything else.
class PgPendingResult {
public:
    virtual ~PgPendingResult() = default;
    virtual void collect() = 0;
};

// The rows a cursor asks for in its next FETCH, after a piece of `lastRows`
// rows whose rows took `bytesPerRow` of client memory each (0: not known).
// Pieces grow fourfold, from at least 100 rows, as far as about 1 MiB.
// The first piece is a single row, fetched with the cursor's description:
// it tells how wide rows are before a piece of many is asked for.
int PgNextPieceRows(int lastRows, qint64 bytesPerRow);

// What the rows of a declared cursor look like, as a result's description
// tells.
struct PgCursorShape {
    explicit PgCursorShape(const pg_result* description);
    std::vector<DbColumn> columns; // names and types; where they come from is added apart
    std::vector<unsigned> oids;
    std::vector<std::pair<unsigned, int>> sources; // table oid and column number (0: none)
    bool binary = true; // every column decodable in binary form
};

// The server's message of a failed result (or of the connection), without
// its "ERROR:".
QString PgErrorText(pg_conn* conn, const pg_result* result);

class PgConnection : public DbConnection {
public:
    PgConnection() = default;
    ~PgConnection() override;

    QString driverName() const override { return QStringLiteral("POSTGRESQL"); }
    void open(const DbConnectParams& params) override;
    void close() override;
    bool isOpen() const override { return m_conn != nullptr; }
    bool isReadOnly() const override { return m_readOnly; }
    bool passwordRequired() const override { return m_passwordRequired; }
    // Statements held prepared on the server (tests).
    int preparedStatementCount() const { return m_prepared.size(); }

    QString placeholder(int index) const override { return QStringLiteral("$%1").arg(index); }
    qint64 execute(const QString& sql, const std::vector<DbParam>& params) override;
    std::unique_ptr<DbCursor> openCursor(const QString& sql, const std::vector<DbParam>& params,
                                         bool readOnly) override;
    // COPY (query) TO STDOUT, read as it comes (PgStreamCursor.cpp); in a
    // transaction of the user, a cursor as openCursor gives.
    std::unique_ptr<DbCursor> openStreamCursor(const QString& sql) override;

    void startTransaction(TTransIsolation isolation) override;
    void commit() override;
    void rollback() override;
    bool inTransaction() const override { return m_userTransaction; }

    QStringList tableNames(bool systemTables) override;
    std::vector<DbColumn> tableColumns(const QString& table) override;
    std::vector<DbIndex> tableIndexes(const QString& table) override;
    void createTable(const DbTableDefinition& definition) override;
    void dropTable(const QString& table) override;
    void emptyTable(const QString& table) override;
    QString resolveTableName(const QString& name, const QString& kind) override;
    void addIndex(const QString& table, const DbIndex& index) override;
    void deleteIndex(const QString& table, const QString& indexName) override;
    // The name createTable gives a table, column or index named `name`:
    // lower case when it is a plain identifier, else as written.
    static QString createdName(const QString& name);
    Variant lastInsertId(const QString& table, const QString& column) override;
    QString sqlType(const DbColumn& column) const override;
    // Rows go by COPY (PgBulkWriter) into ordinary and partitioned tables.
    std::unique_ptr<DbBulkWriter> openBulkWriter(const QString& table, const QStringList& columns,
                                                 bool overridingSystemValue) override;

    // The field type of a PostgreSQL type (oid and type modifier).
    static TFieldType mapType(unsigned oid, int typmod, int& size);

    // --- Used by the cursors ---
    pg_result* run(const QString& sql, const std::vector<DbParam>& params, bool binaryResult);
    pg_result* runRaw(const QByteArray& sql, bool binaryResult);
    void check(pg_result* result, const QString& context = QString());
    void cursorFinished();
    // Declares a cursor over the statement, in the transaction cursors live
    // in: ours (read-only for reads), or the user's behind a savepoint that
    // a failing statement goes back to. Sets `name`; answers the first row
    // in text form (`fetchFirst`) or the cursor's description, either
    // telling the columns.
    pg_result* declareCursor(const QString& sql, const std::vector<DbParam>& params, bool readOnly, bool fetchFirst,
                             QByteArray& name);
    pg_conn* handle() const { return m_conn; }
    // Sends a cancel request for the command the server runs (PQcancel).
    void interrupt() override;
    // The result of the command just sent (`sent`: what the PQsend call
    // answered), as PQexec would give it; while the server works the wait
    // hook runs.
    pg_result* awaitResult(int sent);
    // Takes in what has come of the answer under way and builds its rows,
    // without waiting (a broken connection is told when it is collected).
    void takeInput();
    // Marks a request sent ahead; settle() collects it.
    void setPending(PgPendingResult* pending) { m_pending = pending; }
    void settle();

    // --- Used by the stream read ---
    // Waits until more of the server's answer has come, the wait hook
    // running meanwhile; false when the connection broke.
    bool awaitInput();
    // Ends a COPY ... TO STDOUT before its last row: a cancel request, then
    // the rows still coming read and dropped.
    void stopCopyOut();

    // --- Used by the bulk writer ---
    // Makes the connection ready for a write, as execute() does.
    void prepareWrite() { settle(); endImplicitTransaction(); }
    // Rows wait to be copied: settle() sends them and ends the COPY before
    // anything else is sent.
    void copyStarted(PgCopyStream* copy) { m_copy = copy; }
    void copyEnded(PgCopyStream* copy)
    {
        if (m_copy == copy)
            m_copy = nullptr;
    }

private:
    struct ColumnOrigin {
        QString table, column;
        bool required = false, autoIncrement = false;
        bool known = false;
    };
    // The table and column a result column comes from (cached per run of
    // the schema).
    ColumnOrigin columnOrigin(unsigned tableOid, int column);
    // `wanted` (as createTable names it), or with a number added when a
    // table, index or sequence of the schema has that name or `taken` holds it.
    QString freeRelationName(const QString& schema, const QString& wanted, const QStringList& taken);
    // The catalog's column names for names a user gave (letter case).
    QStringList catalogColumns(const QString& table, const QStringList& names);
    // The tables and columns the result columns come from.
    void addColumnOrigins(PgCursorShape& shape);
    // While an answer is under way, polls the socket and runs the wait hook.
    void pollWhileBusy();
    // Sends a COPY ... TO STDOUT: its PGRES_COPY_OUT result, or the error.
    pg_result* startCopyOut(const QByteArray& sql);
    void schemaChanged();
    void disposePrepared(QByteArray& name);
    void deallocateDropped();
    void endImplicitTransaction();
    void execOwn(const QString& sql);
    QStringList queryStrings(const QString& sql, const std::vector<DbParam>& params, int column = 0);

    pg_conn* m_conn = nullptr;
    bool m_readOnly = false;
    bool m_passwordRequired = false;
    std::vector<QByteArray> m_toDeallocate; // before the cache that fills it
    StatementCache<QByteArray> m_prepared{48, [this](QByteArray& name) { disposePrepared(name); }};
    int m_statementSerial = 0;
    QHash<quint64, ColumnOrigin> m_origins;
    bool m_userTransaction = false;
    bool m_implicitTransaction = false;
    int m_cursorSerial = 0;
    PgPendingResult* m_pending = nullptr;
    pg_cancel* m_cancel = nullptr; // made at connect: PQcancel may run on any thread
    // Sends the cancel request: PQcancel waits until the server's helper
    // process has gone, well after the statement already answered with its
    // error, so the wait for that answer must not wait for it too; the
    // next command waits for it (settle).
    std::thread m_canceller;
    // settle without waiting for a cancel request (see settle).
    void settleQueued();
    // runRaw, waiting for a cancel request under way or not.
    pg_result* sendRaw(const QByteArray& sql, bool binaryResult, bool waitForCancel);
    // Ends a failed transaction of our own (ROLLBACK) without waiting for
    // a cancel request under way.
    void rollbackAfterFailure();
    void joinCanceller();
    PgCopyStream* m_copy = nullptr;
};
