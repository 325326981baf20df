#pragma once
// Small writers of GIF, TIFF and PCX files for the decoders' tests, fuzz
// seeds and benchmarks: every fixture is made here, never taken from
// elsewhere. Each writer has switches for the variants and faults the
// decoders must cope with.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPair>

namespace picturewriters {

// A picture of `colors` palette entries with smooth areas, edges and some
// noise, so that LZW tables fill and runs occur.
QImage makeIndexedPicture(int width, int height, int colors, quint32 seed);
// A 24-bit picture (Format_RGB888) of the same kind.
QImage makeRgbPicture(int width, int height, quint32 seed);
// Random pixels: the worst case for LZW, which fills the code table fast.
QImage makeNoisePicture(int width, int height, int colors, quint32 seed);

struct GifOptions {
    QByteArray version = "89a";
    bool globalTable = true;
    bool localTable = false;
    bool interlaced = false;
    bool extensions = false;     // graphic control, comment and application blocks
    bool initialClear = true;    // begin the code stream with a clear code
    bool deferredClear = false;  // a full table is not cleared: coding goes on
    bool endCode = true;
    int minCodeSize = 0;         // 0: from the palette's size (at least 2)
    int extraPixels = 0;         // pixels coded beyond the last row
};
// source: Format_Indexed8 with its colour table.
QByteArray writeGif(const QImage& source, const GifOptions& options = {});

struct TiffOptions {
    bool bigEndian = false;
    int compression = 1;         // 1 none, 5 LZW, 32773 PackBits
    bool predictor = false;
    int rowsPerStrip = 0;        // 0: one strip
    bool shortOffsets = false;   // strip offsets and byte counts as SHORT
    bool reverseStrips = false;  // store the strips' data last to first
    int photometric = -1;        // -1: from the picture
    bool colorMap = true;        // for 4 and 8 bits
    bool lzwClearWhenFull = true;
    // Hand-made faults: tags set to one value (SHORT, or LONG when it does
    // not fit), replacing the writer's own, and tags left out.
    QList<QPair<int, quint32>> setTags;
    QList<int> dropTags;
};
// source: Format_Mono (1 bit), Format_Indexed8 (8 bits, or 4 bits when
// bits4), Format_RGB888 (24 bits).
QByteArray writeTiff(const QImage& source, const TiffOptions& options = {}, bool bits4 = false);

enum class PcxKind { Mono, Planar, Packed4, Indexed8, Rgb };
struct PcxOptions {
    int version = 5;
    int planes = 4;              // for Planar
    bool paletteMarker = true;   // 8 bits, version above 4
};
// source: Format_Mono, Format_Indexed8 (values fitting the kind) or
// Format_RGB888.
QByteArray writePcx(const QImage& source, PcxKind kind, const PcxOptions& options = {});

// The LZW code streams on their own, for hand-made faults.
QByteArray gifLzw(const QByteArray& pixels, int minCodeSize, const GifOptions& options = {});
QByteArray tiffLzw(const QByteArray& bytes, bool clearWhenFull = true);

} // namespace picturewriters
