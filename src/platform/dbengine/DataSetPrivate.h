#pragma once
// What TDataSet's own source files share (DataSet*.cpp, none else): the row memory's limits, a
// scope guard, and the helpers run for every row read or stepped onto, inline for each caller.

#include "platform/dbengine/DataSet.h"
#include "platform/dbengine/DataSource.h"

#include <cstddef>
#include <functional>

namespace dbengine::dataset {
// Fetched rows are kept up to this many bytes; beyond it the oldest are
// let go (all but the last KeepRows) and read again when asked. Small, so
// that a long read forward writes its rows into blocks still in the CPU
// cache (a larger ring costs about a tenth of a full read's time in cache
// misses); the last KeepRows rows are always kept whatever their width.
inline constexpr size_t RowMemoryBudget = 2u << 20;
inline constexpr qint64 KeepRows = 16384;
// Every so many rows the values of one are kept, to find the place again
// when the result is read anew after changes.
inline constexpr qint64 CheckpointEvery = 4096;
// Keyed positions number their rows provisionally from here on.
inline constexpr qint64 ProvisionalRows = qint64(1) << 50;
inline constexpr qint64 ProvisionalRange = qint64(1) << 40;

struct Guard {
    std::function<void()> f;
    ~Guard() { if (f) f(); }
};
} // namespace dbengine::dataset

// Forced inline, as are fetchNextCurrent and currentLoaded (both used in
// DataSetNavigation.cpp only): they run for every row a forward read steps
// onto. Here because the cursor, the rows and navigation all call them.
[[gnu::always_inline]] inline void TDataSet::afterFetch()
{
    using namespace dbengine::dataset;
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

// Asked for every row a search or a move reads, from most of the files.
inline qint64 TDataSet::viewPosition(qint64 row) const { return filterActive() ? m_view[size_t(row)] : row; }

[[gnu::hot]] inline void TDataSet::doBeforeScroll()
{
    if (!m_locating)
        BeforeScroll(this);
}

[[gnu::hot]] inline void TDataSet::doAfterScroll()
{
    if (!m_locating)
        AfterScroll(this);
}
