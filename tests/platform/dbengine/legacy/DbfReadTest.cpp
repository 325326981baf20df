/*
 * Checks that the folder driver reads dBASE and Visual FoxPro tables written by the python dbf
 * package: each field type, nulls, memos, code pages, the column catalog, SQL over the files, and
 * refusal of files that are empty or damaged. Each test first writes its files into the fixture's
 * folder with RunPython, or by hand, and only then calls connect. It then reads back through rows,
 * the connection's tableColumns or a TTable. One test also checks that connecting and reading
 * leave the folder byte for byte as it was.
 */
#include "LegacyTestSupport.h"

#include "platform/dbengine/FolderDriver.h"
#include "platform/dbengine/Table.h"

#include <QFile>

namespace {

// A Visual FoxPro table with a field of every type, a row of nulls and a
// deleted row, written by python3-dbf.
const char* const VfpAllTypes = R"(
t = dbf.Table('VFPALL.DBF', 'NAME C(20) NULL; QTY N(8,0) NULL; PRICE N(10,2) NULL; RATE F(12,4) NULL; BORN D NULL; '
              'OK L NULL; NOTE M NULL; CNT I NULL; DBL B NULL; CASH Y NULL; STAMP T NULL; PIC P NULL; OLE G NULL',
              dbf_type='vfp', codepage='cp1252')
t.open(dbf.READ_WRITE)
t.append(('Zoë', 12, 3.5, 1.25, datetime.date(2020, 2, 29), True, 'long memo text é', 7, 2.5, decimal.Decimal('12.3456'),
          datetime.datetime(2021, 3, 4, 5, 6, 7), b'\x00\x01\x1a\xff', b'OLE'))
t.append((dbf.Null,) * 13)
t.append(('gone', 1, 1, 1, datetime.date(2000, 1, 1), False, 'x', -3, 1, 1, datetime.datetime(2000, 1, 1), b'', b''))
dbf.delete(t[2])
t.close()
)";

class DbfRead : public LegacyFolder {};

TEST_F(DbfRead, VisualFoxProEveryTypeNullsMemosAndDeletedRows)
{
    RunPython(dir.path(), QString::fromUtf8(VfpAllTypes));
    connect();
    // CNT sets the order: the row of nulls sorts before 7. The deleted row, whose CNT of -3 would
    // come first, does not appear at all. The last two columns show the P and G bytes in hex.
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM VFPALL ORDER BY CNT")),
              (QStringList{QStringLiteral("<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>"),
                           QStringLiteral("Zoë|12|3.5|1.25|2020-02-29|True|long memo text é|7|2.5|12.3456|2021-03-04 05:06:07|00011aff|4f4c45")}));
    // The catalog comes from the header.
    const auto columns = db->connection().tableColumns(QStringLiteral("vfpall.dbf"));
    ASSERT_EQ(columns.size(), 13u);
    // The number is the size the catalog reports: the length for a character field, the decimals
    // for N(10,2), which reads as BCD, and 0 elsewhere, so N(8,0) comes back as a plain integer.
    const std::vector<std::pair<TFieldType, int>> expected = {
        {ftString, 20}, {ftInteger, 0}, {ftBCD, 2}, {ftFloat, 0}, {ftDate, 0}, {ftBoolean, 0}, {ftMemo, 0},
        {ftInteger, 0}, {ftFloat, 0}, {ftCurrency, 0}, {ftDateTime, 0}, {ftBlob, 0}, {ftParadoxOle, 0}};
    // Columns are compared by position, so the catalog must keep the header's field order; the
    // name streamed into each message tells which field failed.
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(columns[i].type, expected[i].first) << columns[i].name.toStdString();
        EXPECT_EQ(columns[i].size, expected[i].second) << columns[i].name.toStdString();
    }
    TTable t;
    t.SetDatabaseName(db->DatabaseName());
    t.SetTableName(QStringLiteral("VFPALL"));
    t.Open();
    EXPECT_EQ(t.RecordCount(), 2); // the deleted record is hidden
}

TEST_F(DbfRead, DBaseThreeWithMemoBlanksAndDeletedRows)
{
    // The second row gives only NAME, so its other fields are written blank; the third row is
    // marked deleted after it is written.
    RunPython(dir.path(), QStringLiteral(R"(
d = dbf.Table('D3.DBF', 'NAME C(10); N N(5,0); AMT N(9,2); M M; D D; L L', dbf_type='db3', codepage='cp437')
d.open(dbf.READ_WRITE)
d.append(('Ärger', 5, 1.5, 'memo ü\r\nline two', datetime.date(1999, 12, 31), True))
d.append(('blank',))
d.append(('deleted', 9, 9, 'm', datetime.date(2001, 1, 1), False))
dbf.delete(d[2])
d.close()
)"));
    connect();
    // The blank number, memo, date and logical fields all read as null, the memo keeps its CR LF
    // break, and the deleted row is absent.
    EXPECT_EQ(rows(QStringLiteral("SELECT NAME, N, AMT, M, D, L FROM D3.DBF ORDER BY NAME")),
              (QStringList{QStringLiteral("blank|<null>|<null>|<null>|<null>|<null>"),
                           QStringLiteral("Ärger|5|1.5|memo ü\r\nline two|1999-12-31|True")}));
}

TEST_F(DbfRead, CodePageComesFromTheLanguageByte)
{
    struct Case {
        const char* page;
        QString text;
    };
    // Each text uses characters of its own code page, so it reads back right only if the decoder
    // is chosen from the file itself.
    const std::vector<Case> cases = {
        {"cp437", QStringLiteral("Grüße ½ ░▒")},   {"cp850", QStringLiteral("Ñandú ø Õ")},
        {"cp852", QStringLiteral("Łódź Žluťoučký")}, {"cp866", QStringLiteral("Привет мир")},
        {"cp1252", QStringLiteral("Café € œ")},
    };
    QString script;
    // Builds one script that writes CP0.DBF to CP4.DBF: arg(i) fills %1, then the two-argument arg
    // fills %2 with the page and %3 with the text in single quotes.
    for (size_t i = 0; i < cases.size(); ++i)
        script += QStringLiteral("t = dbf.Table('CP%1.DBF', 'T C(30)', dbf_type='db3', codepage='%2')\n"
                                 "t.open(dbf.READ_WRITE)\nt.append((%3,))\nt.close()\n")
                      .arg(i)
                      .arg(QLatin1String(cases[i].page), QStringLiteral("'") + cases[i].text + QStringLiteral("'"));
    RunPython(dir.path(), script);
    connect();
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(rows(QStringLiteral("SELECT T FROM CP%1").arg(i)), QStringList{cases[i].text}) << cases[i].page;
}

TEST_F(DbfRead, JoinsWhereAndOrderRunOverTheFiles)
{
    RunPython(dir.path(), QStringLiteral(R"(
c = dbf.Table('CUST.DBF', 'ID N(5,0); NAME C(20)', dbf_type='db3')
c.open(dbf.READ_WRITE)
for r in [(1, 'Ann'), (2, 'Bob'), (3, 'Cid')]: c.append(r)
c.close()
o = dbf.Table('ORD.DBF', 'ID N(5,0); CUST N(5,0); AMT N(10,2)', dbf_type='db3')
o.open(dbf.READ_WRITE)
for r in [(1, 1, 10), (2, 1, 2.5), (3, 2, 7), (4, 3, 1), (5, 2, 8)]: o.append(r)
o.close()
)"));
    connect();
    // Worked through: AMT > 2 drops order 4, Cid's only one. Bob has 7 + 8 = 15 and Ann 10 + 2.5 =
    // 12.5, and DESC puts Bob first.
    EXPECT_EQ(rows(QStringLiteral("SELECT C.NAME, SUM(O.AMT) AS TOTAL FROM CUST C JOIN ORD O ON O.CUST = C.ID "
                                  "WHERE O.AMT > 2 GROUP BY C.NAME ORDER BY TOTAL DESC")),
              (QStringList{QStringLiteral("Bob|15"), QStringLiteral("Ann|12.5")}));
    // rowid 4 picks the fourth record written, whose ID is 4.
    EXPECT_EQ(rows(QStringLiteral("SELECT ID FROM ORD.DBF WHERE rowid = 4")), QStringList{QStringLiteral("4")});
}

TEST_F(DbfRead, AParadoxAndADBaseTableOfTheSameNameAreBothListed)
{
    RunPython(dir.path(), QStringLiteral("t = dbf.Table('ORDERS.DBF', 'N N(3,0)', dbf_type='db3')\n"
                                         "t.open(dbf.READ_WRITE)\nt.append((42,))\nt.close()\n"));
    connect();
    db->Execute(QStringLiteral("CREATE TABLE \"ORDERS.DB\" (N INTEGER)"));
    db->Execute(QStringLiteral("INSERT INTO ORDERS.DB VALUES (7)"));
    QStringList names;
    db->GetTableNames(names);
    // Both tables are listed with their extensions, the .DB one first, and each is then reached by
    // its full name, in either case.
    EXPECT_EQ(names, (QStringList{QStringLiteral("ORDERS.DB"), QStringLiteral("ORDERS.DBF")}));
    EXPECT_EQ(rows(QStringLiteral("SELECT N FROM orders.dbf")), QStringList{QStringLiteral("42")});
    EXPECT_EQ(rows(QStringLiteral("SELECT N FROM ORDERS.DB")), QStringList{QStringLiteral("7")});
}

TEST_F(DbfRead, ConnectingWritesNothingAndAReadOnlyFolderRefusesChanges)
{
    RunPython(dir.path(), QStringLiteral("t = dbf.Table('T.DBF', 'N N(3,0); M M', dbf_type='db3')\n"
                                         "t.open(dbf.READ_WRITE)\nt.append((1, 'x'))\nt.close()\n"));
    // The folder listing and the bytes of T.DBF are taken before any connection, to compare after
    // each close.
    const QStringList before = folderEntries();
    QFile file(path(QStringLiteral("T.DBF")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    connect();
    EXPECT_EQ(rows(QStringLiteral("SELECT N FROM T")), QStringList{QStringLiteral("1")});
    db->Close();
    EXPECT_EQ(folderEntries(), before);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);
    file.close();

    // Connected with true, the folder is read-only: reading still works, but each change below
    // must throw.
    connect(true);
    EXPECT_EQ(rows(QStringLiteral("SELECT N FROM T")), QStringList{QStringLiteral("1")});
    try {
        db->Execute(QStringLiteral("INSERT INTO T (N) VALUES (2)"));
        ADD_FAILURE() << "a read-only folder took a row";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("read-only"))) << e.message().toStdString();
    }
    TTable t;
    t.SetDatabaseName(db->DatabaseName());
    t.SetTableName(QStringLiteral("NEW"));
    t.SetTableType(ttParadox);
    t.FieldDefs().Add(QStringLiteral("A"), ftInteger, 0);
    // Creating a table is refused too, and after closing, the folder still holds only what it held
    // before.
    EXPECT_THROW(t.CreateTable(), EDatabaseError);
    db->Close();
    EXPECT_EQ(folderEntries(), before);

    // The store is made by the first table that needs it.
    connect();
    db->Execute(QStringLiteral("CREATE TABLE \"P.DB\" (A INTEGER)"));
    EXPECT_TRUE(folderEntries().contains(QString::fromLatin1(FolderConnection::StoreFileName)));
}

// Programs that cut names to ten characters write one name twice: the file
// is read, the repeated name numbered, and each column written on its own.
TEST_F(DbfRead, ARepeatedFieldNameIsNumberedAndKeptApart)
{
    RunPython(dir.path(), QStringLiteral(R"(
t = dbf.Table('DUP.DBF', 'NAME C(10); NAMX C(10); NAME_2 C(4); V N(19,17)', dbf_type='db3')
t.open(dbf.READ_WRITE)
t.append(('first', 'second', 'x', 1.5))
t.close()
)"));
    QFile f(path(QStringLiteral("DUP.DBF")));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Offset 64 lies past the 32-byte file header and the first 32-byte field descriptor, where
    // the name NAMX begins; four bytes of NAME over it repeat the first field's name.
    f.seek(64); // the second field's name
    f.write("NAME", 4);
    f.close();
    connect();
    // NAME_2 is taken by a field of its own: the repeated name becomes NAME_3.
    EXPECT_EQ(rows(QStringLiteral("SELECT NAME, NAME_3, NAME_2 FROM DUP")), QStringList{"first|second|x"});
    db->Execute(QStringLiteral("UPDATE DUP SET NAME_3 = 'changed', V = 0.1"));
    EXPECT_EQ(rows(QStringLiteral("SELECT NAME, NAME_3 FROM DUP")), QStringList{"first|changed"});
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    f.close();
    // Fields are padded with spaces to their widths, 10, 10 and 4, so this run shows NAME, the
    // second field and NAME_2 side by side, with only the second one changed.
    EXPECT_TRUE(bytes.contains("first     changed   x   "));
    // The shortest decimal that reads back as the number, to the field's
    // decimals (not the binary value's "0.10000000000000001").
    EXPECT_TRUE(bytes.contains("0.10000000000000000")) << bytes.toStdString();
}

TEST_F(DbfRead, ATableWithoutFieldsIsListedEmptyAndSaysSoWhenOpened)
{
    // A header of zeros except the version byte and the two lengths below, so it has no field
    // descriptors at all.
    QByteArray header(32, '\0');
    header[0] = '\x03';
    header[8] = 33; // header length: the 32 bytes and the end mark
    header[10] = 1; // record length: the deletion flag alone
    QFile f(path(QStringLiteral("NOFIELDS.DBF")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(header + "\x0D\x1A");
    f.close();
    connect();
    QStringList names;
    db->GetTableNames(names);
    EXPECT_TRUE(names.contains(QStringLiteral("NOFIELDS.DBF")));
    // The table is listed and its catalog is empty, yet reading it throws, naming the fault.
    EXPECT_TRUE(db->connection().tableColumns(QStringLiteral("NOFIELDS.DBF")).empty());
    try {
        rows(QStringLiteral("SELECT * FROM NOFIELDS"));
        ADD_FAILURE() << "a table without fields was opened";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("has no fields"))) << e.message().toStdString();
    }
}

// Damaged files: each is refused with a message naming it, and the good
// table beside it still opens.
TEST_F(DbfRead, DamagedFilesAreRefusedAndTheOthersStillOpen)
{
    RunPython(dir.path(), QStringLiteral(R"(
for name in ['GOOD', 'BAD']:
    t = dbf.Table(name + '.DBF', 'NAME C(10); D D; M M', dbf_type='db3')
    t.open(dbf.READ_WRITE)
    for i in range(3): t.append(('row%d' % i, datetime.date(2020, 1, 1 + i), 'memo %d' % i))
    t.close()
)"));
    // BAD's intact bytes are the base each damaged case is cut or patched from.
    QFile f(path(QStringLiteral("BAD.DBF")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray good = f.readAll();
    f.close();
    // Little-endian 16-bit lengths from header bytes 8 and 10, so the cut and offset cases follow
    // the file's real layout.
    const int headerLength = quint8(good[8]) | quint8(good[9]) << 8;
    const int recordLength = quint8(good[10]) | quint8(good[11]) << 8;
    auto patched = [&](int at, QByteArray bytes) {
        QByteArray b = good;
        b.replace(at, bytes.size(), bytes);
        return b;
    };
    struct Case {
        const char* why;
        QByteArray bytes;
        bool headerFault = true; // found when the file opens, not when a row is read
    };
    // Offsets follow that layout: 32 + 32 + 16 is the length byte of D, the second descriptor; 32
    // + 3 * 32 is where the field list's end mark stands; headerLength + 1 + 10 + 8 skips the
    // deletion flag, NAME and D to reach the first record's memo pointer.
    const std::vector<Case> cases = {
        {"cut in a record", good.left(headerLength + recordLength + recordLength / 2)},
        {"cut in the header", good.left(40)},
        {"empty file", QByteArray()},
        {"huge record count", patched(4, QByteArray("\xff\xff\xff\xff", 4))},
        {"header longer than the file", patched(8, QByteArray("\xff\xff", 2))},
        {"record shorter than its fields", patched(10, QByteArray("\x05\x00", 2))},
        {"date field of length 9", patched(32 + 32 + 16, QByteArray("\x09", 1))},
        {"unknown version", patched(0, QByteArray("\x77", 1))},
        {"no end of the field list", patched(32 + 3 * 32, QByteArray(" ", 1))},
        {"memo pointer past the end", patched(headerLength + 1 + 10 + 8, QByteArray("    999999", 10)), false},
        {"garbage", QByteArray(3000, '\x8b')},
    };
    // Each case overwrites BAD.DBF and connects again; GOOD must still read its three rows beside
    // it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        connect();
        QStringList names;
        db->GetTableNames(names);
        EXPECT_TRUE(names.contains(QStringLiteral("BAD.DBF")));
        EXPECT_EQ(rows(QStringLiteral("SELECT NAME FROM GOOD")).size(), 3);
        try {
            rows(QStringLiteral("SELECT * FROM BAD"));
            ADD_FAILURE() << "the damaged file was read";
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("BAD."))) << e.message().toStdString();
        }
        // The bad memo pointer is met only when a row is read, so the catalog is checked only for
        // the header faults.
        if (c.headerFault) {
            EXPECT_THROW(db->connection().tableColumns(QStringLiteral("BAD.DBF")), EDatabaseError);
        }
    }
}

} // namespace
