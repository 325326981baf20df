// PostgreSQL connections: statements prepared once per text, and one rule
// for the letter case of names from CreateTable to SQL typed by the user.

#include "PgSchemaTest.h"

#include "platform/dbengine/Database.h"
#include "platform/dbengine/PgDriver.h"
#include "platform/dbengine/Query.h"
#include "platform/dbengine/RowStore.h"
#include "platform/dbengine/Session.h"
#include "platform/dbengine/Table.h"

#include <gtest/gtest.h>

namespace {

// Every statement parameter in this file is passed with field type ftUnknown.
DbParam pgParam(const Variant& v) { return DbParam{v, ftUnknown}; }

// The base fixture is given PGCONN, the database name that the tables and typed SQL below use.
class PgConnectionFixture : public PgSchemaTest {
protected:
    PgConnectionFixture()
        : PgSchemaTest(QStringLiteral("PGCONN"))
    {
    }
    void SetUp() override
    {
        PgSchemaTest::SetUp();
        // If the base SetUp failed fatally, for example with no server, the fixture stops before
        // it runs any SQL.
        if (HasFatalFailure())
            return;
        // The sales schema is dropped so that the names test can create it again on each run.
        exec(QStringLiteral("DROP SCHEMA IF EXISTS sales CASCADE"));
    }
    void exec(const QString& sql) { db->Execute(sql); }
    // A reference dynamic_cast throws std::bad_cast if the connection is not a PgConnection; the
    // tests use it only to read the prepared-statement count.
    PgConnection& pg() { return dynamic_cast<PgConnection&>(db->connection()); }
    // Reads the first column of every result row as strings, through a raw cursor and a RowStore.
    QStringList column(const QString& sql)
    {
        auto cursor = db->connection().openCursor(sql, {}, true);
        RowStore rows;
        // fetch is called until it returns false; each call adds rows to the store.
        while (cursor->fetch(rows)) {
        }
        QStringList out;
        for (qint64 i = 0; i < rows.rowCount(); ++i)
            out << rows.value(i, 0, ftString).toString();
        return out;
    }
};

using PgStatementCache = PgConnectionFixture;
using PgNames = PgConnectionFixture;

TEST_F(PgStatementCache, OneTextIsPreparedOnceAndSurvivesErrors)
{
    exec(QStringLiteral("CREATE TABLE t (id integer PRIMARY KEY, name varchar(20), ok boolean)"));
    const QString insert = QStringLiteral("INSERT INTO t (id, name, ok) VALUES ($1, $2, $3)");
    db->StartTransaction();
    for (int i = 1; i <= 300; ++i)
        db->Execute(insert, {pgParam(Variant(i)), pgParam(Variant(QStringLiteral("n%1").arg(i))), pgParam(Variant(i % 2 == 0))});
    db->Commit();
    // All 300 runs of the one text share a single prepared statement.
    EXPECT_EQ(pg().preparedStatementCount(), 1);
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM t WHERE ok")), QStringList{"150"});

    // A NULL takes its type from the statement: another prepared form.
    db->Execute(insert, {pgParam(Variant(301)), pgParam(Variant::Null()), pgParam(Variant::Null())});
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM t WHERE name IS NULL")), QStringList{"1"});

    // A failed run, alone or in a transaction, leaves the text usable.
    EXPECT_THROW(db->Execute(insert, {pgParam(Variant(5)), pgParam(Variant(QStringLiteral("dup"))), pgParam(Variant(true))}), EDatabaseError);
    // Id 5 already exists, so the run above fails; the same text then runs again outside any
    // transaction.
    db->Execute(insert, {pgParam(Variant(302)), pgParam(Variant(QStringLiteral("after"))), pgParam(Variant(true))});
    db->StartTransaction();
    // Id 6 is a duplicate too, this time inside a transaction; after the Rollback the text runs
    // again.
    EXPECT_THROW(db->Execute(insert, {pgParam(Variant(6)), pgParam(Variant(QStringLiteral("dup"))), pgParam(Variant(true))}), EDatabaseError);
    db->Rollback();
    db->Execute(insert, {pgParam(Variant(303)), pgParam(Variant(QStringLiteral("after"))), pgParam(Variant(false))});
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM t WHERE name = 'after'")), QStringList{"2"});
    // One statement for the typed values and one for the NULL form; the failed runs added none.
    EXPECT_EQ(pg().preparedStatementCount(), 2); // refused values keep their statement
    // A statement first prepared in a transaction that rolls back stays.
    const QString update = QStringLiteral("UPDATE t SET name = $1 WHERE id = $2");
    db->StartTransaction();
    // The row change and the statement's first preparation are both inside the transaction that is
    // rolled back, so id 1 keeps n1 while the later run sets kept on id 2.
    EXPECT_EQ(db->Execute(update, {pgParam(Variant(QStringLiteral("gone"))), pgParam(Variant(1))}), 1);
    db->Rollback();
    EXPECT_EQ(db->Execute(update, {pgParam(Variant(QStringLiteral("kept"))), pgParam(Variant(2))}), 1);
    EXPECT_EQ(column(QStringLiteral("SELECT string_agg(coalesce(name, '-'), ',' ORDER BY id) FROM t WHERE id <= 2")), QStringList{"n1,kept"});

    // Several statements stay refused, whatever was prepared before.
    EXPECT_THROW(db->Execute(insert + QStringLiteral("; DELETE FROM t"), {pgParam(Variant(400)), pgParam(Variant(QStringLiteral("x"))), pgParam(Variant(true))}),
                 EDatabaseError);
    // 300 rows plus ids 301, 302 and 303 make 303; the text with two statements ran neither its
    // insert nor its DELETE.
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM t")), QStringList{"303"});
}

TEST_F(PgStatementCache, SchemaChangesAndReconnectsDropPreparedStatements)
{
    exec(QStringLiteral("CREATE TABLE t (id integer, name varchar(20))"));
    const QString insert = QStringLiteral("INSERT INTO t VALUES ($1, $2)");
    db->Execute(insert, {pgParam(Variant(1)), pgParam(Variant(QStringLiteral("a")))});
    EXPECT_EQ(pg().preparedStatementCount(), 1);
    // The same text now means a table with one more column.
    exec(QStringLiteral("ALTER TABLE t ADD COLUMN qty integer DEFAULT 7"));
    // The ALTER drops the prepared statements, so the next run prepares again against three
    // columns and qty takes its default of 7.
    EXPECT_EQ(pg().preparedStatementCount(), 0);
    db->Execute(insert, {pgParam(Variant(2)), pgParam(Variant(QStringLiteral("b")))});
    EXPECT_EQ(column(QStringLiteral("SELECT qty FROM t WHERE id = 2")), QStringList{"7"});
    // Another connection changes the table: the next run still works.
    TDatabase other;
    PgServer::configure(other, QStringLiteral("PGCONN2"), PgServer::password());
    other.Open();
    other.Execute(QStringLiteral("ALTER TABLE t ALTER COLUMN name TYPE varchar(40)"));
    // A name longer than twenty characters fits only because of the other connection's ALTER; the
    // run still succeeds.
    db->Execute(insert, {pgParam(Variant(3)), pgParam(Variant(QStringLiteral("a longer name than twenty")))});
    // A new session prepares again.
    db->Close();
    db->Open();
    // A new session starts with no prepared statements.
    EXPECT_EQ(pg().preparedStatementCount(), 0);
    db->Execute(insert, {pgParam(Variant(4)), pgParam(Variant(QStringLiteral("d")))});
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM t")), QStringList{"4"});
}

TEST_F(PgNames, CreatedTablesAreFoundByTheirUnquotedNames)
{
    exec(QStringLiteral("CREATE SCHEMA sales"));
    struct Case {
        const char* table;      // as given to CreateTable
        const char* field;
        const char* listed;     // in the catalog's list
        const char* typedSql;   // as a user types it
    };
    // Unquoted names, including both parts of a schema-qualified name, are listed in lower case;
    // the name with spaces keeps its letter case.
    const Case cases[] = {
        {"Customers", "CustNo", "customers", "SELECT CustNo FROM Customers ORDER BY 1"},
        {"ORDER_LINES", "Line_No", "order_lines", "select line_no from order_lines order by 1"},
        {"Order Items", "Item No", "Order Items", "SELECT \"Item No\" FROM \"Order Items\" ORDER BY 1"},
        {"sales.Orders", "OrderNo", "sales.orders", "SELECT ORDERNO FROM SALES.ORDERS ORDER BY 1"},
    };
    for (const Case& c : cases) {
        TTable t;
        t.SetDatabaseName(QStringLiteral("PGCONN"));
        t.SetTableName(QString::fromUtf8(c.table));
        // The key field is required and is the primary index, so FindKey has a key to search.
        t.FieldDefs().Add(QString::fromUtf8(c.field), ftInteger, 0, true);
        t.FieldDefs().Add(QStringLiteral("Name"), ftString, 20);
        t.IndexDefs().Add(QString(), QString::fromUtf8(c.field), ixPrimary | ixUnique);
        t.CreateTable();
        // The table opens, takes rows, edits and finds them by key.
        t.Open();
        t.AppendRecord({Variant(1), Variant(QStringLiteral("one"))});
        t.AppendRecord({Variant(2), Variant(QStringLiteral("two"))});
        ASSERT_TRUE(t.FindKey({Variant(1)})) << c.table;
        t.Edit();
        // NAME in upper case finds the field created as Name.
        t.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("first"));
        t.Post();
        t.Close();
        // SQL typed in another case, or quoted exactly as created, reaches the same table.
        EXPECT_EQ(column(QString::fromUtf8(c.typedSql)), (QStringList{"1", "2"})) << c.table;
        EXPECT_TRUE(db->connection().tableNames(false).contains(QString::fromUtf8(c.listed))) << c.table;
        // resolveTableName maps the name as given to CreateTable to the name the catalog lists.
        EXPECT_EQ(db->connection().resolveTableName(QString::fromUtf8(c.table), QString()), QString::fromUtf8(c.listed)) << c.table;
        t.Open();
        EXPECT_EQ(t.RecordCount(), 2) << c.table;
        ASSERT_TRUE(t.FindKey({Variant(1)})) << c.table;
        EXPECT_EQ(t.FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("first")) << c.table;
    }
    // The catalog lists the search path's tables without their schema.
    QStringList names;
    Session().GetTableNames(QStringLiteral("PGCONN"), QStringLiteral("*"), true, false, names);
    // sales.orders keeps its schema prefix, while the other three appear bare.
    EXPECT_EQ(names, (QStringList{"customers", "Order Items", "order_lines", "sales.orders"}));

    // A mixed-case table made in SQL with quotes keeps its name and is
    // reached in any letter case.
    exec(QStringLiteral("CREATE TABLE \"MixedCase\" (\"Id\" integer PRIMARY KEY, v text)"));
    exec(QStringLiteral("INSERT INTO \"MixedCase\" VALUES (7, 'seven')"));
    // A lower-case request resolves to the quoted mixed-case name.
    EXPECT_EQ(db->connection().resolveTableName(QStringLiteral("mixedcase"), QString()), QStringLiteral("MixedCase"));
    TTable mixed;
    mixed.SetDatabaseName(QStringLiteral("PGCONN"));
    // The table opens in upper case even though it was created quoted; FindKey searches its
    // primary key Id.
    mixed.SetTableName(QStringLiteral("MIXEDCASE"));
    mixed.Open();
    ASSERT_TRUE(mixed.FindKey({Variant(7)}));
    mixed.Edit();
    // The field v is named in lower case, as it was created unquoted.
    mixed.FieldByName(QStringLiteral("v"))->SetAsString(QStringLiteral("changed"));
    mixed.Post();
    EXPECT_EQ(column(QStringLiteral("SELECT v FROM \"MixedCase\"")), QStringList{"changed"});
}

TEST_F(PgNames, IndexNamesAreFreeInTheSchema)
{
    for (const char* table : {"Parts", "Suppliers"}) {
        TTable t;
        t.SetDatabaseName(QStringLiteral("PGCONN"));
        t.SetTableName(QString::fromLatin1(table));
        t.FieldDefs().Add(QStringLiteral("Id"), ftInteger, 0, true);
        t.FieldDefs().Add(QStringLiteral("Name"), ftString, 20);
        // Both tables ask for the same two index names.
        t.IndexDefs().Add(QStringLiteral("PrimaryKey"), QStringLiteral("Id"), ixPrimary | ixUnique);
        t.IndexDefs().Add(QStringLiteral("ByName"), QStringLiteral("Name"), 0);
        t.CreateTable();
    }
    auto names = [&](const QString& table) {
        QStringList out;
        for (const DbIndex& ix : db->connection().tableIndexes(table))
            out << ix.name + QLatin1Char(':') + ix.fields;
        return out;
    };
    // Index names and fields are read back in lower case; the second table's indexes get a _2
    // suffix because the first table already holds those names.
    EXPECT_EQ(names(QStringLiteral("Parts")), (QStringList{"primarykey:id", "byname:name"}));
    EXPECT_EQ(names(QStringLiteral("Suppliers")), (QStringList{"primarykey_2:id", "byname_2:name"}));

    // An index added later takes a free name too, with the fields as typed.
    db->connection().addIndex(QStringLiteral("SUPPLIERS"), DbIndex{QStringLiteral("ByName"), QStringLiteral("NAME;ID"), QString(), 0});
    EXPECT_TRUE(names(QStringLiteral("Suppliers")).contains(QStringLiteral("byname_3:name;id")));
    // Deleting by the upper-case name removes the index, which leaves the two from CreateTable.
    db->connection().deleteIndex(QStringLiteral("Suppliers"), QStringLiteral("BYNAME_3"));
    EXPECT_EQ(names(QStringLiteral("Suppliers")).size(), 2);
}

} // namespace
