/*
 * Implements the SQL wizard test helpers. WizardDriver works the controls of an already shown
 * TFormSQLWizard directly, finding items by their exact text and stopping at the first missing
 * item. WizardDbTest builds the TESTDB tables and owns the query, wizard and driver it creates. It
 * installs the scripted UI service for the whole test and reads back the message texts. openWizard
 * creates the driver on the new wizard, and TearDown frees the driver before the wizard it refers
 * to.
 */
#include "WizardTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

void WizardDriver::chooseTable(const QString& table)
{
    // findText returns -1 for an unknown table. A failed ASSERT inside a void helper returns only
    // from the helper, and the name is reported.
    const int index = w.CBTableList()->findText(table);
    ASSERT_GE(index, 0) << table.toStdString();
    w.CBTableList()->setCurrentIndex(index);
}

void WizardDriver::checkField(const QString& field, bool checked)
{
    // Exactly one exact match must exist; no match, or the same name twice, fails here.
    const auto items = w.CLBFields()->findItems(field, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1) << field.toStdString();
    items.first()->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void WizardDriver::addCalc(const QString& function, const QString& field)
{
    w.BtnNewCalc()->click();
    // Unlike the field, the function is not checked. findText gives -1 for an unknown name, and
    // setCurrentIndex(-1) leaves the combo with no selection.
    w.CBCalcFunc()->setCurrentIndex(w.CBCalcFunc()->findText(function));
    const int index = w.CBFieldsCalc()->findText(field);
    ASSERT_GE(index, 0) << field.toStdString();
    w.CBFieldsCalc()->setCurrentIndex(index);
}

void WizardDriver::addCondition(const QString& field, const QString& op, const QString& value)
{
    w.BtnNewCond()->click();
    const int index = w.CBField()->findText(field);
    ASSERT_GE(index, 0) << field.toStdString();
    w.CBField()->setCurrentIndex(index);
    w.CBCond()->setCurrentIndex(w.CBCond()->findText(op));
    // setEditText puts the value into the combo's edit field, so it does not have to be one of the
    // listed items.
    w.CBValue()->setEditText(value);
}

void WizardDriver::addGroup(const QString& field)
{
    const auto items = w.ListBoxFldRag()->findItems(field, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1) << field.toStdString();
    // The wizard's double-click handler is called with the row number instead of simulating a
    // mouse event.
    w.ListBoxFldRagDblClick(w.ListBoxFldRag()->row(items.first()));
}

void WizardDriver::addOrder(const QString& field, bool descending)
{
    const auto items = w.ListBoxFldOrd()->findItems(field, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1) << field.toStdString();
    w.ListBoxFldOrdDblClick(w.ListBoxFldOrd()->row(items.first()));
    // The key just added is taken to be the last row of CLBOrdDesc, and checking that row marks it
    // descending.
    if (descending)
        w.CLBOrdDesc()->item(w.CLBOrdDesc()->count() - 1)->setCheckState(Qt::Checked);
}

QString WizardDriver::queryText()
{
    // setCurrentWidget signals only when the page changes. Going to From first makes the switch to
    // Query always happen, so the SQL text is rebuilt even if Query was already shown.
    w.PageControl()->setCurrentWidget(w.TabSheetFrom());
    w.PageControl()->setCurrentWidget(w.TabSheetQuery());
    return w.MemoSQL()->toPlainText();
}

QStringList WizardDriver::visiblePages() const
{
    QStringList pages;
    // Hidden tabs are skipped, so the list holds only the pages a user can reach, in tab order.
    for (int i = 0; i < w.PageControl()->count(); ++i)
        if (w.PageControl()->isTabVisible(i))
            pages << w.PageControl()->tabText(i);
    return pages;
}

QStringList WizardDriver::listTexts(const QListWidget* list) const
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

void WizardDbTest::SetUp()
{
    SqliteFixture::SetUp();
    // The data includes a doubled quote in 'O''Brien ink' and an ODD table whose column names need
    // quoting.
    for (const char* sql : {
             "CREATE TABLE ITEMS (NAME VARCHAR(30), CITY VARCHAR(20), PRICE FLOAT, QTY INTEGER, SOLD DATE)",
             "INSERT INTO ITEMS VALUES ('Pen', 'Roma', 2.5, 10, '2024-03-01')",
             "INSERT INTO ITEMS VALUES ('O''Brien ink', 'Cork', 7, 2, '2024-03-02')",
             "INSERT INTO ITEMS VALUES ('Pad', 'Roma', 4, 5, '2024-03-03')",
             "INSERT INTO ITEMS VALUES ('Clip', 'Cork', 1, 100, '2024-03-04')",
             "CREATE TABLE CUSTOMERS (ID INTEGER PRIMARY KEY, NAME VARCHAR(30))",
             "CREATE TABLE ODD (\"Unit Price\" FLOAT, \"group\" VARCHAR(10))",
             "INSERT INTO ODD VALUES (3, 'b'), (5, 'a')",
         })
        exec(QString::fromUtf8(sql));
    // The override routes messages to `ui` from here until TearDown resets it.
    useUi = std::make_unique<TUiServiceOverride>(ui);
}

void WizardDbTest::TearDown()
{
    // The order matters: the driver holds a reference to the wizard, and the wizard holds a
    // pointer to `target`.
    drive.reset();
    wizard.reset();
    target.reset();
    useUi.reset();
    SqliteFixture::TearDown();
}

TEnhQuery* WizardDbTest::makeQuery(const QStringList& from, const QStringList& select)
{
    // Each call replaces the previous target, which frees the old query.
    target = std::make_unique<TEnhQuery>();
    target->SetDatabaseName(QStringLiteral("TESTDB"));
    // Assign replaces the clause list with the given items; empty lists are allowed.
    target->ZFrom()->Assign(from);
    target->ZSelect()->Assign(select);
    return target.get();
}

TFormSQLWizard& WizardDbTest::openWizard(TEnhQuery* query, const QString& name, bool scriptMode)
{
    // A new wizard replaces the previous one; the driver made below refers to this one.
    wizard = std::make_unique<TFormSQLWizard>();
    wizard->TargetQuery = query;
    wizard->QueryName = name;
    wizard->QueryDescription = QStringLiteral("Description");
    wizard->ScriptMode = scriptMode;
    // show() is not modal, so tests drive the wizard directly without running an event loop.
    wizard->show();
    drive = std::make_unique<WizardDriver>(*wizard);
    return *wizard;
}

QStringList WizardDbTest::messages() const
{
    QStringList texts;
    // Every recorded question counts here, whatever its kind.
    for (const auto& q : ui.questions())
        texts << q.text;
    return texts;
}
