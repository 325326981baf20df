// The relation tree inferred from keys: which tables are details and links
// of which, where each table goes, and the tree text it is kept as.

#include "dbtools/explorer/ExtIndexDefs.h"
#include "dbtools/explorer/RelationTree.h"

#include <QMap>
#include <gtest/gtest.h>

namespace {

struct Table {
    QString name;
    // A left-out table is added with AddTable() and no arguments, which keeps its position in the
    // list without any indexes.
    bool read = true; // false: left out (unchecked or unreadable)
    QStringList fields;
    std::vector<DbIndex> indexes;
};

// The primary key index has an empty name and the primary and unique flags. The secondary index is
// named IX and has no flags.
DbIndex primary(const QString& fields) { return DbIndex{QString(), fields, QString(), ixPrimary | ixUnique}; }
DbIndex secondary(const QString& fields) { return DbIndex{QStringLiteral("IX"), fields, QString(), 0}; }

QString treeOf(const std::vector<Table>& tables, int* steps = nullptr)
{
    // Indexes are added in the same order as names, so position p stands for tables[p] both here
    // and in the field callback.
    TDBIndexesList indexes;
    QStringList names;
    for (const Table& t : tables) {
        names << t.name;
        if (t.read)
            indexes.AddTable(t.name, t.indexes);
        else
            indexes.AddTable();
    }
    int count = 0;
    const QStringList lines = relation::BuildTreeText(
        names, indexes, [&](int p) { return tables[size_t(p)].fields; }, [&] { ++count; });
    if (steps)
        *steps = count;
    // Tabs become '>' so the expected trees below show depth as a run of '>'.
    return lines.join(QLatin1Char('\n')).replace(QLatin1Char('\t'), QLatin1Char('>'));
}

const Table kOrders{QStringLiteral("ORDERS"), true, {QStringLiteral("ORDER_NO"), QStringLiteral("CUST_ID")},
                    {primary(QStringLiteral("ORDER_NO"))}};
const Table kOrderLines{QStringLiteral("ORDER_LINES"), true, {QStringLiteral("ORDER_NO"), QStringLiteral("LINE_NO")},
                        {primary(QStringLiteral("ORDER_NO;LINE_NO"))}};
// Its key only starts with the same letters as ORDER_NO.
const Table kOrderNoExt{QStringLiteral("ORDER_NO_EXT"), true, {QStringLiteral("ORDER_NO_EXT")},
                        {primary(QStringLiteral("ORDER_NO_EXT"))}};
const Table kCustomers{QStringLiteral("CUSTOMERS"), true, {QStringLiteral("CUST_ID"), QStringLiteral("NAME")},
                       {primary(QStringLiteral("CUST_ID"))}};

} // namespace

TEST(RelationTree, TablesGoUnderTheirGroups)
{
    // These cases give the rules. A detail has a key equal to the master key plus one field, or a
    // secondary index on exactly the master key. A link is a table whose key fields all appear in
    // the master. A table with details goes under Primaries, one with only links goes under
    // Secondaries, and one with neither goes under Others. A table can appear in more than one
    // place, and the groups come in that order.
    struct Case {
        const char* what;
        std::vector<Table> tables;
        const char* tree;
    } cases[] = {
        {"a detail keyed by the master key and one field",
         {kOrders, kOrderLines},
         "Tables\n>Primaries\n>>ORDERS\n>>>Details\n>>>>ORDER_LINES\n>Secondaries\n>>ORDER_LINES\n>>>Links\n>>>>ORDERS"},
        {"a key that only begins with the same letters is no detail",
         {kOrders, kOrderNoExt},
         "Tables\n>Others\n>>ORDERS\n>>ORDER_NO_EXT"},
        {"a key of two more fields is no detail",
         {kOrders, {QStringLiteral("DEEP"), true, {}, {primary(QStringLiteral("ORDER_NO;A;B"))}}},
         "Tables\n>Others\n>>ORDERS\n>>DEEP"},
        {"a table whose key the master holds is a link; without details the master is secondary",
         {kOrders, kCustomers},
         "Tables\n>Secondaries\n>>ORDERS\n>>>Links\n>>>>CUSTOMERS\n>Others\n>>CUSTOMERS"},
        {"details and links together",
         {kOrders, kOrderLines, kCustomers},
         "Tables\n>Primaries\n>>ORDERS\n>>>Details\n>>>>ORDER_LINES\n>>>Links\n>>>>CUSTOMERS\n"
         ">Secondaries\n>>ORDER_LINES\n>>>Links\n>>>>ORDERS\n>Others\n>>CUSTOMERS"},
        {"a secondary index on exactly the master key makes a detail",
         {kOrders,
          {QStringLiteral("ITEMS"), true, {QStringLiteral("ITEM_ID"), QStringLiteral("ORDER_NO")},
           {primary(QStringLiteral("ITEM_ID")), secondary(QStringLiteral("ORDER_NO"))}}},
         "Tables\n>Primaries\n>>ORDERS\n>>>Details\n>>>>ITEMS\n>Secondaries\n>>ITEMS\n>>>Links\n>>>>ORDERS"},
        {"one table both detail and link of the same master",
         {{QStringLiteral("ORDERS"), true, {QStringLiteral("ORDER_NO"), QStringLiteral("SHIP_NO")},
           {primary(QStringLiteral("ORDER_NO"))}},
          {QStringLiteral("SHIPMENTS"), true, {QStringLiteral("SHIP_NO"), QStringLiteral("ORDER_NO")},
           {primary(QStringLiteral("SHIP_NO")), secondary(QStringLiteral("ORDER_NO"))}}},
         "Tables\n>Primaries\n>>ORDERS\n>>>Details\n>>>>SHIPMENTS\n>>>Links\n>>>>SHIPMENTS\n"
         ">Secondaries\n>>SHIPMENTS\n>>>Links\n>>>>ORDERS"},
        {"a table left out is in no node, and relates to nothing",
         {kOrders, {kOrderLines.name, false, kOrderLines.fields, kOrderLines.indexes}, kCustomers},
         "Tables\n>Secondaries\n>>ORDERS\n>>>Links\n>>>>CUSTOMERS\n>Others\n>>CUSTOMERS"},
        {"field names of a key compare with letter case counting",
         {kOrders, {QStringLiteral("LOWER"), true, {}, {primary(QStringLiteral("order_no;line_no"))}}},
         "Tables\n>Others\n>>ORDERS\n>>LOWER"},
        {"an expression index relates to nothing",
         {{QStringLiteral("E1"), true, {}, {DbIndex{QString(), QString(), QStringLiteral("A+B"), ixPrimary | ixExpression}}},
          {QStringLiteral("E2"), true, {}, {DbIndex{QStringLiteral("X"), QString(), QStringLiteral("A+B"), ixExpression}}}},
         "Tables\n>Others\n>>E1\n>>E2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(treeOf(c.tables).toStdString(), c.tree) << c.what;
}

TEST(RelationTree, StepsOncePerTableTaken)
{
    int steps = 0;
    // ORDER_LINES is left out, so only the other two tables count, giving 2 steps.
    treeOf({kOrders, {kOrderLines.name, false, {}, {}}, kCustomers}, &steps);
    EXPECT_EQ(steps, 2);
}

TEST(RelationTree, LinkNeedsEveryKeyFieldIgnoringCase)
{
    // Key fields match the table's fields whatever their case, with spaces around ';' ignored. An
    // empty field, or an empty list, never matches. The detail rule is different: there, case
    // counts.
    const QStringList fields{QStringLiteral("Cust_Id"), QStringLiteral("Region")};
    EXPECT_TRUE(relation::HasFields(fields, QStringLiteral("CUST_ID")));
    EXPECT_TRUE(relation::HasFields(fields, QStringLiteral("cust_id ; REGION")));
    EXPECT_FALSE(relation::HasFields(fields, QStringLiteral("CUST_ID;ZONE")));
    EXPECT_FALSE(relation::HasFields(fields, QStringLiteral("CUST_ID;")));
    EXPECT_FALSE(relation::HasFields(fields, QString()));
}

TEST(IndexesList, PrimaryFieldsByNameIgnoringCase)
{
    TDBIndexesList list;
    // ORDERS has two primaries, and the later one, ORDER_NO;YEAR, is the one returned.
    list.AddTable(QStringLiteral("Orders"), {secondary(QStringLiteral("CUST_ID")), primary(QStringLiteral("ORDER_NO")),
                                             primary(QStringLiteral("ORDER_NO;YEAR"))});
    // This adds a second table that is only a marker and has no name or indexes.
    list.AddTable();
    list.AddTable(QStringLiteral("NOKEY"), {secondary(QStringLiteral("A"))});
    ASSERT_EQ(list.TableCount(), 3);
    EXPECT_EQ(list.PrimaryFieldsOf(QStringLiteral("ORDERS")), QStringLiteral("ORDER_NO;YEAR")) << "the last primary";
    EXPECT_EQ(list.PrimaryFieldsOf(QStringLiteral("NOKEY")), QString());
    // Looking up the marker's own name finds no key.
    EXPECT_EQ(list.PrimaryFieldsOf(TExtIndexDefs::UndefinedTable), QString()) << "a marker is no table";
    EXPECT_TRUE(list.TableIndexes(1)->IsUndefined());
    // TableIndexes counts from 0 and gives null past the last table. IndexDefAt gives null past
    // the last index, as with index 3 of the first table's three.
    EXPECT_EQ(list.TableIndexes(3), nullptr);
    EXPECT_EQ(list.TableIndexes(0)->IndexDefAt(3), nullptr);
    list.ClearTables();
    EXPECT_EQ(list.TableCount(), 0);
}
