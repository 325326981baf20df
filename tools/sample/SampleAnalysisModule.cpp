/*
 * Adds the sample analysis module to the project and stores the designed window as that project
 * object's settings. AddSampleAnalysisModule first registers the object, then builds a custom
 * child window, removes its template parts and adds its own: a query of the order amounts, a memo
 * table that a grouped calculation fills with each country's revenue, two tab sheets with grids,
 * and a bar chart bound to the table. The window exists only to be written out. Its definition
 * goes into Settings, and the unique_ptr deletes the window and every component it owns when the
 * function returns. addSheet and addGrid create components owned by that window, so none of them
 * outlive it.
 */
#include "sample/SampleAnalysisModule.h"

#include "analysis/DBStatis.h"
#include "analysis/custom/FChlCust.h"
#include "analysis/graph/ChartSet.h"
#include "core/mainwin/FMain.h"
#include "core/project/NVXPrj.h"
#include "datasets/EnhDBGrd.h"
#include "datasets/EnhQuery.h"
#include "datasets/memotab/MemoTab.h"
#include "platform/chart/ChartSeries.h"
#include "platform/chart/DBChart.h"
#include "platform/classlib/Exceptions.h"
#include "platform/controls/ComCtrls.h"
#include "platform/dbengine/DataSource.h"

#include <QChar>
#include <memory>

namespace {

// The designed parts that a new module starts without.
const char* const kTemplateParts[] = {"TabSheetGrid", "TabSheetGraph", "MemoTable",        "QueryMaster",
                                      "DSMaster",     "DBFieldsCalc",  "DBMasterStatCalc", "DBDatasetMixer"};

// A calculation line; "$" stands for the section sign that separates the type.
QString definition(const char* line)
{
    // For example "ORDERS=2[ORDER_ID]3$0#0" becomes "ORDERS=2[ORDER_ID]3§0#0"; every '$' in the
    // line is replaced, not just the first.
    return QString::fromLatin1(line).replace(QLatin1Char('$'), QChar(0xA7));
}

// The sheet is owned by the window, so it is freed with it, and SetPageControl is what makes it a
// page of pages.
TTabSheet* addSheet(TFormNVXChildCustom& window, TPageControl* pages, const char* name, const char* caption)
{
    auto* sheet = new TTabSheet(&window);
    sheet->SetName(QString::fromLatin1(name));
    sheet->SetPageControl(pages);
    sheet->SetCaption(QString::fromLatin1(caption));
    return sheet;
}

// Creates a data source named sourceName that links dataSet to the new grid; both are owned by the
// window. The grid is returned so the caller can set its alignment.
TEnhDBGrid* addGrid(TFormNVXChildCustom& window, TTabSheet* sheet, const char* name, const char* caption,
                    TDataSet* dataSet, const char* sourceName)
{
    auto* source = new TDataSource(&window);
    source->SetName(QString::fromLatin1(sourceName));
    source->SetDataSet(dataSet);
    auto* grid = new TEnhDBGrid(&window);
    grid->SetName(QString::fromLatin1(name));
    grid->SetParent(sheet);
    grid->SetGridCaption(QString::fromLatin1(caption));
    grid->SetCellStyle(csRaised);
    grid->SetDataSource(source);
    return grid;
}

} // namespace

void AddSampleAnalysisModule(TFormNorvexMain& main, const QString& databaseName)
{
    TNorvexProject& project = *main.Project();
    TTreeNode* node = nullptr;
    // A null object stops the build with an exception before any window is made.
    TNorvexObject* object = project.AddObject(project.AnalysisModules, kSampleAnalysisModule, &node);
    if (!object)
        throw EInvalidOperation(QStringLiteral("The sample analysis module cannot be added."));
    object->Description = QStringLiteral("The amount of every order, and what each country spent");

    // Built as the module designer leaves it: the template content gone,
    // the module's own parts in its place.
    auto window = std::make_unique<TFormNVXChildCustom>();
    // Deleting a null pointer does nothing, so a template part the window lacks is simply skipped.
    for (const char* part : kTemplateParts)
        delete window->FindComponent(QString::fromLatin1(part));
    window->SetCaption(QStringLiteral("[Anl] ") + kSampleAnalysisModule);
    window->SetBounds(0, 0, 620, 440);
    // dynamic_cast gives null both when the component is missing and when it has another type;
    // either case throws.
    auto* pages = dynamic_cast<TPageControl*>(window->FindComponent(QStringLiteral("PageControl")));
    if (!pages)
        throw EInvalidOperation(QStringLiteral("The analysis module has no page control."));

    auto* orders = new TEnhQuery(window.get());
    orders->SetName(QStringLiteral("QueryOrders"));
    orders->SetCaption(QStringLiteral("Orders"));
    orders->SetDatabaseName(databaseName);
    orders->SetFreeWizard(true);
    orders->SetFreeSQL(true);
    // Each row is one order with its lines summed into AMOUNT; the COUNTRY and AMOUNT columns are
    // the ones the calculation lines below refer to.
    orders->SQL()->SetText(QStringLiteral(
        "SELECT O.ORDER_ID, O.ORDER_DATE, C.NAME AS CUSTOMER, C.COUNTRY, SUM(L.QUANTITY * L.PRICE) AS AMOUNT\n"
        "FROM ORDERS O JOIN CUSTOMERS C ON C.CUST_ID = O.CUST_ID\n"
        "JOIN ORDER_LINES L ON L.ORDER_ID = O.ORDER_ID\n"
        "GROUP BY O.ORDER_ID, O.ORDER_DATE, C.NAME, C.COUNTRY\n"
        "ORDER BY O.ORDER_ID"));

    auto* revenue = new TMemoTable(window.get());
    revenue->SetName(QStringLiteral("TableRevenue"));
    revenue->SetCaption(QStringLiteral("Revenue by Country"));
    // The calculation reads orders as both its data set and its master, groups them on COUNTRY and
    // writes the result into revenue, whose COUNTRY and REVENUE fields the chart uses later.
    auto* calc = new TDBMasterStatCalc(window.get());
    calc->SetName(QStringLiteral("CalcRevenue"));
    calc->SetDataSet(orders);
    calc->SetMasterDataSet(orders);
    calc->SetAggregate(true);
    calc->SetGroupKey(QStringLiteral("COUNTRY"));
    calc->SetResultTable(revenue);
    for (const char* line : {"COUNTRY=0[COUNTRY]1$30#0", "ORDERS=2[ORDER_ID]3$0#0", "REVENUE=17[AMOUNT]7$0#0"})
        calc->Functions()->Add(definition(line));

    TTabSheet* ordersSheet = addSheet(*window, pages, "TabSheetOrders", "Orders");
    // The orders grid fills its whole sheet.
    addGrid(*window, ordersSheet, "DBGridOrders", "Orders with their Amount", orders, "DSOrders")->SetAlign(alClient);

    TTabSheet* revenueSheet = addSheet(*window, pages, "TabSheetRevenue", "Revenue by Country");
    TEnhDBGrid* revenueGrid =
        addGrid(*window, revenueSheet, "DBGridRevenue", "Revenue by Country", revenue, "DSRevenue");
    // On the revenue sheet the grid takes the top 150 pixels and the chart, aligned to the client,
    // takes the rest.
    revenueGrid->SetAlign(alTop);
    revenueGrid->SetHeight(150);
    auto* chart = new TDBChart(window.get());
    chart->SetName(QStringLiteral("DBChartRevenue"));
    chart->SetParent(revenueSheet);
    SetChartDefaults(chart);
    chart->SetAlign(alClient);
    chart->Title()->SetCaption(QStringLiteral("Revenue by Country"));
    auto* bars = new TBarSeries(window.get());
    bars->SetName(QStringLiteral("SeriesRevenue"));
    bars->SetParentChart(chart);
    bars->SetTitle(QStringLiteral("Revenue"));
    bars->SetColorEachPoint(true);
    bars->SetDataSource(revenue);
    // Series 0 is bars, the only series this function adds to the chart. COUNTRY gives the labels
    // and REVENUE the values, and the second field is left empty.
    BindChartSeries(chart, 0, QStringLiteral("COUNTRY"), QString(), QStringLiteral("REVENUE"));
    // Makes the revenue sheet the page the module opens on.
    pages->SetActivePage(revenueSheet);

    // Only this written definition remains once the window is deleted on return.
    object->Settings = window->WriteDefinition();
}
