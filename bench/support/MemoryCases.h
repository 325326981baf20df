#pragma once

// Pieces the benchmarks with memory cases share: a table file made once and
// kept for later runs, the case that measures peak memory in a fresh child
// process, and a reporter part that keeps those figures and tells whether
// memory stays flat as a table grows.

#include "ChildRun.h"
#include "SqliteScript.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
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

// A benchmark case: runs this program with `childArgs`, whose child side
// prints "peak_growth_kib", and shows the figure as the peak_growth_MB
// counter.
inline void ChildPeakMemory(benchmark::State& state, const QStringList& childArgs)
{
    double kib = -1;
    for (auto _ : state) {
        const QMap<QString, double> f = ChildFigures(childArgs);
        if (!f.contains("peak_growth_kib"))
            return state.SkipWithError("the memory case failed in its child process");
        kib = f.value("peak_growth_kib");
    }
    state.counters["peak_growth_MB"] = kib / 1024.0;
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

} // namespace benchmem
