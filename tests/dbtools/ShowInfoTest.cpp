// The table structure viewer: its lists, the generic script of folder
// tables, and scripts of SQL databases that recreate the same table there.

#include "PgServer.h"
#include "ToolTestSupport.h"
#include "datasets/DBChooser.h"
#include "datasets/DBUtil.h"
#include "datasets/FShowInf.h"
#include "dbtools/SqlScript.h"
#include "platform/classlib/ScriptedUiService.h"
#include "platform/dbengine/DeclaredType.h"
#include "platform/dbengine/Session.h"
#include "platform/dbengine/Table.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {

TInfoField field(const char* name, TFieldType type, int size = 0, bool required = false)
{
    TInfoField f;
    f.name = QString::fromLatin1(name);
    f.type = type;
    f.size = size;
    f.required = required;
    return f;
}

TTableInfo customer(bool withPrimary)
{
    TTableInfo info;
    info.tableName = QStringLiteral("customer.db");
    info.fields = {field("CustNo", ftFloat, 0, true), field("Name", ftString, 30)};
    if (withPrimary)
        info.indexes.push_back({QString(), QStringLiteral("CustNo"), QString(), ixPrimary | ixUnique});
    return info;
}

TEST(ShowInfoScript, GenericScriptsOfFolderTables)
{
    // With no database given (nullptr) the generic script is expected. Names are upper-cased, so
    // "customer.db" becomes CUSTOMER without its extension, and columns are indented by eight
    // spaces. The closing ");" sits on the last line, which is the PRIMARY KEY line when there is
    // one. Two empty strings end the list.
    EXPECT_EQ(BuildTableScript(customer(true), nullptr),
              (QStringList{"/* Table: CUSTOMER */", "CREATE TABLE CUSTOMER (", "        CUSTNO FLOAT NOT NULL,",
                           "        NAME VARCHAR(30),", "PRIMARY KEY (CUSTNO));", "", ""}));
    // Without the primary index, the last column line closes the statement itself.
    EXPECT_EQ(BuildTableScript(customer(false), nullptr),
              (QStringList{"/* Table: CUSTOMER */", "CREATE TABLE CUSTOMER (", "        CUSTNO FLOAT NOT NULL,",
                           "        NAME VARCHAR(30));", "", ""}));

    TTableInfo orders;
    orders.tableName = QStringLiteral("Orders");
    // The auto-increment field comes out as INTEGER and the memo of size 240 as BLOB(240). None of
    // these fields is required, so no NOT NULL appears.
    orders.fields = {field("OrderNo", ftAutoInc), field("City", ftString, 20), field("State", ftString, 2),
                     field("Notes", ftMemo, 240)};
    // The primary index goes into CREATE TABLE. The named expression index and the unnamed unique
    // one become separate CREATE INDEX statements, placed after an empty line.
    orders.indexes = {{QString(), QStringLiteral("OrderNo"), QString(), ixPrimary},
                      {QStringLiteral("ByPlace"), QString(), QStringLiteral("CITY+STATE"), ixExpression | ixDescending},
                      {QString(), QStringLiteral("State"), QString(), ixUnique}};
    // The expression "CITY+STATE" is split at "+" into a column list, and the descending flag
    // becomes CREATE DESCENDING INDEX. The unnamed unique index, third in the list, is expected as
    // ORDERS_IDX2 in the script and as Idx3 on the index page below.
    EXPECT_EQ(BuildTableScript(orders, nullptr),
              (QStringList{"/* Table: ORDERS */", "CREATE TABLE ORDERS (", "        ORDERNO INTEGER,", "        CITY VARCHAR(20),",
                           "        STATE VARCHAR(2),", "        NOTES BLOB(240),", "PRIMARY KEY (ORDERNO));", "",
                           "CREATE DESCENDING INDEX BYPLACE ON ORDERS (CITY, STATE);",
                           "CREATE UNIQUE INDEX ORDERS_IDX2 ON ORDERS (STATE);", ""}));
    // The index page: primary first, unnamed ones by their row, expressions with ";".
    const std::vector<QStringList> rows = IndexListRows(orders);
    // There is one row per index, in the order the indexes were given.
    ASSERT_EQ(rows.size(), 3u);
    // The primary index is shown as "Primary Key" rather than by a name, and only its first Yes/No
    // column reads Yes.
    EXPECT_EQ(rows[0], (QStringList{"Primary Key", "Yes", "No", "No", "OrderNo"}));
    // The "+" separators of the expression appear as ";" in the field column.
    EXPECT_EQ(rows[1], (QStringList{"ByPlace", "No", "No", "Yes", "CITY;STATE"}));
    EXPECT_EQ(rows[2], (QStringList{"Idx3", "No", "Yes", "No", "State"}));
    // A field row reads: position from 0, name, type label, size, then two Yes/No columns. The
    // fifth column is Yes when nulls are allowed, and the sixth is Yes when the field is in an
    // index.
    const std::vector<QStringList> fieldRows = FieldListRows(orders);
    // Notes is in no index, so its last column reads No.
    EXPECT_EQ(fieldRows[3], (QStringList{"3", "Notes", "Text Memo", "240", "Yes", "No"}));
    // City is not required, and it is part of ByPlace, so both of its Yes/No columns read Yes.
    EXPECT_EQ(fieldRows[1], (QStringList{"1", "City", "AlphaNumeric", "20", "Yes", "Yes"}));
}

TEST(ShowInfoForm, FolderTableWithoutItsExtensionAndAMissingTable)
{
    // The temporary folder serves as a folder database, and its files are removed when the test
    // ends.
    QTemporaryDir folder;
    TDatabase db;
    db.SetDatabaseName(QStringLiteral("DBT_INFOFOLDER"));
    ASSERT_TRUE(ConnectToPath(&db, folder.path()));
    TTable t;
    t.SetDatabaseName(db.DatabaseName());
    t.SetTableName(QStringLiteral("PEOPLE"));
    t.SetTableType(ttDBase);
    t.FieldDefsObject()->Add(QStringLiteral("NAME"), ftString, 20);
    t.FieldDefsObject()->Add(QStringLiteral("BORN"), ftDate);
    // The table is made as a dBase table. ShowTableInfo is then asked for the bare name "PEOPLE"
    // and must still find it.
    t.CreateTable();

    TFormShowInfo form;
    ASSERT_TRUE(form.ShowTableInfo(db.DatabaseName(), QStringLiteral("PEOPLE"), false));
    // The top panel is hidden when the form is given one table to show. isVisibleTo answers even
    // though the form itself is never shown.
    EXPECT_FALSE(form.PanelTop()->isVisibleTo(&form));
    EXPECT_EQ(form.ListView()->topLevelItemCount(), 2);
    // Joining the two trailing empty strings of the script list gives the final "\n\n". ftDate is
    // written as DATE.
    EXPECT_EQ(form.MemoScript()->toPlainText().toStdString(),
              std::string("/* Table: PEOPLE */\nCREATE TABLE PEOPLE (\n        NAME VARCHAR(20),\n        BORN DATE);\n\n"));
    EXPECT_EQ(form.PageControl()->count(), 3) << "one table is shown without its data page";

    // The scripted service collects the messages the form would show, read back through
    // questions(). It is installed through TUiServiceOverride, so the error for the missing table
    // is counted instead of waiting for a user.
    ScriptedUiService ui;
    TUiServiceOverride use(ui);
    TFormShowInfo missing;
    // A table missing from the folder makes ShowTableInfo return false after exactly one error
    // message.
    EXPECT_FALSE(missing.ShowTableInfo(db.DatabaseName(), QStringLiteral("NOWHERE"), false));
    ASSERT_EQ(ui.questions().size(), 1u);
    EXPECT_EQ(ui.questions()[0].messageKind, TMessageKind::Error);
}

// Holds the column and index lists of a table as the connection reports them, so the structure
// before and after the script can be compared.
struct Structure {
    std::vector<DbColumn> columns;
    std::vector<DbIndex> indexes;
};

Structure structureOf(TDatabase& db, const QString& table)
{
    return {db.connection().tableColumns(table), db.connection().tableIndexes(table)};
}

// Scripts the table through the viewer, drops it, runs the script and
// compares the new table's structure with the old.
void expectScriptRecreates(TDatabase& db, const QString& table)
{
    // This is captured before the drop, because the comparison needs the original definition.
    const Structure before = structureOf(db, table);
    QString script;
    {
        // The form lives only in this block, so it is destroyed before the table is dropped.
        TFormShowInfo form;
        ASSERT_TRUE(form.ShowTableInfo(db.DatabaseName(), table, false));
        script = form.MemoScript()->toPlainText();
    }
    ExecOn(db, {QStringLiteral("drop table ") + table});
    // The memo text is split into statements and run as one unit. run.ok and run.message report
    // the outcome.
    const TScriptRunResult run = RunSqlScript(db, SplitSqlScript(script));
    ASSERT_TRUE(run.ok) << run.message.toStdString() << "\n" << script.toStdString();
    const Structure after = structureOf(db, table);
    // Columns and indexes are compared by position, so the script must keep their order.
    ASSERT_EQ(after.columns.size(), before.columns.size()) << script.toStdString();
    for (size_t i = 0; i < before.columns.size(); ++i) {
        const DbColumn &a = before.columns[i], &b = after.columns[i];
        EXPECT_EQ(b.name, a.name);
        EXPECT_EQ(b.type, a.type) << a.name.toStdString();
        EXPECT_EQ(b.size, a.size) << a.name.toStdString();
        EXPECT_EQ(b.required, a.required) << a.name.toStdString();
        EXPECT_EQ(b.autoIncrement, a.autoIncrement) << a.name.toStdString();
        // Precision is compared through the declared type text, because size carries just the
        // scale: for numeric(10,2), size is 2, as set up in the next test.
        EXPECT_EQ(DeclaredNumericPrecision(b.declaredType), DeclaredNumericPrecision(a.declaredType))
            << a.declaredType.toStdString() << " became " << b.declaredType.toStdString();
    }
    ASSERT_EQ(after.indexes.size(), before.indexes.size()) << script.toStdString();
    for (size_t i = 0; i < before.indexes.size(); ++i) {
        EXPECT_EQ(after.indexes[i].fields.toLower(), before.indexes[i].fields.toLower());
        // Only these three option bits must survive the round trip; other bits, such as the
        // expression flag, are not compared.
        const unsigned kept = ixPrimary | ixUnique | ixDescending;
        EXPECT_EQ(after.indexes[i].options & kept, before.indexes[i].options & kept) << before.indexes[i].name.toStdString();
    }
}

TEST(ShowInfoScript, SqliteScriptRecreatesTheTable)
{
    ToolAliases aliases(false);
    TDatabase db;
    db.SetDatabaseName(QStringLiteral("DBT_INFOLITE"));
    db.SetAliasName(QStringLiteral("DBT_LITE"));
    // Each column tests one feature: an autoincrement key, NOT NULL, a fixed char, a numeric with
    // digits, text, and a name with a space that the script must quote. The unique index is
    // descending on that quoted column.
    ExecOn(db, {QStringLiteral("create table orders (id integer primary key autoincrement, city varchar(20) not null, "
                               "state char(2), total numeric(12,2), note text, \"odd name\" integer)"),
                QStringLiteral("create index by_city on orders (city, state)"),
                QStringLiteral("create unique index by_odd on orders (\"odd name\" desc)")});
    expectScriptRecreates(db, QStringLiteral("orders"));
}

TEST(ShowInfoForm, RowIdKeyIsNotNullAndNumbersKeepTheirDigits)
{
    ToolAliases aliases(false);
    TDatabase db;
    db.SetDatabaseName(QStringLiteral("DBT_INFONUM"));
    db.SetAliasName(QStringLiteral("DBT_LITE"));
    ExecOn(db, {QStringLiteral("create table prices (id integer primary key, code varchar(5), amount numeric(10,2), "
                               "rate decimal(7, 4))")});
    TTable table;
    table.SetDatabaseName(db.DatabaseName());
    table.SetTableName(QStringLiteral("prices"));
    table.Open();
    // ReadTableInfo builds from the open table the same TTableInfo that the lists and the generic
    // script take.
    const TTableInfo info = ReadTableInfo(table);
    const std::vector<QStringList> rows = FieldListRows(info);
    ASSERT_EQ(rows.size(), 4u);
    // id is declared without NOT NULL, yet it is shown as not nullable and as part of the key.
    EXPECT_EQ(rows[0], (QStringList{"0", "id", "Integer", "", "No", "Yes"})) << "the row id never holds a null";
    EXPECT_EQ(rows[1][4], QStringLiteral("Yes"));
    // numeric(10,2) is labelled "BCD Integer", with its size shown as precision and scale "10,2".
    // Further down, decimal(7, 4) is shown as "7,4", without the space.
    EXPECT_EQ(rows[2], (QStringList{"2", "amount", "BCD Integer", "10,2", "Yes", "No"}));
    EXPECT_EQ(rows[3][3], QStringLiteral("7,4"));
    const QStringList script = BuildTableScript(info, nullptr);
    // With no target database, the generic script writes the BCD type with both numbers.
    EXPECT_TRUE(script.contains(QStringLiteral("        AMOUNT BCD(10,2),"))) << script.join(QLatin1Char('\n')).toStdString();
    // A copy of the column made by another database keeps the digits.
    DbColumn amount;
    amount.type = ftBCD;
    amount.size = 2;
    amount.declaredType = QStringLiteral("numeric(10,2)");
    // The precision is taken from declaredType when that text is present.
    EXPECT_EQ(db.connection().sqlType(amount), QStringLiteral("NUMERIC(10,2)"));
    amount.declaredType.clear();
    // With declaredType empty, only the scale in size is known, and the precision comes out as 32.
    EXPECT_EQ(db.connection().sqlType(amount), QStringLiteral("NUMERIC(32,2)"));
}

// A table the engine made with an auto-increment field numbers new rows
// again after its script ran.
TEST(ShowInfoScript, SqliteScriptKeepsTheNumbering)
{
    ToolAliases aliases(false);
    TDatabase db;
    db.SetDatabaseName(QStringLiteral("DBT_INFOAUTO"));
    db.SetAliasName(QStringLiteral("DBT_LITE"));
    {
        // The table is made through CreateTable rather than SQL, with the auto-increment NUM
        // placed after a non-key field.
        TTable t;
        t.SetDatabaseName(db.DatabaseName());
        t.SetTableName(QStringLiteral("tickets"));
        t.FieldDefsObject()->Add(QStringLiteral("NAME"), ftString, 20);
        t.FieldDefsObject()->Add(QStringLiteral("NUM"), ftAutoInc);
        t.CreateTable();
    }
    expectScriptRecreates(db, QStringLiteral("tickets"));
    // Neither insert gives NUM, so any value it gets comes from the recreated auto-increment.
    ExecOn(db, {QStringLiteral("insert into tickets (NAME) values ('a')"), QStringLiteral("insert into tickets (NAME) values ('b')")});
    // The second insert got 2, so numbering started at 1 after the script ran.
    EXPECT_EQ(RowCount(db, QStringLiteral("tickets where NUM = 2 and NAME = 'b'")), 1);
}

TEST(PgShowInfoScript, PostgresScriptRecreatesTheTable)
{
    REQUIRE_PG_SERVER();
    TDatabase db;
    PgServer::configure(db, QStringLiteral("DBT_INFOPG"), PgServer::password());
    // The table is dropped first, so one left over from an earlier run does not make the create
    // fail.
    ExecOn(db, {QStringLiteral("drop table if exists info_orders"),
                QStringLiteral("create table info_orders (id integer generated by default as identity primary key, "
                               "city varchar(20) not null, state char(2), total numeric(12,2), note text, "
                               "\"Odd Name\" bigint, made timestamp, ok boolean)"),
                QStringLiteral("create index info_by_city on info_orders (city, state)"),
                QStringLiteral("create unique index info_by_odd on info_orders (\"Odd Name\" desc)")});
    expectScriptRecreates(db, QStringLiteral("info_orders"));
    ExecOn(db, {QStringLiteral("drop table info_orders")});
}

} // namespace

namespace {

TEST(ShowInfoTool, ChoosingATableAndScriptingTheDatabase)
{
    ToolAliases aliases(false);
    {
        TDatabase setup;
        setup.SetDatabaseName(QStringLiteral("DBT_INFOTOOL"));
        setup.SetAliasName(QStringLiteral("DBT_LITE"));
        // The tables are created in the opposite order of their names, a_towns coming after
        // b_people.
        ExecOn(setup, {QStringLiteral("create table b_people (id integer primary key, name varchar(30) not null)"),
                       QStringLiteral("create table a_towns (name varchar(40))"),
                       QStringLiteral("create index towns_by_name on a_towns (name)")});
    }
    TFormShowInfo form;
    // Choosing the alias fills the table combo box with the database's tables.
    form.Chooser()->SelectAlias(QStringLiteral("DBT_LITE"));
    ASSERT_EQ(form.CBTables()->count(), 2);
    // Index 1 has to be the two-column b_people for the checks below to hold. The change handler
    // is then called directly.
    form.CBTables()->setCurrentIndex(1);
    form.CBTablesChange();
    ASSERT_EQ(form.ListView()->topLevelItemCount(), 2);
    EXPECT_EQ(form.ListView()->topLevelItem(1)->text(4), QStringLiteral("No")) << "NAME is required";
    EXPECT_EQ(form.ListView()->topLevelItem(0)->text(5), QStringLiteral("Yes")) << "ID is in the key";
    // On this database the script quotes names in double quotes and keeps their case, unlike the
    // upper-cased generic script.
    EXPECT_TRUE(form.MemoScript()->toPlainText().contains(QStringLiteral("PRIMARY KEY (\"id\"));")))
        << form.MemoScript()->toPlainText().toStdString();

    // After this call the memo holds the script of every table in the database, and the script
    // page (index 2) is selected.
    form.BtnSaveScriptClick();
    const QString script = form.MemoScript()->toPlainText();
    // a_towns is scripted first although it was created second.
    EXPECT_LT(script.indexOf(QStringLiteral("/* Table: a_towns */")), script.indexOf(QStringLiteral("/* Table: b_people */")));
    EXPECT_TRUE(script.contains(QStringLiteral("CREATE INDEX \"towns_by_name\" ON \"a_towns\" (\"name\");"))) << script.toStdString();
    EXPECT_EQ(form.PageControl()->currentIndex(), 2);
    // The split yields three statements: two CREATE TABLE and one CREATE INDEX.
    EXPECT_EQ(SplitSqlScript(script).size(), 3);
}

// The table list's popup ("Copy Table List") opens from the keyboard too.
TEST(ShowInfoTool, TheTableListsPopupOpensWithShiftF10)
{
    ToolAliases aliases(false);
    TFormShowInfo form;
    // The form must be shown and active for the key press to reach the combo box.
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QStringList shown;
    // This is queued with zero delay, so it runs once the popup's own event loop is going. It
    // records the menu's actions and closes the menu, which lets keyClick return.
    QTimer::singleShot(0, [&shown] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* a : menu->actions())
                shown << a->text();
            menu->close();
        }
    });
    form.CBTables()->setFocus();
    QTest::keyClick(form.CBTables(), Qt::Key_F10, Qt::ShiftModifier);
    // If no popup opened, shown stays empty and this check fails.
    EXPECT_EQ(shown, QStringList{QStringLiteral("&Copy Table List")});
}

} // namespace
