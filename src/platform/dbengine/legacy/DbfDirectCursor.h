#pragma once
// Reads a whole dBASE or FoxPro table straight from its file for a plain
// select of it (see PlainSelect.h), giving the rows the SQL module gives:
// records in file order, deleted ones left out, each value stored as the
// SQLite driver's cursors store it, and the record number where the select
// asks for the rowid. The table object is the one the connection's SQL
// module writes through (in place, under its journal), so the reader sees
// the connection's own uncommitted changes as SQL does.

#include "platform/dbengine/Driver.h"
#include "platform/dbengine/SqliteValueStore.h"
#include "platform/dbengine/legacy/DbfTable.h"

#include <memory>
#include <vector>

namespace legacy {

class DbfDirectCursor : public DbCursor {
public:
    // Result column i reads field sources[i], or the record number where
    // sources[i] is RecordNumber. `columns` are the result's descriptions
    // as the SQL statement gives them.
    static constexpr int RecordNumber = -1;
    DbfDirectCursor(DbConnection* connection, std::shared_ptr<DbfTable> table, std::vector<DbColumn> columns,
                    std::vector<int> sources);
    ~DbfDirectCursor() override;

    const std::vector<DbColumn>& columns() const override { return m_columns; }
    bool fetch(RowStore& store) override;
    bool skip(qint64 rows) override;
    void detach() override;
    bool released() const override { return m_released; }

private:
    // Moves to the next record that is not deleted; false at the end.
    bool advance();
    void storeField(RowStore& store, int field, sqlitevalue::StoreAs as);
    void release();

    DbConnection* m_connection;
    std::shared_ptr<DbfTable> m_table;
    std::vector<DbColumn> m_columns;
    std::vector<int> m_sources;
    std::vector<sqlitevalue::StoreAs> m_storeAs;
    std::vector<char> m_buffer;
    int64_t m_bufferFirst = 0;
    int64_t m_bufferCount = 0;
    int64_t m_current = 0;
    int64_t m_last = -1; // read from the table at the first fetch
    const char* m_record = nullptr;
    FieldValue m_value;
    bool m_done = false;
    bool m_released = false;
    bool m_registered = false;
};

} // namespace legacy
