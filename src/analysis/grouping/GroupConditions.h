#pragma once
// The condition line that restricts a query to one group of the grouping
// tree: "FIELD = value", written so that the enhanced query binds the value
// with the type it was read with. Texts are quoted (inner quotes doubled),
// numbers and booleans stand bare, dates and time stamps take the
// month-first text the query reads back as a date, and a null group is
// "FIELD IS NULL" (no value is ever equal to NULL).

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
