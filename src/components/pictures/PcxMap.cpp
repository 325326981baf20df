/*
 * Decodes a PCX file into a QImage. The 128-byte header fixes width, height, plane layout and
 * bytes per line; each scan line is then run-length decoded and spread into the image row.
 * readLayout picks one of five layouts, which decides the image format, where the palette comes
 * from and how storeRow unpacks a line. The palette may come from the header or from a block at
 * the very end of the data, which is read directly rather than through the cursor. Running past
 * the data raises BadData through the cursor's failure function.
 */
#include "components/pictures/PcxMap.h"

#include "components/pictures/ByteCursor.h"

#include <QList>
#include <cstring>
#include <vector>

namespace {

constexpr int kHeaderSize = 128;
constexpr quint8 kManufacturer = 10;
constexpr quint8 kPaletteMarker = 12;
constexpr int kPaletteTail = 769;  // marker and 256 RGB triples at the end

void failBadData()
{
    TPcxmap::RaisePcxError(TPcxError::BadData);
}

quint16 u16At(const uchar* p)
{
    return quint16(p[0] | p[1] << 8);
}

enum class PcxLayoutKind { Mono, Planar, Packed4, Indexed8, Rgb };

struct PcxLayout {
    int width = 0;
    int height = 0;
    int version = 0;
    int planes = 0;
    int bytesPerLine = 0;
    PcxLayoutKind kind = PcxLayoutKind::Mono;
    qint64 lineLength = 0;  // one encoded scan line, all planes together
};

PcxLayout readLayout(const uchar* header)
{
    if (header[0] != kManufacturer)
        TPcxmap::RaisePcxError(TPcxError::NotPcx);
    PcxLayout layout;
    layout.version = header[1];
    const int bitsPerPlane = header[3];
    // The header gives inclusive bounds, so xmin 0 and xmax 639 make a width of 640.
    layout.width = int(u16At(header + 8)) - int(u16At(header + 4)) + 1;
    layout.height = int(u16At(header + 10)) - int(u16At(header + 6)) + 1;
    layout.planes = header[65];
    layout.bytesPerLine = u16At(header + 66);
    if (layout.width < 1 || layout.height < 1)
        TPcxmap::RaisePcxError(TPcxError::BadData);

    // Only these five combinations of bits per plane and plane count are decoded; any other raises
    // BadBitSize.
    if (bitsPerPlane == 1 && layout.planes == 1)
        layout.kind = PcxLayoutKind::Mono;
    else if (bitsPerPlane == 1 && layout.planes >= 2 && layout.planes <= 4)
        layout.kind = PcxLayoutKind::Planar;
    else if (bitsPerPlane == 4 && layout.planes == 1)
        layout.kind = PcxLayoutKind::Packed4;
    else if (bitsPerPlane == 8 && layout.planes == 1)
        layout.kind = PcxLayoutKind::Indexed8;
    else if (bitsPerPlane == 8 && layout.planes == 3)
        layout.kind = PcxLayoutKind::Rgb;
    else
        TPcxmap::RaisePcxError(TPcxError::BadBitSize);

    // Each plane's line must hold the picture's width.
    if (qint64(layout.bytesPerLine) * 8 < qint64(layout.width) * bitsPerPlane)
        TPcxmap::RaisePcxError(TPcxError::BadData);
    // With 4 planes of 80 bytes, one encoded line is 320 bytes, decoded in one go before being
    // split up.
    layout.lineLength = qint64(layout.bytesPerLine) * layout.planes;
    return layout;
}

// One scan line: a byte of 192 or more repeats the next byte (its low six
// bits) times, a smaller byte stands for itself; the line must come out
// exactly as long as it should.
void readPcxRow(TByteCursor& in, uchar* line, qint64 length)
{
    qint64 filled = 0;
    while (filled < length) {
        const quint8 code = in.u8();
        // For example, 0xC3 followed by 0x7F gives three bytes of 0x7F; 0xC0 consumes its value
        // byte and writes nothing.
        if (code < 0xC0) {
            line[filled++] = code;
            continue;
        }
        const int count = code & 0x3F;
        const quint8 value = in.u8();
        // A run may not cross the end of a line, so the encoded line must decode to exactly
        // lineLength bytes.
        if (count > length - filled)
            TPcxmap::RaisePcxError(TPcxError::BadData);
        std::memset(line + filled, value, size_t(count));
        filled += count;
    }
}

void storeRow(const PcxLayout& layout, const uchar* line, uchar* pixels)
{
    const int width = layout.width;
    switch (layout.kind) {
    case PcxLayoutKind::Mono:
        // Format_Mono stores the most significant bit first, as the line does, so the bytes copy
        // straight across.
        std::memcpy(pixels, line, size_t((width + 7) / 8));
        break;
    case PcxLayoutKind::Indexed8:
        std::memcpy(pixels, line, size_t(width));
        break;
    case PcxLayoutKind::Packed4:
        for (int x = 0; x < width; ++x)
            pixels[x] = (x & 1) ? (line[x >> 1] & 0x0F) : (line[x >> 1] >> 4);
        break;
    case PcxLayoutKind::Planar: {
        // Pixel bit j comes from plane j, which starts j lines in.
        for (int x = 0; x < width; ++x) {
            const int byte = x >> 3;
            const int shift = 7 - (x & 7);
            int value = 0;
            for (int plane = 0; plane < layout.planes; ++plane)
                value |= ((line[plane * layout.bytesPerLine + byte] >> shift) & 1) << plane;
            pixels[x] = uchar(value);
        }
        break;
    }
    case PcxLayoutKind::Rgb: {
        const uchar* red = line;
        const uchar* green = line + layout.bytesPerLine;
        const uchar* blue = line + 2 * layout.bytesPerLine;
        for (int x = 0; x < width; ++x) {
            // RGB888 stores red, green and blue per pixel, so the three separate plane lines are
            // interleaved.
            pixels[3 * x] = red[x];
            pixels[3 * x + 1] = green[x];
            pixels[3 * x + 2] = blue[x];
        }
        break;
    }
    }
}

QList<QRgb> readPcxPalette(const PcxLayout& layout, const uchar* header, const uchar* data, qint64 size)
{
    // Mono ignores the header palette and always maps 0 to black and 1 to white.
    if (layout.kind == PcxLayoutKind::Mono)
        return {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    QList<QRgb> palette(layout.kind == PcxLayoutKind::Indexed8 ? 256 : 16, qRgb(0, 0, 0));
    // The header's 16 triples start at offset 16; for Indexed8 without the end block, entries 16
    // to 255 stay black.
    for (int i = 0; i < 16; ++i)
        palette[i] = qRgb(header[16 + 3 * i], header[17 + 3 * i], header[18 + 3 * i]);
    if (layout.kind == PcxLayoutKind::Indexed8 && layout.version > 4) {
        // For version above 4, the data must be at least header plus block long, and its last 769
        // bytes must begin with the marker.
        if (size < kHeaderSize + kPaletteTail || data[size - kPaletteTail] != kPaletteMarker)
            TPcxmap::RaisePcxError(TPcxError::BadData);
        const uchar* rgb = data + size - kPaletteTail + 1;
        for (int i = 0; i < 256; ++i)
            palette[i] = qRgb(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
    }
    return palette;
}

} // namespace

QString PcxErrorText(TPcxError error)
{
    switch (error) {
    case TPcxError::FileNotFound: return QStringLiteral("PCX file not found");
    case TPcxError::NotPcx: return QStringLiteral("Not a PCX file");
    case TPcxError::TooBig: return QStringLiteral("File Too big");
    case TPcxError::BadData: return QStringLiteral("Bad data");
    case TPcxError::BadCodeSize: return QStringLiteral("Bad code size");
    case TPcxError::BadBitSize: return QStringLiteral("Bad bit size");
    case TPcxError::BadBitmap: return QStringLiteral("Bad bitmap");
    }
    return QStringLiteral("Bad data");
}

void TPcxmap::RaisePcxError(TPcxError error)
{
    throw EPcxException(PcxErrorText(error));
}

void TPcxmap::RaiseTooLarge() const
{
    RaisePcxError(TPcxError::TooBig);
}

QImage TPcxmap::Decode(const uchar* data, qint64 size)
{
    TByteCursor in(data, size, &failBadData);
    const uchar* header = in.take(kHeaderSize);
    const PcxLayout layout = readLayout(header);

    QImage::Format format = QImage::Format_Indexed8;
    if (layout.kind == PcxLayoutKind::Mono)
        format = QImage::Format_Mono;
    else if (layout.kind == PcxLayoutKind::Rgb)
        format = QImage::Format_RGB888;
    QImage image = AllocateImage(layout.width, layout.height, format);
    // RGB images carry no colour table; every other format gets one.
    if (format != QImage::Format_RGB888)
        image.setColorTable(readPcxPalette(layout, header, data, size));

    std::vector<uchar> line(size_t(layout.lineLength));
    // Rows are decoded in order from the cursor, which sits just after the header.
    for (int row = 0; row < layout.height; ++row) {
        readPcxRow(in, line.data(), layout.lineLength);
        storeRow(layout, line.data(), image.scanLine(row));
    }
    return image;
}
