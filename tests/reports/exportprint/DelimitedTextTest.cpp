// Delimited text: the quoting rule, the worked lines, reading an export
// back whole with an independent reader, write errors and Cancel.
#include "ExportPrintTestSupport.h"
#include "platform/dbengine/Fields.h"
#include "reports/ExportRows.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace exportprinttest;

namespace {

// Builds export columns from (title, field name) pairs, title first.
std::vector<TExportColumn> columns(std::initializer_list<std::pair<const char*, const char*>> list)
{
    std::vector<TExportColumn> out;
    for (const auto& [title, name] : list)
        out.push_back({QString::fromLatin1(title), QString::fromLatin1(name)});
    return out;
}

// Redefines the table as ID and NAME and fills it with rows 1..rows, each named "row i".
void fillNumbers(TMemoTable& table, int rows)
{
    define(table, {{"ID", ftInteger}, {"NAME", ftString, 20}});
    for (int i = 1; i <= rows; ++i)
        table.AppendRecord({Variant(i), Variant(QStringLiteral("row %1").arg(i))});
}

} // namespace

TEST(DelimitedText, ValuesAreQuotedWhenAskedOrWhenTheyWouldNotReadBackWhole)
{
    // Per the cases below, a value is wrapped in single quotes when quote is set, or when it
    // contains the separator, a single quote, CR or LF. Inner single quotes are doubled, while
    // double quotes get no special handling. A separator of several characters such as "||" is
    // matched whole.
    struct Case {
        const char* text;
        const char* separator;
        bool quote;
        const char* expected;
    } cases[] = {
        {"plain", ",", false, "plain"},
        {"plain", ",", true, "'plain'"},
        {"", ",", true, "''"},
        {"a,b", ",", false, "'a,b'"},
        {"a,b", ";", false, "a,b"},
        {"it's", ",", false, "'it''s'"},
        {"it's", ",", true, "'it''s'"},
        {"two\nlines", ",", false, "'two\nlines'"},
        {"cr\rhere", "\t", false, "'cr\rhere'"},
        {"tab\there", "\t", false, "'tab\there'"},
        {"say \"hi\"", ",", false, "say \"hi\""},
        {"a||b", "||", false, "'a||b'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DelimitedValue(QString::fromUtf8(c.text), QString::fromLatin1(c.separator), c.quote),
                  QString::fromUtf8(c.expected))
            << c.text;
    // "^t" and "^T" both stand for a tab, and any other text is used unchanged as the separator.
    EXPECT_EQ(SeparatorFromText(QStringLiteral("^t")), "\t");
    EXPECT_EQ(SeparatorFromText(QStringLiteral("^T")), "\t");
    EXPECT_EQ(SeparatorFromText(QStringLiteral(";")), ";");
}

TEST(DelimitedText, TabSeparatedLinesQuoteOnlyStringFields)
{
    TMemoTable table;
    define(table, {{"A", ftString, 10}, {"B", ftInteger}, {"C", ftFloat}});
    addRows(table, {{Variant(QStringLiteral("abc")), Variant(5), Variant(1.5)},
                    {Variant::Null(), Variant(7), Variant::Null()}});
    table.Last(); // the export starts from the first record, and puts the dataset back
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    TExportProgress progress;
    // With quote set, only string fields are quoted: "abc" and a null string both get quotes. Null
    // numbers stay empty, and the header titles are never quoted.
    const TExportResult result = WriteDelimitedText(&table, columns({{"Col A", "A"}, {"Col B", "B"}, {"Col C", "C"}}),
                                                    SeparatorFromText("^T"), true, out, "\r\n", progress);
    EXPECT_TRUE(result.completed()) << result.error.toStdString();
    EXPECT_EQ(result.written, 2);
    // Every line, including the last, ends with the given "\r\n".
    EXPECT_EQ(out.data(), QByteArray("Col A\tCol B\tCol C\r\n'abc'\t5\t1.5\r\n''\t7\t\r\n"));
    EXPECT_EQ(table.FieldByName("B")->AsInteger(), 7); // back on the record it was on
}

// Python's csv module reads the file as another program would: the
// export must come back value for value.
TEST(DelimitedText, ExportWithSeparatorsQuotesAndLineBreaksReadsBackWhole)
{
    // The values cover the separator, a single quote, CRLF, a tab, an empty text and non-ASCII
    // letters.
    const QStringList values{"plain", "comma, inside", "it's", "two\r\nlines", "'quoted'", "tab\there", "", "é ü ß"};
    TMemoTable table;
    define(table, {{"ID", ftInteger}, {"TEXT", ftString, 40}});
    for (int i = 0; i < values.size(); ++i)
        table.AppendRecord({Variant(i), Variant(values[i])});
    QTemporaryDir dir;
    const QString file = dir.filePath("round.csv");
    // Both quoting modes must read back to the same values.
    for (bool quoted : {false, true}) {
        TExportProgress progress;
        const TExportResult result =
            ExportDelimitedFile(&table, columns({{"ID", "ID"}, {"Text, with comma", "TEXT"}}), ",", quoted, file, progress);
        ASSERT_TRUE(result.completed()) << result.error.toStdString();

        QProcess python;
        // The reader uses "'" as quotechar to match the export. newline='' keeps the CRLF inside a
        // quoted field from being split into two rows.
        python.start("python3", {"-c", "import csv, json, sys\n"
                                       "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                                       "    print(json.dumps(list(csv.reader(f, delimiter=',', quotechar=\"'\"))))\n",
                                 file});
        ASSERT_TRUE(python.waitForFinished(20000));
        ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        const QJsonArray rows = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
        // One header row plus one row per value. A broken quote would merge or split rows and
        // change this count.
        ASSERT_EQ(rows.size(), values.size() + 1);
        EXPECT_EQ(rows[0].toArray()[1].toString(), "Text, with comma");
        for (int i = 0; i < values.size(); ++i) {
            const QJsonArray row = rows[i + 1].toArray();
            ASSERT_EQ(row.size(), 2);
            EXPECT_EQ(row[0].toString(), QString::number(i));
            EXPECT_EQ(row[1].toString(), values[i]) << "quoted " << quoted << " row " << i;
        }
    }
}

TEST(DelimitedText, UnwritableFileIsReportedAndNothingIsLeft)
{
    QTemporaryDir dir;
    // A plain file named "plain" means "plain/out.txt" cannot be created.
    writeFile(dir.filePath("plain"), "a file, not a folder");
    TMemoTable table;
    fillNumbers(table, 3);
    const QString target = dir.filePath("plain/out.txt");
    TExportProgress progress;
    const TExportResult result = ExportDelimitedFile(&table, columns({{"ID", "ID"}}), ",", false, target, progress);
    EXPECT_FALSE(result.completed());
    EXPECT_TRUE(result.Summary("out.txt").contains("failed")) << result.Summary("out.txt").toStdString();
    // A failed export leaves no partial file at the target.
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST(DelimitedText, DeviceThatRefusesBytesStopsTheExport)
{
    TMemoTable table;
    fillNumbers(table, 10);
    // A buffer opened read-only refuses every write, and the export must stop with a non-empty
    // error.
    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    TExportProgress progress;
    const TExportResult result = WriteDelimitedText(&table, columns({{"ID", "ID"}}), ",", false, readOnly, "\n", progress);
    EXPECT_FALSE(result.completed());
    EXPECT_FALSE(result.error.isEmpty());
}

TEST(DelimitedText, MissingFieldStopsBeforeTheFirstLine)
{
    TMemoTable table;
    fillNumbers(table, 2);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    TExportProgress progress;
    const TExportResult result =
        WriteDelimitedText(&table, columns({{"Gone", "GONE"}}), ",", false, out, "\n", progress);
    EXPECT_TRUE(result.error.contains("GONE"));
    EXPECT_EQ(result.written, 0);
    EXPECT_TRUE(out.data().isEmpty());
}

TEST(DelimitedText, CancelKeepsThePreviousFileWhole)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("keep.txt");
    writeFile(file, "the old export\r\n");
    TMemoTable table;
    fillNumbers(table, 1000);
    TExportProgress progress;
    // With a zero interval, progress is reported without spacing, so the cancel can land soon
    // after position 128, as the bounds below expect.
    progress.interval = 0;
    std::vector<qint64> reports;
    progress.OnProgress = [&](qint64 position, qint64 maximum) {
        reports.push_back(position);
        EXPECT_EQ(maximum, 1000);
        // Cancel is asked for from inside the progress callback once 128 records have been passed.
        if (position >= 128)
            progress.Cancel();
    };
    const TExportResult result = ExportDelimitedFile(&table, columns({{"ID", "ID"}, {"Name", "NAME"}}), ",", false,
                                                     file, progress);
    EXPECT_TRUE(result.cancelled);
    EXPECT_LT(result.written, 1000);
    EXPECT_GE(result.written, 128);
    // The target keeps its old contents, and the folder holds only that file, so a cancelled
    // export leaves no other file behind.
    EXPECT_EQ(readFile(file), QByteArray("the old export\r\n"));
    // The first report comes at position 0, before any record is written.
    EXPECT_EQ(reports.front(), 0);
    EXPECT_EQ(dir.path(), QFileInfo(file).absolutePath());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"keep.txt"}); // no temporary file left
}

TEST(DelimitedText, ClipboardTextEndsEveryLineWithALineBreak)
{
    TMemoTable table;
    define(table, {{"A", ftString, 10}, {"B", ftInteger}});
    addRows(table, {{Variant(QStringLiteral("x\ty")), Variant(1)}});
    QString text;
    TExportProgress progress;
    const TExportResult result = DelimitedText(&table, columns({{"A", "A"}, {"B", "B"}}), "\t", false, text, progress);
    EXPECT_TRUE(result.completed());
    // "x\ty" is quoted only because it contains the tab separator, and each line, including the
    // last, ends with "\n".
    EXPECT_EQ(text, "A\tB\n'x\ty'\t1\n");
}
