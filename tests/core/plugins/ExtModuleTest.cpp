/*
 * Tests for external modules. A definition is three CRLF-ended lines: mode, path, and function or
 * parameters. FullPath resolves the path against the project folder (mode 0) or the program folder
 * (mode 1), or takes it as a full path (mode 2). Run either calls a named function in a library or
 * starts a program whose parameters are split without a shell, after a confirmation through the UI
 * service. A scripted UI service supplies the user's answers, and the test library writes a marker
 * file when its function runs. The TFormNewExtMod tests check how a chosen file sets the mode and
 * the stored path.
 */
#include "PlugInTestFiles.h"

#include "core/MessRes.h"
#include "core/mainwin/ExtModule.h"
#include "core/mainwin/FNewExtM.h"
#include "platform/classlib/FileDialogFilter.h"
#include "platform/classlib/ScriptedUiService.h"

#include <QBuffer>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

namespace {

TEST(ExternalModuleTest, DefinitionIsThreeLinesOfText)
{
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    // Each field is followed by CRLF; backslashes and quotes are written as given.
    ExternalModule::Write({1, QStringLiteral("\\bin\\tool"), QStringLiteral("-a \"b c\"")}, stream);
    EXPECT_EQ(stream.data(), "1\r\n\\bin\\tool\r\n-a \"b c\"\r\n");
    stream.seek(0);
    const TExternalModuleDef read = ExternalModule::Read(stream);
    EXPECT_EQ(read.Mode, 1);
    EXPECT_EQ(read.Path, "\\bin\\tool");
    EXPECT_EQ(read.Function, "-a \"b c\"");

    // An empty stream, a non-numeric mode and a lone "7" line each read back with the
    // RelativeToProject mode.
    for (const QByteArray& damaged : {QByteArray(), QByteArray("x\r\n/p\r\n"), QByteArray("7\r\n")}) {
        QBuffer other;
        other.setData(damaged);
        other.open(QIODevice::ReadOnly);
        EXPECT_EQ(ExternalModule::Read(other).Mode, TExternalModuleDef::RelativeToProject) << damaged.data();
    }
}

TEST(ExternalModuleTest, FullPathByMode)
{
    struct Case {
        int mode;
        const char* path;
        const char* project;
        const char* program;
        const char* expected;
    };
    // Backslashes become slashes, and the base folder joins with or without its trailing slash:
    // "\Mods\tool" with "/prj" gives "/prj/Mods/tool". An empty string means no usable path.
    const Case cases[] = {
        {0, "\\Mods\\tool", "/prj", "/app/", "/prj/Mods/tool"},
        {0, "Mods/tool", "/prj/", "/app/", "/prj/Mods/tool"},
        {1, "\\lib\\x.so", "/prj", "/app/", "/app/lib/x.so"},
        {2, "/opt/x/run", "/prj", "/app/", "/opt/x/run"},
        {0, "\\tool", "", "/app/", ""}, // a project without file has no folder
        {2, "", "/prj", "/app/", ""},
        // The absolute mode takes a full path only: a relative one would
        // name a file in the current folder, and a program on the PATH run.
        {2, "./tool", "/prj", "/app/", ""},
        {2, "tool", "/prj", "/app/", ""},
        {2, "bin\\tool", "/prj", "/app/", ""},
        // A relative base folder still gives a full path.
        {1, "tool", "/prj", "app", "<cwd>/app/tool"},
    };
    // "<cwd>" is replaced by the current folder, so program folder "app" with "tool" gives
    // currentPath/app/tool.
    for (const Case& c : cases)
        EXPECT_EQ(ExternalModule::FullPath({c.mode, QString::fromLatin1(c.path), QString()},
                                           QString::fromLatin1(c.project), QString::fromLatin1(c.program)),
                  QString::fromLatin1(c.expected).replace(QStringLiteral("<cwd>"), QDir::currentPath()))
            << c.mode << " " << c.path;
}

TEST(ExternalModuleTest, ParametersSplitWithoutAShell)
{
    // Whitespace separates arguments. A double quote groups text even in mid-word ("pre\"fix
    // mid\"post" becomes one "prefix midpost"). Two quotes inside quotes give one quote, and an
    // empty pair gives an empty argument. Semicolons, $, backticks and single quotes pass
    // literally because no shell reads them.
    const std::pair<QString, QStringList> cases[] = {
        {"", {}},
        {"  one   two ", {"one", "two"}},
        {"\"two words\" a;b $HOME `x` 'q'", {"two words", "a;b", "$HOME", "`x`", "'q'"}},
        {"\"say \"\"hi\"\"\" \"\" end", {"say \"hi\"", "", "end"}},
        {"pre\"fix mid\"post", {"prefix midpost"}},
    };
    for (const auto& [line, arguments] : cases)
        EXPECT_EQ(ExternalModule::SplitParameters(line), arguments) << line.toStdString();
}

TEST(ExternalModuleTest, LibraryOrProgramByName)
{
    // Only the file name's extension counts, in any case: .so, including versioned forms like
    // .so.1.2, .DLL and .QVL. A ".so" in a folder name or before another extension does not count.
    for (const char* library : {"/a/libx.so", "/a/libx.so.1.2", "/a/X.DLL", "/a/p.QVL"})
        EXPECT_TRUE(ExternalModule::IsLibrary(QString::fromLatin1(library))) << library;
    for (const char* program : {"/a/tool", "/a/run.sh", "/a/X.EXE", "/a/so.txt", "/a.so/tool"})
        EXPECT_FALSE(ExternalModule::IsLibrary(QString::fromLatin1(program))) << program;
}

// Each test gets its own temporary folder with the test library installed under app. The marker
// variable points qv_test_touch at dir/touched, and TearDown removes it again.
class RunExternalModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(installTestFile(dir.filePath("app"), QStringLiteral("libTpExtModule.so")));
        qputenv("QV_TEST_EXTMOD_MARKER", QFile::encodeName(marker()));
    }
    void TearDown() override { qunsetenv("QV_TEST_EXTMOD_MARKER"); }
    QString marker() const { return dir.filePath(QStringLiteral("touched")); }
    void run(const TExternalModuleDef& def)
    {
        ExternalModule::Run(def, dir.filePath(QStringLiteral("prj")), dir.filePath(QStringLiteral("app")));
    }

    QTemporaryDir dir;
    ScriptedUiService ui{false};
    // Members are destroyed in reverse order, so the override ends before the scripted service it
    // refers to goes away.
    TUiServiceOverride useUi{ui};
};

TEST_F(RunExternalModuleTest, LibraryFunctionRunsAfterTheQuestion)
{
    const TExternalModuleDef def{1, QStringLiteral("\\libTpExtModule.so"), QStringLiteral("qv_test_touch")};
    ui.answerConfirm(TConfirmResult::No, QStringLiteral("qv_test_touch"));
    run(def);
    // When the confirmation is declined, the function is never called.
    EXPECT_FALSE(QFile::exists(marker())) << "declined: nothing runs";

    // Mode 1 resolves "\libTpExtModule.so" to dir/app/libTpExtModule.so.
    ui.answerConfirm(TConfirmResult::Yes, dir.filePath(QStringLiteral("app/libTpExtModule.so")));
    run(def);
    EXPECT_TRUE(QFile::exists(marker()));

    // A function the library lacks does nothing and says nothing more.
    QFile::remove(marker());
    ui.answerConfirm(TConfirmResult::Yes, QStringLiteral("qv_no_such_function"));
    run({1, QStringLiteral("/libTpExtModule.so"), QStringLiteral("qv_no_such_function")});
    EXPECT_FALSE(QFile::exists(marker()));
    // No answers are left pending, so exactly the queued questions were asked and no message
    // followed the missing function.
    EXPECT_EQ(ui.pendingAnswers(), 0);
}

TEST_F(RunExternalModuleTest, MissingFileIsReported)
{
    // Mode 0 resolves to dir/prj/nothing.so, which does not exist, and mode 2 with an empty path
    // resolves to nothing. Each gives one not-found message and no question.
    ui.acknowledgeMessage(Msg::ExternModuleNotFound);
    run({0, QStringLiteral("\\nothing.so"), QStringLiteral("f")});
    ui.acknowledgeMessage(Msg::ExternModuleNotFound);
    run({2, QString(), QString()});
    EXPECT_EQ(ui.pendingAnswers(), 0);
}

TEST_F(RunExternalModuleTest, AnAbsoluteModuleWithARelativePathRunsNothing)
{
    // A program "tool" in the current folder; the one on the PATH would run.
    const QString here = QDir::currentPath();
    const QString folder = dir.filePath(QStringLiteral("cwd"));
    QDir().mkpath(folder);
    QFile script(folder + QStringLiteral("/tool"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\ntouch \"$QV_TEST_EXTMOD_MARKER\"\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(QDir::setCurrent(folder));
    // In mode 2 both relative spellings resolve to empty, so not-found is reported before any
    // question. The script here would create the marker if it were started.
    for (const char* path : {"./tool", "tool"}) {
        SCOPED_TRACE(path);
        ui.acknowledgeMessage(Msg::ExternModuleNotFound); // no question: nothing to ask about
        run({2, QString::fromLatin1(path), QString()});
        EXPECT_EQ(ui.pendingAnswers(), 0);
    }
    QDir::setCurrent(here);
    // Waiting 200 ms gives a program started by mistake time to create the marker before the
    // check.
    QThread::msleep(200);
    EXPECT_FALSE(QFile::exists(marker()));
}

TEST_F(RunExternalModuleTest, TheDialogRefusesAStoredRelativePathInTheAbsoluteMode)
{
    TFormNewExtMod dialog(dir.filePath(QStringLiteral("prj")), dir.filePath(QStringLiteral("app")));
    QBuffer stored;
    stored.setData("2\r\n./tool\r\n-v\r\n");
    stored.open(QIODevice::ReadOnly);
    // A stored mode-2 definition with a relative path loads, but accept shows a message and leaves
    // the dialog not accepted.
    dialog.LoadDefinition(stored);
    dialog.EditName()->setText(QStringLiteral("Tool"));
    ui.acknowledgeMessage(QStringLiteral("\"./tool\" is not a full path"));
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(ui.pendingAnswers(), 0);
    // Chosen again, it is stored by its full path and taken.
    const QString tool = dir.filePath(QStringLiteral("app/libTpExtModule.so"));
    // answerOpen supplies the file chosen in the open dialog; its full path is stored in mode 2
    // and accepted.
    ui.answerOpen({tool});
    dialog.BtnOpenModClick();
    EXPECT_EQ(dialog.EditModPath()->text(), tool);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(RunExternalModuleTest, ProgramGetsItsParametersIntact)
{
    // The program writes its arguments, one a line, beside itself.
    const QString program = dir.filePath(QStringLiteral("prj/tools/echo args"));
    QDir().mkpath(QFileInfo(program).absolutePath());
    QFile script(program);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/args.tmp\"\n"
                 "mv \"$(dirname \"$0\")/args.tmp\" \"$(dirname \"$0\")/args.txt\"\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    ui.answerConfirm(TConfirmResult::Yes, program);
    run({0, QStringLiteral("\\tools\\echo args"), QStringLiteral("\"two words\" a;b 'q' \"say \"\"hi\"\"\"")});
    const QString out = dir.filePath(QStringLiteral("prj/tools/args.txt"));
    QElapsedTimer waited;
    waited.start();
    // The program runs apart from this thread, so the output is polled for up to 10 seconds.
    while (!QFile::exists(out) && waited.elapsed() < 10000)
        QThread::msleep(20);
    QFile result(out);
    ASSERT_TRUE(result.open(QIODevice::ReadOnly)) << "the program did not run";
    // One argument per line: the grouped words, "a;b" and "'q'" literally, and the doubled quotes
    // reduced to one.
    EXPECT_EQ(QString::fromUtf8(result.readAll()), "two words\na;b\n'q'\nsay \"hi\"\n");
}

TEST_F(RunExternalModuleTest, DialogTakesTheChosenFileByMode)
{
    const QString project = dir.filePath(QStringLiteral("prj"));
    const QString program = dir.filePath(QStringLiteral("app"));
    TFormNewExtMod dialog(project, program);
    EXPECT_EQ(dialog.CBPathRel()->currentIndex(), 0);
    // Whatever the module held before, the dialog opens on a filter that
    // lists (and so lets the user pick or type) programs and libraries alike.
    auto passesBoth = [&] {
        const TFileDialogOptions& asked = ui.questions().back().fileOptions;
        const QStringList filters = qtFileFilters(asked.filter);
        const QString chosen = filters.value(asked.filterIndex - 1);
        const QString patterns = chosen.mid(chosen.lastIndexOf('(') + 1).chopped(1);
        for (const QString& name : {QStringLiteral("tool"), QStringLiteral("libx.so"), QStringLiteral("libx.so.2")}) {
            bool passed = false;
            for (const QString& pattern : patterns.split(' '))
                passed = passed || QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern),
                                                      QRegularExpression::CaseInsensitiveOption)
                                       .match(name)
                                       .hasMatch();
            EXPECT_TRUE(passed) << name.toStdString() << " is not listed by " << chosen.toStdString();
        }
    };
    struct Case {
        int mode;
        QString chosen;
        int modeAfter;
        QString stored;
        QString label;
    };
    // A file inside the base folder is stored relative with a leading slash. The label reads
    // Parameters for programs and Function for libraries, and mode 2 keeps the full path.
    const Case cases[] = {
        {0, project + "/sub/tool", 0, "/sub/tool", "Parameters"},
        {1, program + "/libTpExtModule.so", 1, "/libTpExtModule.so", "Function"},
        {2, program + "/libTpExtModule.so", 2, program + "/libTpExtModule.so", "Function"},
        // Outside the base folder the file is taken as chosen, absolute.
        {0, program + "/run", 2, program + "/run", "Parameters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen.toStdString());
        dialog.CBPathRel()->setCurrentIndex(c.mode);
        // Changing the mode clears the stored path.
        dialog.CBPathRelChange();
        EXPECT_TRUE(dialog.EditModPath()->text().isEmpty());
        ui.answerOpen({c.chosen});
        dialog.BtnOpenModClick();
        EXPECT_EQ(dialog.CBPathRel()->currentIndex(), c.modeAfter);
        EXPECT_EQ(dialog.EditModPath()->text(), c.stored);
        EXPECT_EQ(dialog.LabelFunc()->text(), c.label);
        passesBoth();
    }
    // Choosing again for a stored library or a stored program.
    dialog.CBPathRel()->setCurrentIndex(2);
    // Choosing twice in mode 2 checks that the next open dialog, opened after a library or a
    // program was stored, still offers a filter passing both kinds.
    for (const QString& chosen : {program + "/libTpExtModule.so", program + "/run"}) {
        SCOPED_TRACE(chosen.toStdString());
        ui.answerOpen({chosen});
        dialog.BtnOpenModClick();
        ui.answerOpen({chosen});
        dialog.BtnOpenModClick();
        passesBoth();
    }

    // Saved and loaded again in another dialog.
    dialog.EditFunc()->setText(QStringLiteral("-v \"x y\""));
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    // Saving and loading in a new dialog keeps mode 2, the path and the parameters. The label
    // follows the file's kind, so a program gives Parameters.
    dialog.SaveDefinition(stream);
    stream.seek(0);
    TFormNewExtMod again(project, program);
    again.LoadDefinition(stream);
    EXPECT_EQ(again.CBPathRel()->currentIndex(), 2);
    EXPECT_EQ(again.EditModPath()->text(), program + "/run");
    EXPECT_EQ(again.EditFunc()->text(), "-v \"x y\"");
    EXPECT_EQ(again.LabelFunc()->text(), "Parameters");
}

} // namespace
