// Plain whole-table selects of .DBF files are read from the file without
// SQL: each statement is run both ways on one connection and the two
// cursors must describe and give the same rows.

#include "platform/dbengine/legacy/LegacyTestSupport.h"

#include "platform/dbengine/FolderDriver.h"
#include "platform/dbengine/RowStore.h"
#include "platform/dbengine/Table.h"
#include "platform/dbengine/legacy/DbfDirectCursor.h"

#include <QFile>
#include <cstring>
extern "C" {
#include <paradox.h>
}

namespace {

// Every field type with nulls, memos and a deleted row (Visual FoxPro,
// cp1252); a dBASE III table with a .DBT memo in cp437 whose first record
// is deleted; an empty table; a table of one field named like the rowid.
const char* const Tables = R"(
t = dbf.Table('VFPALL.DBF', 'NAME C(20) NULL; QTY N(8,0) NULL; PRICE N(10,2) NULL; RATE F(12,4) NULL; BORN D NULL; '
              'OK L NULL; NOTE M NULL; CNT I NULL; DBL B NULL; CASH Y NULL; STAMP T NULL; PIC P NULL; OLE G NULL',
              dbf_type='vfp', codepage='cp1252')
t.open(dbf.READ_WRITE)
t.append(('Zoë', 12, 3.5, 1.25, datetime.date(2020, 2, 29), True, 'long memo text é', 7, 2.5, decimal.Decimal('12.3456'),
          datetime.datetime(2021, 3, 4, 5, 6, 7), b'\x00\x01\x1a\xff', b'OLE'))
t.append((dbf.Null,) * 13)
t.append(('gone', 1, 1, 1, datetime.date(2000, 1, 1), False, 'x', -3, 1, 1, datetime.datetime(2000, 1, 1), b'', b''))
t.append(('plain ascii', -4, -0.25, 0, datetime.date(1900, 1, 1), False, 'x' * 600, 0, 0, 0, datetime.datetime(1999, 12, 31, 23, 59, 59), b'', b''))
dbf.delete(t[2])
t.close()
d = dbf.Table('D3.DBF', 'NAME C(10); N N(5,0); AMT N(9,2); M M; D D; L L', dbf_type='db3', codepage='cp437')
d.open(dbf.READ_WRITE)
d.append(('deleted', 9, 9, 'm', datetime.date(2001, 1, 1), False))
d.append(('Ärger', 5, 1.5, 'memo ü\r\nline two', datetime.date(1999, 12, 31), True))
d.append(('blank',))
d.append(('Bob', 7, 2.25, '', datetime.date(2010, 6, 1), False))
dbf.delete(d[0])
d.close()
e = dbf.Table('EMPTY.DBF', 'A C(5); B N(4,0)', dbf_type='db3')
e.open(dbf.READ_WRITE)
e.close()
r = dbf.Table('RID.DBF', 'ROWID N(5,0); X C(3)', dbf_type='db3')
r.open(dbf.READ_WRITE)
r.append((42, 'a'))
r.close()
)";

// A Paradox table of one text field and two rows, written by pxlib.
void writeParadox(const QString& path)
{
    PX_boot();
    pxdoc_t* doc = PX_new();
    // PX_boot readies pxlib before a document is made. The field array and its name are allocated
    // through the document's own allocator, and the name buffer of 5 bytes holds "NAME" and its
    // terminating zero.
    auto* field = static_cast<pxfield_t*>(doc->malloc(doc, sizeof(pxfield_t), "fields"));
    field->px_fname = static_cast<char*>(doc->malloc(doc, 5, "name"));
    std::strcpy(field->px_fname, "NAME");
    field->px_ftype = pxfAlpha;
    field->px_flen = 10;
    field->px_fdc = 0;
    // The file has one field and no primary index. ASSERT_EQ returns only from this helper, so
    // SetUp goes on after a failure, with the test already marked failed.
    ASSERT_EQ(PX_create_file(doc, field, 1, QFile::encodeName(path).constData(), pxfFileTypNonIndexDB), 0);
    // Each record is built in a buffer as long as px_flen (10 bytes). Zeroing it before each name
    // pads the shorter "first" with zeros rather than leftovers of the previous record.
    char data[10];
    for (const char* name : {"first", "second"}) {
        std::memset(data, 0, sizeof data);
        PX_put_data_alpha(doc, data, 10, const_cast<char*>(name));
        PX_put_record(doc, data);
    }
    PX_close(doc);
    PX_delete(doc);
}

// A statement and the rows it gives.
struct Case {
    const char* sql;
    qsizetype rows;
};

// A result as text: the columns' descriptions, then each row's values with
// their kinds.
struct Result {
    // The path a read took is known only from the cursor's dynamic type; true when it was a
    // DbfDirectCursor.
    bool direct = false;
    // One string per column holds name, type, size, required flag, base table and column,
    // autoincrement flag and declared type. A difference in any one of these between the two paths
    // fails a single list comparison.
    QStringList columns;
    QStringList rows;
};

// Each test starts from a folder holding the Python-written .DBF tables, a Paradox table and a
// hand-made BAD.DBF, all opened through one connection.
class DbfDirectRead : public LegacyFolder {
protected:
    void SetUp() override
    {
        LegacyFolder::SetUp();
        RunPython(dir.path(), QString::fromUtf8(Tables));
        writeParadox(path(QStringLiteral("PDX.DB")));
        // BAD.DBF is an 8-byte header start followed by 24 zero bytes, 32 bytes in all.
        QFile bad(path(QStringLiteral("BAD.DBF")));
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write(QByteArray("\x03\x7c\x01\x01\xff\xff\xff\x7f", 8) + QByteArray(24, '\0')); // a huge count, no fields
        bad.close();
        // The connection is made last, so it sees every file written above.
        connect();
    }
    // The dynamic_cast to a reference throws std::bad_cast if the database's connection is not a
    // folder connection.
    FolderConnection& folder() { return dynamic_cast<FolderConnection&>(db->connection()); }

    Result read(const QString& sql, bool direct)
    {
        // Direct reads are switched only while the cursor is opened and are then set to true at
        // once, whatever they were before. Later reads and later tests therefore start from true.
        folder().setDirectReads(direct);
        auto cursor = folder().openCursor(sql, {}, true);
        folder().setDirectReads(true);
        Result out;
        out.direct = dynamic_cast<legacy::DbfDirectCursor*>(cursor.get()) != nullptr;
        std::vector<TFieldType> types;
        for (const DbColumn& c : cursor->columns()) {
            out.columns << QStringLiteral("%1 %2(%3) req=%4 %5.%6 auto=%7 '%8'")
                               .arg(c.name)
                               .arg(int(c.type))
                               .arg(c.size)
                               .arg(c.required)
                               .arg(c.baseTable, c.baseColumn)
                               .arg(c.autoIncrement)
                               .arg(c.declaredType);
            types.push_back(c.type);
        }
        RowStore store;
        // fetch is called until it returns false, so all rows land in one store, which is then
        // walked from firstRow up to rowCount.
        while (cursor->fetch(store)) {
        }
        for (qint64 r = store.firstRow(); r < store.rowCount(); ++r) {
            QStringList values;
            for (int c = 0; c < int(types.size()); ++c) {
                // Each value is read with the type its column reported and written as its variant
                // type number and its text. A value whose text matches but whose kind differs
                // still fails.
                const Variant v = store.value(r, c, types[size_t(c)]);
                values << QStringLiteral("%1:%2").arg(int(v.type())).arg(v.isNull() ? QStringLiteral("<null>") : v.toString());
            }
            out.rows << values.join(QLatin1Char('|'));
        }
        return out;
    }

    // Runs `sql` directly and as SQL: both must agree; whether the first was direct.
    bool readBothWays(const QString& sql, qsizetype expectedRows)
    {
        // Because read() sets direct reads back to true after each call, the order of these two
        // calls does not change what the second one sees.
        const Result direct = read(sql, true);
        const Result viaSql = read(sql, false);
        // The SQL run must never yield a direct cursor. Only the kind of the direct run is
        // returned, so callers can tell which statements took the direct path.
        EXPECT_FALSE(viaSql.direct) << sql.toStdString();
        EXPECT_EQ(direct.columns, viaSql.columns) << sql.toStdString();
        EXPECT_EQ(direct.rows, viaSql.rows) << sql.toStdString();
        EXPECT_EQ(direct.rows.size(), expectedRows) << sql.toStdString();
        return direct.direct;
    }

    QString failure(const QString& sql, bool direct)
    {
        // This gives the message of the error raised while opening or reading, or an empty string
        // if both succeeded. Reading every row matters because some errors, such as a bad memo,
        // can come only during fetch.
        folder().setDirectReads(direct);
        QString message;
        try {
            auto cursor = folder().openCursor(sql, {}, true);
            RowStore store;
            while (cursor->fetch(store)) {
            }
        } catch (const EDatabaseError& e) {
            message = e.message();
        }
        folder().setDirectReads(true);
        return message;
    }
};

TEST_F(DbfDirectRead, PlainSelectsGiveWhatSqlGives)
{
    // Every statement here must be read directly: the table named with or without .DBF, in either
    // case, quoted, with a trailing semicolon, with an alias, or qualified by its own name. The
    // row counts leave out the one deleted record that VFPALL and D3 each have.
    const Case cases[] = {
        {"SELECT * FROM VFPALL", 3},
        {"select * from vfpall.dbf;", 3},
        {"SELECT NOTE, NAME, PIC, STAMP, CASH, OK, BORN FROM \"VFPALL.DBF\"", 3},
        {"SELECT * FROM D3", 3},
        {"SELECT dbf.M AS memo, DBF.NAME, L, d FROM D3.DBF", 3},
        {"SELECT x.NAME, x.* FROM D3 AS x", 3},
        {"SELECT \"DBF\".rowid AS \"qv$rowid\", * FROM D3.DBF", 3},
        {"SELECT rowid, NAME FROM D3 t ;", 3},
        {"SELECT * FROM EMPTY", 0},
        {"SELECT * FROM RID", 1},
        {"SELECT ROWID, rowid FROM RID", 1}, // the field, not the record number
    };
    for (const Case& c : cases)
        EXPECT_TRUE(readBothWays(QString::fromLatin1(c.sql), c.rows)) << c.sql << " was not read directly";
    // In RID, rowid names the table's ROWID field, so the row gives its value 42 and not a record
    // number.
    EXPECT_EQ(read(QStringLiteral("SELECT rowid FROM RID"), true).rows, QStringList{QStringLiteral("2:42")});
}

TEST_F(DbfDirectRead, OtherStatementsRunAsSql)
{
    // STORED is made as a Paradox table through the connection, so the cases include a table that
    // is not a .DBF.
    db->connection().createTable({QStringLiteral("STORED"), QStringLiteral("PARADOX"), {DbColumn{QStringLiteral("A"), ftInteger}}, {}});
    db->Execute(QStringLiteral("INSERT INTO STORED VALUES (1)"));
    // Each case departs from a plain whole-table select and must fall back to SQL while giving the
    // same rows. The two joins pair D3's 3 rows with 3 rows, giving 3×3 = 9.
    const Case cases[] = {
        {"SELECT * FROM D3 WHERE 1=1", 3},
        {"SELECT * FROM D3 ORDER BY NAME", 3},
        {"SELECT NAME FROM D3 GROUP BY NAME", 3},
        {"SELECT * FROM D3 LIMIT 2", 2},
        {"SELECT DISTINCT L FROM D3", 3},
        {"SELECT NAME || 'x' FROM D3", 3},
        {"SELECT upper(NAME) AS NAME FROM D3", 3},
        {"SELECT a.NAME FROM D3 a, \"D3.DBF\" b", 9},
        {"SELECT a.NAME FROM D3 a JOIN VFPALL b ON 1=1", 9},
        {"SELECT * FROM STORED", 1},
        {"SELECT * FROM PDX", 2},
        {"SELECT NAME FROM \"PDX.DB\"", 2},
        {"SELECT * FROM D3; ", 3}, // direct: the trailing ";" and blanks are allowed
    };
    for (const Case& c : cases) {
        const bool direct = readBothWays(QString::fromLatin1(c.sql), c.rows);
        // Only the last case begins "SELECT * FROM D3;", so it alone must have been read directly.
        EXPECT_EQ(direct, QString::fromLatin1(c.sql).startsWith(QLatin1String("SELECT * FROM D3;"))) << c.sql;
    }
}

TEST_F(DbfDirectRead, ErrorsAreThoseOfSql)
{
    // A missing table, a missing column, an unknown qualifier and the malformed BAD.DBF must each
    // fail on the direct path with exactly the message SQL gives.
    const char* const statements[] = {"SELECT * FROM NOSUCH", "SELECT NOPE FROM D3", "SELECT y.NAME FROM D3 x", "SELECT * FROM BAD"};
    for (const char* sql : statements) {
        const QString direct = failure(QString::fromLatin1(sql), true);
        EXPECT_FALSE(direct.isEmpty()) << sql;
        EXPECT_EQ(direct, failure(QString::fromLatin1(sql), false)) << sql;
    }
    // A memo pointing past its file's end fails the same way both ways.
    db.reset();
    // The connection was dropped first, so the shortened memo file is opened afresh by the
    // connect() below.
    QFile memo(path(QStringLiteral("D3.DBT")));
    ASSERT_TRUE(memo.open(QIODevice::ReadWrite));
    ASSERT_TRUE(memo.resize(512));
    memo.close();
    connect();
    const QString direct = failure(QStringLiteral("SELECT * FROM D3"), true);
    EXPECT_FALSE(direct.isEmpty());
    EXPECT_EQ(direct, failure(QStringLiteral("SELECT * FROM D3"), false));
}

TEST_F(DbfDirectRead, ChangesInsideAnOpenTransactionAreSeen)
{
    // Within one transaction one row is changed, one deleted and one added. The count therefore
    // stays at 3, and the direct read must show the uncommitted rows in record order.
    db->StartTransaction();
    db->Execute(QStringLiteral("UPDATE D3 SET NAME = 'changed' WHERE NAME = 'Bob'"));
    db->Execute(QStringLiteral("DELETE FROM D3 WHERE NAME = 'blank'"));
    db->Execute(QStringLiteral("INSERT INTO D3 (NAME, N) VALUES ('new', 1)"));
    ASSERT_TRUE(readBothWays(QStringLiteral("SELECT NAME, N FROM D3"), 3));
    EXPECT_EQ(read(QStringLiteral("SELECT NAME FROM D3"), true).rows,
              (QStringList{QStringLiteral("9:Ärger"), QStringLiteral("9:changed"), QStringLiteral("9:new")}));
    // After Rollback the original names return, again in record order.
    db->Rollback();
    EXPECT_EQ(read(QStringLiteral("SELECT NAME FROM D3"), true).rows,
              (QStringList{QStringLiteral("9:Ärger"), QStringLiteral("9:blank"), QStringLiteral("9:Bob")}));
}

TEST_F(DbfDirectRead, WriteWhileReadingLetsTheReaderGoAndReadAgain)
{
    // The cursor must be direct for this test to say anything, and it reads one row (Ärger) before
    // the write.
    auto cursor = folder().openCursor(QStringLiteral("SELECT NAME FROM D3"), {}, true);
    ASSERT_NE(dynamic_cast<legacy::DbfDirectCursor*>(cursor.get()), nullptr);
    RowStore store;
    ASSERT_TRUE(cursor->fetch(store));
    // The write releases the open cursor, which then gives no more rows. A fresh cursor reads the
    // table from its first row.
    db->Execute(QStringLiteral("UPDATE D3 SET N = 8 WHERE NAME = 'Bob'"));
    EXPECT_TRUE(cursor->released());
    EXPECT_FALSE(cursor->fetch(store));
    auto again = folder().openCursor(QStringLiteral("SELECT NAME FROM D3"), {}, true);
    // skip(1) passes over Ärger, so the fetch adds blank as the store's second row (index 1).
    // skip(2) then fails, because only Bob is left.
    EXPECT_TRUE(again->skip(1));
    ASSERT_TRUE(again->fetch(store));
    EXPECT_EQ(store.value(1, 0, ftString).toString(), QStringLiteral("blank"));
    EXPECT_FALSE(again->skip(2));
}

TEST_F(DbfDirectRead, LiveEditOnADirectCursorChangesTheRightRecord)
{
    // The dataset's live form of the select reads the record number directly.
    auto live = folder().openCursor(QStringLiteral("SELECT \"D3\".rowid AS \"qv$rowid\", * FROM D3"), {}, true);
    // The live form of the select, with rowid aliased as qv$rowid, must take the direct path. The
    // edit below therefore relies on record numbers from a direct cursor.
    ASSERT_NE(dynamic_cast<legacy::DbfDirectCursor*>(live.get()), nullptr);
    live.reset();
    TQuery q;
    q.SetDatabaseName(db->DatabaseName());
    q.SQL()->SetText(QStringLiteral("SELECT * FROM D3"));
    q.SetRequestLive(true);
    q.Open();
    ASSERT_TRUE(q.CanModify());
    q.Next(); // "blank": the table's third record, the second row
    ASSERT_EQ(q.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("blank"));
    q.Edit();
    q.FieldByName(QStringLiteral("N"))->SetAsString(QStringLiteral("77"));
    // D3's first record is deleted, so the second row shown is the table's third record. The check
    // below shows that only this record took the new N.
    q.Post();
    q.Close();
    // Ordering by rowid lists the remaining records in the order they are stored.
    EXPECT_EQ(rows(QStringLiteral("SELECT NAME, N FROM D3 ORDER BY rowid")),
              (QStringList{QStringLiteral("Ärger|5"), QStringLiteral("blank|77"), QStringLiteral("Bob|7")}));
    // The independent reader sees the deleted record untouched.
    EXPECT_TRUE(IndependentRows(dir.path(), QStringLiteral("D3.DBF")).first().startsWith(QLatin1String("D|deleted|9")));
}

// A dBASE number field with decimals shows them, as read directly or as SQL.
TEST_F(DbfDirectRead, NumberFieldsShowTheirDecimals)
{
    // Both paths must display the same text: AMT with its two decimals, N with none, and empty
    // text for the row that has only a name.
    for (const bool direct : {true, false}) {
        SCOPED_TRACE(direct ? "direct" : "as SQL");
        folder().setDirectReads(direct);
        TQuery q;
        q.SetDatabaseName(db->DatabaseName());
        q.SQL()->SetText(QStringLiteral("SELECT * FROM D3"));
        q.Open();
        QStringList shown;
        for (; !q.Eof(); q.Next())
            shown << q.FieldByName(QStringLiteral("AMT"))->DisplayText() + QLatin1Char('/')
                         + q.FieldByName(QStringLiteral("N"))->DisplayText();
        EXPECT_EQ(shown, (QStringList{"1.50/5", "/", "2.25/7"}));
    }
    // This restores the fixture's default for whatever runs next.
    folder().setDirectReads(true);
}

} // namespace
