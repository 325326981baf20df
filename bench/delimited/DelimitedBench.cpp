// The streaming delimited reader of the text import (TDelimitedReader)
// beside libcsv, a streaming CSV parser in C, on one file of 400,000
// comma-separated records (seven fields, some quoted with separators, line
// ends and doubled quotes inside). Both sides read the file from its start
// through a buffer of their own and walk every field of every record; both
// count the records and fields and sum the fields' lengths, and the sums
// must agree. Ours also decodes the text (UTF-8 into QString) and trims
// unquoted values, which libcsv leaves to its caller (bytes as read).
// The sides alternate in pairs on one CPU; the ratio is the median of the
// pairs' ratios. There is no target for it yet: it and each
// side's megabytes per second are printed for reference.
//
// Options: the Google Benchmark ones; QV_BENCH_PAIRS sets the pairs
// (default 9). The file is kept under /tmp/quarvel-bench-delimited.

#include "MedianRatios.h"
#include "SameCpu.h"
#include "dbtools/textio/DelimitedText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <benchmark/benchmark.h>
#include <csv.h>

#include <cstdio>
#include <cstdlib>

namespace {

const QString kDataDir = QStringLiteral("/tmp/quarvel-bench-delimited");
constexpr int kRecords = 400000;

QString dataPath()
{
    return kDataDir + QStringLiteral("/records-%1.csv").arg(kRecords);
}

void makeData()
{
    QDir().mkpath(kDataDir);
    if (QFile::exists(dataPath()))
        return;
    QFile file(dataPath() + QStringLiteral(".part"));
    if (!file.open(QIODevice::WriteOnly))
        std::exit(1);
    QByteArray chunk;
    for (int i = 1; i <= kRecords; ++i) {
        chunk += QByteArray::number(i) + ",Customer " + QByteArray::number(qint64(i) * 7919 % 100003) + ",";
        switch (i % 4) {
        case 0: chunk += "\"Via Roma, " + QByteArray::number(i % 300) + "\""; break;
        case 1: chunk += "\"He said \"\"hi\"\"\""; break;
        case 2: chunk += "\"two\r\nlines\""; break;
        default: chunk += "plain street " + QByteArray::number(i % 97); break;
        }
        chunk += "," + QByteArray::number((i % 10007) * 1.25, 'f', 2) + ",C" + QByteArray::number(i % 97)
                 + ",2026-12-" + QByteArray::number(10 + i % 18) + ",Note for record number " + QByteArray::number(i)
                 + "\r\n";
        if (chunk.size() > (1 << 20)) {
            file.write(chunk);
            chunk.clear();
        }
    }
    file.write(chunk);
    file.close();
    QFile::rename(file.fileName(), dataPath());
}

struct Totals {
    qint64 records = 0;
    qint64 fields = 0;
    qint64 characters = 0;
};
Totals g_ours, g_peer;

Totals readOurs()
{
    QFile file(dataPath());
    if (!file.open(QIODevice::ReadOnly))
        std::exit(1);
    TDelimitedReader reader(file, TTextEncoding::Utf8, QStringLiteral(","));
    Totals t;
    QStringList values;
    while (reader.Next(values)) {
        ++t.records;
        t.fields += values.size();
        for (const QString& v : values)
            t.characters += v.size();
    }
    return t;
}

void onField(void*, size_t length, void* data)
{
    auto* t = static_cast<Totals*>(data);
    ++t->fields;
    t->characters += qint64(length);
}
void onRecord(int, void* data)
{
    ++static_cast<Totals*>(data)->records;
}

Totals readPeer()
{
    std::FILE* file = std::fopen(QFile::encodeName(dataPath()).constData(), "rb");
    if (!file)
        std::exit(1);
    csv_parser parser;
    csv_init(&parser, CSV_APPEND_NULL);
    Totals t;
    static char buffer[1 << 16];
    size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        if (csv_parse(&parser, buffer, read, onField, onRecord, &t) != read)
            std::exit(2);
    csv_fini(&parser, onField, onRecord, &t);
    csv_free(&parser);
    std::fclose(file);
    return t;
}

void report(benchmark::State& state, const Totals& t)
{
    const double bytes = double(QFileInfo(dataPath()).size());
    state.SetBytesProcessed(int64_t(bytes) * state.iterations());
    state.counters["records"] = double(t.records);
}

void BM_DelimitedOurs(benchmark::State& state)
{
    for (auto _ : state)
        g_ours = readOurs();
    report(state, g_ours);
}

void BM_DelimitedLibcsv(benchmark::State& state)
{
    for (auto _ : state)
        g_peer = readPeer();
    report(state, g_peer);
}

BENCHMARK(BM_DelimitedOurs)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DelimitedLibcsv)->Unit(benchmark::kMillisecond)->Iterations(1);

class TDelimitedRatios : public benchratio::MedianRatioReporter {
protected:
    void printRatios() override
    {
        ratio("read 400,000 records: ours / libcsv", "BM_DelimitedOurs", "BM_DelimitedLibcsv", 0);
        const bool same = g_ours.records == g_peer.records && g_ours.fields == g_peer.fields
                          && g_ours.characters == g_peer.characters;
        std::printf("  both sides read %lld records, %lld fields, %lld characters: %s\n",
                    static_cast<long long>(g_ours.records), static_cast<long long>(g_ours.fields),
                    static_cast<long long>(g_ours.characters), same ? "equal" : "NOT EQUAL");
        if (!same)
            std::printf("  libcsv read %lld records, %lld fields, %lld characters\n",
                        static_cast<long long>(g_peer.records), static_cast<long long>(g_peer.fields),
                        static_cast<long long>(g_peer.characters));
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    makeData();
    benchcpu::PinToCurrentCpu();
    std::printf("fair peer: libcsv 3 (Debian libcsv-dev), a streaming CSV parser in C, reading the same file "
                "through a 64 KiB buffer with the same per-field work (count and sum the lengths); no target: "
                "the ratio and each side's MB/s are printed for reference\n");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    TDelimitedRatios reporter;
    benchratio::RunPaired(reporter, benchratio::PairCount(9));
    benchmark::Shutdown();
    return 0;
}
