/*
 * OrdersDatabase registers the dataset and report classes, then opens a SQLite file in its own
 * temporary folder under the name kDatabase. It creates and fills the orders, lines and parts
 * tables. defineOrdersReport points the report's first `levels` queries and painters at those
 * tables, each linked to the one below on its key. pageTexts and allTexts read the drawn texts
 * back from the printer's pages after a run.
 */
#include "CustRepFixture.h"

#include "DrawnRecords.h"

#include "datasets/EnhQuery.h"
#include "datasets/RegisterDatasets.h"
#include "platform/dbengine/Database.h"
#include "platform/report/QRPrinter.h"
#include "platform/report/QuickRep.h"
#include "reports/DBRecPnt.h"
#include "reports/RegisterReports.h"

namespace custreptest {

OrdersDatabase::OrdersDatabase()
{
    registerDatasetClasses();
    RegisterReportsClasses();
    // m_dir is declared before m_db, so the folder exists before the database opens, and the
    // database is destroyed before the folder is removed.
    m_db = std::make_unique<TDatabase>();
    m_db->SetDatabaseName(kDatabase);
    m_db->SetDriverName(QStringLiteral("SQLITE"));
    m_db->Params()->Add(QStringLiteral("DATABASE NAME=") + m_dir.filePath(QStringLiteral("orders.sqlite")));
    m_db->SetLoginPrompt(false);
    // The temporary folder starts empty, so the SQLite file has to be created on open.
    m_db->SetCreateIfMissing(true);
    m_db->Open();
    for (const char* sql : {
             "CREATE TABLE ORDERS (ORDER_ID INTEGER PRIMARY KEY, CUSTOMER VARCHAR(20))",
             "CREATE TABLE LINES (LINE_ID INTEGER PRIMARY KEY, ORDER_ID INTEGER, PRODUCT VARCHAR(20))",
             "CREATE TABLE PARTS (PART_ID INTEGER PRIMARY KEY, LINE_ID INTEGER, PART VARCHAR(20))",
             "INSERT INTO ORDERS VALUES (1, 'Alba'), (2, 'Bruno'), (3, 'Carla')",
             "INSERT INTO LINES VALUES (10, 1, 'Desk'), (11, 1, 'Lamp'), (30, 3, 'Chair')",
             "INSERT INTO PARTS VALUES (100, 10, 'Bolt'), (101, 10, 'Screw'), (300, 30, 'Nut')",
         })
        m_db->Execute(QString::fromLatin1(sql));
}

OrdersDatabase::~OrdersDatabase() = default;

void defineOrdersReport(TCustomReport& report, int levels)
{
    struct Level {
        const char* table;
        const char* fields[2];
        const char* titles[2];
        const char* key; // the key the level below follows on
        const char* order;
    };
    // The defs rows are indexed by level, so `levels` must stay between 1 and 3. The parts row's
    // empty key is never read, because only levels with a level below get a detail index.
    const Level defs[] = {
        {"ORDERS", {"ORDER_ID", "CUSTOMER"}, {"Order", "Customer"}, "ORDER_ID", "ORDER_ID"},
        {"LINES", {"LINE_ID", "PRODUCT"}, {"Line", "Product"}, "LINE_ID", "LINE_ID"},
        {"PARTS", {"PART_ID", "PART"}, {"Part No", "Part"}, "", "PART_ID"},
    };
    report.Title = QStringLiteral("Orders");
    // Mode is one less than the level count: 1 level gives 0 and 3 levels give 2.
    report.Mode = levels - 1;
    for (int level = 0; level < levels; ++level) {
        const Level& d = defs[level];
        TEnhQuery* q = report.Queries[size_t(level)];
        q->SetDatabaseName(kDatabase);
        q->ZFrom()->Assign(QStringList{QString::fromLatin1(d.table)});
        q->ZOrderBy()->Assign(QStringList{QString::fromLatin1(d.order)});
        if (level + 1 < levels)
            q->SetDetailIndex(QString::fromLatin1(d.key));
        // Masters are written as their statement; the levels below are
        // built from their clause lists when the report runs.
        if (level == 0)
            ASSERT_TRUE(q->ApplySQL(false)) << q->LastError().toStdString();
        TDBRecordPainter* p = report.Painters[size_t(level)];
        p->FieldList()->Assign(QStringList{QString::fromLatin1(d.fields[0]), QString::fromLatin1(d.fields[1])});
        p->TitleList()->Assign(QStringList{QString::fromLatin1(d.titles[0]), QString::fromLatin1(d.titles[1])});
    }
}

QStringList pageTexts(const TMetafile& page) { return reportstest::drawnOf(page).textList(); }

QStringList allTexts(TCustomReport& report)
{
    QStringList out;
    TQRPrinter* printer = report.QuickReport->QRPrinter();
    // Pages are numbered from 1 to PageCount inclusive.
    for (int n = 1; n <= printer->PageCount(); ++n)
        out << pageTexts(*printer->GetPage(n));
    return out;
}

} // namespace custreptest
