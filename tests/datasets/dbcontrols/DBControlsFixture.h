#pragma once
// A small SQLite database for the data-aware controls: CUST with a name,
// an age that must not be negative, notes, a Boolean and a Y/N flag, a
// city key into CITY and a picture; a live query over it and its source.

#include "platform/classlib/FormatSettings.h"
#include "platform/classlib/ScriptedUiService.h"
#include "platform/dbengine/DataSource.h"
#include "platform/dbengine/Database.h"
#include "platform/dbengine/Query.h"

#include <QColor>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class DBControlsTest : public ::testing::Test {
public:
    void SetUp() override;
    void TearDown() override;

    // Opens `query` on CUST ordered by ID (live or read-only).
    void openCustomers(TQuery& query, bool live);
    // A column of one CUST row as the database holds it now.
    QString stored(int id, const QString& column);
    // The texts of the messages shown so far.
    QStringList messages() const;

    QTemporaryDir dir;
    std::unique_ptr<TDatabase> db;
    std::unique_ptr<TFormatSettingsOverride> format;
    ScriptedUiService ui;
    std::unique_ptr<TUiServiceOverride> uiOverride;
    TQuery query;
    TDataSource source;
    TQuery cities;
    TDataSource citySource;
};

// A small bitmap as a graphic field stores it.
QByteArray bitmapBytes(int width, int height, QRgb colour);
