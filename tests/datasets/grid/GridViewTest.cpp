// The grid on a real query: the row window, title clicks that sort, the
// search and filter box, frozen columns and what the cells show.

#include "GridTestSupport.h"

#include "datasets/GridCellText.h"
#include "datasets/GridWindowModel.h"
#include "datasets/memotab/MemoTab.h"
#include "platform/classlib/ScriptedUiService.h"
#include "platform/dbengine/DataSet.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

namespace {

// Picks the header that actually draws the column: a frozen column is shown by the frozen view and
// hidden in the main view, so a click sent to the main header would land on a hidden section.
QHeaderView* headerOf(TEnhDBGrid* grid, int column)
{
    return grid->IsFrozen(column) ? grid->frozenView()->horizontalHeader() : grid->mainView()->horizontalHeader();
}

// Clicks a column title `fromRight` pixels left of its right edge (8: the
// sort button), or near its left edge when fromRight is 0.
void clickTitle(TEnhDBGrid* grid, int column, Qt::MouseButton button, int fromRight)
{
    QHeaderView* h = headerOf(grid, column);
    const int left = h->sectionViewportPosition(column);
    // Example: a section at viewport x 100 that is 120 px wide gets x = 212 with fromRight 8, and
    // x = 125 with fromRight 0.
    const int x = fromRight > 0 ? left + h->sectionSize(column) - fromRight : left + 25;
    // The y coordinate is half the header's height, the vertical middle of the title row.
    QTest::mouseClick(h->viewport(), button, Qt::NoModifier, QPoint(x, h->height() / 2));
    // Events are processed so the grid's reaction to the click (a sort, an open title box) is done
    // before the caller asserts.
    QApplication::processEvents();
}

using GridView = SqliteGridTest;

TEST_F(GridView, ShowsOneWindowOfRowsAndJumpsToTheLastRow)
{
    openItems();
    // page is the visible row count; the model's window and the view's row count both equal it, so
    // the view holds one screenful and not all 3000 rows.
    const int page = grid->VisibleRowCount();
    ASSERT_GT(page, 5);
    EXPECT_EQ(grid->gridModel()->windowRows(), page);
    EXPECT_EQ(grid->mainView()->model()->rowCount(), page);
    // complete() false and fewer than 1000 known rows show that opening the grid did not fetch the
    // whole result.
    EXPECT_FALSE(grid->gridModel()->complete());
    EXPECT_LT(grid->gridModel()->knownRows(), 1000);
    EXPECT_EQ(grid->Columns()->Count(), 5);

    // Ctrl+End goes to record 3000 and shifts the window so that record is its last row: with page
    // 20, TopRow becomes 2980, the current view row 19, and the scroll bar value follows TopRow.
    QTest::keyClick(grid->mainView(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(query->RecNo(), 3000);
    EXPECT_EQ(grid->TopRow(), 3000 - page);
    EXPECT_EQ(grid->mainView()->currentIndex().row(), page - 1);
    EXPECT_EQ(grid->mainView()->model()->rowCount(), page);
    EXPECT_EQ(grid->rowScrollBar()->value(), 3000 - page);

    // Up stays inside the window, so the record moves to 2999 while TopRow is left where it was.
    QTest::keyClick(grid->mainView(), Qt::Key_Up);
    EXPECT_EQ(query->RecNo(), 2999);
    EXPECT_EQ(grid->TopRow(), 3000 - page);
    QTest::keyClick(grid->mainView(), Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(query->RecNo(), 1);
    EXPECT_EQ(grid->TopRow(), 0);

    // The scroll bar moves the window, not the record.
    grid->rowScrollBar()->setValue(100);
    EXPECT_EQ(grid->TopRow(), 100);
    EXPECT_EQ(query->RecNo(), 1);
    // Record 1 is now outside the window starting at 100, so the view has no current index.
    EXPECT_FALSE(grid->mainView()->currentIndex().isValid());
    // A click on a row moves the record.
    const QRect cell = grid->mainView()->visualRect(grid->gridModel()->index(2, column(QStringLiteral("NAME"))));
    QTest::mouseClick(grid->mainView()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    EXPECT_EQ(query->RecNo(), 103);
}

TEST_F(GridView, TheSortButtonSortsAscendingDescendingAndARightClickRemovesTheKey)
{
    // With the ORDER BY list cleared, no column starts sorted and GetColumnSort returns -1 for
    // NAME.
    query->ZOrderBy()->Clear();
    openItems();
    const int name = column(QStringLiteral("NAME"));
    bool descending = true;
    EXPECT_EQ(grid->GetColumnSort(name, descending), -1);

    // The first click on the sort button makes NAME the only ORDER BY key, ascending;
    // GetColumnSort returns the key's position, 0, and sets descending.
    clickTitle(grid, name, Qt::LeftButton, 8);
    EXPECT_EQ(query->ZOrderBy()->toQStringList(), QStringList{QStringLiteral("NAME")});
    EXPECT_EQ(grid->GetColumnSort(name, descending), 0);
    EXPECT_FALSE(descending);
    EXPECT_EQ(names().first(), QStringLiteral("O'Brien"));

    // A second click on the same title flips that key to descending instead of adding another key.
    clickTitle(grid, name, Qt::LeftButton, 8);
    EXPECT_EQ(grid->GetColumnSort(name, descending), 0);
    EXPECT_TRUE(descending);
    EXPECT_EQ(names().first(), QStringLiteral("item 999"));

    const int price = column(QStringLiteral("PRICE"));
    // A click on another column appends it after NAME, so PRICE reports position 1.
    clickTitle(grid, price, Qt::LeftButton, 8);
    EXPECT_EQ(grid->GetColumnSort(price, descending), 1); // the second key

    // The right button removes only NAME's key; PRICE moves up to be the sole key, and the title
    // box does not open.
    clickTitle(grid, name, Qt::RightButton, 8);
    EXPECT_EQ(query->ZOrderBy()->toQStringList(), QStringList{QStringLiteral("PRICE")});
    EXPECT_EQ(grid->GetColumnSort(name, descending), -1);
    EXPECT_FALSE(grid->TitleEdit()->isVisible());
}

TEST_F(GridView, ALeftClickOnATitleOpensTheSearchBox)
{
    openItems();
    const int name = column(QStringLiteral("NAME"));
    // fromRight 0 clicks near the title's left edge, away from the sort button, which opens the
    // search box for that column.
    clickTitle(grid, name, Qt::LeftButton, 0);
    ASSERT_TRUE(grid->TitleEdit()->isVisible());
    EXPECT_EQ(grid->TitleMode(), TEnhDBGrid::TitleBoxMode::Search);
    EXPECT_EQ(grid->TitleEditColumn(), name);
    // Typing searches as it goes: after the text, the dataset sits on the record with ID 25.
    QTest::keyClicks(grid->TitleEdit(), QStringLiteral("ITEM 25"));
    EXPECT_EQ(query->FieldByName(QStringLiteral("ID"))->AsInteger(), 25);
    QTest::keyClick(grid->TitleEdit(), Qt::Key_Escape);
    EXPECT_FALSE(grid->TitleEdit()->isVisible());
    // A right click opens the search box too unless the grid may filter.
    clickTitle(grid, name, Qt::RightButton, 0);
    EXPECT_EQ(grid->TitleMode(), TEnhDBGrid::TitleBoxMode::Search);
}

TEST_F(GridView, TheFilterBoxFiltersByItsOperatorAndTypedTextNeverChangesTheFiltersStructure)
{
    // SetCanFilter(true) is what turns a right click on a title into the filter box, which the
    // loop asserts; without it the right click opens search, as in the previous test.
    grid->SetCanFilter(true);
    openItems();
    ScriptedUiService ui;
    // The override routes the grid's messages to the scripted service for this scope, so they are
    // counted through questions() and no dialog blocks the test.
    TUiServiceOverride useUi(ui);
    struct Case {
        const char* field;
        const char* typed;
        const char* filter; // "" when the dataset ends unfiltered
        int count;
        bool hint = false; // the text makes no filter: the user is told why
    };
    // Cases run in order and each one starts from the filter the previous one left, so a refused
    // entry expects the earlier filter string and count: the four hinted PRICE, QTY and ID cases
    // after the first keep "PRICE>=1000" and 1001 rows. A quote inside a text value is doubled, so
    // "=abc' OR 'x'='x" stays one string literal and matches no row.
    const Case cases[] = {
        {"PRICE", ">=1000", "PRICE>=1000", 1001},
        // Not a number on a numeric column: refused, the previous filter stays.
        {"PRICE", ">=10 OR NAME='x'", "PRICE>=1000", 1001, true},
        {"QTY", "=1 OR 1=1", "PRICE>=1000", 1001, true},
        {"PRICE", "<0) OR (1=1", "PRICE>=1000", 1001, true},
        {"ID", "<>ID", "PRICE>=1000", 1001, true},
        {"PRICE", "<> 1.5", "PRICE<>1.5", 2999},
        {"NAME", "=abc", "NAME='abc'", 1},
        {"NAME", "=O'Brien", "NAME='O''Brien'", 1},
        // A value without an operator is an equality on the column.
        {"NAME", "abc", "NAME='abc'", 1},
        {"QTY", ">", "NAME='abc'", 1, true},
        {"PRICE", "cheap", "NAME='abc'", 1, true},
        {"NAME", "   ", "", 3000},
        {"D", "=2024-01-02", "D='2024-01-02'", 10},
        {"PRICE", "> 1499", "PRICE>1499", 2},
        {"QTY", ">=-5", "QTY>=-5", 3000},
        {"PRICE", "<=.5", "PRICE<=.5", 1},
        {"NAME", "=abc' OR 'x'='x", "NAME='abc'' OR ''x''=''x'", 0},
    };
    for (const Case& c : cases) {
        // Each case reopens the box with a right click on its own column.
        clickTitle(grid, column(QString::fromLatin1(c.field)), Qt::RightButton, 0);
        ASSERT_EQ(grid->TitleMode(), TEnhDBGrid::TitleBoxMode::Filter) << c.typed;
        grid->TitleEdit()->setText(QString::fromUtf8(c.typed));
        // The count taken before Return lets the check below require exactly one new message for a
        // hinted case and none for the others.
        const size_t asked = ui.questions().size();
        QTest::keyClick(grid->TitleEdit(), Qt::Key_Return);
        // The box stays open after Return, whether the text was applied or refused.
        EXPECT_TRUE(grid->TitleEdit()->isVisible()) << c.typed;
        ASSERT_EQ(ui.questions().size(), asked + (c.hint ? 1 : 0)) << c.typed;
        // A hint must name the column whose text was refused.
        if (c.hint)
            EXPECT_TRUE(ui.questions().back().text.contains(QString::fromLatin1(c.field))) << c.typed;
        // An empty expected filter is the blank-text case, which turns filtering off rather than
        // setting an empty filter.
        if (*c.filter) {
            EXPECT_TRUE(query->Filtered()) << c.typed;
            EXPECT_EQ(query->Filter(), QString::fromUtf8(c.filter)) << c.typed;
        } else {
            EXPECT_FALSE(query->Filtered()) << c.typed;
        }
        // RecordCount shows that the filter was applied to the data and was not only stored as
        // text.
        EXPECT_EQ(query->RecordCount(), c.count) << c.typed;
    }
    // While the box is closed, the filtered column's title says so.
    grid->HideTitleEdit();
    // The current filter came from the NAME box, so PRICE's title carries no mark.
    EXPECT_FALSE(grid->TitleFilterOn(column(QStringLiteral("PRICE"))));
    clickTitle(grid, column(QStringLiteral("PRICE")), Qt::RightButton, 0);
    grid->TitleEdit()->setText(QStringLiteral("<=.5"));
    QTest::keyClick(grid->TitleEdit(), Qt::Key_Return);
    grid->HideTitleEdit();
    // Once a PRICE filter is applied and the box is closed, only PRICE is marked: the mark follows
    // the column of the filter in force.
    EXPECT_TRUE(grid->TitleFilterOn(column(QStringLiteral("PRICE"))));
    EXPECT_FALSE(grid->TitleFilterOn(column(QStringLiteral("NAME"))));
    // A filter the dataset cannot read leaves the previous one in force.
    grid->TitleEdit()->setText(QStringLiteral(">=1000"));
    // OpenTitleEdit opens the filter box on PRICE directly, without a click; the text is set again
    // afterwards, so whatever the box shows on opening does not matter.
    grid->OpenTitleEdit(column(QStringLiteral("PRICE")), TEnhDBGrid::TitleBoxMode::Filter);
    grid->TitleEdit()->setText(QStringLiteral(">=1000"));
    QTest::keyClick(grid->TitleEdit(), Qt::Key_Return);
    ASSERT_EQ(query->Filter(), QStringLiteral("PRICE>=1000"));
    grid->TitleEdit()->setText(QStringLiteral(">=NOSUCHFIELD"));
    QTest::keyClick(grid->TitleEdit(), Qt::Key_Return);
    EXPECT_TRUE(query->Filtered());
    EXPECT_EQ(query->Filter(), QStringLiteral("PRICE>=1000"));
    // A click into the box clears it and the filter.
    QTest::mouseClick(grid->TitleEdit(), Qt::LeftButton);
    EXPECT_TRUE(grid->TitleEdit()->text().isEmpty());
    // Clearing also turns filtering off and removes PRICE's title mark.
    EXPECT_FALSE(query->Filtered());
    EXPECT_FALSE(grid->TitleFilterOn(column(QStringLiteral("PRICE"))));
}

TEST_F(GridView, ChangingAColumnWidthKeepsTheCurrentCell)
{
    openItems();
    const int name = column(QStringLiteral("NAME"));
    const int page = grid->VisibleRowCount();
    // The walk starts on row 0 of NAME and goes down page - 1 rows, so the current cell is on the
    // last visible row, record `page`.
    grid->mainView()->setCurrentIndex(grid->gridModel()->index(0, name));
    for (int i = 0; i < page - 1; ++i)
        QTest::keyClick(grid->mainView(), Qt::Key_Down);
    ASSERT_EQ(query->RecNo(), page);
    // Each width (wider, much narrower, very wide) must be written back to the TColumn, and none
    // may move the record, the current column or the window: TopRow plus the view row stays at
    // page - 1.
    for (int width : {400, 30, 2000}) {
        grid->mainView()->horizontalHeader()->resizeSection(column(QStringLiteral("PRICE")), width);
        QApplication::processEvents();
        EXPECT_EQ((*grid->Columns())[column(QStringLiteral("PRICE"))]->Width(), width);
        EXPECT_EQ(query->RecNo(), page) << width;
        const QModelIndex current = grid->mainView()->currentIndex();
        EXPECT_EQ(current.column(), name) << width;
        EXPECT_EQ(grid->TopRow() + current.row(), page - 1) << width;
    }
}

TEST_F(GridView, FrozenColumnsStayAtTheLeftAndTakeNoClicks)
{
    openItems();
    // With two fixed columns, ID is frozen and shown only by the frozen view; the main view hides
    // it so it is not drawn twice.
    grid->SetFixedColumns(2);
    const int id = column(QStringLiteral("ID"));
    const int name = column(QStringLiteral("NAME"));
    EXPECT_TRUE(grid->IsFrozen(id));
    EXPECT_FALSE(grid->IsFrozen(name));
    EXPECT_FALSE(grid->frozenView()->isColumnHidden(id));
    EXPECT_TRUE(grid->mainView()->isColumnHidden(id));
    EXPECT_EQ(grid->FixedCols(), 2);

    // A click on window row 3 of a frozen cell leaves the record at 1: frozen cells take no
    // clicks.
    const QRect frozenCell = grid->frozenView()->visualRect(grid->gridModel()->index(3, id));
    QTest::mouseClick(grid->frozenView()->viewport(), Qt::LeftButton, Qt::NoModifier, frozenCell.center());
    EXPECT_EQ(query->RecNo(), 1);

    // NAME is the first unfrozen column, so Left stays on it and Right moves to PRICE; keyboard
    // selection does not enter the frozen columns.
    grid->SetSelectedIndex(name);
    QTest::keyClick(grid->mainView(), Qt::Key_Left);
    EXPECT_EQ(grid->SelectedIndex(), name);
    QTest::keyClick(grid->mainView(), Qt::Key_Right);
    EXPECT_EQ(grid->SelectedIndex(), column(QStringLiteral("PRICE")));

    // More frozen columns than the grid can hold wait for columns.
    grid->SetFixedColumns(9);
    // Nine is more than the five columns, so FixedCols stays at 2.
    EXPECT_EQ(grid->FixedCols(), 2);
    // SetFixedCols refuses a count above the column count with EInvalidOperation, where
    // SetFixedColumns does not throw.
    EXPECT_THROW(grid->SetFixedCols(6), EInvalidOperation);
}

TEST_F(GridView, SignalsAndCellStylePaintTheCells)
{
    openItems();
    // The condition reads as field, operator, value and two colours; for a QTY above 15, the pixel
    // sampled near the cell's left edge is red.
    grid->SetColorCond({QStringLiteral("QTY | > | 15 | clRed | clWhite")});
    const int qty = column(QStringLiteral("QTY"));
    // Grabs the viewport and samples 4 px inside the cell's left edge at its vertical middle, away
    // from the edge lines a cell style draws.
    auto pixel = [&](int row) {
        const QRect cell = grid->mainView()->visualRect(grid->gridModel()->index(row, qty));
        const QImage image = grid->mainView()->viewport()->grab().toImage();
        return image.pixelColor(cell.left() + 4, cell.center().y());
    };
    // ID 16 (row 15) has QTY 16; ID 15 has 15. The current row is 0.
    EXPECT_EQ(pixel(15), QColor(Qt::red));
    EXPECT_NE(pixel(14), QColor(Qt::red));
    // Raised edges on a white cell: the highlight (black) left and top, the
    // shadow (white) right and bottom; lowered the other way round.
    const QRect cell = grid->mainView()->visualRect(grid->gridModel()->index(14, qty));
    grid->SetCellStyle(csRaised);
    QImage image = grid->mainView()->viewport()->grab().toImage();
    // The samples sit on the cell's left and right edge columns, 3 px below the top, on the edge
    // lines and clear of the corners.
    EXPECT_EQ(image.pixelColor(cell.left(), cell.top() + 3), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(cell.right(), cell.top() + 3), QColor(Qt::white));
    grid->SetCellStyle(csLowered);
    image = grid->mainView()->viewport()->grab().toImage();
    EXPECT_EQ(image.pixelColor(cell.left(), cell.top() + 3), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(cell.right(), cell.top() + 3), QColor(Qt::black));
}

using MemoSort = MemoGridTest;

TEST_F(MemoSort, AMemoryTableSortsOnOneFieldAndTogglesItsDirection)
{
    const int qty = column(QStringLiteral("QTY"));
    // A memory table sorts on one field: sorting QTY again toggles its direction, and sorting NAME
    // replaces QTY, whose GetColumnSort goes back to -1, instead of adding a second key.
    grid->SortByColumn(qty);
    bool descending = true;
    EXPECT_EQ(grid->GetColumnSort(qty, descending), 0);
    EXPECT_FALSE(descending);
    table.First();
    // Ascending on QTY puts the smallest QTY, 3, on the first record.
    EXPECT_EQ(table.FieldByName(QStringLiteral("QTY"))->AsInteger(), 3);
    grid->SortByColumn(qty);
    EXPECT_EQ(grid->GetColumnSort(qty, descending), 0);
    EXPECT_TRUE(descending);
    grid->SortByColumn(column(QStringLiteral("NAME"))); // a new field sorts ascending
    EXPECT_EQ(grid->GetColumnSort(column(QStringLiteral("NAME")), descending), 0);
    EXPECT_FALSE(descending);
    EXPECT_EQ(grid->GetColumnSort(qty, descending), -1);
    // UnsortColumn removes the single key, leaving no column sorted.
    grid->UnsortColumn(column(QStringLiteral("NAME")));
    EXPECT_EQ(grid->GetColumnSort(column(QStringLiteral("NAME")), descending), -1);
}

} // namespace

TEST(GridCellText, ANumberTooWideForItsCellIsMarkedNeverCut)
{
    TMemoTable table;
    table.FieldDefs().Add(QStringLiteral("N"), ftFloat, 0);
    table.FieldDefs().Add(QStringLiteral("S"), ftString, 40);
    table.RebuildFields();
    const TField* number = table.Fields(0);
    const TField* text = table.Fields(1);
    const QFontMetrics metrics{QFont()};
    const QString value = QStringLiteral("160232.510000001");
    // wide is the text's advance plus 8 px, enough for the whole value; narrow is half of that.
    const int wide = metrics.horizontalAdvance(value) + 8;
    EXPECT_EQ(FittedNumberText(metrics, QRect(0, 0, wide, 20), value, number), value);
    const QRect narrow(0, 0, wide / 2, 20);
    const QString shown = FittedNumberText(metrics, narrow, value, number);
    EXPECT_FALSE(shown.isEmpty());
    // A number that does not fit comes back as '#' marks only, never as a shortened run of digits.
    EXPECT_EQ(shown, QString(shown.size(), QLatin1Char('#'))) << "no digit of a number that does not fit";
    // The marks also fit within the cell width less 4 px.
    EXPECT_LE(metrics.horizontalAdvance(shown), narrow.width() - 4);
    // On a string field, the same narrow rect returns the text whole, for painting to clip.
    EXPECT_EQ(FittedNumberText(metrics, narrow, value, text), value) << "texts are clipped as before";
}

// Every data cell of the grid, painted or not current, marks a number that
// does not fit instead of showing its last digits.
TEST_F(GridView, ANumberTooWideForItsCellShowsMarksInEveryRow)
{
    // Gives one price a value too long for half its own width.
    exec(QStringLiteral("UPDATE ITEMS SET PRICE = 160232.510000001 WHERE ID = 2"));
    openItems();
    const QFontMetrics metrics{QFont()};
    const int price = column(QStringLiteral("PRICE"));
    // Row r of the result is the record with ID r + 1, so row 1 is the updated ID 2.
    const QString full = grid->gridModel()->fieldText(1, grid->ColumnField(price), true);
    ASSERT_TRUE(full.startsWith(QStringLiteral("160232.51"))) << full.toStdString();
    const QRect wide(0, 0, metrics.horizontalAdvance(full) + 8, 20);
    const QRect narrow(0, 0, wide.width() / 2, 20);
    // ShownCellText looks up the column's field itself and, at the wide rect, returns the same
    // text as fieldText.
    EXPECT_EQ(grid->ShownCellText(metrics, wide, 1, price), full);
    const QString shown = grid->ShownCellText(metrics, narrow, 1, price);
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown, QString(shown.size(), QLatin1Char('#')));
    const int name = column(QStringLiteral("NAME"));
    // Even a 10 px NAME cell returns "item 2" whole.
    EXPECT_EQ(grid->ShownCellText(metrics, QRect(0, 0, 10, 20), 1, name), QStringLiteral("item 2"))
        << "texts are clipped, not marked";
}

// At its default width a number column shows its usual values whole: a
// double at its shortest form of up to 15 digits, a NUMERIC with its
// declared decimals. "#" marks are for a column the user narrowed.
TEST_F(GridView, NumbersShowWholeAtTheDefaultWidthWithTheirDeclaredDecimals)
{
    exec(QStringLiteral("CREATE TABLE NUMS (ID INTEGER PRIMARY KEY, R DOUBLE PRECISION, AMOUNT NUMERIC(10,2))"));
    exec(QStringLiteral("INSERT INTO NUMS VALUES (1, -0.8274536271638471, 28.5), (2, 85.0 / 3, 25), "
                        "(3, 160232.510000001, -1234567.5), (4, 0.1 + 0.2, 0), (5, 1e20, 0.125)"));
    // Swapping the FROM list makes openItems open NUMS instead of ITEMS.
    query->ZFrom()->Clear();
    query->ZFrom()->Add(QStringLiteral("NUMS"));
    openItems();
    const struct {
        const char* field;
        QStringList texts;
        int longest;
    } columns[] = {
        {"R", {"-0.827453627163847", "28.3333333333333", "160232.510000001", "0.3", "1E20"}, 0},
        {"AMOUNT", {"28.50", "25.00", "-1234567.50", "0.00", "0.13"}, 2},
    };
    for (const auto& c : columns) {
        const int col = column(QString::fromLatin1(c.field));
        ASSERT_GE(col, 0) << c.field;
        TColumn* gridColumn = (*grid->Columns())[col];
        // Measured with the column's own font and its default width, the rect every row must fit
        // whole.
        const QFontMetrics metrics(gridColumn->Font()->toQFont());
        const QRect cell(0, 0, gridColumn->Width(), 20);
        for (int row = 0; row < c.texts.size(); ++row) {
            SCOPED_TRACE(std::string(c.field) + " row " + std::to_string(row));
            EXPECT_EQ(grid->gridModel()->fieldText(row, grid->ColumnField(col), true), c.texts[row]);
            EXPECT_EQ(grid->ShownCellText(metrics, cell, row, col), c.texts[row]);
        }
        // A third of the default width cannot hold the longest text, so it must come out as marks
        // only.
        const QString narrowed = grid->ShownCellText(metrics, QRect(0, 0, cell.width() / 3, 20), c.longest, col);
        EXPECT_EQ(narrowed, QString(narrowed.size(), QLatin1Char('#'))) << c.field;
    }
}
