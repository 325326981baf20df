#pragma once
// Benchmarks that time their own repetitions: both sides run in each
// repetition, the order changing from one to the next, and the ratio of
// the medians is printed against its goal.

#include <cstdio>
#include <functional>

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

// "ours / peer" of two medians (seconds), against a goal of at most `goal`.
inline void PrintRatio(const char* what, double ours, double peer, double goal)
{
    const double r = ours / peer;
    std::printf("  %-52s ours %9.3f ms  peer %9.3f ms  ratio %.2fx (goal at most %.1fx: %s)\n", what, ours * 1e3,
                peer * 1e3, r, goal, r <= goal ? "met" : "NOT MET");
    std::fflush(stdout);
}

} // namespace benchratio
