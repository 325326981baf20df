// The report layout engine: pages, page breaks, first-page header and
// last-page footer, groups, sub-details, forced pages, pictures drawn into
// bands, the preview run and its cancel, and published properties.
#include "GeneratedDataSet.h"

#include "platform/classlib/ClassInfo.h"
#include "platform/report/EmfDocument.h"
#include "platform/report/Metafile.h"
#include "platform/report/MetafileCanvas.h"
#include "platform/report/QRBands.h"
#include "platform/report/QRControls.h"
#include "platform/report/QRPageList.h"
#include "platform/report/QRPreview.h"
#include "platform/report/QRPrinter.h"
#include "platform/report/QuickRep.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTimer>

using reporttest::TGeneratedDataSet;
using namespace emf;

namespace {

// Every text written on a page, in order.
QStringList textsOf(const QByteArray& page)
{
    // An empty list is returned when readHeader rejects the bytes, so an unreadable page gives no
    // texts instead of throwing.
    QStringList texts;
    const auto* data = reinterpret_cast<const uchar*>(page.constData());
    const auto header = readHeader(data, quint64(page.size()), nullptr);
    if (!header)
        return texts;
    walkRecords(data, *header, [&texts](const Record& r) {
        if (r.type == EMR_EXTTEXTOUTW) {
            // In an EMF EMR_EXTTEXTOUTW record, the character count sits at offset 44 and the
            // string's offset from the record start at 48. The UTF-16 units are then read one at a
            // time.
            const quint32 n = r.view.u32At(44), at = r.view.u32At(48);
            QString s;
            for (quint32 i = 0; i < n; ++i)
                s += QChar(r.view.u16At(at + 2 * i));
            texts << s;
        }
        return true;
    });
    return texts;
}

QStringList pageTexts(TQRPrinter& printer, int page)
{
    // A page number with no page gives an empty list, so later checks fail on content rather than
    // dereferencing null.
    auto mf = printer.GetPage(page);
    return mf ? textsOf(mf->Data()) : QStringList();
}

// A report shaped like the default grid report: page header 51, title 48,
// column header 31, detail 28, page footer 40, A4 with 10 mm margins.
struct GridReport {
    // Members are built in declaration order. The owner comes first and so is destroyed last, and
    // the report exists before band() uses it in the initialisers below.
    TComponent owner;
    TGeneratedDataSet* data = new TGeneratedDataSet(&owner);
    TQuickRep* report = new TQuickRep(&owner);
    TQRBand* pageHeader = band(TQRBandType::rbPageHeader, 51);
    TQRBand* title = band(TQRBandType::rbTitle, 48);
    TQRBand* columnHeader = band(TQRBandType::rbColumnHeader, 31);
    TQRBand* detail = band(TQRBandType::rbDetail, 28);
    TQRBand* pageFooter = band(TQRBandType::rbPageFooter, 40);
    TQRLabel* value = nullptr;
    // Holds the report's page number, recorded at each detail BeforePrint, with one entry per
    // printed record. The tests count how many records each page took from it.
    std::vector<int> pageOfRecord;

    explicit GridReport(int records)
    {
        // Record i, counted from 0, gets ID i + 1 and NAME "Name i + 1", so the 32nd record prints
        // as "Name 32".
        data->define({{"ID", ftInteger, 0}, {"NAME", ftString, 20}}, records, [](qint64 i, RowStore& s) {
            s.addInt(i + 1);
            s.addText(QStringLiteral("Name %1").arg(i + 1));
        });
        report->SetDataSet(data);
        report->SetReportTitle("Customers");
        report->SetOptions(TQuickRep::FirstPageHeader | TQuickRep::LastPageFooter);
        label(pageHeader, "HEADER");
        auto* page = new TQRSysData(&owner);
        page->SetData(TQRSysDataType::qrsPageNumber);
        page->SetText("Page ");
        page->SetAutoSize(true);
        page->SetParentBand(pageHeader);
        auto* titleText = new TQRSysData(&owner);
        titleText->SetData(TQRSysDataType::qrsReportTitle);
        titleText->SetAutoSize(true);
        titleText->SetParentBand(title);
        label(columnHeader, "COLUMNS");
        label(pageFooter, "FOOTER");
        value = label(detail, "");
        value->SetWidth(300);
        // Runs before each detail band prints, so the label shows the current record's name and
        // the page that record lands on is logged.
        detail->BeforePrint = [this](TQRBand*, bool&) {
            value->SetCaption(data->FieldByName("NAME")->AsString());
            pageOfRecord.push_back(report->PageNumber());
        };
    }
    TQRBand* band(TQRBandType type, int height)
    {
        auto* b = new TQRBand(&owner);
        b->SetBandType(type);
        b->SetHeight(height);
        b->SetParentReport(report);
        return b;
    }
    TQRLabel* label(TQRBand* on, const QString& caption)
    {
        auto* l = new TQRLabel(&owner);
        l->SetCaption(caption);
        l->SetAutoSize(true);
        l->SetParentBand(on);
        return l;
    }
};

} // namespace

TEST(ReportEngine, BreaksPagesWhereTheBandsNoLongerFit)
{
    GridReport r(100);
    // The band spans the paper between the margins: 210 - 2 * 10 = 190 mm.
    EXPECT_EQ(r.report->BandWidth(), 718); // 190 mm
    r.report->Prepare();
    TQRPrinter& printer = *r.report->QRPrinter();
    EXPECT_EQ(printer.Status(), TQRPrinterStatus::mpFinished);
    // A4 is 1123 px high; the margins leave 38 to 1085, the footer 1045.
    // Page 1: 38 + 51 + 48 + 31 = 168, room for (1045 - 168) / 28 = 31
    // records; later pages: 38 + 51 + 31 = 120, room for 33.
    ASSERT_EQ(printer.PageCount(), 4);
    // The last page gets 100 - 31 - 33 - 33 = 3 records, after page 3 takes another full 33.
    ASSERT_EQ(r.pageOfRecord.size(), 100u);
    EXPECT_EQ(std::count(r.pageOfRecord.begin(), r.pageOfRecord.end(), 1), 31);
    EXPECT_EQ(std::count(r.pageOfRecord.begin(), r.pageOfRecord.end(), 2), 33);
    EXPECT_EQ(std::count(r.pageOfRecord.begin(), r.pageOfRecord.end(), 4), 3);

    const QStringList first = pageTexts(printer, 1);
    // On page 1 the title sits between the page header and the column header. Page 2 has no title,
    // and the column header follows the page header directly.
    EXPECT_EQ(first.mid(0, 5), (QStringList{"HEADER", "Page 1", "Customers", "COLUMNS", "Name 1"}));
    EXPECT_EQ(first.last(), "FOOTER");
    const QStringList second = pageTexts(printer, 2);
    EXPECT_EQ(second.mid(0, 4), (QStringList{"HEADER", "Page 2", "COLUMNS", "Name 32"}));
    EXPECT_FALSE(second.contains("Customers"));
    EXPECT_EQ(pageTexts(printer, 4).last(), "FOOTER");

    // Each page is the paper's size.
    auto page = printer.GetPage(3);
    EXPECT_EQ(page->MMWidth(), 21000);
    EXPECT_EQ(page->MMHeight(), 29700);
}

// With Options set to 0, page 1 prints no page header and the last page prints no page footer. The
// 40 records still need two pages, so both rules can be seen.
TEST(ReportEngine, FirstPageHeaderAndLastPageFooterFollowTheOptions)
{
    GridReport r(40);
    r.report->SetOptions(0);
    r.report->Prepare();
    TQRPrinter& printer = *r.report->QRPrinter();
    ASSERT_EQ(printer.PageCount(), 2);
    EXPECT_FALSE(pageTexts(printer, 1).contains("HEADER"));
    EXPECT_TRUE(pageTexts(printer, 1).contains("FOOTER"));
    EXPECT_TRUE(pageTexts(printer, 2).contains("HEADER"));
    EXPECT_FALSE(pageTexts(printer, 2).contains("FOOTER"));
}

TEST(ReportEngine, EmptyDatasetAndLandscape)
{
    GridReport r(0);
    r.report->Prepare();
    EXPECT_EQ(r.report->QRPrinter()->PageCount(), 1); // prints when empty
    EXPECT_TRUE(r.pageOfRecord.empty());

    // With PrintIfEmpty off, an empty dataset produces no page at all.
    r.report->SetPrintIfEmpty(false);
    r.report->Prepare();
    EXPECT_EQ(r.report->QRPrinter()->PageCount(), 0);

    GridReport wide(5);
    // Landscape widens the bands to 297 - 20 = 277 mm, which is 1047 pixels.
    wide.report->Page()->SetOrientation(TQRPrinterOrientation::poLandscape);
    EXPECT_EQ(wide.detail->Width(), 1047); // 277 mm
    wide.report->Prepare();
    auto page = wide.report->QRPrinter()->GetPage(1);
    EXPECT_EQ(page->MMWidth(), 29700);
    EXPECT_EQ(wide.report->QRPrinter()->Orientation(), TQRPrinterOrientation::poLandscape);
}

// A group header prints when KIND changes, and its footer prints before the next group and at the
// end. The sub-detail prints its header, lines and footer after each master record, even with no
// lines, until its PrintIfEmpty is turned off.
TEST(ReportEngine, GroupsSubDetailsAndForcedPages)
{
    TComponent owner;
    auto* master = new TGeneratedDataSet(&owner);
    // Records 1..5 in groups A (1, 2), B (3, 4, 5).
    master->define({{"ID", ftInteger, 0}, {"KIND", ftString, 1}}, 5, [](qint64 i, RowStore& s) {
        s.addInt(i + 1);
        s.addText(i < 2 ? QStringLiteral("A") : QStringLiteral("B"));
    });
    auto* detail = new TGeneratedDataSet(&owner);
    // Record n of the master has n - 1 detail lines (the first has none).
    master->AfterScroll = [master, detail](TDataSet*) {
        const int id = master->FieldByName("ID")->AsInteger();
        detail->Close();
        detail->define({{"LINE", ftInteger, 0}}, id - 1, [id](qint64 i, RowStore& s) { s.addInt(id * 10 + i + 1); });
    };
    auto* report = new TQuickRep(&owner);
    report->SetDataSet(master);
    QStringList log;
    // Every band logs its name as it is about to print, followed by a value from the current
    // record when one is given.
    auto band = [&](auto* b, TQRBandType type, const QString& name, std::function<QString()> what) {
        b->SetBandType(type);
        b->SetHeight(20);
        b->SetParentReport(report);
        b->BeforePrint = [&log, name, what](TQRBand*, bool&) { log << name + (what ? what() : QString()); };
        return b;
    };
    auto* group = band(new TQRGroup(&owner), TQRBandType::rbGroupHeader, "G",
                       [master] { return master->FieldByName("KIND")->AsString(); });
    group->SetExpression("KIND");
    group->SetFooterBand(band(new TQRBand(&owner), TQRBandType::rbGroupFooter, "/G", nullptr));
    band(new TQRBand(&owner), TQRBandType::rbDetail, "M", [master] { return master->FieldByName("ID")->AsString(); });
    auto* sub = band(new TQRSubDetail(&owner), TQRBandType::rbSubDetail, "d",
                     [detail] { return detail->FieldByName("LINE")->AsString(); });
    sub->SetDataSet(detail);
    sub->SetMaster(report);
    sub->SetHeaderBand(band(new TQRBand(&owner), TQRBandType::rbGroupHeader, "H", nullptr));
    sub->SetFooterBand(band(new TQRBand(&owner), TQRBandType::rbGroupFooter, "F", nullptr));

    report->Prepare();
    // Master 1 has no lines, yet its H and F still print. Group A closes with /G before GB starts.
    EXPECT_EQ(log, (QStringList{"GA", "M1", "H", "F", "M2", "H", "d21", "F", "/G", "GB", "M3", "H", "d31", "d32",
                                "F", "M4", "H", "d41", "d42", "d43", "F", "M5", "H", "d51", "d52", "d53", "d54",
                                "F", "/G"}));

    // Without PrintIfEmpty the first record's empty detail prints nothing.
    sub->SetPrintIfEmpty(false);
    log.clear();
    report->Prepare();
    // Master 1 now prints neither header nor footer, so M2 follows M1 directly.
    EXPECT_EQ(log.mid(0, 5), (QStringList{"GA", "M1", "M2", "H", "d21"}));

    // A vetoed band does not print; ForceNewPage gives every master its page.
    sub->SetEnabled(false);
    group->SetEnabled(false);
    // Bands join the report in the order they were attached, which puts this detail at index 2.
    report->Bands()[2]->SetForceNewPage(true); // the master detail band
    log.clear();
    report->Prepare();
    // With the group and the sub-detail switched off and every master forcing a new page, five
    // masters make five pages.
    EXPECT_EQ(report->QRPrinter()->PageCount(), 5);
}

TEST(ReportEngine, APictureDrawnBeforePrintLandsInTheBand)
{
    GridReport r(3);
    auto* image = new TQRImage(&r.owner);
    image->SetParentBand(r.detail);
    image->SetLeft(400);
    image->SetWidth(200);
    image->SetHeight(28);
    image->SetStretch(true);
    // This handler replaces the one GridReport set, so the detail label stays empty. The page's
    // only record texts therefore come from the drawing made in the picture.
    r.detail->BeforePrint = [&r, image](TQRBand*, bool&) {
        TMetafile& mf = image->Picture()->Metafile();
        mf.SetWidth(200);
        mf.SetHeight(28);
        TMetafileCanvas canvas(mf);
        canvas.Brush.Style = TCanvasBrush::bsClear;
        canvas.TextOut(5, 5, QStringLiteral("cell %1").arg(r.data->FieldByName("ID")->AsString()));
    };
    r.report->Prepare();
    const QStringList texts = pageTexts(*r.report->QRPrinter(), 1);
    EXPECT_TRUE(texts.contains("cell 1"));
    EXPECT_TRUE(texts.contains("cell 3"));
}

// Preview returns only after the preview is detached, which the handler below does once the status
// is finished. The 200 records fill six pages with 31 + 5 * 33 = 196 and put the last 4 on a
// seventh page.
TEST(ReportEngine, PreviewReturnsWhenThePreviewIsDetached)
{
    GridReport r(200);
    TQRPreview preview;
    int pagesSeen = 0;
    preview.OnPageAvailable = [&pagesSeen](TQRPreview*, int count) { pagesSeen = count; };
    r.report->OnPreview = [&preview](TQuickRep* report) { preview.SetQRPrinter(report->QRPrinter()); };
    TQRPrinter* printer = r.report->QRPrinter();
    QObject::connect(printer, &TQRPrinter::statusChanged, [&] {
        if (printer->Status() == TQRPrinterStatus::mpFinished)
            QTimer::singleShot(0, [&preview] { preview.SetQRPrinter(nullptr); });
    });
    r.report->Preview();
    EXPECT_EQ(printer->Status(), TQRPrinterStatus::mpFinished);
    EXPECT_EQ(printer->PageCount(), 7);
    EXPECT_EQ(pagesSeen, 7);
    EXPECT_FALSE(printer->Cancelled());
}

// Detaching the preview while record 80 prints cancels the run. Pages 1 to 3 hold 31 + 33 + 33 =
// 97 records, so record 80 falls on page 3 and at most four pages can exist.
TEST(ReportEngine, ClosingThePreviewStopsTheReport)
{
    GridReport r(1000);
    TQRPreview preview;
    r.report->OnPreview = [&preview](TQuickRep* report) { preview.SetQRPrinter(report->QRPrinter()); };
    r.detail->BeforePrint = [&r, &preview](TQRBand*, bool&) {
        if (r.report->RecordNumber() == 80)
            preview.SetQRPrinter(nullptr); // the window closes
    };
    r.report->Preview();
    TQRPrinter* printer = r.report->QRPrinter();
    EXPECT_TRUE(printer->Cancelled());
    EXPECT_LE(printer->PageCount(), 4);
    EXPECT_LT(r.report->RecordNumber(), 1000);
}

TEST(ReportEngine, AGeneratedReportSavesAndLoadsAsAFile)
{
    // The page count, the paper and page 2's texts must all survive the save and reload unchanged.
    GridReport r(150);
    r.report->Prepare();
    QTemporaryDir dir;
    const QString path = dir.filePath("Customers.QVR");
    r.report->QRPrinter()->SaveReportFile(path);
    TQRPrinter viewer;
    viewer.LoadReportFile(path);
    EXPECT_EQ(viewer.PageCount(), r.report->QRPrinter()->PageCount());
    EXPECT_EQ(viewer.PaperSize(), TQRPaperSize::A4Small);
    EXPECT_EQ(pageTexts(viewer, 2), pageTexts(*r.report->QRPrinter(), 2));
}

TEST(ReportEngine, PublishedPropertiesAreDeclared)
{
    // Report classes must be found in the registry by name, and class info must list published
    // properties, including inherited ones. Setting a property through the table must change the
    // object.
    RegisterReportClasses();
    for (const char* name : {"TQuickRep", "TQRBand", "TQRSubDetail", "TQRGroup", "TQRLabel", "TQRSysData", "TQRShape",
                             "TQRImage"})
        EXPECT_NE(TClassRegistry::find(name), nullptr) << name;
    const TClassInfo& rep = TQuickRep::staticClassInfo();
    for (const char* p : {"DataSet", "Font", "Options", "Page", "PrintIfEmpty", "ReportTitle", "OnPreview"})
        EXPECT_NE(rep.findProperty(p), nullptr) << p;
    EXPECT_NE(TQRSubDetail::staticClassInfo().findProperty("BandType"), nullptr); // inherited
    EXPECT_NE(TQRShape::staticClassInfo().findProperty("Pen"), nullptr);

    // Setting through the table acts on the object.
    TComponent owner;
    auto* band = new TQRBand(&owner);
    TQRBand::staticClassInfo().findProperty("Height")->set(*band, QVariant(77));
    TQRBand::staticClassInfo().findProperty("BandType")->set(*band, QVariant(int(TQRBandType::rbPageFooter)));
    EXPECT_EQ(band->Height(), 77);
    EXPECT_EQ(band->BandType(), TQRBandType::rbPageFooter);
    auto* report = new TQuickRep(&owner);
    // Options is set through the table as the plain number 3, which must equal the two flags
    // combined.
    TQuickRep::staticClassInfo().findProperty("Options")->set(*report, QVariant(quint32(3)));
    EXPECT_EQ(report->Options(), quint32(TQuickRep::FirstPageHeader | TQuickRep::LastPageFooter));
}
