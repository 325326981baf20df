// The wizard's pages: what they show of an existing query, the clause
// lists they write, the statement shown on "Query Text" (which runs as it
// stands), values that reach the server only as values, and what OK and
// Cancel leave in the target.

#include "WizardTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Exercises each wizard page on the fixture's database: an existing query must show its clauses in
// the page widgets, choices made through drive must build a statement that runs as shown, typed
// values must stay literal values, and OK or Cancel must leave the target's clause lists as the
// tests expect. rows flattens a tree widget into one string per top-level item, its cells joined
// by '|', so an empty cell still leaves its slot (the OR marker reads "[OR]||").
QStringList rows(const QTreeWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QStringList cells;
        for (int c = 0; c < list->columnCount(); ++c)
            cells << list->topLevelItem(i)->text(c);
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// Returns the texts of the ticked entries in list order, so a field list compares as a plain
// string list.
QStringList checkedFields(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            out << list->item(i)->text();
    return out;
}

} // namespace

using WizardPages = WizardDbTest;

TEST_F(WizardPages, AnExistingQueryShowsItsChoicesAndOkKeepsThem)
{
    // The aggregate entry becomes the Sum|PRICE row of the calc list rather than a ticked field.
    TEnhQuery* q = makeQuery({"ITEMS"}, {"NAME", "SUM(PRICE) As SUM_PRICE"});
    // The "[OR]" marker between conditions shows as its own row with an empty operator and value.
    q->ZWhere()->Assign(QStringList{"CITY = 'Roma'", "[OR]", "QTY > 50"});
    q->ZGroupBy()->Assign(QStringList{"NAME"});
    q->ZOrderBy()->Assign(QStringList{"NAME DESC"});
    TFormSQLWizard& w = openWizard(q);

    EXPECT_EQ(w.windowTitle(), QStringLiteral("SQL Wizard"));
    EXPECT_EQ(w.CBTableList()->currentText(), QStringLiteral("ITEMS"));
    EXPECT_EQ(w.EditQName()->text(), QStringLiteral("Q1"));
    EXPECT_FALSE(w.CBSelectAll()->isChecked());
    EXPECT_EQ(checkedFields(w.CLBFields()), QStringList{"NAME"});
    EXPECT_EQ(rows(w.ListViewCalc()), QStringList{"Sum|PRICE"});
    EXPECT_EQ(rows(w.ListViewCond()), (QStringList{"CITY|=|'Roma'", "[OR]||", "QTY|>|50"}));
    EXPECT_EQ(drive->listTexts(w.ListBoxRag()), QStringList{"NAME"});
    EXPECT_EQ(drive->listTexts(w.ListBoxOrd()), QStringList{"NAME"});
    ASSERT_EQ(w.CLBOrdDesc()->count(), 1);
    // DESC shows as a ticked entry in CLBOrdDesc, which runs parallel to the chosen order list.
    EXPECT_EQ(w.CLBOrdDesc()->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(drive->listTexts(w.ListBoxFldOrd()), (QStringList{"NAME", "CITY", "PRICE", "QTY", "SOLD"}));

    w.BtnOk()->click();
    ASSERT_EQ(w.result(), QDialog::Accepted) << messages().join(QStringLiteral("; ")).toStdString();
    // OK without changes writes back the same four clause lists.
    EXPECT_EQ(q->ZSelect()->toQStringList(), (QStringList{"NAME", "SUM(PRICE) As SUM_PRICE"}));
    EXPECT_EQ(q->ZWhere()->toQStringList(), (QStringList{"CITY = 'Roma'", "[OR]", "QTY > 50"}));
    EXPECT_EQ(q->ZGroupBy()->toQStringList(), QStringList{"NAME"});
    EXPECT_EQ(q->ZOrderBy()->toQStringList(), QStringList{"NAME DESC"});
    ASSERT_TRUE(q->ApplySQL(true)) << q->LastError().toStdString();
    EXPECT_EQ(column(*q, QStringLiteral("NAME")), (QStringList{"Pen", "Pad", "Clip"}));
}

TEST_F(WizardPages, AnEmptyOrStarSelectListIsShowAll)
{
    // An empty select list and one starting with "*" both open as Show All; an aggregate after the
    // star still gets a calc row, so the second case expects one row.
    for (const QStringList& select : {QStringList{}, QStringList{"*", "COUNT(QTY) As COUNT_QTY"}}) {
        TFormSQLWizard& w = openWizard(makeQuery({"ITEMS"}, select));
        EXPECT_TRUE(w.CBSelectAll()->isChecked()) << select.join(QLatin1Char(',')).toStdString();
        EXPECT_TRUE(checkedFields(w.CLBFields()).isEmpty());
        EXPECT_EQ(rows(w.ListViewCalc()).size(), select.size() > 1 ? 1 : 0);
    }
}

TEST_F(WizardPages, ChoicesBuildARunnableGroupedQuery)
{
    TEnhQuery* q = makeQuery();
    TFormSQLWizard& w = openWizard(q);
    // A new query opens with no table chosen (index -1).
    EXPECT_EQ(w.CBTableList()->currentIndex(), -1);
    drive->chooseTable(QStringLiteral("ITEMS"));
    // Choosing a table starts with Show All ticked.
    EXPECT_TRUE(w.CBSelectAll()->isChecked());
    drive->checkField(QStringLiteral("CITY"));
    EXPECT_FALSE(w.CBSelectAll()->isChecked()); // checking a field unchecks Show All
    drive->addCalc(QStringLiteral("Average"), QStringLiteral("PRICE"));
    drive->addCalc(QStringLiteral("Sum"), QStringLiteral("QTY"));
    drive->addGroup(QStringLiteral("CITY"));
    drive->addGroup(QStringLiteral("CITY")); // a second double click adds nothing
    // true asks for descending order, stored as CITY DESC.
    drive->addOrder(QStringLiteral("CITY"), true);
    drive->addCondition(QStringLiteral("QTY"), QStringLiteral(">"), QStringLiteral("1"));
    EXPECT_EQ(rows(w.ListViewCond()), QStringList{"QTY|>|1"});

    const QString text = drive->queryText();
    EXPECT_TRUE(w.MemoSQL()->isReadOnly());
    EXPECT_TRUE(text.contains(QStringLiteral("AVG(PRICE) As AVG_PRICE"))) << text.toStdString();
    // No ':' means no parameter placeholders: values are written into the text as literals.
    EXPECT_FALSE(text.contains(QLatin1Char(':'))) << "values are written in: " << text.toStdString();
    // The text shown runs as it stands.
    auto shown = query(text);
    // Grouped by CITY and ordered descending, so Roma comes before Cork.
    EXPECT_EQ(ColumnTexts(*shown, QStringLiteral("CITY")), (QStringList{"Roma", "Cork"}));
    EXPECT_EQ(ColumnTexts(*shown, QStringLiteral("AVG_PRICE")), (QStringList{"3.25", "4"}));

    w.BtnOk()->click();
    ASSERT_EQ(w.result(), QDialog::Accepted) << messages().join(QStringLiteral("; ")).toStdString();
    EXPECT_EQ(q->ZFrom()->toQStringList(), QStringList{"ITEMS"});
    // Each calc alias joins the function and field names, as AVG_PRICE and SUM_QTY.
    EXPECT_EQ(q->ZSelect()->toQStringList(), (QStringList{"CITY", "AVG(PRICE) As AVG_PRICE", "SUM(QTY) As SUM_QTY"}));
    EXPECT_EQ(q->ZGroupBy()->toQStringList(), QStringList{"CITY"});
    EXPECT_EQ(q->ZOrderBy()->toQStringList(), QStringList{"CITY DESC"});
    EXPECT_EQ(q->ZWhere()->toQStringList(), QStringList{"QTY > 1"});
    EXPECT_EQ(w.QueryName, QStringLiteral("Q1"));
    ASSERT_TRUE(q->ApplySQL(true)) << q->LastError().toStdString();
    EXPECT_EQ(column(*q, QStringLiteral("SUM_QTY")), (QStringList{"15", "102"}));
}

TEST_F(WizardPages, TypedValuesAreValuesNeverSql)
{
    struct Case {
        const char* typed;
        QStringList names;
    } cases[] = {
        {"O'Brien ink", {"O'Brien ink"}},
        {"x' OR '1'='1", {}},
        {"Pen'; DROP TABLE ITEMS; --", {}},
    };
    // The apostrophe value must match the real row, while the two strings shaped like SQL must
    // match no name at all, both in the shown text and in the applied target.
    for (const Case& c : cases) {
        TEnhQuery* q = makeQuery();
        TFormSQLWizard& w = openWizard(q);
        drive->chooseTable(QStringLiteral("ITEMS"));
        drive->addCondition(QStringLiteral("NAME"), QStringLiteral("="), QString::fromUtf8(c.typed));
        const QString shown = drive->queryText();
        EXPECT_EQ(ColumnTexts(*query(shown), QStringLiteral("NAME")), c.names) << shown.toStdString();
        w.BtnOk()->click();
        ASSERT_EQ(w.result(), QDialog::Accepted) << c.typed;
        ASSERT_TRUE(q->ApplySQL(true)) << q->LastError().toStdString();
        EXPECT_EQ(column(*q, QStringLiteral("NAME")), c.names) << c.typed;
    }
    // ITEMS still has its 4 rows, so none of the typed text ran as a statement.
    EXPECT_EQ(ColumnTexts(*query(QStringLiteral("SELECT COUNT(*) AS N FROM ITEMS")), QStringLiteral("N")),
              QStringList{"4"});
}

TEST_F(WizardPages, NamesThatNeedQuotesAreQuoted)
{
    TEnhQuery* q = makeQuery();
    TFormSQLWizard& w = openWizard(q);
    drive->chooseTable(QStringLiteral("ODD"));
    drive->checkField(QStringLiteral("Unit Price"));
    // "group" is a keyword and "Unit Price" has a space, so both must come out quoted.
    drive->addOrder(QStringLiteral("group"), true);
    w.BtnOk()->click();
    ASSERT_EQ(w.result(), QDialog::Accepted) << messages().join(QStringLiteral("; ")).toStdString();
    EXPECT_EQ(q->ZSelect()->toQStringList(), QStringList{"\"Unit Price\""});
    EXPECT_EQ(q->ZOrderBy()->toQStringList(), QStringList{"\"group\" DESC"});
    ASSERT_TRUE(q->ApplySQL(true)) << q->LastError().toStdString();
    // The result column is read by its bare name.
    EXPECT_EQ(column(*q, QStringLiteral("Unit Price")), (QStringList{"3", "5"}));
}

TEST_F(WizardPages, ConditionsTheLineCannotCarryAreRefused)
{
    TEnhQuery* q = makeQuery({"ODD"}, {"*"});
    TFormSQLWizard& w = openWizard(q);
    drive->addCondition(QStringLiteral("Unit Price"), QStringLiteral(">"), QStringLiteral("3"));
    // Testing the conditions gives exactly one message, and it names the field.
    w.BtnTestCond()->click();
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().first().contains(QStringLiteral("Unit Price")));
    w.BtnOk()->click();
    // OK refuses too, the dialog stays open and the target gets no WHERE entries.
    EXPECT_NE(w.result(), QDialog::Accepted);
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(q->ZWhere()->toQStringList().isEmpty());
}

TEST_F(WizardPages, OkRefusesAndStaysOpen)
{
    struct Case {
        const char* what;
        QString name;
        std::function<void(WizardDriver&)> edit;
        const char* message;
    } cases[] = {
        {"empty name", QStringLiteral("  "), [](WizardDriver& d) { d.chooseTable(QStringLiteral("ITEMS")); },
         "Il Nome della Query non è valido!"},
        {"no table", QStringLiteral("Q"), [](WizardDriver&) {}, "No table"},
        {"a condition the server refuses", QStringLiteral("Q"),
         [](WizardDriver& d) {
             d.chooseTable(QStringLiteral("ITEMS"));
             d.addCondition(QStringLiteral("QTY"), QStringLiteral("IS"), QStringLiteral("5"));
         },
         "IS takes only NULL"},
    };
    // Each case must add exactly one message on OK, keep the dialog open, write no FROM list and
    // leave QueryName as given, so a blank name is never stored.
    for (const Case& c : cases) {
        TEnhQuery* q = makeQuery();
        TFormSQLWizard& w = openWizard(q, c.name);
        c.edit(*drive);
        const int before = int(ui.questions().size());
        w.BtnOk()->click();
        EXPECT_TRUE(w.isVisible()) << c.what;
        EXPECT_NE(w.result(), QDialog::Accepted) << c.what;
        ASSERT_EQ(int(ui.questions().size()), before + 1) << c.what;
        EXPECT_TRUE(messages().last().contains(QString::fromUtf8(c.message))) << messages().last().toStdString();
        EXPECT_TRUE(q->ZFrom()->toQStringList().isEmpty()) << c.what;
        EXPECT_EQ(w.QueryName, c.name) << c.what;
    }
}

TEST_F(WizardPages, CancelLeavesTheTargetExactlyAsItWas)
{
    TEnhQuery* q = makeQuery({"ITEMS"}, {"NAME", "PRICE"});
    q->ZOrderBy()->Add(QStringLiteral("PRICE"));
    ASSERT_TRUE(q->ApplySQL(true));
    // Snapshot of the applied SQL text, compared after Cancel.
    const QStringList sqlBefore = q->SQL()->toQStringList();
    TFormSQLWizard& w = openWizard(q);
    drive->checkField(QStringLiteral("CITY"));
    drive->addCalc(QStringLiteral("Count"), QStringLiteral("QTY"));
    drive->addOrder(QStringLiteral("NAME"), true);
    drive->addCondition(QStringLiteral("CITY"), QStringLiteral("="), QStringLiteral("Cork"));
    // Builds the statement, then changes the table and turns Free Query on: none of this may reach
    // the target on Cancel.
    drive->queryText();
    drive->chooseTable(QStringLiteral("CUSTOMERS"));
    w.CheckBoxFree()->click();
    w.BtnCancel()->click();

    EXPECT_EQ(w.result(), QDialog::Rejected);
    EXPECT_EQ(q->ZSelect()->toQStringList(), (QStringList{"NAME", "PRICE"}));
    EXPECT_EQ(q->ZFrom()->toQStringList(), QStringList{"ITEMS"});
    EXPECT_TRUE(q->ZWhere()->toQStringList().isEmpty());
    EXPECT_EQ(q->ZOrderBy()->toQStringList(), QStringList{"PRICE"});
    EXPECT_FALSE(q->FreeSQL());
    EXPECT_EQ(q->SQL()->toQStringList(), sqlBefore);
    // The target stays open on its original statement, ordered by PRICE ascending.
    EXPECT_TRUE(q->Active());
    EXPECT_EQ(column(*q, QStringLiteral("NAME")), (QStringList{"Clip", "Pen", "Pad", "O'Brien ink"}));
    EXPECT_EQ(w.QueryName, QStringLiteral("Q1"));
    // QueryName and QueryDescription keep the values the fixture gave.
    EXPECT_EQ(w.QueryDescription, QStringLiteral("Description"));
}

TEST_F(WizardPages, WhatThePagesDoNotShowIsKeptAsWritten)
{
    // A table alias, qualified names and an expression are entries the pages cannot fully
    // represent.
    TEnhQuery* q = makeQuery({"ITEMS I"}, {"I.NAME", "I.QTY * 2 As DOUBLE_QTY"});
    q->ZOrderBy()->Add(QStringLiteral("I.QTY DESC"));
    q->ZWhere()->Add(QStringLiteral("I.CITY = 'Cork'"));
    TFormSQLWizard& w = openWizard(q);
    // A qualified condition still splits into field, operator and value.
    EXPECT_EQ(rows(w.ListViewCond()), QStringList{"I.CITY|=|'Cork'"});
    w.BtnNewCond()->click();
    // A new condition row starts as the "Campo" placeholder with empty operator and value;
    // deleting it leaves the list as opened.
    EXPECT_EQ(rows(w.ListViewCond()).last(), QStringLiteral("Campo||"));
    w.BtnDelCond()->click();
    w.BtnOk()->click();
    ASSERT_EQ(w.result(), QDialog::Accepted) << messages().join(QStringLiteral("; ")).toStdString();
    // OK passes the entries it could not represent through exactly as written.
    EXPECT_EQ(q->ZSelect()->toQStringList(), (QStringList{"I.NAME", "I.QTY * 2 As DOUBLE_QTY"}));
    EXPECT_EQ(q->ZOrderBy()->toQStringList(), QStringList{"I.QTY DESC"});
    EXPECT_EQ(q->ZWhere()->toQStringList(), QStringList{"I.CITY = 'Cork'"});
    ASSERT_TRUE(q->ApplySQL(true)) << q->LastError().toStdString();
    // DOUBLE_QTY values follow the kept descending QTY order.
    EXPECT_EQ(column(*q, QStringLiteral("DOUBLE_QTY")), (QStringList{"200", "4"}));
}

// The grouping and ordering lists act on Enter as on a double click (and
// the lists of chosen fields on Delete too); Enter there never presses OK.
TEST_F(WizardPages, EnterAndDeleteInTheGroupAndOrderListsDoWhatADoubleClickDoes)
{
    // The group page removes a chosen field with Delete and the order page with Return, while
    // Return and keypad Enter add from either available list.
    TFormSQLWizard& w = openWizard(makeQuery({"ITEMS"}));
    const struct {
        QListWidget* available;
        QListWidget* chosen;
        Qt::Key removeKey;
    } pages[] = {{w.ListBoxFldRag(), w.ListBoxRag(), Qt::Key_Delete},
                 {w.ListBoxFldOrd(), w.ListBoxOrd(), Qt::Key_Return}};
    for (const auto& p : pages) {
        SCOPED_TRACE(p.chosen->objectName().toStdString());
        p.available->setCurrentRow(1); // CITY
        QTest::keyClick(p.available, Qt::Key_Return);
        EXPECT_EQ(drive->listTexts(p.chosen), QStringList{"CITY"});
        p.available->setCurrentRow(2);
        // Keypad Enter adds just as Return does.
        QTest::keyClick(p.available, Qt::Key_Enter);
        EXPECT_EQ(drive->listTexts(p.chosen), (QStringList{"CITY", "PRICE"}));
        p.chosen->setCurrentRow(0);
        QTest::keyClick(p.chosen, p.removeKey);
        EXPECT_EQ(drive->listTexts(p.chosen), QStringList{"PRICE"});
        // The keys act on the list only and never accept the dialog.
        EXPECT_TRUE(w.isVisible()) << "Enter in a list is not OK";
    }
    // The descending boxes follow the chosen order list, leaving one entry after the removal.
    EXPECT_EQ(w.CLBOrdDesc()->count(), 1);
    // PRICE, the field left in each chosen list, reaches both the ORDER BY and GROUP BY clauses.
    EXPECT_EQ(drive->queryText().contains("ORDER BY PRICE"), true) << drive->queryText().toStdString();
    EXPECT_EQ(drive->queryText().contains("GROUP BY PRICE"), true) << drive->queryText().toStdString();
}
