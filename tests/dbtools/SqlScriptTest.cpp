// The console's script splitter and its all-or-nothing run on each driver
// that has transactions.

#include "PgServer.h"
#include "ToolTestSupport.h"
#include "dbtools/SqlScript.h"
#include "datasets/DBUtil.h"
#include "platform/classlib/Cp1252.h"

#include <QStringEncoder>
#include <QDir>

namespace {

// One splitter case: a label for failure output, the script text, and the statements expected.
struct SplitCase {
    const char* name;
    const char* script;
    QStringList statements;
};

TEST(SqlScriptSplit, CasesOfQuotesCommentsAndEmptyStatements)
{
    const SplitCase cases[] = {
        {"lower-case select", "select * from t", {"select * from t"}},
        {"trailing semicolon", "insert into t values (1);\ninsert into t values (2);", {"insert into t values (1)", "insert into t values (2)"}},
        {"empty statements", ";;  ;\n; delete from t ;;", {"delete from t"}},
        {"block comment line before select", "/* the list */\nSELECT a FROM t", {"SELECT a FROM t"}},
        {"semicolon in a quoted text", "insert into t values ('a;b');insert into t values ('it''s; x')",
         {"insert into t values ('a;b')", "insert into t values ('it''s; x')"}},
        {"semicolon in a quoted name", "select \"a;b\" from t; select 1", {"select \"a;b\" from t", "select 1"}},
        {"comment markers inside quotes stay", "insert into t values ('--x', '/*y*/', '//z')",
         {"insert into t values ('--x', '/*y*/', '//z')"}},
        {"dollar-quoted body", "create function f() returns int as $$ select 1; $$ language sql; select f()",
         {"create function f() returns int as $$ select 1; $$ language sql", "select f()"}},
        {"tagged dollar quote", "do $body$ begin perform 1; end $body$;", {"do $body$ begin perform 1; end $body$"}},
        {"positional parameter is no dollar quote", "select $1; select 2", {"select $1", "select 2"}},
        {"escape string with backslash quote", "select E'a\\';b'; select 2", {"select E'a\\';b'", "select 2"}},
        {"trailing line comment keeps the code", "update t set a = 1 -- all rows\nwhere b = 2;", {"update t set a = 1  \nwhere b = 2"}},
        {"comment-only script", "-- nothing\n/* at all */", {}},
        {"semicolon in a comment does not split", "select 1 /* a; b */ + 2", {"select 1   + 2"}},
        {"unterminated quote ends the script", "select 'abc;", {"select 'abc;"}},
        {"trigger body keeps its statements",
         "create trigger tg after insert on t begin update t set a = case when a > 0 then 1 else 0 end; delete from u; end; select 1",
         {"create trigger tg after insert on t begin update t set a = case when a > 0 then 1 else 0 end; delete from u; end", "select 1"}},
        {"a line beginning with { is a comment", "  { old note; still a note }\nselect 1; select '{'",
         {"select 1", "select '{'"}},
        {"comments in two statements in a row", "select 1 /* a */ + 2; -- b\nselect /* c */ 3 // d",
         {"select 1   + 2", "select   3"}},
        {"nested block comments", "select 1 /* a /* b; */ c; */ + 2; select 3", {"select 1   + 2", "select 3"}},
        {"bracket and backtick names", "select [a;b] from t; select `c;d` from u", {"select [a;b] from t", "select `c;d` from u"}},
        {"begin atomic body",
         "create or replace function f() returns int language sql begin atomic select 1; select case when true then 2 end; end; select f()",
         {"create or replace function f() returns int language sql begin atomic select 1; select case when true then 2 end; end",
          "select f()"}},
        {"trigger named begin", "create trigger begin after insert on t begin delete from u; end; select 1",
         {"create trigger begin after insert on t begin delete from u; end", "select 1"}},
        {"trigger named case", "create trigger case after insert on t for each row begin delete from u; end;\rselect 1",
         {"create trigger case after insert on t for each row begin delete from u; end", "select 1"}},
    };
    for (const SplitCase& c : cases) {
        QString problem;
        // None of these cases may report a problem, not even the unterminated quote.
        EXPECT_EQ(SplitSqlScript(QString::fromUtf8(c.script), &problem), c.statements) << c.name;
        EXPECT_TRUE(problem.isEmpty()) << c.name;
    }
}

TEST(SqlScriptSplit, AnUnclosedCommentIsReportedWithItsLine)
{
    QString problem;
    const QStringList statements =
        SplitSqlScript(QStringLiteral("delete from a;\ndelete from b /* to do\ndelete from c;"), &problem);
    // The statement before the unclosed comment is kept. The text up to the comment forms the last
    // statement, and everything after the opening, c included, is dropped.
    EXPECT_EQ(statements, QStringList{QStringLiteral("delete from a")} << QStringLiteral("delete from b"));
    EXPECT_TRUE(problem.contains(QStringLiteral("line 2"))) << problem.toStdString();
}

TEST(SqlScriptSplit, SelectDetection)
{
    EXPECT_TRUE(IsSelectStatement(QStringLiteral("select * from t")));
    EXPECT_TRUE(IsSelectStatement(QStringLiteral("  SELECT\n1")));
    // A word that only starts with select does not count, and neither does select after another
    // keyword.
    EXPECT_FALSE(IsSelectStatement(QStringLiteral("selection_table")));
    EXPECT_FALSE(IsSelectStatement(QStringLiteral("insert into t select 1")));
}

TEST(SqlScriptFile, ReadAsEveryTextFileIs)
{
    const QString script = QStringLiteral("select 'Straße'\r\nfrom t");
    // Encodes the script with a byte-order mark in the given UTF-16 byte order.
    auto utf16 = [&](QStringConverter::Encoding encoding) {
        QStringEncoder encode(encoding, QStringConverter::Flag::WriteBom);
        return QByteArray(encode.encode(script));
    };
    // Each case is the same text in other bytes. DecodeScriptFile must return the identical
    // QString, with the \r\n kept.
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"UTF-8", script.toUtf8()},
        {"UTF-8 with its byte-order mark", QByteArray("\xEF\xBB\xBF") + script.toUtf8()},
        // "ß" alone as one byte is not UTF-8: read as code page 1252.
        {"code page 1252", QByteArray("select 'Stra\xDF" "e'\r\nfrom t")},
        {"UTF-16 little-endian", utf16(QStringConverter::Utf16LE)},
        {"UTF-16 big-endian", utf16(QStringConverter::Utf16BE)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeScriptFile(c.bytes), script) << c.what;
}

// The script whose second of three statements fails.
QStringList failingScript()
{
    // The middle statement targets a table that does not exist, so statement 2 fails after
    // statement 1 has succeeded.
    return SplitSqlScript(QStringLiteral("insert into items values (1);\ninsert into nowhere values (2);\ninsert into items values (3);"));
}

// Each driver's test calls this on an open database that has no items table yet.
void expectAllOrNothing(TDatabase& db)
{
    ExecOn(db, {QStringLiteral("create table items (id integer)")});
    const QStringList script = failingScript();
    ASSERT_EQ(script.size(), 3);
    // failedStatement counts from 1, and executed counts the statements that succeeded before it.
    const TScriptRunResult failed = RunSqlScript(db, script);
    EXPECT_FALSE(failed.ok);
    // transaction reports that the run was wrapped in a transaction.
    EXPECT_TRUE(failed.transaction);
    EXPECT_EQ(failed.failedStatement, 2);
    EXPECT_EQ(failed.executed, 1);
    EXPECT_FALSE(failed.message.isEmpty());
    // After the failure, the transaction is closed rather than left open.
    EXPECT_FALSE(db.InTransaction());
    EXPECT_EQ(RowCount(db, QStringLiteral("items")), 0) << "the first statement must be rolled back";
    // The total count is passed in so the text can read "Statement 2 of 3".
    const QString text = ScriptFailureText(failed, int(script.size()));
    EXPECT_TRUE(text.contains(QStringLiteral("Statement 2 of 3"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("rolled back"))) << text.toStdString();

    // length(';') carries a quoted semicolon through both the split and the run.
    const TScriptRunResult good = RunSqlScript(db, SplitSqlScript(QStringLiteral("insert into items values (1); insert into items values (length(';'))")));
    EXPECT_TRUE(good.ok);
    EXPECT_EQ(good.executed, 2);
    // Two rows, because the failed run left none behind.
    EXPECT_EQ(RowCount(db, QStringLiteral("items")), 2);
}

TEST(SqlScriptRun, SqliteRollsBackTheWholeScript)
{
    ToolAliases aliases(false);
    TDatabase db;
    db.SetDatabaseName(QStringLiteral("DBT_RUN"));
    db.SetAliasName(QStringLiteral("DBT_LITE"));
    db.Open();
    expectAllOrNothing(db);
}

TEST(SqlScriptRun, StatementsThatControlTheTransactionAreRefusedBeforeAnythingRuns)
{
    // Transaction commands in either case, with or without a following word, and with leading
    // spaces or a ";" are refused. Savepoint commands pass, rollback to a savepoint included. So
    // do statements that merely contain such words, such as a table named ends or a trigger body
    // with BEGIN ... END.
    const struct {
        const char* statement;
        bool refused;
    } cases[] = {
        {"COMMIT", true},          {"commit transaction", true}, {"BEGIN", true},        {"begin immediate", true},
        {"END", true},             {"end transaction", true},    {"ROLLBACK", true},     {"rollback work", true},
        {"ABORT", true},           {"START TRANSACTION", true},  {"  Commit;", true},    {"rollback to s1", false},
        {"rollback transaction to savepoint s1", false},         {"savepoint s1", false}, {"release s1", false},
        {"insert into items values (1)", false},                 {"update ends set x = 1", false},
        {"CREATE TRIGGER t AFTER INSERT ON items BEGIN SELECT 1; END", false},
    };
    for (const auto& c : cases) {
        // Each case is checked as the second statement after a harmless insert, so a refusal must
        // name statement 2 of 2.
        const QString problem = TransactionControlProblem({QStringLiteral("insert into items values (1)"),
                                                           QString::fromLatin1(c.statement)});
        EXPECT_EQ(!problem.isEmpty(), c.refused) << c.statement;
        if (c.refused)
            EXPECT_TRUE(problem.startsWith(QStringLiteral("Statement 2 of 2"))) << problem.toStdString();
    }

    // A script whose own COMMIT would have kept half of it: nothing runs.
    ToolAliases aliases(false);
    TDatabase db;
    db.SetDatabaseName(QStringLiteral("DBT_TXCTL"));
    db.SetAliasName(QStringLiteral("DBT_LITE"));
    db.Open();
    ExecOn(db, {QStringLiteral("create table items (id integer)")});
    // The commit is statement 2 of 3. It would have made the first insert permanent before the
    // third statement fails.
    const QStringList script = SplitSqlScript(QStringLiteral("insert into items values (1); commit; insert into nowhere values (2)"));
    const TScriptRunResult r = RunSqlScript(db, script);
    EXPECT_FALSE(r.ok);
    // A refused script runs nothing, so executed stays 0 and the text does not mention a rollback.
    EXPECT_TRUE(r.refused);
    EXPECT_EQ(r.executed, 0);
    EXPECT_EQ(RowCount(db, QStringLiteral("items")), 0);
    EXPECT_FALSE(db.InTransaction());
    const QString text = ScriptFailureText(r, int(script.size()));
    EXPECT_TRUE(text.contains(QStringLiteral("Statement 2 of 3"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("rolled back")));
}

// A long script of short statements: no statement runs long enough for
// the library to call the wait hook, so the run calls it between them, and
// a Cancel asked for there stops the script, rolled back, naming the
// statement it stopped before.
TEST(SqlScriptRun, ALongScriptOfShortStatementsKeepsTheWaitHookAndStopsOnCancel)
{
    ToolAliases aliases(false);
    TDatabase db;
    db.SetDatabaseName(QStringLiteral("DBT_LONG"));
    db.SetAliasName(QStringLiteral("DBT_LITE"));
    db.Open();
    ExecOn(db, {QStringLiteral("create table items (id integer)")});
    QString text;
    for (int i = 1; i <= 2000; ++i)
        text += QStringLiteral("insert into items values (%1);\n").arg(i);
    const QStringList script = SplitSqlScript(text);
    ASSERT_EQ(script.size(), 2000);

    int hookCalls = 0;
    // The hook only counts its calls here.
    db.connection().setWaitHook([&] { ++hookCalls; });
    // The last argument is asked whether to stop. Returning false never cancels, so all 2000
    // statements run.
    const TScriptRunResult done = RunSqlScript(db, script, [] { return false; });
    EXPECT_TRUE(done.ok);
    EXPECT_GT(hookCalls, 0) << "the window's Cancel panel would never be served";
    EXPECT_EQ(RowCount(db, QStringLiteral("items")), 2000);
    ExecOn(db, {QStringLiteral("delete from items")});

    // Cancel asked for from the hook, as the panel's button does.
    bool cancelAsked = false;
    int checksAfterCancel = 0;
    // The hook only sets the flag; the stop check passed to RunSqlScript reads it.
    db.connection().setWaitHook([&] { cancelAsked = true; });
    const TScriptRunResult stopped = RunSqlScript(db, script, [&] {
        // Counts the checks that saw the cancel. The expected 1 shows the run stops at the first
        // such check.
        checksAfterCancel += cancelAsked;
        return cancelAsked;
    });
    // The hook is cleared because it captures this test's locals by reference.
    db.connection().setWaitHook({});
    EXPECT_FALSE(stopped.ok);
    EXPECT_TRUE(stopped.transaction);
    EXPECT_EQ(stopped.failedStatement, 2) << "the first wait between statements comes before the second";
    EXPECT_EQ(stopped.executed, 1);
    EXPECT_EQ(checksAfterCancel, 1);
    // A cancel is reported with the connection's cancelled message, as a failure of the statement
    // not yet run.
    EXPECT_EQ(stopped.message, DbConnection::cancelledMessage());
    EXPECT_FALSE(db.InTransaction());
    EXPECT_EQ(RowCount(db, QStringLiteral("items")), 0);
    // The text uses the full count of 2000.
    EXPECT_TRUE(ScriptFailureText(stopped, int(script.size())).startsWith(QStringLiteral("Statement 2 of 2000 failed")));
}

TEST(SqlScriptRun, FolderStoreRollsBackTheWholeScript)
{
    QTemporaryDir dir;
    TDatabase db;
    db.SetDatabaseName(QStringLiteral("DBT_FOLDER"));
    ASSERT_TRUE(ConnectToPath(&db, dir.path()));
    expectAllOrNothing(db);
}

TEST(PgSqlScriptRun, PostgresRollsBackTheWholeScript)
{
    REQUIRE_PG_SERVER();
    TDatabase db;
    PgServer::configure(db, QStringLiteral("DBT_PGRUN"), PgServer::password());
    db.Open();
    ExecOn(db, {QStringLiteral("drop table if exists items")});
    expectAllOrNothing(db);
    ExecOn(db, {QStringLiteral("drop table items")});
}

TEST(PgSqlScriptRun, FailedCommitIsReportedAndKeepsNothing)
{
    REQUIRE_PG_SERVER();
    TDatabase db;
    PgServer::configure(db, QStringLiteral("DBT_PGCOMMIT"), PgServer::password());
    db.Open();
    // "deferrable initially deferred" postpones the foreign key check until commit.
    ExecOn(db, {QStringLiteral("drop table if exists child"), QStringLiteral("drop table if exists parent"),
                QStringLiteral("create table parent (id integer primary key)"),
                QStringLiteral("create table child (pid integer references parent (id) deferrable initially deferred)")});
    // Each statement succeeds; the deferred key check fails at COMMIT.
    const TScriptRunResult r = RunSqlScript(db, {QStringLiteral("insert into parent values (1)"), QStringLiteral("insert into child values (99)")});
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.commitFailed);
    // 0 means no single statement failed: both ran, and the failure came at commit.
    EXPECT_EQ(r.failedStatement, 0);
    EXPECT_EQ(r.executed, 2);
    EXPECT_TRUE(ScriptFailureText(r, 2).contains(QStringLiteral("could not be committed")));
    // The parent row was rolled back along with the rest.
    EXPECT_EQ(RowCount(db, QStringLiteral("parent")), 0);
    ExecOn(db, {QStringLiteral("drop table child"), QStringLiteral("drop table parent")});
}

} // namespace
