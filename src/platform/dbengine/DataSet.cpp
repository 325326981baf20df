#include "platform/dbengine/DataSet.h"
#include "platform/dbengine/DataSetClosing.h"

#include "platform/classlib/ClassInfo.h"
#include "platform/dbengine/DataSource.h"
#include "platform/dbengine/FilterExpression.h"
#include "platform/dbengine/HeldValues.h"

#include <QtEndian>
#include <algorithm>
#include <atomic>

namespace {
// The datasets whose BeforeClose runs, innermost last (a handler may close
// another dataset).
thread_local std::vector<const TDataSet*> g_beforeClose;

struct BeforeCloseMark {
    explicit BeforeCloseMark(const TDataSet* dataSet) { g_beforeClose.push_back(dataSet); }
    ~BeforeCloseMark() { g_beforeClose.pop_back(); }
    BeforeCloseMark(const BeforeCloseMark&) = delete;
    BeforeCloseMark& operator=(const BeforeCloseMark&) = delete;
};
} // namespace

bool dbengine::RunningBeforeClose(const TDataSet* dataSet)
{
    return std::find(g_beforeClose.begin(), g_beforeClose.end(), dataSet) != g_beforeClose.end();
}

namespace {
std::atomic<int> g_serial{0};
// Fetched rows are kept up to this many bytes; beyond it the oldest are
// let go (all but the last KeepRows) and read again when asked. Small, so
// that a long read forward writes its rows into blocks still in the CPU
// cache (a larger ring costs about a tenth of a full read's time in cache
// misses); the last KeepRows rows are always kept whatever their width.
constexpr size_t RowMemoryBudget = 2u << 20;
constexpr qint64 KeepRows = 16384;
// Every so many rows the values of one are kept, to find the place again
// when the result is read anew after changes.
constexpr qint64 CheckpointEvery = 4096;
// Keyed positions number their rows provisionally from here on.
constexpr qint64 ProvisionalRows = qint64(1) << 50;
constexpr qint64 ProvisionalRange = qint64(1) << 40;

const TEnumInfo& filterOptionNames()
{
    static const TEnumInfo info{QStringLiteral("TFilterOption"),
                                {QStringLiteral("foCaseInsensitive"), QStringLiteral("foNoPartialCompare")}};
    return info;
}

struct Guard {
    std::function<void()> f;
    ~Guard() { if (f) f(); }
};
} // namespace

QV_DEFINE_CLASS(TDataSet, TComponent, [](TClassBuilder<TDataSet>& b) {
    b.boolean(QStringLiteral("Active"), &TDataSet::Active, &TDataSet::SetActive, false);
    b.boolean(QStringLiteral("AutoCalcFields"), &TDataSet::AutoCalcFields, &TDataSet::SetAutoCalcFields, true);
    b.string(QStringLiteral("Filter"), &TDataSet::Filter, &TDataSet::SetFilter);
    b.boolean(QStringLiteral("Filtered"), &TDataSet::Filtered, &TDataSet::SetFiltered, false);
    b.set(QStringLiteral("FilterOptions"), filterOptionNames(), &TDataSet::FilterOptionsSet, &TDataSet::SetFilterOptionsSet, 0u);
    b.event(QStringLiteral("BeforeOpen"), &TDataSet::BeforeOpen);
    b.event(QStringLiteral("AfterOpen"), &TDataSet::AfterOpen);
    b.event(QStringLiteral("BeforeClose"), &TDataSet::BeforeClose);
    b.event(QStringLiteral("AfterClose"), &TDataSet::AfterClose);
    b.event(QStringLiteral("BeforeInsert"), &TDataSet::BeforeInsert);
    b.event(QStringLiteral("AfterInsert"), &TDataSet::AfterInsert);
    b.event(QStringLiteral("BeforeEdit"), &TDataSet::BeforeEdit);
    b.event(QStringLiteral("AfterEdit"), &TDataSet::AfterEdit);
    b.event(QStringLiteral("BeforePost"), &TDataSet::BeforePost);
    b.event(QStringLiteral("AfterPost"), &TDataSet::AfterPost);
    b.event(QStringLiteral("BeforeCancel"), &TDataSet::BeforeCancel);
    b.event(QStringLiteral("AfterCancel"), &TDataSet::AfterCancel);
    b.event(QStringLiteral("BeforeDelete"), &TDataSet::BeforeDelete);
    b.event(QStringLiteral("AfterDelete"), &TDataSet::AfterDelete);
    b.event(QStringLiteral("BeforeScroll"), &TDataSet::BeforeScroll);
    b.event(QStringLiteral("AfterScroll"), &TDataSet::AfterScroll);
    b.event(QStringLiteral("BeforeRefresh"), &TDataSet::BeforeRefresh);
    b.event(QStringLiteral("AfterRefresh"), &TDataSet::AfterRefresh);
    b.event(QStringLiteral("OnCalcFields"), &TDataSet::OnCalcFields);
    b.event(QStringLiteral("OnFilterRecord"), &TDataSet::OnFilterRecord);
    b.event(QStringLiteral("OnNewRecord"), &TDataSet::OnNewRecord);
    b.event(QStringLiteral("OnDeleteError"), &TDataSet::OnDeleteError);
    b.event(QStringLiteral("OnEditError"), &TDataSet::OnEditError);
    b.event(QStringLiteral("OnPostError"), &TDataSet::OnPostError);
})

TDataSet::TDataSet(TComponent* owner) : TComponent(owner), m_serialId(++g_serial), m_fieldDefs(this)
{
    m_overlay.setReader([this](qint64 key, std::vector<Variant>& out) { return ReadWrittenRecord(key, out); });
}

TDataSet::~TDataSet()
{
    setStateFlag(csDestroying, true);
    try {
        if (Active())
            closeCore();
    } catch (...) {
    }
    auto sources = m_dataSources;
    for (TDataSource* s : sources)
        s->SetDataSet(nullptr);
    // Fields owned elsewhere only leave the list; default fields are ours.
    auto fields = m_fields;
    fields.insert(fields.end(), m_parkedFields.begin(), m_parkedFields.end());
    fields.insert(fields.end(), m_retiredFields.begin(), m_retiredFields.end());
    for (TField* f : fields)
        f->m_dataSet = nullptr;
    m_fields.clear();
    m_parkedFields.clear();
    m_retiredFields.clear();
}

QString TDataSet::dataSetLabel() const { return Name().isEmpty() ? ClassName() : Name(); }

void TDataSet::refuseClosed() const
{
    throw EDatabaseError(QStringLiteral("%1: Cannot perform this operation on a closed dataset").arg(dataSetLabel()));
}

void TDataSet::checkInactive() const
{
    if (Active())
        throw EDatabaseError(QStringLiteral("%1: Cannot perform this operation on an open dataset").arg(dataSetLabel()));
}


// --- Fields -----------------------------------------------------------------

TField* TDataSet::Fields(int index) const
{
    if (index < 0 || index >= FieldCount())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return m_fields[size_t(index)];
}

TField* TDataSet::FindField(const QString& name) const
{
    for (TField* f : m_fields)
        if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f;
    return nullptr;
}

TField* TDataSet::FieldByName(const QString& name) const
{
    if (TField* f = FindField(name))
        return f;
    throw EDatabaseError(QStringLiteral("%1: Field '%2' not found").arg(dataSetLabel(), name));
}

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
    if (std::find(m_fields.begin(), m_fields.end(), field) == m_fields.end())
        m_fields.push_back(field);
}

void TDataSet::removeField(TField* field)
{
    m_fields.erase(std::remove(m_fields.begin(), m_fields.end(), field), m_fields.end());
}

void TDataSet::createDefaultFields()
{
    for (int i = 0; i < m_fieldDefs.Count(); ++i)
        m_fieldDefs[i]->CreateField(this, this);
    m_defaultFields = true;
}

void TDataSet::parkDefaultFields()
{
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
    bool same = int(m_parkedFields.size()) == m_fieldDefs.Count();
    for (int i = 0; same && i < m_fieldDefs.Count(); ++i) {
        const TField* f = m_parkedFields[size_t(i)];
        const TFieldDef* d = m_fieldDefs[i];
        same = f->FieldName() == d->Name() && f->DataType() == d->DataType() && f->Size() == d->Size()
               && f->Required() == d->Required();
    }
    if (!same) {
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
    auto fields = m_fields;
    for (TField* f : fields)
        if (f->Owner() == this)
            delete f;
    m_defaultFields = false;
}

int TDataSet::columnOfFieldDef(int fieldDefIndex) const
{
    if (fieldDefIndex < 0 || fieldDefIndex >= int(m_fieldDefColumn.size()))
        return -1;
    return m_fieldDefColumn[size_t(fieldDefIndex)];
}

void TField::throwNoDataSet() const
{
    throw EDatabaseError(QStringLiteral("Field '%1' has no dataset").arg(m_fieldName));
}

Variant TDataSet::fieldOldValue(const TField* field) const
{
    int idx = field->valueIndex();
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
    return (m_state == dsInsert || m_state == dsEdit) && !field->Calculated() && !field->ReadOnly()
           && !field->OnValidate.assigned() && valueIdx >= 0 && size_t(valueIdx) < m_buffer.size()
           && field->TakesAsIs(value);
}

[[gnu::always_inline]] inline void TDataSet::fieldWritten(TField* field)
{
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
    const bool calcWrite = field->Calculated() && (m_state == dsCalcFields || m_state == dsEdit || m_state == dsInsert);
    if (m_state == dsSetKey && !field->Calculated()) {
        int idx = field->valueIndex();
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
        if (m_state == dsCalcFields)
            return;
        m_modified = true;
        field->OnChange(field);
        if (!field->Calculated() && m_autoCalcFields && (m_calcCount > 0 || !m_calcBuffer.empty()))
            calculateFields();
        notifyRecordChanged(field);
        return;
    }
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

// --- Opening and closing ------------------------------------------------

void TDataSet::SetActive(bool active)
{
    if (isLoading()) {
        m_openAfterLoad = active;
        return;
    }
    if (active == Active())
        return;
    if (active)
        openCore();
    else
        closeCore();
}

void TDataSet::Loaded()
{
    TComponent::Loaded();
    // Reading a stream never opens a dataset: the owning window does that.
    m_openAfterLoad = false;
}

void TDataSet::setColumns(std::vector<Column> columns)
{
    m_columns = std::move(columns);
    m_columnTypes.clear();
    for (const Column& c : m_columns)
        m_columnTypes.push_back(c.type);
}

void TDataSet::setCursor(std::unique_ptr<DbCursor> cursor) { m_cursor = std::move(cursor); }

void TDataSet::openCore()
{
    QString filterError;
    BeforeOpen(this);
    m_opening = true;
    m_mayDropRows = true;
    m_memoryOnly = IsMemoryOnly();
    dropOverlay();
    try {
        InternalOpen();
        m_keyColumns = RowKeyColumns();
        // Field definitions map onto the visible columns in order.
        m_fieldDefColumn.clear();
        for (int c = 0; c < int(m_columns.size()); ++c)
            if (!m_columns[size_t(c)].hidden)
                m_fieldDefColumn.push_back(c);
        if (m_fields.empty() && !reuseParkedFields())
            createDefaultFields();
        int calc = 0;
        for (TField* f : m_fields) {
            if (f->Calculated() || f->FieldKind() == fkLookup) {
                f->bind(0, calc++);
                continue;
            }
            int d = m_fieldDefs.IndexOf(f->FieldName());
            if (d < 0 || columnOfFieldDef(d) < 0)
                throw EDatabaseError(QStringLiteral("%1: Field '%2' not found").arg(dataSetLabel(), f->FieldName()));
            f->bind(d + 1, columnOfFieldDef(d));
            if (f->DataType() != m_fieldDefs[d]->DataType() && !m_defaultFields && f->DataType() != ftUnknown
                && !(IsStringType(f->DataType()) && IsStringType(m_fieldDefs[d]->DataType())))
                throw EDatabaseError(QStringLiteral("Type mismatch for field '%1', expecting: %2 actual: %3")
                                         .arg(f->FieldName(), FieldTypeDisplayName(f->DataType()),
                                              FieldTypeDisplayName(m_fieldDefs[d]->DataType())));
        }
        m_calcCount = calc;
        FieldsBound();
        m_state = dsBrowse;
        m_opening = false;
        if (m_filtered) {
            try {
                parseFilter(m_filterText);
            } catch (const EDatabaseError& e) {
                // The dataset opens unfiltered; the fault is reported below.
                m_filtered = false;
                filterError = e.message();
            }
            applySourceFilter();
        }
        resetView();
        m_forward = m_forwardOnly && m_identity && !IsMemoryOnly();
        if (m_forward) {
            openForward();
        } else {
            m_cur = ensureVisible(0) ? 0 : -1;
            m_bof = true;
            m_eof = m_cur < 0;
            loadCurrent();
        }
    } catch (...) {
        m_opening = false;
        m_state = dsBrowse;
        try {
            closeCore();
        } catch (...) {
        }
        throw;
    }
    notifyActiveChanged();
    notifyStateChanged();
    AfterOpen(this);
    if (m_cur >= 0)
        AfterScroll(this);
    if (!filterError.isEmpty())
        throw EDatabaseError(filterError);
}

void TDataSet::closeCore()
{
    if (m_state == dsEdit || m_state == dsInsert)
        Cancel();
    if (!m_opening && !isDestroying()) {
        const BeforeCloseMark mark(this);
        BeforeClose(this);
    }
    InternalClose();
    m_cursor.reset();
    m_store.clear();
    m_slots.clear();
    m_slots.shrink_to_fit();
    m_memRows.clear();
    m_identity = true;
    m_mayDropRows = true;
    m_forward = false;
    m_forwardFetched = 0;
    m_sourceCount = -2;
    m_sourceFiltered = false;
    dropOverlay();
    resetView();
    m_cur = -1;
    m_bof = m_eof = true;
    m_buffer.clear();
    m_oldBuffer.clear();
    m_calcBuffer.clear();
    m_updateLog.clear();
    m_modified = false;
    m_state = dsInactive;
    for (TField* f : m_fields)
        f->bind(0, -1);
    // With the controls disabled the fields stay until they are enabled
    // again (the controls may still hold them), and a reopen over the same
    // columns takes them back.
    if (ControlsDisabled() && m_defaultFields && !isDestroying())
        parkDefaultFields();
    else
        destroyDefaultFields();
    if (isDestroying())
        return;
    notifyActiveChanged();
    notifyStateChanged();
    if (!m_opening)
        AfterClose(this);
}

void TDataSet::Refresh()
{
    checkActive();
    CheckBrowseMode();
    checkNotForward("refresh");
    BeforeRefresh(this);
    resolveAnchor();
    TBookmark mark = GetBookmark();
    qint64 row = m_cur;
    DisableControls();
    Guard enable{[this] { EnableControls(); }};
    const bool memory = IsMemoryOnly();
    if (!memory) {
        if (UpdatesPending())
            throw EDatabaseError(QStringLiteral("%1: Cannot refresh while cached updates are pending").arg(dataSetLabel()));
        InternalClose();
        forgetRows();
        InternalOpen();
        m_keyColumns = RowKeyColumns();
    }
    resetView();
    // The same record when it is still there, else the same row number.
    qint64 pos = -1;
    if (!mark.isEmpty() && !memory && row >= 0) {
        ensureVisible(row);
        pos = row;
    } else if (!mark.isEmpty()) {
        pos = positionOfId(qFromBigEndian<qint64>(mark.constData()));
        pos = pos >= 0 ? visibleRowOfPosition(pos) : -1;
    }
    if (pos < 0 || !ensureVisible(pos))
        pos = ensureVisible(0) ? 0 : -1;
    m_cur = pos;
    m_bof = m_cur <= 0;
    m_eof = m_cur < 0;
    loadCurrent();
    m_changedWhileDisabled = true;
    m_followersMissedChange = true;
    AfterRefresh(this);
}

void TDataSet::ReleaseRows()
{
    checkActive();
    CheckBrowseMode();
    if (UpdatesPending())
        throw EDatabaseError(QStringLiteral("%1: Cannot let go of rows while cached updates are pending").arg(dataSetLabel()));
    // The rows this dataset knows of, its own changes counted: what the
    // source gives when read again in the same transaction.
    const bool countKnown = m_identity && !IsMemoryOnly() && m_baseCount >= 0 && !filterActive() && !m_sourceFiltered;
    const qint64 known = countKnown ? allRowCount() : -1;
    Close();
    Open();
    if (known >= 0 && m_sourceCount == -2 && m_overlay.empty())
        m_sourceCount = known;
}

// --- Row sequence -------------------------------------------------------
//
// A dataset over a cursor (m_identity) numbers the rows of its result as
// read from 0 ("base rows"); the store holds a window of them. What the
// dataset itself changed lives in m_overlay, which maps visible positions
// to base rows and inserted rows. A memory dataset keeps slots instead.


// Forced inline, as are fetchNextCurrent, currentLoaded and notifyScrolled
// (all used in this file only): they run for every row a forward read steps
// onto.
[[gnu::always_inline]] inline void TDataSet::afterFetch()
{
    if (!m_identity) {
        qint64 row = m_store.rowCount() - 1;
        m_slots.push_back(Slot{row + 1, row, -1});
        return;
    }
    const qint64 row = m_store.rowCount() - 1;
    if (!m_keyColumns.empty() && row % CheckpointEvery == 0 && !m_overlay.isTouched(row)) {
        std::vector<Variant> values;
        m_store.decodeRow(row, m_columnTypes, values);
        m_checkpoints[row] = std::move(values);
    }
    // Rows are let go to bound the memory, except while a keyed position
    // waits to be counted (the rows before it cannot be read by number).
    if (m_mayDropRows && m_anchorRow < 0 && m_store.memoryBytes() > RowMemoryBudget)
        m_store.dropBefore(m_store.rowCount() - KeepRows);
}

bool TDataSet::fetchOne(std::vector<Variant>* record)
{
    if (!m_cursor)
        return false;
    if (m_identity && m_baseCount >= 0 && m_store.rowCount() >= m_baseCount) {
        m_cursor.reset();
        return false;
    }
    if (m_reconcile)
        return fetchReconciled(record);
    bool loaded = record != nullptr;
    if (!(record ? m_cursor->fetchInto(m_store, m_columnTypes, *record) : m_cursor->fetch(m_store))) {
        loaded = false;
        std::unique_ptr<DbCursor> again;
        if (m_cursor->released()) {
            m_cursor.reset();
            if (m_identity && (m_changed || m_anchorRow >= 0) && !m_keyColumns.empty()) {
                // This dataset wrote to the result: it is read again with
                // its own changes told apart (into the record too).
                const qint64 wanted = m_store.rowCount();
                reopenReconciling(wanted);
                return fetchReconciled(record, wanted);
            }
            // The connection took the statement back for a write: open it
            // again and go on after the rows already read.
            again = ReopenCursor();
            if (again && !(again->skip(m_store.rowCount()) && again->fetch(m_store)))
                again.reset();
        }
        m_cursor = std::move(again);
        if (!m_cursor) {
            if (m_identity && m_baseCount < 0)
                m_baseCount = m_store.rowCount();
            return false;
        }
    }
    afterFetch();
    if (record && !loaded)
        m_store.decodeRow(m_store.rowCount() - 1, m_columnTypes, *record);
    return true;
}

// Reads the next base row while the result holds this dataset's changes:
// rows it inserted or edited are passed over (the overlay shows them), and
// each base row it edited or deleted gets an empty stand-in, so base rows
// keep their numbers. The next row is base row `wanted` (-1: the row after
// those held): when the result is opened again from a row before it, the
// rows up to it are read again first. With `record`, that row is also
// written over it.
bool TDataSet::fetchReconciled(std::vector<Variant>* record, qint64 wanted)
{
    if (wanted < 0)
        wanted = m_store.rowCount();
    for (;;) {
        const qint64 next = m_store.rowCount();
        if (m_baseCount >= 0 && next >= m_baseCount) {
            m_cursor.reset();
            return false;
        }
        std::vector<Variant>* into = next == wanted ? record : nullptr;
        if (m_overlay.isTouched(next)) {
            m_store.beginRow();
            for (size_t c = 0; c < m_columns.size(); ++c)
                m_store.addNull();
            m_store.endRow();
            afterFetch();
            if (next < wanted)
                continue;
            if (into)
                m_store.decodeRow(next, m_columnTypes, *into);
            return true;
        }
        // Read into its place; a row passed over is taken back (rarely),
        // and the record is written over by the next.
        if (!(into ? m_cursor->fetchInto(m_store, m_columnTypes, *into) : m_cursor->fetch(m_store))) {
            if (m_cursor->released()) {
                m_cursor.reset();
                reopenReconciling(next);
                continue;
            }
            m_cursor.reset();
            if (m_baseCount < 0)
                m_baseCount = next;
            return false;
        }
        if (m_skipKeys.holds(m_store, next, [&] { return storeRowKey(m_store, next); })) [[unlikely]] {
            m_store.truncate(next);
            continue;
        }
        afterFetch();
        if (next == wanted)
            return true;
    }
}

// Opens the result again to read base rows from `from` on, after this
// dataset changed rows of it: from a row it still knows (the one before,
// or a checkpoint), found by its key, either on the server (a keyed
// cursor) or by skipping rows and matching the key.
void TDataSet::reopenReconciling(qint64 from)
{
    buildSkipKeys();
    std::vector<Variant> known;
    qint64 at = -1;
    std::unique_ptr<DbCursor> cursor;
    if (from > 0 && !m_overlay.isTouched(from - 1) && m_store.hasRow(from - 1)) {
        at = from - 1;
        m_store.decodeRow(at, m_columnTypes, known);
        cursor = ReopenCursorAfter(known);
    } else if (from > 0 && m_originals.count(from - 1)) {
        // A changed row still tells, by its values as read, where the rows
        // after it stand in the order.
        cursor = ReopenCursorAfter(m_originals[from - 1]);
        if (cursor) {
            at = from - 1;
            known = m_originals[from - 1];
        }
    }
    if (at < 0) {
        for (auto it = m_checkpoints.upper_bound(from); it != m_checkpoints.begin();) {
            --it;
            if (!m_overlay.isTouched(it->first)) {
                at = it->first;
                known = it->second;
                cursor = ReopenCursorAfter(known);
                break;
            }
        }
    }
    m_reconcile = true;
    if (at < 0 && m_anchorRow >= 0)
        throw EDatabaseError(QStringLiteral("%1: The rows can no longer be read").arg(dataSetLabel()));
    if (at < 0) {
        m_cursor = ReopenCursor();
        if (!m_cursor)
            throw EDatabaseError(QStringLiteral("%1: The rows can no longer be read").arg(dataSetLabel()));
        m_store.resetAt(0);
        return;
    }
    if (!cursor) {
        cursor = ReopenCursor();
        if (!cursor || m_anchorRow >= 0)
            throw EDatabaseError(QStringLiteral("%1: The rows can no longer be read").arg(dataSetLabel()));
        // The row stands at or after its number less the changed rows
        // before it: rows this dataset inserted or moved may come first.
        const QString key = rowKey(known);
        cursor->skip(at - m_overlay.touchedBefore(at));
        qint64 tries = qint64(m_skipKeys.size()) + 1;
        for (;;) {
            m_scratch.resetAt(0);
            if (tries-- <= 0 || !cursor->fetch(m_scratch))
                throw EDatabaseError(QStringLiteral("%1: The rows can no longer be read").arg(dataSetLabel()));
            if (storeRowKey(m_scratch, 0) == key)
                break;
        }
    }
    if (m_store.hasRow(at)) {
        m_store.truncate(at + 1);
    } else if (m_overlay.isTouched(at)) {
        m_store.resetAt(at);
        m_store.beginRow();
        for (size_t c = 0; c < m_columns.size(); ++c)
            m_store.addNull();
        m_store.endRow();
    } else {
        m_store.resetAt(at);
        m_store.beginRow();
        for (size_t c = 0; c < known.size(); ++c)
            m_store.addVariant(known[c], m_columnTypes[c]);
        m_store.endRow();
    }
    m_cursor = std::move(cursor);
}

QString TDataSet::rowKey(const std::vector<Variant>& values) const
{
    QString key;
    for (int c : m_keyColumns) {
        const Variant& v = c < int(values.size()) ? values[size_t(c)] : Variant::Null();
        QString text;
        if (v.isEmptyOrNull())
            text = QStringLiteral("\x01");
        else
            try {
                text = VariantForType(v, m_columnTypes[size_t(c)]).toString();
            } catch (const Exception&) {
                text = v.toString();
            }
        key += text;
        key += QChar(0x1f);
    }
    return key;
}

QString TDataSet::storeRowKey(const RowStore& store, qint64 row) const
{
    std::vector<Variant> values(m_columns.size(), Variant::Null());
    for (int c : m_keyColumns)
        values[size_t(c)] = store.value(row, c, m_columnTypes[size_t(c)]);
    return rowKey(values);
}

void TDataSet::buildSkipKeys()
{
    std::unordered_set<QString> keys = m_touchedKeys;
    std::vector<Variant> values;
    for (qint64 id : m_overlay.insertedIds()) {
        m_overlay.insertedValues(id, values);
        keys.insert(rowKey(values));
    }
    for (const auto& e : m_overlay.edited())
        keys.insert(rowKey(e.second));
    // A key of one whole-number column (an integer key, a row id) is
    // tested by its number.
    const bool numberKey = m_keyColumns.size() == 1 && IsIntegerType(m_columnTypes[size_t(m_keyColumns[0])]);
    m_skipKeys.assign(std::move(keys), numberKey ? m_keyColumns[0] : -1);
}

void TDataSet::noteTouched(qint64 position, const std::vector<Variant>& before)
{
    if (m_keyColumns.empty())
        return;
    m_touchedKeys.insert(rowKey(before));
    const RowOverlay::Element e = elementAt(position);
    if (e.kind == RowOverlay::Element::Base && !m_overlay.isTouched(e.base))
        m_originals.emplace(e.base, before);
}

void TDataSet::refetchFrom(qint64 storeRow)
{
    if (m_identity && (m_changed || m_anchorRow >= 0) && !m_keyColumns.empty()) {
        reopenReconciling(std::max<qint64>(0, storeRow - KeepRows / 2));
        while (m_store.rowCount() <= storeRow)
            if (!fetchOne())
                break;
        return;
    }
    std::unique_ptr<DbCursor> cursor = ReopenCursor();
    if (!cursor)
        throw EDatabaseError(QStringLiteral("%1: The rows can no longer be read").arg(dataSetLabel()));
    qint64 start = std::max<qint64>(0, storeRow - KeepRows / 2);
    cursor->skip(start);
    m_store.resetAt(start);
    m_cursor = std::move(cursor);
    while (m_store.rowCount() <= storeRow)
        if (!fetchOne())
            break;
}

void TDataSet::dropOverlay()
{
    m_overlay.clear();
    m_baseCount = -1;
    m_reconcile = false;
    m_changed = false;
    m_checkpoints.clear();
    m_originals.clear();
    m_touchedKeys.clear();
    m_skipKeys.clear();
    m_anchorRow = -1;
}

[[gnu::hot]] void TDataSet::ensureBaseCount()
{
    if (m_baseCount >= 0 || !m_identity)
        return;
    resolveAnchor();
    if (!m_changed && m_cursor) {
        if (m_sourceCount == -2)
            m_sourceCount = SourceRecordCount();
        if (m_sourceCount >= m_store.rowCount()) {
            m_baseCount = m_sourceCount;
            return;
        }
    }
    fetchAll();
}

// --- Keyed positioning ---------------------------------------------------

bool TDataSet::canAnchor() const
{
    return Active() && m_identity && !filterActive() && !m_sourceFiltered && m_updateLog.empty() && m_state == dsBrowse;
}

bool TDataSet::anchorAt(std::unique_ptr<DbCursor> cursor, const std::function<bool(const std::vector<Variant>&)>& accept)
{
    // Rows before the anchor are numbered from far off until counted, each
    // keyed position in its own range (bookmarks taken there stay good once
    // it is counted).
    checkNotForward("position by key in");
    const qint64 Provisional = ProvisionalRows + (++m_anchorEpoch) * ProvisionalRange;
    m_scratch.resetAt(0);
    if (!cursor || !cursor->fetch(m_scratch))
        return false;
    m_scratch.decodeRow(0, m_columnTypes, m_filterRecord);
    if (!accept(m_filterRecord))
        return false;
    doBeforeScroll();
    dropOverlay();
    resetView();
    m_sourceCount = -2;
    m_store.resetAt(Provisional);
    m_store.appendEncoded(m_scratch, 0);
    m_cursor = std::move(cursor);
    m_anchorRow = Provisional;
    afterFetch();
    m_cur = Provisional;
    m_bof = m_eof = false;
    loadCurrent();
    notifyScrolled();
    doAfterScroll();
    return true;
}

// Counts the rows before the anchor and numbers every row from the first.
void TDataSet::resolveAnchor()
{
    if (m_anchorRow < 0)
        return;
    const qint64 before = RowsBeforeAnchor();
    if (before < 0)
        throw EDatabaseError(QStringLiteral("%1: The position of the record cannot be told").arg(dataSetLabel()));
    const qint64 delta = before - m_anchorRow;
    m_anchorShifts[m_anchorRow - ProvisionalRange / 2] = delta;
    m_anchorRow = -1;
    m_store.renumber(delta);
    m_overlay.shiftBase(delta);
    std::map<qint64, std::vector<Variant>> checkpoints;
    for (auto& c : m_checkpoints)
        checkpoints.emplace(c.first + delta, std::move(c.second));
    m_checkpoints = std::move(checkpoints);
    std::map<qint64, std::vector<Variant>> originals;
    for (auto& o : m_originals)
        originals.emplace(o.first + delta, std::move(o.second));
    m_originals = std::move(originals);
    if (m_baseCount >= 0)
        m_baseCount += delta;
    if (m_cur >= 0)
        m_cur += delta;
    if (m_insertRow >= 0)
        m_insertRow += delta;
    for (UpdateEntry& e : m_updateLog)
        if (!RowOverlay::isInsertedId(e.id))
            e.id += delta;
    m_updateIndexStale = true;
    resetView();
    // The anchor cursor reads on from where it is; rows before the anchor
    // come from the result read again from its start.
}

// --- Rows by position ------------------------------------------------------

RowOverlay::Element TDataSet::elementAt(qint64 position)
{
    RowOverlay::Element e = m_overlay.at(position, m_baseCount);
    if (e.kind == RowOverlay::Element::Base && m_baseCount < 0 && !ensureBase(e.base) && m_baseCount >= 0)
        e = m_overlay.at(position, m_baseCount);
    return e;
}

bool TDataSet::ensureBase(qint64 base)
{
    if (base < 0)
        return false;
    if (m_overlay.empty() && base >= m_store.rowCount() + KeepRows)
        ensureRow(base); // rows stand at their base numbers: reached at once
    while (m_store.rowCount() <= base)
        if (!fetchOne())
            return false;
    if (!m_store.hasRow(base))
        refetchFrom(base);
    return m_store.hasRow(base);
}

bool TDataSet::ensureRow(qint64 position)
{
    // A row far past the rows read, in a plain read of the source whose
    // rows may be let go (rows passed over are read again by number when
    // asked), as for Last(): the result is opened again and the cursor
    // passes over the rows before it (the drivers let the server do so).
    if (position >= m_store.rowCount() + KeepRows && m_identity && m_overlay.empty() && !m_changed && !m_reconcile
        && m_anchorRow < 0 && m_mayDropRows && !filterActive() && m_cursor && (m_baseCount < 0 || position < m_baseCount)) {
        std::unique_ptr<DbCursor> cursor = ReopenCursor();
        m_scratch.resetAt(0);
        if (cursor && cursor->skip(position) && cursor->fetch(m_scratch)) {
            m_cursor = std::move(cursor);
            m_store.resetAt(position);
            m_store.appendEncoded(m_scratch, 0);
            afterFetch();
        }
        // Fewer rows than that: they are read on to the end as usual.
    }
    while (allRowCount() <= position)
        if (!fetchOne())
            return false;
    return position >= 0;
}

// Moving forward onto row `next` when it is the next row of the source and
// rows are numbered as read (no changes of this dataset, no client filter):
// the row is fetched straight into the current record, which need not be
// read back from the store. False when it cannot be done so (or there is
// no such row); the caller then goes the general way.
[[gnu::always_inline]] inline bool TDataSet::fetchNextCurrent(qint64 next)
{
    if (!m_identity || filterActive() || !m_cursor)
        return false;
    if (!m_overlay.empty()) [[unlikely]] {
        if (!nextBaseUnchanged(next))
            return false;
    } else if (next != m_store.rowCount()) {
        return false;
    }
    try {
        return fetchOne(&m_buffer);
    } catch (...) {
        // A fetch that failed part way may have left the record half new.
        loadCurrent();
        throw;
    }
}

// After changes of this dataset's own: whether position `next` shows the
// next base row to be read, as read (neither edited nor deleted).
bool TDataSet::nextBaseUnchanged(qint64 next) const
{
    const RowOverlay::Element e = m_overlay.at(next, m_baseCount);
    return e.kind == RowOverlay::Element::Base && e.base == m_store.rowCount() && !m_overlay.isTouched(e.base);
}

bool TDataSet::jumpToEnd()
{
    // Only a plain read of the source qualifies: no rows of this dataset's
    // own, no filter on the client, no keyed position waiting, and rows
    // that may be let go (and so read again by number when asked).
    if (!m_identity || !m_overlay.empty() || m_changed || m_anchorRow >= 0 || !m_mayDropRows
        || filterActive())
        return false;
    constexpr qint64 TailRows = 512;
    const qint64 count = m_baseCount >= 0 ? m_baseCount : SourceRecordCount();
    if (count < 0 || count <= m_store.rowCount() + TailRows)
        return false; // near enough: reading on costs less
    std::unique_ptr<DbCursor> reversed = ReopenCursorReversed(TailRows);
    if (!reversed)
        return false;
    m_scratch.resetAt(0);
    while (m_scratch.rowCount() < TailRows && reversed->fetch(m_scratch)) {
    }
    const qint64 tail = m_scratch.rowCount();
    if (tail == 0 || tail > count)
        return false; // the source changed between the two statements
    m_cursor.reset();
    m_store.resetAt(count - tail);
    for (qint64 row = tail - 1; row >= 0; --row)
        m_store.appendEncoded(m_scratch, row);
    m_baseCount = count;
    m_sourceCount = count;
    resetView();
    return true;
}

void TDataSet::fetchAll()
{
    checkNotForward("read every row of");
    while (fetchOne()) {
    }
}

void TDataSet::keepAllRows()
{
    // A memory dataset turning its rows into slots: every row is read and
    // kept from now on.
    m_mayDropRows = false;
    if (m_identity && m_store.firstRow() > 0) {
        std::unique_ptr<DbCursor> cursor = ReopenCursor();
        if (!cursor)
            throw EDatabaseError(QStringLiteral("%1: The rows can no longer be read").arg(dataSetLabel()));
        m_store.resetAt(0);
        m_cursor = std::move(cursor);
    }
    fetchAll();
}

void TDataSet::materializeSlots()
{
    if (!m_identity)
        return;
    keepAllRows();
    const qint64 n = m_store.rowCount();
    m_slots.reserve(size_t(n) + 16);
    for (qint64 i = 0; i < n; ++i)
        m_slots.push_back(Slot{i + 1, i, -1});
    m_identity = false;
}

TDataSet::Slot TDataSet::slotAt(qint64 position) const
{
    if (m_identity)
        return Slot{position + 1, position, -1};
    return m_slots[size_t(position)];
}

qint64 TDataSet::idAt(qint64 position)
{
    if (!m_identity)
        return m_slots[size_t(position)].id;
    if (m_overlay.empty())
        return position + 1;
    return elementAt(position).id;
}

void TDataSet::readRow(qint64 position, std::vector<Variant>& out)
{
    // Rows neither inserted nor deleted: position i is store row i (the
    // path of every scroll while reading).
    if (m_identity && m_overlay.empty() && m_store.hasRow(position)) {
        m_store.decodeRow(position, m_columnTypes, out);
        return;
    }
    if (m_identity) {
        const RowOverlay::Element e = m_overlay.empty()
                                          ? RowOverlay::Element{RowOverlay::Element::Base, position, position + 1}
                                          : elementAt(position);
        if (e.kind == RowOverlay::Element::Inserted) {
            m_overlay.insertedValues(e.id, out);
            return;
        }
        if (e.kind == RowOverlay::Element::Base) {
            if (const std::vector<Variant>* edited = m_overlay.editedValues(e.base)) {
                out = *edited;
                return;
            }
            if (ensureBase(e.base)) {
                m_store.decodeRow(e.base, m_columnTypes, out);
                return;
            }
        }
        out = emptyRecord(); // the row went away meanwhile
        return;
    }
    Slot s = slotAt(position);
    if (s.memRow >= 0) {
        out = *m_memRows[size_t(s.memRow)];
        return;
    }
    if (!m_store.hasRow(s.storeRow))
        refetchFrom(s.storeRow);
    if (!m_store.hasRow(s.storeRow)) {
        out = emptyRecord();
        return;
    }
    m_store.decodeRow(s.storeRow, m_columnTypes, out);
}

Variant TDataSet::rowValue(qint64 position, int column)
{
    if (m_identity) {
        const RowOverlay::Element e = m_overlay.empty()
                                          ? RowOverlay::Element{RowOverlay::Element::Base, position, position + 1}
                                          : elementAt(position);
        if (e.kind == RowOverlay::Element::Inserted)
            return m_overlay.insertedValue(e.id, column);
        if (e.kind != RowOverlay::Element::Base)
            return Variant::Null();
        if (const std::vector<Variant>* edited = m_overlay.editedValues(e.base))
            return (*edited)[size_t(column)];
        if (!ensureBase(e.base))
            return Variant::Null();
        return m_store.value(e.base, column, m_columnTypes[size_t(column)]);
    }
    Slot s = slotAt(position);
    if (s.memRow >= 0)
        return (*m_memRows[size_t(s.memRow)])[size_t(column)];
    if (!m_store.hasRow(s.storeRow))
        refetchFrom(s.storeRow);
    if (!m_store.hasRow(s.storeRow))
        return Variant::Null();
    return m_store.value(s.storeRow, column, m_columnTypes[size_t(column)]);
}

qint64 TDataSet::newMemRow(std::vector<Variant> values)
{
    m_memRows.push_back(std::make_unique<std::vector<Variant>>(std::move(values)));
    return qint64(m_memRows.size()) - 1;
}

void TDataSet::setRowValues(qint64 position, std::vector<Variant> values)
{
    if (m_identity) {
        const RowOverlay::Element e = elementAt(position);
        m_changed = true;
        if (e.kind == RowOverlay::Element::Inserted)
            m_overlay.setInserted(e.id, values);
        else if (e.kind == RowOverlay::Element::Base)
            m_overlay.setEdited(e.base, std::move(values));
        return;
    }
    Slot& s = m_slots[size_t(position)];
    if (s.memRow >= 0)
        *m_memRows[size_t(s.memRow)] = std::move(values);
    else
        s.memRow = int(newMemRow(std::move(values)));
}

void TDataSet::insertSlot(qint64 position, Slot slot)
{
    materializeSlots();
    m_slots.insert(m_slots.begin() + position, slot);
    resetView();
}

void TDataSet::eraseSlot(qint64 position)
{
    if (m_identity) {
        const RowOverlay::Element e = elementAt(position);
        m_changed = true;
        if (e.kind == RowOverlay::Element::Inserted)
            m_overlay.removeInserted(e.id);
        else if (e.kind == RowOverlay::Element::Base)
            m_overlay.deleteBase(e.base);
        resetView();
        return;
    }
    Slot s = m_slots[size_t(position)];
    if (s.memRow >= 0)
        m_memRows[size_t(s.memRow)].reset(new std::vector<Variant>());
    m_slots.erase(m_slots.begin() + position);
    resetView();
}

qint64 TDataSet::positionOfId(qint64 id)
{
    if (m_identity) {
        if (RowOverlay::isInsertedId(id))
            return m_overlay.positionOfInserted(id, m_baseCount);
        qint64 base = id - 1;
        if (base >= ProvisionalRows && !(m_anchorRow >= 0 && std::abs(base - m_anchorRow) < ProvisionalRange / 2)) {
            // A bookmark taken at an earlier keyed position: good once that
            // position was counted.
            auto it = m_anchorShifts.upper_bound(base);
            if (it == m_anchorShifts.begin())
                return -1;
            --it;
            if (base - it->first >= ProvisionalRange)
                return -1;
            resolveAnchor();
            base += it->second;
        } else if (m_anchorRow >= 0 && base < m_anchorRow && base < m_store.firstRow()) {
            resolveAnchor(); // a record numbered before the keyed position
            base = id - 1;
        }
        if (base < 0)
            return -1;
        while (m_store.rowCount() <= base)
            if (!fetchOne())
                return -1;
        if (m_overlay.empty())
            return base;
        return m_overlay.positionOfBase(base);
    }
    // Rows keep their order; a row that was fetched sits at or before its
    // fetch number unless rows were inserted ahead of it.
    for (size_t i = 0; i < m_slots.size(); ++i)
        if (m_slots[i].id == id)
            return qint64(i);
    return -1;
}

void TDataSet::removeAllRows()
{
    m_cursor.reset();
    m_store.clear();
    m_slots.clear();
    m_memRows.clear();
    dropOverlay();
    m_identity = false;
    resetView();
    m_cur = -1;
    m_bof = m_eof = true;
    loadCurrent();
}

void TDataSet::sortRows(const std::function<bool(const std::vector<Variant>&, const std::vector<Variant>&)>& less,
                        bool keepRowNumber)
{
    fetchAll();
    materializeSlots();
    qint64 currentId = m_cur >= 0 ? slotAt(viewPosition(m_cur)).id : -1;
    std::vector<std::pair<std::vector<Variant>, Slot>> rows;
    rows.reserve(m_slots.size());
    for (size_t i = 0; i < m_slots.size(); ++i) {
        std::vector<Variant> values;
        readRow(qint64(i), values);
        rows.emplace_back(std::move(values), m_slots[i]);
    }
    std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) { return less(a.first, b.first); });
    for (size_t i = 0; i < rows.size(); ++i)
        m_slots[i] = rows[i].second;
    resetView();
    if (keepRowNumber) {
        if (m_cur >= 0 && !ensureVisible(m_cur))
            m_cur = VisibleRowCount(m_cur + 1) - 1;
        loadCurrent();
        return;
    }
    if (currentId >= 0) {
        qint64 pos = positionOfId(currentId);
        qint64 row = pos >= 0 ? visibleRowOfPosition(pos) : -1;
        if (row >= 0)
            m_cur = row;
    }
    loadCurrent();
}

// --- Filter view --------------------------------------------------------


bool TDataSet::passesFilter(qint64 position)
{
    readRow(position, m_filterRecord);
    return filterAccepts();
}

bool TDataSet::filterAccepts()
{
    TDataSetState saved = m_state;
    m_state = dsFilter;
    m_testRecord = &m_filterRecord;
    Guard restore{[&] {
        m_state = saved;
        m_testRecord = nullptr;
    }};
    bool accept = true;
    if (m_filter && !m_sourceFiltered) {
        FilterExpression::Record rec{
            [this](int i) { return m_filterRecord[size_t(columnOfFieldDef(i))]; },
            [this](int i) { return m_fieldDefs[i]->DataType(); },
        };
        accept = m_filter->matches(rec, m_filterOptions & foCaseInsensitive, !(m_filterOptions & foNoPartialCompare));
    }
    if (accept && OnFilterRecord.assigned()) {
        try {
            OnFilterRecord(this, accept);
        } catch (const Exception&) {
            accept = false;
        }
    }
    return accept;
}

bool TDataSet::ensureVisible(qint64 row)
{
    if (row < 0)
        return false;
    if (!filterActive())
        return ensureRow(row);
    while (qint64(m_view.size()) <= row) {
        if (m_viewScanned >= allRowCount() && !fetchOne())
            return false;
        if (passesFilter(m_viewScanned))
            m_view.push_back(m_viewScanned);
        ++m_viewScanned;
    }
    return true;
}

qint64 TDataSet::viewPosition(qint64 row) const { return filterActive() ? m_view[size_t(row)] : row; }

qint64 TDataSet::visibleRowOfPosition(qint64 position)
{
    if (position < 0)
        return -1;
    if (!filterActive())
        return ensureRow(position) ? position : -1;
    while (m_viewScanned <= position) {
        if (!ensureVisible(qint64(m_view.size())))
            break;
    }
    auto it = std::lower_bound(m_view.begin(), m_view.end(), position);
    return (it != m_view.end() && *it == position) ? qint64(it - m_view.begin()) : -1;
}

// --- Current record -------------------------------------------------------

std::vector<Variant> TDataSet::emptyRecord() const { return std::vector<Variant>(m_columns.size(), Variant::Null()); }

void TDataSet::loadCurrent()
{
    if (m_forward && m_state != dsInactive) {
        // The current record is the row read last: there is no other.
        if (m_cur < 0)
            m_buffer = emptyRecord();
        currentLoaded();
        return;
    }
    if (m_cur >= 0 && m_state != dsInactive)
        readRow(viewPosition(m_cur), m_buffer);
    else
        m_buffer = emptyRecord();
    currentLoaded();
}

// What follows every load of the current record into m_buffer.
[[gnu::always_inline]] inline void TDataSet::currentLoaded()
{
    m_oldBuffer.clear();
    if (m_calcCount == 0 && m_calcBuffer.empty())
        return; // no calculated fields: nothing to do on every scroll
    calculateFields();
}

void TDataSet::calculateFields()
{
    if (m_calcCount == 0) {
        m_calcBuffer.clear();
        return;
    }
    m_calcBuffer.assign(size_t(m_calcCount), Variant::Null());
    if (!OnCalcFields.assigned() || (m_cur < 0 && m_state == dsBrowse))
        return;
    TDataSetState saved = m_state;
    m_state = dsCalcFields;
    Guard restore{[&] { m_state = saved; }};
    OnCalcFields(this);
}

[[gnu::hot]] void TDataSet::doBeforeScroll()
{
    if (!m_locating)
        BeforeScroll(this);
}

[[gnu::hot]] void TDataSet::doAfterScroll()
{
    if (!m_locating)
        AfterScroll(this);
}

void TDataSet::moveTo(qint64 row, bool fireEvents)
{
    if (fireEvents)
        doBeforeScroll();
    m_cur = row;
    loadCurrent();
    notifyScrolled();
    if (fireEvents)
        doAfterScroll();
}

// --- Navigation ---------------------------------------------------------

void TDataSet::beginSetKey()
{
    checkActive();
    CheckBrowseMode();
    checkNotForward("search by key in");
    m_buffer = emptyRecord();
    setState(dsSetKey);
}

std::vector<Variant> TDataSet::endSetKey()
{
    std::vector<Variant> values = m_buffer;
    if (m_state == dsSetKey) {
        setState(dsBrowse);
        loadCurrent();
    }
    return values;
}

void TDataSet::First()
{
    checkActive();
    CheckBrowseMode();
    if (m_forward && m_cur > 0)
        refuseForward("go back to the first record of");
    resolveAnchor();
    doBeforeScroll();
    if (!m_forward)
        m_cur = ensureVisible(0) ? 0 : -1;
    loadCurrent();
    m_bof = true;
    m_eof = m_cur < 0;
    notifyScrolled();
    doAfterScroll();
}

void TDataSet::Last()
{
    checkActive();
    CheckBrowseMode();
    resolveAnchor();
    doBeforeScroll();
    if (m_forward) {
        while (forwardStep())
            ++m_cur;
    } else {
        if (!jumpToEnd())
            fetchAll();
        m_cur = VisibleRowCount(-1) - 1;
    }
    loadCurrent();
    m_eof = true;
    m_bof = m_cur < 0;
    notifyScrolled();
    doAfterScroll();
}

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

void TDataSet::Next()
{
    // A forward-only read nobody follows row by row (no scroll events, no
    // linked controls): what MoveBy(1) does there, without its tests for
    // what is not set. Exports and batches read so, row after row.
    if (m_forward && m_state == dsBrowse && !m_eof && m_dataSources.empty() && !BeforeScroll.assigned()
        && !AfterScroll.assigned()) {
        m_bof = false;
        // The row straight from the cursor; the rest (rows read ahead, a
        // client filter, the end of the rows, a statement given back) through
        // forwardStep, which asks the cursor again: past its end a cursor
        // keeps answering false.
        bool got;
        if (m_cursor && !m_filtered && !m_store.hasRow(m_forwardFetched)
            && m_cursor->fetchRecord(m_columnTypes, m_buffer, m_scratch)) {
            ++m_forwardFetched;
            got = true;
        } else {
            got = forwardStep();
        }
        if (got)
            ++m_cur;
        else
            m_eof = true;
        currentLoaded();
        notifyScrolled(); // notes the move while the controls are disabled
        return;
    }
    MoveBy(1);
}
void TDataSet::Prior() { MoveBy(-1); }

int TDataSet::MoveBy(int distance)
{
    // Browsing (reading row after row) needs no more than this test:
    // CheckBrowseMode raises on a closed dataset and ends an edit or a key
    // entry, none of which browsing has.
    if (m_state != dsBrowse)
        CheckBrowseMode();
    if (m_forward && distance < 0)
        refuseForward("move back in");
    if (distance == 0 || (distance > 0 && m_eof) || (distance < 0 && m_bof))
        return 0;
    doBeforeScroll();
    int moved = 0;
    bool loaded = false;
    m_bof = m_eof = false;
    if (m_forward) {
        for (; moved < distance; ++moved, ++m_cur)
            if (!forwardStep()) {
                m_eof = true;
                break;
            }
        loaded = true;
    } else if (distance > 0) {
        // A long step over rows not read yet: the row before the target is
        // reached at once (read from there on), then the last step as usual.
        if (distance > KeepRows && m_cur >= 0 && !filterActive() && m_cur + distance - 1 >= allRowCount() + KeepRows
            && ensureRow(m_cur + distance - 1)) {
            m_cur += distance - 1;
            moved = distance - 1;
        }
        while (moved < distance) {
            // Without a filter the next visible row is the next row: when
            // reading forward, the one the cursor gives next (fetched
            // straight into the record when it is the last step).
            const qint64 next = m_cur + 1;
            loaded = m_cur >= 0 && moved + 1 == distance && fetchNextCurrent(next);
            const bool exists = loaded
                                || (m_cur >= 0
                                    && (filterActive() ? ensureVisible(next) : next < allRowCount() || ensureRow(next)));
            if (!exists) {
                m_eof = true;
                break;
            }
            ++m_cur;
            ++moved;
        }
    } else {
        while (moved > distance) {
            if (m_anchorRow >= 0 && m_cur <= m_anchorRow)
                resolveAnchor(); // the rows before a keyed position
            if (m_cur <= 0) {
                m_bof = true;
                break;
            }
            --m_cur;
            --moved;
        }
    }
    if (loaded)
        currentLoaded();
    else
        loadCurrent();
    notifyScrolled();
    doAfterScroll();
    return moved;
}

bool TDataSet::IsEmpty()
{
    if (!Active())
        return true;
    if (m_forward)
        return m_cur < 0;
    return !ensureVisible(0) && m_state != dsInsert;
}

int TDataSet::RecNo() const
{
    if (m_state == dsInactive || m_cur < 0)
        return -1;
    if (m_forward)
        return int(m_cur + 1);
    // A keyed position is counted only when its number is asked.
    const_cast<TDataSet*>(this)->resolveAnchor();
    return int(viewPosition(m_cur) + 1);
}

void TDataSet::SetRecNo(int recNo)
{
    checkActive();
    CheckBrowseMode();
    resolveAnchor();
    if (m_forward) {
        if (recNo - 1 < m_cur)
            refuseForward("go back to a record number of");
        MoveBy(int(recNo - 1 - m_cur));
        return;
    }
    qint64 row = visibleRowOfPosition(qint64(recNo) - 1);
    if (row < 0 || row == m_cur)
        return;
    moveTo(row, true);
    m_bof = m_eof = false;
}

int TDataSet::RecordCount()
{
    if (!Active())
        return 0;
    resolveAnchor();
    if (m_forward) {
        // Only the source can tell: the rows are not read twice.
        if (!filterActive() && m_sourceCount == -2)
            m_sourceCount = SourceRecordCount();
        if (filterActive() || m_sourceCount < 0)
            refuseForward("count the records of");
        return int(m_sourceCount);
    }
    if (filterActive()) {
        fetchAll();
        return int(VisibleRowCount(-1));
    }
    if (allFetched())
        return int(allRowCount());
    if (!m_identity) {
        fetchAll();
        return int(allRowCount());
    }
    if (!m_overlay.empty()) {
        // The rows as first read (counted before any change was written,
        // or read to the end), then the changes.
        ensureBaseCount();
        return int(allRowCount());
    }
    if (m_sourceCount == -2)
        m_sourceCount = SourceRecordCount();
    if (m_sourceCount < 0) {
        fetchAll();
        return int(allRowCount());
    }
    return int(std::max(m_sourceCount, allRowCount()));
}

qint64 TDataSet::VisibleRowCount(qint64 atLeast, bool* complete)
{
    if (!Active()) {
        if (complete)
            *complete = true;
        return 0;
    }
    if (m_forward) {
        // Only the rows read so far, and only the current one can be shown.
        if (complete)
            *complete = !m_cursor;
        return m_cur + 1;
    }
    resolveAnchor();
    if (atLeast < 0) {
        fetchAll();
        if (filterActive())
            ensureVisible(std::numeric_limits<qint64>::max() - 1);
    } else {
        ensureVisible(atLeast - 1);
    }
    const bool all = allFetched() && (!filterActive() || m_viewScanned >= allRowCount());
    if (complete)
        *complete = all;
    const qint64 rows = filterActive() ? qint64(m_view.size()) : allRowCount();
    const qint64 newRow = newRecordRow();
    return newRow >= 0 && newRow <= rows ? rows + 1 : rows;
}

[[gnu::hot]] Variant TDataSet::VisibleRowValue(qint64 row, const TField* field)
{
    // A grid reads every cell of its screen so: rows as read, while
    // browsing (no new or edited record, no filter, no keyed position).
    if (m_state == dsBrowse && field && row >= 0 && !m_forward && m_identity && m_anchorRow < 0 && m_overlay.empty()
        && !filterActive()) [[likely]] {
        const int column = field->recordIndex();
        if (column >= 0 && (m_store.hasRow(row) || (ensureRow(row) && m_store.hasRow(row))))
            return m_store.value(row, column, m_columnTypes[size_t(column)]);
    }
    return otherVisibleRowValue(row, field);
}

Variant TDataSet::otherVisibleRowValue(qint64 row, const TField* field)
{
    if (!Active() || !field || row < 0)
        return Variant::Null();
    if (m_forward)
        return row == m_cur ? fieldValue(field) : Variant::Null();
    resolveAnchor();
    const qint64 newRow = newRecordRow();
    if (newRow >= 0) {
        if (row == newRow)
            return fieldValue(field);
        if (row > newRow)
            --row;
    } else if (row == m_cur && (m_state == dsEdit || field->Calculated())) {
        return fieldValue(field);
    }
    if (field->Calculated() || !ensureVisible(row))
        return Variant::Null();
    int column = field->valueIndex();
    if (column < 0)
        return Variant::Null();
    return rowValue(viewPosition(row), column);
}

qint64 TDataSet::CurrentVisibleRow()
{
    if (Active())
        resolveAnchor();
    const qint64 newRow = newRecordRow();
    return newRow >= 0 ? newRow : m_cur;
}

void TDataSet::GotoVisibleRow(qint64 row)
{
    checkActive();
    if (row == CurrentVisibleRow())
        return;
    if (m_forward) {
        if (row < m_cur)
            refuseForward("move back in");
        MoveBy(int(row - m_cur));
        return;
    }
    const qint64 newRow = newRecordRow();
    if (newRow >= 0) {
        // Leaving the new record stores or drops it, which moves the rows
        // after it: the target is found again by its identity.
        const qint64 target = row > newRow ? row - 1 : row;
        const qint64 id = ensureVisible(target) ? idAt(viewPosition(target)) : -1;
        CheckBrowseMode();
        if (id < 0)
            return;
        row = visibleRowOfPosition(positionOfId(id));
    } else {
        CheckBrowseMode();
    }
    resolveAnchor();
    if (row == m_cur || !ensureVisible(row))
        return;
    moveTo(row, true);
    m_bof = m_eof = false;
}

// --- Bookmarks ----------------------------------------------------------

TBookmark TDataSet::GetBookmark() const
{
    if (m_state == dsInactive || m_cur < 0)
        return TBookmark();
    // A forward read marks a record by the source rows read up to it.
    qint64 id = m_forward ? m_forwardFetched : const_cast<TDataSet*>(this)->idAt(viewPosition(m_cur));
    TBookmark b(8, Qt::Uninitialized);
    qToBigEndian<qint64>(id, b.data());
    return b;
}

bool TDataSet::BookmarkValid(const TBookmark& bookmark)
{
    if (!Active() || bookmark.size() != 8)
        return false;
    if (m_forward)
        return bookmark == GetBookmark();
    return positionOfId(qFromBigEndian<qint64>(bookmark.constData())) >= 0;
}

void TDataSet::GotoBookmark(const TBookmark& bookmark)
{
    checkActive();
    CheckBrowseMode();
    if (bookmark.size() != 8)
        throw EDatabaseError(QStringLiteral("%1: Record not found").arg(dataSetLabel()));
    if (m_forward) {
        if (bookmark != GetBookmark())
            refuseForward("go back to a bookmark in");
        return;
    }
    qint64 pos = positionOfId(qFromBigEndian<qint64>(bookmark.constData()));
    qint64 row = visibleRowOfPosition(pos);
    if (row < 0)
        throw EDatabaseError(QStringLiteral("%1: Record not found").arg(dataSetLabel()));
    moveTo(row, true);
    m_bof = m_eof = false;
}

// --- Editing ------------------------------------------------------------

bool TDataSet::CanModify() const { return Active(); }

[[gnu::hot]] void TDataSet::checkCanModify() const
{
    checkNotForward("change a record of");
    if (!CanModify())
        throw EDatabaseError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(dataSetLabel()));
}

[[gnu::hot]] void TDataSet::CheckBrowseMode()
{
    checkActive();
    if (m_state == dsEdit || m_state == dsInsert) {
        UpdateRecord();
        if (m_modified)
            Post();
        else
            Cancel();
    } else if (m_state == dsSetKey) {
        Cancel();
    }
}

void TDataSet::UpdateRecord()
{
    if (m_state != dsEdit && m_state != dsInsert && m_state != dsSetKey)
        return;
    for (TDataSource* s : m_dataSources)
        s->dataEvent(TDataEvent::UpdateRecord, nullptr, 0);
}

void TDataSet::Edit()
{
    checkActive();
    if (m_state == dsEdit || m_state == dsInsert)
        return;
    if (IsEmpty()) {
        Insert();
        return;
    }
    CheckBrowseMode();
    checkCanModify();
    BeforeEdit(this);
    m_oldBuffer = m_buffer;
    m_modified = false;
    setState(dsEdit);
    AfterEdit(this);
}

void TDataSet::Insert() { beginInsert(false); }

[[gnu::hot]] void TDataSet::Append() { beginInsert(true); }

[[gnu::hot]] void TDataSet::beginInsert(bool appending)
{
    checkActive();
    // Only a pending edit, insert or key entry has anything to post or cancel.
    if (m_state == dsEdit || m_state == dsInsert || m_state == dsSetKey) [[unlikely]]
        CheckBrowseMode();
    checkCanModify();
    BeforeInsert(this);
    if (!m_locating)
        BeforeScroll(this);
    m_appending = appending;
    m_insertRow = m_cur < 0 ? 0 : m_cur;
    m_newRecordRow = appending ? appendedRecordRow() : m_insertRow;
    // The record of the previous insert is written over: it has a value for
    // every column already, and only a text or an array needs letting go.
    if (m_buffer.size() == m_columns.size()) [[likely]] {
        for (Variant& v : m_buffer)
            v.setNull();
    } else {
        m_buffer.assign(m_columns.size(), Variant::Null());
    }
    if (!m_oldBuffer.empty()) [[unlikely]]
        m_oldBuffer.clear();
    m_modified = false;
    setState(dsInsert);
    if (m_calcCount > 0 || !m_calcBuffer.empty()) [[unlikely]]
        calculateFields();
    OnNewRecord(this);
    m_modified = false;
    if (noticesHeard()) [[unlikely]]
        notifyDataSetChanged();
    AfterInsert(this);
    if (!m_locating)
        AfterScroll(this);
}

[[gnu::hot]] qint64 TDataSet::appendedRecordRow() const
{
    // Shown after the last row when their count is known (read to the
    // end, as a grid reads a small result, or counted by an earlier
    // append); nothing is read or counted only to show it.
    const qint64 atCurrent = m_insertRow;
    if (m_anchorRow >= 0) // rows are not numbered from the first
        return atCurrent;
    if (allFetched()) {
        if (!filterActive())
            return allRowCount();
        return m_viewScanned >= allRowCount() ? qint64(m_view.size()) : atCurrent;
    }
    if (m_identity && m_baseCount >= 0 && !filterActive())
        return m_overlay.empty() ? m_baseCount : m_overlay.visibleCount(m_baseCount, true);
    return atCurrent;
}

[[gnu::hot]] void TDataSet::checkRequiredFields()
{
    for (TField* f : m_fields) {
        if (!f->Required() || f->FieldKind() != fkData || f->DataType() == ftAutoInc)
            continue;
        if (f->IsNull())
            throw EDatabaseError(QStringLiteral("Field '%1' must have a value").arg(f->DisplayLabel()));
    }
}

void TDataSet::logUpdate(qint64 id, TUpdateStatus status, const std::vector<Variant>& before,
                         const std::vector<Variant>& after, qint64 position)
{
    if (m_updateIndexStale || m_updateIndex.size() != m_updateLog.size()) {
        m_updateIndex.clear();
        m_updateIndex.reserve(m_updateLog.size());
        for (size_t i = 0; i < m_updateLog.size(); ++i)
            m_updateIndex.emplace(m_updateLog[i].id, i);
        m_updateIndexStale = false;
    }
    const auto found = m_updateIndex.find(id);
    if (found == m_updateIndex.end()) {
        m_updateLog.push_back(UpdateEntry{id, status, before, after, position});
        m_updateIndex.emplace(id, m_updateLog.size() - 1);
        return;
    }
    const auto it = m_updateLog.begin() + std::ptrdiff_t(found->second);
    if (it->status == usInserted && status == usDeleted) {
        m_updateLog.erase(it);
        m_updateIndexStale = true;
        return;
    }
    if (status == usDeleted) {
        it->status = usDeleted;
        it->position = position;
    }
    it->current = after;
}

[[gnu::hot]] void TDataSet::Post()
{
    checkActive();
    if (m_state != dsEdit && m_state != dsInsert) [[unlikely]]
        refuseNotEditing();
    if (!m_dataSources.empty()) [[unlikely]]
        UpdateRecord();
    BeforePost(this);
    checkRequiredFields();
    const bool inserting = m_state == dsInsert;
    // The record is written from the buffer itself (keys the database
    // gives go straight into it); it stays the current record.
    std::vector<Variant>& values = m_buffer;
    // Where an inserted record goes is taken before the database changes
    // (rows appended after the last need the count of the rows as read).
    RowOverlay::Element before;
    if (m_identity && inserting) {
        if (!m_appending && m_cur >= 0) [[unlikely]]
            before = insertionPoint();
        else if (m_baseCount < 0) [[unlikely]] // counted once, kept while appending
            ensureBaseCount();
    }
    writePosted(inserting);
    qint64 position;
    if (inserting && m_identity) [[likely]] {
        // A record the database holds and gives back by its key is not
        // kept twice (a million rows appended would be).
        const std::optional<qint64> key =
            m_cachedUpdates || m_memoryOnly ? std::nullopt : WrittenRecordKey(values);
        qint64 id;
        if (key) [[likely]]
            id = m_overlay.insertWritten(before, *key);
        else
            id = m_overlay.insert(before, values);
        m_changed = true;
        resetView();
        position = m_overlay.positionOfInserted(id, m_baseCount);
        if (m_cachedUpdates) [[unlikely]]
            logUpdate(id, usInserted, {}, values, position);
    } else {
        position = placePosted(inserting);
    }
    m_modified = false;
    m_state = dsBrowse;
    // A record appended after the rows as read (their count known) stands
    // where the overlay put it: nothing is to be read to find it.
    const bool filtered = filterActive();
    const bool appendedAtEnd = inserting && m_identity && m_appending && position >= 0 && !filtered;
    qint64 row = appendedAtEnd ? position : visibleRowOfPosition(position);
    if (row < 0) [[unlikely]]
        row = rowNearRefused();
    m_cur = row;
    m_bof = m_eof = false;
    if (m_identity && row == position && !filtered) [[likely]] {
        // The record as posted is the current one: it need not be read back.
        if (!m_oldBuffer.empty()) [[unlikely]]
            m_oldBuffer.clear();
        if (m_calcCount > 0 || !m_calcBuffer.empty()) [[unlikely]]
            calculateFields();
    } else {
        loadCurrent();
    }
    if (noticesHeard()) [[unlikely]] {
        notifyStateChanged();
        notifyDataSetChanged();
    }
    AfterPost(this);
}

// The cases of Post other than a record appended after the rows as read
// stay out of its way.

void TDataSet::refuseNotEditing() const
{
    throw EDatabaseError(QStringLiteral("%1: Dataset not in edit or insert mode").arg(dataSetLabel()));
}

RowOverlay::Element TDataSet::insertionPoint()
{
    if (ensureVisible(m_insertRow))
        return elementAt(viewPosition(m_insertRow));
    if (m_baseCount < 0)
        ensureBaseCount();
    return {};
}

[[gnu::hot]] void TDataSet::writePosted(bool inserting)
{
    if (m_cachedUpdates || m_memoryOnly)
        return;
    for (;;) {
        try {
            // The database is about to change: what is still to come from
            // the cursor is read first, so the cursor cannot see the change.
            if (m_cursor)
                m_cursor->detach();
            InternalPostRecord(inserting, inserting ? nullptr : &m_oldBuffer, m_buffer);
            return;
        } catch (EDatabaseError& e) {
            TDataAction action = daFail;
            OnPostError(this, e, action);
            if (action != daRetry)
                throw;
        }
    }
}

qint64 TDataSet::placePosted(bool inserting)
{
    std::vector<Variant>& values = m_buffer;
    qint64 position;
    if (inserting) {
        if (m_appending || m_cur < 0) {
            fetchAll();
            position = allRowCount();
        } else {
            position = ensureVisible(m_insertRow) ? viewPosition(m_insertRow) : allRowCount();
            if (position > allRowCount())
                position = allRowCount();
        }
        const qint64 id = m_nextId++;
        insertSlot(position, Slot{id, -1, int(newMemRow(values))});
        if (m_cachedUpdates)
            logUpdate(id, usInserted, {}, values, position);
        return position;
    }
    position = viewPosition(m_cur);
    const qint64 id = idAt(position);
    if (m_cachedUpdates)
        logUpdate(id, usModified, m_oldBuffer, values, position);
    if (m_identity)
        noteTouched(position, m_oldBuffer);
    setRowValues(position, values);
    resetView();
    return position;
}

qint64 TDataSet::rowNearRefused()
{
    // The posted record does not pass the filter: stay near it.
    const qint64 count = VisibleRowCount(m_cur + 1);
    return std::min(m_cur, count - 1);
}

void TDataSet::Cancel()
{
    checkActive();
    if (m_state == dsSetKey) {
        setState(dsBrowse);
        loadCurrent();
        return;
    }
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    BeforeCancel(this);
    m_state = dsBrowse;
    m_modified = false;
    if (m_cur >= 0 && !ensureVisible(m_cur))
        m_cur = VisibleRowCount(m_cur + 1) - 1;
    loadCurrent();
    m_eof = m_cur < 0 ? true : m_eof;
    notifyStateChanged();
    notifyDataSetChanged();
    AfterCancel(this);
}

void TDataSet::Delete()
{
    checkActive();
    if (m_state == dsInsert || m_state == dsSetKey) {
        Cancel();
        return;
    }
    if (IsEmpty() || m_cur < 0)
        throw EDatabaseError(QStringLiteral("%1: Cannot perform this operation on an empty dataset").arg(dataSetLabel()));
    checkCanModify();
    if (m_state == dsEdit)
        Cancel();
    BeforeDelete(this);
    doBeforeScroll();
    const qint64 position = viewPosition(m_cur);
    std::vector<Variant> values;
    readRow(position, values);
    for (;;) {
        try {
            if (!m_cachedUpdates && !IsMemoryOnly()) {
                if (m_cursor)
                    m_cursor->detach();
                InternalDeleteRecord(values);
            }
            break;
        } catch (EDatabaseError& e) {
            TDataAction action = daFail;
            OnDeleteError(this, e, action);
            if (action != daRetry)
                throw;
        }
    }
    const qint64 id = idAt(position);
    if (m_cachedUpdates)
        logUpdate(id, usDeleted, values, values, position);
    if (m_identity)
        noteTouched(position, values);
    eraseSlot(position);
    if (!ensureVisible(m_cur))
        m_cur = VisibleRowCount(m_cur) - 1;
    m_bof = m_cur <= 0;
    m_eof = m_cur < 0;
    loadCurrent();
    notifyDataSetChanged();
    AfterDelete(this);
    doAfterScroll();
}

void TDataSet::AppendRecord(const std::vector<Variant>& values)
{
    Append();
    for (size_t i = 0; i < values.size() && i < m_fields.size(); ++i)
        if (!values[i].isEmpty())
            m_fields[i]->SetValue(values[i]);
    Post();
}

void TDataSet::InsertRecord(const std::vector<Variant>& values)
{
    Insert();
    for (size_t i = 0; i < values.size() && i < m_fields.size(); ++i)
        if (!values[i].isEmpty())
            m_fields[i]->SetValue(values[i]);
    Post();
}

// --- Cached updates -----------------------------------------------------

void TDataSet::SetCachedUpdates(bool on)
{
    if (on == m_cachedUpdates)
        return;
    if (Active() && !on && UpdatesPending())
        CancelUpdates();
    m_cachedUpdates = on;
}

TUpdateStatus TDataSet::UpdateStatus() const
{
    if (m_cur < 0 || m_state == dsInactive)
        return usUnmodified;
    if (m_state == dsInsert)
        return usInserted;
    qint64 id = const_cast<TDataSet*>(this)->idAt(viewPosition(m_cur));
    for (const UpdateEntry& e : m_updateLog)
        if (e.id == id)
            return e.status;
    return usUnmodified;
}

void TDataSet::ApplyUpdates()
{
    checkActive();
    CheckBrowseMode();
    if (m_updateLog.empty())
        return;
    if (m_cursor)
        m_cursor->detach();
    // Keys the database gives inserted records are taken only once all
    // the changes went in: on a failure the pending records stay as they were.
    // Each record is written from a copy; only the copies the writing
    // changed are kept (most records get nothing back).
    std::vector<Variant> writing;
    std::vector<std::pair<size_t, std::vector<Variant>>> written;
    const auto post = [&](size_t i, bool inserting, const std::vector<Variant>* original) {
        writing = m_updateLog[i].current;
        InternalPostRecord(inserting, original, writing);
        if (!SameHeldValues(writing, m_updateLog[i].current))
            written.emplace_back(i, std::move(writing));
    };
    BeginApplyUpdates();
    // Inserts may be queued (written many at a time); when anything fails
    // the unit goes again without queuing, so the error is the one of the
    // change at fault.
    for (;;) {
        written.clear();
        try {
            for (size_t i = 0; i < m_updateLog.size(); ++i) {
                UpdateEntry& e = m_updateLog[i];
                switch (e.status) {
                case usInserted:
                    post(i, true, nullptr);
                    break;
                case usModified:
                    post(i, false, &e.original);
                    break;
                case usDeleted:
                    InternalDeleteRecord(e.original);
                    break;
                default:
                    break;
                }
            }
            if (FinishQueuedWrites())
                break;
            if (!RestartApplyUpdates())
                throw EDatabaseError(QStringLiteral("The database refused the changes"));
        } catch (...) {
            bool again = false;
            try {
                again = RestartApplyUpdates();
            } catch (...) {
            }
            if (!again) {
                EndApplyUpdates(false);
                throw;
            }
        }
    }
    EndApplyUpdates(true);
    m_changed = true;
    for (auto& [i, values] : written) {
        UpdateEntry& e = m_updateLog[i];
        if (e.status != usInserted)
            continue;
        e.current = std::move(values);
        qint64 pos = positionOfId(e.id);
        if (pos >= 0)
            setRowValues(pos, e.current);
    }
    loadCurrent();
    // Controls show the keys the database gave.
    if (!written.empty())
        notifyDataSetChanged();
}

void TDataSet::ReadBackUpdates()
{
    checkActive();
    bool changed = false;
    std::vector<Variant> stored;
    for (UpdateEntry& e : m_updateLog) {
        if (e.status != usInserted && e.status != usModified)
            continue;
        const qint64 pos = positionOfId(e.id);
        if (pos < 0 || !ReadStoredRecord(e.current, stored) || SameHeldValues(stored, e.current))
            continue;
        e.current = stored;
        setRowValues(pos, std::move(stored));
        changed = true;
    }
    if (changed) {
        loadCurrent();
        notifyDataSetChanged();
    }
}

void TDataSet::CommitUpdates()
{
    m_updateLog.clear();
}

void TDataSet::CancelUpdates()
{
    if (!Active()) {
        m_updateLog.clear();
        return;
    }
    if (m_state == dsEdit || m_state == dsInsert)
        Cancel();
    for (auto it = m_updateLog.rbegin(); it != m_updateLog.rend(); ++it) {
        if (m_identity) {
            const bool insertedRow = RowOverlay::isInsertedId(it->id);
            if (it->status == usModified) {
                qint64 pos = positionOfId(it->id);
                if (pos >= 0)
                    setRowValues(pos, it->original);
            } else if (it->status == usInserted) {
                m_overlay.removeInserted(it->id);
            } else if (it->status == usDeleted && insertedRow) {
                m_overlay.insert(elementAt(std::min(it->position, allRowCount())), it->original);
            } else if (it->status == usDeleted) {
                m_overlay.undeleteBase(it->id - 1);
                m_overlay.setEdited(it->id - 1, it->original);
            }
            continue;
        }
        qint64 pos = positionOfId(it->id);
        switch (it->status) {
        case usModified:
            if (pos >= 0)
                setRowValues(pos, it->original);
            break;
        case usInserted:
            if (pos >= 0)
                eraseSlot(pos);
            break;
        case usDeleted: {
            qint64 at = std::min(it->position, allRowCount());
            insertSlot(at, Slot{it->id, -1, int(newMemRow(it->original))});
            break;
        }
        default:
            break;
        }
    }
    m_updateLog.clear();
    resetView();
    if (!ensureVisible(m_cur))
        m_cur = VisibleRowCount(m_cur + 1) - 1;
    if (m_cur < 0 && ensureVisible(0))
        m_cur = 0;
    loadCurrent();
    notifyDataSetChanged();
}

// --- Locate -------------------------------------------------------------

bool TDataSet::Locate(const QString& keyFields, const Variant& keyValues, unsigned options)
{
    checkActive();
    CheckBrowseMode();
    checkNotForward("search (Locate) in");
    resolveAnchor();
    std::vector<TField*> fields;
    std::vector<Variant> keys;
    try {
        fields = GetFieldList(keyFields);
    } catch (const EDatabaseError&) {
        return false;
    }
    if (fields.empty())
        return false;
    if (fields.size() == 1)
        keys.push_back(keyValues.isArray() && keyValues.arrayCount() == 1 ? keyValues.at(0) : keyValues);
    else {
        if (!keyValues.isArray() || keyValues.arrayCount() != int(fields.size()))
            return false;
        keys = keyValues.items();
    }
    const bool partial = options & loPartialKey;
    const bool noCase = options & loCaseInsensitive;
    std::vector<QString> keyTexts;
    for (const Variant& k : keys) {
        QString t;
        try {
            t = k.toString();
        } catch (const Exception&) {
        }
        keyTexts.push_back(noCase ? t.toUpper() : t);
    }
    auto matches = [&](qint64 position) -> bool {
        for (size_t i = 0; i < fields.size(); ++i) {
            const TField* f = fields[i];
            Variant v = f->Calculated() ? Variant::Null() : rowValue(position, f->valueIndex());
            try {
                if (keys[i].isEmptyOrNull()) {
                    if (!v.isEmptyOrNull())
                        return false;
                    continue;
                }
                if (v.isEmptyOrNull())
                    return false;
                if (partial || noCase) {
                    QString text = f->FormatValue(v, false);
                    if (noCase)
                        text = text.toUpper();
                    if (partial ? !text.startsWith(keyTexts[i]) : text != keyTexts[i])
                        return false;
                } else if (!Variant::equals(v, f->ConvertValue(keys[i]))) {
                    return false;
                }
            } catch (const Exception&) {
                return false;
            }
        }
        return true;
    };
    doBeforeScroll();
    qint64 found = -1;
    {
        // The search reads rows without moving: the controls stay quiet.
        DisableControls();
        Guard enable{[this] { EnableControls(); }};
        for (qint64 row = 0; ensureVisible(row); ++row) {
            if (matches(viewPosition(row))) {
                found = row;
                break;
            }
        }
    }
    if (found < 0)
        return false;
    // Moved as any other move: the controls are enabled again, so the
    // links and the after-scroll handlers see the record found.
    m_cur = found;
    m_bof = m_eof = false;
    loadCurrent();
    notifyDataSetChanged();
    doAfterScroll();
    return true;
}

Variant TDataSet::Lookup(const QString& keyFields, const Variant& keyValues, const QString& resultFields)
{
    checkActive();
    TBookmark mark = GetBookmark();
    m_locating = true;
    Guard restore{[&] { m_locating = false; }};
    Variant result = Variant::Null();
    DisableControls();
    Guard enable{[this] { EnableControls(); }};
    if (Locate(keyFields, keyValues, 0))
        result = FieldValues(resultFields);
    if (!mark.isEmpty() && BookmarkValid(mark))
        GotoBookmark(mark);
    return result;
}

// --- Filter -------------------------------------------------------------

void TDataSet::parseFilter(const QString& text)
{
    if (text.trimmed().isEmpty()) {
        m_filter.reset();
        return;
    }
    auto lookup = [this](const QString& name) { return m_fieldDefs.IndexOf(name); };
    m_filter = FilterExpression::parse(text, lookup);
}

void TDataSet::SetFilter(const QString& text)
{
    if (text == m_filterText && (m_filter || !m_filtered))
        return;
    if (m_filtered && Active()) {
        checkSourceFilterChange();
        // A text that does not parse leaves the filter as it was.
        parseFilter(text);
        m_filterText = text;
        CheckBrowseMode();
        applySourceFilter();
        resetView();
        First();
        notifyDataSetChanged();
        return;
    }
    m_filterText = text;
    m_filter.reset();
}

void TDataSet::SetFiltered(bool on)
{
    if (isLoading()) {
        m_filtered = on;
        return;
    }
    if (on == m_filtered && (!on || m_filter || m_filterText.trimmed().isEmpty() || !Active()))
        return;
    if (Active())
        checkSourceFilterChange();
    if (on && Active())
        parseFilter(m_filterText); // raises: Filtered stays off
    if (Active())
        CheckBrowseMode();
    m_filtered = on;
    if (!on)
        m_filter.reset();
    if (Active()) {
        applySourceFilter();
        resetView();
        First();
        notifyDataSetChanged();
    }
}

void TDataSet::SetFilterOptions(unsigned options)
{
    if (options == m_filterOptions)
        return;
    if (Active())
        checkSourceFilterChange();
    m_filterOptions = options;
    const bool refilter = Active() && (filterActive() || m_sourceFiltered);
    if (Active() && m_filtered && m_filter)
        applySourceFilter();
    if (refilter) {
        resetView();
        First();
        notifyDataSetChanged();
    }
}

void TDataSet::checkSourceFilterChange() const
{
    checkNotForward("change the filter of");
    // The rows are read anew, which would lose the cached changes.
    if (m_sourceFiltered && UpdatesPending())
        throw EDatabaseError(QStringLiteral("%1: Apply or cancel the cached updates before changing the filter").arg(dataSetLabel()));
}

void TDataSet::applySourceFilter()
{
    if (IsMemoryOnly() || UpdatesPending())
        return;
    const bool wanted = m_filtered && m_filter;
    if (!wanted && !m_sourceFiltered)
        return;
    std::unique_ptr<DbCursor> cursor = wanted ? OpenFilteredCursor(m_filter.get(), m_filterOptions) : nullptr;
    const bool onSource = cursor != nullptr;
    if (!onSource) {
        if (!m_sourceFiltered)
            return; // the client tests the rows it has
        cursor = OpenFilteredCursor(nullptr, 0);
        if (!cursor)
            throw EDatabaseError(QStringLiteral("%1: The rows can no longer be read").arg(dataSetLabel()));
    }
    // Another set of rows: what was read goes, as on Refresh.
    forgetRows();
    m_cursor = std::move(cursor);
    resetView();
    m_sourceFiltered = onSource;
}

void TDataSet::forgetRows()
{
    m_cursor.reset();
    m_store.clear();
    m_slots.clear();
    m_memRows.clear();
    m_identity = true;
    m_mayDropRows = true;
    m_sourceCount = -2;
    dropOverlay();
}

// --- Controls and links -------------------------------------------------

void TDataSet::DisableControls() { ++m_disableCount; }

void TDataSet::EnableControls()
{
    if (m_disableCount == 0 || --m_disableCount > 0)
        return;
    const bool activeChanged = m_activeChangedWhileDisabled;
    const bool dataChanged = m_changedWhileDisabled;
    const bool followersMissedIt = m_followersMissedChange;
    m_activeChangedWhileDisabled = m_changedWhileDisabled = m_followersMissedChange = false;
    Guard drop{[this] {
        if (m_disableCount == 0)
            dropParkedFields();
    }};
    auto sources = m_dataSources;
    for (TDataSource* s : sources)
        s->controlsEnabled(activeChanged, dataChanged, followersMissedIt);
}

void TDataSet::attachDataSource(TDataSource* source)
{
    if (std::find(m_dataSources.begin(), m_dataSources.end(), source) == m_dataSources.end())
        m_dataSources.push_back(source);
}

void TDataSet::detachDataSource(TDataSource* source)
{
    m_dataSources.erase(std::remove(m_dataSources.begin(), m_dataSources.end(), source), m_dataSources.end());
}

[[gnu::hot]] void TDataSet::notifyDataSetChanged()
{
    if (ControlsDisabled()) {
        m_changedWhileDisabled = true;
        for (TDataSource* s : m_dataSources)
            s->dataEvent(TDataEvent::DataSetChange, nullptr, 0, TDataEventReach::WhileDisabled);
        return;
    }
    for (TDataSource* s : m_dataSources)
        s->dataEvent(TDataEvent::DataSetChange, nullptr, 0);
}

[[gnu::always_inline]] inline void TDataSet::notifyScrolled()
{
    if (ControlsDisabled()) {
        m_changedWhileDisabled = true;
        for (TDataSource* s : m_dataSources)
            s->dataEvent(TDataEvent::DataSetScroll, nullptr, 0, TDataEventReach::WhileDisabled);
        return;
    }
    for (TDataSource* s : m_dataSources)
        s->dataEvent(TDataEvent::DataSetScroll, nullptr, 0);
}

[[gnu::hot]] void TDataSet::notifyRecordChanged(TField* field)
{
    if (ControlsDisabled()) {
        m_changedWhileDisabled = true;
        m_followersMissedChange = true;
        return;
    }
    for (TDataSource* s : m_dataSources)
        s->dataEvent(TDataEvent::FieldChange, field, 0);
}

[[gnu::hot]] void TDataSet::notifyStateChanged()
{
    for (TDataSource* s : m_dataSources)
        s->dataEvent(TDataEvent::UpdateState, nullptr, 0);
}

void TDataSet::notifyActiveChanged()
{
    // Opening or closing with the controls disabled: the links that follow
    // at once hear it now, the controls once when they are enabled.
    if (ControlsDisabled()) {
        m_activeChangedWhileDisabled = true;
        for (TDataSource* s : m_dataSources)
            s->dataEvent(TDataEvent::ActiveChange, nullptr, 0, TDataEventReach::WhileDisabled);
        return;
    }
    for (TDataSource* s : m_dataSources)
        s->dataEvent(TDataEvent::ActiveChange, nullptr, 0);
}

void TDataSet::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation == TOperation::Remove)
        if (auto* f = dynamic_cast<TField*>(component))
            removeField(f);
}
