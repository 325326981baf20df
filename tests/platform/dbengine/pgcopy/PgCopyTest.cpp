// Rows written by COPY: each value's text as COPY reads it back, the same
// rows as one INSERT a row gives, a refused row spoiling its batch (and
// nothing of it staying), rows a COPY cannot write handed back in order,
// and the tables whose INSERT does more than store a row left to INSERT.

#include "PgSchemaTest.h"
#include "QStringPrinter.h"

#include "platform/dbengine/DataSource.h"
#include "platform/dbengine/Database.h"
#include "platform/dbengine/DoubleText.h"
#include "platform/dbengine/PgBulkWriter.h"
#include "platform/dbengine/PgParamText.h"
#include "platform/dbengine/Query.h"

#include <gtest/gtest.h>
#include <QLocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace {

// PostgreSQL type OIDs for text and int4, given as the target column type; the other types come
// from pgoid.
constexpr unsigned TextOid = 25, Int4Oid = 23;

// Each value is appended after an existing "x\t", so a match also shows that PgAppendCopyValue
// extends the line rather than replacing it. A false return means the value has no COPY text for
// that column type and the row goes to INSERT. The cases that return false are bytes into text, a
// logical into a number, and text holding NUL.
TEST(PgCopyText, ValuesAreEscapedAsCopyReadsThemOrHandedBack)
{
    struct Case {
        const char* what;
        // The field type travels with the value, because the same Variant can be written
        // differently, as a blob's bytes or as a logical.
        DbParam value;
        // The column's type decides only whether the value may be written as COPY text. A real
        // into an int4 column is still taken as "0.1", leaving the cast to the server.
        unsigned column;
        const char* expected; // nullptr: handed back to the INSERT
    } cases[] = {
        {"plain", {Variant(QStringLiteral("abc")), ftString}, TextOid, "abc"},
        {"quotes", {Variant(QStringLiteral("O'Brien \"q\"")), ftString}, TextOid, "O'Brien \"q\""},
        {"tab", {Variant(QStringLiteral("a\tb")), ftString}, TextOid, "a\\tb"},
        {"line feed and return", {Variant(QStringLiteral("1\r\n2")), ftString}, TextOid, "1\\r\\n2"},
        {"backslashes", {Variant(QStringLiteral("C:\\N\\.")), ftString}, TextOid, "C:\\\\N\\\\."},
        {"null", {Variant::Null(), ftString}, TextOid, "\\N"},
        {"empty text", {Variant(QString(QLatin1String(""))), ftString}, TextOid, ""},
        {"number", {Variant(qint64(-42)), ftLargeint}, TextOid, "-42"},
        {"real", {Variant(0.1), ftFloat}, Int4Oid, "0.1"},
        {"bytes", {Variant(QString::fromLatin1("\0\\\xff", 3)), ftBlob}, pgoid::Bytea, "\\\\x005cff"},
        {"bytes into text", {Variant(QString::fromLatin1("ab")), ftBlob}, TextOid, nullptr},
        {"logical into its type", {Variant(true), ftBoolean}, pgoid::Bool, "true"},
        {"logical into a number", {Variant(true), ftBoolean}, Int4Oid, nullptr},
        {"text holding NUL", {Variant(QString::fromLatin1("a\0b", 3)), ftString}, TextOid, nullptr},
        {"letters beyond ASCII", {Variant(QString::fromUtf8("Gr\xc3\xbc\xc3\x9f\te \xe2\x82\xac\\")), ftString}, TextOid,
         "Gr\xc3\xbc\xc3\x9f\\te \xe2\x82\xac\\\\"},
        {"other control characters", {Variant(QString::fromLatin1("a\x01\x0b\x0c\x7f~ b")), ftString}, TextOid,
         "a\x01\x0b\x0c\x7f~ b"},
        {"escapes only", {Variant(QStringLiteral("\\\t\n\r")), ftMemo}, TextOid, "\\\\\\t\\n\\r"},
        {"smallest whole number", {Variant(qint64(std::numeric_limits<qint64>::min())), ftLargeint}, TextOid,
         "-9223372036854775808"},
        {"small integer", {Variant::fromSmallInt(-7), ftSmallint}, Int4Oid, "-7"},
    };
    for (const Case& c : cases) {
        // scratch is a working buffer the call may use. The line starts as if an earlier field and
        // its tab were already written, as in a real COPY line.
        QByteArray line = "x\t", scratch;
        const bool taken = PgAppendCopyValue(c.value, c.column, line, scratch);
        EXPECT_EQ(taken, c.expected != nullptr) << c.what;
        // Testing c.expected as well keeps a wrongly taken case from building a QByteArray from a
        // null pointer. Its failure is already reported by the check above.
        if (taken && c.expected) {
            EXPECT_EQ(line, QByteArray("x\t") + c.expected) << c.what;
        }
    }
}

// The text of a double is the one Qt's shortest form gives, byte for byte:
// statements bound before this writer existed read the same values.
TEST(PgCopyText, DoublesAreWrittenAsQtsShortestForm)
{
    // Hand-picked values: signed zeros, powers of ten and their neighbours, a 17-digit mantissa,
    // the smallest subnormal and the largest finite double.
    std::vector<double> values{0.0, -0.0, 1.0, 0.1, 0.37, -2.5, 1e-4, 1.2e-4, 1e-5, 1e5, 1.2e5, 1e7, 1.5e16, 1e17,
                               12345678901234567e4, 1e21, 1e22, 1e100, 1.25e-100, 5e-324, 1.7976931348623157e308};
    // A fixed seed makes every run check the same values, so a failure repeats.
    std::mt19937_64 random(20261215);
    for (int i = 0; i < 100000; ++i) {
        // Random 64-bit patterns read as doubles reach every exponent. Infinities and NaNs are
        // left out here and checked at the end.
        const quint64 bits = random();
        double any;
        std::memcpy(&any, &bits, sizeof any);
        if (std::isfinite(any))
            values.push_back(any);
        // Short decimals as well: a whole number from -1000000000 to 999999999 divided by 10^0 to
        // 10^11. For example, 123456789 / 10^4 gives 12345.6789.
        values.push_back(double(qint64(random() % 2000000000) - 1000000000) / std::pow(10.0, int(random() % 12)));
    }
    for (double value : values) {
        // ShortestDoubleRoom is the room the function is given. The bytes are read back through
        // the returned length.
        char text[ShortestDoubleRoom];
        const int length = ShortestDoubleText(value, text);
        // ASSERT stops at the first mismatch instead of reporting every later value too.
        ASSERT_EQ(QByteArray(text, length), QByteArray::number(value, 'g', QLocale::FloatingPointShortest))
            << "bits of " << value;
    }
    char text[ShortestDoubleRoom];
    // Non-finite values get -1 rather than text.
    EXPECT_EQ(ShortestDoubleText(std::numeric_limits<double>::infinity(), text), -1);
    EXPECT_EQ(ShortestDoubleText(std::nan(""), text), -1);
}

// The name passed to PgSchemaTest is the same one the TQuery objects below take as their database
// name.
class PgCopy : public PgSchemaTest {
protected:
    PgCopy()
        : PgSchemaTest(QStringLiteral("PGCOPY"))
    {
    }
    // Every row of a select as text, nulls marked apart from empty values.
    QStringList dump(const QString& sql)
    {
        // dump turns each row into fields joined by '|'. An empty value shows as nothing between
        // bars and a null shows as <null>, so the two stay apart when tables are compared.
        QStringList out;
        auto q = query(sql);
        for (; !q->Eof(); q->Next()) {
            QStringList row;
            for (int i = 0; i < q->FieldCount(); ++i)
                row << (q->Fields(i)->IsNull() ? QStringLiteral("<null>") : q->Fields(i)->AsString());
            out << row.join(QLatin1Char('|'));
        }
        return out;
    }
};

TEST_F(PgCopy, WritesTheSameRowsAsOneInsertARow)
{
    // Both tables get the same ten columns: one is filled by COPY, the other by one INSERT per row
    // with the same parameters.
    const QString columns = QStringLiteral("(id integer, s text, v varchar(20), n integer, f double precision, b boolean, "
                                           "by bytea, d date, ts timestamp, tz timestamptz)");
    db->Execute(QStringLiteral("CREATE TABLE copied ") + columns);
    db->Execute(QStringLiteral("CREATE TABLE inserted ") + columns);
    const QStringList names{"id", "s", "v", "n", "f", "b", "by", "d", "ts", "tz"};
    // The texts cover quotes, a tab, line breaks, a \N sequence, the "\." end-of-data marker,
    // empty text and non-ASCII letters. The last one, a null QString, becomes SQL NULL, unlike the
    // empty one before it.
    const QString texts[] = {QStringLiteral("O'Brien \"q\""), QStringLiteral("a\tb"), QStringLiteral("line 1\nline 2\r\n"),
                             QStringLiteral("C:\\new\\N"), QStringLiteral("\\."), QString(QLatin1String("")),
                             QStringLiteral("Zoë €"), QString()};
    // Blobs cycle by i % 4: bytes with NUL and 0xff, text shaped like a bytea hex literal, no
    // bytes, and a tab with a line feed.
    const QByteArray bytes[] = {QByteArray("\0\\\xff", 3), QByteArray("\\x41"), QByteArray(), QByteArray("\t\n")};
    std::vector<std::vector<DbParam>> rows;
    for (int i = 0; i < 8; ++i) {
        const QString& text = texts[i];
        const QByteArray& blob = bytes[i % 4];
        // n is i * 1000000007 % 2000000000, which always fits an integer column; for i = 2 it is
        // 2000000014 % 2000000000 = 14. v is cut to 20 characters for varchar(20), and i / 3.0
        // gives fractions whose text must read back exactly.
        rows.push_back({{Variant(i), ftInteger},
                        {text.isNull() ? Variant::Null() : Variant(text), ftMemo},
                        {text.isNull() ? Variant::Null() : Variant(text.left(20)), ftString},
                        {i == 3 ? Variant::Null() : Variant(qint64(i) * 1000000007 % 2000000000), ftInteger},
                        {Variant(i / 3.0), ftFloat},
                        {i == 2 ? Variant::Null() : Variant(i % 2 == 0), ftBoolean},
                        {i == 2 ? Variant::Null() : Variant(QString::fromLatin1(blob)), ftBlob},
                        {Variant::fromDateTime(45000.0 + i), ftDate},
                        {Variant::fromDateTime(45000.25 + i), ftDateTime},
                        // A time stamp with a zone takes text: the column reads it.
                        {Variant(QStringLiteral("2024-03-25 12:30:00+02")), ftString}});
    }
    // One row of text into number and logical columns, read by their types.
    rows.push_back({{Variant(8), ftInteger}, {Variant(QStringLiteral("x")), ftString}, {Variant(QStringLiteral("y")), ftString},
                    {Variant(QStringLiteral("17")), ftString}, {Variant(QStringLiteral("2.5")), ftString},
                    {Variant(QStringLiteral("yes")), ftString}, {Variant(QStringLiteral("\\x00")), ftString},
                    {Variant(QStringLiteral("2024-02-29")), ftString}, {Variant(QStringLiteral("2024-02-29 23:59:59.5")), ftString},
                    {Variant::Null(), ftString}});

    // The COPY and the INSERTs run in one transaction.
    db->StartTransaction();
    // false: no overriding of identity columns, which these tables do not have.
    auto writer = conn().openBulkWriter(QStringLiteral("copied"), names, false);
    ASSERT_TRUE(writer);
    // Every value here has COPY text. A false from add would mean the row was handed back and
    // never queued.
    for (const auto& row : rows)
        ASSERT_TRUE(writer->add(row));
    QString error;
    // flush sends the queued rows and reports the server's error text on failure.
    ASSERT_TRUE(writer->flush(&error)) << error.toStdString();
    for (const auto& row : rows)
        conn().execute(QStringLiteral("INSERT INTO inserted VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10)"), row);
    db->Commit();

    // bytea is read back as hex text so both tables print it the same way.
    const QString select = QStringLiteral("SELECT id, s, v, n, f, b, encode(by, 'hex'), d, ts, tz FROM %1 ORDER BY id");
    const QStringList copied = dump(select.arg(QStringLiteral("copied")));
    // Nine rows: the eight from the loop plus the row of text values.
    EXPECT_EQ(copied.size(), 9);
    EXPECT_EQ(copied, dump(select.arg(QStringLiteral("inserted"))));
    // EXCEPT ALL compares the stored values themselves, duplicates included, beyond what dump's
    // text shows.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT * FROM copied EXCEPT ALL SELECT * FROM inserted) x")), 0);
}

TEST_F(PgCopy, ARefusedRowSpoilsItsBatchAndNothingOfItStays)
{
    db->Execute(QStringLiteral("CREATE TABLE t (id integer PRIMARY KEY, n integer CHECK (n > 0))"));
    db->StartTransaction();
    // In PostgreSQL a failed statement aborts the transaction. Rolling back to this savepoint is
    // what lets the test go on.
    db->Execute(QStringLiteral("SAVEPOINT batch"));
    auto writer = conn().openBulkWriter(QStringLiteral("t"), {"id", "n"}, false);
    ASSERT_TRUE(writer);
    for (int id = 1; id <= 5; ++id)
        ASSERT_TRUE(writer->add({{Variant(id), ftInteger}, {Variant(id == 3 ? -1 : id), ftInteger}}));
    QString error;
    EXPECT_FALSE(writer->flush(&error));
    EXPECT_TRUE(error.contains(QLatin1String("check constraint"))) << error.toStdString();
    db->Execute(QStringLiteral("ROLLBACK TO SAVEPOINT batch"));
    // No rows remain, not even rows 1 and 2 that came before the refused one.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM t")), 0);
    // The writer and the transaction go on after the savepoint.
    ASSERT_TRUE(writer->add({{Variant(7), ftInteger}, {Variant(7), ftInteger}}));
    EXPECT_TRUE(writer->flush());
    db->Commit();
    EXPECT_EQ(dump(QStringLiteral("SELECT id, n FROM t")), QStringList{QStringLiteral("7|7")});
}

TEST_F(PgCopy, RowsHandedBackAndOtherCommandsKeepTheOrderOfWrites)
{
    // The serial id records the order in which rows reached the table, which the final dump sorts
    // by.
    db->Execute(QStringLiteral("CREATE TABLE t (id serial, v text)"));
    db->StartTransaction();
    auto writer = conn().openBulkWriter(QStringLiteral("t"), {"v"}, false);
    ASSERT_TRUE(writer);
    ASSERT_TRUE(writer->add({{Variant(QStringLiteral("a")), ftString}}));
    // A logical into a text column is the server's cast: the INSERT's.
    const std::vector<DbParam> logical{{Variant(true), ftBoolean}};
    // A logical into a text column has no COPY text here, so add returns false and the caller
    // writes the row.
    ASSERT_FALSE(writer->add(logical));
    // The final order puts this row after "a", so the queued "a" is written before this command
    // runs.
    conn().execute(QStringLiteral("INSERT INTO t (v) VALUES ($1)"), logical);
    ASSERT_TRUE(writer->add({{Variant(QStringLiteral("c")), ftString}}));
    // A read meanwhile sees the rows queued before it.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM t")), 3);
    ASSERT_TRUE(writer->add({{Variant(QStringLiteral("d")), ftString}}));
    EXPECT_TRUE(writer->flush());
    db->Commit();
    // The rows appear in the order they were given, whichever way each was written.
    EXPECT_EQ(dump(QStringLiteral("SELECT v FROM t ORDER BY id")), (QStringList{"a", "true", "c", "d"}));
}

// openBulkWriter returns null for every case marked false, whether the target cannot take the
// columns or its INSERT does more than store the row.
TEST_F(PgCopy, TablesWhoseInsertDoesMoreThanStoreTheRowGetNoWriter)
{
    // g is generated from a, and i is an identity that takes no given value unless overriding is
    // asked for.
    db->Execute(QStringLiteral("CREATE TABLE plain (a integer, g integer GENERATED ALWAYS AS (a * 2) STORED, "
                               "i integer GENERATED ALWAYS AS IDENTITY)"));
    db->Execute(QStringLiteral("CREATE TABLE ruled (a integer)"));
    db->Execute(QStringLiteral("CREATE TABLE log (a integer)"));
    // The rule makes each INSERT into ruled also write to log.
    db->Execute(QStringLiteral("CREATE RULE copy_too AS ON INSERT TO ruled DO ALSO INSERT INTO log VALUES (NEW.a)"));
    db->Execute(QStringLiteral("CREATE TABLE counted (a integer)"));
    db->Execute(QStringLiteral("CREATE FUNCTION noted() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RETURN NULL; END$$"));
    // A statement-level trigger is enough to get no writer, even though noted() does nothing.
    db->Execute(QStringLiteral("CREATE TRIGGER each_insert AFTER INSERT ON counted FOR EACH STATEMENT EXECUTE FUNCTION noted()"));
    db->Execute(QStringLiteral("CREATE TABLE row_triggered (a integer)"));
    db->Execute(QStringLiteral("CREATE TRIGGER each_row AFTER INSERT ON row_triggered FOR EACH ROW EXECUTE FUNCTION noted()"));
    db->Execute(QStringLiteral("CREATE VIEW seen AS SELECT a FROM plain"));
    // tree references itself, so a row's parent may be a later row. leaf only references another
    // table.
    db->Execute(QStringLiteral("CREATE TABLE tree (id integer PRIMARY KEY, parent integer REFERENCES tree)"));
    db->Execute(QStringLiteral("CREATE TABLE leaf (id integer, tree integer REFERENCES tree)"));
    struct Case {
        const char* table;
        QStringList columns;
        // overriding asks for given values to be taken in identity columns.
        bool overriding;
        bool writer;
    } cases[] = {
        {"plain", {"a"}, false, true},
        {"plain", {"a", "g"}, false, false},       // a generated column takes no value
        {"plain", {"a", "i"}, false, false},       // an identity takes one only when overridden
        {"plain", {"a", "i"}, true, true},
        {"plain", {"a", "missing"}, false, false},
        {"ruled", {"a"}, false, false},
        {"counted", {"a"}, false, false},
        {"row_triggered", {"a"}, false, true},     // COPY fires row triggers as INSERT does
        {"seen", {"a"}, false, false},
        {"tree", {"id", "parent"}, false, false}, // a parent may come later in the rows
        {"leaf", {"id", "tree"}, false, true},
        {"nowhere", {"a"}, false, false},
    };
    // Only whether a writer opens is checked.
    for (const Case& c : cases)
        EXPECT_EQ(conn().openBulkWriter(QString::fromLatin1(c.table), c.columns, c.overriding) != nullptr, c.writer)
            << c.table << " " << c.columns.join(QLatin1Char(',')).toStdString();
}

// Cached updates: the inserted records go by COPY; when the server refuses
// one, the changes go again one by one, so the error and the untouched
// table are those of a unit that never copied, whether the unit is a
// transaction of its own or a savepoint in the caller's.
TEST_F(PgCopy, AppliedUpdatesCopyTheirInsertsAndFailAsInsertsDo)
{
    // came gets one row for each row inserted into t, holding the first four letters of the
    // statement that inserted it, uppercased. It shows whether the rows came by COPY or by INSERT.
    db->Execute(QStringLiteral("CREATE TABLE came (how text)"));
    db->Execute(QStringLiteral("CREATE TABLE t (id integer PRIMARY KEY, s text, n integer CHECK (n >= 0))"));
    db->Execute(QStringLiteral("INSERT INTO t VALUES (1, 'one', 1), (2, 'two', 2)"));
    db->Execute(QStringLiteral("CREATE FUNCTION note_way() RETURNS trigger LANGUAGE plpgsql AS "
                               "$$BEGIN INSERT INTO came VALUES (upper(left(current_query(), 4))); RETURN NEW; END$$"));
    db->Execute(QStringLiteral("CREATE FUNCTION nothing() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RETURN NULL; END$$"));
    db->Execute(QStringLiteral("CREATE TRIGGER way AFTER INSERT ON t FOR EACH ROW EXECUTE FUNCTION note_way()"));
    // Texts for the appended rows 10 to 13: a tab, a backslash, a null (s left unset) and empty
    // text.
    const QString texts[] = {QStringLiteral("tab\there"), QStringLiteral("back\\slash"), QString(), QStringLiteral("")};
    auto q = std::make_unique<TQuery>();
    q->SetDatabaseName(QStringLiteral("PGCOPY"));
    q->SetRequestLive(true);
    q->SQL()->SetText(QStringLiteral("SELECT * FROM t ORDER BY id"));
    q->Open();
    ASSERT_TRUE(q->CanModify());
    // Cached updates keep the edit, the appends and the delete in the dataset until they are
    // applied.
    q->SetCachedUpdates(true);
    // change edits row 1, appends ids 10 to 13, and deletes the second row. The appended row whose
    // id equals refusedId gets n = -1, which breaks the check constraint. It returns the error
    // message, or an empty string once all is applied and committed.
    auto change = [&](int refusedId, bool ownUnit) -> QString {
        q->First();
        q->Edit();
        q->FieldByName(QStringLiteral("s"))->SetAsString(QStringLiteral("edited"));
        q->Post();
        for (int i = 0; i < 4; ++i) {
            const int id = 10 + i;
            q->Append();
            q->FieldByName(QStringLiteral("id"))->SetAsInteger(id);
            if (!texts[i].isNull())
                q->FieldByName(QStringLiteral("s"))->SetAsString(texts[i]);
            q->FieldByName(QStringLiteral("n"))->SetAsInteger(id == refusedId ? -1 : id);
            q->Post();
        }
        q->First();
        q->Next();
        q->Delete();
        try {
            if (ownUnit)
                q->ApplyUpdates();
            else
                db->ApplyUpdates({q.get()});
            q->CommitUpdates();
            return QString();
        } catch (const EDatabaseError& e) {
            // CancelUpdates drops the cached changes, so the next call starts again from the table
            // as stored.
            q->CancelUpdates();
            return e.message();
        }
    };
    const QString select = QStringLiteral("SELECT id, coalesce(s, '<null>'), n FROM t ORDER BY id");
    const QStringList before = dump(select);

    for (const bool ownUnit : {true, false}) {
        // While the statement trigger exists, t gets no writer, as the previous test shows. This
        // run therefore inserts row by row, and its error is the one to match.
        db->Execute(QStringLiteral("CREATE TRIGGER per_statement AFTER INSERT ON t FOR EACH STATEMENT EXECUTE FUNCTION nothing()"));
        const QString inserted = change(12, ownUnit);
        db->Execute(QStringLiteral("DROP TRIGGER per_statement ON t"));
        // With the trigger gone the appends go by COPY, and the message must be the same as the
        // INSERT run's.
        const QString copied = change(12, ownUnit);
        EXPECT_TRUE(copied.contains(QLatin1String("check constraint"))) << copied.toStdString();
        EXPECT_EQ(copied, inserted);
        EXPECT_EQ(dump(select), before) << "nothing of the unit stays";
        // came stays empty: the row trigger's inserts were undone along with the failed unit.
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM came")), 0);
    }

    // refusedId 0 matches no appended id, so the whole unit applies.
    EXPECT_EQ(change(0, false), QString());
    // Four "COPY" rows: all four appends came by COPY, and the row trigger fired once for each.
    EXPECT_EQ(dump(QStringLiteral("SELECT how, COUNT(*) FROM came GROUP BY how")), QStringList{"COPY|4"});
    // Row 2 was deleted and row 1 edited. Row 12's s was never set and is null, while row 13 holds
    // empty text.
    EXPECT_EQ(dump(select), (QStringList{"1|edited|1", "10|tab\there|10", "11|back\\slash|11", "12|<null>|12",
                                         "13||13"}));
}

} // namespace

// A record queued straight from its values is taken only where Append, the
// field writes and Post would write the very same row; any other record is
// refused untouched, for its writer to go the usual way.
TEST_F(PgCopy, ANewRecordIsQueuedOnlyWhereItsPostWouldWriteTheSame)
{
    // n has a default and m has none; s holds at most five characters.
    db->Execute(QStringLiteral("CREATE TABLE t (id integer PRIMARY KEY, s varchar(5), n integer DEFAULT 3, m integer)"));
    TQuery q;
    q.SetDatabaseName(QStringLiteral("PGCOPY"));
    q.SQL()->SetText(QStringLiteral("SELECT * FROM t"));
    q.SetRequestLive(true);
    q.Open();
    TField* id = q.FieldByName(QStringLiteral("id"));
    TField* s = q.FieldByName(QStringLiteral("s"));
    TField* n = q.FieldByName(QStringLiteral("n"));
    TField* m = q.FieldByName(QStringLiteral("m"));
    // listener is attached to q only by the data-source cases.
    TDataSource listener;
    struct Case {
        const char* what;
        std::vector<TField*> fields;
        std::vector<Variant> values;
        std::function<void()> arrange; // undone after the case
        bool queued;
    };
    const Variant text(QStringLiteral("abc"));
    std::function<void()> undo;
    // The cases run in order on one open query and share its state. Only ids 1, 2, 4 and 3 are
    // expected to be queued, so none of the refused ids may reach the table.
    const Case cases[] = {
        {"plain", {id, s, n, m}, {Variant(1), text, Variant(4), Variant(5)}, {}, true},
        {"null into a column without a default", {id, s, n}, {Variant(2), Variant::Null(), Variant(4)}, {}, true},
        {"text longer than the field", {id, s, n}, {Variant(10), Variant(QStringLiteral("abcdef")), Variant(4)}, {}, false},
        {"text the field converts", {id, n}, {Variant(QStringLiteral("11")), Variant(4)}, {}, false},
        {"null into a column with a default", {id}, {Variant(12)}, {}, false},
        {"required field left null", {id, n}, {Variant(13), Variant(4)},
         [&] { m->SetRequired(true); undo = [&] { m->SetRequired(false); }; }, false},
        {"read-only field", {id, n, m}, {Variant(14), Variant(4), Variant(1)},
         [&] { m->SetReadOnly(true); undo = [&] { m->SetReadOnly(false); }; }, false},
        {"field handler", {id, n, m}, {Variant(15), Variant(4), Variant(1)},
         [&] { m->OnChange = [](TField*) {}; undo = [&] { m->OnChange.clear(); }; }, false},
        {"dataset handler", {id, n}, {Variant(16), Variant(4)},
         [&] { q.BeforePost = [](TDataSet*) {}; undo = [&] { q.BeforePost.clear(); }; }, false},
        {"data source", {id, n}, {Variant(17), Variant(4)},
         [&] { listener.SetDataSet(&q); undo = [&] { listener.SetDataSet(nullptr); }; }, false},
        {"data source with its controls disabled", {id, n}, {Variant(4), Variant(4)},
         [&] {
             // With its controls disabled, an attached data source still lets the record be
             // queued, unlike the case before.
             listener.SetDataSet(&q);
             q.DisableControls();
             undo = [&] {
                 q.EnableControls();
                 listener.SetDataSet(nullptr);
             };
         },
         true},
        {"queuing off", {id, n}, {Variant(18), Variant(4)},
         [&] {
             // Turning queuing off drops what is queued: written first.
             EXPECT_TRUE(q.FlushQueuedAppends());
             q.SetQueuedAppends(false);
             undo = [&] { q.SetQueuedAppends(true); };
         },
         false},
        {"a second plain one", {id, s, n}, {Variant(3), text, Variant(4)}, {}, true},
    };
    // The queued records are written inside this transaction.
    db->StartTransaction();
    // Queuing is turned on before the first case; only the "queuing off" case turns it off, and
    // its undo turns it back on.
    q.SetQueuedAppends(true);
    for (const Case& c : cases) {
        // undo is cleared first, so a case without an arrange step cannot repeat the previous
        // case's undo.
        undo = {};
        if (c.arrange)
            c.arrange();
        // Taken or refused, the dataset is back in browse, so a refused record leaves no insert
        // open.
        EXPECT_EQ(q.QueueNewRecord(c.fields, c.values), c.queued) << c.what;
        EXPECT_EQ(q.State(), dsBrowse) << c.what;
        if (undo)
            undo();
    }
    QString error;
    // The flush writes what is still queued: the records queued after the "queuing off" case
    // flushed the earlier ones.
    EXPECT_TRUE(q.FlushQueuedAppends(&error)) << error.toStdString();
    q.SetQueuedAppends(false);
    db->Commit();
    // Every case gave n = 4, so the default 3 never appears. m is null wherever the case left it
    // out.
    EXPECT_EQ(dump(QStringLiteral("SELECT id, s, n, m FROM t ORDER BY id")),
              (QStringList{"1|abc|4|5", "2|<null>|4|<null>", "3|abc|4|<null>", "4|<null>|4|<null>"}));
}
