#include "dbtools/batch/SelectOnly.h"

#include "platform/dbengine/SqlText.h"

namespace {

bool isWord(const sqltext::Token& t, const char* word)
{
    return t.kind == sqltext::TokenKind::Word && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool changesData(const sqltext::Token& t)
{
    for (const char* w : {"INSERT", "UPDATE", "DELETE", "MERGE", "INTO", "TRUNCATE", "DROP", "CREATE", "ALTER"})
        if (isWord(t, w))
            return true;
    return false;
}

} // namespace

bool IsSelectOnly(const QString& sql)
{
    using sqltext::TokenKind;
    if (sqltext::HasSeveralStatements(sql))
        return false;
    const std::vector<sqltext::Token> tokens = sqltext::Tokenize(sql);
    size_t i = 0;
    while (i < tokens.size() && tokens[i].kind == TokenKind::Symbol && tokens[i].text == QLatin1String("("))
        ++i; // "(SELECT ...) UNION (SELECT ...)"
    if (i >= tokens.size())
        return false;
    const bool with = isWord(tokens[i], "WITH");
    if (!with && !isWord(tokens[i], "SELECT"))
        return false;
    // SELECT ... INTO makes a table; a WITH part may change rows
    // (PostgreSQL's data-modifying common table expressions). Both are
    // bare words: names that hold them are single words of their own.
    int depth = 0;
    bool mainSelect = !with;
    for (; i < tokens.size(); ++i) {
        const sqltext::Token& t = tokens[i];
        if (t.kind == TokenKind::Symbol && t.text == QLatin1String("("))
            ++depth;
        else if (t.kind == TokenKind::Symbol && t.text == QLatin1String(")"))
            --depth;
        else if (changesData(t))
            return false;
        else if (with && depth == 0 && isWord(t, "SELECT"))
            mainSelect = true;
    }
    return mainSelect;
}
