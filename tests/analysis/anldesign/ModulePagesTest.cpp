// The pages of the module inspector that edit sheets, grids, labels, data
// sources, queries and memory tables: what each control writes into its
// component, that filling a page writes nothing, and their buttons.
#include "PagesTestSupport.h"
#include "analysis/anldesign/PageQuery.h"
#include "datasets/EnhDBGrd.h"
#include "datasets/EnhQuery.h"
#include "datasets/FSQLWizard.h"
#include "datasets/memotab/MemoTab.h"
#include "platform/classlib/ScriptedUiService.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/dbengine/DataSource.h"

#include <functional>

namespace {

// A module window with three sheets, queries, a memory table, data
// sources, a grid and a label.
struct ModuleWindow {
    // The window is declared before every component, so it exists when each `new` below runs with
    // it as owner.
    TInspectorTestHost host;
    TFormNVXChildVoid window;
    TPageControl* pages = new TPageControl(&window);
    // Filled in the constructor, once the page control has its name and parent.
    TTabSheet* sheets[3] = {};
    TEnhQuery* queryA = new TEnhQuery(&window);
    TEnhQuery* queryB = new TEnhQuery(&window);
    TEnhQuery* queryC = new TEnhQuery(&window);
    TMemoTable* table = new TMemoTable(&window);
    TDataSource* sourceA = new TDataSource(&window);
    TDataSource* sourceB = new TDataSource(&window);
    TEnhDBGrid* grid = new TEnhDBGrid(&window);
    TLabel* label = new TLabel(&window);

    ModuleWindow()
    {
        host.designed = &window;
        // The database names the query page offers.
        host.databases = {"DBONE", "DBTWO"};
        pages->SetName("PageControl1");
        pages->SetParent(&window);
        // Creates TabSheet1 to TabSheet3 in order, so sheet i starts at page index i.
        for (int i = 0; i < 3; ++i) {
            sheets[i] = new TTabSheet(&window);
            sheets[i]->SetName(QStringLiteral("TabSheet%1").arg(i + 1));
            sheets[i]->SetPageControl(pages);
        }
        queryA->SetName("QueryA");
        queryB->SetName("QueryB");
        queryC->SetName("QueryC");
        // Only QueryA gets a database; QueryB and QueryC have none.
        queryA->SetDatabaseName("DBONE");
        table->SetName("MemoTable1");
        sourceA->SetName("DataSourceA");
        sourceB->SetName("DataSourceB");
        grid->SetName("DataGrid1");
        // The grid and the label are both placed on the first sheet.
        grid->SetParent(sheets[0]);
        label->SetName("Label1");
        label->SetParent(sheets[0]);
    }

    // MakePage returns null for a page name this inspector does not know. Such a page is not
    // filled, and the caller checks for null.
    std::unique_ptr<TInspectorPage> show(const QString& pageName, TComponent* component)
    {
        auto page = MakePage(host, kModuleInspector, pageName);
        if (page)
            host.FillPage(*page, component);
        return page;
    }
};

// Combines the gtest base with the module window, so tests use the window's members directly.
struct ModulePages : ::testing::Test, ModuleWindow {};

// One user act on a page and what it must have written.
struct PageCase {
    const char* what;
    const char* page;
    std::function<TComponent*(ModuleWindow&)> component;
    std::function<void(const QWidget&)> act;
    std::function<void(ModuleWindow&)> check;
};

TEST_F(ModulePages, EachControlWritesItsPropertyAndFillingWritesNothing)
{
    const std::vector<PageCase> cases = {
        {"sheet title", "TabSPanels", [](ModuleWindow& f) { return f.sheets[1]; },
         [](const QWidget& p) { Type(p, "EditTabCaption", "Totals"); },
         [](ModuleWindow& f) {
             EXPECT_EQ(f.sheets[1]->Caption(), "Totals");
             // The sheet title also becomes the text of the selected tree node.
             EXPECT_EQ(f.host.selectedNodeText, "Totals");
         }},
        {"grid name", "TabSGrid", [](ModuleWindow& f) { return f.grid; },
         [](const QWidget& p) { Type(p, "EditGridName", "Orders"); },
         [](ModuleWindow& f) {
             EXPECT_EQ(f.grid->Name(), "Orders");
             EXPECT_EQ(f.host.selectedNodeText, "Orders");
         }},
        {"grid title", "TabSGrid", [](ModuleWindow& f) { return f.grid; },
         [](const QWidget& p) { Type(p, "EditGridCaption", "Orders of the year"); },
         [](ModuleWindow& f) { EXPECT_EQ(f.grid->GridCaption(), "Orders of the year"); }},
        {"grid source", "TabSGrid", [](ModuleWindow& f) { return f.grid; },
         [](const QWidget& p) { Pick(p, "CBGridDataS", "DataSourceB"); },
         [](ModuleWindow& f) { EXPECT_EQ(f.grid->DataSource(), f.sourceB); }},
        {"label title", "TabSLabel", [](ModuleWindow& f) { return f.label; },
         [](const QWidget& p) { Type(p, "EditLabelCaption", "Sales"); },
         [](ModuleWindow& f) { EXPECT_EQ(f.label->Caption(), "Sales"); }},
        {"label alignment", "TabSLabel", [](ModuleWindow& f) { return f.label; },
         [](const QWidget& p) { Pick(p, "CBLabelAll", "Centrato"); },
         [](ModuleWindow& f) { EXPECT_EQ(f.label->Alignment(), taCenter); }},
        {"label font", "TabSLabel", [](ModuleWindow& f) { return f.label; },
         [](const QWidget& p) { Click(p, "BtnLabelFont"); },
         [](ModuleWindow& f) { EXPECT_EQ(f.label->Font()->Size(), 14); }},
        {"data source dataset", "TabSDataS", [](ModuleWindow& f) { return f.sourceA; },
         [](const QWidget& p) { Pick(p, "CBDataSDataSet", "MemoTable1"); },
         [](ModuleWindow& f) { EXPECT_EQ(f.sourceA->DataSet(), f.table); }},
        {"query database", "TabSQuery", [](ModuleWindow& f) { return f.queryA; },
         [](const QWidget& p) { Pick(p, "CBQueryDataB", "DBTWO"); },
         [](ModuleWindow& f) { EXPECT_EQ(f.queryA->DatabaseName(), "DBTWO"); }},
        {"query title", "TabSQuery", [](ModuleWindow& f) { return f.queryA; },
         [](const QWidget& p) { Type(p, "EditQueryCaption", "Customers"); },
         [](ModuleWindow& f) { EXPECT_EQ(f.queryA->Caption(), "Customers"); }},
        {"query details", "TabSQuery", [](ModuleWindow& f) { return f.queryA; },
         [](const QWidget& p) {
             // Fills both detail pairs: query 1 with its index, then query 2 with its index.
             Pick(p, "CBQueryDetail1", "QueryB");
             Type(p, "EditQueryDetIdx1", "CUSTNO");
             Pick(p, "CBQueryDetail2", "QueryC");
             Type(p, "EditQueryDetIdx2", "ORDERNO");
         },
         [](ModuleWindow& f) {
             EXPECT_EQ(f.queryA->DetailQuery(), f.queryB);
             EXPECT_EQ(f.queryA->DetailIndex(), "CUSTNO");
             EXPECT_EQ(f.queryA->DetailQuery2(), f.queryC);
             EXPECT_EQ(f.queryA->DetailIndex2(), "ORDERNO");
         }},
        {"memory table title", "TabSMTable", [](ModuleWindow& f) { return f.table; },
         [](const QWidget& p) { Type(p, "EditTableCaption", "Results"); },
         [](ModuleWindow& f) { EXPECT_EQ(f.table->Caption(), "Results"); }},
    };
    // Each case gets a new ModuleWindow, so no case sees another's changes. The trace names the
    // failing case.
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.what);
        ModuleWindow f;
        f.host.fontAnswer = [](QFont& font) {
            font.setPointSize(14);
            return true;
        };
        // c.component(f) is called twice, and it returns the same pointer each time because f does
        // not change.
        auto page = f.show(c.page, c.component(f));
        ASSERT_NE(page, nullptr);
        // Filling must leave the count at 0; only the act below may raise it.
        EXPECT_EQ(f.host.modifiedMarks, 0) << "filling marked the window modified";
        EXPECT_EQ(page->Component(), c.component(f));
        c.act(*page);
        c.check(f);
        EXPECT_GT(f.host.modifiedMarks, 0);
    }
}

TEST_F(ModulePages, FillingShowsTheComponentWithoutChangingIt)
{
    // Preset values, so the fill can be checked against a query that already holds data.
    queryA->SetCaption("Customers");
    queryA->SetDetailQuery(queryB);
    queryA->SetDetailIndex("CUSTNO");
    auto query = show("TabSQuery", queryA);
    EXPECT_EQ(Child<QComboBox>(*query, "CBQueryDataB")->currentText(), "DBONE");
    EXPECT_EQ(Child<QLineEdit>(*query, "EditQueryName")->text(), "QueryA");
    EXPECT_EQ(Child<QLineEdit>(*query, "EditQueryCaption")->text(), "Customers");
    EXPECT_EQ(Child<QComboBox>(*query, "CBQueryDetail1")->currentText(), "QueryB");
    // No second detail query is set, so its list shows the blank entry.
    EXPECT_EQ(Child<QComboBox>(*query, "CBQueryDetail2")->currentText(), "");
    EXPECT_EQ(queryA->DatabaseName(), "DBONE");
    EXPECT_EQ(queryA->DetailQuery(), queryB);
    // Filling leaves the second detail query null instead of writing one from the list.
    EXPECT_EQ(queryA->DetailQuery2(), nullptr);
    EXPECT_EQ(queryA->DetailIndex(), "CUSTNO");

    label->SetAlignment(taRightJustify);
    auto labelPage = show("TabSLabel", label);
    // Right alignment is shown under its own entry text.
    EXPECT_EQ(Child<QComboBox>(*labelPage, "CBLabelAll")->currentText(), "A Destra");
    EXPECT_EQ(label->Alignment(), taRightJustify);
    EXPECT_EQ(host.modifiedMarks, 0);
}

TEST_F(ModulePages, DetailListsOfferEveryOtherQueryButNotTheQueryItself)
{
    auto page = show("TabSQuery", queryB);
    // Both lists hold a blank entry and then the other queries in creation order; QueryB itself is
    // left out.
    const QStringList expected{"", "QueryA", "QueryC"};
    EXPECT_EQ(Items(*page, "CBQueryDetail1"), expected);
    EXPECT_EQ(Items(*page, "CBQueryDetail2"), expected);
}

TEST_F(ModulePages, ARefusedNameIsPutBack)
{
    auto page = show("TabSQuery", queryA);
    // "MemoTable1" is already the table's name, so the rename is refused and the edit goes back to
    // the current name.
    Type(*page, "EditQueryName", "MemoTable1");
    EXPECT_EQ(queryA->Name(), "QueryA");
    EXPECT_EQ(Child<QLineEdit>(*page, "EditQueryName")->text(), "QueryA");
}

// An inspector whose rename cleans the text in the edit, as the real one does.
struct CleaningHost : TInspectorTestHost {
    int renames = 0;
    void RenameFromEdit(TComponent* component, QLineEdit* edit) override
    {
        ++renames;
        edit->setText(edit->text().replace(u' ', u'_'));
        TInspectorTestHost::RenameFromEdit(component, edit);
    }
};

TEST_F(ModulePages, ANameIsRenamedOncePerTypedTextThoughTheRenameRewritesTheEdit)
{
    CleaningHost cleaning;
    cleaning.designed = &window;
    auto page = MakePage(cleaning, kModuleInspector, "TabSMTable");
    cleaning.FillPage(*page, table);
    Type(*page, "EditTableName", "Sales Q1");
    EXPECT_EQ(table->Name(), "Sales_Q1");
    EXPECT_EQ(Child<QLineEdit>(*page, "EditTableName")->text(), "Sales_Q1");
    // One rename, even though setText rewrote the edit during that rename.
    EXPECT_EQ(cleaning.renames, 1);
}

TEST_F(ModulePages, SheetsMoveOnePlaceAndStayAtEitherEnd)
{
    struct Move {
        int sheet;
        const char* button;
        int expectedIndex;
    };
    // At either end a move changes nothing; otherwise the sheet moves one place.
    const Move moves[] = {
        {0, "BtnPanelGoLeft", 0},  // the first stays first
        {2, "BtnPanelGoRight", 2}, // the last stays last
        {0, "BtnPanelGoRight", 1},
        {2, "BtnPanelGoLeft", 1},
    };
    for (const Move& m : moves) {
        // A fresh window for each move, so every move starts from the order 0, 1, 2.
        ModuleWindow f;
        auto page = f.show("TabSPanels", f.sheets[m.sheet]);
        Click(*page, m.button);
        EXPECT_EQ(f.sheets[m.sheet]->PageIndex(), m.expectedIndex) << m.sheet << " " << m.button;
        // Moving reorders the sheets without adding or removing any.
        EXPECT_EQ(f.pages->PageCount(), 3);
    }
}

// Records each wizard run and scripts its answer and the name and title it returns.
struct WizardRun {
    int runs = 0;
    bool ignoredParams = false;
    int answer = QDialog::Rejected;
    QString newName, newCaption;
};

TEST_F(ModulePages, SqlDefinitionWaitsForADatabaseAndKeepsParametersUnaskedMeanwhile)
{
    WizardRun run;
    // ExecWizard is a static hook shared by every test, so it is saved here and put back at the
    // end.
    const auto saved = TPageQuery::ExecWizard;
    TPageQuery::ExecWizard = [&](TFormSQLWizard& wizard) {
        ++run.runs;
        // Records IgnoreParams as it is while the wizard runs.
        run.ignoredParams = wizard.TargetQuery->IgnoreParams();
        EXPECT_EQ(wizard.QueryName, wizard.TargetQuery->Name());
        wizard.QueryName = run.newName;
        wizard.QueryDescription = run.newCaption;
        return run.answer;
    };

    // This name is not in host.databases, so the page treats the query as having no database
    // chosen.
    queryB->SetDatabaseName("NOTLISTED");
    auto page = show("TabSQuery", queryB);
    Click(*page, "BtnQueryEditSQL");
    EXPECT_EQ(run.runs, 0) << "the wizard ran with no database chosen";

    // Picking a listed database is what allows the wizard to run.
    Pick(*page, "CBQueryDataB", "DBONE");
    run.answer = QDialog::Accepted;
    run.newName = "Orders";
    run.newCaption = "Open orders";
    Click(*page, "BtnQueryEditSQL");
    EXPECT_EQ(run.runs, 1);
    EXPECT_TRUE(run.ignoredParams);
    // Parameters are ignored only while the wizard runs; the flag is cleared again afterwards.
    EXPECT_FALSE(queryB->IgnoreParams());
    EXPECT_EQ(queryB->Name(), "Orders");
    EXPECT_EQ(queryB->Caption(), "Open orders");
    EXPECT_EQ(host.selectedNodeText, "Orders");

    // Cancel keeps name and title.
    run.answer = QDialog::Rejected;
    run.newName = "Other";
    Click(*page, "BtnQueryEditSQL");
    EXPECT_EQ(queryB->Name(), "Orders");
    // A cancelled run also clears the flag again.
    EXPECT_FALSE(queryB->IgnoreParams());
    TPageQuery::ExecWizard = saved;
}

TEST_F(ModulePages, AQueryThatCannotBeOpenedSaysWhy)
{
    // A local scripted service and override for this test only, so the error shown on opening is
    // captured in questions().
    ScriptedUiService ui;
    TUiServiceOverride useUi(ui);
    queryA->SetDatabaseName("NO_SUCH_DATABASE");
    // Adds a FROM entry so the query has something to open against the unknown database.
    queryA->ZFrom()->Add("CUST");
    auto page = show("TabSQuery", queryA);
    Click(*page, "BtnOpenQuery");
    EXPECT_FALSE(queryA->Active());
    ASSERT_EQ(ui.questions().size(), 1u);
    // The message names the query that failed.
    EXPECT_TRUE(ui.questions()[0].text.contains("QueryA")) << ui.questions()[0].text.toStdString();
}

TEST(CommonPageRegistry, BothInspectorsFindTheirPages)
{
    // Registers the pages shared by both inspectors with the factory.
    registerCommonPages();
    for (const char* name : {"TabSPanels", "TabSGrid", "TabSLabel", "TabSDataS", "TabSQuery", "TabSMTable"})
        EXPECT_TRUE(bool(InspectorPageFactory(kModuleInspector, name))) << name;
    for (const char* name : {"TabSGrid", "TabSLabel", "TabSDataS", "TabSQuery"})
        EXPECT_TRUE(bool(InspectorPageFactory(kDataFormInspector, name))) << name;
    // A data form has no sheets and no memory tables.
    EXPECT_FALSE(bool(InspectorPageFactory(kDataFormInspector, "TabSPanels")));
    // Asking for these pages returns an empty factory, which converts to false.
    EXPECT_FALSE(bool(InspectorPageFactory(kDataFormInspector, "TabSMTable")));
}

} // namespace
