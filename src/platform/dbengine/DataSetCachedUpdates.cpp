// TDataSet's cached updates: the log of changes held back, applying, reading back and cancelling
// them. Calls the dataset kind's writes, rows, the visible rows, editing, loadCurrent and notices.
#include "platform/dbengine/DataSet.h"
#include "platform/dbengine/DataSetPrivate.h"
#include "platform/dbengine/HeldValues.h"

#include <algorithm>

using namespace dbengine::dataset;

void TDataSet::logUpdate(qint64 id, TUpdateStatus status, const std::vector<Variant>& before,
                         const std::vector<Variant>& after, qint64 position)
{
    // The map from id to log slot is rebuilt when it was marked stale or its size no longer
    // matches the log. CommitUpdates and CancelUpdates clear the log without touching the map, so
    // a size mismatch catches that case.
    if (m_updateIndexStale || m_updateIndex.size() != m_updateLog.size()) {
        m_updateIndex.clear();
        m_updateIndex.reserve(m_updateLog.size());
        for (size_t i = 0; i < m_updateLog.size(); ++i)
            m_updateIndex.emplace(m_updateLog[i].id, i);
        m_updateIndexStale = false;
    }
    const auto found = m_updateIndex.find(id);
    // The first change to a record makes a new entry whose `before` values stay as the original
    // for every later change to that record.
    if (found == m_updateIndex.end()) {
        m_updateLog.push_back(UpdateEntry{id, status, before, after, position});
        m_updateIndex.emplace(id, m_updateLog.size() - 1);
        return;
    }
    const auto it = m_updateLog.begin() + std::ptrdiff_t(found->second);
    // A record inserted and then deleted before applying leaves no net change, so its entry is
    // dropped. Erasing shifts the later slots, so the map must be rebuilt on the next call.
    if (it->status == usInserted && status == usDeleted) {
        m_updateLog.erase(it);
        m_updateIndexStale = true;
        return;
    }
    // A delete overrides an earlier modify. It keeps the first original and records the row
    // position that cancelling reinserts at. A modify of an inserted record keeps usInserted, so
    // it is still written as an insert.
    if (status == usDeleted) {
        it->status = usDeleted;
        it->position = position;
    }
    it->current = after;
}

void TDataSet::SetCachedUpdates(bool on)
{
    if (on == m_cachedUpdates)
        return;
    // Switching caching off while the dataset is open throws away changes not yet applied, and
    // puts their rows back first.
    if (Active() && !on && UpdatesPending())
        CancelUpdates();
    m_cachedUpdates = on;
}

TUpdateStatus TDataSet::UpdateStatus() const
{
    // A record being inserted and not yet posted has no log entry, so the dataset state decides
    // its status.
    if (m_cur < 0 || m_state == dsInactive)
        return usUnmodified;
    if (m_state == dsInsert)
        return usInserted;
    qint64 id = const_cast<TDataSet*>(this)->idAt(viewPosition(m_cur));
    // This is a linear scan of the log, which does not rely on the id map being current.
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
    // The cursor is detached so that the writes below do not go through it.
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
        // Values kept from a failed pass are thrown away, so only the pass that succeeds supplies
        // keys.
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
            // A false result from FinishQueuedWrites means the queued writes did not finish. The
            // unit is restarted, and when no restart is allowed the refusal is raised as an error.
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
    // Only inserted records take back what the write changed, such as a generated key. Copies
    // changed for modified records are dropped. The log stays until CommitUpdates.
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
        // Deleted records have no row left to refresh.
        if (e.status != usInserted && e.status != usModified)
            continue;
        const qint64 pos = positionOfId(e.id);
        // Records whose row is gone, that cannot be read, or that read back unchanged are skipped.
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
    // Only the log is cleared. The rows keep their current values.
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
    // Entries are undone newest first. A later change is reverted before an earlier one.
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
                // The position is clamped to the row count, because rows removed since the delete
                // could put it past the end.
                m_overlay.insert(elementAt(std::min(it->position, allRowCount())), it->original);
            } else if (it->status == usDeleted) {
                // For base rows in identity mode the id is one more than the base row index.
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
    // The current row may have vanished, for example an inserted row that was removed. In that
    // case the cursor falls back to one less than the visible count taken up to m_cur + 1, and
    // then to row 0 if nothing before is visible.
    if (!ensureVisible(m_cur))
        m_cur = VisibleRowCount(m_cur + 1) - 1;
    if (m_cur < 0 && ensureVisible(0))
        m_cur = 0;
    loadCurrent();
    notifyDataSetChanged();
}
