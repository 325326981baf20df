// Typing, new lines, deleting, tabs and indentation, case changes, read-only.
#include "EditorFixture.h"

#include "components/editor/TabStops.h"

#include <gtest/gtest.h>

using namespace EditorCommand;

// Typing at column 10 of "abcd" fills columns 4 to 9 with six blanks, and the caret lands on 11.
TEST(EditorTyping, PadsBeyondTheLineEndAndDropsTrailingBlanks)
{
    TTestEditor editor;
    editor.setLines({QStringLiteral("abcd")});
    editor.caretAt(10, 0);
    editor.type(QStringLiteral("x"));
    EXPECT_EQ(editor.lines(), QStringList{"abcd      x"});
    EXPECT_EQ(editor.CaretColumn(), 11);

    editor.caretAt(11, 0);
    editor.type(QStringLiteral(" "));
    EXPECT_EQ(editor.lines(), QStringList{"abcd      x"}) << "a typed trailing blank is not stored";
    EXPECT_EQ(editor.CaretColumn(), 12);
    // Typing at column 12 of an 11-character line pads the one missing blank back, giving "x y".
    editor.type(QStringLiteral("y"));
    EXPECT_EQ(editor.lines(), QStringList{"abcd      x y"});
}

TEST(EditorTyping, OverwriteModeReplacesOrAppends)
{
    TTestEditor editor;
    editor.setLines({QStringLiteral("abc")});
    editor.RunCommand(ToggleInsert);
    EXPECT_FALSE(editor.InsertMode());
    editor.caretAt(1, 0);
    // In overwrite mode "XY" replace 'b' and 'c', and 'Z' is added past the end.
    editor.type(QStringLiteral("XYZ"));
    EXPECT_EQ(editor.lines(), QStringList{"aXYZ"});
}

TEST(EditorTyping, TypingReplacesTheSelectionAndAnEmptyEditorGetsALine)
{
    TTestEditor editor;
    // The editor starts without lines; typing creates the first.
    editor.type(QStringLiteral("ab"));
    EXPECT_EQ(editor.lines(), QStringList{"ab"});
    // The whole text is selected, so the typed character replaces it.
    editor.RunCommand(SelectAll);
    editor.type(QStringLiteral("z"));
    EXPECT_EQ(editor.lines(), QStringList{"z"});
}

TEST(EditorTyping, CharactersOutsideTheCodePageAreRefused)
{
    TTestEditor editor;
    editor.setLines({QStringLiteral("ab")});
    editor.caretAt(2, 0);
    editor.KeyPress(QChar(0x20AC)); // the euro sign is in the code page
    editor.KeyPress(QChar(0x0416)); // a Cyrillic letter is not
    EXPECT_EQ(editor.lines(), QStringList{QStringLiteral("ab") + QChar(0x20AC)});
    // Only the refused character is collected; the accepted one was typed.
    ASSERT_EQ(editor.refused.size(), 1);
    EXPECT_TRUE(editor.refused[0].contains(QChar(0x0416)));
}

TEST(EditorNewLine, AutoIndentFollowsTheSplitLine)
{
    const struct {
        const char* name;
        QStringList lines;
        TEditorPos caret;
        QStringList expected;
        TEditorPos caretAfter;
    } cases[] = {
        {"indented line split before its second word", {"   word rest"}, {8, 0}, {"   word", "   rest"}, {3, 1}},
        {"text at column 0 split at its end", {"select"}, {6, 0}, {"select", ""}, {0, 1}},
        {"split at column 0 of text", {"select"}, {0, 0}, {"", "select"}, {0, 1}},
        {"blank line below an indented one", {"  from t", ""}, {4, 1}, {"  from t", "", ""}, {2, 2}},
        {"empty line at column 0", {"  from t", ""}, {0, 1}, {"  from t", "", ""}, {0, 2}},
    };
    for (const auto& c : cases) {
        TTestEditor editor;
        editor.setLines(c.lines);
        editor.caretAt(c.caret.column, c.caret.line);
        editor.RunCommand(NewLine);
        EXPECT_EQ(editor.lines(), c.expected) << c.name;
        EXPECT_EQ(editor.Caret(), c.caretAfter) << c.name;
    }
}

TEST(EditorNewLine, WithoutAutoIndentTheNewLineStartsAtColumn0)
{
    TTestEditor editor;
    editor.SetAutoIndent(false);
    editor.setLines({QStringLiteral("   word rest")});
    editor.caretAt(7, 0);
    // The split is at column 7, the blank, so the new line keeps it as " rest", and no indent is
    // added.
    editor.RunCommand(NewLine);
    EXPECT_EQ(editor.lines(), (QStringList{"   word", " rest"}));
    EXPECT_EQ(editor.Caret(), (TEditorPos{0, 1}));
}

TEST(EditorBackspace, UnindentsToTheIndentationOfALineAbove)
{
    const struct {
        const char* name;
        QStringList lines;
        TEditorPos caret;
        QString result;
        int column;
    } cases[] = {
        {"below a line indented by 2", {"  a", "    word"}, {4, 1}, "  word", 2},
        {"below a line indented by 3 only", {"   a", "    word"}, {4, 1}, "word", 0},
        {"nearest line two columns left wins", {"a", "  b", "   c", "    word"}, {4, 3}, "  word", 2},
        {"in the middle of the leading blanks", {"a", "    word"}, {2, 1}, "   word", 1},
        {"after text", {"  a", "  word"}, {4, 1}, "  wrd", 3},
    };
    for (const auto& c : cases) {
        TTestEditor editor;
        editor.setLines(c.lines);
        editor.caretAt(c.caret.column, c.caret.line);
        editor.RunCommand(Backspace);
        EXPECT_EQ(editor.lines().last(), c.result) << c.name;
        EXPECT_EQ(editor.CaretColumn(), c.column) << c.name;
    }
}

TEST(EditorBackspace, JoinsLinesAndDeletesTheSelection)
{
    TTestEditor editor;
    editor.setLines({QStringLiteral("ab"), QStringLiteral("cd")});
    editor.caretAt(0, 0);
    // At (0, 0) there is nothing before the caret, so the text stays as it was.
    editor.RunCommand(Backspace);
    EXPECT_EQ(editor.lines(), (QStringList{"ab", "cd"})) << "nothing before the first character";
    editor.caretAt(0, 1);
    // Backspace at column 0 joins the line to the one above; the caret goes to the old end of
    // "ab", (2, 0).
    editor.RunCommand(Backspace);
    EXPECT_EQ(editor.lines(), QStringList{"abcd"});
    EXPECT_EQ(editor.Caret(), (TEditorPos{2, 0}));
    editor.SetBackSpaceUnindents(false);
    editor.ExtendSelection(1, 0);
    editor.ExtendSelection(3, 0);
    // The selected columns 1 and 2 ("bc") are deleted, not one character before the caret.
    editor.RunCommand(Backspace);
    EXPECT_EQ(editor.lines(), QStringList{"ad"});
}

TEST(EditorDelete, DeletesACharacterOrJoinsTheNextLine)
{
    TTestEditor editor;
    editor.setLines({QStringLiteral("ab"), QStringLiteral("cd")});
    editor.caretAt(1, 0);
    editor.RunCommand(DeleteChar);
    EXPECT_EQ(editor.lines(), (QStringList{"a", "cd"}));
    editor.caretAt(5, 0);
    // The caret at column 5 is past the end of "a"; the next line is joined at column 1 and the
    // caret stays at 5.
    editor.RunCommand(DeleteChar);
    EXPECT_EQ(editor.lines(), QStringList{"acd"}) << "joined at the real end, without padding";
    EXPECT_EQ(editor.Caret(), (TEditorPos{5, 0}));

    TTestEditor empty;
    empty.RunCommand(DeleteChar);
    // Deleting in an empty editor leaves one empty line.
    EXPECT_EQ(empty.lines(), QStringList{""});
}

TEST(EditorDelete, DeleteLineAndDeleteWord)
{
    TTestEditor editor;
    editor.setLines({QStringLiteral("one"), QStringLiteral("select name from t"), QStringLiteral("three")});
    editor.caretAt(2, 1);
    // The caret column does not matter; the whole line goes.
    editor.RunCommand(DeleteLine);
    EXPECT_EQ(editor.lines(), (QStringList{"one", "three"}));
    editor.setLines({QStringLiteral("select name from t")});
    editor.caretAt(8, 0);
    // The caret is inside "name" (columns 7 to 10); the whole word is deleted, the blanks on
    // either side stay, and the caret moves to the word's start, 7.
    editor.RunCommand(DeleteWord);
    EXPECT_EQ(editor.lines(), QStringList{"select  from t"});
    EXPECT_EQ(editor.Caret(), (TEditorPos{7, 0}));
}

TEST(TabStops, NextStopRepeatsTheLastInterval)
{
    // Stops are counted from 1, so "3 5" means columns 2 and 4; past the last stop the last
    // interval, 2, repeats: 4, 6, 8 and so on, up to 102 after 100.
    const auto stops35 = TabStops::parse(QStringLiteral("3 5"));
    const struct {
        int column, next;
    } cases[] = {{0, 2}, {2, 4}, {4, 6}, {5, 6}, {7, 8}, {100, 102}};
    for (const auto& c : cases)
        EXPECT_EQ(TabStops::next(stops35, c.column), c.next) << "column " << c.column;

    // Odd lists: equal or falling stops are skipped, so no interval is zero.
    // A single stop repeats its distance from column 0.
    EXPECT_EQ(TabStops::next(TabStops::parse(QStringLiteral("5 5")), 4), 8);
    // "5 5" keeps one stop at column 4, so the stops are 4, 8, 12 and 12 follows 9.
    EXPECT_EQ(TabStops::next(TabStops::parse(QStringLiteral("5 5")), 9), 12);
    // The falling 3 is skipped, so the stops are columns 8 and 11, and from 9 the next is 11.
    EXPECT_EQ(TabStops::next(TabStops::parse(QStringLiteral("9 3 12")), 9), 11);
    // Stop 1 is column 0, a distance of zero, so each tab moves one column: 3 goes to 4.
    EXPECT_EQ(TabStops::next(TabStops::parse(QStringLiteral("1")), 3), 4);
    EXPECT_EQ(TabStops::next(TabStops::parse(QString()), 3), 4) << "no stops: one column per tab";
    // Only 3 is read, one stop at column 2 repeating every 2, so from 3 the next is 4.
    EXPECT_EQ(TabStops::next(TabStops::parse(QStringLiteral("3  9")), 3), 4) << "reading stops at an empty field";
    // previous steps back to the last stop before the column, or to column 0 before the first
    // stop.
    EXPECT_EQ(TabStops::previous(stops35, 7), 6);
    EXPECT_EQ(TabStops::previous(stops35, 2), 0);
}

TEST(EditorTab, WithoutSmartTabTabMovesToTheTabStops)
{
    TTestEditor editor;
    editor.SetSmartTab(false);
    const struct {
        int from, to;
    } cases[] = {{0, 2}, {2, 4}, {4, 6}, {5, 6}, {7, 8}};
    for (const auto& c : cases) {
        editor.setLines({QStringLiteral("abcdefghij")});
        editor.caretAt(c.from, 0);
        editor.RunCommand(Tab);
        EXPECT_EQ(editor.CaretColumn(), c.to) << "from " << c.from;
        EXPECT_EQ(editor.lines()[0].size(), 10 + c.to - c.from);
    }
}

TEST(EditorTab, SmartTabAlignsWithTheWordsOfTheLinesAbove)
{
    TTestEditor editor;
    editor.setLines({QStringLiteral("select name,   price"), QStringLiteral("from"), QString()});
    editor.caretAt(0, 2);
    const int expected[] = {4, 7, 15, 20, 22};
    for (int column : expected) {
        editor.RunCommand(Tab);
        EXPECT_EQ(editor.CaretColumn(), column);
    }
    // With these arguments the result is 2, the first tab stop, not the 4 that Tab reached from
    // column 0.
    EXPECT_EQ(editor.SmartTabColumn(0, 2, false, true), 2) << "without building, the tab stops";
}

TEST(EditorTab, ShiftTabMovesBackWithoutChangingTheText)
{
    TTestEditor editor;
    editor.setLines({QStringLiteral("abcdefghij")});
    editor.caretAt(7, 0);
    // From 7 back to the stop at 6; only the caret moves.
    editor.RunCommand(BackTab);
    EXPECT_EQ(editor.CaretColumn(), 6);
    EXPECT_EQ(editor.lines(), QStringList{"abcdefghij"});
}

TEST(EditorTab, TabWithASelectionPostsTheBlockIndent)
{
    TTestEditor editor;
    editor.setLines({QStringLiteral("a"), QStringLiteral("b"), QString()});
    editor.ExtendSelection(0, 0);
    editor.ExtendSelection(0, 2);
    editor.caretAt(0, 2);
    editor.RunCommand(Tab);
    EXPECT_EQ(editor.lines(), (QStringList{"a", "b", ""})) << "posted, not run at once";
    editor.RunPostedCommands();
    EXPECT_EQ(editor.lines(), (QStringList{"  a", "  b", ""}));
}

TEST(EditorBlockIndent, IndentsAndUnindentsWholeLineBlocks)
{
    TTestEditor editor;
    editor.setLines({QStringLiteral("select"), QStringLiteral("  from t"), QStringLiteral("where")});
    editor.ExtendSelection(0, 0);
    editor.ExtendSelection(0, 2);
    editor.caretAt(0, 2);
    editor.RunCommand(BlockIndent);
    EXPECT_EQ(editor.lines(), (QStringList{"  select", "    from t", "where"}));
    EXPECT_TRUE(editor.SelectionActive());
    // The selection is kept, with both ends still at column 0.
    EXPECT_EQ(editor.SelStart(), (TEditorPos{0, 0}));
    EXPECT_EQ(editor.SelEnd(), (TEditorPos{0, 2}));

    editor.RunCommand(BlockUnindent);
    // The first unindent takes two blanks from each line; the second removes the rest of "  from
    // t" and leaves "select", which has none, as it was.
    editor.RunCommand(BlockUnindent);
    EXPECT_EQ(editor.lines(), (QStringList{"select", "from t", "where"}));
}

TEST(EditorBlockIndent, OnlyWholeLineBlocksOfTwoLinesOrMore)
{
    const struct {
        TEditorPos from, to;
    } cases[] = {{{0, 0}, {0, 0}}, {{0, 0}, {3, 1}}, {{1, 0}, {0, 1}}};
    for (const auto& c : cases) {
        TTestEditor editor;
        editor.setLines({QStringLiteral("abc"), QStringLiteral("def")});
        editor.ExtendSelection(c.from.column, c.from.line);
        editor.ExtendSelection(c.to.column, c.to.line);
        editor.RunCommand(BlockIndent);
        EXPECT_EQ(editor.lines(), (QStringList{"abc", "def"}));
    }
}

TEST(EditorCase, ChangesTheSelectedTextOnly)
{
    TTestEditor editor;
    editor.setLines({QStringLiteral("Select Name from T")});
    editor.caretAt(4, 0);
    editor.RunCommand(UpperCase);
    // Without a selection, case commands change neither the text nor the caret.
    EXPECT_EQ(editor.lines(), QStringList{"Select Name from T"}) << "no selection, no change";
    EXPECT_EQ(editor.Caret(), (TEditorPos{4, 0}));

    editor.ExtendSelection(0, 0);
    editor.ExtendSelection(11, 0);
    editor.RunCommand(UpperCase);
    EXPECT_EQ(editor.lines(), QStringList{"SELECT NAME from T"});
    editor.RunCommand(LowerCase);
    EXPECT_EQ(editor.lines(), QStringList{"select name from T"});
    editor.RunCommand(ToggleCase);
    EXPECT_EQ(editor.lines(), QStringList{"SELECT NAME from T"});
    // After the case changes the same columns 0 to 10 are still selected.
    EXPECT_EQ(editor.SelectionText(), QStringLiteral("SELECT NAME"));
}

TEST(EditorCase, AColumnBlockChangesInPlace)
{
    TTestEditor editor;
    editor.setLines({QStringLiteral("abcdef"), QStringLiteral("ab"), QStringLiteral("abcdef")});
    editor.SetSelBlockFormat(bfColumn);
    editor.ExtendSelection(1, 0);
    editor.ExtendSelection(3, 2);
    // Columns 1 to 3 change on each row; the short line "ab" changes only in column 1 and is not
    // padded.
    editor.RunCommand(UpperCase);
    EXPECT_EQ(editor.lines(), (QStringList{"aBCDef", "aB", "aBCDef"}));
    EXPECT_TRUE(editor.SelectionActive());
}

TEST(EditorReadOnly, CommandsThatChangeTextDoNothing)
{
    // 'x' is a plain character passed as a command. Each command gets a three-line selection and
    // clipboard text, so the commands that cut, paste or change case have something to act on.
    const int commands[] = {'x', NewLine, Backspace, DeleteChar, Tab, BlockIndent, DeleteSelection,
                            Cut, Paste, DeleteLine, DeleteWord, UpperCase, LowerCase, ToggleCase};
    for (int command : commands) {
        TTestEditor editor;
        editor.setLines({QStringLiteral("abc"), QStringLiteral("def"), QString()});
        editor.ExtendSelection(0, 0);
        editor.ExtendSelection(0, 2);
        editor.clipboard.setForeign(QStringLiteral("pasted"));
        editor.SetReadOnly(true);
        editor.RunCommand(command);
        // A typed character is refused as well.
        editor.KeyPress(QChar('y'));
        EXPECT_EQ(editor.lines(), (QStringList{"abc", "def", ""})) << "command " << command;
    }

    TTestEditor editor;
    editor.setLines({QStringLiteral("abc")});
    editor.ExtendSelection(0, 0);
    editor.ExtendSelection(2, 0);
    editor.SetReadOnly(true);
    editor.RunCommand(Copy);
    // Columns 0 and 1 of "abc" are copied.
    EXPECT_EQ(editor.clipboard.text(), QStringLiteral("ab")) << "copying still works";
    editor.RunCommand(Right);
    EXPECT_EQ(editor.CaretColumn(), 1) << "moving still works";
}

TEST(EditorStatus, EditsFireChangeAndStatus)
{
    TTestEditor editor;
    editor.setLines({QStringLiteral("abc")});
    int changes = 0;
    int statuses = 0;
    editor.OnChange = [&](TObject*) { ++changes; };
    editor.OnChangeStatus = [&](TObject*) { ++statuses; };
    editor.type(QStringLiteral("x"));
    EXPECT_EQ(changes, 1);
    // Typing may report the status more than once, so only a lower bound is checked.
    EXPECT_GE(statuses, 1);
    statuses = 0;
    editor.RunCommand(ToggleInsert);
    // Toggling insert mode reports status exactly once and does not count as a change.
    EXPECT_EQ(statuses, 1);
    editor.RunCommand(Right);
    EXPECT_EQ(changes, 1) << "moving is not an edit";
}
