#pragma once
// The internal interface every database driver implements: a connection
// that opens and closes, runs single statements with bound parameters,
// opens cursors that fetch rows lazily, answers catalog questions, runs
// transactions and writes identifiers, literals and DDL in its own dialect.
// The data-access classes (TDatabase, TQuery, TTable) speak only to this.

#include "platform/classlib/Variant.h"
#include "platform/dbengine/FieldTypes.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class RowStore;

enum class TTransIsolation { tiDirtyRead, tiReadCommitted, tiRepeatableRead };

// A value bound to a statement, with the field type it is meant for (the
// type decides, for instance, how a date-time is written). ftUnknown lets
// the value's own kind decide.
struct DbParam {
    Variant value;
    TFieldType type = ftUnknown;
};

// A parameter whose value stays the caller's (a record being written).
struct DbParamRef {
    const Variant* value = nullptr;
    TFieldType type = ftUnknown;
};

// One column of a result or a table.
struct DbColumn {
    QString name;
    TFieldType type = ftUnknown;
    int size = 0;          // characters of strings, decimals of BCD
    bool required = false; // NOT NULL
    QString baseTable;     // the table a result column comes from, when known
    QString baseColumn;    // its column there
    bool autoIncrement = false;
    QString declaredType;  // the column type as the database names it
};

// Index options, as a bit set.
enum TIndexOption : unsigned {
    ixPrimary = 1u << 0,
    ixUnique = 1u << 1,
    ixDescending = 1u << 2,
    ixCaseInsensitive = 1u << 3,
    ixExpression = 1u << 4,
};

struct DbIndex {
    QString name;
    QString fields;     // field names separated by ";"
    QString expression; // expression indexes: field names joined by "+"
    unsigned options = 0;
};

struct DbTableDefinition {
    QString name;
    QString kind; // folder tables: "PARADOX", "DBASE" or "FOXPRO"; else empty
    std::vector<DbColumn> columns;
    std::vector<DbIndex> indexes;
};

// A forward cursor over the rows of one statement.
class DbCursor {
public:
    virtual ~DbCursor() = default;
    virtual const std::vector<DbColumn>& columns() const = 0;
    // Appends the next row to `store` (one value per column, converted for
    // the column's field type). False at the end of the rows.
    virtual bool fetch(RowStore& store) = 0;
    // fetch, and the row's values also written over `record` as
    // RowStore::decodeRow reads them for fields of `types` (a forward read
    // loads the current record without reading the row back).
    virtual bool fetchInto(RowStore& store, const std::vector<TFieldType>& types, std::vector<Variant>& record);
    // A forward-only read: the next row's values written over `record` as
    // fetchInto writes them, without keeping the row. `scratch` is the
    // caller's, for values a driver must encode to convert; it holds no row
    // the caller needs. False at the end of the rows (record untouched).
    virtual bool fetchRecord(const std::vector<TFieldType>& types, std::vector<Variant>& record, RowStore& scratch);
    // Gives back the database's resources so that the connection is free
    // for writes. Rows already received stay readable; after them fetch
    // answers false and released() true: the owner opens the statement
    // again and skips the rows it has (so memory stays bounded).
    virtual void detach() = 0;
    virtual bool released() const { return false; }
    // Passes over `rows` rows without reading them; false when the rows
    // ended first.
    virtual bool skip(qint64 rows);
};

// Rows written into one table by a road faster than one statement a row
// (PostgreSQL's COPY). Rows are queued; the server's answer for them comes
// at flush(). A refused row spoils every row since the last flush and the
// transaction (or savepoint) they are in: the owner goes back and writes
// them through its INSERT one by one, which names the refused row as
// always. Any other use of the connection first sends the rows queued.
class DbBulkWriter {
public:
    virtual ~DbBulkWriter() = default;
    // Queues a row (values in the writer's column order). False when the
    // row cannot go this road exactly as the INSERT would write it (a value
    // bound with a type other than its column's): the owner writes that
    // row through its INSERT, after the rows queued before it.
    virtual bool add(const std::vector<DbParam>& row) = 0;
    // Ends the rows queued since the last flush: true when the server took
    // every one; false with its message in `error` when it took none.
    virtual bool flush(QString* error = nullptr) = 0;
    // Whether column `index` has a default: an INSERT that leaves it out
    // stores that, where a null given here stores null.
    virtual bool hasDefault(int index) const = 0;
};

struct DbConnectParams {
    QString database;   // file, folder or database name
    QString server;     // host
    int port = 0;
    QString user;
    QString password;
    bool readOnly = false;
    // File databases (SQLite): make the file when it does not exist. Off,
    // a missing file is an error that names it, so that a path read from a
    // project or an alias never brings an empty database into being; only
    // the program's own "new database" paths set it. Never read from alias
    // or database parameter lines.
    bool create = false;
    QStringList extra;  // further NAME=VALUE lines of the alias
};

class DbConnection {
public:
    virtual ~DbConnection() = default;

    virtual QString driverName() const = 0;
    // Raises EDatabaseError with the server's message when it fails.
    virtual void open(const DbConnectParams& params) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // True when the connection cannot write: opened read-only, or a file
    // database whose file or folder cannot be written.
    virtual bool isReadOnly() const { return false; }
    // After a failed open: the server asked for a password none was given
    // for (the caller may ask the user and try again).
    virtual bool passwordRequired() const { return false; }

    // Positional parameter marker number `index` (from 1) in this dialect.
    virtual QString placeholder(int index) const = 0;
    virtual QString quoteIdentifier(const QString& name) const;
    // A table name as written in SQL: each dotted part quoted.
    virtual QString quoteTableName(const QString& name) const;
    virtual QString quoteLiteral(const QString& text) const;
    // Whether NULL comes before every value in an ascending order (SQLite)
    // rather than after it (PostgreSQL, and the answer when not known).
    virtual bool nullsSortFirst() const { return false; }

    // Runs one statement that is not expected to return rows; the number of
    // rows it changed. A text holding several statements is refused.
    // Drivers keep the last statements prepared (keyed by their text), so
    // running the same text again with other values costs only the binding
    // and the run; statements that change the schema drop what they must.
    virtual qint64 execute(const QString& sql, const std::vector<DbParam>& params) = 0;
    // execute with the values read where they are: rows written one after
    // another need not be copied into parameters first.
    virtual qint64 executeRefs(const QString& sql, const std::vector<DbParamRef>& params);
    // execute without parameters for a text run once (a script's statement):
    // drivers that keep statements prepared need not keep this one.
    virtual qint64 executeOnce(const QString& sql) { return execute(sql, {}); }
    // Opens a cursor over one statement that returns rows. With `readOnly`
    // the statement must not change data and is refused when it would.
    virtual std::unique_ptr<DbCursor> openCursor(const QString& sql, const std::vector<DbParam>& params,
                                                 bool readOnly) = 0;
    // A read-only cursor over a statement without parameters for a reader
    // that reads every row in one pass and runs nothing else on this
    // connection meanwhile (a table export's source): drivers with a faster
    // road for that use it (PostgreSQL: COPY ... TO STDOUT). Any other use
    // of the connection before the last row stops it: its next fetch raises
    // EDatabaseError rather than ending early. Elsewhere openCursor's.
    virtual std::unique_ptr<DbCursor> openStreamCursor(const QString& sql) { return openCursor(sql, {}, true); }

    virtual void startTransaction(TTransIsolation isolation) = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual bool inTransaction() const = 0;

    // Catalog. Table names as the database names them (the folder driver
    // with their extensions).
    virtual QStringList tableNames(bool systemTables) = 0;
    virtual std::vector<DbColumn> tableColumns(const QString& table) = 0;
    virtual std::vector<DbIndex> tableIndexes(const QString& table) = 0;
    virtual void createTable(const DbTableDefinition& definition) = 0;
    // The table a name given by a user means (letter case, a missing
    // extension of a folder table); the name itself when nothing matches.
    virtual QString resolveTableName(const QString& name, const QString& kind) { (void)kind; return name; }
    virtual void dropTable(const QString& table);
    virtual void emptyTable(const QString& table);
    virtual void addIndex(const QString& table, const DbIndex& index);
    virtual void deleteIndex(const QString& table, const QString& indexName);

    // Live editing: a hidden column that identifies rows when a table has
    // no primary key ("rowid" on SQLite), or empty when there is none.
    virtual QString rowIdColumn() const { return QString(); }
    // The value given to the auto-increment key by the last insert.
    virtual Variant lastInsertId(const QString& table, const QString& column) = 0;
    // How the driver writes the type of a column in CREATE TABLE.
    virtual QString sqlType(const DbColumn& column) const = 0;

    // A bulk writer for rows into `columns` of `table` (names as the
    // catalog gives them), or nullptr where rows go only through INSERT
    // (this driver, or a table whose INSERT does more than store the row:
    // rules, statement triggers). `overridingSystemValue` as in INSERT.
    virtual std::unique_ptr<DbBulkWriter> openBulkWriter(const QString& table, const QStringList& columns,
                                                         bool overridingSystemValue)
    {
        (void)table, (void)columns, (void)overridingSystemValue;
        return nullptr;
    }

    // Gives the connection free for a write: open cursors let go of their
    // statements first (a cursor must not see its table change underneath
    // it, and servers allow one running command at a time).
    void detachCursors();
    void registerCursor(DbCursor* cursor);
    void unregisterCursor(DbCursor* cursor);

    // --- A statement that runs long ---
    // Called every few hundredths of a second while a statement runs (SQLite
    // steps, a wait for the server's answer), so that the window that
    // started it can let events through and offer Cancel. While the hook
    // runs the connection refuses every other use (checkFree). An empty
    // function removes it.
    void setWaitHook(std::function<void()> hook);
    bool hasWaitHook() const { return bool(m_waitHook); }
    // Between two statements of one long run (a script of many short ones,
    // none long enough for the library to call the hook): the wait hook, at
    // the same rate as during a statement.
    void waitBetweenStatements() { runWaitHook(); }
    // Asks the statement running now to stop; the call running it raises
    // EDatabaseError (cancelledMessage on SQLite, the server's message on
    // servers). Safe from the wait hook and from another thread; nothing
    // when no statement runs.
    virtual void interrupt() {}
    // Raises EDatabaseError while the wait hook runs: a statement of this
    // connection is under way and no other may start in between.
    void checkFree() const
    {
        if (m_inWaitHook)
            throwBusy();
    }
    static QString cancelledMessage();

protected:
    // Runs the wait hook when one is set, at most once per interval.
    void runWaitHook();
    virtual void waitHookChanged() {}
    std::vector<DbCursor*> m_cursors;
    std::function<void()> m_waitHook;

private:
    // executeRefs' copies, kept from call to call (rows written one by one).
    std::vector<DbParam> m_paramCopies;
    [[noreturn]] static void throwBusy();
    bool m_inWaitHook = false;
    std::chrono::steady_clock::time_point m_lastWaitHook{};
};

// Creates the connection object of a driver by its upper-case name
// ("SQLITE", "POSTGRESQL", "STANDARD"); nullptr for an unknown name.
std::unique_ptr<DbConnection> CreateDriverConnection(const QString& driverName);
// The driver names, and the default parameters of each (NAME=VALUE lines).
QStringList DriverNames();
QStringList DriverDefaultParams(const QString& driverName);

// Splits "a;b ; c" into trimmed names (empty parts dropped).
QStringList SplitFieldNames(const QString& text);
