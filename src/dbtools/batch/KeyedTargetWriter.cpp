#include "dbtools/batch/KeyedTargetWriter.h"

#include "dbtools/batch/BatchDefinition.h"
#include "dbtools/batch/TransferFunctions.h"
#include "platform/dbengine/Database.h"
#include "platform/dbengine/Fields.h"
#include "platform/dbengine/Table.h"

#include <algorithm>

namespace {

// A plain stored column the run may write without the dataset's help.
bool plainColumn(const TField* f)
{
    return f && f->FieldKind() == fkData && !f->ReadOnly() && !f->OnValidate.assigned();
}

bool containsNoCase(const QStringList& names, const QString& name)
{
    return names.contains(name, Qt::CaseInsensitive);
}

// Whether the key names at most one row: a primary or unique index of
// plain fields, all of them in the key, that compares letters exactly
// (the lookup compares them exactly too).
bool keyIsUnique(TTable& table, const QStringList& keys)
{
    TIndexDefs& defs = table.IndexDefs();
    for (int i = 0; i < defs.Count(); ++i) {
        const TIndexDef* d = defs[i];
        const unsigned o = d->Options();
        if (!(o & (ixPrimary | ixUnique)) || (o & (ixExpression | ixCaseInsensitive)))
            continue;
        const QStringList fields = SplitFieldNames(d->Fields());
        if (!fields.isEmpty() && std::all_of(fields.begin(), fields.end(),
                                             [&](const QString& f) { return containsNoCase(keys, f); }))
            return true;
    }
    return false;
}

// The chosen order must not ignore letter case: the lookup would then
// match keys that an equality in SQL does not.
bool orderIgnoresCase(TTable& table)
{
    if (table.IndexName().isEmpty())
        return false;
    TIndexDefs& defs = table.IndexDefs();
    for (int i = 0; i < defs.Count(); ++i)
        if (defs[i]->Name().compare(table.IndexName(), Qt::CaseInsensitive) == 0)
            return defs[i]->Options() & ixCaseInsensitive;
    return true;
}

// Whether a relation's condition can be decided without the target row.
bool conditionReadsSourceOnly(const QString& code)
{
    try {
        const ConditionCode c = ParseCondition(code);
        return c.always || c.side == 1;
    } catch (const Exception&) {
        return false; // the lookup reports it for the rows it finds
    }
}

} // namespace

std::unique_ptr<KeyedTargetWriter> KeyedTargetWriter::Make(TTable& table, const QStringList& targetKeys,
                                                           const std::vector<TransferRelation>& relations)
{
    TDatabase* db = table.Database();
    if (!db || !table.Active() || !table.CanModify() || table.Filtered() || table.MasterSource())
        return nullptr;
    // Drivers whose changed-row count tells whether the key was there.
    const QString driver = db->EffectiveDriverName().toUpper();
    if (driver != QStringLiteral("SQLITE") && driver != QStringLiteral("POSTGRESQL"))
        return nullptr;
    if (table.BeforePost.assigned() || table.AfterPost.assigned() || table.BeforeEdit.assigned() ||
        table.AfterEdit.assigned() || table.OnPostError.assigned() || table.OnEditError.assigned())
        return nullptr;
    if (targetKeys.isEmpty() || orderIgnoresCase(table) || !keyIsUnique(table, targetKeys))
        return nullptr;
    for (const QString& key : targetKeys)
        if (!plainColumn(table.FindField(key)))
            return nullptr;
    for (const TransferRelation& rel : relations) {
        if (rel.targetField.isEmpty())
            continue;
        if (!plainColumn(table.FindField(rel.targetField)) || !conditionReadsSourceOnly(rel.condition))
            return nullptr;
    }
    return std::unique_ptr<KeyedTargetWriter>(new KeyedTargetWriter(table, targetKeys, relations));
}

KeyedTargetWriter::KeyedTargetWriter(TTable& table, const QStringList& targetKeys,
                                     const std::vector<TransferRelation>& relations)
    : m_table(table), m_database(table.Database()), m_targetKeys(targetKeys)
{
    for (const TransferRelation& rel : relations)
        m_targetFields.push_back(rel.targetField);
    DbConnection& c = m_database->connection();
    m_tableSql = c.quoteTableName(c.resolveTableName(table.TableName().trimmed(), QString()));
}

void KeyedTargetWriter::bind(std::function<bool()> findRow)
{
    m_findRow = std::move(findRow);
    m_keyFields.clear();
    for (const QString& key : m_targetKeys)
        m_keyFields.push_back(m_table.FieldByName(key));
    m_relationFields.clear();
    m_fields.clear();
    m_fieldOfRelation.clear();
    for (const QString& name : m_targetFields) {
        TField* f = name.isEmpty() ? nullptr : m_table.FieldByName(name);
        m_relationFields.push_back(f);
        if (f && std::find(m_fields.begin(), m_fields.end(), f) == m_fields.end())
            m_fields.push_back(f);
    }
    // The table's own order of columns, so that a field that fails the
    // NOT NULL check is the one the dataset would name first.
    std::sort(m_fields.begin(), m_fields.end(), [](TField* a, TField* b) { return a->Index() < b->Index(); });
    for (TField* f : m_relationFields)
        m_fieldOfRelation.push_back(f ? int(std::find(m_fields.begin(), m_fields.end(), f) - m_fields.begin()) : -1);
    m_values.assign(m_fields.size(), Variant());
    m_isSet.assign(m_fields.size(), 0);
    m_statements.clear();
}

void KeyedTargetWriter::startRow() { std::fill(m_isSet.begin(), m_isSet.end(), 0); }

void KeyedTargetWriter::set(size_t relation, const Variant& value)
{
    const int at = m_fieldOfRelation[relation];
    TField* f = m_fields[size_t(at)];
    m_values[size_t(at)] = f->TakesAsIs(value) ? value : f->ConvertValue(value);
    m_isSet[size_t(at)] = 1;
}

bool KeyedTargetWriter::keyParams(const std::vector<Variant>& keys, bool& nullKey)
{
    nullKey = false;
    for (size_t i = 0; i < m_keyFields.size(); ++i) {
        if (keys[i].isEmptyOrNull()) {
            nullKey = true;
            return false;
        }
        Variant key;
        try {
            key = m_keyFields[i]->ConvertValue(keys[i]);
        } catch (const Exception&) {
            return false;
        }
        m_params.push_back(DbParam{std::move(key), m_keyFields[i]->DataType()});
    }
    return true;
}

const QString& KeyedTargetWriter::statementFor(const std::vector<int>& setFields)
{
    for (const auto& [fields, sql] : m_statements)
        if (fields == setFields)
            return sql;
    DbConnection& c = m_database->connection();
    QStringList sets, keys;
    int mark = 0;
    for (int i : setFields)
        sets << c.quoteIdentifier(m_fields[size_t(i)]->FieldName()) + QStringLiteral(" = ") + c.placeholder(++mark);
    for (TField* k : m_keyFields)
        keys << c.quoteIdentifier(k->FieldName()) + QStringLiteral(" = ") + c.placeholder(++mark);
    m_statements.emplace_back(setFields, QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                                             .arg(m_tableSql, sets.join(QStringLiteral(", ")),
                                                  keys.join(QStringLiteral(" AND "))));
    return m_statements.back().second;
}

bool KeyedTargetWriter::post(const std::vector<Variant>& keys)
{
    m_setOrder.clear();
    m_params.clear();
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (!m_isSet[i])
            continue;
        TField* f = m_fields[i];
        if (m_values[i].isEmptyOrNull() && f->Required() && f->DataType() != ftAutoInc)
            throw EDatabaseError(QStringLiteral("Field '%1' must have a value").arg(f->DisplayLabel()));
        m_setOrder.push_back(int(i));
        m_params.push_back(DbParam{m_values[i], f->DataType()});
    }
    if (m_setOrder.empty())
        return m_findRow(); // nothing to write: only whether the row is there
    bool nullKey = false;
    if (!keyParams(keys, nullKey))
        return nullKey && postThroughTable();
    if (m_database->Execute(statementFor(m_setOrder), m_params) > 0)
        return true;
    // Nothing changed: no row has the key, unless a trigger or rule of the
    // table held the change back, which must not pass for a missing key.
    if (m_findRow())
        throw EDatabaseError(QStringLiteral("The record was changed or deleted by another user"));
    return false;
}

// A null key is left to the lookup, which decides what it matches.
bool KeyedTargetWriter::postThroughTable()
{
    if (!m_findRow())
        return false;
    m_table.Edit();
    try {
        for (int i : m_setOrder)
            m_fields[size_t(i)]->SetValue(m_values[size_t(i)]);
        m_table.Post();
    } catch (...) {
        m_table.Cancel();
        throw;
    }
    return true;
}
