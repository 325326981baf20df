// The TIFF decoder: files made by our own writer in both byte orders, every
// depth and compression, one strip or many, checked pixel by pixel; then the
// faults and their messages, then damaged files.

#include "PictureTestSupport.h"
#include "PictureWriters.h"

#include "components/pictures/TifMap.h"

#include <QBuffer>
#include <QImageReader>

using namespace picturewriters;
using namespace picturetests;

namespace {

// Gives the decoder's error text for `data`. The tests treat an empty result as a successful load,
// and when `image` is given it receives the decoded picture.
QString tifError(const QByteArray& data, QImage* image = nullptr)
{
    return loadMessage<TTifmap, ETifException>(data, image);
}

// 1-bit pictures are written as the indexes of their table.
QImage makeTifMonoPicture(int width, int height)
{
    // The table puts black at index 0 and white at index 1, so each pixel value written here is
    // the index that the 1-bit file stores.
    QImage image(width, height, QImage::Format_Mono);
    image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    // Each pixel XORs the parity of x/3, the parity of y/2, and whether x*y is a multiple of 7.
    // For example, x=3, y=0 gives 1^0^1 = 0. Stripes and scattered dots give both runs and breaks.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, ((x / 3) ^ (y / 2) ^ (x * y % 7 == 0)) & 1);
    return image;
}

// Picks the source for a depth with a fixed seed, so every run writes the same bytes. Sixteen
// colours keep each 4-bit index within a nibble. Any depth other than 1, 4 or 8 gets the RGB
// picture.
QImage makeSource(int bits, int width, int height)
{
    switch (bits) {
    case 1: return makeTifMonoPicture(width, height);
    case 4: return makeIndexedPicture(width, height, 16, 21);
    case 8: return makeIndexedPicture(width, height, 256, 22);
    default: return makeRgbPicture(width, height, 23);
    }
}

// One round-trip case. `qtReadsIt` false skips the cross-check with Qt's reader for files the
// decoder must accept but libtiff rejects.
struct TifCase {
    const char* name;
    int bits;
    int width;
    int height;
    TiffOptions options;
    bool qtReadsIt = true;  // libtiff refuses what it finds inconsistent
};

// Builds options that differ from the defaults only in compression, byte order and rows per strip.
TiffOptions tiff(int compression, bool bigEndian = false, int rowsPerStrip = 0)
{
    TiffOptions options;
    options.compression = compression;
    options.bigEndian = bigEndian;
    options.rowsPerStrip = rowsPerStrip;
    return options;
}

// Applies `change` to a copy of `options`. A lambda with no captures converts to the function
// pointer, so each case table entry can tweak one field inline.
TiffOptions with(TiffOptions options, void (*change)(TiffOptions&))
{
    change(options);
    return options;
}

class TifRoundTrip : public ::testing::TestWithParam<TifCase> {};

TEST_P(TifRoundTrip, DecodesEveryPixel)
{
    const TifCase& c = GetParam();
    const QImage source = makeSource(c.bits, c.width, c.height);
    // The third argument makes the 16-colour indexed source be written at 4 bits rather than 8.
    const QByteArray file = writeTiff(source, c.options, c.bits == 4);

    QImage decoded;
    // ASSERT stops here, so no pixel comparison runs on a picture that failed to load.
    ASSERT_EQ(tifError(file, &decoded), QString());
    EXPECT_TRUE(samePixels(decoded, source));
    if (c.qtReadsIt && QImageReader::supportedImageFormats().contains("tiff")) {
        // Qt's reader (where installed) agrees that the fixture is sound.
        QBuffer buffer;
        buffer.setData(file);
        buffer.open(QIODevice::ReadOnly);
        EXPECT_TRUE(samePixels(QImageReader(&buffer, "tiff").read(), source));
    }
}

// Odd widths leave rows ending mid-byte. For example, 37 pixels at 1 bit fill 4 bytes and 5 bits
// of a fifth, and at 4 bits they fill 18 bytes and half of a 19th.
const TifCase kTifCases[] = {
    {"bits1None", 1, 37, 11, tiff(1)},
    {"bits1NoneMM", 1, 37, 11, tiff(1, true)},
    {"bits1Lzw", 1, 37, 11, tiff(5)},
    {"bits1PackBitsMM", 1, 37, 11, tiff(32773, true)},
    {"bits4None", 4, 37, 11, tiff(1)},
    {"bits4LzwMM", 4, 37, 11, tiff(5, true)},
    {"bits4PackBits", 4, 37, 11, tiff(32773)},
    {"bits8None", 8, 60, 20, tiff(1)},
    {"bits8NoneMM", 8, 60, 20, tiff(1, true)},
    {"bits8Lzw", 8, 60, 20, tiff(5)},
    {"bits8LzwMM", 8, 60, 20, tiff(5, true)},
    {"bits8LzwPredictor", 8, 60, 20, with(tiff(5), [](TiffOptions& o) { o.predictor = true; })},
    {"bits8PackBitsMM", 8, 60, 20, tiff(32773, true)},
    {"bits24None", 24, 45, 17, tiff(1)},
    {"bits24NoneMM", 24, 45, 17, tiff(1, true)},
    {"bits24Lzw", 24, 45, 17, tiff(5)},
    {"bits24LzwPredictorMM", 24, 45, 17, with(tiff(5, true), [](TiffOptions& o) { o.predictor = true; })},
    {"bits24PackBits", 24, 45, 17, tiff(32773)},
    // Strips: SHORT offsets held in the entry (two) or in an array (many),
    // data stored last strip first, a short last strip.
    {"twoStripsShortInline", 8, 30, 20, with(tiff(1, false, 10), [](TiffOptions& o) { o.shortOffsets = true; })},
    {"twoStripsShortInlineMM", 8, 30, 20, with(tiff(5, true, 10), [](TiffOptions& o) { o.shortOffsets = true; })},
    {"manyStripsShortLzw", 8, 30, 23, with(tiff(5, false, 3), [](TiffOptions& o) { o.shortOffsets = true; })},
    {"manyStripsShortMM", 24, 30, 23, with(tiff(1, true, 4), [](TiffOptions& o) { o.shortOffsets = true; })},
    {"manyStripsPackBits", 4, 30, 23, tiff(32773, false, 5)},
    {"stripsStoredBackwards", 8, 30, 23, with(tiff(5, false, 4), [](TiffOptions& o) { o.reverseStrips = true; })},
    // One strip holds every row whatever rows-per-strip says.
    {"oneStripRowsPerStripSmall", 8, 30, 12, with(tiff(5), [](TiffOptions& o) { o.setTags = {{278, 1}}; }), false},
    // A one-pixel-wide LZW picture: each string runs over many rows.
    {"lzwOnePixelWide", 8, 1, 300, tiff(5)},
    // Random-looking rows fill the code table: it is cleared and goes on.
    {"lzwTableFills", 24, 300, 60, tiff(5)},
    {"wideRow2401", 24, 2401, 2, tiff(5)},
};

// The case name becomes the test name, so each name must be letters and digits only.
INSTANTIATE_TEST_SUITE_P(Variants, TifRoundTrip, ::testing::ValuesIn(kTifCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct GreyCase {
    const char* name;
    int bits;
    int photometric;   // -1: no photometric tag
    QRgb zeroColor;    // the colour of pixel value 0
    QRgb topColor;     // of the highest value
};

class TifGrey : public ::testing::TestWithParam<GreyCase> {};

TEST_P(TifGrey, PhotometricChoosesWhichEndIsWhite)
{
    const GreyCase& c = GetParam();
    // An 8 x 2 picture is enough: only pixels (0,0) and (1,0) are checked, set to the lowest value
    // and to the highest, 1, 15 or 255.
    QImage source = c.bits == 1 ? makeTifMonoPicture(8, 2) : makeIndexedPicture(8, 2, 1 << c.bits, 4);
    const int top = (1 << c.bits) - 1;
    source.setPixel(0, 0, 0);
    source.setPixel(1, 0, uint(top));
    TiffOptions options;
    // Without a colour map, the colours come from the photometric value alone: 0 makes value 0
    // white, 1 makes it black.
    options.colorMap = false;
    // For the no-tag case the file is written as BlackIsZero and tag 262 is then dropped. The
    // expected defaults differ by depth: WhiteIsZero at 1 bit, grey at 8 bits.
    options.photometric = c.photometric < 0 ? 1 : c.photometric;
    if (c.photometric < 0)
        options.dropTags = {262};
    QImage decoded;
    ASSERT_EQ(tifError(writeTiff(source, options, c.bits == 4), &decoded), QString());
    EXPECT_EQ(decoded.pixel(0, 0), c.zeroColor);
    EXPECT_EQ(decoded.pixel(1, 0), c.topColor);
}

const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kWhite = qRgb(255, 255, 255);

const GreyCase kGreyCases[] = {
    {"bits1WhiteIsZero", 1, 0, kWhite, kBlack},
    {"bits1BlackIsZero", 1, 1, kBlack, kWhite},
    {"bits1NoTagIsWhiteIsZero", 1, -1, kWhite, kBlack},
    {"bits4Grey", 4, 1, kBlack, kWhite},
    {"bits4WhiteIsZero", 4, 0, kWhite, kBlack},
    {"bits8Grey", 8, 1, kBlack, kWhite},
    {"bits8WhiteIsZero", 8, 0, kWhite, kBlack},
    {"bits8NoTagIsGrey", 8, -1, kBlack, kWhite},
};

INSTANTIATE_TEST_SUITE_P(Depths, TifGrey, ::testing::ValuesIn(kGreyCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct TifFault {
    const char* name;
    QByteArray file;
    const char* message;
};

class TifFaults : public ::testing::TestWithParam<TifFault> {};

TEST_P(TifFaults, RaiseTheirText)
{
    EXPECT_EQ(tifError(GetParam().file), QString::fromLatin1(GetParam().message));
}

// A 24 x 10 picture, so an 8-bit uncompressed file holds 240 bytes of pixels.
QByteArray tiffWith(int bits, TiffOptions options)
{
    return writeTiff(makeSource(bits, 24, 10), options, bits == 4);
}

TiffOptions setting(int compression, QList<QPair<int, quint32>> tags, QList<int> drop = {})
{
    TiffOptions options;
    options.compression = compression;
    options.setTags = std::move(tags);
    options.dropTags = std::move(drop);
    return options;
}

// A sound 8-bit, little-endian, uncompressed file. The byte-level faults below patch copies of it.
const QByteArray kGoodTiff = tiffWith(8, tiff(1));

const TifFault kTifFaults[] = {
    {"wrongByteOrderMark", withBytes(kGoodTiff, 0, "IM"), "Not a TIF file"},
    {"bigTiff", withBytes(kGoodTiff, 2, QByteArray::fromHex("2b00")), "Unsupported Format"},
    {"emptyFile", QByteArray(), "Unexpected EOF"},
    {"directoryBeyondEnd", withBytes(kGoodTiff, 4, QByteArray::fromHex("ffffff00")), "Unexpected EOF"},
    {"directoryCut", kGoodTiff.left(kGoodTiff.size() - 20), "Unexpected EOF"},
    {"noWidth", tiffWith(8, setting(1, {}, {256})), "Bad data"},
    {"zeroHeight", tiffWith(8, setting(1, {{257, 0}})), "Bad data"},
    {"noStripOffsets", tiffWith(8, setting(1, {}, {273})), "Bad data"},
    {"tiled", tiffWith(8, setting(1, {{324, 8}}, {273})), "Unsupported Format"},
    {"jpegCompression", tiffWith(8, setting(7, {})), "Unsupported Format"},
    {"bits16", tiffWith(8, setting(1, {{258, 16}})), "Unsupported Format"},
    {"bits2", tiffWith(8, setting(1, {{258, 2}})), "Unsupported Format"},
    {"fourSamples", tiffWith(8, setting(1, {{277, 4}})), "Unsupported Format"},
    {"separatePlanes", tiffWith(24, setting(1, {{284, 2}})), "Unsupported Format"},
    {"yCbCr", tiffWith(24, setting(1, {{262, 6}})), "Unsupported Format"},
    {"predictorOn4Bits", tiffWith(4, setting(5, {{317, 2}})), "Unsupported Format"},
    {"floatingPredictor", tiffWith(8, setting(5, {{317, 3}})), "Unsupported Format"},
    {"colorMapTooShort", tiffWith(8, setting(1, {{320, 7}})), "Bad data"},
    {"beyondSizeLimit", tiffWith(8, setting(1, {{256, 100000}, {257, 100000}})), "File Too big"},
    {"stripOffsetBeyondEnd", tiffWith(8, setting(1, {{273, 60000}})), "Unexpected EOF"},
    {"stripTooShort", tiffWith(8, setting(1, {{279, 100}})), "Unexpected EOF"},
    {"packBitsRunsOut", tiffWith(8, setting(32773, {{279, 20}})), "Unexpected EOF"},
    {"lzwRunsOut", tiffWith(8, setting(5, {{279, 20}})), "Unexpected EOF"},
    {"lzwEndsBeforeLastRow", tiffWith(8, setting(5, {{257, 14}})), "Bad data"},
};

INSTANTIATE_TEST_SUITE_P(Texts, TifFaults, ::testing::ValuesIn(kTifFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// Noise fills the LZW table quickly. Without a clear code the writer needs codes wider than the 12
// bits TIFF LZW allows, and the decoder must report that rather than read past its table.
TEST(TifMap, LzwTableOverflowIsBadCode)
{
    TiffOptions options = tiff(5);
    options.lzwClearWhenFull = false;
    EXPECT_EQ(tifError(writeTiff(makeNoisePicture(200, 100, 256, 9), options)), QString("Bad code"));
}

// A load that throws must leave the earlier picture's state untouched, so the width stays 24.
TEST(TifMap, FailedLoadKeepsThePreviousPicture)
{
    TTifmap tif;
    tif.LoadFromMemory(kGoodTiff);
    ASSERT_EQ(tif.Width(), 24);
    EXPECT_THROW(tif.LoadFromMemory(withBytes(kGoodTiff, 0, "XX")), ETifException);
    EXPECT_EQ(tif.Width(), 24);
}

TEST(TifMap, DamagedFilesRaiseOnlyTifErrors)
{
    for (int compression : {1, 5, 32773}) {
        // 13 rows at 4 per strip give four strips, the last holding one row. LZW is written
        // big-endian; the other compressions are little-endian.
        TiffOptions options = tiff(compression, compression == 5, 4);
        options.shortOffsets = true;
        const QByteArray file = writeTiff(makeIndexedPicture(23, 13, 16, 3), options);
        const int failures = sweepDamage<TTifmap, ETifException>(file, quint32(compression), 3000);
        // Random damage must be caught as an error in more cases than half the file's byte count.
        // Any other exception or a crash fails the test.
        EXPECT_GT(failures, file.size() / 2) << compression;
    }
}

} // namespace
