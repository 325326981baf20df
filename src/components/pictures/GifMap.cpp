#include "components/pictures/GifMap.h"

#include "components/pictures/ByteCursor.h"
#include "components/pictures/GifLzw.h"

#include <QList>
#include <vector>

namespace {

constexpr quint8 kExtensionIntroducer = 0x21;
constexpr quint8 kImageSeparator = 0x2C;
constexpr quint8 kColorTableFlag = 0x80;
constexpr quint8 kInterlaceFlag = 0x40;

void failAtEnd()
{
    TGifmap::RaiseGifError(TGifError::UnexpectedEof);
}

// The palette of the image: the file's table, then black up to 256 entries.
void readColorTable(TByteCursor& in, quint8 flags, QList<QRgb>& table)
{
    const int count = 2 << (flags & 7);
    const uchar* rgb = in.take(3 * count);
    table.fill(qRgb(0, 0, 0), 256);
    for (int i = 0; i < count; ++i)
        table[i] = qRgb(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
}

void skipSubBlocks(TByteCursor& in)
{
    while (const quint8 length = in.u8())
        in.skip(length);
}

// Every extension (graphic control, plain text, application, comment) is a
// label and a chain of sub-blocks; none of them changes the first image.
void SkipGifExtension(TByteCursor& in)
{
    in.u8();
    skipSubBlocks(in);
}

// The image's data sub-blocks joined up to their terminator. A file that
// ends inside them gives what there is; the decoder then fails only if it
// needs more.
std::vector<uchar> readDataBlocks(TByteCursor& in, bool& truncated)
{
    std::vector<uchar> codes;
    codes.reserve(size_t(in.remaining()));
    truncated = false;
    while (!in.atEnd()) {
        const quint8 length = in.u8();
        if (length == 0)
            return codes;
        const qint64 n = qMin<qint64>(length, in.remaining());
        const uchar* block = in.take(n);
        codes.insert(codes.end(), block, block + n);
        if (n < length)
            break;
    }
    truncated = true;
    return codes;
}

// Rows in the order the file stores them: top to bottom, or in the four
// interlace passes. A pass that starts at or below the last row is empty.
class GifRowOrder {
public:
    GifRowOrder(int height, bool interlaced) : m_height(height), m_interlaced(interlaced) {}

    template <typename Visit>
    void forEach(Visit visit) const
    {
        if (!m_interlaced) {
            for (int row = 0; row < m_height; ++row)
                visit(row);
            return;
        }
        static constexpr int kStart[4] = {0, 4, 2, 1};
        static constexpr int kStep[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int row = kStart[pass]; row < m_height; row += kStep[pass])
                visit(row);
    }

private:
    int m_height;
    bool m_interlaced;
};

} // namespace

QString GifErrorText(TGifError error)
{
    switch (error) {
    case TGifError::FileNotFound: return QStringLiteral("GIF file not found");
    case TGifError::NotGif: return QStringLiteral("Not a GIF file");
    case TGifError::MissingColorTable: return QStringLiteral("Missing color table");
    case TGifError::BadData: return QStringLiteral("Bad data");
    case TGifError::NoData: return QStringLiteral("No data");
    case TGifError::UnexpectedEof: return QStringLiteral("Unexpected EOF");
    case TGifError::BadCodeSize: return QStringLiteral("Bad code size");
    case TGifError::BadCode: return QStringLiteral("Bad code");
    case TGifError::BadBitSize: return QStringLiteral("Bad bit size");
    case TGifError::BadBitmap: return QStringLiteral("Bad bitmap");
    }
    return QStringLiteral("Bad data");
}

void TGifmap::RaiseGifError(TGifError error)
{
    throw EGifException(GifErrorText(error));
}

void TGifmap::RaiseTooLarge() const
{
    RaiseGifError(TGifError::BadBitSize);
}

QImage TGifmap::Decode(const uchar* data, qint64 size)
{
    TByteCursor in(data, size, &failAtEnd);

    // Header and logical screen descriptor; the version is not checked.
    const uchar* signature = in.take(6);
    if (signature[0] != 'G' || signature[1] != 'I' || signature[2] != 'F')
        RaiseGifError(TGifError::NotGif);
    const uchar* screen = in.take(7);
    const quint8 screenFlags = screen[4];
    QList<QRgb> colors;
    if (screenFlags & kColorTableFlag)
        readColorTable(in, screenFlags, colors);

    // Up to the first image: extensions are skipped, so are stray bytes.
    for (;;) {
        const quint8 introducer = in.u8();
        if (introducer == kImageSeparator)
            break;
        if (introducer == kExtensionIntroducer)
            SkipGifExtension(in);
    }

    in.skip(4);  // the image's position on the logical screen is not used
    const int width = in.u16le();
    const int height = in.u16le();
    const quint8 imageFlags = in.u8();
    if (imageFlags & kColorTableFlag)
        readColorTable(in, imageFlags, colors);
    if (colors.isEmpty())
        RaiseGifError(TGifError::MissingColorTable);
    if (width == 0 || height == 0)
        RaiseGifError(TGifError::BadBitmap);

    const int minCodeSize = in.u8();
    if (minCodeSize < 2 || minCodeSize > 9)
        RaiseGifError(TGifError::BadCodeSize);
    bool truncated = false;
    const std::vector<uchar> codes = readDataBlocks(in, truncated);

    QImage image = AllocateImage(width, height, QImage::Format_Indexed8);
    image.setColorTable(colors);
    TGifLzwDecoder decoder(codes.data(), qint64(codes.size()), minCodeSize, truncated);
    // Decoding stops once the last row is full; what follows is not read.
    GifRowOrder(height, imageFlags & kInterlaceFlag).forEach([&](int row) {
        if (decoder.read(image.scanLine(row), width) < width)
            RaiseGifError(TGifError::BadBitmap);
    });
    return image;
}
