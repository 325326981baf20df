// Writes small seed files for each fuzz target into <folder>/<format>/,
// made with the tests' own writers so that the fuzzers start from every
// variant the decoders know.
#include "PictureWriters.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <cstdio>

using namespace picturewriters;

namespace {

// Creates the folder with all its parents, then writes the file; a failed open or a short write is
// only reported on stderr, and the run goes on.
void put(const QString& folder, const QString& name, const QByteArray& bytes)
{
    QDir().mkpath(folder);
    QFile file(folder + QLatin1Char('/') + name);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
}

// Builds a 1-bit picture whose colour index 0 is black and 1 is white, in a pattern of blocks 3
// pixels wide and 2 rows tall; for example, pixel (4,1) gives (4/3)^(1/2) = 1^0 = 1, so it is
// white.
QImage mono(int width, int height)
{
    QImage image(width, height, QImage::Format_Mono);
    image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, ((x / 3) ^ (y / 2)) & 1);
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    // Set before the QGuiApplication is built, so the program runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <folder>\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);

    const QString gif = root + "/gif";
    GifOptions options;
    put(gif, "plain.gif", writeGif(makeIndexedPicture(16, 9, 16, 1), options));
    options.interlaced = true;
    options.extensions = true;
    put(gif, "interlaced.gif", writeGif(makeIndexedPicture(7, 5, 4, 2), options));
    // Resetting to defaults keeps the interlace and extension flags of the previous seed out of
    // this one.
    options = {};
    options.globalTable = false;
    options.localTable = true;
    options.version = "87a";
    put(gif, "local.gif", writeGif(makeIndexedPicture(9, 4, 256, 3), options));
    options = {};
    options.deferredClear = true;
    put(gif, "deferred.gif", writeGif(makeNoisePicture(80, 60, 256, 4), options));

    const QString tif = root + "/tif";
    // The compression codes match the file names as TIFF numbers them: 1 for none, 5 for LZW and
    // 32773 for PackBits.
    const struct {
        const char* name;
        QImage image;
        int compression;
        bool bigEndian;
        bool predictor;
        int rowsPerStrip;
        bool bits4;
    } tiffs[] = {
        {"mono.tif", mono(17, 5), 1, false, false, 0, false},
        {"mono_packbits_mm.tif", mono(17, 5), 32773, true, false, 2, false},
        {"nibbles_lzw.tif", makeIndexedPicture(11, 6, 16, 5), 5, false, false, 3, true},
        {"indexed_lzw_mm.tif", makeIndexedPicture(12, 7, 256, 6), 5, true, true, 0, false},
        {"rgb_lzw.tif", makeRgbPicture(10, 6, 7), 5, false, true, 2, false},
        {"rgb_packbits.tif", makeRgbPicture(10, 6, 8), 32773, false, false, 0, false},
    };
    for (const auto& t : tiffs) {
        TiffOptions o;
        o.compression = t.compression;
        o.bigEndian = t.bigEndian;
        o.predictor = t.predictor;
        o.rowsPerStrip = t.rowsPerStrip;
        // Short offsets go only with a set strip height, so just the three seeds with rowsPerStrip
        // 2 or 3 get them.
        o.shortOffsets = t.rowsPerStrip > 0;
        put(tif, t.name, writeTiff(t.image, o, t.bits4));
    }

    const QString pcx = root + "/pcx";
    put(pcx, "mono.pcx", writePcx(mono(19, 5), PcxKind::Mono));
    PcxOptions three;
    three.planes = 3;
    // The 8-colour picture is written with three planes, and the 16-colour one below uses the
    // default plane count.
    put(pcx, "planar3.pcx", writePcx(makeIndexedPicture(13, 4, 8, 9), PcxKind::Planar, three));
    put(pcx, "planar4.pcx", writePcx(makeIndexedPicture(13, 4, 16, 10), PcxKind::Planar));
    put(pcx, "packed4.pcx", writePcx(makeIndexedPicture(13, 4, 16, 11), PcxKind::Packed4));
    put(pcx, "indexed8.pcx", writePcx(makeIndexedPicture(13, 4, 256, 12), PcxKind::Indexed8));
    put(pcx, "rgb.pcx", writePcx(makeRgbPicture(13, 4, 13), PcxKind::Rgb));

    const QString jpeg = root + "/jpeg";
    const struct {
        const char* name;
        QImage image;
    } jpegs[] = {
        {"rgb.jpg", makeRgbPicture(24, 16, 14)},
        {"grey.jpg", makeRgbPicture(16, 16, 15).convertToFormat(QImage::Format_Grayscale8)},
    };
    // Each JPEG seed comes from Qt's own encoder at quality 75, made in memory through a QBuffer
    // and then written by put.
    for (const auto& j : jpegs) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        j.image.save(&buffer, "jpg", 75);
        put(jpeg, j.name, buffer.data());
    }
    // The exit status stays 0 even when put reported a file it could not write.
    return 0;
}
