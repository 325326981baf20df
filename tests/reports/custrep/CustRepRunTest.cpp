// Running a custom report over SQLite: the levels in use and those
// collapsed, the order of the bands on the pages, a new page per master,
// empty details, the detail statements written once, a level that cannot
// be built, and the pages saved as a saved report file and read back by
// the viewer.
#include "CustRepFixture.h"

#include "datasets/EnhQuery.h"
#include "platform/classlib/Exceptions.h"
#include "platform/dbengine/Database.h"
#include "platform/report/QRBands.h"
#include "platform/report/QRControls.h"
#include "platform/report/QRPrinter.h"
#include "platform/report/QuickRep.h"
#include "ReportsTestSupport.h"
#include "reports/DBRecPnt.h"
#include "reports/FPreview.h"
#include "reports/MailAttachment.h"
#include "viewer/FMainPrv.h"

#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

using namespace custreptest;

namespace {

// The texts of the bands of the levels, without the page frame's texts and
// the numbers.
QStringList dataTexts(const QStringList& texts)
{
    // The set holds only the column titles and the field values, so page titles such as "Orders",
    // page numbers and IDs are filtered out. Both "Part" and "Part No" are listed because both are
    // titles.
    static const QSet<QString> words{"Order", "Customer", "Line", "Product", "Part No", "Part", "Alba", "Bruno",
                                     "Carla", "Desk", "Lamp", "Chair", "Bolt", "Screw", "Nut"};
    QStringList out;
    for (const QString& t : texts)
        if (words.contains(t))
            out << t;
    return out;
}

// Each test gets a fresh database in a new temporary folder and a fresh report.
class CustomReportRunTest : public ::testing::Test {
protected:
    OrdersDatabase data;
    TCustomReport report;
};

TEST_F(CustomReportRunTest, EachLevelPrintsItsRecordsUnderItsMasterRecord)
{
    struct Case {
        int levels;
        QStringList expected;
    };
    // A detail level prints its title row even when it has no records. For example, Bruno still
    // gets "Line", "Product", and Lamp gets "Part No", "Part" with no parts.
    const Case cases[] = {
        {1, {"Order", "Customer", "Alba", "Bruno", "Carla"}},
        {2,
         {"Order", "Customer", "Alba", "Line", "Product", "Desk", "Lamp", "Bruno", "Line", "Product", "Carla", "Line",
          "Product", "Chair"}},
        {3,
         {"Order", "Customer", "Alba", "Line", "Product", "Desk", "Part No", "Part", "Bolt", "Screw", "Lamp",
          "Part No", "Part", "Bruno", "Line", "Product", "Carla", "Line", "Product", "Chair", "Part No", "Part",
          "Nut"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.levels);
        TCustomReport r;
        defineOrdersReport(r, c.levels);
        // The designed statements are copied before the run, so they can be compared after it.
        std::vector<QStringList> statements;
        for (TEnhQuery* q : r.Queries)
            statements.push_back(q->SQL()->toQStringList());
        r.MakePages();
        EXPECT_EQ(dataTexts(allTexts(r)), c.expected);
        // Without ForceNewPage, these few records fit on a single page.
        EXPECT_EQ(r.QuickReport->QRPrinter()->PageCount(), 1);
        // One statement per level below the master, whatever the number
        // of master records.
        EXPECT_EQ(r.DetailStatementsWritten(), c.levels - 1);
        // The statements are stored as they were designed, without the
        // key conditions of the run.
        for (int level = 0; level < TCustomReport::kLevels; ++level)
            EXPECT_EQ(r.Queries[size_t(level)]->SQL()->toQStringList(), statements[size_t(level)]) << level;
    }
}

TEST_F(CustomReportRunTest, NormalModeCollapsesTheLevelsBelowAndLinksNoDetail)
{
    defineOrdersReport(report, 2);
    report.Mode = 0;
    // PrepareReport and QuickReport->Prepare are called one by one instead of through MakePages.
    // This lets the collapsed layout be checked between them, and FinishReport then undoes it.
    report.PrepareReport();
    for (int level = 1; level < TCustomReport::kLevels; ++level) {
        SCOPED_TRACE(level);
        // Mode 0 shrinks every level below the master to height 1 and disables its record band, so
        // only order records print.
        EXPECT_EQ(report.HeaderBands[size_t(level)]->Height(), 1);
        EXPECT_EQ(report.RecordBands[size_t(level)]->Height(), 1);
        EXPECT_FALSE(report.RecordBands[size_t(level)]->Enabled());
    }
    for (int level = 0; level + 1 < TCustomReport::kLevels; ++level)
        EXPECT_EQ(report.Queries[size_t(level)]->DetailQuery(), nullptr);
    EXPECT_FALSE(report.QueryDetail()->Active());
    EXPECT_EQ(report.RecordImages[0]->Top(), 0);
    // In Mode 0 the master band gets no 2 * VOffSet spacing: its image starts at 0 and the band is
    // just record height + 4.
    EXPECT_EQ(report.RecordBands[0]->Height(), report.Painters[0]->RecordHeight() + 4);
    report.QuickReport->Prepare();
    EXPECT_EQ(dataTexts(allTexts(report)), QStringList({"Order", "Customer", "Alba", "Bruno", "Carla"}));
    report.FinishReport();
    EXPECT_EQ(report.QueryMaster()->DetailQuery(), report.QueryDetail()); // as designed again
}

TEST_F(CustomReportRunTest, MasterRecordsAreSetApartUnlessEachStartsAPage)
{
    defineOrdersReport(report, 2);
    report.PrepareReport();
    const int vOffSet = report.Painters[0]->VOffSet();
    // With VOffSet 5, say, the master image would start at 4 + 10 = 14, and the band would be
    // RecordHeight + 14 tall.
    EXPECT_EQ(report.RecordImages[0]->Top(), 4 + 2 * vOffSet);
    EXPECT_EQ(report.RecordBands[0]->Height(), report.Painters[0]->RecordHeight() + 4 + 2 * vOffSet);
    EXPECT_EQ(report.HeaderBands[1]->Height(), report.Painters[1]->TitleRowHeight() + 4);
    EXPECT_EQ(report.RecordImages[1]->Width(), report.QuickReport->BandWidth());
    report.FinishReport();

    report.ForceNewPage = true;
    report.MakePages();
    // When each master starts a page, the spacing is dropped and the image starts at 0 again.
    EXPECT_EQ(report.RecordImages[0]->Top(), 0);
    TQRPrinter* printer = report.QuickReport->QRPrinter();
    // There are three orders and so three pages. Bruno's page still shows the lines' title row
    // with no lines under it.
    ASSERT_EQ(printer->PageCount(), 3);
    EXPECT_EQ(dataTexts(pageTexts(*printer->GetPage(1))),
              QStringList({"Order", "Customer", "Alba", "Line", "Product", "Desk", "Lamp"}));
    EXPECT_EQ(dataTexts(pageTexts(*printer->GetPage(2))), QStringList({"Order", "Customer", "Bruno", "Line", "Product"}));
    EXPECT_EQ(dataTexts(pageTexts(*printer->GetPage(3))),
              QStringList({"Order", "Customer", "Carla", "Line", "Product", "Chair"}));
    EXPECT_TRUE(pageTexts(*printer->GetPage(1)).contains("Orders")); // the title
}

TEST_F(CustomReportRunTest, ALandscapeReportIsAsWideAsTheLandscapePage)
{
    defineOrdersReport(report, 2);
    report.Landscape = true;
    report.PrepareReport();
    // In landscape, every band image and the frame shape match the report's band width.
    EXPECT_EQ(report.QuickReport->BandWidth(), 1047);
    EXPECT_EQ(report.RecordImages[0]->Width(), 1047);
    EXPECT_EQ(report.HeaderImages[1]->Width(), 1047);
    EXPECT_EQ(report.Frame.QRShapeTop->Width(), 1047);
    report.FinishReport();
}

// The master and detail both read LINES and are linked on ORDER_ID, so each line is followed by
// the lines of its order. Desk and Lamp each list Desk, Lamp. The loose line with a NULL order
// gets only itself, because the empty key matches only empty-keyed rows.
TEST_F(CustomReportRunTest, AMasterRecordWithAnEmptyKeyGetsTheDetailsWithAnEmptyKey)
{
    data.db().Execute(QStringLiteral("INSERT INTO LINES VALUES (40, NULL, 'Loose')"));
    // Each line, and below it the lines of the same order.
    for (int level = 0; level < 2; ++level) {
        TEnhQuery* q = report.Queries[size_t(level)];
        q->SetDatabaseName(kDatabase);
        q->ZFrom()->Assign(QStringList{QStringLiteral("LINES")});
        q->ZOrderBy()->Assign(QStringList{QStringLiteral("LINE_ID")});
        report.Painters[size_t(level)]->FieldList()->Assign(QStringList{"PRODUCT"});
    }
    // Only the master is written as a statement; the detail is built from its clause lists during
    // the run.
    ASSERT_TRUE(report.QueryMaster()->ApplySQL(false));
    report.QueryMaster()->SetDetailIndex(QStringLiteral("ORDER_ID"));
    // Mode 1 runs two levels.
    report.Mode = 1;
    report.MakePages();
    QStringList products;
    for (const QString& t : allTexts(report))
        if (QStringList({"Desk", "Lamp", "Chair", "Loose"}).contains(t))
            products << t;
    EXPECT_EQ(products, QStringList({"Desk", "Desk", "Lamp", "Lamp", "Desk", "Lamp", "Chair", "Chair", "Loose",
                                     "Loose"}));
    // The bound statement for the lines with an order, the empty-key form
    // for the loose one.
    EXPECT_EQ(report.DetailStatementsWritten(), 2);
}

TEST_F(CustomReportRunTest, ALevelThatCannotBeBuiltStopsTheReportAndNamesTheLevel)
{
    defineOrdersReport(report, 2);
    report.QueryDetail()->ZFrom()->Assign(QStringList{QStringLiteral("NO_SUCH_TABLE")});
    try {
        // The missing table makes the detail level fail to build. The run must throw and not reach
        // FAIL.
        report.MakePages();
        FAIL() << "the report ran";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.message().contains("Detail")) << e.message().toStdString();
    }
    // After the failure the master is closed and its link to the detail is restored, as designed.
    EXPECT_FALSE(report.QueryMaster()->Active());
    EXPECT_EQ(report.QueryMaster()->DetailQuery(), report.QueryDetail());
}

TEST_F(CustomReportRunTest, ADetailIndexThatNamesNoFieldAboveRefusesTheRunNamingKeyAndLevel)
{
    struct Case {
        const char* what;
        int levels;
        int keyLevel; // whose DetailIndex is set (the level above the linked one)
        const char* keys;
        QStringList named; // in the message
        bool freeDetail = false;
    };
    // Keys are split on ";", so "ORDER_ID, CUSTOMER" is taken as one name that no field has. A
    // detail written as free SQL refuses any keys at all.
    const Case cases[] = {
        {"misspelt", 2, 0, "ORDERID", {"\"ORDERID\"", "Detail", "Master"}},
        {"one of several misspelt", 2, 0, "ORDER_ID;ORDERX", {"\"ORDERX\"", "Detail"}},
        {"not a field name", 2, 0, "ORDER_ID, CUSTOMER", {"\"ORDER_ID, CUSTOMER\"", "Detail"}},
        {"below the detail", 3, 1, "LINEID", {"\"LINEID\"", "Sub Detail", "Detail level"}},
        {"keys for a detail written as free SQL", 2, 0, "ORDER_ID", {"Detail", "free"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TCustomReport r;
        defineOrdersReport(r, c.levels);
        // This replaces the detail index that defineOrdersReport set on that level.
        r.Queries[size_t(c.keyLevel)]->SetDetailIndex(QString::fromLatin1(c.keys));
        if (c.freeDetail) {
            r.QueryDetail()->SetFreeSQL(true);
            r.QueryDetail()->SQL()->Assign(QStringList{QStringLiteral("SELECT * FROM LINES")});
        }
        try {
            r.MakePages();
            // ADD_FAILURE keeps the loop going, so the cleanup checks still run for every case.
            ADD_FAILURE() << "the report ran: " << allTexts(r).join(' ').toStdString();
        } catch (const Exception& e) {
            for (const QString& word : c.named)
                EXPECT_TRUE(e.message().contains(word)) << e.message().toStdString() << " lacks " << word.toStdString();
        }
        for (TEnhQuery* q : r.Queries)
            EXPECT_FALSE(q->Active());
        EXPECT_EQ(r.QueryMaster()->DetailQuery(), r.QueryDetail()); // as designed again
    }
}

TEST_F(CustomReportRunTest, TheSavedReportFileIsReadBackByTheViewerInItsOrientation)
{
    for (const bool landscape : {false, true}) {
        SCOPED_TRACE(landscape ? "landscape" : "portrait");
        TCustomReport r;
        defineOrdersReport(r, 3);
        r.ForceNewPage = true;
        r.Landscape = landscape;
        r.MakePages();
        TQRPrinter* printer = r.QuickReport->QRPrinter();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Orders.QVR"));
        // The printer's pages are written to a file and then opened by the viewer as a user would
        // open them.
        printer->SaveReportFile(path);

        skellan::TFormReportPreview viewer;
        ASSERT_TRUE(viewer.OpenReportFile(path));
        TQRPrinter* read = viewer.ReportPrinter();
        EXPECT_EQ(read->Orientation(),
                  landscape ? TQRPrinterOrientation::poLandscape : TQRPrinterOrientation::poPortrait);
        // Paper wider than it is long means landscape. The same check is made on each page's
        // metafile below.
        EXPECT_EQ(read->PaperWidthMM() > read->PaperLengthMM(), landscape);
        ASSERT_EQ(read->PageCount(), 3);
        for (int page = 1; page <= 3; ++page) {
            const std::unique_ptr<TMetafile> shown = read->GetPage(page);
            EXPECT_EQ(shown->Width() > shown->Height(), landscape) << page;
            // Each page read back must show the same texts, in the same order, as the page that
            // was saved.
            EXPECT_EQ(pageTexts(*shown), pageTexts(*printer->GetPage(page))) << page;
        }
        EXPECT_TRUE(dataTexts(pageTexts(*read->GetPage(3))).contains("Nut"));
    }
}

TEST_F(CustomReportRunTest, DetailsRunningOverSeveralPagesStayUnderTheirMaster)
{
    // Order 1 gets 150 lines: its details fill more than two pages.
    const int lines = 150;
    data.db().Execute(QStringLiteral("DELETE FROM LINES"));
    for (int i = 0; i < lines; ++i)
        data.db().Execute(QStringLiteral("INSERT INTO LINES VALUES (%1, 1, 'P%2')").arg(1000 + i).arg(i, 3, 10, QChar('0')));
    data.db().Execute(QStringLiteral("INSERT INTO LINES VALUES (3000, 3, 'Last')"));
    defineOrdersReport(report, 2);
    report.MakePages();
    TQRPrinter* printer = report.QuickReport->QRPrinter();
    ASSERT_GE(printer->PageCount(), 3);

    // Every line once, in order, after its order and before the next one.
    QStringList expected{"Alba"};
    for (int i = 0; i < lines; ++i)
        expected << QStringLiteral("P%1").arg(i, 3, 10, QChar('0'));
    expected << "Bruno" << "Carla" << "Last";
    QStringList printed;
    std::vector<int> pageOf;
    for (int page = 1; page <= printer->PageCount(); ++page)
        for (const QString& t : pageTexts(*printer->GetPage(page)))
            if (expected.contains(t)) {
                printed << t;
                pageOf.push_back(page);
            }
    EXPECT_EQ(printed, expected);
    // The lines of order 1 reach its last page but one at least.
    const qsizetype lastLine = printed.indexOf(QStringLiteral("P%1").arg(lines - 1, 3, 10, QChar('0')));
    ASSERT_GE(lastLine, 0);
    // The last of the 150 lines must fall on page 2 or later. "Last", which belongs to order 3,
    // must be on the final page.
    EXPECT_GE(pageOf[size_t(lastLine)], 2);
    EXPECT_EQ(pageOf.back(), printer->PageCount());
    // One detail statement serves all three orders, even though the details run over several
    // pages.
    EXPECT_EQ(report.DetailStatementsWritten(), 1);
}

TEST_F(CustomReportRunTest, MailFromThePreviewHandsTheCustomReportsPagesToTheMailClient)
{
    defineOrdersReport(report, 3);
    report.Title = QStringLiteral("Orders/Lines");
    report.ForceNewPage = true;
    report.MakePages();
    TFormReportPreview* window = FormReportPreview();
    window->ShowReport(report.QuickReport);
    {
        reportstest::RecordingRunner runner;
        window->BtnSendClick();
        ASSERT_EQ(runner.calls, 1);
        EXPECT_EQ(runner.program, QStringLiteral("xdg-email"));
        // There are five arguments: "--utf8", "--subject", the title, "--attach" and the path. No
        // body is passed, so index 2 is the subject and index 4 is the file.
        ASSERT_EQ(runner.arguments.size(), 5);
        EXPECT_EQ(runner.arguments[2], QStringLiteral("Orders/Lines")) << "the report's title is the subject";
        const QFileInfo attached(runner.arguments[4]);
        // The "/" in the title stays in the subject but becomes "_" in the attachment's file name.
        EXPECT_EQ(attached.fileName(), QStringLiteral("Orders_Lines.QVR"));
        skellan::TFormReportPreview viewer;
        // The attachment is a complete saved report: the viewer reads back all three pages,
        // including the last order's part.
        ASSERT_TRUE(viewer.OpenReportFile(attached.filePath()));
        ASSERT_EQ(viewer.ReportPrinter()->PageCount(), 3);
        EXPECT_TRUE(dataTexts(pageTexts(*viewer.ReportPrinter()->GetPage(3))).contains("Nut"));
    }
    window->close();
    // The attachment written by the send stays until RemoveMailAttachments clears the private
    // folder.
    RemoveMailAttachments();
}

} // namespace
