// Child windows under the main window, the services they call, help,
// component names, the error handler and the default database.
#include "MainWindowFixture.h"

#include "core/mainwin/ApplicationEvents.h"
#include "core/mainwin/DefaultDatabase.h"
#include "core/viewer/FViewer.h"
#include "platform/classlib/Exceptions.h"
#include "platform/dbengine/Session.h"
#include "platform/os/HelpViewer.h"
#include "platform/os/HelpWindow.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QTextBrowser>

namespace {

// Collects the captions of the Window menu entries from index 6 onward and joins them with commas,
// so "" means no window entries. The tiling test also clicks index 6 to reach the first listed
// window, so entries from that index on are the per-window items.
QString windowMenuCaptions(TFormNorvexMain& main)
{
    QStringList captions;
    const QList<QAction*> items = main.Menu("ItemWind")->actions();
    for (int i = 6; i < items.size(); ++i)
        captions << items[i]->text();
    return captions.join(',');
}

// Creates any missing parent folders before writing. ASSERT_TRUE in a void helper returns only
// from this helper on failure, so the calling test goes on after a failed open.
void writeFile(const QString& file, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

} // namespace

TEST_F(MainWindowTest, ClosingWindowsNotifiesAndStoresLayoutsOnlyForObjects)
{
    start();
    main->ItemMainNewClick();
    TNorvexProject* project = main->Project();
    TNorvexObject* object = project->AddObject(project->DataForms, "Entry", nullptr);

    // TRecordingChild keeps the actions broadcast to it, so the watcher shows which closes send a
    // "CLOSE" notice.
    auto* watcher = new TRecordingChild;
    watcher->SetCaption("Watcher");
    main->AttachChild(watcher);
    main->AddWindowMenuItem(watcher);
    auto* loose = new TFormNVXChildVoid;
    loose->SetCaption("Loose");
    main->AttachChild(loose);
    main->AddWindowMenuItem(loose);
    auto* owned = new TFormNVXChildVoid;
    owned->SetCaption("[Frm] Entry");
    main->AttachChild(owned);
    main->AddWindowMenuItem(owned);
    // Linking the window to the project object is what makes its close store a layout in the
    // object.
    object->Window = owned;
    EXPECT_EQ(loose->ChildPattern(), main->PatternHolderChild());
    EXPECT_EQ(loose->Opener(), static_cast<QWidget*>(main.get()));
    EXPECT_EQ(windowMenuCaptions(*main), "Watcher,Loose,[Frm] Entry");
    // MDIChildren lists windows newest first (owned, loose, watcher), the reverse of the order
    // they were attached.
    EXPECT_EQ(main->MDIChildren(), (QList<TFormNVXChildVoid*>{owned, loose, watcher}));
    EXPECT_EQ(main->ChildCountText("TFormNVXChildVoid"), "3");
    // Class names are matched case-sensitively, so the lowercase spelling counts no windows.
    EXPECT_EQ(main->ChildCountText("tformnvxchildvoid"), "0");

    // A window without object: no layout stored anywhere, still reported.
    loose->Close();
    // The close completes only once pending events run, so every check after a Close follows
    // processEvents.
    processEvents();
    EXPECT_EQ(watcher->actions, QStringList{"CLOSE"});
    EXPECT_TRUE(object->Layout.isEmpty());
    EXPECT_EQ(windowMenuCaptions(*main), "Watcher,[Frm] Entry");
    EXPECT_EQ(main->ChildCountText("TFormNVXChildVoid"), "2");

    // The object's window leaves its layout in the object and lets go of it.
    owned->Close();
    processEvents();
    EXPECT_TRUE(object->Layout.startsWith("Form.State=NORMAL"));
    EXPECT_EQ(object->Window, nullptr);
    EXPECT_EQ(watcher->actions, (QStringList{"CLOSE", "CLOSE"}));

    // Closing all: no "CLOSE" broadcasts. The watcher closes too, so what
    // it heard is read before its deletion runs.
    auto* last = new TFormNVXChildVoid;
    main->AttachChild(last);
    // A QPointer turns null when its object is deleted. Here it shows the watcher still alive
    // right after CloseAllChildren and gone after the next processEvents.
    const QPointer<TRecordingChild> watching(watcher);
    main->CloseAllChildren();
    ASSERT_FALSE(watching.isNull());
    EXPECT_EQ(watcher->actions, (QStringList{"CLOSE", "CLOSE"}));
    processEvents();
    EXPECT_TRUE(watching.isNull());
    EXPECT_TRUE(main->MDIChildren().isEmpty());
    EXPECT_EQ(windowMenuCaptions(*main), "");
}

TEST_F(MainWindowTest, BroadcastReachesEveryWindowDespiteFailures)
{
    // Failing throws from AppNotify. first and last are attached on either side of it, so both
    // receiving "OPEN" shows that one window's exception does not stop the broadcast to the rest.
    struct Failing : TFormNVXChildVoid {
        Failing() : TFormNVXChildVoid(nullptr, true) {}
        void AppNotify(TComponent*, const QString&, const Variant&) override
        {
            throw EInvalidOperation("refused");
        }
    };
    start();
    auto* first = new TRecordingChild;
    main->AttachChild(first);
    main->AttachChild(new Failing);
    auto* last = new TRecordingChild;
    main->AttachChild(last);
    // Prepare on a child broadcasts "OPEN" through the main window to every attached child, the
    // sender included.
    last->Prepare(); // "OPEN" through the main window
    EXPECT_EQ(first->actions, QStringList{"OPEN"});
    EXPECT_EQ(last->actions, QStringList{"OPEN"});
}

TEST_F(MainWindowTest, ModuleMenuFollowsTheActiveWindowsKind)
{
    start();
    auto* plain = new TFormNVXChildVoid;
    main->AttachChild(plain);
    main->MdiArea()->setActiveSubWindow(plain->mdiSubWindow());
    // ActiveFormChanged is called directly after setting the active subwindow, so the menu state
    // is recomputed at once. A plain void window leaves all four module items disabled.
    main->ActiveFormChanged();
    EXPECT_FALSE(main->Item("ItemModSalvaImp")->isEnabled());
    EXPECT_FALSE(main->Item("ItemModRipristina")->isEnabled());
    EXPECT_FALSE(main->Item("ItemModShowRec")->isEnabled());
    EXPECT_FALSE(main->Item("ItemModLinksEmpty")->isEnabled());
}

TEST_F(MainWindowTest, HelpShowsPagesOnlyWhenTheHelpFolderHasThem)
{
    start();
    THelpViewer& viewer = THelpViewer::instance();
    // THelpViewer is one instance for the whole run, so a window left open by an earlier test is
    // closed first; otherwise the null checks below would fail.
    if (viewer.window())
        viewer.window()->close();
    processEvents();
    // No help folder: nothing.
    main->ShowHelpTopic("MainForm", QString());
    EXPECT_EQ(viewer.window(), nullptr);

    const QString help = main->HelpFileName;
    // HelpFileName is the help folder; writeFile creates it and its subfolders on first use.
    EXPECT_EQ(help, path("Quarvel.help"));
    writeFile(help + "/htmfiles/Interfac/Childs/FChlDSet.htm",
              "<html><head><title>Tables</title></head><body><a name=\"EditName\">x</a></body></html>");
    // Each ".topic N" line starts the popup text for context number N; for example 1008 gets "The
    // grid of the records.".
    writeFile(help + "/Headers/TxtTopic.txt", ".topic 1008\r\nThe grid of the records.\r\n.topic 1009\r\nOther\r\n");
    // MainForm has an entry in the topics table, but its page was never written, so no window
    // opens.
    main->ShowHelpTopic("MainForm", QString()); // listed, but the page is missing
    EXPECT_EQ(viewer.window(), nullptr);
    main->ShowHelpTopic("Unknown", QString());
    EXPECT_EQ(viewer.window(), nullptr);

    // A child window's F1 reaches the page of its class (table and query share one).
    main->SHHelpTopics()->Strings()->Add("TFormNVXChildVoid=htmfiles\\Interfac\\Childs\\FChlDSet.htm");
    auto* child = new TFormNVXChildVoid;
    main->AttachChild(child);
    // The fragment "EditName" matches the anchor written into the page, and it becomes the source
    // URL's fragment.
    child->OnHelpTopic(child->ClassName(), "EditName");
    ASSERT_NE(viewer.window(), nullptr);
    EXPECT_TRUE(viewer.window()->browser()->source().toLocalFile().endsWith("FChlDSet.htm"));
    EXPECT_EQ(viewer.window()->browser()->source().fragment(), "EditName");
    viewer.window()->close();

    // F2: the control's context number picks the popup text.
    QWidget grid(child);
    grid.setObjectName("EnhDBGrid");
    main->ShowContextHelp(&grid);
    EXPECT_EQ(viewer.lastPopupText(), "The grid of the records.");
    QWidget other(child);
    other.setObjectName("NotListed");
    // A name missing from the table leaves lastPopupText as it was, so the earlier text is still
    // read.
    main->ShowContextHelp(&other);
    EXPECT_EQ(viewer.lastPopupText(), "The grid of the records.");
}

TEST_F(MainWindowTest, HelpTablesHoldEveryTopicAndContextNumber)
{
    start();
    const TStringList& topics = *main->SHHelpTopics()->Strings();
    // The topics table holds 49 entries, and two class names share the page FChlDSet.htm.
    EXPECT_EQ(topics.Count(), 49); // the 48 of the windows and topics, and the plug-ins' page
    EXPECT_EQ(topics.Values("PlugIns"), "htmfiles\\Interfac\\PlugIns.htm");
    EXPECT_EQ(topics.Values("TFormNVXChildTable"), "htmfiles\\Interfac\\Childs\\FChlDSet.htm");
    EXPECT_EQ(topics.Values("TFormNVXChildQuery"), "htmfiles\\Interfac\\Childs\\FChlDSet.htm");
    EXPECT_EQ(topics.Values("MainForm"), "htmfiles\\Interfac\\MainForm.htm");
    // The context table maps 13 control names to numbers, for example DBGridLinked to 1012.
    EXPECT_EQ(main->SHContenxtID()->Strings()->Count(), 13);
    EXPECT_EQ(main->SHContenxtID()->Strings()->Values("DBGridLinked"), "1012");
}

TEST_F(MainWindowTest, ComponentNamesLoseThe38SpecialCharacters)
{
    // £ and the accented letters take more than one UTF-8 byte but are one QChar each, hence size
    // 38. Each character becomes one underscore, so the length is kept.
    const QString special = QString::fromUtf8(" |!\"£$%&/()=?^\\'ìèòàùéç+,.-*°§;:[]{}@#");
    ASSERT_EQ(special.size(), 38);
    EXPECT_EQ(TFormNorvexMain::MakeComponentName(special), QString(38, '_'));
    // Traced: "Vendite" stays, the space gives "_", "Pi" stays, "ù" and "." give "__", "Citt"
    // stays, "à" gives "_", which yields "FormTableVendite_Pi__Citt_".
    EXPECT_EQ(TFormNorvexMain::MakeComponentName("FormTable" + QString::fromUtf8("Vendite Più.Città")),
              QString::fromUtf8("FormTableVendite_Pi__Citt_"));
    // Letters, digits and underscores pass unchanged.
    EXPECT_EQ(TFormNorvexMain::MakeComponentName("Plain_Name9"), "Plain_Name9");
}

TEST_F(MainWindowTest, EscapingExceptionsBecomeUnexpectedErrorMessages)
{
    // Thrower throws only for QEvent::User; every other event type goes to QObject::event as
    // usual.
    struct Thrower : QObject {
        bool event(QEvent* e) override
        {
            if (e->type() == QEvent::User)
                throw EInvalidOperation("The grid lost its query");
            return QObject::event(e);
        }
    } thrower;
    QEvent event(QEvent::User);
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    // GuardedNotify catches the exception that escapes delivery, returns false and shows
    // "Unexpected Error: " followed by the exception's message.
    EXPECT_FALSE(GuardedNotify(app, &thrower, &event));
    EXPECT_EQ(messages(), QStringList{"Unexpected Error: The grid lost its query"});
    // The program goes on: the next event is delivered as usual.
    QEvent other(QEvent::None);
    // The same receiver then gets a None event with no exception, so one failure does not leave
    // delivery broken.
    EXPECT_NO_THROW(GuardedNotify(app, &thrower, &other));

    start();
    // Only the part after the bar reaches the status text.
    main->ApplicationEventsHint("|Create New Project");
    EXPECT_EQ(main->StatusText(), "Create New Project");
}

TEST_F(MainWindowTest, DefaultDatabaseIsMadeOnceAndKept)
{
    // Only EXPECT macros follow, so the previous config file is always restored at the end, even
    // when checks fail.
    const QString config = path("aliases.cfg");
    const QString previous = Session().ConfigFile();
    Session().SetConfigFile(config);
    QString error;
    // The first call creates data/Default.sqlite, registers the alias and leaves error empty.
    const QString file = EnsureDefaultDatabase(path("data"), &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(file, path("data/Default.sqlite"));
    EXPECT_TRUE(QFileInfo(file).isFile());
    EXPECT_TRUE(Session().IsAlias(kDefaultDatabaseAlias));
    // Saved: a new session finds it; a second start keeps what is there.
    Session().Close();
    EXPECT_TRUE(Session().IsAlias(kDefaultDatabaseAlias));
    // With the alias present, the existing file is returned instead of a new one being made under
    // "elsewhere".
    EXPECT_EQ(EnsureDefaultDatabase(path("elsewhere")), file);
    Session().SetConfigFile(previous);
}

TEST_F(MainWindowTest, WindowsMenuTilesAndBringsWindowsBack)
{
    start();
    // The window is enabled and shown so that the MDI area has a real viewport for tiling.
    main->setEnabled(true);
    main->resize(900, 700);
    main->show();
    auto* a = new TFormNVXChildVoid;
    main->AttachChild(a);
    main->AddWindowMenuItem(a);
    auto* b = new TFormNVXChildVoid;
    main->AttachChild(b);
    processEvents();
    main->Item("ItemWindTileVert")->trigger();
    const QRect area = main->MdiArea()->viewport()->rect();
    // In vertical tiling the newer window b takes the left column. For a viewport of 880 by 600, b
    // gets QRect(0, 0, 440, 600) and a starts at x 440.
    EXPECT_EQ(b->mdiSubWindow()->geometry(), QRect(0, 0, area.width() / 2, area.height()));
    EXPECT_EQ(a->mdiSubWindow()->geometry().left(), area.width() / 2);
    main->Item("ItemWindTileOriz")->trigger();
    // Horizontal tiling puts a in the bottom row with the remaining height, so an odd height gives
    // a the extra pixel: for 601 it starts at 300 and is 301 high.
    EXPECT_EQ(a->mdiSubWindow()->geometry(), QRect(0, area.height() / 2, area.width(), area.height() - area.height() / 2));

    main->Item("ItemWindIconize")->trigger();
    processEvents();
    EXPECT_EQ(a->WindowState(), wsMinimized);
    // Index 6 is a's entry, since only a was added to the menu. Clicking it restores a from
    // minimized and makes it the active child.
    main->WindowMenuItemClick(main->Menu("ItemWind")->actions().value(6));
    processEvents();
    EXPECT_EQ(a->WindowState(), wsNormal);
    EXPECT_EQ(main->ActiveMDIChild(), a);
}

TEST_F(MainWindowTest, ViewFileShowsTheFileInTheOneViewerOfTheRun)
{
    start();
    ASSERT_NE(main->Viewer(), nullptr);
    int shown = 0;
    // The modal show is replaced by a counter, so ViewFile returns without blocking and the count
    // proves the viewer was shown once.
    main->Viewer()->SetModalShow([&](TFormViewer&) { ++shown; });
    const QString text = path("notes.TXT");
    writeFile(text, "first line\r\nsecond line\r\n");
    main->ViewFile(text);
    EXPECT_EQ(shown, 1);
    // The uppercase ".TXT" extension still selects the text page.
    EXPECT_EQ(main->Viewer()->ActivePage(), TViewerPage::Text);
}
