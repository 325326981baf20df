/*
 * Tests the folder driver that the STANDARD alias opens. Each test gets a temporary folder opened
 * as a database under a fixed alias, with Paradox as the default table kind. Tables are created
 * through TTable field and index definitions. The tests then check the files that appear, the
 * table listings, local SQL against the tables and the index definitions read back from them. The
 * kind rules are checked by creating tables that must be refused and must leave no file behind.
 */
#include "DbTestSupport.h"

#include "platform/dbengine/FolderDriver.h"
#include "platform/dbengine/Session.h"
#include "platform/dbengine/Table.h"

#include <QFileInfo>

namespace {

class FolderFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db.SetDatabaseName(QStringLiteral("KQ_QVB10_Test"));
        db.SetDriverName(QStringLiteral("STANDARD"));
        db.SetLoginPrompt(false);
        db.Params()->Add(QStringLiteral("PATH=") + dir.path());
        db.Params()->Add(QStringLiteral("DEFAULT DRIVER=PARADOX"));
        db.Open();
    }
    // Builds a table in the fixture's folder from (name, type, size) field triples and (name,
    // fields, options) index triples. CreateTable throws EDatabaseError when the kind cannot hold
    // them.
    void create(const QString& name, TTableType type, const std::vector<std::tuple<QString, TFieldType, int>>& fields,
                const std::vector<std::tuple<QString, QString, unsigned>>& indexes)
    {
        TTable t;
        t.SetDatabaseName(QStringLiteral("KQ_QVB10_Test"));
        t.SetTableName(name);
        t.SetTableType(type);
        for (auto& [n, ty, size] : fields)
            t.FieldDefs().Add(n, ty, size);
        for (auto& [n, f, o] : indexes)
            t.IndexDefs().Add(n, f, o);
        t.CreateTable();
    }
    QTemporaryDir dir;
    TDatabase db;
};

TEST_F(FolderFixture, TablesKeepTheirExtension)
{
    // Two tables share the name ORDERS, one of each kind, so only their extensions tell them
    // apart.
    create(QStringLiteral("ORDERS"), ttParadox, {{"ORDER_NO", ftInteger, 0}, {"NOTE", ftString, 20}}, {{"PK_ORDERS", "ORDER_NO", ixPrimary}});
    create(QStringLiteral("ORDERS"), ttDBase, {{"ORDER_NO", ftInteger, 0}}, {});
    // The driver also keeps a store file of its own in the folder, named by
    // FolderConnection::StoreFileName.
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QString::fromLatin1(FolderConnection::StoreFileName))));
    // Both tables are real files of their kind, the Paradox one with its primary index.
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("ORDERS.DBF"))));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("ORDERS.DB"))));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("ORDERS.PX"))));
    QStringList names;
    // The third argument decides whether extensions are listed. With it set, *.* gives both file
    // names. With it cleared, *.DBF gives the bare name ORDERS.
    Session().GetTableNames(QStringLiteral("KQ_QVB10_Test"), QStringLiteral("*.*"), true, false, names);
    EXPECT_EQ(names, (QStringList{"ORDERS.DB", "ORDERS.DBF"}));
    Session().GetTableNames(QStringLiteral("KQ_QVB10_Test"), QStringLiteral("*.DBF"), false, false, names);
    EXPECT_EQ(names, (QStringList{"ORDERS"}));
    EXPECT_EQ(Session().GetDriverNameOf(QStringLiteral("KQ_QVB10_Test")), QStringLiteral("STANDARD"));
    // Local SQL names the table with or without its extension.
    db.Execute(QStringLiteral("INSERT INTO ORDERS.DB VALUES (1, 'first')"));
    db.Execute(QStringLiteral("INSERT INTO ORDERS VALUES (2, 'second')")); // the default kind: .DB
    TQuery q;
    q.SetDatabaseName(QStringLiteral("KQ_QVB10_Test"));
    q.SQL()->SetText(QStringLiteral("SELECT * FROM ORDERS.DB ORDER BY ORDER_NO"));
    q.SetRequestLive(true);
    q.Open();
    EXPECT_EQ(ColumnTexts(q, QStringLiteral("NOTE")), (QStringList{"first", "second"}));
    EXPECT_TRUE(q.CanModify());
    // A folder path works as a database name too.
    TTable t;
    // The folder's path, given directly as the database name with no alias, opens the same Paradox
    // table, which holds the two rows inserted above.
    t.SetDatabaseName(dir.path());
    t.SetTableName(QStringLiteral("ORDERS"));
    t.SetTableType(ttParadox);
    t.Open();
    EXPECT_EQ(t.RecordCount(), 2);
}

TEST_F(FolderFixture, EachKindKeepsItsIndexForm)
{
    const std::vector<std::tuple<QString, TFieldType, int>> fields{{"CITY", ftString, 20}, {"STATE", ftString, 2}, {"N", ftInteger, 0}};
    // Paradox indexes take ";"-separated field lists, with the primary key first. dBASE indexes
    // here are named, one of them an expression such as CITY+STATE flagged ixExpression.
    create(QStringLiteral("P"), ttParadox, fields, {{"PK_P", "CITY;STATE", ixPrimary}, {"BYN", "N", ixCaseInsensitive}});
    create(QStringLiteral("D"), ttDBase, fields, {{"Primary", "CITY+STATE", ixPrimary | ixExpression}, {"BYN", "N", 0}});
    TTable t;
    t.SetDatabaseName(QStringLiteral("KQ_QVB10_Test"));
    t.SetTableName(QStringLiteral("P.DB"));
    // Update reads the index definitions back from the table on disk, so the primary key created
    // as PK_P comes back unnamed.
    t.IndexDefs().Update();
    ASSERT_EQ(t.IndexDefs().Count(), 2);
    EXPECT_EQ(t.IndexDefs()[0]->Name(), QString()); // Paradox keys have no name
    EXPECT_EQ(t.IndexDefs()[0]->Fields(), QStringLiteral("CITY;STATE"));
    EXPECT_EQ(t.IndexDefs()[1]->Name(), QStringLiteral("BYN"));
    EXPECT_TRUE(t.IndexDefs()[1]->Options() & ixCaseInsensitive);
    // Changing the table name to D.DBF and updating again replaces the list with the dBASE table's
    // two indexes.
    t.SetTableName(QStringLiteral("D.DBF"));
    t.IndexDefs().Update();
    ASSERT_EQ(t.IndexDefs().Count(), 2);
    EXPECT_EQ(t.IndexDefs()[0]->Name(), QStringLiteral("Primary"));
    EXPECT_EQ(t.IndexDefs()[0]->Expression(), QStringLiteral("CITY+STATE"));
    EXPECT_TRUE(t.IndexDefs()[0]->Options() & ixExpression);
}

TEST_F(FolderFixture, KindRulesRefuseWhatAKindCannotHold)
{
    struct Case {
        const char* why;
        TTableType type;
        std::vector<std::tuple<QString, TFieldType, int>> fields;
        std::vector<std::tuple<QString, QString, unsigned>> indexes;
    };
    const std::vector<Case> cases = {
        {"dBASE OLE in Paradox", ttParadox, {{"X", ftDBaseOle, 0}}, {}},
        {"time in dBASE", ttDBase, {{"X", ftTime, 0}}, {}},
        {"string too long", ttDBase, {{"X", ftString, 300}}, {}},
        {"key not leading", ttParadox, {{"A", ftInteger, 0}, {"B", ftInteger, 0}}, {{"", "B", ixPrimary}}},
        {"unnamed secondary", ttParadox, {{"A", ftInteger, 0}}, {{"", "A", 0}}},
        {"unknown index field", ttDBase, {{"A", ftInteger, 0}}, {{"I", "Z", 0}}},
    };
    // Each refused creation must throw EDatabaseError, and the folder listing must afterwards hold
    // neither BAD.DB nor BAD.DBF.
    for (const Case& c : cases) {
        EXPECT_THROW(create(QStringLiteral("BAD"), c.type, c.fields, c.indexes), EDatabaseError) << c.why;
        QStringList names;
        db.GetTableNames(names);
        EXPECT_FALSE(names.contains(QStringLiteral("BAD.DB")) || names.contains(QStringLiteral("BAD.DBF"))) << c.why;
    }
}

TEST_F(FolderFixture, AMissingFolderDoesNotConnect)
{
    // No alias is given. PATH points at a folder that does not exist inside the temporary one, and
    // Open must throw and leave the component disconnected.
    TDatabase bad;
    bad.SetDriverName(QStringLiteral("STANDARD"));
    bad.Params()->Add(QStringLiteral("PATH=") + dir.filePath(QStringLiteral("nowhere")));
    EXPECT_THROW(bad.Open(), EDatabaseError);
    EXPECT_FALSE(bad.Connected());
}

} // namespace
