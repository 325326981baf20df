// Benchmarks of the analysis engine over memory tables of 100,000 and
// 1,000,000 records, reported as records per second (the cost should grow
// in proportion to the records, so both sizes show about the same rate):
// - eight statistics over one source (mean, deviation, variance,
//   correlation, slope, maximum, count and the sum of an expression),
//   beside the bare walk of the same records reading the same fields;
// - the same statistics per group of a text key (100 groups);
// - calculated fields: one expression per record into a result table;
// - a mix and a lookup of four sources on a text key (each source's keys
//   overlap the others' by three quarters), and the mixer's row cache alone
//   on the same keys.

#include "analysis/DBStatis.h"
#include "analysis/DatasetMixer.h"
#include "datasets/memotab/MemoTab.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>

namespace {

QString line(const char* text)
{
    return QString::fromLatin1(text).replace(u'$', QChar(0xA7));
}

// One source: KEY text, CITY text (100 values), X and Y floats, QTY integer.
std::unique_ptr<TMemoTable> makeSource(int records, int keyOffset)
{
    auto table = std::make_unique<TMemoTable>();
    table->FieldDefs().Add(QStringLiteral("KEY"), ftString, 12);
    table->FieldDefs().Add(QStringLiteral("CITY"), ftString, 12);
    table->FieldDefs().Add(QStringLiteral("X"), ftFloat, 0);
    table->FieldDefs().Add(QStringLiteral("Y"), ftFloat, 0);
    table->FieldDefs().Add(QStringLiteral("QTY"), ftInteger, 0);
    table->RebuildFields();
    table->Open();
    table->DisableControls();
    for (int i = 0; i < records; ++i) {
        const double x = 1000000.0 + (i % 1000) * 0.5;
        table->AppendRecord({Variant(QStringLiteral("K%1").arg(i + keyOffset)), Variant(QStringLiteral("City %1").arg(i % 100)),
                             Variant(x), Variant(2.0 * x + (i % 7)), Variant(i % 500)});
    }
    table->EnableControls();
    table->First();
    return table;
}

// Sources built once per size: the first of them is also the statistics source.
// The sources of each size, made once. They are freed before main returns:
// a table closes as it goes, and the engine's per-thread state it uses then
// is gone once the process runs its static destructors.
std::map<int, std::vector<std::unique_ptr<TMemoTable>>>& sourceCache()
{
    static std::map<int, std::vector<std::unique_ptr<TMemoTable>>> cache;
    return cache;
}

std::vector<std::unique_ptr<TMemoTable>>& sources(int records)
{
    auto& list = sourceCache()[records];
    if (list.empty())
        for (int s = 0; s < 4; ++s)
            list.push_back(makeSource(records, s * (records / 4)));
    return list;
}

const char* const kStatistics[] = {
    "N=2[X]6$0#0",   "AVG=9[X]6$0#0",  "SD=7[X]6$0#0",      "VAR=18[X]6$0#0",
    "R=3[X|Y]6$0#0", "B=15[X|Y]6$0#0", "TOP=8[QTY]6$0#0",   "SUMEXPR=17[X*2+Y/4]6$0#0",
};

void setRate(benchmark::State& state, double recordsPerIteration)
{
    state.counters["records/s"] =
        benchmark::Counter(recordsPerIteration * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Statistics(benchmark::State& state)
{
    const int records = int(state.range(0));
    TMemoTable& source = *sources(records)[0];
    TDBStatistiCalc calc;
    calc.SetDataSet(&source);
    for (const char* l : kStatistics)
        calc.Functions()->Add(line(l));
    calc.Loaded();
    for (auto _ : state) {
        calc.Calculate();
        benchmark::DoNotOptimize(calc.Parms().Parms(1)->Value);
    }
    if (calc.Parms().Parms(0)->Value.toInt() != records)
        state.SkipWithError("wrong count");
    setRate(state, records);
}
BENCHMARK(BM_Statistics)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The peer: walking the same records and reading the fields the
// statistics read, nothing computed.
void BM_BareWalk(benchmark::State& state)
{
    const int records = int(state.range(0));
    TMemoTable& source = *sources(records)[0];
    TField* x = source.FieldByName(QStringLiteral("X"));
    TField* y = source.FieldByName(QStringLiteral("Y"));
    TField* qty = source.FieldByName(QStringLiteral("QTY"));
    for (auto _ : state) {
        double sum = 0;
        source.DisableControls();
        for (source.First(); !source.Eof(); source.Next())
            sum += x->Value().toDouble() + y->Value().toDouble() + qty->Value().toDouble();
        source.EnableControls();
        benchmark::DoNotOptimize(sum);
    }
    setRate(state, records);
}
BENCHMARK(BM_BareWalk)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GroupedStatistics(benchmark::State& state)
{
    const int records = int(state.range(0));
    TMemoTable& source = *sources(records)[0];
    TMemoTable result;
    TDBMasterStatCalc calc;
    calc.SetDataSet(&source);
    calc.SetResultTable(&result);
    calc.SetGroupKey(QStringLiteral("CITY"));
    for (const char* l : kStatistics)
        calc.Functions()->Add(line(l));
    calc.Prepare(true);
    for (auto _ : state)
        calc.Calculate();
    if (result.RecordCount() != 100)
        state.SkipWithError("wrong number of groups");
    setRate(state, records);
}
BENCHMARK(BM_GroupedStatistics)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_CalculatedFields(benchmark::State& state)
{
    const int records = int(state.range(0));
    TMemoTable& source = *sources(records)[0];
    TMemoTable result;
    TDBFieldsCalc calc;
    calc.SetDataSet(&source);
    calc.SetResultTable(&result);
    calc.Functions()->Add(line("KEY=0[]1$12#0"));
    calc.Functions()->Add(line("V=0[(X-Y)*QTY/2+SQRT(X)]6$0#1"));
    calc.Prepare(true);
    for (auto _ : state)
        calc.Calculate();
    if (result.RecordCount() != records)
        state.SkipWithError("wrong number of rows");
    setRate(state, records);
}
BENCHMARK(BM_CalculatedFields)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);

void runMix(benchmark::State& state, bool lookUp)
{
    const int records = int(state.range(0));
    auto& list = sources(records);
    TMemoTable result;
    TDBDatasetMixer mixer;
    mixer.SetResultTable(&result);
    const char* fields[] = {"X=X1", "Y=Y2", "QTY=Q3", "CITY=C4"};
    for (int s = 0; s < 4; ++s) {
        mixer.SetSrcDataSet(s, list[size_t(s)].get());
        mixer.SetSrcFields(s, QString::fromLatin1(fields[s]));
    }
    mixer.SetSIdxFields(QStringLiteral("KEY"));
    mixer.SetDoLookUp(lookUp);
    mixer.BuildResultFields();
    for (auto _ : state)
        mixer.Mix();
    const int expected = lookUp ? records : records + 3 * (records / 4);
    if (result.RecordCount() != expected)
        state.SkipWithError("wrong number of rows");
    setRate(state, 4.0 * records);
}

void BM_FourSourceMix(benchmark::State& state) { runMix(state, false); }
BENCHMARK(BM_FourSourceMix)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_FourSourceLookUp(benchmark::State& state) { runMix(state, true); }
BENCHMARK(BM_FourSourceLookUp)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);

// The mixer's row cache alone: the keys of four sources of the sizes above
// looked up or added (no dataset, no result table).
void BM_MixerCacheOnly(benchmark::State& state)
{
    const int records = int(state.range(0));
    std::vector<QString> keys;
    for (int s = 0; s < 4; ++s)
        for (int i = 0; i < records; ++i)
            keys.push_back(QStringLiteral("K%1").arg(i + s * (records / 4)));
    TMixerCache cache;
    for (auto _ : state) {
        cache.Clear(4);
        for (size_t k = 0; k < keys.size(); ++k)
            cache.Cell(cache.FindOrAdd(keys[k]), int(k / size_t(records))) = Variant(int(k));
        benchmark::DoNotOptimize(cache.Count());
    }
    if (cache.Count() != records + 3 * (records / 4))
        state.SkipWithError("wrong number of rows");
    setRate(state, 4.0 * records);
}
BENCHMARK(BM_MixerCacheOnly)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::printf("fair peer: none (no outside library computes these statistics, mixes and look-ups over our memory\n"
                "tables); the figures below are absolute records/s, the bare walk is our own code for reference\n");
    benchmark::RunSpecifiedBenchmarks();
    sourceCache().clear();
    benchmark::Shutdown();
    return 0;
}
