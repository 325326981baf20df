// The main window's plug-in steps and external modules, with the test
// plug-ins in the "PlugIns" folder beside the (pretended) executable.

#include "MainWindowFixture.h"
#include "PlugInTestFiles.h"

#include "components/trees/TreeNode.h"
#include "core/MessRes.h"
#include "core/mainwin/FNewExtM.h"
#include "core/mainwin/PlugInMan.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QTimer>

namespace {

class PlugInMainWindowTest : public MainWindowTest {
protected:
    // This copies a test plug-in into the "PlugIns" folder of the fixture's folder.
    void install(const QString& name)
    {
        ASSERT_TRUE(installTestFile(path(QStringLiteral("PlugIns")), name + QStringLiteral(".QVL")));
    }
    // These are the actions of the plug-in menu, which holds one item for each registered plug-in.
    QList<QAction*> plugInItems() const { return main->Menu(QStringLiteral("ItemPlugIns"))->actions(); }
};

TEST_F(PlugInMainWindowTest, MenuListsRegisteredPlugInsAtFirstActivation)
{
    struct Case {
        const char* what;
        QStringList files;
        QStringList captions;
    };
    const Case cases[] = {
        {"no folder", {}, {}},
        {"only a library without manifest", {"TpNoInfo"}, {}},
        {"two plug-ins", {"TpNoVersion", "TpMulti"}, {"TpMulti", "TpNoVersion"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString& file : c.files)
            install(file);
        start();
        // The menu is filled only when the main window is first activated.
        EXPECT_TRUE(plugInItems().isEmpty()) << "nothing before the first activation";
        main->FormActivate();
        QStringList captions;
        for (QAction* item : plugInItems())
            captions << item->text();
        // The captions come in file-name order, so TpMulti comes before TpNoVersion whatever the
        // install order.
        EXPECT_EQ(captions, c.captions);
        const bool any = !c.captions.isEmpty();
        // The menu item and the tool button are enabled only when at least one plug-in is listed.
        // isEnabledTo(main) leaves the main window's own state out of the check.
        EXPECT_EQ(main->Item(QStringLiteral("ItemPlugIns"))->isEnabled(), any);
        EXPECT_EQ(main->ToolButton(QStringLiteral("ToolButtonPlug"))->isEnabledTo(main.get()), any);
        if (any) {
            // The status tip is the description, " V. " and the version. An empty version leaves
            // the tip ending in "V. ".
            EXPECT_EQ(plugInItems()[0]->statusTip(), "Test plug-in V. 1.2.3.4");
            EXPECT_EQ(plugInItems()[1]->statusTip(), "Test plug-in without a version V. ");
            EXPECT_FALSE(plugInItems()[0]->icon().isNull());
        }
        stop();
    }
}

TEST_F(PlugInMainWindowTest, PlugInWindowJoinsTheBroadcastAndClosesWithTheChildren)
{
    install(QStringLiteral("TpMulti"));
    start();
    main->FormActivate();
    ASSERT_EQ(plugInItems().size(), 1);
    QPointer<QWidget> window = main->PlugInMenuItemClick(plugInItems()[0]);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), "TpMulti #1");
    EXPECT_EQ(main->MdiArea()->subWindowList().size(), 1) << "framed inside the main window";

    // This child records every action broadcast to it.
    auto* child = new TRecordingChild;
    main->AttachChild(child);
    // The sender itself also receives the broadcast, and the plug-in's window sees it as
    // "DATACHANGED=5".
    main->BroadcastNotify(child, QStringLiteral("DATACHANGED"), Variant(5));
    EXPECT_EQ(child->actions, QStringList{"DATACHANGED"});
    EXPECT_EQ(window->property("received").toStringList(), QStringList{"DATACHANGED=5"});

    // What the plug-in sends goes to the program's windows, not back to it.
    main->BroadcastNotify(child, QStringLiteral("ECHO"), Variant(1));
    // The plug-in answers ECHO with FROMPLUGIN, which reaches the child but not the plug-in's own
    // window.
    EXPECT_EQ(child->actions, (QStringList{"DATACHANGED", "ECHO", "FROMPLUGIN"}));
    EXPECT_EQ(window->property("received").toStringList(), (QStringList{"DATACHANGED=5", "ECHO=1"}));

    // The user closes the plug-in's window: the children hear "CLOSE".
    window->parentWidget()->close();
    // Closing the frame deletes the window later. Flushing the deferred deletes now turns the
    // QPointer null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
    EXPECT_EQ(child->actions.last(), "CLOSE");

    // Closing all children closes the plug-in windows and stops the plug-in.
    window = main->PlugInMenuItemClick(plugInItems()[0]);
    ASSERT_TRUE(window);
    main->CloseAllChildren();
    // Events are processed so the windows closed by CloseAllChildren are actually deleted before
    // the checks.
    processEvents();
    EXPECT_FALSE(window);
    EXPECT_FALSE(main->PlugInMan()->GetInfo(0)->Started);
    EXPECT_TRUE(main->MDIChildren().isEmpty());
}

TEST_F(PlugInMainWindowTest, ExternalModuleIsMadeInItsDialogAndRunsAfterItsQuestion)
{
    ASSERT_TRUE(installTestFile(path(QStringLiteral("mods")), QStringLiteral("libTpExtModule.so")));
    const QString marker = path(QStringLiteral("touched"));
    // The test module writes a file at this path when its function runs, which shows whether it
    // ran.
    qputenv("QV_TEST_EXTMOD_MARKER", QFile::encodeName(marker));
    start();
    main->ItemMainNewClick();
    TNorvexProject* project = main->Project();
    // The External Modules node is selected so that ItemTreeNewClick below makes an external
    // module.
    main->TreeViewPrj()->SetSelected(project->ExternalModules);
    main->TreeViewPrjChange();

    ui.answerOpen({path(QStringLiteral("mods/libTpExtModule.so"))});
    // The zero-timer runs inside the modal loop that ItemTreeNewClick starts. It fills in the
    // dialog and accepts it, and then ItemTreeNewClick returns.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<TFormNewExtMod*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->CBPathRel()->setCurrentIndex(2);
        dialog->BtnOpenModClick();
        dialog->EditFunc()->setText(QStringLiteral("qv_test_touch"));
        dialog->EditName()->setText(QStringLiteral("Touch"));
        dialog->accept();
    });
    main->ItemTreeNewClick();
    ASSERT_EQ(project->ExternalModules->Count(), 1);
    TTreeNode* node = project->ExternalModules->Item(0);
    EXPECT_EQ(node->Text(), "Touch");

    // The question must mention the function name. Answered No, the module does not run.
    ui.answerConfirm(TConfirmResult::No, QStringLiteral("qv_test_touch"));
    main->OpenObjectOfNode(node);
    EXPECT_FALSE(QFile::exists(marker));
    ui.answerConfirm(TConfirmResult::Yes, path(QStringLiteral("mods/libTpExtModule.so")));
    main->OpenObjectOfNode(node);
    EXPECT_TRUE(QFile::exists(marker));
    // Every scripted answer was used, so nothing was asked beyond these two questions.
    EXPECT_EQ(ui.pendingAnswers(), 0);

    // A damaged stored definition is reported, and nothing is asked or run.
    QFile::remove(marker);
    // The explicit length 10 keeps all the bytes: the 3 bytes before the embedded zero, the zero
    // itself included, and the 7 of "damaged".
    project->ObjectOfNode(node)->Settings = QByteArray("\xFF\x0A\x00" "damaged", 10);
    EXPECT_NO_THROW(main->OpenObjectOfNode(node));
    // The failure is reported as a message rather than thrown, and the module is neither asked
    // about nor run.
    EXPECT_TRUE(messages().join('\n').contains(Msg::UnableToOpenObject)) << messages().join('\n').toStdString();
    EXPECT_FALSE(QFile::exists(marker));
    qunsetenv("QV_TEST_EXTMOD_MARKER");
}

} // namespace
