#pragma once
// Update Target written straight by key: one prepared
// "UPDATE table SET ... WHERE key = ?" per source row, the number of rows it
// changed telling whether a target row had the key. It takes the place of
// the keyed lookup (a keyed SELECT, an edit and a post per row) when
// nothing of the run reads the target row's current values and the key
// names at most one row. Values are converted and checked as the target
// table's fields would (same errors, same messages), so a run gives the
// same rows, counters and error lines either way.

#include "platform/classlib/Variant.h"
#include "platform/dbengine/Driver.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class TDatabase;
class TField;
class TTable;
struct TransferRelation;

class KeyedTargetWriter {
public:
    // A writer for the open table, whose keyed lookup is prepared; nullptr
    // when the run must go through the lookup: a condition reads the target,
    // the key may name several rows, a field is not a plain column, the
    // table has handlers of its own, or the driver cannot count the changed
    // rows.
    static std::unique_ptr<KeyedTargetWriter> Make(TTable& table, const QStringList& targetKeys,
                                                   const std::vector<TransferRelation>& relations);

    // Binds the table's fields (again after the table was opened anew).
    // `findRow` positions the table on the row of the current source key
    // through the lookup (rows with a null key, and a row nothing is
    // written to, are found that way).
    void bind(std::function<bool()> findRow);

    // Forgets the values of the previous row.
    void startRow();
    // The value of relation `relation` for the current row, converted for
    // its target field; throws the error the field would raise.
    void set(size_t relation, const Variant& value);
    // Writes the row whose key equals `keys` (the source's key values in
    // the order of the target key). False when no target row has the key.
    bool post(const std::vector<Variant>& keys);
    // Whether a target row has the current key (asked after a row failed:
    // a row without a target row is counted unmatched, not refused).
    bool rowExists() { return m_findRow(); }

private:
    KeyedTargetWriter(TTable& table, const QStringList& targetKeys, const std::vector<TransferRelation>& relations);
    // The key values converted for the key fields; false when one cannot
    // be (no row holds a value of another kind) and `nullKey` when one is
    // null (the lookup decides then).
    bool keyParams(const std::vector<Variant>& keys, bool& nullKey);
    bool postThroughTable();
    const QString& statementFor(const std::vector<int>& setFields);

    TTable& m_table;
    TDatabase* m_database = nullptr;
    QStringList m_targetKeys;
    std::vector<QString> m_targetFields; // per relation, empty: none
    std::function<bool()> m_findRow;
    QString m_tableSql;                  // the table's name as written in SQL

    // Bound per open of the table.
    std::vector<TField*> m_relationFields; // per relation
    std::vector<TField*> m_keyFields;
    std::vector<TField*> m_fields;         // distinct target fields, in the table's order
    std::vector<int> m_fieldOfRelation;    // index into m_fields, -1: none

    // The current row.
    std::vector<Variant> m_values; // per m_fields
    std::vector<char> m_isSet;
    std::vector<int> m_setOrder;   // m_fields indexes set, in table order when written
    std::vector<DbParam> m_params;
    // Statement texts by the set of fields they write.
    std::vector<std::pair<std::vector<int>, QString>> m_statements;
};
