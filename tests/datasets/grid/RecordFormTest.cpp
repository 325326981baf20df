// The record form on a live query: editors per column with a field, the
// read-only form, Escape cancelling, Enter posting, and a failed post
// reported with nothing lost.

#include "GridTestSupport.h"

#include "datasets/EDGRecEd.h"
#include "platform/classlib/ScriptedUiService.h"
#include "platform/dbengine/DataSet.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QTextEdit>

namespace {

// Each test opens a live query on PEOPLE, where NAME may be neither NULL nor empty, and adds one
// grid column that has no field.
class RecordForm : public SqliteGridTest {
protected:
    void SetUp() override
    {
        SqliteGridTest::SetUp();
        // The CHECK on length(NAME) is what makes an emptied name fail on post.
        exec(QStringLiteral("CREATE TABLE PEOPLE (ID INTEGER PRIMARY KEY, NAME VARCHAR(30) NOT NULL "
                            "CHECK (length(NAME) > 0), ACTIVE BOOLEAN, NOTES TEXT, SINCE DATE)"));
        exec(QStringLiteral("INSERT INTO PEOPLE VALUES (1, 'Rossi', 1, 'first line', '2024-03-25'), "
                            "(2, 'Verdi', 0, NULL, NULL)"));
        query->ZFrom()->Assign(QStringList{QStringLiteral("PEOPLE")});
        // Live so the form can edit and post through the query.
        query->SetRequestLive(true);
        openItems();
        // Added after opening, so the grid has five field columns plus this one, and the form
        // builds editors for the five only.
        TColumn* blank = grid->Columns()->AddColumn(); // a column without field gets no editor
        blank->Title()->SetCaption(QStringLiteral("Blank"));
    }
    // Runs the form with `steps` while it is shown.
    void runForm(bool edit, const std::function<void(TFormEditRecord&)>& steps)
    {
        // Replaces the static ExecRecordForm hook with one that shows the form without a modal
        // loop, runs the steps and returns the form's result; the old hook is put back afterwards.
        auto previous = TEnhDBGrid::ExecRecordForm;
        TEnhDBGrid::ExecRecordForm = [&steps](TFormEditRecord& form) {
            form.show();
            QApplication::processEvents();
            steps(form);
            return form.result();
        };
        // EditRecord opens the form for editing, ShowRecord read-only.
        edit ? grid->EditRecord() : grid->ShowRecord();
        TEnhDBGrid::ExecRecordForm = previous;
    }
    QString storedName(int id)
    {
        // A separate query reads NAME from the table itself, so the check sees only what was
        // posted.
        std::unique_ptr<TEnhQuery> check = std::make_unique<TEnhQuery>();
        check->SetDatabaseName(QStringLiteral("GRIDTEST"));
        check->ZFrom()->Add(QStringLiteral("PEOPLE"));
        check->ZWhere()->Add(QStringLiteral("ID = %1").arg(id));
        check->ApplySQL(true);
        return check->FieldByName(QStringLiteral("NAME"))->AsString();
    }
};

TEST_F(RecordForm, ShowsOneReadOnlyEditorPerFieldColumn)
{
    runForm(false, [](TFormEditRecord& form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Visualizza Record"));
        // Five editors and five labels, one per field column; the blank column gets none.
        ASSERT_EQ(form.Editors().size(), 5u);
        ASSERT_EQ(form.Labels().size(), 5u);
        EXPECT_EQ(form.Labels()[1]->text(), QStringLiteral("NAME  "));
        auto* name = qobject_cast<QLineEdit*>(form.Editors()[1]);
        ASSERT_NE(name, nullptr);
        EXPECT_TRUE(name->isReadOnly());
        EXPECT_EQ(name->text(), QStringLiteral("Rossi"));
        // The editor's kind follows the field: a line edit for NAME, a check box for ACTIVE, a
        // text edit for NOTES.
        auto* active = qobject_cast<QCheckBox*>(form.Editors()[2]);
        ASSERT_NE(active, nullptr);
        EXPECT_TRUE(active->isChecked());
        auto* notes = qobject_cast<QTextEdit*>(form.Editors()[3]);
        ASSERT_NE(notes, nullptr);
        EXPECT_EQ(notes->toPlainText(), QStringLiteral("first line"));
        EXPECT_GE(notes->width(), 240);
        // The memo editor is at least 240 px wide and two thirds as tall as it is wide.
        EXPECT_EQ(notes->height(), notes->width() * 2 / 3);
        // Read-only: a click on the check box changes nothing.
        active->click();
        EXPECT_TRUE(active->isChecked());
        form.accept();
    });
    EXPECT_EQ(query->State(), dsBrowse);
}

TEST_F(RecordForm, EscapeCancelsTheEditAndEnterPostsIt)
{
    runForm(true, [](TFormEditRecord& form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Edit Record"));
        auto* name = qobject_cast<QLineEdit*>(form.Editors()[1]);
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("Changed"));
        // The first keystroke puts the dataset into edit state.
        EXPECT_EQ(form.Grid()->DataSet()->State(), dsEdit);
        EXPECT_EQ(name->text(), QStringLiteral("Changed"));
        // Escape in an editor closes the form and cancels the edit: the dataset is back in browse
        // and the stored name is unchanged.
        QTest::keyClick(name, Qt::Key_Escape);
        EXPECT_FALSE(form.isVisible());
    });
    EXPECT_EQ(query->State(), dsBrowse);
    EXPECT_EQ(storedName(1), QStringLiteral("Rossi"));

    runForm(true, [](TFormEditRecord& form) {
        auto* name = qobject_cast<QLineEdit*>(form.Editors()[1]);
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("Rossini"));
        qobject_cast<QCheckBox*>(form.Editors()[2])->click();
        // Return posts both changes at once: the new name and the toggled check box.
        QTest::keyClick(name, Qt::Key_Return);
        EXPECT_EQ(form.result(), int(QDialog::Accepted));
    });
    EXPECT_EQ(storedName(1), QStringLiteral("Rossini"));
    EXPECT_FALSE(query->FieldByName(QStringLiteral("ACTIVE"))->AsBoolean());
}

TEST_F(RecordForm, AFailedPostIsReportedAndTheFormStaysOpen)
{
    ScriptedUiService ui;
    TUiServiceOverride use(ui);
    runForm(true, [](TFormEditRecord& form) {
        auto* name = qobject_cast<QLineEdit*>(form.Editors()[1]);
        // The name is emptied by several routes and ends empty, so posting it breaks the CHECK on
        // NAME.
        name->clear();
        QTest::keyClick(name, Qt::Key_Backspace); // an edit that leaves the name empty
        name->setText(QString());
        QTest::keyClicks(name, QStringLiteral("x"));
        QTest::keyClick(name, Qt::Key_Backspace);
        QTest::keyClick(name, Qt::Key_Return);
        // After the failed post the form stays open with the error kept and the dataset still in
        // edit, so nothing typed is lost.
        EXPECT_TRUE(form.isVisible());
        EXPECT_FALSE(form.LastPostError().isEmpty());
        EXPECT_EQ(form.Grid()->DataSet()->State(), dsEdit);
        QTest::keyClick(name, Qt::Key_Escape);
        EXPECT_FALSE(form.isVisible());
    });
    // The failure is reported once, as an error message.
    ASSERT_EQ(ui.questions().size(), 1u);
    EXPECT_EQ(ui.questions()[0].messageKind, TMessageKind::Error);
    EXPECT_EQ(query->State(), dsBrowse);
    EXPECT_EQ(storedName(1), QStringLiteral("Rossi"));
}

TEST_F(RecordForm, ManyColumnsGetAScrollableFormShorterThanTheScreen)
{
    for (int i = 0; i < 40; ++i)
        grid->Columns()->AddColumn()->SetFieldName(QStringLiteral("NAME"));
    runForm(false, [](TFormEditRecord& form) {
        const int screenHeight = QGuiApplication::primaryScreen()->availableGeometry().height();
        EXPECT_EQ(form.Editors().size(), 45u);
        // So many editors cap the form at the available screen height less 120.
        EXPECT_EQ(form.height(), screenHeight - 120);
        form.reject();
    });
}

} // namespace
