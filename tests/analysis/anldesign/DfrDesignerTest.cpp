// The data form inspector on a form as the main window hands it over:
// attaching and detaching, the tree, selection both ways with the form's
// designer, new controls, deleting, the clipboard, keys, OK and Cancel.
#include "DfrFixture.h"
#include "analysis/anldesign/ComponentClipboard.h"
#include "analysis/anldesign/DataFormKinds.h"
#include "analysis/anldesign/FDFRInsp.h"
#include "components/designer/DsgnRunT.h"
#include "components/pattern/PatPanel.h"
#include "components/trees/MyTreeV.h"
#include "components/trees/TreeNode.h"
#include "core/childwin/LayerServices.h"
#include "core/childwin/MainServices.h"
#include "datasets/DBCtrls.h"
#include "datasets/EnhDBGrd.h"
#include "datasets/EnhQuery.h"
#include "datasets/memotab/MemoTab.h"
#include "platform/controls/StdCtrls.h"
#include "platform/dbengine/DataSource.h"
#include "support/NullMainServices.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QPointer>
#include <QToolButton>

namespace {

// Records each outcome, and whether the master query was still open when the main window was told.
// It then runs the outcome's detach as the main window does, which takes the form out of design.
struct TRecordingMain : NullMainServices {
    std::vector<TDesignOutcome> outcomes;
    std::vector<bool> masterOpenWhenDone;
    bool DataFormDesignDone(TFormNVXChildVoid* window, const TDesignOutcome& outcome) override
    {
        auto* form = dynamic_cast<TFormNVXChildDataForm*>(window);
        // This is read before `detach` runs, so it shows the state the inspector left behind.
        masterOpenWhenDone.push_back(form && form->QueryMaster()->Active());
        outcomes.push_back(outcome);
        if (outcome.detach)
            outcome.detach();
        return true;
    }
};

// The form gets its own background pattern so the tests can see it put back after design. The form
// is shown but not attached; each test attaches it. The name is typed before attaching, which is
// where the "[Frm] Customers" caption comes from.
struct DfrInspectorTest : DfrFixture {
    TRecordingMain main;
    // A `QPointer` turns null when the inspector is deleted elsewhere, so tests that delete and
    // replace it leave the destructor deleting null.
    QPointer<TFormDFRObjInspect> inspector;
    TPatternHolder* background = nullptr;

    DfrInspectorTest()
    {
        registerDataFormInspector();
        setMainServices(&main);
        background = new TPatternHolder(form.get());
        form->SetChildPattern(background);
        form->show();
        inspector = new TFormDFRObjInspect;
        inspector->EditName()->setText("Customers");
    }
    ~DfrInspectorTest() override
    {
        delete inspector.data();
        setMainServices(nullptr);
    }

    TDesignAtRunTime* designer() const { return form->DesignRT(); }
    // The group node of kind k is fixed node k + 1.
    TTreeNode* group(int kind) const { return inspector->FixedNode(kind + 1); }
    QToolButton* button(const char* name) const { return inspector->Button(QLatin1String(name)); }
    TControl* newControl(const char* buttonName)
    {
        button(buttonName)->click();
        // A new-control button selects what it makes, so the new control is read from the selected
        // node. Components that are not controls, such as queries, give null here.
        return dynamic_cast<TControl*>(TInspectorFrame::NodeComponent(inspector->SelectedNode()));
    }
    void pressKey(quint16 key, TShiftState shift)
    {
        // Keys go straight to the form's `OnKeyDown` handler, which takes the key by reference.
        form->OnKeyDown(form.get(), key, shift);
    }
    // A press of the designer's mouse at a point of the client panel.
    void pressAt(int x, int y)
    {
        // Down then up at the same point is a click without a drag, so nothing moves.
        designer()->ClientMouseDown(form->PanelClient(), mbLeft, 0, x, y);
        designer()->ClientMouseUp(form->PanelClient(), mbLeft, 0, x, y);
    }
};

TEST_F(DfrInspectorTest, AttachingDesignsTheFormAndDetachingGivesTheRunTimeLookBack)
{
    auto* label = new TLabel(form.get());
    label->SetName("Title");
    label->SetParent(form->PanelClient());
    label->SetTransparent(true);
    auto* edit = new TDBEdit(form.get());
    edit->SetName("DBEdit1");
    edit->SetParent(form->PanelClient());
    edit->SetBounds(40, 40, 120, 24);
    auto* grid = new TEnhDBGrid(form.get());
    grid->SetName("Grid");
    grid->SetParent(form->PanelClient());
    grid->SetBounds(40, 80, 200, 100);
    // This handler is set before attaching, and the test checks that it is still present after
    // detaching.
    form->OnKeyDown = [](TObject*, quint16&, TShiftState) {};

    inspector->AttachForm(form.get());
    EXPECT_EQ(form->Caption(), "[Frm] Customers");
    EXPECT_EQ(inspector->RootNode()->Text(), "[Frm] Customers");
    EXPECT_EQ(inspector->RootNode()->Data(), form.get());
    EXPECT_TRUE(form->DesignMode);
    EXPECT_TRUE(designer()->Designing());
    EXPECT_TRUE(designer()->ChangeEnabled());
    EXPECT_TRUE(designer()->IsDesigned(edit));
    EXPECT_FALSE(edit->Enabled());
    EXPECT_EQ(form->PanelClient()->PatternHolder(), inspector->PatternHolder());
    EXPECT_EQ(form->PanelClient()->BevelOuter(), bvNone);
    EXPECT_FALSE(label->Transparent());
    EXPECT_EQ(grid->ScrollBars(), ssNone);
    EXPECT_TRUE(inspector->PanelButton()->isEnabled());
    EXPECT_EQ(inspector->ActivePageName(), "TabSForm");

    // Each component under its kind's group, with the kind's image.
    struct Case {
        int kind;
        TComponent* component;
    };
    for (const Case& c : {Case{kKindQuery, form->QueryMaster()}, Case{kKindDataSource, form->DSMaster()},
                          Case{kKindLabel, label}, Case{kKindDBText + 1, edit}, Case{kKindGrid, grid}}) {
        TTreeNode* node = inspector->NodeOf(c.component);
        ASSERT_NE(node, nullptr) << c.component->Name().toStdString();
        EXPECT_EQ(node->Parent(), group(c.kind));
        EXPECT_EQ(node->ImageIndex(), DataFormKinds()[c.kind].image);
        EXPECT_EQ(node->Text(), c.component->Name());
    }
    // The caption strip's label is the window's own.
    EXPECT_EQ(inspector->NodeOf(form->LabelCap()), nullptr);
    // Only "Title" is in the label group, which confirms the caption strip's label was not listed.
    EXPECT_EQ(group(kKindLabel)->Count(), 1);

    inspector->DetachForm(form.get());
    EXPECT_FALSE(form->DesignMode);
    EXPECT_FALSE(designer()->Designing());
    EXPECT_FALSE(designer()->ChangeEnabled());
    EXPECT_TRUE(edit->Enabled());
    EXPECT_EQ(form->PanelClient()->PatternHolder(), background);
    EXPECT_EQ(form->PanelClient()->BevelOuter(), bvRaised);
    EXPECT_TRUE(label->Transparent());
    // The grid's scroll bars were never set in this test and come back as `ssBoth`.
    EXPECT_EQ(grid->ScrollBars(), ssBoth);
    EXPECT_TRUE(form->OnKeyDown);
    EXPECT_FALSE(designer()->OnSelectControl);
    // The root stops pointing at the form once it is detached.
    EXPECT_EQ(inspector->RootNode()->Data(), nullptr);
}

// Controls made directly on the panel after attaching are not in the tree until `Reattach`. That
// call lists them, puts them under design, hides grid scroll bars and selects the root.
TEST_F(DfrInspectorTest, ReattachingTakesInControlsMadeOutsideTheButtons)
{
    inspector->AttachForm(form.get());
    auto* edit = new TDBEdit(form.get());
    edit->SetName("DBEdit7");
    edit->SetParent(form->PanelClient());
    auto* grid = new TEnhDBGrid(form.get());
    grid->SetName("DataGrid7");
    grid->SetParent(form->PanelClient());
    EXPECT_EQ(inspector->NodeOf(edit), nullptr);

    inspector->Reattach();
    EXPECT_NE(inspector->NodeOf(edit), nullptr);
    EXPECT_TRUE(designer()->IsDesigned(edit));
    EXPECT_EQ(grid->ScrollBars(), ssNone);
    EXPECT_EQ(inspector->SelectedNode(), inspector->RootNode());
    inspector->DetachForm(form.get());
    // Detaching restores the scroll bars of a grid taken in by `Reattach`, just as for one present
    // at attach time.
    EXPECT_EQ(grid->ScrollBars(), ssBoth);
}

TEST_F(DfrInspectorTest, NewControlsStartAtFourFourOneOverTheOtherUnderDesignAndSelected)
{
    inspector->AttachForm(form.get());
    // `Modified` is cleared here so the check further down shows that making a control sets it.
    form->Modified = false;
    TControl* first = newControl("BtnNewDBEdit");
    TControl* second = newControl("BtnNewDBEdit");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->Name(), "DBEdit1");
    EXPECT_EQ(second->Name(), "DBEdit2");
    for (TControl* c : {first, second}) {
        EXPECT_EQ(c->Parent(), form->PanelClient());
        // Both edits share the same rectangle, stacked at (4, 4). Their sizes 124 by 24 come from
        // 121 and 21 rounded up to the grid of four.
        EXPECT_EQ(c->BoundsRect(), QRect(4, 4, 124, 24)) << c->Name().toStdString();
        EXPECT_TRUE(designer()->IsDesigned(c));
        EXPECT_EQ(inspector->NodeOf(c)->Parent(), group(kKindDBText + 1));
    }
    // The last control made is the one selected, and the data control page is shown.
    EXPECT_EQ(designer()->SelectedControl(), second);
    EXPECT_EQ(inspector->ActivePageName(), "TabSDBCtrls");
    EXPECT_TRUE(form->Modified);

    // Each button makes its own kind under its own prefix.
    struct Case {
        const char* button;
        int kind;
        const char* name;
    };
    // The picker and lookup combo sit at offsets 6 and 5 from `kKindDBText`, and each starts at
    // (4, 4) like the edits.
    for (const Case& c : {Case{"BtnNewLabel", kKindLabel, "Label1"}, Case{"BtnNewDBDTPicker", kKindDBText + 6, "DBDTPicker1"},
                          Case{"BtnNewDBLookupCB", kKindDBText + 5, "DBLookupComboBox1"},
                          Case{"BtnNewDBGrid", kKindGrid, "DataGrid1"}}) {
        TControl* made = newControl(c.button);
        ASSERT_NE(made, nullptr) << c.button;
        EXPECT_EQ(made->Name(), QLatin1String(c.name));
        EXPECT_EQ(DataFormKindOf(made), c.kind) << c.button;
        EXPECT_EQ(made->Left(), 4);
        EXPECT_EQ(made->Top(), 4);
    }
    // A grid made while designing has its scroll bars hidden from the start.
    EXPECT_EQ(static_cast<TDBGrid*>(form->FindComponent("DataGrid1"))->ScrollBars(), ssNone);

    // A query is not a control, so it is looked up by name rather than through the selection.
    // Selecting its node leaves the designer with no control selected.
    button("BtnNewQuery")->click();
    auto* query = dynamic_cast<TEnhQuery*>(form->FindComponent("Query1"));
    ASSERT_NE(query, nullptr);
    EXPECT_EQ(query->Caption(), "Query1");
    EXPECT_EQ(query->DatabaseName(), "InternDBVrel");
    EXPECT_EQ(inspector->SelectedNode(), inspector->NodeOf(query));
    EXPECT_EQ(designer()->SelectedControl(), nullptr);
}

TEST_F(DfrInspectorTest, TheMasterQueryAndDataSourceCannotBeDeletedOrCut)
{
    inspector->AttachForm(form.get());
    for (TComponent* master : {static_cast<TComponent*>(form->QueryMaster()), static_cast<TComponent*>(form->DSMaster())}) {
        inspector->SelectNode(inspector->NodeOf(master));
        EXPECT_FALSE(button("BtnDelete")->isVisibleTo(inspector)) << master->Name().toStdString();
        EXPECT_FALSE(button("BtnCut")->isEnabled());
        // Neither the keys nor the two buttons called directly may remove the master or move the
        // selection off it.
        pressKey('X', ssCtrl);
        pressKey('Z', ssCtrl);
        pressKey(0x2E, 0);
        inspector->BtnDeleteClick();
        inspector->BtnCutClick();
        EXPECT_EQ(form->FindComponent(master->Name()), master);
        EXPECT_EQ(inspector->SelectedNode(), inspector->NodeOf(master));
    }
    // Nor renamed: the form finds them by name.
    QLineEdit edit;
    edit.setText("Master2");
    // The refused name is rolled back both on the component and in the edit box.
    inspector->RenameFromEdit(form->QueryMaster(), &edit);
    EXPECT_EQ(form->QueryMaster()->Name(), "QueryMaster");
    EXPECT_EQ(edit.text(), "QueryMaster");

    // Any other component shows the button again.
    TControl* control = newControl("BtnNewDBEdit");
    EXPECT_TRUE(button("BtnDelete")->isVisibleTo(inspector));
    EXPECT_TRUE(button("BtnDelete")->isEnabled());
    EXPECT_TRUE(button("BtnCut")->isEnabled());
    edit.setText("Surname");
    inspector->RenameFromEdit(control, &edit);
    EXPECT_EQ(control->Name(), "Surname");
    EXPECT_EQ(inspector->NodeOf(control)->Text(), "Surname");
}

// An edit that says, as it starts to go, whether the designer still held it.
struct TProbeEdit : TDBEdit {
    // Both pointers must be set before the edit is destroyed, since the destructor dereferences
    // them.
    TDesignAtRunTime* designer = nullptr;
    bool* designedWhenFreed = nullptr;
    using TDBEdit::TDBEdit;
    ~TProbeEdit() override { *designedWhenFreed = designer->IsDesigned(this); }
};

TEST_F(DfrInspectorTest, DeletingTakesTheControlOutOfDesignThenFreesItWithItsNode)
{
    // This starts true, so reading false afterwards shows that the destructor ran and found the
    // control already out of design.
    bool designedWhenFreed = true;
    auto* probe = new TProbeEdit(form.get());
    probe->SetName("DBEdit1");
    probe->SetParent(form->PanelClient());
    probe->designer = designer();
    probe->designedWhenFreed = &designedWhenFreed;
    inspector->AttachForm(form.get());
    ASSERT_TRUE(designer()->IsDesigned(probe));
    inspector->SelectNode(inspector->NodeOf(probe));

    // Delete without Ctrl, as the designer's overlay receives it.
    QWidget* overlay = designer()->Overlay();
    ASSERT_NE(overlay, nullptr);
    // The form is activated, the overlay focused and events processed so that the key click really
    // reaches the overlay. The assertion guards that step.
    form->activateWindow();
    overlay->setFocus();
    processEvents();
    ASSERT_EQ(QApplication::focusWidget(), overlay);
    QTest::keyClick(overlay, Qt::Key_Delete);
    // The control was taken out of design before being freed, and it was freed together with its
    // node. Selection then falls back to its group.
    EXPECT_FALSE(designedWhenFreed);
    EXPECT_EQ(form->FindComponent("DBEdit1"), nullptr);
    EXPECT_EQ(group(kKindDBText + 1)->Count(), 0);
    EXPECT_EQ(inspector->SelectedNode(), group(kKindDBText + 1));
    EXPECT_EQ(designer()->SelectedControl(), nullptr);
}

TEST_F(DfrInspectorTest, SelectionFollowsTheDesignerAndTheDesignerFollowsTheTree)
{
    inspector->AttachForm(form.get());
    TControl* edit = newControl("BtnNewDBEdit");
    // The edit is moved off (4, 4) so presses can tell it apart from the label, which stays there.
    edit->SetBounds(100, 60, 124, 24);
    TControl* label = newControl("BtnNewLabel");

    // Tree to designer.
    inspector->SelectNode(inspector->NodeOf(edit));
    EXPECT_EQ(designer()->SelectedControl(), edit);
    inspector->SelectNode(inspector->RootNode());
    EXPECT_EQ(designer()->SelectedControl(), nullptr);
    EXPECT_EQ(inspector->ActivePageName(), "TabSForm");

    // Designer to tree: a press on a control selects its node, a press on
    // the bare panel the root.
    pressAt(110, 70);
    EXPECT_EQ(inspector->SelectedNode(), inspector->NodeOf(edit));
    pressAt(300, 250);
    EXPECT_EQ(inspector->SelectedNode(), inspector->RootNode());
    pressAt(label->Left() + 2, label->Top() + 2);
    EXPECT_EQ(inspector->SelectedNode(), inspector->NodeOf(label));
}

TEST_F(DfrInspectorTest, AControlNamedLikeAGroupIsFoundAsTheControl)
{
    inspector->AttachForm(form.get());
    TControl* label = newControl("BtnNewLabel");
    TControl* edit = newControl("BtnNewDBEdit");
    edit->SetBounds(100, 60, 124, 24);
    label->SetName("Label");
    edit->SetName("DBEdit");

    // For each control, selection starts from the root and is pulled from the designer with
    // `DesignerSelect`. It must land on the control's node, not on a group node of the same text
    // hanging from the root.
    for (TControl* c : {label, edit}) {
        inspector->SelectNode(inspector->RootNode());
        designer()->SelectControl(c);
        inspector->DesignerSelect();
        EXPECT_EQ(TInspectorFrame::NodeComponent(inspector->SelectedNode()), c) << c->Name().toStdString();
        EXPECT_NE(inspector->SelectedNode()->Parent(), inspector->RootNode());
    }
}

TEST_F(DfrInspectorTest, CutAndPasteBringTheControlBackUnderDesign)
{
    inspector->AttachForm(form.get());
    TControl* edit = newControl("BtnNewDBEdit");
    edit->SetBounds(40, 48, 124, 24);
    // A data source is bound so the paste can show that the binding survives the clipboard.
    static_cast<TDBEdit*>(edit)->SetDataSource(form->DSMaster());
    pressKey('X', ssCtrl);
    EXPECT_EQ(form->FindComponent("DBEdit1"), nullptr);
    ASSERT_TRUE(ClipboardHasComponent());

    pressKey('V', ssCtrl);
    auto* back = dynamic_cast<TDBEdit*>(form->FindComponent("DBEdit1"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Parent(), form->PanelClient());
    // The pasted control keeps its parent and its bounds.
    EXPECT_EQ(back->BoundsRect(), QRect(40, 48, 124, 24));
    EXPECT_EQ(back->GetDataSource(), form->DSMaster());
    EXPECT_TRUE(designer()->IsDesigned(back));
    EXPECT_EQ(inspector->SelectedNode(), inspector->NodeOf(back));

    // Its name taken, a second paste gets the kind's next free name.
    inspector->BtnPasteClick();
    EXPECT_NE(dynamic_cast<TDBEdit*>(form->FindComponent("DBEdit2")), nullptr);
}

// A memo table owned outside the form is copied. Pasting adds no component, and the question shown
// to the user names its class.
TEST_F(DfrInspectorTest, APastedComponentNoDataFormHoldsIsRefused)
{
    inspector->AttachForm(form.get());
    TComponent owner;
    auto* table = new TMemoTable(&owner);
    table->SetName("MemoTable1");
    CopyComponentToClipboard(table);
    const int before = form->ComponentCount();
    inspector->BtnPasteClick();
    EXPECT_EQ(form->ComponentCount(), before);
    ASSERT_FALSE(ui.questions().empty());
    EXPECT_TRUE(ui.questions().back().text.contains("TMemoTable"));
}

TEST_F(DfrInspectorTest, OkClosesTheFormsDatasetsFirstAndCancelLeavesThemOpen)
{
    auto* source = addTableSource("People", "DSPeople");
    // One round presses OK and the other Cancel, each on a fresh inspector, with the table source
    // opened before the button.
    for (bool ok : {true, false}) {
        inspector->AttachForm(form.get());
        source->DataSet()->Open();
        ASSERT_TRUE(source->DataSet()->Active());
        if (ok)
            inspector->BtnOkClick();
        else
            inspector->BtnCancelClick();
        ASSERT_FALSE(main.outcomes.empty());
        EXPECT_EQ(main.outcomes.back().accepted, ok);
        EXPECT_EQ(main.outcomes.back().name, "Customers");
        // OK closes the form's datasets and Cancel leaves them open.
        EXPECT_EQ(source->DataSet()->Active(), !ok);
        // The outcome's detach gave the form its run-time look back.
        EXPECT_FALSE(form->DesignMode);
        EXPECT_FALSE(designer()->Designing());
        // Each round needs an inspector that has not ended, so it is replaced and the name
        // retyped.
        delete inspector.data();
        inspector = new TFormDFRObjInspect;
        inspector->EditName()->setText("Customers");
    }
}

TEST_F(DfrInspectorTest, TypingTheNameRetitlesTheFormAndTheRoot)
{
    inspector->AttachForm(form.get());
    inspector->EditName()->setText("Clients");
    // The form caption, the root text and the caption edit all follow the typed name, with the
    // "[Frm] " prefix.
    EXPECT_EQ(form->Caption(), "[Frm] Clients");
    EXPECT_EQ(inspector->RootNode()->Text(), "[Frm] Clients");
    EXPECT_EQ(inspector->findChild<QLineEdit*>("EditFormCaption")->text(), "[Frm] Clients");
}

TEST_F(DfrInspectorTest, TheDesignerHookMakesAnAttachedInspector)
{
    // The hook is looked up by the form's class name. The fixture's inspector is deleted first so
    // that only the hook's inspector is attached.
    auto make = LayerServices().Designers.value("TFormNVXChildDataForm");
    ASSERT_TRUE(bool(make));
    delete inspector.data();
    TDesignerStart start;
    start.name = "Orders";
    start.description = "All orders";
    start.existing = true;
    std::unique_ptr<QWidget> made(make(form.get(), start));
    auto* dfr = qobject_cast<TFormDFRObjInspect*>(made.get());
    ASSERT_NE(dfr, nullptr);
    EXPECT_TRUE(dfr->Existing);
    EXPECT_EQ(dfr->Form(), form.get());
    EXPECT_EQ(form->Caption(), "[Frm] Orders");
    EXPECT_EQ(dfr->EditDesc()->text(), "All orders");
    // The window title ends with " - " and the form's name.
    EXPECT_TRUE(dfr->windowTitle().endsWith(" - Orders"));
    made.reset();
    // Deleting the hook's inspector takes the form out of design mode.
    EXPECT_FALSE(form->DesignMode);
}

} // namespace
