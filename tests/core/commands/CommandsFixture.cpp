/*
 * Implements the CommandsTest fixture. Each test gets a new temporary directory with a SQLite file
 * holding table CUST with three rows, a main window whose settings live in that directory, a
 * scripted UI service, and a fresh project made through the New command. The helpers build
 * database, table and other objects directly in the project model and hand back their tree nodes.
 * The scripted service records every question; messages() and confirmations() filter those asked
 * since the last forgetQuestions(). TearDown clears the modified flags before destroying the main
 * window, and removes the UI override only after that.
 */
#include "CommandsFixture.h"

#include "components/controls/RegisterSmallControls.h"
#include "components/pattern/PatPanel.h"
#include "components/trees/RegisterTrees.h"
#include "core/CoreClasses.h"
#include "core/MessRes.h"
#include "core/childwin/FChlVoid.h"
#include "datasets/EnhQuery.h"
#include "datasets/FTables.h"
#include "datasets/RegisterDatasets.h"
#include "datasets/memotab/MemoTab.h"
#include "platform/classlib/ComponentStream.h"
#include "platform/controls/RegisterControls.h"
#include "platform/dbengine/Database.h"
#include "platform/dbengine/Fields.h"
#include "platform/dbengine/Registration.h"

#include <QApplication>

// Several event-loop passes, shared by every command test file through the fixture header.
void processEvents()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

void CommandsTest::SetUpTestSuite()
{
    registerClasslibClasses();
    registerControlClasses();
    registerCoreClasses();
    registerPatternClasses();
    registerDbEngineClasses();
    registerFieldClasses();
    registerSmallControlClasses();
    registerTreeClasses();
    registerChildWinClasses();
    registerMemoTableClass();
    registerDatasetClasses();
}

void CommandsTest::SetUp()
{
    // Every path below lies in this directory; a failed assertion ends SetUp and gtest skips the
    // test body.
    ASSERT_TRUE(dir.isValid());
    // Routes all UI questions to the script. It is reset last in TearDown, so questions raised
    // while the main window is destroyed still reach the script.
    useUi = std::make_unique<TUiServiceOverride>(ui);
    databaseFile = dir.filePath("shop.sqlite");
    {
        TDatabase maker;
        maker.SetDatabaseName("COMMANDS_MAKER");
        maker.SetDriverName("SQLITE");
        maker.Params()->Add("DATABASE NAME=" + databaseFile);
        maker.SetLoginPrompt(false);
        maker.SetCreateIfMissing(true);
        maker.Open();
        maker.Execute("CREATE TABLE CUST (ID INTEGER PRIMARY KEY, NAME VARCHAR(30))");
        maker.Execute("INSERT INTO CUST VALUES (1, 'Ann'), (2, 'Bob'), (3, 'Eve')");
    }
    TMainWindowOptions options;
    options.settingsFile = dir.filePath("settings.conf");
    options.executablePath = dir.filePath("Quarvel");
    main = std::make_unique<TFormNorvexMain>(options);
    // Accepts the name "Shop" without showing a dialog, so the New command below runs unattended.
    main->setEnabled(true); // as the splash window leaves it
    main->EditNameAndDescription = [](const QString&, QString& name, QString& description) {
        name = "Shop";
        description = "Test project";
        return true;
    };
    main->ItemMainNewClick();
    // Every helper relies on an open project; the test stops here otherwise.
    ASSERT_TRUE(project().IsOpen());
}

void CommandsTest::TearDown()
{
    // Clears every modified flag so destroying the main window has no unsaved changes to ask
    // about.
    if (main) {
        main->Project()->Modified = false;
        for (TFormNVXChildVoid* child : main->MDIChildren())
            child->Modified = false;
    }
    main.reset();
    processEvents();
    useUi.reset();
}

TTreeNode* CommandsTest::folder(const QString& text)
{
    // Checks the seven top folders in this order, skipping any that are null; the first with
    // matching text wins, and nullptr means none matched.
    for (TTreeNode* f : {project().DataBases, project().DataForms, project().AnalysisModules, project().Reports,
                         project().Batches, project().Schemes, project().ExternalModules})
        if (f && f->Text() == text)
            return f;
    return nullptr;
}

TTreeNode* CommandsTest::addDatabase(const QString& name)
{
    TTreeNode* node = nullptr;
    TNorvexObject* object = project().AddObject(project().DataBases, name, &node);
    EXPECT_NE(object, nullptr);
    auto* db = new TDatabase(main.get());
    // The "QUARVEL->" database name is the one addTable's query uses to find this connection.
    db->SetName("DB" + TFormNorvexMain::MakeComponentName(name));
    db->SetDatabaseName("QUARVEL->" + name);
    db->SetDriverName("SQLITE");
    db->Params()->Add("DATABASE NAME=" + databaseFile);
    db->SetLoginPrompt(false);
    db->Open();
    // The live connection is kept on the object, which is where databaseOf finds it again.
    object->Window = db;
    object->Settings = WriteComponentRes(QString(), db);
    return node;
}

TDatabase* CommandsTest::databaseOf(TTreeNode* databaseNode)
{
    TNorvexObject* object = project().ObjectOfNode(databaseNode);
    // Null when the node has no object or the object's window is not a database.
    return object ? dynamic_cast<TDatabase*>(object->Window) : nullptr;
}

TTreeNode* CommandsTest::subfolder(TTreeNode* databaseNode, const QString& text)
{
    // Looks only at the direct children of the database node and returns the first match.
    for (int i = 0; i < databaseNode->Count(); ++i)
        if (databaseNode->Item(i)->Text() == text)
            return databaseNode->Item(i);
    return nullptr;
}

TTreeNode* CommandsTest::addTable(TTreeNode* databaseNode, const QString& name)
{
    TTreeNode* node = nullptr;
    TNorvexObject* object = project().AddObject(subfolder(databaseNode, Msg::FolderTables), name, &node);
    EXPECT_NE(object, nullptr);
    // A scratch window on the stack: only the definition it writes is kept. For database "Sales"
    // and name "Customers" its caption is "[Tab] Sales.Customers".
    TFormNVXChildTable window;
    window.SetName(TFormNorvexMain::MakeComponentName("FormTable" + databaseNode->Text() + name));
    window.SetCaption("[Tab] " + databaseNode->Text() + "." + name);
    window.QueryMaster()->SetCaption(databaseNode->Text() + "." + name);
    window.QueryMaster()->SetDatabaseName("QUARVEL->" + databaseNode->Text());
    window.QueryMaster()->ZFrom()->Add("CUST");
    window.QueryMaster()->ZOrderBy()->Add("ID");
    object->Settings = window.WriteDefinition();
    // Cleared before the scratch window is destroyed on return, so it is not left marked as
    // changed.
    window.Modified = false;
    return node;
}

TTreeNode* CommandsTest::addObject(TTreeNode* folderNode, const QString& name, const QByteArray& settings)
{
    TTreeNode* node = nullptr;
    TNorvexObject* object = project().AddObject(folderNode, name, &node);
    EXPECT_NE(object, nullptr) << name.toStdString();
    if (object) {
        // Settings and description are set only when AddObject made an object.
        object->Settings = settings;
        object->Description = name + " description";
    }
    return node;
}

void CommandsTest::select(TTreeNode* node)
{
    main->TreeViewPrj()->SetSelected(node);
    // Calls the change handler after setting the selection, so the main window's state follows
    // before the test runs a command.
    main->TreeViewPrjChange();
}

QStringList CommandsTest::messages() const
{
    QStringList list;
    // Starts at seenQuestions: if five questions came before forgetQuestions(), a later message
    // yields a list of one.
    for (size_t i = seenQuestions; i < ui.questions().size(); ++i)
        if (const auto& q = ui.questions()[i]; q.kind == ScriptedUiService::Kind::Message)
            list << q.text;
    return list;
}

QStringList CommandsTest::confirmations() const
{
    QStringList list;
    for (size_t i = seenQuestions; i < ui.questions().size(); ++i)
        if (const auto& q = ui.questions()[i]; q.kind == ScriptedUiService::Kind::Confirm)
            list << q.text;
    return list;
}
