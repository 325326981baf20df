// The wizard's modes: "Free Query" and "Free Definition" switched on and
// off, a typed statement tested and taken, script mode (a statement to
// execute, tested inside a transaction that is rolled back), and query
// files loaded and saved.

#include "WizardTestSupport.h"

#include "platform/classlib/Cp1252.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

using WizardModes = WizardDbTest;

namespace {
// Checks how the Free Query and Free Definition modes and script mode change the visible pages,
// whether the query text can be edited, and what the test button and OK leave in the target. Each
// test opens the wizard through the fixture's openWizard on a query from makeQuery, reads the
// pages through drive and the recorded messages through ui. kWizardPages is the page list shown
// when neither free mode is on.
const QStringList kWizardPages = {"Table", "Fields", "Condition", "Group By", "Order By", "Query Text"};
}

TEST_F(WizardModes, FreeQueryHidesTheWizardPagesAndBack)
{
    TFormSQLWizard& w = openWizard(makeQuery({"ITEMS"}, {"NAME"}));
    EXPECT_EQ(drive->visiblePages(), kWizardPages);
    EXPECT_TRUE(w.MemoSQL()->isReadOnly());
    EXPECT_FALSE(w.BtnOpenSQL()->isEnabled());

    // Free Query leaves only Table and Query Text, hides the table combo, makes the text editable
    // and enables loading a file.
    w.CheckBoxFree()->click();
    EXPECT_EQ(drive->visiblePages(), (QStringList{"Table", "Query Text"}));
    EXPECT_FALSE(w.CBTableList()->isVisibleTo(&w));
    EXPECT_FALSE(w.MemoSQL()->isReadOnly());
    EXPECT_TRUE(w.BtnOpenSQL()->isEnabled());
    // The typed text starts from the statement the pages built.
    EXPECT_TRUE(w.MemoSQL()->toPlainText().startsWith(QStringLiteral("SELECT NAME"))) <<
        w.MemoSQL()->toPlainText().toStdString();

    // Turning it off restores every page and the table chosen before.
    w.CheckBoxFree()->click();
    EXPECT_EQ(drive->visiblePages(), kWizardPages);
    EXPECT_TRUE(w.CBTableList()->isVisibleTo(&w));
    EXPECT_EQ(w.CBTableList()->currentText(), QStringLiteral("ITEMS"));
    EXPECT_TRUE(w.MemoSQL()->isReadOnly());

    // The two free modes exclude each other.
    w.CheckBoxFreeWiz()->click();
    // Free Definition adds the "Definizione" page between Table and Query Text.
    EXPECT_EQ(drive->visiblePages(), (QStringList{"Table", "Definizione", "Query Text"}));
    // Clicking Free Query while Free Definition is on turns Free Definition off.
    w.CheckBoxFree()->click();
    EXPECT_FALSE(w.CheckBoxFreeWiz()->isChecked());
    EXPECT_EQ(drive->visiblePages(), (QStringList{"Table", "Query Text"}));
}

TEST_F(WizardModes, FreeDefinitionEditsTheFiveLists)
{
    TEnhQuery* q = makeQuery({"ITEMS"}, {"NAME", "QTY"});
    // Set on the query before opening, so the wizard opens already in Free Definition.
    q->SetFreeWizard(true);
    TFormSQLWizard& w = openWizard(q);
    EXPECT_TRUE(w.CheckBoxFreeWiz()->isChecked());
    EXPECT_EQ(drive->visiblePages(), (QStringList{"Table", "Definizione", "Query Text"}));
    // Each memo holds one clause-list entry per line.
    EXPECT_EQ(w.MemoDefSelect()->toPlainText(), QStringLiteral("NAME\nQTY"));
    EXPECT_EQ(w.MemoDefFrom()->toPlainText(), QStringLiteral("ITEMS"));

    w.MemoDefWhere()->setPlainText(QStringLiteral("CITY = 'Cork'"));
    w.MemoDefOrder()->setPlainText(QStringLiteral("QTY DESC"));
    const QString text = drive->queryText();
    // The WHERE and ORDER BY typed into the memos reach the built statement, which runs as it
    // stands.
    EXPECT_EQ(ColumnTexts(*query(text), QStringLiteral("NAME")), (QStringList{"Clip", "O'Brien ink"}));

    w.BtnOk()->click();
    ASSERT_EQ(w.result(), QDialog::Accepted) << messages().join(QStringLiteral("; ")).toStdString();
    EXPECT_TRUE(q->FreeWizard());
    // Taking a free definition leaves FreeSQL off and stores each memo line as a clause-list
    // entry.
    EXPECT_FALSE(q->FreeSQL());
    EXPECT_EQ(q->ZWhere()->toQStringList(), QStringList{"CITY = 'Cork'"});
    EXPECT_EQ(q->ZOrderBy()->toQStringList(), QStringList{"QTY DESC"});
}

TEST_F(WizardModes, AFreeQueryIsTestedAndTakenWithItsOrder)
{
    TEnhQuery* q = makeQuery({"ITEMS"}, {"*"});
    // Applied first so the target is already open when the wizard tests the typed text.
    ASSERT_TRUE(q->ApplySQL(true));
    TFormSQLWizard& w = openWizard(q);
    w.CheckBoxFree()->click();
    w.MemoSQL()->setPlainText(QStringLiteral("SELECT NAME, QTY FROM ITEMS\nWHERE QTY < 50\nORDER BY QTY DESC"));
    EXPECT_TRUE(w.BtnTestSQLClick());
    EXPECT_TRUE(messages().last().contains(QStringLiteral("without errors")));
    EXPECT_TRUE(q->Active());
    // A test run reports success but does not switch the target to free SQL.
    EXPECT_FALSE(q->FreeSQL()) << "a test leaves the target alone";

    w.BtnOk()->click();
    ASSERT_EQ(w.result(), QDialog::Accepted) << messages().join(QStringLiteral("; ")).toStdString();
    // Only OK stores the typed statement and reopens the target with it.
    EXPECT_TRUE(q->FreeSQL());
    EXPECT_TRUE(q->Active());
    EXPECT_EQ(column(*q, QStringLiteral("NAME")), (QStringList{"Pen", "Pad", "O'Brien ink"}));
}

TEST_F(WizardModes, AFailingFreeQueryKeepsTheDialogAndTheTarget)
{
    TEnhQuery* q = makeQuery({"ITEMS"}, {"*"});
    TFormSQLWizard& w = openWizard(q);
    w.CheckBoxFree()->click();
    w.MemoSQL()->setPlainText(QStringLiteral("SELECT NOSUCH FROM ITEMS"));
    EXPECT_FALSE(w.BtnTestSQLClick());
    // The message count after the failed test, so the one message OK adds can be told apart from
    // the test's.
    const int shown = int(messages().size());
    w.BtnOk()->click();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(int(messages().size()), shown + 1);
    EXPECT_TRUE(messages().last().contains(QStringLiteral("NOSUCH"))) << messages().last().toStdString();
    EXPECT_FALSE(q->FreeSQL());
    // A refused OK leaves FreeSQL off and the select list as makeQuery built it.
    EXPECT_EQ(q->ZSelect()->toQStringList(), QStringList{"*"});
}

TEST_F(WizardModes, ScriptModeTestsInsideARolledBackTransaction)
{
    TEnhQuery* q = makeQuery();
    // The third argument opens the wizard in script mode, where neither free-mode box is visible
    // and the text is editable.
    TFormSQLWizard& w = openWizard(q, QStringLiteral("Script1"), true);
    EXPECT_FALSE(w.CheckBoxFree()->isVisibleTo(&w));
    EXPECT_FALSE(w.CheckBoxFreeWiz()->isVisibleTo(&w));
    EXPECT_EQ(drive->visiblePages(), (QStringList{"Table", "Query Text"}));
    EXPECT_FALSE(w.MemoSQL()->isReadOnly());

    const QString insert = QStringLiteral("INSERT INTO CUSTOMERS VALUES (1, 'Rossi')");
    w.MemoSQL()->setPlainText(insert);
    EXPECT_TRUE(w.BtnTestSQLClick());
    EXPECT_TRUE(messages().last().contains(QStringLiteral("1 rows changed"))) << messages().last().toStdString();
    EXPECT_TRUE(messages().last().contains(QStringLiteral("rolled back")));
    // Counts through a separate query, so a rolled-back insert reads as 0 on the database.
    auto count = [this] {
        return ColumnTexts(*query(QStringLiteral("SELECT COUNT(*) AS N FROM CUSTOMERS")), QStringLiteral("N"));
    };
    EXPECT_EQ(count(), QStringList{"0"});
    // No transaction is left open after a successful test, nor after the failing one below.
    EXPECT_FALSE(db->InTransaction());

    w.MemoSQL()->setPlainText(QStringLiteral("INSERT INTO NOSUCH VALUES (1)"));
    EXPECT_FALSE(w.BtnTestSQLClick());
    EXPECT_TRUE(messages().last().contains(QStringLiteral("NOSUCH"))) << messages().last().toStdString();
    EXPECT_FALSE(db->InTransaction());

    // OK takes the statement without running or opening it.
    w.MemoSQL()->setPlainText(insert);
    w.BtnOk()->click();
    ASSERT_EQ(w.result(), QDialog::Accepted) << messages().join(QStringLiteral("; ")).toStdString();
    EXPECT_TRUE(q->FreeSQL());
    EXPECT_FALSE(q->Active());
    EXPECT_EQ(q->SQL()->Text().trimmed(), insert);
    // OK stores the script as free SQL but neither runs nor opens it, so the table is still empty.
    EXPECT_EQ(count(), QStringList{"0"});
}

TEST_F(WizardModes, ScriptTestRefusesInsideAnOpenTransaction)
{
    TFormSQLWizard& w = openWizard(makeQuery(), QStringLiteral("S"), true);
    w.MemoSQL()->setPlainText(QStringLiteral("DELETE FROM ITEMS"));
    // With a transaction already open the test refuses to run and leaves that transaction open;
    // after the rollback ITEMS still has its 4 rows, so the DELETE never ran.
    db->StartTransaction();
    EXPECT_FALSE(w.BtnTestSQLClick());
    EXPECT_TRUE(messages().last().contains(QStringLiteral("transaction is open")));
    EXPECT_TRUE(db->InTransaction());
    db->Rollback();
    EXPECT_EQ(ColumnTexts(*query(QStringLiteral("SELECT COUNT(*) AS N FROM ITEMS")), QStringLiteral("N")),
              QStringList{"4"});
}

TEST_F(WizardModes, QueryFilesAreLoadedAndSaved)
{
    TFormSQLWizard& w = openWizard(makeQuery(), QStringLiteral("S"), true);
    const QString legacy = dir.filePath(QStringLiteral("old.sql"));
    {
        QFile f(legacy);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Written in code page 1252 with CRLF line ends; loading must decode it to Unicode text
        // with plain newlines.
        f.write(*cp1252::encode(QStringLiteral("SELECT 'caffè'\r\nFROM ITEMS")));
    }
    // Queues the path the next open question returns.
    ui.answerOpen({legacy});
    w.BtnOpenSQL()->click();
    EXPECT_EQ(w.MemoSQL()->toPlainText(), QStringLiteral("SELECT 'caffè'\nFROM ITEMS"));
    EXPECT_EQ(ui.questions().back().fileOptions.filter,
              QStringLiteral("File Query (*.sql)|*.SQL|File di Testo (*.txt)|*.TXT|Tutti i File|*.*"));

    // Choosing the second filter, Text Files, adds its extension to the bare name, so the file
    // lands at saved.TXT.
    ui.answerSave(dir.filePath(QStringLiteral("saved")), 2);
    w.BtnSaveSQL()->click();
    EXPECT_EQ(ui.questions().back().fileOptions.filter,
              QStringLiteral("SQL Script (*.sql)|*.SQL|Text Files (*.txt)|*.TXT|All Files (*.*)|*.*"));
    QFile saved(dir.filePath(QStringLiteral("saved.TXT")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The text is saved as UTF-8 with CRLF line ends.
    EXPECT_EQ(QString::fromUtf8(saved.readAll()), QStringLiteral("SELECT 'caffè'\r\nFROM ITEMS"));
}
