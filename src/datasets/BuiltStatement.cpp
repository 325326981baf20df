/*
 * Keeps a copy of the clauses and of the statement written from them, so that a later build from
 * clauses that differ only in the values of plain comparisons can return the kept SQL with new
 * bound values. Keep copies every clause and records, for each condition line that bound a value,
 * the offset where its value text begins, as SplitConditionLine finds it. Reuse compares every
 * other clause line by line, then reads each changed value through the caller's reader. Keep must
 * run before Reuse can succeed, and Forget turns reuse off again.
 */
#include "datasets/BuiltStatement.h"

#include "platform/classlib/StringList.h"

namespace enhsql {

namespace {

// The lines are copied, so later changes to the caller's list do not reach what is kept.
QStringList linesOf(const TStringList& list)
{
    QStringList lines;
    lines.reserve(list.Count());
    for (int i = 0; i < list.Count(); ++i)
        lines << list[i];
    return lines;
}

// Equal only when the counts match and every line matches in order, with letter case counted; two
// empty lists are equal.
bool sameLines(const TStringList& list, const QStringList& kept)
{
    if (list.Count() != kept.size())
        return false;
    for (int i = 0; i < list.Count(); ++i)
        if (list[i] != kept[i])
            return false;
    return true;
}

} // namespace

// The views point into `line`, so they are valid only while the caller's text lives. For example,
// "  Id  >=  'a b' " gives field "Id", op ">=" and value "'a b'". A line with no blank is all
// field, and a line with one blank has no value.
ConditionParts SplitConditionLine(QStringView line)
{
    ConditionParts parts;
    line = line.trimmed();
    const qsizetype blank = line.indexOf(QLatin1Char(' '));
    if (blank < 0) {
        parts.field = line;
        return parts;
    }
    parts.field = line.left(blank).trimmed();
    const QStringView rest = line.mid(blank + 1).trimmed();
    const qsizetype second = rest.indexOf(QLatin1Char(' '));
    if (second < 0) {
        parts.op = rest;
        return parts;
    }
    parts.op = rest.left(second).trimmed();
    parts.value = rest.mid(second + 1).trimmed();
    return parts;
}

bool IsPlainComparison(const QString& op)
{
    // One word with no bracket: "IN(1, 2)" and "NOT LIKE" are not.
    const QString word = op.simplified();
    if (word.contains(QLatin1Char(' ')) || word.contains(QLatin1Char('(')))
        return false;
    // An unknown word gives nothing and so false, and any mapping other than the six comparison
    // signs is also false.
    const std::optional<QString> sql = NormalizeOperator(word);
    return sql && (*sql == QLatin1String("=") || *sql == QLatin1String("<>") || *sql == QLatin1String("<")
                   || *sql == QLatin1String(">") || *sql == QLatin1String("<=") || *sql == QLatin1String(">="));
}

void BuiltStatement::Keep(const Clauses& clauses, QStringList sql, Bindings bindings, std::vector<int> boundBy)
{
    m_select = linesOf(*clauses.select);
    m_from = linesOf(*clauses.from);
    m_where = linesOf(*clauses.where);
    m_groupBy = linesOf(*clauses.groupBy);
    m_orderBy = linesOf(*clauses.orderBy);
    m_boolOp = clauses.boolOp;
    m_database = clauses.database;
    m_sql = std::move(sql);
    m_bindings = std::move(bindings);
    m_boundBy = std::move(boundBy);
    // Reuse can happen only when there is one boundBy entry per condition line; otherwise m_kept
    // is false and Reuse always refuses.
    m_kept = m_boundBy.size() == size_t(m_where.size());
    // Lines that bound nothing keep -1 as their value offset.
    m_valueStart.assign(m_boundBy.size(), -1);
    for (size_t i = 0; m_kept && i < m_boundBy.size(); ++i) {
        if (m_boundBy[i] < 0)
            continue;
        const QString& line = m_where[qsizetype(i)];
        const ConditionParts parts = SplitConditionLine(line);
        // A bound line without value text gives no place to look for a new value, so it is treated
        // as unbound and must then match exactly for reuse.
        if (parts.value.isEmpty())
            m_boundBy[i] = -1;
        else
            m_valueStart[i] = parts.value.data() - line.constData();
    }
}

bool BuiltStatement::Reuse(const Clauses& clauses, const ValueReader& read, QStringList& sql, Bindings& bindings,
                           std::vector<std::pair<int, QString>>& boundValues) const
{
    boundValues.clear();
    // Any difference outside the condition values, or a different count of condition lines, forces
    // a fresh build.
    if (!m_kept || clauses.boolOp != m_boolOp || clauses.database != m_database
        || !sameLines(*clauses.select, m_select) || !sameLines(*clauses.from, m_from)
        || !sameLines(*clauses.groupBy, m_groupBy) || !sameLines(*clauses.orderBy, m_orderBy)
        || clauses.where->Count() != m_where.size())
        return false;
    std::vector<std::pair<int, Operand>> values;
    for (int i = 0; i < m_where.size(); ++i) {
        const QString& line = (*clauses.where)[i];
        const qsizetype start = m_valueStart[size_t(i)];
        // For an unchanged line that bound a value, its value is reported from the kept offset,
        // but nothing is read again.
        if (line == m_where[i]) {
            if (m_boundBy[size_t(i)] >= 0)
                boundValues.emplace_back(i, QStringView(line).mid(start).trimmed().toString());
            continue;
        }
        // A changed line that bound nothing, or one too short to reach the kept offset, cannot be
        // reused.
        if (m_boundBy[size_t(i)] < 0 || line.size() <= start)
            return false;
        // The same field and operator up to where the kept value began: the
        // line splits as the kept one did, its value is the rest.
        if (QStringView(line).left(start) != QStringView(m_where[i]).left(start))
            return false;
        const QStringView value = QStringView(line).mid(start).trimmed();
        if (value.isEmpty())
            return false;
        boundValues.emplace_back(i, value.toString());
        // The reader parses the new value as a fresh build would; NULL, NOT NULL or anything else
        // that is not a plain value refuses reuse.
        std::optional<Operand> operand = read(boundValues.back().second);
        if (!operand || operand->kind != Operand::Value)
            return false;
        values.emplace_back(i, std::move(*operand));
    }
    // `sql` and `bindings` are assigned only after every line has passed, so a false result leaves
    // both as the caller gave them.
    sql = m_sql;
    bindings = m_bindings;
    for (auto& [line, operand] : values) {
        // m_boundBy gives the index of the binding this line wrote; only its value and type are
        // replaced, and its name stays.
        DbParam& param = bindings[size_t(m_boundBy[size_t(line)])].second;
        param.value = std::move(operand.value);
        param.type = operand.type;
    }
    return true;
}

} // namespace enhsql
