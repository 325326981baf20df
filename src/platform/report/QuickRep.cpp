/*
 * Implements the report component: its published properties, its band list and dataset link, and
 * the prepare, preview and print operations. Each operation goes through run. run configures the
 * TQRPrinter from the page setup, opens the document and optionally shows a preview. It then lets
 * a TQRReportEngine fill the document with pages before closing it. Preview afterwards waits in a
 * local event loop until the preview window lets the pages go. Print hands the prepared pages to
 * the printer object's Print and returns its result.
 */
#include "platform/report/QuickRep.h"

#include "platform/classlib/ClassInfo.h"
#include "platform/classlib/UiService.h"
#include "platform/dbengine/DataSet.h"
#include "platform/report/QRBands.h"
#include "platform/report/QRControls.h"
#include "platform/report/QRPreview.h"
#include "platform/report/QRPrinter.h"
#include "platform/report/QRReportEngine.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QPrinter>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <cmath>

const TEnumInfo& qrOptionsEnumInfo()
{
    static const TEnumInfo info{QStringLiteral("TQuickRepOptions"), {"FirstPageHeader", "LastPageFooter", "Compression"}};
    return info;
}

const TEnumInfo& qrUnitsEnumInfo()
{
    static const TEnumInfo info{QStringLiteral("TQRUnit"), {"MM", "Inches", "Pixels", "Characters", "Native"}};
    return info;
}

QV_DEFINE_CLASS(TQuickRep, TComponent, [](auto& b) {
    b.component("DataSet", &TQuickRep::DataSet, &TQuickRep::SetDataSet);
    b.object("Font", &TQuickRep::Font);
    b.set("Options", qrOptionsEnumInfo(), &TQuickRep::Options, &TQuickRep::SetOptions, 0u);
    b.object("Page", &TQuickRep::Page);
    b.boolean("PrintIfEmpty", &TQuickRep::PrintIfEmpty, &TQuickRep::SetPrintIfEmpty, true);
    b.string("ReportTitle", &TQuickRep::ReportTitle, &TQuickRep::SetReportTitle);
    b.enumeration("Units", qrUnitsEnumInfo(), &TQuickRep::Unit, &TQuickRep::SetUnit,
                  std::optional<TQuickRep::Units>(TQuickRep::Units::MM));
    b.event("AfterPrint", &TQuickRep::AfterPrint);
    b.event("BeforePrint", &TQuickRep::BeforePrint);
    b.event("OnPreview", &TQuickRep::OnPreview);
})

namespace {

// The window a report shows when no preview handler is set.
class TQRStandardPreview : public QWidget {
public:
    explicit TQRStandardPreview(TQRPrinter* printer)
    {
        // The window deletes itself on close; its close handler detaches the printer from the
        // preview first.
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowTitle(printer->Title());
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        m_preview = new TQRPreview();
        layout->addWidget(m_preview);
        m_preview->SetQRPrinter(printer);
        resize(820, 900);
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        m_preview->SetQRPrinter(nullptr);
        QWidget::closeEvent(event);
    }

private:
    TQRPreview* m_preview;
};

} // namespace

// Each report owns its own printer object for its whole life.
TQuickRep::TQuickRep(TComponent* owner) : TComponent(owner), m_printer(std::make_unique<TQRPrinter>())
{
    m_font.SetColor(clBlack);
}

TQuickRep::~TQuickRep()
{
    // Iterates a copy so the loop stays valid if detaching a band removes it from m_bands.
    for (TQRBand* band : std::vector<TQRBand*>(m_bands))
        band->SetParentReport(nullptr);
}

void TQuickRep::SetDataSet(TDataSet* dataSet)
{
    m_dataSet = dataSet;
    // Asks to be told when the dataset goes away; Notification then clears m_dataSet.
    if (dataSet)
        dataSet->FreeNotification(this);
}

void TQuickRep::addBand(TQRBand* band)
{
    // A band already in the list is not added twice.
    if (std::find(m_bands.begin(), m_bands.end(), band) == m_bands.end())
        m_bands.push_back(band);
}

void TQuickRep::removeBand(TQRBand* band) { std::erase(m_bands, band); }

void TQuickRep::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root)
{
    (void)root;
    // Bands are reported in list order; root is not used.
    for (TQRBand* band : m_bands)
        proc(band);
}

void TQuickRep::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation == TOperation::Remove && component == m_dataSet)
        m_dataSet = nullptr;
}

int TQuickRep::PageWidthPixels() const { return int(std::lround(m_page.PixelsOf(m_page.PaperWidthMM()))); }
int TQuickRep::PageHeightPixels() const { return int(std::lround(m_page.PixelsOf(m_page.PaperLengthMM()))); }

int TQuickRep::BandWidth() const
{
    const double width = m_page.PaperWidthMM() - m_page.LeftMargin() - m_page.RightMargin();
    // Printable width between the side margins, never below 0: 210 mm paper with 10 mm margins
    // gives the pixels of 190 mm.
    return qMax(0, int(std::lround(m_page.PixelsOf(width))));
}

void TQuickRep::run(bool interactive)
{
    // A second run while one is in progress is refused. Done clears the flag on every exit,
    // including an exception.
    if (m_running)
        throw EInvalidOperation(QStringLiteral("The report is already running."));
    m_running = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_running};

    TQRPrinter& printer = *m_printer;
    if (m_page.PaperSize() == TQRPaperSize::Custom)
        printer.SetCustomPaper(m_page.Width(), m_page.Length());
    else
        printer.SetPaperSize(m_page.PaperSize() == TQRPaperSize::Default ? TQRPaperSize::A4 : m_page.PaperSize());
    printer.SetOrientation(m_page.Orientation());
    printer.SetTitle(m_title);
    printer.BeginDoc(m_options & Compression);
    // The preview is shown before the engine runs, so with interactive set the pages appear as
    // they are made.
    if (interactive) {
        if (OnPreview)
            OnPreview(this);
        else
            (new TQRStandardPreview(&printer))->show();
    }
    try {
        TQRReportEngine(*this, interactive).run();
    } catch (...) {
        // The document is closed on failure too, and then the error passes on.
        printer.EndDoc();
        throw;
    }
    printer.EndDoc();
}

void TQuickRep::Prepare() { run(false); }

void TQuickRep::Preview()
{
    run(true);
    // The preview operation returns when its window lets the pages go.
    if (m_printer->ShowingPreview()) {
        QEventLoop loop;
        QObject::connect(m_printer.get(), &TQRPrinter::previewClosed, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

QString TQuickRep::Print()
{
    run(false);
    return m_printer->Print();
}

void TQuickRep::Cancel() { m_printer->Cancel(); }

bool TQuickRep::PrinterSetup()
{
    QPrinter printer;
    TPrintDialogOptions options;
    m_printer->SetUpPrintDialog(printer, options);
    options.minPage = 1;
    // Before any page exists, the dialog allows pages up to 9999.
    options.maxPage = qMax(1, m_printer->PageCount() > 0 ? m_printer->PageCount() : 9999);
    options.fromPage = m_printer->FirstPage();
    options.toPage = m_printer->LastPage();
    const TPrintDialogResult result = UiService().printDialog(options);
    // A dismissed dialog returns false without taking the choice.
    if (!result)
        return false;
    m_printer->TakePrintDialogChoice(printer, result);
    return true;
}

void RegisterReportClasses()
{
    TClassRegistry::registerClass<TQuickRep>();
    TClassRegistry::registerClass<TQRBand>();
    TClassRegistry::registerClass<TQRSubDetail>();
    TClassRegistry::registerClass<TQRGroup>();
    TClassRegistry::registerClass<TQRLabel>();
    TClassRegistry::registerClass<TQRSysData>();
    TClassRegistry::registerClass<TQRShape>();
    TClassRegistry::registerClass<TQRImage>();
    TClassRegistry::registerClass<TQRPreview>();
}
