// The editor window offscreen: Qt key and mouse events, painting, and the
// component's published properties.
#include "components/editor/KQEditor.h"
#include "platform/classlib/ClassInfo.h"
#include "platform/classlib/ComponentStream.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The editor is shown, activated and focused at 400 by 200 so that key events reach it and its
// viewport has a real size for painting and hit tests.
class EditorViewTest : public ::testing::Test {
protected:
    // processEvents lets the show, activation and focus requests take effect before any test sends
    // events.
    void SetUp() override
    {
        editor.resize(400, 200);
        editor.show();
        editor.activateWindow();
        editor.setFocus();
        QApplication::processEvents();
    }

    // Maps a text cell to a viewport point one pixel right of the cell's left edge and half a row
    // down, so the point falls inside the cell. Example: with CharWidth 8 and RowHeight 15, cell
    // (3, 1) gives (25, 22).
    QPoint cellPoint(int column, int row) const
    {
        return QPoint(column * editor.CharWidth() + 1, row * editor.RowHeight() + editor.RowHeight() / 2);
    }

    // Paints the viewport into an image of its own size, so pixels can be read back at cell
    // coordinates.
    QImage rendered()
    {
        QImage image(editor.viewport()->size(), QImage::Format_RGB32);
        editor.viewport()->render(&image);
        return image;
    }

    TKQEditor editor;
};

} // namespace

TEST_F(EditorViewTest, MetricsComeFromTheFixedPitchFont)
{
    EXPECT_TRUE(QFontInfo(editor.font()).fixedPitch());
    const QFontMetrics metrics(editor.font());
    EXPECT_EQ(editor.CharWidth(), metrics.horizontalAdvance(QLatin1Char('W')));
    // A row is one pixel taller than the font's line height; the selection check below reads that
    // extra bottom band.
    EXPECT_EQ(editor.RowHeight(), metrics.height() + 1);
    // Integer division, so a partly visible column or row at the right or bottom edge is not
    // counted.
    EXPECT_EQ(editor.VisibleColumns(), editor.viewport()->width() / editor.CharWidth());
    EXPECT_EQ(editor.VisibleRows(), editor.viewport()->height() / editor.RowHeight());
}

TEST_F(EditorViewTest, TypingChordsAndTabGoThroughQtKeyEvents)
{
    // One empty line is added first so that the typed characters have a line to go into.
    editor.Lines()->Add(QString());
    QTest::keyClicks(&editor, QStringLiteral("select x"));
    EXPECT_EQ(editor.Lines()->Strings(0), QStringLiteral("select x"));
    // After Home the caret is at column 0; the Ctrl+Q, D pair then leaves it at column 8, the end
    // of "select x", and inserts no "d".
    QTest::keyClick(&editor, Qt::Key_Home);
    QTest::keyClick(&editor, Qt::Key_Q, Qt::ControlModifier);
    QTest::keyClick(&editor, Qt::Key_D);
    EXPECT_EQ(editor.CaretColumn(), 8);
    EXPECT_EQ(editor.Lines()->Strings(0), QStringLiteral("select x")) << "the chord's D is swallowed";

    // From column 8 the caret lands on column 10, and focus is not handed to the next widget.
    QTest::keyClick(&editor, Qt::Key_Tab);
    EXPECT_TRUE(editor.hasFocus()) << "Tab stays in the editor";
    EXPECT_EQ(editor.CaretColumn(), 10) << "no lines above: the next tab stop";
    // The caret is at the end of the line, so Return adds a second, empty line for the Ctrl+B
    // check below.
    QTest::keyClick(&editor, Qt::Key_Return);
    EXPECT_EQ(editor.Lines()->Count(), 2);
    QTest::keyClick(&editor, Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(editor.Lines()->Strings(1), QString()) << "an unbound Ctrl+letter types nothing";
}

TEST_F(EditorViewTest, ClickAndDragSelectWithTheMouse)
{
    editor.Lines()->SetText(QStringLiteral("select name\r\nfrom t\r\n"));
    // TEditorPos is written column first, then row, matching cellPoint's argument order.
    QTest::mouseClick(editor.viewport(), Qt::LeftButton, Qt::NoModifier, cellPoint(3, 1));
    EXPECT_EQ(editor.Caret(), (TEditorPos{3, 1}));

    QTest::mousePress(editor.viewport(), Qt::LeftButton, Qt::NoModifier, cellPoint(7, 0));
    // The move event is built by hand so that it reports the left button as held in its buttons()
    // while the pointer is over column 11.
    QMouseEvent move(QEvent::MouseMove, cellPoint(11, 0), editor.viewport()->mapToGlobal(cellPoint(11, 0)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor.viewport(), &move);
    QTest::mouseRelease(editor.viewport(), Qt::LeftButton, Qt::NoModifier, cellPoint(11, 0));
    // In "select name" columns 7 to 10 hold "name", so the drag from column 7 to the point in
    // column 11 selects exactly that word.
    EXPECT_EQ(editor.SelectionText(), QStringLiteral("name"));

    // The plain click first moves the caret into "from", so the double click that follows lands on
    // a word on row 1.
    QTest::mouseClick(editor.viewport(), Qt::LeftButton, Qt::NoModifier, cellPoint(2, 1));
    QTest::mouseDClick(editor.viewport(), Qt::LeftButton, Qt::NoModifier, cellPoint(2, 1));
    EXPECT_EQ(editor.SelectionText(), QStringLiteral("from"));
}

TEST_F(EditorViewTest, SelectionIsPaintedInTheSelectionColours)
{
    editor.SetSelBackColor(clRed);
    editor.Lines()->SetText(QStringLiteral("abcdef\r\n"));
    // The two calls leave a selection that covers column 2 but not column 5, which the checks
    // below rely on.
    editor.ExtendSelection(1, 0);
    editor.ExtendSelection(4, 0);
    const QImage image = rendered();
    const int y = editor.RowHeight() / 2;
    // The row's last pixel line, RowHeight - 1, lies below the glyphs, so it shows the selection
    // background alone; +2 keeps the probe inside column 2.
    EXPECT_EQ(QColor(image.pixel(2 * editor.CharWidth() + 2, editor.RowHeight() - 1)), QColor(Qt::red))
        << "the bottom pixel band of a selected cell";
    EXPECT_NE(QColor(image.pixel(5 * editor.CharWidth() + 2, y)), QColor(Qt::red));
    // Outside the selection the cell keeps the window colour, resolved through toQColor.
    EXPECT_EQ(QColor(image.pixel(5 * editor.CharWidth() + 2, y)), toQColor(clWindow));
}

TEST_F(EditorViewTest, TextIsDrawnInTheFontColourInsideItsCells)
{
    editor.Font()->SetColor(clRed);
    editor.Lines()->SetText(QStringLiteral("WWWW\r\n\r\n"));
    const QImage image = rendered();
    // Counts clearly red pixels in one cell, with the same one-pixel right shift as cellPoint; the
    // loose thresholds accept antialiased edges of the glyph.
    auto redPixels = [&](int column, int row) {
        int red = 0;
        for (int y = row * editor.RowHeight(); y < (row + 1) * editor.RowHeight(); ++y)
            for (int x = column * editor.CharWidth() + 1; x < (column + 1) * editor.CharWidth() + 1; ++x) {
                const QColor c(image.pixel(x, y));
                red += c.red() > 150 && c.green() < 100 && c.blue() < 100;
            }
        return red;
    };
    EXPECT_GT(redPixels(0, 0), 5) << "a W leaves a mark in its cell";
    EXPECT_GT(redPixels(3, 0), 5);
    // Column 5 is past the four characters of "WWWW", so any red there would be drawn outside the
    // text.
    EXPECT_EQ(redPixels(5, 0), 0) << "nothing beyond the text";
    EXPECT_EQ(redPixels(0, 1), 0) << "nothing on an empty line";
}

TEST_F(EditorViewTest, ScrollBarsFollowTheViewAndMoveIt)
{
    QStringList lines;
    for (int i = 0; i < 200; ++i)
        lines << QStringLiteral("line %1").arg(i);
    TStringList list(lines);
    editor.SetLines(&list);
    QScrollBar* vertical = editor.verticalScrollBar();
    // With 200 lines the maximum is 199, the last line's index, so the view can scroll until the
    // last line is at the top.
    EXPECT_EQ(vertical->maximum(), 199);
    editor.MoveCaret(0, 120);
    // Moving the caret far down scrolls the view, and the scroll bar value tracks TopLine.
    EXPECT_EQ(vertical->value(), editor.TopLine());
    // The expected top matches the caret row ending up as the bottom visible row (top 121 -
    // VisibleRows) and one page step of VisibleRows rows; with 13 visible rows that is 120 - 26 +
    // 1 = 95.
    vertical->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(editor.TopLine(), vertical->value());
    EXPECT_EQ(editor.TopLine(), 120 - 2 * editor.VisibleRows() + 1);

    // ssNone switches the Qt policy off and leaves the VertScrollBar wrapper without a window.
    editor.SetScrollBars(TEditorScrollBars::ssNone);
    EXPECT_EQ(editor.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(editor.VertScrollBar().Window(), nullptr);
}

TEST_F(EditorViewTest, PlatformCopyAndPasteAreRunFromTheEventLoop)
{
    editor.Lines()->SetText(QStringLiteral("abc\r\n"));
    editor.ExtendSelection(0, 0);
    editor.ExtendSelection(2, 0);
    editor.copy();
    // The clipboard is read only after processEvents, because the copy is run from the event loop
    // rather than inside copy().
    QApplication::processEvents();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("ab"));
    editor.SetReadOnly(true);
    editor.paste();
    QApplication::processEvents();
    EXPECT_EQ(editor.Lines()->Strings(0), QStringLiteral("abc"));
}

TEST(EditorComponent, PublishedPropertiesAndCreationByClassName)
{
    // The registry is filled here; find returns nullptr for a class name that was never
    // registered.
    registerEditorClasses();
    const TClassInfo* info = TClassRegistry::find(QStringLiteral("TKQEditor"));
    ASSERT_NE(info, nullptr);
    QStringList names;
    for (const TPropInfo* p : info->properties())
        names << p->name;
    // Names are matched exactly as published, including "ReservedWorlds".
    for (const char* name : {"BorderStyle", "Lines", "ScrollBars", "InsertMode", "TabStops", "SelBlockFormat",
                             "SyntaxHL", "Colors", "ReservedWorlds", "Identifiers", "OnGetLineAttr", "OnChange"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(name))) << name;
    // Properties come back in a fixed order, with BorderStyle ahead of Lines.
    EXPECT_LT(names.indexOf(QStringLiteral("BorderStyle")), names.indexOf(QStringLiteral("Lines")));

    TComponent owner;
    // create takes the owner and returns a TPersistent; the unique_ptr frees the editor when the
    // test ends.
    std::unique_ptr<TPersistent> created(info->create(&owner));
    auto* editor = dynamic_cast<TKQEditor*>(created.get());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->Owner(), &owner);
    EXPECT_EQ(editor->TabStops(), QStringLiteral("3 5"));
    EXPECT_TRUE(editor->InsertMode());
    EXPECT_EQ(editor->SelBlockFormat(), bfNonInclusive);

    const TPropInfo* format = info->findProperty(QStringLiteral("SelBlockFormat"));
    // Enum properties are set through the property table as plain int values in a QVariant.
    format->set(*editor, QVariant(int(bfColumn)));
    EXPECT_EQ(editor->SelBlockFormat(), bfColumn);
    const TPropInfo* stops = info->findProperty(QStringLiteral("TabStops"));
    stops->set(*editor, QVariant(QStringLiteral("5 9")));
    // The stop written as 5 comes back as column 4 from NextTabStop(0).
    EXPECT_EQ(editor->NextTabStop(0), 4);
    editor->SetName(QStringLiteral("MemoScript"));
    // SetName is mirrored into the Qt objectName.
    EXPECT_EQ(editor->objectName(), QStringLiteral("MemoScript"));

    TColors colors;
    colors.Reserved()->SetForeColor(clNavy);
    TColors copy;
    // Assign copies the colour settings, and an untouched member such as the comment style keeps
    // its italic default.
    copy.Assign(colors);
    EXPECT_EQ(copy.reserved().ForeColor(), clNavy);
    EXPECT_EQ(copy.comment().Style(), TFontStyles{fsItalic});
}

TEST(EditorComponent, StreamsItsPublishedStateAndLines)
{
    registerEditorClasses();
    TKQEditor source;
    source.SetName(QStringLiteral("MemoScript"));
    source.Lines()->SetText(QStringLiteral("select *\r\n  from t\r\n"));
    source.SetTabStops(QStringLiteral("5 9"));
    source.SetSyntaxHL(true);
    source.SetReadOnly(true);
    source.SetSelBlockFormat(bfColumn);
    source.SetScrollBars(TEditorScrollBars::ssVertical);
    source.SetSelBackColor(clBlue);
    source.Colors()->Comment()->SetForeColor(clTeal);
    source.Colors()->Reserved()->SetStyle(TFontStyles{fsBold, fsUnderline});
    source.Font()->SetColor(clNavy);
    source.Font()->SetStyle(TFontStyles{fsBold});
    TStringList words(QStringList{"select", "from"});
    source.SetReservedWorlds(&words);
    // The whole published state is written to bytes and read into a fresh editor; each check below
    // compares one property after the round trip.
    const QByteArray stream = WriteComponent(&source);

    TKQEditor copy;
    ReadComponent(stream, &copy);
    EXPECT_EQ(copy.Name(), QStringLiteral("MemoScript"));
    EXPECT_EQ(copy.Lines()->toQStringList(), (QStringList{"select *", "  from t"}));
    EXPECT_EQ(copy.TabStops(), QStringLiteral("5 9"));
    EXPECT_TRUE(copy.SyntaxHL());
    EXPECT_TRUE(copy.ReadOnly());
    EXPECT_EQ(copy.SelBlockFormat(), bfColumn);
    EXPECT_EQ(copy.ScrollBars(), TEditorScrollBars::ssVertical);
    EXPECT_EQ(copy.SelBackColor(), clBlue);
    EXPECT_EQ(copy.colors().comment().ForeColor(), clTeal);
    EXPECT_EQ(copy.colors().reserved().Style(), (TFontStyles{fsBold, fsUnderline}));
    EXPECT_EQ(copy.FontColor(), clNavy);
    EXPECT_EQ(copy.FontStyle(), TFontStyles{fsBold});
    // The font name is never set on the source, yet the copy reports "Courier New".
    EXPECT_EQ(copy.Font()->Name(), QStringLiteral("Courier New"));
    EXPECT_EQ(copy.ReservedWorlds()->toQStringList(), (QStringList{"select", "from"}));
}

TEST(EditorComponent, LoadingWithoutLinesLeavesOneEmptyLine)
{
    TKQEditor editor;
    // Raising and clearing csLoading and then calling Loaded imitates a stream read that carried
    // no Lines property; the editor then holds one empty line, not none.
    editor.setStateFlag(csLoading, true);
    editor.setStateFlag(csLoading, false);
    editor.Loaded();
    EXPECT_EQ(editor.Lines()->toQStringList(), QStringList{QString()});
}
