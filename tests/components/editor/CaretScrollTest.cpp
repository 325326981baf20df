// Caret limits, the view following the caret, scroll bars and pointer cells.
#include "EditorFixture.h"

#include "platform/classlib/Exceptions.h"

#include <gtest/gtest.h>

namespace {

QStringList numberedLines(int count, int width = 10)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << QString(width, QLatin1Char('a' + i % 26));
    return lines;
}

} // namespace

TEST(EditorCaret, StaysWithinColumn1024AndTheLastLine)
{
    TTestEditor editor;
    editor.setLines(numberedLines(5));
    const struct {
        int column, line;
        bool beyondEof;
        TEditorPos expected;
    } cases[] = {
        {2000, 0, false, {1024, 0}}, {-3, -2, false, {0, 0}},   {3, 9, false, {3, 4}},
        {3, 9, true, {3, 9}},        {1024, 4, false, {1024, 4}}, {1025, 4, false, {1024, 4}},
    };
    for (const auto& c : cases) {
        editor.SetCursorBeyondEOF(c.beyondEof);
        // The caret is reset before each move so that every case starts from 0,0.
        editor.caretAt(0, 0);
        editor.MoveCaret(c.column, c.line);
        EXPECT_EQ(editor.Caret(), c.expected) << c.column << "," << c.line;
    }
}

TEST(EditorCaret, ViewFollowsTheCaretAndTheHorizontalBarStopsAt255)
{
    TTestEditor editor;
    editor.setLines(numberedLines(100, 1100));
    editor.MoveCaret(600, 0);
    // Column 600 becomes the last of 80 visible columns, so the left column is 521. The horizontal
    // bar's position and maximum both stop at 255.
    EXPECT_EQ(editor.LeftColumn(), 600 - 80 + 1);
    EXPECT_EQ(editor.HorzScrollBar().Position(), 255);
    EXPECT_EQ(editor.HorzScrollBar().Max(), 255);

    editor.MoveCaret(600, 30);
    EXPECT_EQ(editor.TopLine(), 11);
    EXPECT_EQ(editor.LastVisibleLine(), 30);
    EXPECT_EQ(editor.VertScrollBar().Position(), 11);
    ASSERT_FALSE(editor.scrolledRows.empty());
    EXPECT_EQ(editor.scrolledRows.back(), -11) << "the text moves up by 11 rows";

    editor.MoveCaret(0, 5);
    EXPECT_EQ(editor.TopLine(), 5);
    EXPECT_EQ(editor.LeftColumn(), 0);
}

TEST(EditorCaret, LongLinesArePaintedUpToColumn1023)
{
    TTestEditor editor;
    editor.setLines(numberedLines(3, 1100));
    // The caret may sit at column 1024, but the painted runs end at column 1023 and the rest of
    // the row is painted from 1024.
    editor.MoveCaret(1024, 0);
    EXPECT_EQ(editor.CaretColumn(), 1024);
    const std::optional<TLinePaint> paint = editor.DrawTextLine(0, 0, -1);
    ASSERT_TRUE(paint);
    ASSERT_FALSE(paint->runs.empty());
    const TTextRun& last = paint->runs.back();
    EXPECT_EQ(last.column + last.text.size() - 1, 1023);
    EXPECT_EQ(paint->restFrom, 1024);
}

// After SetParam the bar reports 10 as both position and maximum; the failing SetMax raises and
// leaves that maximum unchanged.
TEST(EditorScrollBar, RangeErrorsAndClamping)
{
    TEditorScrollBar bar(TEditorScrollBarKind::Vertical);
    bar.SetParam(0, 10, 50, 0);
    EXPECT_EQ(bar.Position(), 10);
    try {
        bar.SetMax(-1);
        FAIL() << "a maximum below the minimum must raise";
    } catch (const EInvalidOperation& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Scrollbar property out of range"));
    }
    EXPECT_EQ(bar.Max(), 10) << "the bar is unchanged after the error";
}

TEST(EditorScrollBar, RequestsScrollTheView)
{
    TTestEditor editor;
    editor.setLines(numberedLines(100));
    TEditorScrollBar& bar = editor.VertScrollBar();
    // The maximum is lines + page - 2 = 100 + 20 - 2 = 118, and a page and a large change are both
    // 20 rows.
    EXPECT_EQ(bar.Max(), 100 + 20 - 2);
    EXPECT_EQ(bar.Page(), 20);
    EXPECT_EQ(bar.LargeChange(), 20);

    const struct {
        TScrollCode code;
        int track;
        int top;
    } steps[] = {{TScrollCode::LineDown, 0, 1}, {TScrollCode::PageDown, 0, 21}, {TScrollCode::LineUp, 0, 20},
                 {TScrollCode::ThumbTrack, 70, 70}, {TScrollCode::Bottom, 0, 99}, {TScrollCode::PageDown, 0, 99},
                 {TScrollCode::Top, 0, 0}, {TScrollCode::PageUp, 0, 0}};
    // Starting from top 0: line down goes to 1, page down to 21, line up to 20, thumb track to 70,
    // and bottom to 99. Page down then stays at 99, top goes to 0, and page up stays at 0; the bar
    // position follows each time.
    for (const auto& s : steps) {
        bar.HandleRequest(s.code, s.track);
        EXPECT_EQ(editor.TopLine(), s.top) << int(s.code);
        EXPECT_EQ(bar.Position(), s.top);
    }
}

TEST(EditorScrollBar, ScrollExtentsKeepAtLeastOne)
{
    TTestEditor editor;
    // Zero rows is raised to 1, so the maximum is max(1, 1 + 20 - 2) = 19.
    editor.SetScrollRows(0);
    EXPECT_EQ(editor.ScrollRows(), 1);
    EXPECT_EQ(editor.VertScrollBar().Max(), std::max(1, 1 + 20 - 2));
    editor.SetScrollCols(40);
    EXPECT_EQ(editor.ScrollCols(), 40);
    EXPECT_EQ(editor.HorzScrollBar().Max(), 39);
    // Minus five columns is raised to 1, which gives a horizontal maximum of 0, just as 40 columns
    // gives 39.
    editor.SetScrollCols(-5);
    EXPECT_EQ(editor.ScrollCols(), 1);
    EXPECT_EQ(editor.HorzScrollBar().Max(), 0);
}

// In these cases columns round half to even, with x 12 giving 1.5 -> 2 and x 20 giving 2.5 -> 2,
// while y 15 still gives row 0 and y 16 gives row 1. Far points clamp to column 79 and to the last
// line, and negative points clamp to 0,0.
TEST(EditorCaret, PointerCellsRoundToTheNearestBoundary)
{
    TTestEditor editor;
    editor.setLines(numberedLines(5));
    const struct {
        int x, y;
        TEditorPos cell;
    } cases[] = {
        {0, 0, {0, 0}},      {3, 15, {0, 0}},    {4, 16, {0, 1}},  // half a cell: even column 0
        {12, 0, {2, 0}},     {20, 0, {2, 0}},    {21, 0, {3, 0}},  // 1.5 -> 2, 2.5 -> 2
        {5000, 0, {79, 0}},  {0, 5000, {0, 4}},  {-40, -40, {0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(editor.PointToCell(c.x, c.y), c.cell) << c.x << "," << c.y;
}

// Page down moves both the top line and the caret by 20 rows. View bottom puts the caret on 20 +
// 20 - 1 = 39 and view top puts it on 20. Scroll down pulls the caret along to 21, and select page
// down spans 21 to 41.
TEST(EditorCaret, PagingAndScrollingCommands)
{
    TTestEditor editor;
    editor.setLines(numberedLines(100));
    editor.caretAt(3, 5);
    editor.RunCommand(EditorCommand::PageDown);
    EXPECT_EQ(editor.TopLine(), 20);
    EXPECT_EQ(editor.Caret(), (TEditorPos{3, 25}));
    editor.RunCommand(EditorCommand::ViewBottom);
    EXPECT_EQ(editor.CaretLine(), 39);
    editor.RunCommand(EditorCommand::ViewTop);
    EXPECT_EQ(editor.CaretLine(), 20);
    editor.RunCommand(EditorCommand::ScrollDown);
    EXPECT_EQ(editor.TopLine(), 21);
    EXPECT_EQ(editor.CaretLine(), 21) << "the caret line stays inside the view";
    editor.RunCommand(EditorCommand::SelPageDown);
    EXPECT_TRUE(editor.SelectionActive());
    EXPECT_EQ(editor.SelStart(), (TEditorPos{3, 21}));
    EXPECT_EQ(editor.SelEnd(), (TEditorPos{3, 41}));

    editor.RunCommand(EditorCommand::TextEnd);
    EXPECT_EQ(editor.Caret(), (TEditorPos{10, 99}));
    EXPECT_FALSE(editor.SelectionActive());
    editor.RunCommand(EditorCommand::ScrollDown);
    editor.RunCommand(EditorCommand::TextStart);
    EXPECT_EQ(editor.Caret(), (TEditorPos{0, 0}));
    EXPECT_EQ(editor.TopLine(), 0);
}
