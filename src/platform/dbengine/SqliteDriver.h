#pragma once
// The "SQLITE" driver: a database is one SQLite file, reached through the
// SQLite C API. The folder driver builds on it.

#include "platform/dbengine/Driver.h"

struct sqlite3;
struct sqlite3_stmt;

class SqliteConnection : public DbConnection {
public:
    SqliteConnection() = default;
    ~SqliteConnection() override;

    QString driverName() const override { return QStringLiteral("SQLITE"); }
    void open(const DbConnectParams& params) override;
    void close() override;
    bool isOpen() const override { return m_db != nullptr; }

    QString placeholder(int index) const override;
    // Table names are one identifier: folder tables carry a dot.
    QString quoteTableName(const QString& name) const override { return quoteIdentifier(name); }
    qint64 execute(const QString& sql, const std::vector<DbParam>& params) override;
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
    Variant lastInsertId(const QString& table, const QString& column) override;
    QString sqlType(const DbColumn& column) const override;

    // The field type of a declared column type ("VARCHAR(20)" -> ftString
    // with size 20); ftUnknown when nothing is declared.
    static TFieldType mapDeclaredType(const QString& declared, int& size);

    sqlite3* handle() const { return m_db; }
    // Raises EDatabaseError with the database's message.
    [[noreturn]] void fail(const QString& context = QString()) const;

protected:
    // Lets the folder driver rewrite table names of its dialect.
    virtual QString prepareSql(const QString& sql) { return sql; }
    sqlite3_stmt* prepareOne(const QString& sql);
    void bindParams(sqlite3_stmt* stmt, const std::vector<DbParam>& params);
    // Runs a statement of our own (no parameters, no result).
    void exec(const QString& sql);
    bool tableExists(const QString& table);
    QString indexName(const QString& table, const DbIndex& index, int position) const;
    virtual void createIndexes(const QString& table, const std::vector<DbIndex>& indexes);

    sqlite3* m_db = nullptr;
};
