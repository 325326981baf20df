#pragma once
// The values of PostgreSQL rows as the driver stores them: each value in
// binary or text form (the same value either way) handed to a sink, the
// row store alone or the store and the current record. Shared by the
// cursor's pieces and the stream read.

#include "platform/dbengine/DbDateTime.h"
#include "platform/dbengine/FieldTypes.h"
#include "platform/dbengine/RowStore.h"

#include <QByteArray>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

namespace pgrow {

// Type oids of the built-in types the driver knows.
enum : unsigned {
    BOOLOID = 16, BYTEAOID = 17, CHAROID = 18, NAMEOID = 19, INT8OID = 20, INT2OID = 21, INT4OID = 23, TEXTOID = 25,
    OIDOID = 26, JSONOID = 114, FLOAT4OID = 700, FLOAT8OID = 701, BPCHAROID = 1042, VARCHAROID = 1043, DATEOID = 1082,
    TIMEOID = 1083, TIMESTAMPOID = 1114, TIMESTAMPTZOID = 1184, NUMERICOID = 1700, UUIDOID = 2950,
};
constexpr double PgEpochDays = 36526.0; // 2000-01-01 as a TDateTime
constexpr double MicrosPerDay = 86400.0e6;

inline bool binaryDecodable(unsigned oid)
{
    switch (oid) {
    case BOOLOID: case BYTEAOID: case CHAROID: case NAMEOID: case INT8OID: case INT2OID: case INT4OID: case TEXTOID:
    case OIDOID: case JSONOID: case FLOAT4OID: case FLOAT8OID: case BPCHAROID: case VARCHAROID: case DATEOID:
    case TIMEOID: case TIMESTAMPOID: case TIMESTAMPTZOID: case NUMERICOID:
        return true;
    default:
        return false;
    }
}

// The nearest double to a numeric in binary form (base-10000 digits), as
// reading its decimal text gives: digits that fit in 53 bits are scaled
// once by an exact power of ten; longer ones go through the text.
double numericToDouble(const char* p, int len);

// A bytea in text form ("\\x" and hex digits) as its bytes.
QByteArray decodeHexBytea(const char* s, int len);

// Where a fetched value goes: the row store alone, or the store and the
// current record (or the record alone: LoadOnly, below), written as RowStore::decodeRow would read the value back
// for a field of `type` (the common kinds in place, the rest read back from
// where they were just stored).
struct StoreOnly {
    RowStore& store;
    void null() { store.addNull(); }
    void integer(qint64 v) { store.addInt(v); }
    void real(double v) { store.addDouble(v); }
    void boolean(bool v) { store.addBool(v); }
    void dateTime(double v) { store.addDateTime(v); }
    void text(const char* s, int n) { store.addText(s, n); }
    void bytes(const char* s, int n) { store.addBytes(s, n); }
};

struct StoreAndLoad {
    RowStore& store;
    TFieldType type;
    Variant& record;
    void null() { store.addNull(record); }
    void integer(qint64 v) { store.addInt(v, type, record); }
    void real(double v) { store.addDouble(v, type, record); }
    void boolean(bool v)
    {
        const size_t at = store.rowOffset();
        store.addBool(v);
        store.loadFrom(at, type, record);
    }
    void dateTime(double v) { store.addDateTime(v, record); }
    void text(const char* s, int n) { store.addText(s, n, record); }
    void bytes(const char* s, int n)
    {
        const size_t at = store.rowOffset();
        store.addBytes(s, n);
        store.loadFrom(at, type, record);
    }
};

// Where a value goes in a forward-only read that keeps no rows: the
// current record alone, written as StoreAndLoad writes it. The common kinds
// are set in place; the rest go through one value in `scratch` and are read
// back from there, so that both roads give the same Variant.
struct LoadOnly {
    RowStore& scratch;
    TFieldType type;
    Variant& record;
    void null() { record.setNull(); }
    [[gnu::always_inline]] void integer(qint64 v)
    {
        if (type == ftLargeint)
            record.setInt64(v);
        else if (v >= INT32_MIN && v <= INT32_MAX && (type == ftInteger || type == ftAutoInc || type == ftWord))
            record.setInteger(int(v));
        else
            viaScratch([&] { scratch.addInt(v); });
    }
    [[gnu::always_inline]] void real(double v)
    {
        if (type == ftFloat || type == ftCurrency || type == ftBCD)
            record.setDouble(v);
        else
            viaScratch([&] { scratch.addDouble(v); });
    }
    void boolean(bool v) { viaScratch([&] { scratch.addBool(v); }); }
    void dateTime(double v) { record.setDateTime(v); }
    void text(const char* s, int n) { record.assignUtf8(s, n); }
    void bytes(const char* s, int n) { viaScratch([&] { scratch.addBytes(s, n); }); }

private:
    template <class Add>
    void viaScratch(Add add)
    {
        scratch.resetAt(0);
        scratch.beginRow();
        add();
        scratch.loadFrom(0, type, record);
        scratch.endRow();
    }
};

// The sinks of a row whose values also go to `record`, made as long as
// the row: for column c, `make(type, value)` with the column's field type
// and its place in the record.
template <class Make>
[[gnu::always_inline]] inline auto RecordSinks(const std::vector<TFieldType>& types, std::vector<Variant>& record,
                                               Make make)
{
    if (record.size() != types.size())
        record.resize(types.size());
    return [type = types.data(), value = record.data(), make](size_t c) { return make(type[c], value[c]); };
}

constexpr qint64 MicrosPerDayInt = 86400LL * 1000000;

// The day (from 2000-01-01) a time stamp in microseconds falls on, rounded
// down for those before the epoch.
inline qint64 dayOfStamp(qint64 us)
{
    return us >= 0 ? us / MicrosPerDayInt : -((-us + MicrosPerDayInt - 1) / MicrosPerDayInt);
}

// A time stamp (microseconds from 2000-01-01) as a date-time; with a zone,
// in client-local time.
double timestampToDateTime(qint64 us);
double timestampTzToDateTime(qint64 us);

// A timestamptz in text form, written in the session's time zone
// ("2024-03-25 18:00:00+05:30"): the client-local date-time the binary
// form gives.
std::optional<double> textTimestampTz(const char* v, int len);

// Dates a date-time value holds: 0001-01-01 to 9999-12-31, as days from
// 2000-01-01 (PostgreSQL's epoch).
constexpr qint64 FirstPgDay = -730119, LastPgDay = 2921939;

// The text PostgreSQL writes (ISO style) for a date or time stamp no
// date-time value holds: 'infinity', '-infinity', a year before 1 ("BC")
// or after 9999. Time stamps with a zone are written in UTC.
QByteArray pgDateBeyondCalendar(qint64 days, qint64 microsOfDay, bool withTime, bool withZone);

// A date (days) or time stamp (microseconds) from 2000-01-01 that no
// date-time value holds, written as text into `out`; false for the others.
template <class Sink>
[[gnu::always_inline]] inline bool storeBeyondCalendar(qint64 value, bool stamp, bool withZone, Sink& out)
{
    const qint64 infinity = stamp ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint32>::max();
    const qint64 minusInfinity = stamp ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint32>::min();
    if (value == infinity || value == minusInfinity) {
        const char* word = value == infinity ? "infinity" : "-infinity";
        out.text(word, int(std::strlen(word)));
        return true;
    }
    const qint64 days = stamp ? dayOfStamp(value) : value;
    if (days >= FirstPgDay && days <= LastPgDay)
        return false;
    const QByteArray text = pgDateBeyondCalendar(days, stamp ? value - days * MicrosPerDayInt : 0, stamp, withZone);
    out.text(text.constData(), int(text.size()));
    return true;
}

// Forced inline, with the sinks' common kinds: it runs for every value of
// every row read.
template <class Sink>
[[gnu::always_inline]] inline void storeBinary(const char* v, int len, unsigned oid, Sink out)
{
    switch (oid) {
    case BOOLOID: out.boolean(len > 0 && v[0] != 0); return;
    case INT2OID: out.integer(qFromBigEndian<qint16>(v)); return;
    case INT4OID: out.integer(qFromBigEndian<qint32>(v)); return;
    case OIDOID: out.integer(qFromBigEndian<quint32>(v)); return;
    case INT8OID: out.integer(qFromBigEndian<qint64>(v)); return;
    case FLOAT4OID: {
        quint32 bits = qFromBigEndian<quint32>(v);
        float f;
        std::memcpy(&f, &bits, 4);
        out.real(f);
        return;
    }
    case FLOAT8OID: {
        quint64 bits = qFromBigEndian<quint64>(v);
        double d;
        std::memcpy(&d, &bits, 8);
        out.real(d);
        return;
    }
    case NUMERICOID: out.real(numericToDouble(v, len)); return;
    case DATEOID: {
        const qint32 days = qFromBigEndian<qint32>(v);
        if (!storeBeyondCalendar(days, false, false, out))
            out.dateTime(PgEpochDays + days);
        return;
    }
    case TIMEOID: out.dateTime(double(qFromBigEndian<qint64>(v)) / MicrosPerDay); return;
    case TIMESTAMPOID: case TIMESTAMPTZOID: {
        const qint64 us = qFromBigEndian<qint64>(v);
        const bool zoned = oid == TIMESTAMPTZOID;
        if (!storeBeyondCalendar(us, true, zoned, out))
            out.dateTime(zoned ? timestampTzToDateTime(us) : timestampToDateTime(us));
        return;
    }
    case BYTEAOID: out.bytes(v, len); return;
    default: out.text(v, len); return;
    }
}

// A number in the server's text form, with its words for the values
// that are not finite.
double textToDouble(const char* v, int len);

template <class Sink>
void storeText(const char* v, int len, unsigned oid, TFieldType type, Sink out)
{
    switch (oid) {
    case BOOLOID: out.boolean(len > 0 && (v[0] == 't' || v[0] == 'T')); return;
    case INT2OID: case INT4OID: case INT8OID: case OIDOID: out.integer(QByteArray::fromRawData(v, len).toLongLong()); return;
    // A real is the float the binary form gives, widened: the same value
    // whichever form a row came in.
    case FLOAT4OID: out.real(double(float(textToDouble(v, len)))); return;
    case FLOAT8OID: case NUMERICOID: out.real(textToDouble(v, len)); return;
    case TIMESTAMPTZOID:
        if (auto dt = textTimestampTz(v, len)) {
            out.dateTime(*dt);
            return;
        }
        out.text(v, len);
        return;
    case BYTEAOID: {
        QByteArray b = decodeHexBytea(v, len);
        out.bytes(b.constData(), int(b.size()));
        return;
    }
    default:
        if (IsDateTimeType(type)) {
            if (auto dt = dbdt::parseIsoAscii(v, len)) {
                out.dateTime(*dt);
                return;
            }
        }
        out.text(v, len);
        return;
    }
}

} // namespace pgrow
