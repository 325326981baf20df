/*
 * Defines the name tables of the report's enumerated properties and registers the published
 * properties of pens, brushes and the page, with their defaults. These defaults agree with the
 * fields' initial values in the class declarations. The page also turns its paper size and
 * orientation into the dimensions of the paper as it lies.
 */
#include "platform/report/QRStyles.h"

#include "platform/classlib/ClassInfo.h"

const TEnumInfo& qrPaperSizeEnumInfo()
{
    static const TEnumInfo info{QStringLiteral("TQRPaperSize"),
                                {"Default", "Letter", "LetterSmall", "Tabloid", "Ledger", "Legal", "Statement",
                                 "Executive", "A3", "A4", "A4Small", "A5", "B4", "B5", "Folio", "Quarto", "qr10X14",
                                 "qr11X17", "Note", "Env9", "Env10", "Env11", "Env12", "Env14", "CSheet", "DSheet",
                                 "ESheet", "Custom"}};
    return info;
}

const TEnumInfo& qrOrientationEnumInfo()
{
    static const TEnumInfo info{QStringLiteral("TPrinterOrientation"), {"poPortrait", "poLandscape"}};
    return info;
}

const TEnumInfo& qrPenStyleEnumInfo()
{
    // Names go by position: the pen's Style property is an integer, so the n-th name is value n.
    // The brush table works the same way.
    static const TEnumInfo info{QStringLiteral("TPenStyle"),
                                {"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear", "psInsideFrame"}};
    return info;
}

const TEnumInfo& qrBrushStyleEnumInfo()
{
    static const TEnumInfo info{QStringLiteral("TBrushStyle"),
                                {"bsSolid", "bsClear", "bsHorizontal", "bsVertical", "bsFDiagonal", "bsBDiagonal",
                                 "bsCross", "bsDiagCross"}};
    return info;
}

// Pen defaults are black, the first style (psSolid) and width 1; the brush defaults to white.
QV_DEFINE_CLASS(TQRPen, TPersistent, [](auto& b) {
    b.intIdent("Color", colorIdentMap(), &TQRPen::Color, &TQRPen::SetColor, clBlack);
    b.enumeration("Style", qrPenStyleEnumInfo(), &TQRPen::Style, &TQRPen::SetStyle, std::optional<int>(0));
    b.integer("Width", &TQRPen::Width, &TQRPen::SetWidth, 1);
})

QV_DEFINE_CLASS(TQRBrush, TPersistent, [](auto& b) {
    b.intIdent("Color", colorIdentMap(), &TQRBrush::Color, &TQRBrush::SetColor, clWhite);
    b.enumeration("Style", qrBrushStyleEnumInfo(), &TQRBrush::Style, &TQRBrush::SetStyle, std::optional<int>(0));
})

QV_DEFINE_CLASS(TQRPage, TPersistent, [](auto& b) {
    b.enumeration("PaperSize", qrPaperSizeEnumInfo(), &TQRPage::PaperSize, &TQRPage::SetPaperSize,
                  std::optional<TQRPaperSize>(TQRPaperSize::A4));
    b.enumeration("Orientation", qrOrientationEnumInfo(), &TQRPage::Orientation, &TQRPage::SetOrientation,
                  std::optional<TQRPrinterOrientation>(TQRPrinterOrientation::poPortrait));
    b.floating("TopMargin", &TQRPage::TopMargin, &TQRPage::SetTopMargin, 10.0);
    b.floating("BottomMargin", &TQRPage::BottomMargin, &TQRPage::SetBottomMargin, 10.0);
    b.floating("LeftMargin", &TQRPage::LeftMargin, &TQRPage::SetLeftMargin, 10.0);
    b.floating("RightMargin", &TQRPage::RightMargin, &TQRPage::SetRightMargin, 10.0);
    b.floating("Width", &TQRPage::Width, &TQRPage::SetWidth, 210.0);
    b.floating("Length", &TQRPage::Length, &TQRPage::SetLength, 297.0);
})

double TQRPage::PaperWidthMM() const
{
    // Custom paper uses the stored width and length; any other size lets QRPaperSizeMM overwrite w
    // and h.
    double w = m_width, h = m_length;
    if (m_paperSize != TQRPaperSize::Custom)
        QRPaperSizeMM(m_paperSize, w, h);
    // Landscape swaps the sides: custom paper of 210 × 297 gives a width of 297 and a length of
    // 210.
    return m_orientation == TQRPrinterOrientation::poLandscape ? h : w;
}

double TQRPage::PaperLengthMM() const
{
    double w = m_width, h = m_length;
    if (m_paperSize != TQRPaperSize::Custom)
        QRPaperSizeMM(m_paperSize, w, h);
    return m_orientation == TQRPrinterOrientation::poLandscape ? w : h;
}

// Millimetres to pixels at emf::kReportDpi, left unrounded; QuickRep rounds the result.
double TQRPage::PixelsOf(double mm) const { return mm * emf::kReportDpi / 25.4; }
