#pragma once
// Benchmarks that time their own repetitions: both sides run in each
// repetition, the order changing from one to the next, and the ratio is
// printed against its goal: the median of the repetitions' paired ratios
// (PairedRatios.h) where the times of each repetition are given.

#include "PairedRatios.h"

#include <cstdio>
#include <functional>
#include <vector>

namespace benchratio {

inline void RunAlternately(int repetition, const std::function<void()>& ours, const std::function<void()>& peer)
{
    if (repetition % 2) {
        peer();
        ours();
    } else {
        ours();
        peer();
    }
}

// "ours / peer": the median of the ratios of repetition i's two times
// (seconds; ours[i] and peer[i] ran next to each other).
inline void PrintRatio(const char* what, const std::vector<double>& ours, const std::vector<double>& peer, double goal)
{
    Pairs p;
    for (size_t i = 0; i < ours.size() && i < peer.size(); ++i)
        p.add(ours[i], peer[i]);
    PrintPairs(what, p, goal);
}

// "ours / peer" of two medians (seconds), against a goal of at most `goal`:
// a ratio of medians, not paired (prefer the form above).
inline void PrintRatio(const char* what, double ours, double peer, double goal)
{
    const double r = ours / peer;
    std::printf("  %-52s ours %9.3f ms  peer %9.3f ms  ratio %.2fx (goal at most %.1fx: %s)\n", what, ours * 1e3,
                peer * 1e3, r, goal, r <= goal ? "met" : "NOT MET");
    std::fflush(stdout);
}

} // namespace benchratio
