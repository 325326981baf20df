// Throughput of the block compressor's stream coders against zlib level 1 on
// the same project-like data in the same run. Goal: packing at least twice
// as fast as zlib's deflate at level 1, unpacking at least as fast as inflate.
// Beside them LZ4 at its fastest level (1), a compressor of our coder's own
// speed class, with the packed sizes compared too. Every coder's output is
// checked to unpack to the input; the sides take turns, medians of 7.

#include "ProjectLikeData.h"
#include "core/FastCompress.h"

#include <QBuffer>
#include <benchmark/benchmark.h>
#include <lz4.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

constexpr qsizetype kDataSize = qsizetype(64) << 20;

struct Fixture {
    QByteArray plain;
    QByteArray oursPacked;
    QByteArray zlibPacked;
    QByteArray lz4Packed;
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

// LZ4's block coder at acceleration 1, its fastest level with the best
// packing of the fast ones.
qint64 lz4Compress(const QByteArray& in, QByteArray& out)
{
    out.resize(LZ4_compressBound(int(in.size())));
    const int n = LZ4_compress_fast(in.constData(), out.data(), int(in.size()), int(out.size()), 1);
    return n > 0 ? n : -1;
}

qint64 lz4Decompress(const QByteArray& in, QByteArray& out, qsizetype plainSize)
{
    out.resize(plainSize);
    const int n = LZ4_decompress_safe(in.constData(), out.data(), int(in.size()), int(plainSize));
    return n >= 0 ? n : -1;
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
    const qint64 ln = lz4Compress(f.plain, f.lz4Packed);
    back.clear();
    if (ln < 0 || (f.lz4Packed.truncate(ln), lz4Decompress(f.lz4Packed, back, f.plain.size())) != f.plain.size()
        || back != f.plain) {
        std::fprintf(stderr, "LZ4 does not round-trip the data\n");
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

// A peer's runs of one coding of the fixture, timed by the library.
void peerRuns(benchmark::State& state, const std::function<qint64(QByteArray&)>& code)
{
    QByteArray out;
    for (auto _ : state)
        benchmark::DoNotOptimize(code(out));
    state.SetBytesProcessed(state.iterations() * fixture().plain.size());
}

void BM_ZlibCompress(benchmark::State& state)
{
    peerRuns(state, [](QByteArray& out) { return zlibCompress(fixture().plain, out); });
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
    peerRuns(state, [](QByteArray& out) { return zlibDecompress(fixture().zlibPacked, out, fixture().plain.size()); });
}

void BM_Lz4Compress(benchmark::State& state)
{
    peerRuns(state, [](QByteArray& out) { return lz4Compress(fixture().plain, out); });
}

void BM_Lz4Decompress(benchmark::State& state)
{
    peerRuns(state, [](QByteArray& out) { return lz4Decompress(fixture().lz4Packed, out, fixture().plain.size()); });
}

BENCHMARK(BM_OursCompress)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ZlibCompress)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_OursDecompress)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ZlibDecompress)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Lz4Compress)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Lz4Decompress)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Median time of `rounds` runs of each coder, the two taking turns (and
// turns at going first) so that a busy machine slows both alike.
struct PairedMedian {
    double ours = 0;
    double peer = 0;
};

template <class Ours, class Peer>
PairedMedian pairedMedian(int rounds, Ours ours, Peer peer)
{
    using Clock = std::chrono::steady_clock;
    auto time = [](auto& f) {
        const auto t0 = Clock::now();
        f();
        return std::chrono::duration<double>(Clock::now() - t0).count();
    };
    std::vector<double> a, b;
    for (int i = 0; i < rounds; ++i) {
        if (i % 2 == 0) {
            a.push_back(time(ours));
            b.push_back(time(peer));
        } else {
            b.push_back(time(peer));
            a.push_back(time(ours));
        }
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    return {median(a), median(b)};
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
    constexpr int kRounds = 7;
    const PairedMedian packing = pairedMedian(
        kRounds, [&] { out.resize(0); oursCompress(f.plain, out); }, [&] { zlibCompress(f.plain, out); });
    const PairedMedian unpacking = pairedMedian(
        kRounds, [&] { out.resize(0); oursDecompress(f.oursPacked, out); },
        [&] { zlibDecompress(f.zlibPacked, out, f.plain.size()); });
    const PairedMedian lz4Packing = pairedMedian(
        kRounds, [&] { out.resize(0); oursCompress(f.plain, out); }, [&] { lz4Compress(f.plain, out); });
    const PairedMedian lz4Unpacking = pairedMedian(
        kRounds, [&] { out.resize(0); oursDecompress(f.oursPacked, out); },
        [&] { lz4Decompress(f.lz4Packed, out, f.plain.size()); });

    std::printf("\nfair peer: zlib's deflate/inflate at level 1 for the goals, and LZ4 level 1 (LZ4_compress_fast,\n"
                "acceleration 1; LZ4_decompress_safe), a coder of the same speed class; all in memory, whole buffer\n");
    std::printf("Data: %.1f MB of project-like text lines and binary records\n", mb);
    std::printf("Packed size: ours %.1f%%, zlib level 1 %.1f%%, LZ4 level 1 %.1f%% of the input\n",
                100.0 * double(f.oursPacked.size()) / double(f.plain.size()),
                100.0 * double(f.zlibPacked.size()) / double(f.plain.size()),
                100.0 * double(f.lz4Packed.size()) / double(f.plain.size()));
    std::printf("Medians of %d runs, the two sides taking turns:\n", kRounds);
    const auto line = [mb](const char* what, const char* peer, const PairedMedian& m, double goal) {
        const double ours = mb / m.ours;
        const double other = mb / m.peer;
        const double ratio = ours / other;
        std::printf("%-11s ours %8.1f MB/s   %-6s %8.1f MB/s   speed ours/%s %5.2f", what, ours, peer, other, peer,
                    ratio);
        if (goal > 0)
            std::printf("  (goal >= %.1f: %s)\n", goal, ratio >= goal ? "met" : "NOT met");
        else
            std::printf("  (for reference)\n");
    };
    line("compress", "zlib-1", packing, 2.0);
    line("decompress", "zlib-1", unpacking, 1.0);
    line("compress", "lz4-1", lz4Packing, 0);
    line("decompress", "lz4-1", lz4Unpacking, 0);
    std::printf("%-11s packed size ours/lz4-1 %5.2f (smaller is better)\n", "",
                double(f.oursPacked.size()) / double(f.lz4Packed.size()));
    benchmark::Shutdown();
    return 0;
}
