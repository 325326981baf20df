#pragma once
// Helpers of the SQL wizard tests: a SQLite database "TESTDB" with a few
// small tables, a query on it, and the wizard driven as a user drives it
// (choosing a table, checking fields, adding calculated fields, conditions,
// grouping and ordering keys). Messages are answered by a scripted UI
// service that keeps them.

#include "DbTestSupport.h"

#include "datasets/EnhQuery.h"
#include "datasets/FSQLWizard.h"
#include "platform/classlib/ScriptedUiService.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

// Drives a shown wizard.
class WizardDriver {
public:
    explicit WizardDriver(TFormSQLWizard& wizard) : w(wizard) {}

    void chooseTable(const QString& table);
    void checkField(const QString& field, bool checked = true);
    void addCalc(const QString& function, const QString& field);
    void addCondition(const QString& field, const QString& op, const QString& value);
    void addGroup(const QString& field);
    void addOrder(const QString& field, bool descending);
    // Shows "Query Text" and answers what it holds.
    QString queryText();
    QStringList visiblePages() const;
    QStringList listTexts(const class QListWidget* list) const;

    TFormSQLWizard& w;
};

// ITEMS(NAME, CITY, PRICE, QTY, SOLD) with four rows, CUSTOMERS(ID, NAME),
// and ODD("Unit Price", "group") whose names must be quoted.
class WizardDbTest : public SqliteFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // A closed query on TESTDB; its clause lists as given.
    TEnhQuery* makeQuery(const QStringList& from = {}, const QStringList& select = {});
    // A wizard on `target`, shown.
    TFormSQLWizard& openWizard(TEnhQuery* target, const QString& name = QStringLiteral("Q1"),
                               bool scriptMode = false);
    // The messages shown so far.
    QStringList messages() const;
    // Every value of a column of an open dataset, in order.
    QStringList column(TDataSet& ds, const QString& field) const { return ColumnTexts(ds, field); }

    std::unique_ptr<TEnhQuery> target;
    std::unique_ptr<TFormSQLWizard> wizard;
    std::unique_ptr<WizardDriver> drive;
    ScriptedUiService ui;
    std::unique_ptr<TUiServiceOverride> useUi;
};
