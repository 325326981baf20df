// A transfer from SQLite into PostgreSQL, where a failed statement spoils
// the whole transaction unless each row stands on its own.

#include "PgServer.h"
#include "dbtools/batch/BatchEngine.h"
#include "platform/dbengine/Database.h"
#include "platform/dbengine/Query.h"
#include "platform/dbengine/Table.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(PgBatch, TransferIntoPostgresKeepsGoingPastAFailingRow)
{
    REQUIRE_PG_SERVER();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TDatabase src;
    src.SetDatabaseName(QStringLiteral("KQ_QVB10_BatchSrc"));
    src.SetDriverName(QStringLiteral("SQLITE"));
    src.Params()->Add(QStringLiteral("DATABASE NAME=") + dir.filePath(QStringLiteral("src.sqlite")));
    src.SetLoginPrompt(false);
    src.SetCreateIfMissing(true);
    src.Open();
    src.Execute(QStringLiteral("CREATE TABLE SRC (ID INTEGER PRIMARY KEY, NAME TEXT)"));
    src.Execute(QStringLiteral("INSERT INTO SRC VALUES (1, 'one'), (2, NULL), (3, 'one'), (4, 'four')"));

    TDatabase dst;
    PgServer::configure(dst, QStringLiteral("KQ_QVB10_BatchDst"), PgServer::password());
    dst.Open();
    dst.Execute(QStringLiteral("DROP TABLE IF EXISTS batch_dst"));
    dst.Execute(QStringLiteral("CREATE TABLE batch_dst (id integer PRIMARY KEY, name varchar(20) NOT NULL UNIQUE, "
                               "label varchar(40))"));
    dst.Execute(QStringLiteral("INSERT INTO batch_dst VALUES (9, 'old', NULL)"));

    BatchDefinition d;
    d.emptyTarget = true;
    d.sourceSql = QStringList{QStringLiteral("SELECT * FROM SRC ORDER BY ID")};
    d.targetSql = QStringList{QStringLiteral("SELECT * FROM batch_dst")};
    const auto relation = [](const char* s, int f, const char* t, const char* c) {
        TransferRelation r;
        r.sourceField = QString::fromUtf8(s);
        r.functionNumber = QString::number(f);
        r.targetField = QString::fromUtf8(t);
        r.setCustomValue(QString::fromUtf8(c));
        return r;
    };
    d.relations = {relation("ID", 0, "id", ""), relation("NAME", 0, "name", ""),
                   relation("NAME", 3, "label", "item ")};

    TQuery source, target;
    TTable table;
    source.SetDatabaseName(src.DatabaseName());
    target.SetDatabaseName(dst.DatabaseName());
    BatchEngine e(d, {&source, &target, &table});
    // The target lets its written rows go after each row: the run must not
    // depend on what it holds.
    e.releaseWrittenEvery = 1;
    EXPECT_TRUE(e.Run()) << e.message().toStdString();
    // Row 2 is refused before it is sent, row 3 by the server (a duplicate
    // name), which must not spoil the transaction for row 4.
    EXPECT_EQ(e.Errors().size(), 2) << e.Errors().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(e.summary().toStdString(), "Rows read: 4, written: 2, refused: 2, target rows deleted first: 1.");

    TQuery check;
    check.SetDatabaseName(dst.DatabaseName());
    check.SQL()->SetText(QStringLiteral("SELECT id, name, label FROM batch_dst ORDER BY id"));
    check.Open();
    QStringList got;
    for (check.First(); !check.Eof(); check.Next())
        got << QStringList{check.Fields(0)->AsString(), check.Fields(1)->AsString(), check.Fields(2)->AsString()}
                   .join(QLatin1Char('|'));
    EXPECT_EQ(got.join(QLatin1Char('\n')).toStdString(), "1|one|item one\n4|four|item four");
    EXPECT_FALSE(dst.InTransaction());
}

TEST(PgBatch, UpdateTargetByKeyIntoPostgresKeepsGoingPastARefusedRow)
{
    REQUIRE_PG_SERVER();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TDatabase src;
    src.SetDatabaseName(QStringLiteral("KQ_QVB10_BatchUpdSrc"));
    src.SetDriverName(QStringLiteral("SQLITE"));
    src.Params()->Add(QStringLiteral("DATABASE NAME=") + dir.filePath(QStringLiteral("src.sqlite")));
    src.SetLoginPrompt(false);
    src.SetCreateIfMissing(true);
    src.Open();
    src.Execute(QStringLiteral("CREATE TABLE CHG (N INTEGER, ART TEXT, BR INTEGER, NEWNAME TEXT)"));
    src.Execute(QStringLiteral("INSERT INTO CHG VALUES (1, 'O''Brien', 1, 'Obi'), (2, 'A', 1, 'a2'), "
                               "(3, 'A', 2, 'Two'), (4, 'Z', 1, 'zed')"));

    TDatabase dst;
    PgServer::configure(dst, QStringLiteral("KQ_QVB10_BatchUpdDst"), PgServer::password());
    dst.Open();
    dst.Execute(QStringLiteral("DROP TABLE IF EXISTS batch_upd"));
    dst.Execute(QStringLiteral("CREATE TABLE batch_upd (code varchar(20), branch integer, name varchar(20) NOT NULL "
                               "UNIQUE, PRIMARY KEY (code, branch))"));
    dst.Execute(QStringLiteral("INSERT INTO batch_upd VALUES ('O''Brien', 1, 'ob'), ('A', 1, 'a'), ('A', 2, 'a2')"));

    BatchDefinition d;
    d.mode = BatchMode::UpdateTarget;
    d.sourceSql = QStringList{QStringLiteral("SELECT * FROM CHG ORDER BY N")};
    d.targetTable = QStringLiteral("batch_upd");
    d.sourceKeyFields = QStringLiteral("ART;BR");
    d.targetKeyFields = QStringLiteral("code;branch");
    TransferRelation r;
    r.sourceField = QStringLiteral("NEWNAME");
    r.functionNumber = QStringLiteral("0");
    r.targetField = QStringLiteral("name");
    d.relations = {r};

    TQuery source, target;
    TTable table;
    source.SetDatabaseName(src.DatabaseName());
    table.SetDatabaseName(dst.DatabaseName());
    BatchEngine e(d, {&source, &target, &table});
    EXPECT_TRUE(e.Run()) << e.message().toStdString();
    EXPECT_TRUE(e.wroteByKey());
    // Row 2 takes a name row 3 still holds: the server refuses it, which
    // must not spoil the transaction for row 3.
    ASSERT_EQ(e.Errors().size(), 1) << e.Errors().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(e.Errors()[0].startsWith(QStringLiteral("Row 2: "))) << e.Errors()[0].toStdString();
    EXPECT_EQ(e.summary().toStdString(), "Rows read: 4, written: 2, refused: 1, without a matching target row: 1.");

    TQuery check;
    check.SetDatabaseName(dst.DatabaseName());
    check.SQL()->SetText(QStringLiteral("SELECT code, branch, name FROM batch_upd ORDER BY code, branch"));
    check.Open();
    QStringList got;
    for (check.First(); !check.Eof(); check.Next())
        got << QStringList{check.Fields(0)->AsString(), check.Fields(1)->AsString(), check.Fields(2)->AsString()}
                   .join(QLatin1Char('|'));
    EXPECT_EQ(got.join(QLatin1Char('\n')).toStdString(), "A|1|a\nA|2|Two\nO'Brien|1|Obi");
    EXPECT_FALSE(dst.InTransaction());
}
