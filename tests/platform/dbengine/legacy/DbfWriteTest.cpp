/*
 * Checks that changes made through the folder driver reach dBASE and FoxPro files in a form an
 * independent reader accepts, and that refused, rolled-back or interrupted changes leave the files
 * as they were. Tables are changed through SQL, live TQuery editing, TTable creation and emptying,
 * or DbfTable directly. The results are compared with IndependentRows or with the raw bytes from
 * fileBytes. While a DbfTable change between begin and rollback is open, a journal named after the
 * table lies beside it. A journal left behind is applied on the table's first use, and only when
 * it fits the table; otherwise the journal and the table are left alone and reads are refused.
 */
#include "LegacyTestSupport.h"

#include "platform/dbengine/Fields.h"
#include "platform/dbengine/Table.h"
#include "platform/dbengine/legacy/DbfTable.h"

#include <QDir>
#include <QFile>
#include "support/FileBytes.h"

namespace {

class DbfWrite : public LegacyFolder {
protected:
    void makeVfp()
    {
        // V.DBF holds NAME, N, AMT, D, OK, NOTE, I, T and Y in that order, all nullable, with its
        // memos in V.FPT; field 5 is NOTE, which the crash test relies on.
        RunPython(dir.path(), QStringLiteral(R"(
t = dbf.Table('V.DBF', 'NAME C(12) NULL; N N(6,0) NULL; AMT N(10,2) NULL; D D NULL; OK L NULL; NOTE M NULL; '
              'I I NULL; T T NULL; Y Y NULL', dbf_type='vfp', codepage='cp1252')
t.open(dbf.READ_WRITE)
t.append(('first', 1, 1.25, datetime.date(2020, 1, 1), True, 'one', 10, datetime.datetime(2020, 1, 1, 10, 0, 0), 1))
t.append(('second', 2, 2.5, datetime.date(2020, 1, 2), False, 'two', 20, datetime.datetime(2020, 1, 2, 11, 0, 0), 2))
t.close()
)"));
    }
};

TEST_F(DbfWrite, SqlChangesAreReadBackByAnIndependentReader)
{
    makeVfp();
    connect();
    // Parameters ?1 to ?9 follow the column order; the date and timestamp go in as strings and
    // must come back as D and T values.
    db->Execute(QStringLiteral("INSERT INTO V (NAME, N, AMT, D, OK, NOTE, I, T, Y) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)"),
                {DbParam{Variant(QStringLiteral("Été")), ftString}, DbParam{Variant(3), ftInteger},
                 DbParam{Variant(-7.75), ftFloat}, DbParam{Variant(QStringLiteral("2024-02-29")), ftString},
                 DbParam{Variant(true), ftBoolean}, DbParam{Variant(QStringLiteral("a longer memo € text")), ftMemo},
                 DbParam{Variant(-5), ftInteger}, DbParam{Variant(QStringLiteral("2024-02-29 23:59:58")), ftString},
                 DbParam{Variant(12.5), ftFloat}});
    // Only NAME is given, so every other field, the memo included, must be written as null.
    db->Execute(QStringLiteral("INSERT INTO V (NAME) VALUES ('nulls')"));
    db->Execute(QStringLiteral("UPDATE V SET NOTE = 'changed memo', AMT = NULL WHERE NAME = 'second'"));
    db->Execute(QStringLiteral("DELETE FROM V WHERE NAME = 'first'"));
    // The independent reader lists every record in file order, a deleted one marked with a leading
    // D|. The insert lands after the two rows, and Y is shown to four decimals, so 12.5 reads
    // 12.5000.
    EXPECT_EQ(IndependentRows(dir.path(), QStringLiteral("V.DBF")),
              (QStringList{QStringLiteral("D|first|1|1.25|2020-01-01|True|one|10|2020-01-01 10:00:00|1.0000"),
                           QStringLiteral("second|2|<null>|2020-01-02|False|changed memo|20|2020-01-02 11:00:00|2.0000"),
                           QStringLiteral("Été|3|-7.75|2024-02-29|True|a longer memo € text|-5|2024-02-29 23:59:58|12.5000"),
                           QStringLiteral("nulls|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>")}));
    // Through the engine the deleted row is hidden, and rowid keeps file order.
    EXPECT_EQ(rows(QStringLiteral("SELECT NAME FROM V ORDER BY rowid")),
              (QStringList{QStringLiteral("second"), QStringLiteral("Été"), QStringLiteral("nulls")}));
}

TEST_F(DbfWrite, DataSetEditingWorksOnATableFile)
{
    RunPython(dir.path(), QStringLiteral(R"(
t = dbf.Table('D3.DBF', 'NAME C(10); N N(5,0); M M', dbf_type='db3', codepage='cp850')
t.open(dbf.READ_WRITE)
for r in [('a', 1, 'ma'), ('b', 2, 'mb'), ('c', 3, 'mc')]: t.append(r)
t.close()
)"));
    connect();
    // A table without a key: rows are found again by their record number.
    TQuery t;
    t.SetDatabaseName(db->DatabaseName());
    t.SQL()->SetText(QStringLiteral("SELECT * FROM D3.DBF"));
    t.SetRequestLive(true);
    t.Open();
    ASSERT_TRUE(t.CanModify());
    ASSERT_EQ(t.RecordCount(), 3);
    // From the first row, Next lands on 'b', which gets a new name and memo.
    t.Next();
    t.Edit();
    t.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Bé"));
    t.FieldByName(QStringLiteral("M"))->SetAsString(QStringLiteral("memo of b"));
    t.Post();
    // The appended row sets no memo, so the reader shows an empty one at the end of its line.
    t.Append();
    t.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("d"));
    t.FieldByName(QStringLiteral("N"))->SetAsInteger(4);
    t.Post();
    // Back on 'a', Delete marks it, and the reader shows it with D| in front.
    t.First();
    t.Delete();
    t.Close();
    EXPECT_EQ(IndependentRows(dir.path(), QStringLiteral("D3.DBF")),
              (QStringList{QStringLiteral("D|a|1|ma"), QStringLiteral("Bé|2|memo of b"), QStringLiteral("c|3|mc"),
                           QStringLiteral("d|4|")}));
}

TEST_F(DbfWrite, CreatedTablesAreRealFilesOfTheirKind)
{
    connect();
    // Size is read per type: the length for strings, the decimals for BCD, 0 otherwise.
    auto create = [&](const QString& name, TTableType type, const std::vector<std::tuple<QString, TFieldType, int>>& fields) {
        TTable t;
        t.SetDatabaseName(db->DatabaseName());
        t.SetTableName(name);
        t.SetTableType(type);
        for (auto& [n, ty, size] : fields)
            t.FieldDefs().Add(n, ty, size);
        t.CreateTable();
    };
    create(QStringLiteral("DB"), ttDBase,
           {{"NAME", ftString, 15}, {"SMALL", ftSmallint, 0}, {"INT", ftInteger, 0}, {"FLT", ftFloat, 0}, {"BCD", ftBCD, 2},
            {"DAY", ftDate, 0}, {"OK", ftBoolean, 0}, {"NOTE", ftMemo, 0}});
    create(QStringLiteral("FX"), ttFoxPro,
           {{"NAME", ftString, 15}, {"INT", ftInteger, 0}, {"FLT", ftFloat, 0}, {"BCD", ftBCD, 3}, {"CASH", ftCurrency, 0},
            {"DAY", ftDate, 0}, {"STAMP", ftDateTime, 0}, {"OK", ftBoolean, 0}, {"NOTE", ftMemo, 0}});
    // Each table gets its memo file at creation: DBT beside the dBASE file, FPT beside the FoxPro
    // one.
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("DB.DBF"))) && QFile::exists(path(QStringLiteral("DB.DBT"))));
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("FX.DBF"))) && QFile::exists(path(QStringLiteral("FX.FPT"))));
    // BCD with 2 decimals stores 12.345 as 12.35, and 1 in the logical field reads True.
    db->Execute(QStringLiteral("INSERT INTO DB VALUES ('dBASE row', -32, 123456, 3.25, 12.345, '2023-05-06', 1, 'memo text')"));
    // Here BCD keeps 3 decimals, so 1.2345 reads 1.234; currency shows four decimals, 7.5000; 0
    // reads False.
    db->Execute(QStringLiteral("INSERT INTO FX VALUES ('Fox row', 99, 0.125, 1.2345, 7.5, '2023-05-06', '2023-05-06 07:08:09', 0, 'fox memo')"));
    db->Execute(QStringLiteral("INSERT INTO FX (NAME) VALUES ('empty')"));
    EXPECT_EQ(IndependentRows(dir.path(), QStringLiteral("DB.DBF")),
              QStringList{QStringLiteral("dBASE row|-32|123456|3.25|12.35|2023-05-06|True|memo text")});
    EXPECT_EQ(IndependentRows(dir.path(), QStringLiteral("FX.DBF")),
              (QStringList{QStringLiteral("Fox row|99|0.125|1.234|7.5000|2023-05-06|2023-05-06 07:08:09|False|fox memo"),
                           QStringLiteral("empty|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>")}));
    // The fields read back with the types they were made with.
    TTable t;
    t.SetDatabaseName(db->DatabaseName());
    t.SetTableName(QStringLiteral("FX.DBF"));
    // Update reads the definitions from the file without opening the table, so the types come from
    // the FoxPro header.
    t.FieldDefs().Update();
    std::vector<TFieldType> types;
    for (int i = 0; i < t.FieldDefs().Count(); ++i)
        types.push_back(t.FieldDefs()[i]->DataType());
    EXPECT_EQ(types, (std::vector<TFieldType>{ftString, ftInteger, ftFloat, ftBCD, ftCurrency, ftDate, ftDateTime, ftBoolean, ftMemo}));
    // A type a dBASE file cannot hold is refused before anything is written.
    EXPECT_THROW(create(QStringLiteral("BADTS"), ttDBase, {{"TS", ftDateTime, 0}}), EDatabaseError);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("BADTS.DBF"))));
}

TEST_F(DbfWrite, ValuesAFieldCannotHoldAreRefusedAndTheFileStaysAsItWas)
{
    makeVfp();
    connect();
    const QByteArray before = fileBytes(path(QStringLiteral("V.DBF")));
    const QByteArray memoBefore = fileBytes(path(QStringLiteral("V.FPT")));
    // Each statement is paired with text its error must contain. The first names the memo before
    // NAME, so even with the memo handled first, V.FPT must stay unchanged. 'Привет' has no cp1252
    // form, 12345678 has 8 digits for N(6,0), and 99999999999 is past 2147483647.
    const std::vector<std::pair<QString, QString>> cases = {
        {QStringLiteral("INSERT INTO V (NOTE, NAME) VALUES ('memo first', 'a name much too long')"), QStringLiteral("NAME")},
        {QStringLiteral("INSERT INTO V (NAME) VALUES ('Привет')"), QStringLiteral("code page")},
        {QStringLiteral("INSERT INTO V (N) VALUES ('twelve')"), QStringLiteral("not a number")},
        {QStringLiteral("INSERT INTO V (N) VALUES (12345678)"), QStringLiteral("does not fit")},
        {QStringLiteral("INSERT INTO V (D) VALUES ('2023-02-30')"), QStringLiteral("not a date")},
        {QStringLiteral("UPDATE V SET I = 99999999999"), QStringLiteral("32 bits")},
    };
    ExpectEachRefused(*db, cases);
    EXPECT_EQ(fileBytes(path(QStringLiteral("V.DBF"))), before);
    EXPECT_EQ(fileBytes(path(QStringLiteral("V.FPT"))), memoBefore);
    // A refused change leaves no journal beside the table either.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("V.DBF.qvjournal"))));
}

TEST_F(DbfWrite, RollbackAndACrashLeaveTheTableAsBefore)
{
    makeVfp();
    const QByteArray before = fileBytes(path(QStringLiteral("V.DBF")));
    const QByteArray memoBefore = fileBytes(path(QStringLiteral("V.FPT")));
    connect();
    db->StartTransaction();
    db->Execute(QStringLiteral("INSERT INTO V (NAME, NOTE) VALUES ('third', 'memo 3')"));
    db->Execute(QStringLiteral("UPDATE V SET NOTE = 'other', NAME = 'renamed' WHERE NAME = 'first'"));
    db->Execute(QStringLiteral("DELETE FROM V WHERE NAME = 'second'"));
    // Inside the transaction the engine reads its own insert, rename and delete.
    EXPECT_EQ(rows(QStringLiteral("SELECT NAME FROM V")), (QStringList{QStringLiteral("renamed"), QStringLiteral("third")}));
    db->Rollback();
    EXPECT_EQ(fileBytes(path(QStringLiteral("V.DBF"))), before);
    EXPECT_EQ(fileBytes(path(QStringLiteral("V.FPT"))), memoBefore);
    db->Close();

    // A crash in the middle: the files as they are on disk part-way through
    // a change, with the journal beside them.
    {
        // Opened for writing directly, below the SQL layer, so a change can be stopped part-way.
        auto table = legacy::DbfTable::open(path(QStringLiteral("V.DBF")), true);
        table->begin();
        std::string record = table->blankRecord();
        legacy::FieldValue v;
        v.kind = legacy::FieldValue::Text;
        v.bytes = "crash";
        // Field 0 is NAME and field 5 is NOTE, so the appended record carries a memo that lands in
        // V.FPT.
        table->encode(record, 0, v);
        v.bytes = "memo written before the crash";
        table->encode(record, 5, v);
        table->append(record);
        // Marking a record deleted as well means the journal must undo a changed row, not only an
        // added one.
        table->markDeleted(1);
        QDir crashed(dir.filePath(QStringLiteral("crashed")));
        ASSERT_TRUE(crashed.mkpath(QStringLiteral(".")));
        // Copying the three files while the change is open leaves a folder as a crash would; the
        // original is then rolled back.
        for (const QString& name : {QStringLiteral("V.DBF"), QStringLiteral("V.FPT"), QStringLiteral("V.DBF.qvjournal")})
            ASSERT_TRUE(QFile::copy(path(name), crashed.filePath(name))) << name.toStdString();
        table->rollback();
        // Read-only, the change cannot be undone: the table is refused.
        EXPECT_THROW(legacy::DbfTable::open(crashed.filePath(QStringLiteral("V.DBF")), false), legacy::FileError);
        // Opened to list its fields, the table is left as it is; its first
        // use undoes the change.
        auto recovered = legacy::DbfTable::open(crashed.filePath(QStringLiteral("V.DBF")), true);
        // Opening alone left the copy changed and its journal in place.
        EXPECT_TRUE(QFile::exists(crashed.filePath(QStringLiteral("V.DBF.qvjournal"))));
        EXPECT_NE(fileBytes(crashed.filePath(QStringLiteral("V.DBF"))), before);
        // refresh applies the journal: two rows again, both files back to their first bytes, the
        // journal removed.
        recovered->refresh();
        EXPECT_EQ(recovered->recordCount(), 2);
        EXPECT_EQ(fileBytes(crashed.filePath(QStringLiteral("V.DBF"))), before);
        EXPECT_EQ(fileBytes(crashed.filePath(QStringLiteral("V.FPT"))), memoBefore);
        EXPECT_FALSE(QFile::exists(crashed.filePath(QStringLiteral("V.DBF.qvjournal"))));
    }
    EXPECT_EQ(fileBytes(path(QStringLiteral("V.DBF"))), before);
}

TEST_F(DbfWrite, AJournalThatDoesNotFitTheTableIsReportedAndLeftAlone)
{
    RunPython(dir.path(), QStringLiteral(R"(
t = dbf.Table('J.DBF', 'NAME C(10)', dbf_type='db3')
t.open(dbf.READ_WRITE)
t.append(('kept',))
t.close()
)"));
    const QString table = path(QStringLiteral("J.DBF"));
    const QString journal = path(QStringLiteral("J.DBF.qvjournal"));
    const QByteArray tableBytes = fileBytes(table);
    // Little-endian encoding of v in the given number of bytes: le(2, 4) gives 02 00 00 00.
    auto le = [](quint64 v, int bytes) {
        QByteArray out;
        for (int i = 0; i < bytes; ++i)
            out.append(char((v >> (8 * i)) & 0xFF));
        return out;
    };
    // A head for the table and its (absent) memo file, then entries.
    auto head = [&](quint64 tableSize) { return QByteArray("QVJRNL01") + le(2, 4) + le(tableSize, 8) + le(0, 8); };
    // An entry is a file index in 4 bytes, an offset in 8, a length in 4, then that many bytes.
    auto entry = [&](quint64 index, quint64 offset, const QByteArray& bytes) {
        return le(index, 4) + le(offset, 8) + le(quint64(bytes.size()), 4) + bytes;
    };
    const quint64 size = quint64(tableBytes.size());
    // Each journal breaks one rule: a range at 2^40 past the recorded size; a recorded size of
    // 2^40; file index 7 beyond the 2 the head counts; an offset so near 2^64 that adding 4 wraps;
    // and bytes with no mark at all.
    const std::vector<std::pair<const char*, QByteArray>> journals = {
        {"a range past the recorded size", head(size) + entry(0, quint64(1) << 40, QByteArray(4, '\xFF'))},
        {"a recorded size far past the file", head(quint64(1) << 40) + entry(0, 4, QByteArray("\xFF\xFF\xFF\x7F", 4))},
        {"an entry for a file the table does not have", head(size) + entry(7, 0, QByteArray(4, 'x'))},
        {"a range at an offset no file has", head(size) + entry(0, ~quint64(0) - 1, QByteArray(4, 'x'))},
        {"not a journal at all", QByteArray(200, 'Z')},
    };
    for (const auto& [what, bytes] : journals) {
        SCOPED_TRACE(what);
        {
            QFile f(journal);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
        }
        connect(); // listing the folder applies nothing
        EXPECT_EQ(fileBytes(table), tableBytes);
        // The read is refused with a message naming the journal, and neither file is touched.
        ExpectEachRefused(*db, {{QStringLiteral("SELECT NAME FROM J"), QStringLiteral("J.DBF.qvjournal cannot be applied")}});
        EXPECT_EQ(fileBytes(table), tableBytes);
        EXPECT_EQ(fileBytes(journal), bytes);
        db->Close();
    }
    // Once the journal is gone the table reads as it was.
    ASSERT_TRUE(QFile::remove(journal));
    connect();
    EXPECT_EQ(rows(QStringLiteral("SELECT NAME FROM J")), QStringList{QStringLiteral("kept")});
}

// The rule a left journal is applied by: it cuts a table only when it holds
// the header the table had, and that header fits the size it cuts to. The
// journal of a real crash always does; a stale head never does.
TEST_F(DbfWrite, AJournalCutsATableOnlyWithTheHeaderTheTableHad)
{
    RunPython(dir.path(), QStringLiteral(R"(
t = dbf.Table('J.DBF', 'NAME C(10)', dbf_type='db3')
t.open(dbf.READ_WRITE)
for i in range(50):
    t.append(('row %d' % i,))
t.close()
)"));
    const QString table = path(QStringLiteral("J.DBF"));
    const QString journal = path(QStringLiteral("J.DBF.qvjournal"));
    const QByteArray fifty = fileBytes(table);
    // 616 bytes: 32 of header, one 32-byte descriptor and the end mark make 65, then 50 records of
    // 11 bytes, the deletion flag and NAME, make 550, and one end-of-file byte follows.
    ASSERT_EQ(fifty.size(), 616);

    // A real append cut off by a crash, before and after the header's count
    // was written: the journal takes the table back to its 50 rows.
    for (const bool countWritten : {false, true}) {
        SCOPED_TRACE(countWritten ? "count written" : "count not written");
        QDir crashed(dir.filePath(countWritten ? QStringLiteral("crash2") : QStringLiteral("crash1")));
        ASSERT_TRUE(crashed.mkpath(QStringLiteral(".")));
        {
            auto t = legacy::DbfTable::open(table, true);
            t->begin();
            std::string record = t->blankRecord();
            legacy::FieldValue v;
            v.kind = legacy::FieldValue::Text;
            v.bytes = "appended";
            t->encode(record, 0, v);
            t->append(record);
            t->append(record);
            for (const QString& name : {QStringLiteral("J.DBF"), QStringLiteral("J.DBF.qvjournal")})
                ASSERT_TRUE(QFile::copy(path(name), crashed.filePath(name)));
            t->rollback();
        }
        EXPECT_EQ(fileBytes(table), fifty);
        // The second copy gets the count 52 in its header, as if the two appends had got that far.
        if (countWritten) {
            QFile f(crashed.filePath(QStringLiteral("J.DBF")));
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            f.seek(4);
            f.write(QByteArray("\x34\x00\x00\x00", 4)); // 52
        }
        EXPECT_GT(fileBytes(crashed.filePath(QStringLiteral("J.DBF"))).size(), 616);
        auto recovered = legacy::DbfTable::open(crashed.filePath(QStringLiteral("J.DBF")), true);
        // Applying the journal cuts either copy back to 616 bytes, whichever count its header
        // holds.
        recovered->refresh();
        EXPECT_EQ(recovered->recordCount(), 50);
        EXPECT_EQ(fileBytes(crashed.filePath(QStringLiteral("J.DBF"))), fifty);
        EXPECT_FALSE(QFile::exists(crashed.filePath(QStringLiteral("J.DBF.qvjournal"))));
    }

    // Stale heads: each would cut the 616 bytes to the 66 of a table without
    // rows. They are reported and left, with the table, as they are.
    auto le = [](quint64 v, int bytes) {
        QByteArray out;
        for (int i = 0; i < bytes; ++i)
            out.append(char((v >> (8 * i)) & 0xFF));
        return out;
    };
    // 66 is the size of J without rows: the 65 bytes of header and the end-of-file byte.
    const QByteArray staleHead = QByteArray("QVJRNL01") + le(2, 4) + le(66, 8) + le(0, 8);
    auto entry = [&](quint64 offset, const QByteArray& bytes) {
        return le(0, 4) + le(offset, 8) + le(quint64(bytes.size()), 4) + bytes;
    };
    // J's own header with no records and 20-byte records, so it is not the header the table had.
    QByteArray otherTable = fifty.left(32);
    otherTable.replace(4, 4, le(0, 4));
    otherTable.replace(10, 2, le(20, 2)); // records of 20 bytes
    // The second counts 50 rows a 66-byte table cannot hold; the fourth gives the first record's
    // 11 bytes at offset 65 but no header.
    const std::vector<std::pair<const char*, QByteArray>> journals = {
        {"a head and no entry", staleHead},
        {"the header the table has now, counting 50 rows", staleHead + entry(0, fifty.left(32))},
        {"the header of another table", staleHead + entry(0, otherTable)},
        {"a row's bytes but no header", staleHead + entry(65, fifty.mid(65, 11))},
    };
    // 28 bytes: 8 of mark, 4 of count and two sizes of 8.
    ASSERT_EQ(journals[0].second.size(), 28);
    for (const auto& [what, bytes] : journals) {
        SCOPED_TRACE(what);
        {
            QFile f(journal);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
        }
        connect();
        ExpectEachRefused(*db, {{QStringLiteral("SELECT NAME FROM J"), QStringLiteral("J.DBF.qvjournal cannot be applied")}});
        EXPECT_EQ(fileBytes(table), fifty);
        EXPECT_EQ(fileBytes(journal), bytes);
        db->Close();
    }
    ASSERT_TRUE(QFile::remove(journal));
    connect();
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM J")), QStringList{QStringLiteral("50")});
}

TEST_F(DbfWrite, EmptyAndDropRemoveRowsAndFiles)
{
    makeVfp();
    connect();
    TTable t;
    t.SetDatabaseName(db->DatabaseName());
    t.SetTableName(QStringLiteral("V.DBF"));
    // EmptyTable takes out every record, so the independent reader finds none, not even deleted
    // ones.
    t.EmptyTable();
    EXPECT_EQ(IndependentRows(dir.path(), QStringLiteral("V.DBF")), QStringList());
    db->Execute(QStringLiteral("INSERT INTO V (NAME, NOTE) VALUES ('after', 'memo after')"));
    EXPECT_EQ(IndependentRows(dir.path(), QStringLiteral("V.DBF")),
              QStringList{QStringLiteral("after|<null>|<null>|<null>|<null>|memo after|<null>|<null>|<null>")});
    // DeleteTable removes the table and its memo file, and no table is listed after.
    t.DeleteTable();
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("V.DBF"))));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("V.FPT"))));
    QStringList names;
    db->GetTableNames(names);
    EXPECT_TRUE(names.isEmpty());
}

} // namespace
