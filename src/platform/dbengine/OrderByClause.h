#pragma once
// The outer ORDER BY clause of a statement (never one inside brackets:
// subqueries, window clauses), found, replaced or taken out, and the
// statement that counts a statement's rows without ordering them.

#include <QString>

namespace sqltext {

// Where the outer ORDER BY clause of a statement lies: [start, end) in the
// text, end being where a LIMIT, OFFSET, FETCH or FOR clause starts (or the
// end of the statement). start is -1 without an outer ORDER BY; then
// `insertAt` is where one would go.
struct OrderByPlace {
    qsizetype start = -1;
    qsizetype end = -1;
    qsizetype insertAt = 0;
};
OrderByPlace FindOuterOrderBy(const QString& sql);

// The statement with its outer ORDER BY replaced by "ORDER BY " + keys on a
// line of its own (removed when keys is empty); what follows the clause
// (LIMIT ...) is kept on the next line.
QString ReplaceOuterOrderBy(const QString& sql, const QString& keys);
// The statement without its outer ORDER BY (and without a trailing ";").
QString StripOuterOrderBy(const QString& sql);
// SELECT COUNT(*) FROM (statement without its outer ORDER BY) qv_count.
QString CountStatement(const QString& sql);

} // namespace sqltext
