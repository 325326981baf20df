// The tables of a FROM list and the values that name their columns, on a
// catalog of two tables (an unknown table raises, as a driver does).

#include "datasets/ConditionSql.h"

#include <gtest/gtest.h>

namespace {

// Builds a FromColumns over a two-table catalog whose lookup upper-cases the last dotted part of a
// table name, so "PUBLIC.ORDERS" and "Orders" both reach the ORDERS columns; any other table
// throws, and the cases expect such a table to end up with no columns. The last lambda writes
// column names back double-quoted, and `reads`, when given, counts every catalog call.
enhsql::FromColumns catalogFor(const QString& from, int* reads = nullptr)
{
    return enhsql::FromColumns(
        from,
        [reads](const QString& table) -> QStringList {
            if (reads)
                ++*reads;
            const QString last = table.section(QLatin1Char('.'), -1).toUpper();
            if (last == QLatin1String("ORDERS"))
                return {QStringLiteral("custno"), QStringLiteral("Amount"), QStringLiteral("AMOUNT")};
            if (last == QLatin1String("MY TABLE") || last == QLatin1String("CUSTOMERS"))
                return {QStringLiteral("custno"), QStringLiteral("name")};
            throw enhsql::EConditionError(QStringLiteral("Table not found: ") + table);
        },
        [](const QString& name) { return QLatin1Char('"') + name + QLatin1Char('"'); });
}

using Match = enhsql::FromColumns::Match;

// describe() lists each real table with its alias as "table alias": AS is dropped, the quotes of
// "My Table" go, a parenthesised subquery is left out, and JOIN, ON and USING parts add only their
// tables.
TEST(FromColumns, TablesAndAliasesOfTheFromList)
{
    struct Case {
        const char* from;
        QStringList tables;
    };
    const Case cases[] = {
        {"ORDERS", {"ORDERS"}},
        {"ORDERS O, CUSTOMERS AS C", {"ORDERS O", "CUSTOMERS C"}},
        {"PUBLIC.ORDERS O LEFT OUTER JOIN CUSTOMERS C ON C.CUSTNO = O.CUSTNO", {"PUBLIC.ORDERS O", "CUSTOMERS C"}},
        {"ORDERS NATURAL JOIN CUSTOMERS", {"ORDERS", "CUSTOMERS"}},
        {"\"My Table\" m, (SELECT 1 FROM X) S, ORDERS", {"My Table m", "ORDERS"}},
        {"ORDERS JOIN CUSTOMERS USING (CUSTNO)", {"ORDERS", "CUSTOMERS"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(catalogFor(QString::fromUtf8(c.from)).describe(), c.tables) << c.from;
}

TEST(FromColumns, ValuesNamingColumns)
{
    struct Case {
        const char* from;
        const char* value;
        Match match;
        const char* sql;
    };
    // ORDERS holds both "Amount" and "AMOUNT": "O.AMOUNT" takes the exact spelling, while
    // "o.amount" has no exact match and takes "Amount"; the qualifier is written as the FROM list
    // spells the alias, so "c.CustNo" becomes C."custno".
    const Case cases[] = {
        {"ORDERS O, CUSTOMERS C", "c.CustNo", Match::Column, "C.\"custno\""},
        {"ORDERS O, CUSTOMERS C", "O.AMOUNT", Match::Column, "O.\"AMOUNT\""}, // the exact spelling first
        {"ORDERS O, CUSTOMERS C", "o.amount", Match::Column, "O.\"Amount\""},
        {"ORDERS O, CUSTOMERS C", "ORDERS.AMOUNT", Match::None, ""},          // an aliased table goes by its alias
        {"ORDERS O, CUSTOMERS C", "CUSTNO", Match::Ambiguous, ""},
        {"ORDERS O, CUSTOMERS C", "NAME", Match::Column, "\"name\""},
        {"PUBLIC.ORDERS", "public.orders.custno", Match::Column, "PUBLIC.ORDERS.\"custno\""},
        {"PUBLIC.ORDERS", "Orders.custno", Match::Column, "PUBLIC.ORDERS.\"custno\""},
        {"\"My Table\"", "\"My Table\".NAME", Match::Column, "\"My Table\".\"name\""},
        {"NOWHERE, ORDERS", "AMOUNT", Match::Column, "\"AMOUNT\""},             // an unknown table has no columns
        {"ORDERS", "'AMOUNT'", Match::None, ""},
        {"ORDERS", "AMOUNT)", Match::None, ""},
        {"ORDERS", "X.AMOUNT", Match::None, ""},
        {"ORDERS", "NULL", Match::None, ""},
    };
    for (const Case& c : cases) {
        enhsql::FromColumns columns = catalogFor(QString::fromUtf8(c.from));
        QString sql;
        // find writes `sql` only for Match::Column, so the text is compared only in that case.
        EXPECT_EQ(columns.find(QString::fromUtf8(c.value), sql), c.match) << c.from << " / " << c.value;
        if (c.match == Match::Column)
            EXPECT_EQ(sql, QString::fromUtf8(c.sql)) << c.from << " / " << c.value;
    }
    // The catalog is read once per table, and only when a value could be a column.
    int reads = 0;
    enhsql::FromColumns columns = catalogFor(QStringLiteral("ORDERS, CUSTOMERS"), &reads);
    QString sql;
    columns.find(QStringLiteral("'x'"), sql);
    columns.find(QStringLiteral("12"), sql);
    EXPECT_EQ(reads, 0);
    columns.find(QStringLiteral("NAME"), sql);
    columns.find(QStringLiteral("ORDERS.AMOUNT"), sql);
    // NAME has to be looked for in both tables, which is two reads; ORDERS.AMOUNT then adds none,
    // because each table's columns are kept after its first read.
    EXPECT_EQ(reads, 2);
}

} // namespace
