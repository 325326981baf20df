// The project tree's commands: their enabling by node kind and rights, the
// popup, New, Copy, Rename, Delete, Delete All and opening objects.
#include "CommandsFixture.h"

#include "core/MessRes.h"
#include "core/StreamHL.h"
#include "core/childwin/FChlVoid.h"
#include "components/trees/ChkTreeV.h"
#include "datasets/EnhQuery.h"
#include "datasets/FTables.h"
#include "platform/dbengine/Database.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <functional>

namespace {

// The popup's items in the order of each case's six-character popup string, so character i of that
// string gives the expected state of kPopupItems[i].
const char* const kPopupItems[] = {"ItemTreeNew", "ItemTreeRename", "ItemTreeEdit",
                                   "ItemTreeDouble", "ItemTreeDelete", "ItemTreeEraseAll"};
// The Project menu's items, index for index with kPopupItems. Each one is expected enabled only
// when its popup twin is and the case's menuFollows is true.
const char* const kMenuItems[] = {"ItemPrjNew", "ItemPrjRename", "ItemPrjEdit",
                                  "ItemPrjDouble", "ItemPrjDelete", "ItemPrjEraseAll"};

// A database that tells when it is freed.
class TTrackedDatabase : public TDatabase {
public:
    // Keeps a reference to a flag owned by the test, so the flag must outlive this object. The
    // destructor sets it, which lets a test see whether a refused database was deleted.
    explicit TTrackedDatabase(bool& gone) : m_gone(gone) {}
    ~TTrackedDatabase() override { m_gone = true; }

private:
    bool& m_gone;
};

} // namespace

// Rights are read by position: right N is the N-th character. So "101111" withholds right 2,
// "110111" withholds right 3 and "110100" withholds rights 3 and 5. For "report without right 3"
// the popup stays "011110" but menuFollows is false, so all six Project menu items are expected
// off.
TEST_F(CommandsTest, CommandsAreEnabledByNodeKindAndRights)
{
    TTreeNode* sales = addDatabase("Sales");
    TTreeNode* table = addTable(sales, "Customers");
    TTreeNode* script = addObject(subfolder(sales, Msg::FolderSQLScripts), "Fix");
    TTreeNode* form = addObject(project().DataForms, "Entry");
    TTreeNode* report = addObject(project().Reports, "Monthly");

    const struct {
        const char* what;
        // Each node is fetched through a function when its case runs, not when the table is built.
        std::function<TTreeNode*()> node;
        const char* rights;
        // New, Rename, Edit, Copy, Delete, Delete All of the popup.
        const char* popup;
        bool menuFollows; // the Project menu shows the same (else all off)
        bool addTables;
    } cases[] = {
        {"root", [&] { return project().Root; }, "111111", "011000", true, false},
        {"DataBases folder", [&] { return project().DataBases; }, "111111", "100000", true, false},
        {"Reports folder", [&] { return project().Reports; }, "111111", "100001", true, false},
        {"data form", [&] { return form; }, "111111", "001110", true, false},
        {"report", [&] { return report; }, "111111", "011110", true, false},
        {"database", [&] { return sales; }, "111111", "011010", true, true},
        {"Tables subfolder", [&] { return subfolder(sales, Msg::FolderTables); }, "111111", "100001", true, false},
        {"table", [&] { return table; }, "111111", "001110", true, false},
        {"SQL script", [&] { return script; }, "111111", "011110", true, false},
        {"Batches folder without right 2", [&] { return project().Batches; }, "101111", "000001", true, false},
        {"SQL script without right 2", [&] { return script; }, "101111", "010110", true, false},
        {"report without right 3", [&] { return report; }, "110111", "011110", false, false},
        {"root without rights 3 and 5", [&] { return project().Root; }, "110100", "010000", false, false},
    };
    for (const auto& c : cases) {
        // The rights are set before the node is selected, and every item is checked after the
        // selection.
        project().Rights = QString::fromLatin1(c.rights);
        select(c.node());
        for (int i = 0; i < 6; ++i) {
            const bool expected = c.popup[i] == '1';
            EXPECT_EQ(main->Item(kPopupItems[i])->isEnabled(), expected) << c.what << " " << kPopupItems[i];
            EXPECT_EQ(main->Item(kMenuItems[i])->isEnabled(), expected && c.menuFollows)
                << c.what << " " << kMenuItems[i];
        }
        // Add Tables is expected on only in the "database" case.
        EXPECT_EQ(main->Item("ItemPrjAddTabs")->isEnabled(), c.addTables) << c.what;
    }
}

TEST_F(CommandsTest, RightClickSelectsTheNodeAndOpensThePopupOnlyWithRight3)
{
    TTreeNode* report = addObject(project().Reports, "Monthly");
    main->show();
    main->TreeViewPrj()->FullExpand();
    processEvents();
    // The window is shown and the tree expanded first so that the report's row has a laid-out
    // rectangle. A row with no rectangle would give a null point, which the assertion catches.
    const QPoint at = main->TreeViewPrj()->visualItemRect(report).center();
    ASSERT_FALSE(at.isNull());

    // In both passes the right-click moves the selection from the root to the report. The popup
    // opens only in the pass that keeps right 3, the third character. It is hidden after each pass
    // so the next one starts with it closed.
    for (const bool right3 : {true, false}) {
        project().Rights = right3 ? "111111" : "110111";
        select(project().Root);
        main->TreeViewPrjMouseDown(Qt::RightButton, at.x(), at.y());
        EXPECT_EQ(main->TreeViewPrj()->Selected(), report);
        EXPECT_EQ(main->PopupMenuTree()->isVisible(), right3) << "right 3: " << right3;
        main->PopupMenuTree()->hide();
    }
    // No node under the mouse: nothing happens.
    project().Rights = "111111";
    select(project().Root);
    // The click lands two pixels inside the bottom-left corner of the viewport, where the test
    // expects no row.
    main->TreeViewPrjMouseDown(Qt::RightButton, 2, main->TreeViewPrj()->viewport()->height() - 2);
    EXPECT_EQ(main->TreeViewPrj()->Selected(), project().Root);
    EXPECT_FALSE(main->PopupMenuTree()->isVisible());
}

TEST_F(CommandsTest, NewRefusesTakenAndBadNamesAndLeavesNoDatabaseBehind)
{
    addDatabase("Sales");
    const struct {
        const char* name;
        bool accepted;
    } cases[] = {
        {"Sales", false}, {"sales", false}, {"Tab\tName", false}, {"Two.Parts", false}, {"Stock", true},
    };
    for (const auto& c : cases) {
        bool gone = false;
        TTrackedDatabase* made = nullptr;
        // Stands in for the object editor. It takes the name from the case, gives a description
        // and an open SQLite database on the fixture's file, and returns true as if the user
        // confirmed.
        main->RunObjectEditorHook = [&](TTreeNode*, TNorvexObject*, QString& name, QString& description,
                                        TComponent*& component) {
            name = QString::fromLatin1(c.name);
            description = "new one";
            // A fresh database is made for each case. A refused name must delete it, which sets
            // gone. An accepted one keeps it as the object's window.
            made = new TTrackedDatabase(gone);
            made->SetDatabaseName("QUARVEL->" + name);
            made->SetDriverName("SQLITE");
            made->Params()->Add("DATABASE NAME=" + databaseFile);
            made->SetLoginPrompt(false);
            made->Open();
            component = made;
            return true;
        };
        // Clears what earlier cases recorded, so the message count below belongs to this case
        // only.
        forgetQuestions();
        const int before = project().DataBases->Count();
        // Modified is cleared so a refusal can be shown to leave it false.
        project().Modified = false;
        select(project().DataBases);
        main->ItemTreeNewClick();
        // "Sales" is taken, "sales" differs from it only in letter case, "Tab\tName" holds a tab
        // and "Two.Parts" holds a dot. Each one must leave the folder's count unchanged, free the
        // database and give exactly one message that starts with UnableToCreateObject.
        if (!c.accepted) {
            EXPECT_EQ(project().DataBases->Count(), before) << c.name;
            EXPECT_TRUE(gone) << c.name << ": the refused database was freed";
            ASSERT_EQ(messages().size(), 1) << c.name;
            EXPECT_TRUE(messages()[0].startsWith(Msg::UnableToCreateObject)) << c.name;
            EXPECT_FALSE(project().Modified) << c.name;
            continue;
        }
        ASSERT_EQ(project().DataBases->Count(), before + 1);
        // The new node is appended, so it sits at index before, the old count.
        TTreeNode* node = project().DataBases->Item(before);
        EXPECT_EQ(node->Text(), "Stock");
        TNorvexObject* object = project().ObjectOfNode(node);
        EXPECT_EQ(object->Window, made);
        EXPECT_EQ(object->Description, "new one");
        EXPECT_TRUE(made->Connected());
        // The settings are expected to hold the database name built in the hook, "QUARVEL->Stock".
        EXPECT_TRUE(object->Settings.contains("QUARVEL->Stock"));
        EXPECT_TRUE(project().Modified);
        EXPECT_TRUE(messages().isEmpty());
    }
}

TEST_F(CommandsTest, RefusedNewTableWindowIsClosed)
{
    TTreeNode* sales = addDatabase("Sales");
    addTable(sales, "Customers");
    // The editor hands back a table window that is already attached and named "customers". That
    // name differs from the existing "Customers" only in letter case.
    main->RunObjectEditorHook = [&](TTreeNode*, TNorvexObject*, QString& name, QString&, TComponent*& component) {
        auto* window = new TFormNVXChildTable;
        window->SetCaption("[Tab] Sales.customers");
        main->AttachChild(window);
        component = window;
        name = "customers";
        return true;
    };
    select(subfolder(sales, Msg::FolderTables));
    main->ItemTreeNewClick();
    // Events are processed before the window list is read. The refused window must be gone, the
    // folder must still hold one table and the single message must quote the existing name.
    processEvents();
    EXPECT_TRUE(main->MDIChildren().isEmpty());
    EXPECT_EQ(subfolder(sales, Msg::FolderTables)->Count(), 1);
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].contains("\"Customers\""));
}

TEST_F(CommandsTest, NewWithoutTheRightsDoesNothing)
{
    int editorRuns = 0;
    // Counts editor runs and returns false, as if the editor were cancelled.
    main->RunObjectEditorHook = [&](TTreeNode*, TNorvexObject*, QString&, QString&, TComponent*&) {
        ++editorRuns;
        return false;
    };
    const struct {
        const char* rights;
        TTreeNode* folder;
    } cases[] = {{"110111", project().Reports}, {"101111", project().Batches}};
    for (const auto& c : cases) {
        project().Rights = c.rights;
        select(c.folder);
        main->ItemTreeNewClick();
    }
    EXPECT_EQ(editorRuns, 0);
    // With all rights the same Batches folder reaches the editor once. This shows that the earlier
    // refusals came from the rights and not from the folder.
    project().Rights = "111111";
    select(project().Batches);
    main->ItemTreeNewClick();
    EXPECT_EQ(editorRuns, 1);
}

TEST_F(CommandsTest, CopyKeepsTheSettingsButNotTheLayout)
{
    TTreeNode* report = addObject(project().Reports, "Monthly", "report settings");
    project().ObjectOfNode(report)->Layout = "stored layout";
    QString title;
    QString offeredDescription;
    // Records the dialog's title and the description it offers, then answers with a new name and
    // description as if the user confirmed.
    main->EditNameAndDescription = [&](const QString& t, QString& name, QString& description) {
        title = t;
        offeredDescription = description;
        name = "Weekly";
        description = "copied";
        return true;
    };
    select(report);
    // Copy is the "Double" item. The copy is appended at index 1, takes its settings from the
    // source, keeps no layout and uses the description typed in the dialog.
    main->ItemTreeDoubleClick();
    EXPECT_EQ(title, Msg::TitleNewObject);
    EXPECT_EQ(offeredDescription, "Monthly description");
    ASSERT_EQ(project().Reports->Count(), 2);
    const TNorvexObject* copy = project().ObjectOfNode(project().Reports->Item(1));
    EXPECT_EQ(project().Reports->Item(1)->Text(), "Weekly");
    EXPECT_EQ(copy->Settings, "report settings");
    EXPECT_TRUE(copy->Layout.isEmpty());
    EXPECT_EQ(copy->Description, "copied");
    EXPECT_TRUE(project().Modified);

    // A name already in the folder, in any letter case, is refused.
    main->EditNameAndDescription = [](const QString&, QString& name, QString&) {
        name = "MONTHLY";
        return true;
    };
    select(report);
    main->ItemTreeDoubleClick();
    EXPECT_EQ(project().Reports->Count(), 2);
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].startsWith(Msg::UnableToCreateObject));
}

TEST_F(CommandsTest, CopiedTableOpensBesideItsSourceUnderItsOwnCaption)
{
    TTreeNode* sales = addDatabase("Sales");
    TTreeNode* customers = addTable(sales, "Customers");
    main->EditNameAndDescription = [](const QString&, QString& name, QString&) {
        name = "Clients";
        return true;
    };
    select(customers);
    // Copying "Customers" as "Clients" puts a second table under the same database's Tables
    // folder.
    main->ItemTreeDoubleClick();
    TTreeNode* tables = subfolder(sales, Msg::FolderTables);
    ASSERT_EQ(tables->Count(), 2);
    // Both tables are opened. The window caption is "[Tab] " followed by database and table joined
    // by a dot, while the master query's caption drops the "[Tab] " prefix.
    TFormNVXChildVoid* source = main->OpenTableObject(project().ObjectOfNode(customers), main.get(), false);
    TFormNVXChildVoid* copy = main->OpenTableObject(project().ObjectOfNode(tables->Item(1)), main.get(), false);
    ASSERT_NE(source, nullptr);
    ASSERT_NE(copy, nullptr) << messages().join("|").toStdString();
    EXPECT_EQ(source->Caption(), "[Tab] Sales.Customers");
    EXPECT_EQ(copy->Caption(), "[Tab] Sales.Clients");
    EXPECT_EQ(dynamic_cast<TFormNVXChildTable*>(copy)->QueryMaster()->Caption(), "Sales.Clients");
    // The copy is found by its own caption, not by the source's.
    EXPECT_EQ(main->FindChildByCaption("[Tab] Sales.Clients"), copy);
}

TEST_F(CommandsTest, RenameChecksSiblingsAndKeepsDatabaseReferencesWorking)
{
    addObject(project().Reports, "Monthly");
    TTreeNode* weekly = addObject(project().Reports, "Weekly");
    TTreeNode* sales = addDatabase("Sales");
    TTreeNode* stock = addDatabase("Stock");
    addTable(sales, "Customers");
    TTreeNode* items = addTable(stock, "Items");
    // A scheme that names a window of Sales.
    addObject(project().Schemes, "Morning", "....[Tab] Sales.Customers....");
    QString newName;
    main->EditNameAndDescription = [&](const QString& title, QString& name, QString&) {
        EXPECT_EQ(title, Msg::TitleRenameObject);
        name = newName;
        return true;
    };
    const struct {
        const char* what;
        TTreeNode* node;
        const char* name;
        const char* expectedText;
        const char* messagePart; // "" when renamed without a message
    } cases[] = {
        {"sibling's name", weekly, "monthly", "Weekly", "already in"},
        {"database named by a scheme", sales, "Shop", "Sales", "Morning"},
        {"database whose tables only name themselves", stock, "Goods", "Goods", ""},
        {"report", weekly, " Daily ", "Daily", ""},
        {"project", project().Root, "Store", "Store", ""},
    };
    for (const auto& c : cases) {
        forgetQuestions();
        newName = QString::fromLatin1(c.name);
        select(c.node);
        main->ItemTreeRenameClick();
        EXPECT_EQ(c.node->Text(), QString::fromLatin1(c.expectedText)) << c.what;
        // A case expects a message exactly when its messagePart is not the empty string.
        if (*c.messagePart) {
            ASSERT_EQ(messages().size(), 1) << c.what;
            EXPECT_TRUE(messages()[0].contains(QString::fromLatin1(c.messagePart))) << c.what;
        } else {
            EXPECT_TRUE(messages().isEmpty()) << c.what;
        }
    }
    EXPECT_EQ(project().Name, "Store");
    ASSERT_NE(project().FindMenuItem(weekly), nullptr);
    // The mirror menu's item for weekly follows the rename.
    EXPECT_EQ(project().FindMenuItem(weekly)->text(), "Daily");

    // The renamed database's table opens under the new name; an open
    // window of a database's table keeps the database from being renamed.
    TFormNVXChildVoid* window = main->OpenTableObject(project().ObjectOfNode(items), main.get(), false);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Caption(), "[Tab] Goods.Items");
    EXPECT_EQ(main->OpenObjectByCaption(main.get(), "[Tab] Goods.Items", false), window);
    newName = "Depot";
    forgetQuestions();
    select(stock);
    // The open window of Items now blocks renaming Goods to "Depot", and the message names that
    // window.
    main->ItemTreeRenameClick();
    EXPECT_EQ(stock->Text(), "Goods");
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].contains("[Tab] Goods.Items"));
}

TEST_F(CommandsTest, DeleteAsksNamingWhatGoes)
{
    TTreeNode* sales = addDatabase("Sales");
    addTable(sales, "Customers");
    addTable(sales, "Orders");
    // Answering No keeps the database. The single question names it and counts its tables, queries
    // and SQL scripts: 2, 0 and 0 here. The connection stays open.
    ui.answerConfirm(TConfirmResult::No);
    select(sales);
    main->ItemTreeDeleteClick();
    EXPECT_EQ(project().DataBases->Count(), 1);
    ASSERT_EQ(confirmations().size(), 1);
    EXPECT_TRUE(confirmations()[0].contains("\"Sales\" with its 2 tables, 0 queries and 0 SQL scripts"));
    EXPECT_TRUE(databaseOf(sales)->Connected());
}

TEST_F(CommandsTest, DeletingADatabaseWithAnOpenTableWindowKeepsTheWindowUsable)
{
    TTreeNode* sales = addDatabase("Sales");
    TTreeNode* table = addTable(sales, "Customers");
    // A QPointer lets the test see whether the window was deleted.
    QPointer<TFormNVXChildVoid> window = main->OpenTableObject(project().ObjectOfNode(table), main.get(), false);
    ASSERT_TRUE(window);
    auto* tableWindow = dynamic_cast<TFormNVXChildTable*>(window.data());
    ASSERT_NE(tableWindow, nullptr);
    // Applying the selected filter opens the master query, so the deletion below has an active
    // query to stop.
    tableWindow->ApplySelectedFilter(); // "All the Records"
    processEvents();
    ASSERT_TRUE(tableWindow->QueryMaster()->Active());

    ui.answerConfirm(TConfirmResult::Yes);
    select(sales);
    main->ItemTreeDeleteClick();
    processEvents();
    // After the deletion the window survives, is no longer linked to any object and has its query
    // closed.
    EXPECT_EQ(project().DataBases->Count(), 0);
    ASSERT_TRUE(window);
    EXPECT_EQ(project().ObjectOfWindow(window), nullptr);
    EXPECT_FALSE(tableWindow->QueryMaster()->Active());
    // Showing its records again says that the database is gone; closing
    // it later asks nothing.
    forgetQuestions();
    // Applying the filter again gives one message and leaves the query closed.
    tableWindow->ApplySelectedFilter();
    processEvents();
    EXPECT_FALSE(tableWindow->QueryMaster()->Active());
    EXPECT_EQ(messages().size(), 1) << messages().join("|").toStdString();
    // The window is marked modified, yet closing it asks no question. The project stays modified
    // from the deletion.
    tableWindow->Modified = true;
    forgetQuestions();
    window->Close();
    processEvents();
    EXPECT_TRUE(confirmations().isEmpty());
    EXPECT_TRUE(project().Modified);
}

TEST_F(CommandsTest, DeleteAllAsksAndAnsweringNoChangesNothing)
{
    addObject(project().Reports, "Monthly");
    addObject(project().Reports, "Weekly");
    // Answering No leaves both reports and Modified unchanged. The single question starts with
    // AskDeleteAllObjects and lists both names.
    ui.answerConfirm(TConfirmResult::No);
    select(project().Reports);
    main->ItemTreeEraseAllClick();
    EXPECT_EQ(project().Reports->Count(), 2);
    EXPECT_FALSE(project().Modified);
    ASSERT_EQ(confirmations().size(), 1);
    EXPECT_TRUE(confirmations()[0].startsWith(Msg::AskDeleteAllObjects));
    EXPECT_TRUE(confirmations()[0].contains("Monthly") && confirmations()[0].contains("Weekly"));

    ui.answerConfirm(TConfirmResult::Yes);
    // The Reports folder is still selected. Answering Yes empties it along with its submenu in the
    // mirror menu.
    main->ItemTreeEraseAllClick();
    EXPECT_EQ(project().Reports->Count(), 0);
    EXPECT_EQ(project().FindMenuItem(project().Reports)->menu()->actions().size(), 0);
    EXPECT_TRUE(project().Modified);
}

TEST_F(CommandsTest, MirrorMenuShowsWhileTheTreeIsHiddenAndOpensObjects)
{
    TTreeNode* sales = addDatabase("Sales");
    TTreeNode* table = addTable(sales, "Customers");
    main->show();
    processEvents();
    // While the tree shows, a right-click on the form opens no mirror menu. After BtnClosePrjClick
    // the same click opens it.
    main->FormMouseUp(Qt::RightButton, QPoint(50, 50));
    EXPECT_FALSE(main->PopupMenuMain()->isVisible());
    main->BtnClosePrjClick();
    main->FormMouseUp(Qt::RightButton, QPoint(50, 50));
    EXPECT_TRUE(main->PopupMenuMain()->isVisible());

    // The menu shows the project as it is, down to a database's tables.
    QAction* item = project().FindMenuItem(table);
    ASSERT_NE(item, nullptr);
    item->trigger();
    main->PopupMenuMain()->hide();
    TNorvexObject* object = project().ObjectOfNode(table);
    ASSERT_NE(object->Window, nullptr) << messages().join("|").toStdString();
    ASSERT_EQ(main->MDIChildren().size(), 1);
    EXPECT_EQ(main->MDIChildren()[0], object->Window);
}

TEST_F(CommandsTest, EnterOnATableOrQueryOpensIt)
{
    TTreeNode* sales = addDatabase("Sales");
    TTreeNode* table = addTable(sales, "Customers");
    // The key event is sent straight to the tree view, so it is handled before sendEvent returns.
    const auto pressEnter = [this](TTreeNode* node) {
        select(node);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QCoreApplication::sendEvent(main->TreeViewPrj(), &press);
    };
    pressEnter(subfolder(sales, Msg::FolderTables)); // a folder opens nothing
    EXPECT_TRUE(main->MDIChildren().isEmpty());
    pressEnter(table);
    TNorvexObject* object = project().ObjectOfNode(table);
    ASSERT_NE(object->Window, nullptr) << messages().join("|").toStdString();
    ASSERT_EQ(main->MDIChildren().size(), 1);
    EXPECT_EQ(main->MDIChildren()[0], object->Window);
}

TEST_F(CommandsTest, RunningAScriptNeedsRight2)
{
    TTreeNode* sales = addDatabase("Sales");
    TTreeNode* script = addObject(subfolder(sales, Msg::FolderSQLScripts), "Fix");
    // Without right 2 ("101111"), double-clicking the script gives one "not allowed" message and
    // asks no question.
    project().Rights = "101111";
    select(script);
    main->TreeViewPrjDblClick();
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].contains("not allowed"));
    EXPECT_TRUE(confirmations().isEmpty());
}

TEST_F(CommandsTest, HintsTellWhatTheNodeIs)
{
    TTreeNode* sales = addDatabase("Sales");
    project().ObjectOfNode(sales)->Description = "The sales";
    main->show();
    main->TreeViewPrj()->FullExpand();
    processEvents();
    const struct {
        TTreeNode* node;
        const QString text;
    } cases[] = {
        {project().DataBases, Msg::HintDataBasesFolder},
        {project().Schemes, Msg::HintWindowsSchemesList},
        {sales, "The sales"},
        {subfolder(sales, Msg::FolderQueries), Msg::HintQueryModulesList},
        {project().ExternalModules, ""},
    };
    for (const auto& c : cases) {
        const QPoint at = main->TreeViewPrj()->visualItemRect(c.node).center();
        // Moving the mouse to the centre of a node's row sets the status text. A database shows
        // its own description, folders show their hint and the ExternalModules folder shows empty
        // text.
        main->TreeViewPrjMouseMove(at.x(), at.y());
        EXPECT_EQ(main->StatusText(), c.text) << c.node->Text().toStdString();
    }
}


TEST_F(CommandsTest, EditStoresTheEditorsResultAndKeepsANameThatIsTaken)
{
    addObject(project().Reports, "Monthly");
    TTreeNode* weekly = addObject(project().Reports, "Weekly", "old settings");
    QString offered;
    QString typed;
    // Checks that the editor gets weekly and its object, and records the name it is offered. It
    // then answers with the typed name, writes "new settings" into the stream holder's stream and
    // hands back the holder as the component.
    main->RunObjectEditorHook = [&](TTreeNode* node, TNorvexObject* object, QString& name, QString& description,
                                    TComponent*& component) {
        EXPECT_EQ(node, weekly);
        EXPECT_EQ(object, project().ObjectOfNode(weekly));
        offered = name;
        name = typed;
        description = "edited";
        main->StreamHolder()->GetStream()->write("new settings");
        component = main->StreamHolder();
        return true;
    };
    const struct {
        const char* typed;
        const char* expectedText;
        int messages;
    } cases[] = {{"Daily", "Daily", 0}, {"monthly", "Daily", 1}};
    for (const auto& c : cases) {
        typed = c.typed;
        forgetQuestions();
        project().Modified = false;
        select(weekly);
        main->ItemTreeEditClick();
        EXPECT_EQ(weekly->Text(), c.expectedText) << c.typed;
        EXPECT_EQ(messages().size(), c.messages) << c.typed;
        const TNorvexObject* object = project().ObjectOfNode(weekly);
        EXPECT_EQ(object->Description, "edited");
        EXPECT_TRUE(object->Settings.contains("new settings"));
        EXPECT_TRUE(project().Modified);
    }
    // The last editor run was offered "Daily", the name left by the first case.
    EXPECT_EQ(offered, "Daily");
}
