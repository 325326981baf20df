/*
 * Searches one table's text columns for words and returns one matching row per call, building
 * fresh SQL each time. ParseSearchWords turns the user's text into words, all of which must match
 * when joined by '+' and any of which otherwise. Begin resets the searcher for a table and chooses
 * its searchable columns and a row identity: the primary key, else the driver's row id, else
 * PostgreSQL's ctid. When that identity is a single key, Begin also reads the key's range. Next
 * then calls search for the first hit after the previous hit's identity (m_last), optionally one
 * span of keys at a time; without any identity it skips the hits already returned by offset.
 */
#include "dbtools/textio/TextSearch.h"

#include "platform/classlib/Exceptions.h"
#include "platform/dbengine/Driver.h"
#include "platform/dbengine/RowStore.h"

#include <algorithm>
#include <limits>

namespace {

bool isPostgres(const DbConnection& c)
{
    return c.driverName() == QLatin1String("POSTGRESQL");
}

// Name of the first result column, where a CASE puts the index of the first text field that
// matched.
const QString kHitColumn = QStringLiteral("qv_hit");

// Only integer keys let Begin split the table into spans by key value (m_keyStep); others are
// spanned by row counts.
bool wholeNumber(const Variant& v)
{
    return v.type() == TVarType::SmallInt || v.type() == TVarType::Integer || v.type() == TVarType::Int64;
}
// Identity columns come back as qv_id0, qv_id1, …, between the hit column and the table's own
// columns.
const QString kIdentityPrefix = QStringLiteral("qv_id");

} // namespace

// Without case sensitivity the text is upper-cased once here. Any '+' makes every word required
// and splits only on '+': "dark red+blue" gives "DARK RED" and "BLUE". Otherwise runs of spaces
// leave empty parts, which are dropped.
TSearchWords ParseSearchWords(const QString& text, bool caseSensitive)
{
    TSearchWords result;
    const QString source = caseSensitive ? text : text.toUpper();
    result.all = source.contains(QLatin1Char('+'));
    const QStringList parts = result.all ? source.split(QLatin1Char('+')) : source.split(QLatin1Char(' '));
    for (const QString& part : parts) {
        const QString word = part.trimmed();
        if (!word.isEmpty())
            result.words.append(word);
    }
    return result;
}

// Only these string and memo types are tested; columns of other types never produce hits.
bool IsSearchableType(TFieldType type)
{
    return type == ftString || type == ftMemo || type == ftFmtMemo || type == ftFixedChar || type == ftWideString;
}

// Backslash, '%' and '_' are escaped with a backslash to match the ESCAPE '\\' clauses in
// condition: "5%_a" becomes "%5\%\_a%".
QString ContainsLikePattern(const QString& word)
{
    QString p = QStringLiteral("%");
    for (QChar c : word) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            p += QLatin1Char('\\');
        p += c;
    }
    return p + QLatin1Char('%');
}

// GLOB has no escape character, so each wildcard is put alone in a bracket class: "a*b" becomes
// "*a[*]b*".
QString ContainsGlobPattern(const QString& word)
{
    QString p = QStringLiteral("*");
    for (QChar c : word) {
        if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('['))
            p += QLatin1Char('[') + QString(c) + QLatin1Char(']');
        else
            p += c;
    }
    return p + QLatin1Char('*');
}

QString TTextSearcher::condition(const QString& column, std::vector<QString>& patterns) const
{
    // One test per word, each with a pattern of its own (bound, never text).
    // Ignoring case, text and pattern are both folded by Unicode's rules
    // (the drivers' own LIKE and ILIKE may fold ASCII letters only).
    QStringList tests;
    for (const QString& word : m_words.words) {
        patterns.push_back(m_caseSensitive && !isPostgres(m_conn) ? ContainsGlobPattern(word) : ContainsLikePattern(word));
        // Placeholders are numbered by the shared vector's size, so the n-th pattern pushed is
        // bound as parameter n; search binds patterns first and in this same order.
        const QString mark = m_conn.placeholder(int(patterns.size()));
        if (!m_caseSensitive && isPostgres(m_conn))
            tests.append(folded(column) + QStringLiteral(" LIKE ") + folded(QStringLiteral("CAST(%1 AS TEXT)").arg(mark))
                         + QStringLiteral(" ESCAPE '\\'"));
        else if (!m_caseSensitive)
            // The driver's qv_like is qv_fold(text) LIKE qv_fold(pattern),
            // without a folded copy of every ASCII text.
            tests.append(QStringLiteral("qv_like(%1, CAST(%2 AS TEXT))").arg(column, mark));
        else if (isPostgres(m_conn))
            tests.append(column + QStringLiteral(" LIKE %1 ESCAPE '\\'").arg(mark));
        else
            tests.append(column + QStringLiteral(" GLOB %1").arg(mark));
    }
    // A '+' in the search text joins the tests with AND, otherwise with OR.
    return QLatin1Char('(') + tests.join(m_words.all ? QStringLiteral(" AND ") : QStringLiteral(" OR ")) + QLatin1Char(')');
}

// Clears every result of a previous search. Returns false when the table has no searchable column
// or there are no words; Next then finds nothing.
bool TTextSearcher::Begin(const QString& table, const TSearchWords& words, bool caseSensitive)
{
    m_table = table;
    m_words = words;
    m_caseSensitive = caseSensitive;
    m_textFields.clear();
    m_identity.clear();
    m_keyFields.clear();
    m_tupleId = false;
    m_last.clear();
    m_hitsSeen = 0;
    for (const DbColumn& column : m_conn.tableColumns(table))
        if (IsSearchableType(column.type))
            m_textFields.append(column.name);
    if (m_textFields.isEmpty() || m_words.words.isEmpty())
        return false;
    if (isPostgres(m_conn) && !m_caseSensitive) {
        // lower() and ILIKE fold by the database's character type, which
        // under the C locale leaves letters beyond ASCII alone; ICU's root
        // collation folds them all where the server has it.
        std::unique_ptr<DbCursor> cursor = m_conn.openCursor(
            QStringLiteral("SELECT 1 FROM pg_collation WHERE collname = 'und-x-icu'"), {}, true);
        RowStore store;
        // True only when the catalog query returned a row, i.e. the collation exists.
        m_icuCollation = cursor->fetch(store);
    }
    // The first primary index supplies the key fields that are returned with each hit.
    for (const DbIndex& index : m_conn.tableIndexes(table))
        if (index.options & ixPrimary) {
            m_keyFields = SplitFieldNames(index.fields);
            break;
        }
    if (!m_keyFields.isEmpty()) {
        for (const QString& f : m_keyFields)
            m_identity.append(m_conn.quoteIdentifier(f));
    } else if (!m_conn.rowIdColumn().isEmpty()) {
        m_identity.append(m_conn.rowIdColumn());
    } else if (isPostgres(m_conn)) {
        m_identity.append(QStringLiteral("ctid"));
        m_tupleId = true;
    }
    // Checked only for a driver row id or ctid; a real primary key is taken as readable.
    if (m_keyFields.isEmpty() && !m_identity.isEmpty() && !rowIdentityReadable()) {
        // A view has no row id (SQLite reads it as NULL, PostgreSQL has no
        // ctid there): its hits are counted instead.
        m_identity.clear();
        m_tupleId = false;
    }
    m_low = m_high = Variant();
    if (ranged()) {
        // The key's range, for the progress of a search by spans.
        const QString key = m_identity[0];
        std::unique_ptr<DbCursor> cursor = m_conn.openCursor(
            QStringLiteral("SELECT MIN(%1), MAX(%1) FROM ").arg(key) + m_conn.quoteTableName(m_table), {}, true);
        RowStore store;
        if (cursor->fetch(store)) {
            m_low = store.value(0, 0, cursor->columns()[0].type);
            m_high = store.value(0, 1, cursor->columns()[1].type);
        }
    }
    // Zero means spanEnd counts rows instead of adding a key step.
    m_keyStep = 0;
    // (Keys so far apart that their distance overflows are spanned by rows.)
    if (wholeNumber(m_low) && wholeNumber(m_high) && m_high.toInt64() >= m_low.toInt64()
        && m_low.toInt64() > std::numeric_limits<qint64>::min() / 2 && m_high.toInt64() < std::numeric_limits<qint64>::max() / 2) {
        // At most about a hundred spans, however sparse the keys.
        const qint64 range = m_high.toInt64() - m_low.toInt64();
        m_keyStep = std::max<qint64>(m_spanRows, range / 100 + 1);
    }
    return true;
}

QString TTextSearcher::folded(const QString& expression) const
{
    // Upper case first, so that "ß" and "SS" meet; then lower case.
    return m_icuCollation ? QStringLiteral("lower(upper((%1) COLLATE \"und-x-icu\"))").arg(expression)
                          : QStringLiteral("lower(upper(%1))").arg(expression);
}

// True when the table is empty or its first row's identity is neither empty nor null. Any
// exception, such as a missing ctid, counts as unreadable.
bool TTextSearcher::rowIdentityReadable()
{
    try {
        std::unique_ptr<DbCursor> cursor = m_conn.openCursor(
            QStringLiteral("SELECT ") + m_identity[0] + QStringLiteral(" FROM ") + m_conn.quoteTableName(m_table)
                + QStringLiteral(" LIMIT 1"),
            {}, true);
        RowStore store;
        return !cursor->fetch(store) || !store.value(0, 0, cursor->columns()[0].type).isEmptyOrNull();
    } catch (const Exception&) {
        return false;
    }
}

bool TTextSearcher::ranged() const
{
    // Spans need a single identity column that is not a ctid, and a positive rows-per-span
    // setting.
    return m_identity.size() == 1 && !m_tupleId && m_spanRows > 0;
}

// Returns the inclusive upper key of the next span, or nullopt when the rest fits in one last,
// unbounded span. Example: low 1, high 25,000, step 10,000 gives 10,000, then 20,000; from 20,000
// the remaining 5,000 is within one step, so nullopt.
std::optional<Variant> TTextSearcher::spanEnd()
{
    if (m_keyStep > 0) {
        // Whole-number keys: spans of key values, found by the key's index
        // alone (never by walking the rows twice).
        const qint64 high = m_high.toInt64();
        const qint64 from = m_last.empty() ? m_low.toInt64() - 1 : m_last[0].toInt64();
        if (from >= high || high - from <= m_keyStep)
            return std::nullopt;
        return Variant(from + m_keyStep);
    }
    // For keys without a step, the span ends at the key m_spanRows rows past the last one, found
    // by OFFSET; nullopt when fewer rows remain.
    QString sql = QStringLiteral("SELECT ") + m_identity[0] + QStringLiteral(" FROM ") + m_conn.quoteTableName(m_table);
    std::vector<DbParam> params;
    if (!m_last.empty()) {
        params.push_back({m_last[0], ftUnknown});
        sql += QStringLiteral(" WHERE ") + m_identity[0] + QStringLiteral(" > ") + m_conn.placeholder(1);
    }
    sql += QStringLiteral(" ORDER BY ") + m_identity[0] + QStringLiteral(" LIMIT 1 OFFSET %1").arg(m_spanRows - 1);
    std::unique_ptr<DbCursor> cursor = m_conn.openCursor(sql, params, true);
    RowStore store;
    if (!cursor->fetch(store))
        return std::nullopt;
    return store.value(0, 0, cursor->columns()[0].type);
}

int TTextSearcher::percentAt(const Variant& key) const
{
    // -1 when any of the three values is not numeric. A single-key range (span 0) counts as 100;
    // otherwise key 50 in the range 0 to 200 gives 25.
    if (!key.isNumeric() || !m_low.isNumeric() || !m_high.isNumeric())
        return -1;
    const double span = m_high.toDouble() - m_low.toDouble();
    return span <= 0 ? 100 : int(std::clamp((key.toDouble() - m_low.toDouble()) * 100 / span, 0.0, 100.0));
}

std::optional<TSearchHit> TTextSearcher::Next(const std::function<bool(int)>& progress)
{
    m_cancelled = false;
    if (m_textFields.isEmpty() || m_words.words.isEmpty())
        return std::nullopt;
    if (!ranged())
        return search(nullptr);
    // A span of rows at a time, so that a large table shows progress and
    // can be stopped between spans.
    for (;;) {
        const std::optional<Variant> upper = spanEnd();
        // A hit returns at once with m_last set to its identity, so the next call's span starts
        // after it.
        if (auto hit = search(upper ? &*upper : nullptr))
            return hit;
        if (!upper)
            return std::nullopt;
        // No hit up to this bound: the next span starts just after it.
        m_last = {*upper};
        if (progress && !progress(percentAt(*upper))) {
            m_cancelled = true;
            return std::nullopt;
        }
    }
}

std::optional<TSearchHit> TTextSearcher::search(const Variant* upper)
{
    std::vector<QString> patterns;
    QStringList whenHit;
    // The CASE gives the lowest index of a field that matches, which becomes hit.field.
    for (int i = 0; i < m_textFields.size(); ++i) {
        const QString test = condition(m_conn.quoteIdentifier(m_textFields[i]), patterns);
        whenHit.append(QStringLiteral("WHEN %1 THEN %2").arg(test).arg(i));
    }
    // The WHERE tests every field again with patterns of its own.
    QStringList where;
    {
        QStringList tests;
        for (int i = 0; i < m_textFields.size(); ++i)
            tests.append(condition(m_conn.quoteIdentifier(m_textFields[i]), patterns));
        where.append(QLatin1Char('(') + tests.join(QStringLiteral(" OR ")) + QLatin1Char(')'));
    }
    // Parameters go in the order their placeholders were numbered: CASE patterns, WHERE patterns,
    // then the last identity, then the upper bound.
    std::vector<DbParam> params;
    for (const QString& p : patterns)
        params.push_back({Variant(p), ftString});

    QStringList identitySelect;
    for (int i = 0; i < m_identity.size(); ++i)
        identitySelect.append((m_tupleId ? m_identity[i] + QStringLiteral("::text") : m_identity[i])
                              + QStringLiteral(" AS ") + kIdentityPrefix + QString::number(i));
    if (!m_last.empty()) {
        QStringList marks;
        for (const Variant& v : m_last) {
            params.push_back({v, ftUnknown});
            const QString mark = m_conn.placeholder(int(params.size()));
            marks.append(m_tupleId ? QStringLiteral("CAST(%1 AS tid)").arg(mark) : mark);
        }
        // A composite key is compared as a row value, so (a, b) > (x, y) resumes after the last
        // hit in key order.
        if (m_identity.size() == 1)
            where.append(m_identity[0] + QStringLiteral(" > ") + marks[0]);
        else
            where.append(QLatin1Char('(') + m_identity.join(QStringLiteral(", ")) + QStringLiteral(") > (")
                         + marks.join(QStringLiteral(", ")) + QLatin1Char(')'));
    }
    if (upper) {
        params.push_back({*upper, ftUnknown});
        where.append(m_identity[0] + QStringLiteral(" <= ") + m_conn.placeholder(int(params.size())));
    }
    QString sql = QStringLiteral("SELECT CASE ") + whenHit.join(QLatin1Char(' ')) + QStringLiteral(" END AS ") + kHitColumn;
    if (!identitySelect.isEmpty())
        sql += QStringLiteral(", ") + identitySelect.join(QStringLiteral(", "));
    sql += QStringLiteral(", * FROM ") + m_conn.quoteTableName(m_table) + QStringLiteral(" WHERE ")
           + where.join(QStringLiteral(" AND "));
    // With an identity, the smallest identity after m_last is the next hit; without one, OFFSET
    // skips the number of hits already returned.
    if (!m_identity.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + m_identity.join(QStringLiteral(", ")) + QStringLiteral(" LIMIT 1");
    else
        sql += QStringLiteral(" LIMIT 1 OFFSET %1").arg(m_hitsSeen);
    m_lastSql = sql;

    std::unique_ptr<DbCursor> cursor = m_conn.openCursor(sql, params, true);
    RowStore store;
    if (!cursor->fetch(store))
        return std::nullopt;
    const std::vector<DbColumn>& columns = cursor->columns();
    // Column 0 is the hit index, then one column per identity part, then the table's own columns
    // from '*'.
    const int firstData = 1 + int(m_identity.size());
    TSearchHit hit;
    hit.table = m_table;
    const Variant which = store.value(0, 0, columns[0].type);
    // A null CASE value is taken as field 0.
    const int fieldIndex = which.isEmptyOrNull() ? 0 : which.toInt();
    hit.field = m_textFields.value(fieldIndex);
    // Replaced by this hit's identity, which is the lower bound for the next search.
    m_last.clear();
    for (int i = 1; i < firstData; ++i)
        m_last.push_back(store.value(0, i, columns[size_t(i)].type));
    for (int i = firstData; i < int(columns.size()); ++i) {
        hit.columnNames.append(columns[size_t(i)].name);
        hit.values.push_back(store.value(0, i, columns[size_t(i)].type));
    }
    hit.keyFields = m_keyFields;
    ++m_hitsSeen;
    return hit;
}
