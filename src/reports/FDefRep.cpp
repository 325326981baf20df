/*
 * Builds a ready-made report of a dataset's fields. The report has a column header band and a
 * detail band, each holding one picture that the record painter draws. The constructor creates the
 * report, its frame, both bands with their images and the painter with its default fonts and
 * spacing. It also hooks the detail band's before-print event and the report's preview event. A
 * caller sets the dataset, title, orientation and painter properties, then RunReport calls
 * PrepareReport, which sizes the bands to the painter's measures, before the preview opens.
 */
#include "reports/FDefRep.h"

#include "core/Util.h"
#include "platform/dbengine/DataSet.h"
#include "platform/report/QRBands.h"
#include "platform/report/QRControls.h"
#include "platform/report/QuickRep.h"
#include "reports/DBRecPnt.h"
#include "reports/FPreview.h"

#include <QFileInfo>

namespace {
// Space left above the column titles in their band.
constexpr int kHeaderSpace = 4;
}

TFormDefaultReport::TFormDefaultReport(TComponent* owner) : TComponent(owner)
{
    // The report is created before the frame because the frame is made for this report.
    QuickReport = new TQuickRep(this);
    QuickReport->SetName(QStringLiteral("QuickReport"));
    Frame = TReportFrame::Create(this, QuickReport);

    ColumnHeaderBand = new TQRBand(this);
    ColumnHeaderBand->SetName(QStringLiteral("ColumnHeaderBand"));
    ColumnHeaderBand->SetBandType(TQRBandType::rbColumnHeader);
    // The heights given here are only starting values: PrepareReport replaces both band heights
    // with the painter's measures.
    ColumnHeaderBand->SetHeight(31);
    ColumnHeaderBand->SetParentReport(QuickReport);
    QRImageHeader = new TQRImage(this);
    QRImageHeader->SetName(QStringLiteral("QRImageHeader"));
    // The header image starts kHeaderSpace below the band's top, so PrepareReport makes the band
    // that much taller than the title row. With a title row of 20, for example, the band is 24 and
    // the image fills 4 to 24.
    QRImageHeader->SetTop(kHeaderSpace);
    QRImageHeader->SetParentBand(ColumnHeaderBand);

    DetailBand = new TQRBand(this);
    DetailBand->SetName(QStringLiteral("DetailBand"));
    DetailBand->SetBandType(TQRBandType::rbDetail);
    DetailBand->SetHeight(28);
    DetailBand->SetParentReport(QuickReport);
    QRImageRec = new TQRImage(this);
    QRImageRec->SetName(QStringLiteral("QRImageRec"));
    QRImageRec->SetParentBand(DetailBand);

    DBRecordPainter = new TDBRecordPainter(this);
    DBRecordPainter->SetName(QStringLiteral("DBRecordPainter"));
    DBRecordPainter->SetColorHead(clWhite);
    DBRecordPainter->SetColorRec(clWhite);
    DBRecordPainter->FontHead()->SetName(QStringLiteral("Arial"));
    DBRecordPainter->FontHead()->SetHeight(-11);
    DBRecordPainter->FontHead()->SetStyle({fsBold});
    DBRecordPainter->FontRec()->SetName(QStringLiteral("Arial"));
    DBRecordPainter->FontRec()->SetHeight(-11);
    DBRecordPainter->FontRec()->SetStyle({});
    DBRecordPainter->SetHOffSet(10);
    DBRecordPainter->SetVOffSet(6);
    DBRecordPainter->SetBandOffSet(0);
    DBRecordPainter->SetCellBorder(0);
    DBRecordPainter->SetSizeOnHead(true);
    DBRecordPainter->SetSizeOnRec(true);
    DBRecordPainter->SetGridOnHead(false);
    DBRecordPainter->SetGridOnRec(false);
    DBRecordPainter->SetShortTitle(false);
    DBRecordPainter->SetListPaint(false);
    DBRecordPainter->SetPaintHead(true);
    DBRecordPainter->SetMaxSizeToCent(5);
    DBRecordPainter->SetPaintMode(TRecPaintMode::rpmNormal);
    DBRecordPainter->TitleList()->Add(QString());

    // Each detail band that prints first has the painter redraw the record picture, and previews
    // go to the program's preview window rather than the report's own.
    DetailBand->BeforePrint = [this](TQRBand* sender, bool& print) { DetailBandBeforePrint(sender, print); };
    QuickReport->OnPreview = [this](TQuickRep* report) { QuickReportPreview(report); };
}

TFormDefaultReport::~TFormDefaultReport() = default;

// The pointer is kept in step with the dataset's life through Notification below.
void TFormDefaultReport::SetReportDataSet(TDataSet* dataSet) { setReference(m_reportDataSet, dataSet); }

void TFormDefaultReport::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    // Clearing the pointer when the dataset goes away keeps a later PrepareReport from handing a
    // removed dataset to the report and painter.
    if (operation == TOperation::Remove && component == m_reportDataSet)
        m_reportDataSet = nullptr;
}

// An empty folder means none was set, so the program's own report resource folder is used.
QString TFormDefaultReport::ResFolder() const { return m_resFolder.isEmpty() ? ReportResFolder() : m_resFolder; }

void TFormDefaultReport::LoadReportFiles()
{
    const QString folder = ResFolder();
    Frame.LoadReportLogo(folder);
    const QString shortTitles = JoinPath(folder, QStringLiteral("ShortCap.TXT"));
    // The short titles file is optional; when it is missing, the painter's short title list is
    // left as it was.
    if (QFileInfo(shortTitles).isFile())
        DBRecordPainter->ShortTitleList()->LoadFromFile(shortTitles);
}

void TFormDefaultReport::PrepareReport()
{
    QuickReport->SetDataSet(m_reportDataSet);
    QuickReport->SetReportTitle(m_title);
    DBRecordPainter->SetDataSet(m_reportDataSet);
    QuickReport->Page()->SetOrientation(m_landscape ? TQRPrinterOrientation::poLandscape
                                                    : TQRPrinterOrientation::poPortrait);
    LoadReportFiles();

    // The band's width is read before the painter prepares, so both pictures are drawn to the
    // width the bands will print at.
    const int width = ColumnHeaderBand->Width();
    QRImageHeader->SetWidth(width);
    QRImageHeader->Picture()->Clear(); // cards have no title row: no picture of an earlier run
    // PrepareBands must run before the two height reads below, because TitleRowHeight and
    // RecordHeight report the measures of what it prepared.
    DBRecordPainter->PrepareBands(QRImageHeader->Picture(), QRImageRec->Picture(), width);

    const int titleHeight = DBRecordPainter->TitleRowHeight();
    ColumnHeaderBand->SetHeight(titleHeight + kHeaderSpace);
    QRImageHeader->SetHeight(titleHeight);
    // The width is set again from the band after the height change, so the image matches the band
    // as it now stands.
    QRImageHeader->SetWidth(ColumnHeaderBand->Width());

    const int recordHeight = DBRecordPainter->RecordHeight();
    DetailBand->SetHeight(recordHeight);
    QRImageRec->SetHeight(recordHeight);
    QRImageRec->SetWidth(DetailBand->Width());

    // Both images are stretched to their bounds and not centred, so each picture fills its band
    // exactly.
    for (TQRImage* image : {QRImageHeader, QRImageRec}) {
        image->SetCenter(false);
        image->SetStretch(true);
    }
    // The frame fits its widths last, after every band has its final size.
    Frame.FitWidths();
}

void TFormDefaultReport::RunReport()
{
    PrepareReport();
    // The preview runs through the report's OnPreview hook, which the constructor sends to
    // QuickReportPreview.
    QuickReport->Preview();
}

void TFormDefaultReport::DetailBandBeforePrint(TQRBand* sender, bool& printBand)
{
    (void)sender, (void)printBand;
    // The record picture is redrawn for the dataset's current record before each detail band
    // prints. printBand is never changed, so every record prints.
    DBRecordPainter->PaintRecord(QRImageRec->Picture(), QRImageRec->Width());
}

void TFormDefaultReport::QuickReportPreview(TQuickRep* report) { FormReportPreview()->ShowReport(report); }
