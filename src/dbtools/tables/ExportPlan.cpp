/*
 * Works out names and table definitions for a table export. ExportTargetName derives the target's
 * name. ReadSourceDefinition reads the source's columns and indexes. BuildServerTarget or
 * BuildLocalTarget reshape that definition for a missing target; the local variant maps every
 * column through NearestKindColumn. A TIndexNameList shared across one run lets BuildServerTarget
 * keep index names unique between the tables of that run.
 */
#include "dbtools/tables/ExportPlan.h"

#include <algorithm>

QString ExportTargetName(const QString& entry, bool sourceLocal, bool targetLocal)
{
    const QString name = entry.toUpper();
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    // A name without a dot is returned whole, only upper-cased.
    if (dot < 0)
        return name;
    // Only the first dot counts: from a folder to a server "A.B.DB" gives "A"; from a server
    // "OWNER.A.B" gives "A.B".
    if (sourceLocal)
        return targetLocal ? name : name.left(dot);
    return name.mid(dot + 1);
}

QString TIndexNameList::Take(const QString& wanted)
{
    auto taken = [this](const QString& n) {
        return std::any_of(m_names.begin(), m_names.end(), [&](const QString& t) { return t.compare(n, Qt::CaseInsensitive) == 0; });
    };
    QString name = wanted;
    // The number replaces rather than accumulates: with "ORD_PK" and "ORD_PK2" taken,
    // Take("ord_pk") gives "ord_pk3".
    for (int n = 2; taken(name); ++n)
        name = wanted + QString::number(n);
    m_names << name;
    return name;
}

namespace {

bool sizedType(TFieldType t)
{
    // Only texts, BCD and byte fields keep a size; ReadSourceDefinition sets every other size to
    // 0.
    return IsStringType(t) || t == ftBCD || t == ftBytes || t == ftVarBytes;
}

QString indexFieldText(const DbIndex& ix)
{
    // An expression index is read as a field list: "LAST+FIRST" becomes "LAST;FIRST".
    return ix.fields.isEmpty() ? QString(ix.expression).replace(QLatin1Char('+'), QLatin1Char(';')) : ix.fields;
}

bool containsName(const QStringList& names, const QString& name)
{
    return names.contains(name, Qt::CaseInsensitive);
}

} // namespace

DbTableDefinition ReadSourceDefinition(DbConnection& source, const QString& table)
{
    DbTableDefinition def;
    def.name = table;
    for (DbColumn c : source.tableColumns(table)) {
        if (!sizedType(c.type))
            c.size = 0;
        def.columns.push_back(c);
    }
    def.indexes = source.tableIndexes(table);
    return def;
}

DbTableDefinition BuildServerTarget(const DbTableDefinition& source, const QString& targetName, TIndexNameList& names)
{
    DbTableDefinition def;
    def.name = targetName;
    QStringList keyFields;
    for (const DbIndex& ix : source.indexes) {
        DbIndex out = ix;
        const bool primary = ix.options & ixPrimary;
        // Named indexes also go through Take, so a name already given in the run gets a number,
        // for example a second "ORDERS_PK" becomes "ORDERS_PK2".
        out.name = names.Take(ix.name.isEmpty() ? targetName + (primary ? QStringLiteral("_PK") : QStringLiteral("_IDX")) : ix.name);
        out.options &= ~unsigned(ixCaseInsensitive);
        if (primary)
            keyFields << SplitFieldNames(indexFieldText(ix));
        def.indexes.push_back(out);
    }
    for (DbColumn c : source.columns) {
        // The column's flag and its type are both checked, so an auto-increment declared either
        // way turns into a plain required integer.
        if (c.type == ftAutoInc || c.autoIncrement) {
            c.type = ftInteger;
            c.autoIncrement = false;
            c.required = true;
        }
        if (containsName(keyFields, c.name))
            c.required = true;
        def.columns.push_back(c);
    }
    return def;
}

DbColumn NearestKindColumn(const DbColumn& column, const QString& kind)
{
    const bool paradox = kind == QLatin1String("PARADOX");
    const bool dbase = kind == QLatin1String("DBASE");
    const bool foxpro = kind == QLatin1String("FOXPRO");
    // The longest plain text field: 255 for Paradox, 254 for dBASE and FoxPro.
    const int maxString = paradox ? 255 : 254;
    DbColumn c = column;
    c.autoIncrement = false;
    auto set = [&](TFieldType t, int size = 0) {
        c.type = t;
        c.size = size;
    };
    switch (column.type) {
    case ftString: case ftFixedChar: case ftWideString:
        // Unbounded or longer texts than the kind's fields hold go to memos.
        if (column.size < 1 || column.size > maxString)
            set(ftMemo);
        else
            set(ftString, column.size);
        break;
    case ftSmallint: if (foxpro) set(ftInteger); break;
    case ftWord: set(ftInteger); break;
    case ftAutoInc: if (foxpro) set(ftInteger); break;
    // No kind has 64-bit integers: a decimal of 20 digits holds every value.
    case ftLargeint: set(ftBCD, 0); break;
    // Currency becomes a decimal with size 4 in dBASE; Paradox and FoxPro keep it.
    case ftCurrency: if (dbase) set(ftBCD, 4); break;
    // FoxPro keeps a time of day as a date-time on 1899-12-30, its day
    // zero; dBASE has no field that holds one, so its text is kept.
    case ftTime:
        if (foxpro)
            set(ftDateTime);
        else if (dbase)
            set(ftString, 12);
        break;
    // dBASE has dates only: a date-time keeps its day (the exporter counts
    // the times of day it could not keep).
    case ftDateTime: if (dbase) set(ftDate); break;
    case ftBytes: case ftVarBytes:
        // Only Paradox keeps fixed byte fields, and only for sizes 1 to 255; everything else
        // becomes a blob.
        if (paradox && column.size >= 1 && column.size <= 255)
            set(ftBytes, column.size);
        else
            set(ftBlob);
        break;
    case ftGraphic: if (foxpro) set(ftBlob); break;
    case ftFmtMemo: if (!paradox) set(ftMemo); break;
    case ftOraClob: set(ftMemo); break;
    case ftOraBlob: set(ftBlob); break;
    case ftParadoxOle: if (dbase) set(ftDBaseOle); break;
    case ftDBaseOle: if (!dbase) set(ftParadoxOle); break;
    case ftTypedBinary: if (!dbase) set(ftBlob); break;
    case ftInteger: case ftFloat: case ftBCD: case ftDate: case ftBoolean: case ftBlob: case ftMemo: break;
    default: set(ftMemo); break; // types no kind knows keep their text
    }
    // For FoxPro every column, key fields included, is made optional.
    if (foxpro)
        c.required = false;
    return c;
}

DbTableDefinition BuildLocalTarget(const DbTableDefinition& source, const QString& targetName, const QString& kind)
{
    DbTableDefinition def;
    def.name = targetName;
    def.kind = kind;
    std::vector<DbIndex> indexes = source.indexes;
    // Only the first unique index is promoted, and only when the source has no primary at all.
    const bool hasPrimary = std::any_of(indexes.begin(), indexes.end(), [](const DbIndex& ix) { return ix.options & ixPrimary; });
    if (!hasPrimary)
        for (DbIndex& ix : indexes)
            if (ix.options & ixUnique) {
                ix.options |= ixPrimary;
                break;
            }
    QStringList keyFields;
    // The part before the first dot names unnamed indexes: "ORDERS.DBF" gives "ORDERS".
    const QString baseName = targetName.section(QLatin1Char('.'), 0, 0);
    int unnamed = 0;
    for (DbIndex& ix : indexes) {
        if (ix.options & ixPrimary) {
            // Only the first primary index supplies the key order used for the columns.
            if (keyFields.isEmpty())
                keyFields = SplitFieldNames(indexFieldText(ix));
        } else {
            ix.options |= ixCaseInsensitive;
            // Secondary indexes of local tables are found by name.
            if (ix.name.isEmpty())
                ix.name = baseName + QStringLiteral("_IDX") + (unnamed++ ? QString::number(unnamed) : QString());
        }
        // Expression indexes are a dBASE matter; other kinds take fields.
        if (kind != QLatin1String("DBASE") && (ix.options & ixExpression)) {
            // For Paradox and FoxPro the expression becomes a field list ("A+B" to "A;B") and
            // loses its expression flag.
            ix.fields = indexFieldText(ix);
            ix.expression.clear();
            ix.options &= ~unsigned(ixExpression);
        }
    }
    // Key fields first, in key order, then the others in their order (names
    // compared with letter case ignored on both sides, so none is lost).
    for (const QString& key : keyFields)
        for (const DbColumn& c : source.columns)
            if (c.name.compare(key, Qt::CaseInsensitive) == 0) {
                def.columns.push_back(NearestKindColumn(c, kind));
                break;
            }
    for (const DbColumn& c : source.columns)
        if (!containsName(keyFields, c.name))
            def.columns.push_back(NearestKindColumn(c, kind));
    def.indexes = indexes;
    return def;
}
