#pragma once
// TMemoTable: a dataset whose records live in memory only, the result
// table of the calculators, the mixer and the table-creation tool. It
// stands on the same dataset core as the queries, so grids, filters,
// Locate, bookmarks and data-aware controls work on it alike.
//
// Owners use it so: close it, fill FieldDefs, RebuildFields, open it,
// append and post records, EmptyTable to drop them while staying open.
// Closing frees the records.

#include "platform/dbengine/DataSet.h"

class TMemoTable : public TDataSet {
    QV_CLASS(TMemoTable)
public:
    explicit TMemoTable(TComponent* owner = nullptr);
    ~TMemoTable() override;

    const QString& Caption() const { return m_caption; }
    void SetCaption(const QString& caption) { m_caption = caption; }
    TFieldDefs* FieldDefsObject() { return &FieldDefs(); }

    // Drops every record; the table stays open and forgets its sort.
    void EmptyTable();
    // Makes the fields again from FieldDefs (filling FieldDefs from the
    // current data fields first when it is empty). The table must be closed.
    void RebuildFields();

    // Sorts all records on one field (every field type has an order; nulls
    // first ascending, last descending; equal values keep their order). The
    // cursor stays on the same row number; bookmarks stay valid.
    void SortOnField(const QString& fieldName, bool descending);
    void ClearSort();
    // 0 and the direction when `field` is the sort field, else -1.
    int GetSortField(const TField* field, bool& descending) const;
    const QString& SortFieldName() const { return m_sortField; }

    TEvent<TObject*> AfterSort;

protected:
    void InternalOpen() override;
    bool IsMemoryOnly() const override { return true; }

private:
    QString m_caption;
    QString m_sortField; // in capitals, empty when unsorted
    bool m_sortDescending = false;
};

// Registers TMemoTable for component streams.
void registerMemoTableClass();
