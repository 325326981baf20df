#pragma once
// The "POSTGRESQL" driver, through libpq. Rows of a query arrive in pieces
// through a server-side cursor (FETCH in growing batches), never all at
// once. Outside a transaction of the user, cursors run in a read-only
// transaction of their own, which ends when they end; any statement that
// writes first reads the open cursors to their end, so it never waits on
// them.

#include "platform/dbengine/Driver.h"

#include <QByteArray>

struct pg_conn;
struct pg_result;

// A request sent ahead (a cursor's next batch) whose answer must be
// collected before the connection can run anything else.
class PgPendingResult {
public:
    virtual ~PgPendingResult() = default;
    virtual void collect() = 0;
};

class PgConnection : public DbConnection {
public:
    PgConnection() = default;
    ~PgConnection() override;

    QString driverName() const override { return QStringLiteral("POSTGRESQL"); }
    void open(const DbConnectParams& params) override;
    void close() override;
    bool isOpen() const override { return m_conn != nullptr; }

    QString placeholder(int index) const override { return QStringLiteral("$%1").arg(index); }
    qint64 execute(const QString& sql, const std::vector<DbParam>& params) override;
    std::unique_ptr<DbCursor> openCursor(const QString& sql, const std::vector<DbParam>& params,
                                         bool readOnly) override;

    void startTransaction(TTransIsolation isolation) override;
    void commit() override;
    void rollback() override;
    bool inTransaction() const override { return m_userTransaction; }

    QStringList tableNames(bool systemTables) override;
    std::vector<DbColumn> tableColumns(const QString& table) override;
    std::vector<DbIndex> tableIndexes(const QString& table) override;
    void createTable(const DbTableDefinition& definition) override;
    void emptyTable(const QString& table) override;
    QString resolveTableName(const QString& name, const QString& kind) override;
    Variant lastInsertId(const QString& table, const QString& column) override;
    QString sqlType(const DbColumn& column) const override;

    // The field type of a PostgreSQL type (oid and type modifier).
    static TFieldType mapType(unsigned oid, int typmod, int& size);

    // --- Used by the cursors ---
    pg_result* run(const QString& sql, const std::vector<DbParam>& params, bool binaryResult);
    pg_result* runRaw(const QByteArray& sql, bool binaryResult);
    void check(pg_result* result, const QString& context = QString());
    void cursorFinished();
    pg_conn* handle() const { return m_conn; }
    // Marks a request sent ahead; settle() collects it.
    void setPending(PgPendingResult* pending) { m_pending = pending; }
    void settle();

private:
    void endImplicitTransaction();
    void execOwn(const QString& sql);
    QStringList queryStrings(const QString& sql, const std::vector<DbParam>& params, int column = 0);

    pg_conn* m_conn = nullptr;
    bool m_userTransaction = false;
    bool m_implicitTransaction = false;
    int m_cursorSerial = 0;
    PgPendingResult* m_pending = nullptr;
};
