// TDataSet's editing: Edit, Insert, Append, Post, Cancel and Delete. Calls the dataset kind's writes,
// the cursor, rows, the visible rows, navigation, calculated fields, the update log and notices.
#include "platform/dbengine/DataSet.h"
#include "platform/dbengine/DataSetPrivate.h"
#include "platform/dbengine/DataSource.h"

#include <algorithm>

using namespace dbengine::dataset;

// --- Edit, Insert and Append --------------------------------------------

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

// --- Posting -------------------------------------------------------------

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

// --- Cancel and Delete ---------------------------------------------------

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
