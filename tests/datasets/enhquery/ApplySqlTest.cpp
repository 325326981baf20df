// Reopening on a real database: the fallback to the previous statement,
// and hostile values that must stay data.

#include "QueryTestSupport.h"

#include "platform/classlib/DateTime.h"

namespace {

// Row 3's name is written as SQL text. Row 4 has NULL QTY and PRICE, and row 3 has a NULL BORN.
// Both kinds of value are used below.
class ApplySql : public SqliteQueryTest {
protected:
    void SetUp() override
    {
        SqliteQueryTest::SetUp();
        exec(QStringLiteral("CREATE TABLE PEOPLE (ID INTEGER PRIMARY KEY, NAME VARCHAR(40), QTY INTEGER, "
                            "PRICE FLOAT, BORN DATE)"));
        exec(QStringLiteral("INSERT INTO PEOPLE VALUES (1, 'Rossi', 5, 2.5, '2024-03-25'), "
                            "(2, 'O''Brien', 12, 10.0, '1990-01-01'), (3, 'x'' OR ''1''=''1', 7, 3.75, NULL), "
                            "(4, 'Verdi', NULL, NULL, '2024-03-24')"));
    }
};

TEST_F(ApplySql, BuildsOpensAndFallsBackToThePreviousStatement)
{
    auto q = makeQuery(QStringLiteral("PEOPLE"));
    q->ZWhere()->Add(QStringLiteral("QTY > 6"));
    // QTY > 6 matches rows 2 and 3 (12 and 7). Verdi's NULL QTY does not match.
    ASSERT_TRUE(q->ApplySQL(true)) << q->LastError().toStdString();
    EXPECT_EQ(column(*q, QStringLiteral("NAME")), (QStringList{QStringLiteral("O'Brien"), QStringLiteral("x' OR '1'='1")}));
    // good keeps the statement of the last successful open, the reference for every fallback
    // below.
    const QStringList good = SqlLines(*q);

    // A table that does not exist: the statement fails to open, the
    // previous one is back and open, with its own bound value.
    q->ZFrom()->Assign(QStringList{QStringLiteral("NOWHERE")});
    q->ZWhere()->Assign(QStringList{QStringLiteral("QTY > 100")});
    // The failed open returns false with LastError set. The query is reopened on the earlier
    // statement, so SqlLines and PreviousSQL equal good and two rows remain.
    EXPECT_FALSE(q->ApplySQL(false));
    EXPECT_FALSE(q->LastError().isEmpty());
    EXPECT_TRUE(q->Active());
    EXPECT_EQ(SqlLines(*q), good);
    EXPECT_EQ(q->PreviousSQL(), good);
    EXPECT_EQ(column(*q, QStringLiteral("NAME")).size(), 2);

    // A refused condition: the same.
    q->ZFrom()->Assign(QStringList{QStringLiteral("PEOPLE")});
    // '>>' is refused as an operator, as in BuildSqlTest, with the same fallback.
    q->ZWhere()->Assign(QStringList{QStringLiteral("QTY >> 100")});
    EXPECT_FALSE(q->ApplySQL(false));
    EXPECT_TRUE(q->Active());
    EXPECT_EQ(column(*q, QStringLiteral("NAME")).size(), 2);

    // A cancelled dialog leaves the query open on its previous statement.
    DialogScript dialog;
    // The scripted dialog is dismissed, so asking for the value fails the build.
    dialog.cancel();
    q->ZWhere()->Assign(QStringList{QStringLiteral("NAME = [ASK FOR  VALUE]")});
    EXPECT_FALSE(q->ApplySQL(false));
    EXPECT_TRUE(q->Active());
    EXPECT_EQ(SqlLines(*q), good);
}

TEST_F(ApplySql, WithoutTablesNothingChangesAndClosedQueriesOnlyBuild)
{
    auto q = makeQuery(QStringLiteral("PEOPLE"));
    ASSERT_TRUE(q->ApplySQL(true));
    const QStringList open = SqlLines(*q);
    // A FROM list of blanks names no table. ApplySQL fails and leaves the open statement as it
    // was.
    q->ZFrom()->Assign(QStringList{QStringLiteral("  ")});
    EXPECT_FALSE(q->ApplySQL(true));
    EXPECT_TRUE(q->Active());
    EXPECT_EQ(SqlLines(*q), open);

    q->Close();
    q->ZFrom()->Assign(QStringList{QStringLiteral("PEOPLE")});
    q->ZWhere()->Assign(QStringList{QStringLiteral("ID = 1")});
    // On a closed query ApplySQL(false) builds the statement without opening it. OpenDataSet opens
    // it afterwards.
    EXPECT_TRUE(q->ApplySQL(false));
    EXPECT_FALSE(q->Active());
    // Entry 3 is the condition, after SELECT, FROM and "WHERE (". The 1 is bound, not written into
    // the text.
    EXPECT_EQ(SqlLines(*q).value(3), QStringLiteral("  ID = :QVBIND_1"));
    q->OpenDataSet();
    EXPECT_EQ(column(*q, QStringLiteral("NAME")), QStringList{QStringLiteral("Rossi")});
}

TEST_F(ApplySql, HostileValuesAreFoundAsData)
{
    auto q = makeQuery(QStringLiteral("PEOPLE"));
    struct Case {
        QString condition;
        QStringList names;
    };
    const Case cases[] = {
        {QStringLiteral("NAME = 'O''Brien'"), {QStringLiteral("O'Brien")}},
        {QStringLiteral("NAME = 'O'Brien'"), {QStringLiteral("O'Brien")}}, // stored without doubling
        {QStringLiteral("NAME = 'x' OR '1'='1'"), {QStringLiteral("x' OR '1'='1")}},
        {QStringLiteral("NAME = x' OR '1'='1"), {QStringLiteral("x' OR '1'='1")}},
        {QStringLiteral("NAME LIKE 'O%'"), {QStringLiteral("O'Brien")}},
    };
    for (const Case& c : cases) {
        // Each condition is reopened. The value, quoted or not, is bound whole, so only the row
        // whose name equals the full text matches.
        q->ZWhere()->Assign(QStringList{c.condition});
        ASSERT_TRUE(q->ApplySQL(true)) << c.condition.toStdString() << ": " << q->LastError().toStdString();
        EXPECT_EQ(column(*q, QStringLiteral("NAME")), c.names) << c.condition.toStdString();
    }
    // An asked value typed by the user is data as well.
    DialogScript dialog;
    // The typed answer with its quotes reaches the database as one value.
    dialog.acceptWith({QStringLiteral("x' OR '1'='1")});
    q->ZWhere()->Assign(QStringList{QStringLiteral("NAME = '[ASK FOR  VALUE]'")});
    ASSERT_TRUE(q->ApplySQL(true));
    EXPECT_EQ(column(*q, QStringLiteral("NAME")), QStringList{QStringLiteral("x' OR '1'='1")});
}

TEST_F(ApplySql, DatesAndNumbersReachTheDatabaseInItsOwnForms)
{
    auto q = makeQuery(QStringLiteral("PEOPLE"));
    // Fixed clock on 2024-03-25: THIS DAY matches Rossi, YESTERDAY (03-24) matches Verdi, and THIS
    // YEAR BEGIN (2024-01-01) matches both.
    q->Clock = [] { return EncodeDate(2024, 3, 25) + EncodeTime(9, 0, 0, 0); };
    struct Case {
        QString condition;
        QStringList names;
    };
    const Case cases[] = {
        {QStringLiteral("BORN = [THIS  DAY]"), {QStringLiteral("Rossi")}},
        {QStringLiteral("BORN = '[YESTERDAY]'"), {QStringLiteral("Verdi")}},
        {QStringLiteral("BORN >= [THIS YEAR BEGIN]"), {QStringLiteral("Rossi"), QStringLiteral("Verdi")}},
        {QStringLiteral("BORN = '01/01/1990'"), {QStringLiteral("O'Brien")}}, // month-first date text
        {QStringLiteral("PRICE = 3.75"), {QStringLiteral("x' OR '1'='1")}},
        {QStringLiteral("BORN IS NULL"), {QStringLiteral("x' OR '1'='1")}},
    };
    for (const Case& c : cases) {
        q->ZWhere()->Assign(QStringList{c.condition});
        ASSERT_TRUE(q->ApplySQL(true)) << c.condition.toStdString() << ": " << q->LastError().toStdString();
        EXPECT_EQ(column(*q, QStringLiteral("NAME")), c.names) << c.condition.toStdString();
    }
    // A number typed with the locale's decimal comma is read as a number.
    TFormatSettings comma = TestFormat();
    comma.DecimalSeparator = QLatin1Char(',');
    comma.ThousandSeparator = QLatin1Char('.');
    // The override lasts to the end of the test. With ',' as decimal separator and '.' for
    // thousands, 3,75 is read as 3.75.
    TFormatSettingsOverride useComma(comma);
    q->ZWhere()->Assign(QStringList{QStringLiteral("PRICE = 3,75")});
    ASSERT_TRUE(q->ApplySQL(true)) << q->LastError().toStdString();
    EXPECT_EQ(column(*q, QStringLiteral("NAME")), QStringList{QStringLiteral("x' OR '1'='1")});
}

} // namespace
