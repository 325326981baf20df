/*
 * TTable shows one database table as a dataset in the order of an index. InternalOpen resolves the
 * name through the connection and builds a SELECT with an optional master-detail WHERE and an
 * ORDER BY; when it can, it makes that order unique by adding the primary key or the row identity.
 * Changing the order or the master reopens an open table through reopenKeepingPlace. FindKey first
 * tries findKeyed, which asks the server for the first row at or after the key and anchors the
 * dataset there, so that RowsBeforeAnchor can count the rows ahead of it; otherwise it falls back
 * to Locate. Field and index definitions are read from the connection when their collections ask
 * for an update.
 */
#include "platform/dbengine/Table.h"

#include "platform/dbengine/Database.h"
#include "platform/dbengine/MasterLink.h"

namespace {
// Built once, on first use. The names follow the TTableType enumerators in order, so an
// enumerator's value is its name's position in the list.
const TEnumInfo& tableTypeNames()
{
    static const TEnumInfo info{QStringLiteral("TTableType"),
                                {QStringLiteral("ttDefault"), QStringLiteral("ttParadox"), QStringLiteral("ttDBase"),
                                 QStringLiteral("ttFoxPro"), QStringLiteral("ttASCII")}};
    return info;
}
} // namespace

// Registers the properties by name with their getters and setters; the trailing false and
// ttDefault match the members' initial values.
QV_DEFINE_CLASS(TTable, TDBDataSet, [](TClassBuilder<TTable>& b) {
    b.boolean(QStringLiteral("Exclusive"), &TTable::Exclusive, &TTable::SetExclusive, false);
    b.collection(QStringLiteral("FieldDefs"), &TTable::FieldDefsObject);
    b.collection(QStringLiteral("IndexDefs"), &TTable::IndexDefsObject);
    b.string(QStringLiteral("IndexFieldNames"), &TTable::IndexFieldNames, &TTable::SetIndexFieldNames);
    b.string(QStringLiteral("IndexName"), &TTable::IndexName, &TTable::SetIndexName);
    b.string(QStringLiteral("MasterFields"), &TTable::MasterFields, &TTable::SetMasterFields);
    b.component(QStringLiteral("MasterSource"), &TTable::MasterSource, &TTable::SetMasterSource);
    b.boolean(QStringLiteral("ReadOnly"), &TTable::ReadOnly, &TTable::SetReadOnly, false);
    b.string(QStringLiteral("TableName"), &TTable::TableName, &TTable::SetTableName);
    b.enumeration<TTableType>(QStringLiteral("TableType"), tableTypeNames(), &TTable::TableType, &TTable::SetTableType, ttDefault);
})

TTable::TTable(TComponent* owner) : TDBDataSet(owner), m_indexDefs(this)
{
    // When either definition collection asks to be updated, it is refilled from the database's
    // description of the table.
    FieldDefs().OnUpdate = [this] { readFieldDefs(); };
    m_indexDefs.OnUpdate = [this] { readIndexDefs(); };
}

TTable::~TTable()
{
    // Close may throw, and an exception leaving a destructor would terminate the program, so any
    // failure here is swallowed.
    try {
        if (Active())
            Close();
    } catch (...) {
    }
    // Releases the master link, whose callback captures this, while the table is still whole.
    m_masterLink.reset();
}

void TTable::SetTableName(const QString& name)
{
    // Assigning the current name is a no-op, so it does not throw from checkInactive on an open
    // table.
    if (name == m_tableName)
        return;
    checkInactive();
    m_tableName = name;
}

void TTable::SetTableType(TTableType type)
{
    // Unlike SetTableName, this checks even when the type is unchanged, so it throws on an open
    // table.
    checkInactive();
    m_tableType = type;
}

void TTable::SetReadOnly(bool on)
{
    checkInactive();
    m_readOnly = on;
}

void TTable::reopenKeepingPlace()
{
    // Only an open table that is not being loaded is reopened, so a new order or master filter
    // takes effect at once. Controls are disabled so they don't refresh between Close and Open;
    // they are re-enabled on both paths and the exception is rethrown.
    if (!Active() || isLoading())
        return;
    DisableControls();
    try {
        Close();
        Open();
    } catch (...) {
        EnableControls();
        throw;
    }
    EnableControls();
}

void TTable::SetIndexName(const QString& name)
{
    m_indexName = name;
    // IndexName and IndexFieldNames exclude each other. Setting an empty name leaves
    // IndexFieldNames as it is.
    if (!name.isEmpty())
        m_indexFieldNames.clear();
    reopenKeepingPlace();
}

void TTable::SetIndexFieldNames(const QString& names)
{
    m_indexFieldNames = names;
    if (!names.isEmpty())
        m_indexName.clear();
    reopenKeepingPlace();
}

QString TTable::kindName() const
{
    // ttDefault and ttASCII give an empty kind, which is passed on to the connection as is.
    switch (m_tableType) {
    case ttParadox: return QStringLiteral("PARADOX");
    case ttDBase: return QStringLiteral("DBASE");
    case ttFoxPro: return QStringLiteral("FOXPRO");
    default: return QString();
    }
}

QString TTable::resolvedTableName()
{
    // A blank or all-space name throws, naming the component, or its class when it has no name.
    if (m_tableName.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("%1: No table name was given").arg(Name().isEmpty() ? ClassName() : Name()));
    return conn().resolveTableName(m_tableName.trimmed(), kindName());
}

void TTable::readFieldDefs()
{
    // An open table keeps the definitions it has; they are reread only while it is closed.
    if (Active())
        return;
    auto cols = conn().tableColumns(resolvedTableName());
    FieldDefs().Clear();
    for (const DbColumn& c : cols)
        FieldDefs().Add(c.name, c.type, IsStringType(c.type) || c.type == ftBCD || c.type == ftBytes || c.type == ftVarBytes ? c.size : 0,
                        c.required && !c.autoIncrement);
}

void TTable::readIndexDefs()
{
    auto indexes = conn().tableIndexes(resolvedTableName());
    m_indexDefs.Clear();
    for (const DbIndex& ix : indexes) {
        // The index is added with the expression flag masked off. Its fields, expression and full
        // options are then set on the definition.
        TIndexDef* d = m_indexDefs.Add(ix.name, ix.fields, ix.options & ~unsigned(ixExpression));
        d->SetFields(ix.fields);
        d->SetExpression(ix.expression);
        d->SetOptions(ix.options);
    }
}

QString TTable::IndexFields()
{
    // Explicit field names win and are normalised, so "A; B" comes back as the ";"-joined list
    // from SplitFieldNames.
    if (!m_indexFieldNames.isEmpty())
        return SplitFieldNames(m_indexFieldNames).join(QLatin1Char(';'));
    // Reads the index definitions again from the database on every call.
    readIndexDefs();
    for (int i = 0; i < m_indexDefs.Count(); ++i) {
        TIndexDef* d = m_indexDefs[i];
        bool wanted = m_indexName.isEmpty() ? (d->Options() & ixPrimary) : d->Name().compare(m_indexName, Qt::CaseInsensitive) == 0;
        if (wanted)
            return d->Fields().isEmpty() ? QString(d->Expression()).replace(QLatin1Char('+'), QLatin1Char(';')) : d->Fields();
    }
    // An unknown index name throws. With no name and no primary index the result is empty, which
    // means no order.
    if (!m_indexName.isEmpty())
        throw EDatabaseError(QStringLiteral("Index '%1' not found").arg(m_indexName));
    return QString();
}

void TTable::SetMasterSource(TDataSource* source)
{
    if (source == m_masterSource)
        return;
    // A source whose dataset is this table would make the table its own master.
    if (source && source->DataSet() == this)
        throw EDatabaseError(QStringLiteral("Circular datalinks are not allowed"));
    setReference(m_masterSource, source);
    // The link is created on the first assignment and, from then on, reopens the table whenever it
    // fires.
    if (!m_masterLink)
        m_masterLink = std::make_unique<TMasterLink>([this] { reopenKeepingPlace(); });
    m_masterLink->SetDataSource(source);
}

void TTable::SetMasterFields(const QString& fields)
{
    m_masterFields = fields;
    reopenKeepingPlace();
}

void TTable::Notification(TComponent* component, TOperation operation)
{
    TDBDataSet::Notification(component, operation);
    // Forgets a master source that is being destroyed, so the pointer and the link never refer to
    // it afterwards.
    if (operation == TOperation::Remove && component == m_masterSource) {
        m_masterSource = nullptr;
        if (m_masterLink)
            m_masterLink->SetDataSource(nullptr);
    }
}

bool TTable::CanModify() const { return !m_readOnly && TDBDataSet::CanModify(); }

// A fixed alias qualifies the hidden row identity: a name's own last part
// is not one ("ORDERS.DBF" would give "DBF").
static const QString kTableAlias = QStringLiteral("qv_t");

QString TTable::selectFrom(const QString& table)
{
    DbConnection& c = conn();
    return QStringLiteral("SELECT * FROM ") + c.quoteTableName(table) + QLatin1Char(' ') + c.quoteIdentifier(kTableAlias);
}

void TTable::InternalOpen()
{
    OpenDatabase();
    const QString table = resolvedTableName();
    DbConnection& c = conn();
    QString sql = selectFrom(table);
    // A detail's rows: its index fields equal the master's fields.
    m_whereSql.clear();
    m_whereParams.clear();
    // Cached find statements embed the previous open's WHERE and ORDER BY, and the anchor belongs
    // to the previous rows, so both are cleared here.
    m_findSql.clear();
    m_anchorValues.clear();
    QStringList order = SplitFieldNames(IndexFields());
    TDataSet* master = m_masterSource ? m_masterSource->DataSet() : nullptr;
    if (master && !m_masterFields.isEmpty()) {
        QStringList masterFields = SplitFieldNames(m_masterFields);
        QStringList parts;
        // Master fields are paired with index fields by position, up to the shorter list. For
        // example, MasterFields "CustNo" and order "CustNo;OrderNo" give one condition on CustNo.
        // An inactive master or an empty value gives IS NULL instead of a parameter.
        for (int i = 0; i < masterFields.size() && i < order.size(); ++i) {
            Variant v = master->Active() ? master->FieldByName(masterFields[i])->Value() : Variant::Null();
            if (v.isEmptyOrNull()) {
                parts << c.quoteIdentifier(order[i]) + QStringLiteral(" IS NULL");
            } else {
                m_whereParams.push_back(DbParam{v, ftUnknown});
                // Placeholders are numbered from 1 in the order the parameters are pushed.
                parts << c.quoteIdentifier(order[i]) + QStringLiteral(" = ") + c.placeholder(int(m_whereParams.size()));
            }
        }
        if (!parts.isEmpty())
            m_whereSql = QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
    }
    sql += m_whereSql;
    bool descending = false;
    bool noCase = false;
    // With IndexFieldNames set, no index is in force, so the order is ascending and
    // case-sensitive. Descending applies only to a named index; if several definitions match, the
    // last one wins.
    for (int i = 0; i < m_indexDefs.Count(); ++i) {
        const TIndexDef* d = m_indexDefs[i];
        const bool inForce = m_indexFieldNames.isEmpty()
                                 && (m_indexName.isEmpty() ? (d->Options() & ixPrimary)
                                                           : d->Name().compare(m_indexName, Qt::CaseInsensitive) == 0);
        if (inForce) {
            descending = !m_indexName.isEmpty() && (d->Options() & ixDescending);
            noCase = d->Options() & ixCaseInsensitive;
        }
    }
    m_openOrder = order;
    m_openDescending = descending;
    m_openNoCase = noCase;
    // Only ascending orders get the unique tail. A descending order lists the index fields, each
    // with DESC, and nothing after them.
    m_uniqueOrder = descending ? QStringList() : uniqueOrder(order);
    m_orderSql.clear();
    if (!order.isEmpty()) {
        QStringList keys;
        if (!m_uniqueOrder.isEmpty()) {
            for (const QString& f : m_uniqueOrder)
                keys << (f == c.rowIdColumn() && !c.rowIdColumn().isEmpty() ? f : c.quoteIdentifier(f));
        } else {
            for (const QString& f : order)
                keys << c.quoteIdentifier(f) + (descending ? QStringLiteral(" DESC") : QString());
        }
        m_orderSql = QStringLiteral(" ORDER BY ") + keys.join(QStringLiteral(", "));
    }
    sql += m_orderSql;
    m_openTable = table;
    openCursor(sql, m_whereParams, !m_readOnly, table, 7, kTableAlias);
}

// The first primary index that has fields decides. If all its fields are already in the order
// (compared case-insensitively), the order stays as it is; otherwise the missing key fields are
// appended, e.g. order "Name" with primary key "Id" gives "Name;Id".
QStringList TTable::uniqueOrder(const QStringList& order)
{
    if (order.isEmpty())
        return order;
    QStringList unique = order;
    auto has = [&](const QString& f) {
        for (const QString& o : unique)
            if (o.compare(f, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    for (int i = 0; i < m_indexDefs.Count(); ++i) {
        const TIndexDef* d = m_indexDefs[i];
        if (!(d->Options() & ixPrimary) || d->Fields().isEmpty())
            continue;
        const QStringList key = SplitFieldNames(d->Fields());
        bool covered = true;
        for (const QString& f : key)
            covered = covered && has(f);
        if (covered)
            return unique;
        for (const QString& f : key)
            if (!has(f))
                unique << f;
        return unique;
    }
    // With no usable primary index, the connection's row identity column is appended, if it has
    // one.
    const QString rowId = conn().rowIdColumn();
    if (!rowId.isEmpty())
        unique << rowId;
    return unique;
}

qint64 TTable::SourceRecordCount()
{
    // With a source filter, the base class counts. Otherwise the server counts with the same WHERE
    // and parameters the open used.
    if (sourceFilter())
        return TDBDataSet::SourceRecordCount();
    return countOf([this](DbConnection& c, std::vector<DbParam>& params) {
        params = m_whereParams;
        return QStringLiteral("SELECT COUNT(*) FROM ") + c.quoteTableName(m_openTable) + m_whereSql;
    });
}

void TTable::CreateTable()
{
    checkInactive();
    // At least one field definition is needed. The table name is only trimmed, not resolved
    // through the connection.
    if (FieldDefs().Count() == 0)
        throw EDatabaseError(QStringLiteral("The table %1 has no field definitions").arg(m_tableName));
    DbTableDefinition def;
    def.name = m_tableName.trimmed();
    def.kind = kindName();
    for (int i = 0; i < FieldDefs().Count(); ++i) {
        const TFieldDef* d = FieldDefs()[i];
        DbColumn c;
        c.name = d->Name();
        c.type = d->DataType();
        c.size = d->Size();
        c.required = d->Required();
        def.columns.push_back(c);
    }
    for (int i = 0; i < m_indexDefs.Count(); ++i) {
        const TIndexDef* d = m_indexDefs[i];
        DbIndex ix;
        ix.name = d->Name();
        ix.fields = d->Fields();
        ix.expression = d->Expression();
        ix.options = d->Options();
        if ((ix.options & ixExpression) && ix.expression.isEmpty())
            ix.expression = QString(ix.fields).replace(QLatin1Char(';'), QLatin1Char('+'));
        def.indexes.push_back(ix);
    }
    conn().createTable(def);
}

void TTable::DeleteTable()
{
    checkInactive();
    conn().dropTable(resolvedTableName());
}

void TTable::EmptyTable()
{
    // An open table is closed while it is emptied and reopened afterwards. If emptying throws, the
    // table stays closed.
    const bool wasActive = Active();
    if (wasActive)
        Close();
    conn().emptyTable(resolvedTableName());
    if (wasActive)
        Open();
}

bool TTable::Exists()
{
    const QString name = resolvedTableName();
    // Compared case-insensitively against the connection's table names. A blank TableName throws
    // before the list is read.
    for (const QString& t : conn().tableNames(false))
        if (t.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void TTable::SetKey() { beginSetKey(); }

bool TTable::GotoKey()
{
    // endSetKey returns the key buffer's record. Each index field's value is taken from that
    // record at the field's value index.
    std::vector<Variant> record = endSetKey();
    QStringList fields = SplitFieldNames(IndexFields());
    std::vector<Variant> values;
    for (const QString& f : fields) {
        TField* field = FieldByName(f);
        values.push_back(record[size_t(field->valueIndex())]);
    }
    return FindKey(values);
}

bool TTable::FindKey(const std::vector<Variant>& values)
{
    checkActive();
    CheckBrowseMode();
    // Searches the order that was in force at open, not the current IndexFields. It is cut to the
    // number of values, so order "A;B;C" with two values searches A and B; extra values are
    // ignored.
    QStringList fields = m_openOrder;
    if (fields.isEmpty())
        throw EDatabaseError(QStringLiteral("%1: The table has no index to search in").arg(m_tableName));
    while (fields.size() > int(values.size()))
        fields.removeLast();
    if (std::optional<bool> found = findKeyed(fields, values))
        return *found;
    // The fallback compares case-insensitively only when the open order ignores case.
    const unsigned options = m_openNoCase ? unsigned(loCaseInsensitive) : 0u;
    if (fields.size() == 1)
        return Locate(fields[0], values[0], options);
    std::vector<Variant> keys(values.begin(), values.begin() + fields.size());
    return Locate(fields.join(QLatin1Char(';')), Variant::fromArray(keys), options);
}

// The first row at or after the key in the index order, read by a query
// the server answers from the index; the dataset then reads on from there
// and counts the rows before it only when asked for a position.
std::optional<bool> TTable::findKeyed(const QStringList& fields, const std::vector<Variant>& values)
{
    // The keyed query needs a unique order, a case-sensitive order, an anchorable dataset and a
    // valid live target; otherwise nullopt selects the row-by-row fallback.
    if (fields.isEmpty() || m_uniqueOrder.isEmpty() || m_openNoCase || !canAnchor() || !liveTarget().valid)
        return std::nullopt;
    std::vector<int> cols;
    std::vector<DbParam> params = m_whereParams;
    std::vector<Variant> keys;
    for (int i = 0; i < fields.size(); ++i) {
        TField* f = FindField(fields[i]);
        // An unknown, calculated or unstored field, or a null key value, cannot go into the row
        // comparison.
        if (!f || f->Calculated() || f->valueIndex() < 0 || values[size_t(i)].isEmptyOrNull())
            return std::nullopt;
        Variant key;
        try {
            key = f->ConvertValue(values[size_t(i)]);
        } catch (const Exception&) {
            return false; // no record holds a value of another kind
        }
        cols.push_back(f->valueIndex());
        keys.push_back(key);
        params.push_back(DbParam{key, f->DataType()});
    }
    DbConnection& c = conn();
    // Two texts of the statement take turns: the one the dataset reads
    // from now stays busy, the other is ready prepared in the driver.
    const int variant = m_findVariant ^ 1;
    // The cache key is the field count times two plus the variant, e.g. two fields in variant 1
    // give 5. Variant 1's trailing space keeps its text different from variant 0's.
    auto sqlIt = m_findSql.find(int(fields.size()) * 2 + variant);
    if (sqlIt == m_findSql.end()) {
        QStringList names, marks;
        for (int i = 0; i < fields.size(); ++i) {
            names << c.quoteIdentifier(fields[i]);
            // Key placeholders follow the master parameters, e.g. after one master parameter, two
            // key fields use 2 and 3.
            marks << c.placeholder(int(m_whereParams.size()) + i + 1);
        }
        const QString condition = QStringLiteral("(%1) >= (%2)").arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        const QString sql = withRowIdColumn(selectFrom(m_openTable))
                            + (m_whereSql.isEmpty() ? QStringLiteral(" WHERE ") + condition
                                                    : m_whereSql + QStringLiteral(" AND ") + condition)
                            + m_orderSql + (variant ? QStringLiteral(" ") : QString());
        sqlIt = m_findSql.emplace(int(fields.size()) * 2 + variant, sql).first;
    }
    std::unique_ptr<DbCursor> cursor;
    try {
        // If the statement cannot be opened, nullopt makes FindKey search row by row instead.
        cursor = openReadCursor(sqlIt->second, params);
    } catch (const EDatabaseError&) {
        return std::nullopt;
    }
    // The first row at or after the key counts as found only if every key column is non-null and
    // equal to the key. Its values are kept as the anchor for RowsBeforeAnchor.
    const bool found = anchorAt(std::move(cursor), [&](const std::vector<Variant>& row) {
        for (size_t i = 0; i < cols.size(); ++i) {
            const Variant& v = row[size_t(cols[i])];
            if (v.isEmptyOrNull() || !Variant::equals(v, keys[i]))
                return false;
        }
        m_anchorValues = row;
        return true;
    });
    if (found)
        m_findVariant = variant;
    return found;
}

qint64 TTable::RowsBeforeAnchor()
{
    // Returns -1 when there is no anchor from a keyed find or no unique order.
    if (m_anchorValues.empty() || m_uniqueOrder.isEmpty())
        return -1;
    return countOf([this](DbConnection& c, std::vector<DbParam>& params) {
        params = m_whereParams;
        QStringList names, marks;
        for (const QString& f : m_uniqueOrder) {
            const int col = columnForName(f);
            // If any unique-order column is unknown or null in the anchor, the lambda returns an
            // empty statement.
            if (col < 0 || m_anchorValues[size_t(col)].isEmptyOrNull())
                return QString(); // no count without the whole anchor
            names << (f == c.rowIdColumn() ? f : c.quoteIdentifier(f));
            // Anchor values follow the master parameters, so the placeholders keep counting on
            // from them.
            params.push_back(DbParam{m_anchorValues[size_t(col)], columns()[size_t(col)].type});
            marks << c.placeholder(int(params.size()));
        }
        const QString condition
            = QStringLiteral("(%1) < (%2)").arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        return QStringLiteral("SELECT COUNT(*) FROM ") + c.quoteTableName(m_openTable)
               + (m_whereSql.isEmpty() ? QStringLiteral(" WHERE ") + condition
                                       : m_whereSql + QStringLiteral(" AND ") + condition);
    });
}

void TTable::FindNearest(const std::vector<Variant>& values)
{
    // An exact match wins. Otherwise the rows are scanned from the first, on the first current
    // index field only.
    if (FindKey(values))
        return;
    // The first record at or after the key in the index order.
    QStringList fields = SplitFieldNames(IndexFields());
    if (fields.isEmpty() || values.empty())
        return;
    TField* f = FieldByName(fields[0]);
    First();
    while (!Eof()) {
        try {
            // Stops at the first row whose value is not less than the key. A value that cannot be
            // converted skips the row; if no row qualifies, the dataset ends at Eof.
            if (Variant::compare(f->Value(), f->ConvertValue(values[0])) != TVarRelationship::Less)
                return;
        } catch (const Exception&) {
        }
        Next();
    }
}
