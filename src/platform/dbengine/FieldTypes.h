#pragma once
// Field types of the data-access layer, in their fixed ordinal order (stored
// definitions and tools number them), with the names the structure viewer
// shows and small classification helpers.

#include "platform/classlib/Exceptions.h"

#include <QString>

enum TFieldType {
    ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency, ftBCD,
    ftDate, ftTime, ftDateTime, ftBytes, ftVarBytes, ftAutoInc, ftBlob, ftMemo, ftGraphic,
    ftFmtMemo, ftParadoxOle, ftDBaseOle, ftTypedBinary, ftCursor, ftFixedChar, ftWideString,
    ftLargeint, ftADT, ftArray, ftReference, ftDataSet, ftOraBlob, ftOraClob,
};
constexpr int FieldTypeCount = ftOraClob + 1;

// The user-facing name of a type ("AlphaNumeric", "Smallint" ...); types
// beyond the table give "Unknown Type".
QString FieldTypeDisplayName(int type);
// The identifier of a type ("ftString" ...), used in messages and streams.
QString FieldTypeIdent(int type);

// string, fixed char, wide string (inline: asked for every value written)
inline bool IsStringType(TFieldType t) { return t == ftString || t == ftFixedChar || t == ftWideString; }
bool IsIntegerType(TFieldType t);  // small, integer, word, auto-inc, large
bool IsFloatType(TFieldType t);    // float, currency, BCD
bool IsNumericType(TFieldType t);  // integers and floats
bool IsDateTimeType(TFieldType t); // date, time, date-time
// blob kinds, memo kinds, OLE, graphic
inline bool IsBlobType(TFieldType t)
{
    switch (t) {
    case ftBlob: case ftMemo: case ftGraphic: case ftFmtMemo: case ftParadoxOle:
    case ftDBaseOle: case ftTypedBinary: case ftOraBlob: case ftOraClob:
        return true;
    default:
        return false;
    }
}
// memo, formatted memo, Oracle CLOB
inline bool IsTextBlobType(TFieldType t) { return t == ftMemo || t == ftFmtMemo || t == ftOraClob; }
// bytes, var-bytes and binary blobs (inline: asked for every text bound)
inline bool IsBinaryType(TFieldType t)
{
    return t == ftBytes || t == ftVarBytes || (IsBlobType(t) && !IsTextBlobType(t));
}

// Errors of the database engine: connection, SQL, field and state faults.
// The message is the one shown to the user (the server's text included).
QUARVEL_EXCEPTION(EDatabaseError, Exception);
