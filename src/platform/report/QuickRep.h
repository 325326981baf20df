#pragma once
// TQuickRep: a report. It owns a printer object, lays its bands out over
// its dataset into pages (TQRReportEngine) and previews or prints them.
// Preview raises the preview event (which attaches a preview control and
// shows its window), generates the pages while the window shows them, and
// returns when the preview is detached; Print generates the pages and
// prints them; Prepare only generates them.

#include "platform/classlib/Component.h"
#include "platform/classlib/Event.h"
#include "platform/classlib/Font.h"
#include "platform/report/QRStyles.h"

#include <QString>
#include <memory>
#include <vector>

class TDataSet;
struct TEnumInfo;
class TQRBand;
class TQRPrinter;

class TQuickRep : public TComponent {
    QV_CLASS(TQuickRep)
public:
    // Options (a set).
    enum Option : quint32 { FirstPageHeader = 1u << 0, LastPageFooter = 1u << 1, Compression = 1u << 2 };
    enum class Units { MM, Inches, Pixels, Characters, Native };

    explicit TQuickRep(TComponent* owner = nullptr);
    ~TQuickRep() override;

    TDataSet* DataSet() const { return m_dataSet; }
    void SetDataSet(TDataSet* dataSet);
    TFont* Font() { return &m_font; }
    quint32 Options() const { return m_options; }
    void SetOptions(quint32 options) { m_options = options; }
    TQRPage* Page() { return &m_page; }
    const TQRPage& page() const { return m_page; }
    bool PrintIfEmpty() const { return m_printIfEmpty; }
    void SetPrintIfEmpty(bool v) { m_printIfEmpty = v; }
    const QString& ReportTitle() const { return m_title; }
    void SetReportTitle(const QString& t) { m_title = t; }
    Units Unit() const { return m_units; }
    void SetUnit(Units u) { m_units = u; }

    // Shows the report: the preview event attaches a preview control to
    // QRPrinter() and shows it. Without a handler a window of its own is shown.
    TEvent<TQuickRep*> OnPreview;
    TEvent<TQuickRep*, bool&> BeforePrint;
    TEvent<TQuickRep*> AfterPrint;

    TQRPrinter* QRPrinter() const { return m_printer.get(); }
    // Bands in print order of their kind, as placed on the report.
    const std::vector<TQRBand*>& Bands() const { return m_bands; }
    void addBand(TQRBand* band);
    void removeBand(TQRBand* band);
    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override;
    void Notification(TComponent* component, TOperation operation) override;

    // Page geometry in report pixels.
    int PageWidthPixels() const;
    int PageHeightPixels() const;
    int BandWidth() const;

    // While pages are generated: the page and the record (from 1) being
    // printed, and the number of records of the dataset.
    int PageNumber() const { return m_pageNumber; }
    int RecordNumber() const { return m_recordNumber; }
    int RecordCount() const { return m_recordCount; }

    // Generates the pages into QRPrinter() (status finished at the end).
    void Prepare();
    void Preview();
    // Generates the pages and prints them; without a printer on the system
    // they go to a PDF file, whose path is returned.
    QString Print();
    // The system's print dialog for this report: printer, copies, pages.
    // False when it was cancelled.
    bool PrinterSetup();
    // Stops a report being generated.
    void Cancel();

private:
    friend class TQRReportEngine;
    void run(bool interactive);

    TDataSet* m_dataSet = nullptr;
    TFont m_font;
    quint32 m_options = 0;
    TQRPage m_page;
    bool m_printIfEmpty = true;
    QString m_title;
    Units m_units = Units::MM;
    std::unique_ptr<TQRPrinter> m_printer;
    std::vector<TQRBand*> m_bands;
    int m_pageNumber = 0;
    int m_recordNumber = 0;
    int m_recordCount = 0;
    bool m_running = false;
};

const TEnumInfo& qrOptionsEnumInfo();
const TEnumInfo& qrUnitsEnumInfo();
// Makes the report classes known to component streams.
void RegisterReportClasses();
