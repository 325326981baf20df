/*
 * Turns a DetailIndex into key names, checks them against the level above, and runs a detail query
 * for each master record. TReportDetailLink resolves its keys on the first Rerun. build writes the
 * statement with the master's current key values as conditions. After that, Rerun only rebinds
 * parameters while the bound form is in force, writing the statement again for a record with an
 * empty key and for the next full record after one.
 */
#include "reports/CustRepLink.h"

#include "datasets/EnhQuery.h"
#include "datasets/SqlClauses.h"
#include "platform/classlib/StringList.h"
#include "platform/dbengine/Fields.h"
#include "platform/dbengine/FieldTypes.h"

#include <vector>

// For example, " Id; ;Name " gives Id and Name; blank pieces are dropped.
QStringList DetailKeys(const QString& detailIndex)
{
    TStringList list;
    TEnhQuery::SplitFieldList(detailIndex, list);
    QStringList keys;
    for (int i = 0; i < list.Count(); ++i)
        if (const QString key = list[i].trimmed(); !key.isEmpty())
            keys << key;
    return keys;
}

QString DetailKeysProblem(const QString& detailIndex, const QString& detailLevel, const QString& levelAbove,
                          const QStringList& fieldsAbove)
{
    // Keys are checked in order and the first problem found is returned; a piece is checked as a
    // field name before it is looked up, case-insensitively, among the fields above.
    for (const QString& key : DetailKeys(detailIndex)) {
        if (!enhsql::IsValidFieldReference(key))
            return QStringLiteral("The Detail Index of the %1 level holds \"%2\", which is not a field name (keys "
                                  "are separated by \";\").")
                .arg(detailLevel, key);
        if (!fieldsAbove.contains(key, Qt::CaseInsensitive))
            return QStringLiteral("The Detail Index of the %1 level names \"%2\", which is not a field of the %3 "
                                  "level.")
                .arg(detailLevel, key, levelAbove);
    }
    return QString();
}

TReportDetailLink::TReportDetailLink(TEnhQuery& master, TEnhQuery& detail, const QString& keys)
    : m_master(master), m_detail(detail), m_keys(DetailKeys(keys))
{
    // A link without keys returns at once from every Rerun and never touches the detail.
    m_linked = !m_keys.isEmpty();
}

void TReportDetailLink::resolveKeys()
{
    if (m_keysResolved)
        return;
    // Set before the check, so a key that is missing throws only on the first call; later calls
    // return at once.
    m_keysResolved = true;
    for (const QString& key : m_keys)
        if (!m_master.FindField(key))
            throw EDatabaseError(QStringLiteral("%1: the key %2 is not a field of %3")
                                     .arg(m_detail.Name(), key, m_master.Name()));
}

// `nullForm` is true when some key is null. Each key becomes a condition from the master's current
// field: a null field carries neither value nor type, and any other carries both. Every call
// counts in Builds.
void TReportDetailLink::build(bool nullForm)
{
    std::vector<TDetailCondition> conditions;
    for (const QString& key : m_keys) {
        const TField* field = m_master.FieldByName(key);
        TDetailCondition c;
        c.Field = key;
        c.IsNull = field->IsNull();
        if (!c.IsNull) {
            c.Value = field->Value();
            c.Type = field->DataType();
        }
        conditions.push_back(std::move(c));
    }
    // Only the statement is written again: the user's parameters keep the
    // values given when the report was built (nothing is asked again).
    m_detail.Close();
    m_detail.SetDetailConditions(std::move(conditions));
    ++m_builds;
    // Cleared before building, so after a failed build the next Rerun writes the statement again
    // instead of rebinding it.
    m_boundForm = false;
    if (!m_detail.BuildSQL())
        throw EDatabaseError(QStringLiteral("%1: %2").arg(m_detail.Name(), m_detail.LastError()));
    if (!nullForm) {
        // The key conditions come first in the statement, so their values
        // are its first bound parameters.
        for (int i = 0; i < m_keys.size(); ++i)
            if (!m_detail.Params().FindParam(TEnhQuery::BindPrefix + QString::number(i + 1)))
                throw EDatabaseError(QStringLiteral("%1: the key %2 is not a parameter of the statement")
                                         .arg(m_detail.Name(), m_keys[i]));
        m_boundForm = true;
    }
    m_detail.Open();
}

void TReportDetailLink::Rerun()
{
    if (!m_linked)
        return;
    resolveKeys();
    bool anyNull = false;
    for (const QString& key : m_keys)
        anyNull = anyNull || m_master.FieldByName(key)->IsNull();
    // This also covers the first record, since no statement is in force yet.
    if (anyNull || !m_boundForm) {
        build(anyNull);
        return;
    }
    m_detail.Close();
    // Each key's value goes to the parameter at its position, and the parameter takes the master
    // field's type after the value is set.
    for (int i = 0; i < m_keys.size(); ++i) {
        const TField* field = m_master.FieldByName(m_keys[i]);
        TParam* param = m_detail.Params().FindParam(TEnhQuery::BindPrefix + QString::number(i + 1));
        param->SetDataType(ftUnknown);
        param->SetValue(field->Value());
        param->SetDataType(field->DataType());
    }
    m_detail.Open();
}
