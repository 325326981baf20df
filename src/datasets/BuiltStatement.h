#pragma once
// The statement an enhanced query wrote last, with the clauses it was
// written from. A detail window writes its statement again at every step
// of its master, from the same clauses but for the value of its link
// condition: when only the values of comparisons that each bound one value
// differ, the statement stays as it was written and the new values are
// bound in place of the old ones, read exactly as a new build would read
// them.

#include "datasets/SqlClauses.h"
#include "platform/dbengine/Driver.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class TStringList;

namespace enhsql {

// The three parts of a condition line: the field up to the first blank,
// the operator up to the next, the value after it (each trimmed).
struct ConditionParts {
    QStringView field, op, value;
};
ConditionParts SplitConditionLine(QStringView line);

// Whether a condition with this operator writes "field op value" with one
// value (a comparison), so that another value leaves the text alone.
bool IsPlainComparison(const QString& op);

class BuiltStatement {
public:
    using Bindings = std::vector<std::pair<QString, DbParam>>;
    // The value a condition binds for its text, or nothing when the text
    // is not a plain value (a token, a column, NULL, an unclosed quote).
    using ValueReader = std::function<std::optional<Operand>(const QString& value)>;

    struct Clauses {
        const TStringList* select = nullptr;
        const TStringList* from = nullptr;
        const TStringList* where = nullptr; // without blank lines
        const TStringList* groupBy = nullptr;
        const TStringList* orderBy = nullptr;
        QString boolOp;
        QString database;
    };

    void Forget() { m_kept = false; }
    // Keeps a statement written from `clauses`; `boundBy` gives for each
    // condition line the index in `bindings` of the one value it bound
    // through a plain comparison, or -1.
    void Keep(const Clauses& clauses, QStringList sql, Bindings bindings, std::vector<int> boundBy);

    // The kept statement when `clauses` differ from the kept ones only in
    // the values of plain comparisons: `bindings` receives the kept ones
    // with the new values, `boundValues` each line that bound a value with
    // its value as now written.
    bool Reuse(const Clauses& clauses, const ValueReader& read, QStringList& sql, Bindings& bindings,
               std::vector<std::pair<int, QString>>& boundValues) const;

private:
    bool m_kept = false;
    QStringList m_select, m_from, m_where, m_groupBy, m_orderBy;
    QString m_boolOp, m_database;
    QStringList m_sql;
    Bindings m_bindings;
    std::vector<int> m_boundBy;
    std::vector<qsizetype> m_valueStart; // where a bound line's value begins
};

} // namespace enhsql
