// After a write on its connection a dataset reads its rows on from the
// database again, passing over the rows it changed itself (it shows those
// from its own changes): whatever the order, every row shows once, at its
// place, with its values, and the current record is the row reached.

#include "WritePathFixture.h"

#include <algorithm>
#include <vector>

namespace {

using ReadOnAfterWrite = WritePathFixture;

int rowIdOf(TDataSet& ds) { return ds.FieldByName(QStringLiteral("id"))->AsInteger(); }

// The ids from the current record on, read with Next.
std::vector<int> idsFromHere(TDataSet& ds)
{
    std::vector<int> ids;
    for (; !ds.Eof(); ds.Next())
        ids.push_back(rowIdOf(ds));
    return ids;
}

TEST_P(ReadOnAfterWrite, EditedRowShowsOnceWhateverTheOrder)
{
    createItems(40); // qty = id % 7: seven runs of equal values
    // Some names are null, so that an order on them meets nulls (where
    // they sort depends on the database: the expected order is read).
    exec(QStringLiteral("UPDATE items SET name = NULL WHERE id IN (5, 12, 26)"));
    struct Case {
        const char* what;
        const char* order;
        int edited;      // the id of the row edited
        const char* field;
        Variant value;
    } cases[] = {
        {"a value, key order", "id", 10, "name", Variant(QStringLiteral("edited"))},
        {"the key, moving to the end", "id", 10, "id", Variant(1000)},
        {"the key, moving to the start", "id", 30, "id", Variant(-4)},
        {"among equal sort values", "qty, id", 15, "name", Variant(QStringLiteral("edited"))},
        {"the sort value, moving later", "qty, id", 14, "qty", Variant(6)},
        {"the sort value, moving earlier", "qty, id", 20, "qty", Variant(0)},
        {"a row whose sort value is null", "name, id", 12, "qty", Variant(100)},
        {"the sort value set to null", "name, id", 33, "name", Variant::Null()},
        {"the sort value of a null changed", "name, id", 26, "name", Variant(QStringLiteral("zzz"))},
        {"a descending order", "qty DESC, id DESC", 17, "qty", Variant(-1)},
    };
    // The ids in the order a query gives them, read by a plain query.
    auto orderOf = [&](const QString& sql) {
        TQuery plain;
        plain.SetDatabaseName(QString::fromLatin1(DbName));
        plain.SQL()->SetText(sql);
        plain.Open();
        return idsFromHere(plain);
    };
    int undo = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString sql = QStringLiteral("SELECT * FROM items ORDER BY %1").arg(QString::fromLatin1(c.order));
        const std::vector<int> order = orderOf(sql);
        auto q = liveQuery(sql);
        const auto at = std::find(order.begin(), order.end(), c.edited);
        ASSERT_NE(at, order.end());
        q->SetRecNo(int(at - order.begin()) + 1);
        ASSERT_EQ(rowIdOf(*q), c.edited);
        const Variant before = q->FieldByName(QString::fromLatin1(c.field))->Value();
        q->Edit();
        q->FieldByName(QString::fromLatin1(c.field))->SetValue(c.value);
        q->Post();
        // The edited row stays where it was, its id as written.
        std::vector<int> expected(order.begin() + (at - order.begin()), order.end());
        if (QLatin1String(c.field) == QLatin1String("id"))
            expected.front() = c.value.toInt();
        EXPECT_EQ(idsFromHere(*q), expected);
        std::vector<int> all = order;
        all[size_t(at - order.begin())] = expected.front();
        q->First();
        EXPECT_EQ(idsFromHere(*q), all);
        EXPECT_EQ(q->RecordCount(), int(order.size()));
        q->SetRecNo(int(at - order.begin()) + 1);
        EXPECT_EQ(q->FieldByName(QString::fromLatin1(c.field))->Value().toString(), c.value.toString());
        // Back as it was for the next case.
        q->Edit();
        q->FieldByName(QString::fromLatin1(c.field))->SetValue(before);
        q->Post();
        ++undo;
    }
    EXPECT_EQ(undo, int(std::size(cases)));
    EXPECT_EQ(orderOf(QStringLiteral("SELECT * FROM items ORDER BY id")).size(), size_t(40));
}

// A write of another statement on the connection after a keyed position:
// the rows after the found record are read on, into the record too.
TEST_P(ReadOnAfterWrite, RecordAfterAKeyedPositionAndAnotherWrite)
{
    createItems(200);
    auto t = table(QStringLiteral("items"));
    ASSERT_TRUE(t->FindKey({Variant(150)}));
    exec(QStringLiteral("UPDATE items SET qty = 99 WHERE id = 3"));
    t->Next();
    EXPECT_EQ(rowIdOf(*t), 151);
    EXPECT_EQ(t->FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("name-151"));
    t->Next();
    EXPECT_EQ(rowIdOf(*t), 152);
    EXPECT_EQ(t->RecNo(), 152);
}

INSTANTIATE_TEST_SUITE_P(PgAndFiles, ReadOnAfterWrite,
                         ::testing::Values(Backend::Sqlite, Backend::Folder, Backend::Postgres), BackendName);

// An SQLite column of whole numbers may hold a text: rows keyed so are
// told apart by the text, beside those keyed by a number.
TEST(ReadOnAfterWriteSqlite, KeysHeldAsTextInAWholeNumberColumn)
{
    QTemporaryDir dir;
    TDatabase db;
    db.SetDatabaseName(QStringLiteral("TEXTKEYS"));
    db.SetDriverName(QStringLiteral("SQLITE"));
    db.SetLoginPrompt(false);
    db.SetCreateIfMissing(true);
    db.Params()->Add(QStringLiteral("DATABASE NAME=") + dir.filePath(QStringLiteral("k.sqlite")));
    db.Open();
    db.Execute(QStringLiteral("CREATE TABLE keyed (k INT PRIMARY KEY, v TEXT)"));
    db.Execute(QStringLiteral("INSERT INTO keyed VALUES (1, 'a'), (2, 'b'), ('x1', 'c'), (3, 'd'), ('x2', 'e')"));
    TQuery q;
    q.SetDatabaseName(QStringLiteral("TEXTKEYS"));
    q.SetRequestLive(true);
    q.SQL()->SetText(QStringLiteral("SELECT * FROM keyed ORDER BY v, k"));
    q.Open();
    auto keysFromHere = [&] {
        QStringList out;
        for (; !q.Eof(); q.Next())
            out << q.FieldByName(QStringLiteral("k"))->AsString();
        return out;
    };
    auto moveLast = [&](int recNo, const QString& v) {
        q.SetRecNo(recNo);
        q.Edit();
        q.FieldByName(QStringLiteral("v"))->SetValue(v); // to the end of the order
        q.Post();
    };
    moveLast(3, QStringLiteral("zz"));
    EXPECT_EQ(keysFromHere(), (QStringList{"x1", "3", "x2"}));
    moveLast(1, QStringLiteral("zzz"));
    EXPECT_EQ(keysFromHere(), (QStringList{"1", "2", "x1", "3", "x2"}));
}

} // namespace
