// The create-table dialog: folder kinds, checks, index editing and copying
// a definition from another table.

#include "PgServer.h"
#include "ToolTestSupport.h"
#include "datasets/DBChooser.h"
#include "datasets/DBGrids.h"
#include "datasets/GridWindowModel.h"
#include "datasets/memotab/MemoTab.h"
#include "dbtools/FGetTable.h"
#include "dbtools/tables/FCreateTable.h"
#include "platform/classlib/ScriptedUiService.h"
#include "platform/dbengine/Session.h"

#include "dbtools/tables/TableKeywords.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTabWidget>
#include <QAbstractItemView>
#include <QApplication>
#include <QTest>
#include <QTreeWidget>

namespace {

// Drives the create-table dialog through its slot methods and, in one test, through real key
// presses in its roster grid, reading each message the dialog shows from ui.questions(). A folder
// target is picked by ticking the path radio, typing the folder and calling ModeClick before the
// table kind is set, since the kind combo is enabled only in folder mode. Fields and indexes go in
// as roster and index rows. BtnCreateClick returns whether the table was made, and the result is
// read back through the target connection's column and index lists.
void pointAtFolder(TFormCreateTable& form, const QString& folder, int kind)
{
    form.Chooser()->RBDBPath()->setChecked(true);
    form.Chooser()->EditDBPath()->setText(folder);
    form.ModeClick();
    form.CBTabType()->setCurrentIndex(kind);
    form.CBTabTypeChange();
}

// Three fields and two indexes: ID and CODE (8 characters) are required, QTY uses the Paradox-only
// SHORT type, PK_ORDERS covers "ID;CODE" with its fields joined by ";", and BYQTY covers QTY.
void orderRows(TFormCreateTable& form)
{
    form.AddRosterRow({"ID", "INTEGER", 0, true});
    form.AddRosterRow({"CODE", "CHARACTER", 8, true});
    form.AddRosterRow({"QTY", "SHORT", 0, false});
    form.AddIndexRow({"PK_ORDERS", true, true, false, "ID;CODE"});
    form.AddIndexRow({"BYQTY", false, false, false, "QTY"});
}

// The same definition as a Paradox and as a dBASE table: the Paradox key
// has no name, the dBASE one is "Primary" and joins its fields with "+";
// "SHORT" from the Paradox pick list is a small integer.
TEST(CreateTableDialog, FolderKindsNameTheirKeys)
{
    ToolAliases aliases(false);
    ScriptedUiService ui;
    TUiServiceOverride use(ui);
    TFormCreateTable form;
    // Kind index 1 is the Paradox kind, as the ".DB" name below shows; index 0 gives the dBASE
    // ".DBF" name.
    pointAtFolder(form, aliases.dir.path(), 1);
    EXPECT_TRUE(form.CBTabType()->isEnabled());
    EXPECT_TRUE(form.TypePickList().contains(QStringLiteral("SHORT")));
    form.EditTabName()->setText(QStringLiteral("ORDERS"));
    // Calling the kind change again after typing the name appends that kind's extension, so
    // "ORDERS" becomes "ORDERS.DB".
    form.CBTabTypeChange();
    EXPECT_EQ(form.EditTabName()->text(), QStringLiteral("ORDERS.DB"));
    orderRows(form);
    // On failure the last message holds the reason, so it is streamed into the assertion.
    ASSERT_TRUE(form.BtnCreateClick()) << ui.questions().back().text.toStdString();
    EXPECT_EQ(ui.questions().back().text, QStringLiteral("Table Created succesfully!"));

    DbConnection& folder = form.DatabaseDst()->connection();
    std::vector<DbIndex> indexes = folder.tableIndexes(QStringLiteral("ORDERS.DB"));
    ASSERT_EQ(indexes.size(), 2u);
    // The row named its key PK_ORDERS, yet the Paradox primary index comes back with an empty
    // name.
    EXPECT_TRUE(indexes[0].options & ixPrimary);
    EXPECT_EQ(indexes[0].name, QString());
    // The third column, QTY, was typed as SHORT and reads back as ftSmallint.
    EXPECT_EQ(folder.tableColumns(QStringLiteral("ORDERS.DB"))[2].type, ftSmallint);

    // The same rows are created a second time as a dBASE table in the same folder, next to
    // ORDERS.DB.
    form.CBTabType()->setCurrentIndex(0);
    form.CBTabTypeChange();
    EXPECT_EQ(form.EditTabName()->text(), QStringLiteral("ORDERS.DBF"));
    ASSERT_TRUE(form.BtnCreateClick()) << ui.questions().back().text.toStdString();
    indexes = folder.tableIndexes(QStringLiteral("ORDERS.DBF"));
    ASSERT_FALSE(indexes.empty());
    EXPECT_EQ(indexes[0].name, QStringLiteral("Primary"));
    // The dBASE key is named "Primary" and joins ID and CODE with "+", where the row used ";".
    EXPECT_EQ(indexes[0].expression, QStringLiteral("ID+CODE"));

    // Back in alias mode the kind stays chosen but is not used.
    form.Chooser()->RBDBAlias()->setChecked(true);
    form.ModeClick();
    EXPECT_FALSE(form.CBTabType()->isEnabled());
    EXPECT_EQ(form.CBTabType()->currentIndex(), 0);
    // Addresses are compared: in alias mode the dialog hands out the shared alias pick list object
    // itself.
    EXPECT_EQ(&form.TypePickList(), &tablekw::AliasPickList());
}

TEST(CreateTableDialog, ChecksBeforeCreating)
{
    ToolAliases aliases(false);
    ScriptedUiService ui;
    TUiServiceOverride use(ui);
    TFormCreateTable form;
    form.AddRosterRow({"Code", "INTEGER"});
    form.AddRosterRow({"Name", "CHARACTER", 20});
    // "CODE" repeats "Code" in a different case, which is enough for create to refuse the list as
    // duplicated.
    form.AddRosterRow({"CODE", "INTEGER"});
    EXPECT_FALSE(form.BtnCreateClick());
    EXPECT_EQ(ui.questions().back().text, QStringLiteral("The List contail duplicated Fields!"));
    // Row 2 is the third row, the "CODE" duplicate.
    EXPECT_EQ(form.TabRoster()->CurrentVisibleRow(), 2) << "the roster stops on the duplicate";

    // A row typed into the grid is checked when it is stored: Down on the
    // last row stores it and appends a new row.
    form.BtnNewClick();
    form.resize(640, 480);
    form.show();
    form.activateWindow();
    // The window must be active for focus and the simulated keys to reach the grid view.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    TDBGrid* grid = form.DBGridRoster();
    ASSERT_EQ(grid->gridModel()->rowCount(), 0);
    // Focusing the view of an empty roster appends a row in insert state.
    grid->mainView()->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(grid->gridModel()->rowCount(), 1) << "entering an empty roster offers a new row";
    // Puts the current row's cell in the given column into editing with F2. The editor is either a
    // line edit or an editable combo whose line edit takes the text, and Return commits it. A
    // failed ASSERT here returns only from the lambda.
    auto typeIn = [grid](int column, const QString& text) {
        grid->mainView()->setCurrentIndex(grid->gridModel()->index(grid->mainView()->currentIndex().row(), column));
        QTest::keyClick(grid->mainView(), Qt::Key_F2);
        QWidget* editor = grid->mainView()->indexWidget(grid->mainView()->currentIndex());
        auto* edit = qobject_cast<QLineEdit*>(editor);
        if (auto* box = qobject_cast<QComboBox*>(editor))
            edit = box->lineEdit();
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        QApplication::processEvents();
    };
    auto down = [grid] {
        QTest::keyClick(grid->mainView(), Qt::Key_Down);
        QApplication::processEvents();
    };
    typeIn(TFormCreateTable::colName, QStringLiteral("Typed"));
    EXPECT_EQ(form.TabRosterFName()->AsString(), QStringLiteral("Typed"));
    grid->mainView()->setCurrentIndex(grid->gridModel()->index(0, TFormCreateTable::colType));
    // F4 opens the type column's editor, a combo filled from the alias pick list and showing at
    // most 12 entries at once.
    QTest::keyClick(grid->mainView(), Qt::Key_F4);
    auto* box = qobject_cast<QComboBox*>(grid->mainView()->indexWidget(grid->mainView()->currentIndex()));
    ASSERT_NE(box, nullptr) << "the type column edits in its pick list";
    EXPECT_EQ(box->count(), tablekw::AliasPickList().size());
    EXPECT_EQ(box->maxVisibleItems(), 12);
    box->hidePopup();
    // "VARCHAR2" is typed rather than picked, so the row is stored with a warning when it is left.
    box->lineEdit()->setText(QStringLiteral("VARCHAR2"));
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    QApplication::processEvents();
    grid->mainView()->setCurrentIndex(grid->gridModel()->index(0, TFormCreateTable::colRequired));
    // Alt+Down opens the Required column's drop-down, which offers one word here; choosing it sets
    // the field to true.
    QTest::keyClick(grid->mainView(), Qt::Key_Down, Qt::AltModifier);
    auto* required = qobject_cast<QComboBox*>(grid->mainView()->indexWidget(grid->mainView()->currentIndex()));
    ASSERT_NE(required, nullptr);
    ASSERT_EQ(required->count(), 1);
    required->view()->setCurrentIndex(required->model()->index(0, 0));
    QTest::keyClick(required->view(), Qt::Key_Return);
    EXPECT_TRUE(form.TabRosterFReq()->AsBoolean()) << "the word chosen goes into the field";
    // Each following step checks that exactly the expected number of new messages arrived after
    // this count.
    const size_t asked = ui.questions().size();
    // Down on the last row stores it, shows one warning, appends a new row and leaves the roster
    // in insert state.
    down();
    ASSERT_EQ(ui.questions().size(), asked + 1);
    EXPECT_EQ(ui.questions().back().text, QStringLiteral("The field type is not valid!")) << "stored with the warning";
    EXPECT_EQ(form.TabRoster()->CurrentVisibleRow(), 1) << "on the new row";
    EXPECT_EQ(grid->gridModel()->rowCount(), 2);
    EXPECT_EQ(form.TabRoster()->State(), dsInsert);

    // A field without a type is not stored: the row stays open to be mended.
    typeIn(TFormCreateTable::colName, QStringLiteral("NoType"));
    down();
    ASSERT_EQ(ui.questions().size(), asked + 2);
    // The message names the column by its label as it stands; the row stays in insert state with
    // its name kept.
    EXPECT_EQ(ui.questions().back().text, QStringLiteral("Field 'Tipo Dati' must have a value"));
    EXPECT_EQ(form.TabRoster()->State(), dsInsert);
    EXPECT_EQ(form.TabRosterFName()->AsString(), QStringLiteral("NoType"));
    typeIn(TFormCreateTable::colType, QStringLiteral("INTEGER"));
    // With INTEGER typed, Down stores the row with no message, giving two records and a fresh
    // third grid row.
    down();
    EXPECT_EQ(ui.questions().size(), asked + 2) << "a sound row is stored without a word";
    EXPECT_EQ(form.TabRoster()->RecordCount(), 2);
    EXPECT_EQ(grid->gridModel()->rowCount(), 3);
    // Down on the untouched fresh row appends nothing, and RosterRows leaves that row out.
    down();
    EXPECT_EQ(grid->gridModel()->rowCount(), 3) << "an untouched new row gets no other after it";
    ASSERT_EQ(form.RosterRows().size(), 2u) << "the untouched new row is no field";
    EXPECT_EQ(form.RosterRows()[1].name, QStringLiteral("NoType"));
    // "Typed" was made required through the drop-down; "NoType" never was.
    EXPECT_TRUE(form.RosterRows()[0].required);
    EXPECT_FALSE(form.RosterRows()[1].required);

    // Insert puts a new row above; Ctrl+Del drops it, then deletes the row.
    grid->mainView()->setCurrentIndex(grid->gridModel()->index(1, TFormCreateTable::colName));
    QTest::keyClick(grid->mainView(), Qt::Key_Insert);
    EXPECT_EQ(form.TabRoster()->State(), dsInsert);
    EXPECT_EQ(form.TabRoster()->CurrentVisibleRow(), 1);
    EXPECT_EQ(grid->gridModel()->rowCount(), 3);
    // The first Ctrl+Del cancels the inserted row, leaving "NoType" current with two records. The
    // second deletes "NoType". Neither adds a message.
    QTest::keyClick(grid->mainView(), Qt::Key_Delete, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(form.TabRoster()->RecordCount(), 2);
    EXPECT_EQ(form.TabRosterFName()->AsString(), QStringLiteral("NoType"));
    QTest::keyClick(grid->mainView(), Qt::Key_Delete, Qt::ControlModifier);
    QApplication::processEvents();
    ASSERT_EQ(form.RosterRows().size(), 1u);
    EXPECT_EQ(form.RosterRows()[0].name, QStringLiteral("Typed"));
    EXPECT_EQ(ui.questions().size(), asked + 2);
    form.hide();

    form.BtnNewClick();
    // An unknown type is warned about but the row is kept, as with a row typed into the grid.
    form.AddRosterRow({"Code", "BLAH"});
    EXPECT_EQ(ui.questions().back().text, QStringLiteral("The field type is not valid!"));
    EXPECT_EQ(form.RosterRows().size(), 1u) << "the row is kept";
    // The checks run in order: first the target database, then the table name, then the create
    // call itself.
    EXPECT_FALSE(form.BtnCreateClick());
    EXPECT_EQ(ui.questions().back().text, QStringLiteral("You must select the target database!"));

    form.Chooser()->SelectAlias(QStringLiteral("DBT_LITE"));
    EXPECT_FALSE(form.BtnCreateClick());
    EXPECT_EQ(ui.questions().back().text, QStringLiteral("You must select the table name!"));
    form.EditTabName()->setText(QStringLiteral("ITEMS"));
    // With a name given, creation reaches the database and fails on the "BLAH" field; the driver's
    // text follows "Err:" and no ITEMS table is left behind.
    EXPECT_FALSE(form.BtnCreateClick());
    EXPECT_EQ(ui.questions().back().text, QStringLiteral("Unable to Create the Table!(ITEMS) - Err: \n\rInvalid Field type!"));
    EXPECT_FALSE(form.DatabaseDst()->connection().tableNames(false).contains(QStringLiteral("ITEMS"), Qt::CaseInsensitive));
}

// Leaving the roster and coming back to the indexes drops the fields
// taken out of the roster meanwhile; index editing writes into the rows.
TEST(CreateTableDialog, OpensWithRoomForAScreenOfFields)
{
    TFormCreateTable form;
    form.show();
    QApplication::processEvents();
    // Once shown, the roster grid must be at least ten font lines tall.
    const int rowHeight = form.DBGridRoster()->fontMetrics().height();
    EXPECT_GE(form.DBGridRoster()->height(), 10 * rowHeight);
}

TEST(CreateTableDialog, IndexPageFollowsTheRoster)
{
    ScriptedUiService ui;
    TUiServiceOverride use(ui);
    TFormCreateTable form;
    form.AddRosterRow({"A", "INTEGER"});
    form.AddRosterRow({"B", "INTEGER"});
    form.AddRosterRow({"C", "INTEGER"});
    // Page 1 is the index page; its field list is taken from the roster rows A, B and C.
    form.PageControl()->setCurrentIndex(1);
    // A new index starts with the name "IDX".
    form.BtnAddIdxClick();
    EXPECT_EQ(form.EditIdxName()->text(), QStringLiteral("IDX"));
    // MatchFixedString ignores case, so "a" picks A a second time; the expected "C;A;B" shows that
    // a field already in the index is not added again.
    for (const char* f : {"C", "A", "B", "a"}) {
        form.ListBoxTabFld()->setCurrentItem(form.ListBoxTabFld()->findItems(QString::fromLatin1(f), Qt::MatchFixedString).value(0));
        form.ListBoxTabFldDblClick();
    }
    form.EditIdxName()->setText(QStringLiteral("BYCAB"));
    // The name change and the Unique click are written into the current index row straight away.
    form.EditIdxNameChange();
    form.CBUnique()->setChecked(true);
    form.CBUniqueClick();
    EXPECT_EQ(form.IndexRows()[0].fields, QStringLiteral("C;A;B"));

    form.PageControl()->setCurrentIndex(0);
    // B is deleted on the roster page; coming back to the index page drops it from the index,
    // leaving "C;A" and two listed fields.
    form.DeleteRosterRow(1);
    form.PageControl()->setCurrentIndex(1);
    ASSERT_EQ(form.IndexRows().size(), 1u);
    const TIndexRow row = form.IndexRows()[0];
    EXPECT_EQ(row.name, QStringLiteral("BYCAB"));
    EXPECT_TRUE(row.unique);
    EXPECT_EQ(row.fields, QStringLiteral("C;A"));
    EXPECT_EQ(form.ListBoxIdxFld()->count(), 2);
    // Double-clicking the first index field, C, takes it out and leaves "A".
    form.ListBoxIdxFld()->setCurrentRow(0);
    form.ListBoxIdxFldDblClick();
    EXPECT_EQ(form.IndexRows()[0].fields, QStringLiteral("A"));
    // Deleting the only index empties the rows and clears the name edit.
    form.BtnDelIdxClick();
    EXPECT_TRUE(form.IndexRows().empty());
    EXPECT_TRUE(form.EditIdxName()->text().isEmpty());
}

// Copy Definition through the table picker: fields in order, primary
// indexes first, the name without extension.
TEST(CreateTableDialog, CopiesADefinitionFromATable)
{
    ToolAliases aliases(false);
    TDatabase lite;
    lite.SetDatabaseName(QStringLiteral("KQ_QVB10_Setup"));
    lite.SetAliasName(QStringLiteral("DBT_LITE"));
    lite.Open();
    // The source has a NOT NULL VARCHAR(30), a primary key on the second column, a DATE, a
    // 42-character column name and a descending index on name.
    ExecOn(lite, {QStringLiteral("CREATE TABLE people (name VARCHAR(30) NOT NULL, id INTEGER, born DATE, "
                                 "a_column_name_longer_than_forty_characters INTEGER, PRIMARY KEY (id))"),
                  QStringLiteral("CREATE INDEX people_by_name ON people (name DESC)")});
    ScriptedUiService ui;
    TUiServiceOverride use(ui);
    TFormCreateTable form;
    // This callback stands in for the modal picker: it chooses the alias and table and returns
    // Accepted, as if OK had been pressed.
    form.OnRunPicker = [](TFormGetTable& picker) {
        picker.Chooser()->SelectAlias(QStringLiteral("DBT_LITE"));
        picker.CBTables()->setCurrentIndex(picker.CBTables()->findText(QStringLiteral("people")));
        return int(QDialog::Accepted);
    };
    form.BtnBorrowClick();
    const std::vector<TRosterRow> rows = form.RosterRows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[3].name, QStringLiteral("a_column_name_longer_than_forty_characters")) << "a long name is kept";
    EXPECT_EQ(rows[0].name, QStringLiteral("name"));
    // VARCHAR(30) becomes a CHARACTER field of size 30, and NOT NULL becomes required.
    EXPECT_EQ(rows[0].type, QStringLiteral("CHARACTER"));
    EXPECT_EQ(rows[0].size, 30);
    EXPECT_TRUE(rows[0].required);
    EXPECT_EQ(rows[2].type, QStringLiteral("DATE"));
    const std::vector<TIndexRow> indexes = form.IndexRows();
    ASSERT_EQ(indexes.size(), 2u);
    // The primary key on id comes first although id is the second column; the named index follows
    // and keeps its descending flag.
    EXPECT_TRUE(indexes[0].primary);
    EXPECT_EQ(indexes[0].fields, QStringLiteral("id"));
    EXPECT_EQ(indexes[1].name, QStringLiteral("people_by_name"));
    EXPECT_TRUE(indexes[1].descending);
    EXPECT_EQ(form.EditTabName()->text(), QStringLiteral("people"));
    // The copy must raise no message at all; otherwise the first message is shown.
    EXPECT_TRUE(ui.questions().empty()) << ui.questions().front().text.toStdString();
}

} // namespace

namespace {

// On PostgreSQL an unnamed key is named after the table; names typed by
// the user are names, never SQL.
TEST(PgCreateTableDialog, CreatesWithQuotedNamesAndANamedKey)
{
    REQUIRE_PG_SERVER();
    ToolAliases aliases(true);
    ScriptedUiService ui;
    TUiServiceOverride use(ui);
    TFormCreateTable form;
    form.Chooser()->SelectAlias(QStringLiteral("DBT_PG"));
    ASSERT_TRUE(form.DatabaseDst()->Connected());
    // Both tables are dropped first so that a repeated run starts from no tables.
    ExecOn(*form.DatabaseDst(), {QStringLiteral("DROP TABLE IF EXISTS \"Odd name; drop table x\", ORDERS_KEYED")});
    form.EditTabName()->setText(QStringLiteral("ORDERS_KEYED"));
    form.AddRosterRow({"ID", "INTEGER", 0, true});
    form.AddRosterRow({"Label", "CHARACTER", 20, false});
    // The key row has an empty name; the server index is named from the table as
    // "orders_keyed_pk".
    form.AddIndexRow({"", true, true, false, "ID"});
    ASSERT_TRUE(form.BtnCreateClick()) << ui.questions().back().text.toStdString();
    const std::vector<DbIndex> indexes = form.DatabaseDst()->connection().tableIndexes(QStringLiteral("orders_keyed"));
    ASSERT_EQ(indexes.size(), 1u);
    EXPECT_EQ(indexes[0].name, QStringLiteral("orders_keyed_pk"));

    // Double quotes in a typed name read as the server's quoting of one
    // name; what follows the ";" stays part of it.
    ExecOn(*form.DatabaseDst(), {QStringLiteral("DROP TABLE IF EXISTS x"), QStringLiteral("CREATE TABLE x (n integer)")});
    // The double quotes are taken as the server's quoting of a single name, giving the table "Odd
    // name; drop table x", and table x still exists afterwards.
    form.EditTabName()->setText(QStringLiteral("Odd \"name\"; drop table x"));
    ASSERT_TRUE(form.BtnCreateClick()) << ui.questions().back().text.toStdString();
    const QStringList tables = form.DatabaseDst()->connection().tableNames(false);
    EXPECT_TRUE(tables.contains(QStringLiteral("Odd name; drop table x"))) << tables.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(tables.contains(QStringLiteral("x")));
}

} // namespace
