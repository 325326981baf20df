#pragma once
// The "SQLITE" driver: a database is one SQLite file, reached through the
// SQLite C API. The folder driver builds on it.
//
// Files open read-write in WAL mode with a busy timeout, so that a reader
// part-way through a result never makes another connection's write to the
// same file fail; a file (or its folder) that cannot be written opens
// read-only. A missing file is an error unless DbConnectParams::create
// asks for it to be made.

#include "platform/dbengine/Driver.h"
#include "platform/dbengine/SqliteValueStore.h"
#include "platform/dbengine/StatementCache.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// A value execute bound to a statement's parameter. A reset keeps the
// bindings, so the same value in the statement's next run is not bound
// again (rows written one after another often repeat values). Texts are
// bound from `text` without a copy: it lives as long as the statement.
struct SqliteKeptBinding {
    enum Kind : uint8_t { None, Null, Integer, Real, Text, Bytes };
    Kind kind = None;
    qint64 bits = 0; // the integer, or the double's bits
    std::string text; // a text's UTF-8, or the bytes
};

// A statement of the connection's cache, lent to one user at a time.
struct SqliteCachedStatement {
    sqlite3_stmt* stmt = nullptr;
    bool busy = false;   // lent out (a running statement or an open cursor)
    bool cached = false; // still in the cache; otherwise its user finalizes it
    // The result's columns as a cursor first described them (declared types
    // only), so that a cached statement opened again is not described again.
    std::vector<DbColumn> columns;
    bool columnsKnown = false;
    // What execute left bound, by parameter; empty when unknown.
    std::vector<SqliteKeptBinding> kept;
    // Asked of the library once: the number of parameters and whether the
    // statement only reads (-1 until asked).
    int parameters = -1;
    int readOnly = -1;
};
using SqliteStatementRef = std::shared_ptr<SqliteCachedStatement>;

class SqliteConnection : public DbConnection {
public:
    SqliteConnection() = default;
    ~SqliteConnection() override;

    QString driverName() const override { return QStringLiteral("SQLITE"); }
    void open(const DbConnectParams& params) override;
    void close() override;
    bool isOpen() const override { return m_db != nullptr; }
    bool isReadOnly() const override { return m_readOnly; }
    // Stops the statement running now through the progress handler, which
    // aborts only the statement it runs in (sqlite3_interrupt would stay
    // set for every statement of the connection while any cursor is open).
    void interrupt() override { m_interrupt.store(true, std::memory_order_relaxed); }
    // The journal mode in force ("wal", "delete", ...).
    QString journalMode();
    // Statements held prepared (tests).
    int cachedStatementCount() const { return m_cache.size(); }

    QString placeholder(int index) const override;
    // Table names are one identifier: folder tables carry a dot.
    QString quoteTableName(const QString& name) const override { return quoteIdentifier(name); }
    qint64 execute(const QString& sql, const std::vector<DbParam>& params) override;
    qint64 executeRefs(const QString& sql, const std::vector<DbParamRef>& params) override;
    qint64 executeOnce(const QString& sql) override;
    std::unique_ptr<DbCursor> openCursor(const QString& sql, const std::vector<DbParam>& params,
                                         bool readOnly) override;

    void startTransaction(TTransIsolation isolation) override;
    void commit() override;
    void rollback() override;
    bool inTransaction() const override;

    QStringList tableNames(bool systemTables) override;
    std::vector<DbColumn> tableColumns(const QString& table) override;
    std::vector<DbIndex> tableIndexes(const QString& table) override;
    void createTable(const DbTableDefinition& definition) override;
    void addIndex(const QString& table, const DbIndex& index) override;
    QString rowIdColumn() const override { return QStringLiteral("rowid"); }
    bool nullsSortFirst() const override { return true; }
    Variant lastInsertId(const QString& table, const QString& column) override;
    QString sqlType(const DbColumn& column) const override;

    // The field type of a declared column type ("VARCHAR(20)" -> ftString
    // with size 20); ftUnknown when nothing is declared.
    static TFieldType mapDeclaredType(const QString& declared, int& size);

    sqlite3* handle() const { return m_db; }
    // Raises EDatabaseError with the database's message.
    [[noreturn]] void fail(const QString& context = QString()) const;

    // A prepared statement of `sql` (after prepareSql), lent until
    // giveBack: from the cache when the text was run before and is free,
    // else prepared now (and kept when it reads or writes rows).
    SqliteStatementRef lendStatement(const QString& sql);
    // Resets a lent statement for its next use (or finalizes it when it is
    // no longer cached). Its bindings may be left in place when they hold
    // no copies: every use binds all parameters before the statement runs.
    static void giveBack(const SqliteStatementRef& statement, bool clearBindings = true);
    static void giveBack(SqliteCachedStatement& statement, bool clearBindings);
    // Columns a cursor described on this connection, by the library's
    // account of them (each column's name, declared type, database, table,
    // origin and NOT NULL and key flags, as a cursor writes it): a statement
    // reading the same columns (the same query sorted otherwise) takes the
    // description instead of making it again. nullptr when not made yet.
    const std::vector<DbColumn>* describedColumns(const std::string& account) const;
    void keepDescribedColumns(std::string account, const std::vector<DbColumn>& columns);

protected:
    // Lets the folder driver rewrite table names of its dialect.
    virtual QString prepareSql(const QString& sql) { return sql; }
    // Whether open() may make a missing file. The SQLITE driver's file is
    // the user's database: only DbConnectParams::create makes it. A driver
    // that keeps a store file of its own inside something the user named
    // (the folder driver) decides for itself.
    virtual bool mayCreateFile(const DbConnectParams& params) const
    {
        return params.create || driverName() != QLatin1String("SQLITE");
    }
    sqlite3_stmt* prepareOne(const QString& sql);
    // Drops the prepared statements (after a change of the schema).
    void clearStatementCache()
    {
        m_cache.clear();
        m_described.clear();
    }
    // Binds every parameter of a lent statement from its kept bindings (a
    // value bound in its previous run stays); `paramAt(i)` gives parameter
    // i's value and type.
    template <class ParamAt>
    void bindAll(SqliteCachedStatement& statement, size_t count, ParamAt paramAt);
    static auto paramsOf(const std::vector<DbParam>& params)
    {
        return [&params](size_t i) { return std::pair<const Variant*, TFieldType>{&params[i].value, params[i].type}; };
    }
    // Runs a statement of our own (no parameters, no result).
    void exec(const QString& sql);
    bool tableExists(const QString& table);
    QString indexName(const QString& table, const DbIndex& index, int position) const;
    // `wanted`, or it with a number added when another index has the name.
    QString freeIndexName(const QString& wanted);
    virtual void createIndexes(const QString& table, const std::vector<DbIndex>& indexes);

    sqlite3* m_db = nullptr;
    bool m_readOnly = false;
    StatementCache<SqliteStatementRef> m_cache{32, &disposeCached};
    std::unordered_map<std::string, std::vector<DbColumn>> m_described; // see describedColumns

private:
    static int progressCallback(void* connection);
    static void disposeCached(SqliteStatementRef& statement);
    // Prepares a text already rewritten by prepareSql; one statement only.
    sqlite3_stmt* prepareText(const QString& sql, unsigned prepareFlags);
    void switchToWal();

    // execute and executeRefs: `paramAt(i)` gives parameter i's value and type.
    template <class ParamAt>
    qint64 executeWith(const QString& sql, size_t count, ParamAt paramAt);
    // The cached statement of `sql`, lent without a shared reference, when
    // it is the one the previous call ran by the same string and it is
    // free (rows written one after another); nullptr otherwise.
    SqliteCachedStatement* lendSameAsLast(const QString& sql);
    std::atomic<bool> m_interrupt{false};
};
