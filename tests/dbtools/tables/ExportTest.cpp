// Table export between SQLite files and folders of local tables.

#include "TablesTestSupport.h"
#include "ToolTestSupport.h"
#include "dbtools/tables/TableExporter.h"
#include "platform/dbengine/Database.h"
#include "platform/classlib/DateTime.h"
#include "platform/dbengine/Query.h"
#include "platform/dbengine/Table.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Members are initialised in declaration order, so dir exists before lite opens its file in it.
// They are destroyed in reverse, so the database closes before the directory goes.
class Export : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::unique_ptr<TDatabase> lite = SqliteDatabase(QStringLiteral("KQ_QVB10_TestSrc"), dir.filePath(QStringLiteral("src.sqlite")));

    // Fills orders with ids 1 to rows, code 'C' followed by the id, and qty ten times the id. For
    // rows = 3 that is (1,C1,10), (2,C2,20), (3,C3,30). The recursive query's base row makes any
    // count below 1 still give one row.
    void makeOrders(int rows)
    {
        ExecOn(*lite, {QStringLiteral("CREATE TABLE orders (id INTEGER PRIMARY KEY, code VARCHAR(8) NOT NULL, qty INTEGER)"),
                       QStringLiteral("INSERT INTO orders WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < %1) "
                                      "SELECT n, 'C' || n, n * 10 FROM s")
                           .arg(rows)});
    }
};

// SQLite to a folder and on to another SQLite file: the folder table keeps
// its extension between folders and loses it on the way to SQLite.
TEST_F(Export, RoundTripThroughFolders)
{
    makeOrders(5);
    auto folder = FolderDatabase(QStringLiteral("KQ_QVB10_TestDst"), dir.filePath(QStringLiteral("folder")));
    TTableExporter toFolder(*lite, *folder, {});
    // An empty options value is passed, so the default options apply: create a missing table and
    // match fields by name.
    TTableExportResult r = toFolder.ExportTable(QStringLiteral("orders"));
    ASSERT_FALSE(r.failed) << r.lines.join('\n').toStdString();
    EXPECT_TRUE(r.created);
    EXPECT_EQ(r.copied, 5);
    EXPECT_EQ(r.targetName, QStringLiteral("ORDERS"));
    // The name reported has no extension, yet the folder stores the new table as ORDERS.DB.
    EXPECT_TRUE(folder->connection().tableNames(false).contains(QStringLiteral("ORDERS.DB"))) << "the folder's default kind";

    auto second = FolderDatabase(QStringLiteral("KQ_QVB10_TestDst2"), dir.filePath(QStringLiteral("folder2")));
    TTableExporter folderToFolder(*folder, *second, {});
    // Between two folders the entry keeps its extension, matching the folder-to-folder case of
    // ExportTargetName.
    r = folderToFolder.ExportTable(QStringLiteral("ORDERS.DB"));
    ASSERT_FALSE(r.failed) << r.lines.join('\n').toStdString();
    EXPECT_EQ(r.targetName, QStringLiteral("ORDERS.DB"));

    auto back = SqliteDatabase(QStringLiteral("KQ_QVB10_TestBack"), dir.filePath(QStringLiteral("back.sqlite")));
    TTableExporter toLite(*second, *back, {});
    r = toLite.ExportTable(QStringLiteral("ORDERS.DB"));
    ASSERT_FALSE(r.failed) << r.lines.join('\n').toStdString();
    EXPECT_EQ(r.targetName, QStringLiteral("ORDERS"));
    // Rows are compared as "id|code|qty" text lines, in id order.
    EXPECT_EQ(RowsOf(*back, QStringLiteral("SELECT id, code, qty FROM ORDERS ORDER BY id")),
              RowsOf(*lite, QStringLiteral("SELECT id, code, qty FROM orders ORDER BY id")));
    const std::vector<DbIndex> indexes = back->connection().tableIndexes(QStringLiteral("ORDERS"));
    ASSERT_FALSE(indexes.empty());
    // The SQLite primary key on id survived two folder hops and comes back as the first index.
    EXPECT_TRUE(indexes[0].options & ixPrimary);
    EXPECT_EQ(indexes[0].fields.toUpper(), QStringLiteral("ID"));
}

// An existing dBASE file in a folder is emptied and filled in place, in
// one transaction.
TEST_F(Export, FillsAnExistingDBaseFile)
{
    makeOrders(4);
    auto folder = FolderDatabase(QStringLiteral("KQ_QVB10_TestDst"), dir.filePath(QStringLiteral("dbf")));
    TTable t;
    t.SetDatabaseName(folder->DatabaseName());
    t.SetTableName(QStringLiteral("ORDERS.DBF"));
    t.SetTableType(ttDBase);
    t.FieldDefs().Add(QStringLiteral("ID"), ftInteger);
    t.FieldDefs().Add(QStringLiteral("CODE"), ftString, 8);
    // The dBASE file has ID and CODE only. The source's qty has no place in it, yet the export
    // still succeeds with matching by name.
    t.CreateTable();
    // This row must be gone after the export, which empties an existing target before filling it.
    folder->Execute(QStringLiteral("INSERT INTO \"ORDERS.DBF\" (ID, CODE) VALUES (77, 'old')"));
    const TTableExportResult r = TTableExporter(*lite, *folder, {}).ExportTable(QStringLiteral("orders"));
    ASSERT_FALSE(r.failed) << r.lines.join('\n').toStdString();
    // created is false because the table was there already.
    EXPECT_FALSE(r.created);
    EXPECT_EQ(r.copied, 4);
    EXPECT_EQ(RowsOf(*folder, QStringLiteral("SELECT ID, CODE FROM \"ORDERS.DBF\" ORDER BY ID")),
              (QStringList{"1|C1", "2|C2", "3|C3", "4|C4"}));
    // The emptying and filling ran in a transaction that is closed again.
    EXPECT_FALSE(folder->InTransaction());
}

// Rows the target refuses are named by their position; the others arrive.
TEST_F(Export, FailedRowsAreReportedWithTheirPosition)
{
    makeOrders(5);
    auto target = SqliteDatabase(QStringLiteral("KQ_QVB10_TestDst"), dir.filePath(QStringLiteral("dst.sqlite")));
    // qty is ten times the id, so the CHECK refuses ids 2 and 4. Row 99 is there to show the
    // target is emptied first.
    ExecOn(*target, {QStringLiteral("CREATE TABLE ORDERS (id INTEGER PRIMARY KEY, code VARCHAR(8), qty INTEGER CHECK (qty <> 20 AND qty <> 40))"),
                     QStringLiteral("INSERT INTO ORDERS VALUES (99, 'old', 1)")});
    TTableExporter e(*lite, *target, {});
    const TTableExportResult r = e.ExportTable(QStringLiteral("orders"));
    // Refused rows alone do not mark the table as failed; they are counted in failedRows and
    // reported one line each.
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(r.copied, 3);
    EXPECT_EQ(r.failedRows, 2);
    ASSERT_EQ(r.lines.size(), 2);
    EXPECT_TRUE(r.lines[0].startsWith(QStringLiteral("Unable to Copy the Row 2!(ORDERS) - Err: "))) << r.lines[0].toStdString();
    EXPECT_TRUE(r.lines[1].startsWith(QStringLiteral("Unable to Copy the Row 4!(ORDERS) - Err: "))) << r.lines[1].toStdString();
    // Three of five arrive, and the old row 99 is gone.
    EXPECT_EQ(RowsOf(*target, QStringLiteral("SELECT id FROM ORDERS ORDER BY id")), (QStringList{"1", "3", "5"}));
}

// Failures before the rows leave the target as it was.
TEST_F(Export, TableFailuresLeaveTheTargetAsItWas)
{
    makeOrders(3);
    auto target = SqliteDatabase(QStringLiteral("KQ_QVB10_TestDst"), dir.filePath(QStringLiteral("dst.sqlite")));
    ExecOn(*target, {QStringLiteral("CREATE TABLE ORDERS (id INTEGER, code VARCHAR(8))"), QStringLiteral("INSERT INTO ORDERS VALUES (7, 'kept')")});

    TExportOptions byPosition;
    byPosition.byPosition = true;
    // By position the field counts must agree: 2 in the target against 3 in the source. The export
    // fails before anything is emptied, so row 7 stays.
    TTableExportResult r = TTableExporter(*lite, *target, byPosition).ExportTable(QStringLiteral("orders"));
    EXPECT_TRUE(r.failed);
    ASSERT_EQ(r.lines.size(), 1);
    EXPECT_TRUE(r.lines[0].contains(QStringLiteral("the target has 2 fields, the source 3"))) << r.lines[0].toStdString();
    EXPECT_EQ(RowsOf(*target, QStringLiteral("SELECT id, code FROM ORDERS")), QStringList{"7|kept"});

    TExportOptions noCreate;
    // With createMissing off, an existing target still takes the rows.
    noCreate.createMissing = false;
    r = TTableExporter(*lite, *target, noCreate).ExportTable(QStringLiteral("orders"));
    EXPECT_FALSE(r.failed) << "the table exists";
    ExecOn(*lite, {QStringLiteral("CREATE TABLE lines (n INTEGER)")});
    r = TTableExporter(*lite, *target, noCreate).ExportTable(QStringLiteral("lines"));
    EXPECT_TRUE(r.failed);
    // A missing target without creation surfaces as a failure to empty it, named in upper case.
    EXPECT_TRUE(r.lines.value(0).startsWith(QStringLiteral("Unable to Empty the Target table!(LINES) - Err: ")));

    // The same SQLite file is opened again under another name, so the source and target are one
    // table.
    auto again = SqliteDatabase(QStringLiteral("KQ_QVB10_TestAgain"), dir.filePath(QStringLiteral("src.sqlite")));
    r = TTableExporter(*lite, *again, {}).ExportTable(QStringLiteral("orders"));
    EXPECT_TRUE(r.failed) << "a table copied onto itself would be emptied";
    // The refusal comes before any emptying, so the source keeps its 3 rows.
    EXPECT_EQ(RowCount(*lite, QStringLiteral("orders")), 3);

    r = TTableExporter(*lite, *target, {}).ExportTable(QStringLiteral("missing"));
    EXPECT_TRUE(r.failed);
    // A missing source fails on opening, its name reported in upper case.
    EXPECT_TRUE(r.lines.value(0).startsWith(QStringLiteral("Unable to Open the Source table!(MISSING) - Err: ")));
}

// Break stops after the current row and commits what was copied.
TEST_F(Export, BreakCommitsTheRowsCopiedSoFar)
{
    makeOrders(300);
    auto target = SqliteDatabase(QStringLiteral("KQ_QVB10_TestDst"), dir.filePath(QStringLiteral("dst.sqlite")));
    TTableExporter e(*lite, *target, {});
    int progressCalls = 0;
    e.onRowProgress = [&](const TExportRowProgress& p) {
        ++progressCalls;
        // The maximum passed to progress is the source's row count.
        EXPECT_EQ(p.maximum, 300);
    };
    int polls = 0;
    // The first poll answers false and every later one true. The expected 64 copied rows pins
    // where the exporter's second poll falls in the row loop.
    e.breakRequested = [&] { return ++polls > 1; }; // pressed during the first rows
    const TTableExportResult r = e.ExportTable(QStringLiteral("orders"));
    EXPECT_TRUE(r.broken);
    EXPECT_EQ(r.copied, 64);
    EXPECT_EQ(r.note, QStringLiteral("Transfer broken (ORDERS): 64 rows copied and committed"));
    EXPECT_GE(progressCalls, 2);
    // The rows copied before the break are committed, and no transaction is left open.
    EXPECT_FALSE(target->InTransaction());
    EXPECT_EQ(RowCount(*target, QStringLiteral("ORDERS")), 64);
}

// Date-times and times into new dBASE and FoxPro files: FoxPro keeps both
// in its date-time fields (a time on day zero); dBASE keeps the day of a
// date-time, says how many times of day it dropped, and keeps a time as text.
TEST_F(Export, DateTimesTakeTheTypesOfTheTableKind)
{
    // Row 2's date-time is midnight and row 3 holds nulls, so only row 1 has a time of day to
    // lose.
    ExecOn(*lite, {QStringLiteral("CREATE TABLE stamps (id INTEGER, at TIMESTAMP, t TIME)"),
                   QStringLiteral("INSERT INTO stamps VALUES (1, '2024-03-05 10:30:15', '10:30:15'), (2, '2024-03-06', '23:59:00'), "
                                  "(3, NULL, NULL)")});
    // The day a FoxPro date-time field puts a bare time of day on.
    const TDateTime day0 = EncodeDate(1899, 12, 30);
    const struct {
        const char* kind;
        TFieldType at, t;
        std::vector<double> ats;
        QStringList times; // the T column read back as text
        QString note;
    } cases[] = {
        {"FOXPRO", ftDateTime, ftDateTime, {EncodeDate(2024, 3, 5) + EncodeTime(10, 30, 15), EncodeDate(2024, 3, 6)}, {}, QString()},
        {"DBASE", ftDate, ftString, {EncodeDate(2024, 3, 5), EncodeDate(2024, 3, 6)}, {"10:30:15", "23:59:00"},
         QStringLiteral("(STAMPS) - 1 date-time values went into date fields, which keep no time of day: their times were dropped")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // Each kind gets its own folder, whose DEFAULT DRIVER decides the kind of the new table.
        TDatabase folder;
        folder.SetDatabaseName(QStringLiteral("KQ_QVB10_Kind") + QString::fromLatin1(c.kind));
        folder.SetDriverName(QStringLiteral("STANDARD"));
        folder.SetLoginPrompt(false);
        const QString path = dir.filePath(QString::fromLatin1(c.kind));
        QDir().mkpath(path);
        folder.Params()->Add(QStringLiteral("PATH=") + path);
        folder.Params()->Add(QStringLiteral("DEFAULT DRIVER=") + QString::fromLatin1(c.kind));
        folder.Open();
        const TTableExportResult r = TTableExporter(*lite, folder, {}).ExportTable(QStringLiteral("stamps"));
        ASSERT_FALSE(r.failed) << r.lines.join('\n').toStdString();
        EXPECT_EQ(r.copied, 3) << r.lines.join('\n').toStdString();
        EXPECT_EQ(r.note, c.note);
        // Both kinds create the table as STAMPS.DBF.
        const std::vector<DbColumn> columns = folder.connection().tableColumns(QStringLiteral("STAMPS.DBF"));
        ASSERT_EQ(columns.size(), 3u);
        EXPECT_EQ(columns[1].type, c.at);
        EXPECT_EQ(columns[2].type, c.t);

        TQuery q;
        q.SetDatabaseName(folder.DatabaseName());
        q.SQL()->SetText(QStringLiteral("SELECT AT, T FROM \"STAMPS.DBF\" ORDER BY ID"));
        q.Open();
        // Only the first two rows are compared; the loop's increment also moves the query on.
        for (size_t row = 0; row < 2; ++row, q.Next()) {
            EXPECT_NEAR(q.Fields(0)->AsDateTime(), c.ats[row], 1e-6) << row;
            if (c.t == ftDateTime)
                EXPECT_NEAR(q.Fields(1)->AsDateTime(), day0 + (row == 0 ? EncodeTime(10, 30, 15) : EncodeTime(23, 59, 0)), 1e-6);
            else
                EXPECT_EQ(q.Fields(1)->AsString(), c.times[int(row)]);
        }
        // After two Next calls the query sits on row 3, whose AT is null.
        EXPECT_TRUE(q.Fields(0)->IsNull()) << "a missing value stays missing";
    }
}

} // namespace
