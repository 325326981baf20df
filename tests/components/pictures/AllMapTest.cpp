// The picture loader: the reader chosen by extension (letter case aside),
// errors that reach the caller with the picture left as it was, and JPEG
// through libjpeg into 24 bits.

#include "PictureTestSupport.h"
#include "PictureWriters.h"

#include "components/pictures/AllMap.h"
#include "components/pictures/GifMap.h"
#include "components/pictures/JpegReader.h"
#include "components/pictures/PcxMap.h"
#include "components/pictures/PictureErrors.h"
#include "components/pictures/TifMap.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

using namespace picturewriters;
using namespace picturetests;

namespace {

// Each test writes into its own temporary directory, which is removed with the fixture.
class AllMapTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // Writes raw bytes under the given name and returns the full path; a failed open is reported
    // but the test goes on.
    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return path;
    }
    // Saves through Qt's writer at quality 95, which only JPEG uses.
    QString saved(const QString& name, const QImage& image, const char* format)
    {
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(image.save(path, format, 95));
        return path;
    }

    QTemporaryDir m_dir;
};

// Compares the red, green and blue channels within the tolerance; alpha is ignored.
bool near(QRgb a, QRgb b, int tolerance)
{
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance
        && qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

// A picture of four flat quarters, which JPEG keeps close to exact.
QImage quarters(int width, int height)
{
    // The quarters are red at top left, green at bottom left, blue at top right and light grey at
    // bottom right.
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, x < width / 2 ? (y < height / 2 ? qRgb(200, 30, 30) : qRgb(30, 200, 30))
                                               : (y < height / 2 ? qRgb(30, 30, 200) : qRgb(240, 240, 240)));
    return image;
}

TEST_F(AllMapTest, ChoosesTheReaderByExtensionWhateverTheLetterCase)
{
    const QImage indexed = makeIndexedPicture(30, 20, 16, 1);
    const QImage rgb = quarters(32, 32);
    const struct {
        QString path;
        QImage expected;
        // Lossless formats must match exactly; JPEG is allowed 8 per channel.
        int tolerance;
    } cases[] = {
        {file("a.GIF", writeGif(indexed)), indexed, 0},
        {file("b.Tif", writeTiff(indexed, {})), indexed, 0},
        {file("c.pcx", writePcx(indexed, PcxKind::Packed4)), indexed, 0},
        {saved("d.BMP", indexed, "bmp"), indexed, 0},
        {saved("e.ico", rgb, "ico"), rgb, 0},
        {saved("f.JPG", rgb, "jpg"), rgb, 8},
        {saved("g.jpeg", rgb, "jpg"), rgb, 8},
    };
    for (const auto& c : cases) {
        TAnymap map;
        map.LoadFromFile(c.path);
        ASSERT_EQ(map.Image().size(), c.expected.size()) << c.path.toStdString();
        // Each probe lies in a different quarter of the 32 by 32 picture, away from the border at
        // 16.
        for (const QPoint p : {QPoint(2, 2), QPoint(25, 3), QPoint(4, 17), QPoint(28, 18)})
            EXPECT_TRUE(near(map.Image().pixel(p), c.expected.pixel(p), c.tolerance))
                << c.path.toStdString() << " at " << p.x() << "," << p.y();
        // A good load also yields a non-null pixmap next to the image.
        EXPECT_FALSE(map.Pixmap().isNull());
    }
}

TEST_F(AllMapTest, OtherExtensionsLeaveThePictureAsItWas)
{
    const QImage indexed = makeIndexedPicture(30, 20, 16, 1);
    TAnymap map;
    map.LoadFromFile(file("first.gif", writeGif(indexed)));
    ASSERT_EQ(map.Width(), 30);
    // A TIFF named with four letters is not one of ours; neither is PNG.
    map.LoadFromFile(file("second.tiff", writeTiff(makeRgbPicture(5, 5, 2), {})));
    map.LoadFromFile(saved("third.png", quarters(8, 8), "png"));
    map.LoadFromFile(m_dir.filePath("absent.txt"));
    EXPECT_EQ(map.Width(), 30);
    EXPECT_TRUE(samePixels(map.Image(), indexed));
}

TEST_F(AllMapTest, JpegComesOutIn24Bits)
{
    // A flat grey of 90 must come back as the RGB triple (90, 90, 90) in 24 bits.
    QImage grey(16, 8, QImage::Format_Grayscale8);
    grey.fill(90);
    const struct {
        QString path;
        QRgb color;
    } cases[] = {
        {saved("colour.jpg", quarters(32, 32), "jpg"), qRgb(200, 30, 30)},
        {saved("grey.jpg", grey, "jpg"), qRgb(90, 90, 90)},
    };
    for (const auto& c : cases) {
        TAnymap map;
        map.LoadFromFile(c.path);
        EXPECT_EQ(map.Image().format(), QImage::Format_RGB888) << c.path.toStdString();
        EXPECT_TRUE(near(map.Image().pixel(1, 1), c.color, 6)) << c.path.toStdString();
    }
}

// A CMYK JPEG as Adobe's programs write it: inks stored inverted.
QByteArray cmykJpeg(int width, int height, const uchar inverted[4])
{
    // libjpeg compresses into memory: jpeg_mem_dest allocates the buffer and sets size after
    // jpeg_finish_compress.
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 4;
    info.in_color_space = JCS_CMYK;
    // jpeg_set_defaults picks its settings from in_color_space, so the colour space is set first.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    // One row of identical pixels, each holding the four given bytes, is written for every
    // scanline.
    std::vector<JSAMPLE> row(size_t(width) * 4);
    for (int x = 0; x < width; ++x)
        std::copy(inverted, inverted + 4, row.begin() + 4 * x);
    while (info.next_scanline < info.image_height) {
        JSAMPROW line = row.data();
        jpeg_write_scanlines(&info, &line, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The bytes are copied into a QByteArray before the libjpeg buffer is freed with std::free.
    QByteArray out(reinterpret_cast<const char*>(buffer), qsizetype(size));
    std::free(buffer);
    return out;
}

TEST_F(AllMapTest, CmykJpegBecomesRgb)
{
    const uchar inks[4] = {200, 100, 50, 128};
    TAnymap map;
    map.LoadFromFile(file("cmyk.jpg", cmykJpeg(16, 16, inks)));
    EXPECT_EQ(map.Image().format(), QImage::Format_RGB888);
    // The expected colour equals each stored ink times the stored K over 255: 200 * 128 / 255 is
    // about 100, 100 * 128 / 255 about 50, 50 * 128 / 255 about 25.
    EXPECT_TRUE(near(map.Image().pixel(3, 3), qRgb(100, 50, 25), 4));
}

// Returns the message of an E, a tagged text for any other std::exception, or "nothing raised"; E
// is caught first, so an E that derives from std::exception is still reported as E.
template <typename E>
QString raisedBy(TAnymap& map, const QString& path)
{
    try {
        map.LoadFromFile(path);
    } catch (const E& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QStringLiteral("other exception: ") + e.what();
    }
    return QStringLiteral("nothing raised");
}

TEST_F(AllMapTest, ErrorsReachTheCallerAndKeepThePicture)
{
    const QByteArray garbage = QByteArray("this is no picture at all, just some text. ").repeated(4);
    TAnymap map;
    map.LoadFromFile(file("good.gif", writeGif(makeIndexedPicture(30, 20, 16, 1))));

    // Each reader raises its own error type with a fixed message for a file that is not its
    // format.
    EXPECT_EQ(raisedBy<EGifException>(map, file("bad.gif", garbage)), "Not a GIF file");
    EXPECT_EQ(raisedBy<ETifException>(map, file("bad.tif", garbage)), "Not a TIF file");
    EXPECT_EQ(raisedBy<EPcxException>(map, file("bad.pcx", garbage)), "Not a PCX file");
    EXPECT_TRUE(raisedBy<EPictureError>(map, file("bad.jpg", garbage)).startsWith("JPEG error: "));
    EXPECT_TRUE(raisedBy<EPictureError>(map, file("bad.bmp", garbage)).startsWith("Cannot read the picture"));
    // An empty JPEG file raises the same JPEG error kind as a damaged one.
    EXPECT_TRUE(raisedBy<EPictureError>(map, file("empty.jpg", {})).startsWith("JPEG error: "));
    EXPECT_TRUE(raisedBy<EPictureError>(map, file("drawing.wmf", garbage)).contains("Metafile"));
    EXPECT_TRUE(raisedBy<EReadError>(map, m_dir.filePath("missing.gif")).startsWith("Cannot open file"));
    // After every failed load the picture is still the 30-pixel GIF loaded first.
    EXPECT_EQ(map.Width(), 30);
}

TEST(JpegReader, DamagedFilesNeverEndTheProgram)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    quarters(64, 48).save(&buffer, "jpg", 90);
    const QByteArray good = buffer.data();
    // A fixed seed makes the damaged bytes the same on every run.
    quint32 state = 3;
    int failures = 0;
    for (int i = 0; i < 300; ++i) {
        // The first 100 inputs are prefixes of the good file, from empty up to 99 percent of its
        // length.
        QByteArray bad = i < 100 ? good.left(good.size() * i / 100) : good;
        if (i >= 100) {
            // A linear congruential step gives the next state; bits from 8 upward choose the byte
            // to overwrite and the top byte becomes its new value.
            state = state * 1664525u + 1013904223u;
            bad[qsizetype((state >> 8) % quint32(bad.size()))] = char(state >> 24);
        }
        try {
            // Only EPictureError is caught, so any other exception from readJpeg fails the test.
            pictures::readJpeg(reinterpret_cast<const uchar*>(bad.constData()), bad.size());
        } catch (const EPictureError&) {
            ++failures;
        }
    }
    // At least some damaged inputs must be reported as errors rather than read as pictures.
    EXPECT_GT(failures, 0);
}

} // namespace
