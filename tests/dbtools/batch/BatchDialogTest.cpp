// The batch procedure dialog: loading and saving through its controls,
// texts refused where they are typed, the select-only guard of Open and a
// run with its closing summary.

#include "ToolTestSupport.h"
#include "dbtools/batch/BatchTexts.h"
#include "dbtools/batch/FNVXBatch.h"
#include "platform/classlib/ScriptedUiService.h"
#include "platform/dbengine/Query.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QPlainTextEdit>
#include <QHeaderView>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include "BatchFileText.h"

namespace {

// Each test gets a fresh SQLite file (no PostgreSQL alias) holding FRUIT with three rows and an
// empty COPY of the same shape. The scripted UI service records every message for counting.
class BatchDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A connection under its own name on the same file that DBT_LITE names.
        TDatabase db;
        db.SetDatabaseName(QStringLiteral("DBT_SETUP"));
        db.SetDriverName(QStringLiteral("SQLITE"));
        db.SetLoginPrompt(false);
        db.Params()->Add(QStringLiteral("DATABASE NAME=") + aliases.sqliteFile);
        db.Open();
        ExecOn(db, {QStringLiteral("CREATE TABLE FRUIT (ID INTEGER PRIMARY KEY, NAME TEXT)"),
                    QStringLiteral("INSERT INTO FRUIT VALUES (1, 'apple'), (2, 'pear'), (3, 'plum')"),
                    QStringLiteral("CREATE TABLE COPY (ID INTEGER PRIMARY KEY, NAME TEXT)")});
    }

    ToolAliases aliases{false};
    ScriptedUiService ui;
    TUiServiceOverride use{ui};
};

// Both databases are DBT_LITE, with FRUIT as the source and COPY as the target. ID is copied as it
// is. NAME passes through function 17 under condition "12pear", whose readable text says the
// source differs from pear.
const QByteArray kStored = crlf({
    "TRUE", "FALSE", "FALSE", "FALSE", "TRUE", "DBT_LITE", "DBT_LITE", kMarker, "", "",
    "1", "SELECT * FROM FRUIT",
    "1", "SELECT * FROM COPY",
    "2",
    "ID#|##|#Source Field#|#ID#|##|#0#|#00#|#Integer#|#Integer",
    "NAME#|#x#|#Source Field in UPPER case#|#NAME#|#The field Source is different from pear#|#17#|#12pear#|#"
    "AlphaNumeric#|#AlphaNumeric",
});

} // namespace

TEST_F(BatchDialog, ADefinitionLoadsIntoTheControlsAndSavesBackByteForByte)
{
    TFormNVXBatch dlg;
    QBuffer in;
    in.setData(kStored);
    // Loading from a buffer and saving back must give kStored exactly, with no message shown.
    dlg.LoadDefinition(in);
    EXPECT_EQ(dlg.ListViewRelat()->topLevelItemCount(), 2);
    EXPECT_EQ(dlg.ListViewRelat()->topLevelItem(1)->text(4), QStringLiteral("The field Source is different from pear"));
    QBuffer out;
    ASSERT_TRUE(dlg.SaveDefinition(out));
    EXPECT_EQ(out.data(), kStored);
    EXPECT_TRUE(ui.questions().empty());

    // A definition cut short leaves the dialog as it was and says so.
    QBuffer bad;
    // The source count is 3 but only one line follows. The load fails with one message, and the
    // second save proves that the controls still hold kStored.
    bad.setData(crlf({"TRUE", "FALSE", "FALSE", "FALSE", "FALSE", kMarker, kMarker, kMarker, "", "", "3", "x"}));
    dlg.LoadDefinition(bad);
    ASSERT_EQ(ui.questions().size(), 1u);
    QBuffer again;
    ASSERT_TRUE(dlg.SaveDefinition(again));
    EXPECT_EQ(again.data(), kStored);
}

TEST_F(BatchDialog, RelationEditorsFillTheRowAndRefuseTheSeparator)
{
    TFormNVXBatch dlg;
    dlg.BtnNewRelClick();
    ASSERT_EQ(dlg.ListViewRelat()->topLevelItemCount(), 1);
    // Index 20 of the function list is function 20, as both the row caption and functionNumber
    // show. A custom value containing the separator brings a message naming it, and the editor
    // goes back to "100".
    dlg.CBTransFunc()->setCurrentIndex(20);
    dlg.CBCustVal()->setEditText(QStringLiteral("100"));
    dlg.CBCustVal()->setEditText(QStringLiteral("1#|#2"));
    ASSERT_EQ(ui.questions().size(), 1u);
    EXPECT_TRUE(ui.questions()[0].text.contains(QStringLiteral("#|#")));
    EXPECT_EQ(dlg.CBCustVal()->currentText(), QStringLiteral("100"));
    const QTreeWidgetItem* row = dlg.ListViewRelat()->topLevelItem(0);
    EXPECT_EQ(row->text(1), QStringLiteral("100"));
    EXPECT_EQ(row->text(2), BatchText::TransferFunctionCaption(20));
    EXPECT_EQ(dlg.Definition().relations[0].functionNumber, QStringLiteral("20"));

    // A condition value with the separator is refused the same way, and the stored condition stays
    // "00".
    dlg.EditCondValue()->setText(QStringLiteral("x#|#"));
    EXPECT_EQ(ui.questions().size(), 2u);
    EXPECT_EQ(dlg.Definition().relations[0].condition, QStringLiteral("00"));

    dlg.BtnDelRelClick();
    EXPECT_EQ(dlg.ListViewRelat()->topLevelItemCount(), 0);
}

TEST_F(BatchDialog, ButtonHintsShowTheShortPartAsTipAndTheLongOneAsStatus)
{
    TFormNVXBatch dlg;
    // Each button's tooltip is the short text and its status tip the long one, compared exactly as
    // shown.
    const struct {
        const char* button;
        const char* tip;
        const char* status;
    } cases[] = {
        {"BtnNewRel", "New", "Create new Relation"},
        {"BtnGetDefRel", "Default", "Import default ralations from source dataset"},
        {"BtnClearRel", "Clear", "Delete all Relations"},
        {"BtnTransfer", "Execute",
         "Execute the data transfer from source dataset to target dataset or the update"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        auto* button = dlg.findChild<QPushButton*>(QString::fromLatin1(c.button));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->toolTip(), QString::fromLatin1(c.tip));
        EXPECT_EQ(button->statusTip(), QString::fromLatin1(c.status));
    }
}

TEST_F(BatchDialog, ExecuteRunsTheTransferAndTellsHowManyRowsWentWhere)
{
    TFormNVXBatch dlg;
    QBuffer in;
    in.setData(kStored);
    dlg.LoadDefinition(in);
    dlg.show();
    // While the run goes on only Break acts; closing asks to break first
    // and the window stays.
    bool seenRunning = false;
    // The single shot fires from the event loop the run keeps going, while BtnTransferClick has
    // not yet returned. Answering No to the "still running" question makes reject leave the dialog
    // open.
    QTimer::singleShot(0, &dlg, [&] {
        seenRunning = true;
        EXPECT_TRUE(dlg.BtnTransfer()->isEnabled());
        EXPECT_EQ(dlg.BtnTransfer()->text(), BatchText::Break);
        EXPECT_FALSE(dlg.findChild<QPlainTextEdit*>(QStringLiteral("MemoSQLSrc"))->isEnabled());
        ui.answerConfirm(TConfirmResult::No, QStringLiteral("still running"));
        dlg.reject();
        EXPECT_TRUE(dlg.isVisible());
    });
    dlg.BtnTransferClick();
    EXPECT_TRUE(seenRunning);
    // There are two messages in all, the close question and the summary. The joined failures show
    // which message went unscripted if the count is off.
    ASSERT_EQ(ui.questions().size(), 2u) << ui.failures().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(ui.questions()[1].text, QStringLiteral("Rows read: 3, written: 3, refused: 0."));
    EXPECT_TRUE(dlg.findChild<QPlainTextEdit*>(QStringLiteral("MemoSQLSrc"))->isEnabled());
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.BtnTransfer()->text(), BatchText::Execute);
    // The record counter ends at the number of rows read.
    EXPECT_EQ(dlg.STRecNum()->text(), QStringLiteral("3"));
    // The target grid, still during the run, follows its query again and
    // shows the rows written.
    ASSERT_TRUE(dlg.QueryDst()->Active());
    EXPECT_FALSE(dlg.QueryDst()->ControlsDisabled());
    EXPECT_EQ(dlg.QueryDst()->RecordCount(), 3);
    // A separate connection on the same file reads COPY independently of the dialog's own queries.
    TDatabase check;
    check.SetDatabaseName(QStringLiteral("DBT_CHECK"));
    check.SetDriverName(QStringLiteral("SQLITE"));
    check.SetLoginPrompt(false);
    check.Params()->Add(QStringLiteral("DATABASE NAME=") + aliases.sqliteFile);
    check.Open();
    TQuery q;
    q.SetDatabaseName(QStringLiteral("DBT_CHECK"));
    q.SQL()->SetText(QStringLiteral("SELECT NAME FROM COPY ORDER BY ID"));
    q.Open();
    QStringList names;
    for (q.First(); !q.Eof(); q.Next())
        names << q.Fields(0)->AsString();
    EXPECT_EQ(names.join(QLatin1Char(',')).toStdString(), "APPLE,,PLUM"); // pear fails the condition: its NAME stays empty
}

TEST_F(BatchDialog, OpenRefusesAStatementThatIsNotASelect)
{
    TFormNVXBatch dlg;
    QBuffer in;
    in.setData(kStored);
    dlg.LoadDefinition(in);
    dlg.findChild<QPlainTextEdit*>(QStringLiteral("MemoSQLSrc"))->setPlainText(QStringLiteral("DELETE FROM FRUIT"));
    // BtnRunSQLSrcClick reports whether the source query opened. A DELETE shows the SelectOnly
    // message and leaves QuerySrc closed.
    EXPECT_FALSE(dlg.BtnRunSQLSrcClick());
    ASSERT_EQ(ui.questions().size(), 1u);
    EXPECT_EQ(ui.questions()[0].text, BatchText::SelectOnly);
    EXPECT_FALSE(dlg.QuerySrc()->Active());

    dlg.findChild<QPlainTextEdit*>(QStringLiteral("MemoSQLSrc"))
        ->setPlainText(QStringLiteral("SELECT ID, NAME AS LAST_UPDATE FROM FRUIT"));
    EXPECT_TRUE(dlg.BtnRunSQLSrcClick());
    // A select with a column alias opens normally, and the field list starts with an empty entry.
    EXPECT_EQ(dlg.findChild<QComboBox*>(QStringLiteral("CBFieldSrc"))->count(), 3); // empty entry and two fields
}

TEST_F(BatchDialog, ASourceSelectThatFailsKeepsTheModeAndShowsTheError)
{
    TFormNVXBatch dlg;
    QBuffer in;
    in.setData(kStored);
    dlg.LoadDefinition(in);
    // The error message names the missing table. The checked mode stays checked and enabled, both
    // after the failure and after a working select.
    auto* update = dlg.findChild<QRadioButton*>(QStringLiteral("RBUpdate"));
    ASSERT_NE(update, nullptr);
    update->setChecked(true);
    auto* sql = dlg.findChild<QPlainTextEdit*>(QStringLiteral("MemoSQLSrc"));
    sql->setPlainText(QStringLiteral("SELECT * FROM FRUTI"));
    EXPECT_FALSE(dlg.BtnRunSQLSrcClick());
    ASSERT_EQ(ui.questions().size(), 1u);
    EXPECT_TRUE(ui.questions()[0].text.contains(QStringLiteral("FRUTI"))) << ui.questions()[0].text.toStdString();
    EXPECT_TRUE(update->isChecked());
    EXPECT_TRUE(update->isEnabled());
    sql->setPlainText(QStringLiteral("SELECT * FROM FRUIT"));
    EXPECT_TRUE(dlg.BtnRunSQLSrcClick());
    EXPECT_TRUE(update->isChecked());
}

TEST_F(BatchDialog, DefaultRelationsPairFieldsByNameWhateverTheirCase)
{
    TDatabase db;
    db.SetDatabaseName(QStringLiteral("DBT_SETUP2"));
    db.SetDriverName(QStringLiteral("SQLITE"));
    db.SetLoginPrompt(false);
    db.Params()->Add(QStringLiteral("DATABASE NAME=") + aliases.sqliteFile);
    db.Open();
    // The target's column names are in lower case. Default relations pair fields by name whatever
    // their case, leave EXTRA without a target, and start with function "0", condition "00" and a
    // filled source type.
    ExecOn(db, {QStringLiteral("CREATE TABLE LOWER_COPY (id INTEGER PRIMARY KEY, name TEXT)")});

    TFormNVXBatch dlg;
    QBuffer in;
    in.setData(kStored);
    dlg.LoadDefinition(in);
    dlg.findChild<QPlainTextEdit*>(QStringLiteral("MemoSQLSrc"))
        ->setPlainText(QStringLiteral("SELECT ID, NAME, 'x' AS EXTRA FROM FRUIT"));
    dlg.findChild<QPlainTextEdit*>(QStringLiteral("MemoSQLDst"))->setPlainText(QStringLiteral("SELECT * FROM LOWER_COPY"));
    ASSERT_TRUE(dlg.BtnRunSQLSrcClick());
    ASSERT_TRUE(dlg.BtnRunSQLDstClick());
    dlg.BtnGetDefRelClick();
    const BatchDefinition d = dlg.Definition();
    ASSERT_EQ(d.relations.size(), 3u);
    EXPECT_EQ(d.relations[0].sourceField, QStringLiteral("ID"));
    EXPECT_EQ(d.relations[0].targetField, QStringLiteral("id"));
    EXPECT_EQ(d.relations[1].targetField, QStringLiteral("name"));
    EXPECT_EQ(d.relations[2].sourceField, QStringLiteral("EXTRA"));
    EXPECT_TRUE(d.relations[2].targetField.isEmpty());
    EXPECT_EQ(d.relations[1].functionNumber, QStringLiteral("0"));
    EXPECT_EQ(d.relations[1].condition, QStringLiteral("00"));
    EXPECT_FALSE(d.relations[1].sourceType.isEmpty());
}

TEST_F(BatchDialog, AStoredProcedureIsShownReadOnlyReadyToExecute)
{
    TFormNVXBatch dlg;
    QBuffer in;
    in.setData(kStored);
    bool checked = false;
    // Acts once the dialog shows (loading lets pending events through first).
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, &dlg, [&] {
        if (!dlg.isVisible() || checked)
            return;
        checked = true;
        // The title carries the name passed to ExecuteDefinition. Editing controls are off, OK is
        // hidden, Cancel reads Close, and only Execute acts.
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Batch Procedure - Copy fruit"));
        EXPECT_FALSE(dlg.findChild<QPlainTextEdit*>(QStringLiteral("MemoSQLSrc"))->isEnabled());
        EXPECT_FALSE(dlg.findChild<QWidget*>(QStringLiteral("PanelRelaz"))->isEnabled());
        EXPECT_FALSE(dlg.findChild<QPushButton*>(QStringLiteral("BtnNewRel"))->isVisibleTo(&dlg));
        EXPECT_FALSE(dlg.findChild<QPushButton*>(QStringLiteral("BtnOk"))->isVisibleTo(&dlg));
        EXPECT_EQ(dlg.findChild<QPushButton*>(QStringLiteral("BtnCancel"))->text(), BatchText::Close);
        EXPECT_TRUE(dlg.BtnTransfer()->isEnabled());
        // The Delete key leaves the relations alone here.
        dlg.ListViewRelat()->setCurrentItem(dlg.ListViewRelat()->topLevelItem(0));
        QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        // sendEvent delivers the key at once, so the count right after it reflects the handled
        // Delete.
        QCoreApplication::sendEvent(dlg.ListViewRelat(), &del);
        EXPECT_EQ(dlg.ListViewRelat()->topLevelItemCount(), 2);
        dlg.reject();
    });
    poll.start();
    dlg.ExecuteDefinition(QStringLiteral("Copy fruit"), in);
    EXPECT_TRUE(checked);
}

TEST_F(BatchDialog, TheDeleteKeyRemovesTheSelectedRelationWhileEditing)
{
    TFormNVXBatch dlg;
    QBuffer in;
    in.setData(kStored);
    dlg.LoadDefinition(in);
    // While editing, Delete removes relation 0. The NAME relation moves up and becomes the current
    // row.
    dlg.SelectRelation(0);
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QCoreApplication::sendEvent(dlg.ListViewRelat(), &del);
    ASSERT_EQ(dlg.ListViewRelat()->topLevelItemCount(), 1);
    EXPECT_EQ(dlg.Definition().relations[0].sourceField, QStringLiteral("NAME"));
    EXPECT_EQ(dlg.ListViewRelat()->currentItem(), dlg.ListViewRelat()->topLevelItem(0));
}

TEST_F(BatchDialog, OkNeedsAName)
{
    TFormNVXBatch dlg;
    // A name of spaces only is refused with a message and the result stays 0. A real name then
    // accepts the dialog.
    dlg.EditName()->setText(QStringLiteral("   "));
    dlg.BtnOkClick();
    ASSERT_EQ(ui.questions().size(), 1u);
    EXPECT_EQ(ui.questions()[0].text, QStringLiteral("Invalid Name!"));
    EXPECT_EQ(dlg.result(), 0);
    dlg.EditName()->setText(QStringLiteral("Nightly copy"));
    dlg.BtnOkClick();
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
}

TEST_F(BatchDialog, TheRelationListShowsEachColumnTitleWhole)
{
    TFormNVXBatch dlg;
    dlg.show();
    QCoreApplication::processEvents();
    QTreeWidget* list = dlg.ListViewRelat();
    ASSERT_NE(list, nullptr);
    // Every header section must be at least as wide as its title measured in the header's font.
    const QFontMetrics metrics(list->header()->font());
    for (int column = 0; column < list->columnCount(); ++column) {
        const QString title = list->headerItem()->text(column);
        EXPECT_GE(list->header()->sectionSize(column), metrics.horizontalAdvance(title)) << title.toStdString();
    }
}
