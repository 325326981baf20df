#pragma once
// Paper sizes of the report pack and the guess of a saved report's paper
// from the size of its first page.

#include <QString>

enum class TQRPaperSize {
    Default = 0, Letter, LetterSmall, Tabloid, Ledger, Legal, Statement, Executive, A3, A4, A4Small, A5,
    B4, B5, Folio, Quarto, qr10X14, qr11X17, Note, Env9, Env10, Env11, Env12, Env14, CSheet, DSheet,
    ESheet, Custom
};

enum class TQRPrinterOrientation { poPortrait, poLandscape };

struct TQRPaperRow {
    TQRPaperSize size;
    const char* name;
    double widthMM;
    double heightMM;
};

// Rows 1 to 26 (index 0 is row 1).
const TQRPaperRow* QRPaperTable();
constexpr int kQRPaperRows = 26;

// The paper's width and height in millimetres, portrait; A4 for Default
// and Custom.
void QRPaperSizeMM(TQRPaperSize size, double& widthMM, double& heightMM);
QString QRPaperName(TQRPaperSize size);

// The paper guess from a page of `width` x `height` (0.01 mm): both sides
// in whole units of 4 mm are compared with every row in order, portrait
// then landscape, a later match replacing an earlier one. Leaves `size`
// and `orientation` alone when no row matches; returns whether one did.
bool GuessQRPaper(int width, int height, TQRPaperSize& size, TQRPrinterOrientation& orientation);
