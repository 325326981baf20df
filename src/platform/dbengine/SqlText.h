#pragma once
// Reading SQL texts without a full parser: a tokenizer that knows quotes,
// quoted identifiers, comments and PostgreSQL's dollar quotes; the named
// parameters (":NAME") of a text; whether a text holds more than one
// statement; and whether a select reads one table only (live editing).

#include <QString>
#include <QStringList>
#include <vector>

namespace sqltext {

enum class TokenKind { Word, QuotedIdent, String, Number, Param, Symbol, End };

struct Token {
    TokenKind kind = TokenKind::End;
    qsizetype start = 0;
    qsizetype length = 0;
    QString text; // words and symbols as written; identifiers unquoted; param names
};

// Whether a token is the word (in any case) or the symbol.
inline bool IsWord(const Token& t, const char* word)
{
    // Texts of other lengths never match (case is folded unit by unit).
    const QLatin1String w(word);
    return t.kind == TokenKind::Word && t.text.size() == w.size() && t.text.compare(w, Qt::CaseInsensitive) == 0;
}
inline bool IsSymbol(const Token& t, const char* symbol) { return t.kind == TokenKind::Symbol && t.text == QLatin1String(symbol); }

// All tokens of a text (comments and blanks dropped).
// At most `maxTokens` tokens are read (the rest of the text is left unread).
std::vector<Token> Tokenize(const QString& sql, size_t maxTokens = size_t(-1));

// True when the text holds a second statement after a ";" (a trailing
// ";" and comments alone do not count).
bool HasSeveralStatements(const QString& sql);
// The text without trailing blanks, comments and ";".
QString TrimStatement(const QString& sql);
// True when the text is only blanks and comments.
bool IsBlank(const QString& sql);

// The parameter names of a text in order of appearance (repeats kept), and
// the text with each parameter replaced by marker(n), n counted from 1.
struct ParamText {
    QStringList names;
    QString sql;
};
template <class Marker>
ParamText ReplaceParams(const QString& sql, Marker marker);
QStringList ParamNames(const QString& sql);

// A select that reads one table: its table as written (dotted parts joined
// by "."), the table's alias (or the table's own last name part) and where
// its select list starts, so a hidden key column can be put in front.
struct SingleTableSelect {
    bool ok = false;
    QString table;
    QString alias;
    qsizetype selectListStart = 0;
};
SingleTableSelect AnalyzeSelect(const QString& sql);

// True when the text, blanks and comments skipped, starts with the word.
bool StartsWithWord(const QString& sql, const QString& word);

} // namespace sqltext

template <class Marker>
sqltext::ParamText sqltext::ReplaceParams(const QString& sql, Marker marker)
{
    // Every parameter starts with ":": without one the text stays as it is.
    if (!sql.contains(QLatin1Char(':')))
        return ParamText{{}, sql};
    ParamText out;
    qsizetype last = 0;
    for (const Token& t : Tokenize(sql)) {
        if (t.kind != TokenKind::Param)
            continue;
        out.sql += QStringView(sql).mid(last, t.start - last);
        out.names.append(t.text);
        out.sql += marker(int(out.names.size()));
        last = t.start + t.length;
    }
    out.sql += QStringView(sql).mid(last);
    return out;
}
