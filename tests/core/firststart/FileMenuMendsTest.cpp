// What a new user meets in the File menu: Save As asks about the file it
// really writes, every way out of a project ends in the look without
// project, a recent project that is gone is named, the project on the
// command line opens at the first start, and file dialogs start in a
// folder of the user's.
#include "core/mainwin/MainWindowFixture.h"

#include "core/MessRes.h"
#include "core/project/ProjectSecurity.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

using Kind = ScriptedUiService::Kind;

// A file that cannot be opened reads as an empty array, so a missing file compares as empty.
QByteArray contents(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed ASSERT here only returns from this helper; the calling test goes on.
void writeFile(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Counts the recorded questions of one kind, so a test can compare counts before and after an
// action.
int countOf(const ScriptedUiService& ui, Kind kind)
{
    int n = 0;
    for (const auto& q : ui.questions())
        n += q.kind == kind;
    return n;
}

} // namespace

TEST_F(MainWindowTest, SaveAsAsksBeforeReplacingTheFileItWrites)
{
    // Each case gives the typed name, a file already in the folder, whether overwriting is asked
    // and the file actually written; "Budget" or "Budget." gets ".QVB" added, while "Budget.qvb"
    // is kept as typed.
    const QByteArray old("old file");
    const struct {
        const char* typed;
        const char* present; // a file already there, or nullptr
        bool asked;
        const char* written;
    } cases[] = {
        {"Budget", nullptr, false, "Budget.QVB"},
        {"Budget", "Budget.QVB", true, "Budget.QVB"},
        {"Budget.", "Budget.QVB", true, "Budget.QVB"},
        // A file named as typed is not the one written: no question, and it stays.
        {"Budget", "Budget", false, "Budget.QVB"},
        {"Budget.qvb", "Budget.qvb", true, "Budget.qvb"},
        {"Budget.qvb", nullptr, false, "Budget.qvb"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " / " + (c.present ? c.present : "-"));
        QTemporaryDir folder;
        const QString typed = QDir(folder.path()).filePath(c.typed);
        const QString written = QDir(folder.path()).filePath(c.written);
        if (c.present)
            writeFile(QDir(folder.path()).filePath(c.present), old);
        start();
        main->ItemMainNewClick();
        ui.answerSave(typed);
        // When a question is expected, a Yes is queued for a confirmation that mentions the
        // written path.
        if (c.asked)
            ui.answerConfirm(TConfirmResult::Yes, written);
        const int confirmsBefore = countOf(ui, Kind::Confirm);
        ASSERT_TRUE(main->ItemMainSaveAsClick());
        EXPECT_EQ(countOf(ui, Kind::Confirm) - confirmsBefore, c.asked ? 1 : 0);
        EXPECT_EQ(main->Project()->FileName, written);
        // The written file no longer holds "old file", so the project was saved over it or made
        // new.
        EXPECT_NE(contents(written), old); // the project is there
        // When the existing file is not the written one, as with a plain "Budget" beside
        // Budget.QVB, it must keep its old contents.
        if (c.present && QString(c.present) != QString(c.written)) {
            EXPECT_EQ(contents(QDir(folder.path()).filePath(c.present)), old);
        }
        EXPECT_EQ(ui.pendingAnswers(), 0);
        // Destroying the main window lets each case begin with a fresh start().
        main.reset();
    }
}

TEST_F(MainWindowTest, SaveAsAnsweredNoKeepsTheFileAndAsksForAnotherName)
{
    const QString taken = path("Budget.QVB");
    writeFile(taken, "keep me");
    start();
    main->ItemMainNewClick();
    main->Project()->Modified = true;
    // No: the dialog comes back on the final name; cancelling it saves nothing.
    ui.answerSave(path("Budget")).answerConfirm(TConfirmResult::No, taken).cancelSave();
    EXPECT_FALSE(main->ItemMainSaveAsClick());
    EXPECT_EQ(contents(taken), "keep me");
    EXPECT_TRUE(main->Project()->Modified);
    EXPECT_EQ(ui.questions().back().fileOptions.fileName, taken);

    // Another name after the No is written.
    ui.answerSave(path("Budget")).answerConfirm(TConfirmResult::No).answerSave(path("Other"));
    ASSERT_TRUE(main->ItemMainSaveAsClick());
    EXPECT_EQ(main->Project()->FileName, path("Other.QVB"));
    EXPECT_EQ(contents(taken), "keep me");
    EXPECT_EQ(ui.pendingAnswers(), 0);
}

TEST_F(MainWindowTest, EveryWayOutOfAProjectShowsTheLookWithoutProject)
{
    // Builds and saves a project guarded by a master password; the password cases below open it
    // and refuse the password.
    const QString secured = path("Secured.qvb");
    {
        start();
        main->ItemMainNewClick();
        TStringList& lines = main->Project()->SecuritySettings;
        lines.Add("CHECKSEC=1");
        lines.Add("MASTERPASS=" + ProjectSecurity::HashPassword("OPENSESAME"));
        lines.Add("LOCALSAVE=0");
        lines.Add("LOCALPATH=");
        ui.answerSave(secured);
        ASSERT_TRUE(main->ItemMainSaveAsClick());
        main.reset();
    }
    const QString damaged = path("Damaged.qvb");
    // 300 bytes of 'x' form a file that cannot load as a project.
    writeFile(damaged, QByteArray(300, 'x'));

    enum class Way { Close, NewCancelled, OpenCancelled, PasswordRefused, DamagedFile, ReopenRefused };
    for (Way way : {Way::Close, Way::NewCancelled, Way::OpenCancelled, Way::PasswordRefused, Way::DamagedFile,
                    Way::ReopenRefused}) {
        SCOPED_TRACE(int(way));
        start();
        main->ItemMainNewClick();
        ASSERT_TRUE(main->Item("ItemProject")->isEnabled());
        switch (way) {
        case Way::Close:
            main->ItemMainCloseClick();
            break;
        case Way::NewCancelled:
            // Making the name-and-description step return false cancels New.
            main->EditNameAndDescription = [](const QString&, QString&, QString&) { return false; };
            main->ItemMainNewClick();
            break;
        case Way::OpenCancelled:
            ui.cancelOpen();
            main->ItemMainOpenClick();
            break;
        case Way::PasswordRefused:
            // Opens the secured project and cancels its password prompt.
            ui.answerOpen({secured}).cancelInput("Insert Password");
            main->ItemMainOpenClick();
            break;
        case Way::DamagedFile:
            ui.answerOpen({damaged});
            main->ItemMainOpenClick();
            break;
        case Way::ReopenRefused:
            // Reaches the same secured project through the Reopen menu and cancels its password
            // prompt.
            main->AddRecentProject(secured);
            ui.cancelInput("Insert Password");
            main->ReopenVoidItemClick(main->ReopenMenu()->actions().first());
            break;
        }
        TNorvexProject* project = main->Project();
        EXPECT_FALSE(project->IsOpen());
        ASSERT_NE(project->Root, nullptr);
        // The look without project is one root named ProjectNoName with seven folders and no
        // object of its own.
        EXPECT_EQ(main->TreeViewPrj()->topLevelItemCount(), 1);
        EXPECT_EQ(project->Root->Text(), Msg::ProjectNoName); // never a nameless root
        EXPECT_EQ(project->Root->Count(), 7);
        EXPECT_EQ(project->ObjectOfNode(project->Root), nullptr);
        for (const char* item : {"ItemMainSave", "ItemMainSaveAs", "ItemProject", "ItemSpeciali", "ItemPrjSetSec"})
            EXPECT_FALSE(main->Item(item)->isEnabled()) << item;
        for (const char* button : {"ToolButtonPrj", "ToolButtonSpec"})
            EXPECT_FALSE(main->ToolButton(button)->isEnabled()) << button;
        EXPECT_TRUE(main->ProjectFolder.isEmpty());
        EXPECT_EQ(ui.pendingAnswers(), 0);
        // Nothing of the closed project can be saved by a key that reaches Save.
        EXPECT_FALSE(main->ItemMainSaveClick());

        // New works from there as from the start.
        main->EditNameAndDescription = [](const QString&, QString& name, QString&) {
            name = "Again";
            return true;
        };
        main->ItemMainNewClick();
        EXPECT_TRUE(project->IsOpen());
        EXPECT_EQ(project->Root->Text(), "Again");
        EXPECT_TRUE(main->Item("ItemMainSaveAs")->isEnabled());
        main.reset();
    }
}

TEST_F(MainWindowTest, RecentProjectThatIsGoneIsNamedAsMissing)
{
    const QString gone = makeProjectFile("Gone.qvb", "Gone");
    start();
    main->AddRecentProject(gone);
    ASSERT_TRUE(QFile::remove(gone));
    // Reopening the removed file gives one message naming its native path as missing, and the
    // entry leaves the recent list.
    main->ReopenVoidItemClick(main->ReopenMenu()->actions().first());
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().first().contains(QDir::toNativeSeparators(gone))) << messages().first().toStdString();
    EXPECT_TRUE(messages().first().contains("missing"));
    EXPECT_TRUE(main->RecentProjects().isEmpty());
}

TEST_F(MainWindowTest, FirstStartOpensTheProjectNamedOnTheCommandLine)
{
    const QString named = makeProjectFile("Named.qvb", "Named");
    // No settings file exists yet, so this is the first start.
    ASSERT_FALSE(QFileInfo::exists(settingsPath()));
    start({named});
    main->FormActivate();
    EXPECT_EQ(main->Project()->FileName, named);
    EXPECT_EQ(main->Project()->Name, "Named");
    EXPECT_TRUE(main->Item("ItemMainSave")->isEnabled());
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(main->RecentProjects(), QStringList{named}) << "File > Reopen finds it again";
    main.reset();

    // A name that is no file says so, and leaves the look without project.
    const QString missing = path("NoSuch.qvb");
    // A command-line name with no file behind it yields one message naming the path, and no
    // project opens.
    start({missing});
    main->FormActivate();
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().first().contains(QDir::toNativeSeparators(missing)));
    EXPECT_TRUE(main->Project()->FileName.isEmpty());
    EXPECT_FALSE(main->Item("ItemProject")->isEnabled());
}

TEST_F(MainWindowTest, FileDialogsStartInTheUsersFolderThenTheLastOneUsed)
{
    start();
    main->ItemMainNewClick();
    ui.cancelOpen();
    main->ItemMainOpenClick();
    // The first Open dialog starts in an existing folder that is not the working directory, either
    // Documents or the home folder.
    const QString first = ui.questions().back().fileOptions.initialDir;
    EXPECT_TRUE(QFileInfo(first).isDir()) << first.toStdString();
    EXPECT_NE(QDir(first), QDir(QDir::currentPath()));
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    EXPECT_TRUE(QDir(first) == QDir(documents) || QDir(first) == QDir::home()) << first.toStdString();

    // A folder chosen in one dialog is where the next one starts.
    QTemporaryDir pictures;
    // The file chosen for ItemMainBackClick lies in a temporary folder; the Save As dialog that
    // follows must start there.
    ui.answerOpen({QDir(pictures.path()).filePath("paper.bmp")});
    main->ItemMainBackClick();
    main->ItemMainNewClick();
    ui.cancelSave();
    main->ItemMainSaveAsClick();
    EXPECT_EQ(ui.questions().back().fileOptions.initialDir, pictures.path());

    // Saving Kept into the fixture's folder makes that folder the start of the next Open dialog.
    ui.answerSave(path("Kept"));
    ASSERT_TRUE(main->ItemMainSaveAsClick());
    ui.cancelOpen();
    main->ItemMainOpenClick();
    EXPECT_EQ(ui.questions().back().fileOptions.initialDir, dir.path());

    // A project opened at start leaves its folder to the dialogs, also once closed.
    main.reset();
    // A project opened from the command line sets the dialogs' folder to its own, and closing it
    // keeps that folder.
    start({path("Kept.QVB")});
    main->FormActivate();
    main->ItemMainCloseClick();
    ui.cancelOpen();
    main->ItemMainOpenClick();
    EXPECT_EQ(ui.questions().back().fileOptions.initialDir, dir.path());
}
