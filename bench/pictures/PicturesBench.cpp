// Decoding large GIF, TIFF and PCX pictures with our decoders, beside Qt's
// own readers of the same bytes where Qt has one (GIF always; TIFF when the
// image-formats plugins are installed; PCX has none). The decoders give
// different pixel formats (ours 1-byte indexed or 3-byte RGB, Qt's often
// 4-byte), so both sides are timed up to the same picture in the format a
// screen draws (RGB32): decoding plus the conversion, which is free where a
// decoder already gives that format. Before timing, each pair is checked to
// give the same pixels. At the end the ratios ours/Qt (medians of the
// ratios of alternating pairs, wall time) are printed against the limit of
// 1.5.

#include "MedianRatios.h"
#include "PictureWriters.h"

#include "components/pictures/GifMap.h"
#include "components/pictures/PcxMap.h"
#include "components/pictures/TifMap.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageReader>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace picturewriters;

namespace {

// 2400 × 1800 = 4,320,000 pixels per picture. This is the figure the MPixel/s counters multiply by
// the iterations.
constexpr int kWidth = 2400;
constexpr int kHeight = 1800;
// The ratio each ours/Qt pair is printed against.
constexpr double kLimit = 1.5;
// The common end format both sides are converted to, so that their timings cover the same work.
constexpr QImage::Format kDisplayFormat = QImage::Format_RGB32;

QImage readWithQt(const QByteArray& bytes, const char* format)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // 0 removes Qt's allocation limit for this reader, so the picture size cannot make the read
    // fail.
    reader.setAllocationLimit(0);
    // On a failed read this gives a null image, which samePixels then rejects because its size
    // differs.
    return reader.read();
}

const char* formatName(QImage::Format f)
{
    switch (f) {
    case QImage::Format_Mono: return "mono";
    case QImage::Format_Indexed8: return "indexed8";
    case QImage::Format_RGB888: return "rgb888";
    case QImage::Format_RGB32: return "rgb32";
    case QImage::Format_ARGB32: return "argb32";
    case QImage::Format_ARGB32_Premultiplied: return "argb32pm";
    default: return "other";
    }
}

bool samePixels(const QImage& a, const QImage& b)
{
    // Pictures of different sizes are unequal before any pixel is looked at.
    if (a.size() != b.size())
        return false;
    // Walks every pixel, 4.32 million calls per case. This happens once per case, before any
    // timing.
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return false;
    return true;
}

struct Fixture {
    QByteArray bytes;
    // Qt's format name, used for both the reader and the plugin check.
    const char* qtFormat;  // nullptr: Qt has no reader
    // The pixel count for the throughput counter.
    int pixels;
};

std::map<std::string, Fixture>& fixtures()
{
    // A function-local static, so main's registration fills it before any benchmark reads it. Its
    // name order is the order of the absolute lines in the report.
    static std::map<std::string, Fixture> all;
    return all;
}

template <typename Decoder>
void oursDecode(benchmark::State& state, const std::string& name)
{
    const Fixture& f = fixtures().at(name);
    // The timed work covers building the decoder, decoding the bytes and converting to the display
    // format. The conversion costs little when the decoder already gives RGB32.
    for (auto _ : state) {
        Decoder decoder;
        decoder.LoadFromMemory(f.bytes);
        const QImage shown = decoder.Image().convertToFormat(kDisplayFormat);
        benchmark::DoNotOptimize(shown.constBits());
    }
    // A rate counter: pixels × iterations / 1e6, which the library then divides by the run time.
    state.counters["MPixel/s"] = benchmark::Counter(double(f.pixels) * double(state.iterations()) / 1e6,
                                                    benchmark::Counter::kIsRate);
}

void qtDecode(benchmark::State& state, const std::string& name)
{
    const Fixture& f = fixtures().at(name);
    for (auto _ : state) {
        // A new buffer and reader per iteration, so reader setup is timed like the decoder's
        // construction on our side.
        const QImage shown = readWithQt(f.bytes, f.qtFormat).convertToFormat(kDisplayFormat);
        benchmark::DoNotOptimize(shown.constBits());
    }
    state.counters["MPixel/s"] = benchmark::Counter(double(f.pixels) * double(state.iterations()) / 1e6,
                                                    benchmark::Counter::kIsRate);
}

std::vector<std::string>& peerCases()
{
    static std::vector<std::string> names;
    return names;
}

// Stores the fixture, decodes once with our decoder, and registers our benchmark. A Qt benchmark
// is registered only when Qt can read the format, and only after both sides give the same pixels.
// Returns false only on a pixel mismatch.
template <typename Decoder>
bool addCase(const std::string& name, const QByteArray& bytes, const char* qtFormat)
{
    fixtures()[name] = {bytes, qtFormat, kWidth * kHeight};
    Decoder decoder;
    decoder.LoadFromMemory(bytes);
    // The "tiff" entry appears only when Qt's image-format plugins are installed, and a null
    // qtFormat never gets a peer.
    const bool peer = qtFormat && QImageReader::supportedImageFormats().contains(qtFormat);
    if (peer) {
        const QImage theirs = readWithQt(bytes, qtFormat);
        if (!samePixels(decoder.Image().convertToFormat(kDisplayFormat), theirs.convertToFormat(kDisplayFormat))) {
            std::fprintf(stderr, "%s: our picture differs from Qt's\n", name.c_str());
            return false;
        }
        std::printf("%-22s decoded as: ours %s, Qt %s; both timed to rgb32\n", name.c_str(),
                    formatName(decoder.Image().format()), formatName(theirs.format()));
    }
    // The lambda captures the name by value because it runs long after this call has returned.
    benchmark::RegisterBenchmark(("ours/" + name).c_str(), [name](benchmark::State& s) { oursDecode<Decoder>(s, name); })
        ->Unit(benchmark::kMillisecond);
    if (peer) {
        benchmark::RegisterBenchmark(("qt/" + name).c_str(), [name](benchmark::State& s) { qtDecode(s, name); })
            ->Unit(benchmark::kMillisecond);
        // Records the cases that have a Qt counterpart, in registration order, so printRatios can
        // pair them.
        peerCases().push_back(name);
    }
    return true;
}

class PictureRatios : public benchratio::MedianRatioReporter {
protected:
    void printRatios() override
    {
        std::printf("  fair peer: Qt's own image readers (QImageReader) on the same bytes, both converted to rgb32,\n"
                    "  their pixels checked equal before the runs\n");
        // One ratio per case with a Qt peer, each held to kLimit.
        for (const std::string& name : peerCases())
            ratio((name + ": ours / Qt, to rgb32").c_str(), "ours/" + name, "qt/" + name, kLimit);
        // Every case without a peer gets an absolute line instead, whether the format has no Qt
        // reader (PCX) or Qt's plugin is missing (TIFF).
        for (const auto& [name, f] : fixtures())
            if (std::find(peerCases().begin(), peerCases().end(), name) == peerCases().end())
                absolute((name + ": ours, to rgb32").c_str(), "ours/" + name, "no Qt reader");
    }
};

} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform lets the program run without a display. QGuiApplication is created
    // before any image is made or read.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    const QImage indexed = makeIndexedPicture(kWidth, kHeight, 256, 1);
    const QImage rgb = makeRgbPicture(kWidth, kHeight, 2);
    GifOptions interlaced;
    interlaced.interlaced = true;
    TiffOptions lzw;
    lzw.compression = 5;
    lzw.rowsPerStrip = 16;
    // Copies the LZW options and turns on the predictor, so these two cases differ only in the
    // predictor.
    TiffOptions lzwPredictor = lzw;
    lzwPredictor.predictor = true;
    TiffOptions packBits;
    packBits.compression = 32773;
    packBits.rowsPerStrip = 16;

    // The && chain stops at the first mismatch. Later cases are then never registered, and main
    // returns 1.
    bool ok = addCase<TGifmap>("gif_256", writeGif(indexed), "gif")
        && addCase<TGifmap>("gif_256_interlaced", writeGif(indexed, interlaced), "gif")
        && addCase<TTifmap>("tif_lzw_8bit", writeTiff(indexed, lzw), "tiff")
        && addCase<TTifmap>("tif_lzw_24bit", writeTiff(rgb, lzw), "tiff")
        && addCase<TTifmap>("tif_lzw_pred_24bit", writeTiff(rgb, lzwPredictor), "tiff")
        && addCase<TTifmap>("tif_packbits_24bit", writeTiff(rgb, packBits), "tiff")
        && addCase<TPcxmap>("pcx_8bit", writePcx(indexed, PcxKind::Indexed8), nullptr)
        && addCase<TPcxmap>("pcx_24bit", writePcx(rgb, PcxKind::Rgb), nullptr);
    if (!ok)
        return 1;
    if (!QImageReader::supportedImageFormats().contains("tiff"))
        std::printf("Qt has no TIFF reader here (package qt6-image-formats-plugins): TIFF runs alone.\n");

    PictureRatios reporter;
    // Five alternating pairs per case. The reporter prints the medians of their ratios.
    benchratio::RunPaired(reporter, benchratio::PairCount(5));
    benchmark::Shutdown();
    return 0;
}
