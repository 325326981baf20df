/*
 * Computes the numbered statistics of Compute over series of Variant values. Most helpers
 * accumulate value by value, each step run through guarded, so a value whose arithmetic raises an
 * Exception is left out while the divisors still count it. A fault outside those steps reaches the
 * catch in Compute, and the result is 0. Variance and slope shift every value by the first number
 * of its series before summing. The three two-series statistics read only the length both series
 * share.
 */
#include "analysis/Statistics.h"

#include "analysis/MathFault.h"

#include <cmath>
#include <span>

namespace statistics {
namespace {

using Series = std::span<const Variant>;

// Runs one step; a fault skips the value it was taking in.
template <class F>
void guarded(F&& step)
{
    try {
        step();
    } catch (const Exception&) {
    }
}

Variant real(double value) { return Variant(value); }

Variant squareRoot(const Variant& v)
{
    if (v.isNull())
        return v;
    return Variant(mathfault::checked(std::sqrt(v.toDouble())));
}

bool anyNull(const Series& x)
{
    for (const Variant& v : x)
        if (v.isNull())
            return true;
    return false;
}

// The value the series is shifted by: its first value that is a number.
Variant shiftOf(const Series& x)
{
    for (const Variant& v : x) {
        try {
            (void)v.toDouble();
            return v;
        } catch (const Exception&) {
        }
    }
    return Variant(0);
}

Variant sum(const Series& x)
{
    Variant s(0);
    for (const Variant& v : x)
        guarded([&] { s = s + v; });
    return s;
}

Variant mean(const Series& x) { return sum(x) / real(double(x.size())); }

Variant variance(const Series& x)
{
    // Population variance from shifted sums, (n*Syy - Sy*Sy)/(n*n), which the shift leaves
    // unchanged: 1001 and 1003 give y = 0 and 2, so (2*4 - 4)/4 = 1.
    const Variant c = shiftOf(x);
    Variant sy(0);
    Variant syy(0);
    for (const Variant& v : x)
        guarded([&] {
            const Variant y = v - c;
            // Both new sums are formed before either is stored, so a value that faults in either
            // one is left out of both.
            const Variant nextSy = sy + y;
            const Variant nextSyy = syy + y * y;
            sy = nextSy;
            syy = nextSyy;
        });
    const Variant n = real(double(x.size()));
    return (n * syy - sy * sy) / (n * n);
}

Variant standardDeviation(const Series& x) { return squareRoot(variance(x)); }

Variant extreme(const Series& x, TVarRelationship wanted)
{
    // A null value anywhere makes the extreme null; values whose comparison raises are skipped.
    if (anyNull(x))
        return Variant::Null();
    Variant m = x[0];
    for (size_t i = 1; i < x.size(); ++i)
        guarded([&] {
            if (Variant::compare(x[i], m) == wanted)
                m = x[i];
        });
    return m;
}

Variant product(const Series& x)
{
    Variant p = x[0];
    for (size_t i = 1; i < x.size(); ++i)
        guarded([&] { p = p * x[i]; });
    return p;
}

Variant asDateLike(const Variant& result, const Variant& first)
{
    // A result is turned back into a date-time only when the first value of the series is a date.
    if (first.isDate() && !result.isNull())
        return Variant::fromDateTime(result.toDouble());
    return result;
}

Variant geometricMean(const Series& x)
{
    const Variant p = product(x);
    if (p.isNull())
        return p;
    const double base = p.toDouble();
    // The n-th root of the product: 2 and 8 give sqrt(16) = 4. A negative product gives NaN, which
    // raises, and Compute returns 0.
    const Variant r(mathfault::checked(std::pow(base, 1.0 / double(x.size()))));
    return asDateLike(r, x[0]);
}

Variant harmonicMean(const Series& x)
{
    Variant s(0);
    for (const Variant& v : x)
        guarded([&] { s = s + Variant(1) / v; });
    // n divided by the sum of reciprocals: 1 and 4 give 1 / (1.25 / 2) = 1.6.
    const Variant r = Variant(1) / (s / real(double(x.size())));
    return asDateLike(r, x[0]);
}

Variant meanAbsoluteDeviation(const Series& x)
{
    const Variant m = mean(x);
    Variant s(0);
    for (const Variant& v : x)
        guarded([&] { s = s + (v - m).abs(); });
    return s / real(double(x.size()));
}

Variant meanDifference(const Series& x)
{
    // With one value there is no difference, and the result is 0. Otherwise the summed steps,
    // equal to last minus first when none is skipped, are divided by n-1: 2, 5, 11 give 9/2 = 4.5.
    if (x.size() == 1)
        return Variant(0);
    Variant s(0);
    for (size_t i = 1; i < x.size(); ++i)
        guarded([&] { s = s + (x[i] - x[i - 1]); });
    return s / real(double(x.size() - 1));
}

Variant squaredDeviations(const Series& x)
{
    const Variant m = mean(x);
    Variant s(0);
    for (const Variant& v : x)
        guarded([&] {
            const Variant d = v - m;
            s = s + d * d;
        });
    return s;
}

// Sum of the standardised values raised to `power` (3 or 4).
Variant standardisedMoment(const Series& x, int power)
{
    const Variant m = mean(x);
    // sd comes from variance, which divides by n, so the moments use the population standard
    // deviation.
    const Variant sd = standardDeviation(x);
    Variant s(0);
    for (const Variant& v : x)
        guarded([&] {
            const Variant z = (v - m) / sd;
            Variant zp = z * z * z;
            if (power == 4)
                zp = zp * z;
            s = s + zp;
        });
    return s;
}

Variant skewness(const Series& x)
{
    const double n = double(x.size());
    const Variant s3 = standardisedMoment(x, 3);
    return s3 * real(n) / real((n - 1) * (n - 2));
}

Variant kurtosis(const Series& x)
{
    const double n = double(x.size());
    const Variant s4 = standardisedMoment(x, 4);
    const Variant first = s4 * real(n * (n + 1)) / real((n - 1) * (n - 2) * (n - 3));
    // This divisor is zero for n of 2 or 3, so divide raises and Compute returns 0.
    const double second = mathfault::divide(3 * (n - 1) * (n - 1), (n - 2) * (n - 3));
    return first - real(second);
}

Variant covariance(const Series& x, const Series& y, size_t n)
{
    // Only the first n values of each series take part, and the sum of products is divided by n.
    const Series xs = x.first(n);
    const Series ys = y.first(n);
    const Variant mx = mean(xs);
    const Variant my = mean(ys);
    Variant s(0);
    for (size_t i = 0; i < n; ++i)
        guarded([&] { s = s + (xs[i] - mx) * (ys[i] - my); });
    return s / real(double(n));
}

Variant correlation(const Series& x, const Series& y, size_t n)
{
    const Series xs = x.first(n);
    const Series ys = y.first(n);
    const Variant cov = covariance(xs, ys, n);
    const Variant vv = variance(xs) * variance(ys);
    // Both variances divide by n like the covariance, so the ratio is Pearson's r.
    return cov / squareRoot(vv);
}

Variant slope(const Series& x, const Series& y, size_t n)
{
    const Series xs = x.first(n);
    const Series ys = y.first(n);
    const Variant cx = shiftOf(xs);
    const Variant cy = shiftOf(ys);
    Variant sx(0), sy(0), sxy(0), sxx(0);
    for (size_t i = 0; i < n; ++i)
        guarded([&] {
            const Variant a = xs[i] - cx;
            const Variant b = ys[i] - cy;
            const Variant nsx = sx + a;
            const Variant nsy = sy + b;
            const Variant nsxy = sxy + a * b;
            const Variant nsxx = sxx + a * a;
            sx = nsx;
            sy = nsy;
            sxy = nsxy;
            sxx = nsxx;
        });
    const Variant nn = real(double(n));
    // Least-squares slope of y on x from shifted sums: x = 1,2,3 and y = 2,4,6 give a = 0,1,2 and
    // b = 0,2,4, so (3*10 - 3*6)/(3*5 - 9) = 2.
    return (nn * sxy - sx * sy) / (nn * sxx - sx * sx);
}

} // namespace

Variant Compute(int stat, const TStatArgs& args)
{
    // Statistics are numbered 1 to 18; any other number, an empty argument list or a length of 0
    // yields 0.
    if (stat < 1 || stat > 18 || args.empty())
        return Variant(0);
    // Correlation, covariance and slope (3, 4 and 15) need a second series and use the shorter
    // length of the two.
    const bool twoSeries = stat == 3 || stat == 4 || stat == 15;
    if (twoSeries && args.size() < 2)
        return Variant(0);
    const Series x(args[0]);
    const size_t n = twoSeries ? std::min(args[0].size(), args[1].size()) : x.size();
    if (n < 1)
        return Variant(0);
    try {
        switch (stat) {
        case 1: return skewness(x);
        case 2: return n <= size_t(INT32_MAX) ? Variant(int(n)) : Variant(qint64(n));
        case 3: return correlation(x, Series(args[1]), n);
        case 4: return covariance(x, Series(args[1]), n);
        case 5: return kurtosis(x);
        case 6: return squaredDeviations(x);
        case 7: return standardDeviation(x);
        case 8: return extreme(x, TVarRelationship::Greater);
        case 9: return mean(x);
        case 10: return harmonicMean(x);
        case 11: return meanAbsoluteDeviation(x);
        case 12: return meanDifference(x);
        case 13: return geometricMean(x);
        case 14: return extreme(x, TVarRelationship::Less);
        case 15: return slope(x, Series(args[1]), n);
        case 16: return product(x);
        case 17: return sum(x);
        case 18: return variance(x);
        default: break;
        }
    } catch (const Exception&) {
        // A fault outside the guarded steps ends the statistic.
    }
    return Variant(0);
}

} // namespace statistics
