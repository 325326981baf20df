// The wizard's choices written as clause lines and read back: names as the
// driver needs them, the select list with calculated fields, order keys,
// condition lines and their values, and the statement shown with its bound
// values written in.

#include "datasets/FSQLWizardClauses.h"
#include "platform/dbengine/DbDateTime.h"
#include "platform/dbengine/Driver.h"
#include "platform/dbengine/Query.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace sqlwiz;

namespace {

// Each instance asks the driver factory for a fresh SQLite and a fresh PostgreSQL connection;
// tests build one locally, so the connections last only for that test.
struct Connections {
    std::unique_ptr<DbConnection> sqlite = CreateDriverConnection(QStringLiteral("SQLITE"));
    std::unique_ptr<DbConnection> pg = CreateDriverConnection(QStringLiteral("POSTGRESQL"));
};

} // namespace

// SQLite leaves upper-case PRICE bare while PostgreSQL quotes it; both leave lower-case names and
// a leading underscore bare, and both quote spaces, the keywords group and ORDER, a leading digit
// and an embedded double quote, which is doubled.
TEST(WizardClauses, NamesAreQuotedOnlyWhereTheServerNeedsIt)
{
    Connections c;
    struct Case {
        const char* name;
        const char* sqlite;
        const char* pg;
    } cases[] = {
        {"PRICE", "PRICE", "\"PRICE\""}, // PostgreSQL would fold a bare PRICE to price
        {"price", "price", "price"},
        {"Unit Price", "\"Unit Price\"", "\"Unit Price\""},
        {"group", "\"group\"", "\"group\""},
        {"ORDER", "\"ORDER\"", "\"ORDER\""},
        {"say\"hi", "\"say\"\"hi\"", "\"say\"\"hi\""},
        {"_x1", "_x1", "_x1"},
        {"1st", "\"1st\"", "\"1st\""},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(SqlName(QString::fromUtf8(k.name), c.sqlite.get()), QString::fromUtf8(k.sqlite)) << k.name;
        EXPECT_EQ(SqlName(QString::fromUtf8(k.name), c.pg.get()), QString::fromUtf8(k.pg)) << k.name;
        // UnquotedName must undo the PostgreSQL form exactly, so quoting and unquoting round trip
        // for every case.
        EXPECT_EQ(UnquotedName(SqlName(QString::fromUtf8(k.name), c.pg.get())), QString::fromUtf8(k.name));
    }
}

TEST(WizardClauses, SelectListFromChoices)
{
    Connections c;
    // The known field list plus a SQLite connection decide how each chosen name is written.
    const ClauseNames names{{"NAME", "CITY", "PRICE", "QTY", "price", "Unit Price"}, c.sqlite.get()};
    struct Case {
        const char* what;
        SelectChoice choice;
        QStringList lines;
    } cases[] = {
        {"show all", {true, {}, {}}, {"*"}},
        {"fields in list order", {false, {"NAME", "CITY"}, {}}, {"NAME", "CITY"}},
        {"sum", {false, {"CITY"}, {{"Sum", "PRICE"}}}, {"CITY", "SUM(PRICE) As SUM_PRICE"}},
        {"average writes AVG", {false, {}, {{"Average", "price"}}}, {"AVG(PRICE) As AVG_PRICE"}},
        {"count after show all", {true, {}, {{"Count", "QTY"}}}, {"*", "COUNT(QTY) As COUNT_QTY"}},
        {"a new calculated field without a field is left out", {false, {"NAME"}, {{"Sum", ""}}}, {"NAME"}},
        {"quoted names keep their letters", {false, {"Unit Price"}, {{"Sum", "Unit Price"}}},
         {"\"Unit Price\"", "SUM(\"Unit Price\") As SUM_UNIT_PRICE"}},
        {"a name read from the query stays as written", {false, {}, {{"Sum", "O.PRICE"}}},
         {"SUM(O.PRICE) As SUM_O_PRICE"}},
    };
    for (const Case& k : cases)
        EXPECT_EQ(SelectLines(k.choice, names), k.lines) << k.what;
}

TEST(WizardClauses, SelectListReadBack)
{
    // A null connection is enough here, since these cases never write a name.
    const ClauseNames names{{"NAME", "CITY", "PRICE", "Unit Price"}, nullptr};
    struct Case {
        const char* what;
        QStringList lines;
        bool showAll;
        QStringList checked;
        QStringList calcs; // "Function:FIELD"
    } cases[] = {
        {"empty", {}, true, {}, {}},
        {"star first", {"*", "SUM(PRICE) As SUM_PRICE"}, true, {}, {"Sum:PRICE"}},
        {"bare fields in any case", {"name", "CITY"}, false, {"NAME", "CITY"}, {}},
        {"quoted field", {"\"Unit Price\""}, false, {"Unit Price"}, {}},
        {"a quoted name matches only its own letters", {"\"name\""}, false, {}, {}},
        {"calculated fields", {"NAME", " sum( price ) As SUM_PRICE", "AVG(PRICE) As AVG_PRICE", "count(QTY)"},
         false, {"NAME"}, {"Sum:PRICE", "Average:PRICE", "Count:QTY"}},
        {"an unknown plain line is dropped", {"NAME", "OTHER"}, false, {"NAME"}, {}},
    };
    for (const Case& k : cases) {
        const SelectChoice choice = ReadSelectLines(k.lines, names);
        EXPECT_EQ(choice.showAll, k.showAll) << k.what;
        EXPECT_EQ(choice.fields, k.checked) << k.what;
        QStringList calcs;
        for (const CalcField& f : choice.calcs)
            calcs << f.function + QLatin1Char(':') + f.field;
        EXPECT_EQ(calcs, k.calcs) << k.what;
    }
}

TEST(WizardClauses, OrderKeysBothWays)
{
    Connections c;
    const ClauseNames names{{"NAME", "CITY", "QTY", "Unit Price"}, c.sqlite.get()};
    // The second member is the descending flag: true writes DESC, false writes nothing; the
    // qualified name O.DAY is written as given.
    const std::vector<OrderKey> keys = {{"NAME", true}, {"CITY", false}, {"Unit Price", true}, {"O.DAY", false}};
    const QStringList lines = OrderLines(keys, names);
    EXPECT_EQ(lines, (QStringList{"NAME DESC", "CITY", "\"Unit Price\" DESC", "O.DAY"}));
    // Two extra lines are read: a lower-case key with ASC, which comes back as the list's QTY,
    // ascending, and an empty line, which is skipped, so five keys return.
    const std::vector<OrderKey> back = ReadOrderLines(lines + QStringList{"qty ASC", ""}, names);
    ASSERT_EQ(back.size(), 5u);
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(back[i].field, keys[i].field);
        EXPECT_EQ(back[i].descending, keys[i].descending);
    }
    EXPECT_EQ(back[4].field, QStringLiteral("QTY"));
    EXPECT_FALSE(back[4].descending);
}

TEST(WizardClauses, ConditionLinesBothWays)
{
    Connections c;
    const ClauseNames names{{"NAME", "QTY", "SOLD", "group", "Unit Price"}, c.sqlite.get()};
    struct Case {
        const char* line;
        const char* field;
        const char* op;
        const char* value;
        const char* written;
    } cases[] = {
        {"NAME = 'O''Brien ink'", "NAME", "=", "'O''Brien ink'", "NAME = 'O''Brien ink'"},
        {"  qty   >   5 ", "QTY", ">", "5", "QTY > 5"},
        {"SOLD IS NOT NULL", "SOLD", "IS", "NOT NULL", "SOLD IS NOT NULL"},
        {"[OR]", "[OR]", "", "", "[OR]"},
        {"\"group\" = 'a'", "group", "=", "'a'", "\"group\" = 'a'"},
        {"O.CUSTNO = C.CUSTNO", "O.CUSTNO", "=", "C.CUSTNO", "O.CUSTNO = C.CUSTNO"},
        // A null test is written with IS, whatever the operator chosen.
        {"NAME = NULL", "NAME", "=", "NULL", "NAME IS NULL"},
        {"NAME <> NULL", "NAME", "<>", "NULL", "NAME IS NOT NULL"},
        {"QTY = NOT NULL", "QTY", "=", "NOT NULL", "QTY IS NOT NULL"},
        {"QTY <> not null", "QTY", "<>", "not null", "QTY IS NULL"},
    };
    for (const Case& k : cases) {
        const Condition cond = ReadConditionLine(QString::fromUtf8(k.line), names);
        EXPECT_EQ(cond.field, QString::fromUtf8(k.field)) << k.line;
        EXPECT_EQ(cond.op, QString::fromUtf8(k.op)) << k.line;
        EXPECT_EQ(cond.value, QString::fromUtf8(k.value)) << k.line;
        QString problem;
        EXPECT_EQ(ConditionLine(cond, names, problem), QString::fromUtf8(k.written)) << k.line;
        EXPECT_TRUE(problem.isEmpty()) << k.line;
    }
    QString problem;
    // This condition on "Unit Price" gives an empty line and a problem text that names the field.
    EXPECT_TRUE(ConditionLine({"Unit Price", ">", "3"}, names, problem).isEmpty());
    EXPECT_TRUE(problem.contains(QStringLiteral("Unit Price"))) << problem.toStdString();
}

TEST(WizardClauses, ConditionValuesQuotedForTextFields)
{
    struct Case {
        bool quotedField;
        const char* op;
        const char* typed;
        const char* stored;
    } cases[] = {
        {true, "=", "O'Brien", "'O''Brien'"},
        {true, "LIKE", "P%", "'P%'"},
        {true, "IS", "NULL", "NULL"},
        {true, "=", "NULL", "NULL"},
        {true, "=", "[THIS  DAY]", "[THIS  DAY]"},
        {true, "=", "[CITY]", "'[CITY]'"}, // typed brackets are text, not a column
        {true, "=", "NOT NULL", "NOT NULL"},
        {false, "=", "5", "5"},
        {false, ">", "2.5", "2.5"},
    };
    for (const Case& k : cases) {
        const QString stored = StoredConditionValue(k.quotedField, k.op, QString::fromUtf8(k.typed));
        EXPECT_EQ(stored, QString::fromUtf8(k.stored)) << k.typed;
        EXPECT_EQ(ShownConditionValue(k.quotedField, k.op, stored), QString::fromUtf8(k.typed)) << k.typed;
    }
}

TEST(WizardClauses, RunnableSqlWritesTheBoundValuesAsLiterals)
{
    Connections c;
    TParams params;
    params.CreateParam(ftString, QStringLiteral("QVBIND_1"))->SetValue(Variant(QStringLiteral("O'Brien")));
    params.CreateParam(ftInteger, QStringLiteral("QVBIND_2"))->SetValue(Variant(5));
    params.CreateParam(ftFloat, QStringLiteral("QVBIND_3"))->SetValue(Variant(2.5));
    // The date parameter gets its value while typed ftUnknown and only then becomes ftDate, so the
    // literal must follow the type set last.
    TParam* date = params.CreateParam(ftUnknown, QStringLiteral("QVBIND_4"));
    date->SetValue(Variant::fromDateTime(dbdt::fromDate(QDate(2024, 3, 2))));
    date->SetDataType(ftDate);
    const QString sql = QStringLiteral("SELECT * FROM T WHERE (A = :QVBIND_1 AND B > :QVBIND_2 AND C < :QVBIND_3 "
                                       "AND D = :QVBIND_4 AND E = ':QVBIND_1' AND F = :USERPARAM)");
    // Each QVBIND parameter becomes a SQLite literal: the string quoted with its quote doubled,
    // the numbers bare, the date as quoted year-month-day text. The same name inside quotes and
    // the unbound :USERPARAM are left as they are.
    EXPECT_EQ(RunnableSql(sql, params, c.sqlite.get()),
              QStringLiteral("SELECT * FROM T WHERE (A = 'O''Brien' AND B > 5 AND C < 2.5 AND D = '2024-03-02' "
                             "AND E = ':QVBIND_1' AND F = :USERPARAM)"));
}

TEST(WizardClauses, SavedNamesGetTheFilterExtension)
{
    struct Case {
        const char* path;
        int filter;
        const char* result;
    } cases[] = {
        {"/tmp/q", 1, "/tmp/q.SQL"},   {"/tmp/q", 2, "/tmp/q.TXT"},        {"/tmp/q", 3, "/tmp/q.SQL"},
        {"/tmp/q.", 2, "/tmp/q.TXT"},  {"/tmp/q.sql", 2, "/tmp/q.sql"},    {"/tmp/a.b/q", 1, "/tmp/a.b/q.SQL"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(WithDefaultExtension(QString::fromUtf8(k.path), k.filter), QString::fromUtf8(k.result)) << k.path;
}
