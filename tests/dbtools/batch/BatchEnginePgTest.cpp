// Runs from SQLite into PostgreSQL, where a failed statement spoils the
// whole transaction unless each row stands on its own.

#include "BatchRunFixture.h"
#include "PgServer.h"

namespace {

class PgBatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_PG_SERVER();
        ASSERT_TRUE(dir.isValid());
        src = BatchRun::openDb(QStringLiteral("KQ_QVB10_BatchSrc"), dir.filePath(QStringLiteral("src.sqlite")));
        PgServer::configure(dst, QStringLiteral("KQ_QVB10_BatchDst"), PgServer::password());
        dst.Open();
        source.SetDatabaseName(src->DatabaseName());
        target.SetDatabaseName(dst.DatabaseName());
        table.SetDatabaseName(dst.DatabaseName());
    }

    BatchEngine engine(const BatchDefinition& d) { return BatchEngine(d, {&source, &target, &table}); }

    QTemporaryDir dir;
    std::unique_ptr<TDatabase> src;
    TDatabase dst;
    TQuery source, target;
    TTable table;
};

} // namespace

TEST_F(PgBatch, TransferIntoPostgresKeepsGoingPastAFailingRow)
{
    src->Execute(QStringLiteral("CREATE TABLE SRC (ID INTEGER PRIMARY KEY, NAME TEXT)"));
    src->Execute(QStringLiteral("INSERT INTO SRC VALUES (1, 'one'), (2, NULL), (3, 'one'), (4, 'four')"));
    dst.Execute(QStringLiteral("DROP TABLE IF EXISTS batch_dst"));
    dst.Execute(QStringLiteral("CREATE TABLE batch_dst (id integer PRIMARY KEY, name varchar(20) NOT NULL UNIQUE, "
                               "label varchar(40))"));
    dst.Execute(QStringLiteral("INSERT INTO batch_dst VALUES (9, 'old', NULL)"));

    BatchDefinition d;
    d.emptyTarget = true;
    d.sourceSql = QStringList{QStringLiteral("SELECT * FROM SRC ORDER BY ID")};
    d.targetSql = QStringList{QStringLiteral("SELECT * FROM batch_dst")};
    d.relations = {rel("ID", 0, "id"), rel("NAME", 0, "name"), rel("NAME", 3, "label", "item ")};
    BatchEngine e = engine(d);
    // The target lets its written rows go after each row: the run must not
    // depend on what it holds.
    e.releaseWrittenEvery = 1;
    EXPECT_TRUE(e.Run()) << e.message().toStdString();
    // Row 2 is refused before it is sent, row 3 by the server (a duplicate
    // name), which must not spoil the transaction for row 4.
    EXPECT_EQ(e.Errors().size(), 2) << e.Errors().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(e.summary().toStdString(), "Rows read: 4, written: 2, refused: 2, target rows deleted first: 1.");
    EXPECT_EQ(BatchRun::rows(dst, QStringLiteral("SELECT id, name, label FROM batch_dst ORDER BY id")),
              "1|one|item one\n4|four|item four");
    EXPECT_FALSE(dst.InTransaction());
}

TEST_F(PgBatch, UpdateTargetByKeyIntoPostgresKeepsGoingPastARefusedRow)
{
    src->Execute(QStringLiteral("CREATE TABLE CHG (N INTEGER, ART TEXT, BR INTEGER, NEWNAME TEXT)"));
    src->Execute(QStringLiteral("INSERT INTO CHG VALUES (1, 'O''Brien', 1, 'Obi'), (2, 'A', 1, 'a2'), "
                                "(3, 'A', 2, 'Two'), (4, 'Z', 1, 'zed')"));
    dst.Execute(QStringLiteral("DROP TABLE IF EXISTS batch_upd"));
    dst.Execute(QStringLiteral("CREATE TABLE batch_upd (code varchar(20), branch integer, name varchar(20) NOT NULL "
                               "UNIQUE, PRIMARY KEY (code, branch))"));
    dst.Execute(QStringLiteral("INSERT INTO batch_upd VALUES ('O''Brien', 1, 'ob'), ('A', 1, 'a'), ('A', 2, 'a2')"));

    BatchEngine e = engine(updateTarget(QStringLiteral("SELECT * FROM CHG ORDER BY N"), QStringLiteral("batch_upd"),
                                        QStringLiteral("ART;BR"), QStringLiteral("code;branch"),
                                        {rel("NEWNAME", 0, "name")}));
    EXPECT_TRUE(e.Run()) << e.message().toStdString();
    EXPECT_TRUE(e.wroteByKey());
    // Row 2 takes a name row 3 still holds: the server refuses it, which
    // must not spoil the transaction for row 3.
    ASSERT_EQ(e.Errors().size(), 1) << e.Errors().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(e.Errors()[0].startsWith(QStringLiteral("Row 2: "))) << e.Errors()[0].toStdString();
    EXPECT_EQ(e.summary().toStdString(), "Rows read: 4, written: 2, refused: 1, without a matching target row: 1.");
    EXPECT_EQ(BatchRun::rows(dst, QStringLiteral("SELECT code, branch, name FROM batch_upd ORDER BY code, branch")),
              "A|1|a\nA|2|Two\nO'Brien|1|Obi");
    EXPECT_FALSE(dst.InTransaction());
}

// Awkward values go into PostgreSQL by COPY on the first attempt; a row
// the server refuses there starts the run again row by row, which names it
// as a run that never copied does. A row trigger tells which way rows came;
// a statement trigger keeps a run on INSERT.
TEST_F(PgBatch, CopiedTransferGivesTheRowsAndErrorsOfInsertedOnes)
{
    src->Execute(QStringLiteral("CREATE TABLE MIX (ID INTEGER PRIMARY KEY, S TEXT, N INTEGER)"));
    src->Execute(QStringLiteral("INSERT INTO MIX VALUES (1, 'O''Brien \"q\"', 1), (2, 'a' || char(9) || 'b', 2), "
                                "(3, 'l1' || char(13, 10) || 'l2', 3), (4, 'C:\\new\\N', NULL), (5, NULL, 5), (6, '', 6), "
                                "(7, '\\.', 7)"));
    dst.Execute(QStringLiteral("DROP TABLE IF EXISTS batch_mix, batch_came"));
    dst.Execute(QStringLiteral("CREATE TABLE batch_came (how text)"));
    dst.Execute(QStringLiteral("CREATE TABLE batch_mix (id integer PRIMARY KEY, s text, n integer CHECK (n >= 0))"));
    dst.Execute(QStringLiteral("CREATE OR REPLACE FUNCTION batch_note() RETURNS trigger LANGUAGE plpgsql AS "
                               "$$BEGIN INSERT INTO batch_came VALUES (upper(left(current_query(), 4))); RETURN NEW; END$$"));
    dst.Execute(QStringLiteral("CREATE OR REPLACE FUNCTION batch_nothing() RETURNS trigger LANGUAGE plpgsql AS "
                               "$$BEGIN RETURN NULL; END$$"));
    dst.Execute(QStringLiteral("CREATE TRIGGER way AFTER INSERT ON batch_mix FOR EACH ROW EXECUTE FUNCTION batch_note()"));

    BatchDefinition d;
    d.emptyTarget = true;
    d.sourceSql = QStringList{QStringLiteral("SELECT * FROM MIX ORDER BY ID")};
    d.targetSql = QStringList{QStringLiteral("SELECT * FROM batch_mix")};
    d.relations = {rel("ID", 0, "id"), rel("S", 0, "s"), rel("N", 0, "n")};
    const QString select = QStringLiteral("SELECT id, coalesce(s, '<null>'), coalesce(n::text, '<null>') FROM batch_mix ORDER BY id");
    struct Outcome {
        bool ok;
        QStringList errors;
        QString summary;
        std::string rows;
        std::string ways;
    };
    auto run = [&] {
        dst.Execute(QStringLiteral("DELETE FROM batch_mix"));
        dst.Execute(QStringLiteral("INSERT INTO batch_mix VALUES (99, 'old', 0)"));
        dst.Execute(QStringLiteral("DELETE FROM batch_came"));
        BatchEngine e = engine(d);
        const bool ok = e.Run();
        return Outcome{ok, e.Errors(), e.summary(), BatchRun::rows(dst, select),
                       BatchRun::rows(dst, QStringLiteral("SELECT how, count(*) FROM batch_came GROUP BY how"))};
    };

    const Outcome clean = run();
    EXPECT_TRUE(clean.ok);
    EXPECT_EQ(clean.ways, "COPY|7");
    EXPECT_EQ(clean.rows, "1|O'Brien \"q\"|1\n2|a\tb|2\n3|l1\r\nl2|3\n4|C:\\new\\N|<null>\n5|<null>|5\n6||6\n7|\\.|7");

    src->Execute(QStringLiteral("UPDATE MIX SET N = -1 WHERE ID IN (3, 6)"));
    dst.Execute(QStringLiteral("CREATE TRIGGER per_statement AFTER INSERT ON batch_mix FOR EACH STATEMENT "
                               "EXECUTE FUNCTION batch_nothing()"));
    const Outcome inserted = run();
    dst.Execute(QStringLiteral("DROP TRIGGER per_statement ON batch_mix"));
    const Outcome copied = run();
    EXPECT_EQ(inserted.ways, "INSE|5");
    EXPECT_EQ(copied.ways, "INSE|5") << "the refused COPY was undone; the rows went again one by one";
    EXPECT_EQ(copied.ok, inserted.ok);
    EXPECT_EQ(copied.errors, inserted.errors);
    ASSERT_EQ(copied.errors.size(), 2);
    EXPECT_TRUE(copied.errors[0].startsWith(QStringLiteral("Row 3: "))) << copied.errors[0].toStdString();
    EXPECT_EQ(copied.summary.toStdString(), "Rows read: 7, written: 5, refused: 2, target rows deleted first: 1.");
    EXPECT_EQ(copied.summary.toStdString(), inserted.summary.toStdString());
    EXPECT_EQ(copied.rows, inserted.rows);
    EXPECT_EQ(copied.rows, "1|O'Brien \"q\"|1\n2|a\tb|2\n4|C:\\new\\N|<null>\n5|<null>|5\n7|\\.|7");
}

// Relations that hand each value through let a run queue its rows without
// the target's own round of Append, field writes and Post. A handler on the
// target keeps that round; both must give the same rows, counts and error
// lines: texts too long for their column, nulls into a column with a
// default (left to it), and a row the server refuses, which starts the run
// again row by row.
TEST_F(PgBatch, HandedThroughValuesGiveTheRowsOfTheTargetsOwnRound)
{
    src->Execute(QStringLiteral("CREATE TABLE PLAIN (ID INTEGER PRIMARY KEY, S TEXT, N INTEGER, R REAL)"));
    src->Execute(QStringLiteral("INSERT INTO PLAIN VALUES (1, 'plain', 1, 0.5), (2, 'tab' || char(9) || 'x', NULL, 1e300), "
                                "(3, NULL, 3, 2.25), (4, 'four', 4, NULL), (5, 'five', 5, 0.1)"));
    dst.Execute(QStringLiteral("DROP TABLE IF EXISTS batch_plain"));
    dst.Execute(QStringLiteral("CREATE TABLE batch_plain (id integer PRIMARY KEY, s varchar(12), "
                               "n integer DEFAULT 7 CHECK (n >= 0), r double precision)"));
    BatchDefinition d;
    d.emptyTarget = true;
    d.sourceSql = QStringList{QStringLiteral("SELECT * FROM PLAIN ORDER BY ID")};
    d.targetSql = QStringList{QStringLiteral("SELECT * FROM batch_plain")};
    d.relations = {rel("ID", 0, "id"), rel("S", 0, "s"), rel("N", 0, "n"), rel("R", 0, "r")};
    struct Outcome {
        bool ok;
        QStringList errors;
        QString summary;
        std::string rows;
    };
    auto run = [&](bool ownRound) {
        dst.Execute(QStringLiteral("DELETE FROM batch_plain"));
        dst.Execute(QStringLiteral("INSERT INTO batch_plain VALUES (99, 'old', 0, 0)"));
        int posts = 0;
        if (ownRound)
            target.AfterPost = [&](TDataSet*) { ++posts; };
        else
            target.AfterPost.clear();
        BatchEngine e = engine(d);
        const bool ok = e.Run();
        EXPECT_EQ(posts > 0, ownRound);
        return Outcome{ok, e.Errors(), e.summary(),
                       BatchRun::rows(dst, QStringLiteral("SELECT id, coalesce(s, '<null>'), coalesce(n::text, '<null>'), "
                                                          "coalesce(r::text, '<null>') FROM batch_plain ORDER BY id"))};
    };
    // Each change adds a row that fails: none, then one refused before it
    // is sent, then one the server refuses too.
    const char* const changes[] = {"", "UPDATE PLAIN SET S = 'far too long for it' WHERE ID = 4",
                                   "UPDATE PLAIN SET N = -1 WHERE ID = 3"};
    for (int failing = 0; failing < 3; ++failing) {
        const char* refused = changes[failing];
        if (*refused)
            src->Execute(QString::fromUtf8(refused));
        const Outcome queued = run(false);
        const Outcome posted = run(true);
        EXPECT_EQ(queued.ok, posted.ok) << refused;
        EXPECT_EQ(queued.errors, posted.errors) << refused;
        EXPECT_EQ(queued.summary.toStdString(), posted.summary.toStdString()) << refused;
        EXPECT_EQ(queued.rows, posted.rows) << refused;
        EXPECT_NE(queued.rows.find("2|tab\tx|7|1e+300"), std::string::npos) << queued.rows;
        EXPECT_EQ(queued.errors.size(), failing) << queued.errors.join(QLatin1Char('\n')).toStdString();
    }
}
