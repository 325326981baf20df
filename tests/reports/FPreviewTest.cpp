// The report preview window: zoom, paging, the commands that wait for a
// complete report, copies, save, mail, print and closing.
#include "ReportTestPages.h"
#include "ReportsTestSupport.h"

#include "platform/classlib/ScriptedUiService.h"
#include "platform/report/QRPreview.h"
#include "platform/report/QRPrinter.h"
#include "reports/FPreview.h"
#include "reports/MailAttachment.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>

using reportstest::PagedReport;
using reportstest::RecordingRunner;

namespace {

// The scripted UI service answers dialogs from its script and records each question. The override
// puts it in place for the whole test, and TearDown closes the window whatever state a test
// leaves.
class PreviewTest : public ::testing::Test {
protected:
    void TearDown() override { window.close(); }
    ScriptedUiService ui;
    TUiServiceOverride useUi{ui};
    TFormReportPreview window;
};

// For a 1000x700 preview, fitting the whole page gives 58 in portrait and 81 in landscape, while
// page width gives 117 and 83. The printer is detached before each case's report goes away.
TEST_F(PreviewTest, ZoomModesFollowTheSizeOfThePreviewAndTheOrientation)
{
    struct Case {
        bool landscape;
        int wholePage, pageWidth;
    };
    for (const Case c : {Case{false, 58, 117}, Case{true, 81, 83}}) {
        PagedReport paged(1, "Zoom", c.landscape);
        paged.prepare();
        window.QRPreview->SetQRPrinter(paged.report->QRPrinter());
        window.QRPreview->resize(1000, 700);
        window.BtnZToFitClick();
        EXPECT_EQ(window.QRPreview->Zoom(), c.wholePage);
        window.BtnZPageWClick();
        EXPECT_EQ(window.QRPreview->Zoom(), c.pageWidth);
        window.BtnZ100x100Click();
        EXPECT_EQ(window.QRPreview->Zoom(), 100);
        window.QRPreview->SetQRPrinter(nullptr);
    }
}

// Prior on page 1 and Next on the last page stay put, and SetPageNumber ignores 0, -1 and anything
// past the page count. Closing the window clears the page label.
TEST_F(PreviewTest, PagingStaysWithinTheReport)
{
    PagedReport paged(5, "Pages");
    paged.prepare();
    ASSERT_EQ(paged.report->QRPrinter()->PageCount(), 5);
    window.ShowReport(paged.report);
    EXPECT_EQ(window.ActiveReport(), paged.report);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.QRPreview->PageNumber(), 1);
    window.BtnPriorClick();
    EXPECT_EQ(window.QRPreview->PageNumber(), 1);
    window.BtnNextClick();
    window.BtnNextClick();
    EXPECT_EQ(window.QRPreview->PageNumber(), 3);
    window.BtnLastClick();
    EXPECT_EQ(window.QRPreview->PageNumber(), 5);
    window.BtnNextClick();
    EXPECT_EQ(window.QRPreview->PageNumber(), 5);
    for (int refused : {0, -1, 6})
        window.QRPreview->SetPageNumber(refused);
    EXPECT_EQ(window.QRPreview->PageNumber(), 5);
    window.BtnFirstClick();
    EXPECT_EQ(window.QRPreview->PageNumber(), 1);
    ASSERT_NE(window.QRPreview->CurrentPage(), nullptr);
    EXPECT_EQ(window.LabelPage->text(), "Page 1 of 5");
    window.BtnLastClick();
    EXPECT_EQ(window.LabelPage->text(), "Page 5 of 5");
    window.close();
    EXPECT_EQ(window.LabelPage->text(), "");
}

// The document was begun but not ended, so Save, Send and Print stay disabled and their clicks
// neither run the mail program nor ask anything. Last moves only as far as the pages added so far,
// and EndDoc enables the three buttons.
TEST_F(PreviewTest, AnUnfinishedReportPagesButSaveMailAndPrintWaitForItsEnd)
{
    PagedReport paged(1, "Running");
    TQRPrinter* printer = paged.report->QRPrinter();
    printer->BeginDoc(false);
    printer->AddPage(reporttest::makePage(1));
    window.ShowReport(paged.report);
    for (QPushButton* b : {window.BtnSave, window.BtnSend, window.BitPrint})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    RecordingRunner runner;
    window.BtnSaveClick(); // the strict script would refuse any dialog
    window.BtnSendClick();
    EXPECT_EQ(runner.calls, 0);
    EXPECT_TRUE(ui.questions().empty());

    // Paging goes as far as the pages made so far.
    window.BtnNextClick();
    window.BtnLastClick();
    EXPECT_EQ(window.QRPreview->PageNumber(), 1);
    printer->AddPage(reporttest::makePage(2));
    window.BtnLastClick();
    EXPECT_EQ(window.QRPreview->PageNumber(), 2);
    EXPECT_NE(window.QRPreview->CurrentPage(), nullptr);
    printer->EndDoc();
    for (QPushButton* b : {window.BtnSave, window.BtnSend, window.BitPrint})
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
}

// The first save is cancelled and writes nothing. The second writes the report and tells the user
// the path, which makes three questions: the cancelled dialog, the dialog answered, and the
// message. The offered name is the title plus ".QVR", and the dialog opens first in the folder of
// the printer's default PDF name.
TEST_F(PreviewTest, SaveOffersTheTitleAsAFileNameAndWritesTheSavedReport)
{
    QTemporaryDir dir;
    PagedReport paged(3, "Sales");
    paged.prepare();
    window.ShowReport(paged.report);
    const QString path = dir.filePath("Sales.QVR");
    ui.cancelSave().answerSave(path);
    window.BtnSaveClick();
    EXPECT_FALSE(QFileInfo::exists(path));
    window.BtnSaveClick();
    ASSERT_EQ(ui.questions().size(), 3u);
    EXPECT_TRUE(ui.questions()[2].text.contains(path)) << "the user is told where the file went";
    const TFileDialogOptions& asked = ui.questions()[1].fileOptions;
    EXPECT_EQ(asked.fileName, "Sales.QVR");
    EXPECT_TRUE(asked.filter.contains("*.QVR"));
    EXPECT_FALSE(asked.overwritePrompt) << "the replace question is about the name written, asked after the dialog";
    // The first save starts in a folder of the user's, not the working folder.
    EXPECT_EQ(asked.initialDir, QFileInfo(paged.report->QRPrinter()->DefaultPdfFileName()).absolutePath());
    EXPECT_TRUE(QFileInfo(asked.initialDir).isDir());
    // The next one where the last report went.
    ui.cancelSave();
    window.BtnSaveClick();
    EXPECT_EQ(ui.questions().back().fileOptions.initialDir, QFileInfo(path).absolutePath());

    TQRPrinter loaded;
    loaded.LoadReportFile(path);
    EXPECT_EQ(loaded.PageCount(), 3);
}

// The mail program gets the title unchanged as the subject. The attachment's file name, made from
// the same title, keeps its spaces but loses its slashes, ';' and '~', and the file is written
// into MailAttachmentFolder and left there.
TEST_F(PreviewTest, MailHandsASafelyNamedPrivateCopyToTheMailClient)
{
    const QString hostile = QStringLiteral("../../x;rm -rf ~");
    PagedReport paged(2, hostile);
    paged.prepare();
    window.ShowReport(paged.report);
    {
        RecordingRunner runner;
        window.BtnSendClick();
        ASSERT_EQ(runner.calls, 1);
        EXPECT_EQ(runner.program, "xdg-email");
        const QStringList& args = runner.arguments;
        ASSERT_EQ(args.size(), 5);
        EXPECT_EQ(args.mid(0, 4), QStringList({"--utf8", "--subject", hostile, "--attach"}));
        const QFileInfo attached(args[4]);
        EXPECT_EQ(attached.fileName(), "_.._x_rm -rf _.QVR");
        EXPECT_TRUE(attached.absolutePath().startsWith(MailAttachmentFolder() + "/"));
        EXPECT_TRUE(attached.isFile()); // kept for the mail client
        TQRPrinter loaded;
        loaded.LoadReportFile(attached.filePath());
        EXPECT_EQ(loaded.PageCount(), 2);
        EXPECT_TRUE(ui.questions().empty());
    }
    {
        // This runner makes the hand-over fail: the attachment it was given is deleted, and one
        // error message "Error!" is shown.
        RecordingRunner refusing(3);
        window.BtnSendClick();
        ASSERT_EQ(refusing.calls, 1);
        EXPECT_FALSE(QFileInfo::exists(refusing.arguments.last())); // not handed over: removed
        ASSERT_EQ(ui.questions().size(), 1u);
        EXPECT_EQ(ui.questions()[0].text, "Error!");
        EXPECT_EQ(ui.questions()[0].messageKind, TMessageKind::Error);
    }
    // Removes the attachments the first send left in the mail folder.
    RemoveMailAttachments();
}

// The copies box holds 1 to 32: 40 becomes 32 and 0 becomes 1. The printer setup is offered the
// current 3, its answer of 5 is taken back, and an answer of 99 is clamped to 32.
TEST_F(PreviewTest, CopiesGoToThePrinterSetupAndComeBackWithinOneTo32)
{
    window.UpDownNCopies->setValue(40);
    EXPECT_EQ(window.UpDownNCopies->value(), 32);
    window.UpDownNCopies->setValue(0);
    EXPECT_EQ(window.UpDownNCopies->value(), 1);

    PagedReport paged(2, "Copies");
    paged.prepare();
    window.ShowReport(paged.report);
    window.UpDownNCopies->setValue(3);
    ui.answerPrint(5).answerPrint(99);
    window.BtnSetPrinterClick();
    ASSERT_EQ(ui.questions().size(), 1u);
    EXPECT_EQ(ui.questions()[0].printOptions.copies, 3);
    EXPECT_EQ(window.UpDownNCopies->value(), 5);
    window.BtnSetPrinterClick();
    EXPECT_EQ(window.UpDownNCopies->value(), 32);
}

// Runs only where no printer is set up, with the output going to a PDF file. Printing closes the
// window, ends the preview, passes the 2 copies to the printer, and shows one message naming the
// file.
TEST_F(PreviewTest, PrintRunsTheReportAgainPrintsItAndClosesTheWindow)
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "a printer is set up: the test prints only to a PDF file";
    QTemporaryDir dir;
    PagedReport paged(2, "Printed");
    paged.prepare();
    const QString pdf = dir.filePath("Printed.pdf");
    paged.report->QRPrinter()->SetOutputFileName(pdf);
    window.ShowReport(paged.report);
    window.UpDownNCopies->setValue(2);
    window.BtnPrintClick();
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(paged.report->QRPrinter()->ShowingPreview());
    EXPECT_EQ(paged.report->QRPrinter()->Copies(), 2);
    ASSERT_TRUE(QFileInfo(pdf).size() > 0);
    ASSERT_EQ(ui.questions().size(), 1u);
    EXPECT_TRUE(ui.questions()[0].text.contains("Printed.pdf"));
}

// The print dialog offers printing to a file. Cancelling it leaves the preview open and writes
// nothing to the default PDF name; choosing a file writes it and shows a message naming it as the
// third question.
TEST_F(PreviewTest, PrintWithoutAPrinterAsksForTheFileFirst)
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "a printer is set up: printing to a file is not offered";
    QTemporaryDir dir;
    PagedReport paged(2, "Unasked");
    paged.prepare();
    const QString unasked = paged.report->QRPrinter()->DefaultPdfFileName();
    const bool existedBefore = QFileInfo::exists(unasked);
    window.ShowReport(paged.report);
    ui.cancelPrint();
    window.BtnPrintClick();
    ASSERT_EQ(ui.questions().size(), 1u);
    EXPECT_TRUE(ui.questions()[0].printOptions.allowPrintToFile);
    EXPECT_TRUE(window.isVisible()) << "a cancelled print leaves the preview open";
    EXPECT_EQ(QFileInfo::exists(unasked), existedBefore) << "nothing is written unasked";

    const QString pdf = dir.filePath("Asked.pdf");
    ui.answerPrintToFile(pdf);
    window.BtnPrintClick();
    EXPECT_GT(QFileInfo(pdf).size(), 0);
    ASSERT_EQ(ui.questions().size(), 3u);
    EXPECT_TRUE(ui.questions()[2].text.contains("Asked.pdf"));
}

// A file chosen in the printer setup is used by Print without a second dialog, so only two
// questions arise and the message names the chosen file.
TEST_F(PreviewTest, AFileChosenInThePrinterSetupIsWhereThePrintGoes)
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "a printer is set up: printing to a file is not offered";
    QTemporaryDir dir;
    PagedReport paged(3, "Chosen");
    paged.prepare();
    window.ShowReport(paged.report);
    const QString pdf = dir.filePath("Picked.pdf");
    ui.answerPrintToFile(pdf, 1, 2, 3);
    window.BtnSetPrinterClick();
    ASSERT_EQ(ui.questions().size(), 1u);
    EXPECT_TRUE(ui.questions()[0].printOptions.allowPrintToFile);
    window.BtnPrintClick();
    EXPECT_GT(QFileInfo(pdf).size(), 0);
    ASSERT_EQ(ui.questions().size(), 2u);
    EXPECT_TRUE(ui.questions()[1].text.contains("Picked.pdf")) << ui.questions()[1].text.toStdString();
    EXPECT_FALSE(ui.questions()[1].text.contains("No printer"));
}

TEST_F(PreviewTest, EscapeClosesTheWindowAndEndsThePreview)
{
    PagedReport paged(1, "Esc");
    paged.prepare();
    window.ShowReport(paged.report);
    ASSERT_TRUE(paged.report->QRPrinter()->ShowingPreview());
    // The key press is sent straight to the window, and handling Escape both closes the window and
    // ends the printer's preview.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &escape);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(paged.report->QRPrinter()->ShowingPreview());
}

TEST_F(PreviewTest, AReportThatIsFreedIsForgotten)
{
    // Once the report is freed the window drops it: Save is disabled, and clicking Save, Last or
    // printer setup asks nothing.
    auto paged = std::make_unique<PagedReport>(1, "Gone");
    paged->prepare();
    window.ShowReport(paged->report);
    window.close();
    paged.reset();
    EXPECT_EQ(window.ActiveReport(), nullptr);
    EXPECT_FALSE(window.BtnSave->isEnabled());
    window.BtnSaveClick();
    window.BtnLastClick();
    window.BtnSetPrinterClick();
    EXPECT_TRUE(ui.questions().empty());
}

TEST_F(PreviewTest, AReportRunFromAModalDialogIsPreviewedWithinReach)
{
    // The export and print dialog is modal: a preview shown without taking
    // the modal turn would sit behind it, deaf to mouse and keys.
    QDialog dialog;
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
    PagedReport fromDialog(1, "Modal");
    fromDialog.prepare();
    window.ShowReport(fromDialog.report);
    // Shown while a modal dialog is active, the preview becomes the active modal widget itself.
    EXPECT_EQ(QApplication::activeModalWidget(), &window);
    window.close();
    dialog.close();

    // Run from the main window it stays a plain window.
    PagedReport fromMain(1, "Plain");
    fromMain.prepare();
    window.ShowReport(fromMain.report);
    EXPECT_EQ(window.windowModality(), Qt::NonModal);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
