/*
 * Holds at most one driver connection for a database reached through a session alias or a driver
 * with parameters. connect picks the driver, merges the driver defaults, the alias's parameters
 * and its own, runs the login sequence when one is needed, and keeps the connection only once it
 * has opened; connection() connects on first use. Datasets register here, so disconnecting closes
 * them first and destruction makes them forget this database. Parameter lines that hold a password
 * are left out when the component is written to a stream. Transactions, commits and rollbacks all
 * work on that one connection.
 */
#include "platform/dbengine/Database.h"

#include "platform/classlib/Filer.h"
#include "platform/classlib/UiService.h"
#include "platform/dbengine/DataSet.h"
#include "platform/dbengine/DbDataSet.h"
#include "platform/dbengine/Session.h"

#include <algorithm>

namespace {
// Built once, on the first call, as a function-local static. The class table pairs these names
// with the ordinals TransIsolationOrdinal returns, so the list follows the enumeration's order.
const TEnumInfo& transIsolationNames()
{
    static const TEnumInfo info{QStringLiteral("TTransIsolation"),
                                {QStringLiteral("tiDirtyRead"), QStringLiteral("tiReadCommitted"),
                                 QStringLiteral("tiRepeatableRead")}};
    return info;
}
} // namespace

// Publishes the stored properties with their defaults. Connected is written through SetConnected,
// which only notes the value while a stream is read. CreateIfMissing and Temporary are not listed,
// so they are never stored.
QV_DEFINE_CLASS(TDatabase, TComponent, [](TClassBuilder<TDatabase>& b) {
    b.string(QStringLiteral("AliasName"), &TDatabase::AliasName, &TDatabase::SetAliasName);
    b.boolean(QStringLiteral("Connected"), &TDatabase::Connected, &TDatabase::SetConnected, false);
    b.string(QStringLiteral("DatabaseName"), &TDatabase::DatabaseName, &TDatabase::SetDatabaseName);
    b.string(QStringLiteral("DriverName"), &TDatabase::DriverName, &TDatabase::SetDriverName);
    b.boolean(QStringLiteral("Exclusive"), &TDatabase::Exclusive, &TDatabase::SetExclusive, false);
    b.boolean(QStringLiteral("KeepConnection"), &TDatabase::KeepConnection, &TDatabase::SetKeepConnection, true);
    b.boolean(QStringLiteral("LoginPrompt"), &TDatabase::LoginPrompt, &TDatabase::SetLoginPrompt, true);
    b.strings(QStringLiteral("Params"), &TDatabase::Params);
    b.boolean(QStringLiteral("ReadOnly"), &TDatabase::ReadOnly, &TDatabase::SetReadOnly, false);
    b.string(QStringLiteral("SessionName"), &TDatabase::SessionName, &TDatabase::SetSessionName);
    b.enumeration<int>(QStringLiteral("TransIsolation"), transIsolationNames(), &TDatabase::TransIsolationOrdinal,
                       &TDatabase::SetTransIsolationOrdinal, int(TTransIsolation::tiReadCommitted));
    b.event(QStringLiteral("AfterConnect"), &TDatabase::AfterConnect);
    b.event(QStringLiteral("AfterDisconnect"), &TDatabase::AfterDisconnect);
    b.event(QStringLiteral("BeforeConnect"), &TDatabase::BeforeConnect);
    b.event(QStringLiteral("BeforeDisconnect"), &TDatabase::BeforeDisconnect);
    b.event(QStringLiteral("OnLogin"), &TDatabase::OnLogin);
})

// --- Parameters -------------------------------------------------------------

bool TDatabaseParams::isSecretName(const QString& name)
{
    // The name is trimmed and upper-cased first, so " Password " and "pwd" both count as secret;
    // only PASSWORD and PWD do.
    const QString n = name.trimmed().toUpper();
    return n == QLatin1String("PASSWORD") || n == QLatin1String("PWD");
}

QStringList TDatabaseParams::withoutSecrets() const
{
    QStringList out;
    // A line whose name is secret is left out whole; every other line keeps its text.
    for (int i = 0; i < Count(); ++i)
        if (!isSecretName(Names(i)))
            out << Strings(i);
    return out;
}

void TDatabaseParams::DefineProperties(TFiler& filer)
{
    // Reading takes the stored lines as they are; only writing is filtered.
    if (filer.IsReader()) {
        TStringList::DefineProperties(filer);
        return;
    }
    // The writer calls back at once, while the copy lives.
    TStringList safe(withoutSecrets());
    safe.DefineProperties(filer);
}

// Lines without '=', or with '=' first, have no name and are skipped. The first line whose trimmed
// name matches wins, and its value is trimmed too: asked for "USER NAME", the line "User Name =
// bob " gives "bob".
QString ParamValue(const QStringList& lines, const QString& name)
{
    for (const QString& line : lines) {
        int eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && line.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1).trimmed();
    }
    return QString();
}

DbConnectParams ConnectParamsFromLines(const QStringList& lines)
{
    DbConnectParams p;
    // DATABASE NAME is preferred; PATH serves when it is missing or empty.
    p.database = ParamValue(lines, QStringLiteral("DATABASE NAME"));
    if (p.database.isEmpty())
        p.database = ParamValue(lines, QStringLiteral("PATH"));
    p.server = ParamValue(lines, QStringLiteral("SERVER NAME"));
    // A missing or non-numeric PORT gives 0.
    p.port = ParamValue(lines, QStringLiteral("PORT")).toInt();
    p.user = ParamValue(lines, QStringLiteral("USER NAME"));
    p.password = ParamValue(lines, QStringLiteral("PASSWORD"));
    // The flag is set only when OPEN MODE is READ ONLY, in any case; any other value, or none,
    // leaves readOnly false.
    p.readOnly = ParamValue(lines, QStringLiteral("OPEN MODE")).compare(QLatin1String("READ ONLY"), Qt::CaseInsensitive) == 0;
    // All lines, the password line included, are also kept in extra.
    p.extra = lines;
    return p;
}

// --- TDatabase --------------------------------------------------------------

TDatabase::TDatabase(TComponent* owner) : TComponent(owner) { Session().registerDatabase(this); }

TDatabase::~TDatabase()
{
    // The component is marked as destroying before disconnect, so the BeforeDisconnect and
    // AfterDisconnect handlers are not called. Any error from disconnecting is swallowed, since a
    // destructor must not throw.
    setStateFlag(csDestroying, true);
    try {
        disconnect();
    } catch (...) {
    }
    // Datasets still registered are closed ones that once looked this
    // database up: they must not reach it once it is gone.
    for (TDataSet* ds : m_dataSets)
        if (auto* dbds = dynamic_cast<TDBDataSet*>(ds))
            dbds->forgetDatabase(this);
    m_dataSets.clear();
    Session().unregisterDatabase(this);
}

void TDatabase::SetAliasName(const QString& name)
{
    if (name == m_aliasName)
        return;
    // This is refused while connected, since the open connection was made from the old value.
    // Naming an alias clears the driver; clearing the alias leaves the driver as it is.
    if (Connected())
        throw EDatabaseError(QStringLiteral("Cannot change the alias of a connected database"));
    m_aliasName = name;
    if (!name.isEmpty())
        m_driverName.clear();
}

void TDatabase::SetDatabaseName(const QString& name)
{
    if (name == m_databaseName)
        return;
    if (Connected())
        throw EDatabaseError(QStringLiteral("Cannot change the name of a connected database"));
    m_databaseName = name;
}

void TDatabase::SetDriverName(const QString& name)
{
    if (name == m_driverName)
        return;
    if (Connected())
        throw EDatabaseError(QStringLiteral("Cannot change the driver of a connected database"));
    m_driverName = name;
    // Same rule as the alias: naming a driver clears the alias, so only one of the two decides.
    if (!name.isEmpty())
        m_aliasName.clear();
}

// A direct driver name is upper-cased, so "postgresql" still meets the POSTGRESQL test in connect;
// an alias's driver name is used as the session gives it. connect reads an empty result while an
// alias is set as an unknown alias.
QString TDatabase::EffectiveDriverName() const
{
    if (!m_driverName.isEmpty())
        return m_driverName.toUpper();
    if (!m_aliasName.isEmpty())
        return Session().GetAliasDriverName(m_aliasName);
    return QString();
}

QStringList TDatabase::resolvedParams() const
{
    // Driver defaults, then the alias's parameters, then the database's own.
    // A database line without a value keeps the alias's (a project made
    // with an empty user name connects as the alias's user).
    QStringList lines = DriverDefaultParams(EffectiveDriverName());
    // Each named line removes every earlier line of that name (case ignored) and is then appended,
    // so a name appears once, at the end, with its last setter's value. With an alias, the
    // database's own lines that have no value are skipped. Without an alias, those lines replace
    // the driver default, even when empty.
    auto merge = [&lines](const QStringList& more, bool valuesOnly) {
        for (const QString& line : more) {
            int eq = line.indexOf(QLatin1Char('='));
            if (eq <= 0 || (valuesOnly && line.mid(eq + 1).trimmed().isEmpty()))
                continue;
            QString name = line.left(eq).trimmed();
            lines.erase(std::remove_if(lines.begin(), lines.end(),
                                       [&](const QString& l) {
                                           int e = l.indexOf(QLatin1Char('='));
                                           return e > 0 && l.left(e).trimmed().compare(name, Qt::CaseInsensitive) == 0;
                                       }),
                        lines.end());
            lines << line;
        }
    };
    if (!m_aliasName.isEmpty())
        merge(Session().GetAliasParams(m_aliasName), false);
    merge(m_params.toQStringList(), !m_aliasName.isEmpty());
    return lines;
}

void TDatabase::SetConnected(bool on)
{
    // While a stream is read the value is only noted, and Loaded drops it, so reading never
    // connects.
    if (isLoading()) {
        m_connectAfterLoad = on;
        return;
    }
    if (on == Connected())
        return;
    if (on)
        connect();
    else
        disconnect();
}

void TDatabase::Loaded()
{
    TComponent::Loaded();
    m_connectAfterLoad = false; // the owner connects after reading
}

void TDatabase::connect()
{
    // The driver is chosen and its connection object made before BeforeConnect, so an unknown
    // alias or driver fails without any handler being called. Parameters are read after
    // BeforeConnect, so a handler may still change Params.
    const QString driver = EffectiveDriverName();
    if (driver.isEmpty()) {
        if (!m_aliasName.isEmpty())
            throw EDatabaseError(QStringLiteral("Unknown alias: %1").arg(m_aliasName));
        throw EDatabaseError(QStringLiteral("The database %1 names neither an alias nor a driver").arg(m_databaseName));
    }
    auto conn = CreateDriverConnection(driver);
    if (!conn)
        throw EDatabaseError(QStringLiteral("Unknown driver: %1").arg(driver));
    BeforeConnect(this);
    QStringList lines = resolvedParams();
    DbConnectParams params = ConnectParamsFromLines(lines);
    // The ReadOnly property can only add read-only; it never undoes an OPEN MODE of READ ONLY in
    // the parameters.
    if (m_readOnly)
        params.readOnly = true;
    params.create = m_createIfMissing;
    // Only the POSTGRESQL driver goes through login, and only with LoginPrompt on and no password
    // among the parameters; every other case opens with the parameters as they are.
    const bool needsLogin = driver == QLatin1String("POSTGRESQL");
    if (needsLogin && m_loginPrompt && params.password.isEmpty())
        login(*conn, params);
    else
        conn->open(params);
    // The connection is kept only after open succeeded. When open or login throws, the connection
    // object is destroyed on the way out, Connected stays false and AfterConnect is not called.
    m_connection = std::move(conn);
    AfterConnect(this);
}

void TDatabase::login(DbConnection& conn, DbConnectParams& params)
{
    // Asked in turn: the login given earlier in this run, the OnLogin
    // handlers, then the user. Logins stay in memory for the run only.
    const QString key = m_aliasName.isEmpty() ? m_databaseName : m_aliasName;
    // The key is the alias when there is one, else the database name, so databases on one alias
    // share a remembered login.
    QString user = params.user, password;
    // A remembered login is tried once. When it is refused, it is forgotten and the error passes
    // on, without trying a handler or the dialog in this call.
    if (Session().rememberedLogin(key, user, password)) {
        params.user = user;
        params.password = password;
        try {
            conn.open(params);
        } catch (const EDatabaseError&) {
            Session().forgetLogin(key); // asked again next time
            throw;
        }
        return;
    }
    // A component's OnLogin handler answers alone: one open is made with what it filled, and
    // nothing is remembered.
    if (OnLogin.assigned()) {
        TStringList login;
        login.SetValues(QStringLiteral("USER NAME"), params.user);
        OnLogin(this, &login);
        params.user = login.Values(QStringLiteral("USER NAME"));
        params.password = login.Values(QStringLiteral("PASSWORD"));
        conn.open(params);
        return;
    }
    // The session's callback fills user and password in place; a false result cancels the connect.
    if (Session().OnLogin) {
        if (!Session().OnLogin(key, user, password))
            throw EDatabaseError(QStringLiteral("Login cancelled: the database %1 was not connected").arg(key));
    } else {
        // The server may let the user in without a password (trust,
        // password file): ask only when it wants one.
        try {
            conn.open(params);
            return;
        } catch (const EDatabaseError&) {
            // Only a refusal that the connection reports as wanting a password leads to the
            // dialog; any other error passes on.
            if (!conn.passwordRequired())
                throw;
        }
        // The dialog starts with the user name taken from the parameters.
        std::optional<TDatabaseLogin> typed = UiService().loginDialog(key, params.user);
        if (!typed)
            throw EDatabaseError(QStringLiteral("Login cancelled: the database %1 was not connected").arg(key));
        user = typed->userName;
        password = typed->password;
    }
    params.user = user;
    params.password = password;
    conn.open(params);
    // The login is remembered only after open succeeded, so a refused password is never stored.
    Session().rememberLogin(key, user, password);
}

void TDatabase::disconnect()
{
    // Without a connection nothing happens and no events fire.
    if (!m_connection)
        return;
    if (!isDestroying())
        BeforeDisconnect(this);
    // Datasets are closed before the rollback and close, so they let their cursors go while the
    // connection still exists.
    CloseDataSets();
    // An unfinished transaction is rolled back. An error there is swallowed so that the connection
    // is still closed.
    if (m_connection->isOpen() && m_connection->inTransaction()) {
        try {
            m_connection->rollback();
        } catch (...) {
        }
    }
    m_connection->close();
    m_connection.reset();
    if (!isDestroying())
        AfterDisconnect(this);
}

void TDatabase::CloseDataSets()
{
    // A copy is walked because closing a dataset can unregister it (TDBDataSet does so in
    // InternalClose), which erases it from m_dataSets.
    for (TDataSet* ds : std::vector<TDataSet*>(m_dataSets))
        if (ds->Active())
            ds->Close();
}

[[gnu::hot]] DbConnection& TDatabase::connection()
{
    // Connects on first use; an error from connect reaches the caller.
    if (!Connected())
        connect();
    return *m_connection;
}

void TDatabase::StartTransaction() { connection().startTransaction(m_transIsolation); }

// Commit and Rollback do not connect: without a connection there is no transaction to end.
void TDatabase::Commit()
{
    if (!Connected())
        throw EDatabaseError(QStringLiteral("The database %1 is not connected").arg(m_databaseName));
    m_connection->commit();
}

void TDatabase::Rollback()
{
    if (!Connected())
        throw EDatabaseError(QStringLiteral("The database %1 is not connected").arg(m_databaseName));
    m_connection->rollback();
}

bool TDatabase::InTransaction() const { return Connected() && m_connection->inTransaction(); }

void TDatabase::ApplyUpdates(const std::vector<TDataSet*>& dataSets)
{
    // A transaction is started here only when none is open. Inside the caller's transaction
    // nothing is committed or rolled back, and an error just passes on.
    const bool own = !InTransaction();
    if (own)
        StartTransaction();
    try {
        for (TDataSet* ds : dataSets)
            ds->ApplyUpdates();
        if (own)
            Commit();
    } catch (...) {
        // InTransaction is checked again because a failed commit or a lost connection may already
        // have ended the transaction.
        if (own && InTransaction())
            Rollback();
        throw;
    }
    // Caches are told only after the commit succeeded, so a failure leaves every dataset's updates
    // pending for another try.
    for (TDataSet* ds : dataSets)
        ds->CommitUpdates();
}

qint64 TDatabase::Execute(const QString& sql, const std::vector<DbParam>& params) { return connection().execute(sql, params); }

qint64 TDatabase::ExecuteOnce(const QString& sql) { return connection().executeOnce(sql); }

void TDatabase::GetTableNames(QStringList& list, bool systemTables)
{
    // The list is sorted with case ignored, whatever order the driver gives.
    list = connection().tableNames(systemTables);
    list.sort(Qt::CaseInsensitive);
}

void TDatabase::registerDataSet(TDataSet* dataSet)
{
    // A dataset registered twice is listed once; unregisterDataSet removes it wherever it stands.
    if (std::find(m_dataSets.begin(), m_dataSets.end(), dataSet) == m_dataSets.end())
        m_dataSets.push_back(dataSet);
}

void TDatabase::unregisterDataSet(TDataSet* dataSet)
{
    m_dataSets.erase(std::remove(m_dataSets.begin(), m_dataSets.end(), dataSet), m_dataSets.end());
}
