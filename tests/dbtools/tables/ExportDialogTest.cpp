// The table export dialog: a run with its totals, Break, the create-table
// dialog on the selected table, and the Utility menu entries.

#include "ToolTestSupport.h"
#include "core/childwin/LayerServices.h"
#include "datasets/DBChooser.h"
#include "dbtools/tables/FCreateTable.h"
#include "dbtools/tables/FExportTables.h"
#include "dbtools/tables/RegisterTableTools.h"
#include "platform/classlib/ScriptedUiService.h"
#include "platform/dbengine/Session.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QProgressBar>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Exercises the table export dialog with a SQLite source, the DBT_LITE alias holding a 500-row
// orders table and an empty notes table, and usually a folder target. SetUp fills the source
// through the fixture's own connection. chooseFolderTarget switches the target chooser to path
// mode on the aliases folder and calls ModeClick. Runs start with BtnExportAllClick and are
// checked through LastTotals, the status labels and the error memo. OnExportProgress lets a test
// act during a run, and OnCreateDialogReady lets it work inside the create-table dialog that the
// export dialog opens.
class ExportDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        setup.SetDatabaseName(QStringLiteral("KQ_QVB10_Setup"));
        setup.SetAliasName(QStringLiteral("DBT_LITE"));
        setup.Open();
        // The recursive query inserts ids 1 to 500 with codes "C1" to "C500".
        ExecOn(setup, {QStringLiteral("CREATE TABLE orders (id INTEGER PRIMARY KEY, code VARCHAR(8))"),
                       QStringLiteral("INSERT INTO orders WITH RECURSIVE s(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM s WHERE x < 500) "
                                      "SELECT x, 'C' || x FROM s"),
                       QStringLiteral("CREATE TABLE notes (n INTEGER)")});
    }
    void chooseFolderTarget(TFormNVXExportTables& form)
    {
        form.ChooserDst()->RBDBPath()->setChecked(true);
        form.ChooserDst()->EditDBPath()->setText(aliases.dir.path());
        form.ChooserDst()->ModeClick();
    }
    // Declared before setup, so aliases is built first and destroyed last.
    ToolAliases aliases{false};
    TDatabase setup;
};

TEST_F(ExportDialog, ExportsTheCheckedTablesAndCounts)
{
    ScriptedUiService ui;
    TUiServiceOverride use(ui);
    TFormNVXExportTables form;
    // With no target chosen, the run stops at the first check.
    form.BtnExportAllClick();
    EXPECT_EQ(ui.questions().back().text, QStringLiteral("You must select the target database!"));

    form.ChooserSrc()->SelectAlias(QStringLiteral("DBT_LITE"));
    // The source lists its two tables, orders and notes.
    ASSERT_EQ(form.CheckListTabs()->count(), 2);
    chooseFolderTarget(form);
    // Only orders is checked, so the totals count one table and 500 rows.
    ASSERT_TRUE(form.SetTableChecked(QStringLiteral("orders"), true));
    form.BtnExportAllClick();
    EXPECT_EQ(form.LastTotals().tables, 1);
    EXPECT_EQ(form.LastTotals().rows, 500);
    EXPECT_EQ(form.STResult()->text(), QStringLiteral("Tables: 1 exported, 0 failed. Rows: 500 copied, 0 failed."));
    EXPECT_TRUE(form.MemoErrors()->toPlainText().isEmpty()) << form.MemoErrors()->toPlainText().toStdString();
    EXPECT_TRUE(form.BtnExportAll()->isEnabled());
    EXPECT_FALSE(form.BtnBreak()->isEnabled());
    EXPECT_TRUE(form.DatabaseDst()->Connected()) << "the target is connected again after the run";
    // In the folder target the table arrives as ORDERS.DB, a name that needs quoting in SQL.
    EXPECT_EQ(RowCount(*form.DatabaseDst(), QStringLiteral("\"ORDERS.DB\"")), 500);

    // Again into an existing table by position with fewer fields: the
    // failure is counted and named, the rows stay.
    form.BtnSelectAllClick();
    form.CBCopyOnPos()->setChecked(true);
    ExecOn(*form.DatabaseSrc(), {QStringLiteral("ALTER TABLE orders ADD COLUMN extra INTEGER")});
    form.BtnExportAllClick();
    EXPECT_EQ(form.LastTotals().failedTables, 1);
    EXPECT_EQ(form.STErrNum()->text(), QStringLiteral("Errors: 1"));
    EXPECT_TRUE(form.MemoErrors()->toPlainText().contains(QStringLiteral("Match Fields by position")));
    EXPECT_EQ(RowCount(*form.DatabaseDst(), QStringLiteral("\"ORDERS.DB\"")), 500);
}

TEST_F(ExportDialog, CancelBreaksAndSaysWhatWasKept)
{
    ScriptedUiService ui;
    TUiServiceOverride use(ui);
    TFormNVXExportTables form;
    form.ChooserSrc()->SelectAlias(QStringLiteral("DBT_LITE"));
    chooseFolderTarget(form);
    ASSERT_TRUE(form.SetTableChecked(QStringLiteral("orders"), true));
    // Break is pressed on the first progress call once it is enabled. That call comes before any
    // row is copied, so the totals show one table, no rows and a broken run, and the progress bar
    // stays short of its maximum.
    form.OnExportProgress = [&] {
        if (form.BtnBreak()->isEnabled())
            form.BtnBreak()->click();
    };
    form.BtnExportAllClick();
    EXPECT_TRUE(form.LastTotals().broken);
    EXPECT_EQ(form.LastTotals().tables, 1);
    EXPECT_EQ(form.LastTotals().rows, 0) << "Break pressed before the first row";
    EXPECT_TRUE(form.STResult()->text().startsWith(QStringLiteral("Transfer broken.")));
    EXPECT_TRUE(form.MemoErrors()->toPlainText().contains(QStringLiteral("rows copied and committed")));
    EXPECT_LT(form.ProgressBar()->value(), form.ProgressBar()->maximum());
}

// "Create utility..." hands the selected table to the create-table dialog,
// pointed at the connected target through its tool database name.
TEST_F(ExportDialog, CreateUtilityOpensTheSelectedTable)
{
    // A second SQLite alias on other.sqlite. The scoped block opens it once with create-if-missing
    // so that the file exists before the dialog selects the alias.
    Session().AddAlias(QStringLiteral("DBT_LITE2"), QStringLiteral("SQLITE"),
                       {QStringLiteral("DATABASE NAME=") + aliases.dir.filePath(QStringLiteral("other.sqlite"))});
    {
        TDatabase make;
        make.SetDatabaseName(QStringLiteral("KQ_QVB10_Make"));
        make.SetDriverName(QStringLiteral("SQLITE"));
        make.SetCreateIfMissing(true);
        make.Params()->Add(QStringLiteral("DATABASE NAME=") + aliases.dir.filePath(QStringLiteral("other.sqlite")));
        make.Open();
    }
    ScriptedUiService ui;
    TUiServiceOverride use(ui);
    TFormNVXExportTables form;
    form.ChooserSrc()->SelectAlias(QStringLiteral("DBT_LITE"));
    form.ChooserDst()->SelectAlias(QStringLiteral("DBT_LITE2"));
    // The current row, not a checkbox, chooses the table that "Create utility..." hands on.
    form.CheckListTabs()->setCurrentRow(form.CheckListTabs()->row(form.CheckListTabs()->findItems(QStringLiteral("orders"), Qt::MatchExactly)[0]));
    bool ran = false;
    form.OnCreateDialogReady = [&](TFormCreateTable& create) {
        ran = true;
        // The create dialog shows the DBT_LITE2 alias, and its list also holds
        // "KQ_QVB10_ExpTabDst", the name under which the export dialog keeps its target connected.
        EXPECT_EQ(create.Chooser()->AliasName(), QStringLiteral("DBT_LITE2"));
        EXPECT_TRUE(create.Chooser()->CBDBAlias()->findText(QStringLiteral("KQ_QVB10_ExpTabDst")) >= 0)
            << "the connected target is listed";
        EXPECT_TRUE(create.DatabaseDst()->Connected());
        EXPECT_EQ(create.EditTabName()->text(), QStringLiteral("orders"));
        // The two fields of orders are copied in; the table is renamed and created as orders_copy
        // in the target.
        EXPECT_EQ(create.RosterRows().size(), 2u);
        create.EditTabName()->setText(QStringLiteral("orders_copy"));
        EXPECT_TRUE(create.BtnCreateClick()) << ui.questions().back().text.toStdString();
    };
    form.BtnCreateManClick();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(form.DatabaseDst()->connection().tableNames(false).contains(QStringLiteral("orders_copy")));
}

TEST_F(ExportDialog, BothFolderPathsAreReadableWhenTheDialogOpens)
{
    TFormNVXExportTables form;
    form.show();
    QCoreApplication::processEvents();
    for (TDatabaseChooser* chooser : {form.ChooserSrc(), form.ChooserDst()}) {
        QLineEdit* path = chooser->EditDBPath();
        SCOPED_TRACE(path->objectName().toStdString());
        // Each path edit must be at least 16 average characters wide once the dialog is shown.
        EXPECT_GE(path->width(), path->fontMetrics().averageCharWidth() * 16);
    }
}

TEST(TableToolsRegistration, AddsBothDialogs)
{
    TLayerServices services;
    RegisterTableTools(services);
    // Registration adds both dialogs to ToolDialogs under their class names.
    EXPECT_TRUE(services.ToolDialogs.contains(QStringLiteral("TFormCreateTable")));
    EXPECT_TRUE(services.ToolDialogs.contains(QStringLiteral("TFormNVXExportTables")));
}

} // namespace
