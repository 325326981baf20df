/*
 * Splits SQL text into tokens without parsing it. Blanks and both comment styles are dropped,
 * quotes are removed from strings and identifiers, and each token keeps its start and length in
 * UTF-16 units of the original QString, so callers can cut the text at token boundaries. The other
 * functions only read that token list. HasSeveralStatements looks for any token after a ";",
 * TrimStatement cuts after the last token that is not ";", and IsBlank and ParamNames scan the
 * list. StartsWithWord reads a single token, and AnalyzeSelect walks a SELECT's tokens to decide
 * whether its rows come from one table.
 */
#include "platform/dbengine/SqlText.h"

#include <algorithm>

namespace sqltext {
namespace {
// A word starts with a letter or "_", while digits and "$" may only follow (isIdentChar); so
// "1abc" is read as a Number and "$x" never starts a Word.
bool isIdentStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); }
} // namespace

std::vector<Token> Tokenize(const QString& sql, size_t maxTokens)
{
    std::vector<Token> out;
    const qsizetype n = sql.size();
    out.reserve(std::min<size_t>(maxTokens, size_t(n / 4) + 4)); // about a token per word and its blank
    qsizetype i = 0;
    // The length is taken from the end position, so a token's start + length is the index just
    // past its last character, closing quote included; text holds the unquoted content, not the
    // slice of the source.
    auto push = [&](TokenKind kind, qsizetype start, qsizetype end, QString text) {
        out.push_back(Token{kind, start, end - start, std::move(text)});
    };
    // Stops once maxTokens tokens exist and leaves the rest of the text unread; a text of only
    // blanks and comments yields an empty vector.
    while (i < n && out.size() < maxTokens) {
        QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        // A "--" comment runs to the newline, which the next pass skips as a blank; without a
        // newline the comment runs to the end of the text.
        if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            while (i < n && sql[i] != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            continue;
        }
        qsizetype start = i;
        // A string is '...' or E'...', and only the E form treats a backslash as an escape. For
        // example, E'a\'b' gives the text a'b and 'it''s' gives it's. An unclosed quote runs to
        // the end and still yields a String token.
        if (c == QLatin1Char('\'') || ((c == QLatin1Char('E') || c == QLatin1Char('e')) && i + 1 < n
                                       && sql[i + 1] == QLatin1Char('\''))) {
            bool backslash = c != QLatin1Char('\'');
            i += backslash ? 2 : 1;
            QString text;
            while (i < n) {
                // A backslash that is the last character has nothing to escape, so it is kept as
                // ordinary text.
                if (backslash && sql[i] == QLatin1Char('\\') && i + 1 < n) {
                    text += sql[i + 1];
                    i += 2;
                    continue;
                }
                if (sql[i] == QLatin1Char('\'')) {
                    if (i + 1 < n && sql[i + 1] == QLatin1Char('\'')) {
                        text += QLatin1Char('\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                text += sql[i++];
            }
            push(TokenKind::String, start, i, text);
            continue;
        }
        // Double quotes, backticks and brackets quote identifiers, and a doubled "" or `` stands
        // for one character. "]" has no doubling, so [a]]b] ends at the first "]". An unclosed
        // quote runs to the end of the text.
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            ++i;
            QString text;
            while (i < n) {
                if (sql[i] == close) {
                    if (close != QLatin1Char(']') && i + 1 < n && sql[i + 1] == close) {
                        text += close;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                text += sql[i++];
            }
            push(TokenKind::QuotedIdent, start, i, text);
            continue;
        }
        if (c == QLatin1Char('$')) {
            // Dollar quote $tag$ ... $tag$, or a positional marker $1.
            qsizetype j = i + 1;
            while (j < n && isIdentChar(sql[j]) && sql[j] != QLatin1Char('$'))
                ++j;
            // A dollar quote needs an empty tag ($$) or a tag starting with a letter or "_". So
            // "$1" fails here and falls through to a Symbol "$" followed by a Number "1". Example:
            // $fn$body$fn$ gives a String token whose text is body. With no closing tag, the token
            // runs to the end.
            if (j < n && sql[j] == QLatin1Char('$') && (j == i + 1 || isIdentStart(sql[i + 1]))) {
                QString tag = sql.mid(i, j - i + 1);
                // The tag includes both dollar signs, and the search for it starts after the
                // opening tag.
                qsizetype end = sql.indexOf(tag, j + 1);
                qsizetype stop = end < 0 ? n : end + tag.size();
                push(TokenKind::String, start, stop, sql.mid(j + 1, (end < 0 ? n : end) - j - 1));
                i = stop;
                continue;
            }
        }
        if (c == QLatin1Char(':')) {
            if (i + 1 < n && sql[i + 1] == QLatin1Char(':')) { // a cast "::"
                push(TokenKind::Symbol, start, i + 2, QStringLiteral("::"));
                i += 2;
                continue;
            }
            // A ":" glued to the end of a Word or Number token is not a parameter. In "x:y" or
            // "12:30" the ":" becomes a one-character Symbol, followed by y or 30 as tokens of
            // their own.
            bool afterWordOrParen = !out.empty() && i > 0 && !sql[i - 1].isSpace()
                                    && (out.back().kind == TokenKind::Word || out.back().kind == TokenKind::Number)
                                    && out.back().start + out.back().length == i;
            // A parameter name may begin with a digit, so ":1" is a Param named 1; the name then
            // takes identifier characters, "$" included.
            if (i + 1 < n && (isIdentStart(sql[i + 1]) || sql[i + 1].isDigit()) && !afterWordOrParen) {
                qsizetype j = i + 1;
                while (j < n && isIdentChar(sql[j]))
                    ++j;
                push(TokenKind::Param, start, j, sql.mid(i + 1, j - i - 1));
                i = j;
                continue;
            }
            // Without a closing quote this case is skipped, and the ":" ends up as a one-character
            // Symbol.
            if (i + 1 < n && sql[i + 1] == QLatin1Char('"')) { // :"quoted name"
                qsizetype end = sql.indexOf(QLatin1Char('"'), i + 2);
                if (end > 0) {
                    push(TokenKind::Param, start, end + 1, sql.mid(i + 2, end - i - 2));
                    i = end + 1;
                    continue;
                }
            }
        }
        if (isIdentStart(c)) {
            while (i < n && isIdentChar(sql[i]))
                ++i;
            push(TokenKind::Word, start, i, sql.mid(start, i - start));
            continue;
        }
        // After the first digit, letters and dots are swallowed into the number. So 1e10, 0x1F and
        // 1.2.3 are each one Number token, while 1e-5 splits at the minus sign.
        if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && sql[i + 1].isDigit())) {
            while (i < n && (sql[i].isLetterOrNumber() || sql[i] == QLatin1Char('.')))
                ++i;
            push(TokenKind::Number, start, i, sql.mid(start, i - start));
            continue;
        }
        // Two-character operators stay together.
        static const char* const twoChar[] = {"<>", "<=", ">=", "!=", "||"};
        bool two = false;
        // Any other character is a one-character Symbol unless it starts one of these pairs; "<="
        // is one token, while "< =" is two.
        if (i + 1 < n) {
            for (const char* op : twoChar)
                if (sql[i] == QLatin1Char(op[0]) && sql[i + 1] == QLatin1Char(op[1]))
                    two = true;
        }
        i += two ? 2 : 1;
        push(TokenKind::Symbol, start, i, sql.mid(start, i - start));
    }
    return out;
}

// Any token after a ";" means a second statement, and repeated ";" are skipped as they come. So
// "a;;" and "a; -- note" count as one statement, while "a; b" and even "; b" count as two.
bool HasSeveralStatements(const QString& sql)
{
    bool seenSemicolon = false;
    for (const Token& t : Tokenize(sql)) {
        if (t.kind == TokenKind::Symbol && t.text == QLatin1String(";")) {
            seenSemicolon = true;
            continue;
        }
        if (seenSemicolon)
            return true;
    }
    return false;
}

namespace {
// Without these a text holds no comment and no ";": its last token ends
// where its last non-blank character does (or runs to its end).
bool mayHoldCommentOrSemicolon(const QString& sql)
{
    // Any '-' or '/' counts, even inside a string or as a minus sign, so the answer only ever
    // sends a text to the slower token path.
    for (QChar c : sql)
        if (c == QLatin1Char(';') || c == QLatin1Char('-') || c == QLatin1Char('/'))
            return true;
    return false;
}
} // namespace

// Trailing ";" tokens are dropped, then the text is cut at the end of the last remaining token,
// which removes trailing comments and blanks with it; trimmed() removes leading blanks. Example:
// "SELECT 1; -- x" has its last kept token "1" ending at 8, giving "SELECT 1". A text of only
// blanks, comments and ";" gives a null QString.
QString TrimStatement(const QString& sql)
{
    if (!mayHoldCommentOrSemicolon(sql)) {
        QString trimmed = sql.trimmed();
        // An all-blank text gives a null QString here too, as on the token path, so callers may
        // compare the result against QString().
        return trimmed.isEmpty() ? QString() : trimmed;
    }
    auto tokens = Tokenize(sql);
    while (!tokens.empty() && tokens.back().kind == TokenKind::Symbol && tokens.back().text == QLatin1String(";"))
        tokens.pop_back();
    if (tokens.empty())
        return QString();
    const Token& last = tokens.back();
    return sql.left(last.start + last.length).trimmed();
}

// The fast path applies when the text holds no '-', '/' or ';'. Otherwise only blanks and comments
// produce no tokens; a lone ";" is a Symbol token, so ";" is not blank.
bool IsBlank(const QString& sql)
{
    if (!mayHoldCommentOrSemicolon(sql))
        return sql.trimmed().isEmpty();
    return Tokenize(sql).empty();
}

// Names come in order with repeats, as ReplaceParams collects them. A "::" cast and a ":" glued to
// a word or number add no name.
QStringList ParamNames(const QString& sql)
{
    if (!sql.contains(QLatin1Char(':')))
        return {}; // every parameter starts with ":"
    QStringList names;
    for (const Token& t : Tokenize(sql))
        if (t.kind == TokenKind::Param)
            names.append(t.text);
    return names;
}

// Reads one token only: leading blanks and comments are skipped, and a text that starts with a
// string or a quoted identifier gives false.
bool StartsWithWord(const QString& sql, const QString& word)
{
    auto tokens = Tokenize(sql, 1);
    return !tokens.empty() && tokens.front().kind == TokenKind::Word
           && tokens.front().text.compare(word, Qt::CaseInsensitive) == 0;
}

// Returns ok only for SELECT [ALL] list FROM name[.name...] [[AS] alias] followed only by clauses
// that keep one table's rows. Every failed check returns the default with ok false.
// selectListStart is set before the later checks, so it may be filled even when ok is false.
SingleTableSelect AnalyzeSelect(const QString& sql)
{
    SingleTableSelect out;
    auto tokens = Tokenize(sql);
    auto isWord = [&](size_t i, const char* w) {
        return i < tokens.size() && tokens[i].kind == TokenKind::Word
               && tokens[i].text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    };
    auto isSym = [&](size_t i, const char* s) {
        return i < tokens.size() && tokens[i].kind == TokenKind::Symbol && tokens[i].text == QLatin1String(s);
    };
    if (!isWord(0, "SELECT"))
        return out;
    size_t i = 1;
    // DISTINCT is refused outright.
    if (isWord(i, "DISTINCT"))
        return out;
    if (isWord(i, "ALL"))
        ++i;
    // With nothing after SELECT (or SELECT ALL), the select list starts at the text's end.
    out.selectListStart = i < tokens.size() ? tokens[i].start : sql.size();
    // The select list: no aggregate at depth 0 or inside, up to FROM.
    int depth = 0;
    static const char* const aggregates[] = {"COUNT", "SUM", "AVG", "MIN", "MAX", "GROUP_CONCAT", "STRING_AGG", "ARRAY_AGG", "TOTAL"};
    // Parentheses track depth so that a FROM inside a sub-expression does not end the list. An
    // aggregate name followed by "(" is refused at any depth, e.g. SELECT a, (x + COUNT(y)) FROM
    // t; a column merely named count, with no "(", passes.
    for (; i < tokens.size(); ++i) {
        if (isSym(i, "("))
            ++depth;
        else if (isSym(i, ")"))
            --depth;
        else if (depth == 0 && isWord(i, "FROM"))
            break;
        else if (tokens[i].kind == TokenKind::Word && isSym(i + 1, "(")) {
            for (const char* a : aggregates)
                if (isWord(i, a))
                    return out;
        } else if (isWord(i, "SELECT"))
            return out; // sub-selects in the list: not one table's rows
    }
    // Without a FROM at depth 0 the select does not read one table.
    if (i >= tokens.size())
        return out;
    ++i; // FROM
    // table [ . table ] [AS] [alias]
    auto isName = [&](size_t k) {
        return k < tokens.size() && (tokens[k].kind == TokenKind::Word || tokens[k].kind == TokenKind::QuotedIdent);
    };
    // The table must be a word or a quoted identifier, so "FROM (SELECT ...)" stops here.
    if (!isName(i))
        return out;
    QString table = tokens[i].text;
    ++i;
    // Dotted parts are joined without their quotes: main."t 1" becomes main.t 1.
    while (isSym(i, ".") && isName(i + 1)) {
        table += QLatin1Char('.') + tokens[i + 1].text;
        i += 2;
    }
    QString alias;
    static const char* const clauseWords[] = {"WHERE", "ORDER", "LIMIT", "OFFSET", "FOR", "GROUP", "HAVING", "UNION",
                                              "INTERSECT", "EXCEPT", "JOIN", "INNER", "LEFT", "RIGHT", "FULL", "CROSS",
                                              "NATURAL", "WINDOW", "FETCH"};
    auto isClause = [&](size_t k) {
        for (const char* w : clauseWords)
            if (isWord(k, w))
                return true;
        return false;
    };
    if (isWord(i, "AS"))
        ++i;
    // A clause word in the alias position is taken as that clause, so "FROM t WHERE ..." has no
    // alias.
    if (isName(i) && !isClause(i)) {
        alias = tokens[i].text;
        ++i;
    }
    // What follows must keep the rows of that one table.
    depth = 0;
    // Everything after the alias is scanned at depth 0. Grouping, set operators, JOIN and WINDOW
    // are refused, as is a ";" with more tokens after it.
    for (size_t k = i; k < tokens.size(); ++k) {
        if (isSym(k, "("))
            ++depth;
        else if (isSym(k, ")"))
            --depth;
        if (depth != 0)
            continue;
        // A comma right after the table or alias means a second table in the FROM list (FROM a,
        // b).
        if (isSym(k, ",") && k == i)
            return out;
        if (isWord(k, "GROUP") || isWord(k, "HAVING") || isWord(k, "UNION") || isWord(k, "INTERSECT")
            || isWord(k, "EXCEPT") || isWord(k, "JOIN") || isWord(k, "WINDOW"))
            return out;
        if (isSym(k, ";") && k + 1 < tokens.size())
            return out;
    }
    // The first token after the alias must start a known clause or be ";". "FROM t x y" stops
    // here, because y is neither.
    if (i < tokens.size() && !isClause(i) && !isSym(i, ";"))
        return out;
    out.ok = true;
    out.table = table;
    // Without an alias, the last dotted part names the table: main.t gives t.
    out.alias = alias.isEmpty() ? table.section(QLatin1Char('.'), -1) : alias;
    return out;
}

} // namespace sqltext
