/*
 * Checks tables the engine creates and changes against pxlib as an independent reader. PxlibRows
 * lists what pxlib sees in file order, PxlibAcceptsIndex checks that a .PX primary index fits its
 * table, and WritePxlibTable makes tables in pxlib's own layout for the engine to change. The
 * ParadoxWrite fixture creates tables through TTable and inserts keyed rows within one
 * transaction. The tests cover every field type, key order across block splits, deletes,
 * key-changing updates, a second connection and a full one-level index. They also cover refused
 * values with the files left byte for byte, rollback, journal recovery after a crash, and tables
 * kept read-only with a reason.
 */
#include "LegacyTestSupport.h"

#include "platform/dbengine/Fields.h"
#include "platform/dbengine/Table.h"
#include "platform/dbengine/legacy/ParadoxFormat.h"
#include "platform/dbengine/legacy/ParadoxTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <algorithm>
#include <cstring>
#include <random>
extern "C" {
#include <paradox.h>
#include "support/FileBytes.h"
}

namespace {

// What pxlib reads from a long field that holds no value.
constexpr long NullLong = -2147483648L;

// Every record of a Paradox table as pxlib reads it, in file order, one
// line each: values joined by "|", <null> for empty fields, dates ISO,
// times as milliseconds, memos as their text, other blobs and bytes in hex.
QStringList PxlibRows(const QString& path)
{
    PX_boot();
    pxdoc_t* doc = PX_new();
    // A file pxlib cannot open is reported as a failure and gives no rows, so the comparison that
    // follows fails as well.
    if (PX_open_file(doc, QFile::encodeName(path).constData()) != 0) {
        ADD_FAILURE() << "pxlib cannot open " << path.toStdString();
        PX_delete(doc);
        return {};
    }
    QString blobs = path;
    // The blob file is the table's path with its last two letters replaced by MB.
    blobs.replace(blobs.size() - 2, 2, QStringLiteral("MB"));
    QTemporaryDir copyDir;
    if (QFile::exists(blobs) && QFileInfo(blobs).size() % 4096 == 0) {
        // pxlib 0.6.8 overruns its stack while it lists the blocks of a blob
        // file made of whole 4 KB chunks; with a byte more it skips the list
        // and finds each blob by its pointer, which is what is checked here.
        const QString copy = copyDir.filePath(QStringLiteral("COPY.MB"));
        QFile::copy(blobs, copy);
        QFile f(copy);
        EXPECT_TRUE(f.open(QIODevice::Append));
        // Appends one zero byte, so the copy's size is no longer a multiple of 4096.
        f.write("", 1);
        f.close();
        blobs = copy;
    }
    if (QFile::exists(blobs)) {
        EXPECT_EQ(PX_set_blob_file(doc, QFile::encodeName(blobs).constData()), 0);
    }
    const int n = PX_get_num_fields(doc);
    pxfield_t* fields = PX_get_fields(doc);
    // One buffer of the record size is reused for every record.
    std::vector<char> data(size_t(PX_get_recordsize(doc)));
    QStringList out;
    for (int r = 0; r < PX_get_num_records(doc); ++r) {
        if (!PX_get_record(doc, r, data.data())) {
            ADD_FAILURE() << "pxlib cannot read record " << r;
            break;
        }
        QStringList values;
        char* p = data.data();
        for (int i = 0; i < n; ++i) {
            const pxfield_t& f = fields[i];
            // Each value starts as <null> and keeps it when pxlib reports nothing, so an empty
            // field of any handled type prints as <null>.
            QString v = QStringLiteral("<null>");
            long l;
            short s;
            double d;
            char c;
            char* text = nullptr;
            int mod, size;
            switch (f.px_ftype) {
            case pxfAlpha:
                if (PX_get_data_alpha(doc, p, f.px_flen, &text) > 0 && text) {
                    v = QString::fromLatin1(text); // the tests write cp1252 texts of Latin-1 letters
                    doc->free(doc, text);
                }
                break;
            case pxfShort:
                if (PX_get_data_short(doc, p, f.px_flen, &s) > 0)
                    v = QString::number(s);
                break;
            case pxfLong:
            case pxfAutoInc:
            case pxfTime:
                // The NullLong value is treated as empty as well; times print as raw milliseconds,
                // e.g. 23:59:58 as 86398000.
                if (PX_get_data_long(doc, p, f.px_flen, &l) > 0 && l != NullLong)
                    v = QString::number(l);
                break;
            case pxfDate:
                if (PX_get_data_long(doc, p, f.px_flen, &l) > 0 && l != NullLong) {
                    int y, m, dd;
                    PX_SdnToGregorian(l + 1721425, &y, &m, &dd);
                    v = QDate(y, m, dd).toString(Qt::ISODate);
                }
                break;
            case pxfNumber:
            case pxfCurrency:
            case pxfTimestamp:
                if (PX_get_data_double(doc, p, f.px_flen, &d) > 0)
                    v = QString::number(d, 'g', 15);
                break;
            case pxfLogical:
                if (PX_get_data_byte(doc, p, f.px_flen, &c) > 0)
                    v = c ? QStringLiteral("True") : QStringLiteral("False");
                break;
            case pxfBytes:
                // Bytes fields have no null test, so an empty four-byte RAW prints as 00000000.
                v = QString::fromLatin1(QByteArray(p, f.px_flen).toHex());
                break;
            case pxfBCD:
                // BCD is decoded with the field's decimal count, so pxlib's text keeps those
                // decimals: 12.5 in a field of 2 decimals prints 12.50.
                if (PX_get_data_bcd(doc, reinterpret_cast<unsigned char*>(p), f.px_fdc, &text) > 0 && text) {
                    v = QString::fromLatin1(text);
                    doc->free(doc, text);
                }
                break;
            default: // memos and blobs
                if (PX_get_data_blob(doc, p, f.px_flen, &mod, &size, &text) > 0 && text) {
                    const QByteArray bytes(text, size);
                    // Memos and formatted memos come back as text; every other blob type comes
                    // back as hex.
                    v = f.px_ftype == pxfMemoBLOb || f.px_ftype == pxfFmtMemoBLOb ? QString::fromLatin1(bytes) : QString::fromLatin1(bytes.toHex());
                    doc->free(doc, text);
                }
                break;
            }
            values << v;
            // The offset advances by the field length whatever was read, keeping each field at its
            // place in the record.
            p += f.px_flen;
        }
        out << values.join(QLatin1Char('|'));
    }
    PX_close(doc);
    PX_delete(doc);
    return out;
}

// Whether pxlib accepts the primary index beside a keyed table as the
// table's own.
bool PxlibAcceptsIndex(const QString& table, const QString& index)
{
    PX_boot();
    pxdoc_t* doc = PX_new();
    pxdoc_t* px = PX_new();
    // Each step runs only if the one before succeeded: the .PX must open, be read as a primary
    // index, and be attached by pxlib to the table.
    const bool ok = PX_open_file(doc, QFile::encodeName(table).constData()) == 0
                    && PX_open_file(px, QFile::encodeName(index).constData()) == 0 && PX_read_primary_index(px) == 0
                    && PX_add_primary_index(doc, px) == 0;
    PX_close(doc);
    PX_delete(doc);
    return ok;
}

// A table of the fields N (long) and NAME (alpha, 54) written by pxlib in
// its 2 KB blocks, a row "old <n>" for each number; `keyed` makes N its key
// (pxlib writes no .PX).
bool WritePxlibTable(const QString& path, bool keyed, const std::vector<int>& numbers)
{
    PX_boot();
    pxdoc_t* doc = PX_new();
    auto* fields = static_cast<pxfield_t*>(doc->malloc(doc, sizeof(pxfield_t) * 2, "fields"));
    // Field lengths 4 and 54 give 58-byte records, the size of the buffer below.
    fields[0] = pxfield_t{static_cast<char*>(doc->malloc(doc, 2, "name")), pxfLong, 4, 0};
    fields[1] = pxfield_t{static_cast<char*>(doc->malloc(doc, 5, "name")), pxfAlpha, 54, 0};
    std::strcpy(fields[0].px_fname, "N");
    std::strcpy(fields[1].px_fname, "NAME");
    bool ok = PX_create_file(doc, fields, 2, QFile::encodeName(path).constData(), keyed ? pxfFileTypIndexDB : pxfFileTypNonIndexDB) == 0
              && (!keyed || PX_set_value(doc, "numprimkeys", 1.0f) == 0);
    char record[58];
    for (int n : numbers) {
        std::memset(record, 0, sizeof record);
        PX_put_data_long(doc, record, 4, n);
        QByteArray name = QByteArray("old ") + QByteArray::number(n);
        PX_put_data_alpha(doc, record + 4, 54, name.data());
        // Once a write fails ok stays false, but every number is still tried.
        ok = ok && PX_put_record(doc, record) >= 0;
    }
    PX_close(doc);
    PX_delete(doc);
    return ok;
}

class ParadoxWrite : public LegacyFolder {
protected:
    // Each field is a name, a type and a size; a non-empty key adds a primary unique index named
    // PK_ plus the table name.
    void create(const QString& name, const std::vector<std::tuple<QString, TFieldType, int>>& fields, const QString& key = QString())
    {
        TTable t;
        t.SetDatabaseName(db->DatabaseName());
        t.SetTableName(name);
        t.SetTableType(ttParadox);
        for (auto& [n, type, size] : fields)
            t.FieldDefs().Add(n, type, size);
        if (!key.isEmpty())
            t.IndexDefs().Add(QStringLiteral("PK_") + name, key, ixPrimary | ixUnique);
        t.CreateTable();
    }
    void makeKeyed()
    {
        // K has the key ID, a 200-character NAME and a memo NOTE of size 5; most keyed tests build
        // on it.
        create(QStringLiteral("K"), {{"ID", ftInteger, 0}, {"NAME", ftString, 200}, {"NOTE", ftMemo, 5}}, QStringLiteral("ID"));
    }
    // Inserts the ids given, each with the name "n<id>" and a memo.
    void insertIds(const std::vector<int>& ids)
    {
        // All ids go in within one transaction, committed once at the end.
        db->StartTransaction();
        for (int id : ids)
            db->Execute(QStringLiteral("INSERT INTO K VALUES (%1, 'n%1', 'memo of row %1')").arg(id));
        db->Commit();
    }
    static QStringList keyedRows(const std::vector<int>& ids)
    {
        QStringList out;
        // Expected lines in the format shared by QueryRows and PxlibRows, e.g. id 3 gives
        // "3|n3|memo of row 3".
        for (int id : ids)
            out << QStringLiteral("%1|n%1|memo of row %1").arg(id);
        return out;
    }
};

TEST_F(ParadoxWrite, CreatedTableOfEveryTypeIsReadBackByPxlib)
{
    connect();
    create(QStringLiteral("ALL"), {{"NAME", ftString, 20}, {"SMALL", ftSmallint, 0}, {"INT", ftInteger, 0}, {"FLT", ftFloat, 0},
                                   {"CASH", ftCurrency, 0}, {"DAY", ftDate, 0}, {"AT", ftTime, 0}, {"STAMP", ftDateTime, 0},
                                   {"OK", ftBoolean, 0}, {"RAW", ftBytes, 4}, {"ID", ftAutoInc, 0}, {"NOTE", ftMemo, 10},
                                   {"BIN", ftBlob, 0}, {"FMT", ftFmtMemo, 20}, {"PIC", ftGraphic, 0}, {"AMT", ftBCD, 2}});
    // Memo and blob fields make a .MB file, while a table without a key gets no .PX.
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("ALL.DB"))) && QFile::exists(path(QStringLiteral("ALL.MB"))));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("ALL.PX"))));
    const QString longMemo = QString(5000, QLatin1Char('m')); // a blob block of its own
    // The long memo is bound as ?1 to FMT, which is why the SQL check reads LENGTH(FMT) as 5000
    // while pxlib prints the whole text.
    db->Execute(QStringLiteral("INSERT INTO ALL (NAME, SMALL, INT, FLT, CASH, DAY, AT, STAMP, OK, RAW, NOTE, BIN, FMT, PIC, AMT) "
                               "VALUES ('Éa  ', -32767, -2147483647, -0.5, 12.25, '2024-02-29', '23:59:58', "
                               "'0001-01-01 00:00:01', 1, x'00ff1020', 'short', x'0102', ?1, 'graphic bytes beyond ten', -3.25)"),
                {DbParam{Variant(longMemo), ftMemo}});
    // Fields not named stay null; ID is filled in as 2 by its autoincrement.
    db->Execute(QStringLiteral("INSERT INTO ALL (NAME, SMALL, OK, FLT, DAY, AMT) VALUES ('b', 0, 0, 0, '1899-12-31', 12.5)"));
    db->Execute(QStringLiteral("INSERT INTO ALL (NAME) VALUES (NULL)"));
    // NAME keeps its trailing spaces, and ID counts 1, 2, 3 in insert order.
    EXPECT_EQ(rows(QStringLiteral("SELECT NAME, SMALL, INT, FLT, CASH, DAY, AT, STAMP, OK, RAW, ID, NOTE, BIN, LENGTH(FMT), PIC, AMT FROM ALL ORDER BY ID")),
              (QStringList{QStringLiteral("Éa  |-32767|-2147483647|-0.5|12.25|2024-02-29|23:59:58|0001-01-01 00:00:01|True|00ff1020|1|short|0102|5000|67726170686963206279746573206265796f6e642074656e|-3.25"),
                           QStringLiteral("b|0|<null>|0|<null>|1899-12-31|<null>|<null>|False|<null>|2|<null>|<null>|<null>|<null>|12.5"),
                           QStringLiteral("<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|3|<null>|<null>|<null>|<null>|<null>")}));
    // pxlib's view differs where storage shows through: AT in milliseconds, STAMP as 86401000
    // milliseconds, empty RAW as zeros, and AMT with its two decimals.
    EXPECT_EQ(PxlibRows(path(QStringLiteral("ALL.DB"))),
              (QStringList{QStringLiteral("Éa  |-32767|-2147483647|-0.5|12.25|2024-02-29|86398000|%1|True|00ff1020|1|short|0102|%2|67726170686963206279746573206265796f6e642074656e|-3.25")
                               .arg(QString::number(86400000.0 + 1000.0, 'g', 15), longMemo),
                           QStringLiteral("b|0|<null>|0|<null>|1899-12-31|<null>|<null>|False|00000000|2|<null>|<null>|<null>|<null>|12.50"),
                           QStringLiteral("<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|00000000|3|<null>|<null>|<null>|<null>|<null>")}));
    // The fields read back with the types they were made with.
    TTable t;
    t.SetDatabaseName(db->DatabaseName());
    t.SetTableName(QStringLiteral("ALL.DB"));
    // A secondary index is a definition of ours; a key would have to be in the file.
    DbIndex byName;
    byName.name = QStringLiteral("BYNAME");
    byName.fields = QStringLiteral("NAME");
    db->connection().addIndex(QStringLiteral("ALL.DB"), byName);
    DbIndex key = byName;
    key.options = ixPrimary;
    // BYNAME is kept as the engine's own definition, but a primary key on an existing file is
    // refused, so exactly one index is listed.
    EXPECT_THROW(db->connection().addIndex(QStringLiteral("ALL.DB"), key), EDatabaseError);
    t.IndexDefs().Update();
    ASSERT_EQ(t.IndexDefs().Count(), 1);
    EXPECT_EQ(t.IndexDefs()[0]->Name(), QStringLiteral("BYNAME"));
    t.FieldDefs().Update();
    std::vector<TFieldType> types;
    for (int i = 0; i < t.FieldDefs().Count(); ++i)
        types.push_back(t.FieldDefs()[i]->DataType());
    // Every field reads back with the type it was created with, in creation order.
    EXPECT_EQ(types, (std::vector<TFieldType>{ftString, ftSmallint, ftInteger, ftFloat, ftCurrency, ftDate, ftTime, ftDateTime,
                                              ftBoolean, ftBytes, ftAutoInc, ftMemo, ftBlob, ftFmtMemo, ftGraphic, ftBCD}));
}

TEST_F(ParadoxWrite, KeyedTableStaysInKeyOrderWithAnIndexPxlibAccepts)
{
    connect();
    makeKeyed();
    ASSERT_TRUE(QFile::exists(path(QStringLiteral("K.PX"))));
    // Enough rows out of order to fill and split many blocks.
    std::vector<int> ids(1500);
    for (size_t i = 0; i < ids.size(); ++i)
        ids[i] = int(i) * 7 - 3000;
    std::mt19937 random(23);
    std::shuffle(ids.begin(), ids.end(), random);
    insertIds(ids);
    std::sort(ids.begin(), ids.end());
    // After sorting, pxlib must find the rows stored in key order.
    EXPECT_EQ(PxlibRows(path(QStringLiteral("K.DB"))), keyedRows(ids));
    EXPECT_TRUE(PxlibAcceptsIndex(path(QStringLiteral("K.DB")), path(QStringLiteral("K.PX"))));
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*), MIN(ID), MAX(ID) FROM K")), QStringList{QStringLiteral("1500|-3000|7493")});
    // Small memos share blob blocks (64 to a block), not a block each.
    EXPECT_LE(QFileInfo(path(QStringLiteral("K.MB"))).size(), (1 + 1500 / 64 + 1) * 4096);
    // The same rows again after the table is read afresh, and a taken key refused.
    connect();
    EXPECT_EQ(rows(QStringLiteral("SELECT ID, NAME, NOTE FROM K")), keyedRows(ids));
    try {
        // 3 is taken, since 429·7 − 3000 = 3, so the refusal must mention the key.
        db->Execute(QStringLiteral("INSERT INTO K (ID, NAME) VALUES (3, 'again')"));
        ADD_FAILURE() << "a second row with the key 3 was accepted";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("key"))) << e.message().toStdString();
    }
}

TEST_F(ParadoxWrite, UpdatesAndDeletesKeepBlocksAndIndexInStep)
{
    connect();
    makeKeyed();
    std::vector<int> ids;
    for (int i = 1; i <= 600; ++i)
        ids.push_back(i);
    insertIds(ids);
    // One statement deleting many rows: every row it meant goes, no other.
    db->Execute(QStringLiteral("DELETE FROM K WHERE ID % 3 = 0 OR ID > 500"));
    // A new key moves the row; other fields change in place.
    db->Execute(QStringLiteral("UPDATE K SET ID = 1000, NAME = 'n1000', NOTE = 'memo of row 1000' WHERE ID = 1"));
    db->Execute(QStringLiteral("UPDATE K SET NOTE = 'memo of row 2' WHERE ID = 2"));
    try {
        // 4 survived the delete (4 % 3 ≠ 0), so moving 5 onto it must be refused; the message is
        // not checked.
        db->Execute(QStringLiteral("UPDATE K SET ID = 4 WHERE ID = 5"));
        ADD_FAILURE() << "an update to a taken key was accepted";
    } catch (const EDatabaseError&) {
    }
    // The survivors are 2 to 500 without the multiples of 3, then 1000, which sorts last.
    std::vector<int> left;
    for (int i = 2; i <= 500; ++i)
        if (i % 3 != 0)
            left.push_back(i);
    left.push_back(1000);
    EXPECT_EQ(PxlibRows(path(QStringLiteral("K.DB"))), keyedRows(left));
    EXPECT_TRUE(PxlibAcceptsIndex(path(QStringLiteral("K.DB")), path(QStringLiteral("K.PX"))));
    EXPECT_EQ(rows(QStringLiteral("SELECT ID, NAME, NOTE FROM K ORDER BY ID")), keyedRows(left));
    // Emptied, the table takes rows again.
    TTable t;
    t.SetDatabaseName(db->DatabaseName());
    t.SetTableName(QStringLiteral("K.DB"));
    // EmptyTable removes the rows but keeps the table, so ids inserted out of order (9, 8) must
    // still come out in key order with an index pxlib accepts.
    t.EmptyTable();
    EXPECT_EQ(PxlibRows(path(QStringLiteral("K.DB"))), QStringList());
    insertIds({9, 8});
    EXPECT_EQ(PxlibRows(path(QStringLiteral("K.DB"))), keyedRows({8, 9}));
    EXPECT_TRUE(PxlibAcceptsIndex(path(QStringLiteral("K.DB")), path(QStringLiteral("K.PX"))));
    // Deleting the table removes all of its files from the folder, the .DB, .PX and .MB alike.
    t.DeleteTable();
    EXPECT_EQ(folderEntries().filter(QStringLiteral("K.")), QStringList());
}

TEST_F(ParadoxWrite, AnotherConnectionReadsRowsMovedWithoutChangingTheCounts)
{
    connect();
    makeKeyed();
    std::vector<int> ids;
    for (int i = 1; i <= 200; ++i) // two blocks: 149 rows and 51
        ids.push_back(i);
    insertIds(ids);
    // A second database on the same folder, queried before the change so it has already read K.
    TDatabase other;
    other.SetDatabaseName(QStringLiteral("KQ_LegacyOther"));
    other.SetDriverName(QStringLiteral("STANDARD"));
    other.SetLoginPrompt(false);
    other.Params()->Add(QStringLiteral("PATH=") + dir.path());
    other.Open();
    EXPECT_EQ(QueryRows(other, QStringLiteral("SELECT COUNT(*), MIN(ID), MAX(ID) FROM K")), QStringList{QStringLiteral("200|1|200")});
    // A row leaves the first block and one joins the second: the same
    // counts of rows and blocks.
    db->StartTransaction();
    db->Execute(QStringLiteral("DELETE FROM K WHERE ID = 1"));
    db->Execute(QStringLiteral("INSERT INTO K VALUES (500, 'n500', NULL)"));
    db->Commit();
    // With the row and block counts unchanged, the new MIN and MAX of 2 and 500 show that the
    // other connection read the moved rows.
    EXPECT_EQ(QueryRows(other, QStringLiteral("SELECT COUNT(*), MIN(ID), MAX(ID) FROM K")), QStringList{QStringLiteral("200|2|500")});
}

TEST_F(ParadoxWrite, ATableWithoutKeyTakesRowsAtItsEndAndEditsInPlace)
{
    connect();
    create(QStringLiteral("P"), {{"NAME", ftString, 10}, {"N", ftInteger, 0}});
    db->StartTransaction();
    for (int i = 0; i < 700; ++i) // several blocks
        db->Execute(QStringLiteral("INSERT INTO P VALUES ('r%1', %1)").arg(i));
    db->Commit();
    // Leaves only 690 to 699, all in the last block.
    db->Execute(QStringLiteral("DELETE FROM P WHERE N < 690"));
    db->Execute(QStringLiteral("UPDATE P SET NAME = 'last' WHERE N = 699"));
    // The new row goes after 699 at the end of the file, not into the space freed by the delete;
    // the expected list is in file order.
    db->Execute(QStringLiteral("INSERT INTO P VALUES ('new', 1)"));
    QStringList expected;
    for (int i = 690; i < 699; ++i)
        expected << QStringLiteral("r%1|%1").arg(i);
    expected << QStringLiteral("last|699") << QStringLiteral("new|1");
    EXPECT_EQ(PxlibRows(path(QStringLiteral("P.DB"))), expected);
    connect();
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM P")), expected);
}

TEST_F(ParadoxWrite, ATableWrittenByPxlibTakesChanges)
{
    // 2 KB blocks of 35 records, made by the other library.
    std::vector<int> numbers;
    for (int n = 1; n <= 500; ++n)
        numbers.push_back(n);
    // A pxlib table without a key, holding rows 1 to 500.
    ASSERT_TRUE(WritePxlibTable(path(QStringLiteral("OLD.DB")), false, numbers));
    connect();
    // Leaves the odd numbers 101 to 499, which is 200 rows.
    db->Execute(QStringLiteral("DELETE FROM OLD WHERE N % 2 = 0 OR N <= 100"));
    db->Execute(QStringLiteral("UPDATE OLD SET NAME = 'changed' WHERE N = 101"));
    db->Execute(QStringLiteral("INSERT INTO OLD VALUES (1000, 'added')"));
    QStringList expected;
    for (int n = 101; n <= 500; n += 2)
        expected << QStringLiteral("%1|%2").arg(n).arg(n == 101 ? QStringLiteral("changed") : QStringLiteral("old %1").arg(n));
    expected << QStringLiteral("1000|added");
    EXPECT_EQ(PxlibRows(path(QStringLiteral("OLD.DB"))), expected);
    connect();
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM OLD")), expected);
}

TEST_F(ParadoxWrite, AKeyedTableRefusesTheRowItsIndexOfOneBlockCannotReach)
{
    // A keyed table of pxlib's 2 KB blocks (35 records each) with a primary
    // index of 1 KB blocks: 101 entries, so 3535 rows in key order.
    ASSERT_TRUE(WritePxlibTable(path(QStringLiteral("FULL.DB")), true, {}));
    // pxlib writes no .PX, so a one-level primary index for one four-byte Long key is built by the
    // engine's own format code and written as FULL.PX.
    const std::string index = legacy::paradox::primaryIndexFile({{QByteArray(), legacy::paradox::Long, 4}}, {}, 1, "FULL.PX");
    QFile px(path(QStringLiteral("FULL.PX")));
    ASSERT_TRUE(px.open(QIODevice::WriteOnly));
    px.write(index.data(), qint64(index.size()));
    px.close();
    connect();
    db->StartTransaction();
    // 3535 rows in key order fill every block the single index level can reach.
    for (int n = 1; n <= 3535; ++n)
        db->Execute(QStringLiteral("INSERT INTO FULL VALUES (%1, 'row')").arg(n));
    db->Commit();
    EXPECT_TRUE(PxlibAcceptsIndex(path(QStringLiteral("FULL.DB")), path(QStringLiteral("FULL.PX"))));
    const QByteArray before = fileBytes(path(QStringLiteral("FULL.DB")));
    // One more row at the end would need a block the index cannot reach; it is refused and FULL.DB
    // stays byte for byte as it was.
    ExpectEachRefused(*db, {{QStringLiteral("INSERT INTO FULL VALUES (9999, 'one more')"), QStringLiteral("index of one level is full")}});
    EXPECT_EQ(fileBytes(path(QStringLiteral("FULL.DB"))), before);
    // A row that fits in a block with room still goes in.
    db->Execute(QStringLiteral("DELETE FROM FULL WHERE N = 3535"));
    db->Execute(QStringLiteral("INSERT INTO FULL VALUES (9999, 'one more')"));
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*), MAX(N) FROM FULL")), QStringList{QStringLiteral("3535|9999")});
}

TEST_F(ParadoxWrite, ValuesAFieldCannotHoldAreRefusedAndTheFilesStayAsTheyWere)
{
    connect();
    makeKeyed();
    create(QStringLiteral("V"), {{"NAME", ftString, 5}, {"S", ftSmallint, 0}, {"DAY", ftDate, 0}, {"AT", ftTime, 0}, {"OK", ftBoolean, 0}});
    insertIds({1, 2});
    // Each of the four files is saved before the bad statements and must match afterwards.
    const QByteArray before = fileBytes(path(QStringLiteral("K.DB")));
    const QByteArray indexBefore = fileBytes(path(QStringLiteral("K.PX")));
    const QByteArray blobsBefore = fileBytes(path(QStringLiteral("K.MB")));
    const QByteArray plainBefore = fileBytes(path(QStringLiteral("V.DB")));
    const std::vector<std::pair<QString, QString>> cases = {
        {QStringLiteral("INSERT INTO K VALUES (3, '%1', 'memo first')").arg(QString(201, QLatin1Char('n'))), QStringLiteral("NAME")},
        {QStringLiteral("INSERT INTO K VALUES (3, 'Привет', NULL)"), QStringLiteral("code page")},
        {QStringLiteral("INSERT INTO K VALUES (1, 'taken', 'a memo longer than its leader')"), QStringLiteral("key")},
        {QStringLiteral("INSERT INTO K VALUES (2147483648, 'x', NULL)"), QStringLiteral("32 bits")},
        {QStringLiteral("INSERT INTO V (S) VALUES (40000)"), QStringLiteral("Field S")},
        {QStringLiteral("INSERT INTO V (DAY) VALUES ('2023-02-30')"), QStringLiteral("Field DAY")},
        {QStringLiteral("INSERT INTO V (AT) VALUES ('25:00')"), QStringLiteral("Field AT")},
        {QStringLiteral("INSERT INTO V (OK) VALUES ('maybe')"), QStringLiteral("Field OK")},
    };
    ExpectEachRefused(*db, cases);
    EXPECT_EQ(fileBytes(path(QStringLiteral("K.DB"))), before);
    EXPECT_EQ(fileBytes(path(QStringLiteral("K.PX"))), indexBefore);
    EXPECT_EQ(fileBytes(path(QStringLiteral("K.MB"))), blobsBefore);
    EXPECT_EQ(fileBytes(path(QStringLiteral("V.DB"))), plainBefore);
    // The refusals leave no journal behind.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("K.DB.qvjournal"))));
}

TEST_F(ParadoxWrite, RollbackAndACrashLeaveTheTableAsBefore)
{
    connect();
    makeKeyed();
    std::vector<int> ids;
    for (int i = 1; i <= 200; ++i)
        ids.push_back(i * 2);
    insertIds(ids);
    const QStringList names = {QStringLiteral("K.DB"), QStringLiteral("K.PX"), QStringLiteral("K.MB")};
    std::vector<QByteArray> before;
    for (const QString& n : names)
        before.push_back(fileBytes(path(n)));
    db->StartTransaction();
    db->Execute(QStringLiteral("INSERT INTO K VALUES (3, 'three', 'a memo longer than the leader')"));
    db->Execute(QStringLiteral("DELETE FROM K WHERE ID < 100"));
    db->Execute(QStringLiteral("UPDATE K SET ID = 1 WHERE ID = 400"));
    // Rolling back an insert with a blob, a delete and a key change must restore all three files
    // byte for byte.
    db->Rollback();
    for (qsizetype i = 0; i < names.size(); ++i)
        EXPECT_EQ(fileBytes(path(names[i])), before[size_t(i)]) << names[i].toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT ID, NAME, NOTE FROM K")), keyedRows(ids));
    db->Close();

    // A crash in the middle: the files as they are on disk part-way through
    // a change, with the journal beside them.
    {
        // Opens the table directly and writable (true), without going through the database.
        auto table = legacy::ParadoxTable::open(path(QStringLiteral("K.DB")), true);
        ASSERT_TRUE(table->writable()) << table->readOnlyReason().toStdString();
        table->begin();
        for (int id : {1, 5, 401, 403}) {
            // Field 0 is ID and field 2 is the memo NOTE, as makeKeyed created them; NAME stays
            // blank.
            std::string record = table->blankRecord();
            legacy::FieldValue v;
            v.setInteger(id);
            table->encode(record, 0, v);
            v.kind = legacy::FieldValue::Text;
            v.bytes = "a memo written before the crash";
            table->encode(record, 2, v);
            table->append(record);
        }
        // Record 7 is marked deleted as well as the four appends.
        table->markDeleted(7);
        QDir crashed(dir.filePath(QStringLiteral("crashed")));
        ASSERT_TRUE(crashed.mkpath(QStringLiteral(".")));
        // Copies the files with the journal while the change is still open, giving what a crash
        // would leave on disk.
        for (const QString& name : names + QStringList{QStringLiteral("K.DB.qvjournal")})
            ASSERT_TRUE(QFile::copy(path(name), crashed.filePath(name))) << name.toStdString();
        // The original is rolled back; only the copy keeps the journal.
        table->rollback();
        // Read-only, the change cannot be undone: the table is refused.
        EXPECT_THROW(legacy::ParadoxTable::open(crashed.filePath(QStringLiteral("K.DB")), false), legacy::FileError);
        // Opening writable keeps the journal until first use; refresh then applies it.
        auto recovered = legacy::ParadoxTable::open(crashed.filePath(QStringLiteral("K.DB")), true);
        EXPECT_TRUE(QFile::exists(crashed.filePath(QStringLiteral("K.DB.qvjournal")))); // applied on first use
        recovered->refresh();
        // 200 live records: the four appends and the deletion are undone.
        EXPECT_EQ(recovered->liveRecords(), 200);
        for (qsizetype i = 0; i < names.size(); ++i)
            EXPECT_EQ(fileBytes(crashed.filePath(names[i])), before[size_t(i)]) << names[i].toStdString();
        EXPECT_FALSE(QFile::exists(crashed.filePath(QStringLiteral("K.DB.qvjournal"))));
    }
    // The originals must also match after their rollback.
    for (qsizetype i = 0; i < names.size(); ++i)
        EXPECT_EQ(fileBytes(path(names[i])), before[size_t(i)]) << names[i].toStdString();
}

TEST_F(ParadoxWrite, TablesThatCannotBeKeptSoundStayReadOnlyAndSayWhy)
{
    connect();
    makeKeyed();
    insertIds({1, 2});
    db->Close();
    // Reconnects before each statement so every refusal comes from a freshly opened table; gives
    // the error message, or "accepted".
    auto refusal = [&](const QString& sql) {
        connect();
        try {
            db->Execute(sql);
        } catch (const EDatabaseError& e) {
            return e.message();
        }
        return QStringLiteral("accepted");
    };
    const QByteArray before = fileBytes(path(QStringLiteral("K.DB")));
    // A secondary index would go stale.
    QFile secondary(path(QStringLiteral("K.X02")));
    ASSERT_TRUE(secondary.open(QIODevice::WriteOnly));
    secondary.close();
    // An empty K.X02 file alone must make changes refused.
    EXPECT_TRUE(refusal(QStringLiteral("DELETE FROM K")).contains(QStringLiteral("secondary indexes")));
    QFile::remove(path(QStringLiteral("K.X02")));
    // An index of more levels than written here.
    QByteArray index = fileBytes(path(QStringLiteral("K.PX")));
    const QByteArray goodIndex = index;
    // After this edit the refusal must speak of levels; goodIndex keeps the unedited index for
    // restoring later.
    index[0x20] = 2;
    QFile px(path(QStringLiteral("K.PX")));
    ASSERT_TRUE(px.open(QIODevice::WriteOnly | QIODevice::Truncate));
    px.write(index);
    px.close();
    EXPECT_TRUE(refusal(QStringLiteral("UPDATE K SET NAME = 'x'")).contains(QStringLiteral("levels")));
    QFile::remove(path(QStringLiteral("K.PX")));
    // Without K.PX the message names it as missing, yet reads still work and K.DB is untouched.
    EXPECT_TRUE(refusal(QStringLiteral("INSERT INTO K (ID) VALUES (5)")).contains(QStringLiteral(".PX) is missing")));
    EXPECT_EQ(rows(QStringLiteral("SELECT ID FROM K")), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(fileBytes(path(QStringLiteral("K.DB"))), before);
    // A read-only folder says so.
    ASSERT_TRUE(px.open(QIODevice::WriteOnly));
    px.write(goodIndex);
    px.close();
    connect(true);
    EXPECT_THROW(db->Execute(QStringLiteral("DELETE FROM K")), EDatabaseError);
    EXPECT_EQ(fileBytes(path(QStringLiteral("K.DB"))), before);
}

TEST_F(ParadoxWrite, TextKeysSortedByAnotherCollationAreNotChanged)
{
    connect();
    create(QStringLiteral("T"), {{"NAME", ftString, 10}, {"N", ftInteger, 0}}, QStringLiteral("NAME"));
    db->Execute(QStringLiteral("INSERT INTO T VALUES ('apple', 1)"));
    db->Execute(QStringLiteral("INSERT INTO T VALUES ('Banana', 2)"));
    db->Close();
    // The two records the other way round, as a collation that ignores
    // letter case would keep them.
    QByteArray bytes = fileBytes(path(QStringLiteral("T.DB")));
    // Record length comes from bytes 0-1 and header length from bytes 2-3, both little-endian; the
    // first record is read six bytes past the header length.
    const int recordLength = quint8(bytes[0]) | quint8(bytes[1]) << 8;
    const int first = (quint8(bytes[2]) | quint8(bytes[3]) << 8) + 6;
    const QByteArray a = bytes.mid(first, recordLength), b = bytes.mid(first + recordLength, recordLength);
    // The engine stored "Banana" first because 'B' sorts before 'a' in byte order; the swap gives
    // the case-ignoring order apple, Banana.
    ASSERT_TRUE(a.startsWith("Banana"));
    bytes.replace(first, recordLength, b);
    bytes.replace(first + recordLength, recordLength, a);
    QFile f(path(QStringLiteral("T.DB")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    connect();
    // The insert is refused, the file keeps the swapped bytes, and reads still return the rows in
    // file order.
    ExpectEachRefused(*db, {{QStringLiteral("INSERT INTO T VALUES ('cherry', 3)"), QStringLiteral("sorted in an order")}});
    EXPECT_EQ(fileBytes(path(QStringLiteral("T.DB"))), bytes);
    EXPECT_EQ(rows(QStringLiteral("SELECT NAME FROM T")), (QStringList{QStringLiteral("apple"), QStringLiteral("Banana")}));
}

TEST_F(ParadoxWrite, DefinitionsAParadoxFileCannotHoldAreRefusedBeforeAnythingIsWritten)
{
    connect();
    // The key ID is not the first field.
    EXPECT_THROW(create(QStringLiteral("A"), {{"NAME", ftString, 10}, {"ID", ftInteger, 0}}, QStringLiteral("ID")), EDatabaseError);
    // A memo field as key.
    EXPECT_THROW(create(QStringLiteral("B"), {{"NOTE", ftMemo, 10}, {"ID", ftInteger, 0}}, QStringLiteral("NOTE")), EDatabaseError);
    // A field name longer than 25 characters.
    EXPECT_THROW(create(QStringLiteral("C"), {{"A NAME LONGER THAN 25 CHARS", ftInteger, 0}}), EDatabaseError);
    // A memo size of 241.
    EXPECT_THROW(create(QStringLiteral("D"), {{"NOTE", ftMemo, 241}}), EDatabaseError);
    // A table name leading out of the folder; no E.DB may appear beside it.
    EXPECT_THROW(create(QStringLiteral("../E"), {{"N", ftInteger, 0}}), EDatabaseError);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("../E.DB"))));
    // None of the refused definitions may leave any file behind.
    EXPECT_EQ(folderEntries().filter(QRegularExpression(QStringLiteral("^[ABCD]\\."))), QStringList());
}

} // namespace
