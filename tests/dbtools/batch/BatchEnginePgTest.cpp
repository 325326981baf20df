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
