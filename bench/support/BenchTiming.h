#pragma once
// Wall time of a step and the median of repeated runs, as the benchmarks
// that run their own interleaved repetitions report them.

#include <QElapsedTimer>

#include <algorithm>
#include <functional>
#include <vector>

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

inline double seconds(const std::function<void()>& f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e9;
}

// Runs the two sides of a case's `rep`-th repetition, `first` first on even
// repetitions and `second` first on odd ones, so that neither side always
// runs first (on a warmer or colder machine).
inline void alternate(int rep, const std::function<void()>& first, const std::function<void()>& second)
{
    if (rep % 2 == 0) {
        first();
        second();
    } else {
        second();
        first();
    }
}
