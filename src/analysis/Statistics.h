#pragma once
// The eighteen statistic routines of the calculators, over values of the
// class library's value type (so a Null value makes sums, means and what is
// computed from them Null, and date-times stay date-times).
//
// Each step that takes in one value is guarded: a value that faults (a text
// that is not a number, a zero divisor) is skipped and the routine goes on.
// A fault outside those steps leaves the result 0. Counts take part in the
// formulas as real numbers.
//
// Variance, standard deviation, skewness, kurtosis, correlation and slope
// work on the values less the first value (a shift that changes nothing in
// exact arithmetic), so that large values close together keep their digits.
//
// Index  statistic                                 arguments
//   1    skewness                                  1
//   2    count                                     1
//   3    correlation                               2
//   4    covariance (divided by n)                 2
//   5    kurtosis                                  1
//   6    sum of squared deviations                 1
//   7    standard deviation (divided by n)         1
//   8    maximum                                   1
//   9    mean                                      1
//  10    harmonic mean                             1
//  11    mean absolute deviation                   1
//  12    mean difference of neighbours             1
//  13    geometric mean                            1
//  14    minimum                                   1
//  15    slope of y on x (least squares)           2
//  16    product                                   1
//  17    sum                                       1
//  18    variance (divided by n)                   1
//
// Minimum and maximum: a Null value among the values makes the result Null,
// as it does for sums; values of other kinds compare as the value type
// compares them (a text that is not a number is skipped).

#include "analysis/DBCalcParm.h"

namespace statistics {

// The statistic `stat` over `args` (one series, or x and y series). The
// integer 0 when there is no value, no statistic or the index is above 18.
Variant Compute(int stat, const TStatArgs& args);

} // namespace statistics
