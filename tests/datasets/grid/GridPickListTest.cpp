// A column's pick list: stored with the column, and offered by the cell
// editor as a drop-down list whose chosen word goes into the field.

#include "GridTestSupport.h"

#include "datasets/GridWindowModel.h"
#include "platform/classlib/ComponentStream.h"
#include "platform/dbengine/DataSet.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <functional>

namespace {

class GridPickList : public MemoGridTest {
protected:
    void SetUp() override
    {
        MemoGridTest::SetUp();
        showGrid();
        name = column(QStringLiteral("NAME"));
        ASSERT_GE(name, 0);
    }

    // Puts the grid's current cell on a row and column, the view focused.
    void goTo(int row, int col)
    {
        grid->mainView()->setFocus();
        grid->mainView()->setCurrentIndex(grid->gridModel()->index(row, col));
        QApplication::processEvents();
    }

    QWidget* editor() const { return grid->mainView()->indexWidget(grid->mainView()->currentIndex()); }

    int name = -1;
};

TEST_F(GridPickList, WordsAreStoredWithTheColumnAndMakeTheColumnsTheGridsOwn)
{
    ASSERT_FALSE(grid->Columns()->Customized());
    TColumn* c = (*grid->Columns())[name];
    c->PickList()->Add(QStringLiteral("alpha"));
    EXPECT_TRUE(grid->Columns()->Customized());
    c->PickList()->Add(QStringLiteral("beta gamma"));
    c->SetDropDownRows(12);

    grid->SetDataSource(nullptr);
    const QByteArray bytes = WriteComponent(grid.get());
    EXPECT_TRUE(bytes.contains("PickList.Strings"));
    EXPECT_EQ(bytes.count("PickList.Strings"), 1) << "columns without words store none";
    TEnhDBGrid copy;
    ReadComponent(bytes, &copy);
    ASSERT_EQ(copy.Columns()->Count(), grid->Columns()->Count());
    const TColumn* read = (*copy.Columns())[name];
    EXPECT_EQ(read->PickList()->toQStringList(), (QStringList{QStringLiteral("alpha"), QStringLiteral("beta gamma")}));
    EXPECT_EQ(read->DropDownRows(), 12);
    EXPECT_TRUE((*copy.Columns())[name + 1]->PickList()->isEmpty());
    EXPECT_EQ((*copy.Columns())[name + 1]->DropDownRows(), 7);

    // A copy of the columns carries the words too.
    TDBGridColumns other(nullptr);
    other.Assign(*grid->Columns());
    EXPECT_EQ(other[name]->PickList()->Count(), 2);
}

// F4 and Alt+Down open the list; the word chosen in it lands in the field
// as typing it would, and a word typed that is not in the list is taken too.
TEST_F(GridPickList, TheEditorOffersTheWordsAndWritesTheChosenOne)
{
    TColumn* c = (*grid->Columns())[name];
    c->PickList()->Assign(QStringList{QStringLiteral("abc"), QStringLiteral("Apple"), QStringLiteral("Pear")});
    c->SetDropDownRows(2);
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    int row = 0;
    for (const Case k : {Case{Qt::Key_F4, Qt::NoModifier}, Case{Qt::Key_Down, Qt::AltModifier}}) {
        SCOPED_TRACE(row);
        goTo(row, name);
        const QString before = table.FieldByName(QStringLiteral("NAME"))->AsString();
        QTest::keyClick(grid->mainView(), k.key, k.modifiers);
        auto* box = qobject_cast<QComboBox*>(editor());
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->view()->isVisible()) << "the list drops down";
        ASSERT_EQ(box->count(), 3);
        EXPECT_EQ(box->itemText(2), QStringLiteral("Pear"));
        EXPECT_EQ(box->maxVisibleItems(), 2);
        EXPECT_EQ(box->currentText(), before);
        EXPECT_EQ(table.RecNo(), row + 1) << "Alt+Down does not move the record";
        box->view()->setCurrentIndex(box->model()->index(2, 0));
        QTest::keyClick(box->view(), Qt::Key_Return);
        EXPECT_EQ(table.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Pear"));
        EXPECT_EQ(table.State(), dsEdit);
        table.Post();
        ++row;
    }

    // Typed, not chosen: the editor's text is written when it closes.
    goTo(2, name);
    QTest::keyClick(grid->mainView(), Qt::Key_F4);
    auto* box = qobject_cast<QComboBox*>(editor());
    ASSERT_NE(box, nullptr);
    box->hidePopup();
    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), QStringLiteral("Plum"));
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    QApplication::processEvents(); // the view commits an editor after its key
    EXPECT_EQ(table.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Plum"));

    // A column without words edits in a line edit; F4 there opens nothing.
    table.Post();
    const int qty = column(QStringLiteral("QTY"));
    goTo(0, qty);
    QTest::keyClick(grid->mainView(), Qt::Key_F4);
    EXPECT_EQ(editor(), nullptr);
    QTest::keyClick(grid->mainView(), Qt::Key_F2);
    EXPECT_NE(qobject_cast<QLineEdit*>(editor()), nullptr);
}

// Up and Down in an open editor with its list closed move to the next or
// previous row, keeping the word shown: they never change it unseen.
TEST_F(GridPickList, UpAndDownMoveBetweenRowsAndKeepTheWord)
{
    TColumn* c = (*grid->Columns())[name];
    c->PickList()->Assign(QStringList{QStringLiteral("abc"), QStringLiteral("Apple"), QStringLiteral("Pear")});
    goTo(1, name);
    QTest::keyClick(grid->mainView(), Qt::Key_F4);
    auto* box = qobject_cast<QComboBox*>(editor());
    ASSERT_NE(box, nullptr);
    box->view()->setCurrentIndex(box->model()->index(1, 0));
    QTest::keyClick(box->view(), Qt::Key_Return);
    ASSERT_EQ(table.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Apple"));
    ASSERT_FALSE(box->view()->isVisible());

    QTest::keyClick(box, Qt::Key_Down);
    QApplication::processEvents();
    EXPECT_EQ(table.RecNo(), 3) << "Down moves to the next row";
    EXPECT_EQ(table.State(), dsBrowse);
    table.Prior();
    EXPECT_EQ(table.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Apple"))
        << "the word shown is the word kept";

    goTo(1, name);
    QTest::keyClick(grid->mainView(), Qt::Key_F4);
    box = qobject_cast<QComboBox*>(editor());
    ASSERT_NE(box, nullptr);
    box->hidePopup();
    QTest::keyClick(box, Qt::Key_Up);
    QApplication::processEvents();
    EXPECT_EQ(table.RecNo(), 1) << "Up moves to the row before";
    table.Next();
    EXPECT_EQ(table.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Apple"));
}

// No list opens where the cell cannot be edited.
TEST_F(GridPickList, ACellThatCannotBeEditedOpensNoList)
{
    TColumn* c = (*grid->Columns())[name];
    c->PickList()->Add(QStringLiteral("abc"));
    const std::function<void(bool)> locks[] = {
        [this](bool on) { grid->SetReadOnly(on); },
        [c](bool on) { c->SetReadOnly(on); },
        [this](bool on) { grid->SetOptions(on ? grid->Options() & ~dgBit(dgEditing) : grid->Options() | dgBit(dgEditing)); },
    };
    for (size_t i = 0; i < std::size(locks); ++i) {
        SCOPED_TRACE(i);
        locks[i](true);
        goTo(0, name);
        QTest::keyClick(grid->mainView(), Qt::Key_F4);
        EXPECT_EQ(editor(), nullptr);
        locks[i](false);
    }
    goTo(0, name);
    QTest::keyClick(grid->mainView(), Qt::Key_F4);
    EXPECT_NE(editor(), nullptr) << "unlocked again";
}

} // namespace
