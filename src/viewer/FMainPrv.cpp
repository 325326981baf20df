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
#include <QLabel>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kProgramTitle = QStringLiteral("Skellan");

void showError(const QString& text) { UiService().showMessage(TMessageKind::Error, text); }

// The last part of a path, as the title shows it (no file system lookup).
QString fileNameOf(const QString& path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

// A file name without its last extension ("a.b.QVR" gives "a.b").
QString completeBaseName(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? fileName : fileName.left(dot);
}

} // namespace

namespace skellan {

QString TFormReportPreview::OpenDialogFilter() { return QStringLiteral("Quarvel Report|*.QVR"); }

TFormReportPreview::TFormReportPreview(const QStringList& arguments, TComponent* owner)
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
    // Tight enough that "Page n of m" is whole in the smallest window.
    buttons->setSpacing(1);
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
    LabelPage = new QLabel(PanelButt);
    LabelPage->setObjectName(QStringLiteral("LabelPage"));
    LabelPage->setAlignment(Qt::AlignCenter);
    LabelPage->setTextFormat(Qt::PlainText);
    // Wide enough for five-digit page counts, so that the bar does not
    // jump while paging and a long report's page number is whole. Its size
    // is fixed: a new text then repaints the label without laying out the
    // bar again (see fitPageLabel for longer reports).
    LabelPage->setFixedSize(LabelPage->fontMetrics().horizontalAdvance(QStringLiteral("Page 88888 of 88888")),
                            LabelPage->sizeHint().height());
    // In the smallest window the two push buttons give up the style's
    // padding to the page number rather than cut it.
    for (QPushButton* button : {BtnOpen, BitPrint}) {
        const QString shown = button->text().remove(QLatin1Char('&'));
        button->setMinimumWidth(button->fontMetrics().horizontalAdvance(shown) + button->iconSize().width() + 20);
        button->setSizePolicy(QSizePolicy::Preferred, button->sizePolicy().verticalPolicy());
    }
    // The zoom buttons show the mode kept on resizing.
    for (QToolButton* zoom : {BtnZToFit, BtnZ100x100, BtnZPageW})
        zoom->setCheckable(true);
    buttons->addWidget(BtnOpen);
    buttons->addWidget(BitPrint);
    buttons->addSpacing(12);
    pageButtons.addTo(buttons, LabelPage);
    buttons->addStretch(1);
    layout->addWidget(PanelButt);

    QRPreview = new TQRPreview();
    QRPreview->SetName(QStringLiteral("QRPreview"));
    QRPreview->SetEmptyText(tr("No report is open.\nChoose Open to show a saved report (.QVR)."));
    layout->addWidget(QRPreview, 1);

    const TPreviewProgressPanel progress(this);
    PanelProgress = progress.PanelProgress;
    ProgressBar = progress.ProgressBar;
    layout->addWidget(PanelProgress);

    ConnectPreviewHandlers(this);
    connect(BtnOpen, &QPushButton::clicked, this, &TFormReportPreview::BtnOpenClick);
    connect(BitPrint, &QPushButton::clicked, this, &TFormReportPreview::BtnPrintClick);
    connect(QRPreview, &TQRPreview::pageNumberChanged, this, &TFormReportPreview::updateCommands);

    BtnZToFit->setFocus();
    updateCommands();
}

TFormReportPreview::~TFormReportPreview() { QRPreview->SetQRPrinter(nullptr); }

// --- Window ---

void TFormReportPreview::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TFormReportPreview::FormShow()
{
    setWindowState(windowState() | Qt::WindowMaximized);
    // A missing file named on the command line opens nothing, silently.
    const QString named = m_arguments.value(0);
    if (!named.isEmpty() && QFileInfo(named).isFile())
        OpenReportFile(named);
}

void TFormReportPreview::closeEvent(QCloseEvent* event)
{
    FormClose();
    QWidget::closeEvent(event);
}

void TFormReportPreview::FormClose() { QRPreview->SetQRPrinter(nullptr); }

void TFormReportPreview::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FormResize();
}

void TFormReportPreview::FormResize()
{
    if (m_zoomMode == zmWholePage)
        QRPreview->ZoomToFit();
    else if (m_zoomMode == zmPageWidth)
        QRPreview->ZoomToWidth();
}

void TFormReportPreview::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        close();
    else if (!QRPreview->ScrollPageByKey(event->key())) // whatever button has the focus
        QWidget::keyPressEvent(event);
}

void TFormReportPreview::QRPreviewProgressUpdate(int percent)
{
    ProgressBar->setValue(percent);
    QCoreApplication::processEvents();
}

void TFormReportPreview::QRPreviewPageAvailable(int pageCount)
{
    (void)pageCount;
    unsetCursor();
    // A file being opened announces its pages while the preview still shows
    // the previous report: the open sets the commands once it shows page 1.
    if (!m_loadingFile)
        updateCommands();
}

// --- Opening ---

bool TFormReportPreview::OpenReportFile(const QString& path)
{
    try {
        const QScopedValueRollback loading(m_loadingFile, true);
        m_reportPrinter->LoadReportFile(path);
    } catch (const Exception& e) {
        const QString shown = QDir::toNativeSeparators(path);
        // The file is named once, by the message or before it.
        const QString& why = e.message();
        showError(why.contains(shown) ? why : tr("Cannot open \"%1\": %2").arg(shown, why));
        return false;
    } catch (const std::bad_alloc&) {
        showError(tr("Cannot open \"%1\": there is not enough memory.").arg(QDir::toNativeSeparators(path)));
        return false;
    }
    const QString fileName = fileNameOf(path);
    {
        // The preview shows page 1 of the report just loaded, laid out
        // once at its new zoom; the printer stays attached from one file
        // to the next.
        const TQRPreview::LayoutOnce layoutOnce(*QRPreview);
        if (QRPreview->QRPrinter() == m_reportPrinter.get())
            QRPreview->ShowNewReport();
        else
            QRPreview->SetQRPrinter(m_reportPrinter.get());
        m_fileName = path;
        // Printing to a file offers the report's own name.
        m_reportPrinter->SetTitle(completeBaseName(fileName));
        m_reportPrinter->SetOutputFileName(QString());
        QRPreview->ZoomToFit();
        m_zoomMode = zmWholePage;
    }
    setWindowTitle(kProgramTitle + QStringLiteral(" - ") + fileName);
    fitPageLabel();
    updateCommands();
    return true;
}

void TFormReportPreview::fitPageLabel()
{
    // Five digits fit the label as it was made; only a longer count
    // measures its text.
    const int pages = m_reportPrinter->PageCount();
    if (pages <= 99999)
        return;
    const QString longest = m_pageLabelText(pages, pages);
    const int needed = LabelPage->fontMetrics().horizontalAdvance(longest);
    if (needed > LabelPage->width())
        LabelPage->setFixedWidth(needed);
}

void TFormReportPreview::updateCommands()
{
    const int pages = m_reportPrinter->PageCount();
    const bool open = QRPreview->QRPrinter() != nullptr && pages > 0;
    const int page = QRPreview->PageNumber();
    // Only what changes is set: an open touches as little of the widgets'
    // code as it can (a command's own state is the one set on it, whatever
    // its parent's).
    auto enable = [](QWidget* w, bool on) {
        if (w->testAttribute(Qt::WA_ForceDisabled) == on)
            w->setEnabled(on);
    };
    enable(BtnFirst, open && page > 1);
    enable(BtnPrior, open && page > 1);
    enable(BtnNext, open && page < pages);
    enable(BtnLast, open && page < pages);
    for (QWidget* w : {static_cast<QWidget*>(BtnZToFit), static_cast<QWidget*>(BtnZ100x100),
                       static_cast<QWidget*>(BtnZPageW), static_cast<QWidget*>(BitPrint)})
        enable(w, open);
    LabelPage->setText(open ? m_pageLabelText(page, pages) : QString());
    auto check = [](QToolButton* b, bool on) {
        if (b->isChecked() != on)
            b->setChecked(on);
    };
    check(BtnZToFit, open && m_zoomMode == zmWholePage);
    check(BtnZ100x100, open && m_zoomMode == zm100);
    check(BtnZPageW, open && m_zoomMode == zmPageWidth);
}

void TFormReportPreview::BtnOpenClick()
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

void TFormReportPreview::BtnFirstClick() { QRPreview->SetPageNumber(1); }
void TFormReportPreview::BtnPriorClick() { QRPreview->SetPageNumber(QRPreview->PageNumber() - 1); }
void TFormReportPreview::BtnNextClick() { QRPreview->SetPageNumber(QRPreview->PageNumber() + 1); }
void TFormReportPreview::BtnLastClick() { QRPreview->SetPageNumber(m_reportPrinter->PageCount()); }

void TFormReportPreview::BtnZToFitClick()
{
    QRPreview->ZoomToFit();
    m_zoomMode = zmWholePage;
    updateCommands();
}

void TFormReportPreview::BtnZ100x100Click()
{
    QRPreview->SetZoom(100);
    m_zoomMode = zm100;
    updateCommands();
}

void TFormReportPreview::BtnZPageWClick()
{
    QRPreview->ZoomToWidth();
    m_zoomMode = zmPageWidth;
    updateCommands();
}

// --- Printing ---

void TFormReportPreview::BtnPrintClick()
{
    TQRPrinter& printer = *m_reportPrinter;
    const int pages = printer.PageCount();
    if (pages == 0)
        return;
    QPrinter chosen(QPrinter::HighResolution);
    TPrintDialogOptions options;
    printer.SetUpPrintDialog(chosen, options);
    options.minPage = 1;
    options.maxPage = pages;
    options.fromPage = 1;
    options.toPage = pages;
    options.allowPageRange = true;
    const TPrintDialogResult result = UiService().printDialog(options);
    if (!result)
        return;
    printer.TakePrintDialogChoice(chosen, result);
    printer.SetFirstPage(result.pageRange ? qBound(1, result.fromPage, pages) : 1);
    printer.SetLastPage(result.pageRange ? qBound(1, result.toPage, pages) : pages);
    try {
        const QString pdf = printer.Print();
        if (!pdf.isEmpty())
            UiService().showMessage(TMessageKind::Information, printer.PdfWrittenMessage(pdf));
    } catch (const Exception& e) {
        showError(e.message());
    }
}

} // namespace skellan
