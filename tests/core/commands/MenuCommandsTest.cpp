// The Module menu on the active window, Save Settings and Restore, the
// Specials and Utility menus, Register LogIn and the Help menu.
#include "CommandsFixture.h"

#include "core/MessRes.h"
#include "core/Stringhl.h"
#include "core/childwin/FChlVoid.h"
#include "core/childwin/LayerServices.h"
#include "datasets/FFilter.h"
#include "components/trees/ChkTreeV.h"
#include "datasets/DBGridEdit.h"
#include "datasets/EnhDBGrd.h"
#include "datasets/EnhQuery.h"
#include "datasets/FTables.h"
#include "dbtools/RegisterTools.h"
#include "platform/dbengine/Database.h"
#include "platform/os/Registry.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>

namespace {

// The tools of the test, put back afterwards.
class ToolsOverride {
public:
    // Saves the global tool map and empties it, so a test sees only the tools it inserts; the
    // destructor puts the saved map back.
    ToolsOverride() : m_saved(LayerServices().ToolDialogs) { LayerServices().ToolDialogs.clear(); }
    ~ToolsOverride() { LayerServices().ToolDialogs = m_saved; }

private:
    QHash<QString, std::function<void(QWidget*)>> m_saved;
};

} // namespace

class MenuCommandsTest : public CommandsTest {
protected:
    // A table object on CUST with its window open and active.
    TFormNVXChildTable* openTable(const QString& name = "Customers")
    {
        // The "Sales" database is made once per test; each call adds another table object on it.
        if (!sales)
            sales = addDatabase("Sales");
        table = addTable(sales, name);
        auto* window = dynamic_cast<TFormNVXChildTable*>(
            main->OpenTableObject(project().ObjectOfNode(table), main.get(), false));
        // The window becomes the active child, which the Module menu commands act on.
        if (window && window->mdiSubWindow())
            main->MdiArea()->setActiveSubWindow(window->mdiSubWindow());
        processEvents();
        return window;
    }

    TTreeNode* sales = nullptr;
    TTreeNode* table = nullptr;
};

TEST_F(MenuCommandsTest, ModuleMenuFollowsTheActiveWindowAndTheRights)
{
    main->show();
    // With no child window open, the Module menu and its items are disabled.
    EXPECT_FALSE(main->Item("ItemModule")->isEnabled());
    EXPECT_FALSE(main->Item("ItemModShowRec")->isEnabled());
    TFormNVXChildTable* window = openTable();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(main->ActiveMDIChild(), window);
    main->UpdateModuleMenu();
    for (const char* item : {"ItemModule", "ItemModSalvaImp", "ItemModRipristina", "ItemModShowRec",
                             "ItemModEditRec", "ItemModNewFilter", "ItemModLinksAdd"})
        EXPECT_TRUE(main->Item(item)->isEnabled()) << item;

    project().Rights = "100111"; // no right 2 or 3
    main->UpdateModuleMenu();
    for (const char* item : {"ItemModNewFilter", "ItemModDeleteFilter", "ItemModLinksAdd", "ItemModLinksEmpty"})
        EXPECT_FALSE(main->Item(item)->isEnabled()) << item;
    EXPECT_TRUE(main->Item("ItemModShowRec")->isEnabled());
    project().Rights = "011111"; // no right 1
    main->UpdateModuleMenu();
    EXPECT_FALSE(main->Item("ItemModEditRec")->isEnabled());

    // Closing the only child disables the Module menu again.
    window->Close();
    processEvents();
    EXPECT_FALSE(main->Item("ItemModule")->isEnabled());
    EXPECT_FALSE(main->Item("ItemModShowRec")->isEnabled());
}

TEST_F(MenuCommandsTest, ModuleItemsForwardToTheActiveWindow)
{
    main->show();
    TFormNVXChildTable* window = openTable();
    ASSERT_NE(window, nullptr);

    // Runs the query, so there is SQL for Copy SQL to put on the clipboard.
    window->ApplySelectedFilter(); // "All the Records"
    QApplication::clipboard()->clear();
    main->ModuleItemClick("ItemModCopySQL");
    EXPECT_TRUE(QApplication::clipboard()->text().contains("CUST")) << QApplication::clipboard()->text().toStdString();

    // New Filter selects the personal group first, then the window asks.
    QString selectedAtDialog;
    int dialogs = 0;
    const auto previous = TFormNVXChildDataSet::ExecFilterDialog;
    // Stands in for the filter dialog: it records the selected group and returns Rejected, so no
    // filter is added. The original is restored below.
    TFormNVXChildDataSet::ExecFilterDialog = [&](TFormEditFilter&) {
        ++dialogs;
        selectedAtDialog = window->TreeViewFilters()->Selected()->Text();
        return int(QDialog::Rejected);
    };
    // Starts from the all-records group, so the check below shows the command moving the selection
    // to the personal group.
    window->TreeViewFilters()->SetSelected(window->GroupNode(TFormNVXChildDataSet::fgAllRecords));
    main->ModuleItemClick("ItemModNewFilter");
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(selectedAtDialog, Msg::FilterPersonalFilters);

    // Whatever reaches the command, it checks the right itself.
    project().Rights = "110111";
    // The menu item is bypassed here, yet the dialog count stays at 1.
    main->ModuleItemClick("ItemModNewFilter");
    EXPECT_EQ(dialogs, 1);
    TFormNVXChildDataSet::ExecFilterDialog = previous;

    // Without a table or query window the command says so.
    window->Close();
    processEvents();
    forgetQuestions();
    main->ModuleItemClick("ItemModShowRec");
    EXPECT_EQ(messages().size(), 1);
}

TEST_F(MenuCommandsTest, SaveSettingsStoresAndRestoreRebuildsFromTheStoredDefinition)
{
    main->show();
    TFormNVXChildTable* window = openTable();
    ASSERT_NE(window, nullptr);
    TNorvexObject* object = project().ObjectOfNode(table);
    const QByteArray stored = object->Settings;

    // Restore drops what was not saved.
    window->QueryMaster()->ZOrderBy()->Clear();
    window->QueryMaster()->ZOrderBy()->Add("NAME DESC");
    window->Modified = true;
    QPointer<TFormNVXChildVoid> before = window;
    // The window is modified, yet Restore asks no confirmation. It destroys the window and builds
    // a new one from the stored settings, which stay unchanged.
    main->ItemModRipristinaClick();
    processEvents();
    EXPECT_TRUE(confirmations().isEmpty());
    auto* restored = dynamic_cast<TFormNVXChildTable*>(object->Window);
    ASSERT_NE(restored, nullptr);
    EXPECT_FALSE(before) << "the old window went";
    EXPECT_EQ(restored->QueryMaster()->ZOrderBy()->Text().trimmed(), "ID");
    EXPECT_EQ(object->Settings, stored);
    EXPECT_EQ(main->MDIChildren().size(), 1);

    // Save Settings stores the window's definition into its object.
    restored->QueryMaster()->ZOrderBy()->Clear();
    restored->QueryMaster()->ZOrderBy()->Add("NAME DESC");
    restored->Modified = true;
    project().Modified = false;
    // Stores the new ORDER BY in the object, clears the window's flag and marks the project
    // modified.
    main->ItemModSalvaImpClick();
    EXPECT_NE(object->Settings, stored);
    EXPECT_FALSE(restored->Modified);
    EXPECT_TRUE(project().Modified);

    // A definition that cannot be written leaves the stored one whole.
    const QByteArray saved = object->Settings;
    // This filter line makes writing the definition fail: the object keeps its last saved settings
    // and a single message appears.
    restored->SHPersonalFilters()->Strings()->Add(QStringLiteral("Ł=NAME = 'Łódź'"));
    forgetQuestions();
    main->ItemModSalvaImpClick();
    EXPECT_EQ(object->Settings, saved);
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].startsWith(Msg::UnableToModifyObject));
    restored->SHPersonalFilters()->Strings()->Clear();

    // A window without object cannot be saved nor restored.
    ui.answerConfirm(TConfirmResult::Yes);
    select(table);
    // Deleting the object, confirmed with Yes, leaves the window without an object; each of the
    // two commands then gives its own message, in order.
    main->ItemTreeDeleteClick();
    forgetQuestions();
    main->ItemModSalvaImpClick();
    main->ItemModRipristinaClick();
    EXPECT_EQ(messages(), (QStringList{Msg::UnableToModifyObject, Msg::UnableToOpenObject}));
}

// Restore closes the window first; live edits the database refuses to take
// keep it open with them, and then nothing more is said or changed.
TEST_F(MenuCommandsTest, RestoreOnAWindowThatKeepsItsEditsLeavesItAsItIs)
{
    main->show();
    TFormNVXChildTable* window = openTable();
    ASSERT_NE(window, nullptr);
    TNorvexObject* object = project().ObjectOfNode(table);
    const QByteArray stored = object->Settings;
    window->ApplySelectedFilter(); // "All the Records"
    // Live editing makes the Post below a pending update instead of a direct write.
    window->BtnBeginEditClick(nullptr);
    ASSERT_TRUE(window->LiveEditing());
    // The trigger makes the database refuse any update of CUST, so applying the pending edit
    // fails.
    databaseOf(sales)->Execute("CREATE TRIGGER refuse BEFORE UPDATE ON CUST BEGIN SELECT RAISE(ABORT, 'no changes "
                               "today'); END");
    window->QueryMaster()->Edit();
    window->QueryMaster()->FieldByName("NAME")->SetAsString("Zed");
    window->QueryMaster()->Post();
    ASSERT_TRUE(window->QueryMaster()->UpdatesPending());
    window->QueryMaster()->ZOrderBy()->Clear();
    window->QueryMaster()->ZOrderBy()->Add("NAME DESC");
    window->Modified = true;

    forgetQuestions();
    // Yes asks the window to apply its edits before closing; the refusal keeps the window, its
    // edits and its unsaved ORDER BY.
    ui.answerConfirm(TConfirmResult::Yes); // apply the edits: the database refuses them
    QPointer<TFormNVXChildTable> kept = window;
    main->ItemModRipristinaClick();
    processEvents();
    ASSERT_TRUE(kept);
    EXPECT_EQ(object->Window, window);
    EXPECT_TRUE(window->Modified) << "its unsaved settings are still offered for storing";
    EXPECT_TRUE(window->QueryMaster()->UpdatesPending());
    EXPECT_EQ(window->QueryMaster()->ZOrderBy()->Text().trimmed(), "NAME DESC");
    EXPECT_EQ(object->Settings, stored);
    // The refusal text from the trigger is the only message.
    ASSERT_EQ(messages().size(), 1) << messages().join('\n').toStdString();
    EXPECT_TRUE(messages()[0].contains("no changes today")) << messages()[0].toStdString();
    EXPECT_EQ(main->MDIChildren().size(), 1);

    // Undone, the edits let it go and it is made again from its stored definition.
    window->BtnCancelUpdClick(nullptr);
    main->ItemModRipristinaClick();
    processEvents();
    EXPECT_FALSE(kept);
    auto* restored = dynamic_cast<TFormNVXChildTable*>(object->Window);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->QueryMaster()->ZOrderBy()->Text().trimmed(), "ID");
}

// Customize Grid and Restore Default change the window's stored grid; Save
// Settings, and the question closing asks, store the window's definition
// into its object. Without right 3 no road to them changes anything.
TEST_F(MenuCommandsTest, WithoutRight3NoRoadChangesTheWindowsStoredGridOrDefinition)
{
    main->show();
    TFormNVXChildTable* window = openTable();
    ASSERT_NE(window, nullptr);
    TNorvexObject* object = project().ObjectOfNode(table);
    const QByteArray stored = object->Settings;
    window->ApplySelectedFilter();
    (*window->EnhDBGrid()->Columns())[0]->SetWidth(123);
    const QByteArray layout = window->EnhDBGrid()->SaveLayout();
    window->Modified = true;
    project().Modified = false;
    int customizing = 0;
    const auto previous = TEnhDBGrid::ExecCustomizeDialog;
    // Counts the customize dialogs and accepts them, so any dialog that opened would be visible as
    // a change.
    TEnhDBGrid::ExecCustomizeDialog = [&customizing](TFormDBGridEdit&) {
        ++customizing;
        return int(QDialog::Accepted);
    };

    project().Rights = "110111";
    main->UpdateModuleMenu();
    // Each road reaches a command another way. The last two both check the Save Settings item,
    // because SaveModifiedChildren stores definitions as that item does.
    const struct {
        const char* item;
        std::function<void()> road;
    } roads[] = {
        {"ItemModDoCustom", [this] { main->ModuleItemClick("ItemModDoCustom"); }},
        {"ItemModRestoreSet", [this] { main->ModuleItemClick("ItemModRestoreSet"); }},
        {"ItemModSalvaImp", [this] { main->ItemModSalvaImpClick(); }},
        {"ItemModSalvaImp", [this] { main->SaveModifiedChildren(); }},
    };
    // For each road the item is disabled, and running the road still changes no grid, settings or
    // project flag.
    for (const auto& r : roads) {
        SCOPED_TRACE(r.item);
        EXPECT_FALSE(main->Item(r.item)->isEnabled());
        r.road();
        EXPECT_EQ(customizing, 0);
        EXPECT_EQ(window->EnhDBGrid()->SaveLayout(), layout);
        EXPECT_EQ(object->Settings, stored);
        EXPECT_FALSE(project().Modified);
    }
    EXPECT_TRUE(window->Modified);
    EXPECT_TRUE(confirmations().isEmpty());
    // Closing it asks nothing and stores nothing.
    window->Close();
    processEvents();
    EXPECT_TRUE(confirmations().isEmpty());
    EXPECT_EQ(object->Settings, stored);
    TEnhDBGrid::ExecCustomizeDialog = previous;
}

TEST_F(MenuCommandsTest, SpecialsWindowOfAClassNotInTheBuildSaysSo)
{
    // A class not in the build opens no window; the message names the window in words.
    main->SpecialItemClick("TFormNVXChildMixer");
    EXPECT_TRUE(main->MDIChildren().isEmpty());
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].contains("Data Mixer"));
}

TEST_F(MenuCommandsTest, UtilityToolsRunBetweenDisconnectAndReconnect)
{
    ToolsOverride tools;
    TTreeNode* node = addDatabase("Sales");
    TDatabase* db = databaseOf(node);
    ASSERT_TRUE(db->Connected());
    QStringList calls;
    // Records whether the project database is connected while the tool runs. The alias manager
    // sees it disconnected, and it is connected again afterwards.
    LayerServices().ToolDialogs.insert("TFormAliasManager", [&](QWidget* parent) {
        EXPECT_EQ(parent, main.get());
        calls << QString("alias manager, project database connected: %1").arg(db->Connected());
    });
    LayerServices().ToolDialogs.insert("TFormShowInfo", [&](QWidget*) {
        calls << QString("table info, project database connected: %1").arg(db->Connected());
    });
    LayerServices().ToolDialogs.insert("TFormConsoleSQL", [&](QWidget*) { calls << "console"; });

    main->Item("ItemUtilAliasMan")->trigger();
    EXPECT_TRUE(db->Connected()) << "connected again after the tool";
    main->Item("ItemUtilInfo")->trigger();
    project().Rights = "101111";
    // After the rights change the console tool is never called, so only the first two calls are
    // recorded.
    main->Item("ItemUtilConsoleSQL")->trigger();
    EXPECT_EQ(calls, (QStringList{"alias manager, project database connected: 0",
                                  "table info, project database connected: 1"}));

    // A tool that is not in this build says so.
    main->Item("ItemUtilExlorer")->trigger();
    ASSERT_EQ(messages().size(), 1);
    EXPECT_EQ(messages()[0], "The tool \"DataBase Explorer\" is not part of the program yet.");
}

TEST_F(MenuCommandsTest, TheProgramRegistersItsDatabaseTools)
{
    TLayerServices services;
    // Fills a fresh services object, so the check does not depend on the global map.
    RegisterDatabaseTools(services);
    // Each entry must exist and hold a callable function.
    for (const char* name : {"TFormAliasManager", "TFormShowInfo", "TFormConsoleSQL", "TFormNVXBatch"})
        EXPECT_TRUE(services.ToolDialogs.contains(name) && services.ToolDialogs.value(name)) << name;
}

TEST_F(MenuCommandsTest, RegisterLogInKeepsTheDefaultLoginInMemory)
{
    ui.answerLogin("scott", "tiger", Msg::TitleDefaultLogIn);
    main->ItemUtilLogInClick();
    // The second login replaces the first; a password containing '|' is kept whole after the first
    // separator.
    ui.answerLogin("adams", "wood|pecker");
    main->ItemUtilLogInClick();
    EXPECT_EQ(main->SHRegPass()->Strings()->toQStringList(), QStringList{"DEFAULTLOGIN=adams|wood|pecker"});
    ASSERT_EQ(ui.questions().back().kind, ScriptedUiService::Kind::Login);
    EXPECT_EQ(main->GetLoginFor("DEFAULTLOGIN"), "adams|wood|pecker");
}

TEST_F(MenuCommandsTest, HelpSaysWhenPagesAreMissingAndHomeOpensOnlyWebAddresses)
{
    // With no help pages installed, the guide command reports it.
    main->ItemHelpGuidaClick();
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].contains("help pages are not installed"));

    QStringList opened;
    // Stands in for the browser, so the test sees which addresses would be opened.
    main->OpenWebAddress = [&](const QString& address) { opened << address; };
    const struct {
        const char* setting; // nullptr: not set
        bool opens;
    } cases[] = {
        {nullptr, false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"https:no-host", false},
        {"https://example.org/quarvel", true},
        {"http://example.org", true},
    };
    // Each case writes over the previous setting; the first case, with none, runs before any
    // write.
    for (const auto& c : cases) {
        if (c.setting) {
            TRegistry registry(dir.filePath("settings.conf"));
            ASSERT_TRUE(registry.OpenKey(TFormNorvexMain::kRegistryKey, true));
            // Written into the main window's own settings file and flushed, so the Home command
            // reads the new value.
            registry.WriteString("HomePage", c.setting);
            registry.Flush();
        }
        forgetQuestions();
        opened.clear();
        main->ItemHelpKQHomeClick();
        const QString what = c.setting ? QString(c.setting) : QString("not set");
        // Only http and https addresses with a host are opened; every other case opens nothing and
        // gives one message instead.
        EXPECT_EQ(opened.size(), c.opens ? 1 : 0) << what.toStdString();
        EXPECT_EQ(messages().size(), c.opens ? 0 : 1) << what.toStdString();
    }
}
