#pragma once
// Whether two records hold the very same values: same kinds, same numbers,
// texts sharing one storage. A cheap test for "nothing was written into
// this copy"; values equal but held apart count as different.

#include "platform/classlib/Variant.h"

#include <cstring>
#include <vector>

inline bool SameHeldValue(const Variant& a, const Variant& b)
{
    if (a.type() != b.type())
        return false;
    switch (a.type()) {
    case TVarType::Empty:
    case TVarType::Null: return true;
    case TVarType::SmallInt:
    case TVarType::Integer:
    case TVarType::Int64: return a.toInt64() == b.toInt64();
    case TVarType::Currency: return a.currencyUnits() == b.currencyUnits();
    case TVarType::Boolean: return a.toBool() == b.toBool();
    case TVarType::String:
        return a.textRef().constData() == b.textRef().constData() && a.textRef().size() == b.textRef().size()
               && a.textRef().isNull() == b.textRef().isNull();
    case TVarType::Single:
    case TVarType::Double:
    case TVarType::Date: {
        const double x = a.toDouble(), y = b.toDouble();
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    case TVarType::Array: return false;
    }
    return false;
}

inline bool SameHeldValues(const std::vector<Variant>& a, const std::vector<Variant>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!SameHeldValue(a[i], b[i]))
            return false;
    return true;
}
