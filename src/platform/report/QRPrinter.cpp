/*
 * Keeps a report's pages and runs them out to a printer or a PDF file. A running report calls
 * BeginDoc, then AddPage for each page with SetProgress between, then EndDoc; each page added
 * emits pageAvailable, which is how an attached preview follows the run. Previews are counted, and
 * the last one to detach cancels a running report. Print chooses the output in a fixed order: the
 * chosen file, then the default PDF file when the system has no printer, then the chosen or
 * default printer. LoadReportFile swaps in a saved report only after it has read the file.
 */
#include "platform/report/QRPrinter.h"

#include "platform/classlib/Exceptions.h"
#include "platform/classlib/UiService.h"
#include "platform/report/EmfTypes.h"
#include "platform/report/Metafile.h"
#include "platform/report/QRPageList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

namespace {
// The limit passed to the in-memory page store at each BeginDoc.
constexpr qint32 kMemoryLimit = 100000;

// A title made safe as a file name.
QString fileNameOf(const QString& title)
{
    // Each character other than a letter, digit, space, '-', '_' or '.' becomes '_': "Q3/Sales:
    // Report" gives "Q3_Sales_ Report".
    QString name;
    for (QChar c : title)
        name += (c.isLetterOrNumber() || c == ' ' || c == '-' || c == '_' || c == '.') ? c : QChar('_');
    name = name.trimmed();
    // Leading dots are stripped after trimming, so "..." and a blank title both end up as
    // "Report".
    while (name.startsWith('.'))
        name.remove(0, 1);
    return name.isEmpty() ? QStringLiteral("Report") : name;
}
} // namespace

TQRPrinter::TQRPrinter(QObject* parent)
    : QObject(parent), m_pageList(std::make_unique<TQRPageList>()),
      m_xFactor(emf::kReportDpi / 254.0), m_yFactor(emf::kReportDpi / 254.0)
{
}

TQRPrinter::~TQRPrinter() = default;

void TQRPrinter::setStatus(TQRPrinterStatus status)
{
    // statusChanged is emitted only on a real change.
    if (m_status == status)
        return;
    m_status = status;
    emit statusChanged();
}

void TQRPrinter::SetCustomPaper(double widthMM, double lengthMM)
{
    // Sides below 1 mm are raised to 1 mm; the orientation is kept apart and applied by
    // PaperWidthMM and PaperLengthMM.
    m_paperSize = TQRPaperSize::Custom;
    m_customWidthMM = qMax(1.0, widthMM);
    m_customLengthMM = qMax(1.0, lengthMM);
}

double TQRPrinter::PaperWidthMM() const
{
    double w = m_customWidthMM, h = m_customLengthMM;
    if (m_paperSize != TQRPaperSize::Custom)
        QRPaperSizeMM(m_paperSize, w, h);
    // A4 in landscape: the table gives 210 x 297, so the width is 297 and the length 210.
    return m_orientation == TQRPrinterOrientation::poLandscape ? h : w;
}

double TQRPrinter::PaperLengthMM() const
{
    double w = m_customWidthMM, h = m_customLengthMM;
    if (m_paperSize != TQRPaperSize::Custom)
        QRPaperSizeMM(m_paperSize, w, h);
    return m_orientation == TQRPrinterOrientation::poLandscape ? w : h;
}

// --- Report run ---

void TQRPrinter::BeginDoc(bool compression)
{
    // A previous report is dropped (status ready) before the new page list takes its place.
    if (m_status != TQRPrinterStatus::mpReady)
        Cleanup();
    m_pageList = std::make_unique<TQRPageList>();
    m_loadedFirstPage.reset();
    m_pageList->SetCompression(compression);
    m_pageList->SetStream(TQRStream::CreateInMemory(kMemoryLimit));
    m_pageCount = 0;
    m_cancelled = false;
    m_loaded = false;
    setStatus(TQRPrinterStatus::mpBusy);
}

void TQRPrinter::AddPage(const TMetafile& page)
{
    m_pageList->AddPage(page);
    m_pageCount = m_pageList->PageCount();
    // The count comes from the page list after the add, so listeners get the total stored so far.
    emit pageAvailable(m_pageCount);
}

void TQRPrinter::SetProgress(int percent) { emit progressUpdate(qBound(0, percent, 100)); }

void TQRPrinter::EndDoc()
{
    m_pageList->RewriteHeader();
    setStatus(TQRPrinterStatus::mpFinished);
    // 100 is reported at the end even if the report never reported it.
    emit progressUpdate(100);
}

void TQRPrinter::Cancel()
{
    // Only a busy printer takes the flag, and the report reads it through Cancelled.
    if (m_status == TQRPrinterStatus::mpBusy)
        m_cancelled = true;
}

void TQRPrinter::Cleanup()
{
    m_pageList = std::make_unique<TQRPageList>();
    m_pageCount = 0;
    m_loaded = false;
    m_loadedFirstPage.reset();
    m_cancelled = false;
    setStatus(TQRPrinterStatus::mpReady);
}

// --- Preview ---

void TQRPrinter::PreviewAttached() { ++m_previews; }

void TQRPrinter::PreviewDetached()
{
    // A detach without a matching attach is ignored, so the count never goes below zero.
    if (m_previews == 0)
        return;
    if (--m_previews == 0) {
        Cancel();
        emit previewClosed();
    }
}

// --- Pages ---

std::unique_ptr<TMetafile> TQRPrinter::GetPage(int number)
{
    if (number < 1 || number > m_pageCount)
        return nullptr;
    // The page cached by LoadReportFile is handed over once; later fetches of page 1 read the page
    // list.
    if (number == 1 && m_loadedFirstPage)
        return std::move(m_loadedFirstPage);
    return m_pageList->GetPage(number);
}

void TQRPrinter::ConfigurePrinter(QPrinter& printer) const
{
    double w = m_customWidthMM, h = m_customLengthMM;
    if (m_paperSize != TQRPaperSize::Custom)
        QRPaperSizeMM(m_paperSize, w, h);
    // The paper goes in as portrait with the orientation set apart; the fuzzy match lets a size
    // named in either orientation match a standard size.
    const QPageSize size(QSizeF(w, h), QPageSize::Millimeter, QString(), QPageSize::FuzzyOrientationMatch);
    const QPageLayout::Orientation o = m_orientation == TQRPrinterOrientation::poLandscape
                                           ? QPageLayout::Landscape
                                           : QPageLayout::Portrait;
    // Zero margins make the printable page the whole paper.
    printer.setPageLayout(QPageLayout(size, o, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    printer.setDocName(m_title);
}

void TQRPrinter::PrintTo(QPrinter& printer)
{
    if (m_pageCount == 0)
        return;
    // With 10 pages, a first page of 3 and a last page of 0 print 3 to 10; a last page of 20 is
    // cut to 10; a first page of 12 gives from > to, and nothing prints.
    const int from = m_firstPage > 0 ? m_firstPage : 1;
    const int to = m_lastPage > 0 ? qMin(m_lastPage, m_pageCount) : m_pageCount;
    if (from > to)
        return;
    int rounds = 1;
    // A printer that makes copies itself gets the count; otherwise the whole range is printed once
    // per copy.
    if (printer.supportsMultipleCopies())
        printer.setCopyCount(m_copies);
    else
        rounds = m_copies;
    QPainter painter;
    if (!painter.begin(&printer)) {
        // A PDF that cannot start raises a write error naming the file; a printer raises an error
        // naming the printer.
        if (printer.outputFormat() == QPrinter::PdfFormat)
            throw EWriteError(tr("Cannot write the PDF file \"%1\": the folder is missing or not writable.")
                                  .arg(QDir::toNativeSeparators(printer.outputFileName())));
        throw EInvalidOperation(tr("Cannot start printing on \"%1\".").arg(printer.printerName()));
    }
    const QRectF target(QPointF(0, 0), printer.pageRect(QPrinter::DevicePixel).size());
    bool first = true;
    for (int round = 0; round < rounds; ++round) {
        for (int n = from; n <= to; ++n) {
            const auto page = GetPage(n);
            // A new sheet goes before every page but the first, across all rounds.
            if (!first)
                printer.newPage();
            first = false;
            // A page that comes back null still takes its sheet, left blank.
            if (page)
                page->Draw(painter, target);
        }
    }
    painter.end();
}

void TQRPrinter::PrintToPdf(const QString& path)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    ConfigurePrinter(printer);
    PrintTo(printer);
}

QString TQRPrinter::DefaultPdfFileName() const
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // A documents folder that is unset or missing falls back to the home folder.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    return QDir(folder).filePath(fileNameOf(m_title) + QStringLiteral(".pdf"));
}

bool TQRPrinter::PrintsToAnUnchosenFile() const
{
    return m_outputFileName.isEmpty() && QPrinterInfo::availablePrinters().isEmpty();
}

QString TQRPrinter::Print()
{
    // An output file set by the user wins over any printer.
    if (!m_outputFileName.isEmpty()) {
        PrintToPdf(m_outputFileName);
        return m_outputFileName;
    }
    const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
    if (printers.isEmpty()) {
        const QString path = DefaultPdfFileName();
        PrintToPdf(path);
        return path;
    }
    const QPrinterInfo info = (m_printerIndex >= 0 && m_printerIndex < printers.size())
                                  ? printers.at(m_printerIndex)
                                  : QPrinterInfo::defaultPrinter();
    QPrinter printer(info, QPrinter::HighResolution);
    ConfigurePrinter(printer);
    PrintTo(printer);
    // An empty result means the report went to a printer rather than a file.
    return QString();
}

void TQRPrinter::SetUpPrintDialog(QPrinter& target, TPrintDialogOptions& options) const
{
    ConfigurePrinter(target);
    options.copies = m_copies;
    options.printer = &target;
    // A real printer is there to print on; without one, a file is the only
    // way to print.
    options.allowPrintToFile = QPrinterInfo::availablePrinters().isEmpty();
    // Without a printer the dialog starts set to PDF output and a file name.
    if (options.allowPrintToFile) {
        target.setOutputFormat(QPrinter::PdfFormat);
        target.setOutputFileName(m_outputFileName.isEmpty() ? DefaultPdfFileName() : m_outputFileName);
    }
}

void TQRPrinter::TakePrintDialogChoice(const QPrinter& target, const TPrintDialogResult& result)
{
    SetCopies(result.copies);
    SetFirstPage(result.pageRange ? result.fromPage : 0);
    SetLastPage(result.pageRange ? result.toPage : 0);
    m_outputFileName = result.outputFileName;
    // When no file was chosen, the printer is found by name among the system's printers; a name
    // not in the list gives -1, the default printer.
    m_printerIndex = m_outputFileName.isEmpty()
                         ? int(QPrinterInfo::availablePrinterNames().indexOf(target.printerName()))
                         : -1;
}

QString TQRPrinter::PdfWrittenMessage(const QString& path) const
{
    const QString shown = QDir::toNativeSeparators(path);
    // The wording tells a file the user chose from one written for want of a printer.
    if (path == m_outputFileName)
        return tr("The report was written to \"%1\".").arg(shown);
    return tr("No printer is set up: the report was written to \"%1\".").arg(shown);
}

// --- Saved report files ---

void TQRPrinter::LoadReportFile(const QString& path)
{
    // The file is checked whole, and its first page read, before the
    // current report is given up: a bad file leaves the printer as it was.
    auto list = std::make_unique<TQRPageList>();
    list->SetCompression(m_pageList->Compression());
    list->LoadFromFile(path);
    auto first = list->GetPage(1);

    // Reached only once the file has loaded and its first page has been read.
    if (m_status != TQRPrinterStatus::mpReady)
        Cleanup();
    m_pageList = std::move(list);
    m_pageCount = m_pageList->PageCount();
    // The scales go back to their defaults, since a loaded report has its own pages.
    m_xFactor = m_yFactor = emf::kReportDpi / 254.0;
    if (first)
        GuessQRPaper(first->MMWidth(), first->MMHeight(), m_paperSize, m_orientation);
    setStatus(TQRPrinterStatus::mpFinished);
    OnPrintSetup.clear();
    OnExportFilter.clear();
    m_loaded = true;
    m_loadedFirstPage = std::move(first);
    emit pageAvailable(m_pageCount);
}

void TQRPrinter::SaveReportFile(const QString& path)
{
    // No file is written while a report runs or when there is none.
    if (m_status != TQRPrinterStatus::mpFinished)
        return;
    m_pageList->SaveToFile(path);
}
