// Throughput of the block compressor's stream coders against zlib level 1 on
// the same project-like data in the same run. Goal: packing at least twice
// as fast as zlib's deflate at level 1, unpacking at least as fast as inflate.

#include "ProjectLikeData.h"
#include "core/FastCompress.h"

#include <QBuffer>
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr qsizetype kDataSize = qsizetype(64) << 20;

struct Fixture {
    QByteArray plain;
    QByteArray oursPacked;
    QByteArray zlibPacked;
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

qint64 oursCompress(const QByteArray& in, QByteArray& out)
{
    QBuffer source;
    source.setData(in);
    source.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    QBuffer destination(&out);
    destination.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    TFastCompress coder;
    return coder.CompressStream(source, destination);
}

qint64 oursDecompress(const QByteArray& in, QByteArray& out)
{
    QBuffer source;
    source.setData(in);
    source.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    QBuffer destination(&out);
    destination.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    TFastCompress coder;
    return coder.DecompressStream(source, destination);
}

qint64 zlibCompress(const QByteArray& in, QByteArray& out)
{
    z_stream z{};
    if (deflateInit(&z, 1) != Z_OK)
        return -1;
    out.resize(qsizetype(deflateBound(&z, uLong(in.size()))));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
    z.avail_in = uInt(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    const int rc = deflate(&z, Z_FINISH);
    const qint64 n = qint64(z.total_out);
    deflateEnd(&z);
    return rc == Z_STREAM_END ? n : -1;
}

qint64 zlibDecompress(const QByteArray& in, QByteArray& out, qsizetype plainSize)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return -1;
    out.resize(plainSize);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
    z.avail_in = uInt(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    const int rc = inflate(&z, Z_FINISH);
    const qint64 n = qint64(z.total_out);
    inflateEnd(&z);
    return rc == Z_STREAM_END ? n : -1;
}

void prepare()
{
    Fixture& f = fixture();
    f.plain = makeProjectLikeData(kDataSize);
    QByteArray back;
    if (oursCompress(f.plain, f.oursPacked) < 0 || oursDecompress(f.oursPacked, back) != f.plain.size()
        || back != f.plain) {
        std::fprintf(stderr, "our coder does not round-trip the data\n");
        std::exit(1);
    }
    const qint64 zn = zlibCompress(f.plain, f.zlibPacked);
    if (zn < 0) {
        std::fprintf(stderr, "zlib failed\n");
        std::exit(1);
    }
    f.zlibPacked.truncate(zn);
    back.clear();
    if (zlibDecompress(f.zlibPacked, back, f.plain.size()) != f.plain.size() || back != f.plain) {
        std::fprintf(stderr, "zlib does not round-trip the data\n");
        std::exit(1);
    }
}

void BM_OursCompress(benchmark::State& state)
{
    const Fixture& f = fixture();
    QByteArray out;
    out.reserve(f.plain.size() + f.plain.size() / 8);
    for (auto _ : state) {
        out.resize(0);
        benchmark::DoNotOptimize(oursCompress(f.plain, out));
    }
    state.SetBytesProcessed(state.iterations() * f.plain.size());
}

void BM_ZlibCompress(benchmark::State& state)
{
    const Fixture& f = fixture();
    QByteArray out;
    for (auto _ : state)
        benchmark::DoNotOptimize(zlibCompress(f.plain, out));
    state.SetBytesProcessed(state.iterations() * f.plain.size());
}

void BM_OursDecompress(benchmark::State& state)
{
    const Fixture& f = fixture();
    QByteArray out;
    out.reserve(f.plain.size());
    for (auto _ : state) {
        out.resize(0);
        benchmark::DoNotOptimize(oursDecompress(f.oursPacked, out));
    }
    state.SetBytesProcessed(state.iterations() * f.plain.size());
}

void BM_ZlibDecompress(benchmark::State& state)
{
    const Fixture& f = fixture();
    QByteArray out;
    for (auto _ : state)
        benchmark::DoNotOptimize(zlibDecompress(f.zlibPacked, out, f.plain.size()));
    state.SetBytesProcessed(state.iterations() * f.plain.size());
}

BENCHMARK(BM_OursCompress)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ZlibCompress)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_OursDecompress)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ZlibDecompress)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Best time of `rounds` runs of each coder, the two taking turns so that a
// busy machine slows both alike: the ratios come from these.
struct PairedBest {
    double ours = 1e300;
    double zlib = 1e300;
};

template <class Ours, class Zlib>
PairedBest pairedBest(int rounds, Ours ours, Zlib zlib)
{
    using Clock = std::chrono::steady_clock;
    PairedBest best;
    for (int i = 0; i < rounds; ++i) {
        auto t0 = Clock::now();
        ours();
        auto t1 = Clock::now();
        zlib();
        auto t2 = Clock::now();
        best.ours = std::min(best.ours, std::chrono::duration<double>(t1 - t0).count());
        best.zlib = std::min(best.zlib, std::chrono::duration<double>(t2 - t1).count());
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    prepare();
    benchmark::RunSpecifiedBenchmarks();

    const Fixture& f = fixture();
    const double mb = double(f.plain.size()) / 1e6;
    QByteArray out;
    out.reserve(f.plain.size() + f.plain.size() / 8);
    const PairedBest packing = pairedBest(
        7, [&] { out.resize(0); oursCompress(f.plain, out); }, [&] { zlibCompress(f.plain, out); });
    const PairedBest unpacking = pairedBest(
        7, [&] { out.resize(0); oursDecompress(f.oursPacked, out); },
        [&] { zlibDecompress(f.zlibPacked, out, f.plain.size()); });

    std::printf("\nData: %.1f MB of project-like text lines and binary records\n", mb);
    std::printf("Packed size: ours %.1f%%, zlib level 1 %.1f%% of the input\n",
                100.0 * double(f.oursPacked.size()) / double(f.plain.size()),
                100.0 * double(f.zlibPacked.size()) / double(f.plain.size()));
    std::printf("Best of 7 runs, ours and zlib taking turns:\n");
    const auto line = [mb](const char* what, const PairedBest& best, double goal) {
        const double ours = mb / best.ours;
        const double zlib = mb / best.zlib;
        const double ratio = ours / zlib;
        std::printf("%-11s ours %8.1f MB/s   zlib-1 %8.1f MB/s   ours/zlib %5.2f  (goal >= %.1f: %s)\n", what,
                    ours, zlib, ratio, goal, ratio >= goal ? "met" : "NOT met");
    };
    line("compress", packing, 2.0);
    line("decompress", unpacking, 1.0);
    benchmark::Shutdown();
    return 0;
}
