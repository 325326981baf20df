#pragma once
// Client filter expressions of datasets, parsed once and evaluated per
// record on the client: comparisons (= <> != < > <= >=), AND, OR, NOT,
// parentheses, IS [NOT] NULL, [NOT] LIKE with % and _, [NOT] IN (...),
// quoted texts, numbers, NULL, TRUE/FALSE, and field names, bare, in
// square brackets or in double quotes. A text compared with a date field
// is read as ISO 8601 or month-first ("03/25/2024"). With the partial
// compare of the filter options a text ending in "*" matches as a prefix.

#include "platform/classlib/Variant.h"
#include "platform/dbengine/FieldTypes.h"

#include <QString>
#include <functional>
#include <memory>

class FilterExpression {
public:
    struct Node;
    // Field name -> field index, -1 when unknown.
    using FieldLookup = std::function<int(const QString&)>;
    // The record under test: value and type of field `index`.
    struct Record {
        std::function<Variant(int)> value;
        std::function<TFieldType(int)> type;
    };

    // Raises EDatabaseError naming the fault when the text does not parse.
    static std::unique_ptr<FilterExpression> parse(const QString& text, const FieldLookup& lookup);
    ~FilterExpression();

    // True when the record passes; a value that cannot be compared fails.
    bool matches(const Record& record, bool caseInsensitive, bool partialCompare) const;

private:
    FilterExpression() = default;
    std::unique_ptr<Node> m_root;
};
