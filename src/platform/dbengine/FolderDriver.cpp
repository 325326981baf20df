/*
 * Presents a folder of dBASE, FoxPro and Paradox table files as one SQLite connection, with
 * optional extra tables in a store database file kept in the same folder. scanFiles keeps m_files
 * in step with the directory: each readable file is opened, added to m_registry and attached as a
 * temp virtual table that reads it, while a file that fails keeps its error so later use reports
 * why. Until something must be written the store is an in-memory database; ensureStore reopens the
 * connection on the store file, and openStore re-registers the module and re-attaches the known
 * files on the new handle. Table names are cached in tableSet until m_tablesKnown is cleared, and
 * prepareSql rewrites names such as ORDERS.DB or a name without extension before SQLite sees them.
 * Index definitions and table kinds that the files cannot hold live in the store's qv_meta_tables
 * and qv_meta_indexes.
 */
#include "platform/dbengine/FolderDriver.h"

#include "platform/dbengine/Database.h"
#include "platform/dbengine/RowStore.h"
#include "platform/dbengine/SqlText.h"
#include "platform/dbengine/legacy/DbfTable.h"
#include "platform/dbengine/legacy/ParadoxTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <map>
#include <set>

namespace {
// Gives the field types a table kind may hold; any kind other than DBASE or FOXPRO, including an
// empty one, gets the Paradox set. The sets are function statics, so they are built once and the
// returned reference stays valid.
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

// Same fallback as typesOf: an unrecognised kind is labelled Paradox, so messages match the rules
// actually applied.
QString kindLabel(const QString& kind)
{
    if (kind == QLatin1String("DBASE"))
        return QStringLiteral("dBASE");
    if (kind == QLatin1String("FOXPRO"))
        return QStringLiteral("FoxPro");
    return QStringLiteral("Paradox");
}

// With no field list, the expression's '+' joins become ';' on a copy of the text, so "LAST+FIRST"
// reads as the field list "LAST;FIRST" for SplitFieldNames; ix itself is left unchanged.
QString indexFieldText(const DbIndex& ix)
{
    return ix.fields.isEmpty() ? QString(ix.expression).replace(QLatin1Char('+'), QLatin1Char(';')) : ix.fields;
}

// Both tests ignore case; "X.DBF" does not end with ".DB", so a name matches at most one of the
// two.
bool isDbfName(const QString& name) { return name.endsWith(QLatin1String(".DBF"), Qt::CaseInsensitive); }
bool isParadoxName(const QString& name) { return name.endsWith(QLatin1String(".DB"), Qt::CaseInsensitive); }

// Anything that is not a DbfTable, a Paradox table or a null pointer, reports DBase3, the flavor
// used when none is known.
legacy::DbfFlavor flavorOf(const legacy::LegacyTable* table)
{
    auto* dbf = dynamic_cast<const legacy::DbfTable*>(table);
    return dbf ? dbf->flavor() : legacy::DbfFlavor::DBase3;
}

// The field of a dBASE or FoxPro file that holds a column of a definition.
legacy::DbfFieldSpec fileFieldFor(const DbColumn& c, bool foxPro)
{
    // The definition's column name is kept as the file field name; only FoxPro fields allow nulls.
    legacy::DbfFieldSpec f;
    f.name = c.name;
    f.nullable = foxPro;
    auto set = [&](char type, int length, int decimals = 0) {
        f.type = type;
        f.length = length;
        f.decimals = decimals;
    };
    // Memo-type fields take 4 bytes in a FoxPro record and 10 in a dBASE one; the memo, blob and
    // OLE cases below all use this width.
    const int memoLength = foxPro ? 4 : 10;
    switch (c.type) {
    case ftString: set('C', c.size); break;
    case ftSmallint: set('N', 6); break;
    // An 11-digit numeric field holds every 32-bit value with its sign, for example -2147483648.
    case ftInteger: foxPro ? set('I', 4) : set('N', 11); break;
    // FoxPro stores a double in 8 bytes; dBASE gets a 20-wide numeric field with 6 decimals.
    case ftFloat: foxPro ? set('B', 8) : set('F', 20, 6); break;
    // The column size becomes the decimal count, clamped to 0..15: size 20 gives 15 decimals, size
    // -1 gives 0.
    case ftBCD: set('N', 20, qBound(0, c.size, 15)); break;
    case ftCurrency: set('Y', 8); break;
    case ftDate: set('D', 8); break;
    // Timestamps exist only in FoxPro files, so a dBASE target rejects the column instead of
    // losing the time part.
    case ftDateTime:
        if (!foxPro)
            throw EDatabaseError(QStringLiteral("Field '%1': a dBASE table file cannot hold a timestamp").arg(c.name));
        set('T', 8);
        break;
    case ftBoolean: set('L', 1); break;
    case ftMemo: set('M', memoLength); break;
    case ftBlob: set(foxPro ? 'P' : 'B', memoLength); break;
    // These two types take a 10-byte 'B' field whatever the flavor.
    case ftGraphic:
    case ftTypedBinary: set('B', 10); break;
    case ftDBaseOle:
    case ftParadoxOle: set('G', memoLength); break;
    // Any other type, for example ftTime, cannot be stored in these files.
    default:
        throw EDatabaseError(QStringLiteral("Field '%1': a %2 table file cannot hold the type %3")
                                 .arg(c.name, foxPro ? QStringLiteral("FoxPro") : QStringLiteral("dBASE"), FieldTypeDisplayName(c.type)));
    }
    return f;
}

// The field of a Paradox file that holds a column of a definition.
legacy::ParadoxFieldSpec paradoxFieldFor(const DbColumn& c)
{
    namespace px = legacy::paradox;
    legacy::ParadoxFieldSpec f;
    f.name = c.name;
    f.size = c.size;
    switch (c.type) {
    case ftString: f.type = px::Alpha; break;
    case ftSmallint: f.type = px::Short; break;
    case ftInteger: f.type = px::Long; break;
    case ftFloat: f.type = px::Number; break;
    // The comma expression sets both the type and the size, clamping the size to 0..32.
    case ftBCD: f.type = px::Bcd, f.size = qBound(0, c.size, 32); break;
    case ftCurrency: f.type = px::Money; break;
    case ftDate: f.type = px::Date; break;
    case ftTime: f.type = px::Time; break;
    case ftDateTime: f.type = px::Timestamp; break;
    case ftBytes: f.type = px::Bytes; break;
    case ftAutoInc: f.type = px::AutoInc; break;
    case ftBoolean: f.type = px::Logical; break;
    case ftMemo: f.type = px::Memo; break;
    case ftFmtMemo: f.type = px::FmtMemo; break;
    case ftBlob: f.type = px::Binary; break;
    case ftGraphic: f.type = px::Graphic; break;
    case ftParadoxOle: f.type = px::Ole; break;
    default:
        throw EDatabaseError(QStringLiteral("Field '%1': a Paradox table file cannot hold the type %2").arg(c.name, FieldTypeDisplayName(c.type)));
    }
    // A memo with size 0 would keep nothing in the record, so it is raised to 1.
    if (legacy::paradox::isBlobType(f.type) && f.size == 0 && (f.type == px::Memo || f.type == px::FmtMemo))
        f.size = 1; // a memo keeps at least its first character in the record
    return f;
}

// Whether the table name in tokens [first, last] follows FROM or JOIN and
// has no alias of its own.
bool selectsFrom(const std::vector<sqltext::Token>& tokens, size_t first, size_t last)
{
    // With no token before the name it cannot follow FROM or JOIN.
    if (first == 0)
        return false;
    // Only the last token of the name matters for what follows it; for NAME . EXT it is the
    // extension.
    const size_t i = last;
    static const char* const follow[] = {"WHERE", "ORDER", "GROUP", "HAVING", "JOIN", "LEFT", "RIGHT", "INNER", "OUTER",
                                         "CROSS", "NATURAL", "ON", "UNION", "LIMIT", "EXCEPT", "INTERSECT", "USING", "WINDOW"};
    const QString& before = tokens[first - 1].text;
    // INTO, UPDATE and TABLE names are never given an alias, since only a select's table may carry
    // one.
    if (before.compare(QLatin1String("FROM"), Qt::CaseInsensitive) != 0 && before.compare(QLatin1String("JOIN"), Qt::CaseInsensitive) != 0)
        return false;
    // A name at the end of the text or followed by a symbol such as a comma, parenthesis or
    // semicolon has no alias.
    if (i + 1 >= tokens.size() || tokens[i + 1].kind == sqltext::TokenKind::End || tokens[i + 1].kind == sqltext::TokenKind::Symbol)
        return true;
    // A following quoted identifier or literal is taken as an alias the statement already has.
    if (tokens[i + 1].kind != sqltext::TokenKind::Word)
        return false;
    // A clause keyword after the name means no alias; any other word, as in "FROM ORDERS.DB O", is
    // the statement's own alias.
    for (const char* w : follow)
        if (tokens[i + 1].text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The tags of the index file a dBASE or FoxPro table keeps. A key that is
// a field, or character fields joined by "+", lists those fields; any other
// key is an expression index.
std::vector<DbIndex> indexTagsOf(const legacy::LegacyTable* table)
{
    // Tables other than dBASE or FoxPro files yield no tags.
    std::vector<DbIndex> out;
    auto* dbf = dynamic_cast<const legacy::DbfTable*>(table);
    if (!dbf)
        return out;
    // Field names match regardless of case, and the field's own spelling is what gets listed.
    auto fieldNamed = [&](const QString& name) -> const legacy::DbfField* {
        for (const legacy::DbfField& f : dbf->fields())
            if (f.name.compare(name, Qt::CaseInsensitive) == 0)
                return &f;
        return nullptr;
    };
    for (const legacy::DbfIndexTag& tag : dbf->indexTags()) {
        DbIndex ix;
        ix.name = tag.name;
        // For "LAST+FIRST" both parts must be character fields; a single part may be a field of
        // any type, while "UPPER(NAME)" finds no field and becomes an expression index.
        const QStringList parts = tag.expression.split(QLatin1Char('+'));
        QStringList fields;
        for (const QString& part : parts) {
            const legacy::DbfField* f = fieldNamed(part.trimmed());
            if (!f || (parts.size() > 1 && f->type != 'C'))
                break;
            fields << f->name;
        }
        // Only when every part matched a field is the tag listed as fields; otherwise its key text
        // is kept as an expression.
        if (fields.size() == parts.size()) {
            ix.fields = fields.join(QLatin1Char(';'));
        } else {
            ix.expression = tag.expression;
            ix.options |= ixExpression;
        }
        if (tag.unique)
            ix.options |= ixUnique;
        if (tag.descending)
            ix.options |= ixDescending;
        out.push_back(ix);
    }
    return out;
}

// Runs `work`, turning the file layer's errors into the engine's.
template <typename F>
auto fileGuard(F&& work) -> decltype(work())
{
    // Only the file layer's FileError is converted, keeping its message; any other exception
    // passes through, and the result type is whatever work returns.
    try {
        return work();
    } catch (const legacy::FileError& e) {
        throw EDatabaseError(e.message());
    }
}
} // namespace

FolderConnection::~FolderConnection() { FolderConnection::close(); }

void FolderConnection::open(const DbConnectParams& params)
{
    // The folder comes from the database parameter, surrounding blanks removed.
    QString folder = params.database.trimmed();
    if (folder.isEmpty())
        throw EDatabaseError(QStringLiteral("No folder was given (PATH)"));
    QFileInfo info(folder);
    // These checks throw before close(), so a failed open leaves any current connection as it was.
    if (!info.isDir())
        throw EDatabaseError(QStringLiteral("The folder %1 does not exist").arg(folder));
    // An unrecognised DEFAULT DRIVER value leaves m_defaultKind at its previous value.
    QString kind = ParamValue(params.extra, QStringLiteral("DEFAULT DRIVER")).toUpper();
    if (kind == QLatin1String("DBASE") || kind == QLatin1String("FOXPRO") || kind == QLatin1String("PARADOX"))
        m_defaultKind = kind;
    close();
    m_params = params;
    m_folder = info.absoluteFilePath();
    m_storePath = QDir(m_folder).filePath(QString::fromLatin1(StoreFileName));
    // The folder is treated as read-only when asked to be or when the process cannot write to it.
    m_folderReadOnly = params.readOnly || !QFileInfo(m_folder).isWritable();
    // Clearing the files and registry makes openStore attach nothing old and lets scanFiles open
    // every file afresh.
    m_files.clear();
    m_registry.clear();
    openStore(false);
}

void FolderConnection::openStore(bool create)
{
    DbConnectParams p = m_params;
    p.readOnly = m_folderReadOnly;
    p.create = create;
    // An existing store file is opened; otherwise, unless asked to create one, the connection
    // stays in memory.
    m_storeReal = create || QFileInfo::exists(m_storePath);
    // Until the store is needed the connection works in memory: the
    // folder's files are reached through virtual tables all the same.
    p.database = m_storeReal ? m_storePath : QStringLiteral(":memory:");
    SqliteConnection::open(p);
    // A read-only folder also makes the SQLite side read-only, whatever the parameters said.
    if (m_folderReadOnly)
        m_readOnly = true;
    m_tablesKnown = false;
    // The catalog tables are made only in a real, writable store; a read-only or in-memory one has
    // none.
    if (m_storeReal && !m_readOnly) {
        exec(QStringLiteral("CREATE TABLE IF NOT EXISTS qv_meta_tables (name TEXT PRIMARY KEY COLLATE NOCASE, kind TEXT NOT NULL)"));
        exec(QStringLiteral("CREATE TABLE IF NOT EXISTS qv_meta_indexes (table_name TEXT NOT NULL COLLATE NOCASE, "
                            "index_name TEXT, sqlite_name TEXT, fields TEXT, expression TEXT, options INTEGER, position INTEGER)"));
    }
    // The module is registered on this handle before any virtual table is attached, since temp
    // tables of a closed handle are gone.
    fileGuard([&] { legacy::RegisterLegacyModule(handle(), &m_registry); });
    // When ensureStore reopens the connection, m_files still holds the opened files, and they are
    // attached again on the new handle.
    for (auto& [key, entry] : m_files)
        if (entry.table)
            attachFile(entry);
    scanFiles();
}

void FolderConnection::close()
{
    // m_files and the registry survive a close; only the cached table set is marked stale.
    SqliteConnection::close();
    m_tablesKnown = false;
}

// Once the store is a real file this does nothing; otherwise it checks the folder is writable,
// then closes and reopens on the store file.
void FolderConnection::ensureStore()
{
    if (m_storeReal)
        return;
    checkWritable();
    SqliteConnection::close();
    openStore(true);
}

void FolderConnection::checkWritable() const
{
    if (m_folderReadOnly)
        throw EDatabaseError(QStringLiteral("The folder %1 is open read-only: nothing can be changed in it").arg(QDir::toNativeSeparators(m_folder)));
}

void FolderConnection::attachFile(FileTable& entry)
{
    // The virtual table is named after the file and gets the registry id as its argument, e.g.
    // ORDERS.DBF registered as 3 becomes temp."ORDERS.DBF" using the module with argument 3.
    exec(QStringLiteral("CREATE VIRTUAL TABLE temp.%1 USING %2(%3)")
             .arg(quoteIdentifier(entry.name), QLatin1String(legacy::LegacyModuleName))
             .arg(entry.id));
}

void FolderConnection::scanFiles()
{
    // A closed connection has no handle to attach tables to.
    if (!isOpen())
        return;
    const QStringList entries = QDir(m_folder).entryList(QDir::Files, QDir::Name);
    // Keys are upper-cased; if two files differ only in case, emplace keeps the first in name
    // order.
    std::map<QString, QString> present; // upper-cased -> actual
    for (const QString& e : entries)
        if (isDbfName(e) || isParadoxName(e))
            present.emplace(e.toUpper(), e);
    bool changed = false;
    for (auto it = m_files.begin(); it != m_files.end();) {
        auto p = present.find(it->first);
        // An entry is kept only when a file of the same key still exists with the exact same
        // spelling; a file renamed only in case is dropped and re-added.
        if (p != present.end() && p->second == it->second.name) {
            ++it;
            continue;
        }
        if (it->second.table) {
            // Open cursors are detached before their virtual table is dropped and its registry id
            // freed.
            detachCursors();
            exec(QStringLiteral("DROP TABLE IF EXISTS temp.%1").arg(quoteIdentifier(it->second.name)));
            m_registry.remove(it->second.id);
        }
        it = m_files.erase(it);
        changed = true;
    }
    for (const auto& [key, name] : present) {
        // Files already known are not reopened, so one changed on disk keeps its open table.
        if (m_files.count(key))
            continue;
        FileTable entry;
        entry.name = name;
        entry.path = QDir(m_folder).filePath(name);
        try {
            entry.paradox = isParadoxName(name);
            // Files are opened for writing only when the folder is writable.
            if (entry.paradox)
                entry.table = std::shared_ptr<legacy::LegacyTable>(legacy::ParadoxTable::open(entry.path, !m_folderReadOnly));
            else
                entry.table = std::shared_ptr<legacy::LegacyTable>(legacy::DbfTable::open(entry.path, !m_folderReadOnly));
            if (entry.table->fieldCount() == 0) {
                // SQL has no table without columns: listed, its structure
                // empty, and opening it says why it cannot be read.
                entry.noFields = true;
                // noFields is set before the throw so the catch below records the reason and
                // tableColumns can still list the table with no columns.
                throw legacy::FileError(QStringLiteral("%1 has no fields").arg(QDir::toNativeSeparators(entry.path)));
            }
            entry.id = m_registry.add(entry.table);
            // If attaching fails, SQLite's error arrives as EDatabaseError and is prefixed with
            // the file's path.
            attachFile(entry);
        } catch (const legacy::FileError& e) {
            entry.error = e.message();
        } catch (const EDatabaseError& e) {
            entry.error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(entry.path), e.message());
        }
        // On any failure the table and its registry id are released, but the entry is still stored
        // so the file stays listed and its use reports entry.error.
        if (!entry.error.isEmpty()) {
            if (entry.id)
                m_registry.remove(entry.id);
            entry.table.reset();
            entry.id = 0;
        }
        m_files.emplace(key, std::move(entry));
        changed = true;
    }
    // A change of files makes prepared statements and the cached table set stale.
    if (changed) {
        clearStatementCache();
        m_tablesKnown = false;
    }
}

FolderConnection::FileTable* FolderConnection::fileTable(const QString& name)
{
    // The lookup needs the full file name with extension, matched regardless of case; callers
    // resolve bare names first.
    auto it = m_files.find(name.toUpper());
    return it == m_files.end() ? nullptr : &it->second;
}

bool FolderConnection::isFileTable(const QString& table) { return fileTable(resolveTableName(table, QString())) != nullptr; }

const QHash<QString, QString>& FolderConnection::tableSet()
{
    if (!m_tablesKnown) {
        m_tablesKnown = true;
        m_tables.clear();
        // Store tables are listed only when the store is a real file.
        if (m_storeReal)
            for (const QString& t : SqliteConnection::tableNames(false))
                m_tables.insert(t.toUpper(), t);
        for (const auto& [key, entry] : m_files)
            m_tables.insert(key, entry.name); // a file wins over a store table of its name
    }
    return m_tables;
}

QStringList FolderConnection::tableNames(bool systemTables)
{
    (void)systemTables; // a folder has no system tables of its own
    // The folder is rescanned first so files added or removed since the last scan are listed.
    scanFiles();
    QStringList names = tableSet().values();
    names.sort(Qt::CaseInsensitive);
    return names;
}

std::vector<DbColumn> FolderConnection::tableColumns(const QString& tableIn)
{
    const QString table = resolveTableName(tableIn, QString());
    FileTable* file = fileTable(table);
    // Names that are not files are store or temp tables and go to SQLite.
    if (!file)
        return SqliteConnection::tableColumns(table);
    // A file with no fields lists no columns; any other unreadable file raises its recorded error.
    if (!file->table && file->noFields)
        return {};
    if (!file->table)
        throw EDatabaseError(file->error);
    std::vector<DbColumn> out;
    for (size_t i = 0; i < file->table->fieldCount(); ++i) {
        DbColumn c;
        c.name = file->table->fieldName(i);
        c.declaredType = file->table->declaredType(i);
        c.type = mapDeclaredType(c.declaredType, c.size);
        // Each column names the resolved file table as its origin.
        c.baseTable = table;
        c.baseColumn = c.name;
        out.push_back(c);
    }
    return out;
}

QString FolderConnection::extensionFor(const QString& kind) const
{
    // Only PARADOX gives ".DB"; DBASE, FOXPRO and an empty default all give ".DBF".
    return (kind.isEmpty() ? m_defaultKind : kind) == QLatin1String("PARADOX") ? QStringLiteral(".DB") : QStringLiteral(".DBF");
}

// The kind a new table of this name would get from its extension and the default kind.
QString FolderConnection::kindOfName(const QString& name) const
{
    if (name.endsWith(QLatin1String(".DB"), Qt::CaseInsensitive))
        return QStringLiteral("PARADOX");
    if (name.endsWith(QLatin1String(".DBF"), Qt::CaseInsensitive))
        return m_defaultKind == QLatin1String("FOXPRO") ? QStringLiteral("FOXPRO") : QStringLiteral("DBASE");
    return m_defaultKind;
}

QString FolderConnection::tableKind(const QString& tableIn)
{
    const QString table = resolveTableName(tableIn, QString());
    // A Paradox file is reported as PARADOX even when it could not be opened; an unreadable DBF
    // file falls through to the catalog and the name.
    if (FileTable* file = fileTable(table); file && (file->table || file->paradox)) {
        if (file->paradox || isParadoxName(file->name))
            return QStringLiteral("PARADOX");
        const auto flavor = flavorOf(file->table.get());
        // Both FoxPro flavors report FOXPRO; every other flavor is dBASE.
        return flavor == legacy::DbfFlavor::FoxPro || flavor == legacy::DbfFlavor::VisualFoxPro ? QStringLiteral("FOXPRO")
                                                                                                : QStringLiteral("DBASE");
    }
    // Store tables keep their kind in qv_meta_tables; a table without a catalog row falls back to
    // its name.
    if (m_storeReal) {
        auto cursor = openCursor(QStringLiteral("SELECT kind FROM qv_meta_tables WHERE name = ?1"), {DbParam{Variant(table), ftString}}, true);
        RowStore rows;
        if (cursor->fetch(rows))
            return rows.value(0, 0, ftString).toString();
    }
    return kindOfName(table);
}

QString FolderConnection::resolveTableName(const QString& name, const QString& kind)
{
    const auto& tables = tableSet();
    // The table set's own spelling is returned, or the name as given when it is not listed.
    auto actual = [&](const QString& n) { return tables.value(n.toUpper(), n); };
    if (tables.contains(name.toUpper()))
        return actual(name);
    // A name with no extension tries the kind's extension, then ".DB", then ".DBF": "orders" under
    // a dBASE default tries ORDERS.DBF first, so it wins over ORDERS.DB.
    if (QFileInfo(name).suffix().isEmpty()) {
        QStringList tries{name + extensionFor(kind)};
        tries << name + QStringLiteral(".DB") << name + QStringLiteral(".DBF");
        for (const QString& t : tries)
            if (tables.contains(t.toUpper()))
                return actual(t);
    }
    // An unknown name comes back unchanged, so SQLite reports it in its own words.
    return name;
}

QString FolderConnection::prepareSql(const QString& sql)
{
    // Table names of local SQL: "ORDERS.DB" written bare is one name, and a
    // name without extension means the table that has one.
    if (m_rewriting)
        return sql; // the catalog's own statements
    m_rewriting = true;
    // The destructor clears the flag on every way out, thrown errors included.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_rewriting};
    auto tokens = sqltext::Tokenize(sql);
    if (tokens.empty())
        return sql;
    // A copy rather than a reference, so later calls that rebuild the table set cannot change it
    // mid-loop.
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
    // A table file that could not be read is named with its reason.
    auto checkReadable = [&](const QString& name) {
        if (FileTable* file = fileTable(name); file && !file->table)
            throw EDatabaseError(file->error);
    };
    for (size_t i = 0; i < tokens.size(); ++i) {
        const auto& t = tokens[i];
        if (t.kind != sqltext::TokenKind::Word && t.kind != sqltext::TokenKind::QuotedIdent)
            continue;
        // A quoted name is taken as written; it is only checked for readability.
        if (t.kind == sqltext::TokenKind::QuotedIdent) {
            if (i > 0 && isTableKeyword(tokens[i - 1]))
                checkReadable(t.text);
            continue;
        }
        // NAME . EXT naming a table.
        if (i + 2 < tokens.size() && tokens[i + 1].kind == sqltext::TokenKind::Symbol && tokens[i + 1].text == QLatin1String(".")
            && tokens[i + 2].kind == sqltext::TokenKind::Word && tokens[i + 1].start == t.start + t.length
            && tokens[i + 2].start == tokens[i + 1].start + 1) {
            QString joined = t.text + QLatin1Char('.') + tokens[i + 2].text;
            if (tables.contains(joined.toUpper())) {
                const QString resolved = resolveTableName(joined, QString());
                checkReadable(resolved);
                out += QStringView(sql).mid(last, t.start - last);
                out += quoteIdentifier(resolved);
                // The engine reads NAME.EXT as it reads OWNER.TABLE: the
                // last part qualifies the columns.
                if (selectsFrom(tokens, i, i + 2))
                    out += QStringLiteral(" AS ") + quoteIdentifier(tokens[i + 2].text);
                last = tokens[i + 2].start + tokens[i + 2].length;
                // The dot and extension were consumed with the name, so scanning resumes after
                // them.
                i += 2;
                continue;
            }
        }
        // A bare name after FROM, JOIN, INTO, UPDATE or TABLE.
        if (i > 0 && isTableKeyword(tokens[i - 1]) && !(i + 1 < tokens.size() && tokens[i + 1].text == QLatin1String("."))) {
            QString resolved = resolveTableName(t.text, QString());
            checkReadable(resolved);
            // Only a name that is not itself a table but resolves to another one is rewritten,
            // e.g. "FROM orders" to FROM "ORDERS.DB" AS "orders"; names differing only in case are
            // left for SQLite.
            if (!tables.contains(t.text.toUpper()) && resolved.compare(t.text, Qt::CaseInsensitive) != 0) {
                out += QStringView(sql).mid(last, t.start - last);
                out += quoteIdentifier(resolved);
                // In a select the name as written still qualifies columns.
                if (selectsFrom(tokens, i, i))
                    out += QStringLiteral(" AS ") + quoteIdentifier(t.text);
                last = t.start + t.length;
            }
        }
    }
    // Everything after the last rewritten name is copied unchanged.
    out += QStringView(sql).mid(last);
    return out;
}

qint64 FolderConnection::execute(const QString& sql, const std::vector<DbParam>& params)
{
    // Any CREATE, DROP or ALTER can change the table set, which is marked stale after it runs.
    const bool ddl = sqltext::StartsWithWord(sql, QStringLiteral("CREATE")) || sqltext::StartsWithWord(sql, QStringLiteral("DROP"))
                     || sqltext::StartsWithWord(sql, QStringLiteral("ALTER"));
    if (ddl) {
        // DROP TABLE of a table file removes the file, as it would a table.
        auto tokens = sqltext::Tokenize(sql);
        if (tokens.size() >= 3 && sqltext::StartsWithWord(sql, QStringLiteral("DROP"))
            && tokens[1].text.compare(QLatin1String("TABLE"), Qt::CaseInsensitive) == 0) {
            // The table name follows DROP TABLE or DROP TABLE IF EXISTS.
            size_t at = 2;
            if (tokens.size() >= 5 && tokens[2].text.compare(QLatin1String("IF"), Qt::CaseInsensitive) == 0
                && tokens[3].text.compare(QLatin1String("EXISTS"), Qt::CaseInsensitive) == 0)
                at = 4;
            QString name = tokens[at].text;
            // A name split into NAME . EXT by the tokenizer is joined again, without regard to
            // spacing.
            if (tokens.size() >= at + 3 && tokens[at + 1].text == QLatin1String("."))
                name += QLatin1Char('.') + tokens[at + 2].text;
            if (isFileTable(name)) {
                // dropTable deletes the file and its companions, and the statement reports no
                // rows.
                dropTable(name);
                return 0;
            }
        }
        // Anything created while the store is in memory would be lost, so the store file is made
        // first.
        if (!m_storeReal && sqltext::StartsWithWord(sql, QStringLiteral("CREATE")))
            ensureStore();
    }
    qint64 n = fileGuard([&] { return SqliteConnection::execute(sql, params); });
    if (ddl)
        m_tablesKnown = false;
    return n;
}

void FolderConnection::checkKindRules(const DbTableDefinition& def, const QString& kind)
{
    const auto& allowed = typesOf(kind);
    // Character and byte fields may be up to 255 long in Paradox and 254 in dBASE or FoxPro.
    const int maxString = kind == QLatin1String("PARADOX") ? 255 : 254;
    for (const DbColumn& c : def.columns) {
        if (!allowed.count(c.type))
            throw EDatabaseError(QStringLiteral("Field '%1': a %2 table cannot hold the type %3")
                                     .arg(c.name, kindLabel(kind), FieldTypeDisplayName(c.type)));
        // A dBASE string of size 255 or a string of size 0 fails here.
        if ((c.type == ftString || c.type == ftBytes) && (c.size < 1 || c.size > maxString))
            throw EDatabaseError(QStringLiteral("Field '%1': the size must be from 1 to %2 in a %3 table")
                                     .arg(c.name)
                                     .arg(maxString)
                                     .arg(kindLabel(kind)));
    }
    int primaries = 0;
    for (const DbIndex& ix : def.indexes) {
        // Index fields come from the field list, or from the expression split at each '+'.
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
            // Only this definition's indexes are counted.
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
    // An empty kind stays empty until the name's extension decides it.
    QString kind = def.kind.isEmpty() ? QString() : def.kind.toUpper();
    // A name without extension gets the kind's, e.g. CUSTOMER under a dBASE default becomes
    // CUSTOMER.DBF and so a DBASE table.
    if (QFileInfo(def.name).suffix().isEmpty())
        def.name += extensionFor(kind);
    if (kind.isEmpty())
        kind = kindOfName(def.name);
    // The definition is checked before writability, so definition errors are reported even in a
    // read-only folder.
    checkKindRules(def, kind);
    checkWritable();
    // Rescanning first catches a file of that name made since the last scan.
    scanFiles();
    if (tableSet().contains(def.name.toUpper()))
        throw EDatabaseError(QStringLiteral("The table %1 already exists").arg(def.name));
    // Only a .DBF name of a dBASE or FoxPro kind, or a .DB name of the Paradox kind, becomes a
    // file; any other pairing, like CUSTOMER.DB as dBASE, goes into the store.
    if ((isDbfName(def.name) && kind != QLatin1String("PARADOX")) || (isParadoxName(def.name) && kind == QLatin1String("PARADOX"))) {
        createFileTable(def, kind);
        return;
    }
    ensureStore();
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
    // The table is listed before the catalog rows go in, so a failure there is undone by dropping
    // it.
    SqliteConnection::createTable(def);
    m_tablesKnown = false;
    try {
        execute(QStringLiteral("INSERT INTO qv_meta_tables (name, kind) VALUES (?1, ?2)"),
                {DbParam{Variant(def.name), ftString}, DbParam{Variant(kind), ftString}});
        int position = 0;
        // Only primary indexes get a catalog row here; position counts every index, so it records
        // the definition's order.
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

void FolderConnection::createFileTable(const DbTableDefinition& def, const QString& kind)
{
    // The table's files go into this folder and nowhere else.
    if (def.name.contains(QLatin1Char('/')) || def.name.contains(QLatin1Char('\\')) || QFileInfo(def.name).completeBaseName().isEmpty())
        throw EDatabaseError(QStringLiteral("The table name %1 cannot be the name of a file of the folder").arg(def.name));
    const QString path = QDir(m_folder).filePath(def.name);
    const bool paradox = kind == QLatin1String("PARADOX");
    if (paradox) {
        std::vector<legacy::ParadoxFieldSpec> fields;
        for (const DbColumn& c : def.columns)
            fields.push_back(paradoxFieldFor(c));
        // The number of fields in the primary index is the number of leading key fields the
        // Paradox file gets.
        int keyFields = 0; // checkKindRules made sure they lead
        for (const DbIndex& ix : def.indexes)
            if (ix.options & ixPrimary)
                keyFields = int(SplitFieldNames(indexFieldText(ix)).size());
        fileGuard([&] { legacy::ParadoxTable::create(path, fields, keyFields, 1252); });
    } else {
        const bool foxPro = kind == QLatin1String("FOXPRO");
        std::vector<legacy::DbfFieldSpec> fields;
        bool binaryMemo = false;
        for (const DbColumn& c : def.columns) {
            fields.push_back(fileFieldFor(c, foxPro));
            // Blob, graphic, typed binary and OLE columns all give 'B' or 'G' fields.
            binaryMemo = binaryMemo || fields.back().type == 'B' || fields.back().type == 'G';
        }
        // dBASE III+ where it can hold the fields (every reader knows it),
        // dBASE IV for binary memos; FoxPro tables are Visual FoxPro files,
        // which hold nulls, timestamps and money.
        const auto flavor = foxPro ? legacy::DbfFlavor::VisualFoxPro : binaryMemo ? legacy::DbfFlavor::DBase4 : legacy::DbfFlavor::DBase3;
        // Both file kinds are created with code page 1252.
        fileGuard([&] { legacy::DbfTable::create(path, flavor, fields, 1252); });
    }
    // The new file is opened and attached by the rescan; if it could not be opened, its error is
    // raised.
    scanFiles();
    FileTable* file = fileTable(def.name);
    if (!file || !file->table)
        throw EDatabaseError(file ? file->error : QStringLiteral("The table %1 was not created").arg(def.name));
    // A table without indexes needs no store.
    if (def.indexes.empty())
        return;
    try {
        // The files have no place for index definitions of ours: the store
        // keeps them. dBASE and FoxPro primary indexes carry their name; a
        // Paradox key is the file's own.
        ensureStore();
        int position = 0;
        for (const DbIndex& ix : def.indexes) {
            // A Paradox key is kept in the file itself; every other index is written to the
            // catalog with its place in the definition.
            if (!(paradox && (ix.options & ixPrimary)))
                writeIndexMeta(file->name, ix, QString(), position);
            ++position;
        }
    } catch (...) {
        // Any failure while writing index definitions deletes the new file again.
        dropTable(file->name);
        throw;
    }
}

void FolderConnection::createIndexes(const QString& table, const std::vector<DbIndex>& indexes)
{
    int position = 0;
    for (const DbIndex& ix : indexes) {
        // Primary indexes are skipped here, but position still counts them.
        if (!(ix.options & ixPrimary)) {
            DbIndex named = ix;
            // SQLite index names are database-wide: ours carry the table's.
            named.name = table + QLatin1Char('$') + (ix.name.isEmpty() ? QStringLiteral("IDX%1").arg(position) : ix.name);
            SqliteConnection::addIndex(table, named);
            // The catalog keeps the definition's own name next to the SQLite name.
            writeIndexMeta(table, ix, named.name, position);
        }
        ++position;
    }
}

void FolderConnection::writeIndexMeta(const QString& table, const DbIndex& ix, const QString& sqliteName, int position)
{
    // The fields column holds the names normalised to ';' joins, even for an expression index,
    // whose text is stored alongside.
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
    FileTable* file = fileTable(table);
    // An unreadable file raises its recorded error; past here file->table is set whenever file is.
    if (file && !file->table)
        throw EDatabaseError(file->error);
    // A key the file itself keeps (Paradox) comes first, unnamed.
    std::vector<DbIndex> fromFile;
    if (file && !file->table->primaryKey().isEmpty()) {
        DbIndex key;
        key.fields = file->table->primaryKey().join(QLatin1Char(';'));
        key.options = ixPrimary | ixUnique;
        fromFile.push_back(key);
    }
    // Then the tags of the index file the table keeps, as its header lists them.
    if (file) {
        // The index file's tags follow the key, in header order.
        const std::vector<DbIndex> tags = indexTagsOf(file->table.get());
        fromFile.insert(fromFile.end(), tags.begin(), tags.end());
    }
    // Without a store there is no catalog to read.
    if (!m_storeReal) {
        if (file)
            return fromFile;
        return SqliteConnection::tableIndexes(table); // raises: no such table
    }
    auto cursor = openCursor(QStringLiteral("SELECT index_name, fields, expression, options FROM qv_meta_indexes "
                                            "WHERE table_name = ?1 ORDER BY position"),
                             {DbParam{Variant(table), ftString}}, true);
    RowStore rows;
    // fetch is called until it reports no more rows, collecting every catalog row into rows.
    while (cursor->fetch(rows)) {
    }
    // Tables without catalog rows list only what the file or SQLite itself knows.
    if (rows.rowCount() == 0)
        return file ? fromFile : SqliteConnection::tableIndexes(table); // made by SQL of its own
    std::vector<DbIndex> primary = fromFile, others;
    for (qint64 r = 0; r < rows.rowCount(); ++r) {
        DbIndex ix;
        ix.name = rows.value(r, 0, ftString).toString();
        ix.fields = rows.value(r, 1, ftString).toString();
        ix.expression = rows.value(r, 2, ftString).toString();
        ix.options = unsigned(rows.value(r, 3, ftInteger).toInt());
        // An expression index lists no fields, so callers use its expression.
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
    checkWritable();
    // A Paradox key is part of the file, set when the table is made; other
    // indexes are definitions in the store, as for dBASE tables.
    if (FileTable* file = fileTable(table); file && isParadoxName(file->name) && (index.options & ixPrimary))
        throw EDatabaseError(QStringLiteral("The key of the Paradox table %1 is set when the table is created").arg(file->name));
    // The new index is checked against the table's current columns and its kind's rules.
    DbTableDefinition probe;
    probe.name = table;
    for (const DbColumn& c : tableColumns(table))
        probe.columns.push_back(c);
    probe.indexes.push_back(index);
    checkKindRules(probe, tableKind(table));
    // The new index goes after all the indexes the table already lists.
    int position = int(tableIndexes(table).size());
    ensureStore();
    // A file table gets only a catalog row; nothing is built in SQLite.
    if (isFileTable(table)) {
        writeIndexMeta(table, index, QString(), position);
        return;
    }
    // createIndexes numbers its one index 0, so the catalog row's position is corrected
    // afterwards.
    createIndexes(table, {index});
    SqliteConnection::execute(QStringLiteral("UPDATE qv_meta_indexes SET position = ?1 WHERE table_name = ?2 AND index_name = ?3"),
                              {DbParam{Variant(position), ftInteger}, DbParam{Variant(table), ftString},
                               DbParam{Variant(index.name), ftString}});
}

void FolderConnection::deleteIndex(const QString& tableIn, const QString& indexName)
{
    const QString table = resolveTableName(tableIn, QString());
    checkWritable();
    // Without a store there are no catalog rows, so no index can be found.
    if (!m_storeReal)
        throw EDatabaseError(QStringLiteral("Index '%1' not found").arg(indexName));
    // The index name matches regardless of case.
    auto cursor = openCursor(QStringLiteral("SELECT sqlite_name, options FROM qv_meta_indexes WHERE table_name = ?1 AND index_name = ?2 COLLATE NOCASE"),
                             {DbParam{Variant(table), ftString}, DbParam{Variant(indexName), ftString}}, true);
    RowStore rows;
    if (!cursor->fetch(rows))
        throw EDatabaseError(QStringLiteral("Index '%1' not found").arg(indexName));
    // The cursor is released before the statements that drop and delete.
    cursor.reset();
    QString sqliteName = rows.value(0, 0, ftString).toString();
    const bool primary = rows.value(0, 1, ftInteger).toInt() & ixPrimary;
    if (primary)
        throw EDatabaseError(QStringLiteral("The primary index cannot be deleted"));
    // Only store tables have a SQLite index; file tables' rows have an empty sqlite_name.
    if (!sqliteName.isEmpty())
        SqliteConnection::execute(QStringLiteral("DROP INDEX ") + quoteIdentifier(sqliteName), {});
    SqliteConnection::execute(QStringLiteral("DELETE FROM qv_meta_indexes WHERE table_name = ?1 AND index_name = ?2 COLLATE NOCASE"),
                              {DbParam{Variant(table), ftString}, DbParam{Variant(indexName), ftString}});
}

void FolderConnection::dropTable(const QString& tableIn)
{
    const QString table = resolveTableName(tableIn, QString());
    checkWritable();
    if (FileTable* file = fileTable(table)) {
        // A Paradox file that could not be opened for writing is not deleted; the table says why.
        if (isParadoxName(file->name) && file->table && !file->table->writable())
            throw EDatabaseError(QStringLiteral("The Paradox table %1 cannot be deleted: %2").arg(file->name, file->table->readOnlyReason()));
        // Cursors are detached before the virtual table is dropped and the registry id freed.
        detachCursors();
        if (file->table) {
            exec(QStringLiteral("DROP TABLE IF EXISTS temp.%1").arg(quoteIdentifier(file->name)));
            m_registry.remove(file->id);
        }
        // The flavor is read while the table is still open, as the memo file's path depends on it.
        const auto flavor = flavorOf(file->table.get());
        QStringList companions = isParadoxName(file->name) ? legacy::ParadoxTable::companionFiles(file->path)
                                                           : QStringList{legacy::DbfTable::memoPathOf(file->path, flavor)};
        if (auto* dbf = dynamic_cast<const legacy::DbfTable*>(file->table.get()))
            companions << dbf->indexPath(); // a production index goes with its table
        // The open table is released before its file is removed.
        file->table.reset();
        // Failing to remove the main file is an error; companion files that cannot be removed, or
        // have no path, are passed over.
        if (!QFile::remove(file->path))
            throw EDatabaseError(QStringLiteral("Cannot delete the file %1").arg(QDir::toNativeSeparators(file->path)));
        for (const QString& companion : companions)
            if (!companion.isEmpty())
                QFile::remove(companion);
        // The entry is erased only after its file is gone.
        m_files.erase(table.toUpper());
        clearStatementCache();
    } else {
        SqliteConnection::execute(QStringLiteral("DROP TABLE ") + quoteIdentifier(table), {});
    }
    // Catalog rows of the table go whether it was a file or a store table.
    if (m_storeReal) {
        SqliteConnection::execute(QStringLiteral("DELETE FROM qv_meta_tables WHERE name = ?1"), {DbParam{Variant(table), ftString}});
        SqliteConnection::execute(QStringLiteral("DELETE FROM qv_meta_indexes WHERE table_name = ?1"), {DbParam{Variant(table), ftString}});
    }
    m_tablesKnown = false;
}

void FolderConnection::emptyTable(const QString& tableIn)
{
    const QString table = resolveTableName(tableIn, QString());
    FileTable* file = fileTable(table);
    // Tables that are not files are emptied by SQLite.
    if (!file) {
        SqliteConnection::emptyTable(table);
        return;
    }
    checkWritable();
    if (!file->table)
        throw EDatabaseError(file->error);
    // Emptying a file cannot be undone with the transaction, so it is refused inside one.
    if (inTransaction())
        throw EDatabaseError(QStringLiteral("The table %1 cannot be emptied inside a transaction").arg(table));
    // Open cursors are detached before the file's records are removed.
    detachCursors();
    fileGuard([&] { file->table->empty(); });
}
