#pragma once

// A console reporter that keeps each benchmark's wall time (the median
// when --benchmark_repetitions is given) and, at the end, prints the ratios
// a benchmark program names in printRatios(), each against its target.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace benchratio {

class MedianRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred)
                continue;
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (r.run_type == Run::RT_Aggregate && !median)
                continue;
            Result& result = m_results[r.run_name.function_name];
            if (median || !result.median)
                result = Result{r.GetAdjustedRealTime(), median, benchmark::GetTimeUnitString(r.time_unit)};
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        printf("\nRatios (same run):\n");
        printRatios();
    }

protected:
    virtual void printRatios() = 0;
    // "ours / peer" wall time; a target of 0 prints it for reference.
    void ratio(const char* what, const std::string& ours, const std::string& peer, double target)
    {
        auto a = m_results.find(ours), b = m_results.find(peer);
        if (a == m_results.end() || b == m_results.end() || b->second.time <= 0) {
            printf("  %-50s not measured\n", what);
            return;
        }
        const double r = a->second.time / b->second.time;
        const char* medians = a->second.median && b->second.median ? ", medians" : "";
        if (target <= 0)
            printf("  %-50s %.2fx%s (for reference)\n", what, r, medians);
        else
            printf("  %-50s %.2fx%s (target at most %.1fx: %s)\n", what, r, medians, target, r <= target ? "met" : "NOT met");
    }

    // A case that has no peer: its own wall time, said to be absolute.
    void absolute(const char* what, const std::string& name, const char* why)
    {
        auto a = m_results.find(name);
        if (a == m_results.end()) {
            printf("  %-50s not measured\n", what);
            return;
        }
        printf("  %-50s %.3g %s%s (no peer: %s; absolute figure)\n", what, a->second.time, a->second.unit,
               a->second.median ? ", median" : "", why);
    }

private:
    struct Result {
        double time = 0;
        bool median = false;
        const char* unit = "";
    };
    std::map<std::string, Result> m_results;
};

} // namespace benchratio
