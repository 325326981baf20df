// The data form's variants of the pages (live master query, the fixed
// master data source, anchors) and its automatic layout tools: "Create
// Controls" and "Auto".
#include "PagesTestSupport.h"
#include "analysis/dataform/FChlDFrm.h"
#include "analysis/anldesign/DataFormLayout.h"
#include "analysis/anldesign/PageDataS.h"
#include "components/pattern/PatPanel.h"
#include "datasets/DBCtrls.h"
#include "datasets/EnhDBGrd.h"
#include "datasets/EnhQuery.h"
#include "datasets/memotab/MemoTab.h"
#include "platform/dbengine/DataSource.h"
#include "platform/dbengine/Fields.h"

namespace {

// A new data form (its templates freed) with a memory table and a second
// data source, on a client panel whose font has size 8.
struct DataFormSetup {
    // The host is declared first so it is built before the form and destroyed after it.
    TInspectorTestHost host;
    std::unique_ptr<TFormNVXChildDataForm> form = std::make_unique<TFormNVXChildDataForm>();
    TMemoTable* table = new TMemoTable(form.get());
    TDataSource* other = new TDataSource(form.get());

    // Making the form the designed one is what lets the pages list its components and datasets.
    DataFormSetup()
    {
        delete form->PanelControls();
        host.designed = form.get();
        form->PanelClient()->Font()->SetSize(8);
        table->SetName("Customers");
        other->SetName("DataSource1");
    }

    // The master source over an open table of ID, NAME and NOTES (a memo),
    // or of the fields given.
    void openTable(const std::vector<std::pair<QString, TFieldType>>& fields = {
                       {"ID", ftInteger}, {"NAME", ftString}, {"NOTES", ftMemo}})
    {
        // String fields get size 20 and the others 0; the fields are rebuilt from the definitions
        // before Open, and the master source is bound last, to an open table.
        for (const auto& [name, type] : fields)
            table->FieldDefsObject()->Add(name, type, type == ftString ? 20 : 0);
        table->RebuildFields();
        table->Open();
        form->DSMaster()->SetDataSet(table);
    }

    // A page name without a factory gives a null page, which is returned unfilled.
    std::unique_ptr<TInspectorPage> show(const QString& pageName, TComponent* component)
    {
        auto page = MakePage(host, kDataFormInspector, pageName);
        if (page)
            host.FillPage(*page, component);
        return page;
    }

    // Null when no component has that name or when it is not a control.
    TControl* control(const QString& name) const { return dynamic_cast<TControl*>(form->FindComponent(name)); }
};

// The setup lives apart from the gtest fixture so the Auto test can build a fresh one for each
// case.
struct DataFormPages : ::testing::Test, DataFormSetup {};

// Tag 1 shows as checked, and each click flips the tag between 1 and 0.
TEST_F(DataFormPages, EnableDataEditFollowsAndSetsTheMasterQueryTag)
{
    form->QueryMaster()->SetTag(1);
    auto page = show("TabSQuery", form->QueryMaster());
    auto* live = Child<QCheckBox>(*page, "CheckBQueryLive");
    EXPECT_TRUE(live->isChecked());
    EXPECT_EQ(form->QueryMaster()->Tag(), 1);
    live->click();
    EXPECT_EQ(form->QueryMaster()->Tag(), 0);
    live->click();
    EXPECT_EQ(form->QueryMaster()->Tag(), 1);
    EXPECT_EQ(Child<QPushButton>(*page, "BtnOpenQuery")->text(), "Esecute Query");
}

// The form's own master query keeps its name; another query's name can be edited. The master
// source keeps both its name and dataset and is the only source that can create controls.
TEST_F(DataFormPages, TheMasterQueryAndSourceKeepTheirNamesAndOnlyTheMasterCreatesControls)
{
    auto query = show("TabSQuery", form->QueryMaster());
    EXPECT_FALSE(Child<QLineEdit>(*query, "EditQueryName")->isEnabled());
    auto* plainQuery = new TEnhQuery(form.get());
    plainQuery->SetName("Query1");
    host.FillPage(*query, plainQuery);
    EXPECT_TRUE(Child<QLineEdit>(*query, "EditQueryName")->isEnabled());

    auto source = show("TabSDataS", form->DSMaster());
    EXPECT_FALSE(Child<QLineEdit>(*source, "EditDataSName")->isEnabled());
    EXPECT_FALSE(Child<QComboBox>(*source, "CBDataSDataSet")->isEnabled());
    EXPECT_TRUE(Child<QPushButton>(*source, "BtnDataSCreateCtrl")->isEnabled());
    host.FillPage(*source, other);
    EXPECT_TRUE(Child<QLineEdit>(*source, "EditDataSName")->isEnabled());
    EXPECT_TRUE(Child<QComboBox>(*source, "CBDataSDataSet")->isEnabled());
    EXPECT_FALSE(Child<QPushButton>(*source, "BtnDataSCreateCtrl")->isEnabled());

    // The module's page has no such button.
    auto moduleSource = MakePage(host, kModuleInspector, "TabSDataS");
    EXPECT_EQ(moduleSource->findChild<QPushButton*>("BtnDataSCreateCtrl"), nullptr);
}

// A label starts anchored left and top: adding right and removing left gives top and right. The
// grid's anchors change apart from the label's, which stay as they were.
TEST_F(DataFormPages, AnchorBoxesAddOrRemoveOneAnchor)
{
    auto* label = new TLabel(form.get());
    label->SetName("Label1");
    label->SetParent(form->PanelClient());
    auto* grid = new TEnhDBGrid(form.get());
    grid->SetName("DataGrid1");
    grid->SetParent(form->PanelClient());

    auto labelPage = show("TabSLabel", label);
    EXPECT_TRUE(Child<QCheckBox>(*labelPage, "CBLabelAncLeft")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>(*labelPage, "CBLabelAncRight")->isChecked());
    Click(*labelPage, "CBLabelAncRight");
    Click(*labelPage, "CBLabelAncLeft");
    EXPECT_EQ(label->Anchors(), anchorBit(akTop) | anchorBit(akRight));

    auto gridPage = show("TabSGrid", grid);
    Click(*gridPage, "CBGridAncBott");
    EXPECT_EQ(grid->Anchors(), kDefaultAnchors | anchorBit(akBottom));
    EXPECT_EQ(label->Anchors(), anchorBit(akTop) | anchorBit(akRight));
}

// The stubs choose every field offered and report a screen tall enough for one column. Rows step
// by 32 (an edit's 24 plus 8): tops 8, 40, 72. Labels sit 4 px lower at x 4, 36 wide, so controls
// start at 4 + 36 + 4 = 44; the memo field gets a DBMemo, the others a DBEdit.
TEST_F(DataFormPages, CreateControlsLaysALabelAndAControlPerFieldInOneColumn)
{
    openTable();
    auto page = show("TabSDataS", form->DSMaster());
    auto& dataS = static_cast<TPageDataS&>(*page);
    QStringList offered;
    dataS.ChooseFields = [&](const QStringList& names) {
        offered = names;
        return names;
    };
    dataS.ScreenHeight = [] { return 2000; };
    Click(*page, "BtnDataSCreateCtrl");

    EXPECT_EQ(offered, (QStringList{"ID", "NAME", "NOTES"}));
    // The host reattaches once after the controls are made.
    EXPECT_EQ(host.reattachCount, 1);
    struct Row {
        const char* label;
        const char* control;
        const char* field;
        int top;
    };
    const Row rows[] = {{"Label1", "DBEdit1", "ID", 8}, {"Label2", "DBEdit2", "NAME", 40}, {"Label3", "DBMemo1", "NOTES", 72}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.field);
        auto* label = dynamic_cast<TLabel*>(control(r.label));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->Parent(), form->PanelClient());
        EXPECT_EQ(label->BoundsRect(), QRect(4, r.top + 4, 36, 16));
        EXPECT_EQ(label->Caption(), r.field);
        EXPECT_EQ(label->Alignment(), taRightJustify);
        EXPECT_FALSE(label->Transparent());
        TControl* c = control(r.control);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->Parent(), form->PanelClient());
        EXPECT_EQ(c->Left(), 44);
        EXPECT_EQ(c->Top(), r.top);
        EXPECT_EQ(c->classInfo().findProperty("DataField")->get(*c).toString(), r.field);
    }
    // Sizes rounded up to the next multiple of 4.
    EXPECT_EQ(control("DBEdit1")->BoundsRect().size(), QSize(124, 24));
    EXPECT_EQ(control("DBMemo1")->BoundsRect().size(), QSize(188, 92));
    EXPECT_EQ(dynamic_cast<TDBEdit*>(control("DBEdit1"))->GetDataSource(), form->DSMaster());
    // The form was large enough already.
    EXPECT_EQ(form->BoundsRect().size(), QSize(480, 360));
}

// NOTES takes 8 to 100 and ID 108 to 132, so the second row ends at 132 + 8 = 140.
TEST_F(DataFormPages, CreateControlsStartsAColumnBesideTheWidestOfTheFirst)
{
    openTable({{"NOTES", ftMemo}, {"ID", ftInteger}, {"NAME", ftString}, {"DONE", ftBoolean}});
    // The second row ends at 140, below 320 - 200: the third row starts a column.
    const TFieldControls made = CreateFieldControls(*form, *form->DSMaster(), {"NOTES", "ID", "NAME", "DONE"}, 320);
    ASSERT_EQ(made.controls.size(), 4u);
    EXPECT_EQ(made.labelWidth, 36);
    EXPECT_EQ(made.controls[0]->BoundsRect(), QRect(44, 8, 188, 92));
    EXPECT_EQ(made.controls[1]->BoundsRect(), QRect(44, 108, 124, 24));
    // Right of the memo, the widest of the first column, not of the last edit.
    const int secondColumn = 4 + 36 + 188 + 24;
    // The second column's labels start at 252 and its controls 40 further on, at 292, past the
    // memo's right edge, with rows starting again at top 8.
    EXPECT_EQ(made.labels[2]->Left(), secondColumn);
    EXPECT_EQ(made.controls[2]->BoundsRect(), QRect(secondColumn + 40, 8, 124, 24));
    EXPECT_EQ(made.controls[3]->BoundsRect(), QRect(secondColumn + 40, 40, 100, 20));
    EXPECT_NE(dynamic_cast<TDBCheckBox*>(made.controls[3]), nullptr);
    EXPECT_GT(made.labels[2]->Left(), made.controls[0]->BoundsRect().right());
}

TEST_F(DataFormPages, CreateControlsGrowsTheFormButNeverShrinksIt)
{
    openTable();
    form->SetBounds(0, 0, 200, 100);
    CreateFieldControls(*form, *form->DSMaster(), {"ID", "NAME", "NOTES"}, 2000);
    // Rows end at 172; the memo's row reaches 4 + 36 + 188 + 24.
    EXPECT_EQ(form->Height(), 172 + 60);
    EXPECT_EQ(form->Width(), 252 + 10);

    // The larger form shares the same table; its 900 by 700 bounds already hold the controls, so
    // they are kept.
    auto big = std::make_unique<TFormNVXChildDataForm>();
    big->SetBounds(0, 0, 900, 700);
    big->DSMaster()->SetDataSet(table);
    CreateFieldControls(*big, *big->DSMaster(), {"ID", "NAME", "NOTES"}, 2000);
    EXPECT_EQ(big->BoundsRect().size(), QSize(900, 700));
}

// No table is opened, so the master has no fields: the chooser is never asked, nothing is created
// or marked modified, yet the reattach still happens once.
TEST_F(DataFormPages, CreateControlsOnAClosedMasterMakesNothingButStillReattaches)
{
    auto page = show("TabSDataS", form->DSMaster());
    auto& dataS = static_cast<TPageDataS&>(*page);
    int asked = 0;
    dataS.ChooseFields = [&](const QStringList& names) {
        ++asked;
        return names;
    };
    const int before = form->ComponentCount();
    Click(*page, "BtnDataSCreateCtrl");
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(form->ComponentCount(), before);
    EXPECT_EQ(host.reattachCount, 1);
    EXPECT_EQ(host.modifiedMarks, 0);
}

// Cases expecting the caption "Label" are those where Auto finds no control to take a field from.
struct AutoCase {
    const char* what;
    QRect label;
    // Controls on the client panel: class, bounds, field.
    std::vector<std::tuple<const char*, QRect, const char*>> controls;
    const char* expectedCaption;
};

// The label spans x 10 to 50 and y 10 to 26. An edit at x 55 is 5 px right and taken; one at 61 is
// too far. An edit at y 32 is 6 px below and taken, one at 37 too far. A grid beside the label
// gives no field, so the edit below wins; a data text is skipped even when close.
TEST_F(DataFormPages, AutoTakesTheFieldOfTheControlBesideOrBelowTheLabel)
{
    const std::vector<AutoCase> cases = {
        {"edit 5 px right", QRect(10, 10, 40, 16), {{"edit", QRect(55, 6, 124, 24), "NAME"}}, "NAME"},
        {"grid right, edit 6 px below", QRect(10, 10, 40, 16),
         {{"grid", QRect(52, 0, 200, 120), "GRIDFIELD"}, {"edit", QRect(0, 32, 124, 24), "CITY"}}, "CITY"},
        {"too far right and below", QRect(10, 10, 40, 16),
         {{"edit", QRect(61, 6, 124, 24), "NAME"}, {"edit", QRect(0, 37, 124, 24), "CITY"}}, "Label"},
        {"a data text is never taken", QRect(10, 10, 40, 16), {{"text", QRect(52, 6, 100, 24), "NAME"}}, "Label"},
    };
    for (const AutoCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh form for each case, so the controls of one case cannot be found by the next.
        DataFormSetup f;
        // Named like the tree's group nodes: still the label and the edit.
        auto* label = new TLabel(f.form.get());
        label->SetName("Label");
        label->SetParent(f.form->PanelClient());
        label->SetAutoSize(false);
        label->SetBoundsRect(c.label);
        int n = 0;
        for (const auto& [kind, bounds, field] : c.controls) {
            TControl* made = nullptr;
            if (QLatin1String(kind) == "edit") {
                auto* edit = new TDBEdit(f.form.get());
                edit->SetAutoSize(false);
                edit->SetDataField(field);
                edit->SetEnabled(false); // as under design
                made = edit;
            } else if (QLatin1String(kind) == "grid") {
                made = new TEnhDBGrid(f.form.get());
            } else {
                auto* text = new TDBText(f.form.get());
                text->SetDataField(field);
                made = text;
            }
            made->SetName(n == 0 ? QStringLiteral("DBEdit") : QStringLiteral("Other%1").arg(n));
            ++n;
            made->SetParent(f.form->PanelClient());
            made->SetBoundsRect(bounds);
        }
        auto page = f.show("TabSLabel", label);
        // Auto writes the field both into the label's caption and into the page's caption edit.
        Click(*page, "BtnLabelAuto");
        EXPECT_EQ(label->Caption(), c.expectedCaption);
        EXPECT_EQ(Child<QLineEdit>(*page, "EditLabelCaption")->text(), c.expectedCaption);
    }
}

} // namespace
