/*
 * Checks how the engine reads Paradox tables written by pxlib rather than by itself. The tests
 * cover every scalar type and a null row through SQL, and memos kept in the record or in the .MB
 * file. They also check the primary key taken from the header, refusal to change a table with a
 * secondary index file beside it, and refusal of damaged files. Each writer builds its table in
 * the LegacyFolder fixture's temporary folder, and connect then opens the folder so the engine
 * sees the files as they stand.
 */
#include "LegacyTestSupport.h"

#include "platform/dbengine/Table.h"

#include <QFile>
#include <cstring>
extern "C" {
#include <paradox.h>
}

namespace {

// A Paradox table written by pxlib: every scalar type, a row of nulls,
// several data blocks.
void writeParadox(const QString& path, int keyFields = 0)
{
    PX_boot();
    pxdoc_t* doc = PX_new();
    struct Spec {
        const char* name;
        char type;
        int length;
    };
    const Spec specs[] = {{"NAME", pxfAlpha, 20}, {"QTY", pxfShort, 2},       {"N", pxfLong, 4},     {"AMT", pxfNumber, 8},
                          {"CASH", pxfCurrency, 8}, {"DAY", pxfDate, 4},       {"OK", pxfLogical, 1}, {"AT", pxfTime, 4},
                          {"STAMP", pxfTimestamp, 8}, {"ID", pxfAutoInc, 4}};
    // Ten fields whose lengths add up to a 63-byte record; the offsets used in put below are
    // running sums of the same lengths (20, 22, 26, … 59), so changing a field here means changing
    // those offsets too.
    const int n = int(sizeof specs / sizeof specs[0]);
    auto* fields = static_cast<pxfield_t*>(doc->malloc(doc, sizeof(pxfield_t) * n, "fields"));
    int recordSize = 0;
    for (int i = 0; i < n; ++i) {
        fields[i].px_fname = static_cast<char*>(doc->malloc(doc, std::strlen(specs[i].name) + 1, "name"));
        std::strcpy(fields[i].px_fname, specs[i].name);
        fields[i].px_ftype = specs[i].type;
        fields[i].px_flen = specs[i].length;
        fields[i].px_fdc = 0;
        recordSize += specs[i].length;
    }
    // A non-zero keyFields makes an indexed file and sets numprimkeys, so the first keyFields
    // fields form the key.
    ASSERT_EQ(PX_create_file(doc, fields, n, QFile::encodeName(path).constData(), keyFields ? pxfFileTypIndexDB : pxfFileTypNonIndexDB), 0);
    if (keyFields) {
        ASSERT_EQ(PX_set_value(doc, "numprimkeys", float(keyFields)), 0);
    }
    std::vector<char> data(size_t(recordSize), 0);
    const long day = PX_GregorianToSdn(2021, 3, 4) - 1721425;
    auto put = [&](int row, bool nulls) {
        // The buffer is zeroed before every row, so put(0, true) writes a record of all zero
        // bytes, which reads back as null in each field.
        std::fill(data.begin(), data.end(), 0);
        if (!nulls) {
            char* p = data.data();
            char name[] = "Row0\xe9"; // the last byte in the file's code page, 1252
            // Overwrites the '0' of "Row0" with the row's last digit only, so row 11 gets the same
            // name as row 1.
            name[3] = char('0' + row % 10);
            PX_put_data_alpha(doc, p, 20, name);
            PX_put_data_short(doc, p + 20, 2, short(-12 * row));
            PX_put_data_long(doc, p + 22, 4, 100000 * row);
            PX_put_data_double(doc, p + 26, 8, -2.5 * row);
            PX_put_data_double(doc, p + 34, 8, 10.25);
            // DAY moves one day per row: row 1 reads 2021-03-05 and row 2 reads 2021-03-06.
            PX_put_data_long(doc, p + 42, 4, int(day + row));
            PX_put_data_byte(doc, p + 46, 1, char(row % 2));
            // AT is the same in every row: 10:11:12 as (10·3600 + 11·60 + 12)·1000 = 36672000
            // milliseconds.
            PX_put_data_long(doc, p + 47, 4, (10 * 3600 + 11 * 60 + 12) * 1000);
            PX_put_data_double(doc, p + 51, 8, double(day) * 86400000.0 + (1 * 3600 + 2 * 60 + 3) * 1000.0);
            PX_put_data_long(doc, p + 59, 4, row);
        }
        PX_put_record(doc, data.data());
    };
    // 300 full rows plus the null row make the 301 records counted below.
    for (int row = 1; row <= 300; ++row) // several data blocks
        put(row, false);
    put(0, true);
    PX_close(doc);
    PX_delete(doc);
}

// A table with a memo field: texts in the record's leader, in a shared
// block and in a block of their own of the blob file.
void writeParadoxMemos(const QString& path, const std::vector<QByteArray>& texts)
{
    PX_boot();
    pxdoc_t* doc = PX_new();
    auto* fields = static_cast<pxfield_t*>(doc->malloc(doc, sizeof(pxfield_t) * 2, "fields"));
    const char* names[] = {"N", "M"};
    for (int i = 0; i < 2; ++i) {
        fields[i].px_fname = static_cast<char*>(doc->malloc(doc, 2, "name"));
        std::strcpy(fields[i].px_fname, names[i]);
        fields[i].px_fdc = 0;
    }
    fields[0].px_ftype = pxfLong, fields[0].px_flen = 4;
    fields[1].px_ftype = pxfMemoBLOb, fields[1].px_flen = 20;
    ASSERT_EQ(PX_create_file(doc, fields, 2, QFile::encodeName(path).constData(), pxfFileTypNonIndexDB), 0);
    QString blobs = path;
    // Swaps the last two letters, e.g. B.DB gives B.MB, so the path must end in DB.
    blobs.replace(blobs.size() - 2, 2, QStringLiteral("MB"));
    ASSERT_EQ(PX_set_blob_file(doc, QFile::encodeName(blobs).constData()), 0);
    char data[24];
    for (size_t i = 0; i < texts.size(); ++i) {
        std::memset(data, 0, sizeof data);
        PX_put_data_long(doc, data, 4, int(i + 1));
        QByteArray text = texts[i];
        ASSERT_EQ(PX_put_data_blob(doc, data + 4, 20, text.data(), int(text.size())), 0);
        PX_put_record(doc, data);
    }
    PX_close(doc);
    PX_delete(doc);
}

class ParadoxRead : public LegacyFolder {};

TEST_F(ParadoxRead, MemosFromTheRecordAndTheBlobFile)
{
    const std::vector<QByteArray> texts = {"short", "a memo longer than the leader of ten bytes", QByteArray(4999, 'x'),
                                           QByteArray(300, 'y')};
    writeParadoxMemos(path(QStringLiteral("B.DB")), texts);
    connect();
    QStringList expected;
    for (size_t i = 0; i < texts.size(); ++i)
        expected << QStringLiteral("%1|%2").arg(i + 1).arg(QString::fromLatin1(texts[i]));
    EXPECT_EQ(rows(QStringLiteral("SELECT N, M FROM B.DB ORDER BY N")), expected);
    // Without its blob file the table still lists, and reading a memo says why it fails.
    QFile::remove(path(QStringLiteral("B.MB")));
    // Reconnecting makes the engine open the table again without its blob file; listing must still
    // work and reading M must fail with a message naming .MB.
    connect();
    try {
        rows(QStringLiteral("SELECT M FROM B.DB"));
        ADD_FAILURE() << "memos read without their file";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral(".MB"))) << e.message().toStdString();
    }
}

TEST_F(ParadoxRead, EveryScalarTypeAndNullsThroughSql)
{
    writeParadox(path(QStringLiteral("PDX.DB")));
    connect();
    // The null row has a null ID and sorts before 1 and 2, so it is the first expected line.
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM PDX.DB WHERE ID IN (1, 2) OR ID IS NULL ORDER BY ID")),
              (QStringList{QStringLiteral("<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>"),
                           QStringLiteral("Row1é|-12|100000|-2.5|10.25|2021-03-05|True|10:11:12|2021-03-04 01:02:03|1"),
                           QStringLiteral("Row2é|-24|200000|-5|10.25|2021-03-06|False|10:11:12|2021-03-04 01:02:03|2")}));
    // SUM(N) is 100000·(1+…+300) = 100000·45150 = 4515000000, beyond the signed 32-bit range; the
    // null row counts in COUNT(*) and adds nothing to the sum. The bare name PDX reaches PDX.DB.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*), SUM(N) FROM PDX")), QStringList{QStringLiteral("301|4515000000")});
    // The name is given in lower case; the types must still come back in field order.
    const auto columns = db->connection().tableColumns(QStringLiteral("pdx.db"));
    std::vector<TFieldType> types;
    for (const auto& c : columns)
        types.push_back(c.type);
    EXPECT_EQ(types, (std::vector<TFieldType>{ftString, ftSmallint, ftInteger, ftFloat, ftCurrency, ftDate, ftBoolean, ftTime,
                                              ftDateTime, ftAutoInc}));
}

TEST_F(ParadoxRead, TheKeyComesFromTheHeader)
{
    writeParadox(path(QStringLiteral("KEYED.DB")), 2);
    connect();
    TTable t;
    t.SetDatabaseName(db->DatabaseName());
    t.SetTableName(QStringLiteral("KEYED"));
    t.IndexDefs().Update();
    ASSERT_EQ(t.IndexDefs().Count(), 1);
    // The key has no name, and its fields are the first two, NAME;QTY, because numprimkeys was set
    // to 2.
    EXPECT_EQ(t.IndexDefs()[0]->Name(), QString());
    EXPECT_EQ(t.IndexDefs()[0]->Fields(), QStringLiteral("NAME;QTY"));
    EXPECT_TRUE(t.IndexDefs()[0]->Options() & ixPrimary);
}

TEST_F(ParadoxRead, ChangesAreRefusedWithAMessageWhereIndexesWouldGoStale)
{
    writeParadox(path(QStringLiteral("PDX.DB")));
    // The index file is left empty: its presence beside the table is what each refusal must name.
    QFile secondary(path(QStringLiteral("PDX.Y01")));
    ASSERT_TRUE(secondary.open(QIODevice::WriteOnly));
    secondary.close();
    QFile f(path(QStringLiteral("PDX.DB")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    connect();
    for (const QString& sql : {QStringLiteral("INSERT INTO PDX (NAME) VALUES ('x')"), QStringLiteral("UPDATE PDX SET QTY = 1"),
                               QStringLiteral("DELETE FROM PDX")}) {
        try {
            db->Execute(sql);
            ADD_FAILURE() << "accepted: " << sql.toStdString();
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("secondary indexes (PDX.Y01)"))) << e.message().toStdString();
        }
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The table is compared with the bytes read before connecting, so no refused statement may
    // have written anything.
    EXPECT_EQ(f.readAll(), before);
}

TEST_F(ParadoxRead, DamagedFilesAreRefused)
{
    writeParadox(path(QStringLiteral("GOOD.DB")));
    QFile good(path(QStringLiteral("GOOD.DB")));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray bytes = good.readAll();
    good.close();
    // The header length is the little-endian 16-bit value at bytes 2 and 3; the block cases cut or
    // patch relative to it.
    const int headerLength = quint8(bytes[2]) | quint8(bytes[3]) << 8;
    auto patched = [&](int at, QByteArray b) {
        QByteArray out = bytes;
        out.replace(at, b.size(), b);
        return out;
    };
    // Each case damages one part of a copy of GOOD.DB, as its label says; the copy is written as
    // BAD.DB beside the untouched original.
    const std::vector<std::pair<const char*, QByteArray>> cases = {
        {"cut in a block", bytes.left(headerLength + 100)},
        {"cut in the header", bytes.left(50)},
        {"huge record count", patched(6, QByteArray("\xff\xff\xff\x7f", 4))},
        {"first block out of range", patched(0x0E, QByteArray("\xff\x7f", 2))},
        {"record size not the fields'", patched(0, QByteArray("\x05\x00", 2))},
        {"no fields", patched(0x21, QByteArray("\x00\x00", 2))},
        {"block chain loops", patched(headerLength, QByteArray("\x01\x00", 2))},
        {"unknown version", patched(0x39, QByteArray("\x63", 1))},
    };
    for (const auto& [why, data] : cases) {
        SCOPED_TRACE(why);
        QFile bad(path(QStringLiteral("BAD.DB")));
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
        bad.write(data);
        bad.close();
        // Reconnecting for each case makes the engine open BAD.DB afresh instead of keeping what
        // it read in the case before.
        connect();
        // A damaged neighbour must not stop the good table from giving all 301 records.
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM GOOD.DB")), QStringList{QStringLiteral("301")});
        try {
            rows(QStringLiteral("SELECT * FROM BAD.DB"));
            ADD_FAILURE() << "the damaged file was read";
        } catch (const EDatabaseError& e) {
            // The error must name the damaged file, not just say that reading failed.
            EXPECT_TRUE(e.message().contains(QStringLiteral("BAD.DB"))) << e.message().toStdString();
        }
    }
}

} // namespace
