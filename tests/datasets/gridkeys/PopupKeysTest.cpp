// Shift+F10 and the menu key open the popup of the focused control of a
// table window (the grid, the filter tree, the link list) at its current
// item, with the items a right click there gives; where a right click
// opens nothing, neither do they.
#include "FakeMainServices.h"
#include "WindowTestSupport.h"

#include "components/trees/ChkTreeV.h"
#include "components/trees/ListView.h"
#include "components/trees/TreeNode.h"
#include "core/Stringhl.h"
#include "datasets/EnhDBGrd.h"
#include "datasets/EnhQuery.h"
#include "datasets/ToolParts.h"
#include "platform/controls/Menus.h"
#include "platform/dbengine/DataSource.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>
#include <QContextMenuEvent>

namespace {

// A popup as the user sees it: its items ("+" enabled, "-" disabled) and
// where it opened.
struct ShownPopup {
    QStringList items;
    QPoint at;
};

class PopupKeysTest : public DataSetWindowTest {
protected:
    void SetUp() override
    {
        DataSetWindowTest::SetUp();
        main.canModify = true;
    }
    void TearDown() override
    {
        w.reset();
        DataSetWindowTest::TearDown();
    }
    // A shown table window on all the customers, current record 3.
    void open(bool right3)
    {
        main.canChangeObjects = right3;
        w = makeWindow<TFormNVXChildTable>(QStringLiteral("[Tab] WINTEST.CUST"));
        w->SetBounds(0, 0, 700, 450);
        w->show();
        w->Prepare();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        w->ApplySelectedFilter(); // "All the Records"
        moveTo(*w, 3);
        QApplication::processEvents();
    }
    // The popup open now, closed again; empty items when none is open.
    static ShownPopup takePopup()
    {
        QApplication::processEvents();
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return {};
        ShownPopup shown{{}, menu->pos()};
        for (QAction* a : menu->actions())
            if (!a->isSeparator())
                shown.items << (a->isEnabled() ? QStringLiteral("+") : QStringLiteral("-")) + a->text();
        menu->close();
        QApplication::processEvents();
        return shown;
    }
    static ShownPopup byKey(QWidget* focused, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        focused->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), focused);
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        return takePopup();
    }
    // A right click as the window system gives it: the press, the request
    // for a context menu at that point, the release.
    static ShownPopup byRightClick(QAbstractItemView* view, const QModelIndex& index)
    {
        const QPoint at = view->visualRect(index).center();
        QTest::mousePress(view->viewport(), Qt::RightButton, {}, at);
        QContextMenuEvent request(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
        QApplication::sendEvent(view->viewport(), &request);
        if (!QApplication::activePopupWidget())
            QTest::mouseRelease(view->viewport(), Qt::RightButton, {}, at);
        return takePopup();
    }
    // Whether a popup opened at `index` of `view`.
    static bool openedAt(const ShownPopup& shown, QAbstractItemView* view, const QModelIndex& index)
    {
        return view->indexAt(view->viewport()->mapFromGlobal(shown.at)) == index;
    }

    FakeMainServices main;
    std::unique_ptr<TFormNVXChildTable> w;
};

TEST_F(PopupKeysTest, GridKeysOpenThePopupOfARightClickOnTheCurrentCell)
{
    for (const bool right3 : {true, false}) {
        SCOPED_TRACE(right3 ? "with right 3" : "without right 3");
        open(right3);
        QAbstractItemView* view = w->EnhDBGrid()->mainView();
        const QModelIndex current = view->currentIndex();
        ASSERT_TRUE(current.isValid());
        const ShownPopup clicked = byRightClick(view, current);
        ASSERT_FALSE(clicked.items.isEmpty()) << "a right click opens the grid's popup";
        EXPECT_TRUE(clicked.items.contains("+&Show Record"));
        EXPECT_EQ(clicked.items.contains("+Customize &Grid"), right3);

        for (const auto& [key, modifiers] : {std::pair{Qt::Key_F10, Qt::ShiftModifier}, std::pair{Qt::Key_Menu, Qt::NoModifier}}) {
            const ShownPopup pressed = byKey(view, key, modifiers);
            EXPECT_EQ(pressed.items, clicked.items) << QTest::toString(key);
            EXPECT_TRUE(openedAt(pressed, view, view->currentIndex())) << QTest::toString(key);
        }
        EXPECT_EQ(w->QueryMaster()->FieldByName(QStringLiteral("ID"))->AsInteger(), 3) << "the keys move no row";
        // F10 alone and Ctrl+Shift+F10 are other keys.
        EXPECT_TRUE(byKey(view, Qt::Key_F10).items.isEmpty());
        EXPECT_TRUE(byKey(view, Qt::Key_F10, Qt::ShiftModifier | Qt::ControlModifier).items.isEmpty());
    }

    // An empty grid opens nothing, whether clicked or asked from the keyboard.
    w->QueryMaster()->Close();
    QApplication::processEvents();
    EXPECT_TRUE(byKey(w->EnhDBGrid()->mainView(), Qt::Key_Menu).items.isEmpty());
}

TEST_F(PopupKeysTest, TreeKeysOpenThePopupOfTheSelectedFilterNode)
{
    open(true);
    addPersonal(*w, QStringLiteral("Romans"), {QStringLiteral("CITY = 'Rome'")});
    TCheckTreeView* tree = w->TreeViewFilters();
    TTreeNode* group = w->GroupNode(TFormNVXChildDataSet::fgPersonal);
    for (TTreeNode* node : {group, group->Item(0), w->GroupNode(TFormNVXChildDataSet::fgAllRecords)}) {
        SCOPED_TRACE(node->Text().toStdString());
        tree->SetSelected(node);
        const QModelIndex index = tree->currentIndex();
        const ShownPopup clicked = byRightClick(tree, index);
        ASSERT_FALSE(clicked.items.isEmpty()) << "a right click opens the tree's popup";
        const ShownPopup pressed = byKey(tree, Qt::Key_Menu);
        EXPECT_EQ(pressed.items, clicked.items);
        EXPECT_TRUE(openedAt(pressed, tree, index));
        EXPECT_EQ(byKey(tree, Qt::Key_F10, Qt::ShiftModifier).items, clicked.items);
        EXPECT_EQ(tree->Selected(), node);
        // What the selection allows, as the tree's popup always said.
        EXPECT_EQ(pressed.items.contains("+&New Filter"), node == group);
        EXPECT_EQ(pressed.items.contains("+&Edit Filter"), node->Parent() == group);
    }
}

TEST_F(PopupKeysTest, LinkListKeysOpenItsPopupOnlyWhereARightClickDoes)
{
    open(true);
    w->SHDbIndexesList()->Strings()->Add(QStringLiteral("[Tab] WINTEST.ORDERS=ID"));
    w->ListViewLinks()->AddItem(QStringLiteral("[Tab] WINTEST.ORDERS"));
    TListView* list = w->ListViewLinks();
    list->SetSelected(list->Item(0));
    const QModelIndex index = list->currentIndex();
    const ShownPopup clicked = byRightClick(list, index);
    ASSERT_EQ(clicked.items, (QStringList{"+&Add Link", "+&Delete Link", "+Delete &All Links"}));
    const ShownPopup pressed = byKey(list, Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_EQ(pressed.items, clicked.items);
    EXPECT_TRUE(openedAt(pressed, list, index));

    // The main window lets the list's popup open only for users who may
    // change links: the keys follow the click.
    w->PopupMenuLinks()->SetAutoPopup(false);
    EXPECT_TRUE(byRightClick(list, index).items.isEmpty());
    EXPECT_TRUE(byKey(list, Qt::Key_Menu).items.isEmpty());
}

// The title box, opened by a click (search) or a right click (filter) on a
// column title, opens from the keys on the current column.
TEST_F(PopupKeysTest, TheTitleBoxOpensFromTheKeysOnTheCurrentColumn)
{
    open(true);
    TEnhDBGrid* grid = w->EnhDBGrid();
    QAbstractItemView* view = grid->mainView();
    grid->SetSelectedIndex(1); // NAME
    view->setFocus();
    QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
    QApplication::processEvents();
    ASSERT_TRUE(grid->TitleEdit()->isVisible());
    EXPECT_EQ(grid->TitleMode(), TEnhDBGrid::TitleBoxMode::Search);
    EXPECT_EQ(grid->TitleEditColumn(), 1);
    QTest::keyClicks(grid->TitleEdit(), QStringLiteral("Eve"));
    EXPECT_EQ(w->QueryMaster()->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Eve"));
    QTest::keyClick(grid->TitleEdit(), Qt::Key_Escape);
    EXPECT_FALSE(grid->TitleEdit()->isVisible());

    QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    QApplication::processEvents();
    ASSERT_TRUE(grid->TitleEdit()->isVisible());
    EXPECT_EQ(grid->TitleMode(), TEnhDBGrid::TitleBoxMode::Filter);
    QTest::keyClick(grid->TitleEdit(), Qt::Key_A, Qt::ControlModifier); // it keeps the column's last text
    QTest::keyClicks(grid->TitleEdit(), QStringLiteral("Bob"));
    QTest::keyClick(grid->TitleEdit(), Qt::Key_Return);
    EXPECT_EQ(names(*w), (QStringList{"Bob", "Bob"}));
}

// The grids of the database tools (console, text search, text import and
// export, structure viewer) open their popup by a right click on a row and
// by the keys alike.
TEST_F(PopupKeysTest, ToolGridsOpenTheirPopupByRightClickAndByTheKeys)
{
    TEnhQuery query;
    query.SetDatabaseName(QStringLiteral("WINTEST"));
    query.ZFrom()->Add(QStringLiteral("CUST"));
    ASSERT_TRUE(query.ApplySQL(true));
    TDataSource source;
    source.SetDataSet(&query);
    QWidget dialog;
    dialog.resize(500, 300);
    TEnhDBGrid* grid = MakeToolDataGrid(&source, [] {}, true);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(grid);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    query.Next();
    QApplication::processEvents();

    QAbstractItemView* view = grid->mainView();
    const ShownPopup clicked = byRightClick(view, view->currentIndex());
    EXPECT_EQ(clicked.items,
              (QStringList{"+Show Record", "+Export Data / Print", "+Customize Grid", "+Restore Default"}));
    for (const auto& [key, modifiers] : {std::pair{Qt::Key_F10, Qt::ShiftModifier}, std::pair{Qt::Key_Menu, Qt::NoModifier}}) {
        const ShownPopup pressed = byKey(view, key, modifiers);
        EXPECT_EQ(pressed.items, clicked.items) << QTest::toString(key);
        EXPECT_TRUE(openedAt(pressed, view, view->currentIndex())) << QTest::toString(key);
    }
}

} // namespace
