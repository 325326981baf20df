// TDataSet's reading from its cursor: fetching into the row store, reading again after its own
// changes (matched by row keys), keyed positions (anchors). Calls rows, loadCurrent and notices.
#include "platform/dbengine/DataSet.h"
#include "platform/dbengine/DataSetPrivate.h"

#include <algorithm>

using namespace dbengine::dataset;

// --- Fetching ------------------------------------------------------------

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

// --- Row keys ------------------------------------------------------------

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

// --- Reading again -------------------------------------------------------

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

// --- Reading to the end --------------------------------------------------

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
