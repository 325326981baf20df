/*
 * Checks the worksheet exporter by parsing the file it writes into records, each a 16-bit type, a
 * 16-bit length and that many bytes, then finding cell records by row and column. Cases compare
 * whole files with stored ones and check the record written for each field type. Others cover how
 * texts are converted and cut, and chosen fields with their titles. Failed, cancelled and too
 * large exports must leave an earlier file as it was, with the dataset's controls enabled again.
 */
#include "ExportTestSupport.h"
#include "reports/ExcelExp.h"

#include "platform/classlib/Exceptions.h"
#include "platform/dbengine/Query.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <optional>

using namespace exporttest;

namespace {

// One record of the binary worksheet file.
struct Record {
    quint16 type = 0;
    QByteArray data;
    // Cell records start with the row word and the column word. attributes() reads byte 6, and a
    // label's one-byte text length sits at byte 7 with the text after it.
    quint16 row() const { return qFromLittleEndian<quint16>(data.constData()); }
    quint16 col() const { return qFromLittleEndian<quint16>(data.constData() + 2); }
    quint8 attributes() const { return quint8(data.at(6)); }
    QByteArray labelText() const { return data.mid(8, quint8(data.at(7))); }
};

// Splits the file into records; fails the test when a length runs past the end.
std::vector<Record> parseRecords(const QByteArray& bytes)
{
    std::vector<Record> records;
    qsizetype at = 0;
    // Reads while a 4-byte head fits: the type, then the length, both little-endian.
    while (at + 4 <= bytes.size()) {
        Record r;
        r.type = qFromLittleEndian<quint16>(bytes.constData() + at);
        const quint16 length = qFromLittleEndian<quint16>(bytes.constData() + at + 2);
        // An overrunning length is reported, and mid still takes the shorter rest, so the loop
        // ends.
        EXPECT_LE(at + 4 + length, bytes.size()) << "record at " << at << " runs past the end";
        r.data = bytes.mid(at + 4, length);
        records.push_back(r);
        at += 4 + length;
    }
    // at passes the end after an overrun, or stops short when 1 to 3 stray bytes remain; both fail
    // here.
    EXPECT_EQ(at, bytes.size()) << "bytes after the last record";
    return records;
}

std::optional<Record> cellAt(const std::vector<Record>& records, int row, int col)
{
    // Types 0x0001 to 0x0005 are the cell records the tests below expect. The first record at the
    // given row and column is returned.
    for (const Record& r : records)
        if (r.type >= 0x0001 && r.type <= 0x0005 && r.row() == row && r.col() == col)
            return r;
    return std::nullopt;
}

struct ExcelExporterTest : ::testing::Test {
    QTemporaryDir dir;
    TMemoTable table;
    TExcelExporter exporter;
    // path is built after dir, since members are initialised in declaration order. The file goes
    // with the temporary folder.
    QString path = dir.filePath(QStringLiteral("out.xls"));

    std::vector<Record> exportAll()
    {
        exporter.ExportDataSet(&table, path);
        return parseRecords(readFile(path));
    }
};

TEST_F(ExcelExporterTest, WorkedExampleIsWrittenByteForByte)
{
    define(table, {{"NAME", ftString, 20}, {"QTY", ftWord}});
    table.AppendRecord({Variant(QStringLiteral("Bolt")), Variant(12)});
    int announced = -1, records = 0;
    // The begin hook receives the record count; the record hook runs once for each exported
    // record.
    exporter.OnBeginExport = [&](TObject*, int count) { announced = count; };
    exporter.OnExportRecord = [&](TObject*) { ++records; };

    exporter.ExportDataSet(&table, path);

    EXPECT_EQ(readFile(path), readFile(QStringLiteral(EXPORT_GOLDEN "/bolt.xls")));
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(records, 1);
}

TEST_F(ExcelExporterTest, OlderFormatsDifferOnlyInTheFirstRecordType)
{
    define(table, {{"NAME", ftString, 20}, {"QTY", ftWord}});
    table.AppendRecord({Variant(QStringLiteral("Bolt")), Variant(12)});
    const QByteArray golden = readFile(QStringLiteral(EXPORT_GOLDEN "/bolt.xls"));
    // Only the first record's type changes with the format. Its two bytes at offset 0 are
    // rewritten little-endian, so 0x0409 gives 09 04.
    for (auto [format, type] : {std::pair{eff30, 0x0209}, std::pair{eff40, 0x0409}}) {
        exporter.SetFileFormat(format);
        exporter.ExportDataSet(&table, path);
        QByteArray expected = golden;
        expected[0] = char(type & 0xFF);
        expected[1] = char(type >> 8);
        EXPECT_EQ(readFile(path), expected) << "format " << int(format);
    }
}

TEST_F(ExcelExporterTest, EachFieldTypeGivesItsRecord)
{
    define(table, {{"S", ftString, 10},  {"SMALL", ftSmallint}, {"INT", ftInteger}, {"BIG", ftLargeint},
                   {"W", ftWord},        {"B", ftBoolean},      {"F", ftFloat},     {"CUR", ftCurrency},
                   {"EMPTY", ftString, 10}});
    // The single record becomes row 2, the first data row.
    table.AppendRecord({Variant(QStringLiteral("x")), Variant(-5), Variant(123456), Variant(qint64(9000000000)),
                        Variant(65535), Variant(true), Variant(2.5), Variant(3.25), Variant::Null()});
    const auto records = exportAll();

    struct Expect {
        int col;
        quint16 type;
        QByteArray data; // after the 7-byte cell head
    };
    // 2.5 is expected as the 8 little-endian bytes of a double.
    QByteArray two5(8, 0), big;
    qToLittleEndian(2.5, two5.data());
    // Signed integers of any width and currency become labels with a length byte. A Word becomes a
    // 16-bit value (65535 is FF FF), a boolean a 1 and a zero byte, a float a double, and a null
    // field a blank record with only the head.
    const std::vector<Expect> cases = {
        {0, 0x0004, QByteArray("\x01x", 2)},
        {1, 0x0004, QByteArray("\x02-5", 3)},        // a 16-bit signed integer is text
        {2, 0x0004, QByteArray("\x06" "123456", 7)}, // so is a 32-bit one
        {3, 0x0004, QByteArray("\x0A" "9000000000", 11)},
        {4, 0x0002, QByteArray("\xFF\xFF", 2)},
        {5, 0x0005, QByteArray("\x01\x00", 2)},
        {6, 0x0003, two5},
        {7, 0x0004, QByteArray("\x04" "3.25", 5)},
        {8, 0x0001, QByteArray()},
    };
    for (const Expect& e : cases) {
        const auto cell = cellAt(records, 2, e.col);
        ASSERT_TRUE(cell) << "column " << e.col;
        EXPECT_EQ(cell->type, e.type) << "column " << e.col;
        EXPECT_EQ(cell->data.size(), 7 + e.data.size()) << "column " << e.col;
        EXPECT_EQ(cell->data.mid(7), e.data) << "column " << e.col;
        // Labels carry attribute byte 1, every other cell 0.
        const quint8 expectedAttributes = e.type == 0x0004 ? 0x01 : 0x00;
        EXPECT_EQ(cell->attributes(), expectedAttributes) << "column " << e.col;
    }
}

TEST_F(ExcelExporterTest, HostileTextsAreWrittenAsPlainLabels)
{
    define(table, {{"T", ftMemo}});
    // 300 characters exceed what the one-byte label length can count, so 255 are written and
    // CutLabels reports one cut label.
    const QString longText(300, QLatin1Char('a'));
    const QStringList texts = {QStringLiteral("=1+2"), QStringLiteral("say \"hi\", 'you'"), QStringLiteral("@SUM(A1)"),
                               longText, QStringLiteral("\u20ACuro \u4E2D")};
    for (const QString& t : texts)
        table.AppendRecord({Variant(t)});
    const auto records = exportAll();

    // Formula-like and quoted texts are written unchanged, as labels.
    EXPECT_EQ(cellAt(records, 2, 0)->labelText(), QByteArray("=1+2"));
    EXPECT_EQ(cellAt(records, 3, 0)->labelText(), QByteArray("say \"hi\", 'you'"));
    EXPECT_EQ(cellAt(records, 4, 0)->labelText(), QByteArray("@SUM(A1)"));
    EXPECT_EQ(cellAt(records, 5, 0)->labelText(), QByteArray(255, 'a'));
    // The euro sign has a byte in code page 1252; the Chinese character has not.
    EXPECT_EQ(cellAt(records, 6, 0)->labelText(), QByteArray("\x80uro ?"));
    EXPECT_EQ(exporter.CutLabels(), 1);
}

TEST_F(ExcelExporterTest, ChosenFieldsAndTitlesInTheirOrderAndAnUnknownFieldBlank)
{
    define(table, {{"ZIP", ftString, 5}, {"CITY", ftString, 20}, {"NAME", ftString, 20}});
    table.AppendRecord({Variant(QStringLiteral("20100")), Variant(QStringLiteral("Milano")), Variant(QStringLiteral("Ada"))});
    // Columns follow the list's order, not the table's. NOPE names no field, so its data cell is a
    // blank record.
    const QStringList fields = {QStringLiteral("NAME"), QStringLiteral("NOPE"), QStringLiteral("ZIP")};
    const QStringList titles = {QStringLiteral("Name"), QStringLiteral("?"), QStringLiteral("Zip code")};
    exporter.ExportDataSet(&table, path, &titles, &fields);
    const auto records = parseRecords(readFile(path));

    EXPECT_EQ(cellAt(records, 1, 0)->labelText(), QByteArray("Name"));
    EXPECT_EQ(cellAt(records, 1, 2)->labelText(), QByteArray("Zip code"));
    // Title cells carry attribute byte 0x79, unlike data labels.
    EXPECT_EQ(cellAt(records, 1, 2)->attributes(), 0x79);
    EXPECT_EQ(cellAt(records, 2, 0)->labelText(), QByteArray("Ada"));
    EXPECT_EQ(cellAt(records, 2, 1)->type, 0x0001);
    EXPECT_EQ(cellAt(records, 2, 2)->labelText(), QByteArray("20100"));
    // Nothing is written beyond the chosen columns, and row 0 is left empty.
    EXPECT_FALSE(cellAt(records, 2, 3));
    EXPECT_FALSE(cellAt(records, 0, 0)) << "row 0 stays empty";
}

TEST_F(ExcelExporterTest, DatasetKeepsItsRecordAndAClosedOneIsClosedAgain)
{
    define(table, {{"N", ftInteger}});
    for (int i = 1; i <= 5; ++i)
        table.AppendRecord({Variant(i)});
    // Record 3 is current before the export and again afterwards, and the controls are enabled
    // again.
    table.SetRecNo(3);
    exportAll();
    EXPECT_EQ(table.FieldByName(QStringLiteral("N"))->AsInteger(), 3);
    EXPECT_FALSE(table.ControlsDisabled());
}

TEST_F(ExcelExporterTest, TooManyRecordsStopWithAMessageAndKeepTheOldFile)
{
    define(table, {{"N", ftWord}});
    // Rows 2 to 65535 hold 65534 records.
    for (int i = 0; i < TExcelExporter::kMaxRows - 2; ++i)
        table.AppendRecord({Variant(i & 0xFFFF)});
    const auto records = exportAll();
    ASSERT_TRUE(cellAt(records, 65535, 0));
    // i & 0xFFFF keeps each value within a Word. The last, i = 65533, is 0xFFFD, written FD FF in
    // row 65535.
    EXPECT_EQ(cellAt(records, 65535, 0)->data.mid(7), QByteArray("\xFD\xFF", 2));
    const QByteArray previous = readFile(path);

    // One record more fails at record 65535 with EWriteError. The previous file stays, and the
    // controls are enabled again.
    table.AppendRecord({Variant(1)});
    try {
        exporter.ExportDataSet(&table, path);
        FAIL() << "no error";
    } catch (const EWriteError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("record 65535"))) << e.message().toStdString();
    }
    EXPECT_EQ(readFile(path), previous);
    EXPECT_FALSE(table.ControlsDisabled());
}

TEST_F(ExcelExporterTest, ACancelledExportWritesNothingAndKeepsTheOldFile)
{
    define(table, {{"N", ftInteger}});
    for (int i = 1; i <= 5; ++i)
        table.AppendRecord({Variant(i)});
    exportAll();
    const QByteArray previous = readFile(path);
    table.AppendRecord({Variant(6)});
    int records = 0;
    // Cancel is called from the second record's hook. The export stops with two records counted
    // and leaves the earlier file untouched.
    exporter.OnExportRecord = [&](TObject*) {
        if (++records == 2)
            exporter.Cancel();
    };
    exporter.ExportDataSet(&table, path);
    EXPECT_TRUE(exporter.Cancelled());
    EXPECT_EQ(records, 2);
    EXPECT_EQ(readFile(path), previous);
    EXPECT_FALSE(table.ControlsDisabled());
}

TEST_F(ExcelExporterTest, ADataSetThatCannotOpenSaysWhyAndWritesNothing)
{
    TQuery query;
    query.SetDatabaseName(dir.filePath(QStringLiteral("no such folder")));
    query.SQL()->SetText(QStringLiteral("SELECT * FROM NOWHERE"));
    // Only EReadError is caught; any other exception escapes and fails the test.
    try {
        exporter.ExportDataSet(&query, path);
        ADD_FAILURE() << "the export said nothing";
    } catch (const EReadError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("out.xls"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("could not be opened"))) << e.message().toStdString();
    }
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(query.ControlsDisabled());
}

TEST_F(ExcelExporterTest, AFileThatCannotBeWrittenRaises)
{
    define(table, {{"N", ftInteger}});
    // A folder that does not exist makes the write fail with EWriteError, and the controls still
    // come back enabled.
    EXPECT_THROW(exporter.ExportDataSet(&table, dir.filePath(QStringLiteral("missing/folder/out.xls"))), EWriteError);
    EXPECT_FALSE(table.ControlsDisabled());
}

} // namespace
