#pragma once
// The peer of a benchmark that writes many rows into PostgreSQL: libpq's
// COPY ... FROM STDIN in text form (what psql's \copy sends), in one
// transaction, the rows sent in pieces of about a megabyte. A program
// writing rows in bulk picks it over one INSERT a row, which waits for the
// server once a row.

#include <QByteArray>
#include <QString>
#include <libpq-fe.h>

#include <charconv>
#include <functional>

namespace benchpg {

// The rows of a COPY in text form: values between tabs, a line a row.
class CopyRows {
public:
    explicit CopyRows(PGconn* conn) : m_conn(conn) { m_piece.reserve(PieceBytes + 4096); }

    // A text value, escaped as COPY's text form wants it.
    void text(const char* s, qsizetype n)
    {
        separate();
        for (qsizetype i = 0; i < n; ++i) {
            const char c = s[i];
            switch (c) {
            case '\\': m_piece += "\\\\"; break;
            case '\t': m_piece += "\\t"; break;
            case '\n': m_piece += "\\n"; break;
            case '\r': m_piece += "\\r"; break;
            default: m_piece += c;
            }
        }
    }
    void text(const QByteArray& s) { text(s.constData(), s.size()); }
    void number(qint64 v)
    {
        separate();
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
        m_piece.append(digits, end - digits);
    }
    // The shortest text that reads back as the same double.
    void number(double v)
    {
        separate();
        char digits[32];
        const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
        m_piece.append(digits, end - digits);
    }
    void null()
    {
        separate();
        m_piece += "\\N";
    }
    // Ends a row; sends the piece once it is large. False when libpq
    // refused it.
    bool endRow()
    {
        m_piece += '\n';
        m_first = true;
        return m_piece.size() < PieceBytes || flush();
    }
    bool flush()
    {
        const bool sent = m_piece.isEmpty() || PQputCopyData(m_conn, m_piece.constData(), int(m_piece.size())) == 1;
        m_piece.truncate(0);
        return sent;
    }

private:
    static constexpr qsizetype PieceBytes = 1 << 20;
    void separate()
    {
        if (!m_first)
            m_piece += '\t';
        m_first = false;
    }
    PGconn* m_conn;
    QByteArray m_piece;
    bool m_first = true;
};

// Runs `copySql` (COPY table (columns) FROM STDIN) in a transaction of its
// own, `feed` writing the rows; an empty text, or the server's error.
inline QString CopyIn(PGconn* conn, const char* copySql, const std::function<bool(CopyRows&)>& feed)
{
    auto exec = [conn](const char* sql) {
        PGresult* r = PQexec(conn, sql);
        const ExecStatusType st = PQresultStatus(r);
        PQclear(r);
        return st;
    };
    if (exec("BEGIN") != PGRES_COMMAND_OK)
        return QString::fromUtf8(PQerrorMessage(conn));
    if (exec(copySql) != PGRES_COPY_IN) {
        const QString error = QString::fromUtf8(PQerrorMessage(conn));
        exec("ROLLBACK");
        return error;
    }
    CopyRows rows(conn);
    const bool fed = feed(rows) && rows.flush();
    PQputCopyEnd(conn, fed ? nullptr : "the rows could not be sent");
    QString error;
    while (PGresult* r = PQgetResult(conn)) {
        if (PQresultStatus(r) != PGRES_COMMAND_OK)
            error = QString::fromUtf8(PQresultErrorMessage(r));
        PQclear(r);
    }
    if (exec(error.isEmpty() ? "COMMIT" : "ROLLBACK") != PGRES_COMMAND_OK && error.isEmpty())
        error = QString::fromUtf8(PQerrorMessage(conn));
    return error;
}

} // namespace benchpg
