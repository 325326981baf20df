/*
 * Builds the program's single report preview window and drives it from the report's printer
 * object. ShowReport records the active report, with a free notification so that a destroyed
 * report clears it. It then attaches the preview control to that report's printer and connects the
 * printer's status change to updateCommands, which enables Print, Save and Mail only once the
 * printer reports it is finished. Paging and zoom go to the preview control, and detachPrinter
 * runs on every new report and on close. Save writes the printer's pages to a report file the user
 * picks, and Mail writes them to an attachment for the mail sender.
 */
#include "reports/FPreview.h"

#include "platform/classlib/Exceptions.h"
#include "platform/classlib/SaveFileName.h"
#include "platform/classlib/UiService.h"
#include "platform/report/PreviewControls.h"
#include "platform/report/QRPreview.h"
#include "platform/report/QRPrinter.h"
#include "platform/report/QuickRep.h"
#include "reports/MAPISend.h"
#include "reports/MailAttachment.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Upper bound of the copies spin box, and the clamp applied to the copies the printer setup hands
// back.
constexpr int kMaxCopies = 32;


// Makes a toolbar push button with a standard style icon; autoDefault is off so the button is not
// made a default button that Enter would press.
QPushButton* commandButton(QWidget* parent, const QString& name, const QString& caption, QStyle::StandardPixmap icon)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setIcon(parent->style()->standardIcon(icon));
    button->setAutoDefault(false);
    return button;
}

// Shows the exception's message as an error through the UI service instead of letting it leave the
// handler.
void showError(const Exception& e) { UiService().showMessage(TMessageKind::Error, e.message()); }

} // namespace

// Filter in the description|pattern pairs the save dialog takes: saved report files first, then
// every file.
QString TFormReportPreview::SaveDialogFilter()
{
    return QStringLiteral("File Report (*.QVR)|*.QVR|Tutti i File (*.*)|*.*");
}

TFormReportPreview::TFormReportPreview(TComponent* owner) : TQtComponent<QWidget>(owner)
{
    SetName(QStringLiteral("FormReportPreview"));
    setWindowTitle(QStringLiteral("Anteprima di Stampa"));
    setWindowFlag(Qt::FramelessWindowHint);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    PanelButt = new QWidget(this);
    PanelButt->setObjectName(QStringLiteral("PanelButt"));
    // A fixed toolbar height leaves all the other height to the preview control, which gets
    // stretch 1 below.
    PanelButt->setFixedHeight(33);
    auto* buttons = new QHBoxLayout(PanelButt);
    buttons->setContentsMargins(4, 2, 4, 2);
    BtnSetPrinter = commandButton(PanelButt, QStringLiteral("BtnSetPrinter"), QStringLiteral("Se&tup"),
                                  QStyle::SP_FileDialogDetailedView);
    BitPrint = commandButton(PanelButt, QStringLiteral("BitPrint"), QStringLiteral("&Print"), QStyle::SP_DialogApplyButton);
    BtnSave = commandButton(PanelButt, QStringLiteral("BtnSave"), QStringLiteral("&Save"), QStyle::SP_DialogSaveButton);
    BtnSend = commandButton(PanelButt, QStringLiteral("BtnSend"), QStringLiteral("&Mail"), QStyle::SP_ArrowUp);
    BtnClose = commandButton(PanelButt, QStringLiteral("BtnClose"), QStringLiteral("&Close"), QStyle::SP_DialogCloseButton);
    Label1 = new QLabel(QStringLiteral("Copies"), PanelButt);
    Label1->setObjectName(QStringLiteral("Label1"));
    UpDownNCopies = new QSpinBox(PanelButt);
    UpDownNCopies->setObjectName(QStringLiteral("UpDownNCopies"));
    // Range 1..kMaxCopies with wrapping off, so stepping up from 32 stays at 32 instead of going
    // back to 1.
    UpDownNCopies->setRange(1, kMaxCopies);
    UpDownNCopies->setValue(1);
    UpDownNCopies->setWrapping(false);
    Label1->setBuddy(UpDownNCopies);
    LabelPage = new QLabel(PanelButt);
    LabelPage->setObjectName(QStringLiteral("LabelPage"));
    LabelPage->setAlignment(Qt::AlignCenter);
    // Reserves room for a three-digit page count, so the label does not widen and shift the
    // toolbar as pages arrive.
    LabelPage->setMinimumWidth(LabelPage->fontMetrics().horizontalAdvance(QStringLiteral("Page 888 of 888")));
    const TPreviewPageButtons pageButtons(PanelButt);
    BtnFirst = pageButtons.BtnFirst;
    BtnPrior = pageButtons.BtnPrior;
    BtnNext = pageButtons.BtnNext;
    BtnLast = pageButtons.BtnLast;
    BtnZToFit = pageButtons.BtnZToFit;
    BtnZ100x100 = pageButtons.BtnZ100x100;
    BtnZPageW = pageButtons.BtnZPageW;
    // Command buttons come first, in this order, then the copies control, then the page buttons
    // around the page label.
    for (QWidget* w : std::initializer_list<QWidget*>{BtnSetPrinter, BitPrint, BtnSave, BtnSend, BtnClose})
        buttons->addWidget(w);
    buttons->addSpacing(12);
    buttons->addWidget(Label1);
    buttons->addWidget(UpDownNCopies);
    buttons->addSpacing(12);
    pageButtons.addTo(buttons, LabelPage);
    buttons->addStretch(1);
    layout->addWidget(PanelButt);

    // Stretch factor 1 gives the preview control every pixel of height the toolbar and the
    // progress panel leave.
    QRPreview = new TQRPreview();
    QRPreview->SetName(QStringLiteral("QRPreview"));
    layout->addWidget(QRPreview, 1);

    const TPreviewProgressPanel progress(this);
    PanelProgress = progress.PanelProgress;
    ProgressBar = progress.ProgressBar;
    layout->addWidget(PanelProgress);

    MAPISender = new TMAPISender(this);
    MAPISender->SetName(QStringLiteral("MAPISender"));

    ConnectPreviewHandlers(this);
    // Keeps the page label in step with the page the preview shows; the connections after it wire
    // the command buttons.
    connect(QRPreview, &TQRPreview::pageNumberChanged, this, &TFormReportPreview::updatePageLabel);
    connect(BtnSetPrinter, &QPushButton::clicked, this, &TFormReportPreview::BtnSetPrinterClick);
    connect(BitPrint, &QPushButton::clicked, this, &TFormReportPreview::BtnPrintClick);
    connect(BtnSave, &QPushButton::clicked, this, &TFormReportPreview::BtnSaveClick);
    connect(BtnSend, &QPushButton::clicked, this, &TFormReportPreview::BtnSendClick);
    connect(BtnClose, &QPushButton::clicked, this, &TFormReportPreview::BtnCloseClick);

    // With no report yet, updateCommands disables Print, Save, Mail and Setup and clears the page
    // label.
    BtnZToFit->setFocus();
    updateCommands();
}

TFormReportPreview::~TFormReportPreview()
{
    // Drops the printer connection, then asks the report not to notify a window that is going
    // away.
    detachPrinter();
    if (m_activeReport)
        m_activeReport->RemoveFreeNotification(this);
}

// Free notification: when the active report is destroyed, the window forgets it so no method
// reaches a dangling report, then disables the commands.
void TFormReportPreview::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation == TOperation::Remove && component == m_activeReport) {
        m_activeReport = nullptr;
        updateCommands();
    }
}

TQRPrinter* TFormReportPreview::printer() const { return m_printer.data(); }

bool TFormReportPreview::reportFinished() const
{
    // Complete only while a report is active, its printer object still exists (the QPointer is not
    // null) and the printer's status is finished; Print, Save and Mail all test this first.
    return m_activeReport && m_printer && m_printer->Status() == TQRPrinterStatus::mpFinished;
}

void TFormReportPreview::updateCommands()
{
    const bool finished = reportFinished();
    BtnSave->setEnabled(finished);
    BtnSend->setEnabled(finished);
    BitPrint->setEnabled(finished);
    BtnSetPrinter->setEnabled(m_activeReport != nullptr);
    updatePageLabel();
}

void TFormReportPreview::updatePageLabel()
{
    // With no printer, no pages yet or no printer attached to the preview the label is empty;
    // otherwise e.g. page 3 of 12 reads "Page 3 of 12".
    const int pages = m_printer ? m_printer->PageCount() : 0;
    LabelPage->setText(pages > 0 && QRPreview->QRPrinter()
                           ? QStringLiteral("Page %1 of %2").arg(QRPreview->PageNumber()).arg(pages)
                           : QString());
}

void TFormReportPreview::detachPrinter()
{
    // Removes every connection from the old printer to this window, so a former report's status
    // changes no longer drive the commands.
    if (m_printer)
        disconnect(m_printer, nullptr, this, nullptr);
    m_printer = nullptr;
    QRPreview->SetQRPrinter(nullptr);
}

void TFormReportPreview::ShowReport(TQuickRep* report)
{
    // The free notification moves from the old report to the new one only when the report changes,
    // so showing the same report again registers nothing twice.
    if (m_activeReport != report) {
        if (m_activeReport)
            m_activeReport->RemoveFreeNotification(this);
        m_activeReport = report;
        if (report)
            report->FreeNotification(this);
    }
    // Always detaches first; otherwise showing the same report again would connect statusChanged a
    // second time.
    detachPrinter();
    if (report) {
        // The printer object is the report's; the QPointer turns null if the printer is destroyed.
        m_printer = report->QRPrinter();
        connect(m_printer, &TQRPrinter::statusChanged, this, &TFormReportPreview::updateCommands);
        QRPreview->SetQRPrinter(m_printer);
    }
    // The progress bar starts from zero for each report shown.
    ProgressBar->setValue(0);
    updateCommands();
    // An already visible window gets no new showEvent, so FormShow is called here to set the wait
    // cursor for the new report.
    if (isVisible()) {
        FormShow();
        return;
    }
    // A report run from a modal dialog (the export and print dialog) would
    // show its pages behind that dialog's modality, beyond reach of mouse
    // and keys: the preview then takes the modal turn until it closes.
    setWindowModality(QApplication::activeModalWidget() ? Qt::ApplicationModal : Qt::NonModal);
    showMaximized();
}

// --- Window ---

void TFormReportPreview::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    FormShow();
}

// Sets the wait cursor while no page exists yet; QRPreviewPageAvailable or FormClose restores it.
void TFormReportPreview::FormShow()
{
    // Until the first page is there.
    if (!m_printer || m_printer->PageCount() == 0)
        setCursor(Qt::WaitCursor);
}

void TFormReportPreview::closeEvent(QCloseEvent* event)
{
    FormClose();
    QWidget::closeEvent(event);
}

void TFormReportPreview::FormClose()
{
    // Detaching stops a report still being generated and ends its preview.
    detachPrinter();
    // Restores the cursor even when the window closes before any page arrived.
    unsetCursor();
    updateCommands();
}

void TFormReportPreview::keyPressEvent(QKeyEvent* event)
{
    // Escape closes the window whichever control has the focus; other keys go to the preview for
    // scrolling first, and only keys it does not take reach the base handler.
    if (event->key() == Qt::Key_Escape)
        BtnCloseClick();
    else if (!QRPreview->ScrollPageByKey(event->key())) // whatever button has the focus
        QWidget::keyPressEvent(event);
}

void TFormReportPreview::QRPreviewPageAvailable(int pageCount)
{
    (void)pageCount;
    unsetCursor();
    updatePageLabel();
}

void TFormReportPreview::QRPreviewProgressUpdate(int percent)
{
    ProgressBar->setValue(percent);
    // Handles pending events so the new value is painted before the handler returns.
    QCoreApplication::processEvents();
}

// --- Paging and zoom ---

void TFormReportPreview::BtnFirstClick() { QRPreview->SetPageNumber(1); }
// Prior and Next step by one from the preview's current page and pass the result to the preview
// control unchecked.
void TFormReportPreview::BtnPriorClick() { QRPreview->SetPageNumber(QRPreview->PageNumber() - 1); }
void TFormReportPreview::BtnNextClick() { QRPreview->SetPageNumber(QRPreview->PageNumber() + 1); }

void TFormReportPreview::BtnLastClick()
{
    // Last needs the printer's page count, so it does nothing while no printer is attached.
    if (m_printer)
        QRPreview->SetPageNumber(m_printer->PageCount());
}

void TFormReportPreview::BtnZ100x100Click() { QRPreview->SetZoom(100); }
void TFormReportPreview::BtnZToFitClick() { QRPreview->ZoomToFit(); }
void TFormReportPreview::BtnZPageWClick() { QRPreview->ZoomToWidth(); }

// --- Printing, saving, mailing ---

void TFormReportPreview::BtnSetPrinterClick()
{
    if (!m_activeReport)
        return;
    // Hands the spin box copies to the setup dialog and reads back the user's choice clamped to
    // 1..32, e.g. 50 becomes 32 and 0 becomes 1.
    TQRPrinter* p = m_activeReport->QRPrinter();
    p->SetCopies(UpDownNCopies->value());
    m_activeReport->PrinterSetup();
    UpDownNCopies->setValue(qBound(1, p->Copies(), kMaxCopies));
}

void TFormReportPreview::BtnPrintClick()
{
    // Returns at once unless the report is complete, the same test that enables the button.
    if (!reportFinished())
        return;
    TQuickRep* report = m_activeReport;
    report->QRPrinter()->SetCopies(UpDownNCopies->value());
    // Without a printer the print is a file: the user says where, as in
    // the printer setup, unless a file was chosen there already.
    if (report->QRPrinter()->PrintsToAnUnchosenFile() && !report->PrinterSetup())
        return;
    try {
        const QString pdf = report->Print();
        // A non-empty result is the path of a written PDF, which is announced to the user; an
        // empty one gets no message.
        if (!pdf.isEmpty())
            UiService().showMessage(TMessageKind::Information, report->QRPrinter()->PdfWrittenMessage(pdf));
    } catch (const Exception& e) {
        showError(e);
    }
    // The window closes after the print attempt whether or not an error was shown.
    close();
}

void TFormReportPreview::BtnSaveClick()
{
    if (!reportFinished())
        return;
    TFileDialogOptions options;
    // The proposed name is the report title plus the extension, e.g. a title Sales gives
    // Sales.QVR.
    options.fileName = m_activeReport->ReportTitle() + QStringLiteral(".QVR");
    options.filter = SaveDialogFilter();
    options.defaultExt = QStringLiteral("QVR");
    // Not the program's working folder: the folder of the last save, else
    // the documents folder that printing to a file offers too.
    options.initialDir =
        m_saveFolder.isEmpty() ? QFileInfo(m_printer->DefaultPdfFileName()).absolutePath() : m_saveFolder;
    const QString path = ChooseSaveFile(options, ExtensionByFilter({options.defaultExt})).fileName;
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    try {
        m_printer->SaveReportFile(path);
        // The folder is remembered only after a successful save, so a failed save keeps offering
        // the previous folder.
        m_saveFolder = QFileInfo(path).absolutePath();
        UiService().showMessage(TMessageKind::Information,
                                QStringLiteral("The report is saved in %1").arg(QDir::toNativeSeparators(path)));
    } catch (const Exception& e) {
        showError(e);
    }
}

void TFormReportPreview::BtnSendClick()
{
    if (!reportFinished())
        return;
    const QString title = m_activeReport->ReportTitle();
    QString path;
    try {
        // If making the path throws, path is still empty when it is discarded; if the save throws,
        // the partly written attachment is discarded.
        path = NewMailAttachmentPath(title);
        m_printer->SaveReportFile(path);
    } catch (const Exception& e) {
        DiscardMailAttachment(path);
        showError(e);
        return;
    }
    MAPISender->SetAttach(path);
    MAPISender->SetSubject(title);
    // When Send reports failure the attachment is discarded; after a successful send it is left in
    // place.
    if (!MAPISender->Send(true))
        DiscardMailAttachment(path);
}

void TFormReportPreview::BtnCloseClick() { close(); }

// Returns the single window. The QPointer turns null if the window is deleted, so the next call
// makes a new one. On quit the window is deleted while the application object still exists.
TFormReportPreview* FormReportPreview()
{
    static QPointer<TFormReportPreview> window;
    if (!window) {
        window = new TFormReportPreview();
        if (QCoreApplication::instance())
            QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, window.data(),
                             [] { delete window.data(); });
    }
    return window.data();
}
