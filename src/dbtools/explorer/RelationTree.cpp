/*
 * Infers how tables relate from their index definitions and writes the result as tab-indented tree
 * text. BuildTreeText takes each readable table in turn. It compares each of the table's primary
 * keys with every other table's indexes through IsDetailKey to find details, and compares the
 * table's field names with every other primary key through HasFields to find links. It then files
 * the table under one of three groups and emits the lines. ImageForParent is used when the text is
 * loaded back, and gives a node's picture from its parent's text.
 */
#include "dbtools/explorer/RelationTree.h"

#include "dbtools/explorer/ExtIndexDefs.h"

#include <vector>

namespace relation {

// Example: a child of "Details" gets imgDetail. The root (empty parent text) gets imgGroup, and so
// do the "Details"/"Links" headings under a table name, because a table name matches none of the
// cases.
int ImageForParent(const QString& parentText)
{
    if (parentText == Primaries || parentText == Secondaries || parentText == Others)
        return imgTable;
    if (parentText == Details)
        return imgDetail;
    if (parentText == Links)
        return imgLink;
    return imgGroup;
}

bool HasFields(const QStringList& fields, const QString& fieldList)
{
    // Any empty part fails, so "ID;" or "A;;B" is never held. Example: fields {"ID","Name"} and
    // "id; name" gives true.
    for (const QString& part : fieldList.split(QLatin1Char(';'))) {
        const QString name = part.trimmed();
        if (!fields.contains(name, Qt::CaseInsensitive) || name.isEmpty())
            return false;
    }
    return true;
}

// Example with master "A;B": a secondary index "A;B" is a detail; a primary "A;B;C" is a detail;
// "A;B;C;D" is not (two fields more); "A;BX" is not, because the character after "A;B" is 'X', not
// ';'.
bool IsDetailKey(const QString& masterKey, const QString& otherKey, bool otherIsPrimary)
{
    // An expression index has no field list: it relates to nothing.
    if (masterKey.isEmpty() || otherKey.isEmpty())
        return false;
    if (!otherIsPrimary)
        return otherKey == masterKey;
    // Excluding the equal key also guarantees otherKey is longer, so the at() below is in range.
    if (otherKey == masterKey || !otherKey.startsWith(masterKey))
        return false;
    if (otherKey.at(masterKey.size()) != QLatin1Char(';'))
        return false;
    return !otherKey.mid(masterKey.size() + 1).contains(QLatin1Char(';'));
}

namespace {

struct TableNode {
    QString name;
    QStringList details;
    QStringList links;
};

void addUnique(QStringList& list, const QString& name)
{
    if (!list.contains(name))
        list << name;
}

} // namespace

QStringList BuildTreeText(const QStringList& names, const TDBIndexesList& indexes,
                          const std::function<QStringList(int position)>& fieldsOf, const std::function<void()>& step)
{
    std::vector<TableNode> groups[3]; // primaries, secondaries, others
    // The smaller of the two counts bounds both loops, so neither names nor the index list is read
    // past its end.
    const int count = std::min<int>(int(names.size()), indexes.TableCount());
    // Calls `visit` with every index of every table read but the one at `p`.
    auto otherIndexes = [&](int p, const std::function<void(int q, const TExtIndexDef&)>& visit) {
        for (int q = 0; q < count; ++q) {
            if (q == p)
                continue;
            const TExtIndexDefs* other = indexes.TableIndexes(q);
            for (int j = 0; j < other->Count(); ++j)
                visit(q, *other->IndexDefAt(j));
        }
    };
    for (int p = 0; p < count; ++p) {
        const TExtIndexDefs* own = indexes.TableIndexes(p);
        // Marker entries are left out entirely: they are not grouped, not related to, and not
        // counted by `step`.
        if (own->IsUndefined())
            continue;
        TableNode node{names[p], {}, {}};
        for (int i = 0; i < own->Count(); ++i) {
            const TExtIndexDef* key = own->IndexDefAt(i);
            // Only this table's primary indexes are compared; addUnique keeps a detail table
            // listed once even if several of its indexes match.
            if (key->IsPrimary())
                otherIndexes(p, [&](int q, const TExtIndexDef& ix) {
                    if (IsDetailKey(key->Fields(), ix.Fields(), ix.IsPrimary()))
                        addUnique(node.details, names[q]);
                });
        }
        // Without fieldsOf the list is empty, HasFields fails for every key, and the table gets no
        // links.
        const QStringList fields = fieldsOf ? fieldsOf(p) : QStringList();
        otherIndexes(p, [&](int q, const TExtIndexDef& ix) {
            // A link means this table holds every field of the other table's primary key, as with
            // a foreign key.
            if (ix.IsPrimary() && HasFields(fields, ix.Fields()))
                addUnique(node.links, names[q]);
        });
        // Details win over links: a table with both goes to Primaries (0); links only go to
        // Secondaries (1); neither goes to Others (2).
        const int group = !node.details.isEmpty() ? 0 : !node.links.isEmpty() ? 1 : 2;
        groups[group].push_back(std::move(node));
        if (step)
            step();
    }

    // Example output: "Tables", "\tPrimaries", "\t\tORDERS", "\t\t\tDetails", "\t\t\t\tITEMS". A
    // group with no tables gets no heading, and tables keep the order of `names` within a group.
    QStringList lines{Tables};
    const QString groupNames[3] = {Primaries, Secondaries, Others};
    const QString tab(1, QLatin1Char('\t'));
    for (int g = 0; g < 3; ++g) {
        if (groups[g].empty())
            continue;
        lines << tab + groupNames[g];
        for (const TableNode& t : groups[g]) {
            lines << tab.repeated(2) + t.name;
            if (!t.details.isEmpty()) {
                lines << tab.repeated(3) + Details;
                for (const QString& d : t.details)
                    lines << tab.repeated(4) + d;
            }
            if (!t.links.isEmpty()) {
                lines << tab.repeated(3) + Links;
                for (const QString& l : t.links)
                    lines << tab.repeated(4) + l;
            }
        }
    }
    return lines;
}

} // namespace relation
