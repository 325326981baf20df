/*
 * These tests drive TPlugInManager directly. Each test gets an empty temporary folder, a manager
 * looking for ".QVL" files in its "PlugIns" subfolder, a shown MDI area to frame windows in, and a
 * scripted UI that answers and records questions. A test installs test plug-ins, scans them with
 * LoadPlugIns, which reads only their manifests, and then calls Execute to load, start and open
 * windows. Notify and StopPlugIn follow, with OnAppNotify and OnFormClose recording what the
 * manager reports. Scanning must come before Execute, since Execute works on the entries that the
 * scan registered by index.
 */
#include "PlugInTestFiles.h"

#include "core/mainwin/PlugInMan.h"
#include "platform/classlib/ScriptedUiService.h"
#include "quarvel/QuarvelPlugin.h"

#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <dlfcn.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

class PlugInManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The folder name is relative, so plug-ins are sought in the "PlugIns" folder under the
        // path given to LoadPlugIns.
        manager.SetFolder(QStringLiteral("PlugIns"));
        manager.SetExtension(QStringLiteral("QVL"));
        manager.SetMdiArea(&area);
        area.show();
        // The app-wide "pluginOrder" list is reset so that the notify-order test reads only its
        // own entries.
        qApp->setProperty("pluginOrder", QStringList());
    }
    QString plugIns() const { return dir.filePath(QStringLiteral("PlugIns")); }
    void install(const QString& name) { ASSERT_TRUE(installTestFile(plugIns(), name + QStringLiteral(".QVL"))); }
    void scan() { manager.LoadPlugIns(dir.path()); }
    // The names are collected in index order, which is the menu order.
    QStringList names() const
    {
        QStringList list;
        for (int i = 0; i < manager.Count(); ++i)
            list << manager.GetInfo(i)->Name;
        return list;
    }
    // RTLD_NOLOAD only asks whether the library is present and never loads it. The extra reference
    // is closed at once.
    static bool loaded(const QString& path)
    {
        void* handle = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_NOLOAD);
        if (handle)
            ::dlclose(handle);
        return handle != nullptr;
    }

    // Members are destroyed in reverse order, so the manager goes first, while the MDI area and
    // the UI override it may still use exist, and the folder goes last.
    QTemporaryDir dir;
    ScriptedUiService ui;
    // For the fixture's lifetime, UI requests go to the scripted ui.
    TUiServiceOverride useUi{ui};
    QMdiArea area;
    TPlugInManager manager;
};

struct ScanCase {
    const char* what;
    QStringList files;                            // test plug-ins to install
    std::function<void(const QString&)> prepare;  // on the plug-in folder
    QStringList names;                            // registered, in menu order
    // This is how many files the scan must report in RefusedFiles.
    int refused;
};

TEST_F(PlugInManagerTest, ScanRegistersPlugInsFromTheirManifests)
{
    const auto chmodFile = [](const char* file, mode_t mode) {
        return [=](const QString& folder) { ::chmod(QFile::encodeName(folder + "/" + file).constData(), mode); };
    };
    // The program's folder, above the plug-in folder.
    const auto chmodAbove = [](mode_t mode) {
        return [=](const QString& folder) { ::chmod(QFile::encodeName(QFileInfo(folder).absolutePath()), mode); };
    };
    std::vector<ScanCase> cases = {
        {"no folder", {}, [](const QString& f) { QDir(f).removeRecursively(); }, {}, 0},
        {"empty folder", {}, {}, {}, 0},
        {"no manifest", {"TpNoInfo"}, {}, {}, 0},
        {"unreadable manifest: the file's name", {"TpBadInfo"}, {}, {"TpBadInfo.QVL"}, 0},
        {"sorted by file name, other files and folders passed over",
         {"TpNoVersion", "TpMulti", "TpBadInfo"},
         [](const QString& f) {
             QDir(f).mkdir(QStringLiteral("Folder.QVL"));
             QFile text(f + QStringLiteral("/readme.txt"));
             ASSERT_TRUE(text.open(QIODevice::WriteOnly));
         },
         {"TpBadInfo.QVL", "TpMulti", "TpNoVersion"},
         0},
        {"a file everyone may change", {"TpMulti", "TpKeep"}, chmodFile("TpMulti.QVL", 0777), {"TpKeep"}, 1},
        {"a folder everyone may change", {"TpMulti"}, [](const QString& f) { ::chmod(QFile::encodeName(f), 0777); },
         {},
         1},
        {"a folder above that everyone may change", {"TpMulti"}, chmodAbove(0777), {}, 1},
        {"a folder above that everyone may add to but only owners rename in (as /tmp)", {"TpMulti"},
         chmodAbove(01777), {"TpMulti"}, 0},
        {"a script named as a plug-in", {},
         [](const QString& f) {
             QFile script(f + QStringLiteral("/Script.QVL"));
             ASSERT_TRUE(script.open(QIODevice::WriteOnly));
             script.write("#!/bin/sh\ntouch \"$(dirname \"$0\")/ran\"\n");
             script.close();
             script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
         },
         {},
         0},
    };
    // These cases can only be set up by root, because only root can give a file to another user or
    // group.
    if (::geteuid() == 0) { // only root may hand a file to another user or group
        cases.push_back({"a file a foreign group may change", {"TpMulti"},
                         [](const QString& f) {
                             const QByteArray path = QFile::encodeName(f + QStringLiteral("/TpMulti.QVL"));
                             // getegid() + 1 is a group other than the test's own. Mode 0775 lets
                             // that group write the file.
                             ASSERT_EQ(::chown(path.constData(), ::geteuid(), ::getegid() + 1), 0);
                             ::chmod(path.constData(), 0775);
                         },
                         {},
                         1});
        cases.push_back({"a folder above that belongs to another user", {"TpMulti"},
                         [](const QString& f) {
                             const QByteArray above = QFile::encodeName(QFileInfo(f).absolutePath());
                             // The folder above is given to a user other than the test's.
                             ASSERT_EQ(::chown(above.constData(), ::geteuid() + 1000, ::getegid()), 0);
                         },
                         {},
                         1});
    }
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(c.what);
        ::chmod(QFile::encodeName(dir.path()).constData(), 0700);
        if (::geteuid() == 0) {
            ASSERT_EQ(::chown(QFile::encodeName(dir.path()).constData(), ::geteuid(), ::getegid()), 0);
        }
        // The plug-in folder is made anew, so no file from the previous case remains.
        QDir(plugIns()).removeRecursively();
        QDir().mkpath(plugIns());
        for (const QString& file : c.files)
            install(file);
        if (c.prepare)
            c.prepare(plugIns());
        scan();
        EXPECT_EQ(names(), c.names);
        EXPECT_EQ(manager.RefusedFiles().size(), c.refused) << manager.RefusedFiles().join('\n').toStdString();
        for (int i = 0; i < manager.Count(); ++i) {
            // Each entry's Index equals its position, and a scan starts nothing.
            EXPECT_EQ(manager.GetInfo(i)->Index, i);
            EXPECT_FALSE(manager.GetInfo(i)->Started);
        }
        // The executable script named like a plug-in must be neither registered, refused nor run.
        EXPECT_FALSE(QFile::exists(plugIns() + QStringLiteral("/ran"))) << "the scan ran a file";
    }
    ::chmod(QFile::encodeName(dir.path()).constData(), 0700);
}

TEST_F(PlugInManagerTest, ManifestGivesDescriptionVersionAndIcon)
{
    install(QStringLiteral("TpMulti"));
    install(QStringLiteral("TpNoVersion"));
    install(QStringLiteral("TpBadInfo"));
    scan();
    ASSERT_EQ(manager.Count(), 3);
    // The indices follow the sorted file names: TpBadInfo.QVL, then TpMulti, then TpNoVersion.
    const TPlugInfo* bad = manager.GetInfo(0);
    const TPlugInfo* multi = manager.GetInfo(1);
    const TPlugInfo* noVersion = manager.GetInfo(2);
    EXPECT_EQ(multi->Description, "Test plug-in");
    EXPECT_EQ(multi->Extra, "third");
    EXPECT_EQ(multi->Version, "1.2.3.4");
    // GetFileVersion reads the version from the file at the path alone and agrees with the
    // manifest.
    EXPECT_EQ(TPlugInManager::GetFileVersion(multi->Path), "1.2.3.4");
    EXPECT_EQ(noVersion->Version, "");
    EXPECT_EQ(bad->Description, "");
    EXPECT_EQ(bad->Version, "");
    // The 2x2 red and blue icon, scaled to the menu's 16x16; no icon is blank.
    EXPECT_EQ(multi->MenuBitmap.size(), QSize(16, 16));
    // A 2x2 icon scaled to 16x16 makes each pixel an 8x8 block. Columns 0-7 are then red and
    // columns 8-15 blue, so (2, 2) is red and (13, 2) is blue.
    EXPECT_EQ(multi->MenuBitmap.pixelColor(2, 2), QColor(Qt::red));
    EXPECT_EQ(multi->MenuBitmap.pixelColor(13, 2), QColor(Qt::blue));
    EXPECT_EQ(noVersion->MenuBitmap.size(), QSize(16, 16));
    EXPECT_EQ(noVersion->MenuBitmap.pixelColor(8, 8).alpha(), 0);
}

TEST_F(PlugInManagerTest, ScanRunsNoCodeOfTheLibraryStartDoes)
{
    const QString marker = dir.filePath(QStringLiteral("marker"));
    qputenv("QV_TEST_PLUGIN_MARKER", QFile::encodeName(marker));
    install(QStringLiteral("TpKeep"));
    scan();
    ASSERT_EQ(names(), QStringList{"TpKeep"});
    // The marker appears only once Execute has run the plug-in's code, so its absence here shows
    // the scan ran none.
    EXPECT_FALSE(QFile::exists(marker));
    EXPECT_NE(manager.Execute(0), nullptr);
    EXPECT_TRUE(QFile::exists(marker));
    qunsetenv("QV_TEST_PLUGIN_MARKER");
}

TEST_F(PlugInManagerTest, APlugInInPlainCBuiltAsTheRecipeSaysRunsThroughTheManager)
{
    // QUARVEL_C_PLUGIN is the path of the C plug-in, installed under the name Contract.QVL.
    ASSERT_TRUE(installFile(QStringLiteral(QUARVEL_C_PLUGIN), plugIns(), QStringLiteral("Contract.QVL")));
    scan();
    ASSERT_EQ(names(), QStringList{"Contract Check"});
    const TPlugInfo* info = manager.GetInfo(0);
    EXPECT_EQ(info->Description, "A plug-in in C that only sends events");
    EXPECT_EQ(info->Version, "1.0.0.0");
    EXPECT_EQ(info->MenuBitmap.pixelColor(1, 1), QColor(Qt::green));
    EXPECT_EQ(info->MenuBitmap.pixelColor(14, 1), QColor(0, 0, 0x80));

    QStringList events;
    manager.OnAppNotify = [&](TComponent*, const QString& action, const Variant& parms) {
        events << action + QLatin1Char('=') + parms.toString();
    };
    // It opens no window: started, heard, stopped and unloaded again.
    EXPECT_EQ(manager.Execute(0), nullptr);
    EXPECT_EQ(events, (QStringList{"CONTRACTSTART=1", "CONTRACTOBJECTSTOP=", "CONTRACTSTOP=bye"}));
    EXPECT_FALSE(info->Started);
    EXPECT_FALSE(loaded(info->Path));
    // The message after << is built only when the check fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(ui.questions().empty()) << ui.questions().front().text.toStdString();
}

TEST_F(PlugInManagerTest, APlugInThatCannotStartIsNamedOnceAndUnloaded)
{
    struct Case {
        const char* name;
        const char* why;
    };
    const Case cases[] = {
        {"TpStartNull", "no plug-in object"},
        {"TpStartThrows", "its start failed"},
        {"TpOtherAbi", "version 99"},
    };
    // The three plug-ins fail in three ways: start gives no object, start throws, or the ABI
    // version differs.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is cleared each time, so the scan registers only this case's plug-in, at
        // index 0.
        QDir(plugIns()).removeRecursively();
        install(QString::fromLatin1(c.name));
        scan();
        ASSERT_EQ(manager.Count(), 1);
        const size_t before = ui.questions().size();
        EXPECT_EQ(manager.Execute(0), nullptr);
        // Each failure is told exactly once, in a text that names the plug-in in quotes and gives
        // the reason.
        ASSERT_EQ(ui.questions().size(), before + 1) << "told once";
        const QString told = ui.questions().back().text;
        EXPECT_TRUE(told.contains(QStringLiteral("\"%1\"").arg(QString::fromLatin1(c.name)))) << told.toStdString();
        EXPECT_TRUE(told.contains(QString::fromLatin1(c.why))) << told.toStdString();
        EXPECT_FALSE(manager.GetInfo(0)->Started);
        // A plug-in that failed to start is left unloaded.
        EXPECT_FALSE(loaded(manager.GetInfo(0)->Path));
    }
}

TEST_F(PlugInManagerTest, AWindowThatFailsOnALaterStartIsToldAndTheOthersStay)
{
    install(QStringLiteral("TpLaterThrows"));
    scan();
    QWidget* first = manager.Execute(0);
    ASSERT_NE(first, nullptr);
    // A non-null marker value is set first, so the next checks prove that Execute returned null
    // rather than leaving the variable as it was.
    QWidget* second = reinterpret_cast<QWidget*>(1);
    EXPECT_NO_THROW(second = manager.Execute(0));
    EXPECT_EQ(second, nullptr);
    ASSERT_EQ(ui.questions().size(), 1u);
    EXPECT_TRUE(ui.questions().back().text.contains("\"TpLaterThrows\"")) << ui.questions().back().text.toStdString();
    EXPECT_TRUE(manager.GetInfo(0)->Started);
    // The failed start leaves the plug-in started and keeps its first window.
    EXPECT_EQ(manager.GetInfo(0)->Forms.size(), 1);
    QWidget* third = manager.Execute(0);
    ASSERT_NE(third, nullptr);
    // The failed attempt took no number, so the next window is #2.
    EXPECT_EQ(third->windowTitle(), "TpLaterThrows #2");
}

TEST_F(PlugInManagerTest, TheSamplePlugInOpensItsWindowWithItsButtonsWhole)
{
    ASSERT_TRUE(installFile(QStringLiteral(QUARVEL_SAMPLE_PLUGIN), plugIns(), QStringLiteral("Sample.QVL")));
    scan();
    ASSERT_EQ(names(), QStringList{"Broadcast Monitor"});
    QWidget* window = manager.Execute(0);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Broadcast Monitor #1");
    // Events are processed so the frame and layout reach their final size before the size checks.
    QCoreApplication::processEvents();
    EXPECT_EQ(window->size(), QSize(360, 240)) << "framed at the size the plug-in gave its window";
    const QList<QPushButton*> buttons = window->findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 2);
    for (QPushButton* button : buttons) {
        // '&' marks a shortcut and is not drawn, so it is removed before the text is measured.
        const QString text = QString(button->text()).remove(QLatin1Char('&'));
        const int textWidth = button->fontMetrics().horizontalAdvance(text);
        EXPECT_GE(button->width(), button->sizeHint().width()) << text.toStdString();
        // Each button must be at least its size hint and must hold its text plus two average
        // characters, so no caption is cut.
        EXPECT_GE(button->width(), textWidth + 2 * button->fontMetrics().averageCharWidth()) << text.toStdString();
    }
    manager.StopAll();
}

TEST_F(PlugInManagerTest, ExecuteFindsByNameOrIndexOnly)
{
    install(QStringLiteral("TpKeep"));
    install(QStringLiteral("TpMulti"));
    scan();
    // An index out of range, an unknown name and a double are all refused. The double 1.0 is
    // refused even though it would convert to a valid index.
    EXPECT_EQ(manager.Execute(QVariant(5)), nullptr);
    EXPECT_EQ(manager.Execute(QVariant(-1)), nullptr);
    EXPECT_EQ(manager.Execute(QVariant(QStringLiteral("nothing"))), nullptr);
    EXPECT_EQ(manager.Execute(QVariant(1.0)), nullptr);
    EXPECT_FALSE(manager.GetInfo(0)->Started || manager.GetInfo(1)->Started);
    // The name is matched regardless of case.
    QWidget* byName = manager.Execute(QVariant(QStringLiteral("tpmulti")));
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName->windowTitle(), "TpMulti #1");
    QWidget* byIndex = manager.Execute(QVariant(0));
    ASSERT_NE(byIndex, nullptr);
    // TpKeep is a single-window plug-in, so its title carries no number.
    EXPECT_EQ(byIndex->windowTitle(), "TpKeep");
    // PlugInOfForm maps a window back to the index of its plug-in.
    EXPECT_EQ(manager.PlugInOfForm(byIndex), 0);
    EXPECT_EQ(manager.PlugInOfForm(byName), 1);
}

TEST_F(PlugInManagerTest, MultipleOpensNumberedWindowsSingleReusesItsWindow)
{
    install(QStringLiteral("TpKeep"));
    install(QStringLiteral("TpMulti"));
    scan();
    QStringList titles;
    for (int i = 0; i < 3; ++i)
        titles << manager.Execute(QStringLiteral("TpMulti"))->windowTitle();
    EXPECT_EQ(titles, (QStringList{"TpMulti #1", "TpMulti #2", "TpMulti #3"}));
    EXPECT_EQ(manager.GetInfo(1)->Forms.size(), 3);

    QWidget* single = manager.Execute(QStringLiteral("TpKeep"));
    ASSERT_NE(single, nullptr);
    // Only the frame is hidden. Executing again must return the same window and show it.
    single->parentWidget()->hide();
    EXPECT_EQ(manager.Execute(QStringLiteral("TpKeep")), single);
    EXPECT_TRUE(single->isVisible()) << "a hidden window is shown again";
    // There are 4 frames: 3 for TpMulti and 1 for TpKeep.
    EXPECT_EQ(area.subWindowList().size(), 4);
}

TEST_F(PlugInManagerTest, WindowNumbersAreNeverGivenTwiceAndADeletedWindowTakesItsFrame)
{
    install(QStringLiteral("TpMulti"));
    scan();
    QList<QPointer<QWidget>> windows;
    for (int i = 0; i < 3; ++i)
        windows << manager.Execute(0);
    // The user closes #1: the next window is #4, not a second #3.
    windows[0]->parentWidget()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(windows[0]);
    QWidget* fourth = manager.Execute(0);
    ASSERT_NE(fourth, nullptr);
    // Numbers keep counting up, so after #1 to #3 the next is #4 even though #1 is gone.
    EXPECT_EQ(fourth->windowTitle(), "TpMulti #4");

    // The plug-in deletes #2 itself: its frame goes with it.
    QList<int> closedBy;
    manager.OnFormClose = [&](TComponent*, int index, QWidget*) { closedBy << index; };
    // The DELETESELF broadcast makes the marked window #2 delete itself.
    windows[1]->setProperty("deleteSelf", true);
    manager.Notify(nullptr, QStringLiteral("DELETESELF"), Variant::Null());
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(windows[1]);
    // OnFormClose reports the deletion once, with plug-in index 0.
    EXPECT_EQ(closedBy, QList<int>{0});
    // Only the frames of #3 and #4 remain, and each still holds its window.
    EXPECT_EQ(area.subWindowList().size(), 2);
    for (QMdiSubWindow* frame : area.subWindowList())
        EXPECT_NE(frame->widget(), nullptr) << "an empty frame is left";
    EXPECT_EQ(manager.GetInfo(0)->Forms.size(), 2);

    // Stopped and started again, the count begins anew.
    manager.StopPlugIn(0);
    // StopPlugIn resets the count, so numbering starts again at #1.
    EXPECT_EQ(manager.Execute(0)->windowTitle(), "TpMulti #1");
}

TEST_F(PlugInManagerTest, ModalWindowIsShownModallyAndNotKept)
{
    install(QStringLiteral("TpModal"));
    scan();
    QString shownModally;
    QTimer closer;
    // Every 10 ms, the timer looks for a visible application-modal window, records its title and
    // closes it. Execute blocks in the modal loop until then.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowModality() == Qt::ApplicationModal) {
                shownModally = QString(w->windowTitle().constData(), w->windowTitle().size()); // a copy: the library goes
                w->close();
            }
    });
    closer.start(10);
    EXPECT_EQ(manager.Execute(0), nullptr);
    EXPECT_EQ(shownModally, "TpModal");
    // A modal window is neither kept in Forms nor framed in the area.
    EXPECT_TRUE(manager.GetInfo(0)->Forms.isEmpty());
    EXPECT_TRUE(area.subWindowList().isEmpty());
    // No window is left, and the plug-in asks to be unloaded: it is stopped.
    EXPECT_FALSE(manager.GetInfo(0)->Started);
    EXPECT_FALSE(loaded(manager.GetInfo(0)->Path));
}

TEST_F(PlugInManagerTest, StopUnloadsOnlyWhatAsksForIt)
{
    install(QStringLiteral("TpKeep"));
    install(QStringLiteral("TpMulti"));
    scan();
    struct Case {
        const char* name;
        bool unloads;
    };
    for (const Case c : {Case{"TpMulti", true}, Case{"TpKeep", false}}) {
        SCOPED_TRACE(c.name);
        QPointer<QWidget> window = manager.Execute(QString::fromLatin1(c.name));
        ASSERT_TRUE(window);
        TPlugInfo* info = manager.List().FindByName(QString::fromLatin1(c.name));
        ASSERT_TRUE(loaded(info->Path));
        // StopPlugIn closes the plug-in's windows first and then unloads it only if the plug-in
        // asks for that.
        manager.StopPlugIn(info->Index);
        EXPECT_FALSE(window) << "the window is closed first";
        EXPECT_TRUE(info->Forms.isEmpty());
        EXPECT_EQ(loaded(info->Path), !c.unloads);
        EXPECT_EQ(info->Started, !c.unloads);
        EXPECT_EQ(info->Handle != nullptr, !c.unloads);
        // Started again (or still), it opens a window.
        EXPECT_NE(manager.Execute(QString::fromLatin1(c.name)), nullptr);
    }
    // StopAutoUnload stops only the plug-ins that ask to be unloaded. Here that is TpMulti at
    // index 1, while TpKeep keeps its window.
    manager.StopAutoUnload();
    EXPECT_FALSE(manager.GetInfo(1)->Started);
    EXPECT_TRUE(manager.GetInfo(0)->Started) << "kept loaded: not stopped by StopAutoUnload";
    EXPECT_EQ(manager.GetInfo(0)->Forms.size(), 1);
    manager.StopAll();
    // StopAll also empties the list of plug-ins.
    EXPECT_EQ(manager.Count(), 0);
}

TEST_F(PlugInManagerTest, NotifyReachesWindowsLastToFirstPastFailures)
{
    install(QStringLiteral("TpMulti"));
    scan();
    QList<QWidget*> windows;
    for (int i = 0; i < 3; ++i)
        windows << manager.Execute(0);
    // Window #3 throws when notified, so the test can check that the other windows still get the
    // broadcast.
    windows[2]->setProperty("throwOnNotify", true);
    manager.Notify(nullptr, QStringLiteral("DATACHANGED"), Variant(42));
    manager.Notify(nullptr, QStringLiteral("DATASCROLL"), Variant(QStringLiteral("text")));
    // Each broadcast visits the last opened window first. The throw in #3 does not keep #2 and #1
    // from it.
    EXPECT_EQ(qApp->property("pluginOrder").toStringList(),
              (QStringList{"TpMulti #3", "TpMulti #2", "TpMulti #1", "TpMulti #3", "TpMulti #2", "TpMulti #1"}));
    for (int i : {0, 1})
        EXPECT_EQ(windows[i]->property("received").toStringList(),
                  (QStringList{"DATACHANGED=42", "DATASCROLL=text"}));
}

TEST_F(PlugInManagerTest, EventsAPlugInSendsFromItsOwnThreadReachTheOwnerOnTheGuiThread)
{
    install(QStringLiteral("TpMulti"));
    scan();
    ASSERT_NE(manager.Execute(0), nullptr);
    QStringList events;
    int offThread = 0;
    manager.OnAppNotify = [&](TComponent*, const QString& action, const Variant& parms) {
        offThread += QThread::currentThread() != qApp->thread();
        events << action + QLatin1Char('=') + parms.toString();
    };
    // On THREAD, the plug-in sends 50 FROMTHREAD events from its own thread.
    manager.Notify(nullptr, QStringLiteral("THREAD"), Variant::Null());
    // Processing events delivers the queued events on the GUI thread.
    QCoreApplication::processEvents();
    EXPECT_EQ(offThread, 0);
    QStringList expected;
    for (int i = 0; i < 50; ++i)
        expected << QStringLiteral("FROMTHREAD=%1").arg(i);
    // All 50 events arrive on the GUI thread, in the order they were sent.
    EXPECT_EQ(events, expected);
}

TEST_F(PlugInManagerTest, PlugInEventsAndClosingWindowsReachTheOwner)
{
    install(QStringLiteral("TpMulti"));
    scan();
    QStringList events;
    manager.OnAppNotify = [&](TComponent* sender, const QString& action, const Variant& parms) {
        EXPECT_EQ(sender, &manager);
        events << action + QLatin1Char('=') + parms.toString();
    };
    QList<int> closedBy;
    manager.OnFormClose = [&](TComponent*, int index, QWidget*) { closedBy << index; };
    QWidget* first = manager.Execute(0);
    manager.Execute(0);
    // ECHO reaches both open windows, and each answers with FROMPLUGIN=7, reported with the
    // manager as sender.
    manager.Notify(nullptr, QStringLiteral("ECHO"), Variant(7));
    EXPECT_EQ(events, (QStringList{"FROMPLUGIN=7", "FROMPLUGIN=7"}));

    // The user closes one window; CloseAllForms the rest.
    first->parentWidget()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A close by the user is reported once, with plug-in index 0.
    EXPECT_EQ(closedBy, QList<int>{0});
    manager.CloseAllForms();
    // CloseAllForms reports the remaining window too but leaves the plug-in started.
    EXPECT_EQ(closedBy, (QList<int>{0, 0}));
    EXPECT_TRUE(manager.GetInfo(0)->Forms.isEmpty());
    EXPECT_TRUE(manager.GetInfo(0)->Started);
}

TEST_F(PlugInManagerTest, AFileChangedAfterTheScanIsNotStarted)
{
    install(QStringLiteral("TpMulti"));
    scan();
    ASSERT_EQ(manager.Count(), 1);
    ::chmod(QFile::encodeName(plugIns() + QStringLiteral("/TpMulti.QVL")).constData(), 0777);
    // The scripted UI expects exactly one message containing this reason.
    ui.acknowledgeMessage(QStringLiteral("every user may change it"));
    // Execute checks the file again and refuses it without loading.
    EXPECT_EQ(manager.Execute(0), nullptr);
    EXPECT_FALSE(manager.GetInfo(0)->Started);
    EXPECT_FALSE(loaded(manager.GetInfo(0)->Path));
    EXPECT_EQ(ui.pendingAnswers(), 0);
}

} // namespace
