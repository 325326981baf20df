#pragma once
// TDBDatasetMixer: joins the records of up to four datasets on common key
// fields into a memory table.
//
// - Mix (the default): one row per distinct key found in any source (keys
//   compared without regard to case, the spelling met first kept); each
//   column holds the value of the last source record with that key.
// - Lookup (DoLookUp): one row per record of the first column's dataset,
//   completed with the other columns' values for exactly the same key.
//
// The columns are the entries of `Columns`: a source field name, optionally
// "=" and the result column's name, with the source dataset as the entry's
// object. While the list is empty it is filled from SrcDataSet1..4 and
// SrcFields1..4 ("FIELD" or "FIELD=COLUMN" entries separated by ";").
// The result table has one text column of 32 characters per key field,
// then one column per entry whose source field exists.
//
// Keys are looked up through hash tables that keep the order in which keys
// were first met, so a mix costs time in proportion to the records read.
// Nothing is shown or raised: unreadable records and missing fields are
// skipped, and without a key or a result table nothing happens. The mixer
// watches the datasets of its entries: the entries of a dataset that is
// freed are dropped, never used afterwards.

#include "platform/classlib/ClassInfo.h"
#include "platform/classlib/Component.h"
#include "platform/classlib/Event.h"
#include "platform/classlib/StringList.h"
#include "platform/classlib/Variant.h"

#include <QStringView>
#include <memory>
#include <vector>

class TDataSet;
class TField;
class TMemoTable;

// Sender and the result table.
using TAfterMixEvent = TEvent<TObject*, TDataSet*>;

// One collected row: a cell per column entry, each starting empty.
struct TMixerRecord {
    Variant* Cells;
    int Count;
};

// An open-addressing index of rows by the hash of their key text: compact
// slots of hash and row, so that a probe touches a key text only when the
// hashes agree.
class TMixerKeyIndex {
public:
    void Clear();
    // The first row in the index whose hash is `hash` and for which
    // `matches(row)` holds, or -1.
    template <class Matches>
    int Find(size_t hash, Matches&& matches) const
    {
        if (m_slots.empty())
            return -1;
        for (size_t i = hash & m_mask;; i = (i + 1) & m_mask) {
            const Slot& slot = m_slots[i];
            if (slot.row < 0)
                return -1;
            if (slot.hash == hash && matches(slot.row))
                return slot.row;
        }
    }
    void Insert(size_t hash, int row);

private:
    struct Slot {
        size_t hash;
        int row; // -1: empty
    };
    void grow();

    std::vector<Slot> m_slots;
    size_t m_mask = 0;
    size_t m_count = 0;
};

// The rows being collected, in the order their keys were first met: a key
// text and a record per row.
class TMixerCache {
public:
    explicit TMixerCache(int cells = 0) : m_cellCount(cells) {}
    // Drops every row; rows made afterwards have `cells` cells.
    void Clear(int cells);
    int Count() const { return int(m_keys.size()); }
    const QString& Key(int row) const { return m_keys[size_t(row)]; }
    Variant& Cell(int row, int cell) { return m_cells[size_t(row) * size_t(m_cellCount) + size_t(cell)]; }
    TMixerRecord Record(int row) { return {m_cellCount > 0 ? &Cell(row, 0) : nullptr, m_cellCount}; }
    // The row whose key equals `key` without regard to case, or a new one.
    int FindOrAdd(const QString& key);
    // A new row, whatever rows already have that key.
    int Append(const QString& key);
    // The first row made by Append whose key is exactly `key` (case
    // counts), -1 when none; NextWithSameKey walks the others.
    int FirstWithKey(const QString& key) const;
    int NextWithSameKey(int row) const { return m_nextSameKey[size_t(row)]; }

private:
    int add(const QString& key);

    int m_cellCount;
    std::vector<QString> m_keys;
    std::vector<Variant> m_cells;   // row by row
    TMixerKeyIndex m_byFoldedKey;   // FindOrAdd: keys without regard to case
    TMixerKeyIndex m_byExactKey;    // Append: the first row of each exact key
    std::vector<int> m_lastSameKey; // per row made by Append: the last row of its key
    std::vector<int> m_nextSameKey; // per row made by Append: the next row of its key
};

class TDBDatasetMixer : public TComponent {
    QV_CLASS(TDBDatasetMixer)
public:
    explicit TDBDatasetMixer(TComponent* owner = nullptr);
    ~TDBDatasetMixer() override;

    TMemoTable* ResultTable() const { return m_resultTable; }
    void SetResultTable(TMemoTable* table);
    // Sources 1 to 4 (index 0 to 3).
    TDataSet* SrcDataSet(int index) const { return m_sources[size_t(index)]; }
    void SetSrcDataSet(int index, TDataSet* dataSet);
    const QString& SrcFields(int index) const { return m_fields[size_t(index)]; }
    void SetSrcFields(int index, const QString& fields) { m_fields[size_t(index)] = fields; }
    // Key field names separated by ";".
    const QString& SIdxFields() const { return m_keyFields; }
    void SetSIdxFields(const QString& fields) { m_keyFields = fields; }
    bool DoLookUp() const { return m_lookUp; }
    void SetDoLookUp(bool on) { m_lookUp = on; }
    TAfterMixEvent AfterMix;

    // The column entries (see above); callers may fill it, or clear it so
    // that the next BuildResultFields reads the published properties.
    TStringList& Columns() { return m_columns; }

    // Defines the result columns (and opens the table when there are any).
    void BuildResultFields();
    // Refills the open result table and fires AfterMix.
    void Mix();
    // True when a column entry belongs to `dataSet`.
    bool UsesDataSet(const TDataSet* dataSet) const;

    // The source field and the column name of an entry.
    static void ReadColumnEntry(const QString& entry, QString& sourceField, QString& columnName);

    void Notification(TComponent* component, TOperation operation) override;

    // Published accessors of the four sources.
    TDataSet* SrcDataSet1() const { return SrcDataSet(0); }
    TDataSet* SrcDataSet2() const { return SrcDataSet(1); }
    TDataSet* SrcDataSet3() const { return SrcDataSet(2); }
    TDataSet* SrcDataSet4() const { return SrcDataSet(3); }
    void SetSrcDataSet1(TDataSet* d) { SetSrcDataSet(0, d); }
    void SetSrcDataSet2(TDataSet* d) { SetSrcDataSet(1, d); }
    void SetSrcDataSet3(TDataSet* d) { SetSrcDataSet(2, d); }
    void SetSrcDataSet4(TDataSet* d) { SetSrcDataSet(3, d); }
    QString SrcFields1() const { return SrcFields(0); }
    QString SrcFields2() const { return SrcFields(1); }
    QString SrcFields3() const { return SrcFields(2); }
    QString SrcFields4() const { return SrcFields(3); }
    void SetSrcFields1(const QString& f) { SetSrcFields(0, f); }
    void SetSrcFields2(const QString& f) { SetSrcFields(1, f); }
    void SetSrcFields3(const QString& f) { SetSrcFields(2, f); }
    void SetSrcFields4(const QString& f) { SetSrcFields(3, f); }

private:
    QStringList keyNames() const;
    void releaseIfUnused(TComponent* component);
    void watchColumns();
    void CollectRecords();
    void collectEntry(int entry, TDataSet& dataSet, TField& field, const std::vector<TField*>& keys);
    // The result column of each entry (nullptr when it has none).
    std::vector<TField*> entryColumns(TMemoTable& table, int keyCount) const;

    TMemoTable* m_resultTable = nullptr;
    TDataSet* m_sources[4] = {nullptr, nullptr, nullptr, nullptr};
    QString m_fields[4];
    QString m_keyFields;
    bool m_lookUp = false;
    TStringList m_columns;
    TMixerCache m_cache;
    // Column position of each entry at the last build (-1: none).
    std::vector<int> m_builtColumns;
};
