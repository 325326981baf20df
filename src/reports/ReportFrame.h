#pragma once
// The frame the program's reports share: the report's own settings (Arial
// -13, first-page header and last-page footer, A4 portrait with margins of
// 10 mm, millimetres, printed also when empty), the page header with the
// logo, the report's title, the page label and number and the date and
// time over a rule, the title band, and the page footer with its rule and
// the generated-by line. The logo comes from "RepLogo.Ini" in the Res
// folder beside the program.

#include <QString>

class TComponent;
class TQRBand;
class TQRImage;
class TQRLabel;
class TQRShape;
class TQRSysData;
class TQuickRep;

struct TReportFrame {
    TQRBand* PageHeaderBand = nullptr;
    TQRImage* QRImageLogo = nullptr;
    TQRSysData* QRSysDataTit = nullptr;
    TQRLabel* QRLabelPag = nullptr;
    TQRSysData* QRSysDataPag = nullptr;
    TQRSysData* QRSysDataTime = nullptr;
    TQRShape* QRShapeTop = nullptr;
    TQRBand* TitleBand = nullptr;
    TQRSysData* QRSysDataTitle = nullptr;
    TQRBand* PageFooterBand = nullptr;
    TQRShape* QRShapeBot = nullptr;
    TQRLabel* QRLabel3 = nullptr;

    // Sets the report up and adds the frame's bands and controls to it, as
    // designed; they are owned by `owner`.
    static TReportFrame Create(TComponent* owner, TQuickRep* report);

    // Reads "RepLogo.Ini" of `resFolder`; when it names a picture file that
    // exists there, the logo takes that picture and size and the page
    // header makes room for it. Without the file, or the picture, the
    // header stays as designed. A picture that cannot be read raises
    // EReadError.
    void LoadReportLogo(const QString& resFolder);
    // The rules and the big title as wide as their bands.
    void FitWidths();
};

// The Res folder beside the program.
QString ReportResFolder();
// The line at the foot of every page.
QString ReportGeneratedByText();
