// Lines, offsets, and the edits that the editor does in place where the
// straightforward algorithm rebuilds the whole text: both must agree.
#include "EditorFixture.h"

#include "platform/classlib/StringList.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <random>

namespace {

// ---- The whole-text algorithms, as reference ----

QStringList splitWhole(const QString& text)
{
    // TStringList's own SetText is the reference for how "\r\n" splits the text into lines.
    TStringList list;
    list.SetText(text);
    return list.toQStringList();
}

// Text() ends every line with "\r\n", the last line included, as the expected "    z\r\nw\r\n"
// further down shows.
QString joinWhole(const QStringList& lines)
{
    TStringList list(lines);
    return list.Text();
}

// The column is clamped into its line, so a caret past the end counts as the end of the line. For
// example, with lines "ab" and "cd", position (5, 1) gives 4 + 2 = 6.
int referenceOffset(const QStringList& lines, TEditorPos pos)
{
    int offset = 0;
    for (int i = 0; i < pos.line; ++i)
        offset += int(lines[i].size()) + 2;
    return offset + std::clamp(pos.column, 0, int(lines[pos.line].size()));
}

TEditorPos referencePosition(const QString& text, int offset)
{
    int line = 0;
    int lastCr = -1;
    for (int i = 0; i < offset && i < text.size(); ++i)
        if (text[i] == QLatin1Char('\r')) {
            ++line;
            lastCr = i;
        }
    const int column = lastCr < 0 ? offset : offset - lastCr - 2;
    return TEditorPos{std::max(column, 0), line};
}

// When the text ends in a break, referencePosition can report one line past the last split line.
// Clamping maps that onto the last line and bounds the column to 0..1024.
TEditorPos clampCaret(TEditorPos pos, int lineCount)
{
    pos.line = std::max(std::min(pos.line, lineCount - 1), 0);
    pos.column = std::clamp(pos.column, 0, 1024);
    return pos;
}

// Builds one to six lines of up to six characters drawn from "ab cd", so blanks and word
// boundaries occur often.
QStringList randomLines(std::mt19937& random)
{
    QStringList lines;
    const int count = 1 + int(random() % 6);
    for (int i = 0; i < count; ++i) {
        QString line;
        const int length = int(random() % 7);
        for (int k = 0; k < length; ++k)
            line += QLatin1String("ab cd")[int(random() % 5)];
        lines << line;
    }
    return lines;
}

// The column can reach two past the line end, so carets beyond the text are covered too.
TEditorPos randomPosition(std::mt19937& random, const QStringList& lines)
{
    const int line = int(random() % std::uint32_t(lines.size()));
    return TEditorPos{int(random() % std::uint32_t(lines[line].size() + 3)), line};
}

} // namespace

// ---------------------------------------------------------------- lines

TEST(EditorStrings, PutTrimsTrailingBlanksUnlessKept)
{
    TTestEditor editor;
    editor.setLines({QStringLiteral("x")});
    // Put trims the two trailing blanks by default; after SetKeepTrailingBlanks(true) the same
    // call keeps them.
    editor.Lines()->Put(0, QStringLiteral("select  "));
    EXPECT_EQ(editor.Lines()->Strings(0), QStringLiteral("select"));
    editor.SetKeepTrailingBlanks(true);
    editor.Lines()->Put(0, QStringLiteral("select  "));
    EXPECT_EQ(editor.Lines()->Strings(0), QStringLiteral("select  "));
}

// Each tab becomes the same run of blanks wherever it stands: two by default, and four once the
// tab stop is "5". The trailing blank of "\ta " survives Add.
TEST(EditorStrings, AddInsertAndTextExpandTabsToTheFirstTabStop)
{
    TTestEditor editor;
    editor.Lines()->Add(QStringLiteral("\ta "));
    editor.Lines()->Insert(0, QStringLiteral("x\ty"));
    EXPECT_EQ(editor.lines(), (QStringList{"x  y", "  a "}));
    editor.SetTabStops(QStringLiteral("5"));
    editor.Lines()->SetText(QStringLiteral("\tz\r\nw"));
    EXPECT_EQ(editor.lines(), (QStringList{"    z", "w"}));
    EXPECT_EQ(editor.Lines()->Text(), QStringLiteral("    z\r\nw\r\n"));
}

TEST(EditorStrings, ChangesWhileUnlockedReplaceTheWholeTextButNotWhileLocked)
{
    TTestEditor editor;
    editor.setLines({QStringLiteral("one"), QStringLiteral("two")});
    editor.ExtendSelection(0, 0);
    editor.ExtendSelection(2, 1);
    ASSERT_TRUE(editor.SelectionActive());

    // While painting is locked, SetLines replaces the lines but keeps the selection. UnlockPaint
    // then adds at least one full repaint.
    editor.LockPaint();
    TStringList other(QStringList{"alpha", "beta", "gamma"});
    editor.SetLines(&other);
    EXPECT_TRUE(editor.SelectionActive()) << "a locked editor keeps its selection";
    const int repaintsBefore = editor.fullInvalidations;
    editor.UnlockPaint();
    EXPECT_GT(editor.fullInvalidations, repaintsBefore);
    EXPECT_EQ(editor.ScrollRows(), 3);

    // A change through Lines() while unlocked counts as replacing the whole text, so the selection
    // is dropped.
    editor.Lines()->Add(QStringLiteral("delta"));
    EXPECT_FALSE(editor.SelectionActive()) << "an unlocked change replaces the whole text";
    // A null list leaves the four lines in place; the cast picks the TStringList pointer overload.
    editor.SetLines(static_cast<const TStringList*>(nullptr));
    EXPECT_EQ(editor.lines().size(), 4);
}

// The saved text holds a non-ASCII character and must load back unchanged. Loading replaces the
// three lines and moves the caret from (3, 2) to (0, 0).
TEST(EditorStrings, FilesRoundTripAndLoadingPutsTheCaretAtTheStart)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("script.sql"));
    TTestEditor editor;
    editor.setLines({QStringLiteral("select * from t"), QStringLiteral("where a = 'é'")});
    ASSERT_TRUE(editor.Lines()->SaveToFile(path));

    TTestEditor other;
    other.setLines({QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("zzzz")});
    other.caretAt(3, 2);
    other.Lines()->LoadFromFile(path);
    EXPECT_EQ(other.lines(), editor.lines());
    EXPECT_EQ(other.Caret(), (TEditorPos{0, 0}));
}

// ---------------------------------------------------------------- offsets

TEST(EditorOffsets, OffsetOfClampsTheColumnAndPositionCountsCarriageReturns)
{
    TTestEditor editor;
    editor.setLines({QStringLiteral("abcd"), QString(), QStringLiteral("xyz")});
    const struct {
        int column, line, offset;
    } offsets[] = {{0, 0, 0}, {4, 0, 4}, {10, 0, 4}, {0, 1, 6}, {5, 1, 6}, {2, 2, 10}, {0, 3, -1}, {0, -1, -1}};
    for (const auto& c : offsets)
        EXPECT_EQ(editor.OffsetOf(c.column, c.line), c.offset) << c.column << "," << c.line;

    const QString whole = editor.Lines()->Text();
    // Every offset from -2 to length + 2 is tried; negative offsets are compared with the
    // reference at offset 0.
    for (int offset = -2; offset <= whole.size() + 2; ++offset)
        EXPECT_EQ(editor.PositionOfOffset(offset), referencePosition(whole, std::max(offset, 0)))
            << "offset " << offset;
}

TEST(EditorOffsets, SelectFromOffsetAndLengthSelectWhatTheConsoleFinds)
{
    TTestEditor editor;
    QStringList lines;
    for (int i = 0; i < 100; ++i)
        lines << QStringLiteral("line %1").arg(i);
    editor.setLines(lines);
    const int offset = editor.OffsetOf(5, 60);
    editor.SelectFromOffset(offset);
    EXPECT_TRUE(editor.SelectionActive());
    EXPECT_EQ(editor.Caret(), (TEditorPos{5, 60}));
    EXPECT_LE(editor.TopLine(), 60);
    EXPECT_GE(editor.LastVisibleLine(), 60);
    EXPECT_EQ(editor.TopLine(), 50) << "a line outside the view is centred";
    EXPECT_EQ(editor.SelectionLength(), 0);

    editor.SetSelectionLength(9); // "60\r\nline "
    EXPECT_EQ(editor.SelectionText(), QStringLiteral("60\r\nline "));
    EXPECT_EQ(editor.Caret(), (TEditorPos{5, 61}));
    EXPECT_EQ(editor.SelectionLength(), 9);

    editor.SelectFromOffset(offset);
    // A length of 0 cancels the selection and leaves the caret at the start offset.
    editor.SetSelectionLength(0);
    EXPECT_FALSE(editor.SelectionActive());
    EXPECT_EQ(editor.Caret(), (TEditorPos{5, 60}));
}

TEST(EditorOffsets, FindTextAgreesWithASearchOfTheWholeText)
{
    TTestEditor editor;
    editor.setLines({QStringLiteral("Select a"), QStringLiteral("from T where"), QString(),
                     QStringLiteral("a = 'select'"), QStringLiteral("SELECT")});
    const QString whole = editor.Lines()->Text();
    for (const QString& needle : {QStringLiteral("select"), QStringLiteral("a"), QStringLiteral("where\r\n\r\na"),
                                  QStringLiteral("zzz"), QStringLiteral("T")}) {
        for (bool matchCase : {false, true}) {
            // Every start offset and both case modes are compared with QString::indexOf on the
            // whole text. Starts just after a '\r' are skipped, as the comment below explains.
            for (int from = 0; from <= whole.size(); ++from) {
                const qsizetype expected =
                    whole.indexOf(needle, from, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive);
                // A search that starts inside a line break starts on the next line.
                if (from > 0 && whole[from - 1] == QLatin1Char('\r'))
                    continue;
                EXPECT_EQ(editor.FindText(needle, from, matchCase), int(expected))
                    << needle.toStdString() << " from " << from << " case " << matchCase;
            }
        }
    }
    // An empty needle is reported as not found.
    EXPECT_EQ(editor.FindText(QString(), 0, false), -1);
}

TEST(EditorOffsets, WordAtCaretUsesTheSeparators)
{
    TTestEditor editor;
    editor.setLines({QStringLiteral("select t.name,x from")});
    const struct {
        int column;
        const char* word;
    } cases[] = {{0, "select"}, {3, "select"}, {6, " "}, {7, "t"}, {8, "."}, {9, "name"}, {13, ","},
                 {14, "x"}, {20, ""}, {40, ""}};
    for (const auto& c : cases) {
        editor.caretAt(c.column, 0);
        EXPECT_EQ(editor.WordAtCaret(), QString::fromLatin1(c.word)) << "column " << c.column;
    }
}

// ---------------------------------------------------------------- in-place edits

// InsertText keeps the results of inserting into the whole text and setting it again.
TEST(EditorEdits, InsertTextMatchesTheWholeTextRebuild)
{
    // The reference inserts the text into the joined text at the caret's offset and splits it
    // again. The caret is expected just after the inserted text.
    std::mt19937 random(7);
    const QStringList pieces = {QStringLiteral("x"), QStringLiteral("\r\n"), QStringLiteral("yy\r\nz"),
                                QStringLiteral("\r\n\r\n"), QStringLiteral("q\r\n"), QStringLiteral("  ")};
    for (int round = 0; round < 400; ++round) {
        const QStringList lines = randomLines(random);
        const TEditorPos caret = randomPosition(random, lines);
        // Joining two pieces gives mixes such as "q\r\n\r\n", with breaks at the start, the end or
        // both.
        const QString text = pieces[int(random() % std::uint32_t(pieces.size()))]
                             + pieces[int(random() % std::uint32_t(pieces.size()))];

        const int offset = referenceOffset(lines, caret);
        QString whole = joinWhole(lines);
        whole.insert(offset, text);
        const QStringList expectedLines = splitWhole(whole);
        const TEditorPos expectedCaret =
            clampCaret(referencePosition(whole, offset + int(text.size())), int(expectedLines.size()));

        TTestEditor editor;
        editor.setLines(lines);
        editor.caretAt(caret.column, caret.line);
        editor.InsertText(text);
        ASSERT_EQ(editor.lines(), expectedLines) << "round " << round;
        ASSERT_EQ(editor.Caret(), expectedCaret) << "round " << round;
        ASSERT_FALSE(editor.SelectionActive());
    }
}

// Removing a stream selection keeps the results of deleting from the whole text.
TEST(EditorEdits, RemoveSelectionMatchesTheWholeTextRebuild)
{
    // The two positions come in either order; the editor orders them into SelStart and SelEnd.
    std::mt19937 random(11);
    for (int round = 0; round < 400; ++round) {
        const QStringList lines = randomLines(random);
        TEditorPos a = randomPosition(random, lines);
        TEditorPos b = randomPosition(random, lines);
        const TSelBlockFormat format = random() % 2 ? bfInclusive : bfNonInclusive;

        TTestEditor editor;
        editor.setLines(lines);
        editor.SetSelBlockFormat(format);
        editor.ExtendSelection(a.column, a.line);
        editor.ExtendSelection(b.column, b.line);
        const TEditorPos start = editor.SelStart();
        const TEditorPos end = editor.SelEnd();

        const int from = referenceOffset(lines, start);
        // bfInclusive removes the character at the end position too. For example, on "abcd" from
        // column 1 to column 3, non-inclusive removes "bc" and inclusive removes "bcd".
        int to = referenceOffset(lines, end) + (format == bfInclusive ? 1 : 0);
        QString whole = joinWhole(lines);
        whole.remove(from, std::max(to - from, 0));
        const QStringList expectedLines = splitWhole(whole);

        editor.RemoveSelection();
        ASSERT_EQ(editor.lines(), expectedLines) << "round " << round;
        // After the removal the caret sits at the selection start, clamped into the remaining
        // lines.
        ASSERT_EQ(editor.Caret(), clampCaret(start, int(expectedLines.size()))) << "round " << round;
        ASSERT_FALSE(editor.SelectionActive());
    }
}

// Replacing "name" (columns 7 to 11) with a text containing a break splits the line. The inserted
// text stays selected, with the caret after it at (1, 1). Replacing with an empty string only
// deletes.
TEST(EditorEdits, ReplaceSelectionSelectsTheInsertedText)
{
    TTestEditor editor;
    editor.setLines({QStringLiteral("select name from t")});
    editor.ExtendSelection(7, 0);
    editor.ExtendSelection(11, 0);
    editor.ReplaceSelection(QStringLiteral("a,\r\nb"));
    EXPECT_EQ(editor.lines(), (QStringList{"select a,", "b from t"}));
    EXPECT_TRUE(editor.SelectionActive());
    EXPECT_EQ(editor.SelectionText(), QStringLiteral("a,\r\nb"));
    EXPECT_EQ(editor.Caret(), (TEditorPos{1, 1}));

    editor.ReplaceSelection(QString());
    EXPECT_EQ(editor.lines(), (QStringList{"select  from t"}));
    EXPECT_FALSE(editor.SelectionActive());
}

// The two corners are normalised so the start has the smaller column and line. Columns 1 to 4 are
// then cut from each line with both ends included, and the short line "ab" loses only its 'b'.
TEST(EditorEdits, RemovingAColumnBlockCutsThoseColumnsFromEachLine)
{
    TTestEditor editor;
    editor.setLines({QStringLiteral("abcdef"), QStringLiteral("ab"), QStringLiteral("abcdefgh")});
    editor.SetSelBlockFormat(bfColumn);
    editor.ExtendSelection(4, 0);
    editor.ExtendSelection(1, 2); // start column 1, end column 4
    EXPECT_EQ(editor.SelStart(), (TEditorPos{1, 0}));
    EXPECT_EQ(editor.SelEnd(), (TEditorPos{4, 2}));
    // The caret is placed inside the block beforehand, and the removal leaves it at (1, 2).
    editor.caretAt(1, 2);
    editor.RemoveSelection();
    EXPECT_EQ(editor.lines(), (QStringList{"af", "a", "afgh"}));
    EXPECT_EQ(editor.Caret(), (TEditorPos{1, 2}));
}
