// Client filters that the engine translates run on the server: each case
// is run twice over the same rows, once as the server may run it and once
// held to the client's evaluation, and both must give the same records in
// the same order and the same RecordCount.

#include "DbTestSupport.h"
#include "PgSchemaTest.h"

#include "platform/dbengine/Session.h"
#include "platform/dbengine/Table.h"

#include <functional>

namespace {

// A query or table that reports whether the server applies its filter.
template <class Base>
class Probe : public Base {
public:
    // `this->` is needed because `sourceFilter()` belongs to a dependent base. The result is true
    // when that base holds a source filter, and each test compares this flag with the case's
    // `server` flag.
    bool onServer() const { return this->sourceFilter() != nullptr; }
};

// The same dataset kind held to the client's evaluation of the filter.
template <class Base>
class ClientOnly : public Base {
protected:
    // Every request for a filtered cursor gets no cursor here, whatever the expression and
    // options. `CompareCases` and the other tests take this dataset's rows and `RecordCount` as
    // the expected result.
    std::unique_ptr<DbCursor> OpenFilteredCursor(const FilterExpression*, unsigned) override { return nullptr; }
};

// One filter to try: its text, its options, and whether the server should take it.
struct FilterCase {
    // The text may contain "<NUL>", which `ApplyFilter` replaces before it sets the filter.
    const char* filter;
    // This is a bitmask passed to `SetFilterOptions`; 0 means no options.
    unsigned options;
    // It is checked both when the filter is set on an open dataset and when it is set before
    // `Open`.
    bool server; // translated (else evaluated on the client)
};

// `CompareCases` checks the same `server` flag for each case on every backend that calls it:
// SQLite queries, folder tables, and PostgreSQL queries and tables. The cases therefore cover only
// what all of them translate alike.
const FilterCase Cases[] = {
    {"NAME = 'O''Brien'", 0, true},
    {"NAME = 'smith'", foCaseInsensitive, true},
    {"NAME = 'Sm*'", 0, true},
    {"NAME = 'Sm*'", foNoPartialCompare, true},
    {"NAME = 'x*'", foNoPartialCompare, true},
    {"NAME = 'sm*'", foCaseInsensitive, true},
    {"'Sm*' = NAME", 0, true}, // the partial form needs the text on the right
    {"NAME > 'M'", 0, true},
    {"NAME >= 'm'", foCaseInsensitive, true},
    {"NAME < 'a'", 0, true},
    {"NAME = 'Émile'", 0, true},
    {"NAME = 'émile'", foCaseInsensitive, false}, // folding beyond ASCII
    {"CITY IS NULL", 0, true},
    {"CITY IS NOT NULL AND AMOUNT > 10", 0, true},
    {"CITY = NULL", 0, true},
    {"CITY <> NULL", 0, true},
    {"NULL = CITY", 0, true},
    {"AMOUNT < NULL", 0, true},
    {"NOT (CITY = 'Paris')", 0, true}, // a null city passes NOT on the client
    {"NOT (AMOUNT > 5 OR QTY = 5)", 0, true},
    {"NOT CITY LIKE 'P%'", 0, true},
    {"CITY NOT LIKE 'P%'", 0, true},
    {"NAME LIKE '%i%'", 0, true},
    {"NAME LIKE '%I%'", foCaseInsensitive, true},
    {"NAME LIKE 'SM%'", 0, true},
    {"NAME LIKE '%*%'", 0, true},
    {"NAME LIKE '%[x]%'", 0, true},
    {"NOTE LIKE '%\\%'", 0, true},
    {"NOTE LIKE '100%'", 0, true},
    {"NAME LIKE 'a_b'", 0, false}, // "_" counts UTF-16 units on the client
    {"QTY IN (1, 3, 5)", 0, true},
    {"QTY NOT IN (1, 3)", 0, true}, // a null passes NOT IN on the client
    {"CITY IN ('Paris', NULL)", 0, true},
    {"AMOUNT >= 10.5 OR QTY < 2", 0, true},
    {"(AMOUNT > 1 OR QTY = 2) AND NAME <> 'Smith'", 0, true},
    {"-5 < QTY", 0, true},
    {"AMOUNT = 7.25", 0, true},
    {"BORN = '1990-05-17'", 0, true},
    {"BORN >= '05/17/1990'", 0, true},
    {"BORN < '1990-05-17 12:00'", 0, true},
    {"SEEN > '2024-01-01 12:00'", 0, true},
    {"SEEN = '2024-01-01 12:00:01'", 0, true},
    {"SEEN >= '2024-02-29 23:59:59.5'", 0, true},
    {"SEEN < '2024-01-01'", 0, true},
    {"AT > '12:00'", 0, true},
    {"AT = '08:30:00'", 0, true},
    {"AT > '2024-01-01'", 0, false},
    {"AT < '24:00'", 0, false}, // a day, past every time of day
    {"AT <= '24:00:00'", 0, false},
    {"BORN = 'yesterday'", 0, false},
    {"ACTIVE = TRUE", 0, true},
    {"ACTIVE <> FALSE", 0, true},
    {"AMOUNT > QTY", 0, true},
    {"NAME = CITY", 0, true},
    {"NAME = CITY", foCaseInsensitive, false},
    {"NAME <> CITY", 0, true}, // a null CITY: the client's own null rules
    {"CITY = NAME", 0, true},
    {"CITY <> NAME", 0, true},
    {"NOT (NAME = CITY)", 0, true},
    {"AMOUNT <> QTY", 0, true},
    {"AMOUNT = QTY OR QTY IS NULL", 0, true},
    {"BORN = SEEN", 0, true},
    {"NOTE LIKE 'x<NUL>%'", 0, false}, // a NUL inside the pattern
    {"NAME = 5", 0, false},
    {"QTY = '5'", 0, false},
    {"NOTE = 'long text'", 0, true},
    {"NOTE = ''", 0, true},
    {"1 = 1", 0, false},
};

// The column names here are the ones the cases name. Tests that need a table without a key reuse
// this text, renaming "people" to "nokey" and dropping " PRIMARY KEY".
const char* const CreatePeople =
    "CREATE TABLE people (id INTEGER PRIMARY KEY, name VARCHAR(40), city VARCHAR(40), amount DOUBLE PRECISION, "
    "qty INTEGER, born DATE, seen TIMESTAMP, at TIME, active BOOLEAN, note TEXT)";

// There are 11 rows, each one SQL `VALUES` list with '' for a quote. They pair names that differ
// only in case (1/2, 4/5) and include a null name (10) and null cities. Some values hold wildcard
// characters (x*y, a_b, ab[x]c, 50% off, 100%). Row 8's note is a single backslash after the C
// string's escaping.
const char* const PeopleRows[] = {
    "1, 'Smith', 'Paris', 12.5, 3, '1990-05-17', '2024-01-01 12:00:00', '08:30:00', TRUE, 'long text'",
    "2, 'smith', NULL, 7.25, 1, '1985-12-01', '2024-01-01 00:00:00', '12:00:00', FALSE, NULL",
    "3, 'O''Brien', 'Dublin', 10.5, NULL, '1990-05-17', '2023-12-31 23:59:59', '13:15:00', TRUE, 'O''Brien notes'",
    "4, 'Émile', 'paris', NULL, 5, NULL, NULL, NULL, NULL, 'x'",
    "5, 'émile', 'Lyon', 100, 2, '2001-01-01', '2024-06-30 08:00:00', '23:59:59', FALSE, ''",
    "6, 'a_b', 'a_b', 1, -7, '1970-01-01', '1999-12-31 10:00:00', '00:00:00', TRUE, NULL",
    "7, 'x*y', 'Rome', 0, 0, '2024-02-29', '2024-02-29 23:59:59.5', '12:00:01', FALSE, '50% off'",
    "8, 'Smythe', 'Paris', 3, 5, '1990-05-18', '2024-01-01 12:00:01', '08:30:00', TRUE, 'a\\'",
    "9, 'ab[x]c', 'Oslo', 2.5, 7, '1999-01-01', '2024-01-01 12:00:00', '10:00:00', NULL, '100%'",
    "10, NULL, 'Oslo', -1.5, 2, '1990-05-17', '2010-10-10 10:10:10', '10:10:10', TRUE, 'null name'",
    "11, 'M', 'm', 5, 5, '1990-05-17', '2024-01-01 12:00:00', '12:00:00', FALSE, 'M'",
};

// It takes the statement runner as a callback so that the fixture's `exec`, `TDatabase::Execute`
// and PostgreSQL's `db->Execute` all insert the same rows. The table name is used as given, so the
// folder fixture can pass a quoted file name.
void FillPeople(const std::function<void(const QString&)>& exec, const QString& table)
{
    // One INSERT is issued per row. The row text is read as UTF-8 so that the accented names
    // arrive intact.
    for (const char* row : PeopleRows)
        exec(QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(table, QString::fromUtf8(row)));
}

// The same steps are used whether the dataset is open or still closed.
template <class DataSet>
void ApplyFilter(DataSet& ds, const FilterCase& c)
{
    // Options go in before the text, and `Filtered` is switched on last.
    ds.SetFilterOptions(c.options);
    // "<NUL>" stands for the character a C string cannot hold.
    ds.SetFilter(QString::fromUtf8(c.filter).replace(QStringLiteral("<NUL>"), QString(QChar(0))));
    ds.SetFiltered(true);
}

// Runs every case on a dataset the server may filter and on one held to
// the client, both opened by `open`, and compares them.
template <class Kind>
void CompareCases(const std::function<void(Kind&)>& setUp)
{
    // Each case gets new datasets, so no filter or position is left over from the case before.
    for (const FilterCase& c : Cases) {
        SCOPED_TRACE(c.filter);
        Probe<Kind> server;
        ClientOnly<Kind> client;
        setUp(server);
        setUp(client);
        // Both datasets open without a filter first, so the filter below is switched on an open
        // dataset.
        server.Open();
        client.Open();
        // The bound is 7, not 11, because one caller's statement ends in `LIMIT 7`.
        ASSERT_GE(server.RecordCount(), 7); // the rows are there
        ApplyFilter(server, c); // filtered while open
        ApplyFilter(client, c);
        // The client-only dataset never reports a server filter, so only the probe is checked.
        EXPECT_EQ(server.onServer(), c.server);
        // The client's IDs, in its order, are the expected list for both the rows and the count.
        const QStringList expected = ColumnTexts(client, QStringLiteral("ID"));
        EXPECT_EQ(ColumnTexts(server, QStringLiteral("ID")), expected);
        // `RecordCount` is checked apart from the rows read, against both the client's count and
        // the list length.
        EXPECT_EQ(server.RecordCount(), client.RecordCount());
        EXPECT_EQ(server.RecordCount(), expected.size());
        // Filtered before it opens: the same.
        Probe<Kind> opened;
        setUp(opened);
        ApplyFilter(opened, c);
        opened.Open();
        EXPECT_EQ(opened.onServer(), c.server);
        EXPECT_EQ(opened.RecordCount(), expected.size());
        EXPECT_EQ(ColumnTexts(opened, QStringLiteral("ID")), expected);
    }
}

// This is the SQLite fixture with the people table created and filled before each test.
class ServerFilter : public SqliteFixture {
protected:
    void SetUp() override
    {
        // The base setup runs first, before the people table is created with its `exec`.
        SqliteFixture::SetUp();
        exec(QString::fromLatin1(CreatePeople));
        FillPeople([this](const QString& sql) { exec(sql); }, QStringLiteral("people"));
    }
    // This points a query at TESTDB with the given statement. It is static so that the lambdas
    // passed to `CompareCases` can call it without capturing the fixture.
    static void querySetUp(TQuery& q, const QString& sql)
    {
        q.SetDatabaseName(QStringLiteral("TESTDB"));
        q.SQL()->SetText(sql);
    }
};

TEST_F(ServerFilter, SqliteGivesTheClientsRowsForEveryCase)
{
    // Descending names meet the null name, mixed case and accents, and `id` breaks ties, so the
    // server and client orders must agree on all of these.
    CompareCases<TQuery>([](TQuery& q) { querySetUp(q, QStringLiteral("SELECT * FROM people ORDER BY name DESC, id")); });
}

TEST_F(ServerFilter, LiveQueriesAndLimitsKeepTheirRowsAndOrder)
{
    // A live query reads the row identity as a hidden column; a LIMIT keeps
    // the order inside the statement.
    exec(QString::fromLatin1(CreatePeople).replace(QLatin1String("people"), QLatin1String("nokey")).remove(QLatin1String(" PRIMARY KEY")));
    // The rows are copied from people.
    exec(QStringLiteral("INSERT INTO nokey SELECT * FROM people"));
    CompareCases<TQuery>([](TQuery& q) {
        querySetUp(q, QStringLiteral("SELECT * FROM nokey ORDER BY amount, id"));
        // A live query on the keyless table is the case the comment above speaks of.
        q.SetRequestLive(true);
    });
    // The filter must pick among the seven rows the LIMIT keeps, not the first seven rows that
    // match.
    CompareCases<TQuery>([](TQuery& q) { querySetUp(q, QStringLiteral("SELECT * FROM people ORDER BY id DESC LIMIT 7")); });
}

TEST_F(ServerFilter, AnOrderTheOuterQueryCannotNameKeepsTheFilterOnTheClient)
{
    // Each statement is paired with whether the server may take the filter `ID > 3` under that
    // statement's ORDER BY.
    const std::pair<const char*, bool> statements[] = {
        {"SELECT * FROM people ORDER BY lower(name), id", false},                                    // an expression
        {"SELECT p.id, p.name, q.name FROM people p JOIN people q ON q.id = p.id ORDER BY p.id", false}, // a join's key
        {"SELECT id, name AS n FROM people ORDER BY name", false},                                    // not a result column
        {"SELECT p.id, p.name, q.name FROM people p JOIN people q ON q.id = 12 - p.id ORDER BY 1", true}, // a number
    };
    // The server probe and the client-only query run the same statement and filter. Their rows and
    // counts must match whichever side filters.
    for (auto [sql, server] : statements) {
        SCOPED_TRACE(sql);
        Probe<TQuery> q;
        querySetUp(q, QString::fromLatin1(sql));
        q.SetFilter(QStringLiteral("ID > 3"));
        q.SetFiltered(true);
        q.Open();
        ClientOnly<TQuery> c;
        querySetUp(c, QString::fromLatin1(sql));
        c.SetFilter(QStringLiteral("ID > 3"));
        c.SetFiltered(true);
        c.Open();
        EXPECT_EQ(q.onServer(), server);
        EXPECT_EQ(ColumnTexts(q, QStringLiteral("ID")), ColumnTexts(c, QStringLiteral("ID")));
        EXPECT_EQ(q.RecordCount(), c.RecordCount());
    }
    // The qualified key of one table moves out.
    Probe<TQuery> one;
    querySetUp(one, QStringLiteral("SELECT * FROM people p ORDER BY p.name, p.id"));
    one.SetFilter(QStringLiteral("ID > 3"));
    one.SetFiltered(true);
    one.Open();
    EXPECT_TRUE(one.onServer());
    // IDs above 3 sorted by name: SQLite puts the null name (10) first, then compares bytes. Upper
    // case comes before lower, and the accented names come after 'x*y', giving 10,11,8,6,9,7,4,5.
    EXPECT_EQ(ColumnTexts(one, QStringLiteral("ID")).join(QLatin1Char(',')), QStringLiteral("10,11,8,6,9,7,4,5"));
}

TEST_F(ServerFilter, TurningTheFilterOffOrChangingItReadsTheRowsAgain)
{
    // The query stays open throughout, and each change of filter, options or `Filtered` is checked
    // right after it is made.
    Probe<TQuery> q;
    querySetUp(q, QStringLiteral("SELECT * FROM people ORDER BY id"));
    q.SetFilter(QStringLiteral("CITY = 'Paris'"));
    q.SetFiltered(true);
    q.Open();
    ASSERT_TRUE(q.onServer());
    // With `CITY = 'Paris'`, rows 1 and 8 match.
    EXPECT_EQ(q.RecordCount(), 2);
    q.SetFilterOptions(foCaseInsensitive);
    // Case-insensitive options add row 4 ('paris'), so the count is 3, without `Open` being called
    // again.
    EXPECT_EQ(q.RecordCount(), 3);
    q.SetFilter(QStringLiteral("CITY = 'Oslo'"));
    // The Oslo rows are 9 and 10.
    EXPECT_EQ(ColumnTexts(q, QStringLiteral("ID")).join(QLatin1Char(',')), QStringLiteral("9,10"));
    q.Refresh(); // opened again with the filter
    EXPECT_TRUE(q.onServer());
    EXPECT_EQ(q.RecordCount(), 2);
    // This pattern is one of the cases the server does not take, so the flag drops while the
    // filter stays on.
    q.SetFilter(QStringLiteral("NAME LIKE 'a_b'")); // to the client
    EXPECT_FALSE(q.onServer());
    EXPECT_EQ(ColumnTexts(q, QStringLiteral("ID")).join(QLatin1Char(',')), QStringLiteral("6"));
    // `QTY = 5` goes back to the server and matches rows 4, 8 and 11.
    q.SetFilter(QStringLiteral("QTY = 5"));
    EXPECT_TRUE(q.onServer());
    // With the filter off, all 11 rows return and the cursor is on the first ID in id order.
    q.SetFiltered(false);
    EXPECT_FALSE(q.onServer());
    EXPECT_EQ(q.RecordCount(), 11);
    EXPECT_EQ(q.FieldByName(QStringLiteral("ID"))->AsInteger(), 1);
    // A text that does not parse leaves the filter as it was.
    q.SetFiltered(true);
    // The text fails to parse, so `QTY = 5` stays active: still on the server, with 3 rows.
    EXPECT_THROW(q.SetFilter(QStringLiteral("QTY = = 5")), EDatabaseError);
    EXPECT_TRUE(q.onServer());
    EXPECT_EQ(q.RecordCount(), 3);
}

// Worked example: `qty >= 2` and `city <> 'Lyon'` leave rows 1,4,8,9,10,11, since row 2's null
// city fails `<>` in SQL. The filter then keeps Paris (1, 8) and the name M (11); row 4's 'paris'
// fails the case-sensitive compare.
TEST_F(ServerFilter, TheFiltersValuesAreBoundAfterTheStatementsParameters)
{
    Probe<TQuery> q;
    querySetUp(q, QStringLiteral("SELECT * FROM people WHERE qty >= :low AND city <> :city ORDER BY id"));
    q.ParamByName(QStringLiteral("low"))->SetAsInteger(2);
    q.ParamByName(QStringLiteral("city"))->SetAsString(QStringLiteral("Lyon"));
    q.SetFilter(QStringLiteral("CITY = 'Paris' OR NAME = 'M'"));
    q.SetFiltered(true);
    q.Open();
    ASSERT_TRUE(q.onServer());
    EXPECT_EQ(ColumnTexts(q, QStringLiteral("ID")).join(QLatin1Char(',')), QStringLiteral("1,8,11"));
    EXPECT_EQ(q.RecordCount(), 3);
}

// Cached updates on a live query: the filter is switched while a change is pending.
TEST_F(ServerFilter, PendingCachedUpdatesKeepTheFilterUntilAppliedOrCancelled)
{
    Probe<TQuery> q;
    querySetUp(q, QStringLiteral("SELECT * FROM people ORDER BY id"));
    q.SetRequestLive(true);
    q.SetCachedUpdates(true);
    // Rows 9 and 10 match, and `Edit` works on row 9, the first record.
    q.SetFilter(QStringLiteral("CITY = 'Oslo'"));
    q.SetFiltered(true);
    q.Open();
    ASSERT_TRUE(q.onServer());
    q.Edit();
    q.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Pending"));
    q.Post();
    // Reading the rows anew would lose the pending change.
    EXPECT_THROW(q.SetFilter(QStringLiteral("CITY = 'Rome'")), EDatabaseError);
    EXPECT_EQ(q.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Pending"));
    // Once the change is cancelled, the filter can be switched, and `CITY = 'Rome'` finds only row
    // 7.
    q.CancelUpdates();
    q.SetFilter(QStringLiteral("CITY = 'Rome'"));
    EXPECT_EQ(ColumnTexts(q, QStringLiteral("ID")).join(QLatin1Char(',')), QStringLiteral("7"));
}

// Amounts above 2 are rows 1,2,3,5,8,9,11. The handler then drops row 1 (`QTY` 3). Row 3, whose
// `QTY` is null, stays in the expected list.
TEST_F(ServerFilter, AnEventHandlerStillFiltersOnTheClient)
{
    Probe<TQuery> q;
    querySetUp(q, QStringLiteral("SELECT * FROM people ORDER BY id"));
    q.SetFilter(QStringLiteral("AMOUNT > 2"));
    q.SetFiltered(true);
    q.OnFilterRecord = [](TDataSet* ds, bool& accept) { accept = ds->FieldByName(QStringLiteral("QTY"))->AsInteger() != 3; };
    q.Open();
    // The handler does not keep the expression from going to the server; the handler's test comes
    // on top of it.
    EXPECT_TRUE(q.onServer());
    EXPECT_EQ(ColumnTexts(q, QStringLiteral("ID")).join(QLatin1Char(',')), QStringLiteral("2,3,5,8,9,11"));
    EXPECT_EQ(q.RecordCount(), 6);
}

// Last gives row 10, the second Oslo row, whose name is null.
TEST_F(ServerFilter, EditingAFilteredLiveQueryWritesTheRow)
{
    Probe<TQuery> q;
    querySetUp(q, QStringLiteral("SELECT * FROM people ORDER BY id"));
    q.SetRequestLive(true);
    q.SetFilter(QStringLiteral("CITY = 'Oslo'"));
    q.SetFiltered(true);
    q.Open();
    ASSERT_TRUE(q.onServer());
    q.Last();
    q.Edit();
    q.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Nils"));
    q.Post();
    EXPECT_EQ(q.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Nils"));
    // Only the name changed, so the row still passes `CITY = 'Oslo'` and shows its new name after
    // the rows are read again.
    q.Refresh();
    EXPECT_EQ(ColumnTexts(q, QStringLiteral("NAME")).join(QLatin1Char(',')), QStringLiteral("ab[x]c,Nils"));
}

TEST_F(ServerFilter, CountingALargeFilteredResultFetchesNoRows)
{
    exec(QStringLiteral("CREATE TABLE big (id INTEGER PRIMARY KEY, qty INTEGER, name VARCHAR(20))"));
    // There are 300000 rows with `qty = i % 1000`, and every name starts with "row".
    exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300000) "
                        "INSERT INTO big SELECT i, i % 1000, 'row ' || i FROM n"));
    Probe<TQuery> q;
    querySetUp(q, QStringLiteral("SELECT * FROM big ORDER BY id"));
    q.SetFilter(QStringLiteral("QTY >= 900 AND NAME LIKE 'row%'"));
    q.SetFiltered(true);
    q.Open();
    ASSERT_TRUE(q.onServer());
    // `qty` reaches 900 or more 100 times in each 1000 rows: 300 × 100 = 30000.
    EXPECT_EQ(q.RecordCount(), 30000);
    // Counting must not hold the matching rows in memory; 30000 rows would far exceed 64 KiB.
    EXPECT_LT(q.RowMemoryBytes(), size_t(64 * 1024));
    // The first match is id 900, the first i with `i % 1000 = 900`.
    EXPECT_EQ(q.FieldByName(QStringLiteral("ID"))->AsInteger(), 900);
    // The client's evaluation reads every row to count.
    ClientOnly<TQuery> c;
    querySetUp(c, QStringLiteral("SELECT * FROM big ORDER BY id"));
    c.SetFilter(QStringLiteral("QTY >= 900 AND NAME LIKE 'row%'"));
    c.SetFiltered(true);
    c.Open();
    EXPECT_EQ(c.RecordCount(), 30000);
}

TEST_F(ServerFilter, ATableWithoutKeyKeepsItsIndexOrderOnTheServer)
{
    // Without a primary key the index order ends on the row identity.
    exec(QString::fromLatin1(CreatePeople).replace(QLatin1String("people"), QLatin1String("nokey")).remove(QLatin1String(" PRIMARY KEY")));
    // The rows are inserted in descending id order, so the row identity order runs from id 11 down
    // to id 1.
    exec(QStringLiteral("INSERT INTO nokey SELECT * FROM people ORDER BY id DESC"));
    exec(QStringLiteral("CREATE INDEX bycity ON nokey (city)"));
    auto setUp = [](TTable& t) {
        t.SetDatabaseName(QStringLiteral("TESTDB"));
        t.SetTableName(QStringLiteral("nokey"));
        t.SetIndexName(QStringLiteral("bycity"));
        // The filter matches rows 1,4,5,8,9,10,11 by quantity, plus row 2 by its null city.
        t.SetFilter(QStringLiteral("QTY >= 2 OR CITY IS NULL"));
        t.SetFiltered(true);
    };
    Probe<TTable> server;
    ClientOnly<TTable> client;
    setUp(server);
    setUp(client);
    server.Open();
    client.Open();
    EXPECT_TRUE(server.onServer());
    EXPECT_EQ(ColumnTexts(server, QStringLiteral("ID")), ColumnTexts(client, QStringLiteral("ID")));
    // By city, with row identity breaking ties: null (2), Lyon (5), Oslo (10 before 9, inserted
    // first), Paris (8 before 1), 'm' (11), then 'paris' (4).
    EXPECT_EQ(ColumnTexts(server, QStringLiteral("ID")).join(QLatin1Char(',')), QStringLiteral("2,5,10,9,8,1,11,4"));
}

// --- The folder driver, through tables ---------------------------------------

class ServerFilterFolder : public ::testing::Test {
protected:
    // This creates people.db in a fresh folder with field definitions matching `CreatePeople` and
    // a primary index on ID, then fills it with the same rows.
    void SetUp() override
    {
        // Without the temporary folder there is nowhere to put the table.
        ASSERT_TRUE(dir.isValid());
        db.SetDatabaseName(QStringLiteral("FILTERFOLDER"));
        db.SetDriverName(QStringLiteral("STANDARD"));
        db.SetLoginPrompt(false);
        db.Params()->Add(QStringLiteral("PATH=") + dir.path());
        db.Open();
        TTable t;
        t.SetDatabaseName(QStringLiteral("FILTERFOLDER"));
        t.SetTableName(QStringLiteral("people.db"));
        const std::tuple<const char*, TFieldType, int> fields[] = {
            {"ID", ftInteger, 0}, {"NAME", ftString, 40}, {"CITY", ftString, 40}, {"AMOUNT", ftFloat, 0},
            {"QTY", ftInteger, 0}, {"BORN", ftDate, 0}, {"SEEN", ftDateTime, 0}, {"AT", ftTime, 0},
            {"ACTIVE", ftBoolean, 0}, {"NOTE", ftMemo, 0},
        };
        for (auto& [name, type, size] : fields)
            t.FieldDefs().Add(QString::fromLatin1(name), type, size);
        // A primary index with an empty name, on ID.
        t.IndexDefs().Add(QString(), QStringLiteral("ID"), ixPrimary);
        t.CreateTable();
        // The table name is quoted because it contains a dot.
        FillPeople([this](const QString& sql) { db.Execute(sql); }, QStringLiteral("\"people.db\""));
    }
    // Declared before `db`, so `db` is destroyed first and the folder is removed after the
    // database has closed.
    QTemporaryDir dir;
    TDatabase db;
};

TEST_F(ServerFilterFolder, TablesGiveTheClientsRowsForEveryCase)
{
    CompareCases<TTable>([](TTable& t) {
        t.SetDatabaseName(QStringLiteral("FILTERFOLDER"));
        t.SetTableName(QStringLiteral("people"));
    });
}

// --- PostgreSQL ----------------------------------------------------------------

class PgServerFilter : public PgSchemaTest {
protected:
    // PGFILTER is the database name the tests below use.
    PgServerFilter()
        : PgSchemaTest(QStringLiteral("PGFILTER"))
    {
    }
    void SetUp() override
    {
        PgSchemaTest::SetUp();
        // If the base setup failed fatally, the table is not created.
        if (HasFatalFailure())
            return;
        db->Execute(QString::fromLatin1(CreatePeople));
        FillPeople([this](const QString& sql) { db->Execute(sql); }, QStringLiteral("people"));
    }
};

TEST_F(PgServerFilter, QueriesAndTablesGiveTheClientsRowsForEveryCase)
{
    // Both dataset kinds run every case on the same PostgreSQL table.
    CompareCases<TQuery>([](TQuery& q) {
        q.SetDatabaseName(QStringLiteral("PGFILTER"));
        q.SQL()->SetText(QStringLiteral("SELECT * FROM people ORDER BY name DESC, id"));
    });
    CompareCases<TTable>([](TTable& t) {
        t.SetDatabaseName(QStringLiteral("PGFILTER"));
        t.SetTableName(QStringLiteral("people"));
    });
}

TEST_F(PgServerFilter, CountingALargeFilteredResultFetchesNoRows)
{
    // `generate_series` makes 200000 rows with `qty = i % 1000`.
    db->Execute(QStringLiteral("CREATE TABLE big AS SELECT i AS id, i % 1000 AS qty FROM generate_series(1, 200000) i"));
    Probe<TQuery> q;
    q.SetDatabaseName(QStringLiteral("PGFILTER"));
    q.SQL()->SetText(QStringLiteral("SELECT * FROM big ORDER BY id"));
    q.SetFilter(QStringLiteral("QTY < 10 OR QTY IS NULL"));
    q.SetFiltered(true);
    q.Open();
    ASSERT_TRUE(q.onServer());
    // `QTY < 10` matches 10 rows in each 1000: 200 × 10 = 2000. No qty is null.
    EXPECT_EQ(q.RecordCount(), 2000);
    EXPECT_LT(q.RowMemoryBytes(), size_t(64 * 1024));
}

} // namespace
