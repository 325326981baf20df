// The text tools on PostgreSQL: a search over a table without a key (rows
// that moved on the server still come once each, in tuple order), the
// dialog showing such a hit, and an import whose bad line would spoil the
// server's transaction.

#include "PgServer.h"
#include "ToolTestSupport.h"
#include "datasets/DBChooser.h"
#include "datasets/EnhQuery.h"
#include "dbtools/textio/FImpExpText.h"
#include "dbtools/textio/FTextSearch.h"
#include "dbtools/textio/ImpExpQuery.h"
#include "dbtools/textio/TextExport.h"
#include "dbtools/textio/TextImport.h"
#include "dbtools/textio/TextSearch.h"
#include "platform/classlib/ScriptedUiService.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <set>
#include <utility>

namespace {

class PgTextIoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(PgServer::instance().running()) << PgServer::instance().failure().toStdString();
        setup.SetDatabaseName(QStringLiteral("DBT_TEXTIOPG"));
        setup.SetAliasName(QStringLiteral("DBT_PG"));
        ExecOn(setup, {QStringLiteral("drop table if exists tio_words"), QStringLiteral("drop table if exists tio_people"),
                       QStringLiteral("drop table if exists tio_keyed"),
                       QStringLiteral("create table tio_words (w varchar(30), n integer)"),
                       QStringLiteral("create table tio_people (id integer primary key, name varchar(20))")});
        for (int i = 1; i <= 40; ++i)
            setup.Execute(QStringLiteral("insert into tio_words values ($1, $2)"),
                          {{Variant(i % 4 == 0 ? QStringLiteral("Blue %1").arg(i) : QStringLiteral("grey %1").arg(i)), ftString},
                           {Variant(i), ftInteger}});
        // Updated rows move to the end of the heap: no order the rows were
        // written in holds any more.
        setup.Execute(QStringLiteral("update tio_words set n = n + 100 where n in (4, 8, 20)"));
        setup.Execute(QStringLiteral("create table tio_keyed as select n, w from tio_words"));
        setup.Execute(QStringLiteral("alter table tio_keyed add primary key (n)"));
    }

    ToolAliases aliases{true};
    ScriptedUiService ui;
    TUiServiceOverride use{ui};
    TDatabase setup;
};

TEST_F(PgTextIoTest, SearchWithoutKeyFindsEveryHitOnce)
{
    TTextSearcher searcher(setup.connection());
    ASSERT_TRUE(searcher.Begin(QStringLiteral("tio_words"), ParseSearchWords(QStringLiteral("blue"), false), false));
    std::multiset<int> found;
    while (auto hit = searcher.Next())
        found.insert(hit->values[1].toInt());
    EXPECT_EQ(found, (std::multiset<int>{12, 16, 24, 28, 32, 36, 40, 104, 108, 120}));

    // With a key: hits in key order, a few rows a statement.
    searcher.SetSpanRows(3);
    ASSERT_TRUE(searcher.Begin(QStringLiteral("tio_keyed"), ParseSearchWords(QStringLiteral("blue"), false), false));
    std::vector<int> keyed;
    while (auto hit = searcher.Next())
        keyed.push_back(hit->values[0].toInt());
    EXPECT_EQ(keyed, (std::vector<int>{12, 16, 24, 28, 32, 36, 40, 104, 108, 120}));

    // Case-sensitive on the server: "blue" is not "Blue".
    ASSERT_TRUE(searcher.Begin(QStringLiteral("tio_words"), ParseSearchWords(QStringLiteral("blue"), true), true));
    EXPECT_FALSE(searcher.Next());
}

TEST_F(PgTextIoTest, IgnoringCaseFoldsLettersBeyondAscii)
{
    // The server runs under the C locale, where ILIKE folds ASCII only.
    setup.Execute(QStringLiteral("insert into tio_people values (1, 'CITTÀ'), (2, 'Straße'), (3, 'citta')"));
    TTextSearcher searcher(setup.connection());
    for (const auto& [word, id] : {std::pair{"città", 1}, std::pair{"STRASSE", 2}}) {
        ASSERT_TRUE(searcher.Begin(QStringLiteral("tio_people"), ParseSearchWords(QString::fromUtf8(word), false), false));
        std::vector<int> ids;
        while (auto hit = searcher.Next())
            ids.push_back(hit->values[0].toInt());
        EXPECT_EQ(ids, std::vector<int>{id}) << word;
    }
}

TEST_F(PgTextIoTest, DialogShowsAHitOfATableWithoutKey)
{
    TFormNVXTextSearch form;
    form.Chooser()->SelectAlias(QStringLiteral("DBT_PG"));
    form.CBTables()->setCurrentIndex(form.CBTables()->findText(QStringLiteral("tio_words")));
    ASSERT_GE(form.CBTables()->currentIndex(), 0);
    form.EditWord()->setText(QStringLiteral("blue + 8"));
    form.BtnFindFirstClick();
    ASSERT_TRUE(ui.questions().empty()) << ui.questions()[0].text.toStdString();
    // The row updated last stands last in the heap.
    EXPECT_EQ(form.Query()->FieldByName(QStringLiteral("n"))->AsInteger(), 28);
    form.BtnFindNextClick();
    ASSERT_TRUE(ui.questions().empty()) << ui.questions()[0].text.toStdString();
    EXPECT_EQ(form.Query()->FieldByName(QStringLiteral("n"))->AsInteger(), 108);
    EXPECT_EQ(form.DBMemo()->toPlainText(), QStringLiteral("Blue 8"));
    form.BtnFindNextClick();
    ASSERT_EQ(ui.questions().size(), 1u);
    EXPECT_EQ(ui.questions()[0].text, QStringLiteral("Text not Found!"));
}

TEST_F(PgTextIoTest, ImportGoesOnPastALineTheServerRefuses)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.txt"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("1;Ann\n2;Bob\n1;Again\n3;Cid\n4;a name far too long for the column\n5;Eve\n");
    f.close();
    TFormImportExportText host;
    host.Chooser()->SelectAlias(QStringLiteral("DBT_PG"));
    host.MemoScript()->setPlainText(QStringLiteral("select * from tio_people"));
    host.BtnExecuteClick();
    ASSERT_TRUE(host.Query()->CanModify());
    TImportOptions options;
    options.separator = QStringLiteral(";");
    options.fields = {0, 1};
    options.columns = {true, true};
    const TImportResult r = ImportDelimitedFile(*host.Query(), path, options);
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.imported, 4);
    EXPECT_EQ(r.badLines, (std::vector<qint64>{3, 5}));
    EXPECT_EQ(RowCount(setup, QStringLiteral("tio_people")), 4);

    // The rows written out again, read through a cursor of the export's own
    // beside the grid's open one.
    host.MemoScript()->setPlainText(QStringLiteral("select * from tio_people order by id"));
    host.BtnExecuteClick();
    ASSERT_TRUE(host.Query()->Active());
    host.Query()->Next();
    TExportOptions out;
    out.separator = QStringLiteral(";");
    out.fields = {1, 0};
    const QString written = dir.filePath(QStringLiteral("out.txt"));
    const TTextExportResult e = ExportDelimitedFile(*host.Query(), written, out);
    ASSERT_TRUE(e.ok) << e.error.toStdString();
    QFile back(written);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), QByteArray("name;id\r\nAnn;1\r\nBob;2\r\nCid;3\r\nEve;5\r\n"));
    EXPECT_EQ(host.Query()->FieldByName(QStringLiteral("id"))->AsInteger(), 2) << "the grid keeps its row";
}

// Copied rows the server refuses are read again from the file to be
// written one by one; a file changed meanwhile is not read as if it were
// the same: the transaction's rows are not written, and the import says why.
TEST_F(PgTextIoTest, ACopiedImportWhoseFileChangedBeforeARefusalWritesNothingOfItsTransaction)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("changing.txt"));
    auto write = [&](const QByteArray& extra) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (int i = 1; i <= 1500; ++i)
            f.write(QByteArray::number(i == 1400 ? 5 : i) + ";name " + QByteArray::number(i) + "\n");
        f.write(extra);
    };
    write({});
    TFormImportExportText host;
    host.Chooser()->SelectAlias(QStringLiteral("DBT_PG"));
    host.MemoScript()->setPlainText(QStringLiteral("select * from tio_people"));
    host.BtnExecuteClick();
    TImportOptions options;
    options.separator = QStringLiteral(";");
    options.fields = {0, 1};
    options.columns = {true, true};
    bool changed = false;
    const TImportResult r = ImportDelimitedFile(*host.Query(), path, options, [&](qint64, qint64) {
        if (!std::exchange(changed, true))
            write("1501;appended\n");
        return true;
    });
    ASSERT_TRUE(changed);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QStringLiteral("changed while it was imported"))) << r.error.toStdString();
    EXPECT_EQ(RowCount(setup, QStringLiteral("tio_people")), 0);

    // The same file left alone: the refused line is named, the others kept.
    write({});
    const TImportResult again = ImportDelimitedFile(*host.Query(), path, options);
    EXPECT_TRUE(again.ok) << again.error.toStdString();
    EXPECT_EQ(again.badLines, (std::vector<qint64>{1400}));
    EXPECT_EQ(again.imported, 1499);
    EXPECT_EQ(RowCount(setup, QStringLiteral("tio_people")), 1499);
}

// Awkward values, a line that does not convert, lines the server refuses
// and a short line, in transactions of three rows: copied, they arrive and
// are reported as inserted ones. A row trigger tells which way each row
// came; a statement trigger keeps the first import on INSERT.
TEST_F(PgTextIoTest, CopiedImportGivesTheRowsAndReportsOfInsertedOnes)
{
    ExecOn(setup, {QStringLiteral("drop table if exists tio_mixed, tio_came"), QStringLiteral("create table tio_came (how text)"),
                   QStringLiteral("create table tio_mixed (id integer primary key, s text, n integer check (n >= 0), b boolean)"),
                   QStringLiteral("create or replace function tio_note() returns trigger language plpgsql as "
                                  "$$begin insert into tio_came values (upper(left(current_query(), 4))); return new; end$$"),
                   QStringLiteral("create or replace function tio_nothing() returns trigger language plpgsql as $$begin return null; end$$"),
                   QStringLiteral("create trigger way after insert on tio_mixed for each row execute function tio_note()"),
                   QStringLiteral("create trigger per_statement after insert on tio_mixed for each statement execute function tio_nothing()")});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("m.txt"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("1;\"O'Brien \"\"q\"\"\";1;true\n"
            "2;back\\slash \\N;2;false\n"
            "3;\"tab\there\";-3;true\n"
            "4;;4;\n"
            "5;x;not a number;true\n"
            "6;\"two\r\nlines\";6;false\n"
            "1;taken key;7;true\n"
            "8;short\n"
            "9;\\.;9;true\n"
            "10;Zo\xc3\xab;10;false\n");
    f.close();
    TQuery dump;
    dump.SetDatabaseName(setup.DatabaseName());
    dump.SQL()->SetText(QStringLiteral("select id || '|' || coalesce(s, '<null>') || '|' || coalesce(n::text, '<null>') || '|' || "
                                       "coalesce(b::text, '<null>') from tio_mixed order by id"));
    auto rows = [&] {
        QStringList out;
        dump.Open();
        for (; !dump.Eof(); dump.Next())
            out << dump.Fields(0)->AsString();
        dump.Close();
        return out;
    };
    auto import = [&] {
        TFormImportExportText host;
        host.Chooser()->SelectAlias(QStringLiteral("DBT_PG"));
        host.MemoScript()->setPlainText(QStringLiteral("select * from tio_mixed"));
        host.BtnExecuteClick();
        EXPECT_TRUE(host.Query()->CanModify());
        TImportOptions options;
        options.separator = QStringLiteral(";");
        options.fields = {0, 1, 2, 3};
        options.columns = {true, true, true, true};
        options.rowsPerTransaction = 3;
        return ImportDelimitedFile(*host.Query(), path, options);
    };
    auto came = [&] {
        TQuery q;
        q.SetDatabaseName(setup.DatabaseName());
        q.SQL()->SetText(QStringLiteral("select how || ' ' || count(*) from tio_came group by how order by how"));
        q.Open();
        QStringList out;
        for (; !q.Eof(); q.Next())
            out << q.Fields(0)->AsString();
        return out;
    };

    const TImportResult inserted = import();
    const QStringList insertedRows = rows();
    EXPECT_EQ(came(), QStringList{"INSE 7"});
    ExecOn(setup, {QStringLiteral("drop trigger per_statement on tio_mixed"), QStringLiteral("delete from tio_mixed"),
                   QStringLiteral("delete from tio_came")});
    const TImportResult copied = import();
    const QStringList copiedRows = rows();
    // Transactions without a refused row go by COPY, the others again by INSERT.
    const QStringList ways = came();
    ASSERT_EQ(ways.size(), 2) << ways.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(ways[0].startsWith(QStringLiteral("COPY "))) << ways.join(QLatin1Char(',')).toStdString();

    EXPECT_TRUE(copied.ok) << copied.error.toStdString();
    EXPECT_EQ(copied.imported, 7);
    EXPECT_EQ(copied.imported, inserted.imported);
    EXPECT_EQ(copied.badLines, inserted.badLines);
    EXPECT_EQ(copied.badReasons, inserted.badReasons);
    EXPECT_EQ(copied.badLines.size(), 3u);
    EXPECT_EQ(copiedRows, insertedRows);
    EXPECT_TRUE(copiedRows.contains(QStringLiteral("2|back\\slash \\N|2|false"))) << copiedRows.join('\n').toStdString();
    EXPECT_TRUE(copiedRows.contains(QStringLiteral("8|short|<null>|<null>")));
}

} // namespace
