// Sorting by columns (only the outer ORDER BY changes) and counting with
// a COUNT over the statement, cached per open, without fetching the rows.

#include "QueryTestSupport.h"

#include "platform/dbengine/OrderByClause.h"

namespace {

// ReplaceOuterOrderBy drops the statement's own ORDER BY and a final ";", trims trailing blanks,
// and puts "ORDER BY keys" on a new line before any LIMIT, OFFSET, FOR UPDATE or FETCH; empty keys
// only remove the clause. An ORDER BY inside brackets, OVER, WINDOW, strings or comments is left
// alone, and trailing comments are dropped, so "... FROM T -- ORDER BY Y" becomes "... FROM
// T\r\nORDER BY A".
TEST(OuterOrderBy, OnlyTheStatementsOwnClauseIsReplaced)
{
    struct Case {
        const char* sql;
        const char* keys;
        const char* expected;
    };
    const Case cases[] = {
        {"SELECT * FROM T", "A", "SELECT * FROM T\r\nORDER BY A"},
        {"SELECT * FROM T\r\nORDER BY B", "A DESC", "SELECT * FROM T\r\nORDER BY A DESC"},
        {"SELECT * FROM T order by B;", "", "SELECT * FROM T"},
        {"SELECT * FROM (SELECT * FROM T ORDER BY B) X", "A", "SELECT * FROM (SELECT * FROM T ORDER BY B) X\r\nORDER BY A"},
        {"SELECT A, ROW_NUMBER() OVER (ORDER BY B) N FROM T ORDER BY N", "A",
         "SELECT A, ROW_NUMBER() OVER (ORDER BY B) N FROM T\r\nORDER BY A"},
        {"SELECT A FROM T WINDOW W AS (ORDER BY B)", "A", "SELECT A FROM T WINDOW W AS (ORDER BY B)\r\nORDER BY A"},
        {"SELECT * FROM T ORDER BY B LIMIT 10", "A", "SELECT * FROM T\r\nORDER BY A\r\nLIMIT 10"},
        {"SELECT * FROM T LIMIT 10", "A", "SELECT * FROM T\r\nORDER BY A\r\nLIMIT 10"},
        {"SELECT 'ORDER BY X' AS S FROM T -- ORDER BY Y", "A", "SELECT 'ORDER BY X' AS S FROM T\r\nORDER BY A"},
        {"SELECT A FROM T UNION SELECT A FROM U ORDER BY 1", "A DESC",
         "SELECT A FROM T UNION SELECT A FROM U\r\nORDER BY A DESC"},
        // Texts without those words, found so without the tokenizer, and
        // texts that look so but are not.
        {"SELECT *\r\nFROM ITEMS \t\r\n", "NAME", "SELECT *\r\nFROM ITEMS\r\nORDER BY NAME"},
        {"SELECT A, (B) FROM T WHERE C = :C", "A", "SELECT A, (B) FROM T WHERE C = :C\r\nORDER BY A"},
        {"SELECT * FROM PLATFORMS ORDERS", "A", "SELECT * FROM PLATFORMS ORDERS\r\nORDER BY A"},
        {"SELECT * FROM T\r\nlimit 5", "A", "SELECT * FROM T\r\nORDER BY A\r\nlimit 5"},
        {"SELECT * FROM T Offset 5", "A", "SELECT * FROM T\r\nORDER BY A\r\nOffset 5"},
        {"SELECT * FROM T FOR UPDATE", "A", "SELECT * FROM T\r\nORDER BY A\r\nFOR UPDATE"},
        {"SELECT * FROM T FETCH FIRST 5 ROWS ONLY", "A", "SELECT * FROM T\r\nORDER BY A\r\nFETCH FIRST 5 ROWS ONLY"},
        {"SELECT * FROM \"T\" ", "A", "SELECT * FROM \"T\"\r\nORDER BY A"},
        {"SELECT * FROM T /* LIMIT 5 */", "A", "SELECT * FROM T\r\nORDER BY A"},
        {"SELECT * FROM T\u00A0", "A", "SELECT * FROM T\r\nORDER BY A"},
        {"  ", "A", "\r\nORDER BY A"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sqltext::ReplaceOuterOrderBy(QString::fromUtf8(c.sql), QString::fromUtf8(c.keys)),
                  QString::fromUtf8(c.expected))
            << c.sql;
    // CountStatement drops the outer ORDER BY and the ";" and wraps what remains as a subquery
    // named qv_count, keeping DISTINCT so that distinct values are what gets counted.
    EXPECT_EQ(sqltext::CountStatement(QStringLiteral("SELECT DISTINCT A FROM T ORDER BY A;")),
              QStringLiteral("SELECT COUNT(*) FROM (SELECT DISTINCT A FROM T) qv_count"));
}

class SortAndCount : public SqliteQueryTest {
protected:
    void SetUp() override
    {
        SqliteQueryTest::SetUp();
        // Four rows named b, a, c and a for IDs 1 to 4, so sorting by NAME alone leaves a tie
        // between IDs 2 and 4.
        exec(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, CITY VARCHAR(20), NAME VARCHAR(20))"));
        exec(QStringLiteral("INSERT INTO T VALUES (1, 'Rome', 'b'), (2, 'Milan', 'a'), (3, 'Rome', 'c'), (4, 'Turin', 'a')"));
    }
};

TEST_F(SortAndCount, TogglingCyclesAndKeysAddUpInOrder)
{
    auto q = makeQuery(QStringLiteral("T"));
    ASSERT_TRUE(q->ApplySQL(true));
    int sorts = 0;
    q->AfterSort = [&sorts](TObject*) { ++sorts; };
    TField* name = q->FieldByName(QStringLiteral("NAME"));
    // desc starts as true to show that a field not among the keys gives -1 and also clears it.
    bool desc = true;
    EXPECT_EQ(q->GetSortFieldIndex(name, desc), -1);
    EXPECT_FALSE(desc);

    const QStringList expected[] = {{QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
                                    {QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("a")},
                                    {QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}};
    // Three toggles of NAME go ascending, then descending, then ascending, with NAME each time the
    // only key, at index 0.
    for (int i = 0; i < 3; ++i) {
        q->ToggleSortField(q->FieldByName(QStringLiteral("NAME")));
        EXPECT_EQ(column(*q, QStringLiteral("NAME")), expected[i]) << i;
        EXPECT_EQ(q->GetSortFieldIndex(q->FieldByName(QStringLiteral("NAME")), desc), 0);
        EXPECT_EQ(desc, i == 1);
    }
    q->ToggleSortField(q->FieldByName(QStringLiteral("ID")));
    // Toggling ID appends it after NAME, so the tie between the two "a" names is broken by ID,
    // giving 2, 4, 1, 3.
    EXPECT_EQ(q->ZOrderBy()->toQStringList(), (QStringList{QStringLiteral("NAME"), QStringLiteral("ID")}));
    EXPECT_EQ(column(*q, QStringLiteral("ID")), (QStringList{QStringLiteral("2"), QStringLiteral("4"),
                                                             QStringLiteral("1"), QStringLiteral("3")}));
    EXPECT_EQ(q->GetSortFieldIndex(q->FieldByName(QStringLiteral("ID")), desc), 1);
    q->RemoveSortField(q->FieldByName(QStringLiteral("NAME")));
    EXPECT_EQ(q->ZOrderBy()->toQStringList(), QStringList{QStringLiteral("ID")});
    EXPECT_EQ(column(*q, QStringLiteral("NAME")).first(), QStringLiteral("b"));
    q->RemoveSortField(q->FieldByName(QStringLiteral("CITY"))); // not a key: nothing happens
    // Five AfterSort calls: four toggles and the removal of NAME; removing a field that is not a
    // key and toggling null make no call.
    EXPECT_EQ(sorts, 5);
    q->ToggleSortField(nullptr);
    EXPECT_EQ(sorts, 5);
}

TEST_F(SortAndCount, SortMarksReadTheKeysAsTyped)
{
    auto q = makeQuery(QStringLiteral("T"));
    ASSERT_TRUE(q->ApplySQL(true));
    struct Case {
        QStringList keys;
        int index;
        bool descending;
    };
    // Keys match NAME in any case, with an optional ASC or DESC after one space; "NAMES", "NAM",
    // two spaces and "ASC DESC" are not read as NAME.
    const Case cases[] = {
        {{QStringLiteral("ID"), QStringLiteral("name asc")}, 1, false},
        {{QStringLiteral("Name Desc")}, 0, true},
        {{QStringLiteral("NAME DESC"), QStringLiteral("name")}, 1, false}, // the plain key counts first
        {{QStringLiteral("NAMES"), QStringLiteral("NAME  DESC"), QStringLiteral("NAME ASC DESC")}, -1, false},
        {{QStringLiteral("ID DESC"), QStringLiteral("NAM")}, -1, false},
    };
    for (const Case& c : cases) {
        q->ZOrderBy()->Assign(c.keys);
        // Starts opposite to the expected value, so each case proves that GetSortFieldIndex writes
        // it.
        bool descending = !c.descending;
        const std::string keys = c.keys.join(u',').toStdString();
        EXPECT_EQ(q->GetSortFieldIndex(q->FieldByName(QStringLiteral("NAME")), descending), c.index) << keys;
        EXPECT_EQ(descending, c.descending) << keys;
    }
}

TEST_F(SortAndCount, SortingAFreeStatementKeepsItsInnerOrderAndValues)
{
    auto q = makeQuery(QStringLiteral("T"));
    q->SetFreeSQL(true);
    q->SQL()->SetText(QStringLiteral("SELECT CITY, NAME, ROW_NUMBER() OVER (ORDER BY ID) AS N\r\n"
                                     "FROM (SELECT * FROM T WHERE CITY <> :sCity ORDER BY ID DESC) X\r\nORDER BY N"));
    // Set before OpenDataSet; the sort below runs with the same value, so Turin stays excluded.
    q->Params().ParamByName(QStringLiteral("sCity"))->SetAsString(QStringLiteral("Turin"));
    q->OpenDataSet();
    ASSERT_EQ(column(*q, QStringLiteral("N")), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    // The rows other than Turin are IDs 1, 2 and 3, named b, a and c and numbered N = 1, 2, 3 by
    // ID. Sorting by NAME changes only the final ORDER BY, so the inner ORDER BY ID DESC, the
    // window and :sCity stay, and N keeps each row's number: a, b and c carry 2, 1 and 3.
    q->ToggleSortField(q->FieldByName(QStringLiteral("NAME")));
    EXPECT_EQ(SqlLines(*q), (QStringList{QStringLiteral("SELECT CITY, NAME, ROW_NUMBER() OVER (ORDER BY ID) AS N"),
                                         QStringLiteral("FROM (SELECT * FROM T WHERE CITY <> :sCity ORDER BY ID DESC) X"),
                                         QStringLiteral("ORDER BY NAME")}));
    EXPECT_EQ(column(*q, QStringLiteral("NAME")), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_EQ(column(*q, QStringLiteral("N")), (QStringList{QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("3")}));
}

TEST_F(SortAndCount, CountsWrapTheStatementWithoutFetchingItsRows)
{
    exec(QStringLiteral("CREATE TABLE BIG (N INTEGER, G INTEGER)"));
    // 20000 rows, with N from 1 to 20000 and G = N % 7, so G takes the seven values 0 to 6.
    exec(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 20000) "
                        "INSERT INTO BIG SELECT x, x % 7 FROM c"));
    struct Case {
        const char* free; // a free statement, or nullptr for clause lists
        const char* select;
        const char* groupBy;
        const char* where;
        int count;
    };
    // Worked counts: N > 100 leaves 19900; the UNION ALL gives 3000 + 1000 = 4000; the UNION
    // merges G's 0 to 6 with N's 1 to 9 into ten distinct values; the last case counts all 20000
    // despite its ORDER BY.
    const Case cases[] = {
        {nullptr, "", "", "N > 100", 19900},
        {nullptr, "DISTINCT G", "", "", 7},
        {nullptr, "G, COUNT(*) AS C", "G", "", 7},
        {"SELECT N FROM BIG WHERE N <= 3000 UNION ALL SELECT N FROM BIG WHERE N > 19000 ORDER BY 1", nullptr, nullptr,
         nullptr, 4000},
        {"SELECT G FROM BIG UNION SELECT N FROM BIG WHERE N < 10", nullptr, nullptr, nullptr, 10},
        {"SELECT * FROM BIG ORDER BY N DESC", nullptr, nullptr, nullptr, 20000},
    };
    for (const Case& c : cases) {
        auto q = makeQuery(QStringLiteral("BIG"));
        if (c.free) {
            q->SetFreeSQL(true);
            q->SQL()->SetText(QString::fromUtf8(c.free));
        } else {
            if (*c.select)
                q->ZSelect()->Add(QString::fromUtf8(c.select));
            if (*c.groupBy)
                q->ZGroupBy()->Add(QString::fromUtf8(c.groupBy));
            if (*c.where)
                q->ZWhere()->Add(QString::fromUtf8(c.where));
        }
        ASSERT_TRUE(q->ApplySQL(true)) << q->LastError().toStdString();
        EXPECT_EQ(q->RecordCount(), c.count) << (c.free ? c.free : c.select);
        bool complete = true;
        // VisibleRowCount reports through `complete` whether every row has been fetched; for the
        // large counts it must be false, which shows the count came from the wrapped COUNT rather
        // than from reading rows.
        q->VisibleRowCount(0, &complete);
        if (c.count > 1000) {
            EXPECT_FALSE(complete) << "the rows were fetched to count them: " << (c.free ? c.free : c.select);
        }
    }
}

TEST_F(SortAndCount, TheCountIsCachedUntilTheQueryOpensAgain)
{
    auto q = makeQuery(QStringLiteral("T"));
    ASSERT_TRUE(q->ApplySQL(true));
    EXPECT_EQ(q->RecordCount(), 4);
    exec(QStringLiteral("INSERT INTO T VALUES (5, 'Bari', 'z')"));
    // The row inserted after opening is not counted: the cached 4 stays until ApplySQL opens the
    // query again.
    EXPECT_EQ(q->RecordCount(), 4);
    ASSERT_TRUE(q->ApplySQL(true));
    EXPECT_EQ(q->RecordCount(), 5);
}

TEST_F(SortAndCount, TheCountIsOfTheStatementAndValuesTheQueryOpenedWith)
{
    exec(QStringLiteral("CREATE TABLE BIG (N INTEGER, G INTEGER)"));
    exec(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 5000) "
                        "INSERT INTO BIG SELECT x, x % 2 FROM c"));
    auto q = makeQuery(QStringLiteral("BIG"));
    q->SetFreeSQL(true);
    q->SQL()->SetText(QStringLiteral("SELECT * FROM BIG WHERE N <= :iLimit"));
    // Opened with :iLimit = 3000, while N runs from 1 to 5000.
    q->ParamByName(QStringLiteral("iLimit"))->SetValue(Variant(3000));
    q->OpenDataSet();
    // A value changed after opening belongs to the next open, not to the
    // rows on show.
    q->ParamByName(QStringLiteral("iLimit"))->SetValue(Variant(10));
    EXPECT_EQ(q->RecordCount(), 3000);
    q->Close();
    q->OpenDataSet();
    // The new open binds 10, so the count follows it.
    EXPECT_EQ(q->RecordCount(), 10);
}

} // namespace

TEST_F(SortAndCount, SortingByAClickReadsOnlyTheFirstScreenThroughTheIndex)
{
    // Past the first 100 names a row cannot be read (computing X fails):
    // the sorted query must stream its rows through the index and read only
    // the screen asked for, neither sorting nor counting them all.
    exec(QStringLiteral("CREATE TABLE BIG (ID INTEGER PRIMARY KEY, NAME VARCHAR(10))"));
    // Names run in reverse of ID: ID 1 gets n5000 and ID 5000 gets n0001, so the name order is the
    // reverse of the ID order.
    exec(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 5000) "
                        "INSERT INTO BIG SELECT x, printf('n%04d', 5001 - x) FROM c"));
    exec(QStringLiteral("CREATE INDEX BIG_NAME ON BIG (NAME)"));
    // X is 0 for names up to 'n0100' and a failing computation beyond it, so reading any row past
    // the hundredth name raises.
    exec(QStringLiteral("CREATE VIEW V AS SELECT ID, NAME, CASE WHEN NAME > 'n0100' THEN abs(-9223372036854775807 - 1) "
                        "ELSE 0 END AS X FROM BIG"));
    auto q = makeQuery(QStringLiteral("V"));
    // ID > 4900 keeps names n0100 down to n0001, all of them readable, so the first open succeeds.
    q->ZWhere()->Add(QStringLiteral("ID > 4900"));
    ASSERT_TRUE(q->ApplySQL(true)) << q->LastError().toStdString();
    // The condition is cleared before the toggle, so the sorted query spans all 5000 rows,
    // unreadable ones included.
    q->ZWhere()->Clear();
    q->ToggleSortField(q->FieldByName(QStringLiteral("NAME")));
    ASSERT_TRUE(q->Active()) << q->LastError().toStdString();
    TField* name = q->FieldByName(QStringLiteral("NAME"));
    for (int row = 0; row < 40; ++row)
        EXPECT_EQ(q->VisibleRowValue(row, name).toString(), QStringLiteral("n%1").arg(row + 1, 4, 10, QLatin1Char('0')));
    // The current row is the first sorted one, n0001, which belongs to ID 5000.
    EXPECT_EQ(q->FieldByName(QStringLiteral("ID"))->AsInteger(), 5000);
}
