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
#include <vector>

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

    // The parsed tree as plain data, for callers that translate it (to a
    // WHERE condition); matches() stays the meaning it must keep.
    struct Term {
        enum class Kind { And, Or, Not, IsNull, Compare, Like, In };
        enum class Op { Eq, Ne, Lt, Gt, Le, Ge };
        struct Operand {
            int field = -1; // a field index, or -1 for the literal
            Variant literal;
        };
        Kind kind = Kind::And;
        Op op = Op::Eq;
        bool negate = false;           // IS NOT NULL, NOT LIKE, NOT IN
        std::vector<Term> terms;       // And, Or: two; Not: one
        std::vector<Operand> operands; // IsNull: one; Compare: two; Like: value, pattern; In: value, items
    };
    Term term() const;

private:
    FilterExpression() = default;
    std::unique_ptr<Node> m_root;
};
