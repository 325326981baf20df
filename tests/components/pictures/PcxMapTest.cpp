// The PCX decoder: files made by our own writer in each layout, checked
// pixel by pixel; then the faults and their messages, then damaged files.

#include "PictureTestSupport.h"
#include "PictureWriters.h"

#include "components/pictures/PcxMap.h"

using namespace picturewriters;
using namespace picturetests;

namespace {

// Same as gifError for TPcxmap: the EPcxException text, or empty with the picture copied out on
// success.
QString pcxError(const QByteArray& data, QImage* image = nullptr)
{
    return loadMessage<TPcxmap, EPcxException>(data, image);
}

// A 1-bit picture mixing 2-pixel columns, 3-pixel rows and a sparse term where x*y is a multiple
// of 5; bit 0 of the mix picks black or white.
QImage makePcxMonoPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_Mono);
    image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, ((x / 2) ^ (y / 3) ^ (x * y % 5 == 0)) & 1);
    return image;
}

// One layout to round-trip; in kPcxCases the options only ever set the plane count.
struct PcxCase {
    const char* name;
    PcxKind kind;
    int colors;  // palette entries of the source (Mono and Rgb: unused)
    int width;
    int height;
    PcxOptions options;
};

PcxOptions planes(int count)
{
    PcxOptions options;
    options.planes = count;
    return options;
}

// Mono and Rgb ignore colors; the other kinds get an indexed picture with that many palette
// entries.
QImage makeSource(const PcxCase& c)
{
    if (c.kind == PcxKind::Mono)
        return makePcxMonoPicture(c.width, c.height);
    if (c.kind == PcxKind::Rgb)
        return makeRgbPicture(c.width, c.height, 31);
    return makeIndexedPicture(c.width, c.height, c.colors, 32);
}

class PcxRoundTrip : public ::testing::TestWithParam<PcxCase> {};

TEST_P(PcxRoundTrip, DecodesEveryPixel)
{
    const PcxCase& c = GetParam();
    const QImage source = makeSource(c);
    QImage decoded;
    ASSERT_EQ(pcxError(writePcx(source, c.kind, c.options), &decoded), QString());
    EXPECT_TRUE(samePixels(decoded, source));
}

// Odd widths leave padding: 33 pixels at 1 bit need 5 bytes per plane, rounded up to 6; at 4 bits
// packed, 17 bytes rounded up to 18.
const PcxCase kPcxCases[] = {
    {"mono", PcxKind::Mono, 2, 37, 11, {}},
    {"monoOnePixel", PcxKind::Mono, 2, 1, 1, {}},
    {"planar2", PcxKind::Planar, 4, 33, 9, planes(2)},
    {"planar3", PcxKind::Planar, 8, 33, 9, planes(3)},
    {"planar4OddWidth", PcxKind::Planar, 16, 33, 9, planes(4)},
    {"planar4Wide", PcxKind::Planar, 16, 130, 4, planes(4)},
    {"packed4OddWidth", PcxKind::Packed4, 16, 33, 9, {}},
    {"indexed8", PcxKind::Indexed8, 256, 70, 21, {}},
    {"rgb", PcxKind::Rgb, 0, 45, 17, {}},
    // Wider than one 3,072-byte line of three planes: no fixed line limit.
    {"rgbWide1025", PcxKind::Rgb, 0, 1025, 3, {}},
};

INSTANTIATE_TEST_SUITE_P(Layouts, PcxRoundTrip, ::testing::ValuesIn(kPcxCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Version 3 files get no trailing 256-colour palette from writePcx, so only the 16 colours of the
// header survive; indices above 15 still decode unchanged, as row 3 shows.
TEST(PcxMap, OldVersionOf8BitsUsesTheHeaderColoursThenBlack)
{
    const QImage source = makeIndexedPicture(20, 6, 256, 5);
    PcxOptions options;
    options.version = 3;
    QImage decoded;
    ASSERT_EQ(pcxError(writePcx(source, PcxKind::Indexed8, options), &decoded), QString());
    ASSERT_EQ(decoded.colorCount(), 256);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(decoded.color(i), source.color(i)) << i;
    for (int i = 16; i < 256; ++i)
        EXPECT_EQ(decoded.color(i), qRgb(0, 0, 0)) << i;
    for (int x = 0; x < 20; ++x)
        EXPECT_EQ(decoded.pixelIndex(x, 3), source.pixelIndex(x, 3)) << x;
}

struct PcxFault {
    const char* name;
    QByteArray file;
    const char* message;
};

class PcxFaults : public ::testing::TestWithParam<PcxFault> {};

TEST_P(PcxFaults, RaiseTheirText)
{
    EXPECT_EQ(pcxError(GetParam().file), QString::fromLatin1(GetParam().message));
}

// Reference files of 10x4 pixels: one 8-bit indexed, one of three 8-bit planes.
const QByteArray kGoodPcx = writePcx(makeIndexedPicture(10, 4, 256, 6), PcxKind::Indexed8);
const QByteArray kGoodRgb = writePcx(makeRgbPicture(10, 4, 6), PcxKind::Rgb);

// A 2x1 picture of 8 bits, version 3 (no palette at the end), 2 bytes per
// line, with the given encoded data.
QByteArray tiny(const QByteArray& data)
{
    // Header: manufacturer 10, version 3, encoding 1, 8 bits; xmax 1 with xmin 0 gives width 2,
    // ymax 0 gives height 1; one plane of 2 bytes per line.
    QByteArray header(128, '\0');
    header[0] = 10;
    header[1] = 3;
    header[2] = 1;
    header[3] = 8;
    header[8] = 1;  // xmax
    header[65] = 1;
    header[66] = 2;
    return header + data;
}

// The 10x4 file has xmax 9 and ymax 3, so xmin 11 and ymin 5 invert the window, and 4 bytes per
// line cannot hold 10 pixels. The offset size - 769 is the byte just before the last 256 x 3
// bytes. In tiny, 0xC3 asks for 3 copies in a 2-byte line, and 0xC2 is a run count with no value
// after it. beyondSizeLimit sets xmax and ymax to 0xFFFE, a 65535 x 65535 picture.
const PcxFault kPcxFaults[] = {
    {"wrongManufacturer", withBytes(kGoodPcx, 0, "\x0b"), "Not a PCX file"},
    {"shortHeader", kGoodPcx.left(100), "Bad data"},
    {"emptyFile", QByteArray(), "Bad data"},
    {"xminAfterXmax", withBytes(kGoodPcx, 4, QByteArray::fromHex("0b00")), "Bad data"},
    {"yminAfterYmax", withBytes(kGoodPcx, 6, QByteArray::fromHex("0500")), "Bad data"},
    {"bytesPerLineTooSmall", withBytes(kGoodPcx, 66, QByteArray::fromHex("0400")), "Bad data"},
    {"bytesPerLineZero", withBytes(kGoodPcx, 66, QByteArray::fromHex("0000")), "Bad data"},
    {"twoBitsPacked", withBytes(kGoodPcx, 3, "\x02"), "Bad bit size"},
    {"eightBitsFourPlanes", withBytes(kGoodRgb, 65, "\x04"), "Bad bit size"},
    {"oneBitFivePlanes", withBytes(withBytes(kGoodPcx, 3, "\x01"), 65, "\x05"), "Bad bit size"},
    {"paletteMarkerMissing", withBytes(kGoodPcx, kGoodPcx.size() - 769, QByteArray(1, 0)), "Bad data"},
    {"runPastLineEnd", tiny(QByteArray::fromHex("c305")), "Bad data"},
    {"endsInLine", tiny(QByteArray::fromHex("05")), "Bad data"},
    {"endsInRun", tiny(QByteArray::fromHex("c2")), "Bad data"},
    {"rgbCutShort", kGoodRgb.left(kGoodRgb.size() - 5), "Bad data"},
    {"beyondSizeLimit",
     withBytes(withBytes(kGoodRgb, 8, QByteArray::fromHex("fefffeff")), 66, QByteArray::fromHex("ffff")),
     "File Too big"},
};

INSTANTIATE_TEST_SUITE_P(Texts, PcxFaults, ::testing::ValuesIn(kPcxFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// 0xC2 repeats 0xC8 twice, filling the 2-byte line exactly; a run that ends on the line's end must
// be accepted.
TEST(PcxMap, RunsExactlyToLineEndDecode)
{
    QImage decoded;
    ASSERT_EQ(pcxError(tiny(QByteArray::fromHex("c2c8")), &decoded), QString());
    EXPECT_EQ(decoded.pixelIndex(0, 0), 0xC8);
    EXPECT_EQ(decoded.pixelIndex(1, 0), 0xC8);
}

// Fifty bytes cut the 128-byte header short, so the load throws and the earlier 10-pixel width
// stays.
TEST(PcxMap, FailedLoadKeepsThePreviousPicture)
{
    TPcxmap pcx;
    pcx.LoadFromMemory(kGoodPcx);
    ASSERT_EQ(pcx.Width(), 10);
    EXPECT_THROW(pcx.LoadFromMemory(kGoodPcx.left(50)), EPcxException);
    EXPECT_EQ(pcx.Width(), 10);
}

// One file per main layout, each swept with seed 5 and 2,000 mutations; a quarter of the file's
// length in failures is the floor.
TEST(PcxMap, DamagedFilesRaiseOnlyPcxErrors)
{
    const struct {
        PcxKind kind;
        QImage source;
    } files[] = {
        {PcxKind::Planar, makeIndexedPicture(21, 7, 16, 2)},
        {PcxKind::Indexed8, makeIndexedPicture(21, 7, 256, 3)},
        {PcxKind::Rgb, makeRgbPicture(21, 7, 4)},
    };
    for (const auto& f : files) {
        const QByteArray file = writePcx(f.source, f.kind);
        const int failures = sweepDamage<TPcxmap, EPcxException>(file, 5, 2000);
        EXPECT_GT(failures, file.size() / 4) << int(f.kind);
    }
}

} // namespace
