// Building the statement from the clause lists: the WHERE layout of
// condition groups and detail conditions, values bound as parameters,
// placeholder tokens and asked values, and conditions that are refused.

#include "QueryTestSupport.h"

#include "platform/classlib/DateTime.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QTableWidget>
#include <QTest>

namespace {

// format is constructed before q and destroyed after it, so the test format holds for the query's
// whole life. The clock is fixed at 2024-03-25 14:30:15.
struct BuildSql : ::testing::Test {
    TFormatSettingsOverride format{TestFormat()};
    TEnhQuery q;

    void SetUp() override
    {
        q.ZFrom()->Add(QStringLiteral(" orders "));
        q.Clock = [] { return EncodeDate(2024, 3, 25) + EncodeTime(14, 30, 15); };
    }
    void where(const QStringList& lines) { q.ZWhere()->Assign(lines); }
    bool build() { return q.BuildSQL(); }
};

// Turns UTF-8 literals into a QStringList for the expected statement lines.
QStringList lines(std::initializer_list<const char*> l)
{
    QStringList out;
    for (const char* s : l)
        out << QString::fromUtf8(s);
    return out;
}

TEST_F(BuildSql, WorkedExampleGroupsConditionsAndPutsDetailConditionsFirst)
{
    where({QStringLiteral("A = 1"), QStringLiteral("B = 'x'"), QStringLiteral("[OR]"), QStringLiteral("C <> 3")});
    // The detail condition K = 7 is placed in its own first group. The WHERE lines follow: A and B
    // are joined by AND, and [OR] opens the next group.
    q.SetDetailConditions({TDetailCondition{QStringLiteral("K"), false, Variant(7), ftInteger}});
    ASSERT_TRUE(build()) << q.LastError().toStdString();
    EXPECT_EQ(SqlLines(q), lines({"SELECT *", "FROM ORDERS", "WHERE (", "  K = :QVBIND_1", ")   AND (",
                                  "  A = :QVBIND_2 AND", "  B = :QVBIND_3", "   ) OR (", "  C <> :QVBIND_4", ")"}));
    // Bind numbers follow the order in the statement: K 1, A 2, B 3, C 4. The detail value keeps
    // its declared ftInteger. Literals are typed by their text: whole numbers as ftLargeint,
    // quoted text as ftString.
    EXPECT_EQ(BoundText(q, 1), QStringLiteral("ftInteger 7"));
    EXPECT_EQ(BoundText(q, 2), QStringLiteral("ftLargeint 1"));
    EXPECT_EQ(BoundText(q, 3), QStringLiteral("ftString x"));
    EXPECT_EQ(BoundText(q, 4), QStringLiteral("ftLargeint 3"));
}

TEST_F(BuildSql, SeparatorsAndBooleanOperatorLayout)
{
    struct Case {
        const char* name;
        QStringList where;
        QString boolOp;
        QStringList whereSql; // the lines after FROM
    };
    const Case cases[] = {
        {"leading, doubled and trailing separators dropped",
         {"[OR]", "A = 1", "[AND]", "[OR]", "B = 2", "[OR]"}, "AND",
         lines({"WHERE (", "  A = :QVBIND_1", "   ) AND (", "  B = :QVBIND_2", ")"})},
        {"OR inside one group", {"A = 1", "B = 2"}, "OR",
         lines({"WHERE (", "  A = :QVBIND_1 OR", "  B = :QVBIND_2", ")"})},
        {"no operator before a separator", {"A = 1", "[AND]", "B = 2", "C = 3"}, "and",
         lines({"WHERE (", "  A = :QVBIND_1", "   ) AND (", "  B = :QVBIND_2 AND", "  C = :QVBIND_3", ")"})},
        {"only separators give no WHERE", {"[OR]", "", "[AND]"}, "AND", {}},
        {"blank lines are skipped", {"", "  A = 1  ", "   "}, "AND", lines({"WHERE (", "  A = :QVBIND_1", ")"})},
    };
    // Separators at the start, at the end or repeated are dropped. The group operator is written
    // in upper case after every line except the last of its group. Only separators and blanks give
    // no WHERE at all.
    for (const Case& c : cases) {
        where(c.where);
        q.SetWhereBoolOp(c.boolOp);
        ASSERT_TRUE(build()) << c.name << ": " << q.LastError().toStdString();
        QStringList expected = lines({"SELECT *", "FROM ORDERS"}) + c.whereSql;
        EXPECT_EQ(SqlLines(q), expected) << c.name;
    }
}

TEST_F(BuildSql, ClauseListsAreTrimmedJoinedAndKeptWithTheirTokens)
{
    q.ZSelect()->Assign(QStringList{QStringLiteral(" NAME "), QString(), QStringLiteral("qty")});
    q.ZFrom()->Assign(QStringList{QStringLiteral("orders o"), QStringLiteral(" customer c ")});
    q.ZGroupBy()->Assign(QStringList{QStringLiteral("name"), QStringLiteral(" ")});
    q.ZOrderBy()->Assign(QStringList{QStringLiteral("name desc")});
    where({QString(), QStringLiteral(" D = [THIS  DAY] ")});
    ASSERT_TRUE(build());
    // FROM, GROUP BY and ORDER BY are upper-cased and SELECT items keep their case. Blank entries
    // are dropped and the rest joined with ", ".
    EXPECT_EQ(SqlLines(q), lines({"SELECT NAME, qty", "FROM ORDERS O, CUSTOMER C", "WHERE (", "  D = :QVBIND_1", ")",
                                  "GROUP BY NAME", "ORDER BY NAME DESC"}));
    // The condition lines keep their text (trimmed, blank lines kept), so
    // that every rebuild resolves the tokens afresh.
    EXPECT_EQ(q.ZWhere()->toQStringList(), (QStringList{QString(), QStringLiteral("D = [THIS  DAY]")}));
    // The FROM entries are replaced by their trimmed, upper-cased form.
    EXPECT_EQ(q.ZFrom()->toQStringList(), (QStringList{QStringLiteral("ORDERS O"), QStringLiteral("CUSTOMER C")}));
}

TEST_F(BuildSql, ValuesAreBoundOrFixedKeywordsNeverText)
{
    struct Case {
        const char* line;
        const char* sql;
        const char* bound; // QVBIND_1, or "" when nothing is bound
    };
    // A quoted value loses its outer quotes and has doubled quotes undoubled. 'x' OR '1'='1' is
    // therefore one text. A month-first date text binds as ftDate. NULL, NOT NULL and a field
    // alone are written as keywords, and LIKE and IS are upper-cased.
    const Case cases[] = {
        {"NAME = 'Rome'", "  NAME = :QVBIND_1", "ftString Rome"},
        {"NAME = 'O''Brien'", "  NAME = :QVBIND_1", "ftString O'Brien"},
        {"NAME = 'x' OR '1'='1'", "  NAME = :QVBIND_1", "ftString x' OR '1'='1"},
        {"NAME LIKE 'R%'", "  NAME LIKE :QVBIND_1", "ftString R%"},
        {"NAME like 'R%'", "  NAME LIKE :QVBIND_1", "ftString R%"},
        {"QTY >= 10", "  QTY >= :QVBIND_1", "ftLargeint 10"},
        {"PRICE < 2.5", "  PRICE < :QVBIND_1", "ftFloat 2.5"},
        {"FLAG = true", "  FLAG = :QVBIND_1", "ftBoolean True"},
        {"D = '03/25/2024'", "  D = :QVBIND_1", "ftDate 2024-03-25 00:00:00"},
        {"CITY IS NULL", "  CITY IS NULL", ""},
        {"CITY is not null", "  CITY IS NOT NULL", ""},
        {"T.CITY <> 'a b'", "  T.CITY <> :QVBIND_1", "ftString a b"},
        {"ACTIVE", "  ACTIVE", ""},
    };
    for (const Case& c : cases) {
        where({QString::fromUtf8(c.line)});
        ASSERT_TRUE(build()) << c.line << ": " << q.LastError().toStdString();
        // Entry 3 is the single condition line, after SELECT, FROM and "WHERE (".
        ASSERT_EQ(SqlLines(q).value(3), QString::fromUtf8(c.sql)) << c.line;
        if (*c.bound)
            EXPECT_EQ(BoundText(q, 1), QString::fromUtf8(c.bound)) << c.line;
        else
            EXPECT_EQ(q.SQL()->Text().count(QStringLiteral(":QVBIND")), 0) << c.line;
    }
}

TEST_F(BuildSql, ConditionsThatCouldChangeTheStatementAreRefused)
{
    where({QStringLiteral("NAME = 'ok'")});
    ASSERT_TRUE(build());
    const QStringList good = SqlLines(q);
    const char* bad[] = {
        "NAME == 'x'",            // operator not in the list
        "NAME = 'x'; DROP TABLE", // "'x';" is not closed as a literal
        "NAME) OR (1 = 1",        // not a field name
        "1=1",                    // not a field name either
        "NAME IS 'x'",            // IS takes only NULL or NOT NULL
        "NAME = NOT NULL",
        "NAME = 'unclosed",
        "NAME =",                 // no value
        "NAME UNION SELECT",
    };
    // Each refusal fails the build and sets LastError. It keeps the previous statement lines and
    // leaves the WHERE line exactly as typed.
    for (const char* line : bad) {
        where({QString::fromUtf8(line)});
        EXPECT_FALSE(build()) << line;
        EXPECT_FALSE(q.LastError().isEmpty()) << line;
        EXPECT_EQ(SqlLines(q), good) << line;
        EXPECT_EQ(q.ZWhere()->toQStringList(), QStringList{QString::fromUtf8(line)}) << line;
    }
    where({QStringLiteral("A = 1"), QStringLiteral("B = 2")});
    // The group operator is checked too: this text fails the build.
    q.SetWhereBoolOp(QStringLiteral("AND 1=1 OR"));
    EXPECT_FALSE(build());
}

TEST_F(BuildSql, EveryTokenResolvesWithTheClockQuotedOrBare)
{
    q.SetDefDTFrom(EncodeDate(2024, 1, 10) + EncodeTime(8, 0, 0, 0));
    q.SetDefDTTo(EncodeDate(2024, 2, 20));
    struct Case {
        const char* token;
        const char* bound;
    };
    const Case cases[] = {
        {"[THIS  DAY]", "ftDate 2024-03-25 00:00:00"},
        {"[THIS  TIME]", "ftTime 1899-12-30 14:30:15"},
        {"[THIS  DATE/TIME]", "ftDateTime 2024-03-25 14:30:15"},
        {"[YESTERDAY]", "ftDate 2024-03-24 00:00:00"},
        {"[THIS MONTH BEGIN]", "ftDate 2024-03-01 00:00:00"},
        {"[THIS YEAR BEGIN]", "ftDate 2024-01-01 00:00:00"},
        {"[DT BEGIN DEFAULT]", "ftDateTime 2024-01-10 08:00:00"},
        {"[DT END DEFAULT]", "ftDateTime 2024-02-20 00:00:00"},
    };
    for (const Case& c : cases) {
        // The quoted and the bare token bind the same value, typed by the token. Days are ftDate
        // at midnight. A time alone is bound with the date part 1899-12-30. The default range ends
        // come from SetDefDTFrom and SetDefDTTo.
        for (bool quoted : {false, true}) {
            const QString token = QString::fromUtf8(c.token);
            where({QStringLiteral("D >= ") + (quoted ? QLatin1Char('\'') + token + QLatin1Char('\'') : token)});
            ASSERT_TRUE(build()) << c.token;
            EXPECT_EQ(SqlLines(q).value(3), QStringLiteral("  D >= :QVBIND_1")) << c.token;
            EXPECT_EQ(BoundText(q, 1), QString::fromUtf8(c.bound)) << c.token << (quoted ? " quoted" : " bare");
        }
    }
    // A token is recognised only as written: another spacing is a text.
    where({QStringLiteral("D = '[THIS DAY]'")});
    ASSERT_TRUE(build());
    EXPECT_EQ(BoundText(q, 1), QStringLiteral("ftString [THIS DAY]"));
    // The month-first texts shown for such dates.
    EXPECT_EQ(DateToSQLText(EncodeDate(2024, 3, 25)), QStringLiteral("03/25/2024"));
    EXPECT_EQ(EncodeDateToSQLText(2024, 3, 1), QStringLiteral("03/01/2024"));
    // The texts have the form month/day/year, then hours:minutes:seconds for a date and time.
    EXPECT_EQ(DateTimeToSQLText(EncodeDate(2024, 3, 25) + EncodeTime(9, 5, 0, 0)), QStringLiteral("03/25/2024 09:05:00"));
}

TEST_F(BuildSql, AskedValuesAreBoundAsTypedOrAsTextWhenQuoted)
{
    DialogScript dialog;
    // The answers fill the asked rows in line order.
    dialog.acceptWith({QStringLiteral("O'Brien"), QStringLiteral("10"), QStringLiteral("03/25/2024"),
                       QStringLiteral("10:15:00")});
    where({QStringLiteral("NAME = '[ASK FOR  VALUE]'"), QStringLiteral("QTY > [ASK FOR  VALUE]"),
           QStringLiteral("D = [ASK FOR  DATE]"), QStringLiteral("T < '[ASK FOR  TIME]'"), QStringLiteral("QTY < 100")});
    ASSERT_TRUE(build()) << q.LastError().toStdString();
    // One dialog shows all four asked conditions at once. Its rows read field | operator | value |
    // kind.
    EXPECT_EQ(dialog.shown(), 1);
    EXPECT_EQ(dialog.lastRows(), (QStringList{QStringLiteral("NAME | = | O'Brien | "),
                                              QStringLiteral("QTY | > | 10 | "),
                                              QStringLiteral("D | = | 03/25/2024 | (Date)"),
                                              QStringLiteral("T | < | 10:15:00 | (Time)")}));
    // The quoted token gives a text. The bare one is typed by its answer: 10 gives ftLargeint, and
    // the date and time answers give ftDate and ftTime.
    EXPECT_EQ(BoundText(q, 1), QStringLiteral("ftString O'Brien"));
    EXPECT_EQ(BoundText(q, 2), QStringLiteral("ftLargeint 10"));
    EXPECT_EQ(BoundText(q, 3), QStringLiteral("ftDate 2024-03-25 00:00:00"));
    EXPECT_EQ(BoundText(q, 4), QStringLiteral("ftTime 1899-12-30 10:15:00"));
    // The condition that shares its field with an asked one keeps its own.
    EXPECT_EQ(SqlLines(q).value(7), QStringLiteral("  QTY < :QVBIND_5"));
    EXPECT_EQ(BoundText(q, 5), QStringLiteral("ftLargeint 100"));
    // The lines keep their tokens: the next build asks again.
    EXPECT_EQ(q.ZWhere()->Strings(0), QStringLiteral("NAME = '[ASK FOR  VALUE]'"));
}

TEST_F(BuildSql, AnAskedRowMayTakeAListOrRangeOperator)
{
    DialogScript dialog;
    dialog.acceptWith([](TFormQueryParms& form) {
        form.SetCell(0, TFormQueryParms::ColOperator, QStringLiteral("not in"));
        form.SetCell(0, TFormQueryParms::ColValue, QStringLiteral("(1, 'a''b')"));
        form.SetCell(1, TFormQueryParms::ColOperator, QStringLiteral("BETWEEN"));
        form.SetCell(1, TFormQueryParms::ColValue, QStringLiteral("2 and 3"));
    });
    where({QStringLiteral("QTY = [ASK FOR  VALUE]"), QStringLiteral("PRICE = [ASK FOR  VALUE]")});
    ASSERT_TRUE(build()) << q.LastError().toStdString();
    // The lower-case "not in" is written in upper case. Each list item and each range end gets its
    // own bind: 1 and 2 for the list, 3 and 4 for the range. 'a''b' becomes a'b.
    EXPECT_EQ(SqlLines(q).mid(3, 2), (QStringList{QStringLiteral("  QTY NOT IN (:QVBIND_1, :QVBIND_2) AND"),
                                                  QStringLiteral("  PRICE BETWEEN :QVBIND_3 AND :QVBIND_4")}));
    EXPECT_EQ(BoundText(q, 2), QStringLiteral("ftString a'b"));
    EXPECT_EQ(BoundText(q, 3), QStringLiteral("ftLargeint 2"));
}

TEST_F(BuildSql, DatePickerAnswersLandInTheValueColumn)
{
    DialogScript dialog;
    dialog.acceptWith([](TFormQueryParms& form) {
        ASSERT_NE(form.PickerOfRow(0), nullptr);
        form.PickerOfRow(0)->setDateTime(toQDateTime(EncodeDate(2023, 12, 31)));
    });
    where({QStringLiteral("D <= '[ASK FOR  DATE]'")});
    ASSERT_TRUE(build()) << q.LastError().toStdString();
    // The picker's date reaches the value column as month-first text and binds as ftDate.
    EXPECT_EQ(dialog.lastRows().value(0), QStringLiteral("D | <= | 12/31/2023 | (Date)"));
    EXPECT_EQ(BoundText(q, 1), QStringLiteral("ftDate 2023-12-31 00:00:00"));
}

TEST_F(BuildSql, AnAskedRowWithoutOperatorOrValueDropsItsCondition)
{
    DialogScript dialog;
    dialog.acceptWith([](TFormQueryParms& form) {
        form.SetCell(0, TFormQueryParms::ColOperator, QString());
        form.SetCell(0, TFormQueryParms::ColValue, QStringLiteral("x"));
        form.SetCell(1, TFormQueryParms::ColValue, QString());
    });
    where({QStringLiteral("A = [ASK FOR  VALUE]"), QStringLiteral("[OR]"), QStringLiteral("B = [ASK FOR  VALUE]")});
    ASSERT_TRUE(build());
    // Row 0 lost its operator and row 1 its value, so both conditions are dropped. With both
    // groups empty, no WHERE remains.
    EXPECT_EQ(SqlLines(q), lines({"SELECT *", "FROM ORDERS"}));
}

TEST_F(BuildSql, EnterInTheValueEditorKeepsTheValueAndEscapeCancels)
{
    auto previous = TEnhQuery::ExecDialog;
    int key = Qt::Key_Return;
    // The runner shows the form, types 42 into the editor the dialog focused and presses the key.
    // form.result() tells whether that key accepted.
    TEnhQuery::ExecDialog = [&key](TFormQueryParms& form) {
        form.show();
        QApplication::processEvents(); // the dialog opens the value editor itself
        QWidget* editor = QApplication::focusWidget();
        // No focus, or focus on the grid itself, means no value editor opened. The runner rejects,
        // which fails the build.
        if (!editor || editor == form.SGParms) {
            ADD_FAILURE() << "no value editor open";
            return int(QDialog::Rejected);
        }
        QTest::keyClicks(editor, QStringLiteral("42"));
        QTest::keyClick(editor, Qt::Key(key));
        return form.result();
    };
    where({QStringLiteral("QTY = [ASK FOR  VALUE]")});
    EXPECT_TRUE(build());
    EXPECT_EQ(BoundText(q, 1), QStringLiteral("ftLargeint 42"));
    key = Qt::Key_Escape;
    EXPECT_FALSE(build());
    // Restored at the end. The checks above are EXPECTs, so this line is always reached.
    TEnhQuery::ExecDialog = previous;
}

TEST_F(BuildSql, CancellingTheDialogFailsTheBuild)
{
    DialogScript dialog;
    dialog.cancel();
    where({QStringLiteral("A = [ASK FOR  VALUE]")});
    EXPECT_FALSE(build());
    EXPECT_EQ(dialog.shown(), 1);
}

TEST_F(BuildSql, IgnoreParamsNeverAsksAndDropsAskingConditions)
{
    DialogScript dialog; // no answers: any dialog fails the test
    q.SetIgnoreParams(true);
    where({QStringLiteral("A = [ASK FOR  VALUE]"), QStringLiteral("[OR]"), QStringLiteral("B = '[ASK FOR  DATE]'")});
    ASSERT_TRUE(build());
    // The first group and the second both had only asking lines, so no WHERE is left.
    EXPECT_EQ(SqlLines(q), lines({"SELECT *", "FROM ORDERS"}));
    where({QStringLiteral("A = [ASK FOR  VALUE]"), QStringLiteral("C = 1")});
    ASSERT_TRUE(build());
    // Only C = 1 remains, bound as 1, and no dialog was shown.
    EXPECT_EQ(SqlLines(q), lines({"SELECT *", "FROM ORDERS", "WHERE (", "  C = :QVBIND_1", ")"}));
    EXPECT_EQ(dialog.shown(), 0);
}

// A detail's statement is built again at every step of its master with
// other values: whatever the second build reuses of the first, the result
// is the statement, the values, the refusals and the parsed lines a query
// building the second lines alone gets.
TEST_F(BuildSql, BuildingAgainWithOtherLinesGivesWhatAFreshBuildGives)
{
    struct Case {
        const char* name;
        std::vector<QStringList> builds; // built in turn; the last is compared
    };
    const Case cases[] = {
        {"a number", {{"A = 1"}, {"A = 2"}}},
        {"back to the first value", {{"A = 1"}, {"A = 2"}, {"A = 1"}}},
        {"one of two lines", {{"A = 1", "B = 'x'"}, {"A = 1", "B = 'y'"}}},
        {"in a group after a separator", {{"A = 1", "[OR]", "B <> 2"}, {"A = 1", "[OR]", "B <> 7"}}},
        {"typed dates and texts",
         {{"\"K\" = {d '2024-01-02'}", "\"S\" = {s 'a b'}"}, {"\"K\" = {d '2024-02-03'}", "\"S\" = {s 'c''d'}"}}},
        {"a decimal and a Boolean", {{"A = 1.5", "B = TRUE"}, {"A = 2.25", "B = FALSE"}}},
        {"more blanks before the value", {{"A = 1"}, {"A =    2"}}},
        {"fewer blanks before the value", {{"A =    1"}, {"A = 2"}}},
        {"a text with words", {{"A = 1"}, {"A = 1 OR 1=1"}}},
        {"NULL", {{"A = 1"}, {"A = NULL"}}},
        {"NOT NULL is refused", {{"A = 1"}, {"A = NOT NULL"}}},
        {"a token", {{"A = 1"}, {"A = [THIS  DAY]"}}},
        {"from a token", {{"A = [YESTERDAY]"}, {"A = 3"}}},
        {"a name", {{"A = 1"}, {"A = B"}}},
        {"an unclosed quote is refused", {{"A = 1"}, {"A = 'x"}}},
        {"another operator", {{"A = 1"}, {"A > 1"}}},
        {"another field", {{"A = 1"}, {"C = 1"}}},
        {"LIKE", {{"A LIKE 'x%'"}, {"A LIKE 'y%'"}}},
        {"IN", {{"A IN (1, 2)"}, {"A IN (1, 3)"}}},
        {"IN written without a blank", {{"A IN(1, 2)"}, {"A IN(3)"}}},
        {"BETWEEN", {{"A BETWEEN 1 AND 2"}, {"A BETWEEN 3 AND 4"}}},
        {"a line more", {{"A = 1"}, {"A = 2", "B = 3"}}},
        {"a line less", {{"A = 1", "B = 3"}, {"A = 2"}}},
        {"a blank line", {{"A = 1", ""}, {"", "A = 2"}}},
        {"after a refused build", {{"A = 1"}, {"A = 'x"}, {"A = 5"}}},
    };
    for (const Case& c : cases) {
        TEnhQuery again;
        again.ZFrom()->Add(QStringLiteral("orders"));
        // Both queries use the same clock, so token cases resolve to equal dates.
        again.Clock = q.Clock;
        bool built = false;
        for (const QStringList& l : c.builds) {
            again.ZWhere()->Assign(l);
            // Only the last build's result counts. Earlier builds, refused ones included, exercise
            // whatever the query keeps between builds.
            built = again.BuildSQL();
        }
        TEnhQuery fresh;
        fresh.ZFrom()->Add(QStringLiteral("orders"));
        fresh.Clock = q.Clock;
        fresh.ZWhere()->Assign(c.builds.back());
        const bool freshBuilt = fresh.BuildSQL();
        // Both must succeed or both fail. On failure the error texts must match.
        ASSERT_EQ(built, freshBuilt) << c.name << ": " << again.LastError().toStdString();
        if (!built) {
            EXPECT_EQ(again.LastError(), fresh.LastError()) << c.name;
            continue;
        }
        EXPECT_EQ(SqlLines(again), SqlLines(fresh)) << c.name;
        // The number of markers in the fresh statement gives how many bound values to compare. For
        // example, IN (1, 2) has two.
        const int markers = int(SqlLines(fresh).join(QLatin1Char(' ')).count(QStringLiteral(":QVBIND_")));
        for (int n = 1; n <= markers; ++n)
            EXPECT_EQ(BoundText(again, n), BoundText(fresh, n)) << c.name << ", value " << n;
        ASSERT_EQ(again.Conditions().size(), fresh.Conditions().size()) << c.name;
        // The parsed conditions must agree item by item, including the quoted flag.
        for (size_t i = 0; i < fresh.Conditions().size(); ++i) {
            const TWhereCondItem& a = *again.Conditions()[i];
            const TWhereCondItem& f = *fresh.Conditions()[i];
            EXPECT_EQ(QStringList({a.Field, a.Operator, a.Value}), QStringList({f.Field, f.Operator, f.Value}))
                << c.name << ", line " << i;
            EXPECT_EQ(a.Quoted, f.Quoted) << c.name << ", line " << i;
        }
    }
}

TEST_F(BuildSql, ConditionLinesParseIntoFieldOperatorAndValue)
{
    where({QStringLiteral("NAME = 'a  b'"), QStringLiteral("[OR]"), QStringLiteral("ACTIVE"),
           QStringLiteral("CITY IS"), QStringLiteral("  X   >   5  ")});
    // ParseWhereConditions splits the lines without building. A separator becomes an item of its
    // own, so five lines give five items.
    q.ParseWhereConditions();
    const auto& c = q.Conditions();
    ASSERT_EQ(c.size(), 5u);
    EXPECT_EQ(c[0]->Line(), QStringLiteral("NAME = 'a  b'"));
    EXPECT_TRUE(c[0]->Quoted);
    EXPECT_TRUE(c[1]->IsSeparator());
    EXPECT_EQ(c[2]->Field, QStringLiteral("ACTIVE"));
    EXPECT_TRUE(c[2]->Operator.isEmpty());
    EXPECT_EQ(c[3]->Operator, QStringLiteral("IS"));
    EXPECT_TRUE(c[3]->Value.isEmpty());
    // Line() rejoins the parts with single blanks. A quoted value keeps its inner double blank, as
    // item 0 shows.
    EXPECT_EQ(c[4]->Line(), QStringLiteral("X > 5"));
    EXPECT_FALSE(c[4]->Quoted);
}

} // namespace
