/*
 * Tests the SQL text helpers on literal statements. They detect more than one statement, list and
 * replace :name parameters, and recognise a plain single-table SELECT. Each table-driven test
 * feeds strings through one function and compares the result with the expected flag or name,
 * printing the SQL text when a case fails.
 */
#include "platform/dbengine/SqlText.h"

#include <gtest/gtest.h>

using namespace sqltext;

TEST(SqlText, SeveralStatementsAreFoundOutsideQuotesAndComments)
{
    struct Case {
        const char* sql;
        bool several;
    };
    // Semicolons inside single, double or dollar quotes or comments do not count, and neither does
    // one trailing semicolon. A second statement after a semicolon does count, even after a
    // doubled quote.
    const Case cases[] = {
        {"SELECT 1", false},
        {"SELECT 1;", false},
        {"SELECT 1; -- done", false},
        {"SELECT ';' AS x", false},
        {"SELECT 1 /* ; */", false},
        {"SELECT \"a;b\" FROM t", false},
        {"SELECT $$;$$", false},
        {"SELECT 1; DROP TABLE t", true},
        {"SELECT * FROM t WHERE n = 'x'; DELETE FROM t", true},
        {"SELECT 'O''Brien'; SELECT 2", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HasSeveralStatements(QString::fromLatin1(c.sql)), c.several) << c.sql;
}

TEST(SqlText, ParametersAreNamedOutsideTextsAndCasts)
{
    // ':NOT' is inside quotes and d::text is a cast, so neither is a parameter. A repeated name is
    // listed once for each place it appears.
    EXPECT_EQ(ParamNames(QStringLiteral("SELECT * FROM t WHERE a = :A AND b = ':NOT' AND c = :c AND d::text = :A")),
              (QStringList{"A", "c", "A"}));
    // The callback receives each parameter's position counting from 1 and returns the text put in
    // its place, giving $1 and $2 here.
    auto replaced = ReplaceParams(QStringLiteral("UPDATE t SET x = :X WHERE id = :ID"), [](int n) { return QStringLiteral("$%1").arg(n); });
    EXPECT_EQ(replaced.sql, QStringLiteral("UPDATE t SET x = $1 WHERE id = $2"));
}

TEST(SqlText, SingleTableSelects)
{
    struct Case {
        const char* sql;
        bool ok;
        const char* table;
    };
    // DISTINCT, aggregates, several tables, joins, GROUP BY, subqueries and UNION all fail. A
    // schema prefix is kept, and double quotes are stripped from the table name.
    const Case cases[] = {
        {"SELECT * FROM CUSTOMER WHERE X = 1 ORDER BY NAME", true, "CUSTOMER"},
        {"select name, city from public.customer c", true, "public.customer"},
        {"SELECT * FROM \"ORDERS.DB\"", true, "ORDERS.DB"},
        {"SELECT DISTINCT city FROM customer", false, ""},
        {"SELECT COUNT(*) FROM customer", false, ""},
        {"SELECT * FROM a, b", false, ""},
        {"SELECT * FROM a JOIN b ON a.id = b.id", false, ""},
        {"SELECT city FROM customer GROUP BY city", false, ""},
        {"SELECT * FROM (SELECT * FROM t) x", false, ""},
        {"SELECT * FROM a UNION SELECT * FROM b", false, ""},
    };
    for (const Case& c : cases) {
        SingleTableSelect s = AnalyzeSelect(QString::fromLatin1(c.sql));
        EXPECT_EQ(s.ok, c.ok) << c.sql;
        // The table is checked only for accepted selects, since a refused one has no table to
        // compare.
        if (c.ok) {
            EXPECT_EQ(s.table, QString::fromLatin1(c.table)) << c.sql;
        }
    }
}
