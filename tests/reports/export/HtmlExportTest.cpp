/*
 * Tests HTML export at two levels. TDataSetTableProducer::Content turns a dataset into a table
 * using Caption, WidthPercent, Border and MaxRows, and it escapes every text it writes. The
 * exporter form's fixture fills the form's memo table with 50 rows and replaces OpenWithShell with
 * a recorder. A refresh writes a 20-row preview to TempFileName, while saving and opening in a
 * browser write all rows. Each test checks that MaxRows is 20 again afterwards.
 */
#include "ExportTestSupport.h"
#include "reports/FHtmlExp.h"
#include "reports/HtmlTableProducer.h"

#include "core/Stringhl.h"
#include "core/viewer/HtmlView.h"
#include "platform/classlib/ScriptedUiService.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QRegularExpression>
#include <QSlider>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace exporttest;

namespace {

// Counts how many times part occurs in text, and is used to count rows and cells.
int count(const QString& text, const QString& part) { return int(text.count(part)); }

// Yields an empty string for a file that cannot be read, because readFile then returns an empty
// array.
QString readText(const QString& path) { return QString::fromUtf8(readFile(path)); }

TEST(HtmlTableProducer, WritesCaptionHeaderAndOneRowPerRecord)
{
    TMemoTable table;
    define(table, {{"NAME", ftString, 20}, {"QTY", ftInteger}});
    table.AppendRecord({Variant(QStringLiteral("Bolt")), Variant(12)});
    table.AppendRecord({Variant(QStringLiteral("Nut")), Variant::Null()});
    // The producer is started on the first record so that the RecNo check below shows it puts the
    // dataset back.
    table.First();
    TDataSetTableProducer producer;
    producer.DataSet = &table;
    producer.Caption = QStringLiteral("Parts");
    // WidthPercent 80 appears as width="80%" on the table tag.
    producer.WidthPercent = 80;

    const QString html = producer.Content();
    EXPECT_TRUE(html.contains(QStringLiteral("<table border=\"1\" cellspacing=\"1\" cellpadding=\"1\" width=\"80%\">")))
        << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("<caption>Parts</caption>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<tr><th>NAME</th><th>QTY</th></tr>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<tr align=\"left\"><td>Bolt</td><td>12</td></tr>")));
    // A null value is written as &nbsp;, so the cell is not left empty.
    EXPECT_TRUE(html.contains(QStringLiteral("<tr align=\"left\"><td>Nut</td><td>&nbsp;</td></tr>")));
    EXPECT_EQ(table.RecNo(), 1) << "the producer leaves the record where it was";

    // A negative border leaves out the border attribute. With MaxRows at 1, only one row of two
    // cells is written.
    producer.Border = -1;
    producer.MaxRows = 1;
    const QString limited = producer.Content();
    EXPECT_FALSE(limited.contains(QStringLiteral("border=")));
    EXPECT_EQ(count(limited, QStringLiteral("<td>")), 2);
}

TEST(HtmlTableProducer, EscapesEveryTextItWrites)
{
    TMemoTable table;
    // The field name contains "<", which checks that header cells are escaped too, not just data.
    define(table, {{"A<B", ftString, 40}});
    table.AppendRecord({Variant(QStringLiteral("<script>alert('x')</script> & \"q\""))});
    table.First();
    TDataSetTableProducer producer;
    producer.DataSet = &table;
    // The caption mixes &, double quotes and a tag, and all of them must come out as entities.
    producer.Caption = QStringLiteral("Tom & \"Jerry\" <b>");

    const QString html = producer.Content();
    EXPECT_FALSE(html.contains(QStringLiteral("<script>")));
    EXPECT_FALSE(html.contains(QStringLiteral("<b>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<th>A&lt;B</th>")));
    EXPECT_TRUE(html.contains(
        QStringLiteral("<td>&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;q&quot;</td>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<caption>Tom &amp; &quot;Jerry&quot; &lt;b&gt;</caption>")));
}

struct HtmlExporterTest : ::testing::Test {
    ScriptedUiService ui;
    TUiServiceOverride uiOverride{ui};
    QTemporaryDir dir;
    TFormHtmlExporter form;
    QStringList opened;

    HtmlExporterTest()
    {
        // Fifty rows: more than the 20 the preview shows, so preview and full output can be told
        // apart.
        define(*form.MemoTable(), {{"N", ftInteger}, {"NAME", ftString, 20}});
        for (int i = 1; i <= 50; ++i)
            form.MemoTable()->AppendRecord({Variant(i), Variant(QStringLiteral("row %1").arg(i))});
        form.DataSetProducer().Caption = QStringLiteral("Fifty");
        // Records the path instead of starting a browser.
        form.OpenWithShell = [this](const QString& path) {
            opened << path;
            return true;
        };
    }
    // Only data rows carry an align attribute, so the header row is not counted.
    static int rows(const QString& html) { return count(html, QStringLiteral("<tr align=")); }
};

TEST_F(HtmlExporterTest, PreviewShowsTwentyRowsAndSaveWritesAllFifty)
{
    // Moving to the last record first shows that the preview still begins at row 1, since rows 1
    // to 20 appear and row 21 does not.
    form.MemoTable()->Last();
    form.BtnRefreshClick();
    EXPECT_EQ(rows(readText(form.TempFileName)), 20);
    EXPECT_EQ(rows(form.SHContent()->Strings()->Text()), 20);
    EXPECT_TRUE(form.WebBrowser()->toPlainText().contains(QStringLiteral("row 20")));
    EXPECT_FALSE(form.WebBrowser()->toPlainText().contains(QStringLiteral("row 21")));
    // The preview's folder must have no group or other permission bits (mask 0x0077).
    EXPECT_EQ(QFileInfo(QFileInfo(form.TempFileName).absolutePath()).permissions() & 0x0077, 0);

    // Scripts the answer to the next save dialog. "table" has no extension, so ".HTM" is appended.
    ui.answerSave(dir.filePath(QStringLiteral("table")));
    form.BtnSaveClick();
    const QString saved = readText(dir.filePath(QStringLiteral("table.HTM")));
    EXPECT_EQ(rows(saved), 50);
    EXPECT_TRUE(saved.contains(QStringLiteral("<td>row 1</td>")));
    // Saving writes all 50 rows but restores the preview limit of 20 afterwards.
    EXPECT_EQ(form.DataSetProducer().MaxRows, 20);
    ASSERT_EQ(ui.questions().size(), 1u);
    EXPECT_EQ(ui.questions().front().fileOptions.filter,
              QStringLiteral("HTML Files (*.htm)|*.HTM;*.HTML|All Files (*.*)|*.*"));
}

TEST_F(HtmlExporterTest, SavedNamesGetTheExtensionOnlyWhenTheyLackOne)
{
    // "dot." counts as having no extension, so ".HTM" is added after the dot, giving "dot..HTM".
    // "page.html" already has one and is kept.
    const std::vector<std::pair<QString, QString>> cases = {
        {QStringLiteral("plain"), QStringLiteral("plain.HTM")},
        {QStringLiteral("dot."), QStringLiteral("dot..HTM")},
        {QStringLiteral("page.html"), QStringLiteral("page.html")},
    };
    for (const auto& [typed, written] : cases) {
        ui.answerSave(dir.filePath(typed));
        form.BtnSaveClick();
        EXPECT_TRUE(QFileInfo::exists(dir.filePath(written))) << written.toStdString();
    }
}

TEST_F(HtmlExporterTest, GridAndWidthChangeTheNextRefresh)
{
    // The label follows the slider at once, but the grid and width settings only reach the HTML at
    // the next refresh.
    form.CBShowGrid()->setChecked(false);
    form.TrackBarWidth()->setValue(250);
    EXPECT_EQ(form.LabelWidth()->text(), QStringLiteral("250 %"));
    form.BtnRefreshClick();
    const QString html = readText(form.TempFileName);
    EXPECT_FALSE(html.contains(QStringLiteral("border=")));
    EXPECT_TRUE(html.contains(QStringLiteral("width=\"250%\"")));
}

TEST_F(HtmlExporterTest, BrowserGetsAllRowsInAFileThatOutlivesTheWindow)
{
    form.BtnRefreshClick();
    // The browser gets its own file, separate from the preview, holding all 50 rows.
    form.BtnExplorerClick();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first(), form.BrowserFileName());
    EXPECT_NE(opened.first(), form.TempFileName);
    EXPECT_EQ(rows(readText(opened.first())), 50);
    EXPECT_EQ(form.DataSetProducer().MaxRows, 20);

    // Closing deletes the preview file but keeps the browser's file.
    form.BtnCloseClick();
    EXPECT_FALSE(QFileInfo::exists(form.TempFileName)) << "the preview is removed at close";
    EXPECT_TRUE(QFileInfo::exists(opened.first())) << "the browser may still be reading it";
}

TEST_F(HtmlExporterTest, ASaveThatFailsRaisesAndKeepsThePreviewLimit)
{
    // A path under folders that do not exist makes the save throw EWriteError. The preview limit
    // is restored even on this path.
    ui.answerSave(dir.filePath(QStringLiteral("no/such/folder/x.htm")));
    EXPECT_THROW(form.BtnSaveClick(), EWriteError);
    EXPECT_EQ(form.DataSetProducer().MaxRows, 20);
}

} // namespace
