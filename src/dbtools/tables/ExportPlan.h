#pragma once
// How table export names and shapes a target table: the target's name
// from the source's list entry, index names kept unique within one run,
// and the definition of a missing target table made from the source's,
// for an SQL database or for a folder of local tables (whose table kinds
// hold fewer types: each source type becomes the nearest one the kind has).

#include "platform/dbengine/Driver.h"

#include <QString>
#include <QStringList>

// The target table name of a source list entry (upper-cased): from a
// folder to an SQL database the extension is dropped ("ORDERS.DB" ->
// "ORDERS"), from an SQL database the owner is dropped ("OWNER.ORDERS" ->
// "ORDERS"); between two folders the name stays whole.
QString ExportTargetName(const QString& entry, bool sourceLocal, bool targetLocal);

// The index names given during one export run.
class TIndexNameList {
public:
    void Clear() { m_names.clear(); }
    // `wanted`, or it followed by 2, 3 ... until no name of the run has it
    // (letter case ignored); the name is added to the run's list.
    QString Take(const QString& wanted);
    const QStringList& Names() const { return m_names; }

private:
    QStringList m_names;
};

// The source's definition read from its connection: fields with the sizes
// that matter for their types, indexes in catalog order.
DbTableDefinition ReadSourceDefinition(DbConnection& source, const QString& table);

// A missing target on an SQL database: unnamed indexes take the target
// name and "_PK" (primary) or "_IDX", every name is made unique in the
// run, key fields are required and auto-increment fields become required
// integers. Indexes lose the case-insensitive option.
DbTableDefinition BuildServerTarget(const DbTableDefinition& source, const QString& targetName, TIndexNameList& names);

// A missing target in a folder, of the table kind `kind` ("PARADOX",
// "DBASE", "FOXPRO"): the first unique index becomes primary when none
// is, the key fields move to the front in key order, other indexes are
// case-insensitive (and named when they had no name), and each field
// takes the nearest type the kind holds.
DbTableDefinition BuildLocalTarget(const DbTableDefinition& source, const QString& targetName, const QString& kind);

// The nearest type (and size) a folder table of `kind` holds for a field
// of `type` and `size`.
DbColumn NearestKindColumn(const DbColumn& column, const QString& kind);
