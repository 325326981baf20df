#include "viewer/FMainPrv.h"

#include "platform/classlib/Exceptions.h"
#include "platform/classlib/UiService.h"
#include "platform/report/PreviewControls.h"
#include "platform/report/QRPreview.h"
#include "platform/report/QRPrinter.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kProgramTitle = QStringLiteral("Skellan");


void showError(const QString& text) { UiService().showMessage(TMessageKind::Error, text); }

} // namespace

QString TFormMainPreview::OpenDialogFilter() { return QStringLiteral("Quarvel Report|*.QVR"); }

TFormMainPreview::TFormMainPreview(const QStringList& arguments, TComponent* owner)
    : TQtComponent<QWidget>(owner), m_reportPrinter(std::make_unique<TQRPrinter>()), m_arguments(arguments)
{
    SetName(QStringLiteral("FormReportPreview"));
    setWindowTitle(kProgramTitle);
    resize(550, 450);
    setMinimumSize(550, 150);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    PanelButt = new QWidget(this);
    PanelButt->setObjectName(QStringLiteral("PanelButt"));
    PanelButt->setFixedHeight(33);
    auto* buttons = new QHBoxLayout(PanelButt);
    buttons->setContentsMargins(4, 2, 4, 2);
    BtnOpen = new QPushButton(style()->standardIcon(QStyle::SP_DialogOpenButton), QStringLiteral("&Open"), PanelButt);
    BtnOpen->setObjectName(QStringLiteral("BtnOpen"));
    BitPrint = new QPushButton(style()->standardIcon(QStyle::SP_DialogApplyButton), QStringLiteral("&Print"), PanelButt);
    BitPrint->setObjectName(QStringLiteral("BitPrint"));
    const TPreviewPageButtons pageButtons(PanelButt);
    BtnFirst = pageButtons.BtnFirst;
    BtnPrior = pageButtons.BtnPrior;
    BtnNext = pageButtons.BtnNext;
    BtnLast = pageButtons.BtnLast;
    BtnZToFit = pageButtons.BtnZToFit;
    BtnZ100x100 = pageButtons.BtnZ100x100;
    BtnZPageW = pageButtons.BtnZPageW;
    buttons->addWidget(BtnOpen);
    buttons->addWidget(BitPrint);
    buttons->addSpacing(12);
    pageButtons.addTo(buttons);
    buttons->addStretch(1);
    layout->addWidget(PanelButt);

    QRPreview = new TQRPreview();
    QRPreview->SetName(QStringLiteral("QRPreview"));
    layout->addWidget(QRPreview, 1);

    const TPreviewProgressPanel progress(this);
    PanelProgress = progress.PanelProgress;
    ProgressBar = progress.ProgressBar;
    layout->addWidget(PanelProgress);

    connect(QRPreview, &TQRPreview::pageAvailable, this, &TFormMainPreview::QRPreviewPageAvailable);
    connect(QRPreview, &TQRPreview::progressUpdate, this, &TFormMainPreview::QRPreviewProgressUpdate);
    connect(BtnOpen, &QPushButton::clicked, this, &TFormMainPreview::BtnOpenClick);
    connect(BitPrint, &QPushButton::clicked, this, &TFormMainPreview::BtnPrintClick);
    connect(BtnFirst, &QToolButton::clicked, this, &TFormMainPreview::BtnFirstClick);
    connect(BtnPrior, &QToolButton::clicked, this, &TFormMainPreview::BtnPriorClick);
    connect(BtnNext, &QToolButton::clicked, this, &TFormMainPreview::BtnNextClick);
    connect(BtnLast, &QToolButton::clicked, this, &TFormMainPreview::BtnLastClick);
    connect(BtnZToFit, &QToolButton::clicked, this, &TFormMainPreview::BtnZToFitClick);
    connect(BtnZ100x100, &QToolButton::clicked, this, &TFormMainPreview::BtnZ100x100Click);
    connect(BtnZPageW, &QToolButton::clicked, this, &TFormMainPreview::BtnZPageWClick);

    BitPrint->setEnabled(false);
    BtnZToFit->setFocus();
}

TFormMainPreview::~TFormMainPreview() { QRPreview->SetQRPrinter(nullptr); }

// --- Window ---

void TFormMainPreview::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TFormMainPreview::FormShow()
{
    setWindowState(windowState() | Qt::WindowMaximized);
    // A missing file named on the command line opens nothing, silently.
    const QString named = m_arguments.value(0);
    if (!named.isEmpty() && QFileInfo(named).isFile())
        OpenReportFile(named);
}

void TFormMainPreview::closeEvent(QCloseEvent* event)
{
    FormClose();
    QWidget::closeEvent(event);
}

void TFormMainPreview::FormClose() { QRPreview->SetQRPrinter(nullptr); }

void TFormMainPreview::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FormResize();
}

void TFormMainPreview::FormResize()
{
    if (m_zoomMode == zmWholePage)
        QRPreview->ZoomToFit();
    else if (m_zoomMode == zmPageWidth)
        QRPreview->ZoomToWidth();
}

void TFormMainPreview::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TFormMainPreview::QRPreviewProgressUpdate(int percent)
{
    ProgressBar->setValue(percent);
    QCoreApplication::processEvents();
}

void TFormMainPreview::QRPreviewPageAvailable(int pageCount)
{
    (void)pageCount;
    unsetCursor();
}

// --- Opening ---

bool TFormMainPreview::OpenReportFile(const QString& path)
{
    const QString shown = QDir::toNativeSeparators(path);
    try {
        m_reportPrinter->LoadReportFile(path);
    } catch (const Exception& e) {
        // The file is named once, by the message or before it.
        const QString& why = e.message();
        showError(why.contains(shown) ? why : tr("Cannot open \"%1\": %2").arg(shown, why));
        return false;
    } catch (const std::bad_alloc&) {
        showError(tr("Cannot open \"%1\": there is not enough memory.").arg(shown));
        return false;
    }
    // Attached anew, the preview shows page 1 of the report just loaded.
    QRPreview->SetQRPrinter(nullptr);
    QRPreview->SetQRPrinter(m_reportPrinter.get());
    m_fileName = path;
    BtnZToFitClick();
    setWindowTitle(kProgramTitle + QStringLiteral(" - ") + QFileInfo(path).fileName());
    BitPrint->setEnabled(m_reportPrinter->PageCount() > 0);
    return true;
}

void TFormMainPreview::BtnOpenClick()
{
    TFileDialogOptions options;
    options.filter = OpenDialogFilter();
    options.fileMustExist = true;
    options.multiSelect = false;
    const TFileDialogResult chosen = UiService().openFileDialog(options);
    if (chosen)
        OpenReportFile(chosen.fileName());
}

// --- Paging and zoom ---

void TFormMainPreview::BtnFirstClick() { QRPreview->SetPageNumber(1); }
void TFormMainPreview::BtnPriorClick() { QRPreview->SetPageNumber(QRPreview->PageNumber() - 1); }
void TFormMainPreview::BtnNextClick() { QRPreview->SetPageNumber(QRPreview->PageNumber() + 1); }
void TFormMainPreview::BtnLastClick() { QRPreview->SetPageNumber(m_reportPrinter->PageCount()); }

void TFormMainPreview::BtnZToFitClick()
{
    QRPreview->ZoomToFit();
    m_zoomMode = zmWholePage;
}

void TFormMainPreview::BtnZ100x100Click()
{
    QRPreview->SetZoom(100);
    m_zoomMode = zm100;
}

void TFormMainPreview::BtnZPageWClick()
{
    QRPreview->ZoomToWidth();
    m_zoomMode = zmPageWidth;
}

// --- Printing ---

void TFormMainPreview::BtnPrintClick()
{
    TQRPrinter& printer = *m_reportPrinter;
    const int pages = printer.PageCount();
    if (pages == 0)
        return;
    QPrinter chosen(QPrinter::HighResolution);
    printer.ConfigurePrinter(chosen);
    TPrintDialogOptions options;
    options.copies = printer.Copies();
    options.minPage = 1;
    options.maxPage = pages;
    options.fromPage = 1;
    options.toPage = pages;
    options.allowPageRange = true;
    options.printer = &chosen;
    const TPrintDialogResult result = UiService().printDialog(options);
    if (!result)
        return;
    printer.SetPrinterIndex(int(QPrinterInfo::availablePrinterNames().indexOf(chosen.printerName())));
    printer.SetCopies(result.copies);
    printer.SetFirstPage(result.pageRange ? qBound(1, result.fromPage, pages) : 1);
    printer.SetLastPage(result.pageRange ? qBound(1, result.toPage, pages) : pages);
    try {
        const QString pdf = printer.Print();
        if (!pdf.isEmpty())
            UiService().showMessage(TMessageKind::Information,
                                    tr("No printer is set up: the pages were written to \"%1\".")
                                        .arg(QDir::toNativeSeparators(pdf)));
    } catch (const Exception& e) {
        showError(e.message());
    }
}
