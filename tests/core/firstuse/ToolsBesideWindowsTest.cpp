// The main window's Utility tools that close the project's databases while
// they work, beside open data windows.
#include "CommandsFixture.h"

#include "core/childwin/LayerServices.h"
#include "datasets/EnhQuery.h"
#include "datasets/FTables.h"
#include "platform/classlib/ComponentStream.h"
#include "platform/dbengine/Fields.h"
#include "platform/dbengine/Query.h"

#include <QAction>

namespace {

// Fixture that opens one table window on a "Customers" table of a "Sales" database and swaps the
// Alias Manager dialog for a counter, so a test can tell whether the tool ran at all.
class ToolsBesideWindowsTest : public CommandsTest {
protected:
    void SetUp() override
    {
        CommandsTest::SetUp();
        // The tool dialog map is copied before the test entry is inserted, so TearDown can put the
        // map back as it was and later tests see the dialogs unchanged.
        saved = LayerServices().ToolDialogs;
        LayerServices().ToolDialogs.insert("TFormAliasManager", [this](QWidget*) { ++toolRuns; });
        TTreeNode* sales = addDatabase("Sales");
        // dynamic_cast yields null if the opened window is not a table window; the ASSERT below
        // then ends the setup before query() would dereference it.
        window = dynamic_cast<TFormNVXChildTable*>(
            main->OpenTableObject(project().ObjectOfNode(addTable(sales, "Customers")), main.get(), false));
        ASSERT_NE(window, nullptr);
        window->ApplySelectedFilter(); // "All the Records"
        processEvents();
        ASSERT_TRUE(query()->Active());
    }
    void TearDown() override
    {
        LayerServices().ToolDialogs = saved;
        CommandsTest::TearDown();
    }
    TEnhQuery* query() { return window->QueryMaster(); }
    void runTool() { main->Item("ItemUtilAliasMan")->trigger(); }

    decltype(TLayerServices::ToolDialogs) saved;
    TFormNVXChildTable* window = nullptr;
    int toolRuns = 0;
};

TEST_F(ToolsBesideWindowsTest, DataWindowsShowTheirRowsAgainAfterTheTool)
{
    // The cursor leaves the first row, so the tool closes the databases under a query that had a
    // position of its own.
    query()->Last();
    runTool();
    EXPECT_EQ(toolRuns, 1);
    ASSERT_TRUE(query()->Active()) << "the window was left without rows";
    EXPECT_EQ(query()->RecordCount(), 3);
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(ToolsBesideWindowsTest, ChangesNotYetStoredAreKeptAndTheToolWaits)
{
    struct Case {
        const char* what;
        void (*change)(TEnhQuery*);
    };
    const Case cases[] = {
        {"a row being edited",
         [](TEnhQuery* q) {
             q->Edit();
             q->FieldByName("NAME")->SetAsString("Changed");
         }},
        {"cached updates not applied",
         [](TEnhQuery* q) {
             q->Edit();
             q->FieldByName("NAME")->SetAsString("Changed");
             q->Post();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each pass reopens the query live with cached updates, so a change stays in the query and
        // is not yet stored; CanModify confirms the reopen took.
        query()->Close();
        query()->SetRequestLive(true);
        query()->SetCachedUpdates(true);
        query()->Open();
        ASSERT_TRUE(query()->CanModify());
        c.change(query());
        forgetQuestions();
        runTool();
        // A run count of 0 means the tool was refused; the one message must name both the window,
        // by its caption, and the tool.
        EXPECT_EQ(toolRuns, 0);
        ASSERT_EQ(messages().size(), 1);
        EXPECT_TRUE(messages()[0].contains(window->Caption())) << messages()[0].toStdString();
        EXPECT_TRUE(messages()[0].contains("\"Alias Manager\"")) << messages()[0].toStdString();
        ASSERT_TRUE(query()->Active());
        EXPECT_EQ(query()->FieldByName("NAME")->AsString(), "Changed");
        // Cancel drops the open edit and CancelUpdates the cached one, so the next pass starts
        // from the unchanged row.
        query()->Cancel();
        query()->CancelUpdates();
    }
}

TEST_F(ToolsBesideWindowsTest, AnSqlScriptObjectLeavesTheWindowsShowingWhatItWrote)
{
    TTreeNode* sales = project().DataBases->Item(0);
    TNorvexObject* script = project().AddObject(subfolder(sales, "SQL Scripts"), "Rename", nullptr);
    auto* exec = dynamic_cast<TQuery*>(main->QueryExec());
    ASSERT_NE(exec, nullptr);
    // The exec query carrying the UPDATE is streamed into the script object's Settings, and
    // RunSQLScriptObject is given that object.
    exec->SQL()->Assign(QStringList{"UPDATE CUST SET NAME = 'Zed' WHERE ID = 2"});
    script->Settings = WriteComponentRes(QString(), exec);
    // First then Next puts the window on the row with ID 2, the row the UPDATE renames, so the
    // asserts can check both that the place was kept and that the new name shows.
    query()->First();
    query()->Next();
    ASSERT_EQ(query()->FieldByName("NAME")->AsString(), "Bob");
    // The Yes is queued for the confirmation the script run asks before it executes.
    ui.answerConfirm(TConfirmResult::Yes);
    main->RunSQLScriptObject("Rename", script);
    ASSERT_TRUE(query()->Active());
    EXPECT_EQ(query()->FieldByName("ID")->AsInteger(), 2) << "the window kept its place";
    EXPECT_EQ(query()->FieldByName("NAME")->AsString(), "Zed");
}

} // namespace
