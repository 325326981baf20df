/*
 * Builds the sample project inside the program's own main window and project model. WriteSample
 * writes the database, replaces the open project with a new one and adds objects in an order later
 * steps rely on. The database object comes first because its tree node holds the Tables, Queries
 * and SQL Scripts folders the others are put in. The scheme comes last because it opens query and
 * table objects by caption. Each object's Settings is the stream that a temporary window, query or
 * report writes after being configured, and the project, its layouts and the session alias are
 * saved at the end.
 */
#include "sample/SampleProject.h"
#include "sample/SampleAnalysisModule.h"
#include "sample/SampleDataForm.h"
#include "StreamClasses.h"

#include "components/controls/RegisterSmallControls.h"
#include "components/editor/KQEditor.h"
#include "components/pattern/PatPanel.h"
#include "components/trees/ChkTreeV.h"
#include "components/trees/ListView.h"
#include "components/trees/RegisterTrees.h"
#include "components/trees/TreeNode.h"
#include "core/CoreClasses.h"
#include "core/StreamHL.h"
#include "core/Stringhl.h"
#include "core/childwin/FChlVoid.h"
#include "core/mainwin/FMain.h"
#include "core/project/NVXPrj.h"
#include "core/sysinfo/RegisterSysinfo.h"
#include "datasets/EnhQuery.h"
#include "datasets/FQueries.h"
#include "datasets/FTables.h"
#include "datasets/RegisterDatasets.h"
#include "datasets/memotab/MemoTab.h"
#include "platform/classlib/ComponentStream.h"
#include "platform/classlib/Exceptions.h"
#include "platform/controls/Menus.h"
#include "platform/controls/RegisterControls.h"
#include "platform/dbengine/Database.h"
#include "platform/dbengine/Registration.h"
#include "platform/dbengine/Session.h"
#include "reports/CustRep.h"
#include "reports/DBRecPnt.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <memory>

namespace {

// One table object: its project name, the table it reads, its description, its ordering column
// and, when detailObject is not empty, the table window its detail link opens.
struct TSampleTable {
    QString object;
    QString table;
    QString description;
    QString orderBy;
    // The window this table's detail link opens, and the fields it follows on.
    QString detailObject;
    QString detailFields;
};

const QList<TSampleTable>& sampleTables()
{
    // Built once on first call; Customers links to the Orders table window on CUST_ID and Orders
    // to Order Lines on ORDER_ID, so each detail follows the key of the row above it.
    static const QList<TSampleTable> tables = {
        {QStringLiteral("Customers"), kSampleCustomers, QStringLiteral("Who buys"), QStringLiteral("CUST_ID"),
         QStringLiteral("Orders"), QStringLiteral("CUST_ID")},
        {QStringLiteral("Products"), kSampleProducts, QStringLiteral("What is sold"), QStringLiteral("PRODUCT_ID"),
         QString(), QString()},
        {QStringLiteral("Orders"), kSampleOrders, QStringLiteral("One row per order"), QStringLiteral("ORDER_ID"),
         kSampleOrderLinesTable, QStringLiteral("ORDER_ID")},
        {kSampleOrderLinesTable, kSampleOrderLines, QStringLiteral("The products of each order"),
         QStringLiteral("LINE_ID"), QString(), QString()},
    };
    return tables;
}

// Windows and links find each other by these captions, e.g. "[Tab] Sample.Order Lines", and
// addScheme opens windows by the exact strings, so the prefixes must stay as stored.
QString tableCaption(const QString& object)
{
    return QStringLiteral("[Tab] ") + kSampleDatabaseName + QLatin1Char('.') + object;
}

QString queryCaption(const QString& object)
{
    return QStringLiteral("[Qry] ") + kSampleDatabaseName + QLatin1Char('.') + object;
}

// "QUARVEL->Sample" is the database object's name, and every query here is pointed at it, so all
// connect through the one object addDatabaseObject stores.
QString databaseName()
{
    return QStringLiteral("QUARVEL->") + kSampleDatabaseName;
}

// A detail link as the link dialog stores it: the window's caption, "=",
// the key fields.
void addDetailLink(TFormNVXChildDataSet& window, const QString& detailCaption, const QString& fields)
{
    // The indexes list keeps the caption with its key fields, and the list view keeps only the
    // caption.
    window.SHDbIndexesList()->Strings()->Add(detailCaption + QLatin1Char('=') + fields);
    window.ListViewLinks()->AddItem(detailCaption);
}

TTreeNode* subfolder(TTreeNode* database, const QString& text)
{
    // Only the database node's direct children are searched; a folder that is not there is an
    // error and is not made here.
    for (int i = 0; i < database->Count(); ++i)
        if (database->Item(i)->Text() == text)
            return database->Item(i);
    throw EInvalidOperation(QStringLiteral("The database has no folder %1.").arg(text));
}

TNorvexObject* addObject(TNorvexProject& project, TTreeNode* folder, const QString& name, const QString& description)
{
    // A null object means the project did not add the name; the reported node is not needed.
    TTreeNode* node = nullptr;
    TNorvexObject* object = project.AddObject(folder, name, &node);
    if (!object)
        throw EInvalidOperation(QStringLiteral("The sample object %1 cannot be added.").arg(name));
    object->Description = description;
    return object;
}

TNorvexObject* addDatabaseObject(TFormNorvexMain& main, const QString& databaseFile, TTreeNode*& node)
{
    TNorvexProject& project = *main.Project();
    // The new node goes back through `node`, and the table, query and script steps look up their
    // folders beneath it.
    TNorvexObject* object = project.AddObject(project.DataBases, kSampleDatabaseName, &node);
    if (!object)
        throw EInvalidOperation(QStringLiteral("The sample database object cannot be added."));
    object->Description = QStringLiteral("The sample shop: customers, products, orders and order lines");
    // As the database editor makes it; no password is ever stored.
    TDatabase db;
    db.SetName(QStringLiteral("DB") + TFormNorvexMain::MakeComponentName(kSampleDatabaseName));
    db.SetDatabaseName(databaseName());
    db.SetDriverName(QStringLiteral("SQLITE"));
    db.SetLoginPrompt(false);
    // The path is cleaned as WriteSampleAlias cleans it, so both hold the same text for the file.
    db.Params()->Add(QStringLiteral("DATABASE NAME=") + QDir::cleanPath(databaseFile));
    // Only the configured component is kept, as a stream; this TDatabase is never opened.
    object->Settings = WriteComponentRes(QString(), &db);
    return object;
}

void addTables(TFormNorvexMain& main, TTreeNode* databaseNode)
{
    TNorvexProject& project = *main.Project();
    TTreeNode* folder = subfolder(databaseNode, QStringLiteral("Tables"));
    for (const TSampleTable& t : sampleTables()) {
        TNorvexObject* object = addObject(project, folder, t.object, databaseName() + QStringLiteral(" - ") + t.table);
        // The table window's own definition writer, as Add Tables uses it.
        // Stored without a component name: the parts then refer to each
        // other by their bare names, and the window that opens the object
        // keeps a name of its own.
        TFormNVXChildTable window;
        window.SetCaption(tableCaption(t.object));
        TEnhQuery* query = window.QueryMaster();
        // The query is closed before its clause lists are set; no statement runs here.
        query->Close();
        query->SetCaption(kSampleDatabaseName + QLatin1Char('.') + t.object);
        query->SetDatabaseName(databaseName());
        query->ZFrom()->Add(t.table);
        query->ZOrderBy()->Add(t.orderBy);
        if (!t.detailObject.isEmpty())
            addDetailLink(window, tableCaption(t.detailObject), t.detailFields);
        // The window is destroyed at the end of each pass, and only its written definition stays
        // in the project.
        object->Settings = window.WriteDefinition();
    }
}

void addQuery(TFormNorvexMain& main, TTreeNode* databaseNode, const QString& name, const QString& description,
              const QString& sql, const QString& detailCaption, const QString& detailFields)
{
    TNorvexObject* object =
        addObject(*main.Project(), subfolder(databaseNode, QStringLiteral("Queries")), name, description);
    TFormNVXChildQuery window; // without a component name, as the tables' windows
    window.SetCaption(queryCaption(name));
    TEnhQuery* query = window.QueryMaster();
    query->Close();
    query->SetCaption(kSampleDatabaseName + QLatin1Char('.') + name);
    query->SetDatabaseName(databaseName());
    // Written by hand, as the wizard's free SQL.
    query->SetFreeWizard(true);
    query->SetFreeSQL(true);
    query->SQL()->SetText(sql);
    if (!detailCaption.isEmpty())
        addDetailLink(window, detailCaption, detailFields);
    object->Settings = window.WriteDefinition();
}

void addScript(TFormNorvexMain& main, TTreeNode* databaseNode)
{
    TNorvexObject* object =
        addObject(*main.Project(), subfolder(databaseNode, QStringLiteral("SQL Scripts")), kSampleScript,
                  QStringLiteral("Marks every packed order as shipped"));
    // A script is the main window's action query as a component stream.
    auto* query = dynamic_cast<TEnhQuery*>(main.QueryExec());
    if (!query)
        throw EInvalidOperation(QStringLiteral("The program's action query is not an enhanced query."));
    query->Close();
    // The main window's action query is shared, so any earlier statement parts are cleared before
    // the script is set.
    query->ClearSQLParts(true);
    query->SetDatabaseName(databaseName());
    query->SetFreeWizard(true);
    query->SetFreeSQL(true);
    query->SQL()->SetText(QStringLiteral("UPDATE ORDERS SET STATUS = 'Shipped' WHERE STATUS = 'Packed'"));
    object->Settings = WriteComponentRes(QString(), query);
    // The text is cleared again once streamed, so the action query does not keep the sample
    // statement.
    query->SQL()->Clear();
}

// The painter of a level prints these fields under these titles.
void setFields(TDBRecordPainter& painter, const QStringList& fields, const QStringList& titles)
{
    // Fields and titles pair by position: the second field is printed under the second title.
    painter.FieldList()->Assign(fields);
    painter.TitleList()->Assign(titles);
}

// A report of two levels: each new order, and below it its lines. The master
// is written by hand (free SQL); the lines are built from their clause
// lists and follow the orders on ORDER_ID.
void addReport(TFormNorvexMain& main)
{
    TNorvexProject& project = *main.Project();
    TNorvexObject* object = addObject(project, project.Reports, kSampleReport,
                                      QStringLiteral("Every new order with its customer, and the products it holds"));
    TCustomReport report;
    report.Title = QStringLiteral("New Orders and their Lines");
    report.Mode = 1;

    TEnhQuery* orders = report.QueryMaster();
    orders->SetDatabaseName(databaseName());
    orders->SetFreeWizard(true);
    orders->SetFreeSQL(true);
    orders->SQL()->SetText(QStringLiteral("SELECT O.ORDER_ID, O.ORDER_DATE, C.NAME AS CUSTOMER, O.STATUS\n"
                                          "FROM ORDERS O JOIN CUSTOMERS C ON C.CUST_ID = O.CUST_ID\n"
                                          "WHERE O.STATUS = 'New'\n"
                                          "ORDER BY O.ORDER_ID"));
    // The master's ORDER_ID is the column the lines query follows, matching ORDER_LINES.ORDER_ID.
    orders->SetDetailIndex(QStringLiteral("ORDER_ID"));
    setFields(*report.Painters[0], {QStringLiteral("ORDER_ID"), QStringLiteral("ORDER_DATE"), QStringLiteral("CUSTOMER"),
                                    QStringLiteral("STATUS")},
              {QStringLiteral("Order"), QStringLiteral("Date"), QStringLiteral("Customer"), QStringLiteral("Status")});
    report.Painters[0]->SetGridOnHead(true);

    TEnhQuery* lines = report.QueryDetail();
    lines->SetDatabaseName(databaseName());
    // Unlike the master, the lines are given as select, from, where and order-by lists for
    // ApplySQL below to assemble.
    lines->ZSelect()->Assign(QStringList{QStringLiteral("L.LINE_ID"), QStringLiteral("P.NAME AS PRODUCT"),
                                         QStringLiteral("L.QUANTITY"), QStringLiteral("L.PRICE")});
    lines->ZFrom()->Assign(QStringList{QStringLiteral("ORDER_LINES L"), QStringLiteral("PRODUCTS P")});
    lines->ZWhere()->Assign(QStringList{QStringLiteral("L.PRODUCT_ID = P.PRODUCT_ID")});
    lines->ZOrderBy()->Assign(QStringList{QStringLiteral("L.LINE_ID")});
    setFields(*report.Painters[1], {QStringLiteral("PRODUCT"), QStringLiteral("QUANTITY"), QStringLiteral("PRICE")},
              {QStringLiteral("Product"), QStringLiteral("Quantity"), QStringLiteral("Price")});
    report.Painters[1]->SetBandOffSet(40);
    report.Painters[1]->FontHead()->SetStyle({fsBold, fsItalic});

    // The lines' statement is written once here, so that the dialog shows it.
    main.ConnectDatabases();
    // ApplySQL runs with the project's databases connected, and its result is checked after they
    // are freed so the thrown message can carry LastError.
    const bool built = lines->ApplySQL(false);
    main.FreeDatabases();
    if (!built)
        throw EInvalidOperation(QStringLiteral("The sample report's lines can not be built: %1").arg(lines->LastError()));

    // The main window's stream holder is shared; emptying it before and after keeps earlier bytes
    // out of this report and the report's bytes out of later users.
    TStreamHolder* holder = main.StreamHolder();
    holder->SetDataSize(0);
    QString error;
    if (!report.SaveSettings(*holder->GetStream(), &error))
        throw EWriteError(error);
    object->Settings = WriteComponentRes(QString(), holder);
    holder->SetDataSize(0);
}

// The heights stack: the lines window starts at y 240 and ends at 420, and both windows are 470
// wide.
constexpr int kSchemeWindowWidth = 470;
constexpr int kSchemeOrdersHeight = 240;
constexpr int kSchemeLinesHeight = 180;

// The scheme is what the main window captures from the windows it has open:
// the orders query with the order lines following it.
void addScheme(TFormNorvexMain& main)
{
    TNorvexProject& project = *main.Project();
    main.ConnectDatabases();
    // Opening by caption only finds the query once its object exists, which is why WriteSample
    // calls this step last.
    auto* orders = dynamic_cast<TFormNVXChildDataSet*>(
        main.OpenObjectByCaption(&main, queryCaption(kSampleOrdersQuery), false));
    if (!orders)
        throw EInvalidOperation(QStringLiteral("The sample query %1 does not open.").arg(kSampleOrdersQuery));
    // All its records, as a double click on "All the Records" shows them.
    orders->TreeViewFilters()->SetSelected(orders->GroupNode(TFormNVXChildDataSet::fgAllRecords));
    orders->ApplySelectedFilter();
    auto* lines = dynamic_cast<TFormNVXChildDataSet*>(
        main.OpenObjectByCaption(orders, tableCaption(kSampleOrderLinesTable), false));
    if (!lines)
        throw EInvalidOperation(QStringLiteral("The sample table %1 does not open.").arg(kSampleOrderLinesTable));
    // The scheme is saved only in the state where both queries are open and the lines' dynamic
    // filter is on.
    if (!orders->QueryMaster()->Active() || !lines->QueryMaster()->Active()
        || !lines->PopTreeExtFilterDynamic()->Checked())
        throw EInvalidOperation(QStringLiteral("The sample order lines do not follow the orders."));
    // The windows are captured where they stand: the lines below the
    // orders, so that the scheme does not open one over the other. Both
    // fit the client area of the main window's first size.
    orders->SetBounds(0, 0, kSchemeWindowWidth, kSchemeOrdersHeight);
    lines->SetBounds(0, kSchemeOrdersHeight, kSchemeWindowWidth, kSchemeLinesHeight);
    main.SaveScheme();
    TNorvexObject* object = addObject(project, project.Schemes, kSampleScheme,
                                      QStringLiteral("The orders, with the lines of the current order below them"));
    // The scheme object's settings are taken from the main window's stream holder after
    // SaveScheme.
    object->Settings = WriteComponentRes(QString(), main.StreamHolder());
    // Each child is marked unmodified before all are closed and the connections freed, so the main
    // window is left with no open windows or connections.
    for (TFormNVXChildVoid* child : main.MDIChildren())
        child->Modified = false;
    main.CloseAllChildren();
    main.FreeDatabases();
}

} // namespace

TSampleFiles SampleFilesIn(const QString& folder)
{
    const QDir dir(folder);
    return {dir.filePath(QStringLiteral("Sample.qvb")), dir.filePath(QStringLiteral("Sample.sqlite"))};
}

QString DefaultSampleFolder()
{
    // The folder may not exist yet; WriteSampleDatabase makes it with mkpath.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("Sample"));
}

void RegisterSampleClasses()
{
    RegisterQuarvelStreamClasses();
}

void WriteSampleAlias(const QString& databaseFile)
{
    const QStringList params = {QStringLiteral("DATABASE NAME=") + QDir::cleanPath(databaseFile)};
    TSession& session = Session();
    // An alias already pointing at the same SQLite file leaves the session and its file untouched;
    // any other alias of this name, even with another driver, is replaced, e.g. after the sample
    // folder moved.
    if (session.IsAlias(kSampleAliasName)) {
        if (session.GetAliasDriverName(kSampleAliasName) == QLatin1String("SQLITE")
            && session.GetAliasParams(kSampleAliasName) == params)
            return;
        session.DeleteAlias(kSampleAliasName);
    }
    session.AddAlias(kSampleAliasName, QStringLiteral("SQLITE"), params);
    session.SaveConfigFile();
}

TSampleFiles WriteSample(const QString& folder, TFormNorvexMain& main, const TSampleSize& size)
{
    const TSampleFiles files = SampleFilesIn(folder);
    // The project goes first, so that a run that fails half-way leaves no
    // project that names a database not fully written.
    QFile::remove(files.project);
    // Sample.QVP is removed too, so the folder holds no project of that name while the database is
    // rewritten.
    QFile::remove(QDir(folder).filePath(QStringLiteral("Sample.QVP")));
    WriteSampleDatabase(files.database, size);

    TNorvexProject& project = *main.Project();
    // If CloseProject declines, nothing of the sample project is built, and the database written
    // above stays.
    if (!main.CloseProject())
        throw EInvalidOperation(QStringLiteral("The main window's project cannot be closed."));
    project.NewProject(kSampleProjectName);
    project.ObjectOfNode(project.Root)->Description = QStringLiteral("A small shop, to try the program on");

    TTreeNode* databaseNode = nullptr;
    addDatabaseObject(main, files.database, databaseNode);
    addTables(main, databaseNode);
    AddSampleDataForm(main);
    addQuery(main, databaseNode, kSampleOrdersQuery, QStringLiteral("Each order with its customer"),
             QStringLiteral("SELECT O.ORDER_ID, O.ORDER_DATE, O.STATUS, C.NAME AS CUSTOMER, C.CITY, C.COUNTRY\n"
                            "FROM ORDERS O JOIN CUSTOMERS C ON C.CUST_ID = O.CUST_ID\n"
                            "ORDER BY O.ORDER_ID"),
             tableCaption(kSampleOrderLinesTable), QStringLiteral("ORDER_ID"));
    addQuery(main, databaseNode, kSampleSalesQuery, QStringLiteral("Units sold and revenue of each product"),
             QStringLiteral("SELECT P.PRODUCT_ID, P.NAME AS PRODUCT, P.CATEGORY, SUM(L.QUANTITY) AS UNITS,\n"
                            "       SUM(L.QUANTITY * L.PRICE) AS REVENUE\n"
                            "FROM ORDER_LINES L JOIN PRODUCTS P ON P.PRODUCT_ID = L.PRODUCT_ID\n"
                            "GROUP BY P.PRODUCT_ID, P.NAME, P.CATEGORY\n"
                            "ORDER BY REVENUE DESC"),
             QString(), QString());
    addScript(main, databaseNode);
    addReport(main);
    AddSampleAnalysisModule(main, databaseName());
    addScheme(main);

    // The project is saved with the main window's crypter, then its layouts; either failure throws
    // the project's LastError.
    if (!project.SaveProject(files.project, main.Crypter()))
        throw EWriteError(project.LastError());
    if (!project.SaveLayouts())
        throw EWriteError(project.LastError());
    // Modified is cleared once everything is on disk, and the alias is written only after the
    // project saved.
    project.Modified = false;
    WriteSampleAlias(files.database);
    return files;
}
