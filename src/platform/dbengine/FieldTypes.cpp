/*
 * Gives each field type a user-facing name and an identifier by indexing two tables laid out in
 * the enum's ordinal order. It also answers which family (integer, float, date-time) a type
 * belongs to. Both tables hold FieldTypeCount entries, so a type added to the enum needs one name
 * in each table at the same position.
 */
#include "platform/dbengine/FieldTypes.h"

#include <array>

namespace {
const std::array<const char*, FieldTypeCount> displayNames = {
    "Unknown Type", "AlphaNumeric", "Smallint", "Integer", "Word", "Logical", "Float Number",
    "Money", "BCD Integer", "Date", "Time", "Timestamp", "Bytes", "Variable Bin.", "Auto Inc.",
    "Binary", "Text Memo", "Graphic", "Form. Memo", "Paradox OLE", "dBase OLE", "Typed Bin.",
    "Oracle Out Cursor", "Fixed Char", "Wide String", "Large Integer", "Abstract", "Array", "REF",
    "DataSet", "Oracle BLOB", "Oracle CLOB",
};
const std::array<const char*, FieldTypeCount> idents = {
    "ftUnknown", "ftString", "ftSmallint", "ftInteger", "ftWord", "ftBoolean", "ftFloat",
    "ftCurrency", "ftBCD", "ftDate", "ftTime", "ftDateTime", "ftBytes", "ftVarBytes", "ftAutoInc",
    "ftBlob", "ftMemo", "ftGraphic", "ftFmtMemo", "ftParadoxOle", "ftDBaseOle", "ftTypedBinary",
    "ftCursor", "ftFixedChar", "ftWideString", "ftLargeint", "ftADT", "ftArray", "ftReference",
    "ftDataSet", "ftOraBlob", "ftOraClob",
};
} // namespace

QString FieldTypeDisplayName(int type)
{
    // An int outside 0 to FieldTypeCount-1 gives the ftUnknown name instead of reading past the
    // table. For example, 32 is one past ftOraClob (31) and gives "Unknown Type".
    if (type < 0 || type >= FieldTypeCount)
        return QStringLiteral("Unknown Type");
    return QString::fromLatin1(displayNames[std::size_t(type)]);
}

QString FieldTypeIdent(int type)
{
    if (type < 0 || type >= FieldTypeCount)
        return QStringLiteral("ftUnknown");
    return QString::fromLatin1(idents[std::size_t(type)]);
}

bool IsIntegerType(TFieldType t)
{
    // ftAutoInc and ftWord count as integers, so integer conversion and the range checks in field
    // conversion apply to them too.
    return t == ftSmallint || t == ftInteger || t == ftWord || t == ftAutoInc || t == ftLargeint;
}

// Currency and BCD are floats here, so IsNumericType covers them but IsIntegerType does not.
bool IsFloatType(TFieldType t) { return t == ftFloat || t == ftCurrency || t == ftBCD; }
bool IsNumericType(TFieldType t) { return IsIntegerType(t) || IsFloatType(t); }
bool IsDateTimeType(TFieldType t) { return t == ftDate || t == ftTime || t == ftDateTime; }

