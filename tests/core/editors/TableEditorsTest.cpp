// Table and query objects: their editors, Add Tables, and the windows of
// the Specials menu.
#include "EditorsFixture.h"

#include "core/childwin/LayerServices.h"
#include "datasets/EnhQuery.h"
#include "core/mainwin/FNewTab.h"
#include "datasets/FChlDSet.h"
#include "datasets/FTables.h"
#include "platform/classlib/Exceptions.h"
#include "platform/controls/Buttons.h"
#include "platform/dbengine/Fields.h"
#include "platform/dbengine/Query.h"
#include "platform/dbengine/Database.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

// Returns the master query's table list for a dataset window, or a one-item marker list for any
// other window, so a failed comparison prints a readable value instead of dereferencing a null
// cast.
QStringList zFrom(TFormNVXChildVoid* window)
{
    auto* table = dynamic_cast<TFormNVXChildDataSet*>(window);
    return table ? table->QueryMaster()->ZFrom()->toQStringList() : QStringList{"<no dataset window>"};
}

// Three tables whose names mix letter case, so the tests can check that names keep the catalog's
// spelling; "Orders" also meets objects named in another letter case below.
const QStringList kShopTables = {"CREATE TABLE Customers(id INTEGER PRIMARY KEY, name TEXT)",
                                 "CREATE TABLE order_Lines(id INTEGER PRIMARY KEY, qty INTEGER)",
                                 "CREATE TABLE Orders(id INTEGER PRIMARY KEY)"};

} // namespace

TEST_F(EditorsTest, NewTableObjectKeepsTheTableNameAsTheCatalogSpellsIt)
{
    TTreeNode* db = addSqliteDatabase("Shop", makeSqliteFile("shop.sqlite", kShopTables));
    // Driven when the dialog opens: it checks that all three tables are offered, picks
    // order_Lines, names the object Lines and presses OK.
    OnNextDialog([](QDialog& d) {
        auto* tables = Part<QComboBox>(d, "CBDBTables");
        EXPECT_EQ(tables->count(), 3);
        tables->setCurrentText("order_Lines");
        Part<QLineEdit>(d, "EditName")->setText("Lines");
        ClickOk(d);
    });
    QString name, description;
    TFormNVXChildVoid* window = nullptr;
    ASSERT_TRUE(main->EditTableObject(db, name, window, description));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(name, "Lines");
    EXPECT_EQ(window->Caption(), "[Tab] Shop.Lines");
    // The component name joins "FormTable", the database name and the object name: "FormTable" +
    // "Shop" + "Lines".
    EXPECT_EQ(window->Name(), "FormTableShopLines") << "stored under the name a copy would get";
    EXPECT_EQ(window->KindCode, 30);
    EXPECT_EQ(zFrom(window), QStringList{"order_Lines"});
    auto* query = dynamic_cast<TFormNVXChildDataSet*>(window)->QueryMaster();
    EXPECT_EQ(query->Caption(), "Shop.Lines");
    EXPECT_EQ(query->DatabaseName(), "QUARVEL->Shop");

    // Edit: the window's table is the one offered, and a new choice is taken.
    main->AddWindowMenuItem(window);
    // On editing, the dialog's title names the object and it preselects the window's current
    // table; choosing Orders must replace the query's table list.
    OnNextDialog([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Modify Table Lines");
        EXPECT_EQ(Part<QComboBox>(d, "CBDBTables")->currentText(), "order_Lines");
        Part<QComboBox>(d, "CBDBTables")->setCurrentText("Orders");
        Part<QLineEdit>(d, "EditName")->setText("All orders");
        ClickOk(d);
    });
    // Passing back the same window pointer makes the call modify that window instead of making
    // another one.
    ASSERT_TRUE(main->EditTableObject(db, name, window, description));
    EXPECT_EQ(zFrom(window), QStringList{"Orders"});
    EXPECT_EQ(window->Caption(), "[Tab] Shop.All orders");
    EXPECT_EQ(main->Menu("ItemWind")->actions().last()->text(), "[Tab] Shop.All orders");
}

TEST_F(EditorsTest, SavingSettingsWhileLiveEditingOffersTheEditsAndStoresTheWindowAsBeforeEditing)
{
    const QString file = makeSqliteFile("shop.sqlite", {"CREATE TABLE Customers(id INTEGER PRIMARY KEY, name TEXT)"});
    TTreeNode* db = addSqliteDatabase("Shop", file);
    // Two rows to edit; the trigger aborts any update that sets a name to 'bad', so applying that
    // value fails inside the database itself.
    databaseOf(db)->Execute("INSERT INTO Customers VALUES (1, 'Ann'), (2, 'Bob')");
    databaseOf(db)->Execute("CREATE TRIGGER NOBAD BEFORE UPDATE ON Customers WHEN NEW.name = 'bad' "
                            "BEGIN SELECT RAISE(ABORT, 'bad name'); END");
    OnNextDialog([](QDialog& d) {
        Part<QComboBox>(d, "CBDBTables")->setCurrentText("Customers");
        Part<QLineEdit>(d, "EditName")->setText("Customers");
        ClickOk(d);
    });
    QString name, description;
    TFormNVXChildVoid* made = nullptr;
    ASSERT_TRUE(main->EditTableObject(db, name, made, description));
    auto* window = dynamic_cast<TFormNVXChildDataSet*>(made);
    ASSERT_NE(window, nullptr);
    TTreeNode* node = nullptr;
    TNorvexObject* object = main->Project()->AddObject(subfolder(db, "Tables"), name, &node);
    ASSERT_NE(object, nullptr);
    object->Window = window;
    object->Settings = "stored before";

    TEnhQuery* query = window->QueryMaster();
    // Reapplies the SQL, starts live editing, moves `row` rows from the first and sets the name
    // field without posting, leaving an edit pending that StoreChildDefinition must handle.
    auto typeName = [&](int row, const QString& text) {
        ASSERT_TRUE(query->ApplySQL(true));
        window->BtnBeginEditClick(nullptr);
        ASSERT_TRUE(window->LiveEditing()) << messages().join('\n').toStdString();
        query->First();
        query->MoveBy(row);
        query->Edit();
        query->FieldByName("name")->SetAsString(text); // typed, not posted
    };
    // Reads through a separate query on the same database, so it shows only what reached the
    // table, not the rows cached in the window.
    auto storedNames = [&] {
        TQuery q;
        q.SetDatabaseName(databaseOf(db)->DatabaseName());
        q.SQL()->Add("SELECT name FROM Customers ORDER BY id");
        q.Open();
        QStringList out;
        for (; !q.Eof(); q.Next())
            out << q.Fields(0)->AsString();
        return out;
    };
    // The confirmation StoreChildDefinition asks before storing while edits are pending; answering
    // Yes applies them.
    const QString asked = "The changes made in " + window->Caption() + " have not been applied";

    // An apply that fails keeps the row and the stored settings.
    typeName(1, "bad");
    ui.answerConfirm(TConfirmResult::Yes, asked);
    // Applying "bad" hits the trigger and the exception leaves StoreChildDefinition, so the
    // settings keep "stored before" and the window stays in live editing.
    EXPECT_THROW(main->StoreChildDefinition(window, object), Exception);
    EXPECT_EQ(object->Settings, QByteArray("stored before"));
    EXPECT_TRUE(window->LiveEditing());
    EXPECT_TRUE(query->UpdatesPending()) << "the edit is still there to be corrected";
    EXPECT_EQ(storedNames(), (QStringList{"Ann", "Bob"}));
    // Cancelling the pending updates and ending editing lets the next typeName start from a window
    // that is not editing.
    window->BtnCancelUpdClick(nullptr);
    window->BtnEndEditClick(nullptr);

    // Applied: the row being typed reaches the table, and the stored
    // definition is the window's own, not the editing's.
    typeName(0, "Anna");
    ui.answerConfirm(TConfirmResult::Yes, asked);
    main->StoreChildDefinition(window, object);
    // No queued answer is left, so the confirmation was asked and answered.
    EXPECT_EQ(ui.pendingAnswers(), 0);
    EXPECT_EQ(storedNames(), (QStringList{"Anna", "Bob"}));
    ASSERT_NE(object->Settings, QByteArray("stored before"));
    // Reading the stored settings into a fresh table window shows the definition has live requests
    // and cached updates off, as the window was before editing began.
    TFormNVXChildTable again(nullptr);
    again.ReadDefinition(object->Settings);
    EXPECT_FALSE(again.QueryMaster()->RequestLive());
    EXPECT_FALSE(again.QueryMaster()->CachedUpdates());
}

// SQLite keeps mixed case unquoted and only quotes a name with a space; for PostgreSQL "orders"
// and "sales.orders" stay bare while "OrderLines" is quoted, each part of a dotted name is quoted
// on its own and an embedded double quote is doubled.
TEST(TableNames, QuotedOnlyWhereTheServerWouldLoseTheirLetters)
{
    struct Case {
        const char* driver;
        const char* listed;
        const char* sql;
    };
    const Case cases[] = {
        {"SQLITE", "order_Lines", "order_Lines"},
        {"SQLITE", "order lines", "\"order lines\""},
        {"POSTGRESQL", "orders", "orders"},
        {"POSTGRESQL", "OrderLines", "\"OrderLines\""},
        {"POSTGRESQL", "sales.orders", "sales.orders"},
        {"POSTGRESQL", "Sales.Big\"One", "\"Sales\".\"Big\"\"One\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.listed);
        EXPECT_EQ(TFormNewTable::SqlTableName(c.driver, c.listed), c.sql);
        // Converting the SQL form back must give the listed name, so the two functions undo each
        // other for every case.
        EXPECT_EQ(TFormNewTable::ListedTableName(c.sql), c.listed);
    }
}

TEST_F(EditorsTest, NewTableWithATakenNameIsRefusedInTheDialog)
{
    TTreeNode* db = addSqliteDatabase("Shop", makeSqliteFile("shop.sqlite", kShopTables));
    // An object "Orders" already exists; the name typed below differs only in letter case and must
    // still be refused.
    main->Project()->AddObject(subfolder(db, "Tables"), "Orders", nullptr);
    const int windows = int(main->MDIChildren().size());
    OnNextDialog([](QDialog& d) {
        Part<QComboBox>(d, "CBDBTables")->setCurrentText("Orders");
        Part<QLineEdit>(d, "EditName")->setText("orders");
        ClickOk(d);
        // After OK the dialog is still visible, so the refusal happens inside the dialog; Cancel
        // then closes it and the editor returns false.
        EXPECT_TRUE(d.isVisible());
        ClickCancel(d);
    });
    QString name, description;
    TFormNVXChildVoid* window = nullptr;
    EXPECT_FALSE(main->EditTableObject(db, name, window, description));
    EXPECT_EQ(window, nullptr);
    EXPECT_EQ(int(main->MDIChildren().size()), windows) << "no window is made for a refused name";
    EXPECT_TRUE(messages().last().startsWith("An Object with same name already exists!!"));
}

TEST_F(EditorsTest, AddTablesMakesObjectsForTheCheckedTablesAndSkipsTakenNames)
{
    TTreeNode* db = addSqliteDatabase("Shop", makeSqliteFile("shop.sqlite", kShopTables));
    TTreeNode* tables = subfolder(db, "Tables");
    // "ORDERS" already exists with settings "kept"; after Select All the table Orders clashes with
    // it regardless of case, is skipped and named in the message, and the existing object keeps
    // its settings.
    main->Project()->AddObject(tables, "ORDERS", nullptr)->Settings = "kept";
    OnNextDialog([](QDialog& d) {
        auto* list = Part<QListWidget>(d, "CheckListTabs");
        ASSERT_EQ(list->count(), 3);
        EXPECT_EQ(list->item(1)->text(), "order_Lines");
        Part<QPushButton>(d, "BtnSelectAll")->click();
        ClickOk(d);
    });
    main->AddTablesToDatabase(db, main->Project()->ObjectOfNode(db));
    // New object names take an upper-case first letter and lower-case rest: order_Lines becomes
    // Order_lines, Customers stays Customers.
    EXPECT_EQ(childNames(tables), (QStringList{"ORDERS", "Customers", "Order_lines"}));
    EXPECT_TRUE(main->Project()->Modified);
    EXPECT_TRUE(messages().last().contains("Orders")) << "the skipped table is named";
    EXPECT_EQ(main->Project()->ObjectOfNode(tables->Item(0))->Settings, "kept");
    // The window used while adding the tables is closed again, and the Tables folder is left
    // expanded.
    EXPECT_TRUE(main->MDIChildren().isEmpty()) << "the work window is gone";
    EXPECT_TRUE(tables->isExpanded());

    TNorvexObject* lines = main->Project()->ObjectOfNode(tables->Item(2));
    EXPECT_EQ(lines->Description, "QUARVEL->Shop - order_Lines");
    // Opening an added object builds its window from the object: the caption uses the object name
    // Order_lines, while the component name and the query's table keep the catalog's order_Lines.
    TFormNVXChildVoid* window = main->OpenTableObject(lines, main.get(), false);
    ASSERT_NE(window, nullptr) << messages().join('\n').toStdString();
    EXPECT_EQ(window->Caption(), "[Tab] Shop.Order_lines");
    EXPECT_EQ(window->Name(), "FormTableShoporder_Lines") << "each stored under its own component name";
    EXPECT_EQ(zFrom(window), QStringList{"order_Lines"});
}

TEST_F(EditorsTest, SpecialsWindowsTakeTheLowestFreeNumber)
{
    TFormNVXChildVoid* first = main->NewSpecialChild("TFormNVXChildMixer");
    TFormNVXChildVoid* second = main->NewSpecialChild("TFormNVXChildMixer");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->Caption(), "1 - Data Mixer");
    EXPECT_EQ(second->Caption(), "2 - Data Mixer");
    EXPECT_EQ(second->KindCode, 34);
    // Closing the first window frees number 1; processing events lets the close take effect before
    // the next window is numbered.
    first->Close();
    processEvents();
    TFormNVXChildVoid* third = main->NewSpecialChild("TFormNVXChildMixer");
    EXPECT_EQ(third->Caption(), "1 - Data Mixer") << "never a second window captioned 2";
    // With 1 and 2 in use the next free number is 3; an unknown class name makes no window and
    // returns null.
    EXPECT_EQ(main->NewSpecialChild("TFormNVXChildMixer")->Caption(), "3 - Data Mixer");
    EXPECT_EQ(main->NewSpecialChild("TFormSomethingElse"), nullptr);
}

TEST_F(EditorsTest, RefreshReachesTheAnalysisWindows)
{
    auto* mixer = dynamic_cast<TFormNVXChildMixer*>(main->NewSpecialChild("TFormNVXChildMixer"));
    ASSERT_NE(mixer, nullptr);
    // The mixer's counter shows that the refresh reached it exactly once.
    main->RefreshDependentChildren();
    EXPECT_EQ(mixer->refreshed, 1);
}

TEST_F(EditorsTest, QueryEditorNeedsTheSqlWizard)
{
    TTreeNode* db = addSqliteDatabase("Shop", makeSqliteFile("shop.sqlite", kShopTables));
    TLayerServices& hooks = LayerServices();
    const auto saved = hooks.EditQueryObjectWithWizard;
    // With the wizard hook cleared the editor refuses and says the wizard is missing; the saved
    // hook is put back after the second call.
    hooks.EditQueryObjectWithWizard = nullptr;
    QString name, description;
    TFormNVXChildVoid* window = nullptr;
    EXPECT_FALSE(main->EditQueryObject(db, name, window, description));
    EXPECT_TRUE(messages().last().contains("SQL wizard is not part of the program"));

    // With a wizard, its query becomes a new query window's query.
    int calls = 0;
    // The hook receives the new query, checks it is a fresh, non-action query on the Shop
    // database, and fills in a table, free SQL text, a name and a description.
    hooks.EditQueryObjectWithWizard = [&](TDataSet* query, bool actionMode, QString& n, QString& d, bool existing) {
        ++calls;
        EXPECT_FALSE(actionMode);
        EXPECT_FALSE(existing);
        auto* enh = dynamic_cast<TEnhQuery*>(query);
        EXPECT_EQ(enh->DatabaseName(), "QUARVEL->Shop");
        enh->ZFrom()->Assign(QStringList{"Orders"});
        enh->SetFreeSQL(true);
        enh->SQL()->Assign(QStringList{"SELECT * FROM Orders"});
        // The first call returns an empty name, which the editor rejects with "Invalid Name!"
        // before calling the wizard again; the second returns "Big orders", so calls ends at 2.
        n = calls == 1 ? QString() : "Big orders"; // an empty name is refused first
        d = "desc";
        return true;
    };
    ASSERT_TRUE(main->EditQueryObject(db, name, window, description));
    hooks.EditQueryObjectWithWizard = saved;
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(messages().last(), "Invalid Name!");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Caption(), "[Qry] Shop.Big orders");
    // The space in the object name becomes an underscore in the component name: "Big orders" gives
    // "FormQueryShopBig_orders".
    EXPECT_EQ(window->Name(), "FormQueryShopBig_orders");
    EXPECT_EQ(window->KindCode, 31);
    auto* query = dynamic_cast<TFormNVXChildDataSet*>(window)->QueryMaster();
    EXPECT_TRUE(query->FreeSQL());
    EXPECT_EQ(query->ZFrom()->toQStringList(), QStringList{"Orders"});
    EXPECT_EQ(query->SQL()->toQStringList(), QStringList{"SELECT * FROM Orders"});
    EXPECT_EQ(query->Caption(), "Shop.Big orders");
}

TEST_F(EditorsTest, KindsNotInTheProgramSaySoInsteadOfDoingNothing)
{
    TNorvexProject& project = *main->Project();
    TNorvexObject* form = project.AddObject(project.DataForms, "Entry", nullptr);
    TNorvexObject* report = project.AddObject(project.Reports, "Monthly", nullptr);
    QString name, description;
    TComponent* component = nullptr;
    TFormNVXChildVoid* noWindow = nullptr;
    // Each action is paired with text its message must contain; every one must add exactly one
    // question for the user rather than silently doing nothing.
    const std::vector<std::pair<std::function<void()>, QString>> cases = {
        {[&] { EXPECT_EQ(main->OpenDataFormObject(form), nullptr); }, "Data form windows are not part"},
        {[&] { EXPECT_FALSE(main->EditDataFormObject(name, description, noWindow)); }, "data form windows are not part"},
        {[&] { EXPECT_FALSE(main->EditAnalysisObject(name, description, noWindow)); },
         "analysis module windows are not part"},
        {[&] { EXPECT_FALSE(main->EditReportObject(name, description, component, report)); }, "Reports are not"},
        {[&] { main->RunReportObject(report); }, "Reports are not"},
    };
    for (const auto& [act, message] : cases) {
        SCOPED_TRACE(message.toStdString());
        const qsizetype asked = ui.questions().size();
        act();
        ASSERT_EQ(ui.questions().size(), asked + 1);
        EXPECT_TRUE(messages().last().contains(message)) << messages().last().toStdString();
    }
    // Neither the data form object nor the editor's out parameter gets a window.
    EXPECT_EQ(form->Window, nullptr);
    EXPECT_EQ(noWindow, nullptr);
}
