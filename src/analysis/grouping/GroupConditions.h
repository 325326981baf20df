#pragma once
// The condition line that restricts a query to one group of the grouping
// tree: "FIELD = value", the value in the typed form of the condition lines
// (as the table windows' links write theirs), so that the enhanced query
// binds it with the type it was read with: texts as {s '...'} (inner quotes
// doubled; a text that reads like a date stays a text), numbers and
// booleans bare, dates {d '...'}, times {t '...'}, time stamps {ts '...'}
// with their milliseconds. A null group is "FIELD IS NULL" (no value is
// ever equal to NULL).

#include "platform/classlib/Variant.h"
#include "platform/dbengine/FieldTypes.h"

#include <QString>

// A field name as a condition or select list writes it: plain names as
// they are, any other name between double quotes.
QString GroupFieldReference(const QString& fieldName);

// Whether a condition line can name the field: its field part ends at the
// first blank, so a name with a blank cannot stand there, quoted or not.
bool CanGroupBy(const QString& fieldName);

// The condition line for `value` of a field of type `type`.
QString GroupConditionLine(const QString& fieldName, const Variant& value, TFieldType type);

// The text a group's node shows: the field's own text, except that
// floating values show at their shortest exact form (a single-precision
// value as the single it is: 0.1, not 0.100000001490116; `everyDigit`: all
// 17 digits, for two values that would otherwise read alike) and time
// stamps and times that have milliseconds show them.
QString GroupValueText(const Variant& value, TFieldType type, const QString& shown, bool everyDigit = false);
