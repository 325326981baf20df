// A forward read of every row of a statement in one stream: COPY (query)
// TO STDOUT, in binary form when the cursor would read every column so,
// else in text form. The server sends rows as it makes them, with no
// request between pieces, so it goes on working while the client writes
// the rows elsewhere. Each value is decoded as the cursor's pieces decode
// it (PgRowValues), so the same rows give the same values.
//
// The stream holds its connection until its last row: any other command on
// the connection first stops it (a cancel request, the rest of the rows
// read and dropped), and the read then fails with a message instead of
// ending early as though the rows were all there.

#include "platform/dbengine/PgDriver.h"

#include "platform/classlib/Exceptions.h"
#include "platform/dbengine/PgRowValues.h"
#include "platform/dbengine/SqlText.h"

#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>

using namespace pgrow;

namespace {

const char CopySignature[] = "PGCOPY\n\377\r\n";
constexpr int CopySignatureBytes = 11; // with its closing NUL

qint32 readInt32(const char* p) { return qFromBigEndian<qint32>(p); }
qint16 readInt16(const char* p) { return qFromBigEndian<qint16>(p); }

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A value of COPY's text form as the type's own text: the backslash
// sequences COPY writes (and those it reads) undone.
void unescapeCopyText(const char* s, qsizetype n, QByteArray& out)
{
    out.resize(0);
    for (qsizetype i = 0; i < n; ++i) {
        if (s[i] != '\\' || i + 1 == n) {
            out.append(s[i]);
            continue;
        }
        const char c = s[++i];
        switch (c) {
        case 'b': out.append('\b'); break;
        case 'f': out.append('\f'); break;
        case 'n': out.append('\n'); break;
        case 'r': out.append('\r'); break;
        case 't': out.append('\t'); break;
        case 'v': out.append('\v'); break;
        case 'x': {
            int value = 0, digits = 0;
            for (; digits < 2 && i + 1 < n && hexDigit(s[i + 1]) >= 0; ++digits)
                value = value * 16 + hexDigit(s[++i]);
            if (digits == 0)
                out.append('x');
            else
                out.append(char(value));
            break;
        }
        default:
            if (c >= '0' && c <= '7') {
                int value = c - '0';
                for (int digits = 1; digits < 3 && i + 1 < n && s[i + 1] >= '0' && s[i + 1] <= '7'; ++digits)
                    value = value * 8 + (s[++i] - '0');
                out.append(char(value));
            } else {
                out.append(c);
            }
        }
    }
}

class PgStreamCursor : public DbCursor, public PgPendingResult {
public:
    PgStreamCursor(PgConnection& conn, PgCursorShape shape)
        : m_conn(conn), m_columns(std::move(shape.columns)), m_oids(std::move(shape.oids)), m_binary(shape.binary)
    {
        for (const DbColumn& c : m_columns)
            m_types.push_back(c.type);
        m_conn.registerCursor(this);
        m_conn.setPending(this);
    }
    ~PgStreamCursor() override
    {
        try {
            stop(State::Ended);
        } catch (...) {
        }
    }

    const std::vector<DbColumn>& columns() const override { return m_columns; }

    bool fetch(RowStore& store) override
    {
        return readRow(&store, [&](size_t) { return StoreOnly{store}; });
    }

    bool fetchInto(RowStore& store, const std::vector<TFieldType>& types, std::vector<Variant>& record) override
    {
        if (types.size() != m_oids.size())
            return DbCursor::fetchInto(store, types, record);
        return readRow(&store,
                       RecordSinks(types, record, [&](TFieldType t, Variant& v) { return StoreAndLoad{store, t, v}; }));
    }

    bool fetchRecord(const std::vector<TFieldType>& types, std::vector<Variant>& record, RowStore& scratch) override
    {
        if (types.size() != m_oids.size())
            return DbCursor::fetchRecord(types, record, scratch);
        return readRow(nullptr,
                       RecordSinks(types, record, [&](TFieldType t, Variant& v) { return LoadOnly{scratch, t, v}; }));
    }

    // A write on the connection: the stream stops, and says so when read.
    void detach() override { stop(State::Interrupted); }
    // Another command on the connection: the same.
    void collect() override { stop(State::Interrupted); }

private:
    enum class State { Reading, Ended, Interrupted };

    // `store` is where rows are kept (none: the values go to the record
    // alone).
    template <class SinkFor>
    bool readRow(RowStore* store, SinkFor sinkFor)
    {
        if (m_state == State::Interrupted) {
            m_state = State::Ended;
            throw EDatabaseError(QStringLiteral("The rows were not all read: another statement ran on the connection "
                                                "while they were being read"));
        }
        if (m_state == State::Ended)
            return false;
        m_conn.checkFree(); // the stream belongs to the running command
        for (;;) {
            char* row = nullptr;
            const int n = PQgetCopyData(m_conn.handle(), &row, 1);
            if (n == 0) {
                // A broken connection is then told by PQgetCopyData.
                m_conn.awaitInput();
                continue;
            }
            if (n < 0) {
                end();
                return false;
            }
            struct Freed {
                char* p;
                ~Freed() { PQfreemem(p); }
            } freed{row};
            if (m_binary ? storeBinaryRow(row, n, store, sinkFor) : storeTextRow(row, n, store, sinkFor))
                return true;
        }
    }

    [[noreturn]] void malformed()
    {
        stop(State::Ended);
        throw EDatabaseError(QStringLiteral("The database server sent rows this program cannot read"));
    }

    // One row of COPY's binary form (the first after the file header); false
    // for the header alone or the trailer.
    template <class SinkFor>
    bool storeBinaryRow(const char* p, int n, RowStore* store, SinkFor sinkFor)
    {
        const char* const end = p + n;
        if (!m_headerRead) {
            if (n < CopySignatureBytes + 8 || std::memcmp(p, CopySignature, CopySignatureBytes) != 0)
                malformed();
            const qint32 extension = readInt32(p + CopySignatureBytes + 4);
            p += CopySignatureBytes + 8;
            if (extension < 0 || extension > end - p)
                malformed();
            p += extension;
            m_headerRead = true;
            if (p == end)
                return false;
        }
        if (end - p < 2)
            malformed();
        const qint16 count = readInt16(p);
        if (count == -1)
            return false; // the trailer: the end follows
        if (count != qint16(m_oids.size()))
            malformed();
        p += 2;
        // Every length checked before anything is stored.
        const char* at = p;
        for (int c = 0; c < count; ++c) {
            if (end - at < 4)
                malformed();
            const qint32 length = readInt32(at);
            at += 4;
            if (length < -1 || (length > 0 && length > end - at))
                malformed();
            if (length > 0)
                at += length;
        }
        if (at != end)
            malformed();
        const unsigned* const oids = m_oids.data();
        if (store)
            store->beginRow();
        for (int c = 0; c < count; ++c) {
            const qint32 length = readInt32(p);
            p += 4;
            if (length < 0) {
                sinkFor(size_t(c)).null();
                continue;
            }
            storeBinary(p, length, oids[c], sinkFor(size_t(c)));
            p += length;
        }
        if (store)
            store->endRow();
        return true;
    }

    // One line of COPY's text form: values between tabs, \N for null.
    template <class SinkFor>
    bool storeTextRow(const char* p, int n, RowStore* store, SinkFor sinkFor)
    {
        if (n < 1 || p[n - 1] != '\n' || std::count(p, p + n, '\t') != qsizetype(m_oids.size()) - 1)
            malformed();
        const char* const end = p + n - 1;
        if (store)
            store->beginRow();
        for (size_t c = 0; c < m_oids.size(); ++c) {
            const char* valueEnd = std::find(p, end, '\t');
            const qsizetype length = valueEnd - p;
            if (length == 2 && p[0] == '\\' && p[1] == 'N') {
                sinkFor(c).null();
            } else if (std::find(p, valueEnd, '\\') != valueEnd) {
                unescapeCopyText(p, length, m_scratch);
                storeText(m_scratch.constData(), int(m_scratch.size()), m_oids[c], m_types[c], sinkFor(c));
            } else {
                storeText(p, int(length), m_oids[c], m_types[c], sinkFor(c));
            }
            p = valueEnd + 1;
        }
        if (store)
            store->endRow();
        return true;
    }

    // The rows ended: the COPY's outcome, an error raised after the rows
    // that came before it.
    void end()
    {
        QString error;
        PGconn* c = m_conn.handle();
        while (PGresult* r = PQgetResult(c)) {
            if (PQresultStatus(r) != PGRES_COMMAND_OK && error.isEmpty())
                error = PgErrorText(c, r);
            PQclear(r);
        }
        release(State::Ended);
        if (!error.isEmpty()) {
            if (PQstatus(c) != CONNECTION_OK)
                error += QStringLiteral(" (the connection to the server was lost)");
            throw EDatabaseError(error);
        }
    }

    // Stops a stream still under way (its rows dropped).
    void stop(State after)
    {
        if (m_state != State::Reading)
            return;
        m_conn.stopCopyOut();
        release(after);
    }

    void release(State after)
    {
        m_state = after;
        m_conn.setPending(nullptr);
        m_conn.unregisterCursor(this);
        m_conn.cursorFinished();
    }

    PgConnection& m_conn;
    std::vector<DbColumn> m_columns;
    std::vector<unsigned> m_oids;
    std::vector<TFieldType> m_types;
    bool m_binary;
    bool m_headerRead = false;
    State m_state = State::Reading;
    QByteArray m_scratch; // a text value with its backslash sequences undone
};

} // namespace

std::unique_ptr<DbCursor> PgConnection::openStreamCursor(const QString& sql)
{
    // In the user's transaction a failing read must not spoil it: there the
    // cursor's savepoint guards the statement.
    if (m_userTransaction || !m_conn)
        return openCursor(sql, {}, true);
    if (sqltext::HasSeveralStatements(sql))
        throw EDatabaseError(QStringLiteral("The SQL text holds more than one statement; only one is allowed here"));
    checkFree();
    settle();
    if (!m_implicitTransaction) {
        execOwn(QStringLiteral("BEGIN READ ONLY"));
        m_implicitTransaction = true;
    }
    const QByteArray text = sqltext::TrimStatement(sql).toUtf8();
    auto fail = [&](PGresult* r) {
        const QString message = PgErrorText(m_conn, r);
        PQclear(r);
        if (PQtransactionStatus(m_conn) == PQTRANS_INERROR)
            cursorFinished(); // our transaction failed: it ends
        throw EDatabaseError(message);
    };
    // The columns, as the statement's description tells them.
    PGresult* r = awaitResult(PQsendPrepare(m_conn, "", text.constData(), 0, nullptr));
    if (PQresultStatus(r) != PGRES_COMMAND_OK)
        fail(r);
    PQclear(r);
    r = awaitResult(PQsendDescribePrepared(m_conn, ""));
    if (PQresultStatus(r) != PGRES_COMMAND_OK)
        fail(r);
    PgCursorShape shape(r);
    PQclear(r);
    addColumnOrigins(shape);

    const QByteArray copy = "COPY (" + text + ") TO STDOUT" + (shape.binary ? " (FORMAT binary)" : "");
    r = startCopyOut(copy);
    if (PQresultStatus(r) != PGRES_COPY_OUT)
        fail(r);
    PQclear(r);
    return std::make_unique<PgStreamCursor>(*this, std::move(shape));
}

PGresult* PgConnection::startCopyOut(const QByteArray& sql)
{
    if (!PQsendQuery(m_conn, sql.constData()))
        return nullptr;
    PGresult* failed = nullptr;
    for (;;) {
        pollWhileBusy();
        PGresult* r = PQgetResult(m_conn);
        if (!r)
            return failed;
        if (PQresultStatus(r) == PGRES_COPY_OUT && !failed)
            return r;
        // An error comes alone: the results up to the end are read.
        if (!failed)
            failed = r;
        else
            PQclear(r);
    }
}

bool PgConnection::awaitInput()
{
    pollfd ready{PQsocket(m_conn), POLLIN, 0};
    if (ready.fd < 0)
        return false; // no connection: nothing to wait for
    if (!m_waitHook) {
        ::poll(&ready, 1, -1);
        return PQconsumeInput(m_conn) == 1;
    }
    for (;;) {
        const int got = ::poll(&ready, 1, 10);
        if (!PQconsumeInput(m_conn))
            return false;
        runWaitHook();
        if (got > 0)
            return true;
    }
}

void PgConnection::stopCopyOut()
{
    // However many rows are still to come: the server is asked to stop, and
    // what it sent meanwhile is read and dropped. The request is wholly
    // handled when PQcancel returns, so no late signal reaches the next
    // command.
    joinCanceller();
    if (m_cancel) {
        char message[256];
        PQcancel(m_cancel, message, int(sizeof message));
    }
    char* row = nullptr;
    while (PQgetCopyData(m_conn, &row, 0) > 0)
        PQfreemem(row);
    while (PGresult* r = PQgetResult(m_conn))
        PQclear(r);
}
