// The printer object and the preview control: loading and saving saved
// reports, printing a page range with copies to PDF, the print dialog's
// choice of a printer or a file, zoom formulas, a preview that follows a
// running report, paging with the keys, and no page without a report.
#include "ReportTestPages.h"
#include "TemporaryHome.h"

#include "platform/classlib/Exceptions.h"
#include "platform/classlib/UiService.h"
#include "platform/report/PreviewZoom.h"
#include "platform/report/QRPageList.h"
#include "platform/report/QRPreview.h"
#include "platform/report/QRPrinter.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtEndian>
#include "support/FileBytes.h"

using reporttest::makePage;

namespace {

// Generates a finished report of the given number of pages, each built by makePage at the given
// size. The sizes are in hundredths of a millimetre, so the defaults of 21000 by 29700 are an A4
// portrait sheet.
void runReport(TQRPrinter& printer, int pages, int widthMM = 21000, int heightMM = 29700)
{
    printer.BeginDoc(false);
    for (int i = 1; i <= pages; ++i)
        printer.AddPage(makePage(i, widthMM, heightMM));
    // EndDoc is what moves the status to mpFinished, and the save test shows that a report is
    // written only once it is finished.
    printer.EndDoc();
}

// Counts page objects by matching "/Type /Page" not followed by "s", so the "/Type /Pages" tree
// node is left out. It returns -1 when the file cannot be opened, which no expected count matches,
// so a missing file fails the check instead of reading as zero pages.
int pdfPages(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // Latin-1 maps each byte to one character, so the binary streams inside the PDF cannot upset
    // the decoding of the text around them.
    const QString text = QString::fromLatin1(f.readAll());
    return int(text.count(QRegularExpression("/Type\\s*/Page[^s]")));
}

} // namespace

// Saving does nothing before BeginDoc and nothing while pages are still being added. Loading the
// saved file back restores the page count, the finished status, the paper and the orientation.
TEST(QRPrinter, SavesOnlyAFinishedReportAndLoadsItBack)
{
    QTemporaryDir dir;
    TQRPrinter printer;
    const QString early = dir.filePath("early.QVR");
    printer.SaveReportFile(early); // ready: nothing is written
    printer.BeginDoc(false);
    // A sheet 29700 wide by 21000 high is A4 turned sideways, which the viewer must report as
    // A4Small in landscape after loading.
    printer.AddPage(makePage(1, 29700, 21000));
    printer.SaveReportFile(early); // busy: still nothing
    EXPECT_FALSE(QFile::exists(early));
    printer.AddPage(makePage(2, 29700, 21000));
    printer.EndDoc();
    EXPECT_EQ(printer.Status(), TQRPrinterStatus::mpFinished);
    const QString path = dir.filePath("land.QVR");
    printer.SaveReportFile(path);

    TQRPrinter viewer;
    // The handler is set before loading so the check after it can show that LoadReportFile clears
    // it.
    viewer.OnPrintSetup = [] {};
    viewer.LoadReportFile(path);
    EXPECT_EQ(viewer.PageCount(), 2);
    EXPECT_EQ(viewer.Status(), TQRPrinterStatus::mpFinished);
    EXPECT_TRUE(viewer.LoadedReport());
    EXPECT_FALSE(viewer.OnPrintSetup.assigned());
    EXPECT_EQ(viewer.PaperSize(), TQRPaperSize::A4Small);
    EXPECT_EQ(viewer.Orientation(), TQRPrinterOrientation::poLandscape);
    EXPECT_DOUBLE_EQ(viewer.XFactor(), 96.0 / 254.0);
    // A loaded report is finished, so it saves again, byte for byte.
    const QString again = dir.filePath("again.QVR");
    viewer.SaveReportFile(again);
    // The two whole files are compared, so any field the loader drops or alters shows up as a
    // difference here.
    EXPECT_EQ(fileBytes(again), fileBytes(path));

    // A page size that matches no paper keeps the printer's paper.
    TQRPrinter odd;
    // This page is 50 by 60 mm, a size that matches no paper. Because it is taller than it is
    // wide, it still reads back as portrait.
    runReport(odd, 1, 5000, 6000);
    const QString oddPath = dir.filePath("odd.QVR");
    odd.SaveReportFile(oddPath);
    TQRPrinter reader;
    // Legal is set before loading so the check can tell that the loader kept this paper rather
    // than falling back to a default one.
    reader.SetPaperSize(TQRPaperSize::Legal);
    reader.LoadReportFile(oddPath);
    EXPECT_EQ(reader.PaperSize(), TQRPaperSize::Legal);
    EXPECT_EQ(reader.Orientation(), TQRPrinterOrientation::poPortrait);
}

// A failed load must throw and must leave the report that was loaded before it whole, with the
// same pages and status.
TEST(QRPrinter, AnUnsoundFileLeavesTheLoadedReportAlone)
{
    QTemporaryDir dir;
    TQRPrinter printer;
    runReport(printer, 3);
    const QString good = dir.filePath("good.QVR");
    printer.SaveReportFile(good);
    QByteArray bytes = fileBytes(good);
    // Page 1 keeps its links but its picture is damaged.
    bytes[128 + 8] = 'X';
    const QString bad = dir.filePath("bad.QVR");
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();

    TQRPrinter viewer;
    // The good file is loaded first so that, after the failure, the checks can show the old report
    // was kept and not emptied.
    viewer.LoadReportFile(good);
    try {
        viewer.LoadReportFile(bad);
        ADD_FAILURE() << "a damaged first page was accepted";
    } catch (const EReadError& e) {
        EXPECT_TRUE(e.message().contains("page 1")) << e.message().toStdString();
    }
    EXPECT_EQ(viewer.PageCount(), 3);
    EXPECT_EQ(viewer.Status(), TQRPrinterStatus::mpFinished);
    // Page 3 is actually fetched, not only counted, to show the kept pages are still readable.
    EXPECT_TRUE(viewer.GetPage(3));
}

// FirstPage and LastPage of 0 mean the whole report, and a LastPage past the end is cut at page 5.
// Copies repeat the range, so {2, 3, 2, 4} gives pages 2 and 3 twice, four pages in all. A range
// running backwards writes no file.
TEST(QRPrinter, PrintsThePageRangeWithCopiesToPdf)
{
    QTemporaryDir dir;
    TQRPrinter printer;
    runReport(printer, 5);
    struct Case {
        int first, last, copies, pages;
    } cases[] = {{0, 0, 1, 5}, {2, 3, 1, 2}, {2, 3, 2, 4}, {4, 99, 1, 2}, {4, 2, 1, 0}};
    for (const Case& c : cases) {
        printer.SetFirstPage(c.first);
        printer.SetLastPage(c.last);
        printer.SetCopies(c.copies);
        // Each case gets its own file name so that a file left by an earlier case cannot satisfy
        // the existence check.
        const QString pdf = dir.filePath(QStringLiteral("p%1-%2-%3.pdf").arg(c.first).arg(c.last).arg(c.copies));
        printer.PrintToPdf(pdf);
        if (c.pages == 0)
            EXPECT_FALSE(QFile::exists(pdf));
        else
            EXPECT_EQ(pdfPages(pdf), c.pages) << c.first << "-" << c.last << " x" << c.copies;
    }
}

// With no printer, Print writes a PDF and returns its path. The file goes into Documents under
// home when that folder exists, otherwise into home itself. An output file set on the printer
// takes priority over both folders.
TEST(QRPrinter, WithoutAChosenFileThePdfGoesIntoAFolderThatExistsNamedAfterTheReport)
{
    // This test runs only where Qt lists no printers, because otherwise Print would send the pages
    // to a real device.
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "a printer is set up: Print would print on it";
    QTemporaryDir dir;
    TemporaryHome home; // no Documents folder in it
    TQRPrinter printer;
    runReport(printer, 2);
    printer.SetTitle(QStringLiteral("Sales: March"));
    // The colon in the title becomes an underscore in the file name, giving "Sales_ March.pdf".
    const QString inHome = QDir(home.path()).filePath("Sales_ March.pdf");
    EXPECT_EQ(printer.DefaultPdfFileName(), inHome);
    EXPECT_EQ(printer.Print(), inHome);
    EXPECT_EQ(pdfPages(inHome), 2);
    // When the PDF went to the default place, the message tells the user that no printer is set
    // up. For a file the user chose, checked below, the message does not say this.
    EXPECT_TRUE(printer.PdfWrittenMessage(inHome).contains("No printer is set up"));

    ASSERT_TRUE(QDir(home.path()).mkdir("Documents"));
    EXPECT_EQ(printer.DefaultPdfFileName(), QDir(home.path()).filePath("Documents/Sales_ March.pdf"));
    // A file the user chose wins over the folders.
    const QString chosen = dir.filePath("chosen.pdf");
    printer.SetOutputFileName(chosen);
    EXPECT_EQ(printer.Print(), chosen);
    EXPECT_EQ(pdfPages(chosen), 2);
    // Nothing is written to the default location while a chosen file is set.
    EXPECT_FALSE(QFile::exists(printer.DefaultPdfFileName()));
    EXPECT_FALSE(printer.PdfWrittenMessage(chosen).contains("No printer"));
    // A file that cannot be written says so.
    printer.SetOutputFileName(dir.filePath("missing/folder/x.pdf"));
    // A folder that does not exist makes Print throw, and the message must name the path.
    try {
        printer.Print();
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.message().contains("missing/folder/x.pdf")) << e.message().toStdString();
    }
}

// SetUpPrintDialog fills the dialog options from the printer, and TakePrintDialogChoice copies the
// user's answer back. Choosing a file sets the printer index to -1. Choosing a printer later
// clears both the file and the page range.
TEST(QRPrinter, ThePrintDialogOffersAFileOnlyWithoutAPrinterAndWhatItReturnsIsTaken)
{
    QTemporaryDir dir;
    TemporaryHome home;
    TQRPrinter printer;
    runReport(printer, 3);
    printer.SetTitle(QStringLiteral("Sales"));
    printer.SetCopies(2);
    QPrinter target;
    TPrintDialogOptions options;
    printer.SetUpPrintDialog(target, options);
    EXPECT_EQ(options.printer, &target);
    EXPECT_EQ(options.copies, 2);
    const bool noPrinter = QPrinterInfo::availablePrinters().isEmpty();
    // Printing to a file is offered only when Qt lists no printers.
    EXPECT_EQ(options.allowPrintToFile, noPrinter);
    // Without a printer, the target is preset to PDF output at the default file name. Here that is
    // home plus the title, since this home has no Documents folder.
    if (noPrinter) {
        EXPECT_EQ(target.outputFormat(), QPrinter::PdfFormat);
        EXPECT_EQ(target.outputFileName(), QDir(home.path()).filePath("Sales.pdf"));
    }

    TPrintDialogResult toFile;
    toFile.accepted = true;
    toFile.copies = 1;
    toFile.pageRange = true;
    toFile.fromPage = 2;
    toFile.toPage = 3;
    toFile.outputFileName = dir.filePath("picked.pdf");
    printer.TakePrintDialogChoice(target, toFile);
    EXPECT_EQ(printer.OutputFileName(), toFile.outputFileName);
    EXPECT_EQ(printer.PrinterIndex(), -1);
    EXPECT_EQ(printer.Copies(), 1);
    EXPECT_EQ(printer.FirstPage(), 2);
    EXPECT_EQ(printer.LastPage(), 3);
    // Pages 2 to 3 of a three-page report, at one copy, make a two-page PDF.
    EXPECT_EQ(printer.Print(), toFile.outputFileName);
    EXPECT_EQ(pdfPages(toFile.outputFileName), 2);

    // Choosing a printer afterwards forgets the file.
    TPrintDialogResult toPrinter = toFile;
    toPrinter.outputFileName.clear();
    toPrinter.pageRange = false;
    // A pageRange of false is taken as the whole report, so FirstPage and LastPage both return to
    // 0.
    printer.TakePrintDialogChoice(target, toPrinter);
    EXPECT_TRUE(printer.OutputFileName().isEmpty());
    EXPECT_EQ(printer.FirstPage(), 0);
    EXPECT_EQ(printer.LastPage(), 0);
}

// With the last argument false, PageWidthZoom is width / 640 * 75 rounded half to even. For
// example, 1000 / 640 * 75 = 117.19 gives 117.
TEST(QRPreview, ZoomFormulas)
{
    EXPECT_EQ(WholePageZoom(1000, 700, false), 58);
    EXPECT_EQ(WholePageZoom(1000, 700, true), 81);
    EXPECT_EQ(PageWidthZoom(1000, false), 117);
    EXPECT_EQ(PageWidthZoom(1000, true), 83);
    // Halves go to the even neighbour: 64 / 640 * 75 = 7.5, 192 / 640 * 75 = 22.5.
    EXPECT_EQ(PageWidthZoom(64, false), 8);
    EXPECT_EQ(PageWidthZoom(192, false), 22);
}

// The preview follows a report that is still being generated. Each AddPage fires OnPageAvailable
// with the new page count. Page numbers outside 1 to PageCount are ignored, zooms outside 2 to
// 2000 are ignored, and detaching the preview cancels the report.
TEST(QRPreview, PageAndZoomBoundsAndFollowingARunningReport)
{
    TQRPrinter printer;
    printer.BeginDoc(false);
    TQRPreview preview;
    int announced = 0;
    preview.OnPageAvailable = [&announced](TQRPreview*, int count) { announced = count; };
    bool closed = false;
    QObject::connect(&printer, &TQRPrinter::previewClosed, [&closed] { closed = true; });
    preview.SetQRPrinter(&printer);
    EXPECT_TRUE(printer.ShowingPreview());
    EXPECT_EQ(preview.CurrentPage(), nullptr); // nothing generated yet

    printer.AddPage(makePage(1));
    EXPECT_EQ(announced, 1);
    ASSERT_NE(preview.CurrentPage(), nullptr);
    printer.AddPage(makePage(2));
    preview.SetPageNumber(2);
    EXPECT_EQ(preview.PageNumber(), 2);
    // 0 and -1 lie before the first page and 3 lies past the two generated pages, so the page
    // number stays at 2.
    for (int ignored : {0, -1, 3})
        preview.SetPageNumber(ignored);
    EXPECT_EQ(preview.PageNumber(), 2);

    preview.SetZoom(250);
    EXPECT_EQ(preview.Zoom(), 250);
    // 794 * 2.5 = 1985, and 1123 * 2.5 = 2807.5, which rounds to the even 2808.
    EXPECT_EQ(preview.PageSizeOnScreen(), QSize(1985, 2808)); // 794 x 1123 at 250 %
    for (int ignored : {1, 0, 2001, -50})
        preview.SetZoom(ignored);
    EXPECT_EQ(preview.Zoom(), 250);
    preview.SetZoom(2);
    preview.SetZoom(2000);
    EXPECT_EQ(preview.Zoom(), 2000);

    preview.resize(1000, 700);
    // At 1000 by 700, the fit and width zooms equal WholePageZoom(1000, 700, false) and
    // PageWidthZoom(1000, false) from the formula test.
    preview.ZoomToFit();
    EXPECT_EQ(preview.Zoom(), 58);
    preview.ZoomToWidth();
    EXPECT_EQ(preview.Zoom(), 117);

    // Closing the preview stops the report still running.
    preview.SetQRPrinter(nullptr);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(printer.Cancelled());
    EXPECT_FALSE(printer.ShowingPreview());
}

// A page whose picture cannot be read does not make the preview throw. CurrentPage becomes null
// and PageError names the page.
TEST(QRPreview, ADamagedPageShowsAMessage)
{
    QTemporaryDir dir;
    TQRPrinter source;
    runReport(source, 2);
    const QString path = dir.filePath("r.QVR");
    source.SaveReportFile(path);
    QByteArray bytes = fileBytes(path);
    // The little-endian value read here is used as the start of page 2 in the file. The byte
    // written below therefore lands in page 2's picture, while page 1 stays readable.
    const qint32 second = qFromLittleEndian<qint32>(bytes.constData() + 132);
    bytes[second + 8 + 41] = 'X'; // the metafile signature of page 2
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();

    TQRPrinter printer;
    printer.LoadReportFile(path);
    TQRPreview preview;
    preview.SetQRPrinter(&printer);
    ASSERT_NE(preview.CurrentPage(), nullptr);
    preview.SetPageNumber(2);
    EXPECT_EQ(preview.CurrentPage(), nullptr);
    EXPECT_TRUE(preview.PageError().contains("page 2")) << preview.PageError().toStdString();
    preview.grab(); // paints the message without trouble
}

// Changes made while the layout is held (a printer attached anew, then
// zoomed) lay the page out once, at the end, with the last zoom.
TEST(QRPreview, AHeldLayoutIsDoneOnceWhenTheLastHoldEnds)
{
    TQRPrinter printer;
    runReport(printer, 1);
    TQRPreview preview;
    preview.resize(400, 300);
    // The preview adds 2 * 10 + 3 pixels on each axis around the page.
    const QSize margins(2 * 10 + 3, 2 * 10 + 3);
    const QSize before = preview.widget()->size();
    {
        // LayoutOnce holds the layout for as long as it lives. Holds nest, and only the end of the
        // outermost hold lays the page out.
        const TQRPreview::LayoutOnce outer(preview);
        {
            const TQRPreview::LayoutOnce inner(preview);
            preview.SetQRPrinter(&printer);
            preview.SetZoom(50);
        }
        EXPECT_EQ(preview.widget()->size(), before); // still held by the outer one
        preview.SetZoom(30);
        EXPECT_EQ(preview.widget()->size(), before);
    }
    // The single layout done when the outer hold ends uses 30, the last zoom set, not the 50 set
    // while both holds were active.
    EXPECT_EQ(preview.Zoom(), 30);
    // The expected widget size is the page at the current zoom plus the margins, grown to the
    // viewport when that is smaller.
    auto laidOut = [&] { return (preview.PageSizeOnScreen() + margins).expandedTo(preview.viewport()->size()); };
    EXPECT_EQ(preview.widget()->size(), laidOut());
    preview.SetZoom(60); // no longer held
    EXPECT_EQ(preview.widget()->size(), laidOut());
}

// A page smaller than the visible area is drawn in its middle, without
// resizing the scrolled widget; a page taller than it gets only the bar it
// needs, also after the other bar narrowed the visible area.
TEST(QRPreview, APageThatFitsIsCentredAndGetsNoNeedlessScrollBar)
{
    TQRPrinter printer;
    runReport(printer, 1);
    TQRPreview preview;
    preview.resize(500, 400);
    preview.show();
    // Events are processed so the shown control reaches its final viewport size before that size
    // is read.
    QCoreApplication::processEvents();
    const QSize visible = preview.viewport()->size();
    // 794 * 0.3 = 238.2 and 1123 * 0.3 = 336.9, which give 238 by 337, well inside the 500 by 400
    // control.
    preview.SetZoom(30); // 238 x 337
    preview.SetQRPrinter(&printer);
    QCoreApplication::processEvents();
    // The page fits, so the scrolled widget simply fills the viewport and the page is drawn in its
    // middle.
    EXPECT_EQ(preview.widget()->size(), visible);
    const QImage shown = preview.viewport()->grab().toImage();
    // The white run across the middle row, and down the middle column.
    auto whiteRun = [&shown](bool across) {
        // Scans the middle row or column for white pixels and returns the counts of pixels before
        // the first white one and after the last. These two gaps are taken as the page's edges,
        // since the area around the page is not white, as the no-printer test shows.
        const int length = across ? shown.width() : shown.height();
        int first = -1, last = -1;
        for (int i = 0; i < length; ++i) {
            const QRgb pixel = across ? shown.pixel(i, shown.height() / 2) : shown.pixel(shown.width() / 2, i);
            if (pixel == qRgb(255, 255, 255)) {
                if (first < 0)
                    first = i;
                last = i;
            }
        }
        return std::pair(first, length - 1 - last); // the gaps before and after
    };
    const QSize page = preview.PageSizeOnScreen();
    for (bool across : {true, false}) {
        const auto [before, after] = whiteRun(across);
        // The two gaps plus the page's span must add up to the visible span, so the white run is
        // exactly the page.
        EXPECT_EQ((across ? visible.width() : visible.height()) - before - after, across ? page.width() : page.height());
        // The gap after the page is 3 pixels wider than the gap before it. An odd amount of spare
        // space lets the two sides differ by 1.
        EXPECT_LE(std::abs(after - 3 - before), 1) << "across " << across << ": " << before << " and " << after;
    }

    // At 50 % the page is too tall for the viewport but narrow enough, so no horizontal bar may
    // appear, even after the vertical bar narrows the viewport.
    preview.SetZoom(50); // 397 x 562: taller than the area, not wider
    QCoreApplication::processEvents();
    EXPECT_GT(preview.verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(preview.horizontalScrollBar()->maximum(), 0);
    EXPECT_FALSE(preview.horizontalScrollBar()->isVisible());
    // Returning to 30 % must also remove the vertical bar and give the widget the viewport's size
    // again.
    preview.SetZoom(30); // back: no bar at all
    QCoreApplication::processEvents();
    EXPECT_FALSE(preview.verticalScrollBar()->isVisible());
    EXPECT_EQ(preview.widget()->size(), visible);
}

// With no printer the page size is empty and the middle of the control is not white. The white
// seen after attaching a report is therefore the page, and it must disappear again when the
// printer is detached.
TEST(QRPreview, WithoutAPrinterNoPageIsShown)
{
    TQRPreview preview;
    preview.resize(400, 300);
    preview.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(preview.PageSizeOnScreen().isEmpty());
    const QImage empty = preview.grab().toImage();
    EXPECT_NE(empty.pixel(200, 150), qRgb(255, 255, 255));

    TQRPrinter printer;
    runReport(printer, 1);
    preview.SetQRPrinter(&printer);
    QCoreApplication::processEvents();
    EXPECT_EQ(preview.grab().toImage().pixel(200, 150), qRgb(255, 255, 255)); // the page
    preview.SetQRPrinter(nullptr);
    QCoreApplication::processEvents();
    EXPECT_NE(preview.grab().toImage().pixel(200, 150), qRgb(255, 255, 255));
}

// PageDown scrolls within the page and, once at the page's foot, moves to the next page at its
// head. PageUp from a page's head goes to the foot of the page before. PageDown at the last page's
// foot changes nothing.
TEST(QRPreview, PageDownScrollsThePageThenGoesOnToTheNextOne)
{
    TQRPrinter printer;
    runReport(printer, 2);
    TQRPreview preview;
    preview.resize(500, 400);
    preview.show();
    preview.SetQRPrinter(&printer);
    QCoreApplication::processEvents();
    QScrollBar* bar = preview.verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0); // a page at 100 % is taller than the control
    // Key events are sent straight to the preview, so no window focus is needed.
    auto press = [&preview](Qt::Key key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(&preview, &event);
    };
    press(Qt::Key_PageDown);
    EXPECT_EQ(preview.PageNumber(), 1);
    EXPECT_GT(bar->value(), 0);
    // The loop stops after 20 presses, so a PageDown that never leaves page 1 fails the test
    // instead of hanging it.
    for (int i = 0; i < 20 && preview.PageNumber() == 1; ++i)
        press(Qt::Key_PageDown);
    EXPECT_EQ(preview.PageNumber(), 2);
    EXPECT_EQ(bar->value(), 0); // the head of the next page
    press(Qt::Key_PageUp);
    EXPECT_EQ(preview.PageNumber(), 1);
    EXPECT_EQ(bar->value(), bar->maximum()); // the foot of the page before
    for (int i = 0; i < 40; ++i)
        press(Qt::Key_PageDown);
    EXPECT_EQ(preview.PageNumber(), 2); // the last page stays
    EXPECT_EQ(bar->value(), bar->maximum());
}

TEST(QRPreview, AHugePageAtTheLargestZoomStaysWithinWhatAWidgetCanBe)
{
    TQRPrinter printer;
    printer.BeginDoc(false);
    TMetafile page;
    page.SetMMWidth(2000000000); // 20 km: 75 million pixels, 1.5 * 10^11 at 2000 %
    // 2540 hundredths of a millimetre is one inch, which is 96 pixels at 100 %, so 96 * 20 at 2000
    // %.
    page.SetMMHeight(2540);
    printer.AddPage(page);
    printer.EndDoc();
    TQRPreview preview;
    preview.SetQRPrinter(&printer);
    ASSERT_NE(preview.CurrentPage(), nullptr);
    preview.SetZoom(2000);
    // The width is clamped while the height keeps its exact value, so the limit is applied to each
    // axis on its own.
    const QSize size = preview.PageSizeOnScreen();
    EXPECT_EQ(size.width(), QWIDGETSIZE_MAX - 23); // with margins and shadow, the largest widget
    EXPECT_EQ(size.height(), 96 * 20);
}
