// The default grid report: its bands sized from the record painter, the
// logo and the short titles read from the Res folder, landscape pages, and
// a whole run through the preview window.
#include "DrawnRecords.h"
#include "GeneratedDataSet.h"

#include "platform/report/QRBands.h"
#include "platform/report/QRControls.h"
#include "platform/report/QRPrinter.h"
#include "platform/report/QuickRep.h"
#include "reports/DBRecPnt.h"
#include "reports/FDefRep.h"
#include "reports/FPreview.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

using reporttest::TGeneratedDataSet;
using reportstest::drawnOf;

namespace {

// ASSERT_TRUE in a void helper returns only from this helper, so a failed open does not stop the
// calling test.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class DefaultReportTest : public ::testing::Test {
protected:
    // The form takes the dataset, the title "Customers", and the temporary folder as its Res
    // folder, so report files are read only from what each test writes there.
    void SetUp() override
    {
        ASSERT_TRUE(res.isValid());
        data->define({{"CUSTNO", ftInteger, 0}, {"NAME", ftString, 20}}, 120, [](qint64 i, RowStore& s) {
            s.addInt(i + 1);
            s.addText(QStringLiteral("Name %1").arg(i + 1));
        });
        form->SetReportDataSet(data);
        form->SetTitle("Customers");
        form->SetResFolder(res.path());
    }
    // Saves a 30x20 blue picture as Logo.png and writes the given text as RepLogo.Ini in Latin-1.
    void writeLogo(const QString& ini)
    {
        QImage logo(30, 20, QImage::Format_RGB32);
        logo.fill(Qt::blue);
        ASSERT_TRUE(logo.save(res.filePath("Logo.png")));
        writeFile(res.filePath("RepLogo.Ini"), ini.toLatin1());
    }

    QTemporaryDir res;
    TComponent owner;
    TGeneratedDataSet* data = new TGeneratedDataSet(&owner);
    TFormDefaultReport* form = new TFormDefaultReport(&owner);
};

TEST_F(DefaultReportTest, WithoutLogoTheHeaderKeepsItsDesignAndTheBandsFollowThePainter)
{
    form->PrepareReport();
    const TReportFrame& f = form->Frame;
    // These are the page header's design values, which the logo cases below keep when no logo
    // loads.
    EXPECT_EQ(f.PageHeaderBand->Height(), 51);
    EXPECT_EQ(f.QRSysDataTit->Left(), 64);
    EXPECT_EQ(f.QRSysDataTit->Top(), 22);
    EXPECT_EQ(f.QRLabelPag->Top(), 16);
    EXPECT_EQ(f.QRShapeTop->Top(), 40);
    EXPECT_TRUE(f.QRImageLogo->Picture()->Empty());

    const int band = form->QuickReport->BandWidth();
    EXPECT_EQ(band, 718); // A4 less 10 mm on each side, in report pixels
    // The column header band is the painter's 17-pixel title row plus 4.
    EXPECT_EQ(form->ColumnHeaderBand->Height(), 17 + 4);
    EXPECT_EQ(form->QRImageHeader->Height(), 17);
    EXPECT_EQ(form->QRImageHeader->Width(), band);
    EXPECT_EQ(form->DetailBand->Height(), 17);
    EXPECT_EQ(form->QRImageRec->Height(), 17);
    EXPECT_EQ(form->QRImageRec->Width(), band);
    for (TQRImage* image : {form->QRImageHeader, form->QRImageRec}) {
        EXPECT_TRUE(image->Stretch());
        EXPECT_FALSE(image->Center());
    }
    EXPECT_EQ(f.QRShapeTop->Width(), band);
    EXPECT_EQ(f.QRShapeBot->Width(), band);
    EXPECT_EQ(f.QRSysDataTitle->Width(), band);
    EXPECT_EQ(drawnOf(form->QRImageHeader->Picture()->Metafile()).textList(), QStringList({"Custno", "Name"}));
}

// A loaded logo is 150x60 unless the ini gives readable Width and Height, and a non-numeric Width
// leaves 150. Traced from the cases: header = logo height + 16 (60 to 76, 80 to 96), rule = height
// + 1, title top = height - 21, page label top = height - 23, and title left = width + 20. Section
// and key names match in any case, spaces may surround "=", and line ends may be LF, CRLF or a
// lone CR. A missing file, a missing FileName or another section leave the design values and a
// 45x39 logo frame.
TEST_F(DefaultReportTest, ALogoMakesRoomInThePageHeader)
{
    struct Case {
        const char* ini;
        bool loaded;
        int header, rule, titleTop, titleLeft, pageTop, logoWidth, logoHeight;
    };
    const Case cases[] = {
        {"[ReportLogo]\nFileName=Logo.png\n", true, 76, 61, 39, 170, 37, 150, 60},
        {"[reportlogo]\r\nfilename = Logo.png\r\nWidth=200\r\nHeight=80\r\n", true, 96, 81, 59, 220, 57, 200, 80},
        // Lines ended by a lone CR, as older editors write them.
        {"[ReportLogo]\rFileName=Logo.png\rWidth=200\rHeight=80\r", true, 96, 81, 59, 220, 57, 200, 80},
        {"[ReportLogo]\nFileName=Logo.png\nWidth=wide\n", true, 76, 61, 39, 170, 37, 150, 60},
        {"[ReportLogo]\nFileName=Missing.png\n", false, 51, 40, 22, 64, 16, 45, 39},
        {"[ReportLogo]\nWidth=150\n", false, 51, 40, 22, 64, 16, 45, 39},
        {"[Other]\nFileName=Logo.png\n", false, 51, 40, 22, 64, 16, 45, 39},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        TComponent scope;
        auto* report = new TFormDefaultReport(&scope);
        report->SetResFolder(res.path());
        writeLogo(c.ini);
        report->LoadReportFiles();
        const TReportFrame& f = report->Frame;
        EXPECT_EQ(!f.QRImageLogo->Picture()->Empty(), c.loaded);
        EXPECT_EQ(f.PageHeaderBand->Height(), c.header);
        EXPECT_EQ(f.QRShapeTop->Top(), c.rule);
        EXPECT_EQ(f.QRSysDataTit->Top(), c.titleTop);
        EXPECT_EQ(f.QRSysDataTit->Left(), c.titleLeft);
        EXPECT_EQ(f.QRLabelPag->Top(), c.pageTop);
        EXPECT_EQ(f.QRSysDataPag->Top(), c.pageTop);
        EXPECT_EQ(f.QRImageLogo->Width(), c.logoWidth);
        EXPECT_EQ(f.QRImageLogo->Height(), c.logoHeight);
    }
}

// A logo file that exists but is not a picture raises Exception instead of being skipped, and the
// header keeps its design height of 51.
TEST_F(DefaultReportTest, ALogoThatCannotBeReadIsReported)
{
    writeFile(res.filePath("Logo.png"), "not a picture");
    writeFile(res.filePath("RepLogo.Ini"), "[ReportLogo]\nFileName=Logo.png\n");
    EXPECT_THROW(form->LoadReportFiles(), Exception);
    EXPECT_EQ(form->Frame.PageHeaderBand->Height(), 51);
}

// PrepareReport loads ShortCap.TXT into the painter's ShortTitleList each time, but the header
// uses it only after ShortTitle is on.
TEST_F(DefaultReportTest, ShortTitlesAreUsedOnlyWhenAskedFor)
{
    writeFile(res.filePath("ShortCap.TXT"), "CUSTNO=Cust.\r\n");
    form->PrepareReport();
    EXPECT_EQ(form->DBRecordPainter->ShortTitleList()->toQStringList(), QStringList({"CUSTNO=Cust."}));
    EXPECT_EQ(drawnOf(form->QRImageHeader->Picture()->Metafile()).textList(), QStringList({"Custno", "Name"}));

    form->DBRecordPainter->SetShortTitle(true);
    form->PrepareReport();
    EXPECT_EQ(drawnOf(form->QRImageHeader->Picture()->Metafile()).textList(), QStringList({"Cust.", "Name"}));
}

TEST_F(DefaultReportTest, LandscapeWidensTheBandsAndBothPictures)
{
    form->SetLandscape(true);
    form->PrepareReport();
    const int band = form->QuickReport->BandWidth();
    EXPECT_EQ(band, 1047); // 297 mm less the margins
    EXPECT_EQ(form->QRImageHeader->Width(), band);
    EXPECT_EQ(form->QRImageRec->Width(), band);
    EXPECT_EQ(form->QRImageHeader->Picture()->Width(), band);
    EXPECT_EQ(form->Frame.QRShapeTop->Width(), band);
}

// RunReport returns only after the preview closes, so a timer firing every 5 ms watches for this
// report to finish in the preview. It then checks that Save is enabled and closes the window, and
// after 20 seconds it closes the window anyway. sawFinished tells a real finish apart from that
// timeout.
TEST_F(DefaultReportTest, RunningShowsThePagesInThePreviewAndReturnsWhenItCloses)
{
    TFormReportPreview* window = FormReportPreview();
    QElapsedTimer clock;
    clock.start();
    bool sawFinished = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const bool finished = window->ActiveReport() == form->QuickReport
                              && form->QuickReport->QRPrinter()->Status() == TQRPrinterStatus::mpFinished;
        if (finished) {
            sawFinished = true;
            EXPECT_TRUE(window->isVisible());
            EXPECT_TRUE(window->BtnSave->isEnabled());
        }
        if (finished || clock.elapsed() > 20000)
            window->close();
    });
    poll.start(5);
    form->RunReport();
    poll.stop();
    ASSERT_TRUE(sawFinished);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(form->QuickReport->QRPrinter()->ShowingPreview());

    TQRPrinter* printer = form->QuickReport->QRPrinter();
    ASSERT_GE(printer->PageCount(), 3); // 120 rows of 17 pixels
    const QStringList first = drawnOf(*printer->GetPage(1)).textList();
    // The page label text must match exactly, trailing spaces included.
    for (const char* text : {"Customers", "Custno", "Name 1", "Pagina:         ", "1"})
        EXPECT_TRUE(first.contains(text)) << text;
    EXPECT_TRUE(first.contains(QStringLiteral("Report generated by Quarvel " QUARVEL_VERSION)));
    const QStringList last = drawnOf(*printer->GetPage(printer->PageCount())).textList();
    EXPECT_TRUE(last.contains("Name 120"));
    EXPECT_TRUE(last.contains("Custno")); // the column titles head every page
}

// With 20,000 rows, the timer waits until the preview shows this report and at least two pages
// exist. It then records whether the printer is still busy, checks that Save and Send are
// disabled, and closes the window; RunReport must stop early and return.
TEST_F(DefaultReportTest, ClosingThePreviewStopsAReportStillBeingMade)
{
    data->setRowCount(20000);
    TFormReportPreview* window = FormReportPreview();
    TQRPrinter* printer = form->QuickReport->QRPrinter();
    bool closedWhileBusy = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (window->ActiveReport() != form->QuickReport || printer->PageCount() < 2)
            return;
        closedWhileBusy = printer->Status() == TQRPrinterStatus::mpBusy;
        EXPECT_FALSE(window->BtnSave->isEnabled());
        EXPECT_FALSE(window->BtnSend->isEnabled());
        window->close();
    });
    poll.start(0);
    form->RunReport();
    poll.stop();
    ASSERT_TRUE(closedWhileBusy);
    EXPECT_LT(printer->PageCount(), 100); // 20,000 rows would fill about 330 pages
    EXPECT_FALSE(window->isVisible());
}

} // namespace
