#pragma once

// Command-line defaults for benchmarks whose ratios are medians of
// interleaved runs: the repetitions of all cases are run in random order,
// and only the aggregates are shown. Options given on the command line
// come after these and win.

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace benchratio {

class InterleavedArgs {
public:
    InterleavedArgs(int argc, char** argv, int repetitions)
    {
        m_defaults = {"--benchmark_enable_random_interleaving=true",
                      "--benchmark_display_aggregates_only=true",
                      "--benchmark_repetitions=" + std::to_string(repetitions)};
        m_args.push_back(argv[0]);
        for (std::string& d : m_defaults)
            m_args.push_back(d.data());
        for (int i = 1; i < argc; ++i)
            m_args.push_back(argv[i]);
        m_argc = int(m_args.size());
    }
    int& argc() { return m_argc; }
    char** argv() { return m_args.data(); }

private:
    std::vector<std::string> m_defaults;
    std::vector<char*> m_args;
    int m_argc = 0;
};

// Repetitions of each case: `fallback`, or QV_BENCH_REPETITIONS when it
// is set (many repetitions of one case make a steadier profile).
inline int benchRepetitions(int fallback = 9)
{
    const char* set = std::getenv("QV_BENCH_REPETITIONS");
    const int n = set ? std::atoi(set) : 0;
    return n > 0 ? n : fallback;
}

} // namespace benchratio
