/*
 * Tests the global session's alias registry, its driver list and the streaming of a database
 * component, using a configuration file kept in a temporary folder. The fixture closes the session
 * and points it at a fresh config file before each test. Afterwards it closes the session and
 * clears the file name, so no alias or open database carries over from one test to the next.
 * Changes reach the file only through SaveConfigFile, and Close drops anything unsaved. The first
 * test relies on this to tell saved aliases from unsaved ones.
 */
#include "DbTestSupport.h"

#include "platform/classlib/ComponentStream.h"
#include "platform/dbengine/Registration.h"
#include "platform/dbengine/Session.h"

#include <QFile>

namespace {

class SessionFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without a valid folder the config path would point nowhere, so the test stops here.
        ASSERT_TRUE(dir.isValid());
        // Close runs before the new config file is chosen, so aliases or databases left by an
        // earlier test are gone first.
        Session().Close();
        Session().SetConfigFile(dir.filePath(QStringLiteral("aliases.cfg")));
    }
    void TearDown() override
    {
        Session().Close();
        // An empty name leaves the session with no config file, so nothing later writes into the
        // folder that is deleted with the fixture.
        Session().SetConfigFile(QString());
    }
    // Holds the config file and any database files for one test and is removed with the fixture.
    QTemporaryDir dir;
};

TEST_F(SessionFixture, AliasChangesLastOnlyWhenSaved)
{
    // The driver is given in lower case yet read back as SQLITE, and the alias is later looked up
    // as "sales", so neither name depends on case.
    Session().AddAlias(QStringLiteral("Sales"), QStringLiteral("sqlite"),
                       {QStringLiteral("DATABASE NAME=") + dir.filePath(QStringLiteral("sales.db")), QStringLiteral("PASSWORD=secret")});
    // A standard alias takes a folder and a default driver, which come back as its PATH and
    // DEFAULT DRIVER params.
    Session().AddStandardAlias(QStringLiteral("Local"), dir.path(), QStringLiteral("DBASE"));
    Session().SaveConfigFile();
    Session().AddAlias(QStringLiteral("Unsaved"), QStringLiteral("SQLITE"), {});
    // This change to the saved Local alias is unsaved too, so after Close PATH holds the temporary
    // folder again.
    Session().ModifyAlias(QStringLiteral("Local"), {QStringLiteral("PATH=/elsewhere")});
    // Names come back in sorted order, saved and unsaved together, not in the order they were
    // added.
    EXPECT_EQ(Session().GetAliasNames(), (QStringList{"Local", "Sales", "Unsaved"}));
    Session().Close(); // drops what was not saved
    EXPECT_EQ(Session().GetAliasNames(), (QStringList{"Local", "Sales"}));
    EXPECT_EQ(Session().GetAliasDriverName(QStringLiteral("sales")), QStringLiteral("SQLITE"));
    EXPECT_EQ(ParamValue(Session().GetAliasParams(QStringLiteral("Local")), QStringLiteral("PATH")), dir.path());
    EXPECT_EQ(ParamValue(Session().GetAliasParams(QStringLiteral("Local")), QStringLiteral("DEFAULT DRIVER")), QStringLiteral("DBASE"));
    // Reads back exactly what SaveConfigFile wrote to disk.
    QFile f(Session().ConfigFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_FALSE(f.readAll().contains("secret")); // passwords never reach the file
    Session().DeleteAlias(QStringLiteral("Sales"));
    // Deleting an alias twice, adding an existing name, naming an unknown driver or using a name
    // with ']' each throw EDatabaseError.
    EXPECT_THROW(Session().DeleteAlias(QStringLiteral("Sales")), EDatabaseError);
    EXPECT_THROW(Session().AddAlias(QStringLiteral("Local"), QStringLiteral("SQLITE"), {}), EDatabaseError);
    EXPECT_THROW(Session().AddAlias(QStringLiteral("X"), QStringLiteral("NODRIVER"), {}), EDatabaseError);
    EXPECT_THROW(Session().AddAlias(QStringLiteral("a]b"), QStringLiteral("SQLITE"), {}), EDatabaseError);
}

TEST_F(SessionFixture, DriversAndTheirDefaults)
{
    // Each driver carries default params, read here as NAME=VALUE lines through ParamValue.
    EXPECT_EQ(Session().GetDriverNames(), (QStringList{"POSTGRESQL", "SQLITE", "STANDARD"}));
    EXPECT_EQ(ParamValue(Session().GetDriverParams(QStringLiteral("STANDARD")), QStringLiteral("DEFAULT DRIVER")), QStringLiteral("PARADOX"));
    EXPECT_EQ(ParamValue(Session().GetDriverParams(QStringLiteral("POSTGRESQL")), QStringLiteral("PORT")), QStringLiteral("5432"));
}

TEST_F(SessionFixture, AliasesOpenDatabasesAndConnectedToolDatabasesAreListed)
{
    Session().AddAlias(QStringLiteral("Sales"), QStringLiteral("SQLITE"), {QStringLiteral("DATABASE NAME=") + dir.filePath(QStringLiteral("s.db"))});
    QFile(dir.filePath(QStringLiteral("s.db"))).open(QIODevice::WriteOnly); // an empty file is an empty database
    TDatabase tool;
    // A database opened under its own DatabaseName is listed among the alias names while
    // connected, and it leaves the list at Close.
    tool.SetDatabaseName(QStringLiteral("KQ_QVB10_ConsoleSQL"));
    tool.SetAliasName(QStringLiteral("Sales"));
    tool.Open();
    EXPECT_EQ(Session().GetAliasNames(), (QStringList{"KQ_QVB10_ConsoleSQL", "Sales"}));
    // The tool database reports the driver of the alias it is built on.
    EXPECT_EQ(Session().GetDriverNameOf(QStringLiteral("KQ_QVB10_ConsoleSQL")), QStringLiteral("SQLITE"));
    tool.Execute(QStringLiteral("CREATE TABLE T1 (A INTEGER)"));
    // A dataset naming the alias gets a connection of its own from the session.
    TQuery q;
    q.SetDatabaseName(QStringLiteral("Sales"));
    q.SQL()->SetText(QStringLiteral("SELECT * FROM T1"));
    // The query reaches Sales through the session and sees the table that the tool database
    // created in the same file.
    q.Open();
    EXPECT_EQ(q.FieldCount(), 1);
    tool.Close();
    EXPECT_EQ(Session().GetAliasNames(), (QStringList{"Sales"}));
}

TEST_F(SessionFixture, ADatabaseRoundTripsThroughAStreamWithoutItsPassword)
{
    // Makes the engine's classes known to the component streaming used below.
    registerDbEngineClasses();
    TDatabase db;
    db.SetName(QStringLiteral("DBSales"));
    db.SetDatabaseName(QStringLiteral("QUARVEL->Sales"));
    db.SetAliasName(QStringLiteral("Sales"));
    db.SetLoginPrompt(false);
    db.SetTransIsolation(TTransIsolation::tiDirtyRead);
    db.Params()->Add(QStringLiteral("USER NAME=anna"));
    db.Params()->Add(QStringLiteral("PASSWORD=Very$ecret"));
    // The whole component is written into a byte buffer, and neither the password value nor the
    // PASSWORD key may appear in it.
    QByteArray bytes = WriteComponentRes(QString(), &db);
    EXPECT_FALSE(bytes.contains("Very$ecret"));
    EXPECT_FALSE(bytes.contains("PASSWORD"));
    TDatabase copy;
    ReadComponentRes(bytes, &copy);
    EXPECT_EQ(copy.DatabaseName(), QStringLiteral("QUARVEL->Sales"));
    EXPECT_EQ(copy.AliasName(), QStringLiteral("Sales"));
    EXPECT_FALSE(copy.LoginPrompt());
    EXPECT_EQ(copy.TransIsolation(), TTransIsolation::tiDirtyRead);
    // Of the two params, only the user-name line survives the round trip.
    EXPECT_EQ(copy.Params()->toQStringList(), QStringList{"USER NAME=anna"});
    EXPECT_FALSE(copy.Connected()); // reading never connects
    // The password stays in memory for the running program.
    EXPECT_EQ(db.Params()->Values(QStringLiteral("PASSWORD")), QStringLiteral("Very$ecret"));
}

} // namespace
