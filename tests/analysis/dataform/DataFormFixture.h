#pragma once
// Data form tests: the classes registered, a small SQLite database (CUST:
// ID, NAME, CITY), scripted user answers and a main-window stand-in whose
// right to modify data the test sets.

#include "NullMainServices.h"
#include "platform/classlib/FormatSettings.h"
#include "platform/classlib/ScriptedUiService.h"
#include "platform/dbengine/Database.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class TFormNVXChildDataForm;

void RegisterDataFormTestClasses();
void processEvents();

class FakeDataFormServices : public NullMainServices {
public:
    bool canModify = false;
    int layoutsStored = 0;
    QStringList broadcasts;
    bool CanModifyData() override { return canModify; }
    void StoreChildLayout(TFormNVXChildVoid*, QIODevice&) override { ++layoutsStored; }
    void BroadcastNotify(TComponent*, const QString& action, const Variant&) override { broadcasts << action; }
};

class DataFormTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A form over CUST ordered by ID, its designed templates freed, not prepared.
    std::unique_ptr<TFormNVXChildDataForm> makeForm(int tag);
    // A column of one CUST row as the database holds it now.
    QString stored(int id, const QString& column);
    QStringList messages() const;

    QTemporaryDir dir;
    std::unique_ptr<TDatabase> db;
    std::unique_ptr<TFormatSettingsOverride> format;
    ScriptedUiService ui;
    std::unique_ptr<TUiServiceOverride> uiOverride;
    FakeDataFormServices services;
};
