#pragma once
// The definition the create-table dialog builds from its roster of fields
// and its index rows: checked row by row, with the names, options and
// expressions each table kind wants, ready for TTable::CreateTable.

#include "platform/dbengine/Driver.h"
#include "platform/dbengine/Table.h"

#include <QString>
#include <vector>

// One row of the field roster, as typed.
struct TRosterRow {
    QString name;
    QString type; // a type keyword
    int size = 0;
    bool required = false;
};

// One row of the index list.
struct TIndexRow {
    QString name;
    bool primary = false;
    bool unique = false;
    bool descending = false;
    QString fields; // separated by ";"
};

struct TCreateRequest {
    QString tableName;            // as typed (trimmed here)
    bool local = false;           // the target is a folder of local tables
    TTableType kind = ttDefault;  // the chosen kind in folder mode
    std::vector<TRosterRow> fields;
    std::vector<TIndexRow> indexes;
};

// The first row whose name was already given above it (letter case
// ignored), or -1.
int FindDuplicateField(const std::vector<TRosterRow>& rows);

// The table name with the kind's extension put in place of any other
// (".DBF", ".DB", ".DBF"); the default kind keeps the name.
QString TableNameForKind(const QString& name, TTableType kind);

// The messages of the roster's row check (empty when the row is sound).
QString RosterRowWarning(const TRosterRow& row);

// The definition to create. Raises EDatabaseError ("Invalid Field name!",
// "Invalid Field type!") and puts the roster row that failed into
// `failedRow` (-1 otherwise).
DbTableDefinition BuildCreateDefinition(const TCreateRequest& request, int* failedRow = nullptr);

// Puts a definition into a closed table's name, kind, field and index
// definitions.
void ApplyDefinition(const DbTableDefinition& definition, TTableType kind, TTable& table);
