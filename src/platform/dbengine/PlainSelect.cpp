#include "platform/dbengine/PlainSelect.h"

#include "platform/dbengine/SqlText.h"

namespace sqltext {

namespace {

// Words that change what a plain name in that place means.
bool isKeyword(const Token& t)
{
    static const char* const words[] = {"SELECT", "DISTINCT", "ALL", "FROM", "AS", "WHERE", "GROUP", "ORDER", "HAVING", "LIMIT",
                                        "JOIN", "NATURAL", "LEFT", "RIGHT", "FULL", "INNER", "CROSS", "OUTER", "UNION",
                                        "EXCEPT", "INTERSECT", "INDEXED", "NOT", "WINDOW", "ON", "USING", "NULL", "CASE"};
    if (t.kind != TokenKind::Word)
        return false;
    for (const char* w : words)
        if (IsWord(t, w))
            return true;
    return false;
}

// A name a column or table may be given: quoted, or a word that is no keyword.
bool isPlainName(const Token& t) { return t.kind == TokenKind::QuotedIdent || (t.kind == TokenKind::Word && !isKeyword(t)); }

bool adjacent(const Token& a, const Token& b) { return a.start + a.length == b.start; }

} // namespace

PlainSelect AnalyzePlainSelect(const QString& sql)
{
    PlainSelect out;
    // A plain select is short: a long text is left to SQL unread.
    constexpr size_t MaxTokens = 4096;
    const std::vector<Token> t = Tokenize(sql, MaxTokens);
    if (t.size() >= MaxTokens)
        return out;
    size_t i = 0;
    auto at = [&](size_t k) -> const Token& {
        static const Token end;
        return k < t.size() ? t[k] : end;
    };
    if (!IsWord(at(i++), "SELECT"))
        return out;
    // The select list: "*", "q.*", "name" or "q.name", each with an optional "AS name".
    for (;;) {
        if (IsSymbol(at(i), "*")) {
            ++i;
        } else if (isPlainName(at(i))) {
            ++i;
            if (IsSymbol(at(i), ".")) {
                ++i;
                if (IsSymbol(at(i), "*")) {
                    ++i;
                    goto next;
                }
                if (!isPlainName(at(i)))
                    return out;
                ++i;
            }
            if (IsWord(at(i), "AS")) {
                if (!isPlainName(at(i + 1)))
                    return out;
                i += 2;
            }
        } else {
            return out;
        }
    next:
        if (!IsSymbol(at(i), ","))
            break;
        ++i;
    }
    if (!IsWord(at(i++), "FROM"))
        return out;
    // The table: one name, or NAME.EXT written as one word.
    const Token& name = at(i);
    if (!isPlainName(name))
        return out;
    out.table = name.text;
    ++i;
    if (name.kind == TokenKind::Word && IsSymbol(at(i), ".") && adjacent(name, at(i)) && at(i + 1).kind == TokenKind::Word
        && adjacent(at(i), at(i + 1))) {
        out.table += QLatin1Char('.') + at(i + 1).text;
        i += 2;
    }
    if (IsWord(at(i), "AS")) {
        if (!isPlainName(at(i + 1)))
            return out;
        i += 2;
    } else if (isPlainName(at(i))) {
        ++i;
    }
    if (IsSymbol(at(i), ";"))
        ++i;
    out.ok = at(i).kind == TokenKind::End;
    return out;
}

} // namespace sqltext
