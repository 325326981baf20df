/*
 * PagedReport builds, under one owner that parents every component, a generated data set of
 * `pages` integer rows and a report with a single detail band tall enough that each record fills a
 * page. As a result, prepare() yields one page per record. RecordingRunner puts itself in place as
 * the process runner for its lifetime and puts the previous runner back when destroyed. It counts
 * its calls and keeps only the last program and argument list.
 */
#pragma once
// A finished report of a given number of pages (one record per page), and
// a process runner that records what it was asked to run.
#include "GeneratedDataSet.h"

#include "platform/report/QRBands.h"
#include "platform/report/QRControls.h"
#include "platform/report/QuickRep.h"
#include "reports/MAPISend.h"

namespace reportstest {

struct PagedReport {
    TComponent owner;
    // The members are created in declaration order, so `owner` exists before the data set and
    // report are parented to it.
    reporttest::TGeneratedDataSet* data = new reporttest::TGeneratedDataSet(&owner);
    TQuickRep* report = new TQuickRep(&owner);

    PagedReport(int pages, const QString& title, bool landscape = false)
    {
        // There is one integer field N, and row i holds i + 1, so the rows run from 1 to `pages`.
        data->define({{"N", ftInteger, 0}}, pages, [](qint64 i, RowStore& s) { s.addInt(i + 1); });
        report->SetDataSet(data);
        report->SetReportTitle(title);
        report->Page()->SetOrientation(landscape ? TQRPrinterOrientation::poLandscape
                                                 : TQRPrinterOrientation::poPortrait);
        auto* detail = new TQRBand(&owner);
        detail->SetBandType(TQRBandType::rbDetail);
        detail->SetHeight(landscape ? 600 : 900); // one record fills a page
        detail->SetParentReport(report);
        auto* label = new TQRLabel(&owner);
        label->SetCaption(title);
        label->SetParentBand(detail);
    }
    void prepare() { report->Prepare(); }
};

class RecordingRunner : public IProcessRunner {
public:
    // m_previous keeps what setProcessRunner hands back, and the destructor restores it. Runners
    // nested in scopes are therefore undone in reverse order.
    explicit RecordingRunner(int result = 0) : m_result(result), m_previous(setProcessRunner(this)) {}
    ~RecordingRunner() override { setProcessRunner(m_previous); }
    int run(const QString& program, const QStringList& arguments) override
    {
        ++calls;
        this->program = program;
        this->arguments = arguments;
        return m_result;
    }
    int calls = 0;
    QString program;
    QStringList arguments;

private:
    int m_result;
    IProcessRunner* m_previous;
};

} // namespace reportstest
