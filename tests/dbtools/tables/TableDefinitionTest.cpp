// The type keywords and the definition the create-table dialog builds.

#include "dbtools/tables/TableDefinition.h"
#include "dbtools/tables/TableKeywords.h"

#include <gtest/gtest.h>

namespace {

// Lookup ignores case and takes words with spaces and dots. "UNKNOWN", "TEXT" and the empty word
// give ftUnknown. NUMBER and NUMERIC both give ftBCD.
TEST(TableKeywords, WordsMapToFieldTypes)
{
    const struct {
        const char* word;
        TFieldType type;
    } cases[] = {
        {"CHARACTER", ftString},    {"character", ftString},   {"AUTOINC", ftAutoInc},     {"ORACLE CLOB", ftOraClob},
        {"FORM. MEMO", ftFmtMemo},  {"SHORT", ftSmallint},     {"NUMBER", ftBCD},          {"NUMERIC", ftBCD},
        {"dB OLE", ftDBaseOle},     {"UNKNOWN", ftUnknown},    {"TEXT", ftUnknown},        {"", ftUnknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tablekw::KeywordFieldType(QString::fromLatin1(c.word)), c.type) << c.word;
}

// Nothing a pick list offers, and nothing a copied definition shows for a
// creatable type, is refused afterwards.
TEST(TableKeywords, EveryOfferedWordIsAccepted)
{
    // Every word on each of the four pick lists must map to a known type.
    for (const QStringList* list : {&tablekw::ParadoxPickList(), &tablekw::DBasePickList(), &tablekw::FoxProPickList(),
                                    &tablekw::AliasPickList()})
        for (const QString& word : *list)
            EXPECT_NE(tablekw::KeywordFieldType(word), ftUnknown) << word.toStdString();
    // Each type from ftString up to FieldTypeCount must have a keyword that maps back to that same
    // type.
    for (int t = ftString; t < FieldTypeCount; ++t)
        EXPECT_EQ(tablekw::KeywordFieldType(tablekw::KeywordOfFieldType(TFieldType(t))), TFieldType(t)) << t;
    // The count of accepted keywords is pinned at 31, so adding or removing a word means changing
    // this line.
    EXPECT_EQ(tablekw::AcceptedKeywords().size(), 31);
    EXPECT_FALSE(tablekw::AliasPickList().contains(QStringLiteral("ORACLE OUT CURSOR")));
}

TEST(CreateDefinition, DuplicatesAndRowChecks)
{
    // The index returned is that of the later duplicate, found without regard to case; -1 means
    // none.
    EXPECT_EQ(FindDuplicateField({{"Code", "INTEGER"}, {"Name", "CHARACTER"}, {"CODE", "INTEGER"}}), 2);
    EXPECT_EQ(FindDuplicateField({{"Code", "INTEGER"}, {"Name", "CHARACTER"}}), -1);
    // A name of blanks is refused and a misspelt type is refused. A lower-case "short" passes.
    EXPECT_EQ(RosterRowWarning({" ", "INTEGER"}), QStringLiteral("The field name is not valid!"));
    EXPECT_EQ(RosterRowWarning({"A", "INTGER"}), QStringLiteral("The field type is not valid!"));
    EXPECT_EQ(RosterRowWarning({"A", "short"}), QString());

    TCreateRequest r;
    r.tableName = QStringLiteral("T");
    r.fields = {{"A", "INTEGER"}, {"B", "NOPE"}};
    int failed = -1;
    try {
        // The index of the offending row is stored through the pointer before the throw.
        BuildCreateDefinition(r, &failed);
        FAIL() << "an unknown type was accepted";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Invalid Field type!"));
    }
    EXPECT_EQ(failed, 1);
    // A blank name also throws and reports its row, 1.
    r.fields = {{"A", "INTEGER"}, {"  ", "INTEGER"}};
    EXPECT_THROW(BuildCreateDefinition(r, &failed), EDatabaseError);
    EXPECT_EQ(failed, 1);
}

TEST(CreateDefinition, TableNameTakesTheKindsExtension)
{
    // The extension is replaced by the kind's. dBASE and FoxPro both use .DBF, and ttDefault
    // leaves the name as given.
    EXPECT_EQ(TableNameForKind(QStringLiteral("ORDERS"), ttParadox), QStringLiteral("ORDERS.DB"));
    EXPECT_EQ(TableNameForKind(QStringLiteral("ORDERS.DB"), ttDBase), QStringLiteral("ORDERS.DBF"));
    EXPECT_EQ(TableNameForKind(QStringLiteral("ORDERS.DBF"), ttFoxPro), QStringLiteral("ORDERS.DBF"));
    EXPECT_EQ(TableNameForKind(QStringLiteral("ORDERS.txt"), ttDefault), QStringLiteral("ORDERS.txt"));
}

// The primary index's name and the index shape by kind and target.
TEST(CreateDefinition, IndexesByKind)
{
    // Each case gives a kind, whether the target is local, and the name given to the primary
    // index. It then lists the primary index's expected name, fields and expression, and the extra
    // options of the secondary index.
    const struct {
        TTableType kind;
        bool local;
        const char* givenName;
        const char* name;
        const char* fields;
        const char* expression;
        unsigned secondaryOptions;
    } cases[] = {
        {ttParadox, true, "PK_ORDERS", "", "ID;CODE", "", ixCaseInsensitive},
        {ttDBase, true, "PK_ORDERS", "Primary", "", "ID+CODE", ixExpression},
        {ttFoxPro, true, "", "Primary", "ID;CODE", "", 0},
        {ttDefault, false, "", "ORDERS_PK", "ID;CODE", "", 0},
        {ttDefault, false, "MY_KEY", "MY_KEY", "ID;CODE", "", 0},
        {ttDefault, true, "MY_KEY", "MY_KEY", "ID;CODE", "", 0},
    };
    for (const auto& c : cases) {
        TCreateRequest r;
        // The padded name shows the name is trimmed: the server key comes back as ORDERS_PK.
        r.tableName = QStringLiteral(" ORDERS ");
        r.kind = c.kind;
        r.local = c.local;
        r.fields = {{"ID", "INTEGER", 0, true}, {"CODE", "CHARACTER", 10, true}};
        // The primary index is given by the case's name over ID;CODE. The secondary index over
        // CODE comes back as ixDescending plus the kind's extra flag.
        r.indexes = {{QString::fromLatin1(c.givenName), true, true, false, "ID;CODE"}, {"BYCODE", false, false, true, "CODE"}};
        const DbTableDefinition def = BuildCreateDefinition(r);
        const QString what = QStringLiteral("kind %1 local %2").arg(int(c.kind)).arg(c.local);
        ASSERT_EQ(def.indexes.size(), 2u);
        EXPECT_EQ(def.indexes[0].name, QString::fromLatin1(c.name)) << what.toStdString();
        EXPECT_EQ(def.indexes[0].fields, QString::fromLatin1(c.fields)) << what.toStdString();
        EXPECT_EQ(def.indexes[0].expression, QString::fromLatin1(c.expression)) << what.toStdString();
        EXPECT_TRUE(def.indexes[0].options & ixPrimary);
        EXPECT_EQ(def.indexes[1].options, unsigned(ixDescending) | c.secondaryOptions) << what.toStdString();
        // Both fields are asked for as required; only FoxPro clears the flag.
        EXPECT_EQ(def.columns[0].required, c.kind != ttFoxPro) << "FoxPro fields are never required";
    }
}

} // namespace
