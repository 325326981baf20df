#pragma once
// The analysis windows among others, as the user meets them: a main window
// on temporary settings, a small SQLite database, query windows on its
// tables (captions chosen by the test), and the analysis windows made by
// class name from the Specials menu's names.

#include "core/mainwin/FMain.h"
#include "datasets/FQueries.h"
#include "platform/classlib/ScriptedUiService.h"
#include "platform/dbengine/Database.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class TComboBox;
class TMemoTable;
class TDataSet;

// A child window that counts the "DATACHANGED" broadcasts of each dataset.
class TBroadcastListener : public TFormNVXChildVoid {
public:
    TBroadcastListener() : TFormNVXChildVoid(nullptr, true) {}
    void AppNotify(TComponent* sender, const QString& action, const Variant& parms) override;
    int changesOf(const TDataSet& dataSet) const;
    void clear() { m_serials.clear(); }

private:
    QList<int> m_serials;
};

class MixWinTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // A query window captioned `caption` on `sql` (its FROM table and an
    // ORDER BY), attached to the main window and announced to the others.
    TFormNVXChildQuery* openQuery(const QString& caption, const QString& table, const QString& orderBy);
    // A Specials window made by class name, as the menu makes it.
    template <class W>
    W* special(const char* className)
    {
        return dynamic_cast<W*>(main->NewSpecialChild(QString::fromLatin1(className)));
    }
    // Chooses an item of a drop-down list as the user does.
    static void choose(TComboBox* combo, int index);
    static void choose(TComboBox* combo, const QString& text);
    // Closes a child window as the user does and lets the close finish.
    void closeWindow(TFormNVXChildVoid* window);
    static void processEvents();
    // Every row of a dataset as "v1,v2,..." (display texts).
    static QStringList rows(TDataSet& dataSet);
    static QStringList fieldNames(TDataSet& dataSet);
    QStringList messages() const;
    // Runs an SQL statement on the test database.
    void execute(const QString& sql);

    // Counts the broadcasts of every window (it lists no dataset).
    TBroadcastListener* listener = nullptr;
    QTemporaryDir dir;
    ScriptedUiService ui;
    std::unique_ptr<TUiServiceOverride> useUi;
    std::unique_ptr<TDatabase> db;
    std::unique_ptr<TFormNorvexMain> main;
};
