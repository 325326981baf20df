#pragma once
// The word search of the text search tool. The words of a search text are
// joined in OR when separated by blanks and in AND when joined by "+";
// a row is a hit when one of its text fields holds any word (OR) or every
// word (AND). The search runs on the server: each word is a bound LIKE
// pattern (text and pattern folded by Unicode's case rules unless the
// search is case-sensitive), so only the hits travel. Hits come in the order of the row identity (primary key,
// else the driver's row id, else PostgreSQL's tuple id), so Next goes on
// after the last hit whatever order the server scans in.

#include "platform/classlib/Variant.h"
#include "platform/dbengine/FieldTypes.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class DbConnection;

struct TSearchWords {
    bool all = false; // AND ("+"), else OR (blanks)
    QStringList words;
};

// Splits a search text: at "+" when it holds one (AND), else at blanks
// (OR); parts trimmed, empty parts dropped; upper-cased unless the search
// is case-sensitive.
TSearchWords ParseSearchWords(const QString& text, bool caseSensitive);

// Fields searched: strings, memos, formatted memos, fixed chars and wide
// strings.
bool IsSearchableType(TFieldType type);

// The pattern LIKE needs to find `word` anywhere in a text ("\" escapes).
QString ContainsLikePattern(const QString& word);
// The same for a case-sensitive GLOB.
QString ContainsGlobPattern(const QString& word);

struct TSearchHit {
    QString table;
    QString field;
    // The row's columns as read (names and values), for finding it again.
    QStringList columnNames;
    std::vector<Variant> values;
    // The fields that identify the row in the table (its primary key), or
    // empty when the row is found again by all its values.
    QStringList keyFields;
};

// Searches the rows of one table at a time on a connection.
class TTextSearcher {
public:
    explicit TTextSearcher(DbConnection& connection) : m_conn(connection) {}

    // Starts on `table` with the words; false when the table has no text
    // field (nothing to find there).
    bool Begin(const QString& table, const TSearchWords& words, bool caseSensitive);
    // The next hit after the last one of this table, in identity order.
    // A table with a one-column identity is searched a span of rows at a
    // time: `progress` gets the percentage of the key range passed (-1 when
    // the key is not a number) and answers false to stop (Cancelled() then
    // tells; the next call goes on from there).
    std::optional<TSearchHit> Next(const std::function<bool(int)>& progress = {});
    bool Cancelled() const { return m_cancelled; }
    // Rows a span holds (0: the whole table in one statement).
    void SetSpanRows(int rows) { m_spanRows = rows; }

    const QString& Table() const { return m_table; }
    const QStringList& TextFields() const { return m_textFields; }
    // The statement the last Next ran (for the tests and the benchmark).
    const QString& LastSql() const { return m_lastSql; }

private:
    QString condition(const QString& column, std::vector<QString>& patterns) const;
    bool ranged() const;
    // `expression` with its letter case folded by Unicode's rules
    // (PostgreSQL; SQLite connections fold in qv_like).
    QString folded(const QString& expression) const;
    // Whether the row id chosen as identity reads as a value (not on views).
    bool rowIdentityReadable();
    // Where the next span ends (the row `m_spanRows` rows after the last one
    // searched, or for whole-number keys that many key values on); none
    // when the span reaches the end of the table.
    std::optional<Variant> spanEnd();
    int percentAt(const Variant& key) const;
    // The first hit after the last one, up to `upper` when given.
    std::optional<TSearchHit> search(const Variant* upper);

    DbConnection& m_conn;
    QString m_table;
    TSearchWords m_words;
    bool m_caseSensitive = false;
    QStringList m_textFields;
    QStringList m_identity;     // identity columns (quoted expressions)
    QStringList m_keyFields;    // primary key fields, when there is one
    bool m_tupleId = false;     // identity is PostgreSQL's ctid
    bool m_icuCollation = false; // PostgreSQL has ICU's root collation
    std::vector<Variant> m_last; // identity of the last hit, empty before one
    qint64 m_hitsSeen = 0;      // without identity: hits passed so far
    int m_spanRows = 100000;
    Variant m_low, m_high;      // the key's range (spans only)
    qint64 m_keyStep = 0;       // whole-number keys: key values a span covers
    bool m_cancelled = false;
    QString m_lastSql;
};
