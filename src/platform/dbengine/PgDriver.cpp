#include "platform/dbengine/PgDriver.h"

#include "platform/dbengine/DbDateTime.h"
#include "platform/dbengine/DeclaredType.h"
#include "platform/dbengine/PgBulkWriter.h"
#include "platform/dbengine/PgParamText.h"
#include "platform/dbengine/PgRowValues.h"
#include "platform/dbengine/RowStore.h"
#include "platform/dbengine/SqlText.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <libpq-fe.h>
#include <poll.h>

using namespace pgrow;

QString PgErrorText(PGconn* conn, const PGresult* res)
{
    QString msg = QString::fromUtf8(res ? PQresultErrorMessage(res) : PQerrorMessage(conn)).trimmed();
    if (msg.isEmpty() && conn)
        msg = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    if (msg.startsWith(QLatin1String("ERROR:")))
        msg = msg.mid(6).trimmed();
    return msg.isEmpty() ? QStringLiteral("The database server reported an error") : msg;
}

namespace {

struct ResultGuard {
    PGresult* r;
    ~ResultGuard() { PQclear(r); }
};

constexpr int MaxPieceRows = 20000;
// A piece of about this much client memory is read while the server makes
// the next one; much bigger pieces leave the server waiting for the client
// to take them off the socket, and much smaller ones pay a round trip for
// few rows.
constexpr qint64 PieceBytes = 1 << 20;
// How often, while a piece is read, what has come of the next one is taken
// in: a look costs a call to the system, and a piece is about 1 MiB.
constexpr int TakeInputsPerPiece = 64;

// The statement a cursor reads, kept to declare it again.
struct PgStatement {
    QString sql;
    std::vector<DbParam> params;
    bool readOnly = true;
};

class PgCursor : public DbCursor, public PgPendingResult {
public:
    PgCursor(PgConnection* conn, QByteArray name, PgStatement statement, PgCursorShape shape)
        : m_conn(conn), m_name(std::move(name)), m_statement(std::move(statement)), m_binary(shape.binary),
          m_columns(std::move(shape.columns)), m_oids(std::move(shape.oids))
    {
        for (const DbColumn& c : m_columns)
            m_types.push_back(c.type);
        m_conn->registerCursor(this);
    }
    ~PgCursor() override
    {
        try {
            finish();
        } catch (...) {
        }
        PQclear(m_batch);
        PQclear(m_next);
    }

    // The next batch is asked for as soon as one arrives, so the server
    // works while the rows in hand are read.
    void startPrefetch()
    {
        // Another cursor's piece is taken first; if it failed, this cursor
        // may have let go of the server's cursor meanwhile.
        m_conn->settle();
        if (m_done || m_released || m_pendingFetch || m_next)
            return;
        growPiece();
        QByteArray sql = "FETCH FORWARD " + QByteArray::number(m_batchSize) + " FROM " + m_name;
        if (PQsendQueryParams(m_conn->handle(), sql.constData(), 0, nullptr, nullptr, nullptr, nullptr, m_binary ? 1 : 0)) {
            m_pendingFetch = true;
            m_conn->setPending(this);
        }
    }

    void collect() override
    {
        if (!m_pendingFetch)
            return;
        m_pendingFetch = false;
        m_conn->setPending(nullptr);
        PGresult* r = m_conn->awaitResult(1);
        PQclear(m_next);
        m_next = r;
        // A failed piece is kept to be reported when the reader gets there,
        // even when the cursor lets go of the server meanwhile.
        const ExecStatusType st = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
        m_failed = st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK;
    }

    const std::vector<DbColumn>& columns() const override { return m_columns; }

    // The first batch, read when the cursor opens (it tells the columns).
    void setBatch(PGresult* batch)
    {
        PQclear(m_batch);
        m_batch = batch;
        m_batchBinary = PQbinaryTuples(batch) == 1;
        m_row = 0;
        m_rows = PQntuples(batch);
        m_passed += m_rows;
        m_takeInputEvery = std::max(1, m_rows / TakeInputsPerPiece);
        m_untilTakeInput = m_takeInputEvery;
        if (m_rows > 0)
            startPrefetch();
    }

    bool fetch(RowStore& store) override
    {
        if (!onRow())
            return false;
        storeRow(store, [&](size_t) { return StoreOnly{store}; });
        return true;
    }

    bool fetchInto(RowStore& store, const std::vector<TFieldType>& types, std::vector<Variant>& record) override
    {
        if (types.size() != m_oids.size())
            return DbCursor::fetchInto(store, types, record);
        if (!onRow())
            return false;
        storeRow(store, RecordSinks(types, record, [&](TFieldType t, Variant& v) { return StoreAndLoad{store, t, v}; }));
        return true;
    }

    bool fetchRecord(const std::vector<TFieldType>& types, std::vector<Variant>& record, RowStore& scratch) override
    {
        if (types.size() != m_oids.size())
            return DbCursor::fetchRecord(types, record, scratch);
        if (!onRow())
            return false;
        decodeRow(RecordSinks(types, record, [&](TFieldType t, Variant& v) { return LoadOnly{scratch, t, v}; }));
        return true;
    }

    bool skip(qint64 rows) override
    {
        // The rows of the piece in hand first.
        const qint64 inBatch = std::min<qint64>(rows, m_rows - m_row);
        m_row += int(inBatch);
        rows -= inBatch;
        if (rows == 0)
            return true;
        if (m_failed)
            throwFailure();
        if (m_done && !m_released)
            return false;
        // Then the rows already asked for.
        collect();
        if (m_failed)
            throwFailure();
        if (PGresult* r = takeNext()) {
            PQclear(m_batch);
            m_batch = r;
            m_batchBinary = PQbinaryTuples(r) == 1;
            m_rows = PQntuples(r);
            m_passed += m_rows;
            if (m_rows == 0) {
                finish();
                return false;
            }
            m_row = int(std::min<qint64>(rows, m_rows));
            rows -= m_row;
            if (rows == 0) {
                if (m_row >= m_rows)
                    startPrefetch();
                return true;
            }
        }
        // The rest on the server. Another read's failed piece may end our
        // transaction first, and this cursor with it: the statement is then
        // declared again and moved to where this read stands.
        m_conn->settle();
        qint64 move = rows;
        if (m_released) {
            move += m_passed - (m_rows - m_row);
            redeclare();
        }
        PGresult* r = m_conn->runRaw("MOVE FORWARD " + QByteArray::number(move) + " FROM " + m_name, false);
        checkOrEnd(r);
        const qint64 moved = QByteArray(PQcmdTuples(r)).toLongLong();
        PQclear(r);
        m_passed += moved;
        m_row = m_rows;
        if (moved < move) {
            finish();
            return false;
        }
        return true;
    }

    void detach() override
    {
        if (m_finished)
            return;
        // The rows of the batch in hand stay; the server's cursor goes. A
        // failed piece is still reported after them.
        finish();
        m_released = !m_failed;
    }
    bool released() const override { return m_released && m_row >= m_rows; }

private:
    // A row of the piece in hand to read, the next piece taken when this
    // one is used up; false at the end of the rows.
    bool onRow()
    {
        if (m_row < m_rows) {
            // While the rows in hand are read, the next piece is taken off
            // the socket and built as it comes: the server is not held up by
            // a full socket, and the piece is ready when the reader gets
            // there, so the next FETCH goes at once.
            if (--m_untilTakeInput == 0) {
                m_untilTakeInput = m_takeInputEvery;
                if (m_pendingFetch)
                    m_conn->takeInput();
            }
            return true;
        }
        if (m_failed)
            throwFailure();
        if (m_done || m_released)
            return false;
        m_conn->checkFree(); // the next piece would take the running command's answer
        return nextBatch();
    }
    // Stores the current row through the sink `sinkFor` gives for each
    // column, and moves past it.
    template <class SinkFor>
    void storeRow(RowStore& store, SinkFor sinkFor)
    {
        store.beginRow();
        decodeRow(sinkFor);
        store.endRow();
    }
    // Hands each value of the current row to the sink `sinkFor` gives for
    // its column, and moves past the row.
    template <class SinkFor>
    void decodeRow(SinkFor sinkFor)
    {
        PGresult* const batch = m_batch;
        const int row = m_row;
        const unsigned* const oids = m_oids.data();
        const TFieldType* const types = m_types.data();
        const size_t n = m_oids.size();
        for (size_t c = 0; c < n; ++c) {
            // Only an empty value can be a null: one call less for the rest.
            const int len = PQgetlength(batch, row, int(c));
            if (len == 0 && PQgetisnull(batch, row, int(c))) {
                sinkFor(c).null();
                continue;
            }
            const char* v = PQgetvalue(batch, row, int(c));
            if (m_batchBinary)
                storeBinary(v, len, oids[c], sinkFor(c));
            else
                storeText(v, len, oids[c], types[c], sinkFor(c));
        }
        ++m_row;
    }
    bool nextBatch()
    {
        collect();
        PGresult* r = takeNext();
        if (!r) {
            m_conn->settle();
            if (m_finished)
                return false; // let go meanwhile: the owner reads again
            growPiece();
            r = m_conn->runRaw("FETCH FORWARD " + QByteArray::number(m_batchSize) + " FROM " + m_name, m_binary);
        }
        checkOrEnd(r);
        setBatch(r);
        if (m_rows == 0) {
            m_done = true;
            finish();
            return false;
        }
        return true;
    }
    // A failed FETCH or MOVE ends the cursor, and a transaction of our own
    // with it, before the error is raised.
    void checkOrEnd(PGresult* r)
    {
        try {
            m_conn->check(r);
        } catch (...) {
            m_done = true;
            finish();
            throw;
        }
    }
    // Declares the statement again after the cursor let go of the server;
    // its rows start over.
    void redeclare()
    {
        PGresult* description = m_conn->declareCursor(m_statement.sql, m_statement.params, m_statement.readOnly, false, m_name);
        const PgCursorShape shape(description);
        PQclear(description);
        m_conn->registerCursor(this);
        m_finished = m_done = m_released = false;
        PQclear(m_batch);
        m_batch = nullptr;
        m_row = m_rows = 0;
        m_passed = 0;
        if (shape.oids != m_oids || shape.binary != m_binary) {
            finish();
            throw EDatabaseError(QStringLiteral("The rows read again do not have the columns they had"));
        }
    }
    // The rows of the piece in hand tell how much the next one may hold.
    void growPiece()
    {
        const int rows = m_batch ? PQntuples(m_batch) : 0;
        m_batchSize = PgNextPieceRows(m_batchSize, rows > 0 ? qint64(PQresultMemorySize(m_batch)) / rows : 0);
    }
    PGresult* takeNext()
    {
        PGresult* r = m_next;
        m_next = nullptr;
        m_failed = false;
        return r;
    }
    [[noreturn]] void throwFailure()
    {
        PGresult* r = takeNext();
        m_done = true;
        finish();
        m_conn->check(r); // throws: only failed pieces are kept
        PQclear(r);
        throw EDatabaseError(QStringLiteral("The database server reported an error"));
    }
    void finish()
    {
        if (m_finished)
            return;
        collect();
        if (!m_failed) {
            PQclear(m_next);
            m_next = nullptr;
        }
        m_finished = true;
        m_done = true;
        m_conn->unregisterCursor(this);
        if (m_conn->isOpen() && PQtransactionStatus(m_conn->handle()) != PQTRANS_INERROR) {
            PGresult* r = m_conn->runRaw("CLOSE " + m_name, false);
            PQclear(r);
        }
        m_conn->cursorFinished();
    }

    PgConnection* m_conn;
    QByteArray m_name;
    PgStatement m_statement;
    bool m_binary; // pieces asked for in binary form
    bool m_batchBinary = false; // the piece in hand (the first row comes as text)
    std::vector<DbColumn> m_columns;
    std::vector<unsigned> m_oids;
    std::vector<TFieldType> m_types;
    PGresult* m_batch = nullptr;
    PGresult* m_next = nullptr;
    bool m_pendingFetch = false;
    int m_row = 0;
    int m_rows = 0;
    int m_batchSize = 1;
    int m_takeInputEvery = 1; // rows read between two looks at the socket
    int m_untilTakeInput = 1;
    qint64 m_passed = 0; // rows the server's cursor has gone past, to the end of m_batch
    bool m_done = false;
    bool m_finished = false;
    bool m_released = false;
    bool m_failed = false; // m_next holds the error of a failed piece
};

} // namespace

int PgNextPieceRows(int lastRows, qint64 bytesPerRow)
{
    qint64 rows = std::min(std::max(qint64(lastRows) * 4, qint64(100)), qint64(MaxPieceRows));
    if (bytesPerRow > 0)
        rows = std::min(rows, PieceBytes / bytesPerRow);
    return int(std::max<qint64>(rows, 1));
}

PgConnection::~PgConnection() { PgConnection::close(); }

void PgConnection::open(const DbConnectParams& p)
{
    close();
    QByteArray host = p.server.isEmpty() ? QByteArray("localhost") : p.server.toUtf8();
    QByteArray port = QByteArray::number(p.port > 0 ? p.port : 5432);
    QByteArray db = p.database.toUtf8(), user = p.user.toUtf8(), password = p.password.toUtf8();
    const char* keys[] = {"host", "port", "dbname", "user", "password", "connect_timeout", "application_name", "client_encoding", nullptr};
    const char* values[] = {host.constData(), port.constData(), db.isEmpty() ? nullptr : db.constData(),
                            user.isEmpty() ? nullptr : user.constData(), password.isEmpty() ? nullptr : password.constData(),
                            "10", "Quarvel", "UTF8", nullptr};
    m_passwordRequired = false;
    PGconn* conn = PQconnectdbParams(keys, values, 0);
    if (!conn || PQstatus(conn) != CONNECTION_OK) {
        QString msg = conn ? QString::fromUtf8(PQerrorMessage(conn)).trimmed() : QStringLiteral("out of memory");
        m_passwordRequired = conn && password.isEmpty() && PQconnectionNeedsPassword(conn);
        PQfinish(conn);
        throw EDatabaseError(QStringLiteral("Cannot connect to the database server: %1").arg(msg));
    }
    m_conn = conn;
    m_cancel = PQgetCancel(m_conn);
    try {
        execOwn(QStringLiteral("SET DateStyle = ISO, YMD"));
        execOwn(QStringLiteral("SET extra_float_digits = 3"));
        execOwn(QStringLiteral("SET client_min_messages = warning"));
        if (p.readOnly)
            execOwn(QStringLiteral("SET default_transaction_read_only = on"));
        m_readOnly = p.readOnly;
    } catch (...) {
        close();
        throw;
    }
}

void PgConnection::joinCanceller()
{
    if (m_canceller.joinable())
        m_canceller.join();
}

void PgConnection::close()
{
    joinCanceller(); // it uses m_cancel
    if (!m_conn)
        return;
    settle();
    detachCursors();
    // Prepared statements end with the session.
    m_prepared.clear();
    m_toDeallocate.clear();
    m_origins.clear();
    PQfreeCancel(m_cancel);
    m_cancel = nullptr;
    PQfinish(m_conn);
    m_conn = nullptr;
    m_readOnly = false;
    m_userTransaction = m_implicitTransaction = false;
}

void PgConnection::settle()
{
    // A cancel request may reach the server after the statement it was for
    // ended: the server signals the session once for itself and once for
    // its process group, and a late second signal cancels whatever runs
    // then. The next command goes once the request is wholly handled.
    joinCanceller();
    settleQueued();
}

void PgConnection::settleQueued()
{
    if (m_copy) {
        PgCopyStream* copy = m_copy;
        m_copy = nullptr;
        copy->endCopy();
    }
    if (m_pending) {
        PgPendingResult* p = m_pending;
        m_pending = nullptr;
        p->collect();
        // A piece asked for ahead failed, and with it a transaction of our
        // own: it ends before anything else runs.
        if (m_implicitTransaction && PQtransactionStatus(m_conn) == PQTRANS_INERROR)
            endImplicitTransaction();
    }
}

PGresult* PgConnection::runRaw(const QByteArray& sql, bool binaryResult)
{
    return sendRaw(sql, binaryResult, true);
}

PGresult* PgConnection::sendRaw(const QByteArray& sql, bool binaryResult, bool waitForCancel)
{
    if (!m_conn)
        throw EDatabaseError(QStringLiteral("The database is not connected"));
    checkFree();
    if (waitForCancel)
        settle();
    else
        settleQueued();
    return awaitResult(PQsendQueryParams(m_conn, sql.constData(), 0, nullptr, nullptr, nullptr, nullptr, binaryResult ? 1 : 0));
}

void PgConnection::interrupt()
{
    if (!m_cancel)
        return;
    joinCanceller();
    m_canceller = std::thread([cancel = m_cancel] {
        char message[256];
        PQcancel(cancel, message, int(sizeof message));
    });
}

void PgConnection::takeInput()
{
    // PQisBusy builds the rows that have come; neither waits.
    if (m_conn && PQconsumeInput(m_conn))
        PQisBusy(m_conn);
}

void PgConnection::pollWhileBusy()
{
    if (!m_waitHook)
        return; // PQgetResult waits
    const int socket = PQsocket(m_conn);
    while (PQisBusy(m_conn)) {
        pollfd ready{socket, POLLIN, 0};
        ::poll(&ready, 1, 10);
        if (!PQconsumeInput(m_conn))
            break; // PQgetResult reports the broken connection
        runWaitHook();
    }
}

PGresult* PgConnection::awaitResult(int sent)
{
    if (!sent)
        return nullptr; // the caller reads PQerrorMessage
    PGresult* kept = nullptr;
    for (;;) {
        pollWhileBusy();
        PGresult* r = PQgetResult(m_conn);
        if (!r)
            return kept;
        // As PQexec: an error is the answer, else the last result.
        if (kept && PQresultStatus(kept) == PGRES_FATAL_ERROR) {
            PQclear(r);
            continue;
        }
        PQclear(kept);
        kept = r;
    }
}

namespace {

// The values of a statement's parameters as libpq takes them.
struct PgParamBuffers {
    std::vector<QByteArray> storage;
    std::vector<const char*> values;
    std::vector<int> lengths, formats;
    std::vector<Oid> types;

    explicit PgParamBuffers(const std::vector<DbParam>& params)
        : storage(params.size()), values(params.size()), lengths(params.size()), formats(params.size()),
          types(params.size(), 0)
    {
        for (size_t i = 0; i < params.size(); ++i) {
            const PgParamText encoded = PgEncodeParam(params[i], storage[i]);
            if (encoded.null) {
                values[i] = nullptr;
                continue;
            }
            types[i] = encoded.type;
            formats[i] = encoded.binary ? 1 : 0;
            values[i] = storage[i].constData();
            lengths[i] = int(storage[i].size());
        }
    }
    int count() const { return int(values.size()); }
    // The parameter types, as part of a prepared statement's key.
    QString typeKey() const
    {
        QString key;
        for (Oid t : types)
            key += QLatin1Char(',') + QString::number(t);
        return key;
    }
};

} // namespace

PGresult* PgConnection::run(const QString& sql, const std::vector<DbParam>& params, bool binaryResult)
{
    if (!m_conn)
        throw EDatabaseError(QStringLiteral("The database is not connected"));
    checkFree();
    settle();
    PgParamBuffers p(params);
    QByteArray text = sql.toUtf8();
    return awaitResult(PQsendQueryParams(m_conn, text.constData(), p.count(), p.types.data(), p.values.data(),
                                         p.lengths.data(), p.formats.data(), binaryResult ? 1 : 0));
}

void PgConnection::check(PGresult* result, const QString& context)
{
    ExecStatusType st = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK)
        return;
    QString msg = PgErrorText(m_conn, result);
    PQclear(result);
    if (PQstatus(m_conn) != CONNECTION_OK)
        msg += QStringLiteral(" (the connection to the server was lost)");
    throw EDatabaseError(context.isEmpty() ? msg : context + QStringLiteral(": ") + msg);
}

void PgConnection::execOwn(const QString& sql)
{
    PGresult* r = run(sql, {}, false);
    check(r);
    PQclear(r);
}

void PgConnection::endImplicitTransaction()
{
    detachCursors();
    if (m_implicitTransaction) {
        m_implicitTransaction = false;
        PGresult* r = runRaw("COMMIT", false);
        PQclear(r);
    }
}

void PgConnection::cursorFinished()
{
    if (!m_implicitTransaction || !m_conn)
        return;
    // A failed transaction of our own ends at once: the other cursors in it
    // are gone on the server too, so they let go (their owners read again).
    const bool failed = PQtransactionStatus(m_conn) == PQTRANS_INERROR;
    if (!failed && !m_cursors.empty())
        return;
    m_implicitTransaction = false;
    detachCursors();
    if (failed)
        rollbackAfterFailure();
    else
        PQclear(runRaw("COMMIT", false));
}

void PgConnection::rollbackAfterFailure()
{
    // Sent at once, so that a cancelled statement gives control back without
    // waiting for its cancel request to end; the request's late signal may
    // cancel this ROLLBACK, which then goes again once the request is done.
    PGresult* r = sendRaw("ROLLBACK", false, false);
    const bool cancelled = r && QByteArray(PQresultErrorField(r, PG_DIAG_SQLSTATE)) == "57014";
    PQclear(r);
    if (cancelled)
        PQclear(runRaw("ROLLBACK", false));
}

namespace {

bool isPreparable(const QString& sql)
{
    static const char* const words[] = {"INSERT", "UPDATE", "DELETE", "SELECT", "WITH", "VALUES"};
    for (const char* w : words)
        if (sqltext::StartsWithWord(sql, QLatin1String(w)))
            return true;
    return false;
}

bool changesSchema(const QString& sql)
{
    static const char* const words[] = {"CREATE", "DROP", "ALTER", "COMMENT", "TRUNCATE", "GRANT", "REVOKE"};
    for (const char* w : words)
        if (sqltext::StartsWithWord(sql, QLatin1String(w)))
            return true;
    return false;
}

} // namespace

void PgConnection::disposePrepared(QByteArray& name)
{
    // Given back to the server at the next statement that can run it.
    m_toDeallocate.push_back(name);
}

void PgConnection::deallocateDropped()
{
    if (m_toDeallocate.empty() || !m_conn || PQtransactionStatus(m_conn) == PQTRANS_INERROR)
        return;
    std::vector<QByteArray> names;
    names.swap(m_toDeallocate);
    for (const QByteArray& name : names)
        PQclear(runRaw("DEALLOCATE " + name, false));
}

void PgConnection::schemaChanged()
{
    m_prepared.clear();
    m_origins.clear();
}

qint64 PgConnection::execute(const QString& sql, const std::vector<DbParam>& params)
{
    if (!m_conn)
        throw EDatabaseError(QStringLiteral("The database is not connected"));
    checkFree();
    endImplicitTransaction();
    PgParamBuffers p(params);
    const QString key = sql + QLatin1Char('\x1f') + p.typeKey();
    QByteArray* name = m_prepared.find(key);
    if (!name) {
        // The text is checked once, when it is first prepared.
        if (sqltext::HasSeveralStatements(sql))
            throw EDatabaseError(QStringLiteral("The SQL text holds more than one statement; only one is allowed here"));
        const QString text = sqltext::TrimStatement(sql);
        if (!isPreparable(text)) {
            PGresult* r = run(text, params, false);
            check(r);
            ResultGuard guard{r};
            if (changesSchema(text))
                schemaChanged();
            return QByteArray(PQcmdTuples(r)).toLongLong();
        }
        deallocateDropped();
        QByteArray newName = "qv_s" + QByteArray::number(++m_statementSerial);
        settle();
        PGresult* prepared = PQprepare(m_conn, newName.constData(), text.toUtf8().constData(), p.count(), p.types.data());
        check(prepared);
        PQclear(prepared);
        name = &m_prepared.insert(key, newName);
    }
    settle();
    PGresult* r = awaitResult(
        PQsendQueryPrepared(m_conn, name->constData(), p.count(), p.values.data(), p.lengths.data(), p.formats.data(), 0));
    if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK) {
        // A statement the server no longer has, or whose result no longer
        // fits its plan, is made again next time; one whose values were
        // refused (a key taken, a bad number) stays.
        const QByteArray state(PQresultErrorField(r, PG_DIAG_SQLSTATE));
        if (state.isEmpty() || state == "26000" || state == "0A000" || PQstatus(m_conn) != CONNECTION_OK)
            m_prepared.erase(key);
    }
    check(r);
    ResultGuard guard{r};
    return QByteArray(PQcmdTuples(r)).toLongLong();
}

PgCursorShape::PgCursorShape(const PGresult* description)
{
    const int n = PQnfields(description);
    for (int i = 0; i < n; ++i) {
        DbColumn c;
        c.name = QString::fromUtf8(PQfname(description, i));
        const unsigned oid = PQftype(description, i);
        c.type = PgConnection::mapType(oid, PQfmod(description, i), c.size);
        binary = binary && binaryDecodable(oid);
        oids.push_back(oid);
        sources.emplace_back(PQftable(description, i), PQftablecol(description, i));
        columns.push_back(c);
    }
}

PGresult* PgConnection::declareCursor(const QString& sql, const std::vector<DbParam>& params, bool readOnly,
                                      bool fetchFirst, QByteArray& name)
{
    if (!m_conn)
        throw EDatabaseError(QStringLiteral("The database is not connected"));
    // A piece asked for ahead may end a transaction of ours when it failed.
    settle();
    if (!readOnly)
        endImplicitTransaction();
    bool guarded = false;
    if (!m_userTransaction && !m_implicitTransaction) {
        // Cursors live in a transaction; outside the user's, a read-only one.
        execOwn(readOnly ? QStringLiteral("BEGIN READ ONLY") : QStringLiteral("BEGIN"));
        m_implicitTransaction = true;
    } else {
        // A failing query must not abort the transaction around it.
        execOwn(QStringLiteral("SAVEPOINT qv_cursor"));
        guarded = true;
    }
    name = "qv_c" + QByteArray::number(++m_cursorSerial);
    auto fail = [&](PGresult* r) {
        QString msg = PgErrorText(m_conn, r);
        PQclear(r);
        if (guarded) {
            PQclear(runRaw("ROLLBACK TO SAVEPOINT qv_cursor", false));
            PQclear(runRaw("RELEASE SAVEPOINT qv_cursor", false));
        } else {
            m_implicitTransaction = false;
            PQclear(runRaw("ROLLBACK", false));
        }
        throw EDatabaseError(msg);
    };
    PGresult* r = run(QStringLiteral("DECLARE %1 NO SCROLL CURSOR FOR %2").arg(QString::fromLatin1(name), sqltext::TrimStatement(sql)),
                      params, false);
    if (PQresultStatus(r) != PGRES_COMMAND_OK)
        fail(r);
    PQclear(r);
    if (fetchFirst) {
        // One row, in text form since the columns are not known yet: the
        // rest come in binary form when every column can, in pieces sized
        // by how wide this row is.
        r = runRaw("FETCH FORWARD 1 FROM " + name, false);
        if (PQresultStatus(r) != PGRES_TUPLES_OK)
            fail(r);
    } else {
        settle();
        r = PQdescribePortal(m_conn, name.constData());
        if (PQresultStatus(r) != PGRES_COMMAND_OK)
            fail(r);
    }
    if (guarded)
        PQclear(runRaw("RELEASE SAVEPOINT qv_cursor", false));
    return r;
}

std::unique_ptr<DbCursor> PgConnection::openCursor(const QString& sql, const std::vector<DbParam>& params, bool readOnly)
{
    if (sqltext::HasSeveralStatements(sql))
        throw EDatabaseError(QStringLiteral("The SQL text holds more than one statement; only one is allowed here"));
    QByteArray name;
    PGresult* first = declareCursor(sql, params, readOnly, true, name);
    PgCursorShape shape(first);
    addColumnOrigins(shape);
    auto cursor = std::make_unique<PgCursor>(this, name, PgStatement{sql, params, readOnly}, std::move(shape));
    cursor->setBatch(first);
    return cursor;
}

void PgConnection::addColumnOrigins(PgCursorShape& shape)
{
    // The tables and columns the result columns come from.
    for (size_t i = 0; i < shape.columns.size(); ++i) {
        DbColumn& c = shape.columns[i];
        const auto [tableOid, col] = shape.sources[i];
        if (tableOid == 0 || col <= 0)
            continue;
        const ColumnOrigin origin = columnOrigin(tableOid, col);
        if (!origin.known)
            continue;
        c.baseTable = origin.table;
        c.baseColumn = origin.column;
        c.required = origin.required;
        c.autoIncrement = origin.autoIncrement;
    }
}

PgConnection::ColumnOrigin PgConnection::columnOrigin(unsigned tableOid, int column)
{
    const quint64 key = (quint64(tableOid) << 16) ^ quint64(column);
    auto it = m_origins.constFind(key);
    if (it != m_origins.constEnd())
        return *it;
    ColumnOrigin origin;
    PGresult* a = run(QStringLiteral("SELECT c.relname, a.attname, a.attnotnull, a.attidentity <> '' OR COALESCE(pg_get_expr(d.adbin, d.adrelid), '') LIKE 'nextval(%', "
                                     "pg_table_is_visible(c.oid), n.nspname "
                                     "FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid JOIN pg_namespace n ON n.oid = c.relnamespace "
                                     "LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
                                     "WHERE a.attrelid = $1 AND a.attnum = $2"),
                      {DbParam{Variant(qint64(tableOid)), ftLargeint}, DbParam{Variant(column), ftInteger}}, false);
    if (PQresultStatus(a) == PGRES_TUPLES_OK && PQntuples(a) == 1) {
        origin.known = true;
        const QString table = QString::fromUtf8(PQgetvalue(a, 0, 0));
        // Named as the catalog lists it.
        origin.table = PQgetvalue(a, 0, 4)[0] == 't' ? table : QString::fromUtf8(PQgetvalue(a, 0, 5)) + QLatin1Char('.') + table;
        origin.column = QString::fromUtf8(PQgetvalue(a, 0, 1));
        origin.required = PQgetvalue(a, 0, 2)[0] == 't';
        origin.autoIncrement = PQgetvalue(a, 0, 3)[0] == 't';
        m_origins.insert(key, origin);
    }
    PQclear(a);
    return origin;
}

void PgConnection::startTransaction(TTransIsolation isolation)
{
    if (m_userTransaction)
        throw EDatabaseError(QStringLiteral("A transaction is already active"));
    endImplicitTransaction();
    execOwn(isolation == TTransIsolation::tiRepeatableRead ? QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ")
                                                           : QStringLiteral("BEGIN ISOLATION LEVEL READ COMMITTED"));
    m_userTransaction = true;
}

void PgConnection::commit()
{
    if (!m_userTransaction)
        throw EDatabaseError(QStringLiteral("No transaction is active"));
    detachCursors();
    m_userTransaction = false;
    PGresult* r = runRaw("COMMIT", false);
    check(r);
    // COMMIT of an aborted transaction rolls back and says so.
    QByteArray status(PQcmdStatus(r));
    PQclear(r);
    if (status == "ROLLBACK")
        throw EDatabaseError(QStringLiteral("The transaction was rolled back because a statement in it failed"));
}

void PgConnection::rollback()
{
    if (!m_userTransaction)
        throw EDatabaseError(QStringLiteral("No transaction is active"));
    detachCursors();
    m_userTransaction = false;
    execOwn(QStringLiteral("ROLLBACK"));
}

QStringList PgConnection::queryStrings(const QString& sql, const std::vector<DbParam>& params, int column)
{
    auto cursor = openCursor(sql, params, true);
    RowStore rows;
    while (cursor->fetch(rows)) {
    }
    QStringList out;
    for (qint64 i = 0; i < rows.rowCount(); ++i)
        out << rows.value(i, column, ftString).toString();
    return out;
}

QStringList PgConnection::tableNames(bool systemTables)
{
    // Tables the search path reaches by name alone are listed so; others
    // carry their schema.
    QString sql = QStringLiteral("SELECT CASE WHEN pg_table_is_visible(c.oid) THEN c.relname ELSE n.nspname || '.' || c.relname END "
                                 "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                 "WHERE c.relkind IN ('r', 'v', 'p', 'm', 'f')");
    if (!systemTables)
        sql += QStringLiteral(" AND n.nspname NOT IN ('pg_catalog', 'information_schema') AND n.nspname NOT LIKE 'pg\\_toast%'");
    sql += QStringLiteral(" ORDER BY 1");
    return queryStrings(sql, {});
}

namespace {

// A dotted name split into its parts; a part in double quotes is taken as
// written (its letter case exact), reported through `exact`.
QStringList splitQualifiedName(const QString& name, QList<bool>& exact)
{
    QStringList parts;
    QString part;
    bool quoted = false, wasQuoted = false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        if (c == QLatin1Char('"')) {
            if (quoted && i + 1 < name.size() && name[i + 1] == QLatin1Char('"')) {
                part += c;
                ++i;
            } else {
                quoted = !quoted;
                wasQuoted = true;
            }
        } else if (c == QLatin1Char('.') && !quoted) {
            parts << (wasQuoted ? part : part.trimmed());
            exact << wasQuoted;
            part.clear();
            wasQuoted = false;
        } else {
            part += c;
        }
    }
    parts << (wasQuoted ? part : part.trimmed());
    exact << wasQuoted;
    return parts;
}

} // namespace

QString PgConnection::resolveTableName(const QString& name, const QString& kind)
{
    (void)kind;
    QList<bool> exact;
    QStringList parts = splitQualifiedName(name, exact);
    if (parts.size() > 2) {
        // More dots than schema.table: the whole text may be one name.
        parts = QStringList{name};
        exact = {false};
    }
    const QString table = parts.last();
    const QString schema = parts.size() == 2 ? parts.first() : QString();
    // The exact name first, then the name as the server folds an unquoted
    // one, then any letter case.
    QString sql = QStringLiteral("SELECT n.nspname, c.relname, pg_table_is_visible(c.oid) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                 "WHERE c.relkind IN ('r', 'v', 'p', 'm', 'f') AND ");
    sql += exact.last() ? QStringLiteral("c.relname = $1 ") : QStringLiteral("lower(c.relname) = lower($1) ");
    std::vector<DbParam> params{DbParam{Variant(table), ftString}};
    if (schema.isEmpty())
        sql += QStringLiteral("AND pg_table_is_visible(c.oid) ");
    else {
        sql += exact.first() ? QStringLiteral("AND n.nspname = $2 ") : QStringLiteral("AND lower(n.nspname) = lower($2) ");
        params.push_back(DbParam{Variant(schema), ftString});
    }
    sql += QStringLiteral("ORDER BY (c.relname = $1) DESC, (c.relname = lower($1)) DESC LIMIT 1");
    auto cursor = openCursor(sql, params, true);
    RowStore rows;
    if (!cursor->fetch(rows))
        return schema.isEmpty() ? table : name;
    const QString found = rows.value(0, 1, ftString).toString();
    // Named as the catalog lists it.
    if (rows.value(0, 2, ftBoolean).toBool())
        return found;
    return rows.value(0, 0, ftString).toString() + QLatin1Char('.') + found;
}

QString PgConnection::createdName(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*$"));
    return plain.match(name).hasMatch() ? name.toLower() : name;
}

QString PgConnection::freeRelationName(const QString& schema, const QString& wanted, const QStringList& taken)
{
    QString name = createdName(wanted);
    const QString base = name;
    for (int n = 2;; ++n) {
        const bool inCatalog = !queryStrings(QStringLiteral("SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                                            "WHERE c.relname = $1 AND n.nspname = COALESCE($2, current_schema())"),
                                             {DbParam{Variant(name), ftString},
                                              DbParam{schema.isEmpty() ? Variant::Null() : Variant(schema), ftString}})
                                    .isEmpty();
        if (!inCatalog && !taken.contains(name))
            return name;
        name = base + QLatin1Char('_') + QString::number(n);
    }
}

QStringList PgConnection::catalogColumns(const QString& table, const QStringList& names)
{
    const std::vector<DbColumn> columns = tableColumns(table);
    QStringList out;
    for (const QString& wanted : names) {
        QString found;
        for (const DbColumn& c : columns)
            if (c.name == wanted) {
                found = c.name;
                break;
            }
        if (found.isEmpty())
            for (const DbColumn& c : columns)
                if (c.name.compare(wanted, Qt::CaseInsensitive) == 0) {
                    found = c.name;
                    break;
                }
        if (found.isEmpty())
            throw EDatabaseError(QStringLiteral("The table %1 has no field %2").arg(table, wanted));
        out << found;
    }
    return out;
}

void PgConnection::addIndex(const QString& tableIn, const DbIndex& index)
{
    if (index.options & ixPrimary)
        throw EDatabaseError(QStringLiteral("A primary index can only be given when the table is created"));
    const QString table = resolveTableName(tableIn, QString());
    const QStringList fields = catalogColumns(
        table, SplitFieldNames(index.fields.isEmpty() ? QString(index.expression).replace(QLatin1Char('+'), QLatin1Char(';')) : index.fields));
    if (fields.isEmpty())
        throw EDatabaseError(QStringLiteral("The index %1 has no fields").arg(index.name));
    QStringList cols;
    for (const QString& f : fields)
        cols << quoteIdentifier(f) + ((index.options & ixDescending) ? QStringLiteral(" DESC") : QString());
    QList<bool> exact;
    const QStringList parts = splitQualifiedName(table, exact);
    const QString schema = parts.size() == 2 ? parts.first() : QString();
    const QString wanted = index.name.isEmpty() ? parts.last() + QStringLiteral("_IDX") : index.name;
    execute(QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                .arg((index.options & ixUnique) ? QStringLiteral("UNIQUE ") : QString(),
                     quoteIdentifier(freeRelationName(schema, wanted, {})), quoteTableName(table), cols.join(QStringLiteral(", "))),
            {});
}

void PgConnection::deleteIndex(const QString& tableIn, const QString& indexName)
{
    // The index of that table whose name matches, the exact name first.
    const QString table = resolveTableName(tableIn, QString());
    QString found;
    for (const DbIndex& ix : tableIndexes(table))
        if (ix.name == indexName || (found.isEmpty() && ix.name.compare(indexName, Qt::CaseInsensitive) == 0))
            found = ix.name;
    if (found.isEmpty())
        throw EDatabaseError(QStringLiteral("The table %1 has no index %2").arg(table, indexName));
    QList<bool> exact;
    const QStringList parts = splitQualifiedName(table, exact);
    const QString qualified = parts.size() == 2 ? quoteIdentifier(parts.first()) + QLatin1Char('.') + quoteIdentifier(found)
                                                : quoteIdentifier(found);
    execute(QStringLiteral("DROP INDEX ") + qualified, {});
}

TFieldType PgConnection::mapType(unsigned oid, int typmod, int& size)
{
    size = 0;
    switch (oid) {
    case BOOLOID: return ftBoolean;
    case BYTEAOID: return ftBlob;
    case CHAROID: size = 1; return ftFixedChar;
    case NAMEOID: size = 63; return ftString;
    case INT8OID: return ftLargeint;
    case INT2OID: return ftSmallint;
    case INT4OID: case OIDOID: return ftInteger;
    case TEXTOID: case JSONOID: return ftMemo;
    case FLOAT4OID: case FLOAT8OID: return ftFloat;
    case BPCHAROID: size = typmod > 4 ? typmod - 4 : 1; return ftFixedChar;
    case VARCHAROID: size = typmod > 4 ? typmod - 4 : 0; return ftString;
    case DATEOID: return ftDate;
    case TIMEOID: return ftTime;
    case TIMESTAMPOID: case TIMESTAMPTZOID: return ftDateTime;
    case NUMERICOID:
        if (typmod < 4)
            return ftFloat;
        size = (typmod - 4) & 0xFFFF;
        return ftBCD;
    case UUIDOID: size = 36; return ftString;
    default: return ftString;
    }
}

std::vector<DbColumn> PgConnection::tableColumns(const QString& tableIn)
{
    const QString table = resolveTableName(tableIn, QString());
    auto cursor = openCursor(
        QStringLiteral("SELECT a.attname, a.atttypid::bigint, a.atttypmod, a.attnotnull, "
                       "a.attidentity <> '' OR COALESCE(pg_get_expr(d.adbin, d.adrelid), '') LIKE 'nextval(%', format_type(a.atttypid, a.atttypmod) "
                       "FROM pg_attribute a LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
                       "WHERE a.attrelid = to_regclass($1) AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum"),
        {DbParam{Variant(quoteTableName(table)), ftString}}, true);
    RowStore rows;
    while (cursor->fetch(rows)) {
    }
    if (rows.rowCount() == 0)
        throw EDatabaseError(QStringLiteral("Table not found: %1").arg(tableIn));
    std::vector<DbColumn> out;
    for (qint64 i = 0; i < rows.rowCount(); ++i) {
        DbColumn c;
        c.name = rows.value(i, 0, ftString).toString();
        c.type = mapType(unsigned(rows.value(i, 1, ftLargeint).toInt64()), rows.value(i, 2, ftInteger).toInt(), c.size);
        c.required = rows.value(i, 3, ftBoolean).toBool();
        c.autoIncrement = rows.value(i, 4, ftBoolean).toBool();
        if (c.autoIncrement && (c.type == ftInteger || c.type == ftLargeint || c.type == ftSmallint))
            c.type = ftAutoInc;
        c.declaredType = rows.value(i, 5, ftString).toString();
        c.baseTable = table;
        c.baseColumn = c.name;
        out.push_back(c);
    }
    return out;
}

std::vector<DbIndex> PgConnection::tableIndexes(const QString& tableIn)
{
    const QString table = resolveTableName(tableIn, QString());
    auto cursor = openCursor(
        QStringLiteral("SELECT c2.relname, ix.indisprimary, ix.indisunique, "
                       "(SELECT string_agg(a.attname, ';' ORDER BY k.n) FROM unnest(ix.indkey) WITH ORDINALITY k(attnum, n) "
                       " JOIN pg_attribute a ON a.attrelid = ix.indrelid AND a.attnum = k.attnum), "
                       "(ix.indoption[0] & 1) = 1, ix.indexprs IS NOT NULL "
                       "FROM pg_index ix JOIN pg_class c2 ON c2.oid = ix.indexrelid "
                       "WHERE ix.indrelid = to_regclass($1) ORDER BY ix.indisprimary DESC, c2.oid"),
        {DbParam{Variant(quoteTableName(table)), ftString}}, true);
    RowStore rows;
    while (cursor->fetch(rows)) {
    }
    std::vector<DbIndex> out;
    for (qint64 i = 0; i < rows.rowCount(); ++i) {
        DbIndex ix;
        ix.name = rows.value(i, 0, ftString).toString();
        if (rows.value(i, 1, ftBoolean).toBool())
            ix.options |= ixPrimary;
        if (rows.value(i, 2, ftBoolean).toBool())
            ix.options |= ixUnique;
        ix.fields = rows.value(i, 3, ftString).toString();
        if (rows.value(i, 4, ftBoolean).toBool())
            ix.options |= ixDescending;
        if (rows.value(i, 5, ftBoolean).toBool())
            ix.options |= ixExpression;
        out.push_back(ix);
    }
    return out;
}

QString PgConnection::sqlType(const DbColumn& c) const
{
    const int size = c.size;
    switch (c.type) {
    case ftString: case ftWideString: return size > 0 ? QStringLiteral("VARCHAR(%1)").arg(size) : QStringLiteral("VARCHAR");
    case ftFixedChar: return QStringLiteral("CHAR(%1)").arg(size > 0 ? size : 1);
    case ftSmallint: return QStringLiteral("SMALLINT");
    case ftInteger: case ftWord: return QStringLiteral("INTEGER");
    case ftBoolean: return QStringLiteral("BOOLEAN");
    case ftFloat: return QStringLiteral("DOUBLE PRECISION");
    case ftCurrency: return QStringLiteral("NUMERIC(19,4)");
    case ftBCD: {
        // The declared precision when the column comes from a database
        // that gave one; enough digits for any scale else.
        const int declared = DeclaredNumericPrecision(c.declaredType);
        if (declared >= size && size >= 0 && declared <= 1000)
            return QStringLiteral("NUMERIC(%1,%2)").arg(declared).arg(size);
        return QStringLiteral("NUMERIC(32,%1)").arg(qBound(0, size, 32));
    }
    case ftDate: return QStringLiteral("DATE");
    case ftTime: return QStringLiteral("TIME");
    case ftDateTime: return QStringLiteral("TIMESTAMP");
    case ftBytes: case ftVarBytes: case ftBlob: case ftGraphic: case ftParadoxOle: case ftDBaseOle: case ftTypedBinary:
    case ftOraBlob:
        return QStringLiteral("BYTEA");
    case ftMemo: case ftFmtMemo: case ftOraClob: return QStringLiteral("TEXT");
    case ftAutoInc: return QStringLiteral("INTEGER GENERATED BY DEFAULT AS IDENTITY");
    case ftLargeint: return QStringLiteral("BIGINT");
    default:
        throw EDatabaseError(QStringLiteral("The field %1 has a type (%2) that cannot be stored in a table")
                                 .arg(c.name, FieldTypeDisplayName(c.type)));
    }
}

void PgConnection::createTable(const DbTableDefinition& def)
{
    if (def.name.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("The table has no name"));
    if (def.columns.empty())
        throw EDatabaseError(QStringLiteral("The table %1 has no fields").arg(def.name));
    // Plain names are made in lower case, as the server folds them when
    // typed unquoted.
    QList<bool> exact;
    QStringList nameParts = splitQualifiedName(def.name, exact);
    if (nameParts.size() > 2)
        nameParts = QStringList{def.name};
    for (qsizetype i = 0; i < nameParts.size(); ++i)
        if (!exact.value(i))
            nameParts[i] = createdName(nameParts[i]);
    const QString schema = nameParts.size() == 2 ? nameParts.first() : QString();
    const QString tableName = nameParts.last();
    const QString quotedTable = nameParts.size() == 2 ? quoteIdentifier(schema) + QLatin1Char('.') + quoteIdentifier(tableName)
                                                      : quoteIdentifier(tableName);
    QStringList parts;
    QHash<QString, QString> columnNames; // upper-cased as given -> as made
    for (const DbColumn& c : def.columns) {
        if (c.name.trimmed().isEmpty())
            throw EDatabaseError(QStringLiteral("A field of the table %1 has no name").arg(def.name));
        const QString made = createdName(c.name);
        columnNames.insert(c.name.toUpper(), made);
        parts << quoteIdentifier(made) + QLatin1Char(' ') + sqlType(c) + (c.required ? QStringLiteral(" NOT NULL") : QString());
    }
    QStringList statements;
    QStringList indexNames; // given in this statement
    int position = 0;
    for (const DbIndex& ix : def.indexes) {
        QStringList cols;
        for (const QString& f : SplitFieldNames(ix.fields.isEmpty() ? QString(ix.expression).replace(QLatin1Char('+'), QLatin1Char(';')) : ix.fields))
            cols << quoteIdentifier(columnNames.value(f.toUpper(), f))
                        + ((ix.options & ixDescending) && !(ix.options & ixPrimary) ? QStringLiteral(" DESC") : QString());
        if (cols.isEmpty())
            throw EDatabaseError(QStringLiteral("The index %1 has no fields").arg(ix.name));
        // Index names are one name space per schema, with the tables:
        // another table's index of that name makes this one take a number.
        const QString wanted = ix.name.isEmpty() ? tableName + ((ix.options & ixPrimary) ? QStringLiteral("_PK") : QStringLiteral("_IDX%1").arg(position)) : ix.name;
        const QString name = freeRelationName(schema, wanted, QStringList(indexNames) << tableName);
        indexNames << name;
        if (ix.options & ixPrimary)
            parts << QStringLiteral("CONSTRAINT %1 PRIMARY KEY (%2)").arg(quoteIdentifier(name), cols.join(QStringLiteral(", ")));
        else
            statements << QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                              .arg((ix.options & ixUnique) ? QStringLiteral("UNIQUE ") : QString(), quoteIdentifier(name),
                                   quotedTable, cols.join(QStringLiteral(", ")));
        ++position;
    }
    statements.prepend(QStringLiteral("CREATE TABLE %1 (%2)").arg(quotedTable, parts.join(QStringLiteral(", "))));
    endImplicitTransaction();
    const bool own = !m_userTransaction;
    execOwn(own ? QStringLiteral("BEGIN") : QStringLiteral("SAVEPOINT qv_create_table"));
    try {
        for (const QString& s : statements)
            execOwn(s);
    } catch (...) {
        PQclear(runRaw(own ? "ROLLBACK" : "ROLLBACK TO SAVEPOINT qv_create_table", false));
        throw;
    }
    execOwn(own ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE SAVEPOINT qv_create_table"));
    schemaChanged();
}

void PgConnection::dropTable(const QString& table)
{
    execute(QStringLiteral("DROP TABLE ") + quoteTableName(resolveTableName(table, QString())), {});
}

void PgConnection::emptyTable(const QString& table)
{
    execute(QStringLiteral("DELETE FROM ") + quoteTableName(resolveTableName(table, QString())), {});
}

Variant PgConnection::lastInsertId(const QString& table, const QString& column)
{
    auto cursor = openCursor(QStringLiteral("SELECT currval(pg_get_serial_sequence($1, $2))"),
                             {DbParam{Variant(quoteTableName(table)), ftString}, DbParam{Variant(column), ftString}}, true);
    RowStore rows;
    if (!cursor->fetch(rows))
        return Variant::Null();
    return rows.value(0, 0, ftLargeint);
}
