/*
 * Builds the header, title and footer shared by the program's reports onto a TQuickRep. Create
 * sets the report's page options, creates each band and control under owner, and returns their
 * pointers in a TReportFrame. LoadReportLogo and FitWidths work only through those pointers, so
 * both need a frame from Create. LoadReportLogo moves the header's controls around a logo sized
 * from RepLogo.Ini, and FitWidths stretches the rules and big title to their bands again.
 */
#include "reports/ReportFrame.h"

#include "core/Util.h"
#include "platform/report/QRBands.h"
#include "platform/report/QRControls.h"
#include "platform/report/QuickRep.h"
#include "reports/IniFile.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

// Owner and parent differ: owner holds the band, while SetParentReport places it in report;
// addControl does the same for a control and its band.
TQRBand* addBand(TComponent* owner, TQuickRep* report, const QString& name, TQRBandType type, int height)
{
    auto* band = new TQRBand(owner);
    band->SetName(name);
    band->SetBandType(type);
    band->SetHeight(height);
    band->SetParentReport(report);
    return band;
}

template <class T>
T* addControl(TComponent* owner, TQRBand* band, const QString& name)
{
    auto* control = new T(owner);
    control->SetName(name);
    control->SetParentBand(band);
    return control;
}

// Arial 8, with the style replaced rather than added to, so a plain call clears any bold or italic
// set before.
void setSmallFont(TQRPrintable* control, bool italic)
{
    control->Font()->SetName(QStringLiteral("Arial"));
    control->Font()->SetSize(8);
    control->Font()->SetStyle(italic ? TFontStyles{fsItalic} : TFontStyles{});
}

// Right-aligned to its band at `top`.
void alignRight(TQRPrintable* control, int top)
{
    control->SetAlignment(TQRAlignment::taRightJustify);
    control->SetAlignToBand(true);
    control->SetTop(top);
    control->SetTransparent(true);
}

} // namespace

TReportFrame TReportFrame::Create(TComponent* owner, TQuickRep* report)
{
    report->Font()->SetName(QStringLiteral("Arial"));
    report->Font()->SetHeight(-13);
    report->SetOptions(TQuickRep::FirstPageHeader | TQuickRep::LastPageFooter);
    report->Page()->SetPaperSize(TQRPaperSize::A4);
    report->Page()->SetOrientation(TQRPrinterOrientation::poPortrait);
    report->Page()->SetTopMargin(10);
    report->Page()->SetBottomMargin(10);
    report->Page()->SetLeftMargin(10);
    report->Page()->SetRightMargin(10);
    report->SetUnit(TQuickRep::Units::MM);
    report->SetPrintIfEmpty(true);

    TReportFrame f;
    // Header height 51 holds the 39-high logo and, below it at 40, the 5-high rule.
    f.PageHeaderBand = addBand(owner, report, QStringLiteral("PageHeaderBand"), TQRBandType::rbPageHeader, 51);
    f.QRImageLogo = addControl<TQRImage>(owner, f.PageHeaderBand, QStringLiteral("QRImageLogo"));
    f.QRImageLogo->SetLeft(0);
    f.QRImageLogo->SetTop(0);
    f.QRImageLogo->SetWidth(45);
    f.QRImageLogo->SetHeight(39);
    f.QRImageLogo->SetStretch(true);

    f.QRSysDataTit = addControl<TQRSysData>(owner, f.PageHeaderBand, QStringLiteral("QRSysDataTit"));
    f.QRSysDataTit->SetData(TQRSysDataType::qrsReportTitle);
    setSmallFont(f.QRSysDataTit, true);
    f.QRSysDataTit->SetLeft(64);
    f.QRSysDataTit->SetTop(22);
    f.QRSysDataTit->SetAutoSize(true);
    f.QRSysDataTit->SetTransparent(true);

    f.QRLabelPag = addControl<TQRLabel>(owner, f.PageHeaderBand, QStringLiteral("QRLabelPag"));
    // Label and page number share top 16 and the right edge, so the number is drawn over the
    // label's trailing spaces; both are transparent, so neither hides the other.
    f.QRLabelPag->SetCaption(QStringLiteral("Pagina:         "));
    setSmallFont(f.QRLabelPag, false);
    alignRight(f.QRLabelPag, 16);

    f.QRSysDataPag = addControl<TQRSysData>(owner, f.PageHeaderBand, QStringLiteral("QRSysDataPag"));
    f.QRSysDataPag->SetData(TQRSysDataType::qrsPageNumber);
    setSmallFont(f.QRSysDataPag, false);
    alignRight(f.QRSysDataPag, 16);

    f.QRSysDataTime = addControl<TQRSysData>(owner, f.PageHeaderBand, QStringLiteral("QRSysDataTime"));
    f.QRSysDataTime->SetData(TQRSysDataType::qrsDateTime);
    setSmallFont(f.QRSysDataTime, false);
    alignRight(f.QRSysDataTime, 0);

    f.QRShapeTop = addControl<TQRShape>(owner, f.PageHeaderBand, QStringLiteral("QRShapeTop"));
    f.QRShapeTop->SetShape(TQRShapeType::qrsRectangle);
    f.QRShapeTop->SetLeft(0);
    f.QRShapeTop->SetTop(40);
    f.QRShapeTop->SetHeight(5);
    // The width is taken from the band as it is now; FitWidths sets it again once band widths
    // change.
    f.QRShapeTop->SetWidth(f.PageHeaderBand->Width());

    f.TitleBand = addBand(owner, report, QStringLiteral("TitleBand"), TQRBandType::rbTitle, 48);
    f.QRSysDataTitle = addControl<TQRSysData>(owner, f.TitleBand, QStringLiteral("QRSysDataTitle"));
    f.QRSysDataTitle->SetData(TQRSysDataType::qrsReportTitle);
    f.QRSysDataTitle->SetAlignment(TQRAlignment::taCenter);
    f.QRSysDataTitle->Font()->SetName(QStringLiteral("Times New Roman"));
    f.QRSysDataTitle->Font()->SetSize(14);
    f.QRSysDataTitle->Font()->SetStyle({fsBold, fsItalic});
    f.QRSysDataTitle->SetLeft(0);
    f.QRSysDataTitle->SetTop(12);
    f.QRSysDataTitle->SetHeight(24);
    f.QRSysDataTitle->SetWidth(f.TitleBand->Width());
    f.QRSysDataTitle->SetTransparent(true);

    // Footer height 40: rule at top 12, generated-by line right-aligned at 20 in small italics.
    f.PageFooterBand = addBand(owner, report, QStringLiteral("PageFooterBand"), TQRBandType::rbPageFooter, 40);
    f.QRShapeBot = addControl<TQRShape>(owner, f.PageFooterBand, QStringLiteral("QRShapeBot"));
    f.QRShapeBot->SetShape(TQRShapeType::qrsRectangle);
    f.QRShapeBot->SetLeft(0);
    f.QRShapeBot->SetTop(12);
    f.QRShapeBot->SetHeight(5);
    f.QRShapeBot->SetWidth(f.PageFooterBand->Width());

    f.QRLabel3 = addControl<TQRLabel>(owner, f.PageFooterBand, QStringLiteral("QRLabel3"));
    f.QRLabel3->SetCaption(ReportGeneratedByText());
    setSmallFont(f.QRLabel3, true);
    alignRight(f.QRLabel3, 20);
    return f;
}

void TReportFrame::LoadReportLogo(const QString& resFolder)
{
    const QString iniPath = JoinPath(resFolder, QStringLiteral("RepLogo.Ini"));
    // Without RepLogo.Ini the designed header is left untouched; an empty or missing FileName does
    // the same at the check below.
    if (!QFileInfo(iniPath).isFile())
        return;
    const TIniFile ini(iniPath);
    const QString section = QStringLiteral("ReportLogo");
    const QString fileName = ini.ReadString(section, QStringLiteral("FileName"), QString());
    // Example: with Width and Height missing or not numbers, the sizes are 150 and 60. The header
    // then grows to 76 and the rule moves to 61. The small title moves to top 39 and left 170, and
    // the page label and number to 37. The date and time stay at top 0.
    const int width = ini.ReadInteger(section, QStringLiteral("Width"), 150);
    const int height = ini.ReadInteger(section, QStringLiteral("Height"), 60);
    const QString picturePath = JoinPath(resFolder, fileName);
    if (fileName.isEmpty() || !QFileInfo(picturePath).isFile())
        return;
    // The picture is read first: a file that cannot be read changes nothing.
    QRImageLogo->Picture()->LoadFromFile(picturePath);
    QRImageLogo->SetWidth(width);
    QRImageLogo->SetHeight(height);
    PageHeaderBand->SetHeight(height + 16);
    QRShapeTop->SetTop(height + 1);
    QRSysDataTit->SetTop(height - 21);
    QRSysDataTit->SetLeft(width + 20);
    QRLabelPag->SetTop(height - 23);
    QRSysDataPag->SetTop(height - 23);
}

// Only the two rules and the big title get widths here; the right-aligned controls follow their
// band through AlignToBand.
void TReportFrame::FitWidths()
{
    QRShapeTop->SetWidth(PageHeaderBand->Width());
    QRShapeBot->SetWidth(PageFooterBand->Width());
    QRSysDataTitle->SetWidth(TitleBand->Width());
}

// Res beside the executable, wherever the program is started from.
QString ReportResFolder() { return JoinPath(QCoreApplication::applicationDirPath(), QStringLiteral("Res")); }

QString ReportGeneratedByText()
{
    // QUARVEL_VERSION is expanded at build time and must be a string literal for QStringLiteral.
    return QStringLiteral("Report generated by Quarvel %1").arg(QStringLiteral(QUARVEL_VERSION));
}
