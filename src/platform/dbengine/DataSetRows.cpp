// TDataSet's rows by position: its own changes over the base rows, a memory dataset's slots, ids,
// reading and writing a row, sorting. Calls the cursor, the visible rows and loadCurrent.
#include "platform/dbengine/DataSet.h"
#include "platform/dbengine/DataSetPrivate.h"

#include <algorithm>

using namespace dbengine::dataset;

// A dataset over a cursor (m_identity) numbers the rows of its result as
// read from 0 ("base rows"); the store holds a window of them. What the
// dataset itself changed lives in m_overlay, which maps visible positions
// to base rows and inserted rows. A memory dataset keeps slots instead.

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

// After changes of this dataset's own: whether position `next` shows the
// next base row to be read, as read (neither edited nor deleted).
bool TDataSet::nextBaseUnchanged(qint64 next) const
{
    const RowOverlay::Element e = m_overlay.at(next, m_baseCount);
    return e.kind == RowOverlay::Element::Base && e.base == m_store.rowCount() && !m_overlay.isTouched(e.base);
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

std::vector<Variant> TDataSet::emptyRecord() const { return std::vector<Variant>(m_columns.size(), Variant::Null()); }
