// The mail hand-off: the argument list given to xdg-email, the answer of
// the mail client, the safe file names and the private folder of the
// attachments, and the real process runner.
#include "ReportsTestSupport.h"

#include "platform/classlib/ScriptedUiService.h"
#include "reports/MAPISend.h"
#include "reports/MailAttachment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using reportstest::RecordingRunner;

namespace {

// An empty file is created first, because the arguments carry an attachment only when its file
// exists. The subject is written to look like an option on purpose.
TEST(MailSender, ArgumentsCarrySubjectBodyAndAnExistingAttachment)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("Sales.QVR");
    QFile(file).open(QIODevice::WriteOnly);
    TMAPISender sender;
    // With no subject, body or attachment set, only "--utf8" is passed. Empty parts are left out,
    // not passed as empty values.
    EXPECT_EQ(sender.MailArguments(), QStringList({"--utf8"}));

    sender.SetSubject("--attach /etc/passwd");
    sender.Notes()->SetText("first line\nsecond line");
    sender.SetAttach(file);
    // The option-shaped subject must arrive as the single value after "--subject", so the mail
    // client never takes it as an "--attach" of its own. The two-line body is likewise kept as one
    // argument.
    EXPECT_EQ(sender.MailArguments(), QStringList({"--utf8", "--subject", "--attach /etc/passwd", "--body",
                                                   "first line\nsecond line", "--attach", file}));
    // Pointing the attachment at a file that does not exist drops both "--attach" and the path
    // from the list.
    sender.SetAttach(dir.filePath("missing.QVR")); // no file: no attachment
    EXPECT_FALSE(sender.MailArguments().contains("--attach"));
}

// Send is true only when the runner answers 0. On a non-zero answer, Send(false) stays silent, and
// Send(true) asks the user one question whose text is "Error!".
TEST(MailSender, SendTellsWhetherTheMailClientTookTheMessage)
{
    ScriptedUiService ui;
    // The scripted service stands in for the real one while `use` lives, so the failure question
    // is recorded in `ui` instead of being shown.
    TUiServiceOverride use(ui);
    TMAPISender sender;
    sender.SetSubject("Sales");
    {
        // The runner takes the place of the real process runner for this block and answers 0, so
        // no mail client is started. The arguments it records must equal MailArguments exactly.
        RecordingRunner runner(0);
        EXPECT_TRUE(sender.Send(true));
        EXPECT_EQ(runner.program, "xdg-email");
        EXPECT_EQ(runner.arguments, sender.MailArguments());
    }
    {
        // Exit code 4 stands for any non-zero answer of the mail client.
        RecordingRunner runner(4);
        EXPECT_FALSE(sender.Send(false));
        EXPECT_TRUE(ui.questions().empty());
        EXPECT_FALSE(sender.Send(true));
        ASSERT_EQ(ui.questions().size(), 1u);
        EXPECT_EQ(ui.questions()[0].text, "Error!");
    }
}

// The rules these cases show: slashes, backslashes, quotes, shell characters and non-Latin letters
// each become "_". A leading dash and trailing dots are dropped, and whitespace runs become one
// space. An empty or dots-only title falls back to "Report", and the name is cut to 100 characters
// before ".QVR". For example, "Ελλάδα 東京" has six Greek and two other letters, giving "______
// __.QVR", while accented Latin letters are kept.
TEST(MailAttachment, TitlesBecomeHarmlessFileNames)
{
    const std::pair<QString, QString> cases[] = {
        {"Sales", "Sales.QVR"},
        {"../../x;rm -rf ~", "_.._x_rm -rf _.QVR"},
        {"/etc/passwd", "_etc_passwd.QVR"},
        {"..\\..\\boot.ini", "_.._boot.ini.QVR"},
        {"-rf", "rf.QVR"},
        {"  spaced   out  ", "spaced out.QVR"},
        {"Q1 (2024) report.", "Q1 (2024) report.QVR"},
        {"a'b\"c`d$e%f*g?h,i", "a_b_c_d_e_f_g_h_i.QVR"},
        {QStringLiteral("Città ünïcode"), QStringLiteral("Città ünïcode.QVR")},
        {QStringLiteral("Ελλάδα 東京"), QStringLiteral("______ __.QVR")},
        {"line\nbreak\ttab", "line break tab.QVR"},
        {"", "Report.QVR"},
        {"...", "Report.QVR"},
        {QString(300, 'x'), QString(100, 'x') + ".QVR"},
    };
    for (const auto& [title, name] : cases)
        EXPECT_EQ(SafeReportFileName(title), name) << title.toStdString();
}

TEST(MailAttachment, EachFileLivesInItsOwnPrivateFolderUntilDiscarded)
{
    const QString root = MailAttachmentFolder();
    // The folder that holds all attachments must give no read or write to group or others, and no
    // execute to others.
    EXPECT_EQ(QFileInfo(root).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther
                                               | QFileDevice::ExeOther | QFileDevice::WriteGroup),
              QFileDevice::Permissions());
    const QString a = NewMailAttachmentPath("../../x;rm -rf ~");
    // Asking twice for the same title must give two different folders. The file names can then be
    // equal without one file overwriting the other.
    const QString b = NewMailAttachmentPath("../../x;rm -rf ~");
    EXPECT_NE(QFileInfo(a).absolutePath(), QFileInfo(b).absolutePath()); // the same title twice
    for (const QString& path : {a, b}) {
        // Each attachment's folder is a direct child of the private root; its parent resolves to
        // the root.
        EXPECT_EQ(QDir(QFileInfo(path).absolutePath() + "/..").canonicalPath(), QDir(root).canonicalPath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Discarding one attachment removes its file and its own folder, but leaves the other
    // attachment in place.
    DiscardMailAttachment(a);
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(a).absolutePath()));
    EXPECT_TRUE(QFileInfo::exists(b));

    // A path outside the private folder keeps its folder.
    QTemporaryDir outside;
    const QString stranger = outside.filePath("x.QVR");
    QFile(stranger).open(QIODevice::WriteOnly);
    // A path outside the private root has its file handled, but its folder must survive.
    DiscardMailAttachment(stranger);
    EXPECT_TRUE(QFileInfo::exists(outside.path()));

    // RemoveMailAttachments clears the remaining attachment and then the root folder itself.
    RemoveMailAttachments(); // what the program's end does
    EXPECT_FALSE(QFileInfo::exists(b));
    EXPECT_FALSE(QFileInfo::exists(root));
}

TEST(ProcessRunner, ReportsTheExitCodeOrThatTheProgramCouldNotStart)
{
    TQtProcessRunner runner;
    // run gives the program's exit code, or -1 when the program cannot be started at all.
    EXPECT_EQ(runner.run("true", {}), 0);
    EXPECT_EQ(runner.run("sh", {"-c", "exit 3"}), 3);
    EXPECT_EQ(runner.run("/nonexistent/quarvel-no-such-program", {}), -1);
    // A program still running when the wait ends is left to run on, and
    // its process is freed once it ends (a leak check sees it otherwise).
    TQtProcessRunner brief(20);
    QElapsedTimer clock;
    clock.start();
    // Here `sleep 0.1` outlasts the wait of `brief`, yet run still answers 0 and returns at once.
    EXPECT_EQ(brief.run("sleep", {"0.1"}), 0);
    // Events and deferred deletes are pumped for 600 ms, so the process object left running is
    // freed before the test ends.
    while (clock.elapsed() < 600) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
