#pragma once
// An SQLite virtual-table module over legacy table files (dBASE, FoxPro,
// Paradox: see LegacyTable.h), so that
// SQL (joins, WHERE, ORDER BY, INSERT, UPDATE, DELETE) runs over the files
// themselves. The rowid of a row is its record number; deleted records are
// hidden; DELETE sets the deleted flag. Changes follow SQLite's
// transactions through the table's journal.
//
//   CREATE VIRTUAL TABLE temp."ORDERS.DBF" USING qv_legacy(<id>)
//
// where <id> names a table handed to the registry given at registration.

#include "platform/dbengine/legacy/LegacyTable.h"

#include <map>
#include <memory>

struct sqlite3;

namespace legacy {

class LegacyTableRegistry {
public:
    int add(std::shared_ptr<LegacyTable> table)
    {
        m_tables[++m_last] = std::move(table);
        return m_last;
    }
    std::shared_ptr<LegacyTable> get(int id) const
    {
        auto it = m_tables.find(id);
        return it == m_tables.end() ? nullptr : it->second;
    }
    void remove(int id) { m_tables.erase(id); }
    void clear() { m_tables.clear(); }

private:
    std::map<int, std::shared_ptr<LegacyTable>> m_tables;
    int m_last = 0;
};

constexpr const char* LegacyModuleName = "qv_legacy";

// Registers the module on `db`; the registry must outlive the connection's
// use of it. Raises FileError when SQLite refuses.
void RegisterLegacyModule(sqlite3* db, LegacyTableRegistry* registry);

} // namespace legacy
