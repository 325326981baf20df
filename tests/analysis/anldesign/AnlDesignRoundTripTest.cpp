// A module designed through the inspector's own commands, handed to the
// main window on OK, stored, read back into a new module and run: what the
// user placed is there and shows the query's rows.
#include "analysis/anldesign/FANLInsp.h"

#include "analysis/custom/FChlCust.h"
#include "analysis/graph/FChlGraph.h"
#include "analysis/anldesign/RegisterDesigners.h"
#include "components/controls/RegisterSmallControls.h"
#include "components/pattern/PatPanel.h"
#include "components/trees/MyTreeV.h"
#include "components/trees/TreeNode.h"
#include "core/CoreClasses.h"
#include "core/childwin/FChlVoid.h"
#include "datasets/EnhDBGrd.h"
#include "datasets/EnhQuery.h"
#include "platform/chart/DBChart.h"
#include "platform/classlib/ComponentStream.h"
#include "platform/classlib/ScriptedUiService.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/Panel.h"
#include "platform/dbengine/DataSource.h"
#include "platform/dbengine/Database.h"
#include "platform/dbengine/Fields.h"
#include "support/NullMainServices.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Stores the module as the main window does on OK.
struct TStoringMain : NullMainServices {
    QByteArray stored;
    QString name;
    // Detaches first. Only an accepted design is prepared, written and named, and the call always
    // reports it handled.
    bool AnalysisDesignDone(TFormNVXChildVoid* window, const TDesignOutcome& outcome) override
    {
        if (outcome.detach)
            outcome.detach();
        if (outcome.accepted) {
            window->Prepare();
            stored = window->WriteDefinition();
            name = outcome.name;
        }
        return true;
    }
};

TEST(AnlDesignRoundTrip, DesignedModuleIsStoredReopenedAndRun)
{
    // Every class is registered so that reading the stored module can recreate its components by
    // class name.
    registerClasslibClasses();
    registerCoreClasses();
    registerPatternClasses();
    registerSmallControlClasses();
    registerChildWinClasses();
    registerFieldClasses();
    registerGraphClasses();
    registerCustomClasses();
    registerInspectors();

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TDatabase db;
    db.SetDatabaseName("INSPTEST");
    db.SetDriverName("SQLITE");
    // The query finds this database through the name INSPTEST.
    db.Params()->Add("DATABASE NAME=" + dir.filePath("insp.sqlite"));
    db.SetLoginPrompt(false);
    db.SetCreateIfMissing(true);
    db.Open();
    db.Execute("CREATE TABLE SALES (ID INTEGER PRIMARY KEY, CUST VARCHAR(10), QTY INTEGER)");
    db.Execute("INSERT INTO SALES VALUES (1, 'A', 5), (2, 'B', 7), (3, 'C', 9)");

    // Scripted replies take the place of dialogs for the rest of the test.
    ScriptedUiService ui;
    TUiServiceOverride useUi(ui);
    TStoringMain main;
    // Lets OK reach TStoringMain.AnalysisDesignDone.
    setMainServices(&main);

    // A new module as the main window makes it: no sheets, no samples.
    auto* module = new TFormNVXChildCustom(nullptr);
    // Removes the sample components, so only what the inspector adds gets stored.
    for (const char* sample : {"TabSheetGrid", "TabSheetGraph", "MemoTable", "QueryMaster", "DSMaster",
                               "DBFieldsCalc", "DBMasterStatCalc", "DBDatasetMixer"})
        delete module->FindComponent(QString::fromLatin1(sample));
    module->SetBounds(0, 0, 640, 480);
    auto* inspector = new TFormANLObjInspect;
    inspector->EditName()->setText("Sales");
    inspector->AttachModule(module);
    // The double layout gives the new sheet the two panels checked below.
    inspector->ChooseSheetLayout = [] { return int(TFormANLObjInspect::lyDouble); };

    inspector->BtnNewSheetClick();
    // Each New button selects the node it created, which yields the new component.
    auto* sheet = dynamic_cast<TTabSheet*>(TInspectorFrame::NodeComponent(inspector->SelectedNode()));
    ASSERT_NE(sheet, nullptr);
    inspector->BtnNewQueryClick();
    auto* query = dynamic_cast<TEnhQuery*>(TInspectorFrame::NodeComponent(inspector->SelectedNode()));
    ASSERT_NE(query, nullptr);
    // What the query page writes.
    query->SetDatabaseName("INSPTEST");
    query->SetFreeWizard(true);
    query->SetFreeSQL(true);
    query->SQL()->SetText("SELECT ID, CUST, QTY FROM SALES ORDER BY ID");
    inspector->BtnNewDSClick();
    auto* source = dynamic_cast<TDataSource*>(TInspectorFrame::NodeComponent(inspector->SelectedNode()));
    ASSERT_NE(source, nullptr);
    source->SetDataSet(query); // what the data source page writes

    // The sheet is selected again so that grid and graph go into its panels.
    inspector->SelectNode(inspector->TreeView()->FindNodeByText(sheet->Caption()));
    std::vector<TPanel*> panels;
    for (int i = 0; i < module->ComponentCount(); ++i)
        if (auto* p = dynamic_cast<TPanel*>(module->Components(i)); p && p->Parent() == sheet)
            panels.push_back(p);
    ASSERT_EQ(panels.size(), 2u);
    inspector->Button("BtnNewGrid")->click();
    // After a New button, clicking a panel places the control there: the grid in the second panel,
    // the graph in the first.
    panels[1]->OnClick(panels[1]);
    inspector->Button("BtnNewGraph")->click();
    panels[0]->OnClick(panels[0]);
    auto* grid = dynamic_cast<TEnhDBGrid*>(module->FindComponent("DataGrid1"));
    ASSERT_NE(grid, nullptr);
    grid->SetDataSource(source); // what the grid page writes
    ASSERT_NE(dynamic_cast<TDBChart*>(module->FindComponent("Graphic1")), nullptr);

    // OK hands the module to the main services, which store it under the name typed in EditName.
    inspector->BtnOkClick();
    EXPECT_EQ(inspector->Result(), TInspectorFrame::Accepted);
    EXPECT_EQ(main.name, "Sales");
    ASSERT_FALSE(main.stored.isEmpty());
    // Stored with its datasets closed, the module shows its data again.
    EXPECT_TRUE(query->Active());
    query->Close();
    delete inspector;
    delete module;

    TFormNVXChildCustom reopened;
    // The stored module is read into a fresh window, then prepared.
    reopened.ReadDefinition(main.stored);
    reopened.Prepare();
    EXPECT_EQ(reopened.Caption(), "[Anl] Sales");
    auto* readGrid = dynamic_cast<TEnhDBGrid*>(reopened.FindComponent("DataGrid1"));
    auto* readQuery = dynamic_cast<TEnhQuery*>(reopened.FindComponent("Query1"));
    ASSERT_TRUE(readGrid && readQuery);
    // After reading, the query stays closed until RefreshAll opens it.
    EXPECT_FALSE(readQuery->Active());
    ASSERT_NE(readGrid->DataSource(), nullptr);
    EXPECT_EQ(readGrid->DataSource()->DataSet(), readQuery);
    EXPECT_NE(dynamic_cast<TDBChart*>(reopened.FindComponent("Graphic1")), nullptr);
    // The grid sits in a panel of the stored sheet.
    EXPECT_EQ(TFormANLObjInspect::EnclosingSheet(readGrid), reopened.FindComponent("TabSheet1"));

    reopened.RefreshAll();
    ASSERT_TRUE(readQuery->Active());
    EXPECT_EQ(readQuery->RecordCount(), 3);
    // The first row by ID is customer A with QTY 5.
    EXPECT_EQ(readQuery->FieldByName("QTY")->AsInteger(), 5);
    readQuery->Close();
    // Clears the global main services so later tests do not reach this object.
    setMainServices(nullptr);
}

} // namespace
