// The editor as a stand-in control: published order, docking alignment in
// its parent, stream round trips inside a form, the platform's events and
// the control's colour and font.
#include "components/editor/KQEditor.h"
#include "platform/classlib/ComponentStream.h"
#include "platform/controls/Form.h"
#include "platform/controls/Panel.h"
#include "platform/controls/RegisterControls.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <ostream>
#include "support/QStringPrinter.h"

// Lets failed QRect comparisons print as "x,y WxH".
inline void PrintTo(const QRect& r, std::ostream* out)
{
    *out << r.x() << ',' << r.y() << ' ' << r.width() << 'x' << r.height();
}

namespace {

// Virtual-key codes, as the key events in this file deliver them.
constexpr quint16 vkEnd = 0x23, vkLeft = 0x25, vkF2 = 0x71;

class EditorControl : public ::testing::Test {
protected:
    // The class-library, control and editor classes are registered before each test, before any
    // form is built or read back.
    void SetUp() override
    {
        registerClasslibClasses();
        registerControlClasses();
        registerEditorClasses();
    }

    // The form owns the control while its parent may be another control, as with the editor inside
    // a panel; the name is the one FindComponent looks up.
    template <class T>
    static T* make(TForm& form, const char* name, TWinControl* parent)
    {
        auto* c = new T(&form);
        c->SetName(QString::fromLatin1(name));
        c->SetParent(parent);
        return c;
    }

    // Null if the form has no component of that name or it is not an editor.
    static TKQEditor* editorOf(TForm& form)
    {
        return dynamic_cast<TKQEditor*>(form.FindComponent(QStringLiteral("MemoScript")));
    }
};

TEST_F(EditorControl, PublishesItsOwnThenThePlatformPropertiesInOrder)
{
    QStringList own;
    // Only the properties the class itself lists, in their order; inherited ones such as Left are
    // checked through findProperty below.
    for (const TPropInfo& p : TKQEditor::staticClassInfo().ownProperties())
        own << p.name;
    const QStringList expected = {
        "BorderStyle", "Lines", "ScrollBars", "InsertMode", "ReadOnly", "DoubleClickLine", "TabStops", "SmartTab",
        "BackSpaceUnindents", "AutoIndent", "KeepTrailingBlanks", "CursorBeyondEOF", "SelForeColor", "SelBackColor",
        "SelBlockFormat", "SyntaxHL", "Colors", "ReservedWorlds", "Identifiers", "OnGetLineAttr", "OnChangeStatus",
        "OnScroll", "OnResize", "OnChange", "OnSelectionChange", "OnDblClick", "OnKeyDown", "OnKeyPress", "OnKeyUp",
        "OnMouseDown", "OnMouseMove", "OnMouseUp", "Align", "Enabled", "Color", "Ctl3D", "Font", "ParentColor",
        "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint", "TabStop", "Visible", "Anchors", "AutoSize",
        "BiDiMode", "Constraints", "UseDockManager", "DockSite", "DragKind", "ParentBiDiMode", "OnCanResize",
        "OnConstrainedResize", "OnDockDrop", "OnDockOver", "OnEndDock", "OnGetSiteInfo", "OnStartDock",
        "OnUnDock"};
    EXPECT_EQ(own, expected);
    for (const char* inherited : {"Left", "Top", "Width", "Height", "Cursor", "Hint"})
        EXPECT_NE(TKQEditor::staticClassInfo().findProperty(QString::fromLatin1(inherited)), nullptr) << inherited;

    // Creation values of the platform properties.
    TKQEditor editor;
    EXPECT_EQ(editor.BoundsRect(), QRect(0, 0, 150, 40));
    EXPECT_EQ(editor.Color(), clWindow);
    EXPECT_FALSE(editor.ParentColor());
    EXPECT_EQ(editor.Font()->Name(), QStringLiteral("Courier New"));
    EXPECT_EQ(editor.Font()->Size(), 10);
    EXPECT_FALSE(editor.ParentFont());
    EXPECT_TRUE(editor.Ctl3D());
    EXPECT_TRUE(editor.TabStop());
    EXPECT_EQ(editor.Cursor(), crIBeam);
    EXPECT_EQ(editor.viewport()->cursor().shape(), Qt::IBeamCursor);
}

TEST_F(EditorControl, AlignLaysItOutInItsParent)
{
    TForm form;
    form.SetBounds(0, 0, 400, 300);
    auto* panel = make<TPanel>(form, "PanelScript", &form);
    panel->SetBevelOuter(bvNone);
    panel->SetBorderWidth(4);
    panel->SetBounds(10, 10, 300, 200);
    auto* strip = make<TPanel>(form, "PanelTop", panel);
    strip->SetHeight(30);
    strip->SetAlign(alTop);
    auto* editor = make<TKQEditor>(form, "MemoScript", panel);
    editor->SetAlign(alClient);
    // The panel's 4-pixel border leaves 292 x 192 inside; the 30-pixel strip at the top takes the
    // first rows, so the editor starts at y = 34 and is 162 high.
    EXPECT_EQ(editor->BoundsRect(), QRect(4, 34, 292, 162)) << "the area below the strip, inside the border";
    const int rows = editor->VisibleRows();
    EXPECT_GT(rows, 0);
    // VisibleRows is the whole number of rows in the client height; a part row is not counted.
    EXPECT_EQ(rows, editor->ClientHeight() / editor->RowHeight());

    panel->SetBounds(10, 10, 380, 280);
    // 380 - 8 = 372 wide and 280 - 8 - 30 = 242 high.
    EXPECT_EQ(editor->BoundsRect(), QRect(4, 34, 372, 242)) << "alClient follows the parent";
    EXPECT_GT(editor->VisibleRows(), rows) << "the metrics follow the new size";
    EXPECT_EQ(editor->VisibleColumns(), editor->ClientWidth() / editor->CharWidth());

    // The client area worked out while hidden is the one Qt lays out.
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(editor->ClientWidth(), editor->viewport()->width());
    EXPECT_EQ(editor->ClientHeight(), editor->viewport()->height());

    editor->SetAlign(alBottom);
    editor->SetHeight(60);
    // The panel's inner bottom is 280 - 4 = 276, so a 60-pixel editor aligned to the bottom starts
    // at y = 216.
    EXPECT_EQ(editor->BoundsRect(), QRect(4, 276 - 60, 372, 60)) << "alBottom keeps its height";
}

TEST_F(EditorControl, RoundTripsInAFormWithItsLayoutPropertiesAndHandlers)
{
    QStringList calls;
    // Both forms register the handler under the same name, so the copy's handler can be found by
    // name when its editor is read back.
    auto addHandlers = [&calls](TForm& form) {
        form.registerHandler<TObject*, quint16&, TShiftState>(
            QStringLiteral("MemoScriptKeyDown"), [&calls](TObject* sender, quint16& key, TShiftState) {
                // Logs the sender's name and key, then turns F2 into End through the key
                // reference.
                calls << dynamic_cast<TComponent*>(sender)->Name() + QStringLiteral(":%1").arg(key);
                if (key == vkF2)
                    key = vkEnd;
            });
    };

    TForm original;
    addHandlers(original);
    original.SetName(QStringLiteral("SqlConsole"));
    original.SetBounds(0, 0, 420, 320);
    auto* strip = make<TPanel>(original, "PanelTop", &original);
    strip->SetHeight(40);
    strip->SetAlign(alTop);
    auto* panel = make<TPanel>(original, "PanelScript", &original);
    panel->SetAlign(alClient);
    panel->SetBorderWidth(2);
    auto* editor = make<TKQEditor>(original, "MemoScript", panel);
    editor->SetAlign(alClient);
    // With CRLF endings and a trailing break this is two lines, with no empty third one.
    editor->Lines()->SetText(QStringLiteral("select *\r\n  from orders\r\n"));
    editor->Font()->SetHeight(-15);
    editor->Font()->SetStyle(TFontStyles{fsBold});
    editor->Font()->SetColor(clNavy);
    editor->SetColor(clInfoBk);
    editor->SetReadOnly(true);
    // The handler is taken from the form's table by name; the any_cast needs the exact stored
    // function type.
    editor->OnKeyDown.bind(QStringLiteral("MemoScriptKeyDown"),
                           *std::any_cast<std::function<void(TObject*, quint16&, TShiftState)>>(
                               original.findHandler(QStringLiteral("MemoScriptKeyDown"))));
    const QByteArray bytes = WriteComponent(&original);

    TForm copy;
    addHandlers(copy);
    ReadComponent(bytes, &copy);
    // Writing the copy gives the same bytes, so reading lost nothing that is written.
    EXPECT_EQ(WriteComponent(&copy), bytes) << "everything published came back";

    TKQEditor* read = editorOf(copy);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Owner(), &copy);
    EXPECT_EQ(read->Parent(), copy.FindComponent(QStringLiteral("PanelScript")));
    EXPECT_EQ(read->Align(), alClient);
    EXPECT_EQ(read->BoundsRect(), editor->BoundsRect());
    EXPECT_EQ(read->BoundsRect(), read->Parent()->AlignRect());
    EXPECT_EQ(read->VisibleRows(), editor->VisibleRows()) << "metrics recalculated after loading";
    EXPECT_EQ(read->Lines()->toQStringList(), (QStringList{"select *", "  from orders"}));
    EXPECT_EQ(read->Font()->Name(), QStringLiteral("Courier New"));
    EXPECT_EQ(read->Font()->Height(), -15);
    EXPECT_EQ(read->FontStyle(), TFontStyles{fsBold});
    EXPECT_EQ(read->FontColor(), clNavy);
    EXPECT_FALSE(read->ParentFont());
    EXPECT_EQ(read->Color(), clInfoBk);
    EXPECT_TRUE(read->ReadOnly());
    EXPECT_EQ(read->OnKeyDown.handlerName(), QStringLiteral("MemoScriptKeyDown"));

    // The bound handler runs in the key handling of the copy and may change
    // the key: F2 becomes End, which moves to the line's end.
    quint16 key = vkF2;
    read->KeyDown(key, 0);
    EXPECT_EQ(calls, QStringList{QStringLiteral("MemoScript:%1").arg(vkF2)});
    // End moves to the end of "select *", column 8.
    EXPECT_EQ(read->Caret(), (TEditorPos{8, 0}));
}

TEST_F(EditorControl, QtInputFiresThePlatformEventsAndRunsTheEditor)
{
    TForm form;
    form.SetBounds(0, 0, 400, 300);
    auto* panel = make<TPanel>(form, "PanelScript", &form);
    panel->SetAlign(alClient);
    auto* editor = make<TKQEditor>(form, "MemoScript", panel);
    editor->SetAlign(alClient);
    editor->Lines()->SetText(QStringLiteral("select name\r\nfrom t\r\n"));
    form.show();
    QApplication::processEvents();
    editor->SetFocus();

    QStringList events;
    panel->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { events << "panel down"; };
    editor->OnMouseDown = [&](TObject*, TMouseButton button, TShiftState shift, int x, int y) {
        events << QStringLiteral("down %1 %2 %3,%4").arg(int(button)).arg(shift).arg(x).arg(y);
    };
    editor->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { events << "up"; };
    editor->OnClick = [&](TObject*) { events << "click"; };
    editor->OnDblClick = [&](TObject*) { events << "dblclick"; };
    editor->OnResize = [&](TObject*) { events << "resize"; };

    const auto cell = [&](int column, int row) {
        // One pixel into the column and half way down the row, so the point falls inside the cell.
        return QPoint(column * editor->CharWidth() + 1, row * editor->RowHeight() + editor->RowHeight() / 2);
    };
    const QPoint at = cell(3, 1);
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(editor->Caret(), (TEditorPos{3, 1})) << "the editor's own click handling ran";
    // The order is down, click, up; the position is the viewport's point, and the left button also
    // sets ssLeft in the shift state.
    EXPECT_EQ(events, (QStringList{QStringLiteral("down %1 %2 %3,%4").arg(int(mbLeft)).arg(ssLeft).arg(at.x()).arg(at.y()),
                                   "click", "up"}))
        << "in viewport coordinates, and not passed on to the panel";

    events.clear();
    // A real double click: a click, then the double click (QTest sends no press with it).
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, Qt::NoModifier, cell(2, 0));
    QTest::mouseDClick(editor->viewport(), Qt::LeftButton, Qt::NoModifier, cell(2, 0));
    EXPECT_EQ(events.count(QStringLiteral("dblclick")), 1);
    EXPECT_FALSE(events.contains(QStringLiteral("panel down")));
    // A double click on column 2 selects the word under it.
    EXPECT_EQ(editor->SelectionText(), QStringLiteral("select"));

    QList<quint16> keys;
    editor->OnKeyDown = [&](TObject*, quint16& key, TShiftState) { keys << key; };
    // 0x1000 marks key-up codes in the list so they can be told from key-down codes.
    editor->OnKeyUp = [&](TObject*, quint16& key, TShiftState) { keys << quint16(0x1000 | key); };
    editor->OnKeyPress = [](TObject*, QChar& c) {
        if (c == QLatin1Char('a'))
            c = QLatin1Char('b');
    };
    editor->SetCaret(7, 0);
    QTest::keyClick(editor, Qt::Key_Left);
    QTest::keyClick(editor, Qt::Key_A);
    // Letters arrive as their upper-case codes, so Key_A gives 'A'.
    EXPECT_EQ(keys, (QList<quint16>{vkLeft, 0x1000 | vkLeft, 'A', 0x1000 | 'A'})) << "virtual-key codes";
    // Left moved the caret from 7 to 6, and the 'a' changed by the handler is typed there as 'b'.
    EXPECT_EQ(editor->Lines()->Strings(0), QStringLiteral("selectb name")) << "the changed character is typed";

    events.clear();
    const QRect before = editor->BoundsRect();
    form.SetBounds(0, 0, 300, 200);
    EXPECT_NE(editor->BoundsRect(), before);
    // Resizing the form moves the editor through the alClient chain, yet no OnResize is fired.
    EXPECT_FALSE(events.contains(QStringLiteral("resize"))) << "the editor does not fire OnResize";
}

TEST_F(EditorControl, ColourAndFontAreTheControlsAndFollowTheParent)
{
    TForm form;
    auto* panel = make<TPanel>(form, "PanelScript", &form);
    panel->SetColor(clTeal);
    auto* editor = make<TKQEditor>(form, "MemoScript", panel);
    editor->Lines()->SetText(QStringLiteral("abc\r\n"));
    EXPECT_EQ(editor->Color(), clWindow) << "ParentColor is off at creation";

    editor->SetParentColor(true);
    EXPECT_EQ(editor->Color(), clTeal);
    editor->FillLineAttrs(0, 0, 3);
    // Index 1 is column 0, with the panel's teal as its background.
    EXPECT_EQ(editor->LineAttrs()[1].backColor, clTeal) << "text is painted on the control's colour";

    // A font given through the property table is the one the cells use.
    const int oldRowHeight = editor->RowHeight();
    const TPropInfo* font = TKQEditor::staticClassInfo().findProperty(QStringLiteral("Font"));
    // The object behind the Font property is the one the editor paints with, so changing its size
    // changes the row height.
    auto* f = dynamic_cast<TFont*>(font->object(*editor));
    ASSERT_NE(f, nullptr);
    f->SetSize(20);
    EXPECT_EQ(editor->editorFont().Size(), 20);
    EXPECT_GT(editor->RowHeight(), oldRowHeight);
    EXPECT_TRUE(QFontInfo(editor->font()).fixedPitch());

    panel->Font()->SetStyle(TFontStyles{fsItalic});
    // Setting the font turned ParentFont off, so the panel's italic style is not taken.
    EXPECT_EQ(editor->FontStyle(), TFontStyles{}) << "ParentFont is off once a font was given";
    editor->SetParentFont(true);
    EXPECT_EQ(editor->FontStyle(), TFontStyles{fsItalic});
}

TEST_F(EditorControl, SizeChecksMayRefuseOrLimitANewSize)
{
    TKQEditor editor;
    editor.SetBounds(0, 0, 200, 100);
    editor.OnCanResize = [](TObject*, int& width, int&, bool& resize) { resize = width <= 300; };
    editor.SetBounds(5, 5, 400, 120);
    // A width of 400 is over the limit, so the move to (5, 5) happens but the size stays 200 x
    // 100.
    EXPECT_EQ(editor.BoundsRect(), QRect(5, 5, 200, 100)) << "refused: the position moves, the size stays";

    editor.OnCanResize.clear();
    editor.OnConstrainedResize = [](TObject*, int&, int& minHeight, int& maxWidth, int&) {
        maxWidth = 250;
        minHeight = 80;
    };
    editor.SetBounds(0, 0, 400, 50);
    // The handler limits the width to 250 and lifts the height to 80, so 400 x 50 becomes 250 x
    // 80.
    EXPECT_EQ(editor.BoundsRect(), QRect(0, 0, 250, 80));
}

} // namespace
