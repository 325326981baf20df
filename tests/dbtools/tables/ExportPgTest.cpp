// Table export into and out of PostgreSQL.

#include "PgServer.h"
#include "TablesTestSupport.h"
#include "ToolTestSupport.h"
#include "datasets/DBUtil.h"
#include "dbtools/tables/TableExporter.h"
#include "platform/dbengine/Database.h"
#include "platform/dbengine/Table.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Runs TTableExporter into and out of PostgreSQL, with folder and SQLite databases kept in a
// temporary directory. SetUp begins with REQUIRE_PG_SERVER, checks the directory and opens pg
// through PgServer::configure. Each test builds its source and target tables with ExecOn and runs
// ExportTable once per table, after StartRun when several tables form one run. It then checks the
// TTableExportResult fields (failed, copied, failedRows, lines, targetName) and reads rows back
// through RowsOf, where values are joined with "|".
class PgExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_PG_SERVER();
        ASSERT_TRUE(dir.isValid());
        PgServer::configure(pg, QStringLiteral("KQ_QVB10_PgSide"), PgServer::password());
        pg.Open();
    }
    QTemporaryDir dir;
    TDatabase pg;
};

// Two folder tables with an index of the same name go to PostgreSQL in
// one run, where a third index of that name is left from an earlier run.
TEST_F(PgExport, FolderTablesArriveWithFreeIndexNames)
{
    // earlier_t already owns an index named idx_cust, so that name is taken before the run.
    ExecOn(pg, {QStringLiteral("DROP TABLE IF EXISTS earlier_t, fx_orders, fx_items"),
                QStringLiteral("CREATE TABLE earlier_t (c integer)"), QStringLiteral("CREATE INDEX idx_cust ON earlier_t (c)")});
    TDatabase folder;
    folder.SetDatabaseName(QStringLiteral("KQ_QVB10_Folder"));
    ASSERT_TRUE(ConnectToPath(&folder, dir.path()));
    for (const char* name : {"FX_ORDERS.DB", "FX_ITEMS.DB"}) {
        TTable t;
        t.SetDatabaseName(folder.DatabaseName());
        t.SetTableName(QString::fromLatin1(name));
        t.SetTableType(ttParadox);
        t.FieldDefs().Add(QStringLiteral("ID"), ftAutoInc);
        t.FieldDefs().Add(QStringLiteral("CUST"), ftInteger);
        t.FieldDefs().Add(QStringLiteral("NOTE"), ftString, 20);
        // A nameless primary key on ID and a case-insensitive IDX_CUST on CUST, the same in both
        // tables.
        t.IndexDefs().Add(QString(), QStringLiteral("ID"), ixPrimary | ixUnique);
        t.IndexDefs().Add(QStringLiteral("IDX_CUST"), QStringLiteral("CUST"), ixCaseInsensitive);
        t.CreateTable();
        // Each table gets three rows: ID i, CUST 7·i and NOTE "it's i". The apostrophe travels as
        // a bound parameter.
        for (int i = 1; i <= 3; ++i)
            folder.Execute(QStringLiteral("INSERT INTO \"%1\" (ID, CUST, NOTE) VALUES (?1, ?2, ?3)").arg(QString::fromLatin1(name)),
                           {DbParam{Variant(i), ftInteger}, DbParam{Variant(i * 7), ftInteger},
                            DbParam{Variant(QStringLiteral("it's %1").arg(i)), ftString}});
    }

    TTableExporter e(folder, pg, {});
    // StartRun puts both exports into one run, so the second table meets the index name the first
    // one just took.
    e.StartRun();
    for (const char* entry : {"FX_ORDERS.DB", "FX_ITEMS.DB"}) {
        const TTableExportResult r = e.ExportTable(QString::fromLatin1(entry));
        ASSERT_FALSE(r.failed) << r.lines.join('\n').toStdString();
        EXPECT_EQ(r.copied, 3);
    }
    EXPECT_EQ(RowsOf(pg, QStringLiteral("SELECT id, cust, note FROM fx_items ORDER BY id")),
              (QStringList{"1|7|it's 1", "2|14|it's 2", "3|21|it's 3"}));
    auto names = [&](const char* table) {
        QStringList out;
        for (const DbIndex& ix : pg.connection().tableIndexes(QString::fromLatin1(table)))
            out << ix.name;
        return out;
    };
    // Each nameless key becomes "<table>_pk". With idx_cust already taken, the first table gets
    // "idx_cust_2" and the second "idx_cust2".
    EXPECT_EQ(names("fx_orders"), (QStringList{"fx_orders_pk", "idx_cust_2"}));
    EXPECT_EQ(names("fx_items"), (QStringList{"fx_items_pk", "idx_cust2"}));
    for (const DbColumn& c : pg.connection().tableColumns(QStringLiteral("fx_orders")))
        if (c.name == QLatin1String("id")) {
            // The auto-increment ID arrives as a required integer column.
            EXPECT_EQ(c.type, ftInteger) << "an auto-increment field arrives as an integer";
            EXPECT_TRUE(c.required);
        }
}

// A table of another schema goes to a folder without its owner; bigint
// and char(n) take the types a Paradox table has.
TEST_F(PgExport, ServerTableGoesToAFolderByTheKindRules)
{
    // The id 5000000000 does not fit in 32 bits; 'AB' goes into a char(5).
    ExecOn(pg, {QStringLiteral("DROP SCHEMA IF EXISTS acct CASCADE"), QStringLiteral("CREATE SCHEMA acct"),
                QStringLiteral("CREATE TABLE acct.ledger (id bigint PRIMARY KEY, code char(5), note text, amount numeric(10,2))"),
                QStringLiteral("INSERT INTO acct.ledger VALUES (5000000000, 'AB', 'first', 12.5), (2, 'XYZ12', NULL, -3.25)")});
    TDatabase folder;
    folder.SetDatabaseName(QStringLiteral("KQ_QVB10_Folder"));
    ASSERT_TRUE(ConnectToPath(&folder, dir.path()));
    TTableExporter e(pg, folder, {});
    const TTableExportResult r = e.ExportTable(QStringLiteral("acct.ledger"));
    ASSERT_FALSE(r.failed) << r.lines.join('\n').toStdString();
    // The schema is dropped and the name upper-cased, giving LEDGER, which is stored as LEDGER.DB.
    EXPECT_EQ(r.targetName, QStringLiteral("LEDGER"));
    EXPECT_EQ(r.copied, 2);
    const std::vector<DbColumn> columns = folder.connection().tableColumns(QStringLiteral("LEDGER.DB"));
    ASSERT_EQ(columns.size(), 4u);
    // bigint arrives as BCD, char(5) as a string of size 5, and text as a memo. 'AB' reads back
    // padded to "AB   ".
    EXPECT_EQ(columns[0].type, ftBCD);
    EXPECT_EQ(columns[1].type, ftString);
    EXPECT_EQ(columns[1].size, 5);
    EXPECT_EQ(columns[2].type, ftMemo);
    EXPECT_EQ(RowsOf(folder, QStringLiteral("SELECT ID, CODE, NOTE, AMOUNT FROM \"LEDGER.DB\" ORDER BY ID")),
              (QStringList{"2|XYZ12||-3.25", "5000000000|AB   |first|12.5"}));
}

// Rows the server refuses, in different batches, are named; the rows
// around them are kept in the one transaction.
TEST_F(PgExport, RefusedRowsDoNotSpoilTheOthers)
{
    auto source = SqliteDatabase(QStringLiteral("KQ_QVB10_Lite"), dir.filePath(QStringLiteral("s.sqlite")));
    TDatabase& lite = *source;
    // The source has 2500 rows. The target refuses 5 and 1500 through its CHECK and already holds
    // a -1 row.
    ExecOn(lite, {QStringLiteral("CREATE TABLE nums (n INTEGER)"),
                  QStringLiteral("INSERT INTO nums WITH RECURSIVE s(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM s WHERE x < 2500) SELECT x FROM s")});
    ExecOn(pg, {QStringLiteral("DROP TABLE IF EXISTS nums"), QStringLiteral("CREATE TABLE nums (n integer CHECK (n <> 5 AND n <> 1500))"),
                QStringLiteral("INSERT INTO nums VALUES (-1)")});
    TTableExporter e(lite, pg, {});
    const TTableExportResult r = e.ExportTable(QStringLiteral("nums"));
    // Only the two refused rows fail, each named in its own line in copy order. The count 2498
    // with minimum 1 shows the old -1 row was removed before copying.
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(r.copied, 2498);
    EXPECT_EQ(r.failedRows, 2);
    ASSERT_EQ(r.lines.size(), 2);
    EXPECT_TRUE(r.lines[0].startsWith(QStringLiteral("Unable to Copy the Row 5!(NUMS)")));
    EXPECT_TRUE(r.lines[1].startsWith(QStringLiteral("Unable to Copy the Row 1500!(NUMS)")));
    EXPECT_EQ(RowsOf(pg, QStringLiteral("SELECT count(*), min(n), max(n) FROM nums")), QStringList{"2498|1|2500"});
}

// A commit the server refuses is reported, and the emptied target is back
// as it was.
TEST_F(PgExport, RefusedCommitIsReported)
{
    auto source = SqliteDatabase(QStringLiteral("KQ_QVB10_Lite"), dir.filePath(QStringLiteral("s.sqlite")));
    TDatabase& lite = *source;
    // The source holds 1, 2, 2. The deferred unique constraint lets the duplicate insert pass and
    // refuses only at commit.
    ExecOn(lite, {QStringLiteral("CREATE TABLE dups (n INTEGER)"), QStringLiteral("INSERT INTO dups VALUES (1), (2), (2)")});
    ExecOn(pg, {QStringLiteral("DROP TABLE IF EXISTS dups"),
                QStringLiteral("CREATE TABLE dups (n integer, CONSTRAINT dups_u UNIQUE (n) DEFERRABLE INITIALLY DEFERRED)"),
                QStringLiteral("INSERT INTO dups VALUES (40), (41)")});
    TTableExporter e(lite, pg, {});
    const TTableExportResult r = e.ExportTable(QStringLiteral("dups"));
    // The whole table fails with copied 0 and one line saying 3 copied rows were not saved. No
    // transaction stays open, and 40 and 41 are still there, so the emptying of the target was
    // undone too.
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(r.copied, 0);
    ASSERT_EQ(r.lines.size(), 1);
    EXPECT_TRUE(r.lines[0].startsWith(QStringLiteral("Unable to Commit the Rows!(DUPS) - Err: "))) << r.lines[0].toStdString();
    EXPECT_TRUE(r.lines[0].endsWith(QStringLiteral("3 copied rows were not saved"))) << r.lines[0].toStdString();
    EXPECT_FALSE(pg.InTransaction());
    EXPECT_EQ(RowsOf(pg, QStringLiteral("SELECT n FROM dups ORDER BY n")), (QStringList{"40", "41"}));
}

// Rows copied into serial and identity columns move their sequences past
// the largest value copied, so the next row the server numbers is free;
// names that need quotes are quoted. A column the server always numbers
// itself takes the copied values all the same.
TEST_F(PgExport, SequencesGoOnAfterTheCopiedRows)
{
    auto source = SqliteDatabase(QStringLiteral("KQ_QVB10_Lite"), dir.filePath(QStringLiteral("s.sqlite")));
    ExecOn(*source, {QStringLiteral("CREATE TABLE serials (id INTEGER, label VARCHAR(10))"),
                     QStringLiteral("INSERT INTO serials VALUES (1, 'a'), (7, 'b'), (3, 'c')"),
                     QStringLiteral("CREATE TABLE idents (\"Key No\" INTEGER, label VARCHAR(10))"),
                     QStringLiteral("INSERT INTO idents VALUES (40, 'x'), (41, 'y')"),
                     QStringLiteral("CREATE TABLE plain (id INTEGER)"),
                     QStringLiteral("CREATE TABLE always (\"Row No\" INTEGER, label VARCHAR(10))"),
                     QStringLiteral("INSERT INTO always VALUES (5, 'p'), (9, 'q')")});
    ExecOn(pg, {QStringLiteral("DROP TABLE IF EXISTS serials, idents, plain, always"),
                QStringLiteral("CREATE TABLE serials (id serial PRIMARY KEY, label varchar(10))"),
                QStringLiteral("CREATE TABLE idents (\"Key No\" integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, label varchar(10))"),
                QStringLiteral("CREATE TABLE plain (id serial)"),
                QStringLiteral("CREATE TABLE always (\"Row No\" integer GENERATED ALWAYS AS IDENTITY, label varchar(10))")});
    TTableExporter e(*source, pg, {});
    for (const char* table : {"serials", "idents", "plain", "always"}) {
        const TTableExportResult r = e.ExportTable(QString::fromLatin1(table));
        ASSERT_FALSE(r.failed) << table << ": " << r.lines.join('\n').toStdString();
        EXPECT_TRUE(r.lines.isEmpty()) << table << ": " << r.lines.join('\n').toStdString();
    }
    // Server-numbered inserts after the export. serials gets 8 (largest copied 7, plus 1), idents
    // gets 42 after 41, plain gets 1 because nothing was copied, and always gets 10 after 9.
    ExecOn(pg, {QStringLiteral("INSERT INTO serials (label) VALUES ('new')"),
                QStringLiteral("INSERT INTO idents (label) VALUES ('new')"), QStringLiteral("INSERT INTO plain DEFAULT VALUES"),
                QStringLiteral("INSERT INTO always (label) VALUES ('new')")});
    EXPECT_EQ(RowsOf(pg, QStringLiteral("SELECT id FROM serials WHERE label = 'new'")), QStringList{"8"});
    EXPECT_EQ(RowsOf(pg, QStringLiteral("SELECT \"Key No\" FROM idents WHERE label = 'new'")), QStringList{"42"});
    EXPECT_EQ(RowsOf(pg, QStringLiteral("SELECT id FROM plain")), QStringList{"1"}) << "no rows copied: the sequence is untouched";
    // Ordering by the text puts "10new" before "5p" and "9q". The copied 5 and 9 were kept even
    // though the column is GENERATED ALWAYS.
    EXPECT_EQ(RowsOf(pg, QStringLiteral("SELECT \"Row No\" || label FROM always ORDER BY 1")), (QStringList{"10new", "5p", "9q"}));
}

// Rows of every awkward kind, some refused in different batches: written
// by COPY they arrive as one INSERT a row writes them, and the refused
// rows are named in the same lines. A row trigger tells which way each row
// came; a statement trigger keeps the first run on INSERT.
TEST_F(PgExport, CopiedBatchesGiveTheRowsAndReportsOfInsertedOnes)
{
    auto source = SqliteDatabase(QStringLiteral("KQ_QVB10_Lite"), dir.filePath(QStringLiteral("s.sqlite")));
    // The rows carry quotes, a tab, CR LF, backslashes, a text "\." and empty versus NULL values.
    // Rows 3 and 10 have negative n, which the target's CHECK refuses.
    ExecOn(*source, {QStringLiteral("CREATE TABLE mixed (id INTEGER, s TEXT, b BLOB, n INTEGER)"),
                     QStringLiteral("INSERT INTO mixed VALUES (1, 'O''Brien \"q\"', X'00', 1), (2, 'a' || char(9) || 'b', X'5C78', 2), "
                                    "(3, 'l1' || char(13, 10) || 'l2', NULL, -3), (4, 'C:\\new\\N', X'FF00', 4), "
                                    "(5, NULL, X'', 5), (6, '', X'0A09', 6), (7, '\\.', X'5C', 7), (8, 'Zoë €', NULL, 8), "
                                    "(9, 'ok', X'01', 9), (10, 'x', X'02', -10)")});
    // note_way records the first four letters of the running statement, upper-cased, once for each
    // inserted row.
    ExecOn(pg, {QStringLiteral("DROP TABLE IF EXISTS mixed, came"), QStringLiteral("CREATE TABLE came (how text)"),
                QStringLiteral("CREATE TABLE mixed (id integer, s text, b bytea, n integer CHECK (n >= 0))"),
                QStringLiteral("CREATE OR REPLACE FUNCTION note_way() RETURNS trigger LANGUAGE plpgsql AS "
                               "$$BEGIN INSERT INTO came VALUES (upper(left(current_query(), 4))); RETURN NEW; END$$"),
                QStringLiteral("CREATE OR REPLACE FUNCTION nothing() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RETURN NULL; END$$"),
                QStringLiteral("CREATE TRIGGER way AFTER INSERT ON mixed FOR EACH ROW EXECUTE FUNCTION note_way()"),
                QStringLiteral("CREATE TRIGGER per_statement AFTER INSERT ON mixed FOR EACH STATEMENT EXECUTE FUNCTION nothing()")});
    const QString select = QStringLiteral("SELECT id, coalesce(s, '<null>'), coalesce(encode(b, 'hex'), '<null>'), n FROM mixed ORDER BY id");
    // Each run uses a fresh exporter; 4-row batches split the ten rows into 1–4, 5–8 and 9–10.
    auto run = [&] {
        TTableExporter e(*source, pg, {});
        e.batchRows = e.bulkBatchRows = 4;
        return e.ExportTable(QStringLiteral("mixed"));
    };
    // With the statement trigger present, came shows only "INSE", so the first run wrote every row
    // by INSERT.
    const TTableExportResult inserted = run();
    const QStringList insertedRows = RowsOf(pg, select);
    EXPECT_EQ(RowsOf(pg, QStringLiteral("SELECT DISTINCT how FROM came")), QStringList{"INSE"});
    ExecOn(pg, {QStringLiteral("DROP TRIGGER per_statement ON mixed"), QStringLiteral("DELETE FROM came")});
    // Without it, batch 5–8 has no refused row and goes by COPY (4 rows). Batches 1–4 and 9–10
    // each hold a refused row and are written row by row, which gives rows 1, 2, 4 and 9 as the
    // other 4.
    const TTableExportResult copied = run();
    EXPECT_EQ(RowsOf(pg, QStringLiteral("SELECT how, count(*) FROM came GROUP BY how ORDER BY how")),
              (QStringList{"COPY|4", "INSE|4"}))
        << "the batch without a refused row goes by COPY; the others are written again row by row";

    // Both ways leave the same eight rows and the same report lines. Row 5 shows its NULL text as
    // "<null>" and its empty bytea as empty hex.
    EXPECT_EQ(RowsOf(pg, select), insertedRows);
    EXPECT_EQ(insertedRows.size(), 8);
    EXPECT_EQ(insertedRows[1], QStringLiteral("2|a\tb|5c78|2"));
    EXPECT_EQ(insertedRows[3], QStringLiteral("5|<null>||5"));
    EXPECT_EQ(copied.copied, 8);
    EXPECT_EQ(copied.failedRows, 2);
    EXPECT_EQ(copied.lines, inserted.lines);
    ASSERT_EQ(copied.lines.size(), 2);
    EXPECT_TRUE(copied.lines[1].startsWith(QStringLiteral("Unable to Copy the Row 10!(MIXED) - Err: new row for relation")))
        << copied.lines[1].toStdString();
}

// Between two PostgreSQL databases the source is read in one stream: the
// rows arrive as they are, whatever their values (tabs, line breaks,
// backslashes, a text "\N", nulls apart from empty texts, bytes, dates,
// time stamps, numerics, logicals), and each batch goes on as before.
TEST_F(PgExport, RowsBetweenServersArriveAsTheyAre)
{
    // A second database gets the same kinds table; createMissing false makes the exporter write
    // into that existing table.
    ExecOn(pg, {QStringLiteral("DROP DATABASE IF EXISTS qv_export_target"), QStringLiteral("CREATE DATABASE qv_export_target"),
                QStringLiteral("DROP TABLE IF EXISTS kinds")});
    TDatabase target;
    PgServer::configure(target, QStringLiteral("KQ_QVB10_PgTarget"), PgServer::password());
    target.Params()->SetValues(QStringLiteral("DATABASE NAME"), QStringLiteral("qv_export_target"));
    target.Open();
    const QString ddl = QStringLiteral("CREATE TABLE kinds (id integer PRIMARY KEY, s text, b bytea, d date, ts timestamp, "
                                       "n numeric(10,2), f double precision, ok boolean, big bigint)");
    // The five hand-written rows hold edge values: the smallest bigint, dates from 0001-01-01 to
    // 9999-12-31, a text "\N", an empty text beside a NULL, and empty or single bytes. Rows 6 to
    // 2500 are generated.
    ExecOn(pg, {ddl, QStringLiteral(
                         "INSERT INTO kinds VALUES (1, E'a\\tb\\\\c', '\\x5c0009', '2024-02-29', '2024-02-29 13:45:30', 12.34, 0.1, "
                         "true, 5000000000), (2, E'l1\\r\\nl2', '\\x', '0001-01-01', '1899-12-30 00:00:00', -99999999.99, -1e300, "
                         "false, -9223372036854775808), (3, '\\N', NULL, NULL, NULL, NULL, NULL, NULL, NULL), "
                         "(4, '', '\\xff', '9999-12-31', '9999-12-31 23:59:59', 0, 2.5e-300, true, 0), "
                         "(5, NULL, '\\x0a', '1970-01-01', '1970-01-01 00:00:01', 0.01, 3, false, 1)"),
                QStringLiteral("INSERT INTO kinds SELECT g, 'row ' || g, NULL, date '2000-01-01' + g, NULL, g / 100.0, g * 0.37, "
                               "g % 2 = 0, g FROM generate_series(6, 2500) g")});
    ExecOn(target, {ddl});
    TExportOptions options;
    options.createMissing = false;
    TTableExporter exporter(pg, target, options);
    // 1000-row batches send the 2500 rows as 1000, 1000 and 500.
    exporter.bulkBatchRows = 1000;
    const TTableExportResult r = exporter.ExportTable(QStringLiteral("kinds"));
    EXPECT_FALSE(r.failed) << r.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(r.copied, 2500);
    // Each row is compared in its record text form k::text, on the source and on the target.
    const QString rows = QStringLiteral("SELECT k::text FROM kinds k ORDER BY id");
    const QStringList written = RowsOf(target, rows);
    EXPECT_EQ(written, RowsOf(pg, rows));
    ASSERT_EQ(written.size(), 2500);
    // In the record text, row 3's "\N" text is quoted with its backslash doubled, while its NULLs
    // are empty.
    EXPECT_EQ(written[2], QStringLiteral("(3,\"\\\\N\",,,,,,,)"));
    // The connection is closed first because PostgreSQL does not drop a database that still has
    // open connections.
    target.Close();
    ExecOn(pg, {QStringLiteral("DROP DATABASE qv_export_target")});
}

} // namespace
