#pragma once
// Data form inspector tests: the classes registered, a new empty data form
// and a closed memory table (ID, NAME, NOTES) with a data source on it,
// both owned by the form as the inspector would find them.

#include "analysis/dataform/FChlDFrm.h"
#include "platform/classlib/ScriptedUiService.h"

#include <gtest/gtest.h>
#include <memory>

class TDataSource;
class TMemoTable;

void RegisterDfrTestClasses();
void processEvents();

class DfrFixture : public ::testing::Test {
protected:
    DfrFixture();
    ~DfrFixture() override;

    // A memory table owned by the form, closed, with fields ID, NAME and
    // NOTES (a memo), and a data source named `sourceName` over it.
    TDataSource* addTableSource(const QString& tableName, const QString& sourceName);

    ScriptedUiService ui;
    std::unique_ptr<TUiServiceOverride> uiOverride;
    std::unique_ptr<TFormNVXChildDataForm> form;
};
