// The indicator column and the frozen view: the indicator sits on the view
// at the grid's left (the scrolling view while nothing is frozen), keeps
// its rows in step with the cells, marks the current record and chooses a
// row on a click; the frozen view lives only while columns are frozen.

#include "GridTestSupport.h"

#include "datasets/GridWindowModel.h"
#include "platform/dbengine/DataSet.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTest>

namespace {

// The view that carries the indicator, and checks that only one does.
QTableView* indicatorView(TEnhDBGrid* grid)
{
    // The indicator is a view's vertical header. The frozen view is null while nothing is frozen,
    // so its header is read only when that view exists.
    QTableView* frozen = grid->frozenView();
    const bool onMain = grid->mainView()->verticalHeader()->isVisible();
    const bool onFrozen = frozen && frozen->verticalHeader()->isVisible();
    // Both headers visible would show two indicator columns side by side. The check reports this,
    // and the frozen view is still returned.
    EXPECT_FALSE(onMain && onFrozen) << "two indicator columns";
    // Returns nullptr when neither header shows, which is how the tests see that the indicator
    // option is off.
    return onFrozen ? frozen : onMain ? grid->mainView() : nullptr;
}

// Where the indicator of a window row lies, in grid coordinates.
QRect indicatorRect(TEnhDBGrid* grid, int row)
{
    // Needs a shown indicator, because indicatorView returns null when there is none.
    QHeaderView* h = indicatorView(grid)->verticalHeader();
    // sectionViewportPosition gives the row's top inside the header viewport. Mapping it into grid
    // coordinates lets it be compared with cells from another view. The width is that of the whole
    // header.
    return QRect(h->viewport()->mapTo(grid, QPoint(0, h->sectionViewportPosition(row))),
                 QSize(h->width(), h->sectionSize(row)));
}

// Always measured on the scrolling view and mapped into grid coordinates like indicatorRect, so
// the two rectangles compare directly.
QRect cellRect(TEnhDBGrid* grid, int row, int column)
{
    QTableView* v = grid->mainView();
    const QRect r = v->visualRect(grid->gridModel()->index(row, column));
    return QRect(v->viewport()->mapTo(grid, r.topLeft()), r.size());
}

// processEvents runs queued relayouts and repaints. Deferred deletions are sent explicitly
// afterwards, so a view freed with deleteLater is gone before the next check.
void settle()
{
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

using GridIndicator = SqliteGridTest;

// A fixed count of 3 creates the frozen view and moves the indicator onto it, and a count of 1
// frees the view again. The indicator's left edge stays put each time.
TEST_F(GridIndicator, TheFrozenViewLivesOnlyWhileColumnsAreFrozenAndTheIndicatorStaysAtTheLeft)
{
    openItems();
    EXPECT_EQ(grid->frozenView(), nullptr);
    ASSERT_EQ(indicatorView(grid), grid->mainView());
    // Kept so later checks can show that the indicator does not move when it changes views.
    const int indicatorLeft = indicatorRect(grid, 0).left();
    const int id = column(QStringLiteral("ID")), name = column(QStringLiteral("NAME"));

    // With 3 fixed, NAME shows in the frozen view and is hidden in the scrolling one, as the next
    // lines check.
    grid->SetFixedColumns(3);
    settle();
    ASSERT_NE(grid->frozenView(), nullptr);
    EXPECT_EQ(indicatorView(grid), grid->frozenView());
    EXPECT_EQ(indicatorRect(grid, 0).left(), indicatorLeft);
    EXPECT_FALSE(grid->frozenView()->isColumnHidden(name));
    EXPECT_TRUE(grid->mainView()->isColumnHidden(name));
    // The frozen columns follow the indicator; the scrolling ones follow them.
    EXPECT_EQ(grid->ColumnRect(id).left(), indicatorRect(grid, 0).right() + 1);
    EXPECT_LT(grid->ColumnRect(name).left(), grid->ColumnRect(column(QStringLiteral("PRICE"))).left());

    // QPointer becomes null once the object is destroyed, which shows the view was freed and not
    // merely detached.
    QPointer<QTableView> frozen = grid->frozenView();
    // A fixed count of 1 leaves no frozen view, as the next check shows.
    grid->SetFixedColumns(1);
    settle();
    EXPECT_EQ(grid->frozenView(), nullptr);
    EXPECT_TRUE(frozen.isNull()) << "the frozen view is freed";
    EXPECT_EQ(indicatorView(grid), grid->mainView());
    EXPECT_EQ(indicatorRect(grid, 0).left(), indicatorLeft);
    EXPECT_FALSE(grid->mainView()->isColumnHidden(id));
    EXPECT_EQ(grid->ColumnRect(id).left(), indicatorRect(grid, 0).right() + 1);

    // Without the indicator option no view shows one, frozen columns or not.
    grid->SetOptions(grid->Options() & ~dgBit(dgIndicator));
    EXPECT_EQ(indicatorView(grid), nullptr);
    // Freezing while the option is off must not bring the indicator back on the new frozen view.
    grid->SetFixedColumns(2);
    settle();
    EXPECT_EQ(indicatorView(grid), nullptr);
    grid->SetOptions(grid->Options() | dgBit(dgIndicator));
    // Turning the option back on puts the indicator on the frozen view, which is now the leftmost
    // view.
    EXPECT_EQ(indicatorView(grid), grid->frozenView());
}

TEST_F(GridIndicator, ItsRowsStayInStepWithTheCells)
{
    openItems();
    const int name = column(QStringLiteral("NAME"));
    // Compares the indicator with the NAME cell for rows 0, 1 and the last window row. Requiring
    // more than 3 rows keeps those three rows distinct.
    auto inStep = [&](const char* when) {
        const int page = grid->gridModel()->windowRows();
        ASSERT_GT(page, 3) << when;
        for (int row : {0, 1, page - 1}) {
            const QRect ind = indicatorRect(grid, row), cell = cellRect(grid, row, name);
            // Equal tops mean the header sections and the table rows share row geometry. The
            // section height must equal the view's row height and be no smaller than the cell's
            // rectangle.
            EXPECT_EQ(ind.top(), cell.top()) << when << " row " << row;
            EXPECT_EQ(ind.height(), grid->mainView()->rowHeight(row)) << when << " row " << row;
            EXPECT_GE(ind.height(), cell.height()) << when << " row " << row;
        }
    };
    inStep("scrolling view");
    // Growing the font by 6 changes the row height, and the indicator sections must follow it.
    grid->Font()->SetSize(grid->Font()->Size() + 6);
    QApplication::processEvents();
    inStep("larger font");
    // Two fixed columns create a frozen view, so the indicator now comes from its header while the
    // cells are still measured on the scrolling view.
    grid->SetFixedColumns(2);
    settle();
    inStep("frozen view");
    grid->Font()->SetSize(grid->Font()->Size() - 6);
    QApplication::processEvents();
    inStep("frozen view, smaller font");
}

TEST_F(GridIndicator, TheColumnsScrollBarStaysUnderTheColumnsAndTheCornerTakesTheGridsColour)
{
    openItems();
    // A window 220 wide pushes the columns past the viewport. The ASSERT stops the test if the bar
    // still does not show.
    window->SetBounds(0, 0, 220, 300);
    grid->SetColor(clAqua);
    QApplication::processEvents();
    QScrollBar* bar = grid->mainView()->horizontalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    // The viewport's left edge, in grid coordinates, is where the columns begin, right of the
    // indicator.
    const int columnsLeft = grid->mainView()->viewport()->mapTo(grid, QPoint(0, 0)).x();
    EXPECT_EQ(bar->mapTo(grid, QPoint(0, 0)).x(), columnsLeft);
    const QImage shown = grid->grab().toImage();
    // The bar starts at columnsLeft, so the sampled point lies halfway across the corner left of
    // it and at the bar's vertical middle. For example, columnsLeft 30 gives x = 30 - 15 - 1 = 14.
    const QPoint corner = bar->mapTo(grid, QPoint(0, bar->height() / 2)) - QPoint(columnsLeft / 2 + 1, 0);
    EXPECT_EQ(shown.pixelColor(corner), QColor(Qt::cyan));
}

TEST_F(GridIndicator, NewColumnWidthsReachTheScrollBarAndAnOpenEditorAtOnce)
{
    // The query is made live before opening so that edit() can open an editor below; the ASSERT
    // checks that one opened.
    exec(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, NAME VARCHAR(30))"));
    exec(QStringLiteral("INSERT INTO T VALUES (1, 'one'), (2, 'two')"));
    query->ZFrom()->Clear();
    query->ZFrom()->Add(QStringLiteral("T"));
    query->SetRequestLive(true);
    openItems();
    QScrollBar* bar = grid->mainView()->horizontalScrollBar();
    const int id = column(QStringLiteral("ID")), name = column(QStringLiteral("NAME"));
    // The two narrow columns fit in the viewport, so the bar starts with no range.
    ASSERT_EQ(bar->maximum(), 0);
    QTableView* view = grid->mainView();
    view->setCurrentIndex(grid->gridModel()->index(0, name));
    view->edit(view->currentIndex());
    QWidget* editor = view->indexWidget(view->currentIndex());
    ASSERT_NE(editor, nullptr);
    const int editorLeft = editor->x();

    (*grid->Columns())[id]->SetWidth(3000);
    // Checked straight after SetWidth with no event processing, so the bar's range must update at
    // once.
    EXPECT_GT(bar->maximum(), 0);
    // The editor sits on NAME, right of ID, so widening ID to 3000 must shift it by at least 2000
    // at once.
    EXPECT_GE(editor->x(), editorLeft + 2000) << "the editor follows its cell";
    (*grid->Columns())[id]->SetWidth(40);
    EXPECT_EQ(bar->maximum(), 0);
}

TEST_F(GridIndicator, AClickOnTheIndicatorMakesItsRowCurrentAndKeepsTheColumn)
{
    openItems();
    // PRICE is made the selected column so the clicks can be shown not to change it.
    grid->SetSelectedIndex(column(QStringLiteral("PRICE")));
    // With 1 fixed the clicks go to the scrolling view's header; with 2 they go to the frozen
    // view's header.
    for (int fixed : {1, 2}) {
        SCOPED_TRACE(fixed);
        grid->SetFixedColumns(fixed);
        settle();
        QHeaderView* h = indicatorView(grid)->verticalHeader();
        // The rows come out of order and go back to 0, so each click must move the record in
        // either direction.
        for (int row : {4, 0, 7}) {
            // A point 3 pixels below a section's top falls inside that row.
            QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier,
                              QPoint(h->width() / 2, h->sectionViewportPosition(row) + 3));
            // RecNo counts from 1 and window rows from 0, so row 4 is record 5 while the window
            // starts at the first record.
            EXPECT_EQ(query->RecNo(), row + 1);
            EXPECT_EQ(grid->mainView()->currentIndex().row(), row);
            EXPECT_EQ(grid->SelectedIndex(), column(QStringLiteral("PRICE")));
        }
        // Other buttons and the space below the rows choose nothing.
        QTest::mouseClick(h->viewport(), Qt::RightButton, Qt::NoModifier,
                          QPoint(h->width() / 2, h->sectionViewportPosition(2) + 3));
        // The bottom pixel of the header lies below the last section. After this click and the
        // right click, the record is still 8 from the earlier click on row 7.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(h->width() / 2, h->height() - 1));
        EXPECT_EQ(query->RecNo(), 8);
    }
}

TEST_F(GridIndicator, UnfreezingFromAClickOnAFrozenCellIsSafe)
{
    openItems();
    grid->SetFixedColumns(2);
    settle();
    QTableView* frozen = grid->frozenView();
    ASSERT_NE(frozen, nullptr);
    int clicks = 0;
    // The handler unfreezes from inside the frozen view's own click, so that view is torn down
    // while its mouse handling is running. The test expects exactly one call and no crash.
    grid->OnCellClick = [&](TObject*) {
        ++clicks;
        grid->SetFixedColumns(1);
    };
    // ID is one of the frozen view's columns, so its visualRect gives a point in that view's
    // viewport, as mouseClick expects.
    const QRect cell = frozen->visualRect(grid->gridModel()->index(1, column(QStringLiteral("ID"))));
    QTest::mouseClick(frozen->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    settle();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(grid->frozenView(), nullptr);
    EXPECT_EQ(indicatorView(grid), grid->mainView());
}

// The mark of the current record: an arrow, an I-beam while the record is
// edited, a star while it is new; a click on another row first writes what
// the open cell editor holds.
class IndicatorMarks : public MemoGridTest {
protected:
    void SetUp() override
    {
        MemoGridTest::SetUp();
        // The grid is shown so that grab renders the marks as they are actually drawn.
        showGrid();
    }
    // Grabs the whole header viewport and cuts out one row's section, so the images of different
    // states compare pixel for pixel.
    QImage mark(int row)
    {
        // Pending repaints run first, so a state change made just before shows in the image.
        QApplication::processEvents();
        QHeaderView* h = grid->mainView()->verticalHeader();
        const QImage all = h->viewport()->grab().toImage();
        return all.copy(0, h->sectionViewportPosition(row), h->width(), h->sectionSize(row));
    }
    // Skips a one-pixel border on every side so the section's edges do not count. Any black pixel
    // inside counts as a drawn mark.
    static bool hasInk(const QImage& image)
    {
        for (int y = 1; y < image.height() - 1; ++y)
            for (int x = 1; x < image.width() - 1; ++x)
                if (image.pixelColor(x, y) == QColor(Qt::black))
                    return true;
        return false;
    }
};

TEST_F(IndicatorMarks, TheCurrentRowShowsTheDataSetsState)
{
    const QImage browse = mark(0);
    EXPECT_TRUE(hasInk(browse));
    // Row 1 is not current, so its section carries no mark.
    EXPECT_FALSE(hasInk(mark(1)));
    table.Edit();
    const QImage edit = mark(0);
    EXPECT_TRUE(hasInk(edit));
    EXPECT_NE(edit, browse);
    table.Cancel();
    // Cancel must bring back exactly the browse image.
    EXPECT_EQ(mark(0), browse);
    table.Insert();
    // Insert may put the new record in another window row, so the row is read from the table.
    const int row = int(table.CurrentVisibleRow());
    const QImage insert = mark(row);
    EXPECT_TRUE(hasInk(insert));
    EXPECT_NE(insert, browse);
    EXPECT_NE(insert, edit);
    table.Cancel();
}

TEST_F(IndicatorMarks, AClickOnAnotherRowWritesTheOpenEditorFirst)
{
    const int name = column(QStringLiteral("NAME"));
    QTableView* view = grid->mainView();
    view->setFocus();
    view->setCurrentIndex(grid->gridModel()->index(0, name));
    view->edit(view->currentIndex());
    auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(view->currentIndex()));
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("typed"));
    QHeaderView* h = view->verticalHeader();
    // Clicks header section 2, four pixels in from the left.
    QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(4, h->sectionViewportPosition(2) + 3));
    QApplication::processEvents();
    // Window row 2 is record 3, since RecNo counts from 1.
    EXPECT_EQ(table.RecNo(), 3);
    // The click closed the editor that was open on row 0.
    EXPECT_EQ(view->indexWidget(grid->gridModel()->index(0, name)), nullptr);
    // Row 0's NAME holds the typed text, so the editor was written before the move.
    EXPECT_EQ(grid->gridModel()->fieldText(0, table.FieldByName(QStringLiteral("NAME")), true), QStringLiteral("typed"));
}

} // namespace
