// A form with nested controls written to a component stream and read back
// into a fresh form gives the same tree, names, bounds and properties.
#include "platform/classlib/ComponentStream.h"
#include "platform/classlib/Exceptions.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Form.h"
#include "platform/controls/Menus.h"
#include "platform/controls/Panel.h"
#include "platform/controls/RegisterControls.h"
#include "platform/controls/StdCtrls.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include "support/QStringPrinter.h"

namespace {

// Registering the classes lets ReadComponent create controls from the class names in the stream.
class ControlStream : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerClasslibClasses();
        registerControlClasses();
    }

    // Handlers the stored events name; every form of this test has them.
    static void addHandlers(TForm& form, QStringList& calls)
    {
        // The handlers append to calls by reference, so calls must outlive the form. The sender's
        // component name shows which control fired.
        form.registerHandler<TObject*>(QStringLiteral("Panel1Click"), [&calls](TObject* sender) {
            calls << QStringLiteral("Panel1Click:") + dynamic_cast<TComponent*>(sender)->Name();
        });
        form.registerHandler<TObject*>(QStringLiteral("ItemClick"), [&calls](TObject* sender) {
            calls << QStringLiteral("ItemClick:") + dynamic_cast<TComponent*>(sender)->Name();
        });
    }

    // Every component is owned by the form, so it appears in Components and is written with it.
    // Only controls get a parent, and non-visual ones pass nullptr.
    template <class T>
    static T* make(TForm& form, const char* name, TWinControl* parent)
    {
        auto* c = new T(&form);
        c->SetName(QString::fromLatin1(name));
        if constexpr (std::is_base_of_v<TControl, T>)
            if (parent)
                c->SetParent(parent);
        return c;
    }

    // A window of the kind the program stores: aligned panels, a page
    // control, standard controls, a popup menu and a timer.
    static void build(TForm& form)
    {
        form.SetName(QStringLiteral("DataForm"));
        form.SetCaption(QStringLiteral("[Frm] Orders"));
        form.SetBounds(10, 20, 500, 360);
        form.SetKeyPreview(true);

        auto* popup = make<TPopupMenu>(form, "PopupMenu1", nullptr);
        auto* item1 = make<TMenuItem>(form, "Item1", nullptr);
        item1->SetCaption(QStringLiteral("&Show Record"));
        popup->Items()->Add(item1);
        auto* item2 = make<TMenuItem>(form, "Item2", nullptr);
        item2->SetCaption(QStringLiteral("Sub item"));
        item2->SetShortCut(0x4000 | 'R');
        item1->Add(item2);
        // Binding with a name lets the stream store the handler's name, which the reader binds
        // again through the new form's registered handlers.
        item2->OnClick.bind(QStringLiteral("ItemClick"), *std::any_cast<std::function<void(TObject*)>>(
                                                             form.findHandler(QStringLiteral("ItemClick"))));

        auto* top = make<TPanel>(form, "Panel1", &form);
        top->SetHeight(34);
        top->SetAlign(alTop);
        top->SetBevelOuter(bvLowered);
        top->SetBorderWidth(4);
        top->SetColor(clTeal);
        // The empty caption is set explicitly, because otherwise the caption would follow the name
        // Panel1.
        top->SetCaption(QString());
        top->SetTag(-1);
        top->SetPopupMenu(popup);
        top->OnClick.bind(QStringLiteral("Panel1Click"), *std::any_cast<std::function<void(TObject*)>>(
                                                              form.findHandler(QStringLiteral("Panel1Click"))));

        auto* label = make<TLabel>(form, "Label1", top);
        label->SetAutoSize(false);
        label->SetBounds(8, 10, 40, 16);
        label->SetCaption(QStringLiteral("Name:"));
        label->SetAlignment(taRightJustify);
        label->Font()->SetStyle({fsBold});

        auto* edit = make<TEdit>(form, "Edit1", top);
        edit->SetBounds(60, 7, 121, 21);
        // A non-ASCII character checks that text keeps its encoding through the stream.
        edit->SetText(QStringLiteral("caf\u00e9"));
        edit->SetAnchors(anchorBit(akLeft) | anchorBit(akTop) | anchorBit(akRight));
        edit->SetHint(QStringLiteral("|Type the name"));

        auto* client = make<TPanel>(form, "PanelClient", &form);
        client->SetAlign(alClient);
        client->SetBevelOuter(bvNone);
        client->SetCaption(QString());

        auto* pages = make<TPageControl>(form, "PageControl1", client);
        pages->SetAlign(alClient);
        auto* sheet1 = make<TTabSheet>(form, "TabSheet1", pages);
        auto* sheet2 = make<TTabSheet>(form, "TabSheet2", pages);
        sheet2->SetCaption(QStringLiteral("Hidden"));
        // A hidden tab must survive the round trip (checked as Pages(1)->TabVisible()).
        sheet2->SetTabVisible(false);

        auto* check = make<TCheckBox>(form, "CheckBox1", sheet1);
        check->SetBounds(8, 8, 120, 17);
        check->SetChecked(true);

        auto* combo = make<TComboBox>(form, "ComboBox1", sheet1);
        combo->SetBounds(8, 32, 145, 21);
        combo->SetStyle(csDropDownList);
        combo->Items()->AddStrings(QStringList{"Black", "Maroon", "Green"});
        combo->SetItemIndex(1);

        auto* memo = make<TMemo>(form, "Memo1", sheet1);
        memo->SetBounds(8, 60, 200, 80);
        // A new memo holds its name as text, so Clear() is needed before the two lines are added.
        memo->Lines()->Clear(); // a new memo shows its name
        memo->Lines()->AddStrings(QStringList{"first line", "second line"});

        auto* group = make<TRadioGroup>(form, "RadioGroup1", sheet2);
        group->Items()->AddStrings(QStringList{"Data", "Ora"});
        group->SetItemIndex(1);

        auto* button = make<TSpeedButton>(form, "BtnRefresh", sheet1);
        button->SetBounds(220, 8, 23, 22);
        button->SetEnabled(false);

        // The timer is non-visual, so it gets no parent and describe() shows no bounds for it.
        auto* timer = make<TTimer>(form, "Timer1", nullptr);
        timer->SetInterval(250);
        timer->SetEnabled(false);
    }

    // Class, name, parent and bounds of every control, and the component order.
    static QStringList describe(TComponent& root)
    {
        // Walks the components the root owns. A parent without a name is shown by its class name,
        // and only controls add their bounds.
        QStringList lines;
        for (int i = 0; i < root.ComponentCount(); ++i) {
            TComponent* c = root.Components(i);
            QString line = c->ClassName() + QLatin1Char(' ') + c->Name();
            if (TComponent* parent = c->GetParentComponent())
                line += QStringLiteral(" in ") + (parent->Name().isEmpty() ? parent->ClassName() : parent->Name());
            if (auto* control = dynamic_cast<TControl*>(c)) {
                const QRect r = control->BoundsRect();
                line += QStringLiteral(" at %1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
            }
            lines << line;
        }
        // Sorting makes the comparison independent of the order the stream recreates components
        // in.
        lines.sort(); // a stream creates controls before the non-visual components
        return lines;
    }
};

TEST_F(ControlStream, RoundTripKeepsTreeBoundsAndProperties)
{
    QStringList calls;
    TForm original;
    addHandlers(original, calls);
    build(original);
    const QByteArray bytes = WriteComponent(&original);

    TForm copy;
    addHandlers(copy, calls);
    // The handlers are registered before reading, because reading binds each stored event name to
    // a handler of the form being read into.
    ReadComponent(bytes, &copy);

    EXPECT_EQ(describe(copy), describe(original));
    // Everything published is the same: the copy writes the same bytes.
    EXPECT_EQ(WriteComponent(&copy), bytes);

    // A few values checked by hand, so that a field both sides forget shows.
    EXPECT_EQ(copy.Caption(), QStringLiteral("[Frm] Orders"));
    EXPECT_TRUE(copy.KeyPreview());
    auto* panel = dynamic_cast<TPanel*>(copy.FindComponent(QStringLiteral("Panel1")));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Tag(), -1);
    EXPECT_EQ(panel->Color(), clTeal);
    EXPECT_EQ(panel->BevelOuter(), bvLowered);
    // Aligned to the top of the 500 wide form, Panel1 takes the full width and keeps its stored
    // height of 34.
    EXPECT_EQ(panel->BoundsRect(), QRect(0, 0, 500, 34));
    EXPECT_EQ(panel->PopupMenu(), copy.FindComponent(QStringLiteral("PopupMenu1")));
    auto* label = dynamic_cast<TLabel*>(copy.FindComponent(QStringLiteral("Label1")));
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->Font()->Style().contains(fsBold));
    EXPECT_FALSE(label->ParentFont());
    // Label1 was never given a colour, so with ParentColor it shows Panel1's teal.
    EXPECT_EQ(label->Color(), clTeal) << "ParentColor takes the panel's colour";
    auto* edit = dynamic_cast<TEdit*>(copy.FindComponent(QStringLiteral("Edit1")));
    EXPECT_EQ(edit->GetText(), QStringLiteral("caf\u00e9"));
    EXPECT_EQ(edit->Anchors(), anchorBit(akLeft) | anchorBit(akTop) | anchorBit(akRight));
    auto* combo = dynamic_cast<TComboBox*>(copy.FindComponent(QStringLiteral("ComboBox1")));
    EXPECT_EQ(combo->ItemIndex(), 1);
    EXPECT_EQ(combo->GetText(), QStringLiteral("Maroon"));
    auto* memo = dynamic_cast<TMemo*>(copy.FindComponent(QStringLiteral("Memo1")));
    EXPECT_EQ(memo->Lines()->Count(), 2);
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("first line\nsecond line"));
    auto* pages = dynamic_cast<TPageControl*>(copy.FindComponent(QStringLiteral("PageControl1")));
    ASSERT_EQ(pages->PageCount(), 2);
    EXPECT_FALSE(pages->Pages(1)->TabVisible());
    // TabSheet1's caption was never set, so it took the sheet's name.
    EXPECT_EQ(pages->Pages(0)->Caption(), QStringLiteral("TabSheet1")) << "the caption followed the name";
    auto* group = dynamic_cast<TRadioGroup*>(copy.FindComponent(QStringLiteral("RadioGroup1")));
    EXPECT_EQ(group->ItemIndex(), 1);
    auto* popup = dynamic_cast<TPopupMenu*>(copy.FindComponent(QStringLiteral("PopupMenu1")));
    ASSERT_EQ(popup->Items()->Count(), 1);
    ASSERT_EQ(popup->Items()->Items(0)->Count(), 1);
    EXPECT_EQ(popup->Items()->Items(0)->Items(0)->ShortCut(), 0x4000 | 'R');
    auto* timer = dynamic_cast<TTimer*>(copy.FindComponent(QStringLiteral("Timer1")));
    EXPECT_EQ(timer->Interval(), 250);
    EXPECT_FALSE(timer->Enabled());
}

TEST_F(ControlStream, ReadEventsAreBoundToTheNewFormsHandlers)
{
    QStringList calls;
    TForm original;
    addHandlers(original, calls);
    build(original);
    const QByteArray bytes = WriteComponent(&original);

    TForm copy;
    addHandlers(copy, calls);
    ReadComponent(bytes, &copy);
    auto* panel = dynamic_cast<TPanel*>(copy.FindComponent(QStringLiteral("Panel1")));
    EXPECT_EQ(panel->OnClick.handlerName(), QStringLiteral("Panel1Click"));
    panel->Click();
    // The menu item's click is reached through its action's trigger, as a menu selection would.
    dynamic_cast<TMenuItem*>(copy.FindComponent(QStringLiteral("Item2")))->action()->trigger();
    EXPECT_EQ(calls, (QStringList{"Panel1Click:Panel1", "ItemClick:Item2"}));
}

TEST_F(ControlStream, MissingHandlerOrUnknownClassIsAReadError)
{
    QStringList calls;
    TForm original;
    addHandlers(original, calls);
    build(original);
    const QByteArray bytes = WriteComponent(&original);

    // The stream names Panel1Click, and this form registers no handler by that name, so binding
    // fails and reading throws EReadError.
    TForm withoutHandlers; // no Panel1Click to bind
    EXPECT_THROW(ReadComponent(bytes, &withoutHandlers), EReadError);

    QByteArray unknown = bytes;
    // The class name is replaced by one of the same length, 9 characters, so the rest of the
    // stream keeps its layout. The only change is a class that is not registered, which throws
    // EStreamError.
    const qsizetype at = unknown.indexOf("TCheckBox");
    ASSERT_GT(at, 0);
    unknown.replace(at, 9, "TCheckBoy");
    TForm copy;
    addHandlers(copy, calls);
    EXPECT_THROW(ReadComponent(unknown, &copy), EStreamError);
}

TEST_F(ControlStream, FreshControlsWriteOnlyWhatDiffersFromDefaults)
{
    TForm form;
    form.SetName(QStringLiteral("Form1"));
    auto* panel = new TPanel(&form);
    panel->SetName(QStringLiteral("Panel1"));
    panel->SetParent(&form);
    const QByteArray bytes = WriteComponent(&form);
    // A new panel stores its bounds, caption (its name) and tab order only.
    for (const char* absent : {"Color", "ParentColor", "BevelOuter", "Alignment", "Visible", "Font.Name"})
        EXPECT_EQ(bytes.indexOf(QByteArray("\x06Panel1") + absent), -1) << absent;
    EXPECT_NE(bytes.indexOf("Caption"), -1);
    EXPECT_NE(bytes.indexOf("TabOrder"), -1);
}

} // namespace

TEST_F(ControlStream, AFreedSheetLeavesThePagesAndIsNotWrittenAgain)
{
    TForm form;
    auto* pages = new TPageControl(&form);
    pages->SetName(QStringLiteral("Pages"));
    pages->SetParent(&form);
    // Each sheet is owned by the form and added to pages.
    auto sheet = [&](const char* name) {
        auto* s = new TTabSheet(&form);
        s->SetName(QString::fromLatin1(name));
        s->SetPageControl(pages);
        return s;
    };
    sheet("First");
    // Deleting a sheet removes it from the pages, so Third moves to index 1 and only two sheets
    // are written.
    delete sheet("Second");
    sheet("Third");
    ASSERT_EQ(pages->PageCount(), 2);
    EXPECT_EQ(pages->Pages(1)->Name(), QStringLiteral("Third"));

    TForm copy;
    ReadComponent(WriteComponent(&form), &copy);
    auto* read = dynamic_cast<TPageControl*>(copy.FindComponent(QStringLiteral("Pages")));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->PageCount(), 2);
}

// Reading takes the stored tab order whole, whatever order the controls
// were read in.
TEST_F(ControlStream, AReadFormKeepsTheStoredTabOrder)
{
    TForm form;
    std::vector<TEdit*> edits;
    for (const char* name : {"A", "B", "C"}) {
        auto* edit = new TEdit(&form);
        edit->SetName(QLatin1String(name));
        edit->SetParent(&form);
        edits.push_back(edit);
    }
    // Moving C to tab order 0 shifts A and B to 1 and 2, and the copy must read these back
    // unchanged.
    edits[2]->SetTabOrder(0);

    TForm copy;
    ReadComponent(WriteComponent(&form), &copy);
    auto tabOrderOf = [&](const char* name) {
        return dynamic_cast<TEdit*>(copy.FindComponent(QLatin1String(name)))->TabOrder();
    };
    EXPECT_EQ(tabOrderOf("C"), 0);
    EXPECT_EQ(tabOrderOf("A"), 1);
    EXPECT_EQ(tabOrderOf("B"), 2);
}
