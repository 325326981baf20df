#pragma once
// A temporary SQLite database "GRPTEST" with a customer table whose
// columns cover the value kinds a group can have (texts with quotes and
// blanks, integers, reals, dates, time stamps, times, nulls), and the
// classes the grouping tree and window need.

#include "datasets/EnhQuery.h"
#include "platform/classlib/FormatSettings.h"
#include "platform/dbengine/Database.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

void RegisterGroupingTestClasses();

class GroupingTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // A query on CUST built from its clause lists, not opened.
    std::unique_ptr<TEnhQuery> makeQuery();
    // The values of one column of the query's rows, in order.
    static QStringList column(TEnhQuery& query, const QString& field);
    // The rows a statement gives as "a|b" texts (nulls as "<null>").
    QStringList rows(const QString& sql);

    QTemporaryDir dir;
    std::unique_ptr<TDatabase> db;
    std::unique_ptr<TFormatSettingsOverride> format;
};
