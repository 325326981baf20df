/*
 * Checks the create-table dialog's rows and turns them into a DbTableDefinition, which is then
 * loaded into a TTable. BuildCreateDefinition validates the field rows in order and stops at the
 * first bad one. It then maps each index row to options and a name that suit the table kind.
 * ApplyDefinition replaces the table's name, kind, field definitions and index definitions with
 * the result.
 */
#include "dbtools/tables/TableDefinition.h"

#include "dbtools/tables/TableKeywords.h"

#include <QFileInfo>
#include <QSet>

int FindDuplicateField(const std::vector<TRosterRow>& rows)
{
    QSet<QString> seen;
    for (size_t i = 0; i < rows.size(); ++i) {
        // Names are compared upper-cased, so "Id" and "ID" collide; for example, rows a, B, b
        // return 2.
        const QString key = rows[i].name.toUpper();
        if (seen.contains(key))
            return int(i);
        seen.insert(key);
    }
    return -1;
}

QString TableNameForKind(const QString& name, TTableType kind)
{
    QString ext;
    switch (kind) {
    case ttDBase: case ttFoxPro: ext = QStringLiteral(".DBF"); break;
    case ttParadox: ext = QStringLiteral(".DB"); break;
    default: return name;
    }
    const QString suffix = QFileInfo(name).suffix();
    // The last suffix and its dot are cut off and the kind's extension is added: "orders.db" with
    // dBase becomes "orders.DBF", and a name with no suffix just gets the extension appended.
    const QString base = suffix.isEmpty() ? name : name.left(name.size() - suffix.size() - 1);
    return base + ext;
}

QString RosterRowWarning(const TRosterRow& row)
{
    if (row.name.trimmed().isEmpty())
        return QStringLiteral("The field name is not valid!");
    if (tablekw::KeywordFieldType(row.type) == ftUnknown)
        return QStringLiteral("The field type is not valid!");
    return QString();
}

DbTableDefinition BuildCreateDefinition(const TCreateRequest& request, int* failedRow)
{
    if (failedRow)
        *failedRow = -1;
    DbTableDefinition def;
    def.name = TableNameForKind(request.tableName.trimmed(), request.kind);
    switch (request.kind) {
    case ttParadox: def.kind = QStringLiteral("PARADOX"); break;
    case ttDBase: def.kind = QStringLiteral("DBASE"); break;
    case ttFoxPro: def.kind = QStringLiteral("FOXPRO"); break;
    default: break;
    }
    for (size_t i = 0; i < request.fields.size(); ++i) {
        const TRosterRow& row = request.fields[i];
        // The row is recorded before the throw so the caller can point at it; the exception ends
        // the whole build, so no later row is checked.
        auto fail = [&](const char* message) {
            if (failedRow)
                *failedRow = int(i);
            throw EDatabaseError(QString::fromLatin1(message));
        };
        if (row.name.trimmed().isEmpty())
            fail("Invalid Field name!");
        const TFieldType type = tablekw::KeywordFieldType(row.type);
        if (type == ftUnknown)
            fail("Invalid Field type!");
        DbColumn c;
        c.name = row.name.trimmed();
        c.type = type;
        c.size = row.size;
        // FoxPro fields are never marked required, whatever the row says.
        c.required = row.required && request.kind != ttFoxPro;
        def.columns.push_back(c);
    }
    for (const TIndexRow& row : request.indexes) {
        DbIndex ix;
        if (row.primary)
            ix.options |= ixPrimary;
        if (row.unique)
            ix.options |= ixUnique;
        if (row.descending)
            ix.options |= ixDescending;
        // Paradox secondary indexes are made case-insensitive; primary keys are not.
        if (!row.primary && request.kind == ttParadox)
            ix.options |= ixCaseInsensitive;
        ix.name = row.name;
        if (row.primary) {
            // For local targets, or a named server key, Paradox clears the name, dBase and FoxPro
            // use "Primary", and other kinds keep the typed name; an unnamed server key is named
            // after the table, for example "ORDERS_PK".
            if (request.local || !row.name.isEmpty()) {
                if (request.kind == ttParadox)
                    ix.name.clear(); // Paradox keys have no name
                else if (request.kind == ttDBase || request.kind == ttFoxPro)
                    ix.name = QStringLiteral("Primary");
            } else {
                ix.name = def.name + QStringLiteral("_PK");
            }
        }
        // dBase indexes become expressions that join the fields with "+", so fields A and B give
        // "A+B"; other kinds get the field list rejoined with ";".
        if (request.kind == ttDBase) {
            ix.options |= ixExpression;
            ix.expression = SplitFieldNames(row.fields).join(QLatin1Char('+'));
        } else {
            ix.fields = SplitFieldNames(row.fields).join(QLatin1Char(';'));
        }
        def.indexes.push_back(ix);
    }
    return def;
}

void ApplyDefinition(const DbTableDefinition& def, TTableType kind, TTable& table)
{
    table.SetTableName(def.name);
    table.SetTableType(kind);
    // Both definition lists are cleared first so that earlier definitions never mix with the new
    // ones.
    table.FieldDefs().Clear();
    for (const DbColumn& c : def.columns)
        table.FieldDefs().Add(c.name, c.type, c.size, c.required);
    table.IndexDefs().Clear();
    for (const DbIndex& ix : def.indexes) {
        TIndexDef* d = table.IndexDefs().Add(ix.name, ix.fields, ix.options);
        d->SetExpression(ix.expression);
    }
}
