// The GIF decoder: files made by our own writer in every variant that
// matters, checked pixel by pixel (and against Qt's own GIF reader), then
// the faults and their messages, then damaged files.

#include "PictureTestSupport.h"
#include "PictureWriters.h"

#include "components/pictures/GifMap.h"

#include <QBuffer>
#include <QImageReader>

using namespace picturewriters;
using namespace picturetests;

namespace {

// Runs a fresh TGifmap over the bytes and returns the text of its EGifException, or an empty text
// on success; the picture is copied into image only when the load succeeded.
QString gifError(const QByteArray& data, QImage* image = nullptr)
{
    return loadMessage<TGifmap, EGifException>(data, image);
}

// Decodes the same bytes with Qt's own reader, forcing the gif format; on failure
// QImageReader::read gives a null image, whose size then fails samePixels.
QImage readWithQt(const QByteArray& data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "gif");
    return reader.read();
}

// One round-trip variant: noise picks random pixels instead of the blocky indexed pattern, and
// setting qtReadsIt to false skips the cross-check with Qt's reader.
struct GifCase {
    const char* name;
    int width;
    int height;
    int colors;
    bool noise;
    GifOptions options;
    bool qtReadsIt = true;
};

// Lets each table row adjust default options inline; only lambdas without captures convert to the
// function pointer taken here.
GifOptions with(void (*change)(GifOptions&))
{
    GifOptions options;
    change(options);
    return options;
}

class GifRoundTrip : public ::testing::TestWithParam<GifCase> {};

TEST_P(GifRoundTrip, DecodesEveryPixel)
{
    const GifCase& c = GetParam();
    const QImage source = c.noise ? makeNoisePicture(c.width, c.height, c.colors, 7)
                                  : makeIndexedPicture(c.width, c.height, c.colors, 7);
    const QByteArray file = writeGif(source, c.options);

    QImage decoded;
    ASSERT_EQ(gifError(file, &decoded), QString());
    // Whatever the size of the file's table, the decoder hands back an 8-bit indexed image with a
    // full 256-entry palette.
    EXPECT_EQ(decoded.format(), QImage::Format_Indexed8);
    EXPECT_EQ(decoded.colorCount(), 256);
    EXPECT_TRUE(samePixels(decoded, source));
    // Qt's reader agrees that the fixture is what we meant.
    if (c.qtReadsIt) {
        EXPECT_TRUE(samePixels(readWithQt(file), source));
    }
}

// The interlaced heights cover passes left empty: with passes starting at rows 0, 4, 2 and 1,
// height 3 gives rows 0, 2, 1 and no second pass. Two colours still use code size 2, as writeGif
// never goes below it. deferredClear stops adding entries at 4,096 without a clear, so the decoder
// must keep reading 12-bit codes against a frozen table.
const GifCase kGifCases[] = {
    {"gif87a", 40, 30, 16, false, with([](GifOptions& o) { o.version = "87a"; })},
    {"gif89aWithExtensions", 40, 30, 16, false, with([](GifOptions& o) { o.extensions = true; })},
    {"twoColorsCodeSize2", 33, 9, 2, false, {}},
    {"fullPalette", 120, 80, 256, false, {}},
    {"interlacedHeight1", 17, 1, 16, false, with([](GifOptions& o) { o.interlaced = true; })},
    {"interlacedHeight2", 17, 2, 16, false, with([](GifOptions& o) { o.interlaced = true; })},
    {"interlacedHeight3", 17, 3, 16, false, with([](GifOptions& o) { o.interlaced = true; })},
    {"interlacedHeight4", 17, 4, 16, false, with([](GifOptions& o) { o.interlaced = true; })},
    {"interlacedHeight5", 17, 5, 16, false, with([](GifOptions& o) { o.interlaced = true; })},
    {"interlacedHeight10", 17, 10, 16, false, with([](GifOptions& o) { o.interlaced = true; })},
    {"interlacedHeight37", 50, 37, 64, false, with([](GifOptions& o) { o.interlaced = true; })},
    {"localTableOnly", 40, 30, 16, false, with([](GifOptions& o) {
         // The screen's flags then carry no global table, so every colour comes from the image's
         // own.
         o.globalTable = false;
         o.localTable = true;
     })},
    {"localTableOverGlobal", 40, 30, 16, false, with([](GifOptions& o) { o.localTable = true; })},
    // Random pixels fill the 4,096-entry table many times over.
    {"tableFullThenClear", 300, 200, 256, true, {}},
    {"deferredClear", 300, 200, 256, true, with([](GifOptions& o) { o.deferredClear = true; })},
    {"deferredClearSmallCodes", 300, 200, 4, true, with([](GifOptions& o) { o.deferredClear = true; })},
    {"noLeadingClear", 40, 30, 16, false, with([](GifOptions& o) { o.initialClear = false; })},
    // Decoding stops at the last row: no end code needed, extra codes ignored.
    {"noEndCode", 40, 30, 16, false, with([](GifOptions& o) { o.endCode = false; })},
    {"codesBeyondLastRow", 40, 30, 16, false, with([](GifOptions& o) { o.extraPixels = 500; })},
    {"wide2049", 2049, 3, 16, false, {}},
    {"onePixel", 1, 1, 2, false, {}},
};

INSTANTIATE_TEST_SUITE_P(Variants, GifRoundTrip, ::testing::ValuesIn(kGifCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Eight colours give a file table of 8 entries (3 bits); indices 8 to 255 of the decoded palette
// must be black.
TEST(GifMap, PaletteBeyondTheFilesTableIsBlack)
{
    const QImage source = makeIndexedPicture(8, 8, 8, 3);
    QImage decoded;
    ASSERT_EQ(gifError(writeGif(source), &decoded), QString());
    ASSERT_EQ(decoded.colorCount(), 256);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(decoded.color(i), source.color(i)) << i;
    for (int i = 8; i < 256; ++i)
        EXPECT_EQ(decoded.color(i), qRgb(0, 0, 0)) << i;
}

// A hand-made file: 4x2, global table of 4 colours, code size 2, the given
// LZW data sub-blocks (already framed) after the image descriptor.
QByteArray handMade(const QByteArray& afterDescriptor, int width = 4, int height = 2)
{
    // Sizes go in as single low bytes with a zero high byte, so width and height stay below 256.
    // The flag 0x81 asks for a global table of 2^(1+1) = 4 entries.
    QByteArray out = "GIF89a";
    out += char(width) + QByteArray(1, 0) + char(height) + QByteArray(1, 0);
    out += QByteArray::fromHex("810000");                   // global table of 4, background, aspect
    out += QByteArray::fromHex("000000ff000000ff000000ff");  // black, red, green, blue
    // Image separator, zero left and top, then the size; the zero flag byte that follows means no
    // local table and no interlace.
    out += char(0x2C) + QByteArray(4, 0) + char(width) + QByteArray(1, 0) + char(height) + QByteArray(1, 0);
    out += char(0);
    return out + afterDescriptor;
}

// One sub-block whose length byte is codes.size(), so the codes must fit in 255 bytes; then the
// zero block terminator and the ';' trailer.
QByteArray framed(const QByteArray& codes)
{
    return char(codes.size()) + codes + QByteArray(1, 0) + ";";
}

// Indices cycle 0, 1, 2, 3, so in the 4x2 picture pixel (1, 0) is 1 (red) and pixel (3, 1) is 7 %
// 4 = 3 (blue).
QByteArray pixelsOf(int count)
{
    QByteArray pixels;
    for (int i = 0; i < count; ++i)
        pixels += char(i % 4);
    return pixels;
}

TEST(GifMap, HandMadeFileDecodes)
{
    QImage decoded;
    // The single byte 2 ahead of the blocks is the LZW minimum code size.
    ASSERT_EQ(gifError(handMade(QByteArray(1, 2) + framed(gifLzw(pixelsOf(8), 2))), &decoded), QString());
    EXPECT_EQ(decoded.pixel(1, 0), qRgb(255, 0, 0));
    EXPECT_EQ(decoded.pixel(3, 1), qRgb(0, 0, 255));
}

struct GifFault {
    const char* name;
    QByteArray file;
    const char* message;
};

class GifFaults : public ::testing::TestWithParam<GifFault> {};

TEST_P(GifFaults, RaiseTheirText)
{
    EXPECT_EQ(gifError(GetParam().file), QString::fromLatin1(GetParam().message));
}

// Takes the data by value, so the shared kGood stays intact while one byte of the copy changes.
QByteArray withByte(QByteArray data, qsizetype at, char value)
{
    data[at] = value;
    return data;
}

const QByteArray kGood = handMade(QByteArray(1, 2) + framed(gifLzw(pixelsOf(8), 2)));
constexpr int kDescriptorFlags = 6 + 7 + 12 + 9;  // offset of the image's flag byte
// With no local table, the LZW code size byte follows the flag byte directly, at 35.
constexpr int kCodeSize = kDescriptorFlags + 1;

// Options whose codes stop after the last pixel without an end code.
GifOptions noEnd()
{
    GifOptions options;
    options.endCode = false;
    return options;
}

// Offset 10 is the screen's flag byte; zeroing it drops the global table while the descriptor has
// none of its own. endsInData declares a 0x28 = 40 byte sub-block but supplies one byte.
// blocksEndBeforeImage gives 5 of 8 pixels and ends the blocks, whereas endCodeBeforeLastRow ends
// the same 5 with an end code. beyondSizeLimit overwrites both the screen size (offset 6) and the
// descriptor size (offset 30) with 65535 x 65535.
const GifFault kGifFaults[] = {
    {"wrongSignature", withByte(kGood, 0, 'J'), "Not a GIF file"},
    {"noColorTableAtAll", withByte(kGood, 10, 0), "Missing color table"},
    {"codeSize1", withByte(kGood, kCodeSize, 1), "Bad code size"},
    {"codeSize10", withByte(kGood, kCodeSize, 10), "Bad code size"},
    {"emptyFile", QByteArray(), "Unexpected EOF"},
    {"endsInHeader", kGood.left(9), "Unexpected EOF"},
    {"noImageSeparator", kGood.left(6 + 7 + 12) + QByteArray(40, '\x01'), "Unexpected EOF"},
    {"endsInData", handMade(QByteArray::fromHex("0228") + gifLzw(pixelsOf(8), 2).left(1)), "Unexpected EOF"},
    {"blocksEndBeforeImage", handMade(QByteArray(1, 2) + framed(gifLzw(pixelsOf(5), 2, noEnd()))), "No data"},
    // clear, 1, then code 7 where 6 is the next free one
    {"codeBeyondTable", handMade(QByteArray(1, 2) + framed(QByteArray::fromHex("cc01"))), "Bad code"},
    {"endCodeRightAfterClear", handMade(QByteArray(1, 2) + framed(QByteArray::fromHex("2c"))), "Bad code"},
    {"endCodeBeforeLastRow", handMade(QByteArray(1, 2) + framed(gifLzw(pixelsOf(5), 2))), "Bad bitmap"},
    {"zeroWidth", handMade(QByteArray(1, 2) + framed(gifLzw(pixelsOf(8), 2)), 0, 2), "Bad bitmap"},
    {"beyondSizeLimit", handMade(QByteArray(1, 2) + framed(gifLzw(pixelsOf(8), 2)), 255, 255)
                            .replace(6, 4, QByteArray::fromHex("ffffffff"))
                            .replace(6 + 7 + 12 + 5, 4, QByteArray::fromHex("ffffffff")),
     "Bad bit size"},
};

INSTANTIATE_TEST_SUITE_P(Texts, GifFaults, ::testing::ValuesIn(kGifFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// A load that throws leaves the earlier 4x2 picture, its size and its pixels, in place.
TEST(GifMap, FailedLoadKeepsThePreviousPicture)
{
    TGifmap gif;
    gif.LoadFromMemory(kGood);
    ASSERT_EQ(gif.Width(), 4);
    EXPECT_THROW(gif.LoadFromMemory(withByte(kGood, 0, 'X')), EGifException);
    EXPECT_EQ(gif.Width(), 4);
    EXPECT_EQ(gif.Image().pixel(1, 0), qRgb(255, 0, 0));
}

// Sweeps every prefix and 3,000 seeded mutations of an interlaced file with extensions; requiring
// more failures than half the file's length shows that damage is actually detected rather than
// silently accepted.
TEST(GifMap, DamagedFilesRaiseOnlyGifErrors)
{
    GifOptions interlaced;
    interlaced.interlaced = true;
    interlaced.extensions = true;
    const QByteArray file = writeGif(makeNoisePicture(40, 21, 32, 5), interlaced);
    const int failures = sweepDamage<TGifmap, EGifException>(file, 11, 3000);
    EXPECT_GT(failures, file.size() / 2);
}

} // namespace
