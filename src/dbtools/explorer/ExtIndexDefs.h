#pragma once
// The indexes of a database's tables as the relation analyser reads them
// from the catalog: TExtIndexDef (one index: its field list and options),
// TExtIndexDefs (the indexes of one table) and TDBIndexesList (one entry
// per listed table, in list order; a table that was left out or could not
// be read keeps its place through a marker entry).

#include "platform/dbengine/Driver.h"

#include <QString>
#include <memory>
#include <vector>

class TIndexDefs;

class TExtIndexDef {
public:
    TExtIndexDef(const QString& fields, unsigned options) : m_fields(fields), m_options(options) {}
    // Field names separated by ";"; empty for an expression index.
    const QString& Fields() const { return m_fields; }
    // TIndexOption bits.
    unsigned Options() const { return m_options; }
    bool IsPrimary() const { return (m_options & ixPrimary) != 0; }

private:
    QString m_fields;
    unsigned m_options;
};

class TExtIndexDefs {
public:
    // Names a table that was not read.
    static const QString UndefinedTable;

    explicit TExtIndexDefs(const QString& tableName = UndefinedTable) : m_tableName(tableName) {}

    const QString& TableName() const { return m_tableName; }
    bool IsUndefined() const { return m_tableName == UndefinedTable; }
    // One entry per index, in the order given.
    void AssignIndexDefs(const std::vector<DbIndex>& indexes);
    void AssignIndexDefs(const TIndexDefs& indexDefs);
    int Count() const { return int(m_defs.size()); }
    // Entry `n`, or nullptr past the end.
    const TExtIndexDef* IndexDefAt(int n) const;
    void Clear() { m_defs.clear(); }

private:
    QString m_tableName;
    std::vector<std::unique_ptr<TExtIndexDef>> m_defs;
};

class TDBIndexesList {
public:
    // An entry for a table read with its indexes.
    void AddTable(const QString& tableName, const std::vector<DbIndex>& indexes);
    // The marker entry of a table that was not read.
    void AddTable();
    int TableCount() const { return int(m_tables.size()); }
    // Entry `n`, or nullptr past the end.
    const TExtIndexDefs* TableIndexes(int n) const;
    void ClearTables() { m_tables.clear(); }
    // The fields of the primary index of the table of that name (letter
    // case ignored); the last primary index when there are several; empty
    // when it has none.
    QString PrimaryFieldsOf(const QString& tableName) const;

private:
    std::vector<std::unique_ptr<TExtIndexDefs>> m_tables;
};
