// Copy, cut and paste with the block kind stored beside the text.
#include "EditorFixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <gtest/gtest.h>

using namespace EditorCommand;

TEST(EditorClipboard, ColumnBlockCopiesEveryLineWithABreakAndKind2)
{
    TTestEditor editor;
    editor.setLines({QStringLiteral("abcdef"), QStringLiteral("ab"), QStringLiteral("abcdef")});
    editor.SetSelBlockFormat(bfColumn);
    editor.ExtendSelection(3, 0);
    editor.ExtendSelection(1, 2);
    editor.RunCommand(Copy);
    EXPECT_EQ(editor.clipboard.text(), QStringLiteral("bcd\r\nb  \r\nbcd\r\n"));
    EXPECT_EQ(editor.clipboard.blockKind(), int(bfColumn));
}

// Each clipboard line goes in at column 5 of the next line. "01" is padded to column 5 and the
// pasted blanks after "b" are not kept, and a third line is created for the last part.
TEST(EditorClipboard, ColumnPasteInsertsLineByLineAndPadsShortLines)
{
    TTestEditor editor;
    editor.setLines({QStringLiteral("0123456789"), QStringLiteral("01")});
    editor.clipboard.setBlock(QStringLiteral("bcd\r\nb  \r\nbcd\r\n"), bfColumn);
    editor.caretAt(5, 0);
    editor.RunCommand(Paste);
    EXPECT_EQ(editor.lines(), (QStringList{"01234bcd56789", "01   b", "     bcd"}));
    EXPECT_EQ(editor.SelBlockFormat(), bfColumn) << "the editor switches to the pasted kind";
    EXPECT_EQ(editor.Caret(), (TEditorPos{5, 2}));
}

// A stream block from 7,0 to 4,1 copies "name", a break and "from" with no final break, stored as
// the non-inclusive kind.
TEST(EditorClipboard, StreamCopyAndPaste)
{
    TTestEditor editor;
    editor.setLines({QStringLiteral("select name"), QStringLiteral("from t")});
    editor.ExtendSelection(7, 0);
    editor.ExtendSelection(4, 1);
    editor.RunCommand(Copy);
    EXPECT_EQ(editor.clipboard.text(), QStringLiteral("name\r\nfrom"));
    EXPECT_EQ(editor.clipboard.blockKind(), int(bfNonInclusive));

    editor.caretAt(6, 1);
    editor.RunCommand(LineEnd); // clears the selection
    editor.RunCommand(Paste);
    // Pasting at the end of "from t" puts "name" there and "from" on a new line; the caret ends
    // after the pasted text at 4,2.
    EXPECT_EQ(editor.lines(), (QStringList{"select name", "from tname", "from"}));
    EXPECT_EQ(editor.Caret(), (TEditorPos{4, 2}));
    EXPECT_FALSE(editor.SelectionActive());
}

// Foreign text pastes as a non-inclusive block unless its kind is exactly the line kind. At column
// 1 the tab in "x\ty" brings y to column 4, "\n" and "\r" both break the line, and the editor
// takes the pasted kind.
TEST(EditorClipboard, ForeignTextIsAStreamBlockWithNormalisedBreaksAndTabs)
{
    const struct {
        const char* name;
        std::optional<QByteArray> kind;
    } kinds[] = {{"no block kind", std::nullopt},
                 {"an empty kind", QByteArray()},
                 {"a kind above 3", QByteArray(1, char(9))},
                 {"the line kind", QByteArray(1, char(bfLine))}};
    for (const auto& k : kinds) {
        TTestEditor editor;
        editor.setLines({QStringLiteral("ab")});
        editor.SetSelBlockFormat(bfColumn);
        editor.clipboard.setForeign(QStringLiteral("x\ty\nz\r"), k.kind);
        // The line kind applies only when a kind is present, not empty, and its first byte equals
        // bfLine.
        const bool lineKind = k.kind && !k.kind->isEmpty() && k.kind->at(0) == char(bfLine);
        EXPECT_EQ(editor.clipboard.blockKind(), lineKind ? int(bfLine) : int(bfNonInclusive)) << k.name;
        editor.caretAt(1, 0);
        editor.RunCommand(Paste);
        EXPECT_EQ(editor.lines(), (QStringList{"ax  y", "z", "b"})) << k.name;
        EXPECT_EQ(editor.Caret(), (TEditorPos{0, 2})) << k.name;
        EXPECT_EQ(editor.SelBlockFormat(), lineKind ? bfLine : bfNonInclusive) << k.name;
    }
}

// The selected "name" is replaced by "id". Text holding a CJK character is refused as a whole and
// recorded once, and an empty clipboard leaves an empty editor unchanged.
TEST(EditorClipboard, PasteReplacesTheSelectionAndRefusesForeignCharacters)
{
    TTestEditor editor;
    editor.setLines({QStringLiteral("select name from t")});
    editor.ExtendSelection(7, 0);
    editor.ExtendSelection(11, 0);
    editor.clipboard.setForeign(QStringLiteral("id"));
    editor.RunCommand(Paste);
    EXPECT_EQ(editor.lines(), QStringList{"select id from t"});

    editor.clipboard.setForeign(QStringLiteral("ok ") + QChar(0x4E2D));
    editor.RunCommand(Paste);
    EXPECT_EQ(editor.lines(), QStringList{"select id from t"});
    EXPECT_EQ(editor.refused.size(), 1);

    TTestEditor empty;
    empty.RunCommand(Paste);
    EXPECT_TRUE(empty.lines().isEmpty()) << "nothing on the clipboard changes nothing";
}

// Copying without a selection leaves "kept" on the clipboard; the cut of columns 1 to 2 replaces
// it and removes the text.
TEST(EditorClipboard, CutRemovesAndCopyWithoutSelectionKeepsTheClipboard)
{
    TTestEditor editor;
    editor.setLines({QStringLiteral("abcdef")});
    editor.clipboard.setForeign(QStringLiteral("kept"));
    editor.RunCommand(Copy);
    EXPECT_EQ(editor.clipboard.text(), QStringLiteral("kept"));
    editor.ExtendSelection(1, 0);
    editor.ExtendSelection(3, 0);
    editor.RunCommand(Cut);
    EXPECT_EQ(editor.clipboard.text(), QStringLiteral("bc"));
    EXPECT_EQ(editor.lines(), QStringList{"adef"});
}

// With the caret at 2,2 below one line, pasting beeps once, adds an empty line and pads with
// spaces to column 2.
TEST(EditorClipboard, PasteBelowTheTextBeepsAndAddsLines)
{
    TTestEditor editor;
    editor.SetCursorBeyondEOF(true);
    editor.setLines({QStringLiteral("a")});
    editor.caretAt(2, 2);
    editor.clipboard.setForeign(QStringLiteral("x"));
    editor.RunCommand(Paste);
    EXPECT_EQ(editor.beeps, 1);
    EXPECT_EQ(editor.lines(), (QStringList{"a", "", "  x"})) << "the text lands at the caret";
}

// On the system clipboard the block kind is one byte under its own format beside the text, so text
// set by another writer reports kind 3.
TEST(EditorClipboard, SystemClipboardCarriesTheBlockKindBesideTheText)
{
    TSystemEditorClipboard& system = TSystemEditorClipboard::instance();
    system.setBlock(QStringLiteral("col\r\n"), bfColumn);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->text(), QStringLiteral("col\r\n"));
    EXPECT_EQ(data->data(TEditorClipboard::blockTypeFormat()), QByteArray(1, char(2)));
    EXPECT_EQ(system.blockKind(), 2);

    QGuiApplication::clipboard()->setText(QStringLiteral("plain"));
    EXPECT_EQ(system.blockKind(), 3);
    EXPECT_EQ(system.text(), QStringLiteral("plain"));
}
