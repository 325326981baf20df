#pragma once
// Pieces of SQL text the enhanced query writes: field references and
// operators of condition lines, and the values of conditions, which always
// reach the statement as bound parameters or fixed keywords, never as text
// of their own. (The outer ORDER BY and the counting statement are the
// engine's: platform/dbengine/OrderByClause.h.)

#include "platform/classlib/Variant.h"
#include "platform/dbengine/FieldTypes.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace enhsql {

// A field reference of a condition: a name (letters, digits, "_", "$",
// "#"), a double-quoted or bracketed name, or such parts joined by ".".
bool IsValidFieldReference(const QString& text);

// The operator in the form written to SQL ("=", ">", "<", ">=", "<=",
// "<>" (also typed "!="), "IS", "LIKE", "NOT LIKE", "IN", "NOT IN",
// "BETWEEN", "NOT BETWEEN"; words in any case), or nothing for any other
// text.
std::optional<QString> NormalizeOperator(const QString& op);

// The right side of a condition.
struct Operand {
    enum Kind { Value, Null, NotNull } kind = Value;
    Variant value;            // Value: bound as a parameter
    TFieldType type = ftUnknown;
};

// A value as it stands in a condition line. Quoted (between single quotes,
// inner quotes doubled or not): a text, or a date when it is the
// month-first date text the program writes ("03/25/2024", with an optional
// time). Bare: NULL, NOT NULL, TRUE, FALSE, a number ("." or the locale's
// decimal separator), otherwise a text. Nothing when a quoted value is not
// closed.
// Typed forms, whatever the locale: {d 'YYYY-MM-DD'}, {t 'HH:MM:SS[.zzz]'},
// {ts 'YYYY-MM-DD HH:MM:SS[.zzz]'} and {s 'text'} (a text even when it
// looks like a date; inner quotes doubled).
std::optional<Operand> OperandFromText(const QString& text);
// A value written in the typed form OperandFromText reads back as the same
// operand (booleans TRUE/FALSE, numbers as digits, texts as {s '...'}).
QString TypedValueText(const Variant& value, TFieldType type);
// A value typed or picked for a date, time or date-time request: read as
// month-first, the locale's form or ISO; a text when none fits.
Operand OperandFromAskedDate(const QString& text, TFieldType type);

// The text between the first and last character of a quoted value with
// inner doubled quotes made single: "'O''Brien'" gives "O'Brien".
QString UnquoteSqlText(const QString& quoted);

} // namespace enhsql
