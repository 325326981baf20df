// The designers as the user meets them in the main window: a module
// designed from Project > New goes through OK, the project file and a new
// run; OK refuses what the project cannot store and keeps the design; the
// rest of the program waits; storing is the same every time; the windows
// the designer moved get their places back.
#include "DesignersFixture.h"

#include "analysis/anldesign/FANLInsp.h"
#include "analysis/custom/FChlCust.h"
#include "components/trees/MyTreeV.h"
#include "components/trees/TreeNode.h"
#include "core/childwin/FChlVoid.h"
#include "core/project/NVXPrj.h"
#include "datasets/EnhDBGrd.h"
#include "datasets/EnhQuery.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/Panel.h"
#include "platform/dbengine/DataSource.h"
#include "platform/dbengine/Fields.h"
#include "sample/SampleAnalysisModule.h"
#include "sample/SampleDataForm.h"

#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>

namespace {

// What the user builds: a sheet, a query of the orders, its data source
// and a grid over it.
TEnhQuery* designOrders(TFormANLObjInspect& inspector, const QString& name)
{
    // The name typed here is what OK later checks and stores; callers find the module in its
    // folder by this name.
    inspector.EditName()->setText(name);
    inspector.BtnNewSheetClick();
    // Each New button selects the node it adds, so each new component is read back from the
    // selected node.
    auto* sheet = dynamic_cast<TTabSheet*>(TInspectorFrame::NodeComponent(inspector.SelectedNode()));
    EXPECT_NE(sheet, nullptr);
    inspector.BtnNewQueryClick();
    auto* query = dynamic_cast<TEnhQuery*>(TInspectorFrame::NodeComponent(inspector.SelectedNode()));
    // What the query page writes.
    query->SetDatabaseName("QUARVEL->Sample");
    query->SetFreeWizard(true);
    query->SetFreeSQL(true);
    query->SQL()->SetText("SELECT ORDER_ID, STATUS FROM ORDERS");
    query->ZOrderBy()->Add("ORDER_ID");
    // Parameters are ignored only around ApplySQL and turned back on after it, as the query page
    // does.
    query->SetIgnoreParams(true);
    query->ApplySQL(false); // the wizard writes the statement of a closed query so
    query->SetIgnoreParams(false);
    inspector.BtnNewDSClick();
    auto* source = dynamic_cast<TDataSource*>(TInspectorFrame::NodeComponent(inspector.SelectedNode()));
    source->SetDataSet(query);
    // The sheet is selected again by its caption before the grid is drawn on its panel.
    inspector.SelectNode(inspector.TreeView()->FindNodeByText(sheet->Caption()));
    TFormNVXChildCustom* module = inspector.Module();
    TPanel* panel = nullptr;
    // The panel is the module component whose parent is the new sheet; if several matched, the
    // last one would be taken.
    for (int i = 0; i < module->ComponentCount(); ++i)
        if (auto* p = dynamic_cast<TPanel*>(module->Components(i)); p && p->Parent() == sheet)
            panel = p;
    EXPECT_NE(panel, nullptr);
    // Arming the grid tool and then clicking the panel adds a grid; the first grid is expected to
    // be named DataGrid1.
    inspector.Button("BtnNewGrid")->click();
    EXPECT_TRUE(inspector.Button("BtnNewGrid")->isChecked());
    panel->OnClick(panel);
    auto* grid = dynamic_cast<TEnhDBGrid*>(module->FindComponent("DataGrid1"));
    EXPECT_NE(grid, nullptr);
    // Grid to data source to query: the stored module must carry this chain, which the reopening
    // test checks.
    grid->SetDataSource(source);
    return query;
}

} // namespace

TEST_F(DesignersTest, ModuleFromProjectNewGoesThroughTheProjectFileAndRuns)
{
    TFormANLObjInspect* designer = newModule();
    ASSERT_NE(designer, nullptr);
    // DesignerOpen stays true from New until OK or Cancel lets the inspector go.
    EXPECT_TRUE(main->DesignerOpen());
    designOrders(*designer, "Orders Trend");
    designer->BtnOkClick();
    processEvents();
    EXPECT_EQ(inspector(), nullptr);
    EXPECT_FALSE(main->DesignerOpen());
    TTreeNode* node = nullptr;
    TNorvexObject* object = objectNamed(main->Project()->AnalysisModules, "Orders Trend", &node);
    ASSERT_NE(object, nullptr) << messages().join('\n').toStdString();
    EXPECT_NE(dynamic_cast<TFormNVXChildCustom*>(object->Window), nullptr);

    // Saved under a new name in the suite folder, so the shared sample file stays unchanged for
    // the other tests.
    const QString saved = QDir(folder->path()).filePath("Designed.qvb");
    // The scripted service answers the save dialog with this path.
    ui.answerSave(saved);
    ASSERT_TRUE(main->ItemMainSaveAsClick()) << messages().join('\n').toStdString();
    // Closed and destroyed before reopening, so the module can only come back from the saved file.
    main->CloseProject();
    main.reset();
    processEvents();

    main = openMain(saved);
    object = objectNamed(main->Project()->AnalysisModules, "Orders Trend", &node);
    ASSERT_NE(object, nullptr);
    select(node);
    main->OpenObjectOfNode(node);
    auto* module = dynamic_cast<TFormNVXChildCustom*>(object->Window);
    ASSERT_NE(module, nullptr) << messages().join('\n').toStdString();
    // RefreshAll opens the module's data; the query returns the 40 orders the fixture wrote
    // (small.orders = 40), ordered by ORDER_ID, so the first row has the lowest id, 1.
    module->RefreshAll();
    auto* query = dynamic_cast<TEnhQuery*>(module->FindComponent("Query1"));
    ASSERT_NE(query, nullptr);
    ASSERT_TRUE(query->Active()) << messages().join('\n').toStdString();
    EXPECT_EQ(query->RecordCount(), 40);
    EXPECT_EQ(query->FieldByName("ORDER_ID")->AsInteger(), 1);
    auto* grid = dynamic_cast<TEnhDBGrid*>(module->FindComponent("DataGrid1"));
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(grid->DataSource(), nullptr);
    EXPECT_EQ(grid->DataSource()->DataSet(), query);
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
}

// OK checks the name by the project's rules and writes the definition
// before the inspector lets go: a refusal says why, stores nothing, runs
// nothing, and leaves the design open to be mended.
TEST_F(DesignersTest, OkRefusesWhatTheProjectCannotStoreAndTheDesignGoesOn)
{
    TFormANLObjInspect* designer = newModule();
    ASSERT_NE(designer, nullptr);
    // QPointer becomes null when the inspector is deleted, which tells a closed designer from one
    // still open.
    const QPointer<TFormANLObjInspect> watch(designer);
    TEnhQuery* query = designOrders(*designer, "Trend");
    TFormNVXChildCustom* module = designer->Module();
    // Counted before any OK, so each refusal can be checked to have added no module.
    const int modulesBefore = main->Project()->AnalysisModules->Count();

    struct Case {
        const char* what;
        QString name;
        QString caption;
        const char* said;
    };
    // Each case spoils one thing, the module name or the query's caption, and gives text the
    // refusal message must contain.
    const Case cases[] = {
        {"a tab in the name", "Tab\tname", "Orders", "Tab"},
        {"a name the file cannot hold", QString::fromUtf8("Bad\u03A9name"), "Orders", "\u03A9"},
        {"the name of another module", kSampleAnalysisModule, "Orders", "same name"},
        {"a caption the file cannot hold", "Trend", QString::fromUtf8("\u8868 sales"), "\u8868"},
    };
    for (const Case& c : cases) {
        designer->EditName()->setText(c.name);
        query->SetCaption(c.caption);
        // The count of messages so far, so the check below sees exactly one new message for each
        // refused OK.
        const int said = messages().size();
        designer->BtnOkClick();
        processEvents();
        ASSERT_TRUE(watch) << c.what;
        EXPECT_EQ(designer->Result(), TInspectorFrame::Open) << c.what;
        EXPECT_EQ(designer->Module(), module) << c.what;
        EXPECT_TRUE(module->DesignMode) << c.what;
        EXPECT_TRUE(main->DesignerOpen()) << c.what;
        // The main toolbar stays disabled relative to the main window while the designer is open.
        EXPECT_FALSE(main->ToolBarMainMenu()->isEnabledTo(main.get())) << c.what;
        EXPECT_EQ(main->Project()->AnalysisModules->Count(), modulesBefore) << c.what;
        // One message, and no second one from a refresh.
        ASSERT_EQ(messages().size(), said + 1) << c.what;
        EXPECT_TRUE(messages().last().contains(QString::fromUtf8(c.said))) << c.what << ": "
                                                                          << messages().last().toStdString();
        // A refused OK must not run the design, so the query stays closed.
        EXPECT_FALSE(query->Active()) << c.what;
    }

    // Mended, the same design is stored.
    designer->EditName()->setText("Trend");
    query->SetCaption("Orders");
    const int said = messages().size();
    designer->BtnOkClick();
    processEvents();
    // This time OK stores the module and deletes the inspector, so the guard is null.
    EXPECT_FALSE(watch);
    TNorvexObject* object = objectNamed(main->Project()->AnalysisModules, "Trend");
    ASSERT_NE(object, nullptr);
    // The stored object keeps the very window that was designed, not a rebuilt one.
    EXPECT_EQ(object->Window, module);
    EXPECT_EQ(messages().size(), said) << messages().join('\n').toStdString();
}

TEST_F(DesignersTest, EditCannotGiveAModuleTheNameOfAnother)
{
    TFormANLObjInspect* designer = newModule();
    ASSERT_NE(designer, nullptr);
    // A plain OK with no components still stores a module named Second.
    designer->EditName()->setText("Second");
    designer->BtnOkClick();
    processEvents();
    TTreeNode* node = nullptr;
    ASSERT_NE(objectNamed(main->Project()->AnalysisModules, "Second", &node), nullptr);

    select(node);
    main->ItemTreeEditClick();
    designer = moduleInspector();
    ASSERT_NE(designer, nullptr);
    // The sample module's name in upper case: the check must ignore case, and the message must
    // quote the name as typed.
    designer->EditName()->setText(kSampleAnalysisModule.toUpper());
    designer->BtnOkClick();
    processEvents();
    // Refused: the same inspector stays open and the tree node keeps its old text.
    EXPECT_EQ(moduleInspector(), designer);
    EXPECT_EQ(node->Text(), "Second");
    ASSERT_FALSE(messages().isEmpty());
    EXPECT_TRUE(messages().last().contains(kSampleAnalysisModule.toUpper())) << messages().last().toStdString();
    designer->BtnCancelClick();
}

// New, OK; Edit, OK; closed, opened, Edit, OK: the same bytes each time.
TEST_F(DesignersTest, AModuleIsStoredTheSameWayEveryTime)
{
    TFormANLObjInspect* designer = newModule();
    ASSERT_NE(designer, nullptr);
    designOrders(*designer, "RT");
    designer->BtnOkClick();
    processEvents();
    TTreeNode* node = nullptr;
    TNorvexObject* object = objectNamed(main->Project()->AnalysisModules, "RT", &node);
    ASSERT_NE(object, nullptr);
    // The bytes stored by the first OK are the reference that every later OK must reproduce
    // exactly.
    const QByteArray first = object->Settings;
    EXPECT_FALSE(first.contains("TLineSeries")) << "the template chart's series are stored";

    // The first pass edits while the module's window is still open; the second closes it first, so
    // Edit must work from the stored object alone.
    for (bool reopen : {false, true}) {
        if (reopen) {
            auto* window = dynamic_cast<TFormNVXChildVoid*>(object->Window);
            ASSERT_NE(window, nullptr);
            window->Close();
            processEvents();
            // Closing the window must clear the object's Window pointer.
            ASSERT_EQ(object->Window, nullptr);
        }
        select(node);
        main->ItemTreeEditClick();
        designer = moduleInspector();
        ASSERT_NE(designer, nullptr);
        designer->BtnOkClick();
        processEvents();
        EXPECT_EQ(object->Settings, first) << (reopen ? "after reopening" : "edited at once");


    }
}

// While a designer is open the commands that open, edit or close project
// objects wait, whichever way they are reached.
TEST_F(DesignersTest, WhileADesignerIsOpenNothingElseOpensEditsOrCloses)
{
    TFormANLObjInspect* designer = newModule();
    ASSERT_NE(designer, nullptr);
    TTreeNode* formNode = nullptr;
    ASSERT_NE(objectNamed(main->Project()->DataForms, kSampleDataForm, &formNode), nullptr);
    // Counted so that none of the commands below may open or close a child window.
    const int windows = main->MDIChildren().size();

    // A right click on the main window; afterwards no menu of the main window may be visible.
    main->FormMouseUp(Qt::RightButton, QPoint(400, 300));
    for (QMenu* menu : main->findChildren<QMenu*>())
        EXPECT_FALSE(menu->isVisible()) << menu->objectName().toStdString();
    // Opening the data form by node and by caption, Edit, Delete and New on the tree, and closing
    // the project are each tried; the checks after them find nothing changed.
    main->OpenObjectOfNode(formNode);
    EXPECT_EQ(main->OpenObjectByCaption(main.get(), "[Frm] " + kSampleDataForm, true), nullptr);
    select(formNode);
    main->ItemTreeEditClick();
    main->ItemTreeDeleteClick();
    select(main->Project()->AnalysisModules);
    main->ItemTreeNewClick();
    // CloseProject reports its refusal by returning false.
    EXPECT_FALSE(main->CloseProject());
    processEvents();
    EXPECT_EQ(main->MDIChildren().size(), windows);
    EXPECT_EQ(inspector(), designer);
    EXPECT_NE(objectNamed(main->Project()->DataForms, kSampleDataForm), nullptr);
    EXPECT_TRUE(main->Project()->IsOpen());
    designer->BtnCancelClick();
    processEvents();
    EXPECT_FALSE(main->DesignerOpen());
}

// A designer un-maximizes the child windows while it is open; when it is
// done they are maximized again, and a window closed later keeps its own
// place as its layout.
TEST_F(DesignersTest, WindowsGetBackThePlacesTheDesignerTookAway)
{
    TFormNVXChildVoid* table = main->OpenObjectByCaption(main.get(), "[Tab] Sample.Customers", true);
    ASSERT_NE(table, nullptr) << messages().join('\n').toStdString();
    // Maximized first, so the test can see the designer take that state away and give it back.
    table->SetWindowState(wsMaximized);
    processEvents();
    ASSERT_TRUE(table->mdiSubWindow()->isMaximized());

    TFormANLObjInspect* designer = newModule();
    ASSERT_NE(designer, nullptr);
    processEvents();
    EXPECT_FALSE(table->mdiSubWindow()->isMaximized()) << "the designer shows beside the windows";
    designer->BtnCancelClick();
    processEvents();
    EXPECT_TRUE(table->mdiSubWindow()->isMaximized());

    TTreeNode* node = nullptr;
    // Item(0) of the first database is taken as its Tables folder, which holds Customers.
    TNorvexObject* object = objectNamed(main->Project()->DataBases->Item(0)->Item(0), "Customers", &node);
    ASSERT_NE(object, nullptr);
    table->Close();
    processEvents();
    // The layout written on close must record the maximized state given back after the designer,
    // not the normal state the designer forced.
    EXPECT_TRUE(object->Layout.contains("Form.State=MAXIM")) << object->Layout.toStdString();
}
