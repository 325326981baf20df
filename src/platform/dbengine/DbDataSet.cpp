#include "platform/dbengine/DbDataSet.h"

#include "platform/dbengine/Database.h"
#include "platform/dbengine/Session.h"

QV_DEFINE_CLASS(TDBDataSet, TDataSet, [](TClassBuilder<TDBDataSet>& b) {
    b.string(QStringLiteral("DatabaseName"), &TDBDataSet::DatabaseName, &TDBDataSet::SetDatabaseName);
    b.string(QStringLiteral("SessionName"), &TDBDataSet::SessionName, &TDBDataSet::SetSessionName);
})

TDBDataSet::TDBDataSet(TComponent* owner) : TDataSet(owner) {}

TDBDataSet::~TDBDataSet()
{
    try {
        if (Active())
            Close();
    } catch (...) {
    }
    if (m_database)
        m_database->unregisterDataSet(this);
}

void TDBDataSet::SetDatabaseName(const QString& name)
{
    if (name == m_databaseName)
        return;
    checkInactive();
    m_databaseName = name;
}

TDatabase* TDBDataSet::OpenDatabase()
{
    if (m_databaseName.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("%1: No database name was given").arg(Name().isEmpty() ? ClassName() : Name()));
    TDatabase* db = Session().OpenDatabase(m_databaseName);
    if (db != m_database) {
        if (m_database)
            m_database->unregisterDataSet(this);
        m_database = db;
        db->registerDataSet(this);
    }
    return db;
}

DbConnection& TDBDataSet::conn()
{
    if (!m_database)
        OpenDatabase();
    return m_database->connection();
}

bool TDBDataSet::CanModify() const
{
    return Active() && m_live.valid && !(m_database && m_database->ReadOnly());
}

void TDBDataSet::setColumnsFromCursor(const std::vector<DbColumn>& cols, int hiddenColumn)
{
    std::vector<Column> columns;
    FieldDefs().Clear();
    for (int i = 0; i < int(cols.size()); ++i) {
        const DbColumn& c = cols[size_t(i)];
        const bool hidden = i == hiddenColumn;
        columns.push_back(Column{c.name, c.type, hidden});
        if (hidden)
            continue;
        // Repeated names (a join's two ID columns) get a number.
        QString name = c.name.isEmpty() ? QStringLiteral("COLUMN%1").arg(i + 1) : c.name;
        if (FieldDefs().IndexOf(name) >= 0) {
            int n = 1;
            while (FieldDefs().IndexOf(name + QStringLiteral("_%1").arg(n)) >= 0)
                ++n;
            name += QStringLiteral("_%1").arg(n);
        }
        TFieldType type = c.type == ftUnknown ? ftString : c.type;
        TFieldDef* d = FieldDefs().Add(name, type, IsStringType(type) || type == ftBCD || type == ftBytes || type == ftVarBytes ? c.size : 0,
                                       c.required && !c.autoIncrement);
        (void)d;
    }
    setColumns(std::move(columns));
}

void TDBDataSet::openCursor(const QString& sql, const std::vector<DbParam>& params, bool live, const QString& table,
                            int selectListStart, const QString& alias)
{
    OpenDatabase();
    DbConnection& c = conn();
    m_live = LiveTarget{};
    auto cursor = c.openCursor(sql, params, true);
    std::vector<DbColumn> cols = cursor->columns();
    int hidden = -1;
    if (live && !table.isEmpty()) {
        auto sameTable = [&](const DbColumn& col) {
            return !col.baseColumn.isEmpty()
                   && (col.baseTable.compare(table, Qt::CaseInsensitive) == 0
                       || col.baseTable.compare(table.section(QLatin1Char('.'), -1), Qt::CaseInsensitive) == 0);
        };
        QStringList keyFields;
        try {
            for (const DbIndex& ix : c.tableIndexes(table))
                if (ix.options & ixPrimary)
                    keyFields = SplitFieldNames(ix.fields.isEmpty() ? QString(ix.expression).replace(QLatin1Char('+'), QLatin1Char(';')) : ix.fields);
        } catch (const EDatabaseError&) {
        }
        std::vector<int> keyColumns;
        for (const QString& k : keyFields) {
            for (int i = 0; i < int(cols.size()); ++i)
                if (sameTable(cols[size_t(i)]) && cols[size_t(i)].baseColumn.compare(k, Qt::CaseInsensitive) == 0) {
                    keyColumns.push_back(i);
                    break;
                }
        }
        if (keyFields.isEmpty() || keyColumns.size() != size_t(keyFields.size())) {
            keyColumns.clear();
            // No usable key among the columns: the driver's row identity,
            // read as a hidden first column.
            const QString rowId = c.rowIdColumn();
            if (!rowId.isEmpty() && selectListStart >= 0) {
                QString withId = sql.left(selectListStart) + c.quoteIdentifier(alias) + QLatin1Char('.') + rowId
                                 + QStringLiteral(" AS ") + c.quoteIdentifier(QStringLiteral("qv$rowid")) + QStringLiteral(", ")
                                 + sql.mid(selectListStart);
                try {
                    auto second = c.openCursor(withId, params, true);
                    cursor = std::move(second);
                    cols = cursor->columns();
                    hidden = 0;
                    keyColumns.push_back(0);
                } catch (const EDatabaseError&) {
                }
            }
        }
        if (!keyColumns.empty()) {
            m_live.valid = true;
            m_live.table = table;
            m_live.keyColumns = keyColumns;
            m_live.rowIdColumn = hidden;
            for (int i = 0; i < int(cols.size()); ++i) {
                const DbColumn& col = cols[size_t(i)];
                m_live.baseColumns.push_back(i == hidden ? c.rowIdColumn() : (sameTable(col) ? col.baseColumn : QString()));
                m_live.autoIncrement.push_back(col.autoIncrement || col.type == ftAutoInc);
            }
        }
    }
    setColumnsFromCursor(cols, hidden);
    setCursor(std::move(cursor));
    m_cursorSql = hidden >= 0 ? sql.left(selectListStart) + c.quoteIdentifier(alias) + QLatin1Char('.') + c.rowIdColumn()
                                    + QStringLiteral(" AS ") + c.quoteIdentifier(QStringLiteral("qv$rowid")) + QStringLiteral(", ")
                                    + sql.mid(selectListStart)
                              : sql;
    m_cursorParams = params;
}

std::unique_ptr<DbCursor> TDBDataSet::ReopenCursor()
{
    if (m_cursorSql.isEmpty() || !m_database || !m_database->Connected())
        return nullptr;
    return conn().openCursor(m_cursorSql, m_cursorParams, true);
}

void TDBDataSet::closeCursor() { setCursor(nullptr); }

void TDBDataSet::FieldsBound()
{
    // Columns that do not come from the edited table cannot be written.
    if (!m_live.valid || !DefaultFields())
        return;
    for (int i = 0; i < FieldCount(); ++i) {
        TField* f = Fields(i);
        int col = f->valueIndex();
        if (f->FieldKind() == fkData && col >= 0 && col < int(m_live.baseColumns.size()) && m_live.baseColumns[size_t(col)].isEmpty())
            f->SetReadOnly(true);
    }
}

void TDBDataSet::InternalClose()
{
    closeCursor();
    m_live = LiveTarget{};
    if (m_database) {
        m_database->unregisterDataSet(this);
        m_database = nullptr;
    }
}

void TDBDataSet::whereKey(const std::vector<Variant>& values, QString& sql, std::vector<DbParam>& params)
{
    DbConnection& c = conn();
    QStringList parts;
    for (int col : m_live.keyColumns) {
        const Variant& v = values[size_t(col)];
        QString name = m_live.rowIdColumn == col ? c.rowIdColumn() : c.quoteIdentifier(m_live.baseColumns[size_t(col)]);
        if (v.isEmptyOrNull()) {
            parts << name + QStringLiteral(" IS NULL");
        } else {
            params.push_back(DbParam{v, columns()[size_t(col)].type});
            parts << name + QStringLiteral(" = ") + c.placeholder(int(params.size()));
        }
    }
    sql += QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
}

void TDBDataSet::InternalPostRecord(bool inserting, const std::vector<Variant>* oldValues, std::vector<Variant>& values)
{
    if (!m_live.valid)
        throw EDatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
    DbConnection& c = conn();
    const QString table = c.quoteTableName(m_live.table);
    std::vector<DbParam> params;
    if (inserting) {
        QStringList names, marks;
        for (int i = 0; i < int(values.size()); ++i) {
            const QString& base = m_live.baseColumns[size_t(i)];
            if (base.isEmpty() || i == m_live.rowIdColumn || values[size_t(i)].isEmptyOrNull())
                continue;
            params.push_back(DbParam{values[size_t(i)], columns()[size_t(i)].type});
            names << c.quoteIdentifier(base);
            marks << c.placeholder(int(params.size()));
        }
        QString sql = names.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)
                                      : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                            .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        c.execute(sql, params);
        // Keys the database gave the new row.
        for (int i = 0; i < int(values.size()); ++i) {
            if (!values[size_t(i)].isEmptyOrNull())
                continue;
            if (i == m_live.rowIdColumn)
                values[size_t(i)] = c.lastInsertId(m_live.table, c.rowIdColumn());
            else if (m_live.autoIncrement[size_t(i)] && !m_live.baseColumns[size_t(i)].isEmpty())
                values[size_t(i)] = VariantForType(c.lastInsertId(m_live.table, m_live.baseColumns[size_t(i)]), columns()[size_t(i)].type);
        }
        return;
    }
    QStringList sets;
    for (int i = 0; i < int(values.size()); ++i) {
        const QString& base = m_live.baseColumns[size_t(i)];
        if (base.isEmpty() || i == m_live.rowIdColumn)
            continue;
        const Variant& before = (*oldValues)[size_t(i)];
        const Variant& after = values[size_t(i)];
        if (before.isEmptyOrNull() == after.isEmptyOrNull() && (after.isEmptyOrNull() || Variant::equals(before, after)))
            continue;
        params.push_back(DbParam{after, columns()[size_t(i)].type});
        sets << c.quoteIdentifier(base) + QStringLiteral(" = ") + c.placeholder(int(params.size()));
    }
    if (sets.isEmpty())
        return;
    QString sql = QStringLiteral("UPDATE %1 SET %2").arg(table, sets.join(QStringLiteral(", ")));
    whereKey(*oldValues, sql, params);
    if (c.execute(sql, params) == 0)
        throw EDatabaseError(QStringLiteral("The record was changed or deleted by another user"));
}

void TDBDataSet::InternalDeleteRecord(const std::vector<Variant>& values)
{
    if (!m_live.valid)
        throw EDatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
    DbConnection& c = conn();
    std::vector<DbParam> params;
    QString sql = QStringLiteral("DELETE FROM ") + c.quoteTableName(m_live.table);
    whereKey(values, sql, params);
    if (c.execute(sql, params) == 0)
        throw EDatabaseError(QStringLiteral("The record was changed or deleted by another user"));
}

void TDBDataSet::BeginApplyUpdates()
{
    DbConnection& c = conn();
    m_ownTransaction = !c.inTransaction();
    if (m_ownTransaction)
        c.startTransaction(m_database ? m_database->TransIsolation() : TTransIsolation::tiReadCommitted);
    else
        c.execute(QStringLiteral("SAVEPOINT qv_apply_updates"), {});
}

void TDBDataSet::EndApplyUpdates(bool success)
{
    DbConnection& c = conn();
    if (m_ownTransaction) {
        m_ownTransaction = false;
        if (success)
            c.commit();
        else
            c.rollback();
        return;
    }
    if (!success)
        c.execute(QStringLiteral("ROLLBACK TO SAVEPOINT qv_apply_updates"), {});
    c.execute(QStringLiteral("RELEASE SAVEPOINT qv_apply_updates"), {});
}
