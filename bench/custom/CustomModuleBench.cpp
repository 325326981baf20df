// Opening a stored analysis module and refreshing it, beside running the
// same components without the window.
//
// An SQLite file holds two tables of 100,000 rows (sales: an id, a group
// and a quantity; prices: an id and a price). The stored module holds two
// queries over them, a calculated-fields calculator over the sales (the id
// and twice the quantity, 100,000 result rows), a mixer of the quantity and
// the price by id (100,000 result rows) and a bar chart over the
// calculator's result, 50 points a page. A case is the user opening the
// module and refreshing it: the window is made, reads the stored stream,
// is prepared, and RefreshAll reopens the queries, with the calculator,
// the mixer and the chart following; then the window is freed. There is no
// outside peer (no outside program opens these modules): the figure is set
// beside what a program would do with our components alone at its best,
// for reference (the window's own cost, not a peer): the same
// queries, calculator, mixer and chart made in code and set alike, the
// queries opened, the calculator prepared and run, the mixer's columns
// built and mixed once, the series read; then freed. Both read the same
// database through the same driver (same open flags); the results are
// checked equal before timing. The two cases run in alternating pairs on
// one CPU; the ratio is the median of the pairs' ratios.
//
//   bench_custom [benchmark options]
//   (QV_BENCH_PAIRS=N runs N pairs instead of 5.)

#include "BenchDatabases.h"
#include "MedianRatios.h"
#include "NullMainServices.h"
#include "SameCpu.h"
#include "SqliteScript.h"

#include "analysis/DBStatis.h"
#include "analysis/DatasetMixer.h"
#include "analysis/custom/FChlCust.h"
#include "analysis/graph/ChartSet.h"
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
#include "platform/dbengine/Database.h"
#include "platform/dbengine/Fields.h"
#include "platform/dbengine/Registration.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int kRows = 100000;
constexpr int kPointsPerPage = 50;
const QString kDatabase = QStringLiteral("CUSTBENCH");
const QString kSalesSql = QStringLiteral("SELECT ID, GRP, QTY FROM SALES ORDER BY ID");
const QString kPricesSql = QStringLiteral("SELECT ID, PRICE FROM PRICES ORDER BY ID");

QString definition(const char* line)
{
    return QString::fromLatin1(line).replace(QLatin1Char('$'), QChar(0xA7));
}

const char* const kCalcLines[] = {"ID=0[]3$0#0", "TWICE=0[QTY * 2]3$0#0"};

// The main window's part: an MDI area the module lives in, and the
// broadcast to every child window.
class BenchMainServices : public NullMainServices {
public:
    BenchMainServices() { setMainServices(this); }
    ~BenchMainServices() override { setMainServices(nullptr); }
    QMdiArea* MdiArea() const override { return const_cast<QMdiArea*>(&area); }
    void BroadcastNotify(TComponent* sender, const QString& action, const Variant& parms) override
    {
        for (QMdiSubWindow* sub : area.subWindowList())
            if (auto* child = dynamic_cast<TFormNVXChildVoid*>(sub->widget()))
                child->AppNotify(sender, action, parms);
    }
    QMdiArea area;
};

// The components of the module, owned by `owner` (the window, or nobody).
struct Parts {
    TEnhQuery* sales = nullptr;
    TEnhQuery* prices = nullptr;
    TMemoTable* calcTable = nullptr;
    TDBFieldsCalc* calc = nullptr;
    TMemoTable* mixTable = nullptr;
    TDBDatasetMixer* mixer = nullptr;
    TDBChart* chart = nullptr;
    TChartSeries* series = nullptr;
};

template <class T>
T* make(TComponent* owner, const char* name)
{
    auto* c = new T(owner);
    c->SetName(QString::fromLatin1(name));
    return c;
}

Parts makeParts(TComponent* owner)
{
    Parts p;
    p.sales = make<TEnhQuery>(owner, "QuerySales");
    p.prices = make<TEnhQuery>(owner, "QueryPrices");
    for (auto [query, caption, sql] :
         {std::tuple{p.sales, "Sales", kSalesSql}, std::tuple{p.prices, "Prices", kPricesSql}}) {
        query->SetCaption(QString::fromLatin1(caption));
        query->SetDatabaseName(kDatabase);
        query->SetFreeWizard(true);
        query->SetFreeSQL(true);
        query->SQL()->SetText(sql);
    }
    p.calcTable = make<TMemoTable>(owner, "TableCalc");
    p.calc = make<TDBFieldsCalc>(owner, "CalcSales");
    p.calc->SetDataSet(p.sales);
    p.calc->SetResultTable(p.calcTable);
    for (const char* line : kCalcLines)
        p.calc->Functions()->Add(definition(line));
    p.mixTable = make<TMemoTable>(owner, "TableMix");
    p.mixer = make<TDBDatasetMixer>(owner, "MixerSales");
    p.mixer->SetSrcDataSet1(p.sales);
    p.mixer->SetSrcFields1(QStringLiteral("QTY"));
    p.mixer->SetSrcDataSet2(p.prices);
    p.mixer->SetSrcFields2(QStringLiteral("PRICE"));
    p.mixer->SetSIdxFields(QStringLiteral("ID"));
    p.mixer->SetResultTable(p.mixTable);
    p.chart = make<TDBChart>(owner, "DBChartSales");
    SetChartDefaults(p.chart);
    p.chart->SetMaxPointsPerPage(kPointsPerPage);
    p.series = make<TBarSeries>(owner, "SeriesSales");
    p.series->SetParentChart(p.chart);
    p.series->SetDataSource(p.calcTable);
    BindChartSeries(p.chart, 0, QStringLiteral("ID"), QString(), QStringLiteral("TWICE"));
    return p;
}

Parts findParts(TComponent* window)
{
    auto find = [window](const char* name) { return window->FindComponent(QString::fromLatin1(name)); };
    Parts p;
    p.sales = dynamic_cast<TEnhQuery*>(find("QuerySales"));
    p.prices = dynamic_cast<TEnhQuery*>(find("QueryPrices"));
    p.calcTable = dynamic_cast<TMemoTable*>(find("TableCalc"));
    p.calc = dynamic_cast<TDBFieldsCalc*>(find("CalcSales"));
    p.mixTable = dynamic_cast<TMemoTable*>(find("TableMix"));
    p.mixer = dynamic_cast<TDBDatasetMixer*>(find("MixerSales"));
    p.chart = dynamic_cast<TDBChart*>(find("DBChartSales"));
    p.series = dynamic_cast<TChartSeries*>(find("SeriesSales"));
    return p;
}

// The stored module, as the designer's OK leaves it in the project.
QByteArray storedModule()
{
    TFormNVXChildCustom window;
    for (const char* part : {"TabSheetGrid", "TabSheetGraph", "MemoTable", "QueryMaster", "DSMaster", "DBFieldsCalc",
                             "DBMasterStatCalc", "DBDatasetMixer"})
        delete window.FindComponent(QString::fromLatin1(part));
    Parts p = makeParts(&window);
    p.chart->SetParent(&window);
    p.chart->SetAlign(alClient);
    return window.WriteDefinition();
}

struct Setup {
    QTemporaryDir dir;
    std::unique_ptr<TDatabase> db;
    QByteArray stored;
    // What the last run of each side left, for the check.
    QString windowResult;
    QString peerResult;
};

Setup& setup()
{
    static Setup s;
    return s;
}

// Row count and every cell's text of a table.
QString contents(TMemoTable& table)
{
    QString text = QString::number(table.RecordCount()) + u'\n';
    for (int i = 0; i < table.FieldCount(); ++i)
        text += table.Fields(i)->FieldName() + u'|';
    for (table.First(); !table.Eof(); table.Next())
        for (int i = 0; i < table.FieldCount(); ++i)
            text += table.Fields(i)->AsString() + u'|';
    table.First();
    return text;
}

QString resultOf(const Parts& p)
{
    QString points;
    for (const TChartPoint& point : p.series->Points())
        points += QStringLiteral("%1=%2|").arg(point.label).arg(point.y);
    return contents(*p.calcTable) + u'\n' + contents(*p.mixTable) + u'\n' + points;
}

void openAndRefreshModule(bool keepResult)
{
    auto window = std::make_unique<TFormNVXChildCustom>();
    window->ReadDefinition(setup().stored);
    window->KindCode = TFormNVXChildCustom::kKindCode;
    window->Prepare();
    window->RefreshAll();
    if (keepResult)
        setup().windowResult = resultOf(findParts(window.get()));
    delete window->mdiSubWindow();
    window.release();
}

void runComponentsAlone(bool keepResult)
{
    TComponent owner;
    Parts p = makeParts(&owner);
    p.sales->Open();
    p.prices->Open();
    p.calc->Prepare(true);
    p.calc->Calculate();
    p.mixer->BuildResultFields();
    p.mixer->Mix();
    p.series->CheckDataSource();
    if (keepResult)
        setup().peerResult = resultOf(p);
}

void BM_OpenAndRefreshModule(benchmark::State& state)
{
    for (auto _ : state)
        openAndRefreshModule(false);
}

void BM_ComponentsAlone(benchmark::State& state)
{
    for (auto _ : state)
        runComponentsAlone(false);
}

class ModuleRatios : public benchratio::MedianRatioReporter {
protected:
    void printRatios() override
    {
        printf("  no outside peer (no outside program opens these modules). For reference, not a peer: our own\n"
               "  queries, calculator, mixer and chart made in code, queries opened, calculator and mixer run once,\n"
               "  series read (same SQLite driver and flags): the window's own cost, aimed at 1.3x at most\n");
        ratio("open and refresh a module over 2 x 100,000 rows, window / alone", "BM_OpenAndRefreshModule",
              "BM_ComponentsAlone", 0);
    }
};

bool makeTables(const QString& file)
{
    return RunSqliteScript(
        file, QStringLiteral("CREATE TABLE SALES (ID INTEGER PRIMARY KEY, GRP VARCHAR(10), QTY INTEGER);"
                             "CREATE TABLE PRICES (ID INTEGER PRIMARY KEY, PRICE FLOAT);"
                             "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < %1) "
                             "INSERT INTO SALES SELECT I, 'G' || (I % 97), I % 500 FROM N;"
                             "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < %1) "
                             "INSERT INTO PRICES SELECT I, (I % 1000) * 0.25 FROM N;")
                  .arg(kRows));
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerClasslibClasses();
    registerControlClasses();
    registerDbEngineClasses();
    registerFieldClasses();
    registerSmallControlClasses();
    registerTreeClasses();
    registerPatternClasses();
    registerCoreClasses();
    registerChildWinClasses();
    registerMemoTableClass();
    registerDatasetClasses();
    registerCustomClasses();
    benchcpu::PinToCurrentCpu();
    BenchMainServices mainServices;

    Setup& s = setup();
    const QString file = s.dir.filePath(QStringLiteral("custom.sqlite"));
    if (!s.dir.isValid() || !makeTables(file))
        return 1;
    s.db = OpenSqliteDatabase(kDatabase, file);
    s.stored = storedModule();

    // Both sides give the same result before anything is timed.
    openAndRefreshModule(true);
    runComponentsAlone(true);
    if (s.windowResult != s.peerResult || !s.windowResult.startsWith(QString::number(kRows))) {
        fprintf(stderr, "the module and the components alone give different results\n");
        return 1;
    }

    benchmark::RegisterBenchmark("BM_OpenAndRefreshModule", BM_OpenAndRefreshModule)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark("BM_ComponentsAlone", BM_ComponentsAlone)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    ModuleRatios reporter;
    benchratio::RunPaired(reporter, benchratio::PairCount(5));
    benchmark::Shutdown();
    s.db.reset();
    return 0;
}
