// The module inspector on a module as the main window hands it over: the
// tree, pages and buttons by selection, new components and sheets,
// placing, deleting, the clipboard, OK and Cancel, closing.
#include "analysis/anldesign/FANLInsp.h"

#include "analysis/DBStatis.h"
#include "analysis/custom/FChlCust.h"
#include "analysis/anldesign/ComponentClipboard.h"
#include "analysis/graph/FChlGraph.h"
#include "analysis/anldesign/RegisterDesigners.h"
#include "components/controls/RegisterSmallControls.h"
#include "components/pattern/PatPanel.h"
#include "core/CoreClasses.h"
#include "core/Stringhl.h"
#include "components/pattern/PatPanel.h"
#include "platform/controls/StdCtrls.h"
#include "core/childwin/FChlVoid.h"
#include "platform/classlib/ComponentStream.h"
#include "components/trees/MyTreeV.h"
#include "components/trees/TreeNode.h"
#include "core/childwin/LayerServices.h"
#include "datasets/EnhDBGrd.h"
#include "datasets/EnhQuery.h"
#include "datasets/memotab/MemoTab.h"
#include "platform/chart/ChartSeries.h"
#include "platform/chart/DBChart.h"
#include "platform/classlib/ScriptedUiService.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Panel.h"
#include "platform/controls/StdCtrls.h"
#include "support/NullMainServices.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QCheckBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A page that remembers what it was filled with.
class TRecordingPage : public TInspectorPage {
public:
    using TInspectorPage::TInspectorPage;
    // Fill only stores the component, so a test can read back through Component() which component
    // the inspector last gave this page (the grid page check further down relies on it).
    void Fill(TComponent* component) override { SetComponent(component); }
};

// The main window as far as the designer meets it.
struct TRecordingMain : NullMainServices {
    // Names that ObjectNameExists reports as taken; the lookup joins prefix and name and ignores
    // case, so a lowercase entry still collides with a capitalised name.
    QStringList existingNames;
    // Each help request is kept as "key#anchor", for example "TFormANLObjInspect#EditName".
    QStringList helpAsked;
    void ShowHelpTopic(const QString& key, const QString& anchor) override { helpAsked << key + "#" + anchor; }
    // outcomes and windows grow in step, one entry each per AnalysisDesignDone call, so index i of
    // both belongs to the same call.
    std::vector<TDesignOutcome> outcomes;
    std::vector<TFormNVXChildVoid*> windows;
    bool ObjectNameExists(const QString& prefix, const QString& name) override
    {
        return existingNames.contains(prefix + name, Qt::CaseInsensitive);
    }
    // Runs the outcome's detach callback when it has one, as the main window would, and accepts by
    // returning true; the Ok and Cancel tests then find the module out of design mode.
    bool AnalysisDesignDone(TFormNVXChildVoid* window, const TDesignOutcome& outcome) override
    {
        windows.push_back(window);
        outcomes.push_back(outcome);
        if (outcome.detach)
            outcome.detach();
        return true;
    }
};

// Each test gets a new module captioned "[Anl] Sales" at 640x480 and a new inspector, with main
// services pointed at TRecordingMain and user questions answered by the scripted UI service.
class AnlInspectorTest : public ::testing::Test {
protected:
    // Class and inspector registrations are global, so they run once for the whole suite rather
    // than before each test.
    static void SetUpTestSuite()
    {
        // What a stored module holds.
        registerClasslibClasses();
        registerCoreClasses();
        registerPatternClasses();
        registerSmallControlClasses();
        registerChildWinClasses();
        registerGraphClasses();
        registerCustomClasses();
        registerInspectors();
        // The ten names are the pages the tests expect for each kind of node; each is a
        // TRecordingPage whose object name is the page name, so ActivePageName and findChild by
        // that name work against it.
        for (const char* page : {"TabSPanels", "TabSGrid", "TabSGraph", "TabSLabel", "TabSDataS", "TabSQuery",
                                 "TabSMTable", "TabSDBFunc", "TabSMasterCalc", "TabSMixerDati"})
            RegisterInspectorPage("TFormANLObjInspect", page, [page](IInspectorHost& host, QWidget* parent) {
                return new TRecordingPage(host, QString::fromLatin1(page), parent);
            });
    }
    void SetUp() override
    {
        // Main services are installed before the module and inspector are built and removed only
        // after both are deleted.
        setMainServices(&main);
        module = new TFormNVXChildCustom(nullptr);
        module->SetCaption("[Anl] Sales");
        module->SetBounds(0, 0, 640, 480);
        inspector = new TFormANLObjInspect;
        // The name edit starts as the caption without its "[Anl] " prefix.
        inspector->EditName()->setText("Sales");
        // Sheet creation asks this lambda for a layout instead of the user, so newSheet decides
        // the layout by setting nextLayout first.
        inspector->ChooseSheetLayout = [this] { return nextLayout; };
    }
    void TearDown() override
    {
        // data() is null once the inspector has deleted itself (the close-box test), and deleting
        // null does nothing; module is null after the freed-module test for the same reason.
        delete inspector.data();
        delete module;
        setMainServices(nullptr);
    }

    // FindNodeByText gives null when no node has that text; childTexts then returns an empty list
    // because its loop checks parent first.
    TTreeNode* node(const QString& text) const { return inspector->TreeView()->FindNodeByText(text); }
    QStringList childTexts(TTreeNode* parent) const
    {
        QStringList texts;
        for (int i = 0; parent && i < parent->Count(); ++i)
            texts << parent->Item(i)->Text();
        return texts;
    }
    QToolButton* button(const char* name) const { return inspector->Button(QString::fromLatin1(name)); }
    // The ASSERT in this void helper returns only from the helper, so a missing node fails the
    // test but the caller's later lines still run.
    void select(const QString& text)
    {
        TTreeNode* n = node(text);
        ASSERT_NE(n, nullptr) << text.toStdString();
        inspector->SelectNode(n);
    }
    // Returns the component behind the node selected after the click, or null when that component
    // is not a TTabSheet.
    TTabSheet* newSheet(int layout)
    {
        nextLayout = layout;
        inspector->BtnNewSheetClick();
        return dynamic_cast<TTabSheet*>(TInspectorFrame::NodeComponent(inspector->SelectedNode()));
    }
    // Finds only direct children, scanning the module's components in their order; tests that take
    // [0] or front() depend on that order.
    template <class T>
    std::vector<T*> childrenOf(const TWinControl* parent) const
    {
        std::vector<T*> found;
        for (int i = 0; i < module->ComponentCount(); ++i)
            if (auto* c = dynamic_cast<T*>(module->Components(i)); c && c->Parent() == parent)
                found.push_back(c);
        return found;
    }

    TRecordingMain main;
    // Declared before useUi, so the override is built after the service and torn down before it.
    ScriptedUiService ui;
    TUiServiceOverride useUi{ui};
    TFormNVXChildCustom* module = nullptr;
    // A QPointer, so a test can see the inspector delete itself and TearDown cannot free it twice.
    QPointer<TFormANLObjInspect> inspector;
    int nextLayout = TFormANLObjInspect::lySimple;
};

TEST_F(AnlInspectorTest, AttachBuildsTheTreeAndDetachGivesTheModuleItsHandlersBack)
{
    // The key handler is recorded before attaching so the test can check that detaching puts the
    // same handler back.
    const QString keyHandler = module->OnKeyDown.handlerName();
    inspector->AttachModule(module);

    EXPECT_TRUE(module->DesignMode);
    EXPECT_TRUE(inspector->PanelButton()->isEnabled());
    EXPECT_EQ(inspector->RootNode()->Text(), "[Anl] Sales");
    EXPECT_EQ(childTexts(inspector->RootNode()),
              (QStringList{"Panels", "Data Sources", "Query SQL", "Memo Tables", "Calc. Fields Utility",
                           "Statistics Master", "Data Mixer"}));
    EXPECT_EQ(childTexts(node("Panels")), (QStringList{"Data Grid", "Graph"}));
    // Grids, then charts, then labels, each the last made first.
    EXPECT_EQ(childTexts(node("Data Grid")), (QStringList{"DBGridDetail", "DBGridMaster", "Label1"}));
    EXPECT_EQ(childTexts(node("Graph")), (QStringList{"DBChart", "LabelInvalidData"}));
    EXPECT_EQ(childTexts(node("Query SQL")), (QStringList{"QueryMaster"}));
    EXPECT_EQ(childTexts(node("Data Sources")), (QStringList{"DSMaster"}));
    EXPECT_EQ(inspector->ActivePageName(), "TabSForm");

    inspector->DetachModule(module);
    EXPECT_FALSE(module->DesignMode);
    EXPECT_EQ(module->OnKeyDown.handlerName(), keyHandler);
    // After detaching, the root node no longer holds a component.
    EXPECT_EQ(TInspectorFrame::NodeComponent(inspector->RootNode()), nullptr);
}

TEST_F(AnlInspectorTest, AttachingNoModuleDisablesTheToolBar)
{
    inspector->AttachModule(nullptr);
    EXPECT_FALSE(inspector->PanelButton()->isEnabled());
    EXPECT_EQ(inspector->RootNode()->Text(), "Form ???");
    EXPECT_EQ(inspector->ActivePageName(), "TabSVoid");
}

TEST_F(AnlInspectorTest, SelectionChoosesThePageAndTheButtons)
{
    inspector->AttachModule(module);
    // One row per node kind: the page it shows, whether Delete is enabled, whether Cut and Copy
    // are (they always agree here), and whether the placing buttons Grid and Label are.
    struct Case {
        const char* node;
        const char* page;
        bool deletable, cuttable, placement;
    };
    const Case cases[] = {
        {"Panels", "TabSVoid", false, false, false},
        {"Query SQL", "TabSVoid", false, false, false},
        {"Graph", "TabSPanels", true, false, true},
        {"DBGridMaster", "TabSGrid", true, false, false},
        {"DBChart", "TabSGraph", true, false, false},
        {"Label1", "TabSLabel", true, false, false},
        {"QueryMaster", "TabSQuery", true, true, false},
        {"DSMaster", "TabSDataS", true, true, false},
        {"MemoTable", "TabSMTable", true, true, false},
    };
    // The page control holding the module's sheets is the component behind the "Panels" node.
    auto* pages = dynamic_cast<TPageControl*>(TInspectorFrame::NodeComponent(node("Panels")));
    ASSERT_NE(pages, nullptr);
    for (const Case& c : cases) {
        select(c.node);
        EXPECT_EQ(inspector->ActivePageName(), c.page) << c.node;
        EXPECT_EQ(button("BtnDelete")->isEnabled(), c.deletable) << c.node;
        EXPECT_EQ(button("BtnCut")->isEnabled(), c.cuttable) << c.node;
        EXPECT_EQ(button("BtnCopy")->isEnabled(), c.cuttable) << c.node;
        EXPECT_EQ(button("BtnNewGrid")->isEnabled(), c.placement) << c.node;
        EXPECT_EQ(button("BtnNewLabel")->isEnabled(), c.placement) << c.node;
    }
    // A control's node shows the sheet that holds it.
    select("DBChart");
    EXPECT_EQ(pages->ActivePage()->Caption(), "Graph");
    select("DBGridMaster");
    EXPECT_EQ(pages->ActivePage()->Caption(), "Data Grid");
    auto* page = inspector->findChild<TInspectorPage*>("TabSGrid");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Component()->Name(), "DBGridMaster");
    // The user showing a sheet in the module selects its node.
    pages->SetActivePage(dynamic_cast<TTabSheet*>(TInspectorFrame::NodeComponent(node("Graph"))));
    pages->OnChange(pages);
    EXPECT_EQ(inspector->SelectedNode(), node("Graph"));
}

TEST_F(AnlInspectorTest, NewNonVisualComponentsTakeTheFirstFreeNameAndTheirPage)
{
    // A query already named "query1" takes the first candidate, so the new one becomes "Query2":
    // the free-name search ignores case and counts up from 1.
    auto* taken = new TEnhQuery(module);
    taken->SetName("query1");
    inspector->AttachModule(module);
    inspector->BtnNewQueryClick();
    auto* query = dynamic_cast<TEnhQuery*>(TInspectorFrame::NodeComponent(inspector->SelectedNode()));
    ASSERT_NE(query, nullptr);
    EXPECT_EQ(query->Name(), "Query2");
    EXPECT_EQ(query->Caption(), "Query2");
    // A new query starts on the "InternDBVrel" database and marks the module as modified.
    EXPECT_EQ(query->DatabaseName(), "InternDBVrel");
    EXPECT_EQ(inspector->SelectedNode()->Parent(), node("Query SQL"));
    EXPECT_EQ(inspector->ActivePageName(), "TabSQuery");
    EXPECT_TRUE(module->Modified);

    // The template already has a "MemoTable" but no "MemoTable1", so the count starts at 1 here.
    inspector->BtnNewMTableClick();
    EXPECT_EQ(inspector->SelectedNode()->Text(), "MemoTable1");
    inspector->BtnNewMastCalcClick();
    EXPECT_EQ(inspector->SelectedNode()->Text(), "MasterCalc1");
    EXPECT_EQ(inspector->ActivePageName(), "TabSMasterCalc");
    EXPECT_NE(dynamic_cast<TDBMasterStatCalc*>(TInspectorFrame::NodeComponent(inspector->SelectedNode())), nullptr);
}

// Series are the module's and a chart only shows them: deleting the chart
// (or its sheet) takes them along, and none is stored without its chart.
TEST_F(AnlInspectorTest, DeletingAChartOrItsSheetFreesItsSeries)
{
    // Counts every series the module owns, whichever chart shows it.
    const auto seriesCount = [this] {
        int n = 0;
        for (int i = 0; i < module->ComponentCount(); ++i)
            n += dynamic_cast<TChartSeries*>(module->Components(i)) != nullptr;
        return n;
    };
    // The template module comes with nine series, all belonging to its chart.
    ASSERT_EQ(seriesCount(), 9) << "the template chart's series";
    inspector->AttachModule(module);
    select("DBChart");
    inspector->BtnDeleteClick();
    EXPECT_EQ(module->FindComponent("DBChart"), nullptr);
    EXPECT_EQ(seriesCount(), 0);

    // A sheet holding a chart, deleted whole.
    TFormNVXChildCustom other;
    inspector->DetachModule(module);
    inspector->AttachModule(&other);
    // A Yes answer is scripted before the delete, because deleting a sheet asks for confirmation
    // while deleting the chart above did not.
    ui.answerConfirm(TConfirmResult::Yes);
    select("Graph");
    inspector->BtnDeleteClick();
    EXPECT_EQ(other.FindComponent("TabSheetGraph"), nullptr);
    EXPECT_EQ(other.FindComponent("Series1"), nullptr);
    inspector->DetachModule(&other);

    // A chart freed by other means leaves nothing to store either.
    TFormNVXChildCustom third;
    // The sheet is freed directly, bypassing the inspector, yet the stored definition must hold no
    // series.
    delete third.FindComponent("TabSheetGraph");
    EXPECT_FALSE(third.WriteDefinition().contains("TLineSeries"));
}

TEST_F(AnlInspectorTest, OneSheetShowsNoTabAndTwoShowBoth)
{
    // The module as the main window makes a new one: no sheets.
    delete module->FindComponent("TabSheetGrid");
    delete module->FindComponent("TabSheetGraph");
    inspector->AttachModule(module);
    TTabSheet* first = newSheet(TFormANLObjInspect::lySimple);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Caption(), "TabSheet1");
    // A lone sheet hides its tab; adding a second shows both, and deleting back to one hides it
    // again.
    EXPECT_FALSE(first->TabVisible());
    TTabSheet* second = newSheet(TFormANLObjInspect::lySimple);
    EXPECT_TRUE(first->TabVisible());
    EXPECT_TRUE(second->TabVisible());
    EXPECT_EQ(childTexts(node("Panels")), (QStringList{"TabSheet1", "TabSheet2"}));

    // Deleting a sheet asks first; No keeps it.
    ui.answerConfirm(TConfirmResult::No, "TabSheet2");
    inspector->BtnDeleteClick();
    EXPECT_EQ(module->FindComponent("TabSheet2"), second);
    ui.answerConfirm(TConfirmResult::Yes, "TabSheet2");
    // Held in a QPointer so the test can see the panel freed along with its sheet.
    QPointer<TPanel> panelOnSheet = childrenOf<TPanel>(second).front();
    inspector->BtnDeleteClick();
    EXPECT_EQ(module->FindComponent("TabSheet2"), nullptr);
    EXPECT_TRUE(panelOnSheet.isNull());
    EXPECT_EQ(childTexts(node("Panels")), (QStringList{"TabSheet1"}));
    EXPECT_FALSE(first->TabVisible());
    // No answer is left over, so exactly two confirmations were asked.
    EXPECT_EQ(ui.pendingAnswers(), 0);
}

TEST_F(AnlInspectorTest, TriplePanelSplitsTheLowerHalfInTwo)
{
    inspector->AttachModule(module);
    TTabSheet* sheet = newSheet(TFormANLObjInspect::lyTriple);
    ASSERT_NE(sheet, nullptr);
    const int h = sheet->ClientHeight();
    const int w = sheet->ClientWidth();
    ASSERT_GT(h, 100);
    const auto panels = childrenOf<TPanel>(sheet);
    const auto splitters = childrenOf<TSplitter>(sheet);
    ASSERT_EQ(panels.size(), 2u);
    ASSERT_EQ(splitters.size(), 1u);
    TPanel* lower = panels[0];
    TPanel* top = panels[1];
    EXPECT_EQ(lower->Align(), alBottom);
    // The lower panel gets half the client height, for example 200 of 400, and the full width.
    EXPECT_EQ(lower->Height(), h / 2);
    EXPECT_EQ(lower->Width(), w);
    EXPECT_EQ(top->Top(), 0);
    // Top panel, splitter and lower panel touch edge to edge with no gap or overlap.
    EXPECT_EQ(top->Top() + top->Height(), splitters[0]->Top());
    EXPECT_EQ(splitters[0]->Top() + splitters[0]->Height(), lower->Top());
    // The lower half: a panel at the bottom, a splitter above it, a panel above.
    const auto inner = childrenOf<TPanel>(lower);
    const auto innerSplitters = childrenOf<TSplitter>(lower);
    ASSERT_EQ(inner.size(), 2u);
    ASSERT_EQ(innerSplitters.size(), 1u);
    EXPECT_EQ(inner[0]->Top() + inner[0]->Height(), lower->ClientHeight());
    EXPECT_EQ(inner[1]->Top(), 0);
    EXPECT_EQ(inner[1]->Top() + inner[1]->Height(), innerSplitters[0]->Top());
    EXPECT_EQ(innerSplitters[0]->Top() + innerSplitters[0]->Height(), inner[0]->Top());
    // Every panel in this layout is drawn without an outer bevel.
    for (TPanel* p : {top, lower, inner[0], inner[1]})
        EXPECT_EQ(p->BevelOuter(), bvNone);
}

TEST_F(AnlInspectorTest, XPanelGivesFourPanelsTwoByTwo)
{
    inspector->AttachModule(module);
    TTabSheet* sheet = newSheet(TFormANLObjInspect::lyX);
    ASSERT_NE(sheet, nullptr);
    // Two rows: the first aligned to the bottom, the second filling the rest.
    const auto rows = childrenOf<TPanel>(sheet);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->Align(), alBottom);
    EXPECT_EQ(rows[1]->Align(), alClient);
    for (TPanel* row : rows) {
        const auto cells = childrenOf<TPanel>(row);
        ASSERT_EQ(cells.size(), 2u);
        EXPECT_EQ(cells[0]->Align(), alRight);
        // In each row the right cell takes half the row's client width, for example 320 of 640;
        // the left cell starts at 0 and ends before it, leaving room for the row's splitter.
        EXPECT_EQ(cells[0]->Width(), row->ClientWidth() / 2);
        EXPECT_EQ(cells[1]->Left(), 0);
        EXPECT_LT(cells[1]->Left() + cells[1]->Width(), cells[0]->Left());
        EXPECT_EQ(childrenOf<TSplitter>(row).size(), 1u);
    }
    // The upper row ends before the lower one begins, which leaves space for the splitter between
    // rows.
    EXPECT_LT(rows[1]->Top() + rows[1]->Height(), rows[0]->Top());
}

// For each layout, counts leaf panels (panels with no child panels) and splitters at any depth
// under the new sheet; lyX gives four leaves and three splitters, one between the rows and one in
// each row.
TEST_F(AnlInspectorTest, EveryLayoutGivesItsPanelsAndSplitters)
{
    inspector->AttachModule(module);
    struct Case {
        int layout;
        int leafPanels, splitters;
        TAlign firstAlign; // of the sheet's first panel
    };
    const Case cases[] = {
        {TFormANLObjInspect::lySimple, 1, 0, alClient}, {TFormANLObjInspect::lyDouble, 2, 1, alBottom},
        {TFormANLObjInspect::lyTriple, 3, 2, alBottom}, {TFormANLObjInspect::lyY, 3, 2, alBottom},
        {TFormANLObjInspect::lyT, 3, 2, alBottom},      {TFormANLObjInspect::lyK, 3, 2, alRight},
        {TFormANLObjInspect::lyX, 4, 3, alBottom},
    };
    for (const Case& c : cases) {
        TTabSheet* sheet = newSheet(c.layout);
        ASSERT_NE(sheet, nullptr);
        int leaves = 0;
        int splitters = 0;
        for (int i = 0; i < module->ComponentCount(); ++i) {
            auto* control = dynamic_cast<TControl*>(module->Components(i));
            // Sheets pile up in the module from one case to the next, so only controls whose
            // enclosing sheet is this case's sheet are counted.
            if (!control || TFormANLObjInspect::EnclosingSheet(control) != sheet)
                continue;
            if (auto* panel = dynamic_cast<TPanel*>(control)) {
                leaves += childrenOf<TPanel>(panel).empty();
                // Every panel takes the placing click.
                EXPECT_TRUE(panel->OnClick.assigned());
            }
            splitters += dynamic_cast<TSplitter*>(control) != nullptr;
        }
        EXPECT_EQ(leaves, c.leafPanels) << c.layout;
        EXPECT_EQ(splitters, c.splitters) << c.layout;
        EXPECT_EQ(childrenOf<TPanel>(sheet).front()->Align(), c.firstAlign) << c.layout;
    }
}

TEST_F(AnlInspectorTest, PlacingPutsTheComponentOnTheClickedPanel)
{
    inspector->AttachModule(module);
    TTabSheet* sheet = newSheet(TFormANLObjInspect::lyDouble);
    const auto panels = childrenOf<TPanel>(sheet);
    ASSERT_EQ(panels.size(), 2u);

    // The click leaves "New Grid" pressed; the next panel click places the grid and releases the
    // button.
    button("BtnNewGrid")->click();
    panels[0]->OnClick(panels[0]);
    auto* grid = dynamic_cast<TEnhDBGrid*>(module->FindComponent("DataGrid1"));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->Parent(), panels[0]);
    // A placed grid fills its panel, has raised cells and has editing turned off.
    EXPECT_EQ(grid->Align(), alClient);
    EXPECT_EQ(grid->CellStyle(), csRaised);
    EXPECT_FALSE(grid->Options() & dgBit(dgEditing));
    EXPECT_FALSE(button("BtnNewGrid")->isChecked());

    // "New Label" down and a click on the grid: the label goes on its panel.
    button("BtnNewLabel")->click();
    grid->OnCellClick(grid);
    auto* label = dynamic_cast<TLabel*>(module->FindComponent("Label2"));
    // The module already owns Label1, so the first free label name is Label2.
    ASSERT_NE(label, nullptr) << "Label1 is the module's own";
    EXPECT_EQ(label->Parent(), panels[0]);
    EXPECT_EQ(label->Caption(), "Label2");
    EXPECT_EQ(childTexts(node(sheet->Caption())), (QStringList{"DataGrid1", "Label2"}));
    // The node was added, not selected.
    EXPECT_EQ(inspector->SelectedNode(), node(sheet->Caption()));

    // A click on the grid now selects it.
    grid->OnCellClick(grid);
    EXPECT_EQ(inspector->SelectedNode(), node("DataGrid1"));

    // With "New Graph" down, a panel of another window releases the buttons.
    select(sheet->Caption());
    button("BtnNewGraph")->click();
    EXPECT_TRUE(button("BtnNewGraph")->isChecked());
    // A panel that is not part of the module: placing on it creates nothing and releases the
    // pressed button.
    TPanel foreign;
    inspector->PlacePendingComponent(&foreign);
    EXPECT_FALSE(button("BtnNewGraph")->isChecked());
    EXPECT_EQ(module->FindComponent("Graphic1"), nullptr);

    // A sheet titled like the grid does not take the grid's click.
    node(sheet->Caption())->SetText("DataGrid1");
    grid->OnCellClick(grid);
    EXPECT_EQ(TInspectorFrame::NodeComponent(inspector->SelectedNode()), grid);
}

TEST_F(AnlInspectorTest, PastedQueryKeepsItsNameOnlyWhereItIsFree)
{
    inspector->AttachModule(module);
    inspector->BtnNewQueryClick();
    // Copying the new query enables Paste.
    inspector->BtnCopyClick();
    ASSERT_TRUE(button("BtnPaste")->isEnabled());

    inspector->BtnPasteClick();
    // Pasting into the same module renames the copy to the first free name, Query2, while its
    // caption stays "Query1" and it is not active.
    EXPECT_EQ(inspector->SelectedNode()->Text(), "Query2");
    EXPECT_EQ(inspector->SelectedNode()->Parent(), node("Query SQL"));
    auto* pasted = dynamic_cast<TEnhQuery*>(module->FindComponent("Query2"));
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->Caption(), "Query1");
    EXPECT_FALSE(pasted->Active());

    // Another module has no Query1: the name stays.
    TFormNVXChildCustom other;
    inspector->DetachModule(module);
    inspector->AttachModule(&other);
    inspector->BtnPasteClick();
    EXPECT_EQ(inspector->SelectedNode()->Text(), "Query1");
    EXPECT_NE(dynamic_cast<TEnhQuery*>(other.FindComponent("Query1")), nullptr);
    inspector->DetachModule(&other);
}

TEST_F(AnlInspectorTest, DamagedClipboardIsRefusedWithAMessage)
{
    inspector->AttachModule(module);
    const int count = module->ComponentCount();
    // Fourteen bytes under the component MIME type that do not read back as a component; the paste
    // must ask one question and leave the component count unchanged.
    auto* mime = new QMimeData;
    mime->setData(kComponentMimeType, QByteArray("TPF0\x05TEvil\x03" "Bad", 14));
    QGuiApplication::clipboard()->setMimeData(mime);
    inspector->BtnPasteClick();
    ASSERT_EQ(ui.questions().size(), 1u);
    EXPECT_TRUE(ui.questions()[0].text.contains("cannot be pasted"));
    EXPECT_EQ(module->ComponentCount(), count);
}

TEST_F(AnlInspectorTest, PastedComponentTheTreeCannotShowIsRefusedWithAMessage)
{
    inspector->AttachModule(module);
    const int count = module->ComponentCount();
    // A timer and a grid: neither has a node.
    TFormNVXChildCustom source;
    auto* timer = new TTimer(&source);
    timer->SetName("Tick");
    // The cast gives the list one element type; the grid comes from a separate module so the paste
    // target keeps its own grid.
    for (TComponent* component : {static_cast<TComponent*>(timer), source.FindComponent("DBGridMaster")}) {
        ASSERT_NE(component, nullptr);
        CopyComponentToClipboard(component);
        const size_t asked = ui.questions().size();
        inspector->BtnPasteClick();
        // Each refused paste adds exactly one question, and the module is neither changed nor
        // marked modified.
        ASSERT_EQ(ui.questions().size(), asked + 1) << component->ClassName().toStdString();
        EXPECT_TRUE(ui.questions().back().text.contains("has no place in an analysis module"))
            << ui.questions().back().text.toStdString();
        EXPECT_EQ(module->ComponentCount(), count);
        EXPECT_FALSE(module->Modified);
    }
}

TEST_F(AnlInspectorTest, CutAndModuleKeysWorkOnlyOnNonVisualComponents)
{
    // The clipboard starts empty, so Paste cannot act either.
    QGuiApplication::clipboard()->clear();
    inspector->AttachModule(module);
    select("DBGridMaster");
    quint16 key = 'X';
    // OnKeyDown takes the key by reference; a command that acts sets it to 0, and one that cannot
    // act leaves it as it was.
    module->OnKeyDown(module, key, ssCtrl);
    EXPECT_NE(module->FindComponent("DBGridMaster"), nullptr);
    // A command that cannot act leaves its key to the window.
    EXPECT_EQ(key, 'X');
    for (quint16 disabled : {quint16('C'), quint16('V')}) {
        key = disabled;
        module->OnKeyDown(module, key, ssCtrl);
        EXPECT_EQ(key, disabled);
    }

    select("MemoTable");
    // On a memo table Ctrl+X cuts: the table goes, the clipboard holds it and its node disappears
    // from the tree.
    key = 'X';
    module->OnKeyDown(module, key, ssCtrl);
    EXPECT_EQ(module->FindComponent("MemoTable"), nullptr);
    EXPECT_TRUE(ClipboardHasComponent());
    EXPECT_EQ(childTexts(node("Memo Tables")), QStringList());

    // Ctrl+Z deletes a grid without asking.
    select("DBGridDetail");
    key = 'Z';
    module->OnKeyDown(module, key, ssCtrl);
    EXPECT_EQ(module->FindComponent("DBGridDetail"), nullptr);
    // The key is consumed, and the empty question list shows nothing was asked.
    EXPECT_EQ(key, 0);
    EXPECT_TRUE(ui.questions().empty());
}

TEST_F(AnlInspectorTest, CutKeepsAComponentThatCannotBeCopied)
{
    // The clipboard already holds another component before the cut is tried.
    CopyComponentToClipboard(module->FindComponent("QueryMaster"));
    auto* table = dynamic_cast<TMemoTable*>(module->FindComponent("MemoTable"));
    ASSERT_NE(table, nullptr);
    // A caption a stored stream cannot hold.
    table->SetCaption(QString::fromUtf8("\u8868"));
    inspector->AttachModule(module);
    select("MemoTable");
    inspector->BtnCutClick();
    // The cut fails on the copy step, so the table stays in the module and one message names it.
    EXPECT_EQ(module->FindComponent("MemoTable"), table);
    ASSERT_EQ(ui.questions().size(), 1u);
    EXPECT_TRUE(ui.questions()[0].text.contains("MemoTable cannot be copied"));
}

TEST_F(AnlInspectorTest, NameEditGivesTheModuleItsCaption)
{
    inspector->AttachModule(module);
    // Editing the name sets the module caption with the "[Anl] " prefix and passes it on to the
    // root node and the caption field.
    inspector->EditName()->setText("Revenue");
    EXPECT_EQ(module->Caption(), "[Anl] Revenue");
    EXPECT_EQ(inspector->RootNode()->Text(), "[Anl] Revenue");
    EXPECT_EQ(inspector->findChild<QLineEdit*>("EditFormCaption")->text(), "[Anl] Revenue");
}

TEST_F(AnlInspectorTest, AnEmptyNameEditTakesTheCaptionWithoutItsPrefix)
{
    struct Case {
        const char* caption;
        const char* name;
    };
    // Attaching fills the name edit from the caption: the "[Anl] " prefix is dropped ("[Anl]
    // Revenue" gives "Revenue", "[Anl] " gives ""), and a caption without the prefix is kept
    // whole.
    for (const Case& c : {Case{"[Anl] ", ""}, Case{"[Anl] Revenue", "Revenue"}, Case{"Old Module", "Old Module"}}) {
        auto* other = new TFormNVXChildCustom(nullptr);
        other->SetCaption(c.caption);
        TFormANLObjInspect fresh;
        fresh.AttachModule(other);
        EXPECT_EQ(fresh.EditName()->text(), c.name) << c.caption;
        // The module is detached before it is deleted; the inspector lives on until the end of the
        // iteration.
        fresh.DetachModule(other);
        delete other;
    }
}

TEST_F(AnlInspectorTest, FormPageShowsAndSwitchesTheModulesSelectors)
{
    // A line added to the module's info strings has to show up in the form page's memo.
    module->SHInfo()->Strings()->Add("Created by:\tNobody");
    inspector->AttachModule(module);
    auto* dates = inspector->findChild<QCheckBox*>("CBShowDTPick");
    auto* extern_ = inspector->findChild<QCheckBox*>("CBSelExtSrc");
    ASSERT_TRUE(dates && extern_);
    EXPECT_FALSE(dates->isChecked());
    EXPECT_FALSE(extern_->isChecked());
    EXPECT_TRUE(inspector->findChild<QPlainTextEdit*>("MemoFormInfo")->toPlainText().contains("Nobody"));

    // Turning the date selector on widens its panel to 230, puts the date range in use and
    // disables the start picker; turning it off shrinks the panel back to 44.
    dates->click();
    EXPECT_EQ(module->PatPanelDTPick()->Width(), 230);
    EXPECT_TRUE(module->DateRangeInUse());
    EXPECT_FALSE(module->DTPickBeg()->Enabled());
    extern_->click();
    EXPECT_TRUE(module->CBExternDataSrc()->Visible());
    EXPECT_TRUE(module->LabelExternSrc()->Visible());
    EXPECT_TRUE(module->Modified);

    dates->click();
    EXPECT_EQ(module->PatPanelDTPick()->Width(), 44);
    // Filled again from the module as it now is.
    select("Panels");
    select(inspector->RootNode()->Text());
    EXPECT_FALSE(dates->isChecked());
    EXPECT_TRUE(extern_->isChecked());
}

TEST_F(AnlInspectorTest, OkRefusesAnEmptyOrTakenNameOfANewObject)
{
    main.existingNames << "[Anl] sales";
    inspector->AttachModule(module);
    select("QueryMaster");
    // A name made only of blanks is refused as invalid; "Sales" is refused because the main window
    // reports "[Anl] sales" as taken.
    inspector->EditName()->setText("  ");
    inspector->BtnOkClick();
    inspector->EditName()->setText("Sales");
    inspector->BtnOkClick();
    ASSERT_EQ(ui.questions().size(), 2u);
    EXPECT_EQ(ui.questions()[0].text, "Invalid Name!");
    EXPECT_EQ(ui.questions()[1].text, "An Object with same name already exists!!");
    // A refused OK leaves Result at 0, switches back to the form page and reports nothing to the
    // main window.
    EXPECT_EQ(inspector->Result(), 0);
    EXPECT_EQ(inspector->ActivePageName(), "TabSForm");
    EXPECT_TRUE(main.outcomes.empty());

    // The same name for the object being edited is its own.
    inspector->Existing = true;
    inspector->EditDesc()->setText("Monthly");
    inspector->BtnOkClick();
    EXPECT_EQ(inspector->Result(), 1);
    ASSERT_EQ(main.outcomes.size(), 1u);
    EXPECT_TRUE(main.outcomes[0].accepted);
    EXPECT_TRUE(main.outcomes[0].existingObject);
    EXPECT_EQ(main.outcomes[0].name, "Sales");
    EXPECT_EQ(main.outcomes[0].description, "Monthly");
    // The outcome carries the module window, and its detach has run by the time OK returns.
    EXPECT_EQ(main.windows[0], module);
    EXPECT_FALSE(module->DesignMode);
}

TEST_F(AnlInspectorTest, CancelLeavesTheStoredDefinitionAsItWas)
{
    const QByteArray stored = module->WriteDefinition();
    // The definition is stored and read back into a new module, so the bytes before and after can
    // be compared on equal terms.
    TFormNVXChildCustom reopened;
    reopened.ReadDefinition(stored);
    reopened.SetBounds(0, 0, 640, 480);
    const QByteArray before = reopened.WriteDefinition();
    inspector->AttachModule(&reopened);
    select("Data Grid");
    inspector->BtnCancelClick();
    // Cancel gives Result 2 and an outcome that is not accepted, and it leaves the stored
    // definition byte for byte as it was.
    EXPECT_EQ(inspector->Result(), 2);
    ASSERT_EQ(main.outcomes.size(), 1u);
    EXPECT_FALSE(main.outcomes[0].accepted);
    EXPECT_FALSE(reopened.DesignMode);
    EXPECT_EQ(reopened.WriteDefinition(), before);
}

TEST_F(AnlInspectorTest, CloseBoxMinimizesUntilOkOrCancel)
{
    QMdiArea area;
    area.resize(800, 600);
    area.show();
    QMdiSubWindow* frame = area.addSubWindow(inspector);
    frame->show();
    inspector->AttachModule(module);
    // Closing the frame while a module is attached only minimizes it; the inspector survives.
    frame->close();
    QApplication::processEvents();
    ASSERT_FALSE(inspector.isNull());
    EXPECT_TRUE(frame->isMinimized());

    inspector->BtnCancelClick();
    // After Cancel the inspector deletes itself later; events and deferred deletions are processed
    // up to five times until the QPointer clears.
    for (int i = 0; i < 5 && !inspector.isNull(); ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(inspector.isNull());
    EXPECT_TRUE(area.subWindowList().isEmpty());
}

TEST_F(AnlInspectorTest, ModuleFreedWhileAttachedLeavesAnEmptyInspector)
{
    inspector->AttachModule(module);
    select("QueryMaster");
    // module is set to null so TearDown does not delete it a second time.
    delete module;
    module = nullptr;
    // Freeing the attached module empties the inspector: nothing designed, toolbar disabled, tree
    // lists cleared, empty page shown.
    EXPECT_EQ(inspector->Designed(), nullptr);
    EXPECT_FALSE(inspector->PanelButton()->isEnabled());
    EXPECT_EQ(childTexts(node("Query SQL")), QStringList());
    EXPECT_EQ(inspector->ActivePageName(), "TabSVoid");
}

TEST_F(AnlInspectorTest, KeysReachHelpAndTheToolButtonsFromAnyControl)
{
    // The window is shown and activated so that the name edit can really take focus, which the
    // assertion below checks.
    inspector->show();
    inspector->activateWindow();
    inspector->AttachModule(module);
    inspector->EditName()->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(inspector->EditName()->hasFocus());
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(inspector->EditName(), &press);
    QApplication::sendEvent(inspector->EditName(), &release);
    // F1 asks for help keyed by the inspector class, with the focused control's name as the
    // anchor.
    EXPECT_EQ(main.helpAsked, QStringList{"TFormANLObjInspect#EditName"});

    // The tool buttons' keys work wherever the focus is in the inspector.
    QKeyEvent newQuery(QEvent::KeyPress, Qt::Key_Q, Qt::AltModifier | Qt::ShiftModifier);
    QApplication::sendEvent(inspector->EditName(), &newQuery);
    EXPECT_NE(module->FindComponent("Query1"), nullptr);
}

TEST_F(AnlInspectorTest, DesignerHookMakesAnAttachedInspector)
{
    TDesignerStart start;
    start.name = "Sales";
    start.description = "Monthly";
    start.existing = true;
    // The designer for TFormNVXChildCustom is looked up in the layer services' registry of
    // designers.
    auto designer = LayerServices().Designers.value("TFormNVXChildCustom");
    ASSERT_TRUE(bool(designer));
    std::unique_ptr<QWidget> made(designer(module, start));
    auto* anl = dynamic_cast<TFormANLObjInspect*>(made.get());
    ASSERT_NE(anl, nullptr);
    // The hook returns an attached inspector titled after the start name, with Existing and the
    // description carried over and the module caption set to "[Anl] Sales".
    EXPECT_EQ(anl->windowTitle(), "Module Definition - Sales");
    EXPECT_TRUE(anl->Existing);
    EXPECT_EQ(anl->Module(), module);
    EXPECT_EQ(anl->EditDesc()->text(), "Monthly");
    EXPECT_EQ(module->Caption(), "[Anl] Sales");
    // Destroying the inspector the hook made takes the module out of design mode.
    made.reset();
    EXPECT_FALSE(module->DesignMode);
}

} // namespace
