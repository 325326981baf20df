/*
 * Tests the MDI child window base and the dialog base: their designed components, the caption
 * strip that follows the window state, the four-byte state record, the two help keys, closing with
 * layout storage and deferred deletion, pattern spreading, popup activation and reading a stored
 * definition back. FakeMain installs itself as the main services for its lifetime, supplies the
 * MDI area and records every request the windows make of it. Tests that build a FakeMain before
 * the window get the window inside that area, and they delete it through its subwindow. The suite
 * registers its class families once, before any test reads a stream.
 */
#include "components/controls/RegisterSmallControls.h"
#include "components/controls/ShineBtn.h"
#include "components/pattern/PatPanel.h"
#include "core/CoreClasses.h"
#include "core/LaySaver.h"
#include "core/childwin/FChlVoid.h"
#include "core/childwin/FDlgVoid.h"
#include "core/childwin/MainServices.h"
#include "support/NullMainServices.h"
#include "platform/classlib/ComponentStream.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/Variant.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Menus.h"
#include "platform/controls/Panel.h"
#include "platform/controls/RegisterControls.h"
#include "platform/controls/StdCtrls.h"

#include <QApplication>
#include <QBuffer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

// Runs several passes of the event loop, so that events posted while earlier ones are handled
// (show, resize, state changes) also run before the test checks anything.
void processEvents()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// Records what the windows ask of the main window.
struct FakeMain : NullMainServices {
    // The area that MdiArea() hands out. The destructor body runs before the members are
    // destroyed, so the services are cleared while the area still exists.
    QMdiArea area;
    QStringList broadcasts;
    QList<TComponent*> senders;
    QByteArray storedLayout;
    int layoutsStored = 0;
    QStringList helpTopics;
    QStringList contextHelp;

    // Registers this object as the global main services. The destructor unregisters it, so later
    // tests in the same process see no main window.
    FakeMain()
    {
        area.resize(900, 700);
        setMainServices(this);
    }
    ~FakeMain() override { setMainServices(nullptr); }

    QMdiArea* MdiArea() const override { return const_cast<QMdiArea*>(&area); }
    // Keeps only whether the parameter is null, not its contents; Prepare with no parameter is
    // recorded as "OPEN:Null".
    void BroadcastNotify(TComponent* sender, const QString& action, const Variant& parms) override
    {
        broadcasts << action + (parms.isNull() ? QStringLiteral(":Null") : QStringLiteral(":value"));
        senders << sender;
    }
    // Reads the stream from its current position to the end. The counter lets a test check that
    // closing stored the layout exactly once.
    void StoreChildLayout(TFormNVXChildVoid*, QIODevice& stream) override
    {
        ++layoutsStored;
        storedLayout = stream.readAll();
    }
    // Joins key and anchor as "key#anchor" so one string checks both; the dialog test expects
    // "TFormSampleDialog#EditName".
    void ShowHelpTopic(const QString& key, const QString& anchor) override { helpTopics << key + "#" + anchor; }
    void ShowContextHelp(QWidget* control) override { contextHelp << control->objectName(); }
};

class ChildWinTest : public ::testing::Test {
protected:
    // Runs once for the whole suite. The stored-definition test reads components back from a
    // stream, so every class family it uses is registered here first.
    static void SetUpTestSuite()
    {
        registerClasslibClasses();
        registerControlClasses();
        registerCoreClasses();
        registerPatternClasses();
        registerSmallControlClasses();
        registerChildWinClasses();
    }
};

TEST_F(ChildWinTest, NewWindowHasItsDesignAndUnsetFields)
{
    TFormNVXChildVoid w;
    // -1 is the kind value before any caller assigns one.
    EXPECT_EQ(w.KindCode, -1);
    EXPECT_FALSE(w.Closing);
    EXPECT_FALSE(w.Modified);
    EXPECT_FALSE(w.Loading);
    EXPECT_EQ(w.Caption(), "Form");
    EXPECT_EQ(w.Width(), 400);
    EXPECT_EQ(w.Height(), 320);
    EXPECT_TRUE(w.KeyPreview());
    ASSERT_NE(w.PanelTop(), nullptr);
    // In the normal state the caption strip is one pixel high. The state test shows it growing to
    // 18 when the window is maximized.
    EXPECT_EQ(w.PanelTop()->Height(), 1);
    EXPECT_EQ(w.PanelTop()->Tag(), -2);
    EXPECT_EQ(w.PanelTop()->Align(), alTop);
    ASSERT_NE(w.PanelSysBtn(), nullptr);
    EXPECT_EQ(w.PanelSysBtn()->Width(), 55);
    EXPECT_EQ(w.PanelSysBtn()->Parent(), w.PanelTop());
    // The three system buttons share width, shine colour and parent, so one loop checks them
    // together with their captions.
    const std::pair<TShineButton*, const char*> buttons[] = {
        {w.BtnMin(), "-"}, {w.BtnRipris(), "[]"}, {w.BtnClose(), "X"}};
    for (const auto& [button, caption] : buttons) {
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->Caption(), QString::fromLatin1(caption));
        EXPECT_EQ(button->Width(), 18);
        EXPECT_EQ(button->ShineColor(), clFuchsia);
        EXPECT_EQ(button->Parent(), w.PanelSysBtn());
    }
    ASSERT_NE(w.ImageIcoSA(), nullptr);
    EXPECT_EQ(w.ImageIcoSA()->Parent(), w.PanelCapAid());
    ASSERT_NE(w.LayoutSaver(), nullptr);
    EXPECT_EQ(w.LayoutSaver()->OffsetTop(), 16);
    EXPECT_TRUE(w.LayoutSaver()->AllowMax());
}

TEST_F(ChildWinTest, CaptionStripFollowsTheWindowState)
{
    FakeMain main;
    main.area.show();
    // Made after FakeMain, so the window gets a subwindow in the area. It is freed at the end by
    // deleting that subwindow.
    auto* w = new TFormNVXChildVoid;
    ASSERT_NE(w->mdiSubWindow(), nullptr);
    w->SetCaption("[Tab] Sales.Orders");
    w->Show();
    processEvents();
    EXPECT_EQ(w->PanelTop()->Height(), 1);

    // Maximizing raises the strip to 18 pixels and shows the window caption and the close button
    // in it.
    w->SetWindowState(wsMaximized);
    processEvents();
    EXPECT_EQ(w->PanelTop()->Height(), 18);
    EXPECT_EQ(w->LabelCap()->Caption(), "[Tab] Sales.Orders");
    EXPECT_TRUE(w->BtnClose()->isVisible());

    // The restore button and a double click on the caption give the normal state back.
    w->BtnRipris()->Click();
    processEvents();
    EXPECT_EQ(w->WindowState(), wsNormal);
    EXPECT_EQ(w->PanelTop()->Height(), 1);

    w->SetWindowState(wsMaximized);
    processEvents();
    // A double click on the caption label restores the window the same way the restore button
    // does: the strip drops back to 1.
    w->LabelCap()->DblClick();
    processEvents();
    EXPECT_EQ(w->PanelTop()->Height(), 1);

    w->BtnMin()->Click();
    processEvents();
    EXPECT_EQ(w->WindowState(), wsMinimized);
    delete w->mdiSubWindow();
}

TEST_F(ChildWinTest, BaseStateRecordIsFourBytes)
{
    TFormNVXChildVoid w;
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    // Each call writes one four-byte record, so two calls leave eight zero bytes.
    w.SaveState(buffer);
    w.SaveState(buffer);
    EXPECT_EQ(buffer.data(), QByteArray(8, '\0'));

    // Reading takes exactly the record, whatever it holds.
    buffer.buffer() = QByteArray("\x01\x02\x03\x04rest", 8);
    buffer.seek(0);
    w.LoadState(buffer);
    EXPECT_EQ(buffer.pos(), 4);
    EXPECT_EQ(buffer.readAll(), "rest");
    // From position 6 only two bytes remain, fewer than one record, so LoadState throws EReadError
    // instead of reading a short record.
    buffer.seek(6);
    EXPECT_THROW(w.LoadState(buffer), EReadError);
}

TEST_F(ChildWinTest, HelpKeysReachOnlyAttachedHandlers)
{
    TFormNVXChildVoid w;
    auto* edit = new TEdit(&w);
    edit->SetName("EditCustomer");
    edit->SetParent(&w);
    w.Show();
    w.activateWindow();
    processEvents();
    edit->SetFocus();
    processEvents();
    // The handlers receive the focused control, so the test stops here unless the edit really
    // holds focus.
    ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(edit));

    // Unattached: the keys do nothing and are left to others.
    quint16 key = 0x70;
    // With no handler attached, FormKeyDown leaves the key value unchanged, which leaves it for
    // other handlers.
    w.FormKeyDown(&w, key, 0);
    EXPECT_EQ(key, 0x70);
    key = 0x71;
    w.FormKeyDown(&w, key, 0);
    EXPECT_EQ(key, 0x71);

    QStringList topics;
    QList<QWidget*> controls;
    w.OnHelpTopic = [&](QString cls, QString control) { topics << cls + "/" + control; };
    w.OnContextHelp = [&](QWidget* c) { controls << c; };
    // The keys are sent to the edit, not the form; the form still sees them, since KeyPreview is
    // on by design. Each key reaches exactly one handler once.
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(edit, &f1);
    QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
    QApplication::sendEvent(edit, &f2);
    EXPECT_EQ(topics, QStringList{"TFormNVXChildVoid/EditCustomer"});
    ASSERT_EQ(controls.size(), 1);
    EXPECT_EQ(controls.first(), static_cast<QWidget*>(edit));
}

TEST_F(ChildWinTest, CloseStoresTheLayoutNotifiesAndFreesTheWindow)
{
    // Without a main window: no layout is stored, the notification still comes.
    {
        // The window frees itself after closing. QPointer turns null when that happens, and
        // flushing DeferredDelete forces the deletion before the checks.
        QPointer<TFormNVXChildVoid> w = new TFormNVXChildVoid;
        int notified = 0;
        w->OnCloseNotify = [&](TObject* sender) {
            ++notified;
            // The Closing flag is already set when the notification fires.
            EXPECT_TRUE(dynamic_cast<TFormNVXChildVoid*>(sender)->Closing);
        };
        w->Show();
        w->Close();
        processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(notified, 1);
        EXPECT_TRUE(w.isNull());
    }
    // In the MDI area the main window gets the layout text.
    FakeMain main;
    main.area.show();
    QPointer<TFormNVXChildVoid> w = new TFormNVXChildVoid;
    w->Show();
    processEvents();
    // The close button takes the same path as Close().
    w->BtnClose()->Click();
    processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(main.layoutsStored, 1);
    // The stored text is made of "Form.<name>=<value>" lines; only the state and size lines are
    // checked.
    EXPECT_TRUE(main.storedLayout.contains("Form.State=NORMAL"));
    EXPECT_TRUE(main.storedLayout.contains("Form.Size="));
    EXPECT_TRUE(w.isNull());
    EXPECT_TRUE(main.area.subWindowList().isEmpty());
}

TEST_F(ChildWinTest, PrepareBroadcastsOpenAndSpreadsThePattern)
{
    FakeMain main;
    TPatternHolder holder;
    auto* w = new TFormNVXChildVoid;
    auto* panel = new TPatternPanel(w);
    panel->SetParent(w);
    // The pattern must be set before Prepare, which passes it to the window's pattern panels.
    w->SetChildPattern(&holder);
    w->Prepare();
    EXPECT_EQ(main.broadcasts, QStringList{"OPEN:Null"});
    EXPECT_EQ(main.senders.value(0), static_cast<TComponent*>(w));
    EXPECT_EQ(panel->PatternHolder(), &holder);
    delete w->mdiSubWindow();
}

TEST_F(ChildWinTest, OpeningAPopupBringsItsWindowToTheFront)
{
    FakeMain main;
    main.area.show();
    main.area.activateWindow();
    auto* back = new TFormNVXChildVoid;
    auto* popup = new TPopupMenu(back);
    popup->SetName("PopupMenuGrid");
    auto* item = new TMenuItem(back);
    item->SetCaption("Item");
    popup->Items()->Add(item);
    // The popup was made after the designed components, so FormCreate is called again to bind its
    // OnPopup to PopupBringToFront.
    back->FormCreate(back); // binds popups created after the designed ones
    auto* front = new TFormNVXChildVoid;
    back->Show();
    front->Show();
    main.area.setActiveSubWindow(front->mdiSubWindow());
    processEvents();
    ASSERT_EQ(main.area.activeSubWindow(), front->mdiSubWindow());
    EXPECT_EQ(popup->OnPopup.handlerName(), "PopupBringToFront");

    // Opening the back window's popup while the front window is active makes the back window
    // active.
    popup->Popup(10, 10);
    processEvents();
    EXPECT_EQ(main.area.activeSubWindow(), back->mdiSubWindow());
    // Closes any menu the popup left open, so it does not outlive the windows deleted below.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* menu = qobject_cast<QMenu*>(w))
            menu->close();
    delete back->mdiSubWindow();
    delete front->mdiSubWindow();
}

TEST_F(ChildWinTest, StoredWindowReadsBackWithItsDesignAndHandlers)
{
    TFormNVXChildVoid original;
    original.SetCaption("[Frm] Entry");
    original.PanelTop()->SetColor(clNavy);
    const QByteArray stored = original.WriteDefinition();
    ASSERT_FALSE(stored.isEmpty());

    // As a data form is reopened: the designed components go, the stream brings them back.
    TFormNVXChildVoid copy;
    // Removes the designed components, as happens before a data form is reopened from its stream;
    // PanelTop is then null.
    copy.DestroyComponents();
    ASSERT_EQ(copy.PanelTop(), nullptr);
    copy.UpdateCaptionBar(); // a window without its strip still works
    // Rebuilds the components from the stream. Event handlers are restored by name, so the close
    // button calls the window's own handler and OnCloseNotify fires once.
    ReadComponentRes(stored, &copy);
    EXPECT_EQ(copy.Caption(), "[Frm] Entry");
    ASSERT_NE(copy.PanelTop(), nullptr);
    EXPECT_EQ(copy.PanelTop()->Color(), clNavy);
    EXPECT_EQ(copy.PanelTop()->Tag(), -2);
    ASSERT_NE(copy.BtnClose(), nullptr);
    EXPECT_EQ(copy.BtnClose()->OnClick.handlerName(), "BtnCloseClick");
    EXPECT_EQ(copy.OnKeyDown.handlerName(), "FormKeyDown");
    ASSERT_NE(copy.LabelCap(), nullptr);
    EXPECT_EQ(copy.LabelCap()->Parent(), copy.PanelTop());
    int closed = 0;
    copy.OnCloseNotify = [&](TObject*) { ++closed; };
    copy.Show();
    copy.BtnClose()->Click(); // bound by name to the window's handler
    EXPECT_EQ(closed, 1);
}

// A dialog with one plain QLineEdit whose object name is what the main services receive. Q_OBJECT
// needs the moc output included at the end of the file.
class TFormSampleDialog : public TFormNVXDialogVoid {
    Q_OBJECT
public:
    TFormSampleDialog()
    {
        edit = new QLineEdit(this);
        edit->setObjectName("EditName");
    }
    QLineEdit* edit;
};

TEST_F(ChildWinTest, DialogRoutesHelpKeysToTheMainWindow)
{
    TFormSampleDialog dialog;
    dialog.show();
    dialog.activateWindow();
    processEvents();
    dialog.edit->setFocus();
    processEvents();
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
    // No main window: nothing happens.
    EXPECT_TRUE(dialog.FormKeyDown(&f1));

    // Created after the dialog: the main services are looked up when the keys arrive, not when the
    // dialog is built.
    FakeMain main;
    QApplication::sendEvent(dialog.edit, &f1);
    QApplication::sendEvent(dialog.edit, &f2);
    EXPECT_EQ(main.helpTopics, QStringList{"TFormSampleDialog#EditName"});
    EXPECT_EQ(main.contextHelp, QStringList{"EditName"});
}

TEST_F(ChildWinTest, DialogPanelsWithoutABackgroundTakeTheChildWindowsPattern)
{
    // Supplies the child windows' pattern holder that dialog panels without one of their own take.
    struct PatternMain : FakeMain {
        TPatternHolder holder;
        TPatternHolder* ChildPatternHolder() const override { return const_cast<TPatternHolder*>(&holder); }
    } main;
    TPatternHolder own;
    TFormSampleDialog dialog;
    // Parented through Qt with no owner component, so the dialog deletes them as Qt children.
    auto* plain = new TPatternPanel(nullptr);
    plain->setParent(&dialog);
    auto* styled = new TPatternPanel(nullptr);
    styled->setParent(&dialog);
    styled->SetPatternHolder(&own);
    // Showing the dialog gives the pattern only to the panel that has none; the styled panel keeps
    // its own holder.
    dialog.show();
    processEvents();
    EXPECT_EQ(plain->PatternHolder(), &main.holder);
    EXPECT_EQ(styled->PatternHolder(), &own); // a background of its own is kept
    dialog.hide();
}

} // namespace

#include "ChildWinTest.moc"
