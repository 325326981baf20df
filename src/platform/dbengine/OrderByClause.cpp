#include "platform/dbengine/OrderByClause.h"

#include "platform/dbengine/SqlText.h"

#include <algorithm>

namespace sqltext {
namespace {

// Words that end an ORDER BY clause at the outer level.
bool endsOrderBy(const Token& t)
{
    return IsWord(t, "LIMIT") || IsWord(t, "OFFSET") || IsWord(t, "FETCH") || IsWord(t, "FOR");
}

// Whether a text surely holds no ORDER BY and no word that ends one, so
// that a clause goes at its end: plain ASCII without comments, quotes,
// ";" or any of those words, even inside a longer word (a sort by a title
// click rebuilds a table window's "SELECT ... FROM ..." so, without
// tokenizing it). Every other character of such a text is in a token.
bool surelyWithoutOrderBy(const QString& sql)
{
    const auto* text = reinterpret_cast<const char16_t*>(sql.constData());
    const qsizetype n = sql.size();
    // Whether `word` (lower case) starts at i, case folded by the ASCII
    // bit (which may take a non-letter for a letter: then the tokenizer
    // looks, as for any near miss).
    auto wordAt = [&](qsizetype i, const char* word) {
        for (; *word; ++word, ++i)
            if (i >= n || (text[i] | 0x20) != char16_t(*word))
                return false;
        return true;
    };
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text[i];
        if (u >= 0x80 || u == u';' || u == u'-' || u == u'/' || u == u'\'' || u == u'"' || u == u'`' || u == u'['
            || u == u'$')
            return false;
        switch (u | 0x20) {
        case u'o':
            if (wordAt(i, "order") || wordAt(i, "offset"))
                return false;
            break;
        case u'l':
            if (wordAt(i, "limit"))
                return false;
            break;
        case u'f':
            if (wordAt(i, "fetch") || wordAt(i, "for"))
                return false;
            break;
        default: break;
        }
    }
    return true;
}

} // namespace

OrderByPlace FindOuterOrderBy(const QString& sql)
{
    OrderByPlace place;
    if (surelyWithoutOrderBy(sql)) {
        // The statement ends with its last token: its last non-blank.
        qsizetype end = sql.size();
        while (end > 0 && sql[end - 1].isSpace())
            --end;
        place.insertAt = end;
        return place;
    }
    const std::vector<Token> tokens = Tokenize(sql);
    // The end of the statement: before trailing ";" tokens.
    size_t count = tokens.size();
    while (count > 0 && IsSymbol(tokens[count - 1], ";"))
        --count;
    const qsizetype statementEnd = count == 0 ? 0 : tokens[count - 1].start + tokens[count - 1].length;
    place.insertAt = statementEnd;

    int depth = 0;
    qsizetype tailStart = -1; // a LIMIT ... clause at the outer level after the last FROM
    for (size_t i = 0; i < count; ++i) {
        const Token& t = tokens[i];
        if (IsSymbol(t, "(")) {
            ++depth;
            continue;
        }
        if (IsSymbol(t, ")")) {
            depth = std::max(0, depth - 1);
            continue;
        }
        if (depth != 0)
            continue;
        if (IsWord(t, "ORDER") && i + 1 < count && IsWord(tokens[i + 1], "BY")) {
            // The last outer ORDER BY is the statement's (compound selects
            // allow it only at their end).
            place.start = t.start;
            place.end = statementEnd;
            tailStart = -1;
            continue;
        }
        if (endsOrderBy(t) && tailStart < 0) {
            tailStart = t.start;
            if (place.start >= 0)
                place.end = t.start;
        }
        if (IsWord(t, "SELECT") || IsWord(t, "UNION") || IsWord(t, "EXCEPT") || IsWord(t, "INTERSECT"))
            tailStart = -1; // a LIMIT before another part was not the statement's tail
    }
    if (place.start < 0)
        place.insertAt = tailStart >= 0 ? tailStart : statementEnd;
    return place;
}

QString ReplaceOuterOrderBy(const QString& sql, const QString& keys)
{
    const OrderByPlace place = FindOuterOrderBy(sql);
    const qsizetype cut = place.start >= 0 ? place.start : place.insertAt;
    const qsizetype tailFrom = place.start >= 0 ? place.end : place.insertAt;
    const QString tail = tailFrom < sql.size() ? TrimStatement(sql.mid(tailFrom)) : QString();
    // Keep the head as written (its lines stay as they were), without the
    // blanks that stood before the clause. Put together in one string.
    qsizetype headEnd = cut;
    while (headEnd > 0 && sql[headEnd - 1].isSpace())
        --headEnd;
    const QStringView key = QStringView(keys).trimmed();
    QString out;
    out.reserve(headEnd + key.size() + tail.size() + 13);
    out.append(QStringView(sql).left(headEnd));
    if (!key.isEmpty())
        out.append(u"\r\nORDER BY ").append(key);
    if (!tail.isEmpty())
        out.append(u"\r\n").append(tail);
    return out;
}

QString StripOuterOrderBy(const QString& sql)
{
    return TrimStatement(ReplaceOuterOrderBy(TrimStatement(sql), QString()));
}

QString CountStatement(const QString& sql)
{
    return QStringLiteral("SELECT COUNT(*) FROM (%1) qv_count").arg(StripOuterOrderBy(sql));
}

} // namespace sqltext
