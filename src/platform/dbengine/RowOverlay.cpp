/*
 * Keeps a dataset's own changes over a base result without touching that result. Deleted base rows
 * form a sorted vector, and edited ones a map from base index to values. Inserted rows get ids
 * from InsertedIdBase upward and sit either as marks anchored before a base row or in a tail after
 * every base row; the tail is kept as runs of consecutive ids. A visible position is a base index,
 * minus the deleted rows below it, plus the marks at or before it, and at() inverts this with
 * binary searches. Inserted values live in a RowStore, or are read back by key for rows already
 * written to the database.
 */
#include "platform/dbengine/RowOverlay.h"

#include <algorithm>

// Also resets the inserted count, so ids start again at InsertedIdBase.
void RowOverlay::clear()
{
    m_edited.clear();
    m_deleted.clear();
    m_marks.clear();
    m_tail.clear();
    m_tailSize = 0;
    m_rows.clear();
    m_insertedCount = 0;
    m_firstRows.clear();
    m_laterRows.clear();
    m_keyRuns.clear();
    m_readValid = false;
}

// Counts deleted bases below base. Example: deleted {2, 5} and base 5 give 1.
[[gnu::hot]] qint64 RowOverlay::deletedBefore(qint64 base) const
{
    return qint64(std::lower_bound(m_deleted.begin(), m_deleted.end(), base) - m_deleted.begin());
}

bool RowOverlay::isDeleted(qint64 base) const { return std::binary_search(m_deleted.begin(), m_deleted.end(), base); }

// Mark positions rise strictly with their index: between two marks there
// are never more deleted rows than base rows.
qint64 RowOverlay::markPosition(size_t index) const
{
    const Mark& m = m_marks[index];
    // Each earlier mark takes one position. Example: with deleted {1} and two marks anchored at 3,
    // the marks sit at 2 and 3, base 2 at 1 and base 3 at 4.
    return m.anchor - deletedBefore(m.anchor) + qint64(index);
}

RowOverlay::Element RowOverlay::at(qint64 position, qint64 baseCount) const
{
    Element e;
    if (position < 0)
        return e;
    size_t lo = 0, hi = m_marks.size();
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        if (markPosition(mid) < position)
            lo = mid + 1;
        else
            hi = mid;
    }
    // lo marks lie before position; a mark whose position equals it is the inserted row shown
    // there.
    if (lo < m_marks.size() && markPosition(lo) == position) {
        e.kind = Element::Inserted;
        e.id = m_marks[lo].id;
        return e;
    }
    // The q-th base row that is not deleted: q plus the deleted rows at
    // or before it (deleted[i] - i rises with i).
    const qint64 q = position - qint64(lo);
    size_t dlo = 0, dhi = m_deleted.size();
    while (dlo < dhi) {
        size_t mid = (dlo + dhi) / 2;
        if (m_deleted[mid] - qint64(mid) <= q)
            dlo = mid + 1;
        else
            dhi = mid;
    }
    // Example: with deleted {1, 2} and q 1, both entries satisfy deleted[i] - i <= 1, so base is 1
    // + 2 = 3, the second base row still shown.
    const qint64 base = q + qint64(dlo);
    // With a known base count, a position past the base rows indexes the tail; past the tail as
    // well, it yields a default Element.
    if (baseCount >= 0 && base >= baseCount) {
        const qint64 t = base - baseCount;
        if (t < m_tailSize) {
            e.kind = Element::Inserted;
            e.id = tailId(t);
        }
        return e;
    }
    e.kind = Element::Base;
    e.base = base;
    e.id = base + 1;
    return e;
}

// Example: 10 base rows, deleted {2, 5}, marks anchored at 3 and 12 and a tail of 2 give 10 - 2 +
// 1 + 2 = 11 when complete, or 9 otherwise; a mark anchored at baseRows itself is not counted.
qint64 RowOverlay::visibleCountAmongChanges(qint64 baseRows, bool complete) const
{
    auto marksBefore = std::lower_bound(m_marks.begin(), m_marks.end(), baseRows,
                                        [](const Mark& m, qint64 b) { return m.anchor < b; })
                       - m_marks.begin();
    return baseRows - deletedBefore(baseRows) + qint64(marksBefore) + (complete ? m_tailSize : 0);
}

// Marks anchored at the base row come before it, hence upper_bound; a deleted or negative base has
// no position.
qint64 RowOverlay::positionOfBase(qint64 base) const
{
    if (base < 0 || isDeleted(base))
        return -1;
    auto marksUpTo = std::upper_bound(m_marks.begin(), m_marks.end(), base,
                                      [](qint64 b, const Mark& m) { return b < m.anchor; })
                     - m_marks.begin();
    return base - deletedBefore(base) + qint64(marksUpTo);
}

// Marks are scanned linearly. A tail row needs the base count, and then follows every kept base
// row and every mark; without the count it gives -1.
qint64 RowOverlay::positionOfInsertedAmongChanges(qint64 id, qint64 baseCount) const
{
    for (size_t j = 0; j < m_marks.size(); ++j)
        if (m_marks[j].id == id)
            return markPosition(j);
    const qint64 t = tailIndexOf(id);
    if (t < 0 || baseCount < 0)
        return -1;
    return baseCount - qint64(m_deleted.size()) + qint64(m_marks.size()) + t;
}

// The pointer lasts until that row is deleted or shiftBase rebuilds the map.
const std::vector<Variant>* RowOverlay::editedValues(qint64 base) const
{
    auto it = m_edited.find(base);
    return it == m_edited.end() ? nullptr : &it->second;
}

void RowOverlay::deleteBase(qint64 base)
{
    m_edited.erase(base);
    auto it = std::lower_bound(m_deleted.begin(), m_deleted.end(), base);
    if (it == m_deleted.end() || *it != base)
        m_deleted.insert(it, base);
}

void RowOverlay::undeleteBase(qint64 base)
{
    auto it = std::lower_bound(m_deleted.begin(), m_deleted.end(), base);
    if (it != m_deleted.end() && *it == base)
        m_deleted.erase(it);
}

qint64 RowOverlay::touchedBefore(qint64 base) const
{
    return deletedBefore(base) + qint64(std::distance(m_edited.begin(), m_edited.lower_bound(base)));
}

qint64 RowOverlay::insert(const Element& before, const std::vector<Variant>& values)
{
    const qint64 index = m_insertedCount;
    const qint64 row = addRow(values);
    // A run maps consecutive indexes to consecutive store rows. Example: after a last run at index
    // 4, row 10, index 6 at row 12 extends it, while row 15 starts run {6, 15}.
    if (m_firstRows.empty() || m_firstRows.back().firstRow + (index - m_firstRows.back().firstIndex) != row)
        m_firstRows.push_back(RowRun{index, row});
    return place(before);
}

// The row is kept only by key and read back when needed. Example: after a run at index 3, key 100,
// count 2, index 5 with key 102 extends it.
qint64 RowOverlay::insertWrittenAnywhere(const Element& before, qint64 key)
{
    const qint64 index = m_insertedCount;
    if (!m_keyRuns.empty()) {
        KeyRun& last = m_keyRuns.back();
        if (last.firstIndex + last.count == index && last.firstKey + last.count == key) {
            ++last.count;
            return place(before);
        }
    }
    m_keyRuns.push_back(KeyRun{index, key, 1});
    // A row read back before under the same key may have been another one.
    m_readValid = false;
    return place(before);
}

// Hands out the next id and puts it before `before`.
[[gnu::hot]] qint64 RowOverlay::place(const Element& before)
{
    const qint64 index = m_insertedCount++;
    const qint64 id = InsertedIdBase + index;
    // upper_bound places the new mark after marks already anchored at that base, so rows inserted
    // before one base row keep their order.
    if (before.kind == Element::Base) {
        // After the rows already inserted before the same base row.
        auto it = std::upper_bound(m_marks.begin(), m_marks.end(), before.base,
                                   [](qint64 b, const Mark& m) { return b < m.anchor; });
        m_marks.insert(it, Mark{before.base, id});
    } else if (before.kind == Element::Inserted) {
        auto mark = std::find_if(m_marks.begin(), m_marks.end(), [&](const Mark& m) { return m.id == before.id; });
        if (mark != m_marks.end()) {
            // Before another mark: same anchor, just ahead of that mark.
            m_marks.insert(mark, Mark{mark->anchor, id});
        } else {
            const qint64 t = tailIndexOf(before.id);
            // Before a tail row, it goes at that row's tail index; an unknown id goes to the end.
            tailInsert(t < 0 ? m_tailSize : t, id);
        }
    } else {
        tailInsert(m_tailSize, id);
    }
    return id;
}

const RowOverlay::KeyRun* RowOverlay::keyRunOf(qint64 index) const
{
    auto run = std::upper_bound(m_keyRuns.begin(), m_keyRuns.end(), index,
                                [](qint64 i, const KeyRun& r) { return i < r.firstIndex; });
    if (run == m_keyRuns.begin())
        return nullptr;
    --run;
    return index < run->firstIndex + run->count ? &*run : nullptr;
}

const std::vector<Variant>& RowOverlay::writtenValues(qint64 key) const
{
    // One row is cached by key. A failed read returns Nulls that are not cached; a successful one
    // is padded or cut to the column count. The reference lasts until the next read.
    if (m_readValid && m_readKey == key)
        return m_readValues;
    m_readValid = false;
    if (!m_reader || !m_reader(key, m_readValues)) {
        // Gone from the database, or it cannot be read now: an empty row,
        // asked for again next time.
        m_readValues.assign(m_types->size(), Variant::Null());
        return m_readValues;
    }
    m_readValues.resize(m_types->size(), Variant::Null());
    m_readKey = key;
    m_readValid = true;
    return m_readValues;
}

qint64 RowOverlay::addRow(const std::vector<Variant>& values)
{
    m_rows.beginRow();
    for (size_t c = 0; c < values.size(); ++c)
        m_rows.addVariant(values[c], c < m_types->size() ? (*m_types)[c] : ftUnknown);
    m_rows.endRow();
    return m_rows.rowCount() - 1;
}

qint64 RowOverlay::tailId(qint64 index) const
{
    // at() calls this only with an index below the tail size, so a run starts at or before it.
    auto run = std::upper_bound(m_tail.begin(), m_tail.end(), index,
                                [](qint64 t, const TailRun& r) { return t < r.start; });
    --run;
    return run->firstId + (index - run->start);
}

[[gnu::hot]] qint64 RowOverlay::tailIndexOf(qint64 id) const
{
    // Mostly the row just appended: the last run.
    for (auto run = m_tail.rbegin(); run != m_tail.rend(); ++run)
        if (id >= run->firstId && id < run->firstId + run->count)
            return run->start + (id - run->firstId);
    return -1;
}

[[gnu::hot]] void RowOverlay::tailInsert(qint64 index, qint64 id)
{
    ++m_tailSize;
    // Appending an id that follows the last run's ids just lengthens that run.
    if (index == m_tailSize - 1 && !m_tail.empty() && m_tail.back().firstId + m_tail.back().count == id) {
        ++m_tail.back().count;
        return;
    }
    // The run holding `index` is split there (none when appending).
    auto run = std::upper_bound(m_tail.begin(), m_tail.end(), index,
                                [](qint64 t, const TailRun& r) { return t < r.start; });
    // Example: run {firstId 100, count 4, start 0}, with index 2 and id 200, becomes {100, 2, 0}
    // and {102, 2, 2}. The new {200, 1, 2} goes between them, and the later start becomes 3,
    // giving 100, 101, 200, 102, 103.
    if (run != m_tail.begin() && index < (run - 1)->start + (run - 1)->count) {
        TailRun& split = *(run - 1);
        const qint64 before = index - split.start;
        const TailRun after{split.firstId + before, split.count - before, index};
        if (before == 0) {
            --run;
        } else {
            split.count = before;
            run = m_tail.insert(run, after);
        }
    }
    run = m_tail.insert(run, TailRun{id, 1, index});
    for (++run; run != m_tail.end(); ++run)
        ++run->start;
}

void RowOverlay::tailRemove(qint64 id)
{
    const qint64 index = tailIndexOf(id);
    if (index < 0)
        return;
    --m_tailSize;
    auto run = std::upper_bound(m_tail.begin(), m_tail.end(), index,
                                [](qint64 t, const TailRun& r) { return t < r.start; });
    --run;
    const qint64 before = index - run->start;
    // A removed id drops a one-id run, shortens its run at either end, or splits the run around
    // itself; the starts of later runs then fall by one.
    if (run->count == 1) {
        run = m_tail.erase(run);
    } else if (before == 0) {
        ++run->firstId;
        --run->count;
        ++run;
    } else if (before == run->count - 1) {
        --run->count;
        ++run;
    } else {
        const TailRun after{id + 1, run->count - before - 1, index};
        run->count = before;
        run = m_tail.insert(run + 1, after) + 1;
    }
    for (; run != m_tail.end(); ++run)
        --run->start;
}

qint64 RowOverlay::storeRowOf(qint64 id) const
{
    const qint64 index = id - InsertedIdBase;
    if (index < 0 || index >= m_insertedCount)
        return -1;
    // A later version overrides the first row, and -1 here marks a removed row; an index before
    // every run was written by key only.
    if (!m_laterRows.empty()) {
        auto later = m_laterRows.find(index);
        if (later != m_laterRows.end())
            return later->second;
    }
    auto run = std::upper_bound(m_firstRows.begin(), m_firstRows.end(), index,
                                [](qint64 i, const RowRun& r) { return i < r.firstIndex; });
    if (run == m_firstRows.begin())
        return -1; // written, not kept
    --run;
    return run->firstRow + (index - run->firstIndex);
}

void RowOverlay::setInserted(qint64 id, const std::vector<Variant>& values)
{
    // A later version also takes precedence over reading the row back by key.
    const qint64 index = id - InsertedIdBase;
    if (index < 0 || index >= m_insertedCount)
        return;
    // A new version of the row; the old one stays unused in the store.
    m_laterRows[index] = addRow(values);
}

void RowOverlay::insertedValues(qint64 id, std::vector<Variant>& out) const
{
    const qint64 index = id - InsertedIdBase;
    // A row written by key is read back unless a later version or a removal replaced it; a missing
    // row gives Nulls.
    if (m_laterRows.count(index) == 0) {
        if (const KeyRun* run = keyRunOf(index)) {
            out = writtenValues(run->firstKey + (index - run->firstIndex));
            return;
        }
    }
    const qint64 row = storeRowOf(id);
    if (row < 0) {
        out.assign(m_types->size(), Variant::Null());
        return;
    }
    m_rows.decodeRow(row, *m_types, out);
}

Variant RowOverlay::insertedValue(qint64 id, int column) const
{
    if (column < 0 || column >= int(m_types->size()))
        return Variant::Null();
    const qint64 index = id - InsertedIdBase;
    if (m_laterRows.count(index) == 0) {
        // writtenValues always holds one value per type, so the checked column index is in range.
        if (const KeyRun* run = keyRunOf(index))
            return writtenValues(run->firstKey + (index - run->firstIndex))[size_t(column)];
    }
    const qint64 row = storeRowOf(id);
    if (row < 0)
        return Variant::Null();
    return m_rows.value(row, column, (*m_types)[size_t(column)]);
}

void RowOverlay::removeInserted(qint64 id)
{
    m_marks.erase(std::remove_if(m_marks.begin(), m_marks.end(), [id](const Mark& m) { return m.id == id; }),
                  m_marks.end());
    tailRemove(id);
    const qint64 index = id - InsertedIdBase;
    // Setting -1 makes storeRowOf return -1 and stops reads by key; the cached read is dropped as
    // well.
    if (index >= 0 && index < m_insertedCount)
        m_laterRows[index] = -1;
    m_readValid = false;
}

std::vector<qint64> RowOverlay::insertedIds() const
{
    std::vector<qint64> ids;
    ids.reserve(m_marks.size() + size_t(m_tailSize));
    for (const Mark& m : m_marks)
        ids.push_back(m.id);
    for (const TailRun& run : m_tail)
        for (qint64 i = 0; i < run.count; ++i)
            ids.push_back(run.firstId + i);
    return ids;
}

size_t RowOverlay::memoryBytes() const
{
    size_t bytes = m_rows.memoryBytes() + m_firstRows.capacity() * sizeof(RowRun) + m_keyRuns.capacity() * sizeof(KeyRun)
                   + m_laterRows.size() * 4 * sizeof(qint64) + m_deleted.capacity() * sizeof(qint64)
                   + m_marks.capacity() * sizeof(Mark) + m_tail.capacity() * sizeof(TailRun);
    for (const auto& e : m_edited)
        bytes += 64 + e.second.capacity() * sizeof(Variant);
    return bytes;
}

void RowOverlay::shiftBase(qint64 delta)
{
    // Map keys cannot change in place, so the map is rebuilt; the tail holds no base indexes and
    // stays as it is.
    std::map<qint64, std::vector<Variant>> edited;
    for (auto& e : m_edited)
        edited.emplace(e.first + delta, std::move(e.second));
    m_edited = std::move(edited);
    for (qint64& d : m_deleted)
        d += delta;
    for (Mark& m : m_marks)
        m.anchor += delta;
}
