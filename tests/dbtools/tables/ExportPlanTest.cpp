// Names and shapes of the tables the export makes.

#include "dbtools/tables/ExportPlan.h"

#include <gtest/gtest.h>

namespace {

// Each case gives a list entry, whether source and target are local, and the expected name. The
// name loses its extension or owner prefix and is upper-cased, except folder to folder, where
// "ORDERS.DB" stays whole. No extension is added going to a folder: "orders" to a local target
// gives "ORDERS".
TEST(ExportNames, TargetNameFromTheListEntry)
{
    const struct {
        const char* entry;
        bool sourceLocal, targetLocal;
        const char* target;
    } cases[] = {
        {"ORDERS.DB", true, false, "ORDERS"},      {"orders.dbf", true, false, "ORDERS"},
        {"OWNER.ORDERS", false, true, "ORDERS"},   {"public.Orders", false, false, "ORDERS"},
        {"ORDERS.DB", true, true, "ORDERS.DB"},    {"orders", false, false, "ORDERS"},
        {"orders", false, true, "ORDERS"},
    };
    // The entry is streamed after each check so a failing case names itself.
    for (const auto& c : cases)
        EXPECT_EQ(ExportTargetName(QString::fromLatin1(c.entry), c.sourceLocal, c.targetLocal), QString::fromLatin1(c.target))
            << c.entry;
}

TEST(ExportNames, IndexNamesAreUniqueInTheRun)
{
    // The first Take of a name returns it unchanged; each later Take of the same name returns it
    // with a counter appended.
    TIndexNameList names;
    EXPECT_EQ(names.Take(QStringLiteral("IDX_CUST")), QStringLiteral("IDX_CUST"));
    // The second taking of "IDX_CUST" gets the counter 2.
    EXPECT_EQ(names.Take(QStringLiteral("IDX_CUST")), QStringLiteral("IDX_CUST2"));
    // Names match without regard to case, so this is the third taking. The counter 3 is appended
    // to the spelling given, not to the first one stored.
    EXPECT_EQ(names.Take(QStringLiteral("idx_cust")), QStringLiteral("idx_cust3"));
    EXPECT_EQ(names.Take(QStringLiteral("OTHER")), QStringLiteral("OTHER"));
    // Clear forgets every taken name, so the next Take of "IDX_CUST" comes back bare again.
    names.Clear();
    EXPECT_EQ(names.Take(QStringLiteral("IDX_CUST")), QStringLiteral("IDX_CUST"));
}

// Sets only name, type, size and required on the column; every other member keeps its default.
DbColumn column(const char* name, TFieldType type, int size = 0, bool required = false)
{
    DbColumn c;
    c.name = QString::fromLatin1(name);
    c.type = type;
    c.size = size;
    c.required = required;
    return c;
}

// Sets only name, fields and options on the index; fields is a semicolon-separated list, as in
// "ID;CODE".
DbIndex index(const char* name, const char* fields, unsigned options)
{
    DbIndex ix;
    ix.name = QString::fromLatin1(name);
    ix.fields = QString::fromLatin1(fields);
    ix.options = options;
    return ix;
}

// A Paradox table with an unnamed key, an auto-increment field and a
// case-insensitive secondary index, going to an SQL database.
TEST(ExportShapes, ServerTarget)
{
    DbTableDefinition src;
    src.columns = {column("ID", ftAutoInc), column("CODE", ftString, 8), column("NAME", ftString, 30)};
    // The primary index has an empty name and two fields, so its name and the required flag of
    // CODE must both come from the build.
    src.indexes = {index("", "ID;CODE", ixPrimary | ixUnique), index("BYNAME", "NAME", ixCaseInsensitive)};
    TIndexNameList run;
    // Taking "BYNAME" in the run first makes the secondary index collide, so it must come back as
    // BYNAME2.
    run.Take(QStringLiteral("BYNAME"));
    const DbTableDefinition def = BuildServerTarget(src, QStringLiteral("ORDERS"), run);
    ASSERT_EQ(def.indexes.size(), 2u);
    // The unnamed key is named after the target table plus "_PK".
    EXPECT_EQ(def.indexes[0].name, QStringLiteral("ORDERS_PK"));
    EXPECT_EQ(def.indexes[1].name, QStringLiteral("BYNAME2"));
    EXPECT_EQ(def.indexes[1].options, 0u) << "servers take no case-insensitive indexes";
    // The auto-increment field arrives as a plain required integer.
    EXPECT_EQ(def.columns[0].type, ftInteger);
    EXPECT_TRUE(def.columns[0].required);
    EXPECT_TRUE(def.columns[1].required) << "key fields are required";
    // NAME is in no key, so it keeps its optional flag.
    EXPECT_FALSE(def.columns[2].required);
}

// A server table without primary key goes to a folder: its first unique
// index becomes the key, whose fields move to the front in key order.
TEST(ExportShapes, LocalTargetTakesAKeyAndTheKindsTypes)
{
    DbTableDefinition src;
    src.columns = {column("note", ftString, 0), column("total", ftLargeint), column("Code", ftFixedChar, 5, true),
                   column("id", ftInteger, 0, true), column("at", ftTime)};
    // The unique index lists "code" while the column is "Code", so the key fields are matched to
    // columns without regard to case.
    src.indexes = {index("by_note", "note", 0), index("orders_uq", "id;code", ixUnique)};
    const DbTableDefinition def = BuildLocalTarget(src, QStringLiteral("ORDERS"), QStringLiteral("PARADOX"));
    QStringList order;
    for (const DbColumn& c : def.columns)
        order << c.name;
    // Key fields come first in index order (id, then Code). The other columns keep their source
    // order after them.
    EXPECT_EQ(order, (QStringList{"id", "Code", "note", "total", "at"}));
    // The index list keeps its order; only the unique index gains ixPrimary.
    EXPECT_EQ(def.indexes[1].options, unsigned(ixPrimary | ixUnique));
    // In this Paradox target the plain index comes back case-insensitive.
    EXPECT_EQ(def.indexes[0].options, unsigned(ixCaseInsensitive));
    EXPECT_EQ(def.columns[1].type, ftString);
    // A fixed-length text becomes a variable one of the same size, 5.
    EXPECT_EQ(def.columns[1].size, 5);
    EXPECT_EQ(def.columns[2].type, ftMemo) << "an unbounded text";
    EXPECT_EQ(def.columns[3].type, ftBCD) << "a 64-bit integer";
    EXPECT_EQ(def.columns[4].type, ftTime) << "Paradox holds times";
    // The same source into a dBASE table turns the time column into text.
    EXPECT_EQ(BuildLocalTarget(src, QStringLiteral("ORDERS.DBF"), QStringLiteral("DBASE")).columns[4].type, ftString);
}

// Each case gives a source type and size, a table kind, and the type and size expected. Sizes not
// given are 0.
TEST(ExportShapes, NearestKindTypes)
{
    const struct {
        TFieldType type;
        int size;
        const char* kind;
        TFieldType want;
        int wantSize;
    } cases[] = {
        {ftWideString, 40, "DBASE", ftString, 40}, {ftString, 300, "PARADOX", ftMemo, 0},
        {ftSmallint, 0, "FOXPRO", ftInteger, 0},   {ftAutoInc, 0, "FOXPRO", ftInteger, 0},
        {ftAutoInc, 0, "PARADOX", ftAutoInc, 0},   {ftCurrency, 0, "DBASE", ftBCD, 4},
        {ftVarBytes, 16, "PARADOX", ftBytes, 16},  {ftVarBytes, 16, "DBASE", ftBlob, 0},
        {ftParadoxOle, 0, "DBASE", ftDBaseOle, 0}, {ftDBaseOle, 0, "FOXPRO", ftParadoxOle, 0},
        {ftOraClob, 0, "PARADOX", ftMemo, 0},      {ftDateTime, 0, "FOXPRO", ftDateTime, 0},
        // dBASE has dates only; a FoxPro date-time holds a time of day.
        {ftDateTime, 0, "DBASE", ftDate, 0},       {ftTime, 0, "FOXPRO", ftDateTime, 0},
        {ftTime, 0, "DBASE", ftString, 12},        {ftDateTime, 0, "PARADOX", ftDateTime, 0},
    };
    for (const auto& c : cases) {
        // Every case goes through a column named "F" carrying only its type and size.
        const DbColumn out = NearestKindColumn(column("F", c.type, c.size), QString::fromLatin1(c.kind));
        // FieldTypeIdent names the source type so a failing case can be told apart.
        EXPECT_EQ(out.type, c.want) << FieldTypeIdent(c.type).toStdString() << " in " << c.kind;
        EXPECT_EQ(out.size, c.wantSize) << FieldTypeIdent(c.type).toStdString() << " in " << c.kind;
    }
}

} // namespace
