#pragma once
// Helpers of the grid tests: a memory table with one field of each kind,
// a SQLite database in a temporary file, and a grid shown on a form.

#include "datasets/EnhDBGrd.h"
#include "datasets/EnhQuery.h"
#include "datasets/memotab/MemoTab.h"
#include "platform/classlib/FormatSettings.h"
#include "platform/dbengine/DataSource.h"
#include "platform/controls/Form.h"
#include "platform/dbengine/Database.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// "." decimals, "," thousands, day/month/year, "$" in front.
TFormatSettings GridTestFormat();

// A memory table NAME, QTY, LIMIT, PRICE, COST, SECS, D, FLAG and a grid on it.
class MemoGridTest : public ::testing::Test {
protected:
    void SetUp() override;
    // Shows the grid on its own, 600 by 300.
    void showGrid();
    void addRow(const QString& name, Variant qty, Variant limit, Variant price, Variant cost, Variant secs,
                Variant date, Variant flag);
    int column(const QString& fieldName) const;
    QString text(qint64 row, const QString& fieldName) const;
    TColor back(qint64 row, const QString& fieldName) const;

    TFormatSettingsOverride format{GridTestFormat()};
    TMemoTable table;
    TDataSource source;
    std::unique_ptr<TEnhDBGrid> grid;
};

// A SQLite file with the table ITEMS (ID, NAME, PRICE, QTY, D) and a
// grid filling a form, over an enhanced query on it.
class SqliteGridTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    void exec(const QString& sql);
    // Opens the query on ITEMS ordered by ID and shows the grid.
    void openItems();
    int column(const QString& fieldName) const;
    QStringList names();

    TFormatSettingsOverride format{GridTestFormat()};
    QTemporaryDir dir;
    std::unique_ptr<TDatabase> db;
    std::unique_ptr<TEnhQuery> query;
    std::unique_ptr<TDataSource> source;
    std::unique_ptr<TForm> window;
    TEnhDBGrid* grid = nullptr; // owned by the window
};
