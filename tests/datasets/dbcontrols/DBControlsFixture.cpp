/*
 * Builds a fresh SQLite database for each test in a temporary directory. CITY gets three rows and
 * CUST two customers, and the first customer gets a red 4×3 bitmap. It then opens the city list
 * and binds both data sources. SetUp registers every class family before any component is made and
 * installs invariant format settings and the scripted UI service; TearDown undoes this in reverse.
 * openCustomers and stored reach the database by its name "CTLTEST", so they work only while db is
 * open.
 */
#include "DBControlsFixture.h"

#include "components/pattern/PatPanel.h"
#include "core/CoreClasses.h"
#include "datasets/RegisterDatasets.h"
#include "platform/classlib/ComponentStream.h"
#include "platform/controls/RegisterControls.h"
#include "platform/dbengine/Fields.h"
#include "platform/dbengine/Registration.h"

#include <QBuffer>
#include <QImage>

void DBControlsTest::SetUp()
{
    registerClasslibClasses();
    registerControlClasses();
    registerDbEngineClasses();
    registerFieldClasses();
    registerPatternClasses();
    registerCoreClasses();
    registerDatasetClasses();
    // Invariant settings keep the texts the tests compare, such as "40" or "False", the same on
    // every machine.
    format = std::make_unique<TFormatSettingsOverride>(TFormatSettings::invariant());
    uiOverride = std::make_unique<TUiServiceOverride>(ui);
    ASSERT_TRUE(dir.isValid());
    db = std::make_unique<TDatabase>();
    db->SetDatabaseName(QStringLiteral("CTLTEST"));
    db->SetDriverName(QStringLiteral("SQLITE"));
    // The file lives in the temporary directory, so every test starts without one;
    // SetCreateIfMissing lets Open create it.
    db->Params()->Add(QStringLiteral("DATABASE NAME=") + dir.filePath(QStringLiteral("ctl.sqlite")));
    db->SetLoginPrompt(false);
    db->SetCreateIfMissing(true);
    db->Open();
    db->Execute(QStringLiteral("CREATE TABLE CITY (ID INTEGER PRIMARY KEY, NAME VARCHAR(20))"));
    // Ordered by NAME, as the cities query below reads them, the list is Cork, Oslo, Rome.
    db->Execute(QStringLiteral("INSERT INTO CITY VALUES (10, 'Rome'), (20, 'Oslo'), (30, 'Cork')"));
    db->Execute(QStringLiteral("CREATE TABLE CUST (ID INTEGER PRIMARY KEY, NAME VARCHAR(30), "
                               "AGE INTEGER CHECK (AGE >= 0), NOTES MEMO, VIP BOOLEAN, FLAG CHAR(1), "
                               "CITYID INTEGER, PIC GRAPHIC)"));
    // PIC is left null here, so Bob (ID 2) has no picture; Ann's is written through a live query
    // below.
    db->Execute(QStringLiteral("INSERT INTO CUST (ID, NAME, AGE, NOTES, VIP, FLAG, CITYID) VALUES "
                               "(1, 'Ann', 40, 'first line', 1, 'Y', 20), (2, 'Bob', 35, 'second', 0, 'N', 30)"));
    {
        TQuery first;
        openCustomers(first, true);
        first.Edit();
        // The bitmap goes in through the graphic field, so it is stored the way the field stores
        // pictures.
        first.FieldByName(QStringLiteral("PIC"))->SetAsBytes(bitmapBytes(4, 3, qRgb(255, 0, 0)));
        first.Post();
    }
    source.SetDataSet(&query);
    cities.SetDatabaseName(QStringLiteral("CTLTEST"));
    cities.SQL()->SetText(QStringLiteral("SELECT ID, NAME FROM CITY ORDER BY NAME"));
    cities.Open();
    citySource.SetDataSet(&cities);
}

void DBControlsTest::TearDown()
{
    // The queries are closed while the database they name still exists.
    query.Close();
    cities.Close();
    db.reset();
    uiOverride.reset();
    format.reset();
}

void DBControlsTest::openCustomers(TQuery& q, bool live)
{
    // Closing first lets a query that is already open be set up again, as the table-driven tests
    // do for each case.
    q.Close();
    q.SetDatabaseName(QStringLiteral("CTLTEST"));
    q.SQL()->SetText(QStringLiteral("SELECT * FROM CUST ORDER BY ID"));
    q.SetRequestLive(live);
    q.Open();
}

QString DBControlsTest::stored(int id, const QString& column)
{
    TQuery check;
    check.SetDatabaseName(QStringLiteral("CTLTEST"));
    // column may be an expression: stored(1, "COUNT(*)") gives "1" while row 1 exists and "0"
    // after it is deleted.
    check.SQL()->SetText(QStringLiteral("SELECT %1 FROM CUST WHERE ID = %2").arg(column).arg(id));
    check.Open();
    // A null is reported as "<null>", so it can be told apart from an empty string.
    return check.Fields(0)->IsNull() ? QStringLiteral("<null>") : check.Fields(0)->AsString();
}

QStringList DBControlsTest::messages() const
{
    QStringList texts;
    for (const auto& q : ui.questions())
        if (q.kind == ScriptedUiService::Kind::Message)
            texts << q.text;
    return texts;
}

QByteArray bitmapBytes(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The image is saved as BMP into a byte array in memory; no file is written.
    image.save(&buffer, "BMP");
    return bytes;
}
