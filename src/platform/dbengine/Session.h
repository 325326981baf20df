#pragma once
// TSession: the database engine's session. It keeps the aliases (a driver
// and parameters each) read from the alias configuration file, the driver
// list and their default parameters, and the databases open in the
// program, and answers the catalog questions of the tools by database name.
//
// Alias changes stay in the session until SaveConfigFile writes them;
// closing the session drops what was not saved. Passwords are never
// written to the configuration file.

#include "platform/classlib/Component.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <vector>

class TDatabase;

class TSession : public TComponent {
public:
    explicit TSession(TComponent* owner = nullptr);
    ~TSession() override;

    // The configuration file: by default "aliases.cfg" in the user's
    // configuration folder. Setting it drops the aliases read so far.
    QString ConfigFile() const;
    void SetConfigFile(const QString& path);
    void SaveConfigFile();
    // Disconnects every database and forgets unsaved alias changes.
    void Close();
    bool Active() const { return m_loaded; }

    // --- Aliases ---
    // Sorted; with the names of connected databases opened under a name of
    // their own, so that a tool can connect through another connection.
    QStringList GetAliasNames();
    bool IsAlias(const QString& name);
    QString GetAliasDriverName(const QString& alias);
    QStringList GetAliasParams(const QString& alias);
    void AddAlias(const QString& name, const QString& driver, const QStringList& params);
    void AddStandardAlias(const QString& name, const QString& path, const QString& defaultDriver);
    void ModifyAlias(const QString& name, const QStringList& params);
    void DeleteAlias(const QString& name);

    // --- Drivers ---
    QStringList GetDriverNames() const;
    QStringList GetDriverParams(const QString& driver) const;

    // --- Databases ---
    // Aliases and the names of the databases the program has made.
    QStringList GetDatabaseNames();
    // The driver behind a database name: an open database's, an alias's,
    // "STANDARD" for a folder path. Raises for an unknown name.
    QString GetDriverNameOf(const QString& databaseName);
    // The connected database of that name, connecting a registered one or
    // making a temporary one for an alias or a folder path.
    TDatabase* OpenDatabase(const QString& databaseName);
    TDatabase* FindDatabase(const QString& databaseName) const;
    void CloseDatabase(TDatabase* database);
    int DatabaseCount() const { return int(m_databases.size()); }
    TDatabase* Databases(int i) const { return m_databases[size_t(i)]; }
    void DropConnections();

    // Table names of a database, sorted: `pattern` with * and ? (empty or
    // "*.*" for all), with or without extensions, with system tables or not.
    void GetTableNames(const QString& databaseName, const QString& pattern, bool extensions, bool systemTables,
                       QStringList& list);
    void GetFieldNames(const QString& databaseName, const QString& tableName, QStringList& list);

    // Asked for a login when a database with LoginPrompt has no password
    // (database name, user in/out, password out); false cancels. Logins
    // given here are remembered for the run, in memory only.
    std::function<bool(const QString& databaseName, QString& user, QString& password)> OnLogin;
    bool rememberedLogin(const QString& databaseName, QString& user, QString& password) const;
    void rememberLogin(const QString& databaseName, const QString& user, const QString& password);
    void forgetLogin(const QString& databaseName);

    void registerDatabase(TDatabase* database);
    void unregisterDatabase(TDatabase* database);

private:
    struct Alias {
        QString name;
        QString driver;
        QStringList params;
    };
    void ensureLoaded();
    Alias* findAlias(const QString& name);
    static void checkAliasName(const QString& name);

    QString m_configFile;
    bool m_loaded = false;
    std::vector<Alias> m_aliases;
    std::vector<TDatabase*> m_databases;
    std::map<QString, std::pair<QString, QString>> m_logins; // upper-cased name -> user, password
};

// The program's one session.
TSession& Session();
