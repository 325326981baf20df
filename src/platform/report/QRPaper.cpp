/*
 * Holds a table of paper sizes in millimetres, one row per TQRPaperSize value, where value v is
 * row v - 1. QRPaperSizeMM and QRPaperName look a size up by that value and fall back for values
 * outside the table. GuessQRPaper maps a frame size back to a row by comparing whole 4 mm units in
 * both orientations.
 */
#include "platform/report/QRPaper.h"

#include <cmath>

namespace {
using P = TQRPaperSize;
const TQRPaperRow kRows[kQRPaperRows] = {
    {P::Letter, "Letter", 215.9, 279.4},   {P::LetterSmall, "LetterSmall", 215.9, 279.4},
    {P::Tabloid, "Tabloid", 279.4, 431.8}, {P::Ledger, "Ledger", 431.8, 279.4},
    {P::Legal, "Legal", 215.9, 355.6},     {P::Statement, "Statement", 139.7, 215.9},
    {P::Executive, "Executive", 190.5, 254.0}, {P::A3, "A3", 297.0, 420.0},
    {P::A4, "A4", 210.0, 297.0},           {P::A4Small, "A4Small", 210.0, 297.0},
    {P::A5, "A5", 148.0, 210.0},           {P::B4, "B4", 250.0, 354.0},
    {P::B5, "B5", 182.0, 257.0},           {P::Folio, "Folio", 215.9, 330.2},
    {P::Quarto, "Quarto", 215.0, 275.0},   {P::qr10X14, "qr10X14", 254.0, 355.6},
    {P::qr11X17, "qr11X17", 279.4, 431.8}, {P::Note, "Note", 215.9, 279.0},
    {P::Env9, "Env9", 98.43, 225.4},       {P::Env10, "Env10", 104.8, 241.3},
    {P::Env11, "Env11", 114.3, 263.5},     {P::Env12, "Env12", 101.6, 279.4},
    {P::Env14, "Env14", 127.0, 292.1},     {P::CSheet, "CSheet", 100.0, 100.0},
    {P::DSheet, "DSheet", 100.0, 100.0},   {P::ESheet, "ESheet", 100.0, 100.0},
};

// The small epsilon stops a quotient that floating point puts just below a whole number from
// dropping a unit. For example, 210.0 gives 52 and 297.0 gives 74.
int units(double mm) { return int(std::trunc(mm / 4.0 + 1e-9)); }
} // namespace

const TQRPaperRow* QRPaperTable() { return kRows; }

void QRPaperSizeMM(TQRPaperSize size, double& widthMM, double& heightMM)
{
    const int row = int(size);
    if (row >= 1 && row <= kQRPaperRows) {
        widthMM = kRows[row - 1].widthMM;
        heightMM = kRows[row - 1].heightMM;
    } else {
        // A value with no row gets 210 × 297.
        widthMM = 210.0;
        heightMM = 297.0;
    }
}

QString QRPaperName(TQRPaperSize size)
{
    const int row = int(size);
    if (row >= 1 && row <= kQRPaperRows)
        return QString::fromLatin1(kRows[row - 1].name);
    return size == TQRPaperSize::Custom ? QStringLiteral("Custom") : QStringLiteral("Default");
}

bool GuessQRPaper(int width, int height, TQRPaperSize& size, TQRPrinterOrientation& orientation)
{
    // The page's pixels at 96 per inch, divided by the pixels per tenth of
    // a millimetre and by 40, are the frame's hundredths divided by 400;
    // taken from the frame itself no pixel rounding can shift a unit.
    const int w = width / 400;
    // An A4 frame of 21000 × 29700 gives 52 × 74, matching units(210.0) and units(297.0).
    const int h = height / 400;
    bool matched = false;
    // The loop does not stop at a match, so the last matching row wins; Letter, LetterSmall and
    // Note all give 53 × 69, and Note is reported.
    for (const TQRPaperRow& row : kRows) {
        if (w == units(row.widthMM) && h == units(row.heightMM)) {
            size = row.size;
            orientation = TQRPrinterOrientation::poPortrait;
            matched = true;
        }
        // A square row matches both tests, and since landscape is set second it stands.
        if (h == units(row.widthMM) && w == units(row.heightMM)) {
            size = row.size;
            orientation = TQRPrinterOrientation::poLandscape;
            matched = true;
        }
    }
    return matched;
}
