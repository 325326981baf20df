#pragma once
// Helpers of the enhanced query tests: a temporary SQLite database, a
// query on it, fixed locale and clock, and a scripted answer for the
// value and parameter dialog.

#include "datasets/EnhQuery.h"
#include "datasets/FormQueryParms.h"
#include "platform/classlib/FormatSettings.h"
#include "platform/dbengine/Database.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

// Day/month/year with "/" and ":" and a "." decimal point, as the date
// texts of the query expect.
TFormatSettings TestFormat();

// Answers the next asking dialogs with `answer` (which may fill cells) and
// counts them; a dialog with no answer set fails the test.
class DialogScript {
public:
    DialogScript();
    ~DialogScript();
    // Fills the value cells with `values` (row by row) and accepts; a
    // function may also change operators.
    void acceptWith(std::vector<QString> values);
    void acceptWith(std::function<void(TFormQueryParms&)> fill);
    void cancel();
    int shown() const { return m_shown; }
    // The cells of the last dialog, row by row: name | operator | value | type.
    const QStringList& lastRows() const { return m_rows; }

private:
    std::function<int(TFormQueryParms&)> m_previous;
    std::vector<std::function<int(TFormQueryParms&)>> m_answers;
    int m_shown = 0;
    QStringList m_rows;
};

class SqliteQueryTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    void exec(const QString& sql);
    // A query on the test database, from clause lists, not opened.
    std::unique_ptr<TEnhQuery> makeQuery(const QString& from);
    // Values of one field over the whole dataset (position kept).
    static QStringList column(TDataSet& ds, const QString& field);

    QTemporaryDir dir;
    std::unique_ptr<TDatabase> db;
    std::unique_ptr<TFormatSettingsOverride> format;
};

// The SQL text of a query as lines.
QStringList SqlLines(TEnhQuery& q);
// The value bound to QVBIND_n, as text ("<none>" when absent).
QString BoundText(TEnhQuery& q, int n);
