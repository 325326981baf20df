// The function table of TFunctionParser. Every result is checked: a NaN or
// infinite value is a fault, as are the zero divisors of SEC, COSEC, COTAN,
// LOGN and the sample variance of a single value.

#include "analysis/FunctionParser.h"
#include "analysis/MathFault.h"

#include <QHash>
#include <QRandomGenerator>
#include <algorithm>
#include <cmath>
#include <functional>

using mathfault::checked;
using mathfault::divide;

namespace {

using Args = std::vector<double>;
using Function = std::function<double(const Args&)>;

// A missing argument reads as 0.
double arg(const Args& a, size_t i) { return i < a.size() ? a[i] : 0.0; }

// The values of a function over any number of arguments; an empty list is
// one 0.
Args values(const Args& a) { return a.empty() ? Args{0.0} : a; }

// Each partial sum is checked, so an overflow raises at the value that causes it; an empty list
// sums to 0.
double sum(const Args& a)
{
    double s = 0.0;
    for (double x : values(a))
        s = checked(s + x);
    return s;
}

double sumOfSquares(const Args& a)
{
    double s = 0.0;
    for (double x : values(a))
        s = checked(s + checked(x * x));
    return s;
}

// Divides by the count of values, which is 1 for an empty list, so MEAN() is 0.
double mean(const Args& a) { return divide(sum(a), double(values(a).size())); }

// Sum of the squared deviations from the mean (two passes, so that large
// values close together keep their digits).
double totalVariance(const Args& a)
{
    const double m = mean(a);
    double s = 0.0;
    for (double x : values(a)) {
        const double d = checked(x - m);
        s = checked(s + checked(d * d));
    }
    return s;
}

// Divides by n-1, so a single value, or an empty list read as one 0, is a division by zero fault;
// VARIANCE(2,4,6) is 8/2 = 4.
double sampleVariance(const Args& a) { return divide(totalVariance(a), double(values(a).size()) - 1.0); }
double populationVariance(const Args& a) { return divide(totalVariance(a), double(values(a).size())); }

// A negative argument gives NaN, which checked turns into a fault.
double root(double x) { return checked(std::sqrt(x)); }

// Normal distribution by the polar method.
double gaussian(double meanValue, double stdDev)
{
    QRandomGenerator* random = QRandomGenerator::global();
    double u = 0.0;
    double s = 0.0;
    do {
        // Draws points in the square from -1 to 1 until one lies inside the unit circle and off
        // its centre, where the logarithm would be infinite. The result is meanValue plus stdDev
        // times u*sqrt(-2 ln s / s).
        u = 2.0 * random->generateDouble() - 1.0;
        const double v = 2.0 * random->generateDouble() - 1.0;
        s = u * u + v * v;
    } while (s >= 1.0 || s == 0.0);
    return checked(std::sqrt(-2.0 * std::log(s) / s) * u * stdDev + meanValue);
}

double logarithm(long double base, long double value)
{
    // Long double keeps exact cases exact (LOGN(2,8) is 3).
    const long double num = std::log(value);
    // LOGN(base, value) is ln value / ln base. A base or value of 0 or below gives a non-finite
    // logarithm and an invalid operation fault, and a base of 1 gives a zero denominator.
    const long double den = std::log(base);
    if (!std::isfinite(double(num)) || !std::isfinite(double(den)))
        throw EMathError(QStringLiteral("Invalid floating point operation"));
    if (den == 0.0L)
        throw EMathError(QStringLiteral("Floating point division by zero"));
    return checked(double(num / den));
}

const QHash<QString, Function>& functionTable()
{
    // Built once, on the first call, and shared by CallFunction and FunctionNames.
    static const QHash<QString, Function> table = [] {
        QHash<QString, Function> t;
        // Wraps a one-argument function: only the first argument is used (0 when there is none),
        // further ones are ignored, and the result is checked.
        auto one = [&t](const char* name, double (*f)(double)) {
            t.insert(QString::fromLatin1(name), [f](const Args& a) { return checked(f(arg(a, 0))); });
        };
        one("COS", [](double x) { return std::cos(x); });
        one("SIN", [](double x) { return std::sin(x); });
        one("TAN", [](double x) { return std::tan(x); });
        one("ACOS", [](double x) { return std::acos(x); });
        one("ASIN", [](double x) { return std::asin(x); });
        one("ATAN", [](double x) { return std::atan(x); });
        one("COSH", [](double x) { return std::cosh(x); });
        one("SINH", [](double x) { return std::sinh(x); });
        one("TANH", [](double x) { return std::tanh(x); });
        one("ACOSH", [](double x) { return std::acosh(x); });
        one("ASINH", [](double x) { return std::asinh(x); });
        one("ATANH", [](double x) { return std::atanh(x); });
        one("SEC", [](double x) { return divide(1.0, std::cos(x)); });
        one("COSEC", [](double x) { return divide(1.0, std::sin(x)); });
        one("COTAN", [](double x) { return divide(1.0, std::tan(x)); });
        one("ABS", [](double x) { return std::fabs(x); });
        one("SQRT", [](double x) { return std::sqrt(x); });
        one("EXP", [](double x) { return std::exp(x); });
        one("LN", [](double x) { return std::log(x); });
        one("LOG", [](double x) { return std::log10(x); });
        one("LG2", [](double x) { return std::log2(x); });
        // Zero counts as positive: SIGN(0) is 1.
        one("SIGN", [](double x) { return x >= 0.0 ? 1.0 : -1.0; });

        t.insert(QStringLiteral("LOGN"), [](const Args& a) { return logarithm(arg(a, 0), arg(a, 1)); });
        t.insert(QStringLiteral("HYPOT"), [](const Args& a) { return checked(std::hypot(arg(a, 0), arg(a, 1))); });
        // Follows the rules of the "^" operator: exponent 0 gives 1, 0 to a negative exponent is a
        // division by zero fault, and anything else goes through a checked pow.
        t.insert(QStringLiteral("POWER"), [](const Args& a) {
            const double base = arg(a, 0);
            const double exponent = arg(a, 1);
            if (exponent == 0.0)
                return 1.0;
            if (base == 0.0 && exponent < 0.0)
                return divide(1.0, 0.0);
            return checked(std::pow(base, exponent));
        });
        t.insert(QStringLiteral("RANDG"), [](const Args& a) { return gaussian(arg(a, 0), arg(a, 1)); });

        t.insert(QStringLiteral("MEAN"), [](const Args& a) { return mean(a); });
        t.insert(QStringLiteral("SUM"), [](const Args& a) { return sum(a); });
        t.insert(QStringLiteral("MIN"), [](const Args& a) {
            // An empty list reads as one 0, so MIN() and MAX() are 0.
            const Args v = values(a);
            return *std::min_element(v.begin(), v.end());
        });
        t.insert(QStringLiteral("MAX"), [](const Args& a) {
            const Args v = values(a);
            return *std::max_element(v.begin(), v.end());
        });
        t.insert(QStringLiteral("SUMSQR"), [](const Args& a) { return sumOfSquares(a); });
        // Euclidean length of the arguments: NORM(3,4) is sqrt(25) = 5.
        t.insert(QStringLiteral("NORM"), [](const Args& a) { return root(sumOfSquares(a)); });
        t.insert(QStringLiteral("STDDEV"), [](const Args& a) { return root(sampleVariance(a)); });
        t.insert(QStringLiteral("VARIANCE"), [](const Args& a) { return sampleVariance(a); });
        // The population forms divide by n instead of n-1: STDDEVPOP(2,4,6) is sqrt(8/3).
        t.insert(QStringLiteral("STDDEVPOP"), [](const Args& a) { return root(populationVariance(a)); });
        t.insert(QStringLiteral("VARIANPOP"), [](const Args& a) { return populationVariance(a); });
        // VARIANTOT is the undivided sum of squared deviations.
        t.insert(QStringLiteral("VARIANTOT"), [](const Args& a) { return totalVariance(a); });
        return t;
    }();
    return table;
}

} // namespace

double TFunctionParser::CallFunction(const QString& name, const std::vector<double>& args)
{
    const auto& table = functionTable();
    const auto it = table.constFind(name);
    if (it == table.constEnd())
        return arg(args, 0); // an unknown name yields its first argument
    return it.value()(args);
}

const QStringList& TFunctionParser::FunctionNames()
{
    static const QStringList names = [] {
        // QHash keys come in no fixed order, so the list is sorted once and kept.
        QStringList list = functionTable().keys();
        list.sort();
        return list;
    }();
    return names;
}
