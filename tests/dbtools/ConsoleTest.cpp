// The SQL console: what Execute does with selections and scripts, the
// confirmation, find and replace in the editor, and script files.

#include "ToolTestSupport.h"
#include "components/editor/EditorStrings.h"
#include "components/editor/KQEditor.h"
#include "datasets/DBChooser.h"
#include "datasets/EnhQuery.h"
#include "dbtools/ConsoleWords.h"
#include "dbtools/FConsoleSQL.h"
#include "dbtools/FindReplaceDialog.h"
#include "platform/classlib/ScriptedUiService.h"
#include "platform/controls/ControlTypes.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTabWidget>

#include <csignal>
#include <sys/resource.h>

namespace {

// Each test starts with an items table of two rows; the name 'a;b' holds a semicolon to test how
// statements are split.
class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The setup database closes at the end of SetUp, before chooseLite connects the console.
        TDatabase setup;
        setup.SetDatabaseName(QStringLiteral("DBT_CONSOLESETUP"));
        setup.SetAliasName(QStringLiteral("DBT_LITE"));
        ExecOn(setup, {QStringLiteral("create table items (id integer, name varchar(20))"),
                       QStringLiteral("insert into items values (1, 'a;b')"), QStringLiteral("insert into items values (2, 'c')")});
    }

    void chooseLite() { console.Chooser()->SelectAlias(QStringLiteral("DBT_LITE")); }

    // Members are built in declaration order, so the UI override is in place before the console is
    // created, and it is removed only after the console is destroyed.
    ToolAliases aliases{false};
    ScriptedUiService ui;
    TUiServiceOverride use{ui};
    TFormConsoleSQL console;
};

TEST_F(ConsoleTest, NothingChosenIsRefused)
{
    console.SetScriptText(QStringLiteral("delete from items"));
    // With no database chosen, Execute refuses and runs nothing.
    console.BtnExecuteClick();
    ASSERT_EQ(ui.questions().size(), 1u);
    EXPECT_EQ(ui.questions()[0].text, QStringLiteral("You must select the target database!"));
}

TEST_F(ConsoleTest, SelectionAfterACommentLineOpensInTheGrid)
{
    chooseLite();
    // The leading comment line is skipped. The trailing "--" comment and the final ";" stay part
    // of the one selection.
    console.SetScriptText(QStringLiteral("/* every item */\nselect * from items -- all of them\nwhere id > 0;"));
    console.BtnExecuteClick();
    EXPECT_TRUE(ui.questions().empty()) << "a selection runs without a confirmation";
    EXPECT_TRUE(console.Query()->Active());
    // The record count label starts with a space.
    EXPECT_EQ(console.LabelRecCount()->text(), QStringLiteral(" 2 Records"));
    // Page index 1 is the grid page that shows the open query.
    EXPECT_EQ(console.PageControl()->currentIndex(), 1);
    // The caption is the alias, then "Select ... From ", then the selection's text from its "from"
    // onward.
    EXPECT_EQ(console.ExportCaption(),
              QStringLiteral("DBT_LITE - [Select ... From from items -- all of them\nwhere id > 0;]"));

    // A selection followed by more statements is refused, not run as a script.
    console.SetScriptText(QStringLiteral("select * from items; delete from items"));
    console.BtnExecuteClick();
    ASSERT_EQ(ui.questions().size(), 1u);
    EXPECT_EQ(ui.questions()[0].messageKind, TMessageKind::Warning);
    EXPECT_FALSE(console.Query()->Active());
    EXPECT_EQ(RowCount(*console.Database(), QStringLiteral("items")), 2);
}

TEST_F(ConsoleTest, ScriptAsksWithTheCountAndRollsBackOnAFailingStatement)
{
    chooseLite();
    // Three statements count: comment lines are not statements, and the ';' inside 'x;y' does not
    // split one.
    console.SetScriptText(QStringLiteral("insert into items values (3, 'x;y');\n"
                                         "-- a comment line\n"
                                         "insert into nowhere values (4);\n"
                                         "update items set name = 'z'; -- trailing comment\n"));
    // The scripted Yes answers a confirmation expected to contain "3 statement(s) will run".
    ui.answerConfirm(TConfirmResult::Yes, QStringLiteral("3 statement(s) will run"));
    console.BtnExecuteClick();
    ASSERT_EQ(ui.questions().size(), 2u);
    // The second question is the error for statement 2, the insert into a missing table.
    EXPECT_EQ(ui.questions()[1].messageKind, TMessageKind::Error);
    EXPECT_TRUE(ui.questions()[1].text.contains(QStringLiteral("Statement 2 of 3"))) << ui.questions()[1].text.toStdString();
    // Two rows remain: the first insert was rolled back with the rest of the script.
    EXPECT_EQ(RowCount(*console.Database(), QStringLiteral("items")), 2);

    // Declining runs nothing.
    console.SetScriptText(QStringLiteral("delete from items; delete from items"));
    ui.answerConfirm(TConfirmResult::No, QStringLiteral("2 statement(s)"));
    console.BtnExecuteClick();
    EXPECT_EQ(RowCount(*console.Database(), QStringLiteral("items")), 2);

    // The semicolons inside the literals 'a;b' and ';' do not split statements. One row is deleted
    // and one is inserted, so two rows remain.
    console.SetScriptText(QStringLiteral("delete from items where name = 'a;b'; insert into items values (9, ';')"));
    ui.answerConfirm(TConfirmResult::Yes);
    console.BtnExecuteClick();
    // No scripted answer is left unused, so the confirmation was asked exactly once.
    EXPECT_EQ(ui.pendingAnswers(), 0);
    EXPECT_EQ(ui.questions().back().text, QStringLiteral("2 statement(s) executed."));
    // The table argument carries a where clause here, which counts only the row whose name is ';'.
    EXPECT_EQ(RowCount(*console.Database(), QStringLiteral("items where name = ';'")), 1);
    EXPECT_EQ(RowCount(*console.Database(), QStringLiteral("items")), 2);
}

TEST_F(ConsoleTest, FindAndReplaceKeepOffsetsRightForAnyLetter)
{
    // ß changes length under case folding, so a case-blind search must still map each match to its
    // true offsets in the original text.
    console.SetScriptText(QStringLiteral("select 'Straße' from t;\nupdate t set a = 'STRAßE', b = 'straße'"));
    TKQEditor* editor = console.MemoScript();
    editor->SetCaret(0, 0);
    console.FindDialog()->SetFindText(QStringLiteral("straße"));
    ASSERT_TRUE(console.FindNextInScript());
    EXPECT_EQ(editor->SelectionText(), QStringLiteral("Straße"));
    ASSERT_TRUE(console.FindNextInScript());
    EXPECT_EQ(editor->SelectionText(), QStringLiteral("STRAßE"));
    // With match case on, the search continues from the current match and finds only the
    // lower-case spelling.
    console.FindDialog()->SetMatchCase(true);
    ASSERT_TRUE(console.FindNextInScript());
    EXPECT_EQ(editor->SelectionText(), QStringLiteral("straße"));
    // Past the last match the search fails and leaves no selection.
    EXPECT_FALSE(console.FindNextInScript());
    EXPECT_EQ(editor->SelectionLength(), 0);

    // SetCaret(3, 0) puts the caret at offset 3, which the check at the end expects to see
    // restored.
    editor->SetCaret(3, 0);
    console.ReplaceDialog()->SetFindText(QStringLiteral("STRASSE"));
    console.ReplaceDialog()->SetReplaceText(QStringLiteral("Weg"));
    console.ReplaceAll();
    EXPECT_EQ(console.ScriptText(), QStringLiteral("select 'Straße' from t;\nupdate t set a = 'STRAßE', b = 'straße'"))
        << "ß is not SS";
    console.ReplaceDialog()->SetFindText(QStringLiteral("straße"));
    // Case-blind replace-all changes all three spellings.
    console.ReplaceAll();
    EXPECT_EQ(console.ScriptText(), QStringLiteral("select 'Weg' from t;\nupdate t set a = 'Weg', b = 'Weg'"));
    EXPECT_EQ(editor->CaretOffset(), 3) << "the caret goes back where it was";
}

TEST_F(ConsoleTest, EditorKeysOpenFindAndReplaceWithTheWordAtTheCaret)
{
    console.SetScriptText(QStringLiteral("select name from items where name = 'x'"));
    TKQEditor* editor = console.MemoScript();
    // Column 8 lies inside the first "name", which becomes the find text.
    editor->SetCaret(8, 0);
    quint16 key = 0x46; // F
    editor->KeyDown(key, ssCtrl);
    EXPECT_TRUE(console.FindDialog()->isVisible());
    EXPECT_EQ(console.FindDialog()->FindText(), QStringLiteral("name"));
    key = 0x72; // F3
    // F3 goes to the next "name", so the caret ends right after the second one.
    editor->KeyDown(key, 0);
    EXPECT_EQ(editor->CaretOffset(), int(QStringLiteral("select name from items where name").size()));
    key = 0x52; // R
    editor->KeyDown(key, ssCtrl);
    EXPECT_TRUE(console.ReplaceDialog()->isVisible());
    EXPECT_EQ(console.ScriptText(), QStringLiteral("select name from items where name = 'x'")) << "keys handled insert nothing";
}

TEST_F(ConsoleTest, ScriptFilesSaveWithExtensionAndOpenEitherEncoding)
{
    console.SetScriptText(QStringLiteral("select 'Straße'\nfrom t"));
    const QString base = aliases.dir.filePath(QStringLiteral("script"));
    ui.answerSave(base);
    // Saving adds ".SQL" to a name without an extension and writes UTF-8 with CRLF line ends,
    // including one after the last line.
    console.BtnSaveSQLClick();
    QFile saved(base + QStringLiteral(".SQL"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QStringLiteral("select 'Straße'\r\nfrom t\r\n").toUtf8());
    saved.close();


    QFile legacy(aliases.dir.filePath(QStringLiteral("old.sql")));
    ASSERT_TRUE(legacy.open(QIODevice::WriteOnly));
    // ß is written as a single byte that is not valid UTF-8; opening the file must still read it
    // as ß.
    legacy.write("select 'Stra\xDF" "e'\r\n");
    legacy.close();
    ui.answerOpen({legacy.fileName()});
    console.BtnOpenClick();
    EXPECT_EQ(console.ScriptText().trimmed(), QStringLiteral("select 'Straße'"));

    // After clearing, the editor holds one empty line.
    console.BtnClearClick();
    EXPECT_EQ(console.MemoScript()->Lines()->Count(), 1);
    EXPECT_EQ(console.ScriptText(), QString());
}

// Lowers the largest file size this process may write for its lifetime, so
// that a write fails midway as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // The old limit and the old SIGXFSZ handler are saved so the destructor can restore both.
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldSignal = signal(SIGXFSZ, SIG_IGN); // the write fails instead of ending the process
        rlimit lowered = m_old;
        lowered.rlim_cur = bytes;
        // Only the soft limit is lowered; the hard limit stays, so the destructor can raise the
        // soft limit back.
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        signal(SIGXFSZ, m_oldSignal);
    }

private:
    rlimit m_old{};
    sighandler_t m_oldSignal = nullptr;
};

TEST_F(ConsoleTest, ASaveThatFailsMidwayKeepsTheOldScriptWhole)
{
    const QString path = aliases.dir.filePath(QStringLiteral("kept.SQL"));
    const QByteArray old = "select 1\r\n";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(old);
    }
    // Each line is 12 characters, so 2000 lines make about 24000 bytes, far past the 4096-byte
    // limit.
    console.SetScriptText(QStringLiteral("select 'x';\n").repeated(2000)); // about 24 KB
    // The save dialog receives the path, and the overwrite confirmation, expected to mention
    // "already exists", receives Yes.
    ui.answerSave(path).answerConfirm(TConfirmResult::Yes, QStringLiteral("already exists"));
    {
        // The limit holds only during the save; it is lifted when this block ends.
        const FileSizeLimit limit(4096);
        console.BtnSaveSQLClick();
    }
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The old contents are still there byte for byte.
    EXPECT_EQ(kept.readAll(), old);
    ASSERT_FALSE(ui.questions().empty());
    EXPECT_EQ(ui.questions().back().messageKind, TMessageKind::Error);
    EXPECT_TRUE(ui.questions().back().text.contains(path)) << ui.questions().back().text.toStdString();
    // Only the original file matches "kept*", so no temporary file is left beside it.
    EXPECT_EQ(QDir(aliases.dir.path()).entryList({QStringLiteral("kept*")}, QDir::Files),
              QStringList({QStringLiteral("kept.SQL")}))
        << "no half-written file is left beside it";
}

TEST(ConsoleWordLists, AsTheEditorReceivesThem)
{
    const QStringList reserved = ConsoleReservedWords();
    // The list holds 244 entries including two "db_key", which the editor also receives as 244.
    EXPECT_EQ(reserved.size(), 244);
    EXPECT_EQ(reserved.count(QStringLiteral("db_key")), 2);
    EXPECT_EQ(reserved.first(), QStringLiteral("active"));
    EXPECT_EQ(reserved.last(), QStringLiteral("write"));
    EXPECT_EQ(ConsoleTypeWords().size(), 28);
    TFormConsoleSQL console;
    // ReservedWorlds and Identifiers receive the two word lists unchanged.
    EXPECT_EQ(console.MemoScript()->ReservedWorlds()->Count(), 244);
    EXPECT_EQ(console.MemoScript()->Identifiers()->Count(), 28);
    EXPECT_TRUE(console.MemoScript()->SyntaxHL());
}

} // namespace

#include "PgServer.h"

namespace {

// On PostgreSQL a script with a dollar-quoted function body runs as two
// statements, and the selection that uses it opens in the grid.
TEST(PgConsole, DollarQuotedScriptThenSelection)
{
    REQUIRE_PG_SERVER();
    ToolAliases aliases(true);
    ScriptedUiService ui;
    TUiServiceOverride use(ui);
    TFormConsoleSQL console;
    console.Chooser()->SelectAlias(QStringLiteral("DBT_PG"));
    ASSERT_TRUE(console.Database()->Connected());
    // The $$ body holds a ';' and a "--" comment and still counts as one statement, so the script
    // has two.
    console.SetScriptText(QStringLiteral("drop function if exists console_twice(integer);\n"
                                         "create function console_twice(n integer) returns integer as $$\n"
                                         "  select n * 2; -- a comment inside the body\n"
                                         "$$ language sql;"));
    ui.answerConfirm(TConfirmResult::Yes, QStringLiteral("2 statement(s) will run"));
    console.BtnExecuteClick();
    ASSERT_EQ(ui.questions().back().text, QStringLiteral("2 statement(s) executed."));

    // The ';' inside a string literal does not turn this selection into a script, so it opens in
    // the grid.
    console.SetScriptText(QStringLiteral("select console_twice(g) as v from generate_series(1, 5) g where ';' <> 'x'"));
    console.BtnExecuteClick();
    ASSERT_TRUE(console.Query()->Active()) << ui.questions().back().text.toStdString();
    EXPECT_EQ(console.LabelRecCount()->text(), QStringLiteral(" 5 Records"));
    // The query is closed before the function it uses is dropped.
    console.Query()->Close();
    console.Database()->Execute(QStringLiteral("drop function console_twice(integer)"));
}

} // namespace
