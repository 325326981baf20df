// Colouring of a line: syntax classes, selection, the line-attribute hook
// and the runs a row is painted in.
#include "EditorFixture.h"

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh editor with syntax colouring on and small lists of reserved words and
// identifiers, so the expected class strings depend only on these lists.
class ColouringTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        editor.SetSyntaxHL(true);
        // The words are lower case, yet "SELECT Integer" below is still classed as reserved and
        // identifier, so matching ignores case.
        TStringList reserved(QStringList{"select", "from", "where"});
        TStringList identifiers(QStringList{"integer"});
        editor.SetReservedWorlds(&reserved);
        editor.SetIdentifiers(&identifiers);
    }

    // One letter per column: Reserved, Identifier, String, Number, sYmbol,
    // Comment, '.' for the default look, '#' for the selection.
    QString classes(int line, int first, int last)
    {
        // The range may run past the line's end (see the comment test below); the loop reads every
        // column of it, so it yields last - first + 1 letters.
        editor.FillLineAttrs(line, first, last);
        QString out;
        for (int column = first; column <= last; ++column) {
            // The attribute array is offset by one: column c is stored at index c + 1, just as the
            // hook test writes attrs[8] for column 7.
            const TLineAttr& attr = editor.LineAttrs()[std::size_t(column + 1)];
            out += letterOf(attr);
        }
        return out;
    }

    // The selection test comes first, so a selected cell reads '#' whatever its syntax class.
    QChar letterOf(const TLineAttr& attr)
    {
        const TColors& c = editor.colors();
        if (attr.backColor == editor.SelBackColor())
            return '#';
        // Each class is matched on its whole attribute, not only its colour, so two classes with
        // the same colour would still differ if their style differs.
        const std::pair<const TSymbolColor*, char> known[] = {{&c.reserved(), 'R'}, {&c.identifier(), 'I'},
                                                              {&c.strings(), 'S'},  {&c.number(), 'N'},
                                                              {&c.symbol(), 'Y'},   {&c.comment(), 'C'}};
        for (const auto& [cls, letter] : known)
            if (attr == cls->attr())
                return letter;
        // The default look is the font's colour and style on the control's colour; any other
        // attribute gives '?', so an unexpected result shows in the string instead of matching a
        // class by accident.
        return attr == TLineAttr{editor.FontColor(), editor.Color(), editor.FontStyle()} ? '.' : '?';
    }

    // Replaces the whole text with one line; for an empty text last is -1, the loop does not run
    // and the result is empty.
    QString lineClasses(const QString& text)
    {
        editor.setLines({text});
        return classes(0, 0, int(text.size()) - 1);
    }

    TTestEditor editor;
};

} // namespace

TEST_F(ColouringTest, TokenClasses)
{
    const struct {
        const char* text;
        const char* classes;
    } cases[] = {
        {"select a from t", "RRRRRRY.YRRRRY."},
        {"SELECT Integer", "RRRRRRYIIIIIII"},
        {"'it never ends", "SSSSSSSSSSSSSS"},
        {"\"x\"y 'a''b'", "SSS.YSSSSSS"},
        {"x/select", ".YRRRRRR"},
        {"a--b", ".YY."},
        {"a//b c", ".CCCCC"},
        {"a/*b", ".CCC"},
        {",5 x", "NNY."},
        {"a.b", ".Y."},
        {"1.5e+2", "NNN.YN"},
        {"select_1 (x)", "........YY.Y"},
        {"a!b@c", "....."},
    };
    // The text is added to a failure so the failing case can be told apart.
    for (const auto& c : cases)
        EXPECT_EQ(lineClasses(QString::fromLatin1(c.text)), QString::fromLatin1(c.classes)) << c.text;
}

TEST_F(ColouringTest, CommentRunsToTheEndOfThePaintedRange)
{
    editor.setLines({QStringLiteral("x // c")});
    // "x // c" is 6 columns long, yet columns 6 to 12 past its end are still comment, so a
    // comment's colour fills the rest of the painted range.
    EXPECT_EQ(classes(0, 0, 12), QStringLiteral(".YCCCCCCCCCCC"));
}

TEST_F(ColouringTest, StringsAndCommentsThatBeganLeftOfTheViewKeepTheirColour)
{
    editor.setLines({QStringLiteral("x = 'a long string value' + 1 where"),
                     QStringLiteral("a // select from the comment")});
    // The string covers columns 4 to 24; painting from column 10 still gives 'S', so the state at
    // the first painted column comes from the text left of it.
    EXPECT_EQ(classes(0, 10, 24), QString(15, QLatin1Char('S')));
    // Columns 25 to 35: blank, '+', blank, '1', blank, "where", then one column past the end in
    // the default look.
    EXPECT_EQ(classes(0, 25, 35), QStringLiteral("YYYNYRRRRR."));
    // "select" in the comment (columns 5 to 10) is not coloured as reserved.
    EXPECT_EQ(classes(1, 8, 20), QString(13, QLatin1Char('C')));
}

TEST_F(ColouringTest, WithoutSyntaxColouringEverythingIsDefault)
{
    editor.SetSyntaxHL(false);
    // The quote, the digits and the reserved word all come out in the default look.
    EXPECT_EQ(lineClasses(QStringLiteral("select 'x' 12")), QString(13, QLatin1Char('.')));
}

TEST_F(ColouringTest, StreamSelectionCoversThePaintedColumns)
{
    editor.SetSyntaxHL(false);
    editor.setLines({QStringLiteral("abcdef"), QStringLiteral("ghijkl"), QStringLiteral("mnopqr")});
    editor.ExtendSelection(2, 0);
    editor.ExtendSelection(3, 2);
    // Rows 0 and 1 are selected past their 6-character text up to column 9.
    EXPECT_EQ(classes(0, 0, 9), QStringLiteral("..########"));
    EXPECT_EQ(classes(1, 0, 9), QStringLiteral("##########"));
    // Before the format is changed, the end column 3 is not selected; bfInclusive below adds it.
    EXPECT_EQ(classes(2, 0, 9), QStringLiteral("###......."));
    editor.SetSelBlockFormat(bfInclusive);
    EXPECT_EQ(classes(2, 0, 9), QStringLiteral("####......"));

    // restColor is the colour for the part of the row right of the runs.
    const std::optional<TLinePaint> first = editor.DrawTextLine(0, 0, 9);
    const std::optional<TLinePaint> last = editor.DrawTextLine(2, 0, 9);
    ASSERT_TRUE(first && last);
    EXPECT_EQ(first->restColor, editor.SelBackColor()) << "rows inside the selection fill to the edge";
    EXPECT_EQ(last->restColor, editor.Color());
}

TEST_F(ColouringTest, ColumnSelectionAndAWideSelectionStayInsideTheAttributeArray)
{
    editor.SetSyntaxHL(false);
    // Lines are 1100 characters long, but the painted range below stops at column 1023.
    editor.setLines({QString(1100, QLatin1Char('a')), QString(1100, QLatin1Char('b'))});
    editor.SetSelBlockFormat(bfColumn);
    editor.ExtendSelection(1020, 0);
    editor.ExtendSelection(1024, 1);
    // The column block spans columns 1020 to 1024; in 1010..1023 only 1020 to 1023 show as
    // selected.
    EXPECT_EQ(classes(0, 1010, 1023), QStringLiteral("..........####"));

    editor.ClearSelection();
    editor.SetSelBlockFormat(bfNonInclusive);
    editor.ExtendSelection(1000, 0);
    editor.ExtendSelection(5, 1);
    // Moving the caret to column 1024 brings that part of the row into view; counting from
    // LeftColumn to 1023, the 24 selected cells are columns 1000 to 1023.
    editor.MoveCaret(1024, 0);
    EXPECT_EQ(classes(0, editor.LeftColumn(), 1023).count(QLatin1Char('#')), 24);
    const std::optional<TLinePaint> paint = editor.DrawTextLine(0, editor.LeftColumn(), -1);
    ASSERT_TRUE(paint);
    // With last = -1 the row is painted to the right edge, and the last run still ends at column
    // 1023 (its column + length - 1).
    EXPECT_EQ(paint->runs.back().column + paint->runs.back().text.size() - 1, 1023);
}

TEST_F(ColouringTest, LineAttributeHandlerChangesColoursButNotTheText)
{
    editor.setLines({QStringLiteral("select x")});
    // The hook gets the text, the line number and the attribute array; the changed text is checked
    // below to be neither stored nor painted.
    editor.OnGetLineAttr = [](TObject*, QString& text, int line, TLineAttrs& attrs) {
        EXPECT_EQ(line, 0);
        text = QStringLiteral("changed");
        attrs[8].backColor = clTeal; // column 7
    };
    const std::optional<TLinePaint> paint = editor.DrawTextLine(0, 0, 9);
    ASSERT_TRUE(paint);
    // The stored line is untouched and the runs begin with the real text, though the handler
    // changed its text argument.
    EXPECT_EQ(editor.lines(), QStringList{"select x"});
    QString painted;
    for (const TTextRun& run : paint->runs)
        painted += run.text;
    EXPECT_TRUE(painted.startsWith(QStringLiteral("select x")));
    // The hook wrote into the editor's own array, so its change is still there after painting.
    EXPECT_EQ(editor.LineAttrs()[8].backColor, clTeal);
}

TEST_F(ColouringTest, RowsArePaintedInRunsOfEqualAttributes)
{
    editor.setLines({QStringLiteral("select x")});
    const std::optional<TLinePaint> paint = editor.DrawTextLine(0, 0, -1);
    ASSERT_TRUE(paint);
    // Three runs: "select" (reserved), the blank (symbol) and "x" in the default look.
    ASSERT_EQ(paint->runs.size(), 3u);
    EXPECT_EQ(paint->runs[0].text, QStringLiteral("select"));
    EXPECT_EQ(paint->runs[1].text, QStringLiteral(" "));
    EXPECT_EQ(paint->runs[2].column, 7);
    // The run from column 7 holds 74 characters, so it ends at column 80, and restFrom 81 is the
    // first column after it.
    EXPECT_EQ(paint->runs[2].text, QStringLiteral("x") + QString(73, QLatin1Char(' ')))
        << "blanks past the line's end continue the run to the right edge";
    EXPECT_EQ(paint->restFrom, 81);

    EXPECT_FALSE(editor.DrawTextLine(25, 0, -1)) << "rows below the view are not painted";
    // Row 3 is past the one-line text but inside the view, so it is painted with no text: exists
    // is false and the whole row from column 0 takes the control's colour.
    const std::optional<TLinePaint> missing = editor.DrawTextLine(3, 0, -1);
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->exists);
    EXPECT_EQ(missing->restFrom, 0);
    EXPECT_EQ(missing->restColor, editor.Color());
}
