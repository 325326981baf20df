#pragma once
// The relation tree of a database, inferred from its tables' keys:
//   "Tables"
//     "Primaries"   tables with at least one detail
//     "Secondaries" tables with no detail and at least one link
//     "Others"      tables with neither
//       a table
//         "Details" tables whose key is this table's key and one more field,
//                   or with a secondary index on exactly this table's key
//         "Links"   tables whose whole key is held by fields of this table
// written as tree text: one line per node in tree order, one tab per level
// before the node's text.

#include <QString>
#include <QStringList>
#include <functional>

class TDBIndexesList;

namespace relation {

inline const QString Tables = QStringLiteral("Tables");
inline const QString Primaries = QStringLiteral("Primaries");
inline const QString Secondaries = QStringLiteral("Secondaries");
inline const QString Others = QStringLiteral("Others");
inline const QString Details = QStringLiteral("Details");
inline const QString Links = QStringLiteral("Links");

// Node images: group, table, detail, link.
enum TNodeImage { imgGroup = 0, imgTable = 1, imgDetail = 2, imgLink = 3 };

// The image of a node by its parent's text.
int ImageForParent(const QString& parentText);

// Whether every name of `fieldList` (split at ";", trimmed, empty parts
// kept) is one of `fields` (letter case ignored).
bool HasFields(const QStringList& fields, const QString& fieldList);

// Whether a table keyed `otherKey` (primary when `otherIsPrimary`, else a
// secondary index) is a detail of a table keyed `masterKey`. Field lists
// are compared as texts, letter case counting.
bool IsDetailKey(const QString& masterKey, const QString& otherKey, bool otherIsPrimary);

// The tree text. `names` are the listed tables in order; `indexes` holds
// one entry per position (a marker entry leaves the table out of the
// tree); `fieldsOf(position)` gives a table's field names. `step` is called
// once per table taken into the tree.
QStringList BuildTreeText(const QStringList& names, const TDBIndexesList& indexes,
                          const std::function<QStringList(int position)>& fieldsOf,
                          const std::function<void()>& step = {});

} // namespace relation
