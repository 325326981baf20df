#pragma once
// RowOverlay: the rows a dataset changed, kept beside its lazy row store.
// The base rows (the result as read from the database, numbered from 0)
// stay in the store and may be dropped and read again; the overlay holds
// only what differs: edited base rows with their new values, deleted base
// rows, and inserted rows with where they stand. It maps a position of the
// visible sequence to a base row or an inserted row and back, in time that
// grows with the logarithm of the number of changes. An inserted row the
// database already holds and can give again by an integer key need not be
// kept: only its key is, consecutive keys as one run, and its values are
// read back when asked for.

#include "platform/classlib/Variant.h"
#include "platform/dbengine/FieldTypes.h"
#include "platform/dbengine/RowStore.h"

#include <functional>
#include <map>
#include <unordered_map>
#include <vector>

class RowOverlay {
public:
    // Inserted rows have ids from here on; base row b has id b + 1 (base
    // rows numbered provisionally by a keyed position lie beyond 2^49).
    static constexpr qint64 InsertedIdBase = qint64(1) << 40;
    static bool isInsertedId(qint64 id) { return id >= InsertedIdBase && id < (qint64(1) << 49); }

    explicit RowOverlay(const std::vector<TFieldType>* types) : m_types(types) { m_rows.setLargeBlocks(true); }

    bool empty() const { return m_edited.empty() && m_deleted.empty() && m_marks.empty() && m_tailSize == 0; }
    void clear();

    // What stands at a visible position.
    struct Element {
        enum Kind { Base, Inserted, Beyond } kind = Beyond;
        qint64 base = -1; // Base: the base row
        qint64 id = 0;    // the row's id (bookmark)
    };
    // `baseCount` is the number of base rows, or -1 while unknown (rows
    // appended after the end are then not reachable yet).
    Element at(qint64 position, qint64 baseCount) const;
    // Visible rows standing for the first `baseRows` base rows, with the
    // appended rows when `complete`.
    // Rows only appended (nothing deleted or inserted among the base rows)
    // are answered here, without a call: records appended one by one ask
    // for each.
    qint64 visibleCount(qint64 baseRows, bool complete) const
    {
        if (m_marks.empty() && m_deleted.empty())
            return baseRows + (complete ? m_tailSize : 0);
        return visibleCountAmongChanges(baseRows, complete);
    }
    // The position of a base row (-1 when deleted) or of an inserted row
    // (-1 when unknown; appended rows need `baseCount`).
    qint64 positionOfBase(qint64 base) const;
    qint64 positionOfInserted(qint64 id, qint64 baseCount) const
    {
        if (m_marks.empty() && !m_tail.empty() && baseCount >= 0) {
            const TailRun& last = m_tail.back();
            if (id >= last.firstId && id < last.firstId + last.count)
                return baseCount - qint64(m_deleted.size()) + last.start + (id - last.firstId);
        }
        return positionOfInsertedAmongChanges(id, baseCount);
    }

    // --- Base rows ---
    bool isDeleted(qint64 base) const;
    const std::vector<Variant>* editedValues(qint64 base) const;
    void setEdited(qint64 base, std::vector<Variant> values) { m_edited[base] = std::move(values); }
    void deleteBase(qint64 base);
    void undeleteBase(qint64 base);
    // Base rows edited or deleted: the database no longer gives them as
    // they were read.
    bool isTouched(qint64 base) const { return isDeleted(base) || m_edited.count(base) != 0; }
    qint64 touchedBefore(qint64 base) const;
    const std::map<qint64, std::vector<Variant>>& edited() const { return m_edited; }

    // --- Inserted rows ---
    // Inserts a row before the element `before` (Beyond: appends); its id.
    qint64 insert(const Element& before, const std::vector<Variant>& values);
    // The same for a row written to the database under `key`: its values
    // are not kept but read back through the reader (see setReader).
    qint64 insertWritten(const Element& before, qint64 key)
    {
        // Appended after the last row under the key after the last one
        // written: both runs grow by one.
        if (before.kind == Element::Beyond && !m_keyRuns.empty() && !m_tail.empty()) {
            KeyRun& keys = m_keyRuns.back();
            TailRun& tail = m_tail.back();
            const qint64 index = m_insertedCount;
            const qint64 id = InsertedIdBase + index;
            if (keys.firstIndex + keys.count == index && keys.firstKey + keys.count == key
                && tail.firstId + tail.count == id && tail.start + tail.count == m_tailSize) [[likely]] {
                ++keys.count;
                ++tail.count;
                ++m_tailSize;
                ++m_insertedCount;
                return id;
            }
        }
        return insertWrittenAnywhere(before, key);
    }
    // Reads the row of a key back from the database; false when it is gone.
    using Reader = std::function<bool(qint64 key, std::vector<Variant>& out)>;
    void setReader(Reader reader) { m_reader = std::move(reader); }
    void setInserted(qint64 id, const std::vector<Variant>& values);
    void insertedValues(qint64 id, std::vector<Variant>& out) const;
    Variant insertedValue(qint64 id, int column) const;
    void removeInserted(qint64 id);
    // Every inserted row's id.
    std::vector<qint64> insertedIds() const;
    bool hasAppended() const { return m_tailSize != 0; }

    // Base rows renumbered `delta` further on.
    void shiftBase(qint64 delta);

    size_t memoryBytes() const;

private:
    struct Mark {
        qint64 anchor; // the base row it stands before
        qint64 id;
    };
    // Rows appended after the last base row, in order, as runs of
    // consecutive ids: appending row after row makes a single run.
    struct TailRun {
        qint64 firstId;
        qint64 count;
        qint64 start; // index in the tail of firstId
    };
    // Inserted ids from firstIndex (id - InsertedIdBase) on had their first
    // values written to consecutive rows of m_rows from firstRow on.
    struct RowRun {
        qint64 firstIndex;
        qint64 firstRow;
    };
    // Inserted ids from firstIndex on, `count` of them, were written to the
    // database under the keys from firstKey on, one more each.
    struct KeyRun {
        qint64 firstIndex;
        qint64 firstKey;
        qint64 count;
    };
    qint64 place(const Element& before);
    qint64 visibleCountAmongChanges(qint64 baseRows, bool complete) const;
    qint64 positionOfInsertedAmongChanges(qint64 id, qint64 baseCount) const;
    qint64 insertWrittenAnywhere(const Element& before, qint64 key);
    // The key row `index` was written under, or nothing when it was kept.
    const KeyRun* keyRunOf(qint64 index) const;
    // The values of a written row, read back once for as long as no row
    // is inserted or removed (a grid asks for one column at a time).
    const std::vector<Variant>& writtenValues(qint64 key) const;
    qint64 deletedBefore(qint64 base) const;
    qint64 markPosition(size_t index) const;
    qint64 storeRowOf(qint64 id) const;
    qint64 addRow(const std::vector<Variant>& values);
    qint64 tailId(qint64 index) const;
    qint64 tailIndexOf(qint64 id) const;
    void tailInsert(qint64 index, qint64 id);
    void tailRemove(qint64 id);

    const std::vector<TFieldType>* m_types;
    std::map<qint64, std::vector<Variant>> m_edited;
    std::vector<qint64> m_deleted; // sorted
    std::vector<Mark> m_marks;     // inserted among the base rows, in order
    std::vector<TailRun> m_tail;
    qint64 m_tailSize = 0;
    RowStore m_rows;               // inserted values, newest version last
    qint64 m_insertedCount = 0;    // ids handed out
    std::vector<RowRun> m_firstRows;
    // Inserted rows written again (their newest row) or removed (-1).
    std::unordered_map<qint64, qint64> m_laterRows;
    std::vector<KeyRun> m_keyRuns;
    Reader m_reader;
    mutable bool m_readValid = false;
    mutable qint64 m_readKey = 0;
    mutable std::vector<Variant> m_readValues;
};
