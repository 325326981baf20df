// The File menu, closing a project and the project's databases.
#include "MainWindowFixture.h"

#include "components/controls/Label3D.h"
#include "core/MessRes.h"
#include "core/mainwin/FRenObj.h"
#include "core/project/ProjectSecurity.h"
#include "platform/classlib/ComponentStream.h"
#include "platform/dbengine/Database.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

TEST_F(MainWindowTest, NewProjectTakesTheDialogsNameAndEnablesTheCommands)
{
    start();
    EXPECT_FALSE(main->Item("ItemMainSave")->isEnabled());
    QString title;
    // The hook stands in for the name dialog; returning true is the OK, and the name it receives
    // must be empty for a new project.
    main->EditNameAndDescription = [&](const QString& t, QString& name, QString& description) {
        title = t;
        EXPECT_TRUE(name.isEmpty());
        name = "Sales";
        description = "Sales figures";
        return true;
    };
    main->ItemMainNewClick();
    EXPECT_EQ(title, "New Project...");
    EXPECT_EQ(main->Project()->Name, "Sales");
    EXPECT_EQ(main->Project()->ObjectOfNode(main->Project()->Root)->Description, "Sales figures");
    // A new project has no file yet, so no folder is set.
    EXPECT_TRUE(main->ProjectFolder.isEmpty());
    for (const char* item : {"ItemMainSave", "ItemMainSaveAs", "ItemProject", "ItemSpeciali", "ItemPrjSetSec"})
        EXPECT_TRUE(main->Item(item)->isEnabled()) << item;
    // isEnabledTo checks the button against the main window itself, so the result does not depend
    // on the window being shown.
    EXPECT_TRUE(main->ToolButton("ToolButtonPrj")->isEnabledTo(main.get()));
}

TEST_F(MainWindowTest, SaveAsAddsTheExtensionOnlyWhenMissing)
{
    const struct {
        const char* chosen;
        const char* stored;
    } cases[] = {
        {"/d/proj", "/d/proj.QVB"},
        {"/d/proj.", "/d/proj.QVB"},
        {"/d/proj. ", "/d/proj.QVB"},
        {"/d/proj.dat", "/d/proj.dat"},
        {"/d/proj.qvb", "/d/proj.qvb"},
        {"/d.x/proj", "/d.x/proj.QVB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TFormNorvexMain::ProjectFileNameWithExtension(c.chosen), QString(c.stored)) << c.chosen;

    start();
    main->ItemMainNewClick();
    main->Project()->Modified = true;
    // "Budget." ends in a dot, so the file is stored as Budget.QVB, with the layouts file
    // Budget.QVP beside it.
    ui.answerSave(path("Budget."));
    ASSERT_TRUE(main->ItemMainSaveAsClick());
    const QString stored = path("Budget.QVB");
    EXPECT_TRUE(QFileInfo::exists(stored));
    EXPECT_TRUE(QFileInfo::exists(path("Budget.QVP")));
    EXPECT_FALSE(main->Project()->Modified);
    EXPECT_EQ(main->Project()->FileName, stored);
    EXPECT_EQ(main->LastProjectPath, stored);
    EXPECT_EQ(main->ProjectFolder, dir.path());
    EXPECT_EQ(main->RecentProjects(), QStringList{stored});
    // The project label's hint is the stored path preceded by "|".
    EXPECT_EQ(main->LabelPrj()->Hint(), "|" + stored);
}

TEST_F(MainWindowTest, FailingSaveIsReportedAndTheProjectStaysModified)
{
    start();
    main->ItemMainNewClick();
    main->Project()->Modified = true;
    // The folders in this path do not exist, so writing the file fails.
    const QString unreachable = path("missing/folder/Budget.qvb");
    ui.answerSave(unreachable);
    EXPECT_FALSE(main->ItemMainSaveAsClick());
    EXPECT_TRUE(main->Project()->Modified);
    EXPECT_TRUE(main->Project()->FileName.isEmpty());
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().first().contains(unreachable)) << messages().first().toStdString();
    EXPECT_TRUE(main->RecentProjects().isEmpty());

    // Closing: Yes starts a save that fails, so the project stays open.
    ui.answerConfirm(TConfirmResult::Yes, "Created has been modified!\n\rSave the modify?").answerSave(unreachable);
    EXPECT_FALSE(main->CloseProject());
    EXPECT_TRUE(main->Project()->IsOpen());
    EXPECT_EQ(main->Project()->Name, "Created");

    // The same when the Save As dialog is cancelled.
    ui.answerConfirm(TConfirmResult::Yes).cancelSave();
    EXPECT_FALSE(main->CloseProject());
    EXPECT_TRUE(main->Project()->IsOpen());
    // No answers left means both the question and the Save As dialog were really asked.
    EXPECT_EQ(ui.pendingAnswers(), 0);
}

TEST_F(MainWindowTest, FailingSaveToTheProjectsOwnFileIsReported)
{
    const QString file = makeProjectFile("Kept.qvb", "Kept");
    start();
    openProject(file);
    main->Project()->Modified = true;
    // A file system that takes no new files, whoever runs the test.
    main->Project()->FileName = "/proc/quarvel-test.qvb";
    EXPECT_FALSE(main->ItemMainSaveClick());
    EXPECT_TRUE(main->Project()->Modified);
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().first().contains("/proc/quarvel-test.qvb"));
    // The failed save leaves the last project path unset.
    EXPECT_EQ(main->LastProjectPath, "");
}

TEST_F(MainWindowTest, CancelToTheSaveQuestionKeepsEverythingOpen)
{
    start();
    main->setEnabled(true);
    main->show();
    main->ItemMainNewClick();
    // A TRecordingChild settles its edits by default, so only the Cancel answer can keep it open
    // here.
    auto* child = new TRecordingChild;
    main->AttachChild(child);
    main->Project()->Modified = true;
    ui.answerConfirm(TConfirmResult::Cancel, "Created has been modified!");
    // close() returns false because the save question was answered Cancel.
    EXPECT_FALSE(main->close());
    processEvents();
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(main->Project()->IsOpen());
    EXPECT_EQ(main->MDIChildren(), QList<TFormNVXChildVoid*>{child});
    // Closing still false shows the child was never started on its way out.
    EXPECT_FALSE(child->Closing);

    // No: the project closes unsaved, its windows with it.
    ui.answerConfirm(TConfirmResult::No);
    EXPECT_TRUE(main->CloseProject());
    EXPECT_TRUE(main->MDIChildren().isEmpty());
    EXPECT_FALSE(main->Project()->IsOpen());
}

// A window whose changes could not be stored keeps the project and every
// window open, whichever road closes them (the project, Close All).
TEST_F(MainWindowTest, AWindowThatCannotSettleItsChangesKeepsEverythingOpen)
{
    start();
    main->ItemMainNewClick();
    auto* keeping = new TRecordingChild;
    auto* other = new TRecordingChild;
    main->AttachChild(keeping);
    main->AttachChild(other);
    // Only this window refuses; other stays willing, so the test shows that one refusal stops the
    // closing of every window.
    keeping->settles = false;
    EXPECT_FALSE(main->CloseProject());
    EXPECT_FALSE(main->CloseAllChildren());
    processEvents();
    EXPECT_TRUE(main->Project()->IsOpen());
    EXPECT_EQ(main->MDIChildren().size(), 2);
    EXPECT_FALSE(keeping->Closing);
    EXPECT_FALSE(other->Closing);
    // Two asks, one from CloseProject and one from CloseAllChildren: each road asks the window
    // again rather than remembering the refusal.
    EXPECT_EQ(keeping->settleAsked, 2);

    keeping->settles = true;
    EXPECT_TRUE(main->CloseAllChildren());
    processEvents();
    EXPECT_TRUE(main->MDIChildren().isEmpty());
}

TEST_F(MainWindowTest, ModifiedWindowOfAnObjectIsOfferedForStoring)
{
    start();
    main->ItemMainNewClick();
    TNorvexProject* project = main->Project();
    TTreeNode* node = nullptr;
    TNorvexObject* object = project->AddObject(project->DataForms, "Entry", &node);
    auto* child = new TFormNVXChildVoid;
    child->SetCaption("[Frm] Entry");
    main->AttachChild(child);
    // Linking the object to the window is what makes SaveModifiedChildren offer this window for
    // storing into the object.
    object->Window = child;
    child->Modified = true;
    // The question names the window by its caption.
    ui.answerConfirm(TConfirmResult::Yes, "[Frm] Entry has been modified!\n\rSave the modify?");
    main->SaveModifiedChildren();
    EXPECT_FALSE(child->Modified);
    // Storing the window changes the object's Settings, so the project itself becomes modified.
    EXPECT_TRUE(project->Modified);
    // The window is stored whole, and reads back.
    TFormNVXChildVoid copy;
    // The copy is emptied first, so a PanelTop found afterwards was built from the stored
    // Settings.
    copy.DestroyComponents();
    ReadComponentRes(object->Settings, &copy);
    EXPECT_EQ(copy.Caption(), "[Frm] Entry");
    EXPECT_NE(copy.PanelTop(), nullptr);
}

TEST_F(MainWindowTest, ReopenOfAMissingFileDropsTheItem)
{
    const QString current = makeProjectFile("Current.qvb", "Current");
    const QString gone = makeProjectFile("Gone.qvb", "Gone");
    start();
    openProject(current);
    main->AddRecentProject(gone);
    ASSERT_TRUE(QFile::remove(gone));
    // The most recently added entry is the first action; its data holds the path to open.
    QAction* item = main->ReopenMenu()->actions().first();
    ASSERT_EQ(item->data().toString(), gone);
    main->ReopenVoidItemClick(item);
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().first().contains(gone)); // named as missing
    EXPECT_EQ(main->RecentProjects(), QStringList{current});
    EXPECT_EQ(main->Project()->FileName, current);
    EXPECT_TRUE(main->Project()->IsOpen());

    // An existing one opens and moves to the top.
    const QString other = makeProjectFile("Other.qvb", "Other");
    main->AddRecentProject(other);
    // After these two calls current is first and other last; clicking the last opens other and
    // moves it to the top, while the missing file stays dropped.
    main->AddRecentProject(current);
    main->ReopenVoidItemClick(main->ReopenMenu()->actions().last());
    EXPECT_EQ(main->Project()->FileName, other);
    EXPECT_EQ(main->RecentProjects(), (QStringList{other, current}));
}

TEST_F(MainWindowTest, ReopenCaptionShowsAmpersandsWithoutHotKeys)
{
    start();
    const QString file = path("R&D.qvb");
    main->AddRecentProject(file);
    QAction* item = main->ReopenMenu()->actions().first();
    // The menu text doubles the ampersand so Qt shows it literally and makes no hot key of D; the
    // stored list keeps the path as given.
    EXPECT_EQ(item->text(), path("R&&D.qvb"));
    EXPECT_EQ(main->RecentProjects(), QStringList{file});
}

TEST_F(MainWindowTest, DatabaseThatDoesNotConnectIsReportedAndTheProjectStays)
{
    start();
    main->ItemMainNewClick();
    TNorvexProject* project = main->Project();
    TTreeNode* node = nullptr;
    TNorvexObject* object = project->AddObject(project->DataBases, "Main", &node);
    {
        // The database lives only inside this scope; once it is streamed into Settings, the stream
        // is all the project holds.
        TDatabase db;
        db.SetName("DBMain");
        db.SetDatabaseName("QUARVEL->Main");
        db.SetDriverName("SQLITE");
        db.SetLoginPrompt(false);
        // The folder does not exist, so the SQLite connection cannot succeed when the project
        // loads.
        db.Params()->Add("DATABASE NAME=" + path("no/such/folder/main.sqlite"));
        object->Settings = WriteComponentRes(QString(), &db);
    }
    ui.answerSave(path("Db.qvb"));
    // Saving and closing means the database is rebuilt from the file by the openProject below.
    ASSERT_TRUE(main->ItemMainSaveAsClick());
    ASSERT_TRUE(main->CloseProject());

    openProject(path("Db.qvb"));
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().first().startsWith("Unable to connect to the Database: ")) << messages().first().toStdString();
    TNorvexObject* loaded = main->Project()->ObjectOfNode(main->Project()->DataBases->Item(0));
    auto* db = dynamic_cast<TDatabase*>(loaded->Window);
    ASSERT_NE(db, nullptr); // the component stays, unconnected
    EXPECT_FALSE(db->Connected());
    EXPECT_EQ(db->DatabaseName(), "QUARVEL->Main");
    EXPECT_TRUE(main->Project()->IsOpen());

    ASSERT_TRUE(main->CloseProject());
    // After closing, no component of that name remains under the main window.
    EXPECT_EQ(main->FindComponent("DBMain"), nullptr); // freed with the project
}

TEST_F(MainWindowTest, DamagedProjectFileIsReportedAsAnUnexpectedError)
{
    const QString file = path("Broken.qvb");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 300 bytes of 'x' are no project file, so loading it fails.
    f.write(QByteArray(300, 'x'));
    f.close();
    start();
    ui.answerOpen({file});
    main->ItemMainOpenClick();
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().first().startsWith("Unexpected Error: "));
    EXPECT_FALSE(main->Project()->IsOpen());
    EXPECT_TRUE(main->RecentProjects().isEmpty());
}

TEST_F(MainWindowTest, VersionAndLanguageOfOtherProgramsAreWarnedAbout)
{
    start();
    // Both values differ from what this program writes, and CheckProjectVersion warns about each,
    // version first, then language.
    main->Project()->FileVersion = 100;
    main->Project()->FileLanguage = 1040;
    main->CheckProjectVersion();
    EXPECT_EQ(messages(), (QStringList{Msg::WarningProjectVersion, Msg::WarningProjectLanguage}));
}

TEST_F(MainWindowTest, BackgroundItemsSetTheChildPattern)
{
    start();
    ui.answerOpen({path("paper.bmp")});
    main->ItemMainBackClick();
    EXPECT_EQ(main->PatternHolderChild()->PatternPath(), path("paper.bmp"));
    // The open dialog is checked for the bitmap filter, written in pipe-separated filter syntax.
    EXPECT_EQ(ui.questions().back().fileOptions.filter, "Bitmap Files(*.bmp)|*.BMP|All Files (*.*)|*.*");
    main->ItemMainNoBackClick();
    // "CLEAR" is the pattern path meaning no background, and the holder is switched off.
    EXPECT_EQ(main->PatternHolderChild()->PatternPath(), "CLEAR");
    EXPECT_TRUE(main->PatternHolderChild()->isOff());
}

TEST_F(MainWindowTest, NameDialogRefusesTextsTheFileCannotHold)
{
    // Accented letters and the section sign pass; a tab, a line break and Chinese characters are
    // refused. In a description the euro sign passes, but Ł does not.
    EXPECT_TRUE(TFormRenObject::NameProblem("Vendite \u00E0 \u00A7 2024").isEmpty());
    EXPECT_FALSE(TFormRenObject::NameProblem("two\tparts").isEmpty());
    EXPECT_FALSE(TFormRenObject::NameProblem("line\nbreak").isEmpty());
    EXPECT_FALSE(TFormRenObject::NameProblem("\u4E2D\u6587").isEmpty());
    EXPECT_FALSE(TFormRenObject::DescriptionProblem("\u20AC ok, \u0141 not").isEmpty());

    TFormRenObject dialog;
    dialog.EditName()->setText("bad\u4E2D");
    dialog.BtnOk()->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected); // still open, with a message
    ASSERT_EQ(messages().size(), 1);
    dialog.EditName()->setText("Good");
    dialog.BtnOk()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The edits also cap their length: 64 characters for a name, 255 for a description.
    EXPECT_EQ(dialog.EditName()->maxLength(), 64);
    EXPECT_EQ(dialog.EditDesc()->maxLength(), 255);
}

TEST_F(MainWindowTest, SecuredProjectAsksForThePasswordInTheMaskedBox)
{
    const QString file = path("Secured.qvb");
    {
        start();
        main->ItemMainNewClick();
        TStringList& lines = main->Project()->SecuritySettings;
        lines.Add("CHECKSEC=1");
        // The master password is stored only as a hash, made here by ProjectSecurity.
        lines.Add("MASTERPASS=" + ProjectSecurity::HashPassword("OPENSESAME"));
        lines.Add("LOCALSAVE=0");
        lines.Add("LOCALPATH=");
        ui.answerSave(file);
        ASSERT_TRUE(main->ItemMainSaveAsClick());
        // Cleared so that nothing is left modified when start() frees this window.
        main->Project()->Modified = false;
    }
    start();
    ui.answerOpen({file});
    // A wrong password is answered with the message, then a second prompt is cancelled, so the
    // project stays closed and never joins the recent list.
    ui.answerInput("wrong", "Insert Password").acknowledgeMessage("The password is wrong!").cancelInput();
    main->ItemMainOpenClick();
    EXPECT_FALSE(main->Project()->IsOpen());
    EXPECT_TRUE(main->RecentProjects().isEmpty());
    const auto& asked = ui.questions();
    const auto input = std::find_if(asked.begin(), asked.end(),
                                    [](const auto& q) { return q.kind == ScriptedUiService::Kind::Input; });
    ASSERT_NE(input, asked.end());
    EXPECT_EQ(input->caption, "Security Control...");
    EXPECT_TRUE(input->masked);

    // The password typed in lower case still opens a project whose hash was made from upper case.
    ui.answerOpen({file}).answerInput("opensesame");
    main->ItemMainOpenClick();
    EXPECT_TRUE(main->Project()->IsOpen());
    // With the master password the user is OWNER, and project security can be edited.
    EXPECT_EQ(main->Project()->CurrentUser, "OWNER");
    EXPECT_TRUE(main->Item("ItemPrjSetSec")->isEnabled());
    EXPECT_EQ(ui.pendingAnswers(), 0);
}

TEST_F(MainWindowTest, TheFolderAProjectNamesForItsLayoutsIsAskedAboutOnce)
{
    const QString file = path("Local.qvb");
    const QString local = path("layouts");
    ASSERT_TRUE(QDir().mkpath(local));
    {
        start();
        main->ItemMainNewClick();
        TStringList& lines = main->Project()->SecuritySettings;
        lines.Add("CHECKSEC=0");
        lines.Add("MASTERPASS=");
        lines.Add("LOCALSAVE=1");
        lines.Add("LOCALPATH=" + local);
        ui.answerSave(file);
        ASSERT_TRUE(main->ItemMainSaveAsClick());
        main->Project()->Modified = false;
    }
    // Opened: the folder named by the file is asked about; No keeps the
    // layouts beside the project file.
    start();
    // The confirm is matched by a fragment of its text; No keeps the layouts in the project's own
    // folder.
    ui.answerOpen({file}).answerConfirm(TConfirmResult::No, "keeps its window layouts in the folder");
    main->ItemMainOpenClick();
    ASSERT_TRUE(main->Project()->IsOpen());
    EXPECT_EQ(ui.pendingAnswers(), 0);
    EXPECT_TRUE(main->Project()->SaveLayouts());
    // Nothing written in the named folder confirms the No was followed.
    EXPECT_FALSE(QFile::exists(local + "/Local.QVP"));

    // The answer is kept: opening the project again asks nothing more.
    start();
    // Only questions asked from here on are checked, so answers from the first opening do not
    // count.
    const size_t asked = ui.questions().size();
    ui.answerOpen({file});
    main->ItemMainOpenClick();
    ASSERT_TRUE(main->Project()->IsOpen());
    EXPECT_EQ(ui.pendingAnswers(), 0);
    for (size_t i = asked; i < ui.questions().size(); ++i)
        EXPECT_NE(ui.questions()[i].kind, ScriptedUiService::Kind::Confirm) << ui.questions()[i].text.toStdString();
    EXPECT_TRUE(main->Project()->SaveLayouts());
    EXPECT_FALSE(QFile::exists(local + "/Local.QVP"));
}
