#include "platform/dbengine/FolderDriver.h"

#include "platform/dbengine/Database.h"
#include "platform/dbengine/RowStore.h"
#include "platform/dbengine/SqlText.h"

#include <QDir>
#include <QFileInfo>
#include <map>
#include <set>

namespace {
const std::set<TFieldType>& typesOf(const QString& kind)
{
    static const std::set<TFieldType> paradox = {ftString, ftSmallint, ftInteger, ftFloat, ftCurrency, ftBCD, ftDate,
                                                 ftTime, ftDateTime, ftBytes, ftAutoInc, ftBlob, ftMemo, ftGraphic,
                                                 ftFmtMemo, ftParadoxOle, ftBoolean};
    static const std::set<TFieldType> dbase = {ftString, ftSmallint, ftInteger, ftFloat, ftBCD, ftDate, ftDateTime,
                                               ftBoolean, ftMemo, ftBlob, ftGraphic, ftDBaseOle, ftTypedBinary, ftAutoInc};
    static const std::set<TFieldType> foxpro = {ftString, ftInteger, ftFloat, ftBCD, ftCurrency, ftDate, ftDateTime,
                                                ftBoolean, ftMemo, ftBlob, ftParadoxOle};
    if (kind == QLatin1String("DBASE"))
        return dbase;
    if (kind == QLatin1String("FOXPRO"))
        return foxpro;
    return paradox;
}

QString kindLabel(const QString& kind)
{
    if (kind == QLatin1String("DBASE"))
        return QStringLiteral("dBASE");
    if (kind == QLatin1String("FOXPRO"))
        return QStringLiteral("FoxPro");
    return QStringLiteral("Paradox");
}

QString indexFieldText(const DbIndex& ix)
{
    return ix.fields.isEmpty() ? QString(ix.expression).replace(QLatin1Char('+'), QLatin1Char(';')) : ix.fields;
}
} // namespace

void FolderConnection::open(const DbConnectParams& params)
{
    QString folder = params.database.trimmed();
    if (folder.isEmpty())
        throw EDatabaseError(QStringLiteral("No folder was given (PATH)"));
    QFileInfo info(folder);
    if (!info.isDir())
        throw EDatabaseError(QStringLiteral("The folder %1 does not exist").arg(folder));
    QString kind = ParamValue(params.extra, QStringLiteral("DEFAULT DRIVER")).toUpper();
    if (kind == QLatin1String("DBASE") || kind == QLatin1String("FOXPRO") || kind == QLatin1String("PARADOX"))
        m_defaultKind = kind;
    DbConnectParams p = params;
    p.database = QDir(info.absoluteFilePath()).filePath(QString::fromLatin1(StoreFileName));
    if (!params.readOnly && !QFileInfo(info.absoluteFilePath()).isWritable() && !QFileInfo::exists(p.database))
        throw EDatabaseError(QStringLiteral("The folder %1 cannot be written").arg(folder));
    SqliteConnection::open(p);
    m_folder = info.absoluteFilePath();
    m_tablesKnown = false;
    if (!params.readOnly) {
        exec(QStringLiteral("CREATE TABLE IF NOT EXISTS qv_meta_tables (name TEXT PRIMARY KEY COLLATE NOCASE, kind TEXT NOT NULL)"));
        exec(QStringLiteral("CREATE TABLE IF NOT EXISTS qv_meta_indexes (table_name TEXT NOT NULL COLLATE NOCASE, "
                            "index_name TEXT, sqlite_name TEXT, fields TEXT, expression TEXT, options INTEGER, position INTEGER)"));
    }
}

const QHash<QString, QString>& FolderConnection::tableSet()
{
    if (!m_tablesKnown) {
        m_tablesKnown = true;
        m_tables.clear();
        for (const QString& t : SqliteConnection::tableNames(false))
            m_tables.insert(t.toUpper(), t);
    }
    return m_tables;
}

QStringList FolderConnection::tableNames(bool systemTables)
{
    QStringList names = SqliteConnection::tableNames(false);
    (void)systemTables; // a folder has no system tables of its own
    return names;
}

QString FolderConnection::extensionFor(const QString& kind) const
{
    return (kind.isEmpty() ? m_defaultKind : kind) == QLatin1String("PARADOX") ? QStringLiteral(".DB") : QStringLiteral(".DBF");
}

QString FolderConnection::kindOfName(const QString& name) const
{
    if (name.endsWith(QLatin1String(".DB"), Qt::CaseInsensitive))
        return QStringLiteral("PARADOX");
    if (name.endsWith(QLatin1String(".DBF"), Qt::CaseInsensitive))
        return m_defaultKind == QLatin1String("FOXPRO") ? QStringLiteral("FOXPRO") : QStringLiteral("DBASE");
    return m_defaultKind;
}

QString FolderConnection::tableKind(const QString& table)
{
    auto cursor = openCursor(QStringLiteral("SELECT kind FROM qv_meta_tables WHERE name = ?1"), {DbParam{Variant(table), ftString}}, true);
    RowStore rows;
    if (cursor->fetch(rows))
        return rows.value(0, 0, ftString).toString();
    return kindOfName(table);
}

QString FolderConnection::resolveTableName(const QString& name, const QString& kind)
{
    const auto& tables = tableSet();
    auto actual = [&](const QString& n) { return tables.value(n.toUpper(), n); };
    if (tables.contains(name.toUpper()))
        return actual(name);
    if (QFileInfo(name).suffix().isEmpty()) {
        QStringList tries{name + extensionFor(kind)};
        tries << name + QStringLiteral(".DB") << name + QStringLiteral(".DBF");
        for (const QString& t : tries)
            if (tables.contains(t.toUpper()))
                return actual(t);
    }
    return name;
}

QString FolderConnection::prepareSql(const QString& sql)
{
    // Table names of local SQL: "ORDERS.DB" written bare is one name, and a
    // name without extension means the table that has one.
    if (m_rewriting)
        return sql; // the catalog's own statements
    m_rewriting = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_rewriting};
    auto tokens = sqltext::Tokenize(sql);
    if (tokens.empty())
        return sql;
    const auto tables = tableSet();
    QString out;
    qsizetype last = 0;
    auto isTableKeyword = [](const sqltext::Token& t) {
        static const char* const words[] = {"FROM", "JOIN", "INTO", "UPDATE", "TABLE"};
        if (t.kind != sqltext::TokenKind::Word)
            return false;
        for (const char* w : words)
            if (t.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    for (size_t i = 0; i < tokens.size(); ++i) {
        const auto& t = tokens[i];
        if (t.kind != sqltext::TokenKind::Word)
            continue;
        // NAME . EXT naming a table.
        if (i + 2 < tokens.size() && tokens[i + 1].kind == sqltext::TokenKind::Symbol && tokens[i + 1].text == QLatin1String(".")
            && tokens[i + 2].kind == sqltext::TokenKind::Word && tokens[i + 1].start == t.start + t.length
            && tokens[i + 2].start == tokens[i + 1].start + 1) {
            QString joined = t.text + QLatin1Char('.') + tokens[i + 2].text;
            if (tables.contains(joined.toUpper())) {
                out += QStringView(sql).mid(last, t.start - last);
                out += quoteIdentifier(resolveTableName(joined, QString()));
                last = tokens[i + 2].start + tokens[i + 2].length;
                i += 2;
                continue;
            }
        }
        // A bare name after FROM, JOIN, INTO, UPDATE or TABLE.
        if (i > 0 && isTableKeyword(tokens[i - 1]) && !tables.contains(t.text.toUpper())
            && !(i + 1 < tokens.size() && tokens[i + 1].text == QLatin1String("."))) {
            QString resolved = resolveTableName(t.text, QString());
            if (resolved.compare(t.text, Qt::CaseInsensitive) != 0) {
                out += QStringView(sql).mid(last, t.start - last);
                out += quoteIdentifier(resolved);
                last = t.start + t.length;
            }
        }
    }
    out += QStringView(sql).mid(last);
    return out;
}

qint64 FolderConnection::execute(const QString& sql, const std::vector<DbParam>& params)
{
    qint64 n = SqliteConnection::execute(sql, params);
    if (sqltext::StartsWithWord(sql, QStringLiteral("CREATE")) || sqltext::StartsWithWord(sql, QStringLiteral("DROP"))
        || sqltext::StartsWithWord(sql, QStringLiteral("ALTER")))
        m_tablesKnown = false;
    return n;
}

void FolderConnection::checkKindRules(const DbTableDefinition& def, const QString& kind)
{
    const auto& allowed = typesOf(kind);
    const int maxString = kind == QLatin1String("PARADOX") ? 255 : 254;
    for (const DbColumn& c : def.columns) {
        if (!allowed.count(c.type))
            throw EDatabaseError(QStringLiteral("Field '%1': a %2 table cannot hold the type %3")
                                     .arg(c.name, kindLabel(kind), FieldTypeDisplayName(c.type)));
        if ((c.type == ftString || c.type == ftBytes) && (c.size < 1 || c.size > maxString))
            throw EDatabaseError(QStringLiteral("Field '%1': the size must be from 1 to %2 in a %3 table")
                                     .arg(c.name)
                                     .arg(maxString)
                                     .arg(kindLabel(kind)));
    }
    int primaries = 0;
    for (const DbIndex& ix : def.indexes) {
        QStringList fields = SplitFieldNames(indexFieldText(ix));
        if (fields.isEmpty())
            throw EDatabaseError(QStringLiteral("The index %1 has no fields").arg(ix.name));
        for (const QString& f : fields) {
            bool known = false;
            for (const DbColumn& c : def.columns)
                known = known || c.name.compare(f, Qt::CaseInsensitive) == 0;
            if (!known)
                throw EDatabaseError(QStringLiteral("The index %1 names the unknown field '%2'").arg(ix.name, f));
        }
        if (ix.options & ixPrimary) {
            if (++primaries > 1)
                throw EDatabaseError(QStringLiteral("A table can have only one primary index"));
            if (kind == QLatin1String("PARADOX")) {
                // Paradox keys are the leading fields, in table order.
                for (int i = 0; i < fields.size(); ++i)
                    if (i >= int(def.columns.size()) || def.columns[size_t(i)].name.compare(fields[i], Qt::CaseInsensitive) != 0)
                        throw EDatabaseError(QStringLiteral("The key fields of a Paradox table must be its first fields, in order"));
            }
        } else if (ix.name.trimmed().isEmpty()) {
            throw EDatabaseError(QStringLiteral("A secondary index of a %1 table needs a name").arg(kindLabel(kind)));
        }
        if ((ix.options & ixExpression) && kind == QLatin1String("PARADOX"))
            throw EDatabaseError(QStringLiteral("A Paradox table cannot have the expression index %1").arg(ix.name));
    }
}

void FolderConnection::createTable(const DbTableDefinition& definition)
{
    DbTableDefinition def = definition;
    QString kind = def.kind.isEmpty() ? QString() : def.kind.toUpper();
    if (QFileInfo(def.name).suffix().isEmpty())
        def.name += extensionFor(kind);
    if (kind.isEmpty())
        kind = kindOfName(def.name);
    checkKindRules(def, kind);
    if (tableSet().contains(def.name.toUpper()))
        throw EDatabaseError(QStringLiteral("The table %1 already exists").arg(def.name));
    for (DbColumn& c : def.columns)
        if (kind == QLatin1String("FOXPRO"))
            c.required = false; // FoxPro fields are never required
    // The primary index's name lives in our catalog, not in SQLite.
    std::vector<DbIndex> indexes = def.indexes;
    for (DbIndex& ix : def.indexes)
        if (ix.options & ixPrimary)
            ix.name.clear();
    if (kind == QLatin1String("PARADOX"))
        for (DbIndex& ix : indexes)
            if (ix.options & ixPrimary)
                ix.name.clear(); // Paradox keys have no name
    SqliteConnection::createTable(def);
    m_tablesKnown = false;
    try {
        execute(QStringLiteral("INSERT INTO qv_meta_tables (name, kind) VALUES (?1, ?2)"),
                {DbParam{Variant(def.name), ftString}, DbParam{Variant(kind), ftString}});
        int position = 0;
        for (const DbIndex& ix : indexes) {
            if (ix.options & ixPrimary)
                writeIndexMeta(def.name, ix, QString(), position);
            ++position;
        }
    } catch (...) {
        dropTable(def.name);
        throw;
    }
}

void FolderConnection::createIndexes(const QString& table, const std::vector<DbIndex>& indexes)
{
    int position = 0;
    for (const DbIndex& ix : indexes) {
        if (!(ix.options & ixPrimary)) {
            DbIndex named = ix;
            // SQLite index names are database-wide: ours carry the table's.
            named.name = table + QLatin1Char('$') + (ix.name.isEmpty() ? QStringLiteral("IDX%1").arg(position) : ix.name);
            SqliteConnection::addIndex(table, named);
            writeIndexMeta(table, ix, named.name, position);
        }
        ++position;
    }
}

void FolderConnection::writeIndexMeta(const QString& table, const DbIndex& ix, const QString& sqliteName, int position)
{
    SqliteConnection::execute(
        QStringLiteral("INSERT INTO qv_meta_indexes (table_name, index_name, sqlite_name, fields, expression, options, position) "
                       "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"),
        {DbParam{Variant(table), ftString}, DbParam{Variant(ix.name), ftString}, DbParam{Variant(sqliteName), ftString},
         DbParam{Variant(SplitFieldNames(indexFieldText(ix)).join(QLatin1Char(';'))), ftString},
         DbParam{Variant(ix.expression), ftString}, DbParam{Variant(int(ix.options)), ftInteger},
         DbParam{Variant(position), ftInteger}});
}

std::vector<DbIndex> FolderConnection::tableIndexes(const QString& tableIn)
{
    const QString table = resolveTableName(tableIn, QString());
    auto cursor = openCursor(QStringLiteral("SELECT index_name, fields, expression, options FROM qv_meta_indexes "
                                            "WHERE table_name = ?1 ORDER BY position"),
                             {DbParam{Variant(table), ftString}}, true);
    RowStore rows;
    while (cursor->fetch(rows)) {
    }
    if (rows.rowCount() == 0)
        return SqliteConnection::tableIndexes(table); // made by SQL of its own
    std::vector<DbIndex> primary, others;
    for (qint64 r = 0; r < rows.rowCount(); ++r) {
        DbIndex ix;
        ix.name = rows.value(r, 0, ftString).toString();
        ix.fields = rows.value(r, 1, ftString).toString();
        ix.expression = rows.value(r, 2, ftString).toString();
        ix.options = unsigned(rows.value(r, 3, ftInteger).toInt());
        if (ix.options & ixExpression)
            ix.fields.clear();
        (ix.options & ixPrimary ? primary : others).push_back(ix);
    }
    primary.insert(primary.end(), others.begin(), others.end());
    return primary;
}

void FolderConnection::addIndex(const QString& tableIn, const DbIndex& index)
{
    const QString table = resolveTableName(tableIn, QString());
    DbTableDefinition probe;
    probe.name = table;
    for (const DbColumn& c : tableColumns(table))
        probe.columns.push_back(c);
    probe.indexes.push_back(index);
    checkKindRules(probe, tableKind(table));
    int position = int(tableIndexes(table).size());
    createIndexes(table, {index});
    SqliteConnection::execute(QStringLiteral("UPDATE qv_meta_indexes SET position = ?1 WHERE table_name = ?2 AND index_name = ?3"),
                              {DbParam{Variant(position), ftInteger}, DbParam{Variant(table), ftString},
                               DbParam{Variant(index.name), ftString}});
}

void FolderConnection::deleteIndex(const QString& tableIn, const QString& indexName)
{
    const QString table = resolveTableName(tableIn, QString());
    auto cursor = openCursor(QStringLiteral("SELECT sqlite_name FROM qv_meta_indexes WHERE table_name = ?1 AND index_name = ?2 COLLATE NOCASE"),
                             {DbParam{Variant(table), ftString}, DbParam{Variant(indexName), ftString}}, true);
    RowStore rows;
    if (!cursor->fetch(rows))
        throw EDatabaseError(QStringLiteral("Index '%1' not found").arg(indexName));
    cursor.reset();
    QString sqliteName = rows.value(0, 0, ftString).toString();
    if (sqliteName.isEmpty())
        throw EDatabaseError(QStringLiteral("The primary index cannot be deleted"));
    SqliteConnection::execute(QStringLiteral("DROP INDEX ") + quoteIdentifier(sqliteName), {});
    SqliteConnection::execute(QStringLiteral("DELETE FROM qv_meta_indexes WHERE table_name = ?1 AND index_name = ?2 COLLATE NOCASE"),
                              {DbParam{Variant(table), ftString}, DbParam{Variant(indexName), ftString}});
}

void FolderConnection::dropTable(const QString& tableIn)
{
    const QString table = resolveTableName(tableIn, QString());
    SqliteConnection::execute(QStringLiteral("DROP TABLE ") + quoteIdentifier(table), {});
    SqliteConnection::execute(QStringLiteral("DELETE FROM qv_meta_tables WHERE name = ?1"), {DbParam{Variant(table), ftString}});
    SqliteConnection::execute(QStringLiteral("DELETE FROM qv_meta_indexes WHERE table_name = ?1"), {DbParam{Variant(table), ftString}});
    m_tablesKnown = false;
}
