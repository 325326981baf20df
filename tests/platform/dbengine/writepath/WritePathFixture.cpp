/*
 * Opens a database under DbName for the test's backend parameter: a SQLite file in the temporary
 * directory, a folder of Paradox tables, or the PostgreSQL server with its public schema emptied.
 * createItems and createPairs build and fill tables. The folder backend gets one transaction of
 * parameterized inserts; the SQL backends get one generated INSERT ... SELECT. liveQuery, table
 * and scalar each open a dataset by the database name set in SetUp, so they need SetUp to have run
 * and db to stay open. BackendName turns the parameter into the test name suffix.
 */
#include "WritePathFixture.h"

#include "PgServer.h"

void WritePathFixture::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    db = std::make_unique<TDatabase>();
    db->SetDatabaseName(QString::fromLatin1(DbName));
    db->SetLoginPrompt(false);
    switch (GetParam()) {
    case Backend::Sqlite:
        db->SetDriverName(QStringLiteral("SQLITE"));
        db->Params()->Add(QStringLiteral("DATABASE NAME=") + dir.filePath(QStringLiteral("wp.sqlite")));
        db->SetCreateIfMissing(true);
        break;
    case Backend::Folder:
        db->SetDriverName(QStringLiteral("STANDARD"));
        db->Params()->Add(QStringLiteral("PATH=") + dir.path());
        db->Params()->Add(QStringLiteral("DEFAULT DRIVER=PARADOX"));
        break;
    case Backend::Postgres:
        REQUIRE_PG_SERVER();
        db->SetDriverName(QStringLiteral("POSTGRESQL"));
        db->Params()->Add(QStringLiteral("SERVER NAME=127.0.0.1"));
        db->Params()->Add(QStringLiteral("PORT=%1").arg(PgServer::instance().port()));
        db->Params()->Add(QStringLiteral("DATABASE NAME=") + PgServer::database());
        db->Params()->Add(QStringLiteral("USER NAME=") + PgServer::user());
        db->Params()->Add(QStringLiteral("PASSWORD=") + PgServer::password());
        break;
    }
    db->Open();
    // The server database is shared across tests, so dropping the schema with CASCADE removes
    // tables an earlier test left behind; the SQLite file and the folder start out empty in the
    // fresh directory.
    if (GetParam() == Backend::Postgres) {
        exec(QStringLiteral("DROP SCHEMA IF EXISTS public CASCADE"));
        exec(QStringLiteral("CREATE SCHEMA public"));
    }
}

// The database is released here, before the fixture's temporary directory holding its files is
// destroyed.
void WritePathFixture::TearDown() { db.reset(); }

void WritePathFixture::createItems(int rows, int pad)
{
    // Local tables are defined through TTable field and index definitions rather than SQL DDL.
    if (GetParam() == Backend::Folder) {
        TTable t;
        t.SetDatabaseName(QString::fromLatin1(DbName));
        t.SetTableName(QStringLiteral("items"));
        t.FieldDefs().Add(QStringLiteral("id"), ftInteger, 0);
        t.FieldDefs().Add(QStringLiteral("name"), ftString, 200);
        t.FieldDefs().Add(QStringLiteral("qty"), ftInteger, 0);
        t.IndexDefs().Add(QStringLiteral("pk_items"), QStringLiteral("id"), ixPrimary);
        t.CreateTable();
    } else {
        exec(QStringLiteral("CREATE TABLE items (id INTEGER PRIMARY KEY, name VARCHAR(200), qty INTEGER)"));
    }
    // The filler goes after every name; with pad 3, id 7 gets "name-7xxx".
    const QString filler = QString(pad, QLatin1Char('x'));
    // The SQL backends build all rows in one statement: generate_series on PostgreSQL, a recursive
    // CTE counting 1..rows on SQLite. The %% written in the text is turned back into a single %
    // after arg() has filled the placeholders.
    if (GetParam() == Backend::Folder) {
        // Local tables take plain statements: the rows go in one by one.
        db->StartTransaction();
        // Ids run 1..rows, and qty is n % 7, so id 10 gets qty 3.
        for (int n = 1; n <= rows; ++n)
            db->Execute(QStringLiteral("INSERT INTO items (id, name, qty) VALUES (?, ?, ?)"),
                        {DbParam{Variant(n)}, DbParam{Variant(QStringLiteral("name-%1%2").arg(n).arg(filler))},
                         DbParam{Variant(n % 7)}});
        db->Commit();
    } else if (GetParam() == Backend::Postgres)
        exec(QStringLiteral("INSERT INTO items SELECT n, 'name-' || n || '%1', n %% 7 FROM generate_series(1, %2) n")
                 .arg(filler)
                 .arg(rows)
                 .replace(QStringLiteral("%%"), QStringLiteral("%")));
    else
        exec(QStringLiteral("INSERT INTO items (id, name, qty) WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 "
                            "FROM s WHERE n < %2) SELECT n, 'name-' || n || '%1', n %% 7 FROM s")
                 .arg(filler)
                 .arg(rows)
                 .replace(QStringLiteral("%%"), QStringLiteral("%")));
}

void WritePathFixture::createPairs(int as, int bs)
{
    if (GetParam() == Backend::Folder) {
        TTable t;
        t.SetDatabaseName(QString::fromLatin1(DbName));
        t.SetTableName(QStringLiteral("pairs"));
        t.FieldDefs().Add(QStringLiteral("a"), ftInteger, 0);
        t.FieldDefs().Add(QStringLiteral("b"), ftInteger, 0);
        t.FieldDefs().Add(QStringLiteral("val"), ftString, 20);
        // The primary key spans both columns, given as "a;b".
        t.IndexDefs().Add(QStringLiteral("pk_pairs"), QStringLiteral("a;b"), ixPrimary);
        t.CreateTable();
    } else {
        exec(QStringLiteral("CREATE TABLE pairs (a INTEGER NOT NULL, b INTEGER NOT NULL, val VARCHAR(20), PRIMARY KEY (a, b))"));
    }
    // b runs backwards in insertion order, so that the key order is not
    // the order the rows were written in.
    if (GetParam() == Backend::Folder) {
        db->StartTransaction();
        // With as 2 and bs 3, rows go in as (1,3), (1,2), (1,1), (2,3), (2,2), (2,1).
        for (int x = 1; x <= as; ++x)
            for (int y = bs; y >= 1; --y)
                db->Execute(QStringLiteral("INSERT INTO pairs (a, b, val) VALUES (?, ?, ?)"),
                            {DbParam{Variant(x)}, DbParam{Variant(y)}, DbParam{Variant(QStringLiteral("%1/%2").arg(x).arg(y))}});
        db->Commit();
    } else if (GetParam() == Backend::Postgres)
        exec(QStringLiteral("INSERT INTO pairs SELECT x, y, x || '/' || y FROM generate_series(1, %1) x, "
                            "generate_series(%2, 1, -1) y").arg(as).arg(bs));
    else
        exec(QStringLiteral("INSERT INTO pairs (a, b, val) WITH RECURSIVE xs(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM xs "
                            "WHERE x < %1), ys(y) AS (SELECT %2 UNION ALL SELECT y - 1 FROM ys WHERE y > 1) "
                            "SELECT x, y, x || '/' || y FROM xs, ys").arg(as).arg(bs));
}

// RequestLive asks for an editable result; the query is opened before it is returned, so bad SQL
// fails in the helper call.
std::unique_ptr<TQuery> WritePathFixture::liveQuery(const QString& sql)
{
    auto q = std::make_unique<TQuery>();
    q->SetDatabaseName(QString::fromLatin1(DbName));
    q->SetRequestLive(true);
    q->SQL()->SetText(sql);
    q->Open();
    return q;
}

std::unique_ptr<TTable> WritePathFixture::table(const QString& name, const QString& indexFieldNames)
{
    auto t = std::make_unique<TTable>();
    t->SetDatabaseName(QString::fromLatin1(DbName));
    t->SetTableName(name);
    // An empty name list leaves the table in its default order.
    if (!indexFieldNames.isEmpty())
        t->SetIndexFieldNames(indexFieldNames);
    t->Open();
    return t;
}

QString WritePathFixture::scalar(const QString& sql)
{
    TQuery q;
    q.SetDatabaseName(QString::fromLatin1(DbName));
    q.SQL()->SetText(sql);
    q.Open();
    if (q.Eof())
        return QStringLiteral("<none>");
    return q.Fields(0)->IsNull() ? QStringLiteral("<null>") : q.Fields(0)->AsString();
}

std::string BackendName(const ::testing::TestParamInfo<Backend>& info)
{
    switch (info.param) {
    case Backend::Sqlite: return "Sqlite";
    case Backend::Folder: return "Folder";
    case Backend::Postgres: return "Postgres";
    }
    // Reached only for a value outside the three enumerators.
    return "Unknown";
}
