/*
 * Builds the shared ground for the dialog tests. SetUp opens a new SQLite file in a temporary
 * directory under the name DLGTEST and fills PEOPLE. makeQuery and FakeDataSetWindow aim their
 * queries at that name. FakeMainServices registers itself as the main services for exactly its own
 * lifetime.
 */
#include "DialogTestSupport.h"

#include "platform/classlib/ClassInfo.h"
#include "platform/classlib/Exceptions.h"

void DialogDbTest::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    db = std::make_unique<TDatabase>();
    db->SetDatabaseName(QStringLiteral("DLGTEST"));
    db->SetDriverName(QStringLiteral("SQLITE"));
    db->Params()->Add(QStringLiteral("DATABASE NAME=") + dir.filePath(QStringLiteral("dlg.sqlite")));
    db->SetLoginPrompt(false);
    db->SetCreateIfMissing(true);
    db->Open();
    db->Execute(QStringLiteral("CREATE TABLE PEOPLE (NAME VARCHAR(30), AGE INTEGER, BORN DATE, CITY VARCHAR(20))"));
    db->Execute(QStringLiteral("INSERT INTO PEOPLE VALUES ('Rossi', 40, '1984-03-01', 'Roma')"));
    // The doubled quote stores O'Brien, so the table holds a value with an apostrophe in it.
    db->Execute(QStringLiteral("INSERT INTO PEOPLE VALUES ('O''Brien', 35, '1989-07-12', 'Cork')"));
}

void DialogDbTest::TearDown()
{
    // The fixture's own query is deleted before the database it names.
    ownQuery.reset();
    db.reset();
}

TEnhQuery* DialogDbTest::makeQuery(TComponent* owner)
{
    auto* q = new TEnhQuery(owner);
    // Without an owner, the fixture keeps the query and deletes it in TearDown. With an owner, the
    // owner deletes it.
    if (!owner)
        ownQuery.reset(q);
    q->SetDatabaseName(QStringLiteral("DLGTEST"));
    q->ZFrom()->Add(QStringLiteral("PEOPLE"));
    return q;
}

FakeMainServices::FakeMainServices() { setMainServices(this); }

FakeMainServices::~FakeMainServices() { setMainServices(nullptr); }

void FakeMainServices::ViewFile(const QString& path)
{
    // When viewError is set, the call throws before the path is logged, so a failed view leaves
    // viewedFiles unchanged.
    if (!viewError.isEmpty())
        throw EReadError(viewError);
    viewedFiles << path;
}

// The dataset window's class is known here by name only, as the main
// window knows it.
const TClassInfo& FakeDataSetWindow::staticClassInfo()
{
    static const TClassInfo dataSetWindow(QStringLiteral("TFormNVXChildDataSet"),
                                          &TFormNVXChildVoid::staticClassInfo(), {});
    static const TClassInfo info(QStringLiteral("FakeDataSetWindow"), &dataSetWindow, {});
    return info;
}

FakeDataSetWindow::FakeDataSetWindow(const QString& caption) : TFormNVXChildVoid(nullptr)
{
    SetCaption(caption);
    m_query = new TEnhQuery(this);
    m_query->SetName(QStringLiteral("QueryMaster"));
    m_query->SetDatabaseName(QStringLiteral("DLGTEST"));
    m_query->ZFrom()->Add(QStringLiteral("PEOPLE"));
}
