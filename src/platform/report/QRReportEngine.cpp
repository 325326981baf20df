/*
 * Lays a report's bands out into pages of metafile drawing and hands each finished page to the
 * report's printer object. The constructor sorts the bands into one slot per band type, plus lists
 * of top-level groups and of sub-details, and fixes the page geometry. run walks the dataset's
 * records through printLevel and printSubDetails. Every band goes through printBand, which starts
 * a new page when the band would cross the page footer's top. startPage, finishPage and printBand
 * share the open page, its canvas, the position m_y and m_pageHasBody. A cancel is raised as the
 * private Cancelled exception and is caught only in run.
 */
#include "platform/report/QRReportEngine.h"

#include "platform/dbengine/DataSet.h"
#include "platform/report/Metafile.h"
#include "platform/report/MetafileCanvas.h"
#include "platform/report/QRBands.h"
#include "platform/report/QRControls.h"
#include "platform/report/QRPrinter.h"
#include "platform/report/QuickRep.h"

#include <QCoreApplication>
#include <cmath>

namespace {
// Converts millimetres to report pixels at emf::kReportDpi (25.4 mm per inch), rounded to the
// nearest pixel.
int px(double mm) { return int(std::lround(mm * emf::kReportDpi / 25.4)); }
bool enabled(const TQRBand* band) { return band && band->Enabled(); }
} // namespace

TQRReportEngine::TQRReportEngine(TQuickRep& report, bool interactive)
    : m_report(report), m_printer(*report.QRPrinter()), m_interactive(interactive)
{
    const TQRPage& page = report.page();
    // Hundredths of a millimetre for the metafile's size: 210 mm gives 21000.
    m_pageWidthMM100 = int(std::lround(page.PaperWidthMM() * 100));
    m_pageHeightMM100 = int(std::lround(page.PaperLengthMM() * 100));
    m_left = px(page.LeftMargin());
    m_top = px(page.TopMargin());
    m_bandWidth = report.BandWidth();
    const int bottom = px(page.PaperLengthMM() - page.BottomMargin());

    for (TQRBand* band : report.Bands()) {
        // Every sub-detail is kept whatever its master; printSubDetails picks them by master
        // later.
        if (auto* sub = dynamic_cast<TQRSubDetail*>(band)) {
            m_subDetails.push_back(sub);
            continue;
        }
        if (auto* group = dynamic_cast<TQRGroup*>(band)) {
            if (group->Master() == nullptr || group->Master() == &report)
                m_groups.push_back(group);
            continue;
        }
        // The first band of each type fills its slot, even when it is disabled; later bands of
        // that type are ignored.
        auto first = [band](TQRBand*& slot) {
            if (!slot)
                slot = band;
        };
        switch (band->BandType()) {
        case TQRBandType::rbPageHeader: first(m_pageHeader); break;
        case TQRBandType::rbTitle: first(m_title); break;
        case TQRBandType::rbColumnHeader: first(m_columnHeader); break;
        case TQRBandType::rbDetail: first(m_detail); break;
        case TQRBandType::rbPageFooter: first(m_pageFooter); break;
        case TQRBandType::rbSummary: first(m_summary); break;
        default: break; // headers and footers print with their owners
        }
    }
    // The body ends where an enabled page footer begins, or else at the bottom margin.
    m_footerTop = bottom - (enabled(m_pageFooter) ? m_pageFooter->Height() : 0);
    m_bodyLimit = m_footerTop;
}

TQRReportEngine::~TQRReportEngine() = default;

void TQRReportEngine::checkCancelled()
{
    if (m_printer.Cancelled())
        throw Cancelled();
}

void TQRReportEngine::startPage()
{
    m_page = std::make_unique<TMetafile>();
    m_page->SetMMWidth(m_pageWidthMM100);
    m_page->SetMMHeight(m_pageHeightMM100);
    m_canvas = std::make_unique<TMetafileCanvas>(*m_page);
    m_canvas->Font.Assign(*m_report.Font());
    // The number rises before any band prints, so page header controls see the new number; run
    // resets it to 0.
    ++m_report.m_pageNumber;
    m_y = m_top;
    m_pageHasBody = false;
    const bool first = m_report.m_pageNumber == 1;
    if (enabled(m_pageHeader) && (!first || (m_report.Options() & TQuickRep::FirstPageHeader)))
        printBand(m_pageHeader);
    if (first && m_title) {
        printBand(m_title);
        m_pageHasBody = false; // the title alone does not make the page full
    }
    printBand(m_columnHeader);
    // Header bands leave m_pageHasBody false, so the first body band on a page never breaks that
    // page.
    m_pageHasBody = false;
}

void TQRReportEngine::finishPage(bool last)
{
    // On the last page the footer needs LastPageFooter. It is drawn at the fixed m_footerTop,
    // whose room m_bodyLimit reserved.
    if (enabled(m_pageFooter) && (!last || (m_report.Options() & TQuickRep::LastPageFooter))) {
        bool print = true;
        m_pageFooter->BeforePrint(m_pageFooter, print);
        if (print) {
            drawBand(m_pageFooter, m_footerTop, m_pageFooter->Height());
            m_pageFooter->AfterPrint(m_pageFooter, true);
        }
    }
    m_canvas->Finish();
    m_canvas.reset();
    m_printer.AddPage(*m_page);
    m_page.reset();
    // Lets a preview show the new page and lets a cancel request arrive before the check below.
    if (m_interactive)
        QCoreApplication::processEvents();
    checkCancelled();
}

void TQRReportEngine::drawBand(TQRBand* band, int top, int height)
{
    TCanvas& canvas = *m_canvas;
    // Saving and restoring the state keeps this band's clip from narrowing the bands drawn after
    // it.
    canvas.SaveState();
    canvas.IntersectClipRect(m_left, top, m_left + m_bandWidth, top + height);
    if (band->Color() != clWhite && band->Color() != clNone) {
        canvas.Brush.Style = TCanvasBrush::bsSolid;
        canvas.Brush.Color = band->Color();
        canvas.FillRect(m_left, top, m_left + m_bandWidth, top + height);
    }
    const TQRPrintContext context{canvas, m_report, m_left, top, m_bandWidth, height};
    for (TQRPrintable* control : band->Controls())
        control->Print(context);
    canvas.RestoreState();
}

bool TQRReportEngine::printBand(TQRBand* band)
{
    if (!enabled(band))
        return false;
    // The page is settled before the band's event runs, so that the event
    // sees the page the band prints on.
    auto breakIfNeeded = [this, band](bool forced) {
        // Only a page that already holds body breaks. A band taller than the body therefore still
        // prints on a fresh page, rather than breaking forever.
        if (m_pageHasBody && (forced || m_y + band->Height() > m_bodyLimit)) {
            finishPage(false);
            startPage();
        }
    };
    breakIfNeeded(band->ForceNewPage());
    bool print = true;
    band->BeforePrint(band, print);
    if (!print)
        return false;
    breakIfNeeded(false); // the event may have made the band taller
    const int height = band->Height();
    drawBand(band, m_y, height);
    m_y += height;
    m_pageHasBody = true;
    band->AfterPrint(band, true);
    return true;
}

QString TQRReportEngine::groupKey(const TQRGroup* group, TDataSet* dataSet) const
{
    if (!dataSet)
        return QString();
    QString key;
    for (const QString& name : group->Expression().split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const TField* field = dataSet->FindField(name.trimmed());
        // The separator keeps values apart: fields 'ab','c' and 'a','bc' give different keys.
        key += (field ? field->AsString() : QString()) + QChar(0x1F);
    }
    return key;
}

void TQRReportEngine::recordDone()
{
    if (m_report.m_recordCount <= 0)
        return;
    // Computed in 64 bits so recordNumber × 100 cannot overflow: 3 of 8 records gives 37, which is
    // sent only when it differs from the last value.
    const int percent = int(qint64(m_report.m_recordNumber) * 100 / m_report.m_recordCount);
    if (percent != m_lastProgress) {
        m_lastProgress = percent;
        m_printer.SetProgress(percent);
    }
}

void TQRReportEngine::printSubDetails(TComponent* master)
{
    for (TQRSubDetail* sub : m_subDetails) {
        TComponent* itsMaster = sub->Master() ? sub->Master() : &m_report;
        if (itsMaster != master || !sub->Enabled())
            continue;
        TDataSet* data = sub->DataSet();
        if (data) {
            if (!data->Active())
                data->Open();
            // Rewound each time its master prints a record, so the detail rows repeat under each
            // master record.
            data->First();
        }
        const bool empty = !data || data->Eof();
        if (empty && !sub->PrintIfEmpty())
            continue;
        printBand(sub->HeaderBand());
        if (data) {
            for (; !data->Eof(); data->Next()) {
                printBand(sub);
                printSubDetails(sub);
                checkCancelled();
            }
        }
        printBand(sub->FooterBand());
    }
}

void TQRReportEngine::printLevel(TComponent* master, TDataSet* data)
{
    std::vector<QString> keys(m_groups.size());
    bool firstRecord = true;
    auto closeGroups = [&](size_t from) {
        for (size_t g = m_groups.size(); g > from; --g)
            printBand(m_groups[g - 1]->FooterBand());
    };
    for (; !data->Eof(); data->Next()) {
        ++m_report.m_recordNumber;
        // changed becomes the outermost group whose key differs, and every group inside it
        // restarts too. With three groups and group 1 changing, the footers of groups 2 then 1
        // print, then the headers of groups 1 and 2. On the first record changed is 0, so all
        // headers print.
        size_t changed = m_groups.size();
        for (size_t g = 0; g < m_groups.size(); ++g) {
            const QString key = groupKey(m_groups[g], data);
            if (firstRecord || key != keys[g]) {
                changed = qMin(changed, g);
            }
            keys[g] = key;
        }
        if (!firstRecord)
            closeGroups(changed);
        for (size_t g = changed; g < m_groups.size(); ++g)
            printBand(m_groups[g]);
        firstRecord = false;
        printBand(m_detail);
        printSubDetails(master);
        recordDone();
        checkCancelled();
    }
    if (!firstRecord)
        closeGroups(0);
}

void TQRReportEngine::run()
{
    m_report.m_pageNumber = 0;
    m_report.m_recordNumber = 0;
    m_report.m_recordCount = 0;
    TDataSet* data = m_report.DataSet();
    if (data) {
        if (!data->Active())
            data->Open();
        data->First();
        m_report.m_recordCount = data->RecordCount();
    }
    bool print = true;
    m_report.BeforePrint(&m_report, print);
    if (!print)
        return;
    // An empty dataset gives no pages unless PrintIfEmpty is set; a report without a dataset
    // prints its detail once.
    if (data && data->Eof() && !m_report.PrintIfEmpty())
        return;
    try {
        startPage();
        if (data) {
            printLevel(&m_report, data);
        } else {
            printBand(m_detail);
            printSubDetails(&m_report);
        }
        printBand(m_summary);
        finishPage(true);
    } catch (const Cancelled&) {
        // m_canvas is null when the cancel came from finishPage, which already added its page. A
        // cancelled run still reaches AfterPrint.
        if (m_canvas) {
            m_canvas->Finish();
            m_canvas.reset();
            m_printer.AddPage(*m_page);
        }
    } catch (...) {
        // Keep the pages made so far viewable, then report the failure.
        if (m_canvas) {
            // Unlike a cancel, this path does not run AfterPrint.
            m_canvas->Finish();
            m_canvas.reset();
            m_printer.AddPage(*m_page);
        }
        throw;
    }
    m_report.AfterPrint(&m_report);
}
