/*
 * Reads the rows of a SQL statement through a cursor on a TDatabase that the session opens by
 * name, and writes records back when the rows trace to one table and a key. openCursor finds that
 * key (the primary key among the columns, else the driver's row id added as a hidden first column)
 * and fills m_live, on which the INSERT, UPDATE, DELETE and read-back statements rely; these are
 * cached by a shape string naming their columns and key parts. Further cursors wrap the current
 * statement as a subquery: filtered on the server, resumed after a row, or read last rows first.
 * Inserts may go to a bulk writer instead, flushed by InternalClose.
 */
#include "platform/dbengine/DbDataSet.h"

#include "platform/dbengine/Database.h"
#include "platform/dbengine/FilterSql.h"
#include "platform/dbengine/OrderByClause.h"
#include "platform/dbengine/Session.h"
#include "platform/dbengine/SqlText.h"

#include <QScopeGuard>

#include <algorithm>
#include <utility>

// Only these two properties are stored at this level.
QV_DEFINE_CLASS(TDBDataSet, TDataSet, [](TClassBuilder<TDBDataSet>& b) {
    b.string(QStringLiteral("DatabaseName"), &TDBDataSet::DatabaseName, &TDBDataSet::SetDatabaseName);
    b.string(QStringLiteral("SessionName"), &TDBDataSet::SessionName, &TDBDataSet::SetSessionName);
})

TDBDataSet::TDBDataSet(TComponent* owner) : TDataSet(owner) {}

TDBDataSet::~TDBDataSet()
{
    // Errors from closing are swallowed, since a destructor must not throw.
    try {
        if (Active())
            Close();
    } catch (...) {
    }
    // A dataset still listed with its database is taken off, so the database's destructor does not
    // call forgetDatabase on it after it is gone.
    if (m_database)
        m_database->unregisterDataSet(this);
}

void TDBDataSet::SetDatabaseName(const QString& name)
{
    // Setting the same name returns before checkInactive.
    if (name == m_databaseName)
        return;
    checkInactive();
    m_databaseName = name;
}

TDatabase* TDBDataSet::OpenDatabase()
{
    // A blank name fails at once; the message names the component, or its class when the component
    // has no name.
    if (m_databaseName.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("%1: No database name was given").arg(Name().isEmpty() ? ClassName() : Name()));
    TDatabase* db = Session().OpenDatabase(m_databaseName);
    // When the session gives another database, the registration moves, so only the database in use
    // lists this dataset and closes it when it disconnects.
    if (db != m_database) {
        if (m_database)
            m_database->unregisterDataSet(this);
        m_database = db;
        db->registerDataSet(this);
    }
    return db;
}

[[gnu::hot]] DbConnection& TDBDataSet::conn()
{
    // The database is looked up once and kept; connection() then connects it when needed.
    if (!m_database)
        OpenDatabase();
    return m_database->connection();
}

[[gnu::hot]] bool TDBDataSet::CanModify() const
{
    // Writable only while open, with a table and key found by openCursor, and on a database not
    // marked read-only.
    return Active() && m_live.valid && !(m_database && m_database->ReadOnly());
}

// Every cursor column becomes a Column, the hidden row-id column too, so column indexes match the
// cursor's; only the visible columns become field definitions.
void TDBDataSet::setColumnsFromCursor(const std::vector<DbColumn>& cols, int hiddenColumn)
{
    struct Def {
        QString name;
        TFieldType type;
        int size;
        bool required;
    };
    std::vector<Column> columns;
    std::vector<Def> defs;
    columns.reserve(cols.size());
    defs.reserve(cols.size());
    auto taken = [&defs](const QString& name) {
        return std::any_of(defs.begin(), defs.end(),
                           [&](const Def& d) {
                               return d.name.size() == name.size() && d.name.compare(name, Qt::CaseInsensitive) == 0;
                           });
    };
    for (int i = 0; i < int(cols.size()); ++i) {
        const DbColumn& c = cols[size_t(i)];
        const bool hidden = i == hiddenColumn;
        columns.push_back(Column{c.name, c.type, hidden});
        if (hidden)
            continue;
        // Repeated names (a join's two ID columns) get a number.
        QString name = c.name.isEmpty() ? QStringLiteral("COLUMN%1").arg(i + 1) : c.name;
        // A name already taken gets the first free suffix: a second ID becomes ID_1, a third ID_2,
        // compared with case ignored. An unnamed column is named from its position counting hidden
        // columns, so with a hidden row id the first visible unnamed column is COLUMN2.
        if (taken(name)) {
            int n = 1;
            while (taken(name + QStringLiteral("_%1").arg(n)))
                ++n;
            name += QStringLiteral("_%1").arg(n);
        }
        // An unknown type is read as a string. Size is kept only for string, BCD and byte types
        // and is 0 elsewhere. An auto-increment column is never required, since the database fills
        // it.
        const TFieldType type = c.type == ftUnknown ? ftString : c.type;
        defs.push_back(Def{std::move(name), type,
                           IsStringType(type) || type == ftBCD || type == ftBytes || type == ftVarBytes ? c.size : 0,
                           c.required && !c.autoIncrement});
    }
    // The same statement read again, or sorted otherwise, has the same
    // definitions: they stay as they are.
    TFieldDefs& held = FieldDefs();
    // Definitions are compared position by position. A held definition with a precision counts as
    // different, since the ones made here never set one.
    bool same = held.Count() == int(defs.size());
    for (int i = 0; same && i < held.Count(); ++i) {
        const TFieldDef* d = held[i];
        const Def& def = defs[size_t(i)];
        same = d->Name() == def.name && d->DataType() == def.type && d->Size() == def.size && d->Required() == def.required
               && d->Precision() == 0;
    }
    // Only when anything differs are the definitions cleared and made again.
    if (!same) {
        held.Clear();
        for (Def& def : defs) {
            TFieldDef* d = held.AddFieldDef();
            d->SetName(def.name);
            d->SetDataType(def.type);
            d->SetSize(def.size);
            d->SetRequired(def.required);
        }
    }
    // The columns are set after the definitions, whether or not these changed.
    setColumns(std::move(columns));
}

void TDBDataSet::openCursor(const QString& sql, const std::vector<DbParam>& params, bool live, const QString& table,
                            int selectListStart, const QString& alias)
{
    OpenDatabase();
    DbConnection& c = conn();
    // Everything derived from the previous statement is reset first. m_lastWriteSql points into
    // m_writeSql, so it is cleared along with it.
    m_live = LiveTarget{};
    m_writeSql.clear();
    m_lastWriteSql = nullptr;
    m_selectListStart = selectListStart;
    m_alias = alias;
    // The statement is opened as given. Only when no key is found among its columns is it opened a
    // second time with the row id.
    auto cursor = c.openCursor(sql, params, true);
    // The cursor's own description, read in place (the cursor lives on in
    // the dataset).
    const std::vector<DbColumn>* described = &cursor->columns();
    // -1 means there is no hidden column; it becomes 0 when the row id is added.
    int hidden = -1;
    if (live && !table.isEmpty()) {
        // The table as the catalog names it (a folder table with its extension).
        QString resolved;
        try {
            // A table the catalog cannot resolve leaves resolved empty, and the name as given is
            // used instead.
            resolved = c.resolveTableName(table, QString());
        } catch (const EDatabaseError&) {
        }
        // A column belongs to the edited table when it has a base column and its base table equals
        // the name as given, its last dotted part ("sales.orders" gives "orders"), or the resolved
        // name.
        auto sameTable = [&](const DbColumn& col) {
            return !col.baseColumn.isEmpty()
                   && (col.baseTable.compare(table, Qt::CaseInsensitive) == 0
                       || col.baseTable.compare(table.section(QLatin1Char('.'), -1), Qt::CaseInsensitive) == 0
                       || (!resolved.isEmpty() && col.baseTable.compare(resolved, Qt::CaseInsensitive) == 0));
        };
        QStringList keyFields;
        // The last primary index listed gives the key fields, and an expression key such as "A+B"
        // is split as "A;B". An error while reading indexes leaves no key.
        try {
            for (const DbIndex& ix : c.tableIndexes(resolved.isEmpty() ? table : resolved))
                if (ix.options & ixPrimary)
                    keyFields = SplitFieldNames(ix.fields.isEmpty() ? QString(ix.expression).replace(QLatin1Char('+'), QLatin1Char(';')) : ix.fields);
        } catch (const EDatabaseError&) {
        }
        std::vector<int> keyColumns;
        // Each key field takes the first column of the table with that base name.
        for (const QString& k : keyFields) {
            for (int i = 0; i < int(described->size()); ++i)
                if (sameTable((*described)[size_t(i)])
                    && (*described)[size_t(i)].baseColumn.compare(k, Qt::CaseInsensitive) == 0) {
                    keyColumns.push_back(i);
                    break;
                }
        }
        // A key counts only when every part is among the columns; a partial key is dropped.
        if (keyFields.isEmpty() || keyColumns.size() != size_t(keyFields.size())) {
            keyColumns.clear();
            // No usable key among the columns: the driver's row identity,
            // read as a hidden first column.
            const QString rowId = c.rowIdColumn();
            // The row id needs a name from the driver and a known start of the select list. With
            // start 7, "SELECT a FROM t" becomes "SELECT <alias>.<row id> AS qv$rowid, a FROM t",
            // with the alias and qv$rowid quoted by the driver, so the row id is column 0.
            if (!rowId.isEmpty() && selectListStart >= 0) {
                QString withId = sql.left(selectListStart) + c.quoteIdentifier(alias) + QLatin1Char('.') + rowId
                                 + QStringLiteral(" AS ") + c.quoteIdentifier(QStringLiteral("qv$rowid")) + QStringLiteral(", ")
                                 + sql.mid(selectListStart);
                // When the server refuses the statement with the row id, the first cursor stays
                // and the dataset is read-only.
                try {
                    auto second = c.openCursor(withId, params, true);
                    cursor = std::move(second);
                    // described is pointed at the new cursor's columns, since the move destroys
                    // the first cursor.
                    described = &cursor->columns();
                    hidden = 0;
                    keyColumns.push_back(0);
                } catch (const EDatabaseError&) {
                }
            }
        }
        if (!keyColumns.empty()) {
            m_live.valid = true;
            m_live.table = resolved.isEmpty() ? table : resolved;
            m_live.keyColumns = keyColumns;
            m_live.rowIdColumn = hidden;
            // Each cursor column gets its base column when it comes from the edited table, the row
            // id's name for the hidden column, and "" otherwise. A "" column is never written, and
            // FieldsBound makes its default field read-only.
            for (int i = 0; i < int(described->size()); ++i) {
                const DbColumn& col = (*described)[size_t(i)];
                m_live.baseColumns.push_back(i == hidden ? c.rowIdColumn() : (sameTable(col) ? col.baseColumn : QString()));
                m_live.autoIncrement.push_back(col.autoIncrement || col.type == ftAutoInc);
            }
        }
    }
    // Base table and column, and whether a value is required, are kept for every column even when
    // nothing is writable, because columnsHoldAKey and mayBeNull read them.
    m_columnBases.clear();
    m_notNull.clear();
    for (int i = 0; i < int(described->size()); ++i) {
        const DbColumn& col = (*described)[size_t(i)];
        m_columnBases.emplace_back(col.baseTable, i == hidden ? c.rowIdColumn() : col.baseColumn);
        m_notNull.push_back(col.required);
    }
    // Definitions come first because prepareReadBack reads the columns they set; the cursor is
    // handed over last.
    setColumnsFromCursor(*described, hidden);
    prepareReadBack();
    setCursor(std::move(cursor));
    // m_cursorSql is the text the cursor runs, row id included when it was added. m_plainSql keeps
    // that text unfiltered as the base for OpenFilteredCursor.
    m_cursorSql = hidden >= 0 ? sql.left(selectListStart) + c.quoteIdentifier(alias) + QLatin1Char('.') + c.rowIdColumn()
                                    + QStringLiteral(" AS ") + c.quoteIdentifier(QStringLiteral("qv$rowid")) + QStringLiteral(", ")
                                    + sql.mid(selectListStart)
                              : sql;
    m_cursorParams = params;
    m_plainSql = m_cursorSql;
    m_plainParams = params;
    // Opened again (Refresh) while the server applies the filter: it does again.
    if (const FilterExpression* filter = sourceFilter()) {
        auto filtered = OpenFilteredCursor(filter, FilterOptions());
        if (!filtered)
            throw EDatabaseError(QStringLiteral("The filter can no longer be applied to the rows"));
        setCursor(std::move(filtered));
    }
}

// Returns nullptr when the dataset holds no statement, the database is not connected, or the
// filter cannot be put into SQL; the caller then filters on the client. Without a filter it goes
// back to the plain statement.
std::unique_ptr<DbCursor> TDBDataSet::OpenFilteredCursor(const FilterExpression* filter, unsigned options)
{
    if (m_plainSql.isEmpty() || !m_database || !m_database->Connected())
        return nullptr;
    DbConnection& c = conn();
    if (!filter) {
        auto cursor = c.openCursor(m_plainSql, m_plainParams, true);
        m_cursorSql = m_plainSql;
        m_cursorParams = m_plainParams;
        return cursor;
    }
    // Each field as the result column the outer WHERE names; a name the
    // result holds twice cannot be named there.
    QStringList names;
    // names lists every result column, hidden ones too, so a field whose name matches the row-id
    // column's also counts as repeated.
    for (const Column& col : columns())
        names << col.name;
    std::vector<filtersql::FieldColumn> fields;
    int def = 0;
    // There is one entry per visible column, in field-definition order (def counts only visible
    // columns). A name that is empty or appears more than once is passed without a name.
    for (const Column& col : columns()) {
        if (col.hidden)
            continue;
        const bool unique = !col.name.isEmpty()
                            && std::count_if(names.begin(), names.end(), [&](const QString& n) {
                                   return n.compare(col.name, Qt::CaseInsensitive) == 0;
                               }) == 1;
        fields.push_back(filtersql::FieldColumn{unique ? col.name : QString(), FieldDefs()[def]->DataType()});
        ++def;
    }
    // Condition parameters are numbered after the statement's own: with two plain parameters, the
    // first condition placeholder is 3.
    auto condition = filtersql::Translate(*filter, options & foCaseInsensitive, !(options & foNoPartialCompare), fields, c,
                                          int(m_plainParams.size()) + 1);
    if (!condition)
        return nullptr;
    const QString rowId = m_live.rowIdColumn >= 0 ? columns()[size_t(m_live.rowIdColumn)].name : QString();
    auto sql = filtersql::FilteredStatement(m_plainSql, condition->sql, names, c, rowId);
    if (!sql)
        return nullptr;
    // Parameters follow the same order: the plain ones first, then the condition's.
    std::vector<DbParam> params = m_plainParams;
    params.insert(params.end(), condition->params.begin(), condition->params.end());
    std::unique_ptr<DbCursor> cursor;
    try {
        cursor = c.openCursor(*sql, params, true);
    } catch (const EDatabaseError&) {
        return nullptr; // a type the server will not compare so: the client filters
    }
    // The current statement changes only when the filtered cursor opened, so a failure leaves the
    // previous statement in force.
    m_cursorSql = *sql;
    m_cursorParams = std::move(params);
    return cursor;
}

qint64 TDBDataSet::SourceRecordCount()
{
    // -1 means unknown: there is no source filter, or countOf failed.
    if (!sourceFilter() || m_cursorSql.isEmpty())
        return -1;
    return countOf([this](DbConnection&, std::vector<DbParam>& params) {
        params = m_cursorParams;
        return sqltext::CountStatement(m_cursorSql);
    });
}

// The builder fills params and returns the statement. An empty statement, no row or any Exception
// gives -1. The count is the first column of the first row, read as a 64-bit integer.
qint64 TDBDataSet::countOf(const std::function<QString(DbConnection&, std::vector<DbParam>&)>& statement)
{
    try {
        DbConnection& c = conn();
        std::vector<DbParam> params;
        const QString sql = statement(c, params);
        if (sql.isEmpty())
            return -1;
        auto cursor = c.openCursor(sql, params, true);
        RowStore rows;
        if (!cursor->fetch(rows))
            return -1;
        return rows.value(0, 0, ftLargeint).toInt64();
    } catch (const Exception&) {
        return -1;
    }
}

std::unique_ptr<DbCursor> TDBDataSet::ReopenCursor()
{
    // Opens the statement in force again, filtered or not, with its parameters.
    if (m_cursorSql.isEmpty() || !m_database || !m_database->Connected())
        return nullptr;
    return conn().openCursor(m_cursorSql, m_cursorParams, true);
}

void TDBDataSet::closeCursor() { setCursor(nullptr); }

std::vector<int> TDBDataSet::RowKeyColumns() const
{
    return m_live.valid ? m_live.keyColumns : std::vector<int>();
}

QString TDBDataSet::withRowIdColumn(const QString& sql)
{
    // Adds the hidden row id the way openCursor did, so a statement made from the plain one still
    // holds it as column 0. The text is left unchanged when there is no hidden row id or no known
    // select-list start.
    if (m_live.rowIdColumn < 0 || m_selectListStart < 0)
        return sql;
    DbConnection& c = conn();
    return sql.left(m_selectListStart) + c.quoteIdentifier(m_alias) + QLatin1Char('.') + c.rowIdColumn()
           + QStringLiteral(" AS ") + c.quoteIdentifier(QStringLiteral("qv$rowid")) + QStringLiteral(", ")
           + sql.mid(m_selectListStart);
}

int TDBDataSet::columnForName(const QString& name) const
{
    // The driver's row-id name finds the hidden column; asking for that name goes through
    // connection(), which connects when needed. Other names match only visible columns, the first
    // one with case ignored. The result is -1 when nothing matches.
    if (m_live.rowIdColumn >= 0 && m_database
        && name.compare(m_database->connection().rowIdColumn(), Qt::CaseInsensitive) == 0)
        return m_live.rowIdColumn;
    for (int i = 0; i < int(columns().size()); ++i)
        if (!columns()[size_t(i)].hidden && columns()[size_t(i)].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

std::unique_ptr<DbCursor> TDBDataSet::openReadCursor(const QString& sql, const std::vector<DbParam>& params)
{
    // Rows read by another statement are stored by position, so they must have as many columns as
    // the dataset; otherwise this throws.
    auto cursor = conn().openCursor(sql, params, true);
    if (cursor->columns().size() != columns().size())
        throw EDatabaseError(QStringLiteral("The rows read again do not have the dataset's columns"));
    return cursor;
}

namespace {
// The names of an ORDER BY list of plain ascending columns ("a, t.b,
// "C" ASC"); empty when it holds anything else.
QStringList plainOrderNames(const QString& list)
{
    QStringList names;
    // For example, "a, t.b, "C" ASC" gives a, b, C. An item with '(' or an inner space (DESC,
    // COLLATE, NULLS LAST), or an empty item, makes the whole list empty.
    for (QString item : list.split(QLatin1Char(','))) {
        item = item.trimmed();
        if (item.endsWith(QStringLiteral(" ASC"), Qt::CaseInsensitive))
            item.chop(4);
        item = item.trimmed();
        if (item.isEmpty() || item.contains(QLatin1Char('(')) || item.contains(QLatin1Char(' ')))
            return {};
        QString last = item.section(QLatin1Char('.'), -1);
        // Quotes are taken off the last part when it opens with a quote character: its first and
        // last characters are dropped.
        if (last.size() >= 2 && (last.startsWith(QLatin1Char('"')) || last.startsWith(QLatin1Char('`'))
                                 || last.startsWith(QLatin1Char('['))))
            last = last.mid(1, last.size() - 2);
        names << last;
    }
    return names;
}
} // namespace

// The columns of the statement's outer ORDER BY when they are plain
// ascending columns that include the key (so that the order tells every row
// apart and can be sought or reversed on the server); empty otherwise.
std::vector<int> TDBDataSet::plainOrderColumns()
{
    // Needs the current statement and an open connection.
    if (m_cursorSql.isEmpty() || !m_database || !m_database->Connected())
        return {};
    return plainOrderColumns(sqltext::FindOuterOrderBy(m_cursorSql));
}

std::vector<int> TDBDataSet::plainOrderColumns(const sqltext::OrderByPlace& place)
{
    // Without an outer ORDER BY there is nothing to seek on.
    if (place.start < 0)
        return {};
    QString rest = m_cursorSql.mid(place.end).trimmed();
    if (rest.endsWith(QLatin1Char(';')))
        rest.chop(1);
    if (!rest.trimmed().isEmpty())
        return {}; // LIMIT, OFFSET and the like
    QString list = m_cursorSql.mid(place.start, place.end - place.start).trimmed();
    // The clause text begins with ORDER: its five letters are skipped, and BY must follow.
    list = list.mid(5).trimmed(); // "ORDER"
    if (!list.startsWith(QStringLiteral("BY"), Qt::CaseInsensitive))
        return {};
    const QStringList names = plainOrderNames(list.mid(2));
    std::vector<int> cols;
    for (const QString& n : names) {
        int col = -1;
        // A name is matched first against the edited table's base columns, then as a result column
        // name. One unmatched name makes the whole order unusable.
        for (int i = 0; i < int(m_live.baseColumns.size()) && col < 0; ++i)
            if (m_live.baseColumns[size_t(i)].compare(n, Qt::CaseInsensitive) == 0)
                col = i;
        if (col < 0)
            col = columnForName(n);
        if (col < 0)
            return {};
        cols.push_back(col);
    }
    if (cols.empty())
        return {};
    // With a live key, every key column must be in the order: an order on name alone gives
    // nothing, while name then id gives both columns. Without a live key, a unique index of one
    // table must be covered.
    if (m_live.valid) {
        for (int k : m_live.keyColumns)
            if (std::find(cols.begin(), cols.end(), k) == cols.end())
                return {}; // the order does not tell rows apart
        return cols;
    }
    return columnsHoldAKey(cols) ? cols : std::vector<int>();
}

// All columns must come from one base table with known base columns. An index of that table that
// is primary or unique, with all its fields among them, makes the order tell rows apart: customer
// and number qualify with a unique index on CUSTOMER;NUMBER, while number alone does not.
bool TDBDataSet::columnsHoldAKey(const std::vector<int>& cols)
{
    QString table;
    QStringList fields;
    for (int col : cols) {
        if (col >= int(m_columnBases.size()))
            return false;
        const auto& [base, column] = m_columnBases[size_t(col)];
        if (base.isEmpty() || column.isEmpty() || (!table.isEmpty() && base.compare(table, Qt::CaseInsensitive) != 0))
            return false;
        table = base;
        fields << column;
    }
    // An error while reading the catalog counts as no key.
    try {
        for (const DbIndex& ix : conn().tableIndexes(table)) {
            if (!(ix.options & (ixPrimary | ixUnique)) || ix.fields.isEmpty())
                continue;
            const QStringList keys = SplitFieldNames(ix.fields);
            if (std::all_of(keys.begin(), keys.end(),
                            [&](const QString& k) { return fields.contains(k, Qt::CaseInsensitive); }))
                return true;
        }
    } catch (const Exception&) {
    }
    return false;
}

// Rows after a known one: the statement (without its ORDER BY) as a
// subquery with the row's values as a bound lower limit, so the server
// seeks there.
const TDBDataSet::AfterStatement& TDBDataSet::afterStatement()
{
    // The statement is cached for one connection and one statement text; a new connection or
    // another statement builds it again.
    DbConnection& c = conn();
    if (m_after && m_after->connection == &c && m_after->forSql == m_cursorSql)
        return *m_after;
    AfterStatement after;
    after.forSql = m_cursorSql;
    after.connection = &c;
    // The statement is read once: its order, and the text before it.
    const sqltext::OrderByPlace place = sqltext::FindOuterOrderBy(m_cursorSql);
    after.columns = plainOrderColumns(place);
    // Empty columns leave sql empty, and ReopenCursorAfter then gives nullptr.
    if (!after.columns.empty()) {
        // The clause runs to the end (a plain order has nothing after it):
        // the statement without it is the text before it.
        const QString unordered = sqltext::TrimStatement(m_cursorSql.left(place.start));
        QStringList outer, marks;
        // Placeholders are numbered after the statement's own parameters, because
        // ReopenCursorAfter appends the row's values after them.
        int param = int(m_cursorParams.size());
        for (int col : after.columns) {
            outer << c.quoteIdentifier(columns()[size_t(col)].name);
            marks << c.placeholder(++param);
        }
        // One column compares plainly; several compare as row values, as in (a, b) > (p1, p2).
        const QString lhs = outer.size() == 1 ? outer[0] : QLatin1Char('(') + outer.join(QStringLiteral(", ")) + QLatin1Char(')');
        const QString rhs = marks.size() == 1 ? marks[0] : QLatin1Char('(') + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
        QString condition = lhs + QStringLiteral(" > ") + rhs;
        // Where NULL sorts after every value, the rows after the known one
        // also hold those whose first differing column is NULL (the known
        // row holds none): the comparison alone leaves them out.
        if (!c.nullsSortFirst()) {
            // Each column that may be null adds the rows that are equal on the columns before it
            // and null in it. For a and b both nullable the condition is ((a, b) > (p1, p2) OR (a
            // IS NULL) OR (a = p1 AND b IS NULL)).
            QStringList nullRows, equal;
            for (size_t i = 0; i < after.columns.size(); ++i) {
                if (mayBeNull(after.columns[i]))
                    nullRows << QLatin1Char('(') + QStringList(equal + QStringList{outer[int(i)] + QStringLiteral(" IS NULL")}).join(QStringLiteral(" AND ")) + QLatin1Char(')');
                equal << outer[int(i)] + QStringLiteral(" = ") + marks[int(i)];
            }
            if (!nullRows.isEmpty())
                condition = QLatin1Char('(') + condition + QStringLiteral(" OR ") + nullRows.join(QStringLiteral(" OR ")) + QLatin1Char(')');
        }
        // The outer ORDER BY names the result columns as the subquery qv_after exposes them.
        after.sql = QStringLiteral("SELECT * FROM (%1) qv_after WHERE %2 ORDER BY %3")
                        .arg(unordered, condition, outer.join(QStringLiteral(", ")));
    }
    m_after = std::move(after);
    return *m_after;
}

bool TDBDataSet::mayBeNull(int column) const
{
    // The row id and key columns are never null; any other column is taken as nullable unless the
    // cursor marked it required.
    if (column == m_live.rowIdColumn || std::find(m_live.keyColumns.begin(), m_live.keyColumns.end(), column) != m_live.keyColumns.end())
        return false;
    return column >= int(m_notNull.size()) || !m_notNull[size_t(column)];
}

std::unique_ptr<DbCursor> TDBDataSet::ReopenCursorAfter(const std::vector<Variant>& row)
{
    if (m_cursorSql.isEmpty() || !m_database || !m_database->Connected())
        return nullptr;
    const AfterStatement& after = afterStatement();
    if (after.columns.empty())
        return nullptr;
    // Every order column needs a value in the row: a null cannot be placed by the comparison, so
    // the result is nullptr.
    for (int col : after.columns)
        if (col >= int(row.size()) || row[size_t(col)].isEmptyOrNull())
            return nullptr;
    // The row's values follow the statement's parameters in order-column order, matching the
    // placeholders that afterStatement numbered.
    std::vector<DbParam> params = m_cursorParams;
    for (int col : after.columns)
        params.push_back(DbParam{row[size_t(col)], columns()[size_t(col)].type});
    return openReadCursor(after.sql, params);
}

// The last rows: the statement (without its ORDER BY) as a subquery read
// in the reverse order, as many rows as asked.
std::unique_ptr<DbCursor> TDBDataSet::ReopenCursorReversed(qint64 rows)
{
    // Needs a plain order that tells rows apart, and rows <= 0 gives nullptr. With rows 50 and an
    // order on id, the outer statement ends with ORDER BY id DESC LIMIT 50 (id quoted by the
    // driver), so the rows come last first.
    const std::vector<int> cols = plainOrderColumns();
    if (cols.empty() || rows <= 0)
        return nullptr;
    DbConnection& c = conn();
    QStringList outer;
    for (int col : cols)
        outer << c.quoteIdentifier(columns()[size_t(col)].name) + QStringLiteral(" DESC");
    const QString sql = QStringLiteral("SELECT * FROM (%1) qv_last ORDER BY %2 LIMIT %3")
                            .arg(sqltext::StripOuterOrderBy(m_cursorSql), outer.join(QStringLiteral(", ")))
                            .arg(rows);
    try {
        return openReadCursor(sql, m_cursorParams);
    } catch (const Exception&) {
        return nullptr; // the server cannot: the rows are read in order
    }
}

void TDBDataSet::FieldsBound()
{
    // Columns that do not come from the edited table cannot be written.
    if (!m_live.valid || !DefaultFields())
        return;
    // Only default fields of a live dataset are touched; persistent fields keep the ReadOnly they
    // were given.
    for (int i = 0; i < FieldCount(); ++i) {
        TField* f = Fields(i);
        int col = f->valueIndex();
        if (f->FieldKind() == fkData && col >= 0 && col < int(m_live.baseColumns.size()) && m_live.baseColumns[size_t(col)].isEmpty())
            f->SetReadOnly(true);
    }
}

void TDBDataSet::InternalClose()
{
    // Records queued reach the server; a refusal waits for the next flush.
    if (m_appendsQueued && m_appendWriter && !m_appendWriter->flush(&m_queueFailure) && m_queueFailure.isEmpty())
        m_queueFailure = QStringLiteral("The database refused the rows");
    // All state tied to this statement goes: the writer, the live target, and the read-back and
    // after statements. m_writeSql stays until the next openCursor clears it.
    m_appendWriter.reset();
    m_appendWriterAsked = false;
    closeCursor();
    m_live = LiveTarget{};
    m_readBackSql.clear();
    m_readBackColumns.clear();
    m_readBackOthers.clear();
    m_after.reset();
    // The dataset is taken off the database so the database no longer closes or forgets it; the
    // next open looks the database up again.
    if (m_database) {
        m_database->unregisterDataSet(this);
        m_database = nullptr;
    }
}

[[gnu::hot]] void TDBDataSet::InternalPostRecord(bool inserting, const std::vector<Variant>* oldValues, std::vector<Variant>& values)
{
    if (!m_live.valid)
        throw EDatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
    DbConnection& c = conn();
    // The parameter list is kept from record to record (rows are written
    // one after another): its values are written over, and stay until the
    // next record is written.
    std::vector<DbParam>& params = m_writeParams;
    // The statement's text depends only on which columns it names (and
    // which keys are null), so it is built once for each such set.
    m_insertWritten = false;
    // m_insertWritten was cleared first, so a queued insert, a failed one or an update never
    // counts as a written insert for WrittenRecordKey. With queued appends on, an insert that the
    // bulk writer takes ends here.
    if (inserting && m_queueAppends && queueInsert(values))
        return;
    if (inserting) {
        // The values are bound where they are, in the record. A column is
        // named when it has a value and the table holds it; the statement
        // run for the previous record serves when it named the same ones
        // (compared as the columns are gone through).
        const size_t count = values.size();
        // The shape holds a kind letter, one character per value column ('1' when named) and one
        // per key part. For values [row id, id null and auto-increment, name "x"] with the row id
        // as key, the shape is "I0010" and the statement is INSERT INTO t (name) VALUES (p1).
        const size_t shapeSize = count + m_live.keyColumns.size() + 1;
        auto named = [&](size_t i) {
            return int(i) != m_live.rowIdColumn && !m_live.baseColumns[i].isEmpty();
        };
        std::vector<DbParamRef>& refs = m_writeRefs;
        refs.clear();
        const std::vector<Column>& cols = columns();
        // last is the previous shape past its letter, compared as the values are gone through; a
        // shape of another length never matches.
        const char* last = m_lastWriteSql && m_lastWriteShape.size() == shapeSize ? m_lastWriteShape.data() + 1 : nullptr;
        bool same = last != nullptr;
        bool someNull = false;
        for (size_t i = 0; i < count; ++i) {
            const Variant& value = values[i];
            bool bound = false;
            if (value.isEmptyOrNull())
                someNull = true;
            else if (named(i)) {
                // The refs point at the values in place, in the caller's record, which lives
                // through executeRefs.
                refs.push_back(DbParamRef{&value, cols[i].type});
                bound = true;
            }
            same = same && last[i] == (bound ? '1' : '0');
        }
        if (same) [[likely]] {
            c.executeRefs(*m_lastWriteSql, refs);
            // Null values were left out so their columns take their defaults; completeInserted
            // then reads back the keys the database gave.
            if (someNull)
                completeInserted(c, values);
            m_insertWritten = true;
            return;
        }
        // The statement's text depends only on which columns it names.
        std::string& shape = m_insertShape;
        shape.assign(shapeSize, '0');
        shape[0] = 'I';
        for (size_t i = 0; i < count; ++i)
            if (!values[i].isEmptyOrNull() && named(i))
                shape[i + 1] = '1';
        // Statements are cached by shape; when no column is named, the insert uses DEFAULT VALUES.
        auto it = m_writeSql.find(shape);
        if (it == m_writeSql.end()) {
            QStringList names, marks;
            for (int i = 0; i < int(values.size()); ++i)
                if (shape[size_t(i) + 1] == '1') {
                    names << c.quoteIdentifier(m_live.baseColumns[size_t(i)]);
                    marks << c.placeholder(int(marks.size()) + 1);
                }
            const QString table = c.quoteTableName(m_live.table);
            QString sql = names.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)
                                          : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
            it = m_writeSql.emplace(shape, sql).first;
        }
        // The shape is remembered for the fast path. The pointer into m_writeSql holds until
        // openCursor clears the map, and m_lastWriteSql with it.
        m_lastWriteShape = shape;
        m_lastWriteSql = &it->second;
        c.executeRefs(it->second, refs);
        if (someNull)
            completeInserted(c, values);
        m_insertWritten = true;
        return;
    }
    params.clear();
    // Updates name only table columns whose value changed: between null and non-null, or to an
    // unequal value. With three columns where only the third changed and one non-null key, the
    // shape is "U0011" and the statement is UPDATE t SET name = p1 WHERE id = p2.
    std::string shape(values.size() + m_live.keyColumns.size() + 1, '0');
    shape[0] = 'U';
    for (int i = 0; i < int(values.size()); ++i) {
        const QString& base = m_live.baseColumns[size_t(i)];
        if (base.isEmpty() || i == m_live.rowIdColumn)
            continue;
        const Variant& before = (*oldValues)[size_t(i)];
        const Variant& after = values[size_t(i)];
        if (before.isEmptyOrNull() == after.isEmptyOrNull() && (after.isEmptyOrNull() || Variant::equals(before, after)))
            continue;
        params.push_back(DbParam{after, columns()[size_t(i)].type});
        shape[size_t(i) + 1] = '1';
    }
    // When nothing changed, no statement runs.
    if (params.empty())
        return;
    // Key values come from the old record, so a record whose key was edited is still found.
    addKeyParams(*oldValues, params, shape, int(values.size()) + 1);
    auto it = m_writeSql.find(shape);
    if (it == m_writeSql.end()) {
        QStringList sets;
        for (int i = 0; i < int(values.size()); ++i)
            if (shape[size_t(i) + 1] == '1')
                sets << c.quoteIdentifier(m_live.baseColumns[size_t(i)]) + QStringLiteral(" = ")
                            + c.placeholder(int(sets.size()) + 1);
        QString sql = QStringLiteral("UPDATE %1 SET %2").arg(c.quoteTableName(m_live.table), sets.join(QStringLiteral(", ")));
        sql += keyCondition(shape, int(values.size()) + 1, int(sets.size()) + 1);
        it = m_writeSql.emplace(shape, sql).first;
    }
    // When no row changed, the row no longer matches its old key, and the post fails.
    if (c.execute(it->second, params) == 0)
        throw EDatabaseError(QStringLiteral("The record was changed or deleted by another user"));
}

void TDBDataSet::SetQueuedAppends(bool on)
{
    // Sets the value both for now and for after an apply. Turning it off lets the writer go and
    // clears the queued flag and any kept failure.
    m_queueAppends = m_queueOutsideApply = on;
    if (!on) {
        m_appendWriter.reset();
        m_appendWriterAsked = false;
        m_appendsQueued = false;
        m_queueFailure.clear();
    }
}

bool TDBDataSet::FlushQueuedAppends(QString* error)
{
    // The queued flag and the kept failure are taken first, so a second call reports neither
    // again. A failure kept from InternalClose replaces the writer's error text and makes the
    // result false.
    const bool queued = m_appendsQueued;
    m_appendsQueued = false;
    const QString failure = std::exchange(m_queueFailure, QString());
    bool ok = !queued || !m_appendWriter || m_appendWriter->flush(error);
    if (!failure.isEmpty()) {
        if (error)
            *error = failure;
        ok = false;
    }
    return ok;
}

bool TDBDataSet::QueueNewRecord(const std::vector<TField*>& fields, const std::vector<Variant>& values)
{
    // Append, the field writes and Post would do more than this where
    // anything listens, where the dataset still reads rows (Post lets its
    // cursor go first) or where a record is open. Controls linked while they
    // are disabled hear nothing of the record either way: the caller reads
    // the dataset again before it enables them.
    if (!m_queueAppends || !PostWritesRecordAlone() || !CanModify() || ForwardOnly() || CachedUpdates() || State() != dsBrowse || !allFetched()
        || (HasDataSources() && !ControlsDisabled()) || BeforeInsert || AfterInsert || OnNewRecord || BeforePost
        || AfterPost || OnPostError || BeforeScroll || AfterScroll || OnCalcFields || fields.size() != values.size())
        return false;
    // Every column, hidden ones included, starts null; only the values given overwrite it.
    const size_t width = columns().size();
    m_newRecord.assign(width, Variant::Null());
    // However it ends, the copies held here let go, so that the reader's
    // record can take its next texts in place.
    const auto letGo = qScopeGuard([this] {
        for (Variant& v : m_newRecord)
            v.setNull();
    });
    // Each value must go to a data field of this dataset that is not read-only and has no
    // handlers, and the field must store the value unchanged. Any other case returns false, and
    // the caller takes the usual Append and Post path.
    for (size_t k = 0; k < fields.size(); ++k) {
        const TField* f = fields[k];
        const Variant& value = values[k];
        const int idx = f->valueIndex();
        // Written as the field's own write keeps it: a value of its kind
        // as it is, a null as null; anything else is converted or refused
        // there.
        if (f->DataSet() != this || f->FieldKind() != fkData || f->ReadOnly() || f->OnValidate || f->OnChange
            || idx < 0 || size_t(idx) >= width || !(value.isEmptyOrNull() || f->TakesAsIs(value)))
            return false;
        if (!value.isEmptyOrNull())
            m_newRecord[size_t(idx)] = value;
    }
    // Every field must be a data field, and a required field other than auto-increment needs a
    // value.
    for (int i = 0; i < FieldCount(); ++i) {
        const TField* f = Fields(i);
        const int idx = f->valueIndex();
        const bool inRecord = idx >= 0 && size_t(idx) < width;
        // A calculated field would be computed; a required one left null
        // is refused by Post with its own message.
        if (f->FieldKind() != fkData
            || (f->Required() && f->DataType() != ftAutoInc && (!inRecord || m_newRecord[size_t(idx)].isEmptyOrNull())))
            return false;
    }
    // Only a live dataset queues.
    const bool queued = m_live.valid && queueInsert(m_newRecord);
    // The values are in the writer's piece now: its parameters let go too.
    for (DbParam& p : m_appendParams)
        p.value.setNull();
    return queued;
}

bool TDBDataSet::queueInsert(const std::vector<Variant>& values)
{
    // The writer is asked for once per open, with the table's columns except the row id. When none
    // is given, every record goes by INSERT until the flag is reset by InternalClose,
    // SetQueuedAppends off or RestartApplyUpdates.
    if (!m_appendWriterAsked) {
        m_appendWriterAsked = true;
        m_appendColumns.clear();
        QStringList names;
        for (int i = 0; i < int(values.size()); ++i)
            if (i != m_live.rowIdColumn && !m_live.baseColumns[size_t(i)].isEmpty()) {
                m_appendColumns.push_back(i);
                names << m_live.baseColumns[size_t(i)];
            }
        try {
            m_appendWriter = conn().openBulkWriter(m_live.table, names, false);
        } catch (const Exception&) {
            // The catalog could not tell: records go by INSERT.
        }
    }
    if (!m_appendWriter)
        return false;
    // The INSERT leaves null values out: their columns take their defaults,
    // and keys the database gives are read back after it.
    m_appendParams.resize(m_appendColumns.size());
    for (size_t k = 0; k < m_appendColumns.size(); ++k) {
        const int i = m_appendColumns[k];
        const Variant& value = values[size_t(i)];
        // A null for an auto-increment column, or for one with a default, is not queued: the
        // INSERT path leaves it out so the default applies and the key is read back.
        if (value.isEmptyOrNull() && (m_live.autoIncrement[size_t(i)] || m_appendWriter->hasDefault(int(k))))
            return false;
        m_appendParams[k].value = value;
        m_appendParams[k].type = columns()[size_t(i)].type;
    }
    if (!m_appendWriter->add(m_appendParams))
        return false;
    // m_queuedInUnit tells RestartApplyUpdates that rows went through the writer.
    m_appendsQueued = m_queuedInUnit = true;
    return true;
}

bool TDBDataSet::RestartApplyUpdates()
{
    // Acts only when this apply queued rows. Queuing is then turned off, the writer is dropped,
    // and the work is undone: the dataset's own transaction by a rollback and a fresh start,
    // otherwise by rolling back to the savepoint, which stays in place. True tells the caller to
    // apply again, now with INSERTs.
    if (!std::exchange(m_queuedInUnit, false))
        return false;
    m_appendsQueued = false;
    m_queueFailure.clear();
    m_appendWriter.reset();
    m_appendWriterAsked = false;
    m_queueAppends = false;
    DbConnection& c = conn();
    if (m_ownTransaction) {
        c.rollback();
        c.startTransaction(m_database ? m_database->TransIsolation() : TTransIsolation::tiReadCommitted);
    } else {
        c.execute(QStringLiteral("ROLLBACK TO SAVEPOINT qv_apply_updates"), {});
    }
    return true;
}

void TDBDataSet::completeInserted(DbConnection& c, std::vector<Variant>& values)
{
    // Keys the database gave the new row.
    for (int i = 0; i < int(values.size()); ++i) {
        if (!values[size_t(i)].isEmptyOrNull())
            continue;
        // Only null values are filled: the row id by its driver name, and auto-increment table
        // columns converted to their column type. Other nulls stay null.
        if (i == m_live.rowIdColumn)
            values[size_t(i)] = c.lastInsertId(m_live.table, c.rowIdColumn());
        else if (m_live.autoIncrement[size_t(i)] && !m_live.baseColumns[size_t(i)].isEmpty())
            values[size_t(i)] = VariantForType(c.lastInsertId(m_live.table, m_live.baseColumns[size_t(i)]), columns()[size_t(i)].type);
    }
}

bool TDBDataSet::ReadStoredRecord(const std::vector<Variant>& values, std::vector<Variant>& out)
{
    // Needs a live target, an open connection and one value per column.
    if (!m_live.valid || !m_database || !m_database->Connected() || values.size() != m_live.baseColumns.size())
        return false;
    DbConnection& c = conn();
    std::vector<DbParam> params;
    std::string shape(m_live.keyColumns.size() + 1, '0');
    shape[0] = 'R';
    addKeyParams(values, params, shape, 1);
    // A key part that is null tells no row apart.
    if (shape.find('0', 1) != std::string::npos)
        return false;
    std::vector<int> read;
    QStringList names;
    // Every column of the table is read, the row id by its driver name; columns from elsewhere
    // keep the values given.
    for (int i = 0; i < int(m_live.baseColumns.size()); ++i)
        if (!m_live.baseColumns[size_t(i)].isEmpty()) {
            read.push_back(i);
            names << (i == m_live.rowIdColumn ? c.rowIdColumn() : c.quoteIdentifier(m_live.baseColumns[size_t(i)]));
        }
    // The statement is cached with the write statements under an 'R' shape.
    auto it = m_writeSql.find(shape);
    if (it == m_writeSql.end())
        it = m_writeSql
                 .emplace(shape, QStringLiteral("SELECT %1 FROM %2").arg(names.join(QStringLiteral(", ")), c.quoteTableName(m_live.table))
                                     + keyCondition(shape, 1, 1))
                 .first;
    auto cursor = c.openCursor(it->second, params, true);
    RowStore row;
    if (!cursor->fetch(row) || row.rowCount() == 0)
        return false;
    out = values;
    // Values come from the last row the fetch holds.
    for (size_t j = 0; j < read.size(); ++j) {
        const int col = read[j];
        out[size_t(col)] = row.value(row.rowCount() - 1, int(j), columns()[size_t(col)].type);
    }
    return true;
}

void TDBDataSet::InternalDeleteRecord(const std::vector<Variant>& values)
{
    if (!m_live.valid)
        throw EDatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
    DbConnection& c = conn();
    std::vector<DbParam> params;
    std::string shape(m_live.keyColumns.size() + 1, '0');
    shape[0] = 'D';
    // Key values come from the record; a null key part has no parameter and is matched with IS
    // NULL.
    addKeyParams(values, params, shape, 1);
    auto it = m_writeSql.find(shape);
    if (it == m_writeSql.end())
        it = m_writeSql.emplace(shape, QStringLiteral("DELETE FROM ") + c.quoteTableName(m_live.table) + keyCondition(shape, 1, 1))
                 .first;
    // When no row was deleted, the delete fails.
    if (c.execute(it->second, params) == 0)
        throw EDatabaseError(QStringLiteral("The record was changed or deleted by another user"));
}

// at is the shape index of the first key part. A null key part gets no parameter and stays '0'.
// Parameters follow the key order, as keyCondition numbers them.
void TDBDataSet::addKeyParams(const std::vector<Variant>& values, std::vector<DbParam>& params, std::string& shape, int at)
{
    for (size_t k = 0; k < m_live.keyColumns.size(); ++k) {
        const int col = m_live.keyColumns[k];
        const Variant& v = values[size_t(col)];
        if (v.isEmptyOrNull())
            continue;
        params.push_back(DbParam{v, columns()[size_t(col)].type});
        shape[size_t(at) + k] = '1';
    }
}

// Placeholders start at firstParam: with keys id and sub, sub null, and firstParam 2, this gives
// WHERE id = p2 AND sub IS NULL. The row id is named as the driver gives it, without quoting.
QString TDBDataSet::keyCondition(const std::string& shape, int at, int firstParam)
{
    DbConnection& c = conn();
    QStringList parts;
    int next = firstParam;
    for (size_t k = 0; k < m_live.keyColumns.size(); ++k) {
        const int col = m_live.keyColumns[k];
        QString name = m_live.rowIdColumn == col ? c.rowIdColumn() : c.quoteIdentifier(m_live.baseColumns[size_t(col)]);
        if (shape[size_t(at) + k] == '1')
            parts << name + QStringLiteral(" = ") + c.placeholder(next++);
        else
            parts << name + QStringLiteral(" IS NULL");
    }
    return QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
}

void TDBDataSet::BeginApplyUpdates()
{
    // Queuing is on for the unit, whatever the setting outside. A transaction is started when none
    // is open; inside the caller's transaction, a savepoint lets this unit be undone alone.
    DbConnection& c = conn();
    m_queueAppends = true;
    m_queuedInUnit = false;
    m_ownTransaction = !c.inTransaction();
    if (m_ownTransaction)
        c.startTransaction(m_database ? m_database->TransIsolation() : TTransIsolation::tiReadCommitted);
    else
        c.execute(QStringLiteral("SAVEPOINT qv_apply_updates"), {});
}

void TDBDataSet::EndApplyUpdates(bool success)
{
    DbConnection& c = conn();
    // Queuing goes back to its setting outside the apply; when that setting is off, the writer is
    // dropped.
    SetQueuedAppends(m_queueOutsideApply);
    if (m_ownTransaction) {
        m_ownTransaction = false;
        if (success)
            c.commit();
        else
            c.rollback();
        return;
    }
    // Inside the caller's transaction, a failure rolls back to the savepoint, and the savepoint is
    // released either way.
    if (!success)
        c.execute(QStringLiteral("ROLLBACK TO SAVEPOINT qv_apply_updates"), {});
    c.execute(QStringLiteral("RELEASE SAVEPOINT qv_apply_updates"), {});
}

void TDBDataSet::prepareReadBack()
{
    m_readBackSql.clear();
    m_readBackColumns.clear();
    m_readBackOthers.clear();
    // Read-back needs a single key that is an integer.
    if (!m_live.valid || m_live.keyColumns.size() != 1 || !m_database)
        return;
    DbConnection& c = conn();
    // Only where the database runs in this process (a read is a call, not
    // a round trip to a server).
    if (c.rowIdColumn().isEmpty())
        return;
    const int key = m_live.keyColumns.front();
    if (!IsIntegerType(columns()[size_t(key)].type))
        return;
    auto nameOf = [&](int col) {
        return col == m_live.rowIdColumn ? c.rowIdColumn() : c.quoteIdentifier(m_live.baseColumns[size_t(col)]);
    };
    // The statement reads every table column by key, for example SELECT id, name FROM t WHERE id =
    // p1; columns from elsewhere are listed in m_readBackOthers.
    QStringList names;
    for (int i = 0; i < int(m_live.baseColumns.size()); ++i) {
        if (!m_live.baseColumns[size_t(i)].isEmpty()) {
            names << nameOf(i);
            m_readBackColumns.push_back(i);
        } else {
            m_readBackOthers.push_back(i);
        }
    }
    m_readBackSql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = %4")
                        .arg(names.join(QStringLiteral(", ")), c.quoteTableName(m_live.table), nameOf(key), c.placeholder(1));
}

[[gnu::hot]] std::optional<qint64> TDBDataSet::WrittenRecordKey(const std::vector<Variant>& values)
{
    // A key is returned only after this post ran an INSERT, and only with a read-back statement.
    if (!m_insertWritten || m_readBackSql.isEmpty())
        return std::nullopt;
    // Values of columns the table does not hold (set by a handler) would
    // not be read back: such a record is kept.
    for (int col : m_readBackOthers)
        if (size_t(col) < values.size() && !values[size_t(col)].isEmptyOrNull())
            return std::nullopt;
    // The key, given or filled by completeInserted, must be held as an integer.
    const Variant& key = values[size_t(m_live.keyColumns.front())];
    switch (key.type()) {
    case TVarType::SmallInt:
    case TVarType::Integer:
    case TVarType::Int64:
        return key.toInt64();
    default:
        return std::nullopt; // a key the database gave but did not tell
    }
}

bool TDBDataSet::ReadWrittenRecord(qint64 key, std::vector<Variant>& out)
{
    if (m_readBackSql.isEmpty() || !m_database || !m_database->Connected())
        return false;
    try {
        // The key is bound as a large integer. out gets one value per column, null outside the
        // table's columns.
        auto cursor = conn().openCursor(m_readBackSql, {DbParam{Variant(key), ftLargeint}}, true);
        RowStore row;
        // When no row is fetched, the result is false.
        if (!cursor->fetch(row))
            return false;
        out.assign(columns().size(), Variant::Null());
        for (size_t j = 0; j < m_readBackColumns.size(); ++j) {
            const int col = m_readBackColumns[j];
            out[size_t(col)] = row.value(row.rowCount() - 1, int(j), columns()[size_t(col)].type);
        }
        return true;
    } catch (const EDatabaseError&) {
        return false;
    }
}
