// Decoding large GIF, TIFF and PCX pictures with our decoders, beside Qt's
// own readers of the same bytes where Qt has one (GIF always; TIFF when the
// image-formats plugins are installed; PCX has none). Before timing, each
// pair is checked to give the same pixels. At the end the ratios ours/Qt are
// printed against the limit of 1.5. Repetitions (--benchmark_repetitions=5)
// steady the ratios on a busy machine.

#include "PictureWriters.h"

#include "components/pictures/GifMap.h"
#include "components/pictures/PcxMap.h"
#include "components/pictures/TifMap.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageReader>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>

using namespace picturewriters;

namespace {

constexpr int kWidth = 2400;
constexpr int kHeight = 1800;
constexpr double kLimit = 1.5;

QImage readWithQt(const QByteArray& bytes, const char* format)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAllocationLimit(0);
    return reader.read();
}

bool samePixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return false;
    return true;
}

struct Fixture {
    QByteArray bytes;
    const char* qtFormat;  // nullptr: Qt has no reader
    int pixels;
};

std::map<std::string, Fixture>& fixtures()
{
    static std::map<std::string, Fixture> all;
    return all;
}

template <typename Decoder>
void oursDecode(benchmark::State& state, const std::string& name)
{
    const Fixture& f = fixtures().at(name);
    for (auto _ : state) {
        Decoder decoder;
        decoder.LoadFromMemory(f.bytes);
        benchmark::DoNotOptimize(decoder.Image().constBits());
    }
    state.counters["MPixel/s"] = benchmark::Counter(double(f.pixels) * double(state.iterations()) / 1e6,
                                                    benchmark::Counter::kIsRate);
}

void qtDecode(benchmark::State& state, const std::string& name)
{
    const Fixture& f = fixtures().at(name);
    for (auto _ : state) {
        QImage image = readWithQt(f.bytes, f.qtFormat);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["MPixel/s"] = benchmark::Counter(double(f.pixels) * double(state.iterations()) / 1e6,
                                                    benchmark::Counter::kIsRate);
}

template <typename Decoder>
bool addCase(const std::string& name, const QByteArray& bytes, const char* qtFormat)
{
    fixtures()[name] = {bytes, qtFormat, kWidth * kHeight};
    Decoder decoder;
    decoder.LoadFromMemory(bytes);
    const bool peer = qtFormat && QImageReader::supportedImageFormats().contains(qtFormat);
    if (peer && !samePixels(decoder.Image(), readWithQt(bytes, qtFormat))) {
        std::fprintf(stderr, "%s: our picture differs from Qt's\n", name.c_str());
        return false;
    }
    benchmark::RegisterBenchmark(("ours/" + name).c_str(), [name](benchmark::State& s) { oursDecode<Decoder>(s, name); })
        ->Unit(benchmark::kMillisecond);
    if (peer)
        benchmark::RegisterBenchmark(("qt/" + name).c_str(), [name](benchmark::State& s) { qtDecode(s, name); })
            ->Unit(benchmark::kMillisecond);
    return true;
}

// Keeps each benchmark's best time per iteration over its repetitions (the
// least disturbed by other work on the machine), for the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            // With --benchmark_report_aggregates_only only the aggregates
            // come here: the median stands in for the best run.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type != Run::RT_Iteration && !median)
                continue;
            const auto known = m_times.find(run.run_name.function_name);
            // CPU time: the decoders run on one thread, and it is steadier
            // than wall time when other work shares the machine.
            const double time = run.GetAdjustedCPUTime();
            if (known == m_times.end() || time < known->second)
                m_times[run.run_name.function_name] = time;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // Prints ours/Qt per picture; false when one is above the limit.
    bool printRatios() const
    {
        bool within = true;
        std::printf("\nours / Qt (limit %.1f):\n", kLimit);
        for (const auto& [name, time] : m_times) {
            if (name.rfind("ours/", 0) != 0)
                continue;
            const std::string picture = name.substr(5);
            const auto peer = m_times.find("qt/" + picture);
            if (peer == m_times.end()) {
                std::printf("  %-22s no Qt reader\n", picture.c_str());
                continue;
            }
            const double ratio = time / peer->second;
            within = within && ratio <= kLimit;
            std::printf("  %-22s %.2f %s\n", picture.c_str(), ratio, ratio <= kLimit ? "ok" : "ABOVE LIMIT");
        }
        return within;
    }

private:
    std::map<std::string, double> m_times;
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    const QImage indexed = makeIndexedPicture(kWidth, kHeight, 256, 1);
    const QImage rgb = makeRgbPicture(kWidth, kHeight, 2);
    GifOptions interlaced;
    interlaced.interlaced = true;
    TiffOptions lzw;
    lzw.compression = 5;
    lzw.rowsPerStrip = 16;
    TiffOptions lzwPredictor = lzw;
    lzwPredictor.predictor = true;
    TiffOptions packBits;
    packBits.compression = 32773;
    packBits.rowsPerStrip = 16;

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

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.printRatios() ? 0 : 1;
}
