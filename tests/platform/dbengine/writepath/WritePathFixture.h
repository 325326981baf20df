#pragma once
// A database of one of the three drivers (SQLite file, folder of local
// tables, the private PostgreSQL server) with a table of generated rows,
// for the tests of editing and keyed lookups on large results.

#include "platform/dbengine/Database.h"
#include "platform/dbengine/Query.h"
#include "platform/dbengine/Table.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

enum class Backend { Sqlite, Folder, Postgres };

class WritePathFixture : public ::testing::TestWithParam<Backend> {
protected:
    static constexpr const char* DbName = "WRITEPATHDB";
    void SetUp() override;
    void TearDown() override;

    // items(id primary key, name, qty) with ids 1..rows; name "name-<id>"
    // followed by `pad` characters so that the rows outgrow the store's
    // memory budget when wanted.
    void createItems(int rows, int pad = 0);
    // pairs(a, b, val) keyed by (a, b): a in 1..as, b in 1..bs, val "a/b".
    void createPairs(int as, int bs);
    std::unique_ptr<TQuery> liveQuery(const QString& sql);
    std::unique_ptr<TTable> table(const QString& name, const QString& indexFieldNames = QString());
    // A value read straight from the database (-1 / "<none>" when absent).
    QString scalar(const QString& sql);
    void exec(const QString& sql) { db->Execute(sql); }

    QTemporaryDir dir;
    std::unique_ptr<TDatabase> db;
};

std::string BackendName(const ::testing::TestParamInfo<Backend>& info);
