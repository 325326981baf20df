#pragma once
// How the filters of a dataset window become conditions.
//
// A table window writes condition lines into its query's WHERE list
// ("FIELD = 'text'", "FIELD = 12"); the query binds every value. Link
// lines name the key quoted ("KEY" = ...) and carry the master's value in
// its typed form ({d '2024-03-25'}, {s 'text'}, TRUE ...), so that it is
// bound with its own type, whatever the locale. A query
// window writes a client filter expression of the opened dataset; there
// every value is either a quoted text (inner quotes doubled), a number
// that was checked to be one, an ISO date (the form the filter parser
// reads without regard to the locale), TRUE/FALSE or NULL, never text
// passed through as it was stored or typed.
//
// Faults that would make a filter wrong rather than empty raise
// EFilterError with a message for the user: a link field the master lacks,
// a value that is not a number for a number field, an unknown operator.

#include "platform/classlib/DateTime.h"
#include "platform/classlib/Exceptions.h"
#include "platform/dbengine/FieldTypes.h"

#include <QString>
#include <QStringList>
#include <functional>

class TDataSet;
class Variant;

QUARVEL_EXCEPTION(EFilterError, Exception);

// The two separators of condition lists.
inline const QString kFilterOr = QStringLiteral("[OR]");
inline const QString kFilterAnd = QStringLiteral("[AND]");

// Splits a link line's value ("F1;F2") into trimmed field names.
QStringList SplitLinkFields(const QString& fields);

// Raises EFilterError when the master shows no record or lacks a key.
void CheckLinkMaster(const QStringList& keys, const TDataSet& master);

// Table window: the WHERE lines that make `detail` follow the current
// record of `master` on the key fields. A key the detail lacks is skipped;
// a null value gives no line; a key the master lacks raises EFilterError.
QStringList TableLinkConditions(const QStringList& keys, const TDataSet& master, const TDataSet& detail);

// Query window: the same as one client filter text, the conditions joined
// by " AND " (empty when no condition results).
QString QueryLinkFilter(const QStringList& keys, const TDataSet& master, const TDataSet& detail);

// A field name as the client filter reads it (bracketed unless a plain name).
QString ClientFilterField(const QString& name);
// A value as a client filter literal for a field of `type`.
QString ClientFilterLiteral(const Variant& value, TFieldType type);
// A text (as typed or stored, quotes removed) as a client filter literal
// for a field of `type`: checked as a number or a date where the field
// wants one. Raises EFilterError.
QString ClientFilterLiteralFromText(const QString& text, TFieldType type, const QString& fieldName);

// Splits "FIELD OPERATOR VALUE": at the first blank into the field and the
// rest, the rest at its first blank into operator and value (all trimmed).
void SplitCondition(const QString& condition, QString& field, QString& op, QString& value);

// What a personal filter condition needs from its window.
struct TClientConditionContext {
    const TDataSet* dataSet = nullptr;
    // The clock of the date tokens.
    std::function<TDateTime()> now;
    // Asks a value for a field ("[ASK FOR  VALUE]"); nothing on Cancel.
    std::function<std::optional<QString>(const QString& field)> ask;
    TDateTime defaultFrom = 0;
    TDateTime defaultTo = 0;
    // While a window scheme is restored nothing is asked: conditions that
    // would ask are left out.
    bool dropAsking = false;
};

// One stored personal filter condition as a client filter condition
// ("FIELD OP literal"): the value's quotes are removed, placeholder tokens
// resolved, and the result written for the field's type. A value asked
// and cancelled gives an empty text; with dropAsking such a condition
// gives "" (left out). Raises EFilterError.
QString ClientFilterCondition(const QString& condition, const TClientConditionContext& context);

// Joins a query window's condition list (filter texts with "[OR]" and
// "[AND]" between them) into one client filter: "(A) OR (B)". Empty lines
// are skipped; empty when no filter remains.
QString BuildClientFilter(const QStringList& filterLines);

// Drops a trailing separator of a condition list.
void DropTrailingSeparator(QStringList& lines);
