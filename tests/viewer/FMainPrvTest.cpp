// The viewer's window: opening saved reports from the command line and the
// open dialog, damaged files, the window without a report, paging with the
// buttons and the keys, the page shown, the zoom modes and resizing,
// printing a range of pages on the printer or into the file chosen, and
// Esc.
#include "ReportTestPages.h"
#include "TemporaryHome.h"

#include "platform/classlib/ScriptedUiService.h"
#include "platform/report/PreviewZoom.h"
#include "platform/report/QRPreview.h"
#include "platform/report/QRPrinter.h"
#include "viewer/FMainPrv.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QPrinterInfo>
#include <QScrollBar>
#include <QToolButton>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>

using skellan::TFormReportPreview;

namespace {

// A saved report of `pages` pages of `width` x `height` (0.01 mm).
QString writeReport(const QString& path, int pages, int width = 21000, int height = 29700)
{
    // Pages are added numbered 1 to pages, so page i can later be compared with
    // reporttest::makePage(i, ...) of the same size.
    TQRPrinter printer;
    printer.BeginDoc(false);
    for (int i = 1; i <= pages; ++i)
        printer.AddPage(reporttest::makePage(i, width, height));
    printer.EndDoc();
    // The defaults 21000 x 29700 give 210 x 297 mm portrait pages.
    printer.SaveReportFile(path);
    return path;
}

// An unreadable file gives an empty array, which the ASSERT_GT(good.size(), 400) check below
// catches.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An ASSERT failing in a void helper ends only this helper, not the calling test.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Each test gets a fresh temporary folder holding a five-page report. It also gets a
// ScriptedUiService installed through TUiServiceOverride, so dialogs and messages are answered
// from the script and recorded in ui.questions().
class SkellanWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        five = writeReport(dir.filePath("Five.QVR"), 5);
    }
    // Lets the window settle after being shown or resized.
    static void settle()
    {
        // Three passes, so events posted while handling earlier ones also get run.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    QTemporaryDir dir;
    QString five;
    ScriptedUiService ui;
    // Declared after ui, so it is built after ui and destroyed before it, never outliving the
    // service it installs.
    TUiServiceOverride useUi{ui};
};

TEST_F(SkellanWindowTest, AFileNamedOnTheCommandLineOpensWhenTheWindowIsShown)
{
    TFormReportPreview window({five});
    EXPECT_EQ(window.windowTitle(), "Skellan");
    // Before show() nothing is loaded; the file named in the arguments is opened only once the
    // window is shown.
    EXPECT_EQ(window.ReportPrinter()->PageCount(), 0);
    window.show();
    settle();
    EXPECT_TRUE(window.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(window.windowTitle(), "Skellan - Five.QVR"); // without its folder
    EXPECT_EQ(window.ReportPrinter()->PageCount(), 5);
    EXPECT_EQ(window.ReportPrinter()->Status(), TQRPrinterStatus::mpFinished);
    EXPECT_EQ(window.QRPreview->PageNumber(), 1);
    EXPECT_NE(window.QRPreview->CurrentPage(), nullptr);
    // A report opened from the command line starts on page 1 in whole-page zoom.
    EXPECT_EQ(window.ZoomMode(), TFormReportPreview::zmWholePage);
    EXPECT_TRUE(window.BitPrint->isEnabled());
    // Opening a good file raises no dialog or message.
    EXPECT_TRUE(ui.questions().empty());
}

TEST_F(SkellanWindowTest, WithoutAFileOrWithAMissingOneTheWindowOpensEmptyAndSilent)
{
    // Two cases, no arguments and a path that does not exist; both must give the same empty window
    // and no error message.
    for (const QStringList& args : {QStringList(), QStringList({dir.filePath("Missing.QVR")})}) {
        TFormReportPreview window(args);
        window.show();
        settle();
        EXPECT_EQ(window.windowTitle(), "Skellan");
        EXPECT_EQ(window.ReportPrinter()->PageCount(), 0);
        // No page is shown, and nothing that needs a report can be used.
        EXPECT_EQ(window.QRPreview->QRPrinter(), nullptr);
        EXPECT_TRUE(window.QRPreview->PageSizeOnScreen().isEmpty());
        for (QWidget* w : std::initializer_list<QWidget*>{window.BitPrint, window.BtnFirst, window.BtnPrior,
                                                          window.BtnNext, window.BtnLast, window.BtnZToFit,
                                                          window.BtnZ100x100, window.BtnZPageW})
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        EXPECT_TRUE(window.BtnOpen->isEnabled());
        EXPECT_TRUE(window.LabelPage->text().isEmpty());
        EXPECT_TRUE(window.QRPreview->EmptyText().contains("Open")); // what to do instead
        // Paging and zoom commands with no report must do nothing harmful; the page number stays
        // 1.
        window.BtnNextClick();
        window.BtnLastClick();
        window.BtnZ100x100Click();
        EXPECT_EQ(window.QRPreview->PageNumber(), 1);
    }
    EXPECT_TRUE(ui.questions().empty());
}

TEST_F(SkellanWindowTest, OpenChoosesAFileInTheDialog)
{
    TFormReportPreview window;
    window.show();
    // The first open dialog is cancelled and the second answers with the five-page file.
    ui.cancelOpen().answerOpen({five});
    window.BtnOpenClick();
    EXPECT_EQ(window.ReportPrinter()->PageCount(), 0);
    window.BtnOpenClick();
    EXPECT_EQ(window.ReportPrinter()->PageCount(), 5);
    EXPECT_EQ(window.windowTitle(), "Skellan - Five.QVR");
    ASSERT_EQ(ui.questions().size(), 2u);
    EXPECT_EQ(ui.questions()[0].fileOptions.filter, "Quarvel Report|*.QVR");
    EXPECT_TRUE(ui.questions()[0].fileOptions.fileMustExist);
}

TEST_F(SkellanWindowTest, ADamagedFileIsReportedAndTheReportShownStays)
{
    const QByteArray good = readAll(five);
    ASSERT_GT(good.size(), 400);
    // Copies the good file with one little-endian 32-bit value overwritten at offset; patchedAtEnd
    // overwrites its last four bytes. Each case spoils one value and leaves the rest of the file
    // intact.
    auto patched = [&good](int offset, qint32 value) {
        QByteArray b = good;
        qToLittleEndian<qint32>(value, b.data() + offset);
        return b;
    };
    auto patchedAtEnd = [&good](qint32 value) {
        QByteArray b = good;
        qToLittleEndian<qint32>(value, b.data() + b.size() - 4);
        return b;
    };
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"empty", QByteArray()},
        {"text", QByteArray("This is not a saved report at all.\n").repeated(20)},
        {"truncated", good.left(good.size() / 2)},
        {"huge page count", patched(8, 0x7FFFFFFF)},
        {"negative page count", patched(8, -3)},
        {"first record links to itself", patched(128 + 4, 128)},
        {"next link past the end", patched(128 + 4, 0x7FFFFFF0)},
        {"last back link outside", patchedAtEnd(0x7FFFFFF0)},
        {"last back link into the header", patchedAtEnd(8)},
        {"page picture not a metafile", patched(128 + 8 + 40, 0x12345678)},
        {"page picture too long", patched(128 + 8 + 48, 0x7FFFFFF0)},
    };
    TFormReportPreview window({five});
    window.show();
    settle();
    ASSERT_EQ(window.ReportPrinter()->PageCount(), 5);
    // Moves to page 2 first, so the checks below show that a failed open leaves even the page
    // number alone.
    window.BtnNextClick();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("Damaged.QVR"));
        writeAll(path, c.bytes);
        const size_t asked = ui.questions().size();
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(window.OpenReportFile(path));
        // Each failed open must end within five seconds, so a huge count or a far link cannot make
        // reading run on for long.
        EXPECT_LT(clock.elapsed(), 5000);
        // Exactly one new message per damaged file.
        ASSERT_EQ(ui.questions().size(), asked + 1);
        const auto& message = ui.questions().back();
        EXPECT_EQ(message.messageKind, TMessageKind::Error);
        EXPECT_TRUE(message.text.contains("Damaged.QVR")) << message.text.toStdString();
        // Longer than the path plus 20 characters: the message must add a reason, not just name
        // the file.
        EXPECT_GT(message.text.size(), path.size() + 20); // says what is wrong
        // What the window showed before is still there.
        EXPECT_EQ(window.windowTitle(), "Skellan - Five.QVR");
        EXPECT_EQ(window.ReportPrinter()->PageCount(), 5);
        EXPECT_EQ(window.QRPreview->PageNumber(), 2);
        EXPECT_NE(window.QRPreview->CurrentPage(), nullptr);
    }
}

// A second file opened in the same window replaces the report: its page 1
// at whole page, its own page count and name, paging from its start.
TEST_F(SkellanWindowTest, AnotherFileOpenedInTheWindowShowsItsFirstPage)
{
    // Two pages with width and height swapped, so they are wider than tall.
    const QString wide = writeReport(dir.filePath("Wide2.QVR"), 2, 29700, 21000);
    TFormReportPreview window({five});
    window.show();
    settle();
    // Last page and 100% zoom first, so the checks below show that opening resets both.
    window.BtnLastClick();
    window.BtnZ100x100Click();
    ASSERT_TRUE(window.OpenReportFile(wide));
    EXPECT_EQ(window.QRPreview->QRPrinter(), window.ReportPrinter());
    EXPECT_EQ(window.QRPreview->PageNumber(), 1);
    ASSERT_NE(window.QRPreview->CurrentPage(), nullptr);
    // Compared with a fresh page 1 of the same size, which shows that the page on screen is the
    // new file's and not Five's.
    EXPECT_EQ(window.QRPreview->CurrentPage()->Data(), reporttest::makePage(1, 29700, 21000).Data());
    EXPECT_EQ(window.windowTitle(), "Skellan - Wide2.QVR");
    EXPECT_EQ(window.LabelPage->text(), "Page 1 of 2");
    EXPECT_FALSE(window.BtnFirst->isEnabled());
    EXPECT_TRUE(window.BtnNext->isEnabled());
    EXPECT_EQ(window.ZoomMode(), TFormReportPreview::zmWholePage);
    EXPECT_TRUE(window.BtnZToFit->isChecked());
    EXPECT_FALSE(window.BtnZ100x100->isChecked());
    const QSize size = window.QRPreview->size();
    // The true argument matches the wide report; the zoom test shows that false gives another
    // value at the same size.
    EXPECT_EQ(window.QRPreview->Zoom(), WholePageZoom(size.width(), size.height(), true));
    window.BtnNextClick();
    EXPECT_EQ(window.QRPreview->CurrentPage()->Data(), reporttest::makePage(2, 29700, 21000).Data());
    EXPECT_EQ(window.LabelPage->text(), "Page 2 of 2");
}

TEST_F(SkellanWindowTest, PagingStaysWithinTheReportAndPagesBelowOneAreRefused)
{
    TFormReportPreview window({five});
    window.show();
    settle();
    window.BtnPriorClick();
    EXPECT_EQ(window.QRPreview->PageNumber(), 1);
    // Includes the most negative int but one; none of these may move the page off 1.
    for (int refused : {0, -1, -2147483647})
        window.QRPreview->SetPageNumber(refused);
    EXPECT_EQ(window.QRPreview->PageNumber(), 1);
    // Page numbers start at 1, so GetPage(0) and GetPage(-1) give null.
    EXPECT_EQ(window.ReportPrinter()->GetPage(0), nullptr);
    EXPECT_EQ(window.ReportPrinter()->GetPage(-1), nullptr);
    window.BtnNextClick();
    window.BtnNextClick();
    EXPECT_EQ(window.QRPreview->PageNumber(), 3);
    window.BtnLastClick();
    EXPECT_EQ(window.QRPreview->PageNumber(), 5);
    // Next on the last page stays on 5, and Prior from there goes to 4.
    window.BtnNextClick();
    EXPECT_EQ(window.QRPreview->PageNumber(), 5);
    window.BtnPriorClick();
    EXPECT_EQ(window.QRPreview->PageNumber(), 4);
    window.BtnFirstClick();
    EXPECT_EQ(window.QRPreview->PageNumber(), 1);
}

TEST_F(SkellanWindowTest, ThePageShownIsNamedAndPagingCommandsFollowIt)
{
    TFormReportPreview window({five});
    window.show();
    settle();
    // Each row is a command as a member pointer, null for none, and the page it must lead to; the
    // first row checks the state right after opening.
    struct Step {
        void (TFormReportPreview::*command)();
        int page;
    } steps[] = {{nullptr, 1}, {&TFormReportPreview::BtnNextClick, 2}, {&TFormReportPreview::BtnLastClick, 5},
                 {&TFormReportPreview::BtnPriorClick, 4}, {&TFormReportPreview::BtnFirstClick, 1}};
    for (const Step& step : steps) {
        if (step.command)
            (window.*step.command)();
        SCOPED_TRACE(step.page);
        EXPECT_EQ(window.QRPreview->PageNumber(), step.page);
        EXPECT_EQ(window.LabelPage->text(), QStringLiteral("Page %1 of 5").arg(step.page));
        // First and Prior are enabled only above page 1, and Next and Last only below page 5.
        EXPECT_EQ(window.BtnFirst->isEnabled(), step.page > 1);
        EXPECT_EQ(window.BtnPrior->isEnabled(), step.page > 1);
        EXPECT_EQ(window.BtnNext->isEnabled(), step.page < 5);
        EXPECT_EQ(window.BtnLast->isEnabled(), step.page < 5);
        EXPECT_TRUE(window.BtnZ100x100->isEnabled());
    }
}

TEST_F(SkellanWindowTest, TheButtonBarFitsTheSmallestWindowWithoutCuttingThePageNumber)
{
    TFormReportPreview window({five});
    window.show();
    settle();
    // Leaves the maximized state, which would otherwise keep resize() from changing the size.
    window.setWindowState(Qt::WindowNoState);
    window.resize(window.minimumWidth(), 450);
    settle();
    // At the minimum width of 550 every check below must still hold.
    ASSERT_EQ(window.width(), 550);
    const QFontMetrics metrics(window.LabelPage->font());
    // The label must fit five-digit numbers on both sides.
    EXPECT_GE(window.LabelPage->width(), metrics.horizontalAdvance(QStringLiteral("Page 88888 of 88888")));
    for (QWidget* w : window.PanelButt->findChildren<QWidget*>()) {
        if (!w->isVisible())
            continue;
        SCOPED_TRACE(w->objectName().toStdString());
        // A width of its own set below the style's hint is what it can give up to.
        EXPECT_GE(w->width(), w->minimumWidth() > 0 ? w->minimumWidth() : w->minimumSizeHint().width());
        // No visible child may reach past the bar's right edge.
        EXPECT_LE(w->geometry().right(), window.PanelButt->width());
    }
}

TEST_F(SkellanWindowTest, PageDownScrollsThePageWhateverButtonHasTheFocus)
{
    TFormReportPreview window({five});
    window.show();
    settle();
    // At 100% zoom the page is taller than the viewport, so the vertical scroll bar gets a range.
    window.BtnZ100x100Click(); // a page taller than the window
    settle();
    QScrollBar* bar = window.QRPreview->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    auto press = [&window](Qt::Key key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        // Sent to a toolbar button, not the preview, so the paging keys must work whichever
        // control has the focus.
        QCoreApplication::sendEvent(window.BtnZToFit, &event); // the window's active control
    };
    press(Qt::Key_PageDown);
    EXPECT_GT(bar->value(), 0);
    EXPECT_EQ(window.QRPreview->PageNumber(), 1);
    // Up to 30 more presses: Page Down first scrolls within the page, and once at its bottom moves
    // to the next page.
    for (int i = 0; i < 30 && window.QRPreview->PageNumber() == 1; ++i)
        press(Qt::Key_PageDown);
    EXPECT_EQ(window.QRPreview->PageNumber(), 2);
    EXPECT_EQ(window.LabelPage->text(), "Page 2 of 5");
    press(Qt::Key_PageUp);
    EXPECT_EQ(window.QRPreview->PageNumber(), 1);
}

TEST_F(SkellanWindowTest, ZoomModesAreKeptAndAppliedAgainWhenTheWindowIsResized)
{
    const QString wide = writeReport(dir.filePath("Wide.QVR"), 1, 29700, 21000);
    TFormReportPreview window({wide});
    window.show();
    settle();
    // Out of the maximized state so that resize() sets the size.
    window.showNormal();
    window.resize(900, 700);
    settle();
    ASSERT_EQ(window.ReportPrinter()->Orientation(), TQRPrinterOrientation::poLandscape);
    window.BtnZToFitClick();
    const QSize size = window.QRPreview->size();
    EXPECT_EQ(window.QRPreview->Zoom(), WholePageZoom(size.width(), size.height(), true));
    // Shows the orientation argument changes the result at this size, so the check above would
    // catch a portrait calculation.
    EXPECT_NE(WholePageZoom(size.width(), size.height(), true), WholePageZoom(size.width(), size.height(), false));

    window.BtnZPageWClick();
    EXPECT_EQ(window.ZoomMode(), TFormReportPreview::zmPageWidth);
    EXPECT_TRUE(window.BtnZPageW->isChecked()); // the mode kept is shown
    EXPECT_FALSE(window.BtnZToFit->isChecked());
    const int narrow = window.QRPreview->Zoom();
    window.resize(1300, 700);
    settle();
    // Page-width zoom is recalculated on resize from the preview's new width.
    EXPECT_GT(window.QRPreview->Zoom(), narrow); // wider window, wider page
    EXPECT_EQ(window.QRPreview->Zoom(), PageWidthZoom(window.QRPreview->width(), true));

    window.BtnZ100x100Click();
    EXPECT_EQ(window.ZoomMode(), TFormReportPreview::zm100);
    window.resize(800, 600);
    settle();
    // 100% mode stays fixed; resizing leaves the zoom at 100.
    EXPECT_EQ(window.QRPreview->Zoom(), 100);

    window.BtnZToFitClick();
    window.resize(1200, 900);
    settle();
    // Whole-page mode is recalculated from both the new width and the new height.
    EXPECT_EQ(window.QRPreview->Zoom(),
              WholePageZoom(window.QRPreview->width(), window.QRPreview->height(), true));
}

TEST_F(SkellanWindowTest, PrintingPagesTwoToThreeIntoTheFileChosenPrintsExactlyThoseTwo)
{
    // Runs only when no printer is set up, so the pages can go only to a file.
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "a printer is set up: printing to a file is not offered";
    // The home folder has no Documents folder; the last check shows nothing was written into it.
    TemporaryHome home; // no Documents folder
    TFormReportPreview window({five});
    window.show();
    settle();
    const QString pdf = dir.filePath("Chosen.pdf");
    // The first print dialog is cancelled and the second answers with pdf; the checks below expect
    // pages 2 to 3.
    ui.cancelPrint().answerPrintToFile(pdf, 1, 2, 3);
    window.BtnPrintClick();
    EXPECT_FALSE(QFileInfo::exists(pdf));
    window.BtnPrintClick();
    ASSERT_GE(ui.questions().size(), 2u);
    const TPrintDialogOptions& offered = ui.questions()[0].printOptions;
    EXPECT_EQ(offered.minPage, 1);
    EXPECT_EQ(offered.maxPage, 5);
    EXPECT_EQ(offered.fromPage, 1);
    EXPECT_EQ(offered.toPage, 5);
    EXPECT_TRUE(offered.allowPrintToFile); // the only way to print here
    EXPECT_EQ(window.ReportPrinter()->FirstPage(), 2);
    EXPECT_EQ(window.ReportPrinter()->LastPage(), 3);
    // Counts page objects in the PDF; [^s] leaves out "/Type /Pages", the page tree, so the count
    // equals the pages written, here 2.
    EXPECT_EQ(QString::fromLatin1(readAll(pdf)).count(QRegularExpression("/Type\\s*/Page[^s]")), 2);
    EXPECT_TRUE(ui.questions().back().text.contains("Chosen.pdf"));
    EXPECT_TRUE(QDir(home.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST_F(SkellanWindowTest, PrintingWithoutAFileChosenWritesAPdfNamedAfterTheReportIntoAFolderThatExists)
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "a printer is set up: the pages would go to it";
    TemporaryHome home; // no Documents folder
    TFormReportPreview window({five});
    window.show();
    settle();
    ui.answerPrint();
    window.BtnPrintClick();
    // With no Documents folder, the file lands in home itself, named after the report with .pdf.
    const QString pdf = QDir(home.path()).filePath("Five.pdf");
    EXPECT_GT(QFileInfo(pdf).size(), 0);
    ASSERT_EQ(ui.questions().size(), 2u);
    EXPECT_EQ(ui.questions().back().messageKind, TMessageKind::Information);
    // The information message must show the path with native separators.
    EXPECT_TRUE(ui.questions().back().text.contains(QDir::toNativeSeparators(pdf)))
        << ui.questions().back().text.toStdString();
}

TEST_F(SkellanWindowTest, EscClosesTheWindow)
{
    TFormReportPreview window({five});
    window.show();
    settle();
    // While open the window counts as showing a preview; Esc must both hide the window and clear
    // that.
    ASSERT_TRUE(window.ReportPrinter()->ShowingPreview());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &escape);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.ReportPrinter()->ShowingPreview());
}

} // namespace

TEST_F(SkellanWindowTest, AManyPageReportShowsThePageAskedForWhereverItLies)
{
    // 120 pages visited out of order, first, last, middle, near start and near end, so each one is
    // reached directly and not only by stepping.
    const QString many = writeReport(dir.filePath("Many.QVR"), 120);
    TFormReportPreview window({many});
    window.show();
    settle();
    ASSERT_EQ(window.ReportPrinter()->PageCount(), 120);
    for (int page : {1, 120, 61, 7, 119, 62}) {
        SCOPED_TRACE(page);
        window.QRPreview->SetPageNumber(page);
        settle();
        EXPECT_EQ(window.QRPreview->PageNumber(), page);
        ASSERT_NE(window.QRPreview->CurrentPage(), nullptr);
        // makePage(page) with the default size, compared byte for byte through Data().
        EXPECT_EQ(window.QRPreview->CurrentPage()->Data(), reporttest::makePage(page).Data());
    }
}

// A saved report of `pages` pages whose page 1 is `source`'s and whose other
// records are empty: opening reads page 1 and the last record only, so a
// report of a six-digit page count stays small and quick to write.
QString writeLongReport(const QString& source, const QString& path, int pages)
{
    // The first 128 bytes are kept as the header, and the 32-bit value at offset 8 is replaced by
    // the claimed page count.
    const QByteArray one = readAll(source); // a report of one page
    const int header = 128;
    QByteArray bytes = one.left(header);
    qToLittleEndian<qint32>(pages, bytes.data() + 8);
    bytes += one.mid(header);
    // Each added record is 12 bytes: page number, offset of the next record just past this one,
    // and its own start. Example: a record starting at 1000 holds the page, 1012 and 1000.
    for (int page = 2; page <= pages; ++page) {
        const qint32 start = qint32(bytes.size());
        uchar record[12];
        qToLittleEndian<qint32>(page, record);
        qToLittleEndian<qint32>(start + 12, record + 4);
        qToLittleEndian<qint32>(start, record + 8);
        bytes.append(reinterpret_cast<const char*>(record), 12);
    }
    writeAll(path, bytes);
    return path;
}

TEST_F(SkellanWindowTest, ASixDigitPageCountWidensThePageLabel)
{
    const QString one = writeReport(dir.filePath("One.QVR"), 1);
    const QString longReport = writeLongReport(one, dir.filePath("Long.QVR"), 123456);
    TFormReportPreview window;
    window.show();
    settle();
    // Label width before any report, the baseline for the widening check.
    const int fiveDigits = window.LabelPage->width();
    ASSERT_TRUE(window.OpenReportFile(longReport));
    settle();
    EXPECT_EQ(window.LabelPage->text(), "Page 1 of 123456");
    const QFontMetrics metrics(window.LabelPage->font());
    EXPECT_GE(window.LabelPage->width(), metrics.horizontalAdvance(QStringLiteral("Page 123456 of 123456")));
    EXPECT_GT(window.LabelPage->width(), fiveDigits);
    // A shorter report keeps the width: the bar does not jump back.
    ASSERT_TRUE(window.OpenReportFile(five));
    EXPECT_EQ(window.LabelPage->text(), "Page 1 of 5");
    // After the shorter report the label is still at least as wide as the six-digit text.
    EXPECT_GE(window.LabelPage->width(), metrics.horizontalAdvance(QStringLiteral("Page 123456 of 123456")));
}

// Counts the enabled-state changes a widget goes through.
class EnabledChanges : public QObject {
public:
    // The filter never consumes an event; it only counts EnabledChange.
    explicit EnabledChanges(QWidget* w) { w->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::EnabledChange)
            ++count;
        return false;
    }
};

TEST_F(SkellanWindowTest, OpeningAnotherReportSetsEachCommandOnceWithoutAPassingState)
{
    const QString two = writeReport(dir.filePath("Two.QVR"), 2);
    TFormReportPreview window({five});
    window.show();
    settle();
    // Page 4 is beyond the two-page report, so the open must not pass through a "page 4 of 2"
    // state with Next turned off.
    window.QRPreview->SetPageNumber(4); // past the end of the next report
    ASSERT_TRUE(window.BtnNext->isEnabled());
    EnabledChanges next(window.BtnNext), first(window.BtnFirst);
    ASSERT_TRUE(window.OpenReportFile(two));
    EXPECT_EQ(window.LabelPage->text(), "Page 1 of 2");
    EXPECT_TRUE(window.BtnNext->isEnabled());
    // Next is enabled before and after, and must not be switched off and back on in between.
    EXPECT_EQ(next.count, 0); // never shown as page 4 of 2, with no next page
    EXPECT_FALSE(window.BtnFirst->isEnabled());
    // First goes from enabled on page 4 to disabled on page 1 in exactly one change.
    EXPECT_EQ(first.count, 1);
}
