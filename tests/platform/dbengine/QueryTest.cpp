/*
 * Tests TQuery and TTable against the SQLite fixture. The fixture adds CUSTOMER with a unique NAME
 * index, ORDERS, and a keyless NOTES table. Each test opens datasets on the TESTDB alias and
 * checks row counting, fetching on demand, when a result is editable, posting, cached updates,
 * bookmarks, transactions, parameters, master-detail links, field links, locating and filtering.
 * Stored results are mostly checked by reading a column back through a fresh query with
 * ColumnTexts.
 */
#include "DbTestSupport.h"

#include "platform/dbengine/DataSource.h"
#include "platform/dbengine/Table.h"
#include "support/QStringPrinter.h"

namespace {

class QueryFixture : public SqliteFixture {
protected:
    // The base SetUp runs first so that the database is open before any table is created. The data
    // are three customers, three orders (two for customer 1, one for customer 3) and two notes.
    void SetUp() override
    {
        SqliteFixture::SetUp();
        exec(QStringLiteral("CREATE TABLE CUSTOMER (CUSTNO INTEGER PRIMARY KEY, NAME VARCHAR(30) NOT NULL, CITY VARCHAR(20))"));
        exec(QStringLiteral("CREATE UNIQUE INDEX CUST_NAME ON CUSTOMER (NAME)"));
        exec(QStringLiteral("INSERT INTO CUSTOMER VALUES (1, 'Rossi', 'Rome'), (2, 'Bianchi', 'Milan'), (3, 'Verdi', 'Rome')"));
        exec(QStringLiteral("CREATE TABLE ORDERS (ORDERNO INTEGER PRIMARY KEY, CUSTNO INTEGER, AMOUNT FLOAT)"));
        exec(QStringLiteral("INSERT INTO ORDERS VALUES (10, 1, 5.5), (11, 1, 7.0), (12, 3, 1.0)"));
        exec(QStringLiteral("CREATE TABLE NOTES (TXT VARCHAR(20))")); // no key: rows known by rowid
        exec(QStringLiteral("INSERT INTO NOTES VALUES ('a'), ('b')"));
    }
};

// The count a dataset asks the database for before it fetches, made
// callable.
template <class DataSetClass>
class CountingDataSet : public DataSetClass {
public:
    using DataSetClass::SourceRecordCount;
};

// A query's and a table's source count: their rows, and none (-1, the rows
// are then fetched instead) once the count fails, never an error.
TEST_F(QueryFixture, SourceCountsGiveTheRowsAndNoneWhenTheCountFails)
{
    // CountingDataSet only makes SourceRecordCount public. Two orders have an amount above 2 (5.5
    // and 7.0), and the table holds three rows in all.
    CountingDataSet<TQuery> q;
    q.SetDatabaseName(QStringLiteral("TESTDB"));
    q.SQL()->SetText(QStringLiteral("SELECT * FROM ORDERS WHERE AMOUNT > 2"));
    q.Open();
    CountingDataSet<TTable> t;
    t.SetDatabaseName(QStringLiteral("TESTDB"));
    t.SetTableName(QStringLiteral("ORDERS"));
    t.Open();
    EXPECT_EQ(q.SourceRecordCount(), 2);
    EXPECT_EQ(t.SourceRecordCount(), 3);
    // Every row read, so that nothing holds the table it drops.
    q.Last();
    t.Last();
    // Once the table is gone the count statement fails, and both datasets answer -1 rather than
    // throwing.
    exec(QStringLiteral("DROP TABLE ORDERS"));
    EXPECT_EQ(q.SourceRecordCount(), -1);
    EXPECT_EQ(t.SourceRecordCount(), -1);
}

TEST_F(QueryFixture, ABigResultIsFetchedOnlyAsFarAsItIsRead)
{
    exec(QStringLiteral("CREATE TABLE BIG (N INTEGER, S VARCHAR(20))"));
    // The recursive CTE fills BIG with N = 1 to 50000 and S = 'row N'.
    exec(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 50000) "
                        "INSERT INTO BIG SELECT x, 'row ' || x FROM c"));
    auto q = query(QStringLiteral("SELECT * FROM BIG ORDER BY N"));
    // After 100 Next calls, fewer than 1000 rows may have been fetched, and VisibleRowCount must
    // report the result as incomplete.
    for (int i = 0; i < 100; ++i)
        q->Next();
    bool complete = true;
    EXPECT_LT(q->VisibleRowCount(0, &complete), 1000);
    EXPECT_FALSE(complete);
    EXPECT_EQ(q->RecordCount(), 50000); // counted by the database
    // Asking for RecordCount does not fetch the rest: the fetched count stays below 1000
    // afterwards.
    EXPECT_LT(q->VisibleRowCount(0, &complete), 1000);
    // Counted without the ordering, which changes which rows a LIMIT keeps
    // but never how many.
    auto page = query(QStringLiteral("SELECT * FROM BIG ORDER BY S DESC LIMIT 20000 OFFSET 40000"));
    // OFFSET 40000 of 50000 rows leaves 10000, fewer than the LIMIT of 20000, so the count is
    // 10000.
    EXPECT_EQ(page->RecordCount(), 10000);
    EXPECT_LT(page->VisibleRowCount(0, &complete), 1000);
    EXPECT_FALSE(complete);
    // The rows held after about a hundred reads must take less than 1 MiB (1 << 20 bytes).
    EXPECT_LT(q->RowMemoryBytes(), size_t(1) << 20);
    // A write on the connection takes the statement back; reading goes on
    // where it was, without the rest of the rows piling up in memory.
    db->Execute(QStringLiteral("INSERT INTO NOTES VALUES ('meanwhile')"));
    q->Next();
    // The query opened on N = 1 and 100 Next calls reached N = 101, so the next row after the
    // write must be N = 102.
    EXPECT_EQ(q->FieldByName(QStringLiteral("N"))->AsInteger(), 102);
    EXPECT_LT(q->RowMemoryBytes(), size_t(1) << 20);
    q->Last();
    EXPECT_EQ(q->FieldByName(QStringLiteral("N"))->AsInteger(), 50000);
    // RecNo counts from 1, so the last of 50000 rows is record 50000, and Prior steps back to row
    // 49999.
    EXPECT_EQ(q->RecNo(), 50000);
    q->Prior();
    EXPECT_EQ(q->FieldByName(QStringLiteral("S"))->AsString(), QStringLiteral("row 49999"));
}

TEST_F(QueryFixture, LiveOnlyForOneTableWhoseRowsCanBeIdentified)
{
    struct Case {
        const char* sql;
        bool live;
    };
    // A result is live only over one table whose rows can be told apart, by a key or by the hidden
    // rowid. Joins, DISTINCT and GROUP BY results are not live.
    const Case cases[] = {
        {"SELECT * FROM CUSTOMER", true},
        {"SELECT NAME, CUSTNO FROM CUSTOMER WHERE CITY = 'Rome' ORDER BY NAME", true},
        {"SELECT NAME FROM CUSTOMER", true}, // the hidden rowid identifies the rows
        {"SELECT * FROM NOTES", true},
        {"SELECT C.NAME, O.AMOUNT FROM CUSTOMER C JOIN ORDERS O ON O.CUSTNO = C.CUSTNO", false},
        {"SELECT DISTINCT CITY FROM CUSTOMER", false},
        {"SELECT CITY, COUNT(*) AS N FROM CUSTOMER GROUP BY CITY", false},
    };
    for (const Case& c : cases) {
        auto q = query(QString::fromLatin1(c.sql), true);
        EXPECT_EQ(q->CanModify(), c.live) << c.sql;
        // Without RequestLive no result is modifiable, and Edit throws whatever the text.
        auto ro = query(QString::fromLatin1(c.sql), false);
        EXPECT_FALSE(ro->CanModify()) << c.sql;
        EXPECT_THROW(ro->Edit(), EDatabaseError) << c.sql;
    }
    // An expression column of a live query cannot be written.
    auto q = query(QStringLiteral("SELECT CUSTNO, NAME, UPPER(CITY) AS UC FROM CUSTOMER"), true);
    ASSERT_TRUE(q->CanModify());
    q->Edit();
    // UC is computed by UPPER, so writing it throws even though the query is live. Cancel then
    // ends the edit.
    EXPECT_THROW(q->FieldByName(QStringLiteral("UC"))->SetAsString(QStringLiteral("X")), EDatabaseError);
    q->Cancel();
}

TEST_F(QueryFixture, EditsInsertsAndDeletesReachTheTable)
{
    // Edit turns note a into "changed" and Append adds "new". First and Next then land on b, the
    // second row, which Delete removes, leaving "changed" and "new" in rowid order.
    auto q = query(QStringLiteral("SELECT * FROM NOTES"), true);
    q->Edit();
    q->FieldByName(QStringLiteral("TXT"))->SetAsString(QStringLiteral("changed"));
    q->Post();
    q->Append();
    q->FieldByName(QStringLiteral("TXT"))->SetAsString(QStringLiteral("new"));
    q->Post();
    q->First();
    q->Next();
    q->Delete();
    EXPECT_EQ(ColumnTexts(*query(QStringLiteral("SELECT TXT FROM NOTES ORDER BY rowid")), QStringLiteral("TXT")),
              (QStringList{"changed", "new"}));
    // A key the database gives is read back into the record.
    auto c = query(QStringLiteral("SELECT * FROM CUSTOMER"), true);
    c->Append();
    c->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Neri"));
    c->Post();
    // CUSTNO was left empty. As an INTEGER PRIMARY KEY, SQLite gives it the next rowid, 4 after
    // the existing 1 to 3, and the post reads that value back into the field.
    EXPECT_EQ(c->FieldByName(QStringLiteral("CUSTNO"))->AsInteger(), 4);
}

TEST_F(QueryFixture, AFailedPostKeepsTheRecordInEditAndWritesNothing)
{
    auto q = query(QStringLiteral("SELECT * FROM CUSTOMER ORDER BY CUSTNO"), true);
    q->Edit();
    // Renaming Rossi, the first row, to Bianchi collides with the unique CUST_NAME index.
    q->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Bianchi")); // unique index
    EXPECT_THROW(q->Post(), EDatabaseError);
    // The failed post keeps the dataset in dsEdit with the typed value. Cancel returns the field
    // to Rossi, and the table is unchanged.
    EXPECT_EQ(q->State(), dsEdit);
    q->Cancel();
    EXPECT_EQ(q->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Rossi"));
    EXPECT_EQ(ColumnTexts(*query(QStringLiteral("SELECT NAME FROM CUSTOMER ORDER BY CUSTNO")), QStringLiteral("NAME")),
              (QStringList{"Rossi", "Bianchi", "Verdi"}));
}

TEST_F(QueryFixture, CachedUpdatesThatFailRollBackWhole)
{
    auto q = query(QStringLiteral("SELECT * FROM CUSTOMER ORDER BY CUSTNO"), true);
    // With cached updates, posts only go to a log: Rossi's city becomes Turin, and a second Verdi
    // is appended.
    q->SetCachedUpdates(true);
    q->Edit();
    q->FieldByName(QStringLiteral("CITY"))->SetAsString(QStringLiteral("Turin"));
    q->Post();
    q->Append();
    q->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Verdi")); // breaks the unique index
    q->Post();
    EXPECT_TRUE(q->UpdatesPending());
    // ApplyUpdates runs the log as one unit. The insert fails on the unique index, so Turin is not
    // written either, and the log stays pending.
    EXPECT_THROW(db->ApplyUpdates({q.get()}), EDatabaseError);
    EXPECT_TRUE(q->UpdatesPending());
    EXPECT_EQ(ColumnTexts(*query(QStringLiteral("SELECT CITY FROM CUSTOMER ORDER BY CUSTNO")), QStringLiteral("CITY")),
              (QStringList{"Rome", "Milan", "Rome"}));
    // Mend the insert and apply again: now everything arrives.
    q->Last();
    q->Edit();
    q->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Gialli"));
    q->Post();
    // The second apply writes both changes. The appended row set no CITY, so it reads <null>.
    db->ApplyUpdates({q.get()});
    EXPECT_FALSE(q->UpdatesPending());
    EXPECT_EQ(ColumnTexts(*query(QStringLiteral("SELECT CITY FROM CUSTOMER ORDER BY CUSTNO")), QStringLiteral("CITY")),
              (QStringList{"Turin", "Milan", "Rome", "<null>"}));
}

// A cached insert taken back again leaves the log; the entries after it
// must still be found for their own later changes.
TEST_F(QueryFixture, CachedChangesAfterATakenBackInsertReachTheirOwnRows)
{
    // Three cached inserts are logged and the first row is edited. Beta's insert is then deleted,
    // which takes it out of the log, and Gamma and Alfa are edited after that. Both later edits
    // must still reach their own rows when the log is applied.
    auto q = query(QStringLiteral("SELECT * FROM CUSTOMER ORDER BY CUSTNO"), true);
    q->SetCachedUpdates(true);
    for (const char* name : {"Alfa", "Beta", "Gamma"}) {
        q->Append();
        q->FieldByName(QStringLiteral("NAME"))->SetAsString(QLatin1String(name));
        q->Post();
    }
    q->First();
    q->Edit();
    q->FieldByName(QStringLiteral("CITY"))->SetAsString(QStringLiteral("Bari"));
    q->Post();
    ASSERT_TRUE(q->Locate(QStringLiteral("NAME"), Variant(QStringLiteral("Beta")), 0));
    q->Delete();
    ASSERT_TRUE(q->Locate(QStringLiteral("NAME"), Variant(QStringLiteral("Gamma")), 0));
    q->Edit();
    q->FieldByName(QStringLiteral("CITY"))->SetAsString(QStringLiteral("Pisa"));
    q->Post();
    ASSERT_TRUE(q->Locate(QStringLiteral("NAME"), Variant(QStringLiteral("Alfa")), 0));
    q->Edit();
    q->FieldByName(QStringLiteral("CITY"))->SetAsString(QStringLiteral("Lodi"));
    q->Post();
    db->ApplyUpdates({q.get()});
    EXPECT_FALSE(q->UpdatesPending());
    auto stored = query(QStringLiteral("SELECT NAME, CITY FROM CUSTOMER ORDER BY CUSTNO"));
    // Beta never reaches the table. Alfa and Gamma are stored with their edited cities, and Rossi
    // with Bari.
    EXPECT_EQ(ColumnTexts(*stored, QStringLiteral("NAME")), (QStringList{"Rossi", "Bianchi", "Verdi", "Alfa", "Gamma"}));
    EXPECT_EQ(ColumnTexts(*stored, QStringLiteral("CITY")), (QStringList{"Bari", "Milan", "Rome", "Lodi", "Pisa"}));
}

TEST_F(QueryFixture, AppliedInsertsShowTheKeysTheDatabaseGaveAndKeepTheirOwn)
{
    // Alfa and Gamma leave CUSTNO empty, while Beta sets 10. On applying, Alfa gets 4 (after 3),
    // Beta keeps 10 and Gamma gets 11 (after 10). The cached dataset itself must show these keys,
    // not only a fresh query.
    auto q = query(QStringLiteral("SELECT * FROM CUSTOMER ORDER BY CUSTNO"), true);
    q->SetCachedUpdates(true);
    const struct {
        const char* name;
        int key; // 0: given by the database
    } appended[] = {{"Alfa", 0}, {"Beta", 10}, {"Gamma", 0}};
    for (const auto& a : appended) {
        q->Append();
        q->FieldByName(QStringLiteral("NAME"))->SetAsString(QLatin1String(a.name));
        if (a.key)
            q->FieldByName(QStringLiteral("CUSTNO"))->SetAsInteger(a.key);
        q->Post();
    }
    db->ApplyUpdates({q.get()});
    EXPECT_EQ(ColumnTexts(*q, QStringLiteral("CUSTNO")), (QStringList{"1", "2", "3", "4", "10", "11"}));
    EXPECT_EQ(ColumnTexts(*q, QStringLiteral("NAME")), (QStringList{"Rossi", "Bianchi", "Verdi", "Alfa", "Beta", "Gamma"}));
    EXPECT_EQ(ColumnTexts(*query(QStringLiteral("SELECT CUSTNO FROM CUSTOMER ORDER BY CUSTNO")), QStringLiteral("CUSTNO")),
              (QStringList{"1", "2", "3", "4", "10", "11"}));
}

TEST_F(QueryFixture, CancelUpdatesRestoresTheRows)
{
    auto q = query(QStringLiteral("SELECT * FROM CUSTOMER ORDER BY CUSTNO"), true);
    q->SetCachedUpdates(true);
    // Deleting Rossi moves to Bianchi, which is renamed X, and Y is appended, leaving three rows.
    // CancelUpdates drops the whole log and brings back the three original names.
    q->Delete();
    q->Edit();
    q->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("X"));
    q->Post();
    q->Append();
    q->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Y"));
    q->Post();
    EXPECT_EQ(q->RecordCount(), 3);
    q->CancelUpdates();
    EXPECT_FALSE(q->UpdatesPending());
    EXPECT_EQ(ColumnTexts(*q, QStringLiteral("NAME")), (QStringList{"Rossi", "Bianchi", "Verdi"}));
}

TEST_F(QueryFixture, BookmarksSurviveInsertsAndDeletes)
{
    auto q = query(QStringLiteral("SELECT * FROM CUSTOMER ORDER BY CUSTNO"), true);
    q->Last();
    // The bookmark is taken on Verdi, the last row. An insert before the first row and the
    // deletion of Rossi, the row after it, must not shift what the bookmark finds.
    TBookmark verdi = q->GetBookmark();
    q->First();
    q->Insert();
    q->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Aaa"));
    q->Post();
    q->Next();
    q->Delete();
    q->GotoBookmark(verdi);
    EXPECT_EQ(q->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Verdi"));
    // Bookmarks of one query find the same row in another on the same text.
    auto other = query(QStringLiteral("SELECT * FROM ORDERS ORDER BY ORDERNO"));
    other->Next();
    TBookmark second = other->GetBookmark();
    // A second query with the same text resolves the bookmark taken on the first query's second
    // row, ORDERNO 11.
    auto again = query(QStringLiteral("SELECT * FROM ORDERS ORDER BY ORDERNO"));
    again->GotoBookmark(second);
    EXPECT_EQ(again->FieldByName(QStringLiteral("ORDERNO"))->AsInteger(), 11);
}

TEST_F(QueryFixture, TransactionsCommitOrRollBack)
{
    auto q = query(QStringLiteral("SELECT * FROM NOTES"), true);
    // The appended note is posted inside the transaction, so Rollback removes it and the count
    // stays at the fixture's 2. The insert bound through DbParam is committed, giving 3.
    db->StartTransaction();
    EXPECT_TRUE(db->InTransaction());
    q->Append();
    q->FieldByName(QStringLiteral("TXT"))->SetAsString(QStringLiteral("rolled back"));
    q->Post();
    db->Rollback();
    EXPECT_EQ(query(QStringLiteral("SELECT COUNT(*) AS C FROM NOTES"))->FieldByName(QStringLiteral("C"))->AsInteger(), 2);
    db->StartTransaction();
    db->Execute(QStringLiteral("INSERT INTO NOTES VALUES (?1)"), {DbParam{Variant(QStringLiteral("kept")), ftString}});
    db->Commit();
    EXPECT_FALSE(db->InTransaction());
    EXPECT_EQ(query(QStringLiteral("SELECT COUNT(*) AS C FROM NOTES"))->FieldByName(QStringLiteral("C"))->AsInteger(), 3);
}

TEST_F(QueryFixture, ParametersAndExecSql)
{
    TQuery q;
    q.SetDatabaseName(QStringLiteral("TESTDB"));
    q.SQL()->SetText(QStringLiteral("UPDATE CUSTOMER SET CITY = :CITY WHERE CITY = :OLD"));
    ASSERT_EQ(q.ParamCount(), 2);
    q.ParamByName(QStringLiteral("CITY"))->SetAsString(QStringLiteral("Naples"));
    // Only CITY has a value, so running the statement throws. Once OLD is Rome, customers 1 and 3
    // move to Naples, and RowsAffected is 2.
    EXPECT_THROW(q.ExecSQL(), EDatabaseError); // :OLD has no value
    q.ParamByName(QStringLiteral("OLD"))->SetAsString(QStringLiteral("Rome"));
    q.ExecSQL();
    EXPECT_EQ(q.RowsAffected(), 2);
}

// Only blanks and comments are no statement; a statement ended by ";" or a
// comment is run as written.
TEST_F(QueryFixture, ABlankTextIsRefusedAndAStatementWithCommentsRuns)
{
    struct Case {
        const char* sql;
        bool blank;
    };
    const Case cases[] = {
        {"", true},
        {" \r\n ", true},
        {"-- a note", true},
        {"/* a note */", true},
        {"SELECT NAME FROM CUSTOMER -- a note", false},
        {"SELECT NAME FROM CUSTOMER; /* a note */", false},
        {"  SELECT NAME FROM CUSTOMER\r\n", false},
    };
    // One TQuery is reused for every case. Close after each case lets the next SetText and Open
    // start fresh.
    TQuery q;
    q.SetDatabaseName(QStringLiteral("TESTDB"));
    for (const Case& c : cases) {
        q.SQL()->SetText(QString::fromUtf8(c.sql));
        if (c.blank) {
            try {
                q.Open();
                ADD_FAILURE() << "opened: " << c.sql;
            } catch (const EDatabaseError& e) {
                // A text made only of blanks and comments is refused with the dataset's own
                // message.
                EXPECT_TRUE(e.message().contains(QStringLiteral("No SQL statement available"))) << c.sql;
            }
        } else {
            ASSERT_NO_THROW(q.Open()) << c.sql;
            EXPECT_TRUE(q.Active() && !q.FieldByName(QStringLiteral("NAME"))->AsString().isEmpty()) << c.sql;
        }
        q.Close();
    }
    // ";" alone is a statement of nothing: the database says so.
    q.SQL()->SetText(QStringLiteral(";"));
    try {
        q.Open();
        ADD_FAILURE() << "opened \";\"";
    } catch (const EDatabaseError& e) {
        // A lone ";" passes the blank check and fails with a different message, one that does not
        // say no statement is available.
        EXPECT_FALSE(e.message().contains(QStringLiteral("No SQL statement available")));
    }
}

TEST_F(QueryFixture, DetailsFollowTheirMaster)
{
    auto master = query(QStringLiteral("SELECT * FROM CUSTOMER ORDER BY CUSTNO"));
    TDataSource source;
    // The detail's :CUSTNO parameter is filled from the master's CUSTNO field through the data
    // source. Customer 1 has two orders, Bianchi (2) has none, and Verdi (3) has order 12.
    source.SetDataSet(master.get());
    TQuery detail;
    detail.SetDatabaseName(QStringLiteral("TESTDB"));
    detail.SQL()->SetText(QStringLiteral("SELECT * FROM ORDERS WHERE CUSTNO = :CUSTNO ORDER BY ORDERNO"));
    detail.SetDataSource(&source);
    detail.Open();
    EXPECT_EQ(detail.RecordCount(), 2);
    master->DisableControls(); // details still follow while controls are disabled
    master->Next();
    EXPECT_EQ(detail.RecordCount(), 0);
    master->EnableControls();
    master->Next();
    EXPECT_EQ(ColumnTexts(detail, QStringLiteral("ORDERNO")), (QStringList{"12"}));
}

TEST_F(QueryFixture, AFieldLinkShowsAndWritesItsField)
{
    auto q = query(QStringLiteral("SELECT * FROM CUSTOMER ORDER BY CUSTNO"), true);
    TDataSource source;
    source.SetDataSet(q.get());
    TFieldDataLink link;
    QString shown;
    QString typed;
    // OnDataChange fires when the link finds its field and again on each record move. The field
    // name is given in lower case and still finds NAME.
    link.OnDataChange = [&] { shown = link.Field() ? link.Field()->AsString() : QString(); };
    link.OnUpdateData = [&] { link.Field()->SetAsString(typed); };
    link.SetDataSource(&source);
    link.SetFieldName(QStringLiteral("name"));
    EXPECT_EQ(shown, QStringLiteral("Rossi"));
    q->Next();
    EXPECT_EQ(shown, QStringLiteral("Bianchi"));
    ASSERT_TRUE(link.Edit());
    typed = QStringLiteral("Bianchini");
    // Modified marks the link as changed, so Post calls OnUpdateData first, and the typed text is
    // written into NAME before the row is stored.
    link.Modified();
    q->Post(); // the control's value is written before the post
    EXPECT_EQ(ColumnTexts(*query(QStringLiteral("SELECT NAME FROM CUSTOMER WHERE CUSTNO = 2")), QStringLiteral("NAME")),
              QStringList{"Bianchini"});
    q->Close();
    // Closing the dataset leaves the link with no field.
    EXPECT_EQ(link.Field(), nullptr);
}

TEST_F(QueryFixture, LocateAndFilterOnAQuery)
{
    auto q = query(QStringLiteral("SELECT * FROM CUSTOMER ORDER BY CUSTNO"));
    // The search is case-insensitive and on partial keys: rome matches Rome and ver matches the
    // start of Verdi, which lands on customer 3.
    EXPECT_TRUE(q->Locate(QStringLiteral("CITY;NAME"), Variant::fromArray({Variant(QStringLiteral("rome")), Variant(QStringLiteral("ver"))}),
                          loCaseInsensitive | loPartialKey));
    EXPECT_EQ(q->FieldByName(QStringLiteral("CUSTNO"))->AsInteger(), 3);
    // The filter keeps the Rome rows with CUSTNO above 1, which is only Verdi, and RecordCount
    // counts the filtered rows.
    q->SetFilter(QStringLiteral("CITY = 'Rome' AND CUSTNO > 1"));
    q->SetFiltered(true);
    EXPECT_EQ(ColumnTexts(*q, QStringLiteral("NAME")), (QStringList{"Verdi"}));
    EXPECT_EQ(q->RecordCount(), 1);
}

// A field reads the current record only while it is a data field of an
// open query: turned calculated it reads its own (here unset) value, turned
// back it reads the record again, and under a filter test it reads the row
// being tested rather than the current one.
TEST_F(QueryFixture, AFieldReadsTheRecordOnlyAsADataFieldOfAnOpenQuery)
{
    auto q = query(QStringLiteral("SELECT * FROM CUSTOMER ORDER BY CUSTNO"));
    TField* name = q->FieldByName(QStringLiteral("NAME"));
    EXPECT_EQ(name->AsString(), QStringLiteral("Rossi"));
    // As a calculated field with no value set, it reads null instead of the record.
    name->SetFieldKind(fkCalculated);
    EXPECT_TRUE(name->Value().isNull());
    name->SetFieldKind(fkData);
    EXPECT_EQ(name->AsString(), QStringLiteral("Rossi"));

    QStringList tested;
    q->OnFilterRecord = [&](TDataSet*, bool& accept) {
        tested << name->AsString();
        accept = true;
    };
    // Turning Filtered on and moving to Last runs the handler on each of the three rows in order,
    // with name reading the row under test each time. Afterwards name reads the current row,
    // Verdi.
    q->SetFiltered(true);
    q->Last();
    EXPECT_EQ(tested, (QStringList{"Rossi", "Bianchi", "Verdi"}));
    EXPECT_EQ(name->AsString(), QStringLiteral("Verdi"));
}

} // namespace
