#pragma once
// Client filter expressions written as an SQL condition, so that a dataset
// over a database lets the server filter (and count) its rows. The
// condition must select exactly the rows FilterExpression::matches accepts;
// where the server's meaning could differ (types it would convert, case
// folding beyond ASCII, dialects we do not know) there is no translation
// and the client keeps evaluating the filter.

#include "platform/dbengine/Driver.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class FilterExpression;

namespace filtersql {

// A field the filter may name (by field index): the result column that
// holds it and the field's type. An empty column cannot be named.
struct FieldColumn {
    QString column;
    TFieldType type = ftUnknown;
};

struct Condition {
    QString sql;                 // placeholders numbered from the first given
    std::vector<DbParam> params; // every literal, bound
};

// The filter as a condition in the connection's dialect, its placeholders
// numbered from `firstParam`; nothing when it cannot be translated.
std::optional<Condition> Translate(const FilterExpression& filter, bool caseInsensitive, bool partialCompare,
                                   const std::vector<FieldColumn>& fields, const DbConnection& conn, int firstParam);

// "SELECT * FROM (statement) qv_filter WHERE condition" with the statement's
// outer ORDER BY moved after the WHERE (its keys written as the result
// columns they name), so the rows keep their order. Nothing when an order
// key is not a result column or a column number. `rowIdColumn` is the
// result column that holds the driver's row identity, if one does.
std::optional<QString> FilteredStatement(const QString& sql, const QString& condition, const QStringList& resultColumns,
                                         const DbConnection& conn, const QString& rowIdColumn = QString());

} // namespace filtersql
