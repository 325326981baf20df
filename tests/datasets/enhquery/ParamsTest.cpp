// Typed parameters: the type and default from the name's first letter,
// the two default date parameters, the asking dialog, and the values
// bound in the type of the parameter.

#include "QueryTestSupport.h"

#include "platform/classlib/DateTime.h"

namespace {

// Three rows in T: only N = 1 and N = 12 are for 'Rossi', dated 2024-03-25 and 2024-04-01, and the
// conditions below choose among them.
class Params : public SqliteQueryTest {
protected:
    void SetUp() override
    {
        SqliteQueryTest::SetUp();
        exec(QStringLiteral("CREATE TABLE T (N INTEGER, S VARCHAR(20), P FLOAT, D DATE)"));
        exec(QStringLiteral("INSERT INTO T VALUES (1, 'Rossi', 2.5, '2024-03-25'), (2, 'Verdi', 9.0, '2023-01-01'), "
                            "(12, 'Rossi', 3.5, '2024-04-01')"));
    }
    // A query whose statement is `sql` as written rather than one built from its clause lists; it
    // is not opened here.
    std::unique_ptr<TEnhQuery> freeQuery(const QString& sql)
    {
        auto q = makeQuery(QStringLiteral("T"));
        q->SetFreeSQL(true);
        q->SQL()->SetText(sql);
        return q;
    }
};

TEST_F(Params, TypesAndDefaultsFollowTheFirstLetterAndAnswersAreTyped)
{
    // :Other appears twice but gives one dialog row, so five names make five rows; its first
    // letter names no type, so it is a string, and its default "*" is left unanswered.
    auto q = freeQuery(QStringLiteral("SELECT * FROM T WHERE D >= :dFrom AND N < :iMax AND P > :fMin AND S = :sName "
                                      "AND :Other = :Other"));
    DialogScript dialog;
    dialog.acceptWith([](TFormQueryParms& form) {
        form.SetCell(0, TFormQueryParms::ColValue, QStringLiteral("03/25/2024"));
        form.SetCell(1, TFormQueryParms::ColValue, QStringLiteral("20"));
        form.SetCell(2, TFormQueryParms::ColValue, QStringLiteral("2"));
        form.SetCell(3, TFormQueryParms::ColValue, QStringLiteral("Rossi"));
    });
    ASSERT_TRUE(q->ApplySQL(true)) << q->LastError().toStdString();
    // Rows: the name without its first letter, the type label, the value
    // (date rows show the picker's value), the type label again.
    ASSERT_EQ(dialog.lastRows().size(), 5);
    EXPECT_EQ(dialog.lastRows()[1], QStringLiteral("Max | (Integer) | 20 | (Integer)"));
    EXPECT_EQ(dialog.lastRows()[4], QStringLiteral("ther | (String) | * | (String)"));
    EXPECT_EQ(FieldTypeIdent(q->ParamByName(QStringLiteral("dFrom"))->DataType()), QStringLiteral("ftDate"));
    EXPECT_EQ(q->ParamByName(QStringLiteral("dFrom"))->Value().toDateTime(), EncodeDate(2024, 3, 25));
    EXPECT_EQ(q->ParamByName(QStringLiteral("iMax"))->Value().toInt(), 20);
    EXPECT_EQ(q->ParamByName(QStringLiteral("fMin"))->DataType(), ftFloat);
    // Worked: D >= 2024-03-25, N < 20, P > 2 and S = 'Rossi' keep N = 1 and N = 12; N = 2 fails on
    // both name and date, and the untouched :Other = :Other compares "*" with itself.
    EXPECT_EQ(column(*q, QStringLiteral("N")), (QStringList{QStringLiteral("1"), QStringLiteral("12")}));
}

TEST_F(Params, TheDefaultDateParametersAloneOpenWithoutAsking)
{
    DialogScript dialog; // no answers
    auto q = freeQuery(QStringLiteral("SELECT * FROM T WHERE D BETWEEN :dDefaultDTFrom AND :dDefaultDTTo"));
    q->SetDefDTFrom(EncodeDate(2024, 3, 1));
    q->SetDefDTTo(EncodeDate(2024, 3, 31));
    // BETWEEN 2024-03-01 and 2024-03-31 keeps only the row dated 2024-03-25; the script holds no
    // answer, so any dialog shown would fail the test.
    ASSERT_TRUE(q->ApplySQL(true)) << q->LastError().toStdString();
    EXPECT_EQ(column(*q, QStringLiteral("N")), QStringList{QStringLiteral("1")});
    EXPECT_EQ(q->ParamByName(QStringLiteral("dDefaultDTTo"))->Value().toDateTime(), EncodeDate(2024, 3, 31));
    EXPECT_EQ(dialog.shown(), 0);
}

// Every new query, the first and the later ones alike, ranges from
// yesterday to tomorrow.
TEST_F(Params, ANewQuerysDefaultDatesAreAroundToday)
{
    for (int made = 0; made < 2; ++made) {
        TEnhQuery q;
        EXPECT_EQ(q.DefDTFrom(), Date() - 1) << "query " << made;
        EXPECT_EQ(q.DefDTTo(), Date() + 1) << "query " << made;
    }
}

TEST_F(Params, IgnoreParamsKeepsTheDefaultsAndCancelKeepsThePreviousStatement)
{
    auto q = freeQuery(QStringLiteral("SELECT * FROM T WHERE N > :iMin"));
    {
        // The inner script is destroyed before the second one is made, so ExecDialog is restored
        // in order and each script checks only its own unused answers.
        DialogScript dialog;
        q->SetIgnoreParams(true);
        ASSERT_TRUE(q->ApplySQL(true));
        EXPECT_EQ(column(*q, QStringLiteral("N")).size(), 3); // iMin = 0
        EXPECT_EQ(dialog.shown(), 0);
    }
    q->SetIgnoreParams(false);
    DialogScript dialog;
    dialog.cancel();
    // Cancelling makes ApplySQL fail but leaves the dataset open with the three rows from the run
    // that ignored parameters.
    EXPECT_FALSE(q->ApplySQL(true));
    EXPECT_TRUE(q->Active());
    EXPECT_EQ(column(*q, QStringLiteral("N")).size(), 3);
}

TEST_F(Params, ConditionValuesAreNeverAskedAsParameters)
{
    DialogScript dialog; // no answers
    auto q = makeQuery(QStringLiteral("T"));
    // Both lines hold literal values; the query opens without a dialog and keeps only N = 12, the
    // Rossi row above 1.
    q->ZWhere()->Add(QStringLiteral("S = 'Rossi'"));
    q->ZWhere()->Add(QStringLiteral("N > 1"));
    ASSERT_TRUE(q->ApplySQL(true)) << q->LastError().toStdString();
    EXPECT_EQ(column(*q, QStringLiteral("N")), QStringList{QStringLiteral("12")});
    EXPECT_EQ(dialog.shown(), 0);
}

} // namespace
