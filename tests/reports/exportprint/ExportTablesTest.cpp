// Exports into tables: new dBASE/FoxPro files and Paradox-kind tables of a
// folder, replacing an old table only once the new one is complete, and
// appending to an existing table in one transaction.
#include "ExportPrintTestSupport.h"
#include "platform/dbengine/Database.h"
#include "platform/dbengine/Fields.h"
#include "platform/dbengine/Query.h"
#include "platform/dbengine/Session.h"
#include "reports/ExportTables.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace exportprinttest;

namespace {

// Each pair's second name is a field that fillSource defines, and that name is how the source is
// read. The tests pass subsets of this list and, in one case, a pair naming a field the source
// lacks.
const std::vector<TExportColumn> kColumns{{"Id", "ID"}, {"Name", "NAME"}, {"Amount", "AMOUNT"}};

// The table is defined and then given rows numbered from 1. Row i holds i, "name i" and i * 1.5,
// so row 2 reads back as "2 name 2 3". The tests call this again on a table that is already filled
// and then expect only the new count (500, not 502), so they rely on define starting the rows
// over.
void fillSource(TMemoTable& table, int rows)
{
    define(table, {{"ID", ftInteger}, {"NAME", ftString, 20}, {"AMOUNT", ftFloat}});
    for (int i = 1; i <= rows; ++i)
        table.AppendRecord({Variant(i), Variant(QStringLiteral("name %1").arg(i)), Variant(i * 1.5)});
}

// The rows of a folder table as "ID NAME AMOUNT" lines.
QStringList tableRows(const QString& folder, const QString& name)
{
    // The table is opened by folder and table name, the way the engine finds the exported files,
    // and not through the export's own objects.
    TTable table;
    table.SetDatabaseName(folder);
    table.SetTableName(name);
    table.Open();
    QStringList rows;
    for (table.First(); !table.Eof(); table.Next()) {
        QStringList values;
        for (int i = 0; i < table.FieldCount(); ++i)
            values << table.Fields(i)->AsString().trimmed();
        rows << values.join(' ');
    }
    table.Close();
    // The session's database for the folder is closed once the reading is done, just as the tests
    // do between exports of Paradox-kind tables.
    Session().CloseDatabase(Session().FindDatabase(folder));
    return rows;
}

// The callback cancels once the reported position reaches records, for example 100 of 500, so the
// export stops part-way. The lambda holds progress by reference, so progress must outlive the
// export it is given to.
void cancelAfter(TExportProgress& progress, qint64 records)
{
    progress.interval = 0;
    progress.OnProgress = [&progress, records](qint64 position, qint64) {
        if (position >= records)
            progress.Cancel();
    };
}

} // namespace

TEST(ExportTables, NewDBaseAndFoxProFilesHoldTheCheckedFields)
{
    // Each kind gets a fresh folder, so the file check below sees only what that export left
    // behind.
    for (TTableType kind : {ttDBase, ttFoxPro}) {
        QTemporaryDir dir;
        TMemoTable source;
        fillSource(source, 3);
        TExportProgress progress;
        const TNewTableResult result =
            ExportNewTable(&source, {kColumns[0], kColumns[1]}, dir.filePath("OUT.DBF"), kind, progress);
        ASSERT_TRUE(result.rows.completed()) << result.rows.error.toStdString();
        EXPECT_EQ(result.rows.written, 3);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"OUT.DBF"}); // nothing temporary left
        // Only ID and NAME were passed, so each row has two values and AMOUNT is absent.
        EXPECT_EQ(tableRows(dir.path(), "OUT.DBF"), (QStringList{"1 name 1", "2 name 2", "3 name 3"}));
    }
}

TEST(ExportTables, ExistingFileIsReplacedOnlyByAWholeNewTable)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("OUT.DBF");
    TMemoTable source;
    fillSource(source, 2);
    TExportProgress first;
    ASSERT_TRUE(ExportNewTable(&source, kColumns, file, ttDBase, first).rows.completed());
    // The complete table's bytes are kept so the two failed exports below can be shown to leave it
    // unchanged.
    const QByteArray old = readFile(file);

    // Cancelled half-way: the old table stays byte for byte.
    fillSource(source, 500);
    TExportProgress cancelled;
    // The export is stopped at 100 of the 500 records.
    cancelAfter(cancelled, 100);
    const TNewTableResult stopped = ExportNewTable(&source, kColumns, file, ttDBase, cancelled);
    EXPECT_TRUE(stopped.rows.cancelled);
    EXPECT_EQ(readFile(file), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"OUT.DBF"});

    // A column that is gone: nothing is made, the old table stays.
    TExportProgress missing;
    // GONE is not a field of the source, so this export fails before it writes any rows.
    const TNewTableResult failed =
        ExportNewTable(&source, {{"Gone", "GONE"}, kColumns[0]}, file, ttDBase, missing);
    EXPECT_FALSE(failed.rows.completed());
    EXPECT_EQ(readFile(file), old);

    // A whole export takes its place.
    TExportProgress whole;
    ASSERT_TRUE(ExportNewTable(&source, kColumns, file, ttDBase, whole).rows.completed());
    // The replacing table holds all 500 rows.
    EXPECT_EQ(tableRows(dir.path(), "OUT.DBF").size(), 500);
}

TEST(ExportTables, MemoFileTravelsWithItsTableAndGoesWhenNoLongerUsed)
{
    QTemporaryDir dir;
    TMemoTable source;
    define(source, {{"ID", ftInteger}, {"NOTE", ftMemo}});
    source.AppendRecord({Variant(1), Variant(QStringLiteral("a long note"))});
    TExportProgress withMemo;
    ASSERT_TRUE(ExportNewTable(&source, {{"Id", "ID"}, {"Note", "NOTE"}}, dir.filePath("OUT.DBF"), ttDBase, withMemo)
                    .rows.completed());
    // A memo field brings a .DBT file with the same base name as the table.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"OUT.DBF", "OUT.DBT"}));
    EXPECT_EQ(tableRows(dir.path(), "OUT.DBF"), QStringList{"1 a long note"});

    TExportProgress withoutMemo;
    // The same table exported without the memo field leaves the old .DBT behind no longer.
    ASSERT_TRUE(ExportNewTable(&source, {{"Id", "ID"}}, dir.filePath("OUT.DBF"), ttDBase, withoutMemo).rows.completed());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"OUT.DBF"});
    EXPECT_EQ(tableRows(dir.path(), "OUT.DBF"), QStringList{"1"});
}

TEST(ExportTables, FilesOfATableOfTheOtherKindAreLeftAlone)
{
    // A Paradox table ORDERS.DB with its blob file, and a dBASE table of
    // the same base name with its memo: each export replaces its own kind.
    QTemporaryDir dir;
    TMemoTable source;
    define(source, {{"ID", ftInteger}, {"NOTE", ftMemo}});
    source.AppendRecord({Variant(1), Variant(QStringLiteral("a long note that needs the blob file"))});
    const std::vector<TExportColumn> withNote{{"Id", "ID"}, {"Note", "NOTE"}};
    TExportProgress paradox;
    ASSERT_TRUE(ExportNewTable(&source, withNote, dir.filePath("ORDERS.DB"), ttParadox, paradox).rows.completed());
    // The folder's database is closed before the dBASE export into the same folder.
    Session().CloseDatabase(Session().FindDatabase(dir.path()));
    TExportProgress dbase;
    ASSERT_TRUE(ExportNewTable(&source, withNote, dir.filePath("ORDERS.DBF"), ttDBase, dbase).rows.completed());
    const QStringList both = QDir(dir.path()).entryList(QDir::Files);
    // Both memo files stay side by side: the Paradox one (.MB) and the dBASE one (.DBT).
    EXPECT_TRUE(both.contains("ORDERS.MB")) << both.join(' ').toStdString();
    EXPECT_TRUE(both.contains("ORDERS.DBT")) << both.join(' ').toStdString();

    // Without the memo field: only the memo file of the kind replaced goes.
    TExportProgress dbaseAgain;
    ASSERT_TRUE(ExportNewTable(&source, {{"Id", "ID"}}, dir.filePath("ORDERS.DBF"), ttDBase, dbaseAgain).rows.completed());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("ORDERS.DBT")));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("ORDERS.MB")));
    TExportProgress paradoxAgain;
    ASSERT_TRUE(
        ExportNewTable(&source, {{"Id", "ID"}}, dir.filePath("ORDERS.DB"), ttParadox, paradoxAgain).rows.completed());
    Session().CloseDatabase(Session().FindDatabase(dir.path()));
    // The .MB file is checked only after the database is closed, once the Paradox replacement no
    // longer needs it.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("ORDERS.MB")));
    // The dBASE table that was rewritten earlier still holds its single ID.
    EXPECT_EQ(tableRows(dir.path(), "ORDERS.DBF"), QStringList{"1"});
}

TEST(ExportTables, TheTableBeingReadIsNotAppendedToItself)
{
    QTemporaryDir dir;
    TMemoTable rows;
    fillSource(rows, 3);
    TExportProgress made;
    ASSERT_TRUE(ExportNewTable(&rows, kColumns, dir.filePath("SELF.DBF"), ttDBase, made).rows.completed());

    // The query reads SELF itself, sorted by NAME, while target opens the same file for appending.
    TQuery source;
    source.SetDatabaseName(dir.path());
    source.SQL()->SetText(QStringLiteral("SELECT * FROM SELF ORDER BY NAME"));
    source.Open();
    TTable target;
    target.SetDatabaseName(dir.path());
    target.SetTableName(QStringLiteral("SELF.DBF"));
    target.Open();
    TExportProgress progress;
    const TExportResult result = ExportIntoTable(&source, kColumns, target, progress);
    EXPECT_FALSE(result.completed());
    // The refusal names the target file, and the table keeps its three rows.
    EXPECT_TRUE(result.error.contains(QStringLiteral("SELF.DBF"))) << result.error.toStdString();
    target.Close();
    source.Close();
    EXPECT_EQ(tableRows(dir.path(), "SELF.DBF").size(), 3);
}

TEST(ExportTables, ParadoxKindTableIsReplacedInOneTransaction)
{
    QTemporaryDir dir;
    TMemoTable source;
    fillSource(source, 2);
    TExportProgress first;
    const TNewTableResult made = ExportNewTable(&source, kColumns, dir.filePath("OUT.DB"), ttParadox, first);
    ASSERT_TRUE(made.rows.completed()) << made.rows.error.toStdString();
    Session().CloseDatabase(Session().FindDatabase(dir.path()));
    EXPECT_EQ(tableRows(dir.path(), "OUT.DB").size(), 2);

    fillSource(source, 300);
    TExportProgress cancelled;
    // The second export is stopped at 70 of its 300 records.
    cancelAfter(cancelled, 70);
    EXPECT_TRUE(ExportNewTable(&source, kColumns, dir.filePath("OUT.DB"), ttParadox, cancelled).rows.cancelled);
    Session().CloseDatabase(Session().FindDatabase(dir.path()));
    // The cancelled replacement leaves the first two rows exactly as they were, amounts included.
    EXPECT_EQ(tableRows(dir.path(), "OUT.DB"), (QStringList{"1 name 1 1.5", "2 name 2 3"}));
}

TEST(ExportTables, TypesTheKindLacksAreHeldByOnesThatKeepTheValues)
{
    QTemporaryDir dir;
    TMemoTable source;
    // These are a 64-bit integer, a 300-character wide string and a time. The test expects the
    // dBASE and FoxPro kinds to hold them in other types without dropping any of them.
    define(source, {{"BIG", ftLargeint}, {"W", ftWideString, 300}, {"T", ftTime}});
    source.AppendRecord({Variant(qint64(1) << 40), Variant(QStringLiteral("wide")), Variant::Null()});
    for (TTableType kind : {ttDBase, ttFoxPro}) {
        TExportProgress progress;
        const QString name = kind == ttDBase ? "D.DBF" : "F.DBF";
        const TNewTableResult result =
            ExportNewTable(&source, {{"Big", "BIG"}, {"W", "W"}, {"T", "T"}}, dir.filePath(name), kind, progress);
        ASSERT_TRUE(result.rows.completed()) << result.rows.error.toStdString();
        // leftOut lists the fields the export could not carry, and here none may be listed.
        EXPECT_TRUE(result.leftOut.isEmpty()) << result.leftOut.join('\n').toStdString();
        const QStringList rows = tableRows(dir.path(), name);
        ASSERT_EQ(rows.size(), 1);
        // 1 << 40 is 1099511627776. The test checks only the start of the row, so however the null
        // time reads back does not matter.
        EXPECT_TRUE(rows[0].startsWith("1099511627776 wide")) << rows[0].toStdString();
    }
}

TEST(ExportTables, ExistingTableTakesTheRowsInOneTransactionAndCountsRefusedOnes)
{
    QTemporaryDir dir;
    TDatabase db;
    db.SetDatabaseName("EXPORTPRINT_TARGET");
    db.SetDriverName("SQLITE");
    db.Params()->Add("DATABASE NAME=" + dir.filePath("t.sqlite"));
    db.SetLoginPrompt(false);
    db.SetCreateIfMissing(true);
    db.Open();
    // A primary key on ID, together with the row already stored under ID 2, makes exactly one of
    // the later records clash.
    db.Execute("CREATE TABLE T (ID INTEGER PRIMARY KEY, NAME VARCHAR(20) NOT NULL, AMOUNT FLOAT)");
    db.Execute("INSERT INTO T VALUES (2, 'already', 0)");

    TMemoTable source;
    fillSource(source, 4);
    TTable target;
    target.SetDatabaseName("EXPORTPRINT_TARGET");
    target.SetTableName("T");
    target.Open();
    // Cancelled: every appended record is rolled back.
    source.Close();
    fillSource(source, 400);
    TExportProgress cancelled;
    // The export is cancelled at 64 of 400. Afterwards only the row that was already there
    // remains.
    cancelAfter(cancelled, 64);
    EXPECT_TRUE(ExportIntoTable(&source, kColumns, target, cancelled).cancelled);
    // The target is reopened so that RecordCount counts what is stored.
    target.Close();
    target.Open();
    EXPECT_EQ(target.RecordCount(), 1);

    // Record 2 clashes with the key already there: skipped, counted, named.
    fillSource(source, 4);
    TExportProgress progress;
    const TExportResult result = ExportIntoTable(&source, kColumns, target, progress);
    EXPECT_TRUE(result.completed()) << result.error.toStdString();
    EXPECT_EQ(result.written, 3);
    EXPECT_EQ(result.skipped, 1);
    EXPECT_EQ(result.firstSkipped, 2);
    EXPECT_TRUE(result.Summary("T").contains("record 2")) << result.Summary("T").toStdString();
    target.Close();
    target.Open();
    EXPECT_EQ(target.RecordCount(), 4);
}
