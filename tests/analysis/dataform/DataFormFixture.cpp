/*
 * Sets up the data form tests: every class that stored forms may name is registered, settings are
 * made invariant and user answers scripted, and the fake main services are installed. A SQLite
 * CUST table is then created in a temporary folder. TearDown undoes these steps in reverse, and
 * the helpers build a form over CUST or read CUST back directly.
 */
#include "DataFormFixture.h"

#include "analysis/dataform/FChlDFrm.h"
#include "components/controls/RegisterSmallControls.h"
#include "components/trees/RegisterTrees.h"
#include "core/childwin/FChlVoid.h"
#include "core/childwin/MainServices.h"
#include "datasets/EnhQuery.h"
#include "datasets/memotab/MemoTab.h"
#include "platform/classlib/ComponentStream.h"
#include "platform/controls/Panel.h"
#include "platform/controls/RegisterControls.h"
#include "platform/dbengine/Fields.h"
#include "platform/dbengine/Query.h"
#include "platform/dbengine/Registration.h"

#include <QApplication>

void RegisterDataFormTestClasses()
{
    registerClasslibClasses();
    registerControlClasses();
    registerDbEngineClasses();
    registerFieldClasses();
    registerSmallControlClasses();
    registerTreeClasses();
    registerChildWinClasses();
    registerMemoTableClass();
    registerDataFormClasses();
}

void processEvents()
{
    // Several passes, so that events posted while earlier events are handled, such as deferred
    // frees, are handled as well.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

void DataFormTest::SetUp()
{
    RegisterDataFormTestClasses();
    format = std::make_unique<TFormatSettingsOverride>(TFormatSettings::invariant());
    uiOverride = std::make_unique<TUiServiceOverride>(ui);
    // Installed before any form exists; TearDown clears it first.
    setMainServices(&services);
    ASSERT_TRUE(dir.isValid());
    db = std::make_unique<TDatabase>();
    db->SetDatabaseName(QStringLiteral("DFTEST"));
    db->SetDriverName(QStringLiteral("SQLITE"));
    db->Params()->Add(QStringLiteral("DATABASE NAME=") + dir.filePath(QStringLiteral("df.sqlite")));
    db->SetLoginPrompt(false);
    // The database file is created on open, as it does not yet exist in the fresh folder.
    db->SetCreateIfMissing(true);
    db->Open();
    // The CHECK constraint gives tests a write that the database refuses: a NAME of 'Nobody'.
    db->Execute(QStringLiteral("CREATE TABLE CUST (ID INTEGER PRIMARY KEY, NAME VARCHAR(30) NOT NULL CHECK (NAME <> 'Nobody'), CITY VARCHAR(30))"));
    // Eve's NULL city gives tests a row with an empty column.
    db->Execute(QStringLiteral("INSERT INTO CUST VALUES (1, 'Ann', 'Rome'), (2, 'Bob', 'Oslo'), (3, 'Eve', NULL)"));
}

void DataFormTest::TearDown()
{
    setMainServices(nullptr);
    // Pending frees run while the database and overrides still exist; only then are those torn
    // down.
    processEvents();
    db.reset();
    uiOverride.reset();
    format.reset();
}

std::unique_ptr<TFormNVXChildDataForm> DataFormTest::makeForm(int tag)
{
    auto form = std::make_unique<TFormNVXChildDataForm>();
    // The designed template panel is freed, so the form holds only what the test adds.
    delete form->PanelControls();
    TEnhQuery* q = form->QueryMaster();
    q->SetDatabaseName(QStringLiteral("DFTEST"));
    q->ZFrom()->Add(QStringLiteral("CUST"));
    q->ZOrderBy()->Add(QStringLiteral("ID"));
    q->SetTag(tag);
    return form;
}

QString DataFormTest::stored(int id, const QString& column)
{
    TQuery check;
    check.SetDatabaseName(QStringLiteral("DFTEST"));
    // The column name is put into the SQL as given; only trusted test strings go here.
    check.SQL()->SetText(QStringLiteral("SELECT %1 FROM CUST WHERE ID = %2").arg(column).arg(id));
    check.Open();
    // A NULL is returned as "<null>", so it differs from an empty string.
    return check.Fields(0)->IsNull() ? QStringLiteral("<null>") : check.Fields(0)->AsString();
}

QStringList DataFormTest::messages() const
{
    QStringList texts;
    for (const auto& q : ui.questions())
        if (q.kind == ScriptedUiService::Kind::Message)
            texts << q.text;
    return texts;
}
