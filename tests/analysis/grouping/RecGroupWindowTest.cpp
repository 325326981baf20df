// The record grouping window driven as a user drives it: database and
// table chosen from the lists, fields picked by keyboard and mouse, the
// Data page shown, a group expanded and clicked; and how the window
// follows data changes that other windows announce.
#include "GroupingFixture.h"
#include "NullMainServices.h"

#include "analysis/grouping/DBGroupTreeView.h"
#include "analysis/grouping/FRecGrup.h"
#include "components/trees/TreeNode.h"
#include "core/childwin/FChlVoid.h"
#include "datasets/EnhDBGrd.h"
#include "platform/classlib/ScriptedUiService.h"
#include "platform/classlib/StringList.h"
#include "platform/classlib/Variant.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"

#include <QApplication>
#include <QBuffer>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMouseEvent>
#include <QTabBar>

namespace {

// Records what the window asks of the main window: broadcasts, table name requests and grid
// exports. It answers with fixed database and table lists, and the tests move through those lists
// by key presses.
class FakeServices : public NullMainServices {
public:
    QMdiArea* MdiArea() const override { return area; }
    void BroadcastNotify(TComponent* sender, const QString& action, const Variant& parms) override
    {
        broadcasts.push_back({sender, action, parms});
    }
    // GRPTEST is first, so one Down key from no selection chooses it; one more Down reaches OTHER.
    void ListProjectDatabases(TStringList& list) override { list.Assign(QStringList{"GRPTEST", "OTHER"}); }
    // Keeps "database pattern" for each request and ignores the two flags. BIG exists only where a
    // test creates it, and GONE is never a real table.
    void GetTableNames(const QString& database, const QString& pattern, bool, bool, TStringList& list) override
    {
        asked << database + QLatin1Char(' ') + pattern;
        list.Assign(QStringList{"BIG", "CUST", "GONE"});
    }
    // Keeps the caption, grid and filter device of each export request, so the test can check what
    // the popup menu passed.
    void ExportPrintGrid(TComponent* grid, QIODevice* filters, const QString& caption) override
    {
        exported << caption;
        exportedGrid = grid;
        exportedFilters = filters;
    }

    struct Broadcast {
        TComponent* sender;
        QString action;
        Variant parms;
    };
    QMdiArea* area = nullptr;
    std::vector<Broadcast> broadcasts;
    QStringList asked, exported;
    TComponent* exportedGrid = nullptr;
    // Starts as a non-null value so that a later nullptr proves ExportPrintGrid was called with no
    // filter device.
    QIODevice* exportedFilters = reinterpret_cast<QIODevice*>(1);
};

// sendEvent delivers the press and the release synchronously, so the widget's key handlers have
// run when this returns.
void key(QWidget* widget, int k)
{
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// A press or double click holds the left button; a release holds none. This matches the button
// state a real click reports.
void mouse(QWidget* target, QEvent::Type type, QPoint at)
{
    QMouseEvent e(type, at, target->mapToGlobal(at), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &e);
}

void click(QWidget* target, QPoint at)
{
    mouse(target, QEvent::MouseButtonPress, at);
    mouse(target, QEvent::MouseButtonRelease, at);
}

class RecGroupWindowTest : public GroupingTest {
protected:
    // The UI override and the services are installed before the window is built. The window's
    // database list comes from ListProjectDatabases, and its messages must reach the scripted UI.
    void SetUp() override
    {
        GroupingTest::SetUp();
        useUi = std::make_unique<TUiServiceOverride>(ui);
        area.resize(900, 700);
        area.show();
        services.area = &area;
        setMainServices(&services);
        window = new TFormNVXChildRecGroup();
        window->SetCaption(QStringLiteral("1 - Record Grouping"));
        window->show();
        QApplication::processEvents();
    }
    // The window is deleted while the services are still installed, and only then are the services
    // and the UI override removed.
    void TearDown() override
    {
        delete window;
        setMainServices(nullptr);
        useUi.reset();
        GroupingTest::TearDown();
    }

    // Picks the list's next entry with the Down key, as a user does.
    void pickNext(TComboBox* combo)
    {
        // Down on a combo with no selection moves to its first entry.
        combo->setFocus();
        key(combo, Qt::Key_Down);
    }
    // Clicks the tab so the page change goes through the tab bar, as a user's would. processEvents
    // then lets queued handlers run.
    void showPage(int index)
    {
        auto* bar = window->PageControl()->findChild<QTabBar*>();
        ASSERT_NE(bar, nullptr);
        click(bar, bar->tabRect(index).center());
        QApplication::processEvents();
    }
    // Chooses GRPTEST and CUST, then picks fields from the available list.
    void chooseCustomers()
    {
        // After the database is chosen the table combo has no entry. Down is pressed cust + 1
        // times: CUST is at index 1, so two presses go -1 → 0 → 1.
        pickNext(window->CBDataBase());
        const int cust = window->CBTable()->Items()->IndexOf(QStringLiteral("CUST"));
        window->CBTable()->setFocus();
        for (int i = 0; i <= cust; ++i)
            key(window->CBTable(), Qt::Key_Down);
    }
    // Return on the available list moves the selected field to the grouping list, if the window
    // accepts it.
    void pickField(const QString& name)
    {
        TListBox* list = window->ListBoxFldTab();
        list->SetItemIndex(list->Items()->IndexOf(name));
        key(list, Qt::Key_Return);
    }
    // Searches only the direct children, by exact text; returns nullptr when none matches.
    TTreeNode* node(TTreeNode* parent, const QString& text)
    {
        for (int i = 0; i < parent->Count(); ++i)
            if (parent->Item(i)->Text() == text)
                return parent->Item(i);
        return nullptr;
    }
    // Scrolls first so that the item's rectangle lies inside the viewport before the click lands
    // on its center.
    void clickNode(TTreeNode* n)
    {
        TDBGroupTreeView* tree = window->DBGTreeView();
        tree->scrollToItem(n);
        click(tree->viewport(), tree->visualItemRect(n).center());
    }

    // Keeps only the plain messages the window showed and skips other kinds of question.
    QStringList messages() const
    {
        QStringList texts;
        for (const auto& q : ui.questions())
            if (q.kind == ScriptedUiService::Kind::Message)
                texts << q.text;
        return texts;
    }

    ScriptedUiService ui;
    std::unique_ptr<TUiServiceOverride> useUi;
    QMdiArea area;
    FakeServices services;
    TFormNVXChildRecGroup* window = nullptr;
};

} // namespace

TEST_F(RecGroupWindowTest, IsBuiltAsDesigned)
{
    EXPECT_EQ(window->ClassName(), "TFormNVXChildRecGroup");
    EXPECT_EQ(window->Constraints()->MinWidth(), 401);
    EXPECT_EQ(window->Constraints()->MinHeight(), 272);
    EXPECT_EQ(window->TabSheetSett()->Caption(), "Settings");
    EXPECT_EQ(window->TabSheetData()->Caption(), "Data");
    EXPECT_EQ(window->QueryMaster()->Caption(), "Data");
    EXPECT_EQ(window->DBGTreeView()->Query(), window->QueryMaster());
    EXPECT_EQ(window->DBGTreeView()->Indent(), 19);
    EXPECT_FALSE(window->DBGTreeView()->HideSelection());
    EXPECT_TRUE(window->DBGridGrup()->ReadOnly());
    QStringList captions;
    TPopupMenu* menu = window->PopupMenuGrid();
    for (int i = 0; i < menu->Items()->Count(); ++i)
        captions << menu->Items()->Items(i)->Caption();
    EXPECT_EQ(captions, (QStringList{"&Show Record", "&Export Data / Print", "-", "&Customiza Grid",
                                     "&Restore Default"}));
    EXPECT_EQ(window->CBDataBase()->Items()->toQStringList(), (QStringList{"GRPTEST", "OTHER"}));
    // A new window counts as changed until its tree has been built from the current settings.
    EXPECT_TRUE(window->Dirty());
}

TEST_F(RecGroupWindowTest, AUserGroupsATableAndBrowsesAGroup)
{
    chooseCustomers();
    // Choosing the table asks for nothing more: the only request is the one made when GRPTEST was
    // chosen.
    EXPECT_EQ(services.asked, QStringList{"GRPTEST *.*"});
    EXPECT_EQ(window->CBTable()->GetText(), "CUST");
    // Fields are listed in the table's column order.
    EXPECT_EQ(window->ListBoxFldTab()->Items()->toQStringList(),
              (QStringList{"ID", "COUNTRY", "CITY", "NAME", "QTY", "PRICE", "BORN", "SEEN", "AT", "HOME TOWN", "CODE"}));

    pickField(QStringLiteral("COUNTRY"));
    pickField(QStringLiteral("country")); // in the list once, whatever its case
    pickField(QStringLiteral("COUNTRY"));
    // A double click picks too.
    TListBox* available = window->ListBoxFldTab();
    available->SetItemIndex(available->Items()->IndexOf(QStringLiteral("CITY")));
    const QPoint at = available->visualItemRect(available->currentItem()).center();
    mouse(available->viewport(), QEvent::MouseButtonDblClick, at);
    pickField(QStringLiteral("NAME"));
    EXPECT_TRUE(messages().isEmpty());
    pickField(QStringLiteral("HOME TOWN")); // refused: no condition can name it
    EXPECT_EQ(messages(), QStringList{"Records can not be grouped by the field \"HOME TOWN\": its name holds a blank."});
    EXPECT_EQ(window->ListBoxFldGrp()->Items()->toQStringList(), (QStringList{"COUNTRY", "CITY", "NAME"}));
    // Enter on a grouping field takes it away again.
    window->ListBoxFldGrp()->SetItemIndex(2);
    key(window->ListBoxFldGrp(), Qt::Key_Return);
    EXPECT_EQ(window->ListBoxFldGrp()->Items()->toQStringList(), (QStringList{"COUNTRY", "CITY"}));

    showPage(1);
    // Showing the Data page builds the tree from the grouping list and clears the changed state.
    EXPECT_FALSE(window->Dirty());
    TDBGroupTreeView* tree = window->DBGTreeView();
    EXPECT_EQ(tree->FieldList()->toQStringList(), (QStringList{"COUNTRY", "CITY"}));
    TTreeNode* italy = node(tree->Root(), "Italy");
    ASSERT_NE(italy, nullptr);
    tree->setFocus();
    tree->setCurrentItem(italy);
    key(tree, Qt::Key_Right); // expands
    // Italy has three cities, one of them the empty group of a row with no city.
    EXPECT_EQ(italy->Count(), 3);
    TTreeNode* rome = node(italy, "Rome");
    ASSERT_NE(rome, nullptr);

    // Cleared so that only the broadcast caused by the click is counted.
    services.broadcasts.clear();
    clickNode(rome);
    // Selecting the Rome group limits the query to the rows of Italy and Rome, IDs 1 and 2.
    EXPECT_EQ(column(*window->QueryMaster(), "ID"), (QStringList{"1", "2"}));
    ASSERT_EQ(services.broadcasts.size(), 1u);
    EXPECT_EQ(services.broadcasts[0].action, "DATACHANGED");
    EXPECT_EQ(services.broadcasts[0].sender, window);
    EXPECT_TRUE(IsDataChangedFor(services.broadcasts[0].parms, *window->QueryMaster()));

    // Enter on the root shows every record again.
    tree->setCurrentItem(tree->Root());
    key(tree, Qt::Key_Return);
    // All eight CUST rows come back, and this change is announced as well.
    EXPECT_EQ(window->QueryMaster()->RecordCount(), 8);
    EXPECT_EQ(services.broadcasts.size(), 2u);

    // Back and forth without changes keeps the tree as it is.
    showPage(0);
    showPage(1);
    // With an unchanged field list the tree is not rebuilt, so Italy keeps its expanded children.
    EXPECT_TRUE(italy->isExpanded());
    EXPECT_EQ(italy->Count(), 3);
    // A changed field list is built anew.
    showPage(0);
    // Index 1 is CITY, which leaves only COUNTRY.
    window->ListBoxFldGrp()->SetItemIndex(1);
    key(window->ListBoxFldGrp(), Qt::Key_Return);
    EXPECT_TRUE(window->Dirty());
    showPage(1);
    EXPECT_EQ(tree->FieldList()->toQStringList(), QStringList{"COUNTRY"});
    TTreeNode* again = node(tree->Root(), "Italy");
    ASSERT_NE(again, nullptr);
    // The rebuilt tree has new nodes, so none starts expanded.
    EXPECT_FALSE(again->isExpanded());

    // The grid's export goes to the export dialog titled after the window.
    window->MenuItem(QStringLiteral("PopGridExport"))->Click();
    // The export caption is the window's caption without the "1 - " number.
    EXPECT_EQ(services.exported, QStringList{"Record Grouping"});
    EXPECT_EQ(services.exportedGrid, window->DBGridGrup());
    EXPECT_EQ(services.exportedFilters, nullptr);
}

TEST_F(RecGroupWindowTest, ChoosingAnotherDatabaseOrTableStartsTheSettingsAfresh)
{
    // BIG is created so that it can be read. Up from CUST in the list BIG, CUST, GONE lands on it.
    db->Execute(QStringLiteral("CREATE TABLE BIG (G INTEGER, V VARCHAR(10))"));
    chooseCustomers();
    pickField(QStringLiteral("CITY"));
    window->CBTable()->setFocus();
    key(window->CBTable(), Qt::Key_Up); // BIG
    EXPECT_EQ(window->QueryMaster()->ZFrom()->toQStringList(), QStringList{"BIG"});
    EXPECT_EQ(window->ListBoxFldTab()->Items()->toQStringList(), (QStringList{"G", "V"}));
    EXPECT_TRUE(window->ListBoxFldGrp()->Items()->toQStringList().isEmpty());
    EXPECT_TRUE(window->Dirty());

    // A listed table that cannot be read offers no fields of another one.
    key(window->CBTable(), Qt::Key_Down);
    key(window->CBTable(), Qt::Key_Down); // GONE
    EXPECT_EQ(window->CBTable()->GetText(), "GONE");
    EXPECT_TRUE(window->ListBoxFldTab()->Items()->toQStringList().isEmpty());
    EXPECT_FALSE(window->QueryMaster()->Active());

    // Another database empties the lists and closes the query.
    window->CBTable()->setFocus();
    // Up from GONE returns to CUST, which opens the query again.
    key(window->CBTable(), Qt::Key_Up); // CUST
    ASSERT_TRUE(window->QueryMaster()->Active());
    pickField(QStringLiteral("CITY"));
    window->CBDataBase()->setFocus();
    // Down from GRPTEST moves to OTHER. This asks for OTHER's tables and clears everything built
    // for GRPTEST.
    key(window->CBDataBase(), Qt::Key_Down); // OTHER
    EXPECT_FALSE(window->QueryMaster()->Active());
    EXPECT_EQ(window->QueryMaster()->DatabaseName(), "OTHER");
    EXPECT_EQ(services.asked, (QStringList{"GRPTEST *.*", "OTHER *.*"}));
    EXPECT_EQ(window->CBTable()->ItemIndex(), -1);
    EXPECT_TRUE(window->ListBoxFldTab()->Items()->toQStringList().isEmpty());
    EXPECT_TRUE(window->ListBoxFldGrp()->Items()->toQStringList().isEmpty());
}

TEST_F(RecGroupWindowTest, ReadsItsRowsAndTreeAgainWhenAnotherWindowChangesTheSameTable)
{
    chooseCustomers();
    pickField(QStringLiteral("COUNTRY"));
    pickField(QStringLiteral("CITY"));
    showPage(1);
    ASSERT_EQ(window->QueryMaster()->RecordCount(), 8);
    TDBGroupTreeView* tree = window->DBGTreeView();
    TTreeNode* italy = node(tree->Root(), QStringLiteral("Italy"));
    ASSERT_NE(italy, nullptr);
    italy->setExpanded(true);
    clickNode(node(italy, QStringLiteral("Rome")));
    ASSERT_EQ(window->QueryMaster()->RecordCount(), 2);

    // Two other windows: one on the same table, one on another.
    auto* same = new TFormNVXChildVoid();
    auto* other = new TFormNVXChildVoid();
    // The queries are owned by the other windows and never opened; only their table clauses matter
    // here. "cust c" names the same table in lower case with an alias.
    auto query = [](TFormNVXChildVoid* owner, const QString& table) {
        auto* q = new TEnhQuery(owner);
        q->SetDatabaseName(QStringLiteral("GRPTEST"));
        q->ZFrom()->Add(table);
        return q;
    };
    TEnhQuery* sameQuery = query(same, QStringLiteral("cust c"));
    TEnhQuery* otherQuery = query(other, QStringLiteral("BIG"));
    db->Execute(QStringLiteral("CREATE TABLE BIG (G INTEGER, V VARCHAR(10))"));
    // Three new rows: a new country, Peru, and Italy gains a second Rome row (ID 10) and Pisa.
    db->Execute(QStringLiteral("INSERT INTO CUST (ID, COUNTRY, CITY) VALUES (9, 'Peru', 'Lima'), (10, 'Italy', 'Rome'), "
                               "(11, 'Italy', 'Pisa')"));

    // FakeServices only records the broadcast, so the test hands the recorded parameters to the
    // window's AppNotify itself. The ASSERT inside the lambda leaves only the lambda.
    auto announce = [this](TFormNVXChildVoid* from, TEnhQuery* q) {
        services.broadcasts.clear();
        BroadcastDataChanged(from, *q);
        ASSERT_EQ(services.broadcasts.size(), 1u);
        window->AppNotify(from, QStringLiteral("DATACHANGED"), services.broadcasts[0].parms);
    };
    // A change to another table leaves the two Rome rows as they were.
    announce(other, otherQuery);
    EXPECT_EQ(window->QueryMaster()->RecordCount(), 2);
    window->Loading = true; // a scheme being restored: nothing is read
    announce(same, sameQuery);
    EXPECT_EQ(window->QueryMaster()->RecordCount(), 2);
    window->Loading = false;
    announce(same, sameQuery);
    // The tree is built again: the new group shows, the open level stays
    // open with its new group, and the chosen group is chosen again.
    EXPECT_NE(node(tree->Root(), QStringLiteral("Peru")), nullptr);
    italy = node(tree->Root(), QStringLiteral("Italy"));
    ASSERT_NE(italy, nullptr);
    EXPECT_TRUE(italy->isExpanded());
    QStringList cities;
    for (int i = 0; i < italy->Count(); ++i)
        cities << italy->Item(i)->Text();
    EXPECT_EQ(cities, (QStringList{"", "Milan", "Pisa", "Rome"})); // row 8 has no city
    ASSERT_NE(tree->Selected(), nullptr);
    EXPECT_EQ(tree->Selected()->Text(), QStringLiteral("Rome"));
    // Rome now holds IDs 1, 2 and 10.
    EXPECT_EQ(window->QueryMaster()->RecordCount(), 3);
    delete same;
    delete other;
}

// The window reads a stored definition of itself (as a fuzzed one) with its
// Data page shown: freeing the pages changes the page without reaching the
// window, and the parts read work as designed.
TEST_F(RecGroupWindowTest, ReadsItsOwnDefinitionWithoutCallingIntoFreedParts)
{
    chooseCustomers();
    pickField(QStringLiteral("COUNTRY"));
    showPage(1);
    // Written with the Data page shown, so reading it back replaces the pages while one of them is
    // current.
    const QByteArray definition = window->WriteDefinition();
    window->ReadDefinition(definition);
    ASSERT_NE(window->PageControl(), nullptr);
    ASSERT_NE(window->DBGTreeView(), nullptr);
    showPage(0);
    showPage(1); // the tree is built from the parts read
    EXPECT_FALSE(window->Dirty());
    ASSERT_NE(window->DBGTreeView()->Root(), nullptr);
}

TEST_F(RecGroupWindowTest, KeepsNothingInASchemeButTheEmptyRecord)
{
    chooseCustomers();
    QBuffer saved;
    saved.open(QIODevice::WriteOnly);
    window->SaveState(saved);
    // The record is only four zero bytes, whatever database, table or fields were chosen.
    EXPECT_EQ(saved.data(), QByteArray(4, '\0'));

    // Reading takes its four bytes and leaves the next window's record.
    QBuffer scheme;
    scheme.setData(QByteArray(4, '\0') + QByteArray("next"));
    scheme.open(QIODevice::ReadOnly);
    TFormNVXChildRecGroup fresh;
    fresh.LoadState(scheme);
    // LoadState stops after its four bytes, so the position is 4 and "next" remains for the next
    // window.
    EXPECT_EQ(scheme.pos(), 4);
}
