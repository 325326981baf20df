/*
 * Gives each grouping test a fresh world: all needed classes registered, fixed date and time
 * formats, and an SQLite file in a temporary directory holding the eight-row CUST table. Helpers
 * build a query over CUST ordered by ID, read one column from an open query, and turn raw SQL
 * results into row texts. SetUp registers classes and sets the format before opening the database,
 * and TearDown releases them in reverse order.
 */
#include "GroupingFixture.h"

#include "QueryRowTexts.h"
#include "analysis/grouping/FRecGrup.h"
#include "components/controls/RegisterSmallControls.h"
#include "components/pattern/PatPanel.h"
#include "components/trees/RegisterTrees.h"
#include "core/CoreClasses.h"
#include "core/childwin/FChlVoid.h"
#include "datasets/RegisterDatasets.h"
#include "platform/classlib/ComponentStream.h"
#include "platform/controls/RegisterControls.h"
#include "platform/dbengine/Fields.h"
#include "platform/dbengine/Registration.h"

void RegisterGroupingTestClasses()
{
    registerClasslibClasses();
    registerControlClasses();
    registerDbEngineClasses();
    registerFieldClasses();
    registerSmallControlClasses();
    registerTreeClasses();
    registerPatternClasses();
    registerCoreClasses();
    registerChildWinClasses();
    registerDatasetClasses();
    registerGroupingClasses();
}

void GroupingTest::SetUp()
{
    RegisterGroupingTestClasses();
    // A fixed dd/mm/yyyy date and hh:nn:ss time make node texts such as 25/03/2024 10:30:00
    // independent of the machine's locale. The override lasts until TearDown.
    TFormatSettings s = TFormatSettings::invariant();
    s.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    s.LongTimeFormat = QStringLiteral("hh:nn:ss");
    format = std::make_unique<TFormatSettingsOverride>(s);
    ASSERT_TRUE(dir.isValid());
    db = std::make_unique<TDatabase>();
    db->SetDatabaseName(QStringLiteral("GRPTEST"));
    db->SetDriverName(QStringLiteral("SQLITE"));
    db->Params()->Add(QStringLiteral("DATABASE NAME=") + dir.filePath(QStringLiteral("grp.sqlite")));
    db->SetLoginPrompt(false);
    // The temporary directory starts empty, so the database file has to be created on open.
    db->SetCreateIfMissing(true);
    db->Open();
    // CODE holds texts that read like dates and numbers: each is a text group.
    db->Execute(QStringLiteral("CREATE TABLE CUST (ID INTEGER PRIMARY KEY, COUNTRY VARCHAR(20), CITY VARCHAR(20), "
                               "NAME VARCHAR(20), QTY INTEGER, PRICE FLOAT, BORN DATE, SEEN TIMESTAMP, AT TIME, "
                               "\"HOME TOWN\" VARCHAR(20), CODE VARCHAR(20))"));
    // Row 8 (Italy, null city) is the one the tree tests exclude with ID < 8. Row 6 carries the
    // null country and city. Rows 1 and 2 differ in SEEN by only 250 milliseconds, so those time
    // stamps must read differently.
    db->Execute(QStringLiteral(
        "INSERT INTO CUST VALUES "
        "(1, 'Italy', 'Rome', 'Ann', 1, 1.5, '1980-01-02', '2024-03-25 10:30:00', '10:30:00', 'Rome', '01/02/1980'), "
        "(2, 'Italy', 'Rome', 'Bob', 2, 0.1, '1975-06-30', '2024-03-25 10:30:00.250', '08:00:00', 'Bari', "
        "'1975-06-30'), "
        "(3, 'Italy', 'Milan', 'O''Brien', 1, 1.5, NULL, '2024-03-25 10:30:00', '10:30:00', 'Rome', '12'), "
        "(4, 'Norway', 'Oslo', 'Eve', NULL, 2.25, '1980-01-02', NULL, NULL, NULL, '01/02/1980'), "
        "(5, 'Ireland', 'Cork', '+', 3, 0.1, '2001-12-31', '1999-12-31 23:59:59', '23:59:59', 'Cork', NULL), "
        "(6, NULL, NULL, '*', 3, NULL, '2001-12-31', '1999-12-31 23:59:59', '08:00:00', 'Cork', 'TRUE'), "
        "(7, 'O''Hara''s', 'Dun ''X''', 'Ann', 2, 2.25, '1975-06-30', '2024-03-25 10:30:00', '10:30:00', "
        "'O''Hara''s', '12.0'), "
        "(8, 'Italy', NULL, 'Zed', 1, 1.5, '1980-01-02', NULL, NULL, 'Rome', '1975-06-30')"));
}

void GroupingTest::TearDown()
{
    // The database goes first, while the format override from SetUp is still in force.
    db.reset();
    format.reset();
}

std::unique_ptr<TEnhQuery> GroupingTest::makeQuery()
{
    auto q = std::make_unique<TEnhQuery>();
    q->SetDatabaseName(QStringLiteral("GRPTEST"));
    q->ZFrom()->Add(QStringLiteral("CUST"));
    q->ZOrderBy()->Add(QStringLiteral("ID"));
    return q;
}

// An inactive query, such as one that failed to open, gives an empty list. Otherwise the walk runs
// from First to Eof and leaves the cursor at the end.
QStringList GroupingTest::column(TEnhQuery& query, const QString& field)
{
    QStringList values;
    if (!query.Active())
        return values;
    for (query.First(); !query.Eof(); query.Next())
        values << query.FieldByName(field)->AsString();
    return values;
}

QStringList GroupingTest::rows(const QString& sql) { return QueryRowTexts(*db, sql, QStringLiteral("<null>")); }
