// TDataSet's visible rows: the rows that pass the client filter, the grids' reads of them and moves
// to them (a record being inserted is one). Calls the cursor, rows, the filter's test, navigation.
#include "platform/dbengine/DataSet.h"
#include "platform/dbengine/DataSetPrivate.h"
#include "platform/dbengine/RowStoreDecode.h"

#include <algorithm>
#include <limits>

using namespace dbengine::dataset;

// --- Rows under the filter -----------------------------------------------

bool TDataSet::passesFilter(qint64 position)
{
    readRow(position, m_filterRecord);
    return filterAccepts();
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

// --- Reading rows without moving (grids) ---------------------------------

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
            return m_store.readValue(row, column, m_columnTypes[size_t(column)]);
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
