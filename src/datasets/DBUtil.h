#pragma once
// Connection helpers of the database tools (a database component connected
// to a folder of local tables or to an alias), two small type tests, and
// TTableCustomFilter, conditions joined into a client-side filter text.

#include "platform/classlib/StringList.h"

#include <QString>
#include <optional>

class TDatabase;
class TField;
class Variant;

// Connects `database` to a folder of local tables, or to an SQLite
// database when `path` names an existing file; true when connected.
// Connection errors are not raised: the result tells.
bool ConnectToPath(TDatabase* database, const QString& path);
// Connects `database` to an alias with an optional login; true when
// connected. A database already connected to that alias is left as it is.
bool ConnectToAlias(TDatabase* database, const QString& aliasName, const QString& userName,
                    const QString& password);

// True when the field exists and holds text, a date, a time or a date and
// time (values of such fields are written between quotes).
bool IsQuotedFieldType(const TField* field);
// True for a value holding a text or a date.
bool IsTextVariant(const Variant& value);

// A number typed or shown for a client filter, written as a filter reads
// it ("." decimal point, no exponent sign trouble): digits with an
// optional sign, decimal part (the locale's separator or ".") and
// exponent. Nothing for any other text, which must then be quoted.
std::optional<QString> FilterNumberText(const QString& text);

// One condition per line; the lines joined with a Boolean operator make a
// client filter text.
class TTableCustomFilter : public TStringList {
public:
    // Adds FIELD, OPERATOR and VALUE run together; with `quoted` the value
    // is a quoted literal with its inner quotes doubled. Without it a
    // number or TRUE/FALSE is written as such and any other text still
    // quoted. The field must be a field reference and the operator one of
    // = > < >= <= <> (else EConvertError), so that a condition can never
    // change the filter's structure.
    void AddCondition(const QString& fieldName, const QString& op, const QString& value, bool quoted);
    // The first min(count, lines) lines joined by " BOOLOP "; BoolOp must be
    // AND or OR (else EConvertError).
    QString BuildFilterText(int count, const QString& boolOp) const;
};
