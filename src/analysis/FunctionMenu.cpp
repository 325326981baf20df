/*
 * Supplies fixed lists for building function menus: three titled groups of function names, an
 * argument hint for the four functions that take two arguments, and button names paired with an
 * operator symbol each. Each list is a function-local static built on first use and returned by
 * reference, so every caller shares one copy.
 */
#include "analysis/FunctionMenu.h"

const QList<TFunctionMenuGroup>& FunctionMenuGroups()
{
    static const QList<TFunctionMenuGroup> groups{
        {QStringLiteral("Math"),
         {"ABS", "EXP", "HYPOT", "LN", "LG2", "LOG", "LOGN", "SIGN", "SQRT", "POWER"}},
        {QStringLiteral("Trigon"),
         {"COS", "SIN", "TAN", "ACOS", "ASIN", "ATAN", "COSH", "SINH", "TANH", "ACOSH", "ASINH", "ATANH", "SEC",
          "COSEC", "COTAN"}},
        {QStringLiteral("Stat"),
         {"MAX", "MEAN", "MIN", "NORM", "RANDG", "STDDEV", "STDDEVPOP", "SUM", "SUMSQR", "VARIANCE", "VARIANPOP",
          "VARIANTOT"}},
    };
    return groups;
}

QString FunctionMenuHint(const QString& function)
{
    // Matching is exact and case-sensitive against the names in FunctionMenuGroups; any other
    // name, such as "ABS", gets an empty hint.
    if (function == QLatin1String("HYPOT"))
        return QStringLiteral("Hypotenuse(<Width>, <Height>)");
    if (function == QLatin1String("LOGN"))
        return QStringLiteral("LogOnBaseN(<Base>, <Value>)");
    if (function == QLatin1String("POWER"))
        return QStringLiteral("Power(<Base>, <Exponent>)");
    if (function == QLatin1String("RANDG"))
        return QStringLiteral("RandG(<Mean>, <StdDev>)");
    return {};
}

const QList<TOperatorButton>& ExpressionOperators()
{
    static const QList<TOperatorButton> operators{
        {QStringLiteral("BtnPiu"), QStringLiteral("+")}, {QStringLiteral("BtnMen"), QStringLiteral("-")},
        {QStringLiteral("BtnPer"), QStringLiteral("*")}, {QStringLiteral("BtnDiv"), QStringLiteral("/")},
        {QStringLiteral("BtnPot"), QStringLiteral("^")}, {QStringLiteral("BtnPrc"), QStringLiteral("%")},
        {QStringLiteral("BtnOpn"), QStringLiteral("(")}, {QStringLiteral("BtnCls"), QStringLiteral(")")},
    };
    return operators;
}
