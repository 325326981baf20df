// Throughput of the block compressor's stream coders against LZ4 at its
// fastest level (1), the peer of its speed class, on the same project-like
// data in the same run. Goal: packing and unpacking at least as fast as LZ4
// level 1. The packed sizes are printed beside it, and zlib level 1 (the
// earlier peer, which packs smaller and slower) for reference. Every
// coder's output is checked to unpack to the input; the sides take turns
// in pairs, and the figure is the median of the pairs' ratios.
//
// The packed format is stored in project files and cannot change (what is
// stored must stay readable, and the packer's output stays byte for byte
// the same): a 4 KB window, copies of at most 18 bytes and one control bit
// per item, in blocks of 8 KB. So the size cannot reach LZ4's (a 64 KB
// window, copies of any length), and the unpacker steps through many more
// items than LZ4's sequences for the same bytes: the benchmark prints both
// counts.

#include "PairedRatios.h"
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

// The two sides' times of `rounds` pairs, taking turns at going first so
// that a busy machine slows both alike.
template <class Ours, class Peer>
benchratio::Pairs pairedTimes(int rounds, Ours ours, Peer peer)
{
    using Clock = std::chrono::steady_clock;
    auto time = [](auto& f) {
        const auto t0 = Clock::now();
        f();
        return std::chrono::duration<double>(Clock::now() - t0).count();
    };
    return benchratio::RunPairs(rounds, [&] { return time(ours); }, [&] { return time(peer); });
}

// Items our unpacker steps through in a packed stream: literals, copies and
// runs; -1 when the stream is damaged.
qint64 ourItems(const QByteArray& packed)
{
    const auto* p = reinterpret_cast<const std::uint8_t*>(packed.constData());
    const qint64 size = packed.size();
    qint64 items = 0;
    for (qint64 at = 0; at + 2 <= size;) {
        const int length = p[at] | (p[at + 1] << 8);
        const std::uint8_t* b = p + at + 2;
        at += 2 + length;
        if (at > size)
            return -1;
        if (b[0] == TFastCompress::kStoredFlag) {
            items += length - 1;
            continue;
        }
        int x = 1, bits = 0;
        std::uint32_t control = 0;
        while (x < length) {
            if (bits == 0) {
                control = (std::uint32_t(b[x]) << 8) | b[x + 1];
                x += 2;
                bits = 16;
                continue;
            }
            if (control & 0x8000u)
                x += (b[x] << 4 | b[x + 1] >> 4) == 0 ? 4 : 2;
            else
                x += 1;
            control <<= 1;
            --bits;
            ++items;
        }
    }
    return items;
}

// Sequences (a literal run and a copy each) LZ4's unpacker steps through in
// a block.
qint64 lz4Sequences(const QByteArray& packed)
{
    const auto* p = reinterpret_cast<const std::uint8_t*>(packed.constData());
    const qint64 size = packed.size();
    qint64 sequences = 0;
    for (qint64 at = 0; at < size;) {
        const std::uint8_t token = p[at++];
        qint64 literals = token >> 4;
        if (literals == 15)
            for (std::uint8_t more = 255; more == 255 && at < size;)
                literals += (more = p[at++]);
        at += literals;
        ++sequences;
        if (at >= size)
            break; // the last sequence has literals only
        at += 2;
        if ((token & 15) == 15)
            for (std::uint8_t more = 255; more == 255 && at < size;)
                more = p[at++];
    }
    return sequences;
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
    const int kRounds = benchratio::PairCount(7);
    auto oursPack = [&] { out.resize(0); oursCompress(f.plain, out); };
    auto oursUnpack = [&] { out.resize(0); oursDecompress(f.oursPacked, out); };
    const benchratio::Pairs lz4Packing = pairedTimes(kRounds, oursPack, [&] { lz4Compress(f.plain, out); });
    const benchratio::Pairs lz4Unpacking =
        pairedTimes(kRounds, oursUnpack, [&] { lz4Decompress(f.lz4Packed, out, f.plain.size()); });
    const benchratio::Pairs zlibPacking = pairedTimes(kRounds, oursPack, [&] { zlibCompress(f.plain, out); });
    const benchratio::Pairs zlibUnpacking =
        pairedTimes(kRounds, oursUnpack, [&] { zlibDecompress(f.zlibPacked, out, f.plain.size()); });

    std::printf("\nfair peer: LZ4 level 1 (LZ4_compress_fast, acceleration 1; LZ4_decompress_safe), a coder of the\n"
                "same speed class, in memory, whole buffer; zlib's deflate/inflate at level 1 for reference\n");
    std::printf("Data: %.1f MB of project-like text lines and binary records\n", mb);
    std::printf("Packed size: ours %.1f%%, LZ4 level 1 %.1f%%, zlib level 1 %.1f%% of the input (ours/lz4-1 %.2f;\n"
                "the stored format fixes ours: 4 KB window, copies of at most 18 bytes)\n",
                100.0 * double(f.oursPacked.size()) / double(f.plain.size()),
                100.0 * double(f.lz4Packed.size()) / double(f.plain.size()),
                100.0 * double(f.zlibPacked.size()) / double(f.plain.size()),
                double(f.oursPacked.size()) / double(f.lz4Packed.size()));
    std::printf("Items an unpacker steps through a KB of input: ours %.0f, LZ4's sequences %.0f\n",
                1024.0 * double(ourItems(f.oursPacked)) / double(f.plain.size()),
                1024.0 * double(lz4Sequences(f.lz4Packed)) / double(f.plain.size()));
    std::printf("Time ours / peer, median of %d paired ratios (below 1: ours is faster):\n", kRounds);
    const auto line = [mb](const char* what, const benchratio::Pairs& p, double goal) {
        benchratio::PrintPairs(what, p, goal);
        std::printf("  %-52s ours %8.1f MB/s  peer %8.1f MB/s\n", "", mb / p.oursMedian(), mb / p.peerMedian());
    };
    line("compress / LZ4 level 1", lz4Packing, 1.0);
    line("decompress / LZ4 level 1", lz4Unpacking, 1.0);
    line("compress / zlib level 1", zlibPacking, 0);
    line("decompress / zlib level 1", zlibUnpacking, 0);
    benchmark::Shutdown();
    return 0;
}
