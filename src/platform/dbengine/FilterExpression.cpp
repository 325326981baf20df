/*
 * Parses a filter text such as "CITY = 'Rome' AND NOT AMOUNT < 10" into a tree of nodes and tests
 * records against it. Parser splits the text with sqltext::Tokenize and descends through OR, AND,
 * NOT, comparison and operand in that order, so AND binds tighter than OR. Field names are
 * resolved through the caller's lookup once, at parse time, and kept as indexes.
 * FilterExpression::matches then walks the tree for each record, using an EvalContext built per
 * call. term() returns the same tree as plain Term values.
 */
#include "platform/dbengine/FilterExpression.h"

#include "platform/classlib/Exceptions.h"
#include "platform/dbengine/DbDateTime.h"
#include "platform/dbengine/SqlText.h"

#include <QRegularExpression>
#include <vector>

namespace {
// Options of one matches call; record is borrowed only for that call.
struct EvalContext {
    const FilterExpression::Record* record;
    bool caseInsensitive;
    bool partial;
};

// The order must stay in step with Term::Op, because CompareNode::describe converts between the
// two by ordinal.
enum class CompareOp { Eq, Ne, Lt, Gt, Le, Ge };

// A literal text read for the kind of the value it meets.
Variant literalFor(const Variant& literal, TFieldType type)
{
    if (!literal.isText())
        return literal;
    const QString text = literal.toString();
    if (IsDateTimeType(type)) {
        if (auto dt = dbdt::parseIso(text))
            return Variant::fromDateTime(*dt);
        if (auto dt = dbdt::parseMonthFirst(text))
            return Variant::fromDateTime(*dt);
        return Variant::fromDateTime(literal.toDateTime());
    }
    if (type == ftBoolean)
        return Variant(literal.toBool());
    return literal;
}

// Turns a LIKE pattern into an anchored regular expression: "%" becomes ".*", "_" becomes "." and
// every other character is escaped. For example, "A%_" becomes "A.*.", which matches "AB" but not
// "A". DotMatchesEverything lets "%" span line breaks in memo text.
bool likeMatch(const QString& value, const QString& pattern, bool caseInsensitive)
{
    QString rx;
    for (QChar c : pattern) {
        if (c == QLatin1Char('%'))
            rx += QLatin1String(".*");
        else if (c == QLatin1Char('_'))
            rx += QLatin1Char('.');
        else
            rx += QRegularExpression::escape(QString(c));
    }
    QRegularExpression re(QRegularExpression::anchoredPattern(rx),
                          (caseInsensitive ? QRegularExpression::CaseInsensitiveOption : QRegularExpression::NoPatternOption)
                              | QRegularExpression::DotMatchesEverythingOption);
    return re.match(value).hasMatch();
}
} // namespace

struct FilterExpression::Node {
    virtual ~Node() = default;
    virtual bool test(const EvalContext& ctx) const = 0;
    virtual FilterExpression::Term describe() const = 0;
};

namespace {
using Node = FilterExpression::Node;
using Term = FilterExpression::Term;

// An operand: a field or a literal.
struct Operand {
    // -1 means the operand is the literal; otherwise it is the index the lookup gave for a field
    // in the record.
    int field = -1;
    Variant literal;
    Variant value(const EvalContext& ctx) const { return field >= 0 ? ctx.record->value(field) : literal; }
    // A literal has no field kind, so for two literals literalFor leaves both unchanged.
    TFieldType type(const EvalContext& ctx) const { return field >= 0 ? ctx.record->type(field) : ftUnknown; }
    Term::Operand describe() const { return Term::Operand{field, literal}; }
};

// Builds a Term whose sub-terms are the children's descriptions, in the order given.
Term termOf(Term::Kind kind, std::initializer_list<const Node*> nodes)
{
    Term t;
    t.kind = kind;
    for (const Node* n : nodes)
        t.terms.push_back(n->describe());
    return t;
}

struct AndNode : Node {
    std::unique_ptr<Node> a, b;
    // The && and || short-circuit, so the second branch is not tested once the first decides the
    // result.
    bool test(const EvalContext& c) const override { return a->test(c) && b->test(c); }
    Term describe() const override { return termOf(Term::Kind::And, {a.get(), b.get()}); }
};
struct OrNode : Node {
    std::unique_ptr<Node> a, b;
    bool test(const EvalContext& c) const override { return a->test(c) || b->test(c); }
    Term describe() const override { return termOf(Term::Kind::Or, {a.get(), b.get()}); }
};
struct NotNode : Node {
    std::unique_ptr<Node> a;
    bool test(const EvalContext& c) const override { return !a->test(c); }
    Term describe() const override { return termOf(Term::Kind::Not, {a.get()}); }
};
struct IsNullNode : Node {
    Operand x;
    bool negate = false;
    // Empty values count as null here, so "X IS NULL" also holds for an empty text.
    bool test(const EvalContext& c) const override { return x.value(c).isEmptyOrNull() != negate; }
    Term describe() const override
    {
        Term t;
        t.kind = Term::Kind::IsNull;
        t.negate = negate;
        t.operands = {x.describe()};
        return t;
    }
};

struct CompareNode : Node {
    Operand left, right;
    CompareOp op = CompareOp::Eq;
    bool test(const EvalContext& c) const override
    {
        Variant a = left.value(c), b = right.value(c);
        // "= NULL" and "<> NULL" test for null, as filter texts expect.
        if (left.field < 0 && a.isNull())
            std::swap(a, b);
        // For example, "X = NULL" holds when X is empty or null, and "X <> NULL" holds otherwise.
        // Other operators fall through to the next check and answer false.
        if (b.isNull() && (op == CompareOp::Eq || op == CompareOp::Ne))
            return a.isEmptyOrNull() == (op == CompareOp::Eq);
        // Any other comparison with an empty or null side is false, even "<>".
        if (a.isEmptyOrNull() || b.isEmptyOrNull())
            return false;
        try {
            TFieldType ta = left.type(c), tb = right.type(c);
            // Each literal is read for the kind of the other side, so a field of a date kind
            // compared with '2024-01-31' compares dates rather than texts.
            if (left.field < 0)
                a = literalFor(a, tb);
            if (right.field < 0)
                b = literalFor(b, ta);
            if (a.isText() && b.isText()) {
                QString x = a.toString(), y = b.toString();
                // A partial compare with a literal ending in "*" is a prefix test. For example,
                // NAME = 'Sm*' matches "Smith", and the case option applies.
                if (c.partial && op == CompareOp::Eq && right.field < 0 && y.endsWith(QLatin1Char('*')))
                    return x.startsWith(y.chopped(1), c.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
                int r = c.caseInsensitive ? x.compare(y, Qt::CaseInsensitive) : x.compare(y);
                return holds(r < 0 ? TVarRelationship::Less : r > 0 ? TVarRelationship::Greater : TVarRelationship::Equal);
            }
            return holds(Variant::compare(a, b));
        } catch (const Exception&) {
            return false;
        }
    }
    Term describe() const override
    {
        Term t;
        t.kind = Term::Kind::Compare;
        t.op = Term::Op(int(op));
        t.operands = {left.describe(), right.describe()};
        return t;
    }
    bool holds(TVarRelationship r) const
    {
        switch (op) {
        case CompareOp::Eq: return r == TVarRelationship::Equal;
        // Ne holds for every relationship except Equal.
        case CompareOp::Ne: return r != TVarRelationship::Equal;
        case CompareOp::Lt: return r == TVarRelationship::Less;
        case CompareOp::Gt: return r == TVarRelationship::Greater;
        case CompareOp::Le: return r == TVarRelationship::Less || r == TVarRelationship::Equal;
        case CompareOp::Ge: return r == TVarRelationship::Greater || r == TVarRelationship::Equal;
        }
        return false;
    }
};

struct LikeNode : Node {
    Operand x, pattern;
    bool negate = false;
    bool test(const EvalContext& c) const override
    {
        Variant v = x.value(c), p = pattern.value(c);
        // A null or empty value or pattern never matches, and NOT LIKE does not match either.
        if (v.isEmptyOrNull() || p.isEmptyOrNull())
            return false;
        try {
            return likeMatch(v.toString(), p.toString(), c.caseInsensitive) != negate;
        } catch (const Exception&) {
            return false;
        }
    }
    Term describe() const override
    {
        Term t;
        t.kind = Term::Kind::Like;
        t.negate = negate;
        t.operands = {x.describe(), pattern.describe()};
        return t;
    }
};

struct InNode : Node {
    Operand x;
    std::vector<Operand> items;
    bool negate = false;
    bool test(const EvalContext& c) const override
    {
        // Each item is tested with an Eq CompareNode, so null items and partial "*" prefixes act
        // as they do for "=". The parser always supplies at least one item.
        for (const Operand& item : items) {
            CompareNode eq;
            eq.left = x;
            eq.right = item;
            if (eq.test(c))
                return !negate;
        }
        // Reached when no item matched. For example, a null X with no NULL item gives false for IN
        // and true for NOT IN.
        return negate;
    }
    Term describe() const override
    {
        Term t;
        t.kind = Term::Kind::In;
        t.negate = negate;
        t.operands.push_back(x.describe());
        for (const Operand& item : items)
            t.operands.push_back(item.describe());
        return t;
    }
};

class Parser {
public:
    // The lookup is held by reference and must outlive the Parser. FilterExpression::parse uses it
    // only during its own call.
    Parser(const QString& text, const FilterExpression::FieldLookup& lookup)
        : m_text(text), m_tokens(sqltext::Tokenize(text)), m_lookup(lookup)
    {
    }

    std::unique_ptr<Node> parseAll()
    {
        if (m_tokens.empty())
            fail(QStringLiteral("the expression is empty"));
        // Tokens left after a complete expression are rejected. For example, "A = 1 B" fails at
        // "B".
        auto node = parseOr();
        if (m_pos < m_tokens.size())
            fail(QStringLiteral("unexpected \"%1\"").arg(current().text));
        return node;
    }

private:
    [[noreturn]] void fail(const QString& why) const
    {
        throw EDatabaseError(QStringLiteral("Invalid filter expression \"%1\": %2").arg(m_text, why));
    }
    const sqltext::Token& current() const { return m_tokens[m_pos]; }
    bool atEnd() const { return m_pos >= m_tokens.size(); }
    // Matches a word token, ignoring case, at `ahead` tokens past the current one. It answers
    // false past the end.
    bool isWord(const char* w, size_t ahead = 0) const
    {
        size_t i = m_pos + ahead;
        return i < m_tokens.size() && m_tokens[i].kind == sqltext::TokenKind::Word
               && m_tokens[i].text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }
    bool isSymbol(const char* s) const
    {
        return !atEnd() && current().kind == sqltext::TokenKind::Symbol && current().text == QLatin1String(s);
    }

    std::unique_ptr<Node> parseOr()
    {
        auto left = parseAnd();
        // Folding to the left makes "A OR B OR C" become (A OR B) OR C.
        while (isWord("OR")) {
            ++m_pos;
            auto n = std::make_unique<OrNode>();
            n->a = std::move(left);
            n->b = parseAnd();
            left = std::move(n);
        }
        return left;
    }
    std::unique_ptr<Node> parseAnd()
    {
        auto left = parseNot();
        while (isWord("AND")) {
            ++m_pos;
            auto n = std::make_unique<AndNode>();
            n->a = std::move(left);
            n->b = parseNot();
            left = std::move(n);
        }
        return left;
    }
    std::unique_ptr<Node> parseNot()
    {
        // NOT applies to the next NOT, group or comparison only. "NOT A = 1 AND B = 2" negates
        // just the first comparison.
        if (isWord("NOT")) {
            ++m_pos;
            auto n = std::make_unique<NotNode>();
            n->a = parseNot();
            return n;
        }
        if (isSymbol("(") && !looksLikeOperandGroup()) {
            ++m_pos;
            auto inner = parseOr();
            if (!isSymbol(")"))
                fail(QStringLiteral("a \")\" is missing"));
            ++m_pos;
            return inner;
        }
        return parseComparison();
    }
    bool looksLikeOperandGroup() const { return false; }

    Operand parseOperand()
    {
        if (atEnd())
            fail(QStringLiteral("a value or field is missing at the end"));
        const sqltext::Token& t = current();
        Operand op;
        switch (t.kind) {
        case sqltext::TokenKind::String:
            op.literal = Variant(t.text);
            ++m_pos;
            return op;
        case sqltext::TokenKind::Number: {
            bool ok = false;
            // Whole numbers that fit in 32 bits become int, and larger ones become qint64. For
            // example, "3000000000" becomes qint64, and text such as "1.5" that fails as an
            // integer is read as a double.
            qint64 i = t.text.toLongLong(&ok);
            if (ok)
                op.literal = (i >= INT32_MIN && i <= INT32_MAX) ? Variant(int(i)) : Variant(i);
            else {
                double d = t.text.toDouble(&ok);
                if (!ok)
                    fail(QStringLiteral("\"%1\" is not a number").arg(t.text));
                op.literal = Variant(d);
            }
            ++m_pos;
            return op;
        }
        case sqltext::TokenKind::Symbol:
            // A minus sign directly before a number negates that literal. For example, "-5"
            // becomes the int -5. Any other symbol here is an error.
            if (t.text == QLatin1String("-") && m_pos + 1 < m_tokens.size()
                && m_tokens[m_pos + 1].kind == sqltext::TokenKind::Number) {
                ++m_pos;
                Operand n = parseOperand();
                n.literal = -n.literal;
                return n;
            }
            // fail does not return, so control never falls into the Word case.
            fail(QStringLiteral("unexpected \"%1\"").arg(t.text));
        case sqltext::TokenKind::Word:
            if (t.text.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0) {
                op.literal = Variant::Null();
                ++m_pos;
                return op;
            }
            // TRUE and FALSE are literals only when no field has that name; a field of that name
            // wins.
            if (m_lookup(t.text) < 0 && (t.text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0
                                         || t.text.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0)) {
                op.literal = Variant(t.text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0);
                ++m_pos;
                return op;
            }
            // Any other word is taken as a field name, just like a quoted identifier.
            [[fallthrough]];
        case sqltext::TokenKind::QuotedIdent: {
            op.field = m_lookup(t.text);
            if (op.field < 0)
                fail(QStringLiteral("the field \"%1\" does not exist").arg(t.text));
            ++m_pos;
            return op;
        }
        default:
            fail(QStringLiteral("unexpected \"%1\"").arg(t.text));
        }
    }

    std::unique_ptr<Node> parseComparison()
    {
        // After the left operand comes IS [NOT] NULL, [NOT] LIKE, [NOT] IN or a symbol operator.
        Operand left = parseOperand();
        if (isWord("IS")) {
            ++m_pos;
            auto n = std::make_unique<IsNullNode>();
            if (isWord("NOT")) {
                n->negate = true;
                ++m_pos;
            }
            if (!isWord("NULL"))
                fail(QStringLiteral("IS must be followed by NULL or NOT NULL"));
            ++m_pos;
            n->x = left;
            return n;
        }
        bool negate = false;
        // NOT is taken here only when LIKE or IN follows it. In "A NOT = 1", NOT stays unread and
        // the check below fails before "NOT".
        if (isWord("NOT") && (isWord("LIKE", 1) || isWord("IN", 1))) {
            negate = true;
            ++m_pos;
        }
        if (isWord("LIKE")) {
            ++m_pos;
            auto n = std::make_unique<LikeNode>();
            n->x = left;
            n->pattern = parseOperand();
            n->negate = negate;
            return n;
        }
        if (isWord("IN")) {
            ++m_pos;
            if (!isSymbol("("))
                fail(QStringLiteral("IN must be followed by a list in brackets"));
            ++m_pos;
            auto n = std::make_unique<InNode>();
            n->x = left;
            n->negate = negate;
            // Items are read up to a ")". A missing ")" or a missing item after "," fails.
            for (;;) {
                n->items.push_back(parseOperand());
                if (isSymbol(",")) {
                    ++m_pos;
                    continue;
                }
                if (!isSymbol(")"))
                    fail(QStringLiteral("a \")\" is missing"));
                ++m_pos;
                break;
            }
            return n;
        }
        if (atEnd() || current().kind != sqltext::TokenKind::Symbol)
            fail(atEnd() ? QStringLiteral("a comparison is missing at the end")
                         : QStringLiteral("a comparison is missing before \"%1\"").arg(current().text));
        const QString sym = current().text;
        auto n = std::make_unique<CompareNode>();
        // "!=" is accepted as a synonym for "<>".
        if (sym == QLatin1String("="))
            n->op = CompareOp::Eq;
        else if (sym == QLatin1String("<>") || sym == QLatin1String("!="))
            n->op = CompareOp::Ne;
        else if (sym == QLatin1String("<"))
            n->op = CompareOp::Lt;
        else if (sym == QLatin1String(">"))
            n->op = CompareOp::Gt;
        else if (sym == QLatin1String("<="))
            n->op = CompareOp::Le;
        else if (sym == QLatin1String(">="))
            n->op = CompareOp::Ge;
        else
            fail(QStringLiteral("\"%1\" is not a comparison").arg(sym));
        ++m_pos;
        n->left = left;
        n->right = parseOperand();
        return n;
    }

    QString m_text;
    std::vector<sqltext::Token> m_tokens;
    const FilterExpression::FieldLookup& m_lookup;
    // Index of the current token in m_tokens. It equals the token count when every token has been
    // read.
    size_t m_pos = 0;
};
} // namespace

FilterExpression::~FilterExpression() = default;

// Throws EDatabaseError when parsing fails, so a returned expression always has a root.
std::unique_ptr<FilterExpression> FilterExpression::parse(const QString& text, const FieldLookup& lookup)
{
    Parser p(text, lookup);
    std::unique_ptr<FilterExpression> e(new FilterExpression);
    e->m_root = p.parseAll();
    return e;
}

FilterExpression::Term FilterExpression::term() const { return m_root->describe(); }

// The expression is not changed, so one parsed expression can be tested against many records, with
// the options chosen per call.
bool FilterExpression::matches(const Record& record, bool caseInsensitive, bool partialCompare) const
{
    EvalContext ctx{&record, caseInsensitive, partialCompare};
    return m_root->test(ctx);
}
