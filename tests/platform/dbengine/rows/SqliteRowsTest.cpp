// Rows read from SQLite through a query, value by value: each column's
// values keep their kind row after row, whatever SQLite stored (its
// columns take any kind of value), and a value kept by a caller is not
// changed by the rows read after it.

#include "platform/classlib/DateTime.h"
#include "platform/dbengine/DbTestSupport.h"

using SqliteRows = SqliteFixture;

TEST_F(SqliteRows, EachValueComesBackWithItsKindRowAfterRow)
{
    exec(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, I INTEGER, S VARCHAR(20), D DATE, F FLOAT, B BLOB)"));
    exec(QStringLiteral("INSERT INTO T VALUES "
                        "(1, 7, 'M\u00fcller', '2024-03-25', 2.5, x'00ff'), "
                        "(2, NULL, '', NULL, NULL, NULL), "
                        "(3, 'seven', 'plain', 'not a date', 'abc', 'text'), "
                        "(4, 5000000000, '\u00dcn\u00efc\u00f6d\u00e9 \u2713', '2024-02-29 12:00:00', 7, x''), "
                        "(5, -3, 'x', 45000, -1e300, NULL)"));
    struct Expected {
        Variant i, s, d, f;
    };
    const Expected rows[] = {
        {Variant(7), Variant(QStringLiteral("M\u00fcller")), Variant::fromDateTime(EncodeDate(2024, 3, 25)), Variant(2.5)},
        {Variant::Null(), Variant(QString(QLatin1String(""))), Variant::Null(), Variant::Null()},
        {Variant(QStringLiteral("seven")), Variant(QStringLiteral("plain")), Variant(QStringLiteral("not a date")),
         Variant(QStringLiteral("abc"))},
        {Variant(qint64(5000000000LL)), Variant(QStringLiteral("\u00dcn\u00efc\u00f6d\u00e9 \u2713")),
         Variant::fromDateTime(EncodeDate(2024, 2, 29) + 0.5), Variant(7.0)},
        {Variant(-3), Variant(QStringLiteral("x")), Variant::fromDateTime(45000), Variant(-1e300)},
    };
    auto q = query(QStringLiteral("SELECT I, S, D, F, B FROM T ORDER BY ID"));
    TField* i = q->FieldByName(QStringLiteral("I"));
    TField* s = q->FieldByName(QStringLiteral("S"));
    TField* d = q->FieldByName(QStringLiteral("D"));
    TField* f = q->FieldByName(QStringLiteral("F"));
    TField* b = q->FieldByName(QStringLiteral("B"));
    Variant keptText;
    int row = 0;
    for (; !q->Eof(); q->Next(), ++row) {
        ASSERT_LT(row, int(std::size(rows)));
        const Expected& e = rows[row];
        const std::pair<TField*, const Variant*> checks[] = {{i, &e.i}, {s, &e.s}, {d, &e.d}, {f, &e.f}};
        for (const auto& [field, want] : checks) {
            const Variant got = field->Value();
            EXPECT_EQ(got.type(), want->type()) << "row " << row << ", " << field->FieldName().toStdString();
            if (!want->isNull()) {
                EXPECT_TRUE(Variant::equals(got, *want))
                    << "row " << row << ", " << field->FieldName().toStdString() << ": " << got.toString().toStdString();
            }
        }
        if (row == 0) {
            keptText = s->Value();
            EXPECT_EQ(b->AsBytes(), QByteArray::fromHex("00ff"));
        }
    }
    EXPECT_EQ(row, int(std::size(rows)));
    EXPECT_EQ(keptText.toString(), QStringLiteral("M\u00fcller"));
    // Back over the rows already read: the same values again.
    q->Prior();
    EXPECT_EQ(s->Value().toString(), QStringLiteral("\u00dcn\u00efc\u00f6d\u00e9 \u2713"));
    q->First();
    EXPECT_EQ(s->AsString(), QStringLiteral("M\u00fcller"));
    EXPECT_EQ(i->Value().type(), TVarType::Integer);
}

TEST_F(SqliteRows, AForwardReadGivesTheRowsAFilteredReadGivesAndRowsLetGoAreReadAgain)
{
    // More rows than the memory budget keeps: reading forward lets the
    // oldest go. The plain forward step and the filtered one (which tests
    // each row) must show the same records; going back reads them again.
    constexpr int Rows = 40000;
    exec(QStringLiteral("CREATE TABLE BIG (N INTEGER, S VARCHAR(300), D DATE)"));
    exec(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < ") + QString::number(Rows)
         + QStringLiteral(") INSERT INTO BIG SELECT x, printf('%250d', x), date('2020-01-01', '+' || (x % 1000) || ' days') "
                          "FROM c"));
    const double jan1 = EncodeDate(2020, 1, 1);
    auto expectRow = [&](TDataSet& ds, int n) {
        EXPECT_EQ(ds.FieldByName(QStringLiteral("N"))->Value().toInt(), n);
        EXPECT_EQ(ds.FieldByName(QStringLiteral("S"))->AsString(), QString::number(n).rightJustified(250));
        EXPECT_EQ(ds.FieldByName(QStringLiteral("D"))->Value().toDateTime(), jan1 + n % 1000);
    };
    for (bool filtered : {false, true}) {
        SCOPED_TRACE(filtered ? "filtered" : "plain");
        auto q = query(QStringLiteral("SELECT * FROM BIG ORDER BY N"));
        if (filtered) {
            q->SetFilter(QStringLiteral("N > 0"));
            q->SetFiltered(true);
        }
        q->Next();
        const TBookmark second = q->GetBookmark();
        q->First();
        int n = 0;
        for (; !q->Eof(); q->Next()) {
            ++n;
            if (n % 997 == 1 || n == Rows)
                expectRow(*q, n);
            else
                ASSERT_EQ(q->FieldByName(QStringLiteral("N"))->Value().toInt(), n);
        }
        EXPECT_EQ(n, Rows);
        expectRow(*q, Rows); // Next at the end leaves the last record
        EXPECT_LT(q->RowMemoryBytes(), size_t(Rows) * 250) << "the oldest rows were let go";
        q->First();
        expectRow(*q, 1);
        q->GotoBookmark(second);
        expectRow(*q, 2);
        EXPECT_EQ(q->RecNo(), 2);
        q->MoveBy(3);
        expectRow(*q, 5);
    }
}
