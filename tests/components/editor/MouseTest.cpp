// Clicks, double clicks and drag selection with its auto-scroll timer.
#include "EditorFixture.h"

#include <gtest/gtest.h>

namespace {

// These sizes match the fixture's SetCharMetrics(8, 16), so pixels map back to whole columns and
// rows.
constexpr int kCell = 8;
constexpr int kRow = 16;
constexpr TEditShift left = EditShift::Left;

// The pixel of the boundary before a column in a row.
int xOf(int column) { return column * kCell; }
// Aims at the middle of a row, for example row 2 at y = 40, well away from the border with the
// next row.
int yOf(int row) { return row * kRow + kRow / 2; }

// The press carries the Left shift flag; the release carries none.
void click(TTestEditor& editor, int column, int row)
{
    editor.MouseDown(TEditMouseButton::Left, left, xOf(column), yOf(row));
    editor.MouseUp(TEditMouseButton::Left, EditShift::None, xOf(column), yOf(row));
}

// A double click arrives as a press, a release, DblClick, then a second press and release. The
// second press must not undo the word selection that DblClick made.
void doubleClick(TTestEditor& editor, int column, int row)
{
    click(editor, column, row);
    editor.DblClick();
    click(editor, column, row); // the press that comes with the double click is swallowed
}

QStringList manyLines(int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << QStringLiteral("line %1").arg(i);
    return lines;
}

} // namespace

TEST(EditorMouse, ClickPlacesTheCaretInsideTheViewAndTheText)
{
    TTestEditor editor;
    editor.setLines({QStringLiteral("abc"), QStringLiteral("def")});
    // Column 200 lies far beyond the 80-column client area. The caret stops at column 79, the last
    // visible column, not at the end of "abc".
    click(editor, 200, 0);
    EXPECT_EQ(editor.Caret(), (TEditorPos{79, 0})) << "beyond the last visible column";
    click(editor, 2, 12);
    EXPECT_EQ(editor.Caret(), (TEditorPos{2, 1})) << "below the text";
}

// A left click must clear a column block and return the block kind to bfNonInclusive.
TEST(EditorMouse, LeftClickClearsTheSelectionAndTheColumnKind)
{
    TTestEditor editor;
    editor.setLines({QStringLiteral("abc"), QStringLiteral("def")});
    editor.SetSelBlockFormat(bfColumn);
    editor.ExtendSelection(0, 0);
    editor.ExtendSelection(2, 1);
    click(editor, 1, 1);
    EXPECT_FALSE(editor.SelectionActive());
    EXPECT_EQ(editor.SelBlockFormat(), bfNonInclusive);
}

// Blanks between words pick the word after them (caret 13). Trailing blanks and clicks past the
// line end pick the word before. A separator picks the word just before it. An all-blank line
// selects nothing and leaves the caret at the clicked column.
TEST(EditorMouse, DoubleClickSelectsAWord)
{
    const struct {
        const char* name;
        const char* line;
        int column;
        const char* selected;
        int caret;
    } cases[] = {
        {"on a word", "select name from", 9, "name", 11},
        {"on the blanks between two words", "select   name", 7, "name", 13},
        {"on the blanks after the last word", "select name   ", 13, "name", 11},
        {"past the end of the line", "select name", 40, "name", 11},
        {"on a separator after a word", "count(x)", 5, "count", 5},
        {"on an all-blank line", "      ", 2, "", 2},
    };
    // Each case gets a fresh editor, so no selection or double-click state carries over between
    // cases.
    for (const auto& c : cases) {
        TTestEditor editor;
        editor.setLines({QString::fromLatin1(c.line)});
        doubleClick(editor, c.column, 0);
        EXPECT_EQ(editor.SelectionText(), QString::fromLatin1(c.selected)) << c.name;
        EXPECT_EQ(editor.CaretColumn(), c.caret) << c.name;
    }
}

// With SetDoubleClickLine, the selection covers the line and its "\r\n", and the caret moves to
// the start of the next line. The last line has no break, so its selection ends at column 4 of
// "last".
TEST(EditorMouse, DoubleClickLineSelectsTheWholeLine)
{
    TTestEditor editor;
    editor.SetDoubleClickLine(true);
    editor.setLines({QStringLiteral("first"), QStringLiteral("last")});
    doubleClick(editor, 2, 0);
    EXPECT_EQ(editor.SelectionText(), QStringLiteral("first\r\n"));
    EXPECT_EQ(editor.Caret(), (TEditorPos{0, 1}));
    doubleClick(editor, 2, 1);
    EXPECT_EQ(editor.SelectionText(), QStringLiteral("last")) << "the last line ends at its end";
    EXPECT_EQ(editor.Caret(), (TEditorPos{4, 1}));
}

TEST(EditorMouse, DraggingSelectsFromWhereTheButtonWentDown)
{
    TTestEditor editor;
    editor.setLines(manyLines(5));
    editor.MouseDown(TEditMouseButton::Left, left, xOf(2), yOf(0));
    editor.MouseMove(left, xOf(5), yOf(1));
    EXPECT_EQ(editor.SelStart(), (TEditorPos{2, 0}));
    EXPECT_EQ(editor.SelEnd(), (TEditorPos{5, 1}));
    EXPECT_EQ(editor.Caret(), (TEditorPos{5, 1}));
    // Adding Shift to the held left button stops the drag from extending the selection.
    editor.MouseMove(left | EditShift::Shift, xOf(1), yOf(0));
    EXPECT_EQ(editor.SelEnd(), (TEditorPos{5, 1})) << "only a drag with the left button alone selects";
    editor.MouseUp(TEditMouseButton::Left, EditShift::None, 0, 0);
    editor.MouseMove(left, xOf(0), yOf(3));
    EXPECT_EQ(editor.SelEnd(), (TEditorPos{5, 1})) << "no drag once the button is up";
}

TEST(EditorMouse, DraggingAboveTheTopKeepsExtendingToLineZero)
{
    TTestEditor editor;
    editor.setLines(manyLines(50));
    editor.MouseDown(TEditMouseButton::Left, left, xOf(3), yOf(2));
    editor.MouseMove(left, xOf(3), -30);
    EXPECT_TRUE(editor.AutoScrollActive());
    for (int tick = 0; tick < 5; ++tick)
        editor.AutoScrollTick();
    EXPECT_EQ(editor.CaretLine(), 0);
    EXPECT_EQ(editor.SelStart(), (TEditorPos{3, 0}));
    EXPECT_EQ(editor.SelEnd(), (TEditorPos{3, 2}));
    editor.MouseUp(TEditMouseButton::Left, EditShift::None, 0, -30);
    EXPECT_FALSE(editor.AutoScrollActive());
    // The view was told exactly once to start the timer and once to stop it.
    EXPECT_EQ(editor.autoScrollChanges, (std::vector<bool>{true, false}));
}

TEST(EditorMouse, DraggingBelowScrollsByLinesOrPages)
{
    TTestEditor editor;
    editor.setLines(manyLines(100));
    editor.MouseDown(TEditMouseButton::Left, left, xOf(1), yOf(5));
    editor.MouseMove(left, xOf(1), yOf(19));
    editor.MouseMove(left, xOf(1), editor.ClientHeight() + 5);
    editor.AutoScrollTick();
    EXPECT_EQ(editor.CaretLine(), 20);
    EXPECT_EQ(editor.TopLine(), 1) << "the view follows the caret";
    editor.MouseMove(left, xOf(1), editor.ClientHeight() + 40);
    editor.AutoScrollTick();
    EXPECT_EQ(editor.CaretLine(), 40);
    for (int tick = 0; tick < 10; ++tick)
        editor.AutoScrollTick();
    EXPECT_EQ(editor.CaretLine(), 99) << "never beyond the last line";
    // The anchor where the button went down stays the selection start through all the scrolling.
    EXPECT_EQ(editor.SelStart(), (TEditorPos{1, 5}));

    // yOf(3) lies inside the client area again, so the timer stops.
    editor.MouseMove(left, xOf(1), yOf(3));
    EXPECT_FALSE(editor.AutoScrollActive()) << "back inside the window the timer stops";
}
