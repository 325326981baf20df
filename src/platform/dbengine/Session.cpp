/*
 * Keeps the session's aliases, the databases registered with it and the logins remembered for the
 * run. Aliases are read lazily: each alias query calls ensureLoaded, which parses the
 * configuration file into m_aliases once, and later edits change only that list until
 * SaveConfigFile writes it back. OpenDatabase reuses a registered database or makes a temporary
 * one owned by the session, which CloseDatabase and DropConnections later delete. The catalog
 * calls open the database by name and ask its connection.
 */
#include "platform/dbengine/Session.h"

#include "platform/classlib/Exceptions.h"
#include "platform/classlib/StringList.h"
#include "platform/dbengine/Database.h"
#include "platform/dbengine/Driver.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>

TSession& Session()
{
    static TSession* session = new TSession(); // lives for the whole run
    return *session;
}

TSession::TSession(TComponent* owner) : TComponent(owner) {}

TSession::~TSession() = default;

// An explicit path set through SetConfigFile wins; an empty one means aliases.cfg in the
// application's writable configuration folder.
QString TSession::ConfigFile() const
{
    if (!m_configFile.isEmpty())
        return m_configFile;
    QString dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    return QDir(dir).filePath(QStringLiteral("aliases.cfg"));
}

void TSession::SetConfigFile(const QString& path)
{
    m_configFile = path;
    // Clearing m_loaded makes the next alias query read the new file; unsaved alias edits are
    // lost.
    m_loaded = false;
    m_aliases.clear();
}

// Names are written back as a "[name]" line, so a line break or bracket in a name would not read
// back as the same section.
void TSession::checkAliasName(const QString& name)
{
    if (name.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("An alias needs a name"));
    for (QChar c : name)
        if (c == QLatin1Char('[') || c == QLatin1Char(']') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            throw EDatabaseError(QStringLiteral("The alias name \"%1\" holds a character that is not allowed").arg(name));
}

void TSession::ensureLoaded()
{
    if (m_loaded)
        return;
    // Set before reading, so a missing or unreadable file also counts as loaded and is not tried
    // again on every query.
    m_loaded = true;
    m_aliases.clear();
    const QString path = ConfigFile();
    if (!QFileInfo::exists(path))
        return;
    TStringList lines;
    try {
        lines.LoadFromFile(path);
    } catch (const Exception&) {
        return; // an unreadable file gives no aliases; saving writes a new one
    }
    Alias* current = nullptr;
    for (int i = 0; i < lines.Count(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            QString name = line.mid(1, line.size() - 2).trimmed();
            // Reset before the next push_back: growing the vector may move the alias `current`
            // points to. A repeated name (compared case-insensitively) or an empty one keeps
            // `current` null, so its keys are skipped.
            current = nullptr;
            if (name.isEmpty() || findAlias(name))
                continue;
            m_aliases.push_back(Alias{name, QString(), {}});
            current = &m_aliases.back();
            continue;
        }
        if (!current)
            continue;
        int eq = line.indexOf(QLatin1Char('='));
        // Skips lines with no '=' and lines with an empty key such as "=x".
        if (eq <= 0)
            continue;
        QString key = line.left(eq).trimmed();
        // Only the first DRIVER line sets the driver, upper-cased. A later DRIVER line fails this
        // test and falls through to the params like any other key.
        if (key.compare(QLatin1String("DRIVER"), Qt::CaseInsensitive) == 0 && current->driver.isEmpty())
            current->driver = line.mid(eq + 1).trimmed().toUpper();
        else if (!TDatabaseParams::isSecretName(key))
            current->params << key + QLatin1Char('=') + line.mid(eq + 1).trimmed();
    }
}

void TSession::SaveConfigFile()
{
    // Loads first, so a save before any query writes the file's aliases back instead of an empty
    // list.
    ensureLoaded();
    TStringList lines;
    lines.Add(QStringLiteral("; Database aliases of Quarvel: a section per alias, its driver and parameters."));
    for (const Alias& a : m_aliases) {
        lines.Add(QString());
        lines.Add(QLatin1Char('[') + a.name + QLatin1Char(']'));
        lines.Add(QStringLiteral("DRIVER=") + a.driver);
        for (const QString& p : a.params) {
            int eq = p.indexOf(QLatin1Char('='));
            if (eq > 0 && TDatabaseParams::isSecretName(p.left(eq)))
                continue; // passwords never reach the file
            lines.Add(p);
        }
    }
    // Creates the configuration folder if needed. A failed write raises, and the aliases in memory
    // stay as they are.
    QDir().mkpath(QFileInfo(ConfigFile()).absolutePath());
    if (!lines.SaveToFile(ConfigFile()))
        throw EDatabaseError(QStringLiteral("Cannot write the alias configuration file %1").arg(ConfigFile()));
}

void TSession::Close()
{
    // Clearing m_loaded also makes Active() false; the next alias query reads the file again.
    DropConnections();
    m_loaded = false;
    m_aliases.clear();
}

void TSession::DropConnections()
{
    // Loops over a copy, so the loop stays valid if closing or deleting a database changes
    // m_databases. A failing Close is swallowed so every database still gets its turn.
    for (TDatabase* db : std::vector<TDatabase*>(m_databases)) {
        try {
            db->Close();
        } catch (...) {
        }
    }
    // Databases the session made for aliases and folders go with it.
    for (TDatabase* db : std::vector<TDatabase*>(m_databases))
        if (db->Temporary() && db->Owner() == this)
            delete db;
}

// First case-insensitive match. The pointer is valid only until m_aliases next changes.
TSession::Alias* TSession::findAlias(const QString& name)
{
    for (Alias& a : m_aliases)
        if (a.name.compare(name, Qt::CaseInsensitive) == 0)
            return &a;
    return nullptr;
}

QStringList TSession::GetAliasNames()
{
    ensureLoaded();
    QStringList names;
    for (const Alias& a : m_aliases)
        names << a.name;
    // Adds connected, non-temporary databases that have a name not already listed, compared
    // case-insensitively.
    for (TDatabase* db : m_databases) {
        if (db->Temporary() || !db->Connected() || db->DatabaseName().isEmpty())
            continue;
        if (!names.contains(db->DatabaseName(), Qt::CaseInsensitive))
            names << db->DatabaseName();
    }
    names.sort(Qt::CaseInsensitive);
    return names;
}

bool TSession::IsAlias(const QString& name)
{
    ensureLoaded();
    return findAlias(name) != nullptr;
}

QString TSession::GetAliasDriverName(const QString& alias)
{
    ensureLoaded();
    if (Alias* a = findAlias(alias))
        return a->driver;
    // A database of that name answers only while connected; otherwise the call raises.
    if (TDatabase* db = FindDatabase(alias))
        if (db->Connected())
            return db->EffectiveDriverName();
    throw EDatabaseError(QStringLiteral("Unknown alias: %1").arg(alias));
}

QStringList TSession::GetAliasParams(const QString& alias)
{
    ensureLoaded();
    if (Alias* a = findAlias(alias))
        return a->params;
    // Unlike the driver name, a database need not be connected here; secret parameters are left
    // out.
    if (TDatabase* db = FindDatabase(alias))
        return static_cast<const TDatabaseParams&>(db->ParamsConst()).withoutSecrets();
    throw EDatabaseError(QStringLiteral("Unknown alias: %1").arg(alias));
}

void TSession::AddAlias(const QString& name, const QString& driver, const QStringList& params)
{
    ensureLoaded();
    // The checks run in order: name, duplicate, then driver. The driver is trimmed and upper-cased
    // and must be one of DriverNames(). The alias is held in memory only until SaveConfigFile.
    checkAliasName(name);
    if (findAlias(name))
        throw EDatabaseError(QStringLiteral("An alias named %1 already exists").arg(name));
    const QString d = driver.trimmed().toUpper();
    if (!DriverNames().contains(d))
        throw EDatabaseError(QStringLiteral("Unknown driver: %1").arg(driver));
    m_aliases.push_back(Alias{name.trimmed(), d, params});
}

void TSession::AddStandardAlias(const QString& name, const QString& path, const QString& defaultDriver)
{
    // For example, ("Work", "/data", "") gives driver STANDARD with PATH=/data, DEFAULT
    // DRIVER=PARADOX and ENABLE BCD=FALSE.
    QStringList params{QStringLiteral("PATH=") + path};
    params << QStringLiteral("DEFAULT DRIVER=") + (defaultDriver.isEmpty() ? QStringLiteral("PARADOX") : defaultDriver.toUpper());
    params << QStringLiteral("ENABLE BCD=FALSE");
    AddAlias(name, QStringLiteral("STANDARD"), params);
}

void TSession::ModifyAlias(const QString& name, const QStringList& params)
{
    ensureLoaded();
    Alias* a = findAlias(name);
    if (!a)
        throw EDatabaseError(QStringLiteral("Unknown alias: %1").arg(name));
    // Replaces the whole parameter list; the driver stays as it was.
    a->params = params;
}

void TSession::DeleteAlias(const QString& name)
{
    ensureLoaded();
    auto it = std::find_if(m_aliases.begin(), m_aliases.end(),
                           [&](const Alias& a) { return a.name.compare(name, Qt::CaseInsensitive) == 0; });
    if (it == m_aliases.end())
        throw EDatabaseError(QStringLiteral("Unknown alias: %1").arg(name));
    m_aliases.erase(it);
}

QStringList TSession::GetDriverNames() const { return DriverNames(); }

QStringList TSession::GetDriverParams(const QString& driver) const { return DriverDefaultParams(driver.toUpper()); }

QStringList TSession::GetDatabaseNames()
{
    // Adds the names of every registered database, temporary or not connected ones included.
    QStringList names = GetAliasNames();
    for (TDatabase* db : m_databases)
        if (!db->DatabaseName().isEmpty() && !names.contains(db->DatabaseName(), Qt::CaseInsensitive))
            names << db->DatabaseName();
    names.sort(Qt::CaseInsensitive);
    return names;
}

TDatabase* TSession::FindDatabase(const QString& databaseName) const
{
    // Prefers a connected database of that name; otherwise the first one registered under it, or
    // nullptr.
    TDatabase* found = nullptr;
    for (TDatabase* db : m_databases) {
        if (db->DatabaseName().compare(databaseName, Qt::CaseInsensitive) != 0)
            continue;
        if (db->Connected())
            return db;
        if (!found)
            found = db;
    }
    return found;
}

QString TSession::GetDriverNameOf(const QString& databaseName)
{
    // Order matters: a registered database answers before an alias of the same name, and only then
    // is the file loaded.
    if (TDatabase* db = FindDatabase(databaseName))
        return db->EffectiveDriverName();
    ensureLoaded();
    if (Alias* a = findAlias(databaseName))
        return a->driver;
    if (!databaseName.isEmpty() && QFileInfo(databaseName).isDir())
        return QStringLiteral("STANDARD");
    throw EDatabaseError(QStringLiteral("Unknown database: %1").arg(databaseName));
}

TDatabase* TSession::OpenDatabase(const QString& databaseName)
{
    // A registered database is reused even when not connected; Open connects it.
    TDatabase* db = FindDatabase(databaseName);
    if (!db) {
        ensureLoaded();
        if (findAlias(databaseName)) {
            // Owned by the session and marked temporary below, so CloseDatabase and
            // DropConnections delete it. It takes the alias's name as both its database name and
            // its alias.
            db = new TDatabase(this);
            db->SetDatabaseName(databaseName);
            db->SetAliasName(databaseName);
        } else if (!databaseName.isEmpty() && QFileInfo(databaseName).isDir()) {
            db = new TDatabase(this);
            db->SetDatabaseName(databaseName);
            db->SetDriverName(QStringLiteral("STANDARD"));
            db->Params()->Add(QStringLiteral("PATH=") + databaseName);
            // A folder opens through the STANDARD driver with PATH set to it and no login prompt.
            db->SetLoginPrompt(false);
        } else {
            throw EDatabaseError(QStringLiteral("Unknown database: %1").arg(databaseName));
        }
        db->SetTemporary(true);
    }
    db->Open();
    return db;
}

void TSession::CloseDatabase(TDatabase* database)
{
    if (!database)
        return;
    // A temporary database owned by the session is deleted, so the caller's pointer is no longer
    // valid afterwards.
    database->Close();
    if (database->Temporary() && database->Owner() == this)
        delete database;
}

void TSession::GetTableNames(const QString& databaseName, const QString& pattern, bool extensions, bool systemTables,
                             QStringList& list)
{
    // The database stays open afterwards; a temporary one made here lives until it is closed.
    TDatabase* db = OpenDatabase(databaseName);
    QStringList names = db->connection().tableNames(systemTables);
    const bool local = db->EffectiveDriverName() == QLatin1String("STANDARD");
    QString p = pattern.trimmed();
    const bool all = p.isEmpty() || p == QLatin1String("*") || p == QLatin1String("*.*");
    QRegularExpression re(QRegularExpression::wildcardToRegularExpression(p, QRegularExpression::UnanchoredWildcardConversion),
                          QRegularExpression::CaseInsensitiveOption);
    // The wildcard pattern is anchored to the whole name, so "cust*" matches "customer.db" but not
    // "mycust.db". The match is made before any extension is stripped.
    re.setPattern(QStringLiteral("^(?:") + re.pattern() + QStringLiteral(")$"));
    QStringList out;
    for (const QString& n : names) {
        QString name = n;
        if (!all && !re.match(name).hasMatch())
            continue;
        if (local && !extensions) {
            // With extensions off, local tables lose their last extension: "customer.db" becomes
            // "customer". A leading dot (dot at 0) leaves ".hidden" as it is.
            int dot = name.lastIndexOf(QLatin1Char('.'));
            if (dot > 0)
                name = name.left(dot);
        }
        out << name;
    }
    out.sort(Qt::CaseInsensitive);
    list = out;
}

void TSession::GetFieldNames(const QString& databaseName, const QString& tableName, QStringList& list)
{
    TDatabase* db = OpenDatabase(databaseName);
    // The list is cleared first; the names come in the order the connection gives the columns.
    list.clear();
    for (const DbColumn& c : db->connection().tableColumns(tableName))
        list << c.name;
}

bool TSession::rememberedLogin(const QString& databaseName, QString& user, QString& password) const
{
    // Upper-cased keys make the lookup case-insensitive. On a miss, `user` and `password` are left
    // untouched.
    auto it = m_logins.find(databaseName.toUpper());
    if (it == m_logins.end())
        return false;
    user = it->second.first;
    password = it->second.second;
    return true;
}

void TSession::rememberLogin(const QString& databaseName, const QString& user, const QString& password)
{
    m_logins[databaseName.toUpper()] = {user, password};
}

void TSession::forgetLogin(const QString& databaseName) { m_logins.erase(databaseName.toUpper()); }

void TSession::registerDatabase(TDatabase* database)
{
    // Registering the same database twice keeps one entry.
    if (std::find(m_databases.begin(), m_databases.end(), database) == m_databases.end())
        m_databases.push_back(database);
}

void TSession::unregisterDatabase(TDatabase* database)
{
    // Removes every entry for that database; an unregistered one is a no-op.
    m_databases.erase(std::remove(m_databases.begin(), m_databases.end(), database), m_databases.end());
}
