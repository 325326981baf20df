#pragma once
// Constants and plain value types of enhanced metafiles (EMF): record
// types, stock objects, GDI modes, and the logical pen, brush and font that
// the records carry. Shared by the writer, the checker and the player.

#include <QColor>
#include <QString>
#include <QtGlobal>

namespace emf {

// Record types used by our pages or drawn by the player.
enum RecordType : quint32 {
    EMR_HEADER = 1,
    EMR_POLYBEZIER = 2,
    EMR_POLYGON = 3,
    EMR_POLYLINE = 4,
    EMR_POLYBEZIERTO = 5,
    EMR_POLYLINETO = 6,
    EMR_POLYPOLYLINE = 7,
    EMR_POLYPOLYGON = 8,
    EMR_SETWINDOWEXTEX = 9,
    EMR_SETWINDOWORGEX = 10,
    EMR_SETVIEWPORTEXTEX = 11,
    EMR_SETVIEWPORTORGEX = 12,
    EMR_EOF = 14,
    EMR_SETPIXELV = 15,
    EMR_SETMAPMODE = 17,
    EMR_SETBKMODE = 18,
    EMR_SETPOLYFILLMODE = 19,
    EMR_SETROP2 = 20,
    EMR_SETSTRETCHBLTMODE = 21,
    EMR_SETTEXTALIGN = 22,
    EMR_SETTEXTCOLOR = 24,
    EMR_SETBKCOLOR = 25,
    EMR_MOVETOEX = 27,
    EMR_EXCLUDECLIPRECT = 29,
    EMR_INTERSECTCLIPRECT = 30,
    EMR_SCALEVIEWPORTEXTEX = 31,
    EMR_SCALEWINDOWEXTEX = 32,
    EMR_SAVEDC = 33,
    EMR_RESTOREDC = 34,
    EMR_SETWORLDTRANSFORM = 35,
    EMR_MODIFYWORLDTRANSFORM = 36,
    EMR_SELECTOBJECT = 37,
    EMR_CREATEPEN = 38,
    EMR_CREATEBRUSHINDIRECT = 39,
    EMR_DELETEOBJECT = 40,
    EMR_ELLIPSE = 42,
    EMR_RECTANGLE = 43,
    EMR_ROUNDRECT = 44,
    EMR_ARC = 45,
    EMR_CHORD = 46,
    EMR_PIE = 47,
    EMR_LINETO = 54,
    EMR_ARCTO = 55,
    EMR_EXTSELECTCLIPRGN = 75,
    EMR_BITBLT = 76,
    EMR_STRETCHBLT = 77,
    EMR_SETDIBITSTODEVICE = 80,
    EMR_STRETCHDIBITS = 81,
    EMR_EXTCREATEFONTINDIRECTW = 82,
    EMR_EXTTEXTOUTA = 83,
    EMR_EXTTEXTOUTW = 84,
    EMR_POLYBEZIER16 = 85,
    EMR_POLYGON16 = 86,
    EMR_POLYLINE16 = 87,
    EMR_POLYBEZIERTO16 = 88,
    EMR_POLYLINETO16 = 89,
    EMR_POLYPOLYLINE16 = 90,
    EMR_POLYPOLYGON16 = 91,
    EMR_EXTCREATEPEN = 95,
};

// The signature " EMF" at offset 40 of the header record.
constexpr quint32 kSignature = 0x464D4520;
constexpr quint32 kVersion = 0x00010000;
// Size of the header record we write (with both header extensions).
constexpr quint32 kHeaderSize = 108;
// Smallest header record a reader accepts (the base header without extensions).
constexpr quint32 kMinHeaderSize = 88;

// Stock objects are selected with this bit set in the handle.
constexpr quint32 kStockObject = 0x80000000u;
enum StockObject : quint32 {
    WHITE_BRUSH = 0, LTGRAY_BRUSH = 1, GRAY_BRUSH = 2, DKGRAY_BRUSH = 3, BLACK_BRUSH = 4,
    NULL_BRUSH = 5, WHITE_PEN = 6, BLACK_PEN = 7, NULL_PEN = 8, OEM_FIXED_FONT = 10,
    ANSI_FIXED_FONT = 11, ANSI_VAR_FONT = 12, SYSTEM_FONT = 13, DEVICE_DEFAULT_FONT = 14,
    DEFAULT_PALETTE = 15, SYSTEM_FIXED_FONT = 16, DEFAULT_GUI_FONT = 17, DC_BRUSH = 18,
    DC_PEN = 19,
};

enum BkMode : quint32 { TRANSPARENT = 1, OPAQUE = 2 };
enum PolyFillMode : quint32 { ALTERNATE = 1, WINDING = 2 };
enum MapMode : quint32 {
    MM_TEXT = 1, MM_LOMETRIC = 2, MM_HIMETRIC = 3, MM_LOENGLISH = 4, MM_HIENGLISH = 5,
    MM_TWIPS = 6, MM_ISOTROPIC = 7, MM_ANISOTROPIC = 8,
};
// Text alignment bits.
enum TextAlign : quint32 {
    TA_NOUPDATECP = 0, TA_UPDATECP = 1, TA_LEFT = 0, TA_RIGHT = 2, TA_CENTER = 6,
    TA_TOP = 0, TA_BOTTOM = 8, TA_BASELINE = 24,
};
// ExtTextOut options.
enum TextOutOption : quint32 { ETO_OPAQUE = 0x2, ETO_CLIPPED = 0x4, ETO_GLYPH_INDEX = 0x10 };
enum PenStyle : quint32 {
    PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_DASHDOT = 3, PS_DASHDOTDOT = 4, PS_NULL = 5,
    PS_INSIDEFRAME = 6, PS_USERSTYLE = 7, PS_ALTERNATE = 8, PS_STYLE_MASK = 0xF,
    PS_ENDCAP_ROUND = 0x000, PS_ENDCAP_SQUARE = 0x100, PS_ENDCAP_FLAT = 0x200,
    PS_ENDCAP_MASK = 0xF00, PS_JOIN_ROUND = 0x0000, PS_JOIN_BEVEL = 0x1000,
    PS_JOIN_MITER = 0x2000, PS_JOIN_MASK = 0xF000, PS_GEOMETRIC = 0x10000,
};
enum BrushStyle : quint32 {
    BS_SOLID = 0, BS_NULL = 1, BS_HATCHED = 2, BS_PATTERN = 3, BS_DIBPATTERN = 5,
    BS_DIBPATTERNPT = 6,
};
enum HatchStyle : quint32 {
    HS_HORIZONTAL = 0, HS_VERTICAL = 1, HS_FDIAGONAL = 2, HS_BDIAGONAL = 3, HS_CROSS = 4,
    HS_DIAGCROSS = 5,
};
enum ClipMode : quint32 { RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5 };
enum RasterOp : quint32 {
    SRCCOPY = 0x00CC0020, SRCPAINT = 0x00EE0086, SRCAND = 0x008800C6, SRCINVERT = 0x00660046,
    PATCOPY = 0x00F00021, BLACKNESS = 0x00000042, WHITENESS = 0x00FF0062,
    DSTINVERT = 0x00550009,
};
enum ModifyWorldMode : quint32 { MWT_IDENTITY = 1, MWT_LEFTMULTIPLY = 2, MWT_RIGHTMULTIPLY = 3, MWT_SET = 4 };
enum DibUsage : quint32 { DIB_RGB_COLORS = 0, DIB_PAL_COLORS = 1 };
enum DibCompression : quint32 { BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3, BI_JPEG = 4, BI_PNG = 5 };

// A COLORREF is 0x00BBGGRR.
inline quint32 toColorRef(const QColor& c)
{
    return quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16);
}
inline QColor fromColorRef(quint32 ref)
{
    return QColor(int(ref & 0xFF), int((ref >> 8) & 0xFF), int((ref >> 16) & 0xFF));
}

struct LogPen {
    quint32 style = PS_SOLID; // style, end cap and join bits
    qint32 width = 0;         // logical units; 0 is one device pixel
    QColor color = Qt::black;
    bool operator==(const LogPen&) const = default;
};

struct LogBrush {
    quint32 style = BS_SOLID;
    QColor color = Qt::white;
    quint32 hatch = 0;
    bool operator==(const LogBrush&) const = default;
};

struct LogFont {
    qint32 height = -13;      // < 0: character height; > 0: cell height (logical units)
    qint32 width = 0;         // average character width; 0 keeps the natural width
    qint32 escapement = 0;    // tenths of a degree, counter-clockwise
    qint32 orientation = 0;
    qint32 weight = 400;      // 400 normal, 700 bold
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    quint8 charSet = 1;       // DEFAULT_CHARSET
    quint8 outPrecision = 0;
    quint8 clipPrecision = 0;
    quint8 quality = 0;
    quint8 pitchAndFamily = 0;
    QString faceName = QStringLiteral("Arial"); // at most 31 characters are stored
    bool operator==(const LogFont&) const = default;
};

// One report pixel is 1/96 inch; frames are in 0.01 mm.
constexpr int kReportDpi = 96;
inline int pixelsToHundredthsMM(int px) { return int((qint64(px) * 2540 * 2 + kReportDpi) / (2 * kReportDpi)); }
inline int hundredthsMMToPixels(int mm100)
{
    const qint64 num = qint64(mm100) * kReportDpi;
    return int(num >= 0 ? (num + 1270) / 2540 : -((-num + 1270) / 2540));
}

} // namespace emf

namespace emf {
// A GDI rectangle: left and top inside, right and bottom just outside.
struct RectL {
    qint32 left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const RectL&) const = default;
};
} // namespace emf
