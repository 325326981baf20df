#pragma once
// TQRPrinter: the printer object of a report. It holds the report's pages
// (a page list over a page store), its status (ready, busy while a report
// runs, finished), paper size and orientation, scales, copies, page range
// and printer choice; it prints stored pages through QPrinter (to a PDF
// file when the user chose one or the system has no printer), and loads
// and saves saved report files. A preview control attached to it shows the pages as they arrive.

#include "platform/classlib/Event.h"
#include "platform/report/QRPaper.h"

#include <QObject>
#include <QString>
#include <memory>

class QPrinter;
class TMetafile;
struct TPrintDialogOptions;
struct TPrintDialogResult;
class TQRPageList;

enum class TQRPrinterStatus { mpReady, mpBusy, mpFinished };

class TQRPrinter : public QObject {
    Q_OBJECT
public:
    explicit TQRPrinter(QObject* parent = nullptr);
    ~TQRPrinter() override;

    TQRPrinterStatus Status() const { return m_status; }
    TQRPageList* PageList() const { return m_pageList.get(); }
    int PageCount() const { return m_pageCount; }

    TQRPaperSize PaperSize() const { return m_paperSize; }
    void SetPaperSize(TQRPaperSize size) { m_paperSize = size; }
    TQRPrinterOrientation Orientation() const { return m_orientation; }
    void SetOrientation(TQRPrinterOrientation o) { m_orientation = o; }
    // Custom paper, in millimetres (portrait).
    void SetCustomPaper(double widthMM, double lengthMM);
    // The paper's width and height in millimetres as it lies (orientation applied).
    double PaperWidthMM() const;
    double PaperLengthMM() const;

    // Screen pixels per 0.1 mm (a report pixel is 1/96 inch).
    double XFactor() const { return m_xFactor; }
    double YFactor() const { return m_yFactor; }

    int Copies() const { return m_copies; }
    void SetCopies(int copies) { m_copies = qBound(1, copies, 999); }
    // 0 means from the first page / to the last one.
    int FirstPage() const { return m_firstPage; }
    void SetFirstPage(int page) { m_firstPage = qMax(0, page); }
    int LastPage() const { return m_lastPage; }
    void SetLastPage(int page) { m_lastPage = qMax(0, page); }
    // Index into the system's printers; -1 is the default printer.
    int PrinterIndex() const { return m_printerIndex; }
    void SetPrinterIndex(int index) { m_printerIndex = index; }
    QString Title() const { return m_title; }
    void SetTitle(const QString& title) { m_title = title; }
    // The PDF file Print writes instead of printing (the user chose to
    // print to a file); empty: print on the chosen printer or, when the
    // system has none, write DefaultPdfFileName().
    QString OutputFileName() const { return m_outputFileName; }
    void SetOutputFileName(const QString& path) { m_outputFileName = path; }
    // The report's title as a PDF file name in a folder that exists (the
    // documents folder, else the home folder).
    QString DefaultPdfFileName() const;
    // Print would write a PDF file nobody chose: the system has no printer
    // and no output file is set.
    bool PrintsToAnUnchosenFile() const;
    bool LoadedReport() const { return m_loaded; }

    TEvent<> OnPrintSetup;
    TEvent<> OnExportFilter;

    // --- A report running into this printer ---
    void BeginDoc(bool compression);
    void AddPage(const TMetafile& page);
    void SetProgress(int percent);
    void EndDoc();
    // Asks a running report to stop (a preview closing); the report ends
    // at its next page.
    void Cancel();
    bool Cancelled() const { return m_cancelled; }
    // Drops the report: no pages, status ready.
    void Cleanup();

    // --- Preview ---
    bool ShowingPreview() const { return m_previews > 0; }
    void PreviewAttached();
    void PreviewDetached();

    // --- Pages ---
    // Page `number` as a new picture, or none outside 1 to the page
    // count; EReadError when a loaded file's page is damaged.
    std::unique_ptr<TMetafile> GetPage(int number);
    // Prints the stored pages from the first to the last page, Copies
    // times, each stretched over the whole printable page. Without any
    // printer on the system, writes a PDF file instead and returns its path.
    QString Print();
    void PrintTo(QPrinter& printer);
    void PrintToPdf(const QString& path);
    // Sets up a QPrinter's paper, orientation and copies from this printer.
    void ConfigurePrinter(QPrinter& printer) const;
    // Prepares the print dialog on `target`: paper, copies, and printing to
    // a file offered only when the system has no printer (then preset to
    // the output file, else DefaultPdfFileName()).
    void SetUpPrintDialog(QPrinter& target, TPrintDialogOptions& options) const;
    // Takes what the dialog returned: the printer or the file chosen, the
    // copies and the page range.
    void TakePrintDialogChoice(const QPrinter& target, const TPrintDialogResult& result);
    // What to tell the user after Print wrote the PDF file `path`.
    QString PdfWrittenMessage(const QString& path) const;

    // --- Saved report files ---
    void LoadReportFile(const QString& path);
    // Writes the finished report; does nothing unless the status is finished.
    void SaveReportFile(const QString& path);

signals:
    void pageAvailable(int pageCount);
    void progressUpdate(int percent);
    void statusChanged();
    void previewClosed();

private:
    void setStatus(TQRPrinterStatus status);

    TQRPrinterStatus m_status = TQRPrinterStatus::mpReady;
    std::unique_ptr<TQRPageList> m_pageList;
    int m_pageCount = 0;
    TQRPaperSize m_paperSize = TQRPaperSize::A4;
    TQRPrinterOrientation m_orientation = TQRPrinterOrientation::poPortrait;
    double m_customWidthMM = 210, m_customLengthMM = 297;
    double m_xFactor, m_yFactor;
    int m_copies = 1;
    int m_firstPage = 0, m_lastPage = 0;
    int m_printerIndex = -1;
    QString m_title;
    QString m_outputFileName;
    bool m_loaded = false;
    // Page 1 of a report just loaded, read to guess its paper: the first
    // fetch of page 1 (the preview's) takes it instead of reading it again.
    std::unique_ptr<TMetafile> m_loadedFirstPage;
    bool m_cancelled = false;
    int m_previews = 0;
};
