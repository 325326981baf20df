#pragma once
// Analysis modules among other windows, as the user meets them: a main
// window on temporary settings, a small SQLite database of orders, and
// modules built as the designer leaves them: a query over the orders, a
// calculated-fields table, grouped statistics, a mixer and a bar series,
// each calculator and the mixer with a result table of its own.

#include "analysis/custom/FChlCust.h"
#include "core/mainwin/FMain.h"
#include "platform/classlib/ScriptedUiService.h"
#include "platform/dbengine/Database.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

class TComboBox;
class TDataSet;
class TDBChart;
class TDBDatasetMixer;
class TDBFieldsCalc;
class TDBMasterStatCalc;
class TEnhQuery;
class TMemoTable;

// A child window that records every "DATACHANGED" it hears, with the
// points of a chart at that moment.
class TChangeRecorder : public TFormNVXChildVoid {
public:
    TChangeRecorder() : TFormNVXChildVoid(nullptr, true) {}
    void AppNotify(TComponent* sender, const QString& action, const Variant& parms) override;
    // The serials in the order heard.
    QList<int> serials;
    // The points of the watched chart's first active series at each change.
    QList<int> points;
    TDBChart* watched = nullptr;
    // Runs at each change heard (after recording it).
    std::function<void()> onChange;
};

// The parts of a module built by the fixture.
struct TModuleParts {
    TFormNVXChildCustom* window = nullptr;
    TEnhQuery* query = nullptr;
    TDBFieldsCalc* fields = nullptr;
    TMemoTable* fieldsResult = nullptr;
    TDBMasterStatCalc* stats = nullptr;
    TMemoTable* statsResult = nullptr;
    TDBDatasetMixer* mixer = nullptr;
    TMemoTable* mixResult = nullptr;
    TDBChart* chart = nullptr;
};

class CustomTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // A module window captioned `caption`, attached to the main window
    // (not prepared); its template content stays.
    TFormNVXChildCustom* newWindow(const QString& caption);
    // A module with the parts above, prepared (its query not yet open).
    TModuleParts orderModule(const QString& caption);
    // Finds the parts of an order module by their names.
    static TModuleParts partsOf(TFormNVXChildCustom* window);
    // Makes a module use an external source: its own query goes, its list
    // is shown, and a calculated-fields calculator tagged -1 copies ID into
    // the memory table "ResExt" captioned `resultCaption`.
    static TDBFieldsCalc* useExternSource(TFormNVXChildCustom* window, const QString& resultCaption = QString());
    // Makes `query` run `sql` (written by hand) on the test database.
    static void useSql(TEnhQuery* query, const QString& sql);
    // Closes a window as the user does and lets the close finish.
    void closeWindow(TFormNVXChildVoid* window);
    static void processEvents();
    // Chooses an item of a drop-down list as the user does.
    static void choose(TComboBox* combo, int index);
    static QStringList column(TDataSet& dataSet, const QString& field);
    static QStringList items(TComboBox* combo);

    TChangeRecorder* recorder = nullptr;
    QTemporaryDir dir;
    ScriptedUiService ui;
    std::unique_ptr<TUiServiceOverride> useUi;
    std::unique_ptr<TDatabase> db;
    std::unique_ptr<TFormNorvexMain> main;
};
