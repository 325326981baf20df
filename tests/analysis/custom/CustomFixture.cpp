/*
 * Builds the world the analysis-module tests run in. SetUpTestSuite registers every class family
 * once. SetUp opens a SQLite file of three orders in a fresh temporary directory and makes a main
 * window whose first child is a TChangeRecorder. orderModule creates a module window, finds its
 * template parts by name through partsOf, and wires them into one chain: the query feeds the
 * calculators, the mixer and a bar series, and the module is then prepared. TearDown clears the
 * Modified and DesignMode flags of every child, then destroys the main window before the database,
 * so the modules never outlive their data.
 */
#include "CustomFixture.h"

#include "analysis/DBStatis.h"
#include "analysis/DatasetMixer.h"
#include "analysis/graph/ChartSet.h"
#include "analysis/mixwin/RegisterMixWin.h"
#include "components/controls/RegisterSmallControls.h"
#include "components/pattern/PatPanel.h"
#include "components/trees/RegisterTrees.h"
#include "core/CoreClasses.h"
#include "datasets/EnhQuery.h"
#include "datasets/RegisterDatasets.h"
#include "datasets/memotab/MemoTab.h"
#include "platform/chart/ChartSeries.h"
#include "platform/chart/DBChart.h"
#include "platform/classlib/ComponentStream.h"
#include "platform/classlib/Variant.h"
#include "platform/controls/RegisterControls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/dbengine/Fields.h"
#include "platform/dbengine/Registration.h"

#include <QApplication>

// Runs once for the whole suite, before any SetUp, so every test finds all these class families
// registered; each register call happens exactly once per suite run.
void CustomTest::SetUpTestSuite()
{
    registerClasslibClasses();
    registerControlClasses();
    registerCoreClasses();
    registerPatternClasses();
    registerDbEngineClasses();
    registerFieldClasses();
    registerSmallControlClasses();
    registerTreeClasses();
    registerChildWinClasses();
    registerMemoTableClass();
    registerDatasetClasses();
    registerMixWinClasses();
    registerCustomClasses();
}

void CustomTest::SetUp()
{
    // An ASSERT in SetUp ends SetUp and fails the test when the temporary directory could not be
    // made, so nothing below writes outside it.
    ASSERT_TRUE(dir.isValid());
    // The UI override comes first, so any message raised while the database opens or the windows
    // are built goes to the scripted ui.
    useUi = std::make_unique<TUiServiceOverride>(ui);
    db = std::make_unique<TDatabase>();
    db->SetDatabaseName(QStringLiteral("CUSTTEST"));
    db->SetDriverName(QStringLiteral("SQLITE"));
    // The database file lives in the per-test temporary directory, and SetCreateIfMissing lets
    // Open create it, so each test starts from an empty file.
    db->Params()->Add(QStringLiteral("DATABASE NAME=") + dir.filePath(QStringLiteral("cust.sqlite")));
    db->SetLoginPrompt(false);
    db->SetCreateIfMissing(true);
    db->Open();
    // The three orders are customers A, B, A with quantities 1, 2, 3, so grouping by CUST gives A
    // with a QTY total of 4 and B with 2.
    db->Execute(QStringLiteral("CREATE TABLE ORDERS (ID INTEGER PRIMARY KEY, CUST VARCHAR(10), QTY INTEGER, "
                               "DAY DATE)"));
    db->Execute(QStringLiteral("INSERT INTO ORDERS VALUES (1, 'A', 1, '2024-03-01'), (2, 'B', 2, '2024-03-02'), "
                               "(3, 'A', 3, '2024-03-03')"));

    TMainWindowOptions options;
    options.settingsFile = dir.filePath(QStringLiteral("settings.conf"));
    options.executablePath = dir.filePath(QStringLiteral("Quarvel"));
    // Both the settings file and the executable path point into the temporary directory, so no
    // test reads or writes real settings.
    main = std::make_unique<TFormNorvexMain>(options);
    main->setEnabled(true); // as the splash window leaves it
    // The recorder is the first child attached, before any module window a test makes.
    recorder = new TChangeRecorder();
    recorder->SetCaption(QStringLiteral("Recorder"));
    main->AttachChild(recorder, main.get());
}

void CustomTest::TearDown()
{
    // Every child's Modified flag, and DesignMode on custom modules, is cleared before the main
    // window is destroyed.
    if (main)
        for (TFormNVXChildVoid* child : main->MDIChildren()) {
            child->Modified = false;
            if (auto* module = dynamic_cast<TFormNVXChildCustom*>(child))
                module->DesignMode = false;
        }
    main.reset();
    // Pending and deferred deletions run before the database is reset, so windows and their
    // queries go while the database still exists.
    processEvents();
    db.reset();
    useUi.reset();
}

void TChangeRecorder::AppNotify(TComponent*, const QString& action, const Variant& parms)
{
    // Any other notification is ignored; for DATACHANGED the parameter read as an int is the
    // serial recorded.
    if (action != QLatin1String("DATACHANGED"))
        return;
    serials << parms.toInt();
    // count stays -1 when no chart is watched or none of its series is active; the `count < 0`
    // condition stops the loop at the first active series.
    int count = -1;
    if (watched)
        for (int i = 0; i < watched->SeriesCount() && count < 0; ++i)
            if (watched->Series(i)->Active())
                count = watched->Series(i)->Count();
    points << count;
    // The callback runs after both lists have grown, so it already sees this change's serial and
    // point count.
    if (onChange)
        onChange();
}

TFormNVXChildCustom* CustomTest::newWindow(const QString& caption)
{
    auto* window = new TFormNVXChildCustom();
    window->SetCaption(caption);
    main->AttachChild(window, main.get());
    // KindCode is set after the window is attached to the main window.
    window->KindCode = TFormNVXChildCustom::kKindCode;
    return window;
}

namespace {

// A definition line; "$" stands for the section sign.
QString def(const char* line)
{
    // Replaces every '$' with U+00A7, the section sign, which is awkward to type inside the test's
    // source literals.
    return QString::fromUtf8(line).replace(u'$', QChar(0xA7));
}

TMemoTable* resultTable(TFormNVXChildCustom* window, const char* name, const char* caption)
{
    // The table is given the window as its owner and a name, so partsOf-style lookups by name can
    // find it.
    auto* table = new TMemoTable(window);
    table->SetName(QString::fromLatin1(name));
    table->SetCaption(QString::fromLatin1(caption));
    return table;
}

} // namespace

TModuleParts CustomTest::partsOf(TFormNVXChildCustom* window)
{
    TModuleParts p;
    p.window = window;
    // A part that is missing or of another type yields nullptr from dynamic_cast, so the matching
    // field of TModuleParts stays null.
    auto find = [window](const char* name) { return window->FindComponent(QString::fromLatin1(name)); };
    p.query = dynamic_cast<TEnhQuery*>(find("QueryMaster"));
    p.fields = dynamic_cast<TDBFieldsCalc*>(find("DBFieldsCalc"));
    p.fieldsResult = dynamic_cast<TMemoTable*>(find("MemoTable"));
    p.stats = dynamic_cast<TDBMasterStatCalc*>(find("DBMasterStatCalc"));
    p.statsResult = dynamic_cast<TMemoTable*>(find("MemoStat"));
    p.mixer = dynamic_cast<TDBDatasetMixer*>(find("DBDatasetMixer"));
    p.mixResult = dynamic_cast<TMemoTable*>(find("MemoMix"));
    p.chart = dynamic_cast<TDBChart*>(find("DBChart"));
    return p;
}

TModuleParts CustomTest::orderModule(const QString& caption)
{
    TFormNVXChildCustom* window = newWindow(caption);
    TModuleParts p = partsOf(window);
    // Only the SQL is set here; the query is not opened, as the header states.
    useSql(p.query, QStringLiteral("SELECT ID, CUST, QTY FROM ORDERS ORDER BY ID"));

    p.fieldsResult->SetCaption(QStringLiteral("Calc"));
    p.fields->SetDataSet(p.query);
    p.fields->SetResultTable(p.fieldsResult);
    // Definitions pass through def so that '$' becomes the section sign; ID has an empty
    // expression and TWICE uses QTY * 2.
    p.fields->Functions()->Add(def("ID=0[]3$0#0"));
    p.fields->Functions()->Add(def("TWICE=0[QTY * 2]3$0#0"));

    // The statistic and mixer result tables are made here and overwrite whatever partsOf found
    // under these names.
    p.statsResult = resultTable(window, "MemoStat", "Stat");
    p.stats->SetDataSet(p.query);
    p.stats->SetMasterDataSet(p.query);
    // The statistics aggregate over the same query that is also their master, grouped by CUST, so
    // the three orders fall into groups A and B.
    p.stats->SetAggregate(true);
    p.stats->SetGroupKey(QStringLiteral("CUST"));
    p.stats->SetResultTable(p.statsResult);
    p.stats->Functions()->Add(def("CUST=0[CUST]1$10#0"));
    p.stats->Functions()->Add(def("TOT=17[QTY]3$0#0"));

    p.mixResult = resultTable(window, "MemoMix", "Mix");
    p.mixer->SetSrcDataSet1(p.query);
    p.mixer->SetSrcFields1(QStringLiteral("QTY"));
    p.mixer->SetSIdxFields(QStringLiteral("CUST"));
    p.mixer->SetResultTable(p.mixResult);

    // Series 1 is the one activated and bound, taking labels from CUST and values from QTY, with
    // an empty second argument.
    TChartSeries* bars = p.chart->Series(1);
    bars->SetActive(true);
    bars->SetDataSource(p.query);
    BindChartSeries(p.chart, 1, QStringLiteral("CUST"), QString(), QStringLiteral("QTY"));

    // Prepare comes last, after every part is wired.
    window->Prepare();
    return p;
}

void CustomTest::useSql(TEnhQuery* query, const QString& sql)
{
    // This database name matches the one opened in SetUp, so the query runs on the test file.
    query->SetDatabaseName(QStringLiteral("CUSTTEST"));
    query->SetFreeWizard(true);
    query->SetFreeSQL(true);
    query->SQL()->SetText(sql);
}

TDBFieldsCalc* CustomTest::useExternSource(TFormNVXChildCustom* window, const QString& resultCaption)
{
    // It reads nothing of its own.
    delete window->FindComponent(QStringLiteral("QueryMaster"));
    // The module's own query is deleted first, leaving the new calculator with no dataset of its
    // own; its result table is named ResExt.
    auto* result = new TMemoTable(window);
    result->SetName(QStringLiteral("ResExt"));
    result->SetCaption(resultCaption);
    auto* calc = new TDBFieldsCalc(window);
    calc->SetName(QStringLiteral("ExternCalc"));
    calc->SetTag(-1);
    calc->SetResultTable(result);
    calc->Functions()->Add(def("ID=0[]3$0#0"));
    // The external-source label and list are made visible, so the user can choose the source.
    window->LabelExternSrc()->SetVisible(true);
    window->CBExternDataSrc()->SetVisible(true);
    return calc;
}

void CustomTest::closeWindow(TFormNVXChildVoid* window)
{
    window->Close();
    processEvents();
}

void CustomTest::processEvents()
{
    // Five passes let events posted by earlier handlers run too; deferred deletions are then sent
    // explicitly, since processEvents alone does not deliver DeferredDelete events.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void CustomTest::choose(TComboBox* combo, int index)
{
    combo->SetItemIndex(index);
    // SetItemIndex only sets the choice; emitting activated as well runs the handlers that answer
    // a user's pick.
    emit combo->activated(index);
}

QStringList CustomTest::column(TDataSet& dataSet, const QString& field)
{
    QStringList out;
    // A closed dataset gives the single entry "<closed>", so a test can tell a closed dataset from
    // an empty one.
    if (!dataSet.Active())
        return {QStringLiteral("<closed>")};
    // Reading moves the dataset's cursor from the first row to Eof, and leaves it there.
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next())
        out << dataSet.FieldByName(field)->AsString();
    return out;
}

QStringList CustomTest::items(TComboBox* combo)
{
    QStringList out;
    // Items are read in list order, from index 0 up to Count() - 1.
    for (int i = 0; i < combo->Items()->Count(); ++i)
        out << combo->Items()->Strings(i);
    return out;
}
