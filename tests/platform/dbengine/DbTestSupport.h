#pragma once
// Shared helpers of the database engine tests: a temporary SQLite database
// registered as a TDatabase, and a way to read a column of a dataset.

#include "platform/dbengine/Database.h"
#include "platform/dbengine/Query.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class SqliteFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Runs statements of our own (setup data).
    void exec(const QString& sql);
    // T (ID INTEGER PRIMARY KEY, N INTEGER, S VARCHAR(20)) with IDs 1 to
    // `rows`, N = ID * 10 and S = 'row ' || ID.
    void createNumberedTable(int rows);
    // A query on the test database, opened.
    std::unique_ptr<TQuery> query(const QString& sql, bool live = false);

    QTemporaryDir dir;
    QString file;
    std::unique_ptr<TDatabase> db;
};

// The texts of one field over the whole dataset (the position is kept).
QStringList ColumnTexts(TDataSet& ds, const QString& field);
