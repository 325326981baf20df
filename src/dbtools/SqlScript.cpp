#include "dbtools/SqlScript.h"

#include "platform/classlib/Cp1252.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/TextDecoding.h"
#include "platform/dbengine/Database.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>

namespace {

// ASCII, most of any script, is looked up; other characters ask Unicode.
constexpr bool asciiWordChar(char16_t u)
{
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '$';
}

struct AsciiClasses {
    bool word[128] = {};
    bool special[128] = {};
    bool structural[128] = {}; // what may start a quote, a comment or an end
    constexpr AsciiClasses()
    {
        for (char16_t u = 0; u < 128; ++u) {
            word[u] = asciiWordChar(u);
            structural[u] = u == '-' || u == '/' || u == '\'' || u == '"' || u == ';' || u == '[' || u == '`' || u == '{'
                            || u == '$';
            special[u] = word[u] || structural[u];
        }
    }
};
constexpr AsciiClasses g_ascii;

inline bool isWordChar(QChar c)
{
    const char16_t u = c.unicode();
    return u < 128 ? g_ascii.word[u] : c.isLetterOrNumber();
}

// Splits one script; keeps track of the words of the statement under way
// to know a trigger body, whose inner ";" belong to it.
class ScriptSplitter {
public:
    explicit ScriptSplitter(const QString& text) : m_text(text) {}

    QStringList run()
    {
        const qsizetype n = m_text.size();
        qsizetype i = 0;
        while (i < n) {
            const QChar c = m_text[i];
            const QChar next = i + 1 < n ? m_text[i + 1] : QChar();
            if ((c == QLatin1Char('-') && next == QLatin1Char('-')) || (c == QLatin1Char('/') && next == QLatin1Char('/'))
                || (c == QLatin1Char('{') && atLineStart(i))) {
                i = skipLineComment(i);
            } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
                i = skipBlockComment(i);
            } else if (c == QLatin1Char('[') || c == QLatin1Char('`')) {
                // SQLite's other quoted names: [a;b] and `a;b`.
                i = skipQuoted(i, c == QLatin1Char('[') ? QLatin1Char(']') : c, false);
            } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                const bool backslashes = c == QLatin1Char('\'') && i > 0 && (m_text[i - 1] == QLatin1Char('E') || m_text[i - 1] == QLatin1Char('e'))
                                         && (i < 2 || !isWordChar(m_text[i - 2]));
                i = skipQuoted(i, c, backslashes);
            } else if (c == QLatin1Char('$') && (i == 0 || !isWordChar(m_text[i - 1])) && dollarTagAt(i) > 0) {
                i = skipDollarQuoted(i);
            } else if (c == QLatin1Char(';') && m_blockDepth == 0) {
                finishStatement(i);
                ++i;
                m_copiedTo = i;
            } else if (!wordsMatter()) {
                // Past the words that may open a body, only what starts a
                // quote, a comment or the statement's end changes anything.
                ++i;
                while (i < n && !isStructural(m_text[i]))
                    ++i;
            } else if (isWordChar(c)) {
                qsizetype end = i;
                while (end < n && isWordChar(m_text[end]))
                    ++end;
                noteWord(QStringView(m_text).mid(i, end - i));
                i = end;
            } else {
                // A run of blanks and symbols goes over in one piece.
                ++i;
                while (i < n && !isSpecial(m_text[i]))
                    ++i;
            }
        }
        finishStatement(n);
        return m_statements;
    }

private:
    qsizetype skipLineComment(qsizetype i)
    {
        const qsizetype start = i;
        while (i < m_text.size() && m_text[i] != QLatin1Char('\n') && m_text[i] != QLatin1Char('\r'))
            ++i;
        replaceByBlank(start, i);
        return i;
    }

    // The text from m_copiedTo to `start` goes over as it stands, the
    // comment from `start` to `end` as one blank.
    void replaceByBlank(qsizetype start, qsizetype end)
    {
        m_current += QStringView(m_text).mid(m_copiedTo, start - m_copiedTo);
        m_current += QLatin1Char(' ');
        m_copiedTo = end;
    }

    // Whether only blanks stand between the line's start and i.
    bool atLineStart(qsizetype i) const
    {
        while (i > 0 && (m_text[i - 1] == QLatin1Char(' ') || m_text[i - 1] == QLatin1Char('\t')))
            --i;
        return i == 0 || m_text[i - 1] == QLatin1Char('\n') || m_text[i - 1] == QLatin1Char('\r');
    }

    // Block comments nest as PostgreSQL reads them ("/* a /* b */ c */").
    // One never closed is noted: the rest of the script is not run unseen.
    qsizetype skipBlockComment(qsizetype i)
    {
        const qsizetype start = i;
        int depth = 0;
        const qsizetype n = m_text.size();
        while (i + 1 < n) {
            if (m_text[i] == QLatin1Char('/') && m_text[i + 1] == QLatin1Char('*')) {
                ++depth;
                i += 2;
            } else if (m_text[i] == QLatin1Char('*') && m_text[i + 1] == QLatin1Char('/')) {
                i += 2;
                if (--depth == 0)
                    break;
            } else {
                ++i;
            }
        }
        if (depth > 0) {
            replaceByBlank(start, n);
            if (m_unclosedComment < 0)
                m_unclosedComment = start;
            return n;
        }
        replaceByBlank(start, i);
        return i;
    }

public:
    // Where a "/*" opened that no "*/" closes, or -1.
    qsizetype unclosedComment() const { return m_unclosedComment; }

private:
    qsizetype skipQuoted(qsizetype i, QChar quote, bool backslashes)
    {
        ++i;
        while (i < m_text.size()) {
            if (backslashes && m_text[i] == QLatin1Char('\\')) {
                i += 2;
                continue;
            }
            if (m_text[i] == quote) {
                if (i + 1 < m_text.size() && m_text[i + 1] == quote) {
                    i += 2; // a doubled quote stands for itself
                    continue;
                }
                ++i;
                break;
            }
            ++i;
        }
        return std::min(i, m_text.size());
    }

    // The length of a dollar tag ("$$", "$body$") starting at i, or 0.
    qsizetype dollarTagAt(qsizetype i) const
    {
        qsizetype j = i + 1;
        if (j < m_text.size() && m_text[j].isDigit())
            return 0; // a positional parameter ($1)
        while (j < m_text.size() && (m_text[j].isLetterOrNumber() || m_text[j] == QLatin1Char('_')))
            ++j;
        return j < m_text.size() && m_text[j] == QLatin1Char('$') ? j - i + 1 : 0;
    }

    qsizetype skipDollarQuoted(qsizetype i)
    {
        const QString tag = m_text.mid(i, dollarTagAt(i));
        const qsizetype close = m_text.indexOf(tag, i + tag.size());
        return close < 0 ? m_text.size() : close + tag.size();
    }

    // Characters that may start something other than plain text.
    static bool isSpecial(QChar c)
    {
        const char16_t u = c.unicode();
        return u < 128 ? g_ascii.special[u] : c.isLetterOrNumber();
    }

    static bool isStructural(QChar c)
    {
        const char16_t u = c.unicode();
        return u < 128 && g_ascii.structural[u];
    }

    // Whether noteWord may still change anything in this statement: the
    // first word, the few after CREATE, and every word of a body.
    bool wordsMatter() const
    {
        return m_wordCount == 0 || m_body != Body::None || (m_startsWithCreate && m_wordCount < 4);
    }

    static bool is(QStringView word, QLatin1String keyword)
    {
        return word.compare(keyword, Qt::CaseInsensitive) == 0;
    }

    // Bodies whose ";" do not end the statement: a trigger's BEGIN ... END
    // and a PostgreSQL routine's BEGIN ATOMIC ... END, with the CASE ... END
    // inside them. A trigger's body is looked for only after "ON" and its
    // table, so a trigger (or table) named "begin" or "case" opens none.
    void noteWord(QStringView word)
    {
        ++m_wordCount;
        const bool previousBegin = m_previousBegin;
        m_previousBegin = false;
        if (m_wordCount == 1) {
            m_startsWithCreate = is(word, QLatin1String("CREATE"));
            return;
        }
        if (m_startsWithCreate && m_wordCount <= 4 && m_body == Body::None) {
            if (is(word, QLatin1String("TRIGGER"))) {
                m_body = Body::Trigger;
                m_triggerPhase = TriggerPhase::Head;
                return;
            }
            if (is(word, QLatin1String("FUNCTION")) || is(word, QLatin1String("PROCEDURE"))) {
                m_body = Body::Routine;
                return;
            }
        }
        if (m_body == Body::Trigger && m_triggerPhase != TriggerPhase::Body) {
            if (m_triggerPhase == TriggerPhase::Head && is(word, QLatin1String("ON")))
                m_triggerPhase = TriggerPhase::Table;
            else if (m_triggerPhase == TriggerPhase::Table)
                m_triggerPhase = TriggerPhase::Body; // the table's name (or its schema)
            return;
        }
        if (m_body == Body::Routine && m_blockDepth == 0) {
            if (previousBegin && is(word, QLatin1String("ATOMIC")))
                ++m_blockDepth;
            m_previousBegin = is(word, QLatin1String("BEGIN"));
            return;
        }
        if (m_body == Body::None)
            return;
        if ((m_body == Body::Trigger && is(word, QLatin1String("BEGIN"))) || is(word, QLatin1String("CASE")))
            ++m_blockDepth;
        else if (is(word, QLatin1String("END")) && m_blockDepth > 0)
            --m_blockDepth;
    }

    // Ends the statement at `end`. A statement without comments is taken
    // from the script in one piece.
    void finishStatement(qsizetype end)
    {
        const QStringView rest = QStringView(m_text).mid(m_copiedTo, end - m_copiedTo);
        QString statement;
        if (m_current.isEmpty()) {
            statement = rest.trimmed().toString();
        } else {
            m_current += rest;
            statement = m_current.trimmed();
            m_current.clear();
        }
        if (!statement.isEmpty())
            m_statements << statement;
        m_wordCount = 0;
        m_startsWithCreate = m_previousBegin = false;
        m_body = Body::None;
        m_triggerPhase = TriggerPhase::Head;
        m_blockDepth = 0;
    }

    enum class Body { None, Trigger, Routine };
    enum class TriggerPhase { Head, Table, Body };

    const QString& m_text;
    // The statement under way is m_current (the text up to its last
    // comment) followed by the script from m_copiedTo on.
    QString m_current;
    qsizetype m_copiedTo = 0;
    QStringList m_statements;
    int m_wordCount = 0;
    bool m_startsWithCreate = false;
    bool m_previousBegin = false;
    Body m_body = Body::None;
    TriggerPhase m_triggerPhase = TriggerPhase::Head;
    int m_blockDepth = 0;
    qsizetype m_unclosedComment = -1;
};

} // namespace

QStringList SplitSqlScript(const QString& script, QString* problem)
{
    ScriptSplitter splitter(script);
    QStringList statements = splitter.run();
    if (problem) {
        problem->clear();
        if (splitter.unclosedComment() >= 0) {
            const qsizetype at = splitter.unclosedComment();
            const qsizetype line = QStringView(script).left(at).count(QLatin1Char('\n')) + 1;
            *problem = QStringLiteral("The comment opened by \"/*\" on line %1 is never closed: the script from there "
                                      "on would not run.")
                           .arg(line);
        }
    }
    return statements;
}

bool IsSelectStatement(const QString& statement)
{
    const QString s = statement.trimmed();
    return s.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive)
           && (s.size() == 6 || !isWordChar(s[6]));
}

QString TransactionControlProblem(const QStringList& statements)
{
    static const QRegularExpression control(
        QStringLiteral("^(BEGIN|COMMIT|END|ABORT|START\\s+TRANSACTION|PREPARE\\s+TRANSACTION|"
                       "ROLLBACK(?!\\s+(TRANSACTION\\s+|WORK\\s+)?TO\\b))\\b"),
        QRegularExpression::CaseInsensitiveOption);
    // Only a statement beginning with one of these words can match: the
    // others (most of a long script) skip the expression.
    static const QLatin1String firstWords[] = {QLatin1String("BEGIN"), QLatin1String("COMMIT"), QLatin1String("END"),
                                               QLatin1String("ABORT"), QLatin1String("START"), QLatin1String("PREPARE"),
                                               QLatin1String("ROLLBACK")};
    auto mayControl = [](const QString& statement) {
        const QStringView s = QStringView(statement).trimmed();
        if (s.isEmpty() || !QStringView(u"ABCEPRSabceprs").contains(s.front()))
            return false;
        return std::any_of(std::begin(firstWords), std::end(firstWords),
                           [s](QLatin1String w) { return s.startsWith(w, Qt::CaseInsensitive); });
    };
    for (int i = 0; i < statements.size(); ++i)
        if (mayControl(statements[i]) && control.match(statements[i].trimmed()).hasMatch())
            return QStringLiteral("Statement %1 of %2 controls the transaction (%3): the script runs as one transaction "
                                  "of its own, kept whole or not at all. Nothing was run.")
                .arg(i + 1)
                .arg(statements.size())
                .arg(statements[i].trimmed().section(QLatin1Char(' '), 0, 1));
    return QString();
}

TScriptRunResult RunSqlScript(TDatabase& database, const QStringList& statements, const std::function<bool()>& cancelled)
{
    TScriptRunResult result;
    if (const QString problem = TransactionControlProblem(statements); !problem.isEmpty()) {
        result.refused = true;
        result.message = problem;
        return result;
    }
    try {
        database.StartTransaction();
        result.transaction = database.InTransaction();
    } catch (const Exception&) {
        result.transaction = false; // the driver has none: statements run one by one
    }
    for (int i = 0; i < statements.size(); ++i) {
        try {
            if (i > 0) {
                if (DbConnection* connection = database.connectionIfOpen())
                    connection->waitBetweenStatements();
                if (cancelled && cancelled())
                    throw EDatabaseError(DbConnection::cancelledMessage());
            }
            database.ExecuteOnce(statements[i]);
            ++result.executed;
        } catch (const Exception& e) {
            result.failedStatement = i + 1;
            result.message = e.message();
            if (result.transaction) {
                try {
                    database.Rollback();
                } catch (const Exception&) {
                }
            }
            return result;
        }
    }
    if (result.transaction) {
        try {
            database.Commit();
        } catch (const Exception& e) {
            result.commitFailed = true;
            result.message = e.message();
            try {
                if (database.InTransaction())
                    database.Rollback();
            } catch (const Exception&) {
            }
            return result;
        }
    }
    result.ok = true;
    return result;
}

QString ScriptFailureText(const TScriptRunResult& result, int statementCount)
{
    if (result.refused)
        return result.message;
    if (result.commitFailed)
        return QStringLiteral("The script could not be committed:\n%1\nNone of its changes were kept.").arg(result.message);
    QString text = QStringLiteral("Statement %1 of %2 failed:\n%3").arg(result.failedStatement).arg(statementCount).arg(result.message);
    if (result.transaction)
        text += QStringLiteral("\nThe script was rolled back: none of its changes were kept.");
    else if (result.executed > 0)
        text += QStringLiteral("\nThe %1 statement(s) before it stay done.").arg(result.executed);
    return text;
}

QString ScriptConfirmText(int statementCount)
{
    return QStringLiteral("Do You want to execute the SQL Operation?\n%1 statement(s) will run.").arg(statementCount);
}

QString DecodeScriptFile(const QByteArray& bytes)
{
    return DecodeTextBytes(bytes);
}
