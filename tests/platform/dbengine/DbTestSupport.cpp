/*
 * Implements the SQLite fixture and the column reader. SetUp creates a database file in a fresh
 * temporary folder and opens it under the alias TESTDB, which query() and the tests' own datasets
 * use to reach it.
 */
#include "DbTestSupport.h"

#include "platform/dbengine/Session.h"

void SqliteFixture::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    file = dir.filePath(QStringLiteral("test.sqlite"));
    db = std::make_unique<TDatabase>();
    db->SetDatabaseName(QStringLiteral("TESTDB"));
    db->SetDriverName(QStringLiteral("SQLITE"));
    db->Params()->Add(QStringLiteral("DATABASE NAME=") + file);
    db->SetLoginPrompt(false);
    db->SetCreateIfMissing(true);
    db->Open();
}

void SqliteFixture::TearDown()
{
    db.reset();
}

void SqliteFixture::createNumberedTable(int rows)
{
    exec(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, N INTEGER, S VARCHAR(20))"));
    // The recursive CTE yields x = 1 to rows; each x becomes a row with ID x, N = x * 10 and S =
    // 'row x'.
    exec(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) "
                        "INSERT INTO T SELECT x, x * 10, 'row ' || x FROM c")
             .arg(rows));
}

void SqliteFixture::exec(const QString& sql) { db->Execute(sql); }

std::unique_ptr<TQuery> SqliteFixture::query(const QString& sql, bool live)
{
    auto q = std::make_unique<TQuery>();
    q->SetDatabaseName(QStringLiteral("TESTDB"));
    q->SetRequestLive(live);
    q->SQL()->SetText(sql);
    q->Open();
    return q;
}

QStringList ColumnTexts(TDataSet& ds, const QString& field)
{
    QStringList out;
    // The bookmark is taken before the scan and restored after it, with controls disabled so
    // attached controls see no row-by-row moves. An empty or no longer valid bookmark leaves the
    // dataset at its end.
    TBookmark mark = ds.GetBookmark();
    ds.DisableControls();
    for (ds.First(); !ds.Eof(); ds.Next()) {
        TField* f = ds.FieldByName(field);
        out << (f->IsNull() ? QStringLiteral("<null>") : f->AsString());
    }
    if (!mark.isEmpty() && ds.BookmarkValid(mark))
        ds.GotoBookmark(mark);
    ds.EnableControls();
    return out;
}
