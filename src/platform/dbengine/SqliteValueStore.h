#pragma once
// How the SQLite driver's cursors keep the values SQLite gives, by the
// column's field type: date-time and boolean columns parse texts and
// numbers, the rest keep them as they are. Shared with readers that must
// give the same rows without going through a statement; inline, as they
// run for every value read.

#include "platform/dbengine/FieldTypes.h"
#include "platform/dbengine/RowStore.h"

#include <cstdint>

namespace sqlitevalue {

enum class StoreAs : uint8_t { Plain, DateTime, Boolean };

inline StoreAs storeAsFor(TFieldType type)
{
    if (IsDateTimeType(type))
        return StoreAs::DateTime;
    return type == ftBoolean ? StoreAs::Boolean : StoreAs::Plain;
}

inline void storeInteger(RowStore& out, StoreAs as, qint64 n)
{
    if (as == StoreAs::Plain)
        out.addInt(n);
    else if (as == StoreAs::Boolean)
        out.addBool(n != 0);
    else
        out.addDateTime(double(n));
}

inline void storeReal(RowStore& out, StoreAs as, double d)
{
    if (as == StoreAs::DateTime)
        out.addDateTime(d);
    else
        out.addDouble(d);
}

// A text of a date-time or boolean column: parsed when it reads as one.
void storeParsedText(RowStore& out, StoreAs as, const char* s, int n);

inline void storeText(RowStore& out, StoreAs as, const char* s, int n)
{
    if (as == StoreAs::Plain)
        out.addText(s, n);
    else
        storeParsedText(out, as, s, n);
}

} // namespace sqlitevalue
