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
