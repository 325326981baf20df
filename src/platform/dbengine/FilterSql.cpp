/*
 * Translates a parsed client filter into a parameterized SQL condition for SQLite or PostgreSQL
 * connections, and wraps a statement so the server applies that condition. Translate hands the
 * filter's Term tree to a Translator. The Translator walks the tree recursively, turns each node
 * into a parenthesized fragment, and appends every literal to its params vector, numbering each
 * placeholder after the ones before it. Any node the client and server could judge differently
 * makes the whole walk return nothing, so the caller keeps filtering on the client.
 * FilteredStatement nests the statement as a subquery and moves its outer ORDER BY outside,
 * rewriting each key through rewriteKey over the result columns.
 */
#include "platform/dbengine/FilterSql.h"

#include "platform/dbengine/DbDateTime.h"
#include "platform/dbengine/FilterExpression.h"
#include "platform/dbengine/OrderByClause.h"
#include "platform/dbengine/SqlText.h"

namespace filtersql {
namespace {

using Term = FilterExpression::Term;
using Op = Term::Op;

// The dialects the translator writes for; every choice that differs between them branches on
// sqlite().
enum class Dialect { Sqlite, Postgres };
// How the client compares values of a field.
enum class Kind { Text, Number, Date, Time, Boolean, Other };

// Driver names are compared exactly, case included; any other name gives nothing, and Translate
// then gives nothing.
std::optional<Dialect> dialectOf(const DbConnection& c)
{
    const QString name = c.driverName();
    if (name == QLatin1String("SQLITE") || name == QLatin1String("STANDARD"))
        return Dialect::Sqlite;
    if (name == QLatin1String("POSTGRESQL"))
        return Dialect::Postgres;
    return std::nullopt;
}

// Groups field types by how both sides compare them. Kind::Other makes every compare on the field
// untranslatable. Named types are settled by the switch first, then integer, float, currency and
// BCD types fall to Number, so an ftCurrency field compares as a plain number.
Kind kindOf(TFieldType t, Dialect d)
{
    switch (t) {
    case ftString: case ftWideString: case ftMemo: case ftFmtMemo:
        return Kind::Text;
    case ftFixedChar:
        // PostgreSQL compares blank-padded texts without their trailing
        // blanks; the client compares them as read.
        return d == Dialect::Sqlite ? Kind::Text : Kind::Other;
    case ftDate: case ftDateTime:
        return Kind::Date;
    case ftTime:
        return Kind::Time;
    case ftBoolean:
        return Kind::Boolean;
    default:
        break;
    }
    if (IsIntegerType(t) || t == ftFloat || t == ftCurrency || t == ftBCD)
        return Kind::Number;
    return Kind::Other;
}

// Each operator text carries its surrounding spaces, so callers concatenate operands without
// adding any; the final return runs only for a value outside the enum.
const char* opText(Op op)
{
    switch (op) {
    case Op::Eq: return " = ";
    case Op::Ne: return " <> ";
    case Op::Lt: return " < ";
    case Op::Gt: return " > ";
    case Op::Le: return " <= ";
    case Op::Ge: return " >= ";
    }
    return " = ";
}

// The operator with its operands swapped: "5 < F" is "F > 5".
Op mirrored(Op op)
{
    switch (op) {
    case Op::Lt: return Op::Gt;
    case Op::Gt: return Op::Lt;
    case Op::Le: return Op::Ge;
    case Op::Ge: return Op::Le;
    default: return op;
    }
}

// Only Eq and Ne are not orderings; texts, booleans and some date cases refuse the other four.
bool isOrdering(Op op) { return op != Op::Eq && op != Op::Ne; }

// Case-insensitive compares are translated only for ASCII texts, where the server's lower() and
// the client's toLower() fold alike.
bool isAscii(const QString& s)
{
    for (QChar c : s)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// The client orders texts by UTF-16 code units, the servers (binary, "C")
// by code points: the two agree unless a surrogate meets a character from
// U+E000 up, so an order compare with such a literal stays on the client.
bool ordersAlike(const QString& s)
{
    // Refuses any unit from 0xD800 up, which covers both the surrogates and the characters from
    // U+E000 that could meet them; "abc" passes.
    for (QChar c : s)
        if (c.unicode() >= 0xD800)
            return false;
    return true;
}

// Literal types accepted against a Number field; a text such as '5' is refused rather than
// converted.
bool isNumber(const Variant& v)
{
    switch (v.type()) {
    case TVarType::SmallInt: case TVarType::Integer: case TVarType::Int64: case TVarType::Single: case TVarType::Double:
        return true;
    default:
        return false;
    }
}

// Picks the PostgreSQL cast: integral literals become bigint, the others double precision.
bool isIntegral(const Variant& v)
{
    return v.type() == TVarType::SmallInt || v.type() == TVarType::Integer || v.type() == TVarType::Int64;
}

// A date, time or date-time literal as the client reads it for a date field.
struct DateLiteral {
    // Day count from the dbdt parsers; hasTime and the "24:00" check treat its fraction as the
    // time of day.
    double value = 0;
    bool timeOnly = false;
    bool hasTime = false;
};

std::optional<DateLiteral> readDate(const QString& text)
{
    DateLiteral d;
    const QString t = text.trimmed();
    // A colon in third place, as in "10:30", marks a time without a date; this test runs on the
    // trimmed text, while the parsers get the text as given.
    d.timeOnly = t.size() >= 3 && t[2] == QLatin1Char(':');
    auto v = dbdt::parseIso(text);
    if (!v)
        v = dbdt::parseMonthFirst(text);
    // Other forms the client reads through the locale: left to it.
    if (!v || *v < 0)
        return std::nullopt;
    d.value = *v;
    // A time-only literal has a time even at midnight; otherwise a whole count such as 45000.0 is
    // a plain date and 45000.5 one with a time.
    d.hasTime = d.timeOnly || *v != double(qint64(*v));
    return d;
}

// One Translator serves one Translate call. params grows as literals are bound, so placeholder
// numbers follow the order in which term() visits operands, and the fragment and params belong
// together.
class Translator {
public:
    Translator(const std::vector<FieldColumn>& fields, const DbConnection& conn, Dialect dialect, bool caseInsensitive,
               bool partial, int firstParam)
        : m_fields(fields), m_conn(conn), m_dialect(dialect), m_ci(caseInsensitive), m_partial(partial), m_first(firstParam)
    {
    }

    // Returns nothing as soon as any sub-term fails, so a filter translates whole or not at all;
    // for And and Or the second side is skipped when the first fails.
    std::optional<QString> term(const Term& t)
    {
        switch (t.kind) {
        case Term::Kind::And:
        case Term::Kind::Or: {
            auto a = term(t.terms[0]);
            auto b = a ? term(t.terms[1]) : std::nullopt;
            if (!b)
                return std::nullopt;
            return QLatin1Char('(') + *a + (t.kind == Term::Kind::And ? QLatin1String(" AND ") : QLatin1String(" OR ")) + *b
                   + QLatin1Char(')');
        }
        case Term::Kind::Not: {
            auto a = term(t.terms[0]);
            return a ? std::optional<QString>(negated(*a)) : std::nullopt;
        }
        case Term::Kind::IsNull: {
            const Term::Operand& x = t.operands[0];
            // A literal operand is settled now: IS NULL yields (1 = 1) when isEmptyOrNull holds
            // for it and (1 = 0) otherwise, and IS NOT NULL flips the result.
            if (x.field < 0)
                return constant(x.literal.isEmptyOrNull() != t.negate);
            const FieldColumn* f = field(x);
            if (!f)
                return std::nullopt;
            return QLatin1Char('(') + column(*f) + (t.negate ? QLatin1String(" IS NOT NULL)") : QLatin1String(" IS NULL)"));
        }
        case Term::Kind::Compare:
            return compare(t.op, t.operands[0], t.operands[1]);
        case Term::Kind::Like:
            return like(t.operands[0], t.operands[1], t.negate);
        case Term::Kind::In: {
            QStringList parts;
            // Each item becomes the equality compare() writes for "value = item", joined by OR; F
            // IN (1, 2) gives ((F = p) OR (F = p)) with two binds, and one untranslatable item
            // drops the whole term.
            for (size_t i = 1; i < t.operands.size(); ++i) {
                auto eq = compare(Op::Eq, t.operands[0], t.operands[i]);
                if (!eq)
                    return std::nullopt;
                parts << *eq;
            }
            const QString any = QLatin1Char('(') + parts.join(QLatin1String(" OR ")) + QLatin1Char(')');
            return t.negate ? negated(any) : any;
        }
        }
        return std::nullopt;
    }

    // Bound literals in placeholder order; Translate moves them into the Condition.
    std::vector<DbParam> params;

private:
    // The client's logic has two values where SQL has three: a condition
    // under NOT must be true or false, never NULL. Elsewhere NULL acts as
    // false, as the client's failed compare does.
    static QString negated(const QString& condition)
    {
        // When the condition is NULL the CASE yields 0, so the result is true, just as NOT of a
        // failed client compare is true.
        return QStringLiteral("(CASE WHEN %1 THEN 1 ELSE 0 END = 0)").arg(condition);
    }
    // Stands for a case settled without reading the row, such as a compare with an empty literal,
    // keeping the surrounding AND/OR shape intact.
    static QString constant(bool value) { return value ? QStringLiteral("(1 = 1)") : QStringLiteral("(1 = 0)"); }

    // Gives null for a literal operand, an index outside the list, or a field without a result
    // column; each caller then gives up.
    const FieldColumn* field(const Term::Operand& o) const
    {
        if (o.field < 0 || o.field >= int(m_fields.size()) || m_fields[size_t(o.field)].column.isEmpty())
            return nullptr;
        return &m_fields[size_t(o.field)];
    }
    Kind kind(const FieldColumn& f) const { return kindOf(f.type, m_dialect); }
    QString column(const FieldColumn& f) const { return m_conn.quoteIdentifier(f.column); }
    // The first bind gets placeholder m_first, the second m_first + 1, and so on.
    QString bind(const Variant& value, TFieldType type = ftUnknown)
    {
        params.push_back(DbParam{value, type});
        return m_conn.placeholder(m_first + int(params.size()) - 1);
    }
    bool sqlite() const { return m_dialect == Dialect::Sqlite; }

    // Texts compared by code point (binary), whatever the column's collation.
    QString binaryText(const QString& expr) const
    {
        // The collation goes on one side of the compare, which is enough for it to govern the
        // whole compare in both dialects.
        return expr + (sqlite() ? QStringLiteral(" COLLATE BINARY") : QStringLiteral(" COLLATE \"C\""));
    }
    // SQLite keeps dates as ISO texts (or day numbers); both sides are
    // brought to one canonical text that orders as the dates do.
    static QString sqliteDate(const QString& expr, Kind kind)
    {
        // strftime reads a number as a Julian day number, so adding the noted day zero's number
        // turns a stored day count into an instant; texts pass through for strftime to parse.
        const char* dayZero = kind == Kind::Time ? "2451544.5" : "2415018.5"; // 2000-01-01 / 1899-12-30
        return QStringLiteral("strftime('%Y-%m-%d %H:%M:%f', CASE WHEN typeof(%1) IN ('integer', 'real') THEN %1 + %2 ELSE %1 END)")
            .arg(expr, QLatin1String(dayZero));
    }
    // SQLite booleans as the driver reads them: numbers, or the usual words.
    static QString sqliteBool(const QString& expr)
    {
        // An integer column gives 0 or 1, a listed word 1 or 0; any other text, a real or a null
        // gives NULL, so the compare fails.
        return QStringLiteral("(CASE typeof(%1) WHEN 'integer' THEN (%1 <> 0) WHEN 'text' THEN "
                              "(CASE WHEN upper(%1) IN ('TRUE', 'T', 'Y', 'YES', '1', '.T.') THEN 1 "
                              "WHEN upper(%1) IN ('FALSE', 'F', 'N', 'NO', '0', '.F.') THEN 0 END) END)")
            .arg(expr);
    }

    // Sorts the operands into four cases: a NULL literal on either side, two literals (refused),
    // two fields, or a field with a literal. With the literal on the left the operator is
    // mirrored, so literalCompare always sees "field op literal". An empty literal gives (1 = 0).
    std::optional<QString> compare(Op op, const Term::Operand& left, const Term::Operand& right)
    {
        // "= NULL" and "<> NULL" test for null; any other compare with NULL fails.
        if (left.field < 0 && left.literal.isNull())
            return nullCompare(op, right);
        if (right.field < 0 && right.literal.isNull())
            return nullCompare(op, left);
        if (left.field < 0 && right.field < 0)
            return std::nullopt;
        if (left.field >= 0 && right.field >= 0)
            return fieldCompare(op, left, right);
        const bool literalRight = right.field < 0;
        const FieldColumn* f = field(literalRight ? left : right);
        if (!f)
            return std::nullopt;
        const Variant& literal = literalRight ? right.literal : left.literal;
        if (literal.isEmpty())
            return constant(false);
        return literalCompare(*f, literalRight ? op : mirrored(op), literal, literalRight);
    }

    std::optional<QString> nullCompare(Op op, const Term::Operand& other)
    {
        // F < NULL and the other orderings never hold, so they become (1 = 0); NULL against a
        // literal is settled here, so NULL <> 'x' gives (1 = 1).
        if (op != Op::Eq && op != Op::Ne)
            return constant(false);
        if (other.field < 0)
            return constant(other.literal.isEmptyOrNull() == (op == Op::Eq));
        const FieldColumn* f = field(other);
        if (!f)
            return std::nullopt;
        return QLatin1Char('(') + column(*f) + (op == Op::Eq ? QLatin1String(" IS NULL)") : QLatin1String(" IS NOT NULL)"));
    }

    std::optional<QString> fieldCompare(Op op, const Term::Operand& left, const Term::Operand& right)
    {
        const FieldColumn* a = field(left);
        const FieldColumn* b = field(right);
        if (!a || !b)
            return std::nullopt;
        // Both fields must fall into the same kind; a number field against a text field is refused
        // rather than converted.
        const Kind ka = kind(*a), kb = kind(*b);
        if (ka != kb)
            return std::nullopt;
        const QString x = column(*a), y = column(*b);
        auto core = fieldCompareCore(op, ka, x, y);
        // Orderings return core unchanged: a null on either side makes the SQL compare unknown,
        // which WHERE treats as false, like a failed client compare.
        if (!core || isOrdering(op))
            return core;
        // The client's rule for nulls: "F = G" holds when G is null and F
        // is too, "F <> G" when G is null and F is not; with F alone null
        // neither holds (SQL would leave both unknown).
        if (op == Op::Eq)
            return QStringLiteral("((%1 IS NULL AND %2 IS NULL) OR %3)").arg(y, x, *core);
        // %1 is G's column and %2 F's; F <> G with F = 3 and G null holds through the first
        // branch, where core alone would be NULL.
        return QStringLiteral("((%1 IS NULL AND %2 IS NOT NULL) OR %3)").arg(y, x, *core);
    }

    std::optional<QString> fieldCompareCore(Op op, Kind ka, const QString& x, const QString& y) const
    {
        switch (ka) {
        case Kind::Number:
            return QLatin1Char('(') + x + QLatin1String(opText(op)) + y + QLatin1Char(')');
        case Kind::Text:
            // Case folding beyond ASCII and the order of characters from
            // U+E000 up differ between client and server: only (in)equality.
            if (m_ci || isOrdering(op))
                return std::nullopt;
            return QLatin1Char('(') + binaryText(x) + QLatin1String(opText(op)) + y + QLatin1Char(')');
        case Kind::Date:
        case Kind::Time:
            // On SQLite both sides go through sqliteDate, so a text date and a stored day count
            // for the same instant compare as equal.
            if (sqlite())
                return QLatin1Char('(') + sqliteDate(x, ka) + QLatin1String(opText(op)) + sqliteDate(y, ka) + QLatin1Char(')');
            return QLatin1Char('(') + x + QLatin1String(opText(op)) + y + QLatin1Char(')');
        case Kind::Boolean:
            if (isOrdering(op))
                return std::nullopt;
            if (sqlite())
                return QLatin1Char('(') + sqliteBool(x) + QLatin1String(opText(op)) + sqliteBool(y) + QLatin1Char(')');
            return QLatin1Char('(') + x + QLatin1String(opText(op)) + y + QLatin1Char(')');
        case Kind::Other:
            break;
        }
        return std::nullopt;
    }

    // The operator arrives oriented as "field op literal"; literalRight only decides whether the
    // partial-compare rule applies, so a left-hand 'ab*' is compared whole.
    std::optional<QString> literalCompare(const FieldColumn& f, Op op, const Variant& literal, bool literalRight)
    {
        const QString col = column(f);
        switch (kind(f)) {
        case Kind::Text: {
            if (!literal.isText())
                return std::nullopt;
            const QString y = literal.toString();
            // With the partial compare "F = 'ab*'" (literal on the right)
            // matches the texts that start with "ab".
            if (m_partial && op == Op::Eq && literalRight && y.endsWith(QLatin1Char('*'))) {
                // For 'ab*' the prefix is 'ab' and the head is the column's first 2 characters;
                // the length counts code points through toUcs4 because substr and left count
                // characters, so a surrogate pair counts once.
                const QString prefix = y.chopped(1);
                if (m_ci && !isAscii(prefix))
                    return std::nullopt;
                const QString head = sqlite() ? QStringLiteral("substr(%1, 1, %2)").arg(col, QString::number(prefix.toUcs4().size()))
                                              : QStringLiteral("left(%1, %2)").arg(col, QString::number(prefix.toUcs4().size()));
                // Lowers both the head and the prefix; a non-ASCII prefix was already refused
                // above.
                if (m_ci)
                    return QStringLiteral("(lower(%1) = %2)").arg(head, bind(Variant(prefix.toLower())));
                return QStringLiteral("(%1 = %2)").arg(binaryText(head), bind(Variant(prefix)));
            }
            // Only orderings need ordersAlike; a binary equality agrees whatever the characters.
            if (isOrdering(op) && !ordersAlike(y))
                return std::nullopt;
            // lower() on the column and toLower() on the literal fold ASCII alike, and the
            // collation still keeps the compare of the folded texts binary.
            if (m_ci) {
                if (!isAscii(y))
                    return std::nullopt;
                return QLatin1Char('(') + binaryText(QStringLiteral("lower(%1)").arg(col)) + QLatin1String(opText(op))
                       + bind(Variant(y.toLower())) + QLatin1Char(')');
            }
            return QLatin1Char('(') + binaryText(col) + QLatin1String(opText(op)) + bind(Variant(y)) + QLatin1Char(')');
        }
        case Kind::Number: {
            if (!isNumber(literal))
                return std::nullopt;
            // Texts, booleans and dates were refused above; the literal is bound as it is.
            QString mark = bind(literal);
            // PostgreSQL reads an untyped parameter as the column's type.
            if (!sqlite())
                mark = QStringLiteral("CAST(%1 AS %2)").arg(mark, isIntegral(literal) ? QLatin1String("bigint") : QLatin1String("double precision"));
            return QLatin1Char('(') + col + QLatin1String(opText(op)) + mark + QLatin1Char(')');
        }
        case Kind::Date:
        case Kind::Time: {
            if (!literal.isText())
                return std::nullopt;
            auto d = readDate(literal.toString());
            // The literal must be a text the client reads as a date of the field's form: a time
            // for a Time field, a date or date-time for a Date field.
            if (!d || d->timeOnly != (kind(f) == Kind::Time))
                return std::nullopt;
            // "24:00" and later are a day or more: no time of day the
            // server holds compares with them as the client's does.
            if (d->timeOnly && d->value >= 1.0)
                return std::nullopt;
            // The literal is written back as ISO text, bound, and put through strftime, so both
            // sides reach one canonical text.
            if (sqlite()) {
                const QString text = dbdt::toIso(d->value, d->timeOnly ? ftTime : ftDateTime);
                return QLatin1Char('(') + sqliteDate(col, kind(f)) + QLatin1String(opText(op))
                       + QStringLiteral("strftime('%Y-%m-%d %H:%M:%f', %1)").arg(bind(Variant(text))) + QLatin1Char(')');
            }
            // The bound type follows the literal: time-only gives ftTime, a fraction gives
            // ftDateTime, a whole day count gives ftDate.
            const TFieldType type = d->timeOnly ? ftTime : d->hasTime ? ftDateTime : ftDate;
            return QLatin1Char('(') + col + QLatin1String(opText(op)) + bind(Variant::fromDateTime(d->value), type)
                   + QLatin1Char(')');
        }
        case Kind::Boolean: {
            // Only a TRUE/FALSE literal with = or <> translates.
            if (literal.type() != TVarType::Boolean || isOrdering(op))
                return std::nullopt;
            // Compares the driver's reading of the column, 1 or 0 or NULL, with the literal bound
            // as 1 or 0.
            if (sqlite())
                return QLatin1Char('(') + sqliteBool(col) + QLatin1String(opText(op)) + bind(Variant(literal.toBool() ? 1 : 0))
                       + QLatin1Char(')');
            return QLatin1Char('(') + col + QLatin1String(opText(op)) + bind(literal, ftBoolean) + QLatin1Char(')');
        }
        case Kind::Other:
            break;
        }
        return std::nullopt;
    }

    // The pattern must be a text literal over a Text field; an empty or null pattern gives (1 =
    // 0).
    std::optional<QString> like(const Term::Operand& value, const Term::Operand& pattern, bool negate)
    {
        const FieldColumn* f = field(value);
        if (!f || kind(*f) != Kind::Text || pattern.field >= 0)
            return std::nullopt;
        if (pattern.literal.isEmptyOrNull())
            return constant(false);
        if (!pattern.literal.isText())
            return std::nullopt;
        const QString p = pattern.literal.toString();
        // The client's "_" is one UTF-16 unit, the server's one character.
        // A NUL ends the pattern for SQLite and is refused by PostgreSQL;
        // the client matches it as a character.
        if (p.contains(QLatin1Char('_')) || p.contains(QChar(0)) || (m_ci && !isAscii(p)))
            return std::nullopt;
        const QString col = column(*f);
        QString match;
        // GLOB gets "*" for "%", and GLOB's own specials *, ? and [ are bracketed so they match
        // themselves; 'a%b*' becomes 'a*b[*]'. Case-insensitively both the column and the pattern
        // are lowered.
        if (sqlite()) {
            // GLOB: case-sensitive whatever the pragmas, with "*" for "%".
            QString glob;
            for (QChar c : m_ci ? p.toLower() : p) {
                if (c == QLatin1Char('%'))
                    glob += QLatin1Char('*');
                else if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('['))
                    glob += QLatin1Char('[') + c + QLatin1Char(']');
                else
                    glob += c;
            }
            match = QStringLiteral("%1 GLOB %2").arg(m_ci ? QStringLiteral("lower(%1)").arg(col) : col, bind(Variant(glob)));
        } else {
            QString escaped = p;
            // PostgreSQL's LIKE takes backslash as its escape, so each one is doubled to match a
            // backslash; '_' was refused above, and '%' keeps its meaning.
            escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
            match = QStringLiteral("%1 %2 %3").arg(col, m_ci ? QLatin1String("ILIKE") : QLatin1String("LIKE"), bind(Variant(escaped)));
        }
        // A null column fails NOT LIKE through the IS NOT NULL test instead of leaving SQL's
        // unknown.
        if (negate)
            return QStringLiteral("(%1 IS NOT NULL AND NOT (%2))").arg(col, match);
        return QLatin1Char('(') + match + QLatin1Char(')');
    }

    // m_fields and m_conn are references, so a Translator must not outlive the arguments given to
    // Translate.
    const std::vector<FieldColumn>& m_fields;
    const DbConnection& m_conn;
    Dialect m_dialect;
    bool m_ci;
    bool m_partial;
    int m_first;
};

// Keywords match case-insensitively; isName also accepts quoted identifiers, whose text is
// compared as the tokenizer gives it.
bool isWord(const sqltext::Token& t, const char* word)
{
    return t.kind == sqltext::TokenKind::Word && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}
bool isSymbol(const sqltext::Token& t, const char* s) { return t.kind == sqltext::TokenKind::Symbol && t.text == QLatin1String(s); }
bool isName(const sqltext::Token& t) { return t.kind == sqltext::TokenKind::Word || t.kind == sqltext::TokenKind::QuotedIdent; }

// One ORDER BY key written over the result columns, or nothing.
std::optional<QString> rewriteKey(const std::vector<sqltext::Token>& key, const QStringList& columns, const DbConnection& conn,
                                  bool singleTable, const QString& rowIdColumn)
{
    if (key.empty())
        return std::nullopt;
    size_t i = 0;
    QString out;
    if (key[0].kind == sqltext::TokenKind::Number) {
        bool ok = false;
        // A number token that is not a valid int gives nothing.
        key[0].text.toInt(&ok);
        if (!ok)
            return std::nullopt;
        out = key[0].text; // a column number: the same columns in the same order
        i = 1;
    } else {
        if (!isName(key[0]))
            return std::nullopt;
        QString name = key[0].text;
        i = 1;
        bool qualified = false;
        // For "t.name" or "s.t.name" only the last part is kept; "o.Total DESC" looks up Total.
        while (i + 1 < key.size() && isSymbol(key[i], ".") && isName(key[i + 1])) {
            name = key[i + 1].text;
            qualified = true;
            i += 2;
        }
        // A qualifier picks one table of several: the result may hold
        // another table's column of that name.
        if (qualified && !singleTable)
            return std::nullopt;
        // The name must match exactly one result column, case-insensitively; two matches are
        // ambiguous and give nothing.
        int found = -1;
        for (int c = 0; c < columns.size(); ++c) {
            if (columns[c].compare(name, Qt::CaseInsensitive) == 0) {
                if (found >= 0)
                    return std::nullopt;
                found = c;
            }
        }
        // Failing that, a key naming the driver's row identity is written as rowIdColumn, provided
        // the caller gave one and the driver has one.
        if (found >= 0)
            out = conn.quoteIdentifier(columns[found]);
        else if (!rowIdColumn.isEmpty() && !conn.rowIdColumn().isEmpty()
                 && name.compare(conn.rowIdColumn(), Qt::CaseInsensitive) == 0)
            out = conn.quoteIdentifier(rowIdColumn); // the row identity, read as a result column
        else
            return std::nullopt;
    }
    // Only ASC, DESC, NULLS, FIRST and LAST may follow, written in upper case; anything else, such
    // as COLLATE or "a + b", gives nothing.
    for (; i < key.size(); ++i) {
        if (!(isWord(key[i], "ASC") || isWord(key[i], "DESC") || isWord(key[i], "NULLS") || isWord(key[i], "FIRST")
              || isWord(key[i], "LAST")))
            return std::nullopt;
        out += QLatin1Char(' ') + key[i].text.toUpper();
    }
    return out;
}

} // namespace

// An unknown dialect or any untranslatable node gives nothing; params come out in placeholder
// order, starting at firstParam.
std::optional<Condition> Translate(const FilterExpression& filter, bool caseInsensitive, bool partialCompare,
                                   const std::vector<FieldColumn>& fields, const DbConnection& conn, int firstParam)
{
    auto dialect = dialectOf(conn);
    if (!dialect)
        return std::nullopt;
    Translator t(fields, conn, *dialect, caseInsensitive, partialCompare, firstParam);
    auto sql = t.term(filter.term());
    if (!sql)
        return std::nullopt;
    return Condition{*sql, std::move(t.params)};
}

std::optional<QString> FilteredStatement(const QString& sql, const QString& condition, const QStringList& resultColumns,
                                         const DbConnection& conn, const QString& rowIdColumn)
{
    const QString statement = sqltext::TrimStatement(sql);
    const sqltext::OrderByPlace place = sqltext::FindOuterOrderBy(statement);
    QString inner = statement;
    QString order;
    // The outer ORDER BY is looked for in the trimmed statement; a negative start means there is
    // none.
    if (place.start >= 0) {
        // Without a LIMIT after it the clause moves out; with one it stays
        // too, as it decides which rows there are.
        if (statement.mid(place.end).trimmed().isEmpty())
            inner = sqltext::StripOuterOrderBy(statement);
        // Only the clause's own text is tokenized; it must begin with ORDER BY and hold at least
        // one more token.
        const std::vector<sqltext::Token> tokens = sqltext::Tokenize(statement.mid(place.start, place.end - place.start));
        if (tokens.size() < 3 || !isWord(tokens[0], "ORDER") || !isWord(tokens[1], "BY"))
            return std::nullopt;
        // A qualified key is accepted only when AnalyzeSelect reports ok for the statement.
        const bool singleTable = sqltext::AnalyzeSelect(statement).ok;
        QStringList keys;
        std::vector<sqltext::Token> key;
        // Runs one past the last token so the final key is flushed like one ended by a comma;
        // "ORDER BY a, 2 DESC" gives the quoted a and "2 DESC". An empty key, as after a trailing
        // comma, gives nothing.
        for (size_t i = 2; i <= tokens.size(); ++i) {
            if (i == tokens.size() || isSymbol(tokens[i], ",")) {
                auto k = rewriteKey(key, resultColumns, conn, singleTable, rowIdColumn);
                if (!k)
                    return std::nullopt;
                keys << *k;
                key.clear();
            } else {
                key.push_back(tokens[i]);
            }
        }
        order = keys.join(QLatin1String(", "));
    }
    // The condition is evaluated over the statement's result columns, which is why fields are
    // named by their result column.
    QString out = QStringLiteral("SELECT * FROM (\r\n%1\r\n) qv_filter\r\nWHERE %2").arg(inner, condition);
    // When a LIMIT kept the clause inside, the rewritten order is still added outside, as the
    // outer SELECT need not keep the inner order.
    if (!order.isEmpty())
        out += QStringLiteral("\r\nORDER BY ") + order;
    return out;
}

} // namespace filtersql
