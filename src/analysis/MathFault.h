#pragma once
// Floating-point faults of the analysis engine. C++ arithmetic does not trap,
// so every operation that could divide by zero or leave the finite range is
// checked and raises EMathError, which the evaluator and the statistic
// routines catch where their rules say a fault is caught.

#include "platform/classlib/Exceptions.h"

#include <cmath>

QUARVEL_EXCEPTION(EMathError, Exception);

namespace mathfault {

// The value itself, or EMathError when it is NaN or infinite.
inline double checked(double value)
{
    if (!std::isfinite(value))
        throw EMathError(std::isnan(value) ? QStringLiteral("Invalid floating point operation")
                                           : QStringLiteral("Floating point overflow"));
    return value;
}

inline double divide(double x, double y)
{
    if (y == 0.0)
        throw EMathError(QStringLiteral("Floating point division by zero"));
    return checked(x / y);
}

} // namespace mathfault
