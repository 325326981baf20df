// Start-up, first activation and the settings of the main window.
#include "MainWindowFixture.h"

#include "components/pattern/PatPanel.h"
#include "core/childwin/WindowSize.h"
#include "core/mainwin/FSplit.h"
#include "core/mainwin/Program.h"
#include "platform/os/Registry.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QScreen>

namespace {

// Opens the main window's key without creating it (false) and reads an integer. A missing key is
// recorded as a failed expectation, but the read still runs.
int readInt(const QString& file, const QString& name)
{
    TRegistry registry(file);
    EXPECT_TRUE(registry.OpenKey(TFormNorvexMain::kRegistryKey, false));
    return registry.ReadInteger(name);
}

QString readString(const QString& file, const QString& name)
{
    TRegistry registry(file);
    EXPECT_TRUE(registry.OpenKey(TFormNorvexMain::kRegistryKey, false));
    return registry.ReadString(name);
}

} // namespace

TEST_F(MainWindowTest, StartShowsSplashThenEnablesTheMainWindow)
{
    TMainWindowOptions options;
    options.settingsFile = settingsPath();
    options.executablePath = path("Quarvel");
    // StartProgram returns the main window and a guarded pointer to the splash; main.reset hands
    // the window to the fixture.
    TProgramStart program = StartProgram(options);
    main.reset(program.mainWindow);
    ASSERT_FALSE(program.splash.isNull());
    EXPECT_TRUE(program.splash->isVisible());
    EXPECT_FALSE(main->isEnabled()); // designed disabled until the splash goes
    EXPECT_TRUE(program.splash->Timer()->isActive()); // started by the main window's first show
    EXPECT_EQ(program.splash->Timer()->interval(), 1000);

    // The splash timer is cut from 1000 ms to 20 ms and restarted. The loop waits up to 3 seconds
    // and flushes DeferredDelete events itself, so the splash's deleteLater runs and its pointer
    // turns null.
    program.splash->Timer()->setInterval(20);
    program.splash->Timer()->start();
    QElapsedTimer clock;
    clock.start();
    while (!program.splash.isNull() && clock.elapsed() < 3000) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(program.splash.isNull());
    EXPECT_TRUE(main->isEnabled());
    // Being shown, the main window was activated once: the settings were read.
    EXPECT_TRUE(main->Activated);
}

TEST_F(MainWindowTest, FirstStartWithoutSettingsOpensNothing)
{
    const QString project = makeProjectFile("Named.qvb", "Named");
    start();
    // The working size of the screen the platform reports (the designed
    // 640 x 477 on a screen too small for two thirds to be more).
    EXPECT_EQ(main->size(), WorkingSize(QGuiApplication::primaryScreen()->availableGeometry().size(), QSize(640, 477)));
    main->FormActivate();
    EXPECT_TRUE(main->Activated);
    // No settings key: no last project to open.
    EXPECT_TRUE(main->Project()->FileName.isEmpty());
    // An empty recent list shows one disabled entry, "Void".
    const QList<QAction*> reopen = main->ReopenMenu()->actions();
    ASSERT_EQ(reopen.size(), 1);
    EXPECT_EQ(reopen.first()->text(), "Void");
    EXPECT_FALSE(reopen.first()->isEnabled());
    EXPECT_EQ(main->PanelProject()->PatternHolder(), main->PatternHolderChild());
    EXPECT_EQ(main->TreeViewPrj()->currentItem(), main->Project()->Root);
    // A second activation reads nothing again.
    writeSettings(project);
    main->FormActivate();
    EXPECT_TRUE(main->Project()->FileName.isEmpty());
}

TEST_F(MainWindowTest, SettingsKeyOpensCommandLineProjectElseTheLastOne)
{
    const QString last = makeProjectFile("Last.qvb", "Last");
    const QString named = makeProjectFile("Named.qvb", "Named");
    // The stored recent list holds a missing file and then last; the missing one is dropped when
    // read.
    writeSettings(last, {path("gone.qvb"), last});

    // A project named on the command line wins over the stored last project.
    start({named});
    main->FormActivate();
    EXPECT_EQ(main->Project()->FileName, named);
    EXPECT_EQ(main->Project()->Name, "Named");
    EXPECT_EQ(main->pos(), QPoint(20, 30));
    EXPECT_EQ(main->size(), QSize(700, 500));
    EXPECT_EQ(main->PanelProject()->width(), 200);
    EXPECT_EQ(main->PatternHolderChild()->PatternPath(), "Res\\BackWnd.BMP");
    // Reopen lists the one opened first, then the stored files that exist.
    EXPECT_EQ(main->RecentProjects(), (QStringList{named, last}));
    EXPECT_TRUE(main->Item("ItemMainSave")->isEnabled());
    EXPECT_TRUE(main->Item("ItemProject")->isEnabled());
    EXPECT_TRUE(main->ToolButton("ToolButtonSpec")->isEnabledTo(main.get()));

    // Restarting without arguments opens the stored last project.
    start();
    main->FormActivate();
    EXPECT_EQ(main->Project()->FileName, last);
}

TEST_F(MainWindowTest, MissingValueStopsReadingWithoutAMessage)
{
    const QString last = makeProjectFile("Last.qvb", "Last");
    // Without MainLeft, reading stops at that value: the position is kept, no project opens, the
    // recent list stays empty and no message is shown.
    writeSettings(last, {last}, /*withMainLeft=*/false);
    start();
    const QPoint before = main->pos();
    main->FormActivate();
    EXPECT_EQ(main->pos(), before);
    EXPECT_TRUE(main->Project()->FileName.isEmpty());
    EXPECT_TRUE(main->RecentProjects().isEmpty());
    EXPECT_TRUE(messages().isEmpty());
    // The rest of the first activation still ran.
    EXPECT_EQ(main->PanelProject()->PatternHolder(), main->PatternHolderChild());
}

TEST_F(MainWindowTest, MaximizedExitStoresCentredDesignedBounds)
{
    start();
    main->setEnabled(true);
    main->showMaximized();
    processEvents();
    ASSERT_TRUE(main->isMaximized());
    stop();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // A maximized exit stores the designed 640 by 480 centred on the screen. For a 1024 by 768
    // screen that is left (1024-640)/2 = 192 and top (768-480)/2 = 144.
    EXPECT_EQ(readInt(settingsPath(), "MainLeft"), (screen.width() - 640) / 2);
    EXPECT_EQ(readInt(settingsPath(), "MainTop"), (screen.height() - 480) / 2);
    EXPECT_EQ(readInt(settingsPath(), "MainWidth"), 640);
    EXPECT_EQ(readInt(settingsPath(), "MainHeight"), 480);
    TRegistry registry(settingsPath());
    ASSERT_TRUE(registry.OpenKey(TFormNorvexMain::kRegistryKey, false));
    EXPECT_TRUE(registry.ReadBool("MainMaximized"));
    // With no projects, "Void" is stored as the first recent path.
    EXPECT_EQ(registry.ReadString("RecentProjectPath0"), "Void");
    EXPECT_EQ(registry.ReadString("PatternPath"), "Res\\BackWnd.BMP");
}

TEST_F(MainWindowTest, HiddenPanelStoresTheWidthItHadBefore)
{
    start();
    main->PanelProject()->setFixedWidth(230);
    // Hiding collapses the panel to at most 1 pixel but keeps 230, and that remembered width is
    // what exit stores.
    main->BtnClosePrjClick();
    EXPECT_LE(main->PanelProject()->width(), 1);
    EXPECT_FALSE(main->Item("ItemPrjShowPrj")->isChecked());
    stop();
    EXPECT_EQ(readInt(settingsPath(), "PrjPanelWidth"), 230);

    start();
    main->PanelProject()->setFixedWidth(230);
    main->BtnClosePrjClick();
    // Showing the panel again restores the remembered 230.
    main->BtnShowTreeClick();
    EXPECT_EQ(main->PanelProject()->width(), 230);
    EXPECT_TRUE(main->Item("ItemPrjShowPrj")->isChecked());
}

TEST_F(MainWindowTest, PanelDragKeepsTheWidthWithinLimits)
{
    start();
    main->show();
    processEvents();
    const int width = main->PanelProject()->width();
    // The press is 2 pixels inside the panel's right edge, which starts a drag.
    main->PanelProjectMouseDown(width - 2, 40);
    ASSERT_TRUE(main->PanelDragging);
    // The offset between the cursor and the edge is kept; the width stays in 90..450.
    const int offset = main->SavedPanelWidth;
    QCursor::setPos(offset + 5000, 100);
    main->PanelProjectMouseMove(0, 0);
    const int widest = main->PanelProject()->width();
    QCursor::setPos(offset - 5000, 100);
    main->PanelProjectMouseMove(0, 0);
    const int narrowest = main->PanelProject()->width();
    main->PanelProjectMouseUp();
    EXPECT_FALSE(main->PanelDragging);
    // Some platforms ignore QCursor::setPos, so the clamp checks would mean nothing; the test
    // skips there.
    if (QCursor::pos().x() != offset - 5000)
        GTEST_SKIP() << "the platform does not move the cursor";
    EXPECT_EQ(widest, 450);
    EXPECT_EQ(narrowest, 90);
}

TEST_F(MainWindowTest, RecentListKeepsTenInTheStoreAndAllInTheMenu)
{
    start();
    QStringList files;
    // Prepending keeps files newest first, the order RecentProjects reports. Each file is created
    // on disk because stored recent entries whose file is missing are dropped.
    for (int i = 0; i < 12; ++i) {
        files.prepend(path(QString("p%1.qvb").arg(i)));
        QFile f(files.first());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        main->AddRecentProject(files.first());
    }
    EXPECT_EQ(main->RecentProjects(), files);
    // A path listed again moves to the top without a copy.
    const QString again = files[5];
    // Listing a path again moves it to the top, and the count stays 12.
    main->AddRecentProject(again);
    EXPECT_EQ(main->RecentProjects().size(), 12);
    EXPECT_EQ(main->RecentProjects().first(), again);
    stop();
    // Only the first ten entries are stored, RecentProjectPath0 to 9; index 10 is not written.
    for (int n = 0; n < 10; ++n)
        EXPECT_FALSE(readString(settingsPath(), "RecentProjectPath" + QString::number(n)).isEmpty());
    TRegistry registry(settingsPath());
    ASSERT_TRUE(registry.OpenKey(TFormNorvexMain::kRegistryKey, false));
    EXPECT_FALSE(registry.ValueExists("RecentProjectPath10"));

    start();
    main->FormActivate();
    // After a restart the menu holds just the ten stored paths.
    EXPECT_EQ(main->RecentProjects().size(), 10);
}

TEST_F(MainWindowTest, CloseThenExitOpensNothingAtTheNextStart)
{
    const QString file = makeProjectFile("Work.qvb", "Work");
    start();
    openProject(file);
    stop();
    EXPECT_EQ(readString(settingsPath(), "LastProjectPath"), file);

    start();
    main->FormActivate();
    ASSERT_EQ(main->Project()->FileName, file);
    // Closing the project disables Save and the project menu, and exit then stores an empty
    // LastProjectPath.
    main->ItemMainCloseClick();
    EXPECT_FALSE(main->Project()->IsOpen());
    EXPECT_FALSE(main->Item("ItemMainSave")->isEnabled());
    EXPECT_FALSE(main->Item("ItemProject")->isEnabled());
    stop();
    EXPECT_EQ(readString(settingsPath(), "LastProjectPath"), "");

    start();
    main->FormActivate();
    EXPECT_TRUE(main->Project()->FileName.isEmpty());
}
