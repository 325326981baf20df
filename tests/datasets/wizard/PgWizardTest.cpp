// The wizard on PostgreSQL: the statement its pages build runs on the
// server, with names folded as the server folds them (plain names bare,
// names with capitals quoted) in every clause.

#include "WizardTestSupport.h"

#include "PgServer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Drives the SQL wizard against a live PostgreSQL server and checks both the statement its pages
// show and the clause lists OK writes into the target query. SetUp passes REQUIRE_PG_SERVER,
// rebuilds the public schema with a sales table whose "Amount" column has a capital, seeds four
// rows, and opens the wizard on a TEnhQuery bound to the same PGWIZ database. TearDown releases
// the members in the reverse order of creation: the driver is built on the wizard and the wizard
// points at target, so both must go before target and the database. serverColumn runs a statement
// on its own query, so each result is read back from the server.
class PgWizard : public ::testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_PG_SERVER();
        db = std::make_unique<TDatabase>();
        PgServer::configure(*db, QStringLiteral("PGWIZ"), PgServer::password());
        db->Open();
        // Dropping and recreating the schema gives each test the same four rows: the doubled quote
        // stores the note O'Brien, row 3 has a NULL note, and the Amounts 10, 4, 7 and 1 sum to
        // 22.
        for (const char* sql : {
                 "DROP SCHEMA IF EXISTS public CASCADE", "CREATE SCHEMA public",
                 "CREATE TABLE sales (id integer primary key, region varchar(10), \"Amount\" float8, note text)",
                 "INSERT INTO sales VALUES (1, 'north', 10, 'O''Brien'), (2, 'south', 4, 'x'), "
                 "(3, 'north', 7, NULL), (4, 'south', 1, 'y')",
             })
            db->Execute(QString::fromUtf8(sql));
        target = std::make_unique<TEnhQuery>();
        target->SetDatabaseName(QStringLiteral("PGWIZ"));
        // Installed before the wizard is built, so every message the wizard shows is recorded in
        // ui, which messages() reads.
        useUi = std::make_unique<TUiServiceOverride>(ui);
        wizard = std::make_unique<TFormSQLWizard>();
        wizard->TargetQuery = target.get();
        wizard->QueryName = QStringLiteral("Q");
        wizard->show();
        drive = std::make_unique<WizardDriver>(*wizard);
    }
    void TearDown() override
    {
        drive.reset();
        wizard.reset();
        target.reset();
        useUi.reset();
        db.reset();
    }
    // Joins every recorded message with "; " for use in failure output.
    QString messages() const
    {
        QStringList texts;
        for (const auto& q : ui.questions())
            texts << q.text;
        return texts.join(QStringLiteral("; "));
    }
    // Opens a separate TQuery on PGWIZ and returns the texts of one column, so the check sees what
    // the server returns.
    QStringList serverColumn(const QString& sql, const QString& field)
    {
        TQuery q;
        q.SetDatabaseName(QStringLiteral("PGWIZ"));
        q.SQL()->SetText(sql);
        q.Open();
        return ColumnTexts(q, field);
    }

    std::unique_ptr<TDatabase> db;
    std::unique_ptr<TEnhQuery> target;
    ScriptedUiService ui;
    std::unique_ptr<TUiServiceOverride> useUi;
    std::unique_ptr<TFormSQLWizard> wizard;
    std::unique_ptr<WizardDriver> drive;
};

} // namespace

TEST_F(PgWizard, SelectionWithConditionsAndOrderRunsOnTheServer)
{
    drive->chooseTable(QStringLiteral("sales"));
    drive->checkField(QStringLiteral("note"));
    drive->checkField(QStringLiteral("Amount"));
    drive->addCondition(QStringLiteral("Amount"), QStringLiteral(">"), QStringLiteral("2"));
    drive->addOrder(QStringLiteral("Amount"), true);
    const QString shown = drive->queryText();
    // Amount > 2 drops row 4 (Amount 1), and descending order gives 10, 7, 4; the field is looked
    // up as "Amount" because a quoted name keeps its capitals.
    EXPECT_EQ(serverColumn(shown, QStringLiteral("Amount")), (QStringList{"10", "7", "4"})) << shown.toStdString();

    wizard->BtnOk()->click();
    ASSERT_EQ(wizard->result(), QDialog::Accepted) << messages().toStdString();
    // The select list follows the table's column order (Amount before note), not the order the
    // boxes were ticked; only the name with a capital is quoted.
    EXPECT_EQ(target->ZSelect()->toQStringList(), (QStringList{"\"Amount\"", "note"}));
    EXPECT_EQ(target->ZOrderBy()->toQStringList(), QStringList{"\"Amount\" DESC"});
    ASSERT_TRUE(target->ApplySQL(true)) << target->LastError().toStdString();
    // Notes in descending Amount order: 10 gives O'Brien, 7 gives the NULL shown as <null>, 4
    // gives x.
    EXPECT_EQ(ColumnTexts(*target, QStringLiteral("note")), (QStringList{"O'Brien", "<null>", "x"}));
}

TEST_F(PgWizard, GroupedAverageWithATextConditionRunsOnTheServer)
{
    drive->chooseTable(QStringLiteral("sales"));
    drive->checkField(QStringLiteral("region"));
    drive->addCalc(QStringLiteral("Average"), QStringLiteral("Amount"));
    drive->addCalc(QStringLiteral("Count"), QStringLiteral("id"));
    drive->addGroup(QStringLiteral("region"));
    drive->addOrder(QStringLiteral("region"), false);
    drive->addCondition(QStringLiteral("note"), QStringLiteral("<>"), QStringLiteral("O'Brien"));
    const QString shown = drive->queryText();
    // The quoted column goes inside AVG while the alias is written bare in capitals.
    EXPECT_TRUE(shown.contains(QStringLiteral("AVG(\"Amount\") As AVG_AMOUNT"))) << shown.toStdString();
    // The server folds the bare alias AVG_AMOUNT to avg_amount. note <> 'O''Brien' is not true for
    // row 1 or for the NULL note of row 3, leaving rows 2 and 4, both south: (4 + 1) / 2 = 2.5.
    EXPECT_EQ(serverColumn(shown, QStringLiteral("avg_amount")), (QStringList{"2.5"})) << shown.toStdString();

    wizard->BtnOk()->click();
    ASSERT_EQ(wizard->result(), QDialog::Accepted) << messages().toStdString();
    ASSERT_TRUE(target->ApplySQL(true)) << target->LastError().toStdString();
    EXPECT_EQ(ColumnTexts(*target, QStringLiteral("region")), QStringList{"south"});
    // Count over the same two south rows gives 2; the alias is read in the folded lower case.
    EXPECT_EQ(ColumnTexts(*target, QStringLiteral("count_id")), QStringList{"2"});
}

TEST_F(PgWizard, ScriptTestIsRolledBackOnTheServer)
{
    // ScriptMode has to be set before the wizard is shown, so the fixture's wizard is replaced by
    // a fresh one.
    wizard.reset();
    wizard = std::make_unique<TFormSQLWizard>();
    wizard->TargetQuery = target.get();
    wizard->QueryName = QStringLiteral("S");
    wizard->ScriptMode = true;
    wizard->show();
    wizard->MemoSQL()->setPlainText(QStringLiteral("UPDATE sales SET \"Amount\" = 0"));
    EXPECT_TRUE(wizard->BtnTestSQLClick()) << messages().toStdString();
    // The test run reports the four rows the UPDATE touched.
    EXPECT_TRUE(messages().contains(QStringLiteral("4 rows changed"))) << messages().toStdString();
    // The sum is still 10 + 4 + 7 + 1 = 22, so the UPDATE made during the test was rolled back on
    // the server.
    EXPECT_EQ(serverColumn(QStringLiteral("SELECT SUM(\"Amount\") AS s FROM sales"), QStringLiteral("s")),
              QStringList{"22"});
}
