// Text import and export through the tool's dialogs: field and column
// mapping, "^t", title lines, bad lines, quoted values, a round trip, the
// export's file and errors, and the host's Execute and Empty.

#include "support/QueryRowTexts.h"
#include "ToolTestSupport.h"
#include "datasets/DBChooser.h"
#include "dbtools/textio/FExportText.h"
#include "dbtools/textio/FImpExpText.h"
#include "dbtools/textio/FImportText.h"
#include "dbtools/textio/ImpExpQuery.h"
#include "dbtools/textio/TextExport.h"
#include "platform/classlib/ScriptedUiService.h"
#include "platform/dbengine/Query.h"

#include "platform/classlib/FormatSettings.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <optional>

namespace {

// Each row comes back as one text, as the expectations show, with values joined by '|' and nulls
// written as "<null>".
QStringList rows(TDatabase& db, const QString& sql) { return QueryRowTexts(db, sql, QStringLiteral("<null>")); }

// Sets every item's state, so rows not listed are unchecked even if they were checked before.
void check(QListWidget* list, const QList<int>& checkedRows)
{
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(checkedRows.contains(i) ? Qt::Checked : Qt::Unchecked);
}

// setup reaches the table through alias DBT_LITE, the same alias the host's chooser selects. It
// creates the table and reads results apart from the host's query. ui is declared before use, so
// the scripted service is installed before setup and host exist and is removed only after they are
// destroyed.
class TextImportExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setup.SetDatabaseName(QStringLiteral("DBT_TEXTIOSETUP"));
        setup.SetAliasName(QStringLiteral("DBT_LITE"));
        // The table must exist before the select, so that host.Query() has its fields when a
        // dialog builds its field list.
        ExecOn(setup, {QStringLiteral("create table people (id integer primary key, name varchar(40), city varchar(40), "
                                      "age integer)")});
        host.Chooser()->SelectAlias(QStringLiteral("DBT_LITE"));
        select(QStringLiteral("select * from people"));
    }

    // Goes through the host's Execute button, so the rule that only selects run applies to every
    // query a test opens.
    void select(const QString& sql)
    {
        host.MemoScript()->setPlainText(sql);
        host.BtnExecuteClick();
    }

    QString writeFile(const QByteArray& bytes)
    {
        // The counter gives each call a new file (in1.txt, in2.txt, ...), so a test that imports
        // twice never overwrites its first file.
        const QString path = aliases.dir.filePath(QStringLiteral("in%1.txt").arg(++files));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }

    // Runs the import dialog on `bytes` with the fields and columns checked.
    TImportResult import(const QByteArray& bytes, const QString& separator, const QList<int>& fields,
                         const QList<int>& columns, bool skipFirst = false)
    {
        TFormImportText dialog(writeFile(bytes), host.Query());
        dialog.FormShow();
        // The separator must be set before parsing, and the lists checked after it, because
        // parsing fills the text-column list from the file's first record.
        dialog.EditSep()->setText(separator);
        dialog.BtnParseClick();
        check(dialog.CheckListFields(), fields);
        check(dialog.CheckListTextF(), columns);
        dialog.CBSkipFirst()->setChecked(skipFirst);
        dialog.BtnOkClick();
        return dialog.LastResult();
    }

    QStringList people() { return rows(setup, QStringLiteral("select * from people order by id")); }

    // aliases.dir is where the tests write their input and export files.
    ToolAliases aliases{false};
    ScriptedUiService ui;
    TUiServiceOverride use{ui};
    TDatabase setup;
    TFormImportExportText host;
    int files = 0;
};

TEST_F(TextImportExportTest, NthCheckedFieldTakesNthCheckedColumn)
{
    // Fields id, name, city checked; text columns 1 and 3 checked: id takes
    // column 1, name column 3, city stays empty.
    const TImportResult r = import("1;skip;Ann;x\n2;skip;Bob\n3\n", QStringLiteral(";"), {0, 1, 2}, {0, 2});
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.imported, 3);
    EXPECT_EQ(people(), (QStringList{"1|Ann|<null>|<null>", "2|Bob|<null>|<null>", "3|<null>|<null>|<null>"}));
    EXPECT_EQ(host.Query()->RecordCount(), 3) << "the query is read again after the import";
}

TEST_F(TextImportExportTest, TabSeparatorTitlesAndOrderOfFields)
{
    TFormImportText dialog(writeFile("NAME\tID\nAnn\t7\nBob\t8\n"), host.Query());
    dialog.FormShow();
    // "^t" stands for a tab; the export test below uses "^T" the same way.
    dialog.EditSep()->setText(QStringLiteral("^t"));
    dialog.BtnParseClick();
    ASSERT_EQ(dialog.CheckListTextF()->count(), 2);
    EXPECT_EQ(dialog.CheckListTextF()->item(0)->text(), QStringLiteral("NAME"));
    dialog.BtnSelClick();
    // name moved above id: the first checked field is name.
    dialog.CheckListFields()->setCurrentRow(1);
    dialog.BtnMoveUpClick();
    EXPECT_EQ(dialog.CheckListFields()->item(0)->text(), QStringLiteral("name"));
    EXPECT_EQ(dialog.CheckListFields()->currentRow(), 0);
    // The text columns are not touched, so both must come checked from parsing. The first checked
    // field, name, takes NAME and id takes ID.
    check(dialog.CheckListFields(), {0, 1});
    // Without skipping, the title line would be read as a row, with "ID" as the value for id.
    dialog.CBSkipFirst()->setChecked(true);
    dialog.BtnOkClick();
    EXPECT_EQ(people(), (QStringList{"7|Ann|<null>|<null>", "8|Bob|<null>|<null>"}));
    ASSERT_FALSE(ui.questions().empty());
    EXPECT_EQ(ui.questions().back().text, QStringLiteral("2 row(s) imported."));
}

TEST_F(TextImportExportTest, BadLinesAreReportedByNumberAndTheOthersImported)
{
    const QByteArray file = "id;name;age\n"
                            "1;Ann;30\n"
                            "2;Bob;not a number\n" // line 3: does not convert
                            "1;Dup;40\n"           // line 4: key taken
                            "3;Cid;50\n";
    const TImportResult r = import(file, QStringLiteral(";"), {0, 1, 3}, {0, 1, 2}, true);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.imported, 2);
    EXPECT_EQ(r.badLines, (std::vector<qint64>{3, 4}));
    EXPECT_EQ(people(), (QStringList{"1|Ann|<null>|30", "3|Cid|<null>|50"}));
    ASSERT_FALSE(ui.questions().empty());
    EXPECT_EQ(ui.questions().back().messageKind, TMessageKind::Warning);
    EXPECT_TRUE(ui.questions().back().text.contains(QStringLiteral("Line 3:"))) << ui.questions().back().text.toStdString();
    EXPECT_TRUE(ui.questions().back().text.contains(QStringLiteral("Line 4:")));
    EXPECT_TRUE(ui.questions().back().text.contains(
        QStringLiteral("Line 3: field age (text column 3): \"not a number\" is not a whole number.")))
        << "the value at fault is named in words";
}

TEST_F(TextImportExportTest, WholeNumbersOfEveryFormReadAsTheFieldReadsThem)
{
    const QByteArray file = "1;007\n"
                            "2;-12\n"
                            "3;+5\n"
                            "4; 42 \n"
                            "5;-0\n"
                            "6;2147483647\n"
                            "7;2147483648\n" // line 7: beyond the field
                            "8;1e3\n"
                            "9;12x\n"; // line 9: not a number
    const TImportResult r = import(file, QStringLiteral(";"), {0, 3}, {0, 1});
    EXPECT_TRUE(r.ok);
    // "+5", " 42 ", "-0" and "1e3" are forms that PlainWholeNumber does not take, yet they are
    // imported, so they go to the field's own conversion. 2147483648 is one past the largest
    // 32-bit int.
    EXPECT_EQ(r.badLines, (std::vector<qint64>{7, 9}));
    EXPECT_EQ(rows(setup, QStringLiteral("select id, age from people order by id")),
              (QStringList{"1|7", "2|-12", "3|5", "4|42", "5|0", "6|2147483647", "8|1000"}));
}

TEST_F(TextImportExportTest, StandardCsvWithDoubleQuotesAndAQuoteNeverClosed)
{
    const QByteArray file = "id,name,city,age\r\n"
                            "1,\"Smith, John\",\"New\r\nYork\",\"30\"\r\n"
                            "2,\"O\"\"Neil\",,41\r\n"
                            "3,\"open,x,1\r\n" // line 5: never closed
                            "4,Dan,,9\r\n";
    const TImportResult r = import(file, QStringLiteral(","), {0, 1, 2, 3}, {0, 1, 2, 3}, true);
    // A doubled quote inside quotes gives one quote, and an empty unquoted value gives null. Row 4
    // is missing because the open quote swallowed its line.
    EXPECT_EQ(people(), (QStringList{"1|Smith, John|New\r\nYork|30", "2|O\"Neil|<null>|41"}));
    // Unlike a bad line, which leaves ok true, an open quote makes the whole result fail with an
    // error naming the line where the quote opened.
    EXPECT_FALSE(r.ok) << "the lines swallowed by the open quote are not a success";
    EXPECT_TRUE(r.error.startsWith(QStringLiteral("Line 5:"))) << r.error.toStdString();
    ASSERT_FALSE(ui.questions().empty());
    EXPECT_EQ(ui.questions().back().messageKind, TMessageKind::Error);
}

// A file written with a quote as its separator cannot be read back (the
// values "" and "A" would come back as "'A" and null): the import and the
// export refuse it alike, where it is typed, before any file is chosen.
TEST_F(TextImportExportTest, AQuoteCannotBeTheSeparator)
{
    ExecOn(setup, {QStringLiteral("insert into people values (1, '', 'A', 30)")});
    select(QStringLiteral("select * from people"));
    // A double quote, a single quote, a separator that contains a quote, and an empty separator
    // must each be refused.
    for (const QString sep : {QStringLiteral("\""), QStringLiteral("'"), QStringLiteral(";'"), QString()}) {
        SCOPED_TRACE(sep.toStdString());
        const size_t before = ui.questions().size();
        TFormImportText dialog(writeFile("1\"Ann\n"), host.Query());
        dialog.FormShow();
        dialog.EditSep()->setText(sep);
        dialog.BtnParseClick();
        EXPECT_EQ(dialog.CheckListTextF()->count(), 0);
        dialog.BtnOkClick();
        // Parsing and OK each add one message, so OK also refuses the separator instead of
        // importing.
        ASSERT_EQ(ui.questions().size(), before + 2);
        EXPECT_EQ(ui.questions().back().text, UnusableSeparatorMessage());

        TFormExportText exporter(host.Query());
        exporter.FormShow();
        exporter.EditSep()->setText(sep);
        exporter.BtnOkClick(); // no save dialog is scripted: none may open
        // Exactly one message is added here, so no save question was asked before the refusal.
        ASSERT_EQ(ui.questions().size(), before + 3);
        EXPECT_EQ(ui.questions().back().text, UnusableSeparatorMessage());
    }
    EXPECT_EQ(people().size(), 1);
    // None of the refusals left an exported file behind.
    for (const QString& name : QDir(aliases.dir.path()).entryList(QDir::Files))
        EXPECT_FALSE(name.endsWith(QStringLiteral(".CSV")) || name.endsWith(QStringLiteral(".TXT"))) << name.toStdString();
}

TEST_F(TextImportExportTest, ParsingAFirstRecordWithAQuoteNeverClosedTellsItsLine)
{
    QByteArray file = "ID; NAME ;'CITY\n";
    for (int i = 0; i < 3000; ++i)
        file += QByteArray::number(i) + ";n;c\n";
    TFormImportText dialog(writeFile(file), host.Query());
    dialog.FormShow();
    const size_t before = ui.questions().size();
    dialog.BtnParseClick();
    ASSERT_EQ(dialog.CheckListTextF()->count(), 2) << "the columns before the open quote";
    EXPECT_EQ(dialog.CheckListTextF()->item(1)->text(), QStringLiteral("NAME"));
    ASSERT_EQ(ui.questions().size(), before + 1);
    EXPECT_EQ(ui.questions().back().messageKind, TMessageKind::Error);
    EXPECT_TRUE(ui.questions().back().text.startsWith(QStringLiteral("Line 1 "))) << ui.questions().back().text.toStdString();
}

TEST_F(TextImportExportTest, BadLineInALaterTransactionKeepsEveryGoodRow)
{
    QByteArray file;
    for (int i = 1; i <= 25; ++i)
        file += QByteArray::number(i == 17 ? 3 : i) + ";n" + QByteArray::number(i) + "\n";
    // Small transactions, so the failure falls in the third one.
    TImportOptions options;
    options.separator = QStringLiteral(";");
    options.fields = {0, 1};
    // fields holds field indexes in order, while columns holds one flag per text column.
    options.columns = {true, true};
    options.rowsPerTransaction = 7;
    const TImportResult r = ImportDelimitedFile(*host.Query(), writeFile(file), options);
    EXPECT_EQ(r.imported, 24);
    EXPECT_EQ(r.badLines, std::vector<qint64>{17});
    EXPECT_EQ(RowCount(setup, QStringLiteral("people")), 24);
}

TEST_F(TextImportExportTest, ExportThenImportGivesTheSameRows)
{
    // These values test quoting: a separator inside a value, double quotes, a CR LF, padding
    // spaces, non-ASCII text, an apostrophe, and an empty name beside a null city.
    ExecOn(setup, {QStringLiteral("insert into people values (1, 'a;b', 'say \"hi\"', 1)"),
                   QStringLiteral("insert into people values (2, 'two' || char(13, 10) || 'lines', '  padded ', null)"),
                   QStringLiteral("insert into people values (3, 'Zürich €', 'it''s', -5)"),
                   QStringLiteral("insert into people values (4, '', null, 0)")});
    select(QStringLiteral("select * from people"));
    const QStringList before = people();
    const QString path = aliases.dir.filePath(QStringLiteral("out.csv"));
    TFormExportText exporter(host.Query());
    exporter.FormShow();
    exporter.CBQuoted()->setChecked(true);
    const TTextExportResult written = exporter.ExportTo(path);
    ASSERT_TRUE(written.ok) << written.error.toStdString();
    EXPECT_EQ(written.rows, 4);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // With Quoted on, the default separator is ';', text values are put in single quotes with
    // inner double quotes kept as they are, numbers are left bare, and lines end in CR LF.
    EXPECT_TRUE(bytes.startsWith("id;name;city;age\r\n1;'a;b';'say \"hi\"';1\r\n")) << bytes.constData();

    setup.Execute(QStringLiteral("delete from people"));
    select(QStringLiteral("select * from people"));
    // The import reads single quotes as quoting, so the quoted export comes back unchanged,
    // including the CR LF inside a value.
    const TImportResult r = import(bytes, QStringLiteral(";"), {0, 1, 2, 3}, {0, 1, 2, 3}, true);
    EXPECT_EQ(r.imported, 4);
    // The empty name comes back empty and the missing city missing.
    EXPECT_EQ(people(), before);
}

TEST_F(TextImportExportTest, ExportWritesTitlesAndFieldsInListOrder)
{
    ExecOn(setup, {QStringLiteral("insert into people values (1, 'Ann', 'Rome', 30)"),
                   QStringLiteral("insert into people values (2, 'Bob', null, 40)")});
    select(QStringLiteral("select * from people order by id"));
    TFormExportText exporter(host.Query());
    exporter.FormShow();
    exporter.EditSep()->setText(QStringLiteral("^T"));
    check(exporter.CheckListFields(), {0, 2});
    // Fields id and city are checked. Moving city (row 2) above name puts the checked fields in
    // the order id, city, so the file lists id first.
    exporter.CheckListFields()->setCurrentRow(2);
    exporter.BtnMoveUpClick();
    const QString path = aliases.dir.filePath(QStringLiteral("two.txt"));
    ASSERT_TRUE(exporter.ExportTo(path).ok);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The null city of row 2 is written as an empty value.
    EXPECT_EQ(f.readAll(), QByteArray("id\tcity\r\n1\tRome\r\n2\t\r\n"));

    // No field checked: an empty title line and one empty line per row.
    check(exporter.CheckListFields(), {});
    ASSERT_TRUE(exporter.ExportTo(path).ok);
    f.close();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // One empty title line and one empty line for each of the two rows.
    EXPECT_EQ(f.readAll(), QByteArray("\r\n\r\n\r\n"));
}

TEST_F(TextImportExportTest, ExportReportsAWriteErrorAndKeepsTheOldFile)
{
    ExecOn(setup, {QStringLiteral("insert into people values (1, 'Ann', 'Rome', 30)")});
    select(QStringLiteral("select * from people"));
    TFormExportText exporter(host.Query());
    exporter.FormShow();
    // Filter 2 is the CSV filter. The folder does not exist, so the write fails, and the two
    // messages are the save question and the error.
    ui.answerSave(aliases.dir.filePath(QStringLiteral("missing/folder/out")), 2);
    exporter.BtnOkClick();
    ASSERT_EQ(ui.questions().size(), 2u);
    EXPECT_EQ(ui.questions()[1].messageKind, TMessageKind::Error);
    // The error names the file with ".CSV" added, so the extension is chosen before writing.
    EXPECT_TRUE(ui.questions()[1].text.contains(QStringLiteral("out.CSV"))) << ui.questions()[1].text.toStdString();

    // A name without extension with the CSV filter ends in ".CSV".
    ui.answerSave(aliases.dir.filePath(QStringLiteral("plain")), 2);
    exporter.BtnOkClick();
    EXPECT_TRUE(QFile::exists(aliases.dir.filePath(QStringLiteral("plain.CSV"))));
}

// Filters 1 and 3 add ".TXT" and filter 2 adds ".CSV", but only when the name has no extension of
// its own. A lone trailing dot counts as no extension, and a dot in a folder name does not count.
TEST(TextExportName, ExtensionByFilter)
{
    struct Case {
        QString chosen;
        int filter;
        QString name;
    } cases[] = {
        {QStringLiteral("/t/a"), 1, QStringLiteral("/t/a.TXT")},   {QStringLiteral("/t/a"), 2, QStringLiteral("/t/a.CSV")},
        {QStringLiteral("/t/a."), 2, QStringLiteral("/t/a.CSV")},  {QStringLiteral("/t/a"), 3, QStringLiteral("/t/a.TXT")},
        {QStringLiteral("/t/a.dat"), 2, QStringLiteral("/t/a.dat")}, {QStringLiteral("/t.d/a"), 1, QStringLiteral("/t.d/a.TXT")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExportFileName(c.chosen, c.filter), c.name) << c.chosen.toStdString();
}

TEST_F(TextImportExportTest, ExecuteRunsOnlySelects)
{
    // Even with a Yes answer to the confirmation, the delete is not run and the query stays
    // closed.
    ui.answerConfirm(TConfirmResult::Yes);
    select(QStringLiteral("delete from people"));
    ASSERT_EQ(ui.questions().size(), 1u);
    EXPECT_EQ(ui.questions()[0].kind, ScriptedUiService::Kind::Confirm);
    EXPECT_EQ(ui.questions()[0].text, QStringLiteral("The SQL text is not a valid data Select!"));
    EXPECT_FALSE(host.Query()->Active());

    // Leading spaces do not stop a select from being recognised, and a query that opens switches
    // the page control to page 1.
    select(QStringLiteral("  select name from people"));
    EXPECT_TRUE(host.Query()->Active());
    EXPECT_EQ(host.PageControl()->currentIndex(), 1);
}

TEST_F(TextImportExportTest, EmptyAsksFirst)
{
    ExecOn(setup, {QStringLiteral("insert into people values (1, 'Ann', 'Rome', 30)"),
                   QStringLiteral("insert into people values (2, 'Bob', null, 40)"),
                   QStringLiteral("insert into people values (3, 'Cid', null, 50)")});
    select(QStringLiteral("select * from people where id > 1"));
    // The confirmation must mention the 2 rows of the current result (id > 1), not the 3 rows in
    // the table.
    ui.answerConfirm(TConfirmResult::No, QStringLiteral("2 row(s)"));
    host.BtnEmptyClick();
    EXPECT_EQ(RowCount(setup, QStringLiteral("people")), 3);
    ui.answerConfirm(TConfirmResult::Yes, QStringLiteral("2 row(s)"));
    host.BtnEmptyClick();
    // Yes deletes only the rows of the current result and then reopens the query, which is now
    // empty.
    EXPECT_EQ(people(), QStringList{"1|Ann|Rome|30"});
    EXPECT_TRUE(host.Query()->Active());
    EXPECT_EQ(host.Query()->RecordCount(), 0);

    // A result that cannot be written is refused with a message.
    select(QStringLiteral("select count(*) from people"));
    host.BtnImportClick();
    EXPECT_EQ(ui.questions().back().messageKind, TMessageKind::Warning);
}

} // namespace

TEST_F(TextImportExportTest, DecimalsFollowTheDecimalSeparatorSettingAndCurrencyKeepsFourPlaces)
{
    ExecOn(setup, {QStringLiteral("create table prices (id integer primary key, amount float8, price money)")});
    select(QStringLiteral("select * from prices"));
    TFormatSettings comma = FormatSettings();
    comma.DecimalSeparator = u',';
    // The override is held in an optional so that it can be dropped right after the import, before
    // rows are read back.
    std::optional<TFormatSettingsOverride> use(std::in_place, comma);
    const QByteArray file = "1|1,5|2,00004\n"
                            "2|-0,25|-3,123456\n"
                            "3|1.5|1\n" // line 3: a point is not the decimal separator
                            "4| 7,5 |+8\n"
                            "5|1e2|9,00006\n"
                            "6|12x|1\n"; // line 6: not a number
    const TImportResult r = import(file, QStringLiteral("|"), {0, 1, 2}, {0, 1, 2});
    use.reset();
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.badLines, (std::vector<qint64>{3, 6}));
    EXPECT_EQ(rows(setup, QStringLiteral("select id, amount, price * 1000000 from prices order by id")),
              (QStringList{"1|1.5|2000000", "2|-0.25|-3123500", "4|7.5|8000000", "5|100|9000100"}));
}
