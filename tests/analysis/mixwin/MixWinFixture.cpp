/*
 * Builds, for each test, a main window over a fresh SQLite database MIXTEST in a temporary
 * directory. The database holds the tables ORDERS, NAMES and PRICES. A listener child counts
 * DATACHANGED broadcasts by the serial id of the data set they name, and changesOf reads those
 * counts. The helpers open query windows over a table, choose combo entries as a user would, close
 * windows and let events settle, and turn a data set's rows into comma-joined texts. Class
 * registration runs once per suite, before any window is built from a class name.
 */
#include "MixWinFixture.h"

#include "analysis/mixwin/RegisterMixWin.h"
#include "components/controls/RegisterSmallControls.h"
#include "components/pattern/PatPanel.h"
#include "components/trees/RegisterTrees.h"
#include "core/CoreClasses.h"
#include "core/childwin/FChlVoid.h"
#include "datasets/EnhQuery.h"
#include "datasets/RegisterDatasets.h"
#include "datasets/memotab/MemoTab.h"
#include "platform/classlib/ComponentStream.h"
#include "platform/controls/RegisterControls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/dbengine/Fields.h"
#include "platform/dbengine/Registration.h"
#include "platform/classlib/Variant.h"

#include <QApplication>

// Each register call makes its group of classes known by name, so that windows and components can
// be created from class names.
void MixWinTest::SetUpTestSuite()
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
}

void MixWinTest::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    // Installed before anything is built so that every message is captured for messages().
    useUi = std::make_unique<TUiServiceOverride>(ui);
    db = std::make_unique<TDatabase>();
    db->SetDatabaseName(QStringLiteral("MIXTEST"));
    db->SetDriverName(QStringLiteral("SQLITE"));
    db->Params()->Add(QStringLiteral("DATABASE NAME=") + dir.filePath(QStringLiteral("mix.sqlite")));
    db->SetLoginPrompt(false);
    // The file does not exist yet in the new temporary directory, so Open must create it.
    db->SetCreateIfMissing(true);
    db->Open();
    execute(QStringLiteral("CREATE TABLE ORDERS (ID INTEGER PRIMARY KEY, CUST VARCHAR(10), QTY INTEGER)"));
    execute(QStringLiteral("INSERT INTO ORDERS VALUES (1, 'A', 1), (2, 'B', 2), (3, 'A', 3)"));
    execute(QStringLiteral("CREATE TABLE NAMES (ID INTEGER PRIMARY KEY, CUST VARCHAR(10), NAME VARCHAR(20))"));
    execute(QStringLiteral("INSERT INTO NAMES VALUES (1, 'A', 'Ann'), (2, 'C', 'Carl')"));
    // A column whose name code page 1252 (the schemes' bytes) cannot hold.
    execute(QStringLiteral(u"CREATE TABLE PRICES (ID INTEGER PRIMARY KEY, CUST VARCHAR(10), \"\u4EF7\u683C\" INTEGER)"));
    execute(QStringLiteral("INSERT INTO PRICES VALUES (1, 'A', 10), (2, 'B', 20)"));

    TMainWindowOptions options;
    // Settings and executable path point into the temporary directory, so each test starts from no
    // stored settings.
    options.settingsFile = dir.filePath(QStringLiteral("settings.conf"));
    options.executablePath = dir.filePath(QStringLiteral("Quarvel"));
    main = std::make_unique<TFormNorvexMain>(options);
    main->setEnabled(true); // as the splash window leaves it
    listener = new TBroadcastListener();
    listener->SetCaption(QStringLiteral("Listener"));
    // Attached as a child so that it is one of the windows that receive notifications.
    main->AttachChild(listener, main.get());
}

// parms is read as the changed data set's serial id; any other action is ignored.
void TBroadcastListener::AppNotify(TComponent*, const QString& action, const Variant& parms)
{
    if (action == QLatin1String("DATACHANGED"))
        m_serials << parms.toInt();
}

// Returns how many announcements named this data set, or 0 if none did.
int TBroadcastListener::changesOf(const TDataSet& dataSet) const
{
    return int(m_serials.count(dataSet.SerialId()));
}

void MixWinTest::TearDown()
{
    // Every child is marked unchanged before the main window is destroyed.
    if (main)
        for (TFormNVXChildVoid* child : main->MDIChildren())
            child->Modified = false;
    // The main window and its queries go before the database. The event rounds let whatever
    // destruction queued run while the database still exists.
    main.reset();
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    db.reset();
    useUi.reset();
}

void MixWinTest::execute(const QString& sql)
{
    db->Execute(sql);
}

TFormNVXChildQuery* MixWinTest::openQuery(const QString& caption, const QString& table, const QString& orderBy)
{
    auto* window = new TFormNVXChildQuery();
    window->SetCaption(caption);
    window->QueryMaster()->SetDatabaseName(QStringLiteral("MIXTEST"));
    window->QueryMaster()->ZFrom()->Add(table);
    window->QueryMaster()->ZOrderBy()->Add(orderBy);
    // ApplySQL builds the statement from the clause lists. A failure is reported with the query's
    // error, but the window is still opened and attached.
    EXPECT_TRUE(window->QueryMaster()->ApplySQL(false)) << window->QueryMaster()->LastError().toStdString();
    window->QueryMaster()->Open();
    main->AttachChild(window, main.get());
    window->Prepare();
    return window;
}

void MixWinTest::choose(TComboBox* combo, int index)
{
    // Setting the index alone does not emit activated, so it is emitted by hand to run the
    // handlers a user's choice runs.
    combo->SetItemIndex(index);
    emit combo->activated(index);
}

void MixWinTest::choose(TComboBox* combo, const QString& text)
{
    const int index = combo->Items()->IndexOf(text);
    // A missing text fails the test and leaves this helper before an index of -1 is chosen.
    ASSERT_GE(index, 0) << text.toStdString();
    choose(combo, index);
}

void MixWinTest::closeWindow(TFormNVXChildVoid* window)
{
    window->Close();
    // The window goes, and what depended on it settles, once events run.
    processEvents();
}

void MixWinTest::processEvents()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

QStringList MixWinTest::rows(TDataSet& dataSet)
{
    QStringList result;
    // A closed data set gives the single text "<closed>" instead of rows.
    if (!dataSet.Active())
        return {QStringLiteral("<closed>")};
    // Leaves the cursor at the end. Each row is its fields' AsString texts joined by commas, for
    // example "A,0".
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) {
        QStringList cells;
        for (int i = 0; i < dataSet.FieldCount(); ++i)
            cells << dataSet.Fields(i)->AsString();
        result << cells.join(u',');
    }
    return result;
}

QStringList MixWinTest::fieldNames(TDataSet& dataSet)
{
    return dataSet.FieldNames();
}

QStringList MixWinTest::messages() const
{
    QStringList texts;
    for (const auto& q : ui.questions())
        if (q.kind == ScriptedUiService::Kind::Message)
            texts << q.text;
    return texts;
}
