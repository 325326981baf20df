// Column references in condition lines on PostgreSQL: the column is
// written as the server's catalog spells it, quoted, so that names that
// fold differently from how they were typed still match.

#include "QueryTestSupport.h"
#include "DbTestSupport.h"
#include "PgServer.h"

namespace {

class PgConditionColumns : public ::testing::Test {
protected:
    // Drops and rebuilds the public schema for each test, so every test starts from the same
    // orders, customers and acct rows; only acct has columns created with capitals.
    void SetUp() override
    {
        REQUIRE_PG_SERVER();
        db = std::make_unique<TDatabase>();
        PgServer::configure(*db, QStringLiteral("PGENH"), PgServer::password());
        db->Open();
        for (const char* sql : {
                 "DROP SCHEMA IF EXISTS public CASCADE", "CREATE SCHEMA public",
                 "CREATE TABLE orders (ordno integer primary key, custno integer, amount float8, paid float8, "
                 "note varchar(40))",
                 "INSERT INTO orders VALUES (10, 1, 100, 100, 'amount'), (11, 1, 50, 20, 'O''Brien'), "
                 "(12, 2, 70, 80, NULL)",
                 "CREATE TABLE customers (custno integer primary key, name varchar(40))",
                 "INSERT INTO customers VALUES (1, 'Rossi'), (2, 'Verdi')",
                 // Columns created with capitals keep them and must be quoted.
                 "CREATE TABLE acct (id integer primary key, \"Amount\" float8, \"Paid\" float8)",
                 "INSERT INTO acct VALUES (1, 5, 3), (2, 1, 4)",
             })
            db->Execute(QString::fromUtf8(sql));
    }

    // Opens a clause-list query ordered by its first column and returns that column's texts, or
    // "<closed>" when it did not open, so a failed statement also shows up as a wrong result;
    // `sql`, when given, receives the statement that was built.
    QStringList ids(const QString& from, const QString& select, const QStringList& where, QString* sql = nullptr)
    {
        TEnhQuery q;
        q.SetDatabaseName(QStringLiteral("PGENH"));
        q.ZFrom()->Add(from);
        q.ZSelect()->Add(select);
        q.ZOrderBy()->Add(QStringLiteral("1"));
        q.ZWhere()->Assign(where);
        EXPECT_TRUE(q.ApplySQL(true)) << where.join(QStringLiteral(" ; ")).toStdString() << ": "
                                      << q.LastError().toStdString();
        if (sql)
            *sql = q.SQL()->Text();
        return q.Active() ? ColumnTexts(q, q.Fields(0)->FieldName()) : QStringList{QStringLiteral("<closed>")};
    }

    std::unique_ptr<TDatabase> db;
};

TEST_F(PgConditionColumns, ColumnsAreWrittenAsTheCatalogSpellsThem)
{
    QString sql;
    EXPECT_EQ(ids(QStringLiteral("ORDERS O, CUSTOMERS C"), QStringLiteral("O.ORDNO"),
                  {QStringLiteral("O.CUSTNO = C.CUSTNO"), QStringLiteral("C.NAME = 'Rossi'")}, &sql),
              (QStringList{QStringLiteral("10"), QStringLiteral("11")}));
    // Only the right-hand C.CUSTNO is rewritten, to C."custno" as the catalog spells it, while the
    // left side stays as typed; customer 1 is Rossi, which gives orders 10 and 11.
    EXPECT_TRUE(sql.contains(QStringLiteral("O.CUSTNO = C.\"custno\""))) << sql.toStdString();

    // AMOUNT > PAID compares 100 > 100, 50 > 20 and 70 > 80, so only order 11 passes.
    EXPECT_EQ(ids(QStringLiteral("ORDERS"), QStringLiteral("ORDNO"), {QStringLiteral("AMOUNT > PAID")}),
              QStringList{QStringLiteral("11")});
    // A column whose name has capitals: typed in any case, found and quoted.
    EXPECT_EQ(ids(QStringLiteral("ACCT"), QStringLiteral("ID"), {QStringLiteral("\"Amount\" > PAID")}, &sql),
              QStringList{QStringLiteral("1")});
    EXPECT_TRUE(sql.contains(QStringLiteral("\"Amount\" > \"Paid\""))) << sql.toStdString();
    // a.amount is found through the alias A whatever its case; row 1 has 3 between 0 and 5, while
    // row 2 has 4, which is above 1.
    EXPECT_EQ(ids(QStringLiteral("ACCT A"), QStringLiteral("ID"), {QStringLiteral("\"Paid\" BETWEEN 0 AND a.amount")}),
              QStringList{QStringLiteral("1")});

    // Quoted names and hostile texts stay values.
    EXPECT_EQ(ids(QStringLiteral("ORDERS"), QStringLiteral("ORDNO"), {QStringLiteral("NOTE = 'amount'")}),
              QStringList{QStringLiteral("10")});
    EXPECT_EQ(ids(QStringLiteral("ORDERS"), QStringLiteral("ORDNO"), {QStringLiteral("NOTE IN ('O''Brien', 'x')")}),
              QStringList{QStringLiteral("11")});
    // Order 10's note starts with 'a' and order 12's note is NULL, which NOT LIKE does not keep,
    // leaving 11.
    EXPECT_EQ(ids(QStringLiteral("ORDERS"), QStringLiteral("ORDNO"), {QStringLiteral("NOTE NOT LIKE 'a%'")}),
              QStringList{QStringLiteral("11")});
    EXPECT_EQ(ids(QStringLiteral("ORDERS"), QStringLiteral("ORDNO"), {QStringLiteral("CUSTNO != 1")}),
              QStringList{QStringLiteral("12")});
}

} // namespace
