/*
 * Decodes a device-independent bitmap stored inside a metafile record into a QImage, or only
 * checks it when pixels are not wanted. decodeDib reads the core or info header and refuses any
 * size or format it cannot handle. JPEG and PNG data go to compressedPicture, which uses Qt's
 * image readers. For other data, decodeDib builds a palette or channel masks and converts each row
 * to 32-bit RGB. Channel scales one masked colour field to the range 0 to 255.
 */
#include "platform/report/EmfDib.h"

#include "platform/report/EmfTypes.h"

#include <QBuffer>
#include <QImageReader>
#include <bit>

namespace emf {

namespace {

// Turns a channel mask into shift and width, for BI_BITFIELDS.
struct Channel {
    quint32 mask = 0;
    int shift = 0;
    int bits = 0;
    int value(quint32 pixel) const
    {
        if (bits == 0)
            return 0;
        const quint32 v = (pixel & mask) >> shift;
        const quint32 max = bits >= 32 ? 0xFFFFFFFFu : ((1u << bits) - 1);
        // Rounds the field to 0..255: a 5-bit value of 16 gives (16 * 255 + 15) / 31 = 132, and 31
        // gives 255.
        return int((quint64(v) * 255 + max / 2) / max);
    }
};

Channel channelOf(quint32 mask)
{
    Channel c;
    c.mask = mask;
    if (mask != 0) {
        // A mask of 0x03E0 gives shift 5 and 5 bits; a zero mask keeps bits at 0, so value()
        // returns 0.
        c.shift = std::countr_zero(mask);
        c.bits = std::popcount(mask);
    }
    return c;
}

DibResult compressedPicture(const RecordView& rec, quint32 bitsOffset, quint32 bitsSize, bool decodePixels)
{
    DibResult r;
    // The bytes are wrapped rather than copied, so the record must stay alive while the reader
    // uses them.
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(rec.data()) + bitsOffset,
                                               qsizetype(bitsSize));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The size comes from the image header alone, so an oversized picture is refused before any
    // pixels are decoded.
    const QSize size = reader.size();
    if (!size.isValid() || qint64(size.width()) * size.height() > kMaxDibPixels)
        return r;
    r.ok = true;
    if (decodePixels) {
        r.image = reader.read();
        r.ok = !r.image.isNull();
    }
    return r;
}

} // namespace

DibResult decodeDib(const RecordView& rec, quint32 bmiOffset, quint32 bmiSize, quint32 bitsOffset,
                    quint32 bitsSize, quint32 usage, bool decodePixels)
{
    DibResult result;
    // Both ranges must lie inside the record, and 12 bytes is the smallest header whose size field
    // can be read.
    if (!rec.has(bmiOffset, bmiSize) || !rec.has(bitsOffset, bitsSize) || bmiSize < 12)
        return result;
    const RecordView bmi(rec.data() + bmiOffset, bmiSize);
    const quint32 headerSize = bmi.u32At(0);
    if (headerSize > bmiSize)
        return result;
    qint64 width, height;
    quint32 bitCount, compression = BI_RGB, colorsUsed = 0;
    if (headerSize == 12) { // BITMAPCOREHEADER
        width = bmi.u16At(4);
        // The core header's height is a signed 16-bit field, while its width is unsigned.
        height = qint16(bmi.u16At(6));
        bitCount = bmi.u16At(10);
    } else if (headerSize >= 40) {
        width = bmi.i32At(4);
        height = bmi.i32At(8);
        bitCount = bmi.u16At(14);
        compression = bmi.u32At(16);
        colorsUsed = bmi.u32At(32);
    } else {
        return result;
    }
    // A negative height means rows are stored top row first; otherwise the first stored row is the
    // bottom of the picture.
    const bool topDown = height < 0;
    if (height < 0)
        height = -height;
    if (width <= 0 || height <= 0 || width * height > kMaxDibPixels)
        return result;
    if (compression == BI_JPEG || compression == BI_PNG)
        return compressedPicture(rec, bitsOffset, bitsSize, decodePixels);
    if (compression != BI_RGB && compression != BI_BITFIELDS)
        return result; // run-length and other codings are not drawn
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
        return result;

    // Colour table or channel masks after the header.
    const quint32 entrySize = headerSize == 12 ? 3 : 4;
    QVector<QRgb> palette;
    Channel red, green, blue;
    if (bitCount <= 8) {
        // Without a colour count, the table holds 1 << bitCount entries (256 for 8 bits); a stated
        // count above 256 is refused.
        quint32 count = colorsUsed ? colorsUsed : (1u << bitCount);
        if (count > 256)
            return result;
        // DIB_PAL_COLORS tables hold 2-byte indices; other tables hold 3-byte (core) or 4-byte
        // entries in blue, green, red order.
        const quint32 entry = usage == DIB_PAL_COLORS ? 2 : entrySize;
        if (quint64(headerSize) + quint64(count) * entry > bmiSize)
            return result;
        // The palette always has 1 << bitCount entries, so any pixel index stays inside it. It
        // starts as a grey ramp (0 and 255 for 1 bit, steps of 17 for 4 bits), and entries beyond
        // the table keep their grey.
        palette.resize(1 << bitCount);
        for (int i = 0; i < palette.size(); ++i)
            palette[i] = qRgb(i * 255 / (palette.size() - 1), i * 255 / (palette.size() - 1), i * 255 / (palette.size() - 1));
        if (usage != DIB_PAL_COLORS) { // palette indices are shown as greys
            for (quint32 i = 0; i < count && i < quint32(palette.size()); ++i) {
                const uchar* e = bmi.data() + headerSize + i * entry;
                palette[int(i)] = qRgb(e[2], e[1], e[0]);
            }
        }
    } else if (compression == BI_BITFIELDS) {
        if (bitCount != 16 && bitCount != 32)
            return result;
        // The masks follow a plain header, and sit at the same place inside larger ones.
        constexpr quint64 maskOffset = 40;
        if (!bmi.has(maskOffset, 12))
            return result;
        red = channelOf(bmi.u32At(maskOffset));
        green = channelOf(bmi.u32At(maskOffset + 4));
        blue = channelOf(bmi.u32At(maskOffset + 8));
    } else if (bitCount == 16) {
        // Without masks, 16-bit pixels use 5 bits each for red, green and blue.
        red = channelOf(0x7C00);
        green = channelOf(0x03E0);
        blue = channelOf(0x001F);
    }

    // Rows are padded to four bytes: 3 pixels at 24 bits take 72 bits, rounded up to 96, which
    // gives 12 bytes.
    const quint64 stride = ((quint64(width) * bitCount + 31) / 32) * 4;
    if (stride * quint64(height) > bitsSize)
        return result;
    result.ok = true;
    // In check-only mode, a bitmap counts as sound once all its rows fit in the bits.
    if (!decodePixels)
        return result;

    QImage image(int(width), int(height), QImage::Format_RGB32);
    if (image.isNull()) {
        result.ok = false;
        return result;
    }
    const uchar* bits = rec.data() + bitsOffset;
    for (qint64 y = 0; y < height; ++y) {
        // For bottom-up data, image row 0 is read from the last stored row.
        const uchar* row = bits + stride * quint64(topDown ? y : height - 1 - y);
        QRgb* out = reinterpret_cast<QRgb*>(image.scanLine(int(y)));
        for (qint64 x = 0; x < width; ++x) {
            switch (bitCount) {
            // For 1-bit and 4-bit pixels, the high bits of each byte hold the leftmost pixel.
            case 1: out[x] = palette[(row[x >> 3] >> (7 - (x & 7))) & 1]; break;
            case 4: out[x] = palette[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF]; break;
            case 8: out[x] = palette[row[x]]; break;
            case 16: {
                const quint32 v = quint32(row[2 * x]) | (quint32(row[2 * x + 1]) << 8);
                out[x] = qRgb(red.value(v), green.value(v), blue.value(v));
                break;
            }
            case 24: out[x] = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]); break;
            case 32: {
                const quint32 v = quint32(row[4 * x]) | (quint32(row[4 * x + 1]) << 8)
                                  | (quint32(row[4 * x + 2]) << 16) | (quint32(row[4 * x + 3]) << 24);
                if (compression == BI_BITFIELDS)
                    out[x] = qRgb(red.value(v), green.value(v), blue.value(v));
                else
                    out[x] = qRgb(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
                break;
            }
            }
        }
    }
    result.image = image;
    return result;
}

} // namespace emf
