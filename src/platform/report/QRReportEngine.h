#pragma once
// TQRReportEngine: lays the bands of a report out over its dataset into
// pages. Page 1 starts with the page header (when the report's options ask
// for it), the title and the column header; every further page with the
// page header and the column header. Each record prints the group headers
// whose key changed (after the footers of the groups that ended), the
// detail band and the sub-details whose master is the report, each with
// its header and footer; a band that does not fit above the page footer
// starts a new page. At the end come the group footers, the summary and,
// when the options ask for it, the last page's footer. Each finished page
// goes into the printer object as an enhanced metafile.

#include <QString>
#include <memory>
#include <vector>

class TCanvas;
class TComponent;
class TDataSet;
class TMetafile;
class TMetafileCanvas;
class TQRBand;
class TQRGroup;
class TQRPrinter;
class TQRSubDetail;
class TQuickRep;

class TQRReportEngine {
public:
    // `interactive`: a preview shows the pages as they come, so window
    // messages are processed after each page.
    TQRReportEngine(TQuickRep& report, bool interactive);
    ~TQRReportEngine();
    // Generates every page; stops early when the printer is cancelled.
    void run();

private:
    struct Cancelled {};

    void startPage();
    void finishPage(bool last);
    // Prints a band where the body continues (a new page when it does not
    // fit); false when it did not print (disabled or vetoed).
    bool printBand(TQRBand* band);
    void drawBand(TQRBand* band, int top, int height);
    void printLevel(TComponent* master, TDataSet* dataSet);
    void printSubDetails(TComponent* master);
    QString groupKey(const TQRGroup* group, TDataSet* dataSet) const;
    void checkCancelled();
    void recordDone();

    TQuickRep& m_report;
    TQRPrinter& m_printer;
    bool m_interactive;

    // Page geometry, report pixels.
    int m_pageWidthMM100 = 0, m_pageHeightMM100 = 0;
    int m_left = 0, m_top = 0, m_bandWidth = 0, m_bodyLimit = 0, m_footerTop = 0;

    TQRBand* m_pageHeader = nullptr;
    TQRBand* m_title = nullptr;
    TQRBand* m_columnHeader = nullptr;
    TQRBand* m_detail = nullptr;
    TQRBand* m_pageFooter = nullptr;
    TQRBand* m_summary = nullptr;
    std::vector<TQRGroup*> m_groups;
    std::vector<TQRSubDetail*> m_subDetails;

    std::unique_ptr<TMetafile> m_page;
    std::unique_ptr<TMetafileCanvas> m_canvas;
    int m_y = 0;
    bool m_pageHasBody = false;
    int m_lastProgress = -1;
};
