/*
 * Turns one bound value into the bytes sent to PostgreSQL, with the type oid and format flag they
 * travel with, chosen by the value's variant type and, for dates and binary fields, by the field
 * type. Null or empty values send no bytes; integers and plain text keep oid 0 so the column's
 * type reads the text.
 */
#include "platform/dbengine/PgParamText.h"

#include "platform/dbengine/DbDateTime.h"
#include "platform/dbengine/DoubleText.h"

#include <QLocale>
#include <cmath>
#include <cstring>

PgParamText PgEncodeParam(const DbParam& param, QByteArray& out)
{
    PgParamText r;
    const Variant& v = param.value;
    const TFieldType t = param.type;
    if (v.isEmptyOrNull()) {
        r.null = true;
        out.clear();
        return r;
    }
    switch (v.type()) {
    case TVarType::Boolean:
        out = v.toBool() ? QByteArrayLiteral("true") : QByteArrayLiteral("false");
        r.type = pgoid::Bool;
        break;
    case TVarType::SmallInt: case TVarType::Integer: case TVarType::Int64:
        out.setNum(v.toInt64());
        break;
    case TVarType::Single: case TVarType::Double: case TVarType::Currency: {
        char text[ShortestDoubleRoom];
        const int length = ShortestDoubleText(v.toDouble(), text);
        // A negative length means the shortest-text writer gave nothing, so Qt's shortest form is
        // used instead.
        if (length < 0) {
            out = QByteArray::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
        } else {
            out.resize(length);
            std::memcpy(out.data(), text, size_t(length));
        }
        break;
    }
    case TVarType::Date: {
        const double dt = v.toDateTime();
        // Without a date-time field type, whole days go as a date and anything else as a
        // timestamp: 45000.0 gives ftDate, 45000.5 ftDateTime.
        const TFieldType dtType = IsDateTimeType(t) ? t : (dt == std::trunc(dt) ? ftDate : ftDateTime);
        out = dbdt::toIso(dt, dtType).toUtf8();
        r.type = dtType == ftDate ? pgoid::Date : dtType == ftTime ? pgoid::Time : pgoid::Timestamp;
        break;
    }
    default:
        if (IsBinaryType(t)) {
            // Latin-1 writes one byte per character.
            out = v.toString().toLatin1();
            r.binary = true;
            r.type = pgoid::Bytea;
        } else {
            out = v.toString().toUtf8();
        }
        break;
    }
    return r;
}
