#pragma once
// The ratio a benchmark prints against its goal: the median of the ratios
// of pairs, each pair one run of our side and one of the peer's taken one
// right after the other, the order turning from pair to pair. Under a load
// that changes while a benchmark runs, a pair's two runs meet about the
// same load, where the medians of each side's runs taken apart may come
// from different moments (a ratio of medians read 0.64x where the paired
// ratios' median was 0.98x).

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace benchratio {

inline double MedianOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The times of a case's pairs (seconds, or any unit both sides share).
class Pairs {
public:
    void add(double ours, double peer)
    {
        m_ours.push_back(ours);
        m_peer.push_back(peer);
    }
    size_t size() const { return m_ours.size(); }
    double oursMedian() const { return MedianOf(m_ours); }
    double peerMedian() const { return MedianOf(m_peer); }
    std::vector<double> ratios() const
    {
        std::vector<double> r;
        for (size_t i = 0; i < m_ours.size(); ++i)
            if (m_peer[i] > 0)
                r.push_back(m_ours[i] / m_peer[i]);
        std::sort(r.begin(), r.end());
        return r;
    }
    // ours / peer: the median of the pairs' ratios.
    double ratio() const { return MedianOf(ratios()); }

private:
    std::vector<double> m_ours, m_peer;
};

// Runs `pairs` pairs of a case: `ours` first in even pairs, `peer` first in
// odd ones; each returns the seconds it timed. `afterPair`, when given, runs
// after each pair (outside both clocks), to check the sides' results.
inline Pairs RunPairs(int pairs, const std::function<double()>& ours, const std::function<double()>& peer,
                      const std::function<void(int)>& afterPair = {})
{
    Pairs p;
    for (int i = 0; i < pairs; ++i) {
        double a = 0, b = 0;
        if (i % 2 == 0) {
            a = ours();
            b = peer();
        } else {
            b = peer();
            a = ours();
        }
        p.add(a, b);
        if (afterPair)
            afterPair(i);
    }
    return p;
}

// The line of a case: both sides' medians (in ms), the median of the paired
// ratios with their spread, and the goal ("at most `goal`"; 0: no goal,
// printed "for reference", as for a side that is our own code).
inline void PrintPairs(const char* what, const Pairs& p, double goal)
{
    const std::vector<double> r = p.ratios();
    if (r.empty()) {
        std::printf("  %-52s not measured\n", what);
        std::fflush(stdout);
        return;
    }
    const double ratio = p.ratio();
    std::printf("  %-52s ours %9.3f ms  peer %9.3f ms  paired ratio %.2fx (%.2f-%.2f, %zu pairs)", what,
                p.oursMedian() * 1e3, p.peerMedian() * 1e3, ratio, r.front(), r.back(), r.size());
    if (goal > 0)
        std::printf(" goal at most %.2fx: %s\n", goal, ratio <= goal ? "met" : "NOT MET");
    else
        std::printf(" (for reference)\n");
    std::fflush(stdout);
}

// A case whose sides run in child processes: the pairs' times and our
// side's memory growth (KiB, the median over its runs).
struct PairsWithMemory {
    Pairs times;
    double oursKiB = 0;
};

// The case's line (PrintPairs) and, below it, our side's memory growth
// beside its growth at a tenth of the rows (`small`), to show whether it
// grows with them.
inline void PrintPairsWithMemory(const char* what, const PairsWithMemory& big, const PairsWithMemory& small,
                                 double goal)
{
    PrintPairs(what, big.times, goal);
    std::printf("  %-52s memory growth %.1f MB; at a tenth of the rows %.1f MB\n", "", big.oursKiB / 1024.0,
                small.oursKiB / 1024.0);
    std::fflush(stdout);
}

// Pairs a run makes: `fallback`, or QV_BENCH_PAIRS when set (a quiet
// machine needs fewer, a profile more).
inline int PairCount(int fallback)
{
    const char* set = std::getenv("QV_BENCH_PAIRS");
    const int n = set ? std::atoi(set) : 0;
    return n > 0 ? n : fallback;
}

} // namespace benchratio
