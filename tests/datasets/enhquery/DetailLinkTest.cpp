// Detail queries filtered on the master's current record, and the linked
// dataset kept on the same record and written with it.

#include "QueryTestSupport.h"

#include "platform/classlib/DateTime.h"
#include "platform/classlib/ScriptedUiService.h"

namespace {

// CUST is the master and ORD the detail, and they share the columns CUSTNO, NAME, SINCE and ZONE
// so that any of them can serve as the detail key. The rows include null keys and a name
// containing quotes.
class DetailLink : public SqliteQueryTest {
protected:
    void SetUp() override
    {
        SqliteQueryTest::SetUp();
        exec(QStringLiteral("CREATE TABLE CUST (CUSTNO INTEGER PRIMARY KEY, NAME VARCHAR(30), SINCE DATE, ZONE INTEGER)"));
        exec(QStringLiteral("INSERT INTO CUST VALUES (1, 'Rossi', '2024-03-25', 1), (2, 'O''Brien', '2020-01-02', NULL), "
                            "(3, 'Verdi', NULL, 2)"));
        exec(QStringLiteral("CREATE TABLE ORD (ORDNO INTEGER PRIMARY KEY, CUSTNO INTEGER, NAME VARCHAR(30), "
                            "SINCE DATE, ZONE INTEGER)"));
        // Order 13 has a null CUSTNO and zone 3, so no customer's key ever selects it.
        exec(QStringLiteral("INSERT INTO ORD VALUES (10, 1, 'Rossi', '2024-03-25', 1), (11, 1, 'Rossi', '2024-03-26', 1), "
                            "(12, 2, 'O''Brien', '2020-01-02', NULL), (13, NULL, 'x'' OR ''1''=''1', NULL, 3)"));
        // Both queries are ordered by key, so master row positions and the expected ORDNO lists
        // are fixed.
        master = makeQuery(QStringLiteral("CUST"));
        master->ZOrderBy()->Add(QStringLiteral("CUSTNO"));
        detail = makeQuery(QStringLiteral("ORD"));
        detail->ZOrderBy()->Add(QStringLiteral("ORDNO"));
    }
    void TearDown() override
    {
        detail.reset();
        master.reset();
        SqliteQueryTest::TearDown();
    }
    // The detail is never opened here. It reads whatever rows the master's filtering last left in
    // it.
    QStringList orders() { return column(*detail, QStringLiteral("ORDNO")); }

    std::unique_ptr<TEnhQuery> master, detail;
};

TEST_F(DetailLink, DetailsFollowTheMastersRecordWithBoundKeysOfEveryType)
{
    // The detail link and key are set before the master opens, so opening already filters the
    // detail for the first customer, giving orders 10 and 11.
    master->SetDetailQuery(detail.get());
    master->SetDetailIndex(QStringLiteral("CUSTNO"));
    ASSERT_TRUE(master->ApplySQL(true));
    EXPECT_EQ(orders(), (QStringList{QStringLiteral("10"), QStringLiteral("11")}));
    master->Next();
    EXPECT_EQ(orders(), QStringList{QStringLiteral("12")});

    struct Case {
        const char* index;
        int masterRow; // 0-based
        QStringList orders;
    };
    const Case cases[] = {
        {"NAME", 1, {QStringLiteral("12")}},                                // a name with a quote
        {"SINCE", 0, {QStringLiteral("10")}},                               // a date, bound as a date
        {"ZONE", 1, {QStringLiteral("12")}},                                // a null key: IS NULL
        {"CUSTNO;NOPE;ZONE", 0, {QStringLiteral("10"), QStringLiteral("11")}}, // unknown key left out
    };
    // Each case repositions the master with First plus MoveBy and then refreshes explicitly. For
    // example, SINCE at row 0 takes 2024-03-25 and matches order 10 but not 11, which is dated the
    // 26th. "CUSTNO;NOPE;ZONE" matches on customer 1 and zone 1 and skips the unknown NOPE.
    for (const Case& c : cases) {
        master->SetDetailIndex(QString::fromUtf8(c.index));
        master->First();
        master->MoveBy(c.masterRow);
        master->RefreshDetails();
        EXPECT_EQ(orders(), c.orders) << c.index;
    }
    // The statement carries no value of the master's record.
    EXPECT_FALSE(detail->SQL()->Text().contains(QStringLiteral("Rossi")));
}

TEST_F(DetailLink, TheSecondDetailFollowsTooAndFreeStatementsAreLeftAlone)
{
    auto second = makeQuery(QStringLiteral("ORD"));
    second->SetFreeSQL(true);
    second->SQL()->SetText(QStringLiteral("SELECT * FROM ORD"));
    master->SetDetailQuery(detail.get());
    master->SetDetailIndex(QStringLiteral("CUSTNO"));
    master->SetDetailQuery2(second.get());
    master->SetDetailIndex2(QStringLiteral("CUSTNO"));
    ASSERT_TRUE(master->ApplySQL(true));
    // A free-SQL detail is skipped when the master opens, so it stays closed.
    EXPECT_FALSE(second->Active()); // a free statement is not filtered
    // Once free SQL is cleared, the next master move filters this detail just like the first one,
    // leaving order 12.
    second->SetFreeSQL(false);
    master->Next();
    EXPECT_EQ(column(*second, QStringLiteral("ORDNO")), QStringList{QStringLiteral("12")});
    EXPECT_EQ(orders(), QStringList{QStringLiteral("12")});

    // Freeing a detail clears the reference.
    second.reset();
    // Destroying the second detail nulls the master's reference, so later moves do not touch the
    // freed query.
    EXPECT_EQ(master->DetailQuery2(), nullptr);
    master->Next();
    // The master is now on customer 3, and no order carries CUSTNO 3.
    EXPECT_TRUE(orders().isEmpty());
}

// ARCH holds two of the three customers, leaving customer 2 without a linked record. The master is
// reopened after linking so the archive starts on customer 1.
class Linked : public DetailLink {
protected:
    void SetUp() override
    {
        DetailLink::SetUp();
        exec(QStringLiteral("CREATE TABLE ARCH (CUSTNO INTEGER PRIMARY KEY, NAME VARCHAR(30), ZONE INTEGER)"));
        exec(QStringLiteral("INSERT INTO ARCH VALUES (1, 'Rossi', 1), (3, 'Verdi', 2)"));
        archive = makeQuery(QStringLiteral("ARCH"));
        archive->SetRequestLive(true);
        ASSERT_TRUE(archive->ApplySQL(true));
        master->SetRequestLive(true);
        master->SetLinkedDataSet(archive.get());
        master->SetLinkedIndex(QStringLiteral("CUSTNO"));
        ASSERT_TRUE(master->ApplySQL(true));
    }
    void TearDown() override
    {
        // The master, which points at the archive, is released before the archive.
        master.reset();
        archive.reset();
        DetailLink::TearDown();
    }
    // A fresh query rereads ARCH, so the result shows what was written to the table as "key:name"
    // in key order.
    QStringList archived()
    {
        std::unique_ptr<TEnhQuery> check = makeQuery(QStringLiteral("ARCH"));
        check->ZOrderBy()->Add(QStringLiteral("CUSTNO"));
        check->ApplySQL(true);
        QStringList out;
        for (check->First(); !check->Eof(); check->Next())
            out << check->FieldByName(QStringLiteral("CUSTNO"))->AsString() + QLatin1Char(':')
                       + check->FieldByName(QStringLiteral("NAME"))->AsString();
        return out;
    }

    std::unique_ptr<TEnhQuery> archive;
};

TEST_F(Linked, TheLinkedDatasetFollowsTheCurrentRecord)
{
    EXPECT_EQ(archive->FieldByName(QStringLiteral("CUSTNO"))->AsInteger(), 1);
    master->Last();
    EXPECT_EQ(archive->FieldByName(QStringLiteral("CUSTNO"))->AsInteger(), 3);
    // When nothing matches, SyncLinkedDataSet answers false and the archive stays on its previous
    // record, customer 3.
    master->Prior(); // customer 2 has no archive record: nothing found
    EXPECT_FALSE(master->SyncLinkedDataSet());
    EXPECT_EQ(archive->FieldByName(QStringLiteral("CUSTNO"))->AsInteger(), 3);
}

TEST_F(Linked, EditsReachTheLinkedRecordOnlyWhenItWasFound)
{
    master->SetLinkedUpdate(true);
    master->Edit();
    master->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Rossini"));
    master->Post();
    EXPECT_EQ(archived(), (QStringList{QStringLiteral("1:Rossini"), QStringLiteral("3:Verdi")}));

    // Customer 2 is not archived: its edit must not land on another record.
    master->Next();
    master->Edit();
    master->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Changed"));
    // Posting while no linked record was found throws EDatabaseError. Cancel then leaves edit
    // mode, and the archive is unchanged.
    EXPECT_THROW(master->Post(), EDatabaseError);
    master->Cancel();
    EXPECT_EQ(archived(), (QStringList{QStringLiteral("1:Rossini"), QStringLiteral("3:Verdi")}));

    // A changed key still finds the record by the key it had.
    master->Last();
    master->Edit();
    // The archive row is found by the old key 3 and rewritten with 30.
    master->FieldByName(QStringLiteral("CUSTNO"))->SetAsInteger(30);
    master->Post();
    EXPECT_EQ(archived(), (QStringList{QStringLiteral("1:Rossini"), QStringLiteral("30:Verdi")}));
}

TEST_F(Linked, InsertsAppendAndDeletesRemoveTheLinkedRecord)
{
    master->SetLinkedUpdate(true);
    master->Append();
    master->FieldByName(QStringLiteral("CUSTNO"))->SetAsInteger(4);
    master->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Bianchi"));
    master->Post();
    EXPECT_EQ(archived(), (QStringList{QStringLiteral("1:Rossi"), QStringLiteral("3:Verdi"), QStringLiteral("4:Bianchi")}));
    master->First();
    // Deleting customer 1 also removes its archive row.
    master->Delete();
    EXPECT_EQ(archived(), (QStringList{QStringLiteral("3:Verdi"), QStringLiteral("4:Bianchi")}));
    // A record without archive entry is deleted alone.
    master->First(); // customer 2
    ASSERT_EQ(master->FieldByName(QStringLiteral("CUSTNO"))->AsInteger(), 2);
    master->Delete();
    EXPECT_EQ(archived(), (QStringList{QStringLiteral("3:Verdi"), QStringLiteral("4:Bianchi")}));
    // Closing the query closes the linked dataset it writes to.
    master->Close();
    EXPECT_FALSE(archive->Active());
}

TEST_F(Linked, AnErrorWhileLocatingIsShownAndAnswersFalse)
{
    // The scripted UI collects the messages instead of showing them, so their count and text can
    // be checked.
    ScriptedUiService ui;
    TUiServiceOverride use(ui);
    master->SetLinkedIndex(QStringLiteral("NOPE"));
    EXPECT_FALSE(master->SyncLinkedDataSet());
    // SetLinkedIndex syncs at once and fails on NOPE, then the explicit sync fails again, which
    // gives two messages.
    ASSERT_EQ(ui.questions().size(), 2u); // setting the index synchronises too
    for (const auto& q : ui.questions())
        EXPECT_TRUE(q.text.contains(QStringLiteral("NOPE")));
}

} // namespace
