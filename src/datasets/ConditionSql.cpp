/*
 * Turns one condition line of an enhanced query into SQL text with bound values. FromColumns
 * parses the FROM list the first time a value might name a column. It reads each table's columns
 * through the caller's reader once, and resolves a bare or qualified name to exactly one column or
 * reports it as ambiguous. Writer normalizes the operator, splits IN lists and BETWEEN ranges, and
 * passes each value first to FromColumns and then to the caller's binder, whose returned marker
 * goes into the SQL. BoundValueOperand applies the same value rules without a FromColumns, so a
 * kept statement's new values are read as a build would read them.
 */
#include "datasets/ConditionSql.h"

#include "datasets/DBMessRes.h"
#include "platform/dbengine/SqlText.h"

#include <QRegularExpression>
#include <QSet>

namespace enhsql {

namespace {

// Names in SQL are compared without regard to letter case.
bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Words that follow a table in a FROM list and so are never its alias.
bool isFromKeyword(const QString& word)
{
    // The word is upper-cased before lookup, so "left" and "Left" both count.
    static const QSet<QString> words{QStringLiteral("ON"),    QStringLiteral("USING"), QStringLiteral("JOIN"),
                                     QStringLiteral("INNER"), QStringLiteral("LEFT"),  QStringLiteral("RIGHT"),
                                     QStringLiteral("FULL"),  QStringLiteral("OUTER"), QStringLiteral("CROSS"),
                                     QStringLiteral("NATURAL"), QStringLiteral("WHERE"), QStringLiteral("LATERAL")};
    return words.contains(word.toUpper());
}

bool isName(const sqltext::Token& t)
{
    // Either a bare word or a quoted identifier can name a table or alias.
    return t.kind == sqltext::TokenKind::Word || t.kind == sqltext::TokenKind::QuotedIdent;
}

// The parts of a field reference ("A.B", "\"x y\".C", "[T].C"), unquoted.
QStringList referenceParts(const QString& text)
{
    // For example, "\"x y\".C" gives ["x y", "C"], and "[S].[T].C" gives ["S", "T", "C"]. A dot
    // inside quotes or brackets stays in its part. A doubled double quote stands for one quote,
    // but brackets have no such escape. An unclosed quote runs to the end of the text.
    QStringList parts;
    QString part;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            for (++i; i < text.size(); ++i) {
                if (text[i] == close) {
                    if (close == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == close) {
                        part += close;
                        ++i;
                        continue;
                    }
                    break;
                }
                part += text[i];
            }
        } else if (c == QLatin1Char('.')) {
            parts << part;
            part.clear();
        } else {
            part += c;
        }
    }
    parts << part;
    return parts;
}

// Splits at `separator` characters that are outside single quotes.
// Nothing when a quote is left open.
std::optional<QStringList> splitOutsideQuotes(const QString& text, QChar separator)
{
    QStringList items;
    QString item;
    bool quoted = false;
    for (const QChar c : text) {
        // A doubled quote ('') toggles twice and so stays inside the quoted text. For example,
        // "'a,b', 2" splits into "'a,b'" and "2".
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (c == separator && !quoted) {
            items << item.trimmed();
            item.clear();
        } else {
            item += c;
        }
    }
    if (quoted)
        return std::nullopt;
    items << item.trimmed();
    return items;
}

// The two ends of "LOW AND HIGH" (the word AND outside quotes, once).
std::optional<std::pair<QString, QString>> rangeEnds(const QString& text)
{
    std::vector<qsizetype> ands;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\''))
            quoted = !quoted;
        // AND counts only when a blank comes before it and more text follows it, so an AND at the
        // very start or end is never taken. A quote at position i toggles before this check, so no
        // AND inside a quoted text is counted.
        if (quoted || i == 0 || !text[i - 1].isSpace() || i + 4 > text.size())
            continue;
        if (sameName(text.mid(i, 3), QStringLiteral("AND")) && (i + 3 == text.size() || text[i + 3].isSpace()))
            ands.push_back(i);
    }
    // "1 AND 2 AND 3" has two ANDs, which makes the range unclear, so nothing is returned. "'x AND
    // y' AND 'z'" has only one AND outside quotes.
    if (quoted || ands.size() != 1)
        return std::nullopt;
    const QString low = text.left(ands[0]).trimmed();
    const QString high = text.mid(ands[0] + 3).trimmed();
    if (low.isEmpty() || high.isEmpty())
        return std::nullopt;
    return std::make_pair(low, high);
}

// A value written bare that could be a column's name.
bool mayNameColumn(const QString& text)
{
    // A quoted text is never a column, and NULL, TRUE and FALSE are kept as values even though
    // they are valid references.
    if (text.startsWith(QLatin1Char('\'')) || !IsValidFieldReference(text))
        return false;
    const QString upper = text.toUpper();
    return upper != QLatin1String("NULL") && upper != QLatin1String("TRUE") && upper != QLatin1String("FALSE");
}

} // namespace

// --- FromColumns -----------------------------------------------------------

FromColumns::FromColumns(const QString& fromList, ColumnReader reader, Quoter quote)
    : m_fromList(fromList), m_reader(std::move(reader)), m_quote(std::move(quote)), m_parsed(false)
{
}

// The FROM list is read when a value could first name a column: most
// conditions (a number, a quoted text) never ask.
const std::vector<FromColumns::Table>& FromColumns::tables() const
{
    // The list is parsed once; an empty result is also remembered.
    if (m_parsed)
        return m_tables;
    m_parsed = true;
    const QString& fromList = m_fromList;
    const std::vector<sqltext::Token> tokens = sqltext::Tokenize(fromList);
    const size_t n = tokens.size();
    bool expectTable = true;
    for (size_t i = 0; i < n;) {
        const sqltext::Token& t = tokens[i];
        // The columns of a sub-select or a bracketed join are not known. The tokens are skipped to
        // the matching bracket, and no table is expected after it.
        if (t.kind == sqltext::TokenKind::Symbol && t.text == QLatin1String("(")) {
            // A sub-select or a bracketed join: its columns are not known.
            int depth = 0;
            for (; i < n; ++i) {
                if (tokens[i].kind != sqltext::TokenKind::Symbol)
                    continue;
                if (tokens[i].text == QLatin1String("("))
                    ++depth;
                else if (tokens[i].text == QLatin1String(")") && --depth == 0)
                    break;
            }
            // This steps past the closing bracket. With an unclosed bracket, `i` ends past `n` and
            // the loop stops.
            ++i;
            expectTable = false;
            continue;
        }
        if (t.kind == sqltext::TokenKind::Symbol && t.text == QLatin1String(",")) {
            expectTable = true;
            ++i;
            continue;
        }
        if (t.kind == sqltext::TokenKind::Word && sameName(t.text, QStringLiteral("JOIN"))) {
            expectTable = true;
            ++i;
            continue;
        }
        // Tokens of ON or USING conditions, and anything else that comes after a table's alias,
        // are skipped until a comma or JOIN.
        if (!expectTable || !isName(t)) {
            ++i;
            continue;
        }
        Table table;
        const qsizetype start = t.start;
        qsizetype end = t.start + t.length;
        table.nameParts << t.text;
        ++i;
        // A dotted name such as "S.T" gives parts ["S", "T"]. nameSql keeps the span with the
        // quoting written in the FROM list.
        while (i + 1 < n && tokens[i].kind == sqltext::TokenKind::Symbol && tokens[i].text == QLatin1String(".")
               && isName(tokens[i + 1])) {
            table.nameParts << tokens[i + 1].text;
            end = tokens[i + 1].start + tokens[i + 1].length;
            i += 2;
        }
        table.nameSql = fromList.mid(start, end - start);
        if (i < n && tokens[i].kind == sqltext::TokenKind::Word && sameName(tokens[i].text, QStringLiteral("AS")))
            ++i;
        // The next name is the alias unless it is a keyword, so "T LEFT JOIN U" does not take LEFT
        // as T's alias.
        if (i < n && isName(tokens[i])
            && !(tokens[i].kind == sqltext::TokenKind::Word && isFromKeyword(tokens[i].text))) {
            table.alias = tokens[i].text;
            table.aliasSql = fromList.mid(tokens[i].start, tokens[i].length);
            ++i;
        }
        m_tables.push_back(std::move(table));
        expectTable = false;
    }
    return m_tables;
}

QStringList FromColumns::describe() const
{
    QStringList out;
    for (const Table& t : tables())
        out << (t.alias.isEmpty() ? t.nameParts.join(QLatin1Char('.'))
                                  : t.nameParts.join(QLatin1Char('.')) + QLatin1Char(' ') + t.alias);
    return out;
}

const QStringList& FromColumns::columnsOf(Table& table)
{
    if (!table.loaded) {
        // This is set before reading, so a table whose read fails or is empty is not read again.
        table.loaded = true;
        try {
            if (m_reader)
                table.columns = m_reader(table.nameParts.join(QLatin1Char('.')));
        } catch (const Exception&) {
            // An unknown table has no columns to name.
        }
    }
    return table.columns;
}

bool FromColumns::qualifies(const Table& table, const QStringList& qualifier) const
{
    // A table with an alias is named only by the alias, as in SQL.
    if (!table.alias.isEmpty())
        return qualifier.size() == 1 && sameName(qualifier[0], table.alias);
    // Without an alias, the qualifier must match the trailing parts of the name: for ["S", "T"],
    // "T" and "S.T" qualify, but "X.T" does not.
    if (qualifier.size() > table.nameParts.size())
        return false;
    const qsizetype offset = table.nameParts.size() - qualifier.size();
    for (qsizetype i = 0; i < qualifier.size(); ++i)
        if (!sameName(qualifier[i], table.nameParts[offset + i]))
            return false;
    return true;
}

FromColumns::Match FromColumns::find(const QString& text, QString& sql)
{
    // Numbers, quoted texts and keywords return None here without parsing the FROM list.
    if (!mayNameColumn(text))
        return Match::None;
    // This is set before the tables are checked, so a lookup counts as consulted even when the
    // FROM list has no tables.
    m_consulted = true;
    if (tables().empty())
        return Match::None;
    const QStringList parts = referenceParts(text);
    const QString name = parts.last();
    const QStringList qualifier = parts.mid(0, parts.size() - 1);
    // An exact spelling wins; otherwise the first column equal without regard to case is used,
    // with the catalog's spelling.
    auto spelled = [this, &name](Table& table) -> std::optional<QString> {
        std::optional<QString> found;
        for (const QString& column : columnsOf(table)) {
            if (column == name)
                return column;
            if (!found && sameName(column, name))
                found = column;
        }
        return found;
    };
    int matches = 0;
    for (Table& table : m_tables) {
        if (!qualifier.isEmpty() && !qualifies(table, qualifier))
            continue;
        const auto column = spelled(table);
        if (!column)
            continue;
        // A bare "ID" found in two tables is ambiguous. A qualifier narrows the search to the
        // tables it names.
        if (++matches > 1)
            return Match::Ambiguous;
        const QString quoted = m_quote ? m_quote(*column) : *column;
        if (qualifier.isEmpty())
            sql = quoted;
        else
            sql = (table.alias.isEmpty() ? table.nameSql : table.aliasSql) + QLatin1Char('.') + quoted;
    }
    return matches == 1 ? Match::Column : Match::None;
}

// --- Writing a condition ------------------------------------------------------

namespace {

class Writer {
public:
    Writer(const ConditionInput& c, FromColumns& columns, const Binder& bind) : m_c(c), m_columns(columns), m_bind(bind)
    {
    }

    QString sql()
    {
        if (!IsValidFieldReference(m_c.field))
            throw EConditionError(DBMsg::InvalidFieldName.arg(m_c.line));
        QString op = m_c.op.simplified();
        QString value = m_c.value.trimmed();
        // A fixed operand always needs an operator, so a line with only a field can be written
        // this way only when no operand is fixed.
        if (op.isEmpty() && value.isEmpty() && !m_c.fixed)
            return m_c.field; // a field alone (a Boolean column)
        // "IN(1, 2)" typed without a blank.
        if (const qsizetype bracket = op.indexOf(QLatin1Char('(')); bracket > 0 && !m_c.fixed) {
            // Op "IN(1," with value "2)" becomes op "IN" with value "(1, 2)".
            value = op.mid(bracket) + QLatin1Char(' ') + value;
            op = op.left(bracket).trimmed();
        }
        // "NOT LIKE", "NOT IN", "NOT BETWEEN": the second word stands in the value.
        if (sameName(op, QStringLiteral("NOT")) && !m_c.fixed) {
            static const QRegularExpression word(QStringLiteral(R"(^(\w+)\s*)"));
            const auto m = word.match(value);
            if (m.hasMatch()) {
                // Op "NOT" with value "LIKE 'a%'" becomes op "NOT LIKE" with value "'a%'".
                op += QLatin1Char(' ') + m.captured(1);
                value = value.mid(m.capturedLength());
            }
        }
        const auto normalized = NormalizeOperator(op);
        if (!normalized)
            throw EConditionError(DBMsg::InvalidOperator.arg(m_c.line, op));
        const QString& sqlOp = *normalized;
        if (sqlOp == QLatin1String("IS"))
            return isCondition(value);
        // Any normalized operator ending in IN takes a bracketed list of bound markers.
        if (sqlOp.endsWith(QLatin1String("IN")))
            return m_c.field + QLatin1Char(' ') + sqlOp + QStringLiteral(" (") + listItems(value).join(QStringLiteral(", "))
                   + QLatin1Char(')');
        if (sqlOp.endsWith(QLatin1String("BETWEEN"))) {
            // A fixed operand cannot hold two ends, so a BETWEEN with a fixed operand always
            // throws.
            const auto ends = m_c.fixed ? std::nullopt : rangeEnds(value);
            if (!ends)
                throw EConditionError(DBMsg::InvalidBetween.arg(m_c.line));
            // Bound in the order they are written.
            const QString low = single(ends->first, false);
            const QString high = single(ends->second, false);
            return m_c.field + QLatin1Char(' ') + sqlOp + QLatin1Char(' ') + low + QStringLiteral(" AND ") + high;
        }
        // Only this plain-comparison path lets NULL through, which writes "field op NULL" with
        // nothing bound.
        const QString operand = single(value, true);
        QString sql; // one string: written at every build of a detail's statement
        sql.reserve(m_c.field.size() + sqlOp.size() + operand.size() + 2);
        sql += m_c.field;
        sql += QLatin1Char(' ');
        sql += sqlOp;
        sql += QLatin1Char(' ');
        sql += operand;
        return sql;
    }

private:
    Operand operandOf(const QString& text) const
    {
        if (m_c.fixed)
            return *m_c.fixed;
        const auto operand = OperandFromText(text);
        // An empty text is refused even if OperandFromText would accept it.
        if (!operand || text.isEmpty())
            throw EConditionError(DBMsg::InvalidValue.arg(m_c.line, text));
        return *operand;
    }

    // One value: a column, a bound value, or NULL where `nullAllowed`.
    QString single(const QString& text, bool nullAllowed)
    {
        // A fixed operand is never looked up as a column name.
        if (!m_c.fixed) {
            QString column;
            switch (m_columns.find(text, column)) {
            case FromColumns::Match::Column: return column;
            case FromColumns::Match::Ambiguous: throw EConditionError(DBMsg::AmbiguousColumn.arg(m_c.line, text));
            case FromColumns::Match::None: break;
            }
        }
        const Operand operand = operandOf(text);
        // NOT NULL is an answer only to IS, never a compared value.
        if (operand.kind == Operand::NotNull)
            throw EConditionError(DBMsg::InvalidIsValue.arg(m_c.line));
        if (operand.kind == Operand::Null && !nullAllowed)
            throw EConditionError(DBMsg::InvalidValue.arg(m_c.line, text));
        if (operand.kind == Operand::Null)
            return QStringLiteral("NULL");
        return m_bind(operand.value, operand.type);
    }

    QString isCondition(const QString& text) const
    {
        const Operand operand = operandOf(text);
        // IS takes only NULL or NOT NULL; a plain value throws.
        if (operand.kind == Operand::Value)
            throw EConditionError(DBMsg::InvalidIsValue.arg(m_c.line));
        return m_c.field + (operand.kind == Operand::Null ? QStringLiteral(" IS NULL") : QStringLiteral(" IS NOT NULL"));
    }

    // The items of "(A, B, ...)", each bound.
    QStringList listItems(const QString& text) const
    {
        std::vector<Operand> operands;
        // A fixed operand becomes a one-item list.
        if (m_c.fixed) {
            operands.push_back(*m_c.fixed);
        } else {
            if (!text.startsWith(QLatin1Char('(')) || !text.endsWith(QLatin1Char(')')))
                throw EConditionError(DBMsg::InvalidInList.arg(m_c.line));
            const auto items = splitOutsideQuotes(text.mid(1, text.size() - 2), QLatin1Char(','));
            if (!items)
                throw EConditionError(DBMsg::InvalidValue.arg(m_c.line, text));
            for (const QString& item : *items) {
                // "()" and "(1,,2)" both give an empty item and throw.
                if (item.isEmpty())
                    throw EConditionError(DBMsg::InvalidInList.arg(m_c.line));
                operands.push_back(operandOf(item));
            }
        }
        QStringList markers;
        for (const Operand& o : operands) {
            // NULL and NOT NULL are refused as list items. List items are never looked up as
            // columns.
            if (o.kind != Operand::Value)
                throw EConditionError(DBMsg::InvalidInList.arg(m_c.line));
            markers << m_bind(o.value, o.type);
        }
        return markers;
    }

    const ConditionInput& m_c;
    FromColumns& m_columns;
    const Binder& m_bind;
};

} // namespace

std::optional<Operand> BoundValueOperand(const QString& text)
{
    // A text that could name a column is refused without reading any FROM list, because only a
    // build with its tables can tell.
    if (text.isEmpty() || mayNameColumn(text))
        return std::nullopt;
    std::optional<Operand> operand = OperandFromText(text);
    if (!operand || operand->kind != Operand::Value)
        return std::nullopt;
    return operand;
}

QString ConditionSql(const ConditionInput& condition, FromColumns& columns, const Binder& bind)
{
    // Passing the same FromColumns for every line of a query lets the FROM list and each table's
    // columns be read only once.
    return Writer(condition, columns, bind).sql();
}

} // namespace enhsql
