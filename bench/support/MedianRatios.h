#pragma once

// A console reporter for Google Benchmark programs that prints, at the end,
// the ratios a benchmark program names in printRatios(), each against its
// goal.
//
// Run through RunPaired(), the two cases of every ratio run in adjacent
// pairs, one repetition each, our case first in even pairs and the peer's
// first in odd ones, and the ratio printed is the median of the pairs'
// ratios (PairedRatios.h says why). A program that still calls
// benchmark::RunSpecifiedBenchmarks itself gets the ratio of the two cases'
// medians, said so on its line.

#include "PairedRatios.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace benchratio {

class MedianRatioReporter : public benchmark::ConsoleReporter {
public:
    bool ReportContext(const Context& context) override
    {
        // Once: RunPaired runs the library once per case and pair.
        if (m_contextShown)
            return true;
        m_contextShown = true;
        return ConsoleReporter::ReportContext(context);
    }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred)
                continue;
            const std::string& name = r.run_name.function_name;
            if (r.run_type == Run::RT_Iteration)
                m_series[name].push_back(r.GetAdjustedRealTime());
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (r.run_type == Run::RT_Aggregate && !median)
                continue;
            Result& result = m_results[name];
            if (median || !result.median)
                result = Result{r.GetAdjustedRealTime(), median, benchmark::GetTimeUnitString(r.time_unit)};
        }
    }
    void Finalize() override
    {
        // RunPaired runs the library many times; it prints the ratios once.
        if (m_paired)
            return;
        ConsoleReporter::Finalize();
        printTitledRatios();
    }

    // The runs of a case in the order they came (its unit), for a
    // program's own figures.
    const std::vector<double>& series(const std::string& name) const
    {
        static const std::vector<double> none;
        const auto it = m_series.find(name);
        return it == m_series.end() ? none : it->second;
    }
    double medianOf(const std::string& name) const { return MedianOf(series(name)); }

protected:
    virtual void printRatios() = 0;
    // True while RunPaired reads which ratios printRatios() names: work
    // beyond naming them (memory cases) is skipped then.
    bool listing() const { return m_listing; }

    // "ours / peer" wall time; a target of 0 prints it for reference.
    void ratio(const char* what, const std::string& ours, const std::string& peer, double target)
    {
        if (m_listing) {
            m_pairs.emplace_back(ours, peer);
            return;
        }
        const Pairs p = paired(ours, peer);
        if (p.size() > 0) {
            const std::vector<double> r = p.ratios();
            const double q = p.ratio();
            printf("  %-50s %.2fx, median of %zu paired ratios (%.2f-%.2f)", what, q, r.size(), r.front(), r.back());
            if (target <= 0)
                printf(" (for reference)\n");
            else
                printf(" (goal at most %.2fx: %s)\n", target, q <= target ? "met" : "NOT met");
            return;
        }
        auto a = m_results.find(ours), b = m_results.find(peer);
        if (a == m_results.end() || b == m_results.end() || b->second.time <= 0) {
            printf("  %-50s not measured\n", what);
            return;
        }
        const double r = a->second.time / b->second.time;
        if (target <= 0)
            printf("  %-50s %.2fx, ratio of medians, not paired (for reference)\n", what, r);
        else
            printf("  %-50s %.2fx, ratio of medians, not paired (goal at most %.1fx: %s)\n", what, r, target,
                   r <= target ? "met" : "NOT met");
    }

    // A case that has no peer: its own wall time, said to be absolute.
    void absolute(const char* what, const std::string& name, const char* why)
    {
        if (m_listing)
            return;
        auto a = m_results.find(name);
        if (a == m_results.end()) {
            printf("  %-50s not measured\n", what);
            return;
        }
        const std::vector<double>& s = series(name);
        const double t = s.size() > 1 ? MedianOf(s) : a->second.time;
        printf("  %-50s %.3g %s%s (no peer: %s; absolute figure)\n", what, t, a->second.unit,
               s.size() > 1 || a->second.median ? ", median" : "", why);
    }

private:
    friend void RunPaired(MedianRatioReporter& reporter, int pairs);

    struct Result {
        double time = 0;
        bool median = false;
        const char* unit = "";
    };

    // The pairs' times, when both cases ran as many times (RunPaired).
    Pairs paired(const std::string& ours, const std::string& peer) const
    {
        Pairs p;
        const auto a = m_pairTimes.find({ours, peer});
        if (a != m_pairTimes.end())
            for (const auto& [o, q] : a->second)
                p.add(o, q);
        return p;
    }

    void printTitledRatios()
    {
        printf("\nRatios (same run, ours / peer):\n");
        printRatios();
    }

    // The ratios printRatios() names, found by running it with its output
    // thrown away.
    std::vector<std::pair<std::string, std::string>> listPairs()
    {
        fflush(stdout);
        const int saved = dup(STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        m_listing = true;
        printRatios();
        m_listing = false;
        fflush(stdout);
        dup2(saved, STDOUT_FILENO);
        close(null);
        close(saved);
        return std::move(m_pairs);
    }

    std::map<std::string, Result> m_results;
    std::map<std::string, std::vector<double>> m_series;
    std::map<std::pair<std::string, std::string>, std::vector<std::pair<double, double>>> m_pairTimes;
    std::vector<std::pair<std::string, std::string>> m_pairs;
    bool m_listing = false;
    bool m_paired = false;
    bool m_contextShown = false;
};

// A spec that selects the case `name` alone (its arguments after a '/').
inline std::string CaseSpec(const std::string& name)
{
    std::string escaped;
    for (char c : name) {
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos)
            escaped += '\\';
        escaped += c;
    }
    return "^" + escaped + "(/|$)";
}

// Runs the ratios' cases in `pairs` alternating pairs each, then every other
// case once. --benchmark_filter selects the ratios by either case's name; a
// filter no ratio's case matches runs what it names once, as the library
// would. Cases registered with Repetitions(n) run n times in each pair:
// register the paired ones without.
inline void RunPaired(MedianRatioReporter& reporter, int pairs)
{
    const std::string filter = benchmark::GetBenchmarkFilter();
    const bool all = filter.empty() || filter == "." || filter == "all";
    std::regex selected;
    if (!all)
        selected = std::regex(filter);
    std::vector<std::pair<std::string, std::string>> chosen;
    std::set<std::string> paired;
    for (const auto& [ours, peer] : reporter.listPairs()) {
        paired.insert(ours);
        paired.insert(peer);
        if (all || std::regex_search(ours, selected) || std::regex_search(peer, selected))
            chosen.emplace_back(ours, peer);
    }
    reporter.m_paired = true;
    for (int i = 0; i < pairs; ++i) {
        for (const auto& [ours, peer] : chosen) {
            const size_t before[2] = {reporter.series(ours).size(), reporter.series(peer).size()};
            for (int side = 0; side < 2; ++side)
                benchmark::RunSpecifiedBenchmarks(&reporter, CaseSpec((side == 0) == (i % 2 == 0) ? ours : peer));
            // A pair counts only when both sides ran once (a case that
            // failed reports no run).
            if (reporter.series(ours).size() == before[0] + 1 && reporter.series(peer).size() == before[1] + 1)
                reporter.m_pairTimes[{ours, peer}].emplace_back(reporter.series(ours).back(), reporter.series(peer).back());
        }
    }
    if (chosen.empty() && !all) {
        benchmark::RunSpecifiedBenchmarks(&reporter, filter);
    } else if (all) {
        std::string others;
        for (const std::string& name : paired)
            others += (others.empty() ? "" : "|") + CaseSpec(name);
        benchmark::RunSpecifiedBenchmarks(&reporter, others.empty() ? std::string() : "-(" + others + ")");
    }
    reporter.ConsoleReporter::Finalize();
    reporter.printTitledRatios();
}

// A case of a ratio that RunPaired runs: one iteration each time it is
// asked (once a pair), in milliseconds. `args` as RegisterBenchmark takes
// them after the name.
template <class... Args>
benchmark::internal::Benchmark* RegisterOnce(const std::string& name, Args&&... args)
{
    return benchmark::RegisterBenchmark(name.c_str(), std::forward<Args>(args)...)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
}

// A program's arguments less the flags of its own it takes out; Google
// Benchmark reads the rest.
class BenchArguments {
public:
    BenchArguments(int argc, char** argv)
        : m_args(argv, argv + argc)
    {
    }
    // True when `flag` was given; every copy of it is taken out.
    bool take(const char* flag)
    {
        const auto kept = std::remove_if(m_args.begin(), m_args.end(),
                                         [flag](const char* arg) { return std::strcmp(arg, flag) == 0; });
        const bool given = kept != m_args.end();
        m_args.erase(kept, m_args.end());
        return given;
    }
    // Google Benchmark reads the arguments left, then the registered cases
    // run through RunPaired, the ratios' cases in `pairs` pairs. False
    // (after saying so) when an argument was not understood.
    bool runPaired(MedianRatioReporter& reporter, int pairs)
    {
        int argc = int(m_args.size());
        benchmark::Initialize(&argc, m_args.data());
        if (benchmark::ReportUnrecognizedArguments(argc, m_args.data()))
            return false;
        RunPaired(reporter, pairs);
        benchmark::Shutdown();
        return true;
    }

private:
    std::vector<char*> m_args;
};

} // namespace benchratio
