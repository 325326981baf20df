// Widget input reaches the platform events, and the controls behave as the
// stored windows expect (captions follow names, radio items, grouped speed
// buttons, form closing).
#include "platform/controls/Buttons.h"
#include "platform/controls/Form.h"
#include "platform/controls/Menus.h"
#include "platform/controls/Panel.h"
#include "platform/controls/StdCtrls.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

// The global position is derived from the widget. On release the held buttons are NoButton,
// because the released button is no longer down.
void sendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button)
{
    QMouseEvent e(type, pos, w->mapToGlobal(pos), button, type == QEvent::MouseButtonRelease ? Qt::NoButton : button,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// The expected order puts OnClick between down and up. The button numbers are int(TMouseButton):
// the left press reads 0 and the right press reads 1.
TEST(ControlEvents, MouseInputFiresDownUpAndClickWithClientCoordinates)
{
    TForm form;
    auto* panel = new TPanel(&form);
    panel->SetParent(&form);
    panel->SetBounds(10, 10, 100, 50);
    QStringList seen;
    panel->OnMouseDown = [&](TObject*, TMouseButton b, TShiftState, int x, int y) {
        seen << QStringLiteral("down %1 %2,%3").arg(int(b)).arg(x).arg(y);
    };
    panel->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int x, int y) {
        seen << QStringLiteral("up %1,%2").arg(x).arg(y);
    };
    panel->OnClick = [&](TObject* sender) { seen << (sender == panel ? "click" : "click?"); };

    sendMouse(panel, QEvent::MouseButtonPress, QPoint(5, 6), Qt::LeftButton);
    sendMouse(panel, QEvent::MouseButtonRelease, QPoint(5, 6), Qt::LeftButton);
    // A release outside the control is no click; a right press is no click.
    sendMouse(panel, QEvent::MouseButtonPress, QPoint(5, 6), Qt::LeftButton);
    // x = 500 lies outside the 100 wide panel, so this release gives up but no click.
    sendMouse(panel, QEvent::MouseButtonRelease, QPoint(500, 6), Qt::LeftButton);
    sendMouse(panel, QEvent::MouseButtonPress, QPoint(1, 2), Qt::RightButton);
    sendMouse(panel, QEvent::MouseButtonRelease, QPoint(1, 2), Qt::RightButton);

    EXPECT_EQ(seen, (QStringList{"down 0 5,6", "click", "up 5,6", "down 0 5,6", "up 500,6", "down 1 1,2",
                                 "up 1,2"}));
}

TEST(ControlEvents, KeyHandlerCanConsumeOrReplaceTheKey)
{
    TForm form;
    auto* edit = new TEdit(&form);
    edit->SetParent(&form);
    // Setting key to a null QChar swallows it, and otherwise the changed key is inserted. So "a",
    // "x", "b" leave "AB".
    edit->OnKeyPress = [](TObject*, QChar& key) {
        if (key == QLatin1Char('x'))
            key = QChar(); // swallowed
        else
            key = key.toUpper();
    };
    for (const char* text : {"a", "x", "b"}) {
        QKeyEvent e(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QString::fromLatin1(text));
        QApplication::sendEvent(edit, &e);
    }
    EXPECT_EQ(edit->GetText(), QStringLiteral("AB"));

    quint16 seenKey = 0;
    // OnKeyDown gets the key code by reference along with the shift state. In this test F1 with
    // Ctrl arrives as 0x70 and ssCtrl.
    edit->OnKeyDown = [&](TObject*, quint16& key, TShiftState shift) {
        seenKey = key;
        EXPECT_EQ(shift, TShiftState(ssCtrl));
    };
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::ControlModifier);
    QApplication::sendEvent(edit, &f1);
    EXPECT_EQ(seenKey, 0x70);
}

// The caption follows the name only while it was never set. A panel that is loading gets no
// caption from its name.
TEST(ControlEvents, CaptionFollowsNameUntilSetButNotWhileReading)
{
    TForm form;
    auto* panel = new TPanel(&form);
    panel->SetName(QStringLiteral("Panel1"));
    EXPECT_EQ(panel->Caption(), QStringLiteral("Panel1"));
    panel->SetName(QStringLiteral("Panel2"));
    EXPECT_EQ(panel->Caption(), QStringLiteral("Panel2"));
    panel->SetCaption(QStringLiteral("Totals"));
    panel->SetName(QStringLiteral("Panel3"));
    EXPECT_EQ(panel->Caption(), QStringLiteral("Totals"));

    auto* loading = new TPanel(&form);
    loading->setStateFlag(csLoading, true);
    loading->SetName(QStringLiteral("Panel9"));
    EXPECT_EQ(loading->Caption(), QString());
}

TEST(ControlEvents, RadioMenuItemsAndGroupedSpeedButtonsKeepOneDown)
{
    TPopupMenu menu;
    auto* a = new TMenuItem(&menu);
    auto* b = new TMenuItem(&menu);
    for (TMenuItem* item : {a, b}) {
        item->SetRadioItem(true);
        item->SetGroupIndex(1);
        menu.Items()->Add(item);
    }
    // Radio items sharing GroupIndex 1 are exclusive, so checking b unchecks a.
    a->SetChecked(true);
    b->SetChecked(true);
    EXPECT_FALSE(a->Checked());
    EXPECT_TRUE(b->Checked());

    TForm form;
    form.Show();
    auto* one = new TSpeedButton(&form);
    auto* two = new TSpeedButton(&form);
    for (TSpeedButton* s : {one, two}) {
        s->SetParent(&form);
        s->SetGroupIndex(1);
    }
    one->Click();
    EXPECT_TRUE(one->Down());
    two->Click();
    EXPECT_TRUE(two->Down());
    EXPECT_FALSE(one->Down());
    // Clicking the button that is already down leaves it down, so a group always keeps one button
    // down.
    two->Click(); // all up is not allowed
    EXPECT_TRUE(two->Down());
}

TEST(ControlEvents, CloseAsksCloseQueryAndFreeDeletesTheForm)
{
    auto* form = new TForm;
    form->Show();
    bool allow = false;
    // canClose = false refuses the first Close. Once it is allowed, caFree schedules deletion,
    // which sendPostedEvents with DeferredDelete carries out, and the QPointer then becomes null.
    form->OnCloseQuery = [&](TObject*, bool& canClose) { canClose = allow; };
    form->OnClose = [](TObject*, TCloseAction& action) { action = caFree; };
    QPointer<QWidget> alive(form);
    form->Close();
    EXPECT_TRUE(form->isVisible()) << "refused by OnCloseQuery";
    allow = true;
    form->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

TEST(ControlEvents, DestroyingAFormFreesItsControlsInAnyOrder)
{
    // The label is owned by the form but created before the panel it is later parented to, so
    // ownership order and parent order differ.
    auto* form = new TForm;
    // A child created before the panel it ends up in.
    auto* label = new TLabel(form);
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    label->SetParent(panel);
    auto* menu = new TPopupMenu(form);
    panel->SetPopupMenu(menu);
    // Deleting the menu clears the panel's reference to it instead of leaving it dangling.
    delete menu;
    EXPECT_EQ(panel->PopupMenu(), nullptr);
    delete form; // must neither crash nor leak (run under the sanitizers)
    SUCCEED();
}

} // namespace
