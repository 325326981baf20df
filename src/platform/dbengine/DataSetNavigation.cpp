// TDataSet's moves: the current record, First, Last, Next, MoveBy, record numbers and bookmarks.
// Calls the cursor, rows, the visible rows, the forward read, calculated fields, CheckBrowseMode.
#include "platform/dbengine/DataSet.h"
#include "platform/dbengine/DataSetPrivate.h"

#include <QtEndian>
#include <algorithm>

using namespace dbengine::dataset;

// --- Current record ------------------------------------------------------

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

// --- Moves ---------------------------------------------------------------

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

// --- Record numbers and counts -------------------------------------------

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

// --- Bookmarks -----------------------------------------------------------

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
