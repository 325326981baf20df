/*
 * Call define before opening the dataset. Opening runs InternalOpen, which rebuilds the field
 * definitions and columns from the stored definitions. It then creates a Cursor that holds its own
 * copies of the columns, row count and maker. Each fetch calls the maker for the next row index
 * until the count is reached. Changes made with define or setRowCount after opening reach the
 * cursor only on the next open, while SourceRecordCount reports the new count at once.
 */
#pragma once
// A dataset whose rows are made by a function: the report tests and
// benchmarks run reports over it without a database.
#include "platform/dbengine/DataSet.h"
#include "platform/dbengine/RowStore.h"

#include <functional>
#include <memory>

namespace reporttest {

class TGeneratedDataSet : public TDataSet {
public:
    struct Column {
        QString name;
        TFieldType type;
        int size;
    };
    // `row(i, store)` adds the values of row i (one per column) to `store`.
    using RowMaker = std::function<void(qint64 row, RowStore& store)>;

    explicit TGeneratedDataSet(TComponent* owner = nullptr) : TDataSet(owner) {}
    // This replaces all three settings, and they take effect on the next open.
    void define(std::vector<Column> columns, qint64 rows, RowMaker maker)
    {
        m_defs = std::move(columns);
        m_rows = rows;
        m_maker = std::move(maker);
    }
    void setRowCount(qint64 rows) { m_rows = rows; }

protected:
    void InternalOpen() override
    {
        // Clearing first stops a reopen from adding the definitions twice.
        FieldDefs().Clear();
        std::vector<TDataSet::Column> columns;
        std::vector<DbColumn> dbColumns;
        for (const Column& c : m_defs) {
            FieldDefs().Add(c.name, c.type, c.size);
            columns.push_back(TDataSet::Column{c.name, c.type, false});
            DbColumn d;
            d.name = c.name;
            d.type = c.type;
            d.size = c.size;
            dbColumns.push_back(d);
        }
        setColumns(std::move(columns));
        // The cursor copies the count and maker, so later changes do not reach it.
        setCursor(std::make_unique<Cursor>(std::move(dbColumns), m_rows, m_maker));
    }
    qint64 SourceRecordCount() override { return m_rows; }

private:
    class Cursor : public DbCursor {
    public:
        Cursor(std::vector<DbColumn> columns, qint64 rows, RowMaker maker)
            : m_columns(std::move(columns)), m_rows(rows), m_maker(std::move(maker))
        {
        }
        const std::vector<DbColumn>& columns() const override { return m_columns; }
        bool fetch(RowStore& store) override
        {
            // m_next counts the rows handed out. With 3 rows, the maker runs for 0, 1 and 2, and
            // the fourth fetch returns false. A count of zero or less yields no rows.
            if (m_next >= m_rows)
                return false;
            store.beginRow();
            // The maker must add exactly one value per column between beginRow and endRow.
            m_maker(m_next++, store);
            store.endRow();
            return true;
        }
        // There is nothing to release, because the cursor owns only its copies.
        void detach() override {}

    private:
        std::vector<DbColumn> m_columns;
        qint64 m_rows;
        qint64 m_next = 0;
        RowMaker m_maker;
    };

    std::vector<Column> m_defs;
    qint64 m_rows = 0;
    RowMaker m_maker;
};

} // namespace reporttest
