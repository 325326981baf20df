/*
 * Tests the spreadsheet sender without starting any real program. The fixture routes dialogs to a
 * scripted UI service and replaces the sender's handler lookup and opener with lambdas that record
 * every path they are given. Each test calls Connect, then SendDataSet, then SetVisible(true), and
 * SetVisible is the step that hands the finished workbook to the opener. Error messages are read
 * back through messages() in the order they were raised. The written workbook is checked by
 * unzipping single XML parts with python3.
 */
#include "ExportTestSupport.h"
#include "reports/ExcelExp.h"
#include "reports/HandOffFolder.h"

#include "platform/classlib/ScriptedUiService.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace exporttest;

namespace {

// The XML of one member of the workbook's zip archive (read by Python's
// standard zipfile module).
QString workbookPart(const QString& workbook, const QString& member)
{
    // The workbook path and member name go to the script as argv[1] and argv[2], so no path text
    // is ever pasted into the Python source.
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, zipfile; sys.stdout.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]).decode())"),
                  workbook, member});
    // On a timeout (20 s) or a non-zero exit this returns a marker carrying Python's stderr
    // instead of an empty string, so a failed read shows its cause in the printed sheet.
    if (!python.waitForFinished(20000) || python.exitCode() != 0)
        return QStringLiteral("<unreadable: %1>").arg(QString::fromUtf8(python.readAllStandardError()));
    return QString::fromUtf8(python.readAllStandardOutput());
}

struct ExcelSenderTest : ::testing::Test {
    ScriptedUiService ui;
    // Declared after ui because members are built in declaration order, and the override needs ui
    // to exist when it is constructed.
    TUiServiceOverride uiOverride{ui};
    TMemoTable table;
    TExcelOLESender sender;
    // The lookup lambda returns this at call time. A test clears it to make Connect find no
    // spreadsheet handler.
    QString handler = QStringLiteral("sheets.desktop");
    // Every path handed to the stubbed opener, in call order. An empty list means nothing was
    // opened.
    QStringList opened;

    ExcelSenderTest()
    {
        // Captures this rather than a copy of handler, so a change made in a test body before
        // Connect takes effect.
        sender.SetHandlerLookup([this] { return handler; });
        // Records the path and reports success, so the hand-off completes without launching
        // anything.
        sender.SetOpener([this](const QString& path) {
            opened << path;
            return true;
        });
    }
    // Collects the text of each question the scripted UI received, which is how the sender's error
    // messages are observed.
    QStringList messages() const
    {
        QStringList out;
        for (const auto& q : ui.questions())
            out << q.text;
        return out;
    }
};

TEST_F(ExcelSenderTest, WithoutASpreadsheetHandlerConnectSaysSoAndSendDoesNothing)
{
    // With an empty handler, Connect fails with one message. After that, SendDataSet and
    // SetVisible must do nothing.
    handler.clear();
    define(table, {{"N", ftInteger}});
    table.AppendRecord({Variant(1)});
    int begun = 0;
    // OnBeginExport would fire if SendDataSet started an export, so a count of 0 shows the send
    // was skipped.
    sender.OnBeginExport = [&](TObject*, int) { ++begun; };

    sender.Connect();
    EXPECT_FALSE(sender.Connected());
    EXPECT_EQ(messages(), QStringList{QStringLiteral("Error! Unable to Open Excel!")});
    sender.SendDataSet(&table);
    sender.SetVisible(true);
    EXPECT_EQ(begun, 0);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(ExcelSenderTest, AWorkbookThatCannotBeMadeLeavesItUnconnected)
{
    // An empty path from the path maker counts as a workbook that cannot be made, and each failed
    // Connect adds one message.
    sender.SetWorkbookPathMaker([] { return QString(); });
    sender.Connect();
    EXPECT_FALSE(sender.Connected());
    // A path under a folder that does not exist fails the same way as an empty one.
    sender.SetWorkbookPathMaker([] { return QStringLiteral("/nonexistent-folder/x/Export.xlsx"); });
    sender.Connect();
    EXPECT_FALSE(sender.Connected());
    EXPECT_EQ(messages(), (QStringList{QStringLiteral("Error! Unable to reach a WorkBook!"),
                                       QStringLiteral("Error! Unable to reach a WorkBook!")}));
    // After a failed Connect there is nothing to hand off, so the opener is never called.
    sender.SetVisible(true);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(ExcelSenderTest, RowsGoToAPrivateWorkbookOpenedWithTheHandler)
{
    define(table, {{"NAME", ftString, 40}, {"QTY", ftInteger}, {"PRICE", ftFloat}, {"OK", ftBoolean}, {"NOTE", ftMemo}});
    // A text that starts with "=" and a memo full of XML special characters check that cell values
    // are written as plain text, not as formulas or raw markup.
    table.AppendRecord({Variant(QStringLiteral("=HYPERLINK(\"http://x\")")), Variant(7), Variant(2.5), Variant(true),
                        Variant(QStringLiteral("a < b & \"c\""))});
    // The nulls check that empty values leave no cell. The 40000-character memo exceeds the
    // 32767-character limit checked at the end of this test.
    table.AppendRecord({Variant(QStringLiteral("+1")), Variant::Null(), Variant::Null(), Variant(false),
                        Variant(QString(40000, QLatin1Char('z')))});
    int records = 0;
    sender.OnExportRecord = [&](TObject*) { ++records; };

    sender.Connect();
    ASSERT_TRUE(sender.Connected());
    EXPECT_TRUE(messages().isEmpty());
    const QStringList titles = {QStringLiteral("Name"), QStringLiteral("Qty"), QStringLiteral("Price"),
                                QStringLiteral("Ok"), QStringLiteral("Note")};
    const QStringList fields = {QStringLiteral("NAME"), QStringLiteral("QTY"), QStringLiteral("PRICE"),
                                QStringLiteral("OK"), QStringLiteral("NOTE")};
    sender.SendDataSet(&table, &fields, &titles);
    EXPECT_EQ(records, 2);
    // Only the long memo is shortened, so exactly one text is counted as cut.
    EXPECT_EQ(sender.CutTexts(), 1);
    sender.SetVisible(true);

    ASSERT_EQ(opened.size(), 1);
    // Once the workbook has been handed to the opener, the sender is no longer connected.
    EXPECT_FALSE(sender.Connected()) << "the hand-off ends the connection";
    const QFileInfo file(opened.first());
    EXPECT_TRUE(file.exists());
    EXPECT_EQ(file.suffix(), QStringLiteral("xlsx"));
    EXPECT_TRUE(file.absoluteFilePath().startsWith(HandOffFolder()));
    // The mask 0x0077 selects the group and other permission bits of QFileDevice::Permissions.
    // Both the workbook's folder and the hand-off folder must have none of them.
    EXPECT_EQ(QFileInfo(file.absolutePath()).permissions() & 0x0077, 0) << "folder readable by others";
    EXPECT_EQ(QFileInfo(HandOffFolder()).permissions() & 0x0077, 0);

    const QString sheet = workbookPart(file.absoluteFilePath(), QStringLiteral("xl/worksheets/sheet1.xml"));
    // Titles and texts are string cells; nothing is a formula.
    EXPECT_FALSE(sheet.contains(QStringLiteral("<f>"))) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(QStringLiteral("<t>Name</t>"))) << sheet.toStdString();
    // Either form is accepted because a double quote may appear escaped or raw inside XML text.
    EXPECT_TRUE(sheet.contains(QStringLiteral("<t>=HYPERLINK(&quot;http://x&quot;)</t>"))
                || sheet.contains(QStringLiteral("<t>=HYPERLINK(\"http://x\")</t>")))
        << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(QStringLiteral("<t>+1</t>")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("a &lt; b &amp;")));
    // Numbers and Booleans keep their kind; null values leave no cell.
    EXPECT_TRUE(sheet.contains(QStringLiteral("<c r=\"B2\"><v>7</v></c>"))) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(QStringLiteral("<c r=\"C2\"><v>2.5</v></c>")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("<c r=\"D2\" t=\"b\"><v>1</v></c>")));
    // Row 3 held nulls in QTY and PRICE, so cells B3 and C3 must not be written at all.
    EXPECT_FALSE(sheet.contains(QStringLiteral("r=\"B3\"")));
    EXPECT_FALSE(sheet.contains(QStringLiteral("r=\"C3\"")));
    // Together with the next check, this shows the memo was cut to exactly 32767 characters.
    EXPECT_TRUE(sheet.contains(QString(32767, QLatin1Char('z'))));
    EXPECT_FALSE(sheet.contains(QString(32768, QLatin1Char('z'))));
}

TEST_F(ExcelSenderTest, TitleAndCellFontsAreAppliedUnlessIgnored)
{
    define(table, {{"N", ftString, 5}});
    table.AppendRecord({Variant(QStringLiteral("x"))});
    // Fonts are written only when ignoring is off. The cell font is given a name and italic style.
    sender.SetIgnoreFont(false);
    sender.CellFont()->SetName(QStringLiteral("Courier New"));
    sender.CellFont()->SetStyle({fsItalic});
    sender.Connect();
    sender.SendDataSet(&table);
    sender.SetVisible(true);
    ASSERT_EQ(opened.size(), 1);
    // The styles part must hold the cell font's name and italic, plus a bold entry. This test
    // never sets bold, so it comes from a font other than the cell font.
    const QString styles = workbookPart(opened.first(), QStringLiteral("xl/styles.xml"));
    EXPECT_TRUE(styles.contains(QStringLiteral("Courier New"))) << styles.toStdString();
    EXPECT_TRUE(styles.contains(QStringLiteral("<i/>")));
    EXPECT_TRUE(styles.contains(QStringLiteral("<b/>")));
}

TEST_F(ExcelSenderTest, AWorkbookThatCannotBeWrittenAtTheHandOffIsReportedNotOpened)
{
    // Held by unique_ptr so the folder can be deleted partway through the test.
    auto folder = std::make_unique<QTemporaryDir>();
    const QString path = folder->filePath(QStringLiteral("Export.xlsx"));
    sender.SetWorkbookPathMaker([path] { return path; });
    define(table, {{"N", ftInteger}});
    table.AppendRecord({Variant(1)});
    sender.Connect();
    ASSERT_TRUE(sender.Connected());
    sender.SendDataSet(&table);
    // Deleting the folder after the send but before SetVisible makes the write fail at hand-off.
    // This yields one "Cannot write the workbook" message and no call to the opener.
    folder.reset();
    sender.SetVisible(true);
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().first().startsWith(QStringLiteral("Cannot write the workbook"))) << messages().first().toStdString();
}

TEST_F(ExcelSenderTest, AFailedOpenIsReported)
{
    define(table, {{"N", ftInteger}});
    // The table has fields but no records. The export still reaches hand-off, where the opener's
    // false result produces one message.
    sender.SetOpener([](const QString&) { return false; });
    sender.Connect();
    sender.SendDataSet(&table);
    sender.SetVisible(true);
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().first().contains(QStringLiteral("No program could open")));
}

} // namespace
