#pragma once
// TDatabase: one connection to a database, reached through an alias of the
// session or a driver with parameters. It is a component so that projects
// can store it; its password is never written into a stream.

#include "platform/classlib/ClassInfo.h"
#include "platform/classlib/Component.h"
#include "platform/classlib/Event.h"
#include "platform/classlib/StringList.h"
#include "platform/dbengine/Driver.h"

#include <memory>
#include <vector>

class TDataSet;
class TSession;

// Database parameters (NAME=VALUE lines). The lines that hold secrets
// (PASSWORD) stay in memory: component streams never receive them.
class TDatabaseParams : public TStringList {
public:
    void DefineProperties(TFiler& filer) override;
    // The lines without secrets.
    QStringList withoutSecrets() const;
    static bool isSecretName(const QString& name);
};

class TDatabase : public TComponent {
    QV_CLASS(TDatabase)
public:
    explicit TDatabase(TComponent* owner = nullptr);
    ~TDatabase() override;

    const QString& AliasName() const { return m_aliasName; }
    void SetAliasName(const QString& name);
    const QString& DatabaseName() const { return m_databaseName; }
    void SetDatabaseName(const QString& name);
    // The driver named directly, or empty when the alias decides.
    const QString& DriverName() const { return m_driverName; }
    void SetDriverName(const QString& name);
    // The driver in force: the direct one, else the alias's.
    QString EffectiveDriverName() const;
    TStringList* Params() { return &m_params; }
    const TStringList& ParamsConst() const { return m_params; }
    bool LoginPrompt() const { return m_loginPrompt; }
    void SetLoginPrompt(bool on) { m_loginPrompt = on; }
    bool KeepConnection() const { return m_keepConnection; }
    void SetKeepConnection(bool on) { m_keepConnection = on; }
    TTransIsolation TransIsolation() const { return m_transIsolation; }
    void SetTransIsolation(TTransIsolation t) { m_transIsolation = t; }
    const QString& SessionName() const { return m_sessionName; }
    void SetSessionName(const QString& name) { m_sessionName = name; }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool on) { m_readOnly = on; }
    bool Exclusive() const { return m_exclusive; }
    void SetExclusive(bool on) { m_exclusive = on; }
    // Makes a missing database file when connecting (New Database, the
    // program's own default database). Not a stored property: a database
    // read from a project never makes the file it names.
    bool CreateIfMissing() const { return m_createIfMissing; }
    void SetCreateIfMissing(bool on) { m_createIfMissing = on; }
    // Made by the session for a dataset that named an alias or a folder.
    bool Temporary() const { return m_temporary; }
    void SetTemporary(bool on) { m_temporary = on; }

    bool Connected() const { return m_connection && m_connection->isOpen(); }
    // Reading a stream never connects: the owner connects after reading.
    void SetConnected(bool on);
    void Open() { SetConnected(true); }
    void Close() { SetConnected(false); }
    void CloseDataSets();

    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const;
    // Applies the cached updates of the datasets in one transaction, then
    // commits them to the datasets' caches.
    void ApplyUpdates(const std::vector<TDataSet*>& dataSets);
    // Runs one statement; the number of rows changed.
    qint64 Execute(const QString& sql, const std::vector<DbParam>& params = {});
    // Runs a statement of a script, prepared for this run only.
    qint64 ExecuteOnce(const QString& sql);
    void GetTableNames(QStringList& list, bool systemTables = false);

    // The open connection (connecting first when needed).
    DbConnection& connection();
    DbConnection* connectionIfOpen() const { return Connected() ? m_connection.get() : nullptr; }

    TEvent<TDatabase*> BeforeConnect, AfterConnect, BeforeDisconnect, AfterDisconnect;
    // Asked for the user name and password when LoginPrompt is on; the
    // handler fills "USER NAME" and "PASSWORD" of the list. Without a
    // handler the user is asked (the UI service's login dialog) when the
    // server wants a password; Cancel fails the connect.
    TEvent<TDatabase*, TStringList*> OnLogin;

    void registerDataSet(TDataSet* dataSet);
    void unregisterDataSet(TDataSet* dataSet);
    int DataSetCount() const { return int(m_dataSets.size()); }
    TDataSet* DataSets(int i) const { return m_dataSets[size_t(i)]; }
    void Loaded() override;

    // TransIsolation as an ordinal, for the class table.
    int TransIsolationOrdinal() const { return int(m_transIsolation); }
    void SetTransIsolationOrdinal(int v) { m_transIsolation = TTransIsolation(v); }

private:
    void connect();
    // Opens `conn` with a login asked for when LoginPrompt is on.
    void login(DbConnection& conn, DbConnectParams& params);
    void disconnect();
    QStringList resolvedParams() const;

    QString m_aliasName;
    QString m_databaseName;
    QString m_driverName;
    TDatabaseParams m_params;
    bool m_loginPrompt = true;
    bool m_keepConnection = true;
    TTransIsolation m_transIsolation = TTransIsolation::tiReadCommitted;
    QString m_sessionName;
    bool m_readOnly = false;
    bool m_exclusive = false;
    bool m_temporary = false;
    bool m_createIfMissing = false;
    bool m_connectAfterLoad = false;
    std::unique_ptr<DbConnection> m_connection;
    std::vector<TDataSet*> m_dataSets;
};

// Maps the NAME=VALUE lines of an alias or database onto connection
// parameters.
DbConnectParams ConnectParamsFromLines(const QStringList& lines);
// The value of NAME in NAME=VALUE lines (case ignored), or "".
QString ParamValue(const QStringList& lines, const QString& name);
