/*
 * Decodes uncompressed, LZW or PackBits TIFF strips into a QImage. TTiffDirectory parses the first
 * directory. readLayout accepts one-sample pictures of 1, 4 or 8 bits, or 8-bit RGB, and Decode
 * picks Mono, Indexed8 or RGB888 accordingly and sets a palette for the first two. Decode then
 * walks the strip offsets, and TiffStripReader fills each strip's rows. Per row, the reader
 * decompresses, undoes the horizontal predictor and spreads 4-bit pixels to bytes. The reader
 * keeps references to the layout and the image, so both must outlive it.
 */
#include "components/pictures/TifMap.h"

#include "components/pictures/ByteCursor.h"
#include "components/pictures/TifDirectory.h"
#include "components/pictures/TifLzw.h"

#include <QList>
#include <cstring>
#include <vector>

namespace {

enum TTiffCompression : quint32 { kCompressionNone = 1, kCompressionLzw = 5, kCompressionPackBits = 32773 };
enum TTiffPhotometric : quint32 { kWhiteIsZero = 0, kBlackIsZero = 1, kRgb = 2, kPalette = 3 };

void failAtEnd()
{
    // This raises Unexpected EOF. It is the function handed to the byte cursor for the
    // uncompressed and PackBits strips.
    TTifmap::RaiseTifError(TTifError::UnexpectedEof);
}

// What the directory says about the picture, checked for what we read.
struct TiffLayout {
    int width = 0;
    int height = 0;
    int samplesPerPixel = 1;
    int bitsPerSample = 1;
    int bitsPerPixel = 0;
    quint32 compression = kCompressionNone;
    quint32 photometric = kWhiteIsZero;
    bool hasPhotometric = false;
    bool predictor = false;
    qint64 rowLength = 0;
};

TiffLayout readLayout(const TTiffDirectory& dir)
{
    TiffLayout layout;
    const quint32 width = dir.number(kTagImageWidth, 0);
    const quint32 height = dir.number(kTagImageLength, 0);
    const TTiffEntry* offsets = dir.find(kTagStripOffsets);
    if (!offsets && dir.find(kTagTileOffsets))
        TTifmap::RaiseTifError(TTifError::UnsupportedFormat);
    if (width == 0 || height == 0 || !offsets || offsets->count == 0)
        TTifmap::RaiseTifError(TTifError::BadData);
    if (width > 0x7fffffff || height > 0x7fffffff)
        TTifmap::RaiseTifError(TTifError::TooBig);
    layout.width = int(width);
    layout.height = int(height);

    // Both numbers are capped at 256, so their product stays within int before the layout is
    // checked. Only the first value of BitsPerSample is read, so RGB's 8,8,8 is taken as 8.
    layout.samplesPerPixel = int(qMin<quint32>(dir.number(kTagSamplesPerPixel, 1), 256));
    layout.bitsPerSample = int(qMin<quint32>(dir.number(kTagBitsPerSample, 1), 256));
    layout.bitsPerPixel = layout.samplesPerPixel * layout.bitsPerSample;
    layout.compression = dir.number(kTagCompression, kCompressionNone);
    layout.hasPhotometric = dir.find(kTagPhotometric) != nullptr;
    layout.photometric = dir.number(kTagPhotometric, kWhiteIsZero);
    const quint32 planar = dir.number(kTagPlanarConfig, 1);
    const quint32 predictor = dir.number(kTagPredictor, 1);

    // The accepted layouts are one sample of 1, 4 or 8 bits as white-is-zero, black-is-zero or
    // palette, or three 8-bit samples as RGB. RGB is also assumed when Photometric is absent.
    // Anything else, an unknown compression or predictor, or separate planes raises Unsupported
    // Format.
    const bool oneSample = layout.samplesPerPixel == 1
        && (layout.bitsPerSample == 1 || layout.bitsPerSample == 4 || layout.bitsPerSample == 8)
        && (layout.photometric <= kBlackIsZero || layout.photometric == kPalette);
    const bool rgb = layout.samplesPerPixel == 3 && layout.bitsPerSample == 8
        && (!layout.hasPhotometric || layout.photometric == kRgb);
    const bool compressionKnown = layout.compression == kCompressionNone
        || layout.compression == kCompressionLzw || layout.compression == kCompressionPackBits;
    // Horizontal differencing is defined for whole-byte samples only.
    const bool predictorKnown = predictor == 1 || (predictor == 2 && layout.bitsPerSample == 8);
    if (!(oneSample || rgb) || !compressionKnown || !predictorKnown
        || (planar != 1 && layout.samplesPerPixel > 1))
        TTifmap::RaiseTifError(TTifError::UnsupportedFormat);
    layout.predictor = predictor == 2;
    // Each row is rounded up to whole bytes with no further padding. For example, 10 pixels of 4
    // bits take (40 + 7) / 8 = 5 bytes.
    layout.rowLength = (qint64(layout.width) * layout.bitsPerPixel + 7) / 8;
    return layout;
}

QList<QRgb> readPalette(const TTiffDirectory& dir, const TiffLayout& layout)
{
    // There are 2, 16 or 256 entries, one for each value a 1-, 4- or 8-bit sample can take.
    const int entries = 1 << layout.bitsPerSample;
    const TTiffEntry* map = dir.find(kTagColorMap);
    QList<QRgb> palette(entries);
    // A bilevel picture uses a colour map only when it is marked as palette. The map holds all the
    // reds, then all the greens, then all the blues. For example, a value of 0xFFFF becomes 255.
    if (map && (layout.bitsPerSample > 1 || layout.photometric == kPalette)) {
        if (map->count < quint32(3 * entries))
            TTifmap::RaiseTifError(TTifError::BadData);
        // Each 16-bit value of the map keeps its high byte.
        for (int i = 0; i < entries; ++i)
            palette[i] = qRgb(int(dir.value(*map, quint32(i)) >> 8),
                              int(dir.value(*map, quint32(entries + i)) >> 8),
                              int(dir.value(*map, quint32(2 * entries + i)) >> 8));
        return palette;
    }
    // Without a map, a grey ramp. A bilevel picture is white-is-zero unless
    // it says otherwise; deeper ones only when they say so.
    const bool whiteIsZero = layout.photometric == kWhiteIsZero
        && (layout.hasPhotometric || layout.bitsPerSample == 1);
    for (int i = 0; i < entries; ++i) {
        // The ramp spreads the levels evenly from 0 to 255. With 16 entries, entry 1 is 17 and
        // entry 15 is 255, and white-is-zero reverses them.
        const int level = i * 255 / (entries - 1);
        const int grey = whiteIsZero ? 255 - level : level;
        palette[i] = qRgb(grey, grey, grey);
    }
    return palette;
}

// PackBits: a control byte n, then n + 1 literal bytes (n below 128) or one
// byte repeated 257 - n times (n above 128); 128 is no operation. What runs
// past the row is dropped.
void unpackBitsRow(TByteCursor& in, uchar* row, qint64 length)
{
    qint64 filled = 0;
    while (filled < length) {
        const int control = in.u8();
        if (control < 128) {
            // Literal bytes are taken from the input whole even when the row ends first, so the
            // surplus is skipped, not carried into the next row.
            const qint64 count = control + 1;
            const uchar* literal = in.take(count);
            const qint64 n = qMin(count, length - filled);
            std::memcpy(row + filled, literal, size_t(n));
            filled += n;
        } else if (control > 128) {
            const qint64 count = 257 - control;
            const uchar value = in.u8();
            const qint64 n = qMin(count, length - filled);
            std::memset(row + filled, value, size_t(n));
            filled += n;
        }
    }
}

// Horizontal differencing: each sample was stored as its difference from
// the same sample of the pixel before. The running sums stay in registers.
void undoPredictor(uchar* bytes, qint64 length, int samples)
{
    if (samples == 3) {
        uchar red = bytes[0], green = bytes[1], blue = bytes[2];
        // Each channel keeps its own running sum, starting from the first pixel, which is stored
        // as is. RGB rows are 3 * width bytes, so every pixel is whole.
        for (qint64 i = 3; i + 2 < length; i += 3) {
            bytes[i] = red = uchar(red + bytes[i]);
            bytes[i + 1] = green = uchar(green + bytes[i + 1]);
            bytes[i + 2] = blue = uchar(blue + bytes[i + 2]);
        }
        return;
    }
    // Only 8-bit samples reach this point. For example, the stored bytes 10, 5, 251 become 10, 15,
    // 10, because the sum wraps at 256.
    uchar sum = bytes[0];
    for (qint64 i = 1; i < length; ++i)
        bytes[i] = sum = uchar(sum + bytes[i]);
}

// Decodes the rows of one strip into the picture, each at its own number.
class TiffStripReader {
public:
    TiffStripReader(const TiffLayout& layout, QImage& image)
        : m_layout(layout), m_image(image)
    {
        // Only 4-bit rows need a separate buffer: the picture keeps one byte per pixel, while the
        // file packs two pixels into each byte.
        if (layout.bitsPerPixel == 4)
            m_unpackBuffer.resize(size_t(layout.rowLength));
    }

    void readStrip(const uchar* data, qint64 size, int firstRow, int rows)
    {
        const qint64 length = m_layout.rowLength;
        if (m_layout.compression == kCompressionLzw) {
            TTiffLzwDecoder lzw(data, size);
            // This single read only works when the file's rows match the picture's stride. For
            // example, 100 pixels of 8 bits give 100 bytes both ways, but 101 pixels give 101
            // bytes against QImage's 104.
            if (m_unpackBuffer.empty() && m_image.bytesPerLine() == length) {
                // Rows without padding lie end to end: the strip in one go.
                uchar* first = m_image.scanLine(firstRow);
                // All the rows of the strip are read in one call, which relies on the picture's
                // rows lying one after another at that stride.
                if (lzw.read(first, length * rows) < length * rows)
                    TTifmap::RaiseTifError(TTifError::BadData);
                for (int row = firstRow; row < firstRow + rows; ++row)
                    finishRow(row, m_image.scanLine(row));
                return;
            }
            for (int row = firstRow; row < firstRow + rows; ++row) {
                uchar* target = rowTarget(row);
                // The strip's codes ended before its rows did.
                if (lzw.read(target, length) < length)
                    TTifmap::RaiseTifError(TTifError::BadData);
                finishRow(row, target);
            }
            return;
        }
        // Uncompressed and PackBits strips are read through a cursor bounded by the strip's own
        // byte range.
        TByteCursor in(data, size, &failAtEnd);
        for (int row = firstRow; row < firstRow + rows; ++row) {
            uchar* target = rowTarget(row);
            if (m_layout.compression == kCompressionPackBits)
                unpackBitsRow(in, target, length);
            else
                std::memcpy(target, in.take(length), size_t(length));
            finishRow(row, target);
        }
    }

private:
    // Rows of 1, 8 and 24 bits are laid out as the picture keeps them and
    // are decoded in place; 4-bit rows are spread to a byte per pixel.
    uchar* rowTarget(int row)
    {
        return m_unpackBuffer.empty() ? m_image.scanLine(row) : m_unpackBuffer.data();
    }

    void finishRow(int row, uchar* bytes)
    {
        if (m_layout.predictor)
            undoPredictor(bytes, m_layout.rowLength, m_layout.samplesPerPixel);
        if (!m_unpackBuffer.empty()) {
            uchar* pixels = m_image.scanLine(row);
            // Even pixels take the high nibble and odd ones the low. For example, the byte 0xA3
            // gives pixel values 10 and 3, which index the 16-entry palette.
            for (int x = 0; x < m_layout.width; ++x)
                pixels[x] = (x & 1) ? (bytes[x >> 1] & 0x0F) : (bytes[x >> 1] >> 4);
        }
    }

    const TiffLayout& m_layout;
    QImage& m_image;
    std::vector<uchar> m_unpackBuffer;
};

} // namespace

QString TifErrorText(TTifError error)
{
    switch (error) {
    case TTifError::NotTif: return QStringLiteral("Not a TIF file");
    case TTifError::TooBig: return QStringLiteral("File Too big");
    case TTifError::BadData: return QStringLiteral("Bad data");
    case TTifError::UnsupportedFormat: return QStringLiteral("Unsupported Format");
    case TTifError::UnexpectedEof: return QStringLiteral("Unexpected EOF");
    case TTifError::BadCode: return QStringLiteral("Bad code");
    }
    // A value outside the table's cases falls back to the Bad data text.
    return QStringLiteral("Bad data");
}

void TTifmap::RaiseTifError(TTifError error)
{
    throw ETifException(TifErrorText(error));
}

void TTifmap::RaiseTooLarge() const
{
    // Limits raised by the shared loader and AllocateImage appear as the TIFF File Too big
    // message.
    RaiseTifError(TTifError::TooBig);
}

QImage TTifmap::Decode(const uchar* data, qint64 size)
{
    const TTiffDirectory dir(data, size);
    const TiffLayout layout = readLayout(dir);

    // 4- and 8-bit pictures both become Indexed8, with palettes of 16 and 256 entries.
    QImage::Format format = QImage::Format_Indexed8;
    if (layout.bitsPerPixel == 1)
        format = QImage::Format_Mono;
    else if (layout.bitsPerPixel == 24)
        format = QImage::Format_RGB888;
    QImage image = AllocateImage(layout.width, layout.height, format);
    if (format != QImage::Format_RGB888)
        image.setColorTable(readPalette(dir, layout));

    // readLayout already refused a directory without strip offsets, so this dereference has an
    // entry behind it.
    const TTiffEntry& offsets = *dir.find(kTagStripOffsets);
    const TTiffEntry* byteCounts = dir.find(kTagStripByteCounts);
    // A missing, zero or oversized RowsPerStrip means the whole picture is one strip.
    quint32 rowsPerStrip = dir.number(kTagRowsPerStrip, quint32(layout.height));
    if (rowsPerStrip == 0 || rowsPerStrip > quint32(layout.height))
        rowsPerStrip = quint32(layout.height);

    TiffStripReader reader(layout, image);
    for (quint32 strip = 0; strip < offsets.count; ++strip) {
        // The product is formed in 64 bits, and strips beyond the picture's last row are ignored.
        const qint64 firstRow = qint64(strip) * rowsPerStrip;
        if (firstRow >= layout.height)
            break;
        // The last strip the file has holds every row left (one strip for
        // the whole picture is common whatever rows-per-strip says).
        const bool lastStrip = strip + 1 == offsets.count;
        // For example, take a height of 100 and 30 rows per strip. Four offsets give strips of 30,
        // 30, 30 and 10 rows, but only two offsets give 30 and then the remaining 70.
        const int rows = int(lastStrip ? layout.height - firstRow
                                       : qMin<qint64>(rowsPerStrip, layout.height - firstRow));
        const qint64 begin = dir.value(offsets, strip);
        qint64 end = size;
        // A missing or zero byte count lets the strip run to the end of the file. A larger count
        // is clipped to the file's size.
        if (byteCounts && strip < byteCounts->count) {
            const qint64 count = dir.value(*byteCounts, strip);
            if (count > 0)
                end = qMin(size, begin + count);
        }
        // Because begin is below size, the strip's range is never empty or reversed.
        if (begin >= size)
            RaiseTifError(TTifError::UnexpectedEof);
        reader.readStrip(data + begin, end - begin, int(firstRow), rows);
    }
    return image;
}
