// Condition lines on a real database: values that name a column of the
// tables in the FROM list join and compare as columns, everything else is
// bound; the list and range operators; lines that cannot be used.

#include "QueryTestSupport.h"

namespace {

class ConditionColumns : public SqliteQueryTest {
protected:
    void SetUp() override
    {
        SqliteQueryTest::SetUp();
        exec(QStringLiteral("CREATE TABLE ORDERS (ORDNO INTEGER PRIMARY KEY, CUSTNO INTEGER, AMOUNT FLOAT, "
                            "PAID FLOAT, NOTE VARCHAR(40))"));
        exec(QStringLiteral("INSERT INTO ORDERS VALUES (10, 1, 100, 100, 'AMOUNT'), (11, 1, 50, 20, 'PAID'), "
                            "(12, 2, 70, 80, NULL), (13, 3, 30, 10, 'x'' OR ''1''=''1')"));
        exec(QStringLiteral("CREATE TABLE CUSTOMERS (CUSTNO INTEGER PRIMARY KEY, NAME VARCHAR(40), CITY VARCHAR(20))"));
        exec(QStringLiteral("INSERT INTO CUSTOMERS VALUES (1, 'Rossi', 'Rome'), (2, 'O''Brien', 'Dublin'), "
                            "(3, 'Verdi', 'Rome')"));
    }

    struct Case {
        const char* from;
        QStringList where;
        QStringList orders; // ORDNO of the rows, in order
    };

    void run(const Case& c)
    {
        auto q = makeQuery(QString::fromUtf8(c.from));
        q->ZSelect()->Add(QStringLiteral("ORDNO"));
        q->ZOrderBy()->Add(QStringLiteral("ORDNO"));
        q->ZWhere()->Assign(c.where);
        const std::string name = c.where.join(QStringLiteral(" ; ")).toStdString();
        ASSERT_TRUE(q->ApplySQL(true)) << name << ": " << q->LastError().toStdString();
        EXPECT_EQ(column(*q, QStringLiteral("ORDNO")), c.orders) << name << "\n" << q->SQL()->Text().toStdString();
    }
};

QStringList nos(std::initializer_list<int> l)
{
    QStringList out;
    for (int n : l)
        out << QString::number(n);
    return out;
}

TEST_F(ConditionColumns, ValuesNamingAColumnJoinAndCompareAsColumns)
{
    const Case cases[] = {
        {"ORDERS O, CUSTOMERS C", {"O.CUSTNO = C.CUSTNO", "C.CITY = 'Rome'"}, nos({10, 11, 13})},
        {"ORDERS", {"AMOUNT > PAID"}, nos({11, 13})},
        {"ORDERS", {"amount <= paid"}, nos({10, 12})},                                     // any case
        {"orders, customers", {"orders.custno = Customers.CustNo", "customers.name = 'Verdi'"}, nos({13})},
        {"ORDERS AS O, CUSTOMERS AS C", {"c.custno = o.custno", "C.NAME = 'O''Brien'"}, nos({12})},
        {"ORDERS O JOIN CUSTOMERS C ON C.CUSTNO = O.CUSTNO", {"C.CITY = 'Rome'", "O.AMOUNT > O.PAID"}, nos({11, 13})},
        {"ORDERS", {"AMOUNT BETWEEN PAID AND 100"}, nos({10, 11, 13})},
        {"ORDERS", {"NOTE = 'AMOUNT'"}, nos({10})},        // a quoted name is a text
        {"ORDERS", {"NOTE = 'PAID'"}, nos({11})},
        {"ORDERS", {"NOTE = AMOUNT"}, nos({})},            // compared with the column, not the text
        {"ORDERS", {"NOTE = X.PAID"}, nos({})},            // no table X: a text
        {"ORDERS", {"NOTE = CITY"}, nos({})},              // not a column of ORDERS: a text
        {"ORDERS", {"NOTE = x' OR '1'='1"}, nos({13})},    // hostile values stay data
        {"ORDERS", {"NOTE = 'x' OR '1'='1'"}, nos({13})},
        {"ORDERS", {"NOTE = 'x'' OR ''1''=''1'"}, nos({13})},
    };
    for (const Case& c : cases)
        run(c);
}

TEST_F(ConditionColumns, ListAndRangeOperators)
{
    const Case cases[] = {
        {"ORDERS", {"ORDNO IN (10, 12)"}, nos({10, 12})},
        {"ORDERS", {"ORDNO in (13)"}, nos({13})},
        {"ORDERS", {"NOTE IN ('AMOUNT', 'a,b', 'x'' OR ''1''=''1')"}, nos({10, 13})},
        {"ORDERS", {"NOTE IN ('x) OR (1=1')"}, nos({})},  // brackets inside an item are data
        {"ORDERS", {"ORDNO NOT IN (10, 12)"}, nos({11, 13})},
        {"ORDERS", {"NOTE not in ('PAID', 'AMOUNT')"}, nos({13})},
        {"ORDERS", {"AMOUNT BETWEEN 50 AND 100"}, nos({10, 11, 12})},
        {"ORDERS", {"AMOUNT between 50 and 70"}, nos({11, 12})},
        {"ORDERS", {"AMOUNT NOT BETWEEN 50 AND 100"}, nos({13})},
        {"ORDERS", {"NOTE NOT LIKE 'A%'"}, nos({11, 13})},
        {"ORDERS", {"CUSTNO != 1"}, nos({12, 13})},
        {"ORDERS", {"CUSTNO != 1", "[OR]", "ORDNO IN (10)"}, nos({10, 12, 13})},
    };
    for (const Case& c : cases)
        run(c);

    // Every item of a list and both ends of a range are bound.
    auto q = makeQuery(QStringLiteral("ORDERS"));
    q->ZWhere()->Assign(QStringList{QStringLiteral("NOTE IN ('a', 'b''c')"), QStringLiteral("AMOUNT BETWEEN 1 AND 2")});
    ASSERT_TRUE(q->ApplySQL(false)) << q->LastError().toStdString();
    EXPECT_EQ(SqlLines(*q).mid(2).join(QLatin1Char('|')), (QStringList{QStringLiteral("WHERE ("),
                                                QStringLiteral("  NOTE IN (:QVBIND_1, :QVBIND_2) AND"),
                                                QStringLiteral("  AMOUNT BETWEEN :QVBIND_3 AND :QVBIND_4"),
                                                QStringLiteral(")")}).join(QLatin1Char('|')));
    EXPECT_EQ(BoundText(*q, 2), QStringLiteral("ftString b'c"));
    EXPECT_EQ(BoundText(*q, 4), QStringLiteral("ftLargeint 2"));
}

TEST_F(ConditionColumns, ALineThatCannotBeUsedFailsNamingIt)
{
    auto q = makeQuery(QStringLiteral("ORDERS, CUSTOMERS"));
    q->ZSelect()->Add(QStringLiteral("ORDNO"));
    ASSERT_TRUE(q->ApplySQL(true)) << q->LastError().toStdString();
    const QStringList good = SqlLines(*q);
    const char* bad[] = {
        "ORDNO IN 10, 12",            // a list needs its brackets
        "ORDNO IN ()",
        "ORDNO IN (10, NULL)",
        "ORDNO IN (10, 'x)",          // the quote is not closed inside the list
        "AMOUNT BETWEEN 50",
        "AMOUNT BETWEEN 50 AND",
        "AMOUNT BETWEEN 1 AND 2 AND 3",
        "AMOUNT BETWEEN NULL AND 3",
        "NOTE NOT 'x'",
        "NOTE ~ 'x'",
        "ORDNO = CUSTNO",              // CUSTNO is in both tables
    };
    for (const char* line : bad) {
        q->ZWhere()->Assign(QStringList{QString::fromUtf8(line)});
        EXPECT_FALSE(q->ApplySQL(true)) << line;
        EXPECT_TRUE(q->LastError().contains(QString::fromUtf8(line))) << line << ": " << q->LastError().toStdString();
        EXPECT_TRUE(q->Active()) << line;
        EXPECT_EQ(SqlLines(*q), good) << line;
    }
}

// A detail built again with another value keeps its statement only where
// no value was read as a column: what a name reads as follows the tables.
TEST_F(ConditionColumns, ANameIsReadAgainAfterTheTablesChange)
{
    exec(QStringLiteral("ALTER TABLE ORDERS RENAME COLUMN PAID TO SETTLED"));
    auto q = makeQuery(QStringLiteral("ORDERS"));
    q->ZSelect()->Add(QStringLiteral("ORDNO"));
    q->ZOrderBy()->Add(QStringLiteral("ORDNO"));
    // PAID names no column: the text, which order 11 notes.
    q->ZWhere()->Assign(QStringList{QStringLiteral("NOTE = PAID"), QStringLiteral("ORDNO > 0")});
    ASSERT_TRUE(q->ApplySQL(true)) << q->LastError().toStdString();
    EXPECT_EQ(column(*q, QStringLiteral("ORDNO")), nos({11}));
    q->Close();
    exec(QStringLiteral("ALTER TABLE ORDERS RENAME COLUMN SETTLED TO PAID"));
    // Now the column, which no note equals.
    q->ZWhere()->Assign(QStringList{QStringLiteral("NOTE = PAID"), QStringLiteral("ORDNO > 1")});
    ASSERT_TRUE(q->ApplySQL(true)) << q->LastError().toStdString();
    EXPECT_EQ(column(*q, QStringLiteral("ORDNO")), QStringList{}) << q->SQL()->Text().toStdString();
}

} // namespace
