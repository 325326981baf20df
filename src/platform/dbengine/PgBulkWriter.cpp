#include "platform/dbengine/PgBulkWriter.h"

#include "platform/dbengine/DoubleText.h"
#include "platform/dbengine/PgCopyLine.h"
#include "platform/dbengine/PgDriver.h"
#include "platform/dbengine/PgParamText.h"
#include "platform/dbengine/RowStore.h"

#include <libpq-fe.h>

#include <charconv>

namespace {

// Rows are sent in pieces of about this size: big enough that a piece
// costs little, small enough that the server works while the next is made
// (a batch of 20,000 narrow rows, about 1 MB, is many pieces, not one sent
// at its end while the server waited).
constexpr qsizetype PieceBytes = 1 << 16;
// The first piece of a COPY is small: the server, idle since the last
// batch ended, starts on it while the rest of the piece is made.
constexpr qsizetype FirstPieceBytes = 1 << 13;

// Text as COPY's text form reads it back: backslash, tab, line feed and
// carriage return escaped with a backslash.
void appendEscaped(QByteArray& line, const char* s, qsizetype n)
{
    qsizetype plain = 0;
    for (qsizetype i = 0; i < n; ++i) {
        char escape;
        switch (s[i]) {
        case '\\': escape = '\\'; break;
        case '\t': escape = 't'; break;
        case '\n': escape = 'n'; break;
        case '\r': escape = 'r'; break;
        default: continue;
        }
        line.append(s + plain, i - plain);
        line.append('\\');
        line.append(escape);
        plain = i + 1;
    }
    line.append(s + plain, n - plain);
}

QString serverMessage(PGconn* conn, PGresult* r)
{
    QString msg = QString::fromUtf8(r ? PQresultErrorMessage(r) : PQerrorMessage(conn)).trimmed();
    if (msg.startsWith(QLatin1String("ERROR:")))
        msg = msg.mid(6).trimmed();
    return msg.isEmpty() ? QStringLiteral("The database server refused the rows") : msg;
}

// Writes an all-ASCII text escaped as appendEscaped does, straight from
// its UTF-16 units (no UTF-8 copy made first). False, with nothing
// written, when the text holds a NUL or anything beyond ASCII: the general
// road then writes it.
bool putAsciiEscaped(PgCopyLineWriter& line, const QString& text)
{
    const qsizetype n = text.size();
    char* const start = line.room(2 * n); // room for every unit escaped
    char* out = start;
    const char16_t* in = reinterpret_cast<const char16_t*>(text.constData());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = in[i];
        // Above the carriage return and below the backslash, or letters
        // after it up to DEL: copied as they are.
        if ((u > '\r' && u < '\\') || (u > '\\' && u < 0x80)) {
            *out++ = char(u);
            continue;
        }
        switch (u) {
        case '\\': *out++ = '\\'; *out++ = '\\'; break;
        case '\t': *out++ = '\\'; *out++ = 't'; break;
        case '\n': *out++ = '\\'; *out++ = 'n'; break;
        case '\r': *out++ = '\\'; *out++ = 'r'; break;
        default:
            if (u == 0 || u >= 0x80)
                return false; // nothing advanced: as it was
            *out++ = char(u);
        }
    }
    line.advance(out);
    return true;
}

// Numbers and plain texts, the bulk of most rows, written without the
// intermediate copy of PgEncodeParam; the text is the same.
bool putCommonValue(PgCopyLineWriter& line, const DbParam& value)
{
    const Variant& v = value.value;
    switch (v.type()) {
    case TVarType::SmallInt: case TVarType::Integer: case TVarType::Int64: {
        char* const at = line.room(24);
        line.advance(std::to_chars(at, at + 24, v.toInt64()).ptr);
        return true;
    }
    case TVarType::Single: case TVarType::Double: case TVarType::Currency: {
        char* const at = line.room(ShortestDoubleRoom);
        const int length = ShortestDoubleText(v.toDouble(), at);
        if (length < 0)
            return false;
        line.advance(at + length);
        return true;
    }
    case TVarType::String:
        return !IsBinaryType(value.type) && putAsciiEscaped(line, v.textRef());
    default:
        return false;
    }
}

// Any other value, through the text a statement binds.
bool appendBoundValue(const DbParam& value, unsigned columnType, QByteArray& line, QByteArray& scratch)
{
    const PgParamText encoded = PgEncodeParam(value, scratch);
    if (encoded.null) {
        line.append("\\N", 2);
        return true;
    }
    // A value bound with a type of its own is converted by the server from
    // that type; the same text read by another column's type may differ.
    if (encoded.type != 0 && encoded.type != columnType)
        return false;
    if (encoded.binary) {
        line.append("\\\\x", 3);
        line.append(scratch.toHex());
        return true;
    }
    // A statement's text value ends at its first NUL byte.
    if (scratch.contains('\0'))
        return false;
    appendEscaped(line, scratch.constData(), scratch.size());
    return true;
}

} // namespace

bool PgAppendCopyValue(const DbParam& value, unsigned columnType, QByteArray& line, QByteArray& scratch)
{
    {
        PgCopyLineWriter writer(line);
        if (putCommonValue(writer, value))
            return true;
    }
    return appendBoundValue(value, columnType, line, scratch);
}

PgBulkWriter::PgBulkWriter(PgConnection& connection, QByteArray copySql, std::vector<unsigned> columnTypes,
                           std::vector<bool> defaults)
    : m_conn(connection), m_sql(std::move(copySql)), m_types(std::move(columnTypes)), m_defaults(std::move(defaults))
{
    m_buffer.reserve(PieceBytes + PieceBytes / 4);
}

PgBulkWriter::~PgBulkWriter()
{
    m_conn.copyEnded(this);
    if (!m_open)
        return;
    // Rows never flushed are not written: the COPY is ended as failed.
    m_open = false;
    if (PGconn* c = m_conn.handle()) {
        PQputCopyEnd(c, "the rows were abandoned");
        while (PGresult* r = PQgetResult(c))
            PQclear(r);
    }
}

bool PgBulkWriter::add(const std::vector<DbParam>& row)
{
    if (row.size() != m_types.size())
        return false;
    if (m_failed)
        return true; // the rows since the last flush are written again anyway
    PgCopyLineWriter line(m_buffer);
    const qsizetype mark = line.size();
    for (size_t i = 0; i < row.size(); ++i) {
        if (i > 0)
            line.put('\t');
        if (putCommonValue(line, row[i]))
            continue;
        line.close();
        const bool taken = appendBoundValue(row[i], m_types[i], m_buffer, m_scratch);
        line.open();
        if (!taken) {
            // The rows before this one still reach the server before its
            // INSERT: the connection sends them first.
            line.cut(mark);
            return false;
        }
    }
    line.put('\n');
    line.close();
    // Whatever runs next on the connection sends these rows first.
    m_conn.copyStarted(this);
    if (m_buffer.size() >= (m_open ? PieceBytes : FirstPieceBytes))
        send();
    return true;
}

void PgBulkWriter::fail(const QString& message)
{
    if (!m_failed)
        m_error = message;
    m_failed = true;
    m_buffer.truncate(0);
}

void PgBulkWriter::send()
{
    if (m_buffer.isEmpty() || m_failed)
        return;
    PGconn* c = m_conn.handle();
    if (!c) {
        fail(QStringLiteral("The database is not connected"));
        return;
    }
    if (!m_open) {
        // Made ready as for any write; its settling must not come back here.
        m_conn.copyEnded(this);
        m_conn.prepareWrite();
        PGresult* r = PQexec(c, m_sql.constData());
        const bool started = PQresultStatus(r) == PGRES_COPY_IN;
        if (!started) {
            fail(serverMessage(c, r));
            PQclear(r);
            return;
        }
        PQclear(r);
        m_open = true;
        m_conn.copyStarted(this);
    }
    if (PQputCopyData(c, m_buffer.constData(), int(m_buffer.size())) != 1) {
        fail(serverMessage(c, nullptr));
        return;
    }
    m_buffer.truncate(0);
}

void PgBulkWriter::endCopy()
{
    m_conn.copyEnded(this);
    send();
    m_conn.copyEnded(this);
    if (!m_open)
        return;
    m_open = false;
    PGconn* c = m_conn.handle();
    if (PQputCopyEnd(c, nullptr) != 1)
        fail(serverMessage(c, nullptr));
    bool first = true;
    while (PGresult* r = PQgetResult(c)) {
        if (first && PQresultStatus(r) != PGRES_COMMAND_OK)
            fail(serverMessage(c, r));
        first = false;
        PQclear(r);
    }
}

bool PgBulkWriter::flush(QString* error)
{
    endCopy();
    const bool ok = !m_failed;
    if (!ok && error)
        *error = m_error;
    m_failed = false;
    m_error.clear();
    m_buffer.truncate(0);
    return ok;
}

std::unique_ptr<DbBulkWriter> PgConnection::openBulkWriter(const QString& table, const QStringList& columns,
                                                           bool overridingSystemValue)
{
    if (!m_conn || m_readOnly || columns.isEmpty())
        return nullptr;
    const QString quoted = quoteTableName(table);
    const std::vector<DbParam> name{DbParam{Variant(quoted), ftString}};
    // COPY stores rows as they are: where an INSERT does more (rules, a
    // trigger per statement or one that sees the statement's rows as a
    // table, row security), the rows go by INSERT. So do rows of a table
    // whose foreign key points at itself: the COPY checks it once at its
    // end, where each INSERT would refuse a row naming one still to come.
    {
        auto cursor = openCursor(
            QStringLiteral("SELECT c.relkind IN ('r', 'p') AND NOT c.relhasrules AND NOT c.relrowsecurity AND NOT EXISTS ("
                           "SELECT 1 FROM pg_trigger t WHERE t.tgrelid = c.oid AND (t.tgtype & 4) <> 0 "
                           "AND ((t.tgtype & 1) = 0 OR t.tgnewtable IS NOT NULL)) "
                           "AND NOT EXISTS (SELECT 1 FROM pg_constraint f WHERE f.conrelid = c.oid AND f.contype = 'f' "
                           "AND f.confrelid = c.oid) "
                           "FROM pg_class c WHERE c.oid = to_regclass($1)"),
            name, true);
        RowStore rows;
        if (!cursor->fetch(rows) || !rows.value(0, 0, ftBoolean).toBool())
            return nullptr;
    }
    auto cursor = openCursor(QStringLiteral("SELECT a.attname, CASE WHEN t.typtype = 'd' THEN t.typbasetype ELSE a.atttypid END, "
                                            "a.attidentity = 'a', a.attgenerated <> '', a.atthasdef OR a.attidentity <> '' "
                                            "FROM pg_attribute a JOIN pg_type t ON t.oid = a.atttypid "
                                            "WHERE a.attrelid = to_regclass($1) AND a.attnum > 0 AND NOT a.attisdropped"),
                             name, true);
    RowStore rows;
    while (cursor->fetch(rows)) {
    }
    cursor.reset();
    std::vector<unsigned> types;
    std::vector<bool> defaults;
    QStringList quotedColumns;
    for (const QString& column : columns) {
        qint64 found = -1;
        for (qint64 i = 0; i < rows.rowCount() && found < 0; ++i)
            if (rows.value(i, 0, ftString).toString() == column)
                found = i;
        // Unknown columns, and those an INSERT refuses values for, are
        // left to the INSERT to report.
        if (found < 0 || rows.value(found, 3, ftBoolean).toBool()
            || (rows.value(found, 2, ftBoolean).toBool() && !overridingSystemValue))
            return nullptr;
        types.push_back(unsigned(rows.value(found, 1, ftLargeint).toInt64()));
        defaults.push_back(rows.value(found, 4, ftBoolean).toBool());
        quotedColumns << quoteIdentifier(column);
    }
    const QString sql = QStringLiteral("COPY %1 (%2) FROM STDIN").arg(quoted, quotedColumns.join(QStringLiteral(", ")));
    return std::make_unique<PgBulkWriter>(*this, sql.toUtf8(), std::move(types), std::move(defaults));
}
