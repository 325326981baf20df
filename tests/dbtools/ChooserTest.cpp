// The tool database rule, the alias lists of each kind of tool, the chooser
// and the table picker.

#include "PgServer.h"
#include "ToolTestSupport.h"
#include "components/pattern/PatPanel.h"
#include "core/childwin/MainServices.h"
#include "datasets/DBChooser.h"
#include "support/NullMainServices.h"
#include "dbtools/FGetTable.h"
#include "platform/classlib/ScriptedUiService.h"
#include "platform/dbengine/Session.h"
#include "platform/dbengine/Table.h"

#include <QComboBox>
#include <algorithm>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

namespace {

// Returns the combo's item texts in order, so a whole list can be compared at once.
QStringList comboItems(const QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// An SQLite file in `folder` with one table, ORDERS.
QString makeShopFile(const QTemporaryDir& folder)
{
    // The file is placed inside the temporary folder, so it is removed along with it.
    const QString file = folder.filePath(QStringLiteral("shop.sqlite"));
    TDatabase setup;
    setup.SetDatabaseName(QStringLiteral("DBT_SQLITESETUP"));
    setup.SetDriverName(QStringLiteral("SQLITE"));
    setup.SetLoginPrompt(false);
    // SetCreateIfMissing lets Open create the SQLite file named in the DATABASE NAME parameter.
    setup.SetCreateIfMissing(true);
    setup.Params()->Add(QStringLiteral("DATABASE NAME=") + file);
    setup.Open();
    // The setup database closes when it leaves scope; only the path is returned.
    setup.Execute(QStringLiteral("CREATE TABLE ORDERS(ID INTEGER)"));
    return file;
}

TEST(ToolAliasLists, EachKindHidesItsPrefix)
{
    // The cases vary the prefix's case and position. As the expected lists show, a prefix counts
    // only in its exact case and at the start.
    const QStringList all = {QStringLiteral("KQ_QVB10_ExpTabSrc"), QStringLiteral("QUARVEL->Sales"), QStringLiteral("Sales"),
                             QStringLiteral("quarvel->lower"), QStringLiteral("XKQ_QVB10_"), QStringLiteral("kq_qvb10_lower")};
    // The tool list drops only "QUARVEL->Sales". The lower-case and mid-string forms stay, as does
    // the other tool's database.
    EXPECT_EQ(FilterAliasNames(all, TAliasListKind::Tools),
              (QStringList{QStringLiteral("KQ_QVB10_ExpTabSrc"), QStringLiteral("Sales"), QStringLiteral("quarvel->lower"),
                           QStringLiteral("XKQ_QVB10_"), QStringLiteral("kq_qvb10_lower")}));
    // The picker drops only "KQ_QVB10_ExpTabSrc"; it keeps the QUARVEL-> name that the tool list
    // hides.
    EXPECT_EQ(FilterAliasNames(all, TAliasListKind::TablePicker),
              (QStringList{QStringLiteral("QUARVEL->Sales"), QStringLiteral("Sales"), QStringLiteral("quarvel->lower"),
                           QStringLiteral("XKQ_QVB10_"), QStringLiteral("kq_qvb10_lower")}));
    // A tool's database name is its name with "KQ_QVB10_" in front.
    EXPECT_EQ(ToolDatabaseName(QStringLiteral("ConsoleSQL")), QStringLiteral("KQ_QVB10_ConsoleSQL"));
}

// A project database and another tool's database are connected: the
// session lists both; a tool's chooser hides the project one, the table
// picker the tool one.
TEST(ToolAliasLists, ConnectedDatabasesPerTool)
{
    // ToolAliases(false) provides the DBT_LITE alias and a temporary folder for this test; the
    // PostgreSQL tests pass true to get DBT_PG.
    ToolAliases aliases(false);
    TDatabase project;
    project.SetDatabaseName(QStringLiteral("QUARVEL->Main"));
    project.SetAliasName(QStringLiteral("DBT_LITE"));
    // Both databases open on DBT_LITE under different names, so the session lists each name.
    project.Open();
    TDatabase otherTool;
    otherTool.SetDatabaseName(ToolDatabaseName(QStringLiteral("ExpTabSrc")));
    otherTool.SetAliasName(QStringLiteral("DBT_LITE"));
    otherTool.Open();

    const QStringList tools = ToolAliasNames(TAliasListKind::Tools);
    EXPECT_TRUE(tools.contains(QStringLiteral("DBT_LITE")));
    EXPECT_TRUE(tools.contains(QStringLiteral("KQ_QVB10_ExpTabSrc")));
    EXPECT_FALSE(tools.contains(QStringLiteral("QUARVEL->Main")));

    // The picker reads the alias list when it is built, which is after both databases are open.
    TFormGetTable picker;
    const QStringList picked = comboItems(picker.Chooser()->CBDBAlias());
    EXPECT_TRUE(picked.contains(QStringLiteral("DBT_LITE")));
    EXPECT_TRUE(picked.contains(QStringLiteral("QUARVEL->Main")));
    EXPECT_FALSE(picked.contains(QStringLiteral("KQ_QVB10_ExpTabSrc")));
    EXPECT_EQ(picker.windowTitle(), QStringLiteral("Table Selection..."));
}

TEST(TablePicker, AliasChoiceListsTablesAndFailureEmptiesThem)
{
    ToolAliases aliases(false);
    {
        TDatabase setup;
        setup.SetDatabaseName(QStringLiteral("DBT_SETUP"));
        setup.SetAliasName(QStringLiteral("DBT_LITE"));
        ExecOn(setup, {QStringLiteral("create table zeta (a integer)"), QStringLiteral("create table Alpha (a integer)")});
    }
    // An alias whose file is missing cannot connect.
    Session().AddAlias(QStringLiteral("DBT_BROKEN"), QStringLiteral("SQLITE"),
                       {QStringLiteral("DATABASE NAME=") + aliases.dir.filePath(QStringLiteral("missing.sqlite"))});
    // A new picker starts with no alias chosen.
    TFormGetTable picker;
    TDatabaseChooser* chooser = picker.Chooser();
    EXPECT_FALSE(chooser->HasChoice());

    // Choosing the alias connects the picker's own database and fills the table combo, with
    // "Alpha" listed first.
    chooser->SelectAlias(QStringLiteral("DBT_LITE"));
    EXPECT_TRUE(picker.Database()->Connected());
    EXPECT_EQ(comboItems(picker.CBTables()), (QStringList{QStringLiteral("Alpha"), QStringLiteral("zeta")}));
    picker.CBTables()->setCurrentIndex(1);
    // In alias mode the picked database name is the alias itself.
    TPickedTable choice = picker.Picked();
    EXPECT_TRUE(choice.aliasMode);
    EXPECT_EQ(choice.databaseName, QStringLiteral("DBT_LITE"));
    EXPECT_EQ(choice.tableName, QStringLiteral("zeta"));

    // The picker's own table runs on its connection.
    picker.Table()->SetTableName(choice.tableName);
    picker.Table()->Open();
    EXPECT_TRUE(picker.Table()->Active());

    ScriptedUiService ui;
    TUiServiceOverride use(ui);
    // Only one question is recorded after the override, and it is CheckChoice's. So the failed
    // connection to the broken alias asks nothing itself.
    chooser->SelectAlias(QStringLiteral("DBT_BROKEN"));
    EXPECT_FALSE(picker.Table()->Active()) << "an alias change closes the table first";
    EXPECT_FALSE(chooser->HasChoice());
    EXPECT_EQ(picker.CBTables()->count(), 0) << "OK must not return a table of the database chosen before";
    EXPECT_TRUE(picker.Picked().tableName.isEmpty());
    EXPECT_FALSE(chooser->CheckChoice());
    ASSERT_EQ(ui.questions().size(), 1u);
    EXPECT_EQ(ui.questions()[0].text, QStringLiteral("You must select the target database!"));
}

TEST(TablePicker, FolderModeUsesThePickersDatabaseAndWritesNothing)
{
    ToolAliases aliases(false);
    // QTemporaryDir removes the folder and everything in it when the test ends.
    QTemporaryDir folder;
    {
        TDatabase setup;
        setup.SetDatabaseName(QStringLiteral("DBT_FOLDERSETUP"));
        // The STANDARD driver takes a folder as its PATH parameter; the dBase table CUSTOMER is
        // created in it.
        setup.SetDriverName(QStringLiteral("STANDARD"));
        setup.SetLoginPrompt(false);
        setup.Params()->Add(QStringLiteral("PATH=") + folder.path());
        TTable t;
        t.SetDatabaseName(QStringLiteral("DBT_FOLDERSETUP"));
        t.SetTableName(QStringLiteral("CUSTOMER"));
        t.SetTableType(ttDBase);
        t.FieldDefsObject()->Add(QStringLiteral("NAME"), ftString, 20);
        t.CreateTable();
    }
    // The listing includes hidden files, so any lock or index file the picker leaves would make
    // the comparison at the end fail.
    const QStringList filesBefore = QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

    ScriptedUiService ui;
    // The folder dialog that Browse opens receives this path as its answer.
    ui.answerFolder(folder.path());
    TUiServiceOverride use(ui);
    TFormGetTable picker;
    TDatabaseChooser* chooser = picker.Chooser();
    chooser->RBDBPath()->setChecked(true);
    // setChecked alone does not switch modes here; ModeClick applies the radio button, disabling
    // the alias combo and enabling the path field.
    chooser->ModeClick();
    EXPECT_FALSE(chooser->CBDBAlias()->isEnabled());
    EXPECT_TRUE(chooser->EditDBPath()->isEnabled());
    EXPECT_FALSE(picker.Database()->Connected()) << "no folder yet: nothing to connect to";
    EXPECT_FALSE(chooser->HasChoice());
    // Browse takes the scripted folder, writes it and a "|"-prefixed hint into the path field, and
    // connects.
    chooser->Browse();
    EXPECT_EQ(chooser->EditDBPath()->text(), folder.path());
    EXPECT_EQ(chooser->EditDBPath()->property("Hint").toString(), QStringLiteral("|") + folder.path());
    EXPECT_TRUE(picker.Database()->Connected());
    // The dBase table is listed with its .DBF file extension.
    EXPECT_EQ(comboItems(picker.CBTables()), QStringList{QStringLiteral("CUSTOMER.DBF")});
    picker.CBTables()->setCurrentIndex(0);
    const TPickedTable choice = picker.Picked();
    EXPECT_FALSE(choice.aliasMode);
    // In folder mode there is no alias to report, so the database name is the picker's own tool
    // database, "KQ_QVB10_GetTable".
    EXPECT_EQ(choice.databaseName, QStringLiteral("KQ_QVB10_GetTable"));
    EXPECT_EQ(choice.tableName, QStringLiteral("CUSTOMER.DBF"));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), filesBefore);
}

TEST(TablePicker, PathTakesAnSqliteFileChosenOrTypedAndSaysWhenNothingOpens)
{
    ToolAliases aliases(false);
    QTemporaryDir folder;
    const QString file = makeShopFile(folder);
    ScriptedUiService ui;
    TUiServiceOverride use(ui);
    TFormGetTable picker;
    TDatabaseChooser* chooser = picker.Chooser();
    chooser->RBDBPath()->setChecked(true);
    chooser->ModeClick();
    // The path field must be writable, since most of the cases below type into it.
    EXPECT_FALSE(chooser->EditDBPath()->isReadOnly());

    struct Case {
        const char* how;
        QString path;
        bool opens;
    };
    // The cases run in order on one picker: a folder opens, a file opens, a missing path fails
    // with one message, and choosing the file again opens after that failure.
    const Case cases[] = {
        {"a typed folder", folder.path(), true},
        {"typed", file, true},
        {"a typed path to nothing", folder.filePath(QStringLiteral("none/deeper")), false},
        {"chosen from the browse menu", file, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // Only questions of kind Message are counted; confirmations and file dialogs are not.
        const auto messages = [&ui] {
            return std::count_if(ui.questions().begin(), ui.questions().end(),
                                 [](const auto& q) { return q.kind == ScriptedUiService::Kind::Message; });
        };
        const auto shownBefore = messages();
        // A case whose label starts with "chosen" goes through the scripted open dialog. The
        // others type the path and emit editingFinished, as leaving the field would.
        if (QString::fromLatin1(c.how).startsWith(QLatin1String("chosen"))) {
            ui.answerOpen({c.path});
            chooser->BrowseFile();
        } else {
            chooser->EditDBPath()->setText(c.path);
            emit chooser->EditDBPath()->editingFinished();
        }
        EXPECT_EQ(picker.Database()->Connected(), c.opens);
        // HasChoice is true for every case, including the failing one: a path that is present
        // counts as a choice even when nothing opens.
        EXPECT_EQ(chooser->HasChoice(), true);
        // Only the file cases check the table list; a folder lists whatever it happens to hold.
        if (c.path == file)
            EXPECT_EQ(comboItems(picker.CBTables()), QStringList{QStringLiteral("ORDERS")});
        // Each failing case adds exactly one message, and a case that opens adds none.
        EXPECT_EQ(messages(), shownBefore + (c.opens ? 0 : 1));
        if (!c.opens) {
            EXPECT_EQ(picker.CBTables()->count(), 0) << "no tables of the database chosen before";
            EXPECT_TRUE(ui.questions().back().text.contains(c.path));
        }
    }
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("none")))) << "nothing is made for a typed path";
}

// Return in the typed path opens it and goes no further: the window's
// default button (a tool's Close, the picker's OK) is not pressed.
TEST(TablePicker, ReturnInThePathOpensItWithoutPressingTheDefaultButton)
{
    // The picker is shown so that key events reach the edit and a default button could respond.
    ToolAliases aliases(false);
    QTemporaryDir folder;
    const QString file = makeShopFile(folder);
    ScriptedUiService ui;
    TUiServiceOverride use(ui);
    TFormGetTable picker;
    picker.show();
    TDatabaseChooser* chooser = picker.Chooser();
    chooser->RBDBPath()->setChecked(true);
    chooser->ModeClick();
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(int(key));
        chooser->EditDBPath()->setFocus();
        chooser->EditDBPath()->setText(file);
        // keyClick sends a press and a release of the key to the path field.
        QTest::keyClick(chooser->EditDBPath(), key);
        EXPECT_TRUE(picker.Database()->Connected());
        EXPECT_EQ(comboItems(picker.CBTables()), QStringList{QStringLiteral("ORDERS")});
        EXPECT_TRUE(picker.isVisible()) << "the key went on to the default button";
        // result() stays 0, the value a dialog has before accept sets it to 1.
        EXPECT_EQ(picker.result(), 0);
    }
}

TEST(TablePicker, ClientPanelTakesTheMainWindowsPattern)
{
    // A stub of the main services that hands out a pattern holder of its own.
    struct PatternMain : NullMainServices {
        TPatternHolder holder;
        // const_cast is needed because the override is const but must return a non-const pointer
        // to the member.
        TPatternHolder* ChildPatternHolder() const override { return const_cast<TPatternHolder*>(&holder); }
    } main;
    // The previous main services are saved so they can be put back at the end.
    IMainServices* previous = MainServices();
    setMainServices(&main);
    ScriptedUiService ui;
    TUiServiceOverride use(ui);
    TFormGetTable picker;
    picker.show();
    // The client panel is found by object name; dynamic_cast gives null if that widget is not a
    // TPatternPanel.
    auto* panel = dynamic_cast<TPatternPanel*>(picker.findChild<QWidget*>(QStringLiteral("PanelClient")));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->PatternHolder(), &main.holder);
    picker.hide();
    setMainServices(previous);
}

TEST(PgTablePicker, ListsTheServersTables)
{
    // This skips the test when no PostgreSQL server is configured.
    REQUIRE_PG_SERVER();
    ToolAliases aliases(true);
    // The picker exists before the table is created; its table list is read only when the alias is
    // chosen below.
    TFormGetTable picker;
    {
        TDatabase setup;
        PgServer::configure(setup, QStringLiteral("DBT_PGSETUP"), PgServer::password());
        ExecOn(setup, {QStringLiteral("drop table if exists picked_one"), QStringLiteral("create table picked_one (a integer)")});
    }
    picker.Chooser()->SelectAlias(QStringLiteral("DBT_PG"));
    ASSERT_TRUE(picker.Database()->Connected());
    // The picker's tool database takes the driver of the alias chosen for it.
    EXPECT_EQ(Session().GetDriverNameOf(QStringLiteral("KQ_QVB10_GetTable")), QStringLiteral("POSTGRESQL"));
    const QStringList tables = comboItems(picker.CBTables());
    // The server may fold the name's case, so the match ignores case; the full list is printed on
    // failure.
    EXPECT_TRUE(tables.contains(QStringLiteral("picked_one"), Qt::CaseInsensitive)) << tables.join(',').toStdString();
    // A second tool made now sees the picker's connection under its tool name;
    // a third picker does not.
    EXPECT_TRUE(ToolAliasNames(TAliasListKind::Tools).contains(QStringLiteral("KQ_QVB10_GetTable")));
    EXPECT_FALSE(ToolAliasNames(TAliasListKind::TablePicker).contains(QStringLiteral("KQ_QVB10_GetTable")));
    // The table is dropped through the picker's own connection to leave the server as it was.
    picker.Database()->Execute(QStringLiteral("drop table picked_one"));
}

} // namespace
