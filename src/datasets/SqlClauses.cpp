#include "datasets/SqlClauses.h"

#include "platform/classlib/DateTime.h"
#include "platform/classlib/NumberFormat.h"
#include "platform/dbengine/DbDateTime.h"
#include "platform/dbengine/SqlText.h"

#include <QRegularExpression>

namespace enhsql {
namespace {

using sqltext::Token;
using sqltext::TokenKind;

bool isWord(const Token& t, const char* word)
{
    return t.kind == TokenKind::Word && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool isSymbol(const Token& t, const char* symbol) { return t.kind == TokenKind::Symbol && t.text == QLatin1String(symbol); }

// Words that end an ORDER BY clause at the outer level.
bool endsOrderBy(const Token& t)
{
    return isWord(t, "LIMIT") || isWord(t, "OFFSET") || isWord(t, "FETCH") || isWord(t, "FOR");
}

} // namespace

OrderByPlace FindOuterOrderBy(const QString& sql)
{
    OrderByPlace place;
    const std::vector<Token> tokens = sqltext::Tokenize(sql);
    // The end of the statement: before trailing ";" tokens.
    size_t count = tokens.size();
    while (count > 0 && isSymbol(tokens[count - 1], ";"))
        --count;
    const qsizetype statementEnd = count == 0 ? 0 : tokens[count - 1].start + tokens[count - 1].length;
    place.insertAt = statementEnd;

    int depth = 0;
    qsizetype tailStart = -1; // a LIMIT ... clause at the outer level after the last FROM
    for (size_t i = 0; i < count; ++i) {
        const Token& t = tokens[i];
        if (isSymbol(t, "(")) {
            ++depth;
            continue;
        }
        if (isSymbol(t, ")")) {
            depth = std::max(0, depth - 1);
            continue;
        }
        if (depth != 0)
            continue;
        if (isWord(t, "ORDER") && i + 1 < count && isWord(tokens[i + 1], "BY")) {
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
        if (isWord(t, "SELECT") || isWord(t, "UNION") || isWord(t, "EXCEPT") || isWord(t, "INTERSECT"))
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
    const QString head = sql.left(cut);
    QString tail = sqltext::TrimStatement(sql.mid(tailFrom));
    // Keep the head as written (its lines stay as they were), without the
    // blanks that stood before the clause.
    qsizetype headEnd = head.size();
    while (headEnd > 0 && head[headEnd - 1].isSpace())
        --headEnd;
    QString out = head.left(headEnd);
    if (!keys.trimmed().isEmpty())
        out += QStringLiteral("\r\nORDER BY ") + keys.trimmed();
    if (!tail.isEmpty())
        out += QStringLiteral("\r\n") + tail;
    return out;
}

QString StripOuterOrderBy(const QString& sql)
{
    return sqltext::TrimStatement(ReplaceOuterOrderBy(sqltext::TrimStatement(sql), QString()));
}

QString CountStatement(const QString& sql)
{
    return QStringLiteral("SELECT COUNT(*) FROM (%1) qv_count").arg(StripOuterOrderBy(sql));
}

bool IsValidFieldReference(const QString& text)
{
    static const QRegularExpression part(
        QStringLiteral(R"((?:[\p{L}_][\p{L}\p{N}_$#]*|"(?:[^"]|"")+"|\[[^\]]+\]))"));
    static const QRegularExpression whole(QStringLiteral("^%1(?:\\.%1)*$").arg(part.pattern()));
    return !text.isEmpty() && whole.match(text).hasMatch();
}

std::optional<QString> NormalizeOperator(const QString& op)
{
    static const QStringList symbols{QStringLiteral("="), QStringLiteral(">"), QStringLiteral("<"),
                                     QStringLiteral(">="), QStringLiteral("<="), QStringLiteral("<>")};
    if (symbols.contains(op))
        return op;
    const QString upper = op.toUpper();
    if (upper == QLatin1String("IS") || upper == QLatin1String("LIKE"))
        return upper;
    return std::nullopt;
}

QString UnquoteSqlText(const QString& quoted)
{
    QString inner = quoted.mid(1, quoted.size() - 2);
    inner.replace(QStringLiteral("''"), QStringLiteral("'"));
    return inner;
}

namespace {

std::optional<Operand> monthFirstDate(const QString& text)
{
    static const QRegularExpression shape(QStringLiteral(R"(^\d{2}/\d{2}/\d{4}(?: \d{1,2}:\d{2}(?::\d{2})?)?$)"));
    if (!shape.match(text).hasMatch())
        return std::nullopt;
    auto value = dbdt::parseMonthFirst(text);
    if (!value)
        return std::nullopt;
    const bool hasTime = text.contains(QLatin1Char(':'));
    return Operand{Operand::Value, Variant::fromDateTime(*value), hasTime ? ftDateTime : ftDate};
}

std::optional<Operand> number(const QString& text)
{
    static const QRegularExpression integer(QStringLiteral(R"(^[+-]?\d{1,18}$)"));
    static const QRegularExpression decimal(QStringLiteral(R"(^[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?$)"));
    if (integer.match(text).hasMatch())
        return Operand{Operand::Value, Variant(text.toLongLong()), ftLargeint};
    if (decimal.match(text).hasMatch())
        return Operand{Operand::Value, Variant(text.toDouble()), ftFloat};
    double value = 0;
    if (FormatSettings().DecimalSeparator != QLatin1Char('.') && TryStrToFloat(text, value))
        return Operand{Operand::Value, Variant(value), ftFloat};
    return std::nullopt;
}

} // namespace

std::optional<Operand> OperandFromText(const QString& raw)
{
    const QString text = raw.trimmed();
    if (text.startsWith(QLatin1Char('\''))) {
        if (text.size() < 2 || !text.endsWith(QLatin1Char('\'')))
            return std::nullopt;
        const QString inner = UnquoteSqlText(text);
        if (auto date = monthFirstDate(inner))
            return date;
        return Operand{Operand::Value, Variant(inner), ftString};
    }
    const QString upper = text.toUpper().simplified();
    if (upper == QLatin1String("NULL"))
        return Operand{Operand::Null, Variant(), ftUnknown};
    if (upper == QLatin1String("NOT NULL"))
        return Operand{Operand::NotNull, Variant(), ftUnknown};
    if (upper == QLatin1String("TRUE") || upper == QLatin1String("FALSE"))
        return Operand{Operand::Value, Variant(upper == QLatin1String("TRUE")), ftBoolean};
    if (auto n = number(text))
        return n;
    return Operand{Operand::Value, Variant(text), ftString};
}

Operand OperandFromAskedDate(const QString& raw, TFieldType type)
{
    const QString text = raw.trimmed();
    TDateTime value = 0;
    if (type == ftTime) {
        if (TryStrToTime(text, value))
            return Operand{Operand::Value, Variant::fromDateTime(value), ftTime};
    } else {
        if (auto date = monthFirstDate(text))
            return Operand{Operand::Value, date->value, type == ftDate ? ftDate : ftDateTime};
        if ((type == ftDate ? TryStrToDate(text, value) : TryStrToDateTime(text, value)))
            return Operand{Operand::Value, Variant::fromDateTime(value), type};
        if (auto iso = dbdt::parseIso(text))
            return Operand{Operand::Value, Variant::fromDateTime(*iso), type};
    }
    return Operand{Operand::Value, Variant(text), ftString};
}

} // namespace enhsql
