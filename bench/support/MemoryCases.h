#pragma once

// Pieces the benchmarks with memory cases share: a table file made once and
// kept for later runs, both sides of the case that measures peak memory in
// a fresh child process, and a reporter part that keeps those figures and
// tells whether memory stays flat as a table grows.

#include "ChildRun.h"
#include "MedianRatios.h"
#include "SqliteScript.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace benchmem {

// `folder`/`name`, made by running `script` on it first when it does not
// exist (under a temporary name, so that a cut-short run leaves none);
// empty when it cannot be made.
inline QString CachedSqliteFile(const QString& folder, const QString& name, const QString& script)
{
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name;
    if (QFile::exists(path))
        return path;
    const QString part = path + QStringLiteral(".part");
    QFile::remove(part);
    QElapsedTimer timer;
    timer.start();
    if (!RunSqliteScript(part, script) || !QFile::rename(part, path)) {
        QFile::remove(part);
        return QString();
    }
    fprintf(stderr, "made %s in %.1f s\n", qPrintable(path), double(timer.elapsed()) / 1000.0);
    return path;
}

// The child side of a memory case: the peak memory `work` takes, as growth
// over a baseline taken just before it, printed as "peak_growth_kib" for
// ChildPeakGrowthKiB to read. Returns the child's exit code: 1 when the
// work failed (nothing printed then).
inline int PrintPeakGrowthOf(const std::function<bool()>& work)
{
    const PeakGrowth memory;
    if (!work())
        return 1;
    PrintFigure("peak_growth_kib", double(memory.growthKiB()));
    return 0;
}

// Runs this program with `childArgs`, whose child side prints
// "peak_growth_kib" (PrintPeakGrowthOf), and returns that figure; none when
// the child failed.
inline std::optional<double> ChildPeakGrowthKiB(const QStringList& childArgs)
{
    const QMap<QString, double> f = ChildFigures(childArgs);
    if (!f.contains(QStringLiteral("peak_growth_kib")))
        return std::nullopt;
    return f.value(QStringLiteral("peak_growth_kib"));
}

// A benchmark case: the figure of ChildPeakGrowthKiB shown as the
// peak_growth_MB counter.
inline void ChildPeakMemory(benchmark::State& state, const QStringList& childArgs)
{
    double kib = -1;
    for (auto _ : state) {
        const std::optional<double> growth = ChildPeakGrowthKiB(childArgs);
        if (!growth)
            return state.SkipWithError("the memory case failed in its child process");
        kib = *growth;
    }
    state.counters["peak_growth_MB"] = kib / 1024.0;
}

// Registers `name` as a ChildPeakMemory case: one child run, its figure
// read once (a fresh process measures no better for repeating).
inline void RegisterChildMemoryCase(const std::string& name, const QStringList& childArgs)
{
    benchmark::RegisterBenchmark(name.c_str(), [childArgs](benchmark::State& state) { ChildPeakMemory(state, childArgs); })
        ->Iterations(1)
        ->Repetitions(1)
        ->Unit(benchmark::kMillisecond);
}

// Keeps the peak_growth_MB of each case a reporter sees.
class MemoryFigures {
public:
    void keep(const std::vector<benchmark::BenchmarkReporter::Run>& runs)
    {
        for (const auto& r : runs) {
            const auto growth = r.counters.find("peak_growth_MB");
            if (!r.error_occurred && growth != r.counters.end())
                m_memoryMB[r.run_name.function_name] = growth->second.value;
        }
    }
    // Flat: the case `prefix` takes about the same memory at both sizes
    // (`prefix` + "/" + label names each case).
    void printFlat(const char* what, const std::string& prefix, const char* smallLabel, const char* bigLabel) const
    {
        const auto small = m_memoryMB.find(prefix + "/" + smallLabel);
        const auto big = m_memoryMB.find(prefix + "/" + bigLabel);
        if (small == m_memoryMB.end() || big == m_memoryMB.end() || small->second <= 0) {
            printf("  %-50s not measured\n", what);
            return;
        }
        printf("  %-50s %.1f MB at %s, %.1f MB at %s rows: %.2fx (flat: at most 1.1x: %s)\n", what, small->second,
               smallLabel, big->second, bigLabel, big->second / small->second,
               big->second <= 1.1 * small->second ? "met" : "NOT met");
    }

private:
    std::map<std::string, double> m_memoryMB;
};

// A reporter of paired ratios that also keeps the figures of the memory
// cases it sees, for printRatios() to print.
class MemoryRatioReporter : public benchratio::MedianRatioReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        MedianRatioReporter::ReportRuns(runs);
        m_memory.keep(runs);
    }

protected:
    const MemoryFigures& memory() const { return m_memory; }

private:
    MemoryFigures m_memory;
};

} // namespace benchmem
