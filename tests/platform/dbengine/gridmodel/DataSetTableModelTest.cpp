/*
 * Tests a Qt table model over a data source bound to a live query of 20000 rows. Rows are
 * announced in batches of BatchSize as a view fetches more, and cells are read without moving the
 * cursor. Cursor moves are reported and grow the announced rows, edits are written through
 * setData, and closing the query empties the model. Each test opens the query itself after the
 * fixture fills the table.
 */
#include "platform/dbengine/gridmodel/DataSetTableModel.h"

#include "platform/dbengine/Database.h"
#include "platform/dbengine/Query.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class GridModelFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db.SetDatabaseName(QStringLiteral("GRIDDB"));
        db.SetDriverName(QStringLiteral("SQLITE"));
        db.Params()->Add(QStringLiteral("DATABASE NAME=") + dir.filePath(QStringLiteral("g.sqlite")));
        db.SetCreateIfMissing(true);
        db.Open();
        db.Execute(QStringLiteral("CREATE TABLE T (N INTEGER PRIMARY KEY, NAME VARCHAR(20), PRICE FLOAT)"));
        // Row N has NAME 'name N' and PRICE N * 1.5, for N from 1 to 20000.
        db.Execute(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 20000) "
                                  "INSERT INTO T SELECT x, 'name ' || x, x * 1.5 FROM c"));
        q.SetDatabaseName(QStringLiteral("GRIDDB"));
        q.SQL()->SetText(QStringLiteral("SELECT * FROM T ORDER BY N"));
        q.SetRequestLive(true);
        source.SetDataSet(&q);
    }
    // Members are destroyed in reverse order, so the source, query and database go before the
    // directory holding the file.
    QTemporaryDir dir;
    TDatabase db;
    TQuery q;
    TDataSource source;
};

TEST_F(GridModelFixture, RowsAreAnnouncedAsTheViewReachesThem)
{
    q.Open();
    DataSetTableModel model(&source);
    EXPECT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.rowCount(), DataSetTableModel::BatchSize);
    EXPECT_TRUE(model.canFetchMore(QModelIndex()));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("NAME"));
    // Rows are 0-based and ordered by N, so row 9 is N = 10.
    EXPECT_EQ(model.data(model.index(9, 1)).toString(), QStringLiteral("name 10"));
    EXPECT_EQ(q.RecNo(), 1); // reading cells does not move the cursor
    model.fetchMore(QModelIndex());
    EXPECT_EQ(model.rowCount(), 2 * DataSetTableModel::BatchSize);
    bool complete = true;
    // Far fewer than the 20000 rows have been read, and the count is reported incomplete.
    EXPECT_LT(q.VisibleRowCount(0, &complete), 2000);
    EXPECT_FALSE(complete);
}

TEST_F(GridModelFixture, FollowsTheCursorAndWritesEdits)
{
    q.Open();
    DataSetTableModel model(&source);
    int lastRow = -1;
    QObject::connect(&model, &DataSetTableModel::currentRowChanged, [&](int row) { lastRow = row; });
    // From record 1, a move of 600 lands on record 601, which is model row 600.
    q.MoveBy(600); // beyond the rows announced so far
    EXPECT_EQ(lastRow, 600);
    EXPECT_GT(model.rowCount(), 600);
    model.setCurrentRow(3);
    EXPECT_EQ(q.FieldByName(QStringLiteral("N"))->AsInteger(), 4);
    EXPECT_TRUE(model.flags(model.index(3, 1)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model.setData(model.index(3, 1), QStringLiteral("edited")));
    // PRICE is FLOAT, so the text is refused and the reason is kept in lastError.
    EXPECT_FALSE(model.setData(model.index(3, 2), QStringLiteral("not a number")));
    EXPECT_FALSE(model.lastError().isEmpty());
    q.Post();
    EXPECT_EQ(model.data(model.index(3, 1)).toString(), QStringLiteral("edited"));
    q.Close();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);
}

} // namespace
