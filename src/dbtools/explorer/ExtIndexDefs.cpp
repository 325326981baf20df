/*
 * Index definitions of one table, copied from a driver's index list or from a TIndexDefs
 * collection, and a list of such tables searched for a table's primary key fields. Expression
 * indexes are stored with empty field text, so they never contribute field names.
 */
#include "dbtools/explorer/ExtIndexDefs.h"

#include "platform/dbengine/Fields.h"

const QString TExtIndexDefs::UndefinedTable = QStringLiteral("**UNDEFINEDTABLE**");

void TExtIndexDefs::AssignIndexDefs(const std::vector<DbIndex>& indexes)
{
    // Definitions are appended, so assigning twice keeps both sets.
    for (const DbIndex& ix : indexes)
        m_defs.push_back(std::make_unique<TExtIndexDef>((ix.options & ixExpression) ? QString() : ix.fields, ix.options));
}

void TExtIndexDefs::AssignIndexDefs(const TIndexDefs& indexDefs)
{
    for (int i = 0; i < indexDefs.Count(); ++i) {
        const TIndexDef* def = indexDefs[i];
        const bool expression = (def->Options() & ixExpression) != 0;
        m_defs.push_back(std::make_unique<TExtIndexDef>(expression ? QString() : def->Fields(), def->Options()));
    }
}

const TExtIndexDef* TExtIndexDefs::IndexDefAt(int n) const
{
    // Out-of-range indexes give null.
    return n >= 0 && n < Count() ? m_defs[size_t(n)].get() : nullptr;
}

void TDBIndexesList::AddTable(const QString& tableName, const std::vector<DbIndex>& indexes)
{
    auto entry = std::make_unique<TExtIndexDefs>(tableName);
    entry->AssignIndexDefs(indexes);
    m_tables.push_back(std::move(entry));
}

void TDBIndexesList::AddTable()
{
    m_tables.push_back(std::make_unique<TExtIndexDefs>());
}

const TExtIndexDefs* TDBIndexesList::TableIndexes(int n) const
{
    return n >= 0 && n < TableCount() ? m_tables[size_t(n)].get() : nullptr;
}

// Every table entry with the name is checked, case-insensitively, skipping undefined entries; the
// last primary index found wins, and none gives an empty string.
QString TDBIndexesList::PrimaryFieldsOf(const QString& tableName) const
{
    QString fields;
    for (const auto& table : m_tables) {
        if (table->IsUndefined() || table->TableName().compare(tableName, Qt::CaseInsensitive) != 0)
            continue;
        for (int i = 0; i < table->Count(); ++i)
            if (table->IndexDefAt(i)->IsPrimary())
                fields = table->IndexDefAt(i)->Fields();
    }
    return fields;
}
