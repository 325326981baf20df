/*
 * Tests the SQLite driver through the dbengine classes. It covers how declared column types become
 * field types, how values, constraints and indexes are read back, which statements are refused,
 * and how the folding LIKE functions match. Most tests use SqliteFixture's exec, query, db, dir
 * and file, and datasets reach its database under the name TESTDB. One test also opens the same
 * file through the raw SQLite API to change the schema behind the driver. Several tests run a
 * statement more than once, because the driver keeps type descriptions and prepared statements
 * that must stay correct when reused.
 */
#include "DbTestSupport.h"

#include "platform/classlib/DateTime.h"
#include "platform/dbengine/RowStore.h"
#include "platform/dbengine/SqliteDriver.h"
#include "platform/dbengine/Table.h"

#include <sqlite3.h>

TEST(SqliteTypes, DeclaredTypesMapOntoFieldTypes)
{
    struct Case {
        const char* declared;
        TFieldType type;
        int size;
    };
    // Sizes come from the parenthesised length, except NUMERIC, where the second number is kept,
    // so NUMERIC(10,2) gives 2. An empty declaration gives ftUnknown, UNSIGNED BIG INT gives
    // ftInteger, and VARYING CHARACTER(5) gives a memo of size 0.
    const Case cases[] = {
        {"VARCHAR(20)", ftString, 20},    {"CHAR(3)", ftFixedChar, 3},      {"NVARCHAR(10)", ftWideString, 10},
        {"TEXT", ftMemo, 0},              {"SMALLINT", ftSmallint, 0},      {"INTEGER", ftInteger, 0},
        {"BIGINT", ftLargeint, 0},        {"WORD", ftWord, 0},              {"AUTOINC", ftAutoInc, 0},
        {"BOOLEAN", ftBoolean, 0},        {"FLOAT", ftFloat, 0},            {"REAL", ftFloat, 0},
        {"MONEY", ftCurrency, 0},         {"NUMERIC(10,2)", ftBCD, 2},      {"DATE", ftDate, 0},
        {"TIME", ftTime, 0},              {"TIMESTAMP", ftDateTime, 0},     {"DATETIME", ftDateTime, 0},
        {"BLOB", ftBlob, 0},              {"GRAPHIC", ftGraphic, 0},        {"BYTES(8)", ftBytes, 8},
        {"", ftUnknown, 0},               {"UNSIGNED BIG INT", ftInteger, 0}, {"VARYING CHARACTER(5)", ftMemo, 0},
    };
    // Each type read once is answered from memory the second time.
    for (int pass = 0; pass < 2; ++pass)
        for (const Case& c : cases) {
            // Starting at -1 means a mapping that never writes the size fails the check.
            int size = -1;
            EXPECT_EQ(SqliteConnection::mapDeclaredType(QString::fromLatin1(c.declared), size), c.type) << c.declared;
            EXPECT_EQ(size, c.size) << c.declared;
        }
}

using SqliteDriver = SqliteFixture;

TEST_F(SqliteDriver, ValuesComeBackWithTheirFieldTypes)
{
    // Each column has a different declared type, so one row checks every conversion.
    exec(QStringLiteral("CREATE TABLE T (S VARCHAR(10), I INTEGER, F FLOAT, B BOOLEAN, D DATE, TM TIME, TS TIMESTAMP, "
                        "M TEXT, BL BLOB, L BIGINT)"));
    // Dates and times go in as ISO text, the blob as a hex literal, and L as a value beyond 32
    // bits.
    exec(QStringLiteral("INSERT INTO T VALUES ('abc', 42, 2.5, 1, '2024-03-25', '13:45:30', '2024-03-25 13:45:30', "
                        "'long text', x'00FF10', 5000000000)"));
    auto q = query(QStringLiteral("SELECT * FROM T"));
    EXPECT_EQ(q->FieldByName(QStringLiteral("S"))->DataType(), ftString);
    EXPECT_EQ(q->FieldByName(QStringLiteral("S"))->Size(), 10);
    EXPECT_EQ(q->FieldByName(QStringLiteral("I"))->AsInteger(), 42);
    EXPECT_DOUBLE_EQ(q->FieldByName(QStringLiteral("F"))->AsFloat(), 2.5);
    EXPECT_TRUE(q->FieldByName(QStringLiteral("B"))->AsBoolean());
    // Date and time fields come back as the engine's day-number doubles, built here with
    // EncodeDate and EncodeTime.
    EXPECT_DOUBLE_EQ(q->FieldByName(QStringLiteral("D"))->AsDateTime(), EncodeDate(2024, 3, 25));
    EXPECT_DOUBLE_EQ(q->FieldByName(QStringLiteral("TM"))->AsDateTime(), EncodeTime(13, 45, 30));
    // A timestamp is the date plus the time of day, and EXPECT_NEAR allows for rounding in that
    // sum.
    EXPECT_NEAR(q->FieldByName(QStringLiteral("TS"))->AsDateTime(), EncodeDate(2024, 3, 25) + EncodeTime(13, 45, 30), 1e-9);
    EXPECT_EQ(q->FieldByName(QStringLiteral("M"))->DataType(), ftMemo);
    EXPECT_EQ(q->FieldByName(QStringLiteral("BL"))->AsBytes(), QByteArray::fromHex("00FF10"));
    EXPECT_EQ(q->FieldByName(QStringLiteral("L"))->AsLargeInt(), 5000000000LL);
    // Expressions have no declared type: the first row decides.
    auto e = query(QStringLiteral("SELECT COUNT(*) AS N, 1.5 * 2 AS X, 'a' || 'b' AS S FROM T"));
    EXPECT_EQ(e->FieldByName(QStringLiteral("N"))->DataType(), ftLargeint);
    EXPECT_EQ(e->FieldByName(QStringLiteral("X"))->DataType(), ftFloat);
    EXPECT_EQ(e->FieldByName(QStringLiteral("S"))->AsString(), QStringLiteral("ab"));
}

// A statement reading columns described before (the same query in another
// order) takes their description; a table made again with other
// constraints is described anew: at once when this connection made it,
// once the connection has read the schema again (its next statement) when
// another one did.
TEST_F(SqliteDriver, ColumnsAreDescribedAsTheTableNowStands)
{
    // byOther makes the table through the second raw connection. nameRequired and nameSize are
    // what NAME's field definition must show after that round.
    struct Definition {
        const char* create;
        bool byOther;
        bool nameRequired;
        int nameSize;
    };
    // Each round flips NOT NULL or the length and alternates who made the table, so a description
    // kept from the previous round would fail the checks.
    const Definition definitions[] = {
        {"CREATE TABLE K (ID INTEGER PRIMARY KEY, NAME VARCHAR(10))", false, false, 10},
        {"CREATE TABLE K (ID INTEGER PRIMARY KEY, NAME VARCHAR(10) NOT NULL)", true, true, 10},
        {"CREATE TABLE K (ID INTEGER PRIMARY KEY, NAME VARCHAR(10))", false, false, 10},
        {"CREATE TABLE K (ID INTEGER PRIMARY KEY, NAME VARCHAR(12) NOT NULL)", true, true, 12},
    };
    sqlite3* other = nullptr;
    // A second handle on the same file, outside the driver, so the driver learns of its changes
    // only through SQLite itself.
    ASSERT_EQ(sqlite3_open_v2(file.toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    int round = 0;
    for (const Definition& d : definitions) {
        SCOPED_TRACE(d.create);
        const QString drop = QStringLiteral("DROP TABLE IF EXISTS K");
        if (d.byOther) {
            ASSERT_EQ(sqlite3_exec(other, qPrintable(drop), nullptr, nullptr, nullptr), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(other, d.create, nullptr, nullptr, nullptr), SQLITE_OK);
            // This statement on the driver's connection makes it read the schema again before the
            // checks.
            exec(QStringLiteral("SELECT COUNT(*) FROM K"));
        } else {
            exec(drop);
            exec(QString::fromLatin1(d.create));
        }
        ++round;
        for (const char* order : {"ID", "NAME", "ID DESC"}) {
            // Texts not run before (a statement kept prepared was told its
            // columns when it was prepared).
            const QString sql = QStringLiteral("SELECT * FROM K WHERE %1 = %1 ORDER BY %2").arg(round).arg(QLatin1String(order));
            auto q = query(sql);
            // Index 1 is NAME, the second column of K.
            const TFieldDef* name = q->FieldDefs()[1];
            EXPECT_EQ(name->Required(), d.nameRequired) << qPrintable(sql);
            EXPECT_EQ(name->Size(), d.nameSize) << qPrintable(sql);
        }
    }
    // Closes the raw handle opened above.
    sqlite3_close(other);
}

TEST_F(SqliteDriver, OneStatementOnlyAndReadOnlyWhereOnlyReadingIsMeant)
{
    exec(QStringLiteral("CREATE TABLE T (N INTEGER)"));
    // Two statements joined by a semicolon are refused for exec and query alike.
    EXPECT_THROW(exec(QStringLiteral("INSERT INTO T VALUES (1); DROP TABLE T")), EDatabaseError);
    EXPECT_THROW(query(QStringLiteral("SELECT * FROM T; DELETE FROM T")), EDatabaseError);
    // A query is opened read-only: a statement that writes is refused.
    EXPECT_THROW(query(QStringLiteral("DELETE FROM T RETURNING N")), EDatabaseError);
    // One trailing semicolon still counts as a single statement.
    EXPECT_NO_THROW(exec(QStringLiteral("INSERT INTO T VALUES (1);")));
    EXPECT_EQ(query(QStringLiteral("SELECT COUNT(*) AS C FROM T"))->FieldByName(QStringLiteral("C"))->AsInteger(), 1);
}

TEST_F(SqliteDriver, HostileValuesAreStoredAndFoundAsData)
{
    exec(QStringLiteral("CREATE TABLE P (ID INTEGER PRIMARY KEY, NAME VARCHAR(40))"));
    // Names with quotes and SQL fragments, which must end up stored as plain text.
    const QStringList names{QStringLiteral("O'Brien"), QStringLiteral("x' OR '1'='1"), QStringLiteral("Robert'); DROP TABLE P;--")};
    // Opened so that rows can be appended and posted through it.
    auto live = query(QStringLiteral("SELECT * FROM P"), true);
    for (const QString& n : names) {
        live->Append();
        live->FieldByName(QStringLiteral("NAME"))->SetAsString(n);
        live->Post();
    }
    for (const QString& n : names) {
        auto q = std::make_unique<TQuery>();
        q->SetDatabaseName(QStringLiteral("TESTDB"));
        // The name goes in as a bound parameter. Finding exactly one row for each shows that no
        // part of it ran as SQL.
        q->SQL()->SetText(QStringLiteral("SELECT NAME FROM P WHERE NAME = :N"));
        q->ParamByName(QStringLiteral("N"))->SetAsString(n);
        q->Open();
        EXPECT_EQ(q->RecordCount(), 1) << n.toStdString();
        EXPECT_EQ(q->FieldByName(QStringLiteral("NAME"))->AsString(), n);
        // Locate finds each value in the appended dataset as well.
        EXPECT_TRUE(live->Locate(QStringLiteral("NAME"), Variant(n), 0));
    }
    // Three rows remain, so the DROP inside the third name never ran.
    EXPECT_EQ(query(QStringLiteral("SELECT COUNT(*) AS C FROM P"))->FieldByName(QStringLiteral("C"))->AsInteger(), 3);
}

TEST_F(SqliteDriver, AFileFromElsewhereCannotRunItsSchemaOrCorruptItself)
{
    exec(QStringLiteral("CREATE TABLE T (N INTEGER)"));
    // trusted_schema reads 0 on the driver's connection.
    EXPECT_EQ(query(QStringLiteral("PRAGMA trusted_schema"))->Fields(0)->AsInteger(), 0);
    // Defensive: the schema table cannot be written even when asked for.
    exec(QStringLiteral("PRAGMA writable_schema = ON"));
    EXPECT_THROW(exec(QStringLiteral("UPDATE sqlite_master SET sql = 'CREATE TABLE T (X)' WHERE name = 'T'")),
                 EDatabaseError);
    // Loading an extension through a query fails.
    EXPECT_THROW(query(QStringLiteral("SELECT load_extension('libnothing')")), EDatabaseError);
    // What the user types may still attach another file.
    EXPECT_NO_THROW(exec(QStringLiteral("ATTACH DATABASE ':memory:' AS other")));
    EXPECT_NO_THROW(exec(QStringLiteral("CREATE TABLE other.U (N INTEGER)")));
}

TEST_F(SqliteDriver, IndexCatalogTellsFieldsAndOptions)
{
    // The composite primary key gets an automatic index, and the two indexes made by hand add DESC
    // and NOCASE.
    exec(QStringLiteral("CREATE TABLE O (A INTEGER, B VARCHAR(10), C FLOAT, PRIMARY KEY (A, B))"));
    exec(QStringLiteral("CREATE UNIQUE INDEX O_C ON O (C DESC)"));
    exec(QStringLiteral("CREATE INDEX O_B ON O (B COLLATE NOCASE)"));
    TTable t;
    t.SetDatabaseName(QStringLiteral("TESTDB"));
    t.SetTableName(QStringLiteral("O"));
    t.IndexDefs().Update();
    // Expected in this order: the primary key, then O_C, then O_B.
    ASSERT_EQ(t.IndexDefs().Count(), 3);
    EXPECT_EQ(t.IndexDefs()[0]->Fields(), QStringLiteral("A;B"));
    EXPECT_TRUE(t.IndexDefs()[0]->Options() & ixPrimary);
    EXPECT_EQ(t.IndexDefs()[1]->Name(), QStringLiteral("O_C"));
    // The options are compared as a whole bit set, so they must be exactly unique plus descending.
    EXPECT_EQ(t.IndexDefs()[1]->Options(), unsigned(ixUnique | ixDescending));
    // COLLATE NOCASE becomes ixCaseInsensitive and no other option.
    EXPECT_EQ(t.IndexDefs()[2]->Options(), unsigned(ixCaseInsensitive));
    // A rowid key is a primary index without an index of its own.
    exec(QStringLiteral("CREATE TABLE R (ID INTEGER PRIMARY KEY, X TEXT)"));
    t.SetTableName(QStringLiteral("R"));
    // Update reads the catalog again for the new table name.
    t.IndexDefs().Update();
    ASSERT_EQ(t.IndexDefs().Count(), 1);
    EXPECT_EQ(t.IndexDefs()[0]->Fields(), QStringLiteral("ID"));
}

TEST_F(SqliteDriver, ConnectFailureCarriesTheReason)
{
    TDatabase bad;
    bad.SetDriverName(QStringLiteral("SQLITE"));
    // A file cannot be created in a folder that does not exist, so Open must fail.
    bad.Params()->Add(QStringLiteral("DATABASE NAME=") + dir.filePath(QStringLiteral("missing/dir/x.sqlite")));
    try {
        bad.Open();
        FAIL() << "connected to a file in a missing folder";
    } catch (const EDatabaseError& e) {
        // The message must name the missing file, and e.what() is printed if it does not.
        EXPECT_TRUE(e.message().contains(QStringLiteral("x.sqlite does not exist"))) << e.what();
    }
    // A failed Open leaves the database disconnected.
    EXPECT_FALSE(bad.Connected());
}

// A statement run again keeps the values bound last and binds only those
// that differ: every run must still write exactly the values it is given.
TEST_F(SqliteDriver, AStatementRunAgainWritesEachRowsOwnValues)
{
    exec(QStringLiteral("CREATE TABLE W (SEQ INTEGER, S TEXT, F FLOAT, B BLOB, D DATE)"));
    const QString insert = QStringLiteral("INSERT INTO W (SEQ, S, F, B, D) VALUES (?1, ?2, ?3, ?4, ?5)");
    // Null entries test binding a null where the row before had a value, and binding a value again
    // after a null.
    const Variant null = Variant::Null();
    const Variant day1 = Variant::fromDateTime(EncodeDate(2024, 1, 1)), day2 = Variant::fromDateTime(EncodeDate(2024, 2, 29));
    // Two-byte strings of the same length that start with a zero byte and differ only in their
    // last byte.
    const QString bytes1 = QString::fromLatin1("\x00\x01", 2), bytes2 = QString::fromLatin1("\x00\x02", 2);
    struct Row {
        Variant s, f, b, d;
    };
    // Each row differs from the one before in a way a reused bind could miss: nothing at all,
    // same-length text, non-ASCII text, empty text, or null followed by a value.
    const std::vector<Row> rows = {
        {Variant(QStringLiteral("same")), Variant(1.5), Variant(bytes1), day1},
        {Variant(QStringLiteral("same")), Variant(1.5), Variant(bytes1), day1},   // nothing changed
        {Variant(QStringLiteral("sane")), null, Variant(bytes2), day2},           // same length, other letters
        {Variant(QStringLiteral("sp\u00e4m")), null, null, null},                // beyond ASCII
        {Variant(QStringLiteral("sp\u00e4m")), Variant(0.0), Variant(QString()), day2},
        {Variant(QString()), Variant(2), null, Variant(QStringLiteral("2024-03-01"))}, // empty text; an integer in a float
        {null, Variant(2), null, null},
    };
    auto run = [&](int seq, const Row& r) {
        // The declared types stay fixed, with S as memo, F as float, B as blob and D as date,
        // while the values change from run to run.
        db->Execute(insert, {DbParam{Variant(seq), ftInteger}, DbParam{r.s, ftMemo}, DbParam{r.f, ftFloat},
                             DbParam{r.b, ftBlob}, DbParam{r.d, ftDate}});
    };
    for (size_t i = 0; i < rows.size(); ++i)
        run(int(i), rows[i]);
    // The same text opened as a cursor binds values of its own in between.
    {
        // The same insert with RETURNING, bound with its own values between runs. SEQ 100 keeps
        // its row out of the ordered check below.
        auto cursor = db->connection().openCursor(insert + QStringLiteral(" RETURNING SEQ"),
                                                  {DbParam{Variant(100), ftInteger}, DbParam{Variant(QStringLiteral("cursor")), ftMemo},
                                                   DbParam{Variant(9.5), ftFloat}, DbParam{null, ftBlob}, DbParam{null, ftDate}},
                                                  false);
        RowStore store;
        // The fetch runs the insert and returns its SEQ.
        ASSERT_TRUE(cursor->fetch(store));
    }
    // These runs after the cursor repeat the last and first rows, where a bind left over from the
    // cursor would show.
    run(int(rows.size()), rows.back());
    run(int(rows.size()) + 1, rows.front());

    // typeof shows the stored class, so the integer 2 bound into F must be stored as real and the
    // empty text as text rather than null.
    auto q = query(QStringLiteral("SELECT SEQ, S, F, B, D, typeof(S) AS TS, typeof(F) AS TF FROM W WHERE SEQ < 100 ORDER BY rowid"));
    std::vector<Row> expected = rows;
    expected.push_back(rows.back());
    expected.push_back(rows.front());
    int n = 0;
    for (; !q->Eof(); q->Next(), ++n) {
        ASSERT_LT(size_t(n), expected.size());
        const Row& want = expected[size_t(n)];
        EXPECT_EQ(q->FieldByName(QStringLiteral("SEQ"))->AsInteger(), n);
        // A null S must be stored as SQLite null. Everything else, including row 5's empty string,
        // must be stored as text.
        EXPECT_EQ(q->FieldByName(QStringLiteral("TS"))->AsString(),
                  want.s.isNull() ? QStringLiteral("null") : QStringLiteral("text"))
            << n;
        EXPECT_EQ(q->FieldByName(QStringLiteral("S"))->AsString(), want.s.isNull() ? QString() : want.s.toString()) << n;
        EXPECT_EQ(q->FieldByName(QStringLiteral("TF"))->AsString(), want.f.isNull() ? QStringLiteral("null") : QStringLiteral("real"))
            << n;
        if (!want.f.isNull())
            EXPECT_DOUBLE_EQ(q->FieldByName(QStringLiteral("F"))->AsFloat(), want.f.toDouble()) << n;
        EXPECT_EQ(q->FieldByName(QStringLiteral("B"))->IsNull(), want.b.isNull()) << n;
        if (!want.b.isNull())
            EXPECT_EQ(q->FieldByName(QStringLiteral("B"))->AsBytes(), want.b.toString().toLatin1()) << n;
        EXPECT_EQ(q->FieldByName(QStringLiteral("D"))->IsNull(), want.d.isNull()) << n;
        // Only date Variants are compared by value. Row 5's ISO text only has to come back
        // non-null.
        if (want.d.isDate())
            EXPECT_DOUBLE_EQ(q->FieldByName(QStringLiteral("D"))->AsDateTime(), want.d.toDateTime()) << n;
    }
    EXPECT_EQ(size_t(n), expected.size());
    // The cursor's own row is there exactly once.
    EXPECT_EQ(query(QStringLiteral("SELECT COUNT(*) AS C FROM W WHERE SEQ = 100"))->FieldByName(QStringLiteral("C"))->AsInteger(), 1);
}

// qv_like(text, pattern) is qv_fold(text) LIKE qv_fold(pattern) ESCAPE '\'
// (folded by Unicode's rules, upper case first), whichever of its roads a
// text takes: ASCII matched as it is, anything else folded first. Each
// pattern runs over every row, so a pattern kept from row to row is seen.
TEST_F(SqliteDriver, FoldedLikeMatchesAsTheFoldedTextsMatch)
{
    // V has no declared type, so it can hold text, NULL and the integer 42 side by side.
    exec(QStringLiteral("CREATE TABLE W (ID INTEGER PRIMARY KEY, V)"));
    // The rows mix ß with SS, accented with plain letters, % and _ as data, a NULL, an integer and
    // a trailing backslash.
    exec(QStringLiteral("INSERT INTO W VALUES (1, 'Straße'), (2, 'STRASSE'), (3, 'CITTÀ vecchia'), (4, 'citta nuova'), "
                        "(5, '50% off'), (6, '500 items'), (7, 'a_b'), (8, 'Ä'), (9, NULL), (10, 42), (11, 'ÉCOLE'), "
                        "(12, 'Red apple'), (13, 'a\\')"));
    auto ids = [&](const QString& condition, const Variant& pattern) {
        // Each call opens a cursor with the pattern as its single parameter and returns the
        // matching IDs joined by commas, for example "1,2".
        auto cursor = db->connection().openCursor(QStringLiteral("SELECT ID FROM W WHERE ") + condition + QStringLiteral(" ORDER BY ID"),
                                                  {DbParam{pattern, ftString}}, true);
        RowStore rows;
        QStringList found;
        while (cursor->fetch(rows))
            found << rows.value(rows.rowCount() - 1, 0, ftInteger).toString();
        return found.join(QLatin1Char(','));
    };
    const struct {
        const char* pattern;
        const char* expected;
    } cases[] = {
        {"%strasse%", "1,2"},  {"%STRAßE%", "1,2"},  {"%città%", "3"},     {"%CITTA%", "4"},  {"%50\\%%", "5"},
        {"%\\_%", "7"},        {"_", "8"},           {"%2", "10"},         {"%école%", "11"}, {"%APPLE%", "12"},
        {"a\\", ""},           {"A%", "7,13"},
    };
    for (const auto& c : cases) {
        const Variant pattern(QString::fromUtf8(c.pattern));
        // qv_like and the spelled-out fold with LIKE must give the same IDs for every pattern.
        EXPECT_EQ(ids(QStringLiteral("qv_like(V, CAST(? AS TEXT))"), pattern), QLatin1String(c.expected)) << c.pattern;
        EXPECT_EQ(ids(QStringLiteral("qv_fold(V) LIKE qv_fold(CAST(? AS TEXT)) ESCAPE '\\'"), pattern),
                  QLatin1String(c.expected))
            << c.pattern;
    }
    // A null pattern gives NULL on every row, including row 9 whose value is NULL.
    EXPECT_EQ(ids(QStringLiteral("qv_like(V, ?) IS NULL"), Variant::Null()), QStringLiteral("1,2,3,4,5,6,7,8,9,10,11,12,13"));
    // ß folds to ss and upper case folds to lower case.
    EXPECT_EQ(query(QStringLiteral("SELECT qv_fold('Straße Ab') AS F"))->Fields(0)->AsString(), QStringLiteral("strasse ab"));
    EXPECT_TRUE(query(QStringLiteral("SELECT qv_fold(NULL) AS F"))->Fields(0)->IsNull());
    // LIKE's own limit on a pattern's length holds here too.
    EXPECT_THROW(ids(QStringLiteral("qv_like(V, ?)"), Variant(QString(60000, QLatin1Char('x')))), EDatabaseError);
}
