// TDataSet's fields: the field list and its look-ups, the default fields made from the field
// definitions, and the values fields read and write (calculated ones too). Calls only the notices.
#include "platform/dbengine/DataSet.h"
#include "platform/classlib/NameCase.h"
#include "platform/dbengine/DataSetPrivate.h"

#include <algorithm>

using namespace dbengine::dataset;

// --- The field list ----------------------------------------------------

TField* TDataSet::Fields(int index) const
{
    // An index outside 0 to FieldCount() - 1 throws EListError, whereas FindField and
    // FieldByNumber answer null when nothing matches.
    if (index < 0 || index >= FieldCount())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return m_fields[size_t(index)];
}

// Walks the list in order and returns the first field for which SameNameIgnoringCase holds. If two
// names differ only by case, the earlier field wins. Null when none matches.
TField* TDataSet::FindField(const QString& name) const
{
    // Asked many times at each requery.
    for (TField* f : m_fields)
        if (SameNameIgnoringCase(f->FieldName(), name))
            return f;
    return nullptr;
}

// Same look-up as FindField, but a missing name throws an EDatabaseError naming both the dataset
// and the field.
TField* TDataSet::FieldByName(const QString& name) const
{
    if (TField* f = FindField(name))
        return f;
    throw EDatabaseError(QStringLiteral("%1: Field '%2' not found").arg(dataSetLabel(), name));
}

// Matches on FieldNo, not on list position, so the result can differ from Fields(fieldNo). Null
// when no field carries that number.
TField* TDataSet::FieldByNumber(int fieldNo) const
{
    for (TField* f : m_fields)
        if (f->FieldNo() == fieldNo)
            return f;
    return nullptr;
}

QStringList TDataSet::FieldNames() const
{
    QStringList names;
    for (TField* f : m_fields)
        names << f->FieldName();
    return names;
}

std::vector<TField*> TDataSet::GetFieldList(const QString& names) const
{
    std::vector<TField*> out;
    // Parts are trimmed and empty parts skipped, so "A; ;B;" yields two fields. Any unknown name
    // throws through FieldByName before anything is returned.
    for (const QString& n : names.split(QLatin1Char(';'))) {
        QString t = n.trimmed();
        if (!t.isEmpty())
            out.push_back(FieldByName(t));
    }
    return out;
}

Variant TDataSet::FieldValues(const QString& names) const
{
    auto fields = GetFieldList(names);
    // Exactly one name gives that field's value itself. Any other count gives an array: "A;B"
    // gives [A, B], and "" gives an empty array.
    if (fields.size() == 1)
        return fields[0]->Value();
    std::vector<Variant> values;
    for (TField* f : fields)
        values.push_back(f->Value());
    return Variant::fromArray(std::move(values));
}

void TDataSet::SetFieldValues(const QString& name, const Variant& value) { FieldByName(name)->SetValue(value); }

void TDataSet::addField(TField* field)
{
    // Adding a field already listed does nothing, so the list never holds the same pointer twice.
    if (std::find(m_fields.begin(), m_fields.end(), field) == m_fields.end())
        m_fields.push_back(field);
}

void TDataSet::removeField(TField* field)
{
    // Erase-remove drops every occurrence of the pointer; a field not in the list leaves it
    // unchanged.
    m_fields.erase(std::remove(m_fields.begin(), m_fields.end(), field), m_fields.end());
}

void TDataSet::Notification(TComponent* component, TOperation operation)
{
    // The base handling runs first. A field being removed is then taken out of m_fields, so the
    // list stops pointing at it.
    TComponent::Notification(component, operation);
    if (operation == TOperation::Remove)
        if (auto* f = dynamic_cast<TField*>(component))
            removeField(f);
}

// --- Default fields ----------------------------------------------------

void TDataSet::createDefaultFields()
{
    // One field per definition, each made by its definition with this dataset passed as both
    // arguments. m_defaultFields tells destroyDefaultFields that it has fields to delete.
    for (int i = 0; i < m_fieldDefs.Count(); ++i)
        m_fieldDefs[i]->CreateField(this, this);
    m_defaultFields = true;
}

void TDataSet::parkDefaultFields()
{
    // All the fields are the dataset's own (the usual case): the lists
    // trade places, so closing and reopening allocates nothing.
    if (m_parkedFields.empty()
        && std::all_of(m_fields.begin(), m_fields.end(), [this](const TField* f) { return f->Owner() == this; })) {
        m_parkedFields.swap(m_fields);
        m_defaultFields = false;
        return;
    }
    // Fields are already parked, or some belong to another owner: the dataset's own fields are
    // appended to the parked list, and only the others stay active.
    std::vector<TField*> kept;
    for (TField* f : m_fields)
        (f->Owner() == this ? m_parkedFields : kept).push_back(f);
    m_fields.swap(kept);
    m_defaultFields = false;
}

bool TDataSet::reuseParkedFields()
{
    if (m_parkedFields.empty())
        return false;
    // Parked fields are reused only if they match the definitions one to one, in order, by name,
    // type, size and required. For example, a definition whose Size grew rejects the whole set.
    bool same = int(m_parkedFields.size()) == m_fieldDefs.Count();
    for (int i = 0; same && i < m_fieldDefs.Count(); ++i) {
        const TField* f = m_parkedFields[size_t(i)];
        const TFieldDef* d = m_fieldDefs[i];
        same = f->FieldName() == d->Name() && f->DataType() == d->DataType() && f->Size() == d->Size()
               && f->Required() == d->Required();
    }
    if (!same) {
        // Rejected fields are not deleted here; they wait in m_retiredFields until
        // dropParkedFields.
        m_retiredFields.insert(m_retiredFields.end(), m_parkedFields.begin(), m_parkedFields.end());
        m_parkedFields.clear();
        return false;
    }
    m_fields.swap(m_parkedFields);
    m_parkedFields.clear();
    m_defaultFields = true;
    return true;
}

void TDataSet::dropParkedFields()
{
    std::vector<TField*> fields;
    // The swap empties m_retiredFields and the parked list is cleared before any delete runs, so
    // both members are already empty while the fields are destroyed.
    fields.swap(m_retiredFields);
    fields.insert(fields.end(), m_parkedFields.begin(), m_parkedFields.end());
    m_parkedFields.clear();
    for (TField* f : fields)
        delete f;
}

void TDataSet::destroyDefaultFields()
{
    if (!m_defaultFields)
        return;
    // The loop runs over a copy, so m_fields may change during the deletes without upsetting it.
    // Only fields this dataset owns are deleted.
    auto fields = m_fields;
    for (TField* f : fields)
        if (f->Owner() == this)
            delete f;
    m_defaultFields = false;
}

// --- Field values ------------------------------------------------------

void TField::throwNoDataSet() const
{
    throw EDatabaseError(QStringLiteral("Field '%1' has no dataset").arg(m_fieldName));
}

// The value comes from one of three places: the calculated buffer for calculated fields, the
// record under a filter test while one is set, or otherwise the current buffer. An inactive
// dataset or an index out of range gives Null.
Variant TDataSet::otherFieldValue(const TField* field) const
{
    if (m_state == dsInactive)
        return Variant::Null();
    const int idx = field->valueIndex();
    if (field->Calculated())
        return idx >= 0 && idx < int(m_calcBuffer.size()) ? m_calcBuffer[size_t(idx)] : Variant::Null();
    const std::vector<Variant>& rec = m_testRecord ? *m_testRecord : m_buffer; // a record under a filter test
    if (idx >= 0 && size_t(idx) < rec.size())
        return rec[size_t(idx)];
    return Variant::Null(); // a data field out of the record's range
}

Variant TDataSet::fieldOldValue(const TField* field) const
{
    int idx = field->valueIndex();
    // In edit state the value saved by Edit in m_oldBuffer is returned; an inserted record has no
    // earlier value; any other state reads the current value.
    if (m_state == dsEdit && !field->Calculated() && idx >= 0 && idx < int(m_oldBuffer.size()))
        return m_oldBuffer[size_t(idx)];
    if (m_state == dsInsert)
        return Variant::Null();
    return fieldValue(field);
}

// Most often a data field of the record being inserted or edited takes a
// value of its own kind with no handler to refuse it (records written row
// after row): tested first, the value goes in place.
[[gnu::always_inline]] inline bool TDataSet::takesInPlace(const TField* field, const Variant& value) const
{
    const int valueIdx = field->valueIndex();
    // Every condition must hold for the fast path. If any fails, the write goes through
    // setFieldValueChecked, which converts the value or throws.
    return (m_state == dsInsert || m_state == dsEdit) && !field->Calculated() && !field->ReadOnly()
           && !field->OnValidate.assigned() && valueIdx >= 0 && size_t(valueIdx) < m_buffer.size()
           && field->TakesAsIs(value);
}

[[gnu::always_inline]] inline void TDataSet::fieldWritten(TField* field)
{
    // The order after each write is: mark modified, run OnChange, recalculate if auto-calc is on
    // and calculated fields exist, then send a notice if anyone listens.
    m_modified = true;
    field->OnChange(field);
    if (m_autoCalcFields && (m_calcCount > 0 || !m_calcBuffer.empty())) [[unlikely]]
        calculateFields();
    if (noticesHeard()) [[unlikely]]
        notifyRecordChanged(field);
}

[[gnu::hot]] void TDataSet::setFieldValue(TField* field, const Variant& value)
{
    if (takesInPlace(field, value)) [[likely]] {
        m_buffer[size_t(field->valueIndex())] = value;
        fieldWritten(field);
        return;
    }
    setFieldValueChecked(field, value);
}

[[gnu::hot]] void TDataSet::setFieldValue(TField* field, Variant&& value)
{
    // Only the rvalue overload swaps, which avoids a copy of large values such as texts or arrays.
    if (takesInPlace(field, value)) [[likely]] {
        // The record's previous value goes to the caller's temporary.
        m_buffer[size_t(field->valueIndex())].swap(value);
        fieldWritten(field);
        return;
    }
    setFieldValueChecked(field, value);
}

void TDataSet::setFieldValueChecked(TField* field, const Variant& value)
{
    // Calculated fields may be written in dsCalcFields, edit or insert. Data fields may be written
    // only in edit or insert, and only if they are not ReadOnly.
    const bool calcWrite = field->Calculated() && (m_state == dsCalcFields || m_state == dsEdit || m_state == dsInsert);
    if (m_state == dsSetKey && !field->Calculated()) {
        int idx = field->valueIndex();
        // During key entry the converted value is stored with no validation, change handler or
        // notice; an index out of range is silently ignored.
        if (idx >= 0 && idx < int(m_buffer.size()))
            m_buffer[size_t(idx)] = field->ConvertValue(value);
        return;
    }
    if (!calcWrite) {
        if (m_state != dsEdit && m_state != dsInsert)
            throw EDatabaseError(QStringLiteral("%1: Dataset not in edit or insert mode").arg(dataSetLabel()));
        if (field->ReadOnly())
            throw EDatabaseError(QStringLiteral("Field '%1' cannot be modified").arg(field->FieldName()));
    }
    std::vector<Variant>& target = field->Calculated() ? m_calcBuffer : m_buffer;
    const int idx = field->valueIndex();
    if (!field->OnValidate.assigned() && idx >= 0 && idx < int(target.size()) && field->TakesAsIs(value)) {
        // The common case: a value of the field's own kind, no handler to
        // refuse it; it is copied in place.
        target[size_t(idx)] = value;
        // Inside OnCalcFields the value is only stored: no modified flag, no OnChange and no
        // notice, so recalculation cannot set off itself.
        if (m_state == dsCalcFields)
            return;
        m_modified = true;
        field->OnChange(field);
        if (!field->Calculated() && m_autoCalcFields && (m_calcCount > 0 || !m_calcBuffer.empty()))
            calculateFields();
        notifyRecordChanged(field);
        return;
    }
    // The value is converted before the index is checked, so a conversion error is raised even for
    // an unbound field.
    Variant converted = field->ConvertValue(value);
    if (idx < 0 || idx >= int(target.size()))
        throw EDatabaseError(QStringLiteral("Field '%1' is not bound to the dataset").arg(field->FieldName()));
    if (m_state == dsCalcFields) {
        target[size_t(idx)] = std::move(converted);
        return;
    }
    if (field->OnValidate.assigned()) {
        // A value the handler refuses is taken back.
        Variant previous = std::move(target[size_t(idx)]);
        target[size_t(idx)] = std::move(converted);
        try {
            field->OnValidate(field);
        } catch (...) {
            target[size_t(idx)] = std::move(previous);
            throw;
        }
    } else {
        target[size_t(idx)] = std::move(converted);
    }
    m_modified = true;
    field->OnChange(field);
    if (!field->Calculated() && m_autoCalcFields && (m_calcCount > 0 || !m_calcBuffer.empty()))
        calculateFields();
    notifyRecordChanged(field);
}

void TDataSet::calculateFields()
{
    if (m_calcCount == 0) {
        m_calcBuffer.clear();
        return;
    }
    // The buffer is refilled with m_calcCount Nulls on every call, so a calculated field the
    // handler leaves unset reads Null.
    m_calcBuffer.assign(size_t(m_calcCount), Variant::Null());
    // The handler is skipped when it is not assigned, or while browsing with no current row.
    if (!OnCalcFields.assigned() || (m_cur < 0 && m_state == dsBrowse))
        return;
    TDataSetState saved = m_state;
    m_state = dsCalcFields;
    // While the handler runs, the state is dsCalcFields, so its writes to calculated fields are
    // stored quietly. The guard restores the saved state even if the handler throws.
    Guard restore{[&] { m_state = saved; }};
    OnCalcFields(this);
}
