/*
 * Runs SQL on SQLite behind the engine's DbConnection and DbCursor interfaces. SqliteConnection
 * opens the file (falling back to an immutable read-only URI), lends prepared statements from a
 * cache keyed by their text, and binds parameters through per-statement kept bindings that skip
 * unchanged values. SqliteCursor steps a lent statement and writes each row into a RowStore or a
 * Variant record. A lent statement stays marked busy until giveBack resets it, or finalizes it if
 * it is not cached, and a statement that may write first detaches the cursors registered with the
 * connection.
 */
#include "platform/dbengine/SqliteDriver.h"

#include "platform/dbengine/DbDateTime.h"
#include "platform/dbengine/DeclaredType.h"
#include "platform/dbengine/RowStore.h"
#include "platform/dbengine/SqlText.h"
#include "platform/dbengine/SqliteFold.h"

#include <QDir>
#include <QHash>
#include <QFileInfo>
#include <QUrl>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <sqlite3.h>

namespace {

// A null pointer from SQLite, as for a NULL column or a missing decltype, becomes a null QString.
QString utf8(const unsigned char* s) { return s ? QString::fromUtf8(reinterpret_cast<const char*>(s)) : QString(); }
QString utf8(const char* s) { return s ? QString::fromUtf8(s) : QString(); }

// The UTF-8 form of `text` in `out`, reusing its storage: plain ASCII (most
// values written) is copied as it is, anything else converted by Qt.
void utf8Into(const QString& text, std::string& out)
{
    const qsizetype n = text.size();
    out.resize(size_t(n));
    const QChar* from = text.constData();
    char* to = out.data();
    // The first unit at or above 0x80 abandons the copied prefix and converts the whole text with
    // toUtf8; out's length is then the UTF-8 byte length, not the character count.
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = from[i].unicode();
        if (c >= 0x80) {
            const QByteArray converted = text.toUtf8();
            out.assign(converted.constData(), size_t(converted.size()));
            return;
        }
        to[i] = char(c);
    }
}

// Each entry is matched whole and case-insensitively, so "yes", ".t." and "1" are true. Anything
// else, including text with surrounding blanks, gives no answer and the caller keeps the text.
std::optional<bool> parseBool(QStringView t)
{
    static const char* const yes[] = {"TRUE", "T", "Y", "YES", "1", ".T."};
    static const char* const no[] = {"FALSE", "F", "N", "NO", "0", ".F."};
    for (const char* y : yes)
        if (t.compare(QLatin1String(y), Qt::CaseInsensitive) == 0)
            return true;
    for (const char* n : no)
        if (t.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return false;
    return std::nullopt;
}

// Appends column i of the statement's current row. The value is read
// through sqlite3_column_value once instead of a sqlite3_column_* call per
// property (each of those enters the API again). Connections are opened
// with SQLITE_OPEN_NOMUTEX, where the value sqlite3_column_value answers
// needs no mutex held and the sqlite3_value_* readers may use it; it stays
// valid until the next step, and the bytes are copied into the store now.
// Forced inline into the row loop of fetch, which runs it for every value.
[[gnu::always_inline]] inline void storeValueInline(sqlite3_value* v, sqlitevalue::StoreAs as,
                                                    dbdt::IsoDateReader& dates, RowStore& out)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: out.addNull(); return;
    case SQLITE_INTEGER: sqlitevalue::storeInteger(out, as, sqlite3_value_int64(v)); return;
    case SQLITE_FLOAT: sqlitevalue::storeReal(out, as, sqlite3_value_double(v)); return;
    case SQLITE_TEXT: {
        const auto* s = reinterpret_cast<const char*>(sqlite3_value_text(v));
        const int n = sqlite3_value_bytes(v);
        if (as == sqlitevalue::StoreAs::DateTime)
            if (auto dt = dates.read(s, n)) {
                out.addDateTime(*dt);
                return;
            }
        // A date-time column's text that dates.read cannot read is stored as plain text.
        sqlitevalue::storeText(out, as == sqlitevalue::StoreAs::DateTime ? sqlitevalue::StoreAs::Plain : as, s, n);
        return;
    }
    // The only type left is SQLITE_BLOB, which is stored as bytes.
    default: out.addBytes(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v)); return;
    }
}

// The same store, not forced inline, for the values the fast cases of storeColumnInto and
// loadColumn hand on.
void storeValue(sqlite3_value* v, sqlitevalue::StoreAs as, dbdt::IsoDateReader& dates, RowStore& out)
{
    storeValueInline(v, as, dates, out);
}

// Stores column i as storeValue does and also loads the value into
// `record` for a field of `type`: the common kinds straight from SQLite's
// value, the rest read back from the store.
void storeColumnInto(sqlite3_stmt* st, int i, sqlitevalue::StoreAs as, dbdt::IsoDateReader& dates, TFieldType type,
                     RowStore& out, Variant& record)
{
    using sqlitevalue::StoreAs;
    sqlite3_value* v = sqlite3_column_value(st, i);
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        out.addNull(record);
        return;
    case SQLITE_INTEGER:
        // An integer goes straight in only for a Plain column; a Boolean or DateTime column falls
        // through to the general store below.
        if (as == StoreAs::Plain) {
            out.addInt(sqlite3_value_int64(v), type, record);
            return;
        }
        break;
    case SQLITE_FLOAT:
        if (as == StoreAs::Plain) {
            out.addDouble(sqlite3_value_double(v), type, record);
            return;
        }
        break;
    case SQLITE_TEXT:
        // A Boolean column's text must be parsed by the store, so it falls through.
        if (as != StoreAs::Boolean) {
            const auto* s = reinterpret_cast<const char*>(sqlite3_value_text(v));
            const int n = sqlite3_value_bytes(v);
            if (as == StoreAs::DateTime)
                if (auto dt = dates.read(s, n)) {
                    out.addDateTime(*dt, record);
                    return;
                }
            // Plain, or a date-time column's text that is not one: kept as text.
            out.addText(s, n, record);
            return;
        }
        break;
    default:
        break;
    }
    // For the cases not handled above (an integer or real in a Boolean or DateTime column, Boolean
    // text, blobs), the value goes through the full store. It is then read back into record from
    // the store position taken before writing, so record matches what the store holds.
    const size_t at = out.rowOffset();
    storeValue(v, as, dates, out);
    out.loadFrom(at, type, record);
}

// A value of column i written over `record` alone, as storeColumnInto
// writes it, for a forward-only read that keeps no rows: the common kinds
// straight from SQLite's value, the rest through one value in `scratch`.
void loadColumn(sqlite3_stmt* st, int i, sqlitevalue::StoreAs as, dbdt::IsoDateReader& dates, TFieldType type,
                RowStore& scratch, Variant& record)
{
    using sqlitevalue::StoreAs;
    sqlite3_value* v = sqlite3_column_value(st, i);
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        record.setNull();
        return;
    case SQLITE_INTEGER:
        if (as == StoreAs::Plain) {
            const qint64 n = sqlite3_value_int64(v);
            // Only field types that take the value unchanged are set here: ftLargeint always, and
            // the 32-bit types only when in range. For example, 3000000000 for an ftInteger field
            // falls through to the scratch path.
            if (type == ftLargeint) {
                record.setInt64(n);
                return;
            }
            if (n >= INT32_MIN && n <= INT32_MAX && (type == ftInteger || type == ftAutoInc || type == ftWord)) {
                record.setInteger(int(n));
                return;
            }
        }
        break;
    case SQLITE_FLOAT:
        // A real is set directly only for the floating and money types; a real for any other field
        // type goes through the scratch store.
        if (as == StoreAs::Plain && (type == ftFloat || type == ftCurrency || type == ftBCD)) {
            record.setDouble(sqlite3_value_double(v));
            return;
        }
        break;
    case SQLITE_TEXT:
        if (as != StoreAs::Boolean) {
            const auto* s = reinterpret_cast<const char*>(sqlite3_value_text(v));
            const int n = sqlite3_value_bytes(v);
            if (as == StoreAs::DateTime)
                if (auto dt = dates.read(s, n)) {
                    record.setDateTime(*dt);
                    return;
                }
            record.assignUtf8(s, n);
            return;
        }
        break;
    default:
        break;
    }
    // The scratch store holds a single value: it is reset to its start, filled and read back each
    // time, so it does not grow across rows.
    scratch.resetAt(0);
    scratch.beginRow();
    storeValue(v, as, dates, scratch);
    scratch.loadFrom(0, type, record);
    scratch.endRow();
}

// Types a column from the value in the current row: NULL and text both read as ftString.
TFieldType typeOfValue(sqlite3_stmt* st, int i)
{
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER: return ftLargeint;
    case SQLITE_FLOAT: return ftFloat;
    case SQLITE_BLOB: return ftBlob;
    default: return ftString;
    }
}

// Whether an OFFSET may follow a statement as it stands: no LIMIT, OFFSET,
// FETCH or locking clause of its own outside parentheses.
bool TakesAnOffset(const QString& sql)
{
    int depth = 0;
    for (const sqltext::Token& t : sqltext::Tokenize(sql)) {
        if (sqltext::IsSymbol(t, "("))
            ++depth;
        else if (sqltext::IsSymbol(t, ")"))
            --depth;
        else if (depth == 0
                 && (sqltext::IsWord(t, "LIMIT") || sqltext::IsWord(t, "OFFSET") || sqltext::IsWord(t, "FETCH")
                     || sqltext::IsWord(t, "FOR") || sqltext::IsSymbol(t, ";")))
            return false;
    }
    // Unbalanced parentheses also give false, e.g. "SELECT (1". A ";" at depth 0 gives false even
    // when trailing, which is why the caller trims the statement first.
    return depth == 0;
}

// The statement lent for the rows of a cursor's statement from `offset`
// on (nullptr when it cannot be had).
using OffsetStatement = std::function<SqliteStatementRef(qint64 offset)>;

// Steps one lent statement and hands out its rows. Column descriptions come from the statement's
// own cached list, or from the connection's map keyed by the account string, or are built from the
// library's metadata. Columns with no declared type are typed from the first row, which is then
// held as peeked. Every fetch path goes through nextRow, and the statement is given back at the
// end of the rows, on an error, on detach or on destruction.
class SqliteCursor : public DbCursor {
public:
    SqliteCursor(SqliteConnection* conn, SqliteStatementRef statement, OffsetStatement atOffset = {})
        : m_conn(conn), m_ref(std::move(statement)), m_stmt(m_ref->stmt), m_atOffset(std::move(atOffset))
    {
        sqlite3_stmt* stmt = m_stmt;
        const int n = sqlite3_column_count(stmt);
        // The statement's cached columns are reused only while their count agrees with what the
        // statement reports now.
        if (m_ref->columnsKnown && int(m_ref->columns.size()) == n) {
            m_columns = m_ref->columns;
            for (const DbColumn& c : m_columns)
                m_types.push_back(c.type);
            m_conn->registerCursor(this);
            return;
        }
        // The library's account of the columns, all a description is made
        // from (the table's NOT NULL and key flags asked now): the same
        // account (another order of the same query) was described before.
        std::string account;
        account.reserve(size_t(n) * 64); // grown at most once or twice
        bool typed = true;
        for (int i = 0; i < n && typed; ++i) {
            const char* declared = sqlite3_column_decltype(stmt, i);
            typed = declared != nullptr;
            const char* database = sqlite3_column_database_name(stmt, i);
            const char* table = sqlite3_column_table_name(stmt, i);
            const char* origin = sqlite3_column_origin_name(stmt, i);
            // Each part is followed by a NUL, so neighbouring names cannot run together in the
            // key.
            for (const char* part : {sqlite3_column_name(stmt, i), declared, database, table, origin}) {
                if (part)
                    account += part;
                account += '\0';
            }
            int notNull = 0, primary = 0, autoinc = 0;
            // The flags character is '0' plus 1 for NOT NULL, 2 for primary key and 4 for
            // autoincrement, so a required primary key gives '3'. A column without a table origin
            // adds no flags character.
            if (table && origin && *table && *origin
                && sqlite3_table_column_metadata(conn->handle(), database, table, origin, nullptr, nullptr, &notNull,
                                                 &primary, &autoinc)
                       == SQLITE_OK)
                account += char('0' + (notNull ? 1 : 0) + (primary ? 2 : 0) + (autoinc ? 4 : 0));
            account += '\0';
        }
        // This needs every column to have a declared type. A missing one ends the loop early,
        // leaving a partial account that is neither looked up nor kept.
        if (typed) {
            if (const std::vector<DbColumn>* known = conn->describedColumns(account)) {
                m_columns = *known;
                for (const DbColumn& c : m_columns)
                    m_types.push_back(c.type);
                // Only a cached statement keeps the column list, for the next cursor opened on the
                // same statement object.
                if (m_ref->cached) {
                    m_ref->columns = m_columns;
                    m_ref->columnsKnown = true;
                }
                m_conn->registerCursor(this);
                return;
            }
        }
        bool untyped = false;
        for (int i = 0; i < n; ++i) {
            DbColumn c;
            c.name = utf8(sqlite3_column_name(stmt, i));
            c.declaredType = utf8(sqlite3_column_decltype(stmt, i));
            c.type = SqliteConnection::mapDeclaredType(c.declaredType, c.size);
            c.baseTable = utf8(sqlite3_column_table_name(stmt, i));
            c.baseColumn = utf8(sqlite3_column_origin_name(stmt, i));
            if (!c.baseTable.isEmpty() && !c.baseColumn.isEmpty()) {
                int notNull = 0, primary = 0, autoinc = 0;
                if (sqlite3_table_column_metadata(conn->handle(), sqlite3_column_database_name(stmt, i),
                                                  sqlite3_column_table_name(stmt, i), sqlite3_column_origin_name(stmt, i),
                                                  nullptr, nullptr, &notNull, &primary, &autoinc)
                    == SQLITE_OK) {
                    c.required = notNull != 0;
                    // An INTEGER PRIMARY KEY is the rowid: SQLite numbers it.
                    c.autoIncrement = autoinc != 0 || c.type == ftAutoInc
                                      || (primary != 0 && c.declaredType.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0);
                }
            }
            if (c.type == ftUnknown)
                untyped = true;
            m_types.push_back(c.type);
            m_columns.push_back(c);
        }
        // A list with an untyped column is not kept, because its types depend on the row read
        // below.
        if (!untyped && m_ref->cached) {
            m_ref->columns = m_columns;
            m_ref->columnsKnown = true;
        }
        if (!untyped && typed)
            conn->keepDescribedColumns(std::move(account), m_columns);
        if (untyped) {
            // Expressions carry no declared type: the first row tells.
            step();
            for (int i = 0; i < n; ++i)
                if (m_columns[size_t(i)].type == ftUnknown)
                    m_types[size_t(i)] = m_columns[size_t(i)].type = m_done ? ftString : typeOfValue(m_stmt, i);
            m_peeked = !m_done;
        }
        m_conn->registerCursor(this);
    }
    ~SqliteCursor() override { release(); }

    const std::vector<DbColumn>& columns() const override { return m_columns; }

    // Appends one row. The column count comes from m_storeAs, which nextRow fills on the first
    // row.
    bool fetch(RowStore& store) override
    {
        if (!nextRow())
            return false;
        // Held in locals, as in fetchInto: the bytes written into the store
        // could alias the members, which would then be read for every column.
        sqlite3_stmt* const stmt = m_stmt;
        const sqlitevalue::StoreAs* const as = m_storeAs.data();
        dbdt::IsoDateReader* const dates = m_dates.data();
        const size_t n = m_storeAs.size();
        store.beginRow();
        for (size_t i = 0; i < n; ++i)
            storeValueInline(sqlite3_column_value(stmt, int(i)), as[i], dates[i], store);
        store.endRow();
        return true;
    }

    // A caller with another column count goes to the base class. Otherwise each value is both
    // appended to the store and loaded into record.
    bool fetchInto(RowStore& store, const std::vector<TFieldType>& types, std::vector<Variant>& record) override
    {
        if (types.size() != m_types.size())
            return DbCursor::fetchInto(store, types, record);
        if (!nextRow())
            return false;
        const size_t n = m_storeAs.size();
        if (record.size() != n)
            record.resize(n);
        // Held in locals: the bytes written into the store could alias the
        // members, which would then be read again for every column.
        sqlite3_stmt* const stmt = m_stmt;
        const sqlitevalue::StoreAs* const as = m_storeAs.data();
        dbdt::IsoDateReader* const dates = m_dates.data();
        const TFieldType* const type = types.data();
        Variant* const value = record.data();
        store.beginRow();
        for (size_t i = 0; i < n; ++i)
            storeColumnInto(stmt, int(i), as[i], dates[i], type[i], store, value[i]);
        store.endRow();
        return true;
    }

    // A forward-only read: only record is written, scratch serves the unusual values, and no rows
    // are kept.
    bool fetchRecord(const std::vector<TFieldType>& types, std::vector<Variant>& record, RowStore& scratch) override
    {
        if (types.size() != m_types.size())
            return DbCursor::fetchRecord(types, record, scratch);
        if (!nextRow())
            return false;
        const size_t n = m_storeAs.size();
        if (record.size() != n)
            record.resize(n);
        // Held in locals, as in fetchInto: writing a value could alias the
        // members, which would then be read again for every column.
        sqlite3_stmt* const stmt = m_stmt;
        const sqlitevalue::StoreAs* const as = m_storeAs.data();
        dbdt::IsoDateReader* const dates = m_dates.data();
        const TFieldType* const type = types.data();
        Variant* const value = record.data();
        for (size_t i = 0; i < n; ++i)
            loadColumn(stmt, int(i), as[i], dates[i], type[i], scratch, value[i]);
        return true;
    }

    // Returns false when the rows run out before the count is reached; a far skip that swaps
    // statements returns true even if fewer rows remain.
    bool skip(qint64 rows) override
    {
        // Many rows from the start: the statement with an OFFSET passes
        // over them in the library, without computing their columns.
        if (rows >= FarSkip && !m_stepped && !m_done && !m_released && m_atOffset) {
            SqliteStatementRef at = m_atOffset(rows);
            if (at && sqlite3_column_count(at->stmt) == int(m_columns.size())) {
                SqliteConnection::giveBack(m_ref);
                m_ref = std::move(at);
                m_stmt = m_ref->stmt;
                m_peeked = false;
                m_stepped = true;
                return true;
            }
            // An offset statement with another column count is given back, and the skip steps row
            // by row instead.
            if (at)
                SqliteConnection::giveBack(at);
        }
        for (qint64 i = 0; i < rows; ++i)
            if (!nextRow())
                return false;
        return !m_released;
    }

    // A cursor at its end has already given its statement back. Otherwise the statement goes back
    // now, and later fetches return false.
    void detach() override
    {
        if (!m_stmt || m_done)
            return;
        release();
        m_released = true;
    }
    bool released() const override { return m_released; }

private:
    // Steps to the next row (or takes the one peeked at); false at the end.
    // nextRow and step are forced inline: they run for every row fetched.
    [[gnu::always_inline]] bool nextRow()
    {
        if (m_done || m_released)
            return false;
        m_conn->checkFree();
        if (m_peeked)
            m_peeked = false;
        else
            step();
        m_stepped = true;
        if (m_done) {
            release();
            return false;
        }
        // The per-column StoreAs values and date readers are built on the first row, after the
        // constructor has settled any untyped columns.
        if (m_storeAs.size() != m_types.size()) {
            for (TFieldType t : m_types)
                m_storeAs.push_back(sqlitevalue::storeAsFor(t));
            m_dates.resize(m_types.size());
        }
        return true;
    }
    [[gnu::always_inline]] void step()
    {
        // Any result other than ROW or DONE gives the statement back before throwing and leaves
        // the cursor done. An interrupt raised through progressCallback becomes the cancel
        // message.
        int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_DONE)
            m_done = true;
        else if (rc != SQLITE_ROW) {
            QString msg = rc == SQLITE_INTERRUPT ? DbConnection::cancelledMessage() : utf8(sqlite3_errmsg(m_conn->handle()));
            release();
            m_done = true;
            throw EDatabaseError(msg);
        }
    }
    // Guarded by m_stmt, so the destructor, detach, the end of rows and an error may each call it,
    // and only the first call acts.
    void release()
    {
        if (m_stmt) {
            m_stmt = nullptr;
            SqliteConnection::giveBack(m_ref);
            m_ref.reset();
            m_conn->unregisterCursor(this);
        }
    }

    SqliteConnection* m_conn;
    SqliteStatementRef m_ref;
    sqlite3_stmt* m_stmt;
    std::vector<DbColumn> m_columns;
    std::vector<TFieldType> m_types;
    std::vector<sqlitevalue::StoreAs> m_storeAs;
    std::vector<dbdt::IsoDateReader> m_dates; // a column's dates, read in turn
    OffsetStatement m_atOffset;
    // Skips of at least this many rows try the OFFSET statement first.
    static constexpr qint64 FarSkip = 4096;
    bool m_stepped = false; // a row was handed out (a peek does not count)
    bool m_done = false;
    bool m_peeked = false;
    bool m_released = false;
};

// Finalizes a statement prepared outside the cache when the scope ends, including when a step
// throws.
struct StmtGuard {
    sqlite3_stmt* stmt;
    ~StmtGuard() { sqlite3_finalize(stmt); }
};

// A statement lent by the connection, given back when the scope ends.
// A statement lent for one run, given back at the end of the scope. It
// holds a reference of its own, or borrows one the cache keeps alive.
struct StatementLease {
    // An owned lease's shared reference keeps the statement alive even if the cache drops it
    // meanwhile.
    StatementLease(SqliteStatementRef owned) : ref(std::move(owned)), statement(ref.get()) {}
    // A borrowed lease holds lendSameAsLast's pointer, which stays valid while the cache keeps the
    // statement.
    explicit StatementLease(SqliteCachedStatement* borrowed) : statement(borrowed) {}
    StatementLease(const StatementLease&) = delete;
    StatementLease& operator=(const StatementLease&) = delete;
    ~StatementLease()
    {
        // With clearBindings still true, as when binding fails midway, the statement's bindings
        // and kept values are cleared on the way back.
        if (statement)
            SqliteConnection::giveBack(*statement, clearBindings);
    }
    sqlite3_stmt* get() const { return statement->stmt; }
    SqliteStatementRef ref; // empty when borrowed
    SqliteCachedStatement* statement;
    bool clearBindings = true;
};

// Statements worth keeping prepared: those that read or change rows. Schema
// changes, pragmas and transaction control run once.
bool isCacheable(const QString& sql)
{
    static const char* const words[] = {"SELECT", "INSERT", "UPDATE", "DELETE", "REPLACE", "WITH", "VALUES"};
    // A plain first word in ASCII is read in place; a comment, a quote or
    // other letters first are left to the tokens.
    const qsizetype n = sql.size();
    qsizetype start = 0;
    while (start < n && sql[start].isSpace())
        ++start;
    auto asciiLetter = [](char16_t u) { return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z'); };
    if (start < n && asciiLetter(sql[start].unicode())) {
        qsizetype end = start;
        auto wordChar = [&](char16_t u) { return asciiLetter(u) || (u >= '0' && u <= '9') || u == '_' || u == '$'; };
        while (end < n && wordChar(sql[end].unicode()))
            ++end;
        // The word must end the text or be followed by an ASCII character. A word running into
        // other letters (such as é) is left to the tokenizer.
        if (end == n || sql[end].unicode() < 0x80) {
            const QStringView word = QStringView(sql).mid(start, end - start);
            return std::any_of(std::begin(words), std::end(words), [&](const char* w) {
                const QLatin1String latin(w);
                return word.size() == latin.size() && word.compare(latin, Qt::CaseInsensitive) == 0;
            });
        }
    }
    const std::vector<sqltext::Token> first = sqltext::Tokenize(sql, 1);
    return !first.empty()
           && std::any_of(std::begin(words), std::end(words), [&](const char* w) { return sqltext::IsWord(first.front(), w); });
}

bool changesSchema(const QString& sql)
{
    // Most statements plainly begin with a word of another first letter:
    // they are known without reading the text into tokens. A comment or a
    // quote first is left to the tokens.
    for (const QChar c : sql) {
        if (c.isSpace())
            continue;
        const char16_t u = c.unicode();
        const bool letter = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
        // Only C, D or A can begin CREATE, DROP or ALTER, so any other ASCII letter first answers
        // false at once. A digit, symbol, quote, comment or non-ASCII letter first goes to the
        // tokenizer.
        if (letter && !QStringView(u"CDAcda").contains(c))
            return false;
        break;
    }
    const std::vector<sqltext::Token> first = sqltext::Tokenize(sql, 1);
    return !first.empty()
           && (sqltext::IsWord(first.front(), "CREATE") || sqltext::IsWord(first.front(), "DROP")
               || sqltext::IsWord(first.front(), "ALTER"));
}

// The URI that opens a file as unchangeable: a read-only copy of a WAL
// database in a folder that cannot be written (its shared-memory file
// cannot be made) is still readable this way.
QByteArray immutableUri(const QString& path)
{
    // Every character of the absolute path except "/" that is not plain is percent-encoded, so
    // spaces and "?" in a name cannot end the path part of the URI.
    return "file:" + QUrl::toPercentEncoding(QFileInfo(path).absoluteFilePath(), "/") + "?immutable=1";
}

} // namespace

// Date-time text is parsed from ASCII and boolean text through parseBool; text that neither parser
// accepts, or that is in a Plain column, is stored unchanged.
void sqlitevalue::storeParsedText(RowStore& out, StoreAs as, const char* s, int n)
{
    if (as == StoreAs::DateTime) {
        if (auto dt = dbdt::parseIsoAscii(s, n)) {
            out.addDateTime(*dt);
            return;
        }
    } else if (as == StoreAs::Boolean) {
        if (auto b = parseBool(QString::fromUtf8(s, n))) {
            out.addBool(*b);
            return;
        }
    }
    out.addText(s, n);
}

SqliteConnection::~SqliteConnection() { SqliteConnection::close(); }

void SqliteConnection::fail(const QString& context) const
{
    // Always throws. An interrupt gives the cancel message, any other error the connection's last
    // message, and a non-empty context is put in front.
    QString msg = !m_db                                      ? QStringLiteral("The database is not open")
                  : sqlite3_errcode(m_db) == SQLITE_INTERRUPT ? cancelledMessage()
                                                              : utf8(sqlite3_errmsg(m_db));
    throw EDatabaseError(context.isEmpty() ? msg : context + QStringLiteral(": ") + msg);
}

void SqliteConnection::open(const DbConnectParams& params)
{
    // Any open database is closed first, together with its cursors and caches.
    close();
    const QString path = params.database.trimmed();
    if (path.isEmpty())
        throw EDatabaseError(QStringLiteral("No database file was given (DATABASE NAME)"));
    const bool inMemory = path == QLatin1String(":memory:");
    const QFileInfo info(path);
    const QString shown = inMemory ? path : QDir::toNativeSeparators(info.absoluteFilePath());
    bool create = false;
    // A missing file is created only when mayCreateFile allows it, the connection is not
    // read-only, and its folder exists.
    if (!inMemory && !info.exists()) {
        if (!mayCreateFile(params) || params.readOnly)
            throw EDatabaseError(QStringLiteral("The database file %1 does not exist").arg(shown));
        if (!info.absoluteDir().exists())
            throw EDatabaseError(QStringLiteral("Cannot create the database file %1: its folder does not exist").arg(shown));
        create = true;
    }
    if (!inMemory && info.isDir())
        throw EDatabaseError(QStringLiteral("%1 is a folder, not a database file").arg(shown));
    // A file or folder that cannot be written gives a read-only connection:
    // writes would fail on the file or on its journal beside it.
    bool readOnly = params.readOnly
                    || (!inMemory && !create && (!info.isWritable() || !QFileInfo(info.absolutePath()).isWritable()));
    auto openWith = [&](const QByteArray& name, int flags) {
        sqlite3* db = nullptr;
        // Every handle opened here gets SQLITE_OPEN_NOMUTEX, which the value reads in
        // storeValueInline rely on. On failure, a handle returned with an error message is closed
        // before throwing.
        int rc = sqlite3_open_v2(name.constData(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            QString msg = db ? utf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
            sqlite3_close(db);
            throw EDatabaseError(QStringLiteral("Cannot open the database %1: %2").arg(shown, msg));
        }
        m_db = db;
        // A locked database is retried for up to 5000 ms before a step reports busy.
        sqlite3_busy_timeout(m_db, 5000);
        // Every so many steps of the engine: Cancel and the wait hook.
        sqlite3_progress_handler(m_db, 1000, &SqliteConnection::progressCallback, this);
        sqlite3_extended_result_codes(m_db, 1);
        RegisterSqliteFoldFunctions(m_db);
        // A database file may come from anyone: its schema runs no function
        // with side effects (trusted_schema off), no statement corrupts the
        // file (defensive: no writable_schema, no raw page writes), and no
        // extension is loaded. ATTACH stays: it is the user's own SQL.
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    };
    const int writeFlags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    openWith(path.toUtf8(), readOnly ? SQLITE_OPEN_READONLY : writeFlags);
    // The library may still open the file read-only; the connection then reports read-only and
    // does not switch to WAL.
    if (!readOnly && sqlite3_db_readonly(m_db, "main") == 1)
        readOnly = true;
    m_readOnly = readOnly;
    // A file that is not a database is found out here, not at the first query.
    try {
        exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    } catch (const EDatabaseError& e) {
        close();
        // A writable or in-memory database that fails the check is not retried.
        if (!readOnly || inMemory)
            throw EDatabaseError(QStringLiteral("Cannot open the database %1: %2").arg(shown, e.message()));
        // A read-only file that failed the check is tried once more as immutable. If that fails
        // too, the first error is reported.
        openWith(immutableUri(path), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
        m_readOnly = true;
        try {
            exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        } catch (const EDatabaseError&) {
            close();
            throw EDatabaseError(QStringLiteral("Cannot open the database %1: %2").arg(shown, e.message()));
        }
    }
    // Only a writable file switches to WAL.
    if (!m_readOnly && !inMemory)
        switchToWal();
}

int SqliteConnection::progressCallback(void* connection)
{
    // Runs every 1000 engine steps, as set in open. The flag is cleared when it fires, so a Cancel
    // aborts one statement only.
    auto* self = static_cast<SqliteConnection*>(connection);
    if (self->m_waitHook)
        self->runWaitHook();
    // Non-zero aborts the statement with SQLITE_INTERRUPT.
    if (!self->m_interrupt.load(std::memory_order_relaxed))
        return 0;
    self->m_interrupt.store(false, std::memory_order_relaxed);
    return 1;
}

void SqliteConnection::switchToWal()
{
    // Readers then never block a writer of another connection. A file that
    // cannot switch (another program holds it in its own mode) keeps its
    // journal: the busy timeout still lets short locks pass.
    try {
        sqlite3_stmt* stmt = prepareOne(QStringLiteral("PRAGMA journal_mode = WAL"));
        StmtGuard guard{stmt};
        sqlite3_step(stmt);
    } catch (const EDatabaseError&) {
    }
}

QString SqliteConnection::journalMode()
{
    sqlite3_stmt* stmt = prepareOne(QStringLiteral("PRAGMA journal_mode"));
    StmtGuard guard{stmt};
    return sqlite3_step(stmt) == SQLITE_ROW ? utf8(sqlite3_column_text(stmt, 0)).toLower() : QString();
}

void SqliteConnection::close()
{
    if (!m_db)
        return;
    // Cursors are detached before the cache is emptied. sqlite3_close_v2 then closes the handle
    // once any statements still open are finalized.
    detachCursors();
    m_cache.clear();
    m_described.clear();
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_readOnly = false;
}

const std::vector<DbColumn>* SqliteConnection::describedColumns(const std::string& account) const
{
    // The returned pointer stays valid until keepDescribedColumns empties the map or close clears
    // it.
    const auto it = m_described.find(account);
    return it == m_described.end() ? nullptr : &it->second;
}

void SqliteConnection::keepDescribedColumns(std::string account, const std::vector<DbColumn>& columns)
{
    // At 64 accounts the whole map is dropped, not a single entry.
    if (m_described.size() >= 64)
        m_described.clear();
    m_described.insert_or_assign(std::move(account), columns);
}

void SqliteConnection::disposeCached(SqliteStatementRef& statement)
{
    // A statement still lent is only marked uncached here; giveBack then finalizes it instead of
    // resetting it.
    statement->cached = false;
    if (!statement->busy) {
        sqlite3_finalize(statement->stmt);
        statement->stmt = nullptr;
    }
}

void SqliteConnection::giveBack(const SqliteStatementRef& statement, bool clearBindings)
{
    giveBack(*statement, clearBindings);
}

[[gnu::hot]] void SqliteConnection::giveBack(SqliteCachedStatement& statement, bool clearBindings)
{
    // A second giveBack does nothing, because the first one cleared busy.
    if (!statement.busy)
        return;
    statement.busy = false;
    // A cached statement is reset for reuse, and its bindings and kept values survive when
    // clearBindings is false. An uncached one is finalized and its stmt set to null.
    if (statement.cached) {
        sqlite3_reset(statement.stmt);
        if (clearBindings) {
            sqlite3_clear_bindings(statement.stmt);
            statement.kept.clear();
        }
    } else {
        sqlite3_finalize(statement.stmt);
        statement.stmt = nullptr;
    }
}

[[gnu::hot]] SqliteCachedStatement* SqliteConnection::lendSameAsLast(const QString& sql)
{
    // The cache's first key shares the caller's string: the text is the
    // same, and prepareSql gave it back unchanged when it was stored.
    SqliteStatementRef* ref = m_db ? m_cache.frontIfSame(sql) : nullptr;
    // Also null when the front statement is already lent; the caller then goes through
    // lendStatement.
    if (!ref || (*ref)->busy)
        return nullptr;
    (*ref)->busy = true;
    return ref->get();
}

SqliteStatementRef SqliteConnection::lendStatement(const QString& sqlIn)
{
    if (!m_db)
        throw EDatabaseError(QStringLiteral("The database is not open"));
    // The cache is keyed by the text as prepareSql returns it.
    const QString sql = prepareSql(sqlIn);
    auto lend = [](SqliteStatementRef ref) {
        ref->busy = true;
        return ref;
    };
    // A cached statement already lent, for example to an open cursor, yields a fresh uncached copy
    // that is finalized on giveBack. A miss prepares with PERSISTENT and caches only the kinds
    // isCacheable accepts.
    if (SqliteStatementRef* hit = m_cache.find(sql)) {
        if (!(*hit)->busy)
            return lend(*hit);
        // Lent to an open cursor: this user gets one of its own.
        auto own = std::make_shared<SqliteCachedStatement>();
        own->stmt = prepareText(sql, 0);
        return lend(own);
    }
    auto ref = std::make_shared<SqliteCachedStatement>();
    if (isCacheable(sql)) {
        ref->stmt = prepareText(sql, SQLITE_PREPARE_PERSISTENT);
        ref->cached = true;
        m_cache.insert(sql, ref);
    } else {
        ref->stmt = prepareText(sql, 0);
    }
    return lend(ref);
}

// Numbered markers: 3 gives ?3, so a marker names its own binding index.
QString SqliteConnection::placeholder(int index) const { return QLatin1Char('?') + QString::number(index); }

sqlite3_stmt* SqliteConnection::prepareOne(const QString& sql) { return prepareText(prepareSql(sql), 0); }

sqlite3_stmt* SqliteConnection::prepareText(const QString& sql, unsigned prepareFlags)
{
    if (!m_db)
        throw EDatabaseError(QStringLiteral("The database is not open"));
    QByteArray text = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    // fail() throws with the library's message.
    if (sqlite3_prepare_v3(m_db, text.constData(), int(text.size()), prepareFlags, &stmt, &tail) != SQLITE_OK)
        fail();
    // Text holding only blanks or comments prepares to no statement.
    if (!stmt)
        throw EDatabaseError(QStringLiteral("The SQL text holds no statement"));
    // Anything after the first statement other than blanks, comments and ";" is refused. "SELECT
    // 1; SELECT 2" throws, while "SELECT 1;;" passes.
    if (tail && *tail && !sqltext::IsBlank(QString::fromUtf8(tail)) && sqltext::TrimStatement(QString::fromUtf8(tail)) != QString()) {
        sqlite3_finalize(stmt);
        throw EDatabaseError(QStringLiteral("The SQL text holds more than one statement; only one is allowed here"));
    }
    return stmt;
}

namespace {
// Binds a text from the kept binding's own buffer, unless the same text is
// bound already (ASCII compared in place; other texts are bound again).
[[gnu::hot]] int bindKeptText(sqlite3_stmt* stmt, int idx, const QString& text, SqliteKeptBinding& kept)
{
    const qsizetype n = text.size();
    // Binding "abc" again after "abc" compares three bytes and returns without calling the
    // library. The first non-ASCII unit stops the comparison, so such texts are bound on every
    // call.
    if (kept.kind == SqliteKeptBinding::Text && kept.text.size() == size_t(n)) {
        const QChar* from = text.constData();
        const char* bound = kept.text.data();
        qsizetype i = 0;
        while (i < n && from[i].unicode() < 0x80 && char(from[i].unicode()) == bound[i])
            ++i;
        if (i == n)
            return SQLITE_OK;
    }
    // Until it is bound again, nothing is bound from the buffer changed here.
    kept.kind = SqliteKeptBinding::None;
    utf8Into(text, kept.text);
    // With SQLITE_STATIC the library reads kept.text's buffer in place, so that buffer must stay
    // unchanged while the binding is used. The kind was reset before the buffer was rewritten, so
    // a failed bind never looks reusable.
    const int rc = sqlite3_bind_text(stmt, idx, kept.text.data(), int(kept.text.size()), SQLITE_STATIC);
    if (rc == SQLITE_OK)
        kept.kind = SqliteKeptBinding::Text;
    return rc;
}

// Binds bytes (a text whose characters are the bytes) the same way.
int bindKeptBytes(sqlite3_stmt* stmt, int idx, const QString& bytes, SqliteKeptBinding& kept)
{
    const qsizetype n = bytes.size();
    const QChar* from = bytes.constData();
    // Each UTF-16 unit is one byte, and units above 0xFF become '?'.
    auto byteAt = [from](qsizetype i) { return from[i].unicode() > 0xFF ? '?' : char(from[i].unicode()); };
    if (kept.kind == SqliteKeptBinding::Bytes && kept.text.size() == size_t(n)) {
        qsizetype i = 0;
        while (i < n && byteAt(i) == kept.text[size_t(i)])
            ++i;
        if (i == n)
            return SQLITE_OK;
    }
    kept.kind = SqliteKeptBinding::None;
    kept.text.resize(size_t(n));
    for (qsizetype i = 0; i < n; ++i)
        kept.text[size_t(i)] = byteAt(i);
    const int rc = sqlite3_bind_blob(stmt, idx, kept.text.data(), int(n), SQLITE_STATIC);
    if (rc == SQLITE_OK)
        kept.kind = SqliteKeptBinding::Bytes;
    return rc;
}

[[gnu::hot]] int bindKeptNumber(sqlite3_stmt* stmt, int idx, SqliteKeptBinding::Kind kind, qint64 bits, SqliteKeptBinding& kept)
{
    // Integers and doubles share the bits field, and kind keeps an integer apart from a real with
    // the same bits. Doubles compare by bit pattern, so 0.0 and -0.0 differ and are bound anew.
    if (kept.kind == kind && kept.bits == bits)
        return SQLITE_OK;
    kept.kind = SqliteKeptBinding::None;
    int rc;
    if (kind == SqliteKeptBinding::Integer) {
        rc = sqlite3_bind_int64(stmt, idx, bits);
    } else {
        double d;
        std::memcpy(&d, &bits, sizeof d);
        rc = sqlite3_bind_double(stmt, idx, d);
    }
    if (rc == SQLITE_OK) {
        kept.kind = kind;
        kept.bits = bits;
    }
    return rc;
}

// Binds parameter `idx` for execute, leaving what it bound in `kept`.
[[gnu::hot]] void bindKept(SqliteConnection& c, sqlite3_stmt* stmt, int idx, const Variant& v, TFieldType type, SqliteKeptBinding& kept)
{
    using K = SqliteKeptBinding;
    int rc = SQLITE_OK;
    switch (v.type()) {
    case TVarType::Empty:
    case TVarType::Null:
        // NULL is bound only when the parameter is not already NULL.
        if (kept.kind != K::Null) {
            kept.kind = K::None;
            rc = sqlite3_bind_null(stmt, idx);
            if (rc == SQLITE_OK)
                kept.kind = K::Null;
        }
        break;
    case TVarType::SmallInt:
    case TVarType::Integer:
    case TVarType::Int64:
        rc = bindKeptNumber(stmt, idx, K::Integer, v.toInt64(), kept);
        break;
    case TVarType::Boolean:
        rc = bindKeptNumber(stmt, idx, K::Integer, v.toBool() ? 1 : 0, kept);
        break;
    case TVarType::Single:
    case TVarType::Double:
    case TVarType::Currency: {
        const double d = v.toDouble();
        qint64 bits;
        std::memcpy(&bits, &d, sizeof bits);
        rc = bindKeptNumber(stmt, idx, K::Real, bits, kept);
        break;
    }
    case TVarType::Date: {
        double dt = v.toDateTime();
        // A date is written as ISO text in the field's own date-time type if it has one. Otherwise
        // a whole value is written as ftDate and a fractional one as ftDateTime; 45000.5 gives a
        // date and a time.
        TFieldType t = IsDateTimeType(type) ? type : (dt == std::trunc(dt) ? ftDate : ftDateTime);
        rc = bindKeptText(stmt, idx, dbdt::toIso(dt, t), kept);
        break;
    }
    case TVarType::String:
        // A string for a binary field is bound as a blob of its bytes.
        rc = IsBinaryType(type) ? bindKeptBytes(stmt, idx, v.textRef(), kept) : bindKeptText(stmt, idx, v.textRef(), kept);
        break;
    case TVarType::Array:
        throw EDatabaseError(QStringLiteral("An array cannot be bound as a parameter"));
    }
    if (rc != SQLITE_OK)
        c.fail();
}
} // namespace

template <class ParamAt>
[[gnu::hot]] void SqliteConnection::bindAll(SqliteCachedStatement& statement, size_t count, ParamAt paramAt)
{
    sqlite3_stmt* stmt = statement.stmt;
    // The parameter count is asked once per statement and kept; a negative value means not asked
    // yet.
    if (statement.parameters < 0)
        statement.parameters = sqlite3_bind_parameter_count(stmt);
    const int expected = statement.parameters;
    // Fewer values than the statement expects is an error, while extra values are ignored.
    if (expected > int(count))
        throw EDatabaseError(QStringLiteral("The statement expects %1 parameters, %2 given").arg(expected).arg(count));
    // kept holds one entry per parameter; a size change resets every entry to nothing bound.
    if (statement.kept.size() != size_t(expected)) [[unlikely]]
        statement.kept.assign(size_t(expected), SqliteKeptBinding{});
    for (int i = 0; i < expected; ++i) {
        const auto [value, type] = paramAt(size_t(i));
        SqliteKeptBinding& kept = statement.kept[size_t(i)];
        // Integers and texts, most parameters of rows written one after
        // another, skip the dispatch over every kind.
        const TVarType kind = value->type();
        int rc;
        if (kind == TVarType::Integer || kind == TVarType::Int64) {
            const qint64 bits = value->toInt64();
            // An unchanged integer skips even the call to bindKeptNumber.
            if (kept.kind == SqliteKeptBinding::Integer && kept.bits == bits)
                continue;
            rc = bindKeptNumber(stmt, i + 1, SqliteKeptBinding::Integer, bits, kept);
        } else if (kind == TVarType::String && !IsBinaryType(type)) {
            rc = bindKeptText(stmt, i + 1, value->textRef(), kept);
        } else {
            bindKept(*this, stmt, i + 1, *value, type, kept);
            continue;
        }
        if (rc != SQLITE_OK) [[unlikely]]
            fail();
    }
}

template <class ParamAt>
[[gnu::hot]] qint64 SqliteConnection::executeWith(const QString& sql, size_t count, ParamAt paramAt)
{
    checkFree();
    // A Cancel asked for before this statement is not for it.
    m_interrupt.store(false, std::memory_order_relaxed);
    // The statement run last by the same string is taken without a shared
    // reference (two atomic counts a row); the cache keeps it alive.
    SqliteCachedStatement* const same = lendSameAsLast(sql);
    // Until every parameter is bound, a failure clears the bindings.
    StatementLease lease = same ? StatementLease(same) : StatementLease(lendStatement(sql));
    SqliteCachedStatement& statement = *lease.statement;
    sqlite3_stmt* stmt = statement.stmt;
    bindAll(statement, count, paramAt);
    // Bound from the statement's own buffers: the values stay for its next run.
    lease.clearBindings = false;
    // readOnly is -1 until asked, then 0 or 1 for the life of the statement.
    if (statement.readOnly < 0) [[unlikely]]
        statement.readOnly = sqlite3_stmt_readonly(stmt) ? 1 : 0;
    const bool reads = statement.readOnly == 1;
    // A statement that may write first detaches the open cursors.
    if (!reads && !m_cursors.empty())
        detachCursors();
    int rc;
    // Rows returned by the statement are stepped through and discarded.
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) [[unlikely]]
        fail();
    // A cached statement is one of isCacheable's kinds, so only an uncached one can be CREATE,
    // DROP or ALTER; such a statement empties the statement cache.
    if (!statement.cached && changesSchema(sql)) [[unlikely]]
        clearStatementCache();
    // Changed rows are counted only for statements that may write; a read returns 0.
    return reads ? 0 : sqlite3_changes64(m_db);
}

qint64 SqliteConnection::execute(const QString& sql, const std::vector<DbParam>& params)
{
    return executeWith(sql, params.size(), paramsOf(params));
}

[[gnu::hot]] qint64 SqliteConnection::executeRefs(const QString& sql, const std::vector<DbParamRef>& params)
{
    // The values are read through the references, without copying into DbParam.
    return executeWith(sql, params.size(), [&params](size_t i) {
        return std::pair<const Variant*, TFieldType>{params[i].value, params[i].type};
    });
}

// Prepared, run and finalized as the library's own shell runs a script's
// statement: kept in no cache, where it would only push out the statements
// that run again.
qint64 SqliteConnection::executeOnce(const QString& sql)
{
    checkFree();
    m_interrupt.store(false, std::memory_order_relaxed);
    sqlite3_stmt* stmt = prepareText(prepareSql(sql), 0);
    StmtGuard guard{stmt};
    // Parameters cannot be given here, so any marker in the text is an error.
    if (const int expected = sqlite3_bind_parameter_count(stmt); expected > 0)
        throw EDatabaseError(QStringLiteral("The statement expects %1 parameters, 0 given").arg(expected));
    const bool reads = sqlite3_stmt_readonly(stmt) != 0;
    if (!reads && !m_cursors.empty())
        detachCursors();
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        fail();
    // Schema statements empty the statement cache, as in executeWith.
    if (changesSchema(sql))
        clearStatementCache();
    return reads ? 0 : sqlite3_changes64(m_db);
}

std::unique_ptr<DbCursor> SqliteConnection::openCursor(const QString& sql, const std::vector<DbParam>& params,
                                                       bool readOnly)
{
    checkFree();
    m_interrupt.store(false, std::memory_order_relaxed);
    SqliteStatementRef ref = lendStatement(sql);
    try {
        sqlite3_stmt* stmt = ref->stmt;
        // A caller asking for readOnly accepts only statements the library reports as not writing.
        if (readOnly && !sqlite3_stmt_readonly(stmt))
            throw EDatabaseError(QStringLiteral("Only a query that reads data is allowed here"));
        if (sqlite3_column_count(stmt) == 0)
            throw EDatabaseError(QStringLiteral("The statement returns no rows; run it with ExecSQL"));
        bindAll(*ref, params.size(), paramsOf(params));
        // A statement that may write detaches the other open cursors before its rows are read.
        if (!sqlite3_stmt_readonly(stmt))
            detachCursors();
    } catch (...) {
        // A failure before the cursor owns the statement gives it back, so it is not left busy.
        giveBack(ref);
        throw;
    }
    // The same statement with an OFFSET, for a skip over many rows.
    OffsetStatement atOffset = [this, sql, params](qint64 offset) -> SqliteStatementRef {
        const QString statement = sqltext::TrimStatement(sql);
        const QString mark = placeholder(int(params.size()) + 1);
        // The offset is bound as the last parameter after the cursor's own, so with two parameters
        // the text ends in "LIMIT -1 OFFSET ?3", where LIMIT -1 sets no limit. A statement with a
        // limit, offset, fetch or locking clause of its own is wrapped as a sub-select instead.
        const QString text = TakesAnOffset(statement)
                                 ? QStringLiteral("%1\nLIMIT -1 OFFSET %2").arg(statement, mark)
                                 : QStringLiteral("SELECT * FROM (%1) qv_at LIMIT -1 OFFSET %2").arg(statement, mark);
        SqliteStatementRef at;
        try {
            at = lendStatement(text);
            std::vector<DbParam> all = params;
            all.push_back(DbParam{Variant(offset), ftLargeint});
            bindAll(*at, all.size(), paramsOf(all));
        } catch (const EDatabaseError&) {
            if (at)
                giveBack(at);
            return nullptr;
        }
        return at;
    };
    return std::make_unique<SqliteCursor>(this, std::move(ref), std::move(atOffset));
}

void SqliteConnection::exec(const QString& sql)
{
    // Runs one statement without parameters and outside the cache, discarding any rows.
    sqlite3_stmt* stmt = prepareOne(sql);
    StmtGuard guard{stmt};
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        fail();
}

void SqliteConnection::startTransaction(TTransIsolation isolation)
{
    (void)isolation; // SQLite transactions are serializable
    // A nested transaction is refused. Autocommit being off is what marks a transaction as open.
    if (inTransaction())
        throw EDatabaseError(QStringLiteral("A transaction is already active"));
    exec(QStringLiteral("BEGIN"));
}

void SqliteConnection::commit()
{
    if (!inTransaction())
        throw EDatabaseError(QStringLiteral("No transaction is active"));
    // Cursors are detached before COMMIT and ROLLBACK, so none still holds a statement in progress
    // when the transaction ends.
    detachCursors();
    exec(QStringLiteral("COMMIT"));
}

void SqliteConnection::rollback()
{
    if (!inTransaction())
        throw EDatabaseError(QStringLiteral("No transaction is active"));
    detachCursors();
    exec(QStringLiteral("ROLLBACK"));
}

bool SqliteConnection::inTransaction() const { return m_db && !sqlite3_get_autocommit(m_db); }

QStringList SqliteConnection::tableNames(bool systemTables)
{
    QString sql = QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table','view')");
    // Names starting with sqlite_ or qv_meta_ are hidden unless system tables are asked for;
    // ESCAPE makes "_" literal, since an unescaped "_" in LIKE matches any one character.
    if (!systemTables)
        sql += QStringLiteral(" AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' AND name NOT LIKE 'qv\\_meta\\_%' ESCAPE '\\'");
    sql += QStringLiteral(" ORDER BY name");
    QStringList names;
    auto cursor = openCursor(sql, {}, true);
    RowStore rows;
    // All rows are fetched into the store first, then read back by index.
    while (cursor->fetch(rows)) {
    }
    for (qint64 i = 0; i < rows.rowCount(); ++i)
        names << rows.value(i, 0, ftString).toString();
    // sqlite_master is not a row of itself, so it is added by hand.
    if (systemTables)
        names << QStringLiteral("sqlite_master");
    return names;
}

bool SqliteConnection::tableExists(const QString& table)
{
    // Matches tables and views case-insensitively. When the lease ends, the statement is reset and
    // its binding cleared.
    StatementLease lease{lendStatement(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type IN ('table','view') AND name = ?1 COLLATE NOCASE"))};
    sqlite3_stmt* stmt = lease.get();
    QByteArray name = table.toUtf8();
    // SQLITE_TRANSIENT makes the library copy the name, which goes away when the function returns.
    sqlite3_bind_text(stmt, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    return sqlite3_step(stmt) == SQLITE_ROW;
}

std::vector<DbColumn> SqliteConnection::tableColumns(const QString& table)
{
    if (!tableExists(table))
        throw EDatabaseError(QStringLiteral("Table not found: %1").arg(table));
    sqlite3_stmt* stmt = prepareOne(QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdentifier(table)));
    StmtGuard guard{stmt};
    std::vector<DbColumn> out;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        DbColumn c;
        c.name = utf8(sqlite3_column_text(stmt, 1));
        c.declaredType = utf8(sqlite3_column_text(stmt, 2));
        c.type = mapDeclaredType(c.declaredType, c.size);
        // A column with no declared type is read as a string.
        if (c.type == ftUnknown)
            c.type = ftString;
        c.required = sqlite3_column_int(stmt, 3) != 0;
        c.baseTable = table;
        c.baseColumn = c.name;
        // Here auto-increment follows only the mapped type, such as a declared AUTOINC.
        c.autoIncrement = c.type == ftAutoInc;
        out.push_back(c);
    }
    return out;
}

std::vector<DbIndex> SqliteConnection::tableIndexes(const QString& table)
{
    if (!tableExists(table))
        throw EDatabaseError(QStringLiteral("Table not found: %1").arg(table));
    // Primary indexes come first in the result, followed by the others in creation order.
    std::vector<DbIndex> primary, others;
    // Index names in creation order with their origin ("pk", "u", "c").
    std::map<QString, QString> origins;
    {
        sqlite3_stmt* stmt = prepareOne(QStringLiteral("PRAGMA index_list(%1)").arg(quoteIdentifier(table)));
        StmtGuard guard{stmt};
        while (sqlite3_step(stmt) == SQLITE_ROW)
            origins[utf8(sqlite3_column_text(stmt, 1))] = utf8(sqlite3_column_text(stmt, 3));
    }
    QStringList ordered;
    {
        sqlite3_stmt* stmt = prepareOne(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ?1 COLLATE NOCASE ORDER BY rowid"));
        StmtGuard guard{stmt};
        QByteArray name = table.toUtf8();
        sqlite3_bind_text(stmt, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            ordered << utf8(sqlite3_column_text(stmt, 0));
    }
    for (const QString& name : ordered) {
        auto it = origins.find(name);
        // A name in sqlite_master that index_list does not report is skipped.
        if (it == origins.end())
            continue;
        DbIndex ix;
        bool unique = false;
        {
            sqlite3_stmt* stmt = prepareOne(QStringLiteral("PRAGMA index_list(%1)").arg(quoteIdentifier(table)));
            StmtGuard guard{stmt};
            // Column 2 of index_list is the unique flag for the index with this name.
            while (sqlite3_step(stmt) == SQLITE_ROW)
                if (utf8(sqlite3_column_text(stmt, 1)) == name)
                    unique = sqlite3_column_int(stmt, 2) != 0;
        }
        QStringList fields;
        sqlite3_stmt* stmt = prepareOne(QStringLiteral("PRAGMA index_xinfo(%1)").arg(quoteIdentifier(name)));
        StmtGuard guard{stmt};
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            if (sqlite3_column_int(stmt, 5) == 0)
                continue; // the rowid tail of the index
            // A cid of -2 marks an expression column, which sets the flag but adds no field name.
            if (sqlite3_column_int(stmt, 1) == -2)
                ix.options |= ixExpression;
            else
                fields << utf8(sqlite3_column_text(stmt, 2));
            if (sqlite3_column_int(stmt, 3))
                ix.options |= ixDescending;
            if (utf8(sqlite3_column_text(stmt, 4)).compare(QLatin1String("NOCASE"), Qt::CaseInsensitive) == 0)
                ix.options |= ixCaseInsensitive;
        }
        ix.fields = fields.join(QLatin1Char(';'));
        if (unique)
            ix.options |= ixUnique;
        if (it->second == QLatin1String("pk")) {
            ix.options |= ixPrimary | ixUnique;
            primary.push_back(ix);
        } else {
            // An index made by a UNIQUE constraint with the library's automatic name loses that
            // name; createIndexes then gives it one through indexName.
            ix.name = it->second == QLatin1String("u") && name.startsWith(QLatin1String("sqlite_autoindex_")) ? QString() : name;
            others.push_back(ix);
        }
    }
    if (primary.empty()) {
        // An INTEGER PRIMARY KEY is the rowid itself and has no index.
        std::map<int, QString> keyCols;
        sqlite3_stmt* stmt = prepareOne(QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdentifier(table)));
        StmtGuard guard{stmt};
        while (sqlite3_step(stmt) == SQLITE_ROW)
            if (int pk = sqlite3_column_int(stmt, 5))
                keyCols[pk] = utf8(sqlite3_column_text(stmt, 1));
        if (!keyCols.empty()) {
            DbIndex ix;
            QStringList fields;
            for (auto& [pos, name] : keyCols)
                fields << name;
            ix.fields = fields.join(QLatin1Char(';'));
            ix.options = ixPrimary | ixUnique;
            primary.push_back(ix);
        }
    }
    primary.insert(primary.end(), others.begin(), others.end());
    return primary;
}

QString SqliteConnection::sqlType(const DbColumn& c) const
{
    const int size = c.size;
    // Each declared type named here reads back through readDeclaredType to the same field type;
    // ftString with size 20 gives VARCHAR(20), which reads back as ftString with size 20.
    switch (c.type) {
    case ftString: return size > 0 ? QStringLiteral("VARCHAR(%1)").arg(size) : QStringLiteral("VARCHAR");
    case ftFixedChar: return QStringLiteral("CHAR(%1)").arg(size > 0 ? size : 1);
    case ftWideString: return size > 0 ? QStringLiteral("NVARCHAR(%1)").arg(size) : QStringLiteral("NVARCHAR");
    case ftSmallint: return QStringLiteral("SMALLINT");
    case ftInteger: return QStringLiteral("INTEGER");
    case ftWord: return QStringLiteral("WORD");
    case ftBoolean: return QStringLiteral("BOOLEAN");
    case ftFloat: return QStringLiteral("FLOAT");
    case ftCurrency: return QStringLiteral("MONEY");
    case ftBCD: {
        // The declared precision when the column comes from a database
        // that gave one; enough digits for any scale else.
        const int declared = DeclaredNumericPrecision(c.declaredType);
        // The declared precision is kept when it covers the scale and is at most 1000. Otherwise
        // 32 digits are used with the scale clamped to 0..32, so a scale of 40 gives
        // NUMERIC(32,32).
        if (declared >= size && size >= 0 && declared <= 1000)
            return QStringLiteral("NUMERIC(%1,%2)").arg(declared).arg(size);
        return QStringLiteral("NUMERIC(32,%1)").arg(qBound(0, size, 32));
    }
    case ftDate: return QStringLiteral("DATE");
    case ftTime: return QStringLiteral("TIME");
    case ftDateTime: return QStringLiteral("TIMESTAMP");
    case ftBytes: return QStringLiteral("BYTES(%1)").arg(size > 0 ? size : 1);
    case ftVarBytes: return QStringLiteral("VARBYTES(%1)").arg(size > 0 ? size : 1);
    case ftAutoInc: return QStringLiteral("AUTOINC");
    case ftBlob: return QStringLiteral("BLOB");
    case ftMemo: return QStringLiteral("MEMO");
    case ftGraphic: return QStringLiteral("GRAPHIC");
    case ftFmtMemo: return QStringLiteral("FMTMEMO");
    case ftParadoxOle: return QStringLiteral("OLEOBJECT");
    case ftDBaseOle: return QStringLiteral("DBASEOLE");
    case ftTypedBinary: return QStringLiteral("TYPEDBINARY");
    case ftLargeint: return QStringLiteral("BIGINT");
    case ftOraBlob: return QStringLiteral("ORABLOB");
    case ftOraClob: return QStringLiteral("ORACLOB");
    default:
        throw EDatabaseError(QStringLiteral("The field %1 has a type (%2) that cannot be stored in a table")
                                 .arg(c.name, FieldTypeDisplayName(c.type)));
    }
}

namespace {
TFieldType readDeclaredType(const QString& declared, int& size);
} // namespace

TFieldType SqliteConnection::mapDeclaredType(const QString& declared, int& size)
{
    // Every statement prepared describes its columns, and few declared
    // types recur: each is read once (per thread: the map is not shared).
    struct Mapped {
        TFieldType type;
        int size;
    };
    // Cached per thread and keyed by the declared text as written. At 256 entries the cache is
    // emptied whole.
    thread_local QHash<QString, Mapped> known;
    if (const auto it = known.constFind(declared); it != known.cend()) {
        size = it->size;
        return it->type;
    }
    Mapped mapped{ftUnknown, 0};
    mapped.type = readDeclaredType(declared, mapped.size);
    if (known.size() >= 256)
        known.clear();
    known.insert(declared, mapped);
    size = mapped.size;
    return mapped.type;
}

namespace {
TFieldType readDeclaredType(const QString& declared, int& size)
{
    size = 0;
    // Compared in upper case, so "varchar(10)" and "VARCHAR(10)" read the same.
    QString t = declared.trimmed().toUpper();
    if (t.isEmpty())
        return ftUnknown;
    QString base = t;
    QStringList args;
    int paren = t.indexOf(QLatin1Char('('));
    if (paren >= 0) {
        base = t.left(paren).trimmed();
        // The arguments are the comma-separated text up to the first ")", and arg(i) gives 0 for a
        // missing or non-numeric one. "DECIMAL(10, 2)" gives base DECIMAL with arguments 10 and 2.
        args = t.mid(paren + 1).section(QLatin1Char(')'), 0, 0).split(QLatin1Char(','));
    }
    auto arg = [&](int i) { return i < args.size() ? args[i].trimmed().toInt() : 0; };
    static const std::map<QString, TFieldType> exact = {
        {QStringLiteral("SMALLINT"), ftSmallint}, {QStringLiteral("INT2"), ftSmallint}, {QStringLiteral("TINYINT"), ftSmallint},
        {QStringLiteral("SHORT"), ftSmallint}, {QStringLiteral("INTEGER"), ftInteger}, {QStringLiteral("INT"), ftInteger},
        {QStringLiteral("INT4"), ftInteger}, {QStringLiteral("MEDIUMINT"), ftInteger}, {QStringLiteral("WORD"), ftWord},
        {QStringLiteral("BIGINT"), ftLargeint}, {QStringLiteral("INT8"), ftLargeint}, {QStringLiteral("LARGEINT"), ftLargeint},
        {QStringLiteral("AUTOINC"), ftAutoInc}, {QStringLiteral("BOOLEAN"), ftBoolean}, {QStringLiteral("BOOL"), ftBoolean},
        {QStringLiteral("LOGICAL"), ftBoolean}, {QStringLiteral("BIT"), ftBoolean}, {QStringLiteral("FLOAT"), ftFloat},
        {QStringLiteral("REAL"), ftFloat}, {QStringLiteral("DOUBLE"), ftFloat}, {QStringLiteral("DOUBLE PRECISION"), ftFloat},
        {QStringLiteral("FLOAT8"), ftFloat}, {QStringLiteral("MONEY"), ftCurrency}, {QStringLiteral("CURRENCY"), ftCurrency},
        {QStringLiteral("DATE"), ftDate}, {QStringLiteral("TIME"), ftTime}, {QStringLiteral("TIMESTAMP"), ftDateTime},
        {QStringLiteral("DATETIME"), ftDateTime}, {QStringLiteral("BLOB"), ftBlob}, {QStringLiteral("BINARY"), ftBlob},
        {QStringLiteral("TEXT"), ftMemo}, {QStringLiteral("MEMO"), ftMemo}, {QStringLiteral("CLOB"), ftMemo},
        {QStringLiteral("GRAPHIC"), ftGraphic}, {QStringLiteral("FMTMEMO"), ftFmtMemo}, {QStringLiteral("OLEOBJECT"), ftParadoxOle},
        {QStringLiteral("DBASEOLE"), ftDBaseOle}, {QStringLiteral("TYPEDBINARY"), ftTypedBinary},
        {QStringLiteral("ORABLOB"), ftOraBlob}, {QStringLiteral("ORACLOB"), ftOraClob},
    };
    auto it = exact.find(base);
    if (it != exact.end())
        return it->second;
    if (base == QLatin1String("VARCHAR") || base == QLatin1String("CHARACTER VARYING") || base == QLatin1String("VARCHAR2")) {
        size = arg(0);
        return ftString;
    }
    if (base == QLatin1String("NVARCHAR") || base == QLatin1String("NATIONAL VARCHAR")) {
        size = arg(0);
        return ftWideString;
    }
    if (base == QLatin1String("CHAR") || base == QLatin1String("CHARACTER") || base == QLatin1String("NCHAR")) {
        // CHAR with no length is one character.
        size = paren >= 0 ? arg(0) : 1;
        return ftFixedChar;
    }
    if (base == QLatin1String("NUMERIC") || base == QLatin1String("DECIMAL") || base == QLatin1String("BCD")) {
        // NUMERIC without a precision is a float. With one, its scale becomes the size, so
        // NUMERIC(10,2) gives ftBCD of size 2.
        if (paren < 0)
            return ftFloat;
        size = arg(1);
        return ftBCD;
    }
    if (base == QLatin1String("BYTES")) {
        size = arg(0);
        return ftBytes;
    }
    if (base == QLatin1String("VARBYTES") || base == QLatin1String("VARBINARY")) {
        size = arg(0);
        return ftVarBytes;
    }
    // SQLite's own affinity rules for anything else.
    if (t.contains(QLatin1String("INT")))
        return ftInteger;
    // These are checked after INT, so a name holding both, such as "CHARINT", is an integer;
    // "NVARCHAR2" falls to this rule and becomes a memo.
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) || t.contains(QLatin1String("TEXT")))
        return ftMemo;
    if (t.contains(QLatin1String("BLOB")))
        return ftBlob;
    if (t.contains(QLatin1String("TIMESTAMP")))
        return ftDateTime;
    // A name matching nothing, such as "NUMBER", reads as a float.
    return ftFloat;
}
} // namespace

QString SqliteConnection::indexName(const QString& table, const DbIndex& index, int position) const
{
    if (!index.name.isEmpty())
        return index.name;
    // An unnamed index takes the table name with dots turned into underscores, plus _IDX and its
    // position; main.t at position 2 gives main_t_IDX2.
    return QString(table).replace(QLatin1Char('.'), QLatin1Char('_')) + QStringLiteral("_IDX") + QString::number(position);
}

QString SqliteConnection::freeIndexName(const QString& wanted)
{
    // Index names are one name space per database: another table's index
    // of the same name makes this one take a number.
    StatementLease lease{lendStatement(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = ?1 COLLATE NOCASE"))};
    QString name = wanted;
    // Tries the name, then name_2, name_3 and so on, until no object of that name in any case
    // exists; tables, views and triggers count as well.
    for (int n = 2;; ++n) {
        QByteArray text = name.toUtf8();
        sqlite3_bind_text(lease.get(), 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        const bool taken = sqlite3_step(lease.get()) == SQLITE_ROW;
        sqlite3_reset(lease.get());
        if (!taken)
            return name;
        name = wanted + QLatin1Char('_') + QString::number(n);
    }
}

void SqliteConnection::createIndexes(const QString& table, const std::vector<DbIndex>& indexes)
{
    int position = 0;
    for (const DbIndex& ix : indexes) {
        // Primary indexes are made with the table and skipped here. position still counts them, so
        // generated names follow the positions in the list.
        if (!(ix.options & ixPrimary)) {
            DbIndex named = ix;
            named.name = freeIndexName(indexName(table, ix, position));
            addIndex(table, named);
        }
        ++position;
    }
}

void SqliteConnection::addIndex(const QString& table, const DbIndex& index)
{
    if (index.options & ixPrimary)
        throw EDatabaseError(QStringLiteral("A primary index can only be given when the table is created"));
    QString fieldText = index.fields;
    // Without fields, the expression is used, with its "+" separators read as ";".
    if (fieldText.isEmpty())
        fieldText = QString(index.expression).replace(QLatin1Char('+'), QLatin1Char(';'));
    QStringList cols;
    for (const QString& f : SplitFieldNames(fieldText))
        cols << quoteIdentifier(f) + ((index.options & ixCaseInsensitive) ? QStringLiteral(" COLLATE NOCASE") : QString())
                    + ((index.options & ixDescending) ? QStringLiteral(" DESC") : QString());
    if (cols.isEmpty())
        throw EDatabaseError(QStringLiteral("The index %1 has no fields").arg(index.name));
    exec(QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
             .arg((index.options & ixUnique) ? QStringLiteral("UNIQUE ") : QString(), quoteIdentifier(index.name),
                  quoteIdentifier(table), cols.join(QStringLiteral(", "))));
}

void SqliteConnection::createTable(const DbTableDefinition& def)
{
    if (def.name.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("The table has no name"));
    if (def.columns.empty())
        throw EDatabaseError(QStringLiteral("The table %1 has no fields").arg(def.name));
    QStringList parts;
    QStringList autoIncs;
    for (const DbColumn& c : def.columns) {
        if (c.name.trimmed().isEmpty())
            throw EDatabaseError(QStringLiteral("A field of the table %1 has no name").arg(def.name));
        QString col = quoteIdentifier(c.name) + QLatin1Char(' ') + sqlType(c);
        // An AUTOINC column gets no NOT NULL, because its trigger fills it only after the row has
        // gone in with NULL.
        if (c.type == ftAutoInc)
            autoIncs << c.name;
        else if (c.required)
            col += QStringLiteral(" NOT NULL");
        parts << col;
    }
    for (const DbIndex& ix : def.indexes) {
        if (!(ix.options & ixPrimary))
            continue;
        QString fieldText = ix.fields.isEmpty() ? QString(ix.expression).replace(QLatin1Char('+'), QLatin1Char(';')) : ix.fields;
        QStringList cols;
        for (const QString& f : SplitFieldNames(fieldText))
            cols << quoteIdentifier(f);
        if (cols.isEmpty())
            throw EDatabaseError(QStringLiteral("The primary index of %1 has no fields").arg(def.name));
        parts << (ix.name.isEmpty() ? QString() : QStringLiteral("CONSTRAINT %1 ").arg(quoteIdentifier(ix.name)))
                     + QStringLiteral("PRIMARY KEY (%1)").arg(cols.join(QStringLiteral(", ")));
    }
    detachCursors();
    // Inside a savepoint the table, its triggers and its indexes are created together or not at
    // all, also within an open transaction.
    exec(QStringLiteral("SAVEPOINT qv_create_table"));
    try {
        exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteIdentifier(def.name), parts.join(QStringLiteral(", "))));
        for (const QString& col : autoIncs) {
            // Auto-increment fields take the next number whenever a row
            // arrives without one, whoever inserts it.
            QString t = quoteIdentifier(def.name), c = quoteIdentifier(col);
            // With 7 as the column's largest value, a row inserted with NULL gets 8; in a table
            // whose column holds no value yet, it gets 1.
            exec(QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 FOR EACH ROW WHEN NEW.%3 IS NULL BEGIN "
                                "UPDATE %2 SET %3 = (SELECT IFNULL(MAX(%3), 0) + 1 FROM %2) WHERE rowid = NEW.rowid; END")
                     .arg(quoteIdentifier(QStringLiteral("qv_autoinc_") + def.name + QLatin1Char('_') + col), t, c));
        }
        createIndexes(def.name, def.indexes);
        exec(QStringLiteral("RELEASE qv_create_table"));
    } catch (...) {
        // A failing rollback is swallowed, so the original error is the one rethrown.
        try {
            exec(QStringLiteral("ROLLBACK TO qv_create_table"));
            exec(QStringLiteral("RELEASE qv_create_table"));
        } catch (...) {
        }
        throw;
    }
}

Variant SqliteConnection::lastInsertId(const QString& table, const QString& column)
{
    // Reads the column of the row with the connection's last inserted rowid. A missing row or a
    // NULL value gives Null.
    StatementLease lease{lendStatement(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = last_insert_rowid()")
                                           .arg(quoteIdentifier(column), quoteIdentifier(table)))};
    sqlite3_stmt* stmt = lease.get();
    if (sqlite3_step(stmt) != SQLITE_ROW || sqlite3_column_type(stmt, 0) == SQLITE_NULL)
        return Variant::Null();
    return Variant(qint64(sqlite3_column_int64(stmt, 0)));
}
