/*
 * Prepares each dataset window test. It registers the class families the windows use, fixes the
 * date and time formats, and sends user prompts to the scripted `ui` service. It then builds a
 * SQLite database named WINTEST in the temporary directory, with a five-row CUST table. The
 * helpers work on a window's master query and filter tree: they add a personal filter and find its
 * leaf, set check states, list NAME values, position on an ID and collect message texts.
 */
#include "WindowTestSupport.h"

#include "components/pattern/PatPanel.h"
#include "components/trees/ChkTreeV.h"
#include "components/trees/RegisterTrees.h"
#include "components/trees/TreeNode.h"
#include "core/CoreClasses.h"
#include "core/childwin/FChlVoid.h"
#include "core/StreamHL.h"
#include "core/Stringhl.h"
#include "datasets/EnhQuery.h"
#include "datasets/RegisterDatasets.h"
#include "platform/classlib/ComponentStream.h"
#include "platform/controls/RegisterControls.h"
#include "platform/dbengine/Fields.h"
#include "platform/dbengine/Registration.h"

void RegisterWindowTestClasses()
{
    registerClasslibClasses();
    registerControlClasses();
    registerDbEngineClasses();
    registerFieldClasses();
    registerTreeClasses();
    registerPatternClasses();
    registerCoreClasses();
    registerChildWinClasses();
    registerDatasetClasses();
}

void DataSetWindowTest::SetUp()
{
    RegisterWindowTestClasses();
    // Starts from invariant settings and overrides only the short date and long time formats, so
    // date text seen in tests does not depend on the machine's locale.
    TFormatSettings s = TFormatSettings::invariant();
    s.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    s.LongTimeFormat = QStringLiteral("hh:nn:ss");
    format = std::make_unique<TFormatSettingsOverride>(s);
    uiOverride = std::make_unique<TUiServiceOverride>(ui);
    // On failure ASSERT_TRUE returns from SetUp at once, so `db` stays null and the test body is
    // skipped.
    ASSERT_TRUE(dir.isValid());
    db = std::make_unique<TDatabase>();
    db->SetDatabaseName(QStringLiteral("WINTEST"));
    db->SetDriverName(QStringLiteral("SQLITE"));
    // The file lives in the per-fixture temporary directory, so each test starts from an empty
    // file; SetCreateIfMissing lets Open create it.
    db->Params()->Add(QStringLiteral("DATABASE NAME=") + dir.filePath(QStringLiteral("win.sqlite")));
    db->SetLoginPrompt(false);
    db->SetCreateIfMissing(true);
    db->Open();
    db->Execute(QStringLiteral("CREATE TABLE CUST (ID INTEGER PRIMARY KEY, NAME VARCHAR(30), CITY VARCHAR(30), "
                               "BORN DATE)"));
    // The rows cover edge cases: two rows share NAME, two share CITY and two share BORN, one BORN
    // and one CITY are NULL, and one name holds a quote written doubled in SQL.
    db->Execute(QStringLiteral("INSERT INTO CUST VALUES (1, 'Ann', 'Rome', '1980-01-02'), (2, 'Bob', 'Rome', "
                               "'1975-06-30'), (3, 'Bob', 'Oslo', NULL), (4, 'O''Brien', 'Cork', '1990-12-31'), "
                               "(5, 'Eve', NULL, '1980-01-02')"));
}

void DataSetWindowTest::TearDown()
{
    // Releases in the reverse of SetUp's order: the database goes first, then the UI and format
    // overrides.
    db.reset();
    uiOverride.reset();
    format.reset();
}

TTreeNode* DataSetWindowTest::addPersonal(TFormNVXChildDataSet& w, const QString& name, const QStringList& conditions)
{
    // The stored text is the name, '#', then the conditions joined by the 0xA7 character; the leaf
    // is then found by exact text in the personal group, first match wins, nullptr if none.
    w.StorePersonalFilter(name + QLatin1Char('#') + conditions.join(QChar(0xA7)));
    TTreeNode* group = w.GroupNode(TFormNVXChildDataSet::fgPersonal);
    for (int i = 0; i < group->Count(); ++i)
        if (group->Item(i)->Text() == name)
            return group->Item(i);
    return nullptr;
}

void DataSetWindowTest::check(TFormNVXChildDataSet& w, TTreeNode* node, bool on)
{
    w.TreeViewFilters()->SetNodeCheckState(node, on ? csChecked : csUnchecked);
}

QStringList DataSetWindowTest::names(TFormNVXChildDataSet& w)
{
    QStringList result;
    TEnhQuery* q = w.QueryMaster();
    // A closed query yields the single entry "<closed>", so a test can tell a closed query from an
    // open but empty one.
    if (!q->Active())
        return {QStringLiteral("<closed>")};
    // Walks from First to Eof, so the cursor is left past the last record.
    for (q->First(); !q->Eof(); q->Next())
        result << q->FieldByName(QStringLiteral("NAME"))->AsString();
    return result;
}

void DataSetWindowTest::moveTo(TFormNVXChildDataSet& w, int id)
{
    TEnhQuery* q = w.QueryMaster();
    // Compares the ID field's text with the decimal form of `id`; returns with the cursor on the
    // first match, else records a non-fatal failure with the cursor at Eof.
    for (q->First(); !q->Eof(); q->Next())
        if (q->FieldByName(QStringLiteral("ID"))->AsString() == QString::number(id))
            return;
    ADD_FAILURE() << "no record " << id;
}

QStringList DataSetWindowTest::messages() const
{
    QStringList texts;
    // Keeps only Message entries, in the order the service recorded them.
    for (const auto& q : ui.questions())
        if (q.kind == ScriptedUiService::Kind::Message)
            texts << q.text;
    return texts;
}
