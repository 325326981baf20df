/*
 * Evaluates an expression text to a double by right recursion over views into its normalised form.
 * Evaluate normalises the text, reusing the previous result when the same text comes again, and
 * calls EvaluateFrom. EvaluateFrom reads one operand (bracket, number, variable or call) and then
 * lets the operator to its right decide how much of the remaining text is its operand and what is
 * evaluated separately as the rest, through ScanTerm, DivisionChain and PowerChain. Faults travel
 * as EMathError from checked, divide, power and DepthGuard, and are caught only in Evaluate (which
 * sets MathError) and in EvaluateCall (which ends the argument list).
 */
#include "analysis/FunctionParser.h"

#include "analysis/MathFault.h"
#include "platform/classlib/NumberFormat.h"

#include <cstring>

using mathfault::checked;
using mathfault::divide;

namespace {

// Deeper texts than this are refused as a fault instead of exhausting the
// stack: every "+" of a long sum and every bracket level is one level.
constexpr int kMaxDepth = 2000;

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool isCapital(QChar c) { return c >= u'A' && c <= u'Z'; }
bool isNameChar(QChar c) { return isCapital(c) || isDigit(c) || c == u'_'; }

struct DepthGuard {
    int& depth;
    explicit DepthGuard(int& d) : depth(d)
    {
        if (++depth > kMaxDepth) {
            // The destructor does not run when the constructor throws, so the level is given back
            // here.
            --depth;
            throw EMathError(QStringLiteral("The expression is nested too deeply"));
        }
    }
    ~DepthGuard() { --depth; }
};

// Trims every character up to the blank at both ends, as stored texts are
// trimmed throughout the program.
QStringView trimControls(QStringView s)
{
    int from = 0;
    int to = int(s.size());
    // Every code unit from 0 to 32 is cut, tabs and line breaks included, whereas Normalize
    // removes only character 32.
    while (from < to && s[from] <= u' ')
        ++from;
    while (to > from && s[to - 1] <= u' ')
        --to;
    return s.mid(from, to - from);
}

double power(double base, double exponent)
{
    // An exponent of 0 gives 1 for every base, 0 included. A negative base with a fractional
    // exponent gives NaN, which checked turns into a fault.
    if (exponent == 0.0)
        return 1.0;
    if (base == 0.0 && exponent < 0.0)
        throw EMathError(QStringLiteral("Floating point division by zero"));
    return checked(std::pow(base, exponent));
}

} // namespace

TFunctionParser::TFunctionParser()
{
    Variables.OnChange = [this](TStringList*) { m_variablesChanged = true; };
}

QString TFunctionParser::Normalize(const QString& expression)
{
    QString out;
    out.reserve(expression.size());
    for (QChar c : expression) {
        if (c == u' ')
            continue;
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
        out.append(c);
    }
    return out;
}

double TFunctionParser::Evaluate(const QString& expression)
{
    SyntaxError = false;
    MathError = false;
    m_depth = 0;
    try {
        // The isNull test forces normalising on the first call, when the empty m_lastExpression
        // would compare equal to an empty text.
        if (expression != m_lastExpression || m_lastNormalized.isNull()) {
            m_lastNormalized = Normalize(expression);
            m_lastExpression = expression;
        }
        const QString text = m_lastNormalized; // stays alive under the views
        return checked(EvaluateFrom(text, 0));
    } catch (...) {
        // Any fault below ends the evaluation: the caller reads the flag.
        MathError = true;
        m_depth = 0;
        return 0.0;
    }
}

double TFunctionParser::EvaluateFrom(QStringView text, int pos)
{
    const int n = int(text.size());
    // Once SyntaxError is set, every later call returns 0 at once, so operands not yet read count
    // as 0 while values already read are still combined.
    if (SyntaxError || pos >= n)
        return 0.0;
    DepthGuard guard(m_depth);

    double a = 0.0;
    const QChar c = text[pos];
    if (c == u'(') {
        const QStringView inner = ExtractBracket(text, pos);
        a = EvaluateFrom(inner, 0);
    } else if (isDigit(c) || c == u'.') {
        a = ReadNumber(text, pos);
    } else if (isCapital(c) || c == u'_') {
        const int start = pos;
        while (pos < n && isNameChar(text[pos]))
            ++pos;
        const QString name = text.mid(start, pos - start).toString();
        // A name directly followed by "(" is a call even when it is a variable, and a name not in
        // Variables is always a call. ExtractBracket then skips the next character whether or not
        // it is "(": "PI+1" without a variable PI skips "+", collects "1" unclosed (SyntaxError)
        // and calls PI with 1.
        if (IsVariable(name) && !(pos < n && text[pos] == u'(')) {
            a = Variable(name);
        } else {
            const QStringView arguments = ExtractBracket(text, pos);
            a = EvaluateCall(name, arguments);
        }
    }
    // Any other character ("+" and "-" included) reads as 0 and stays put.

    if (pos >= n)
        return a;
    switch (text[pos].unicode()) {
    case u'+': {
        const double rest = EvaluateFrom(text, pos + 1);
        return checked(a + rest);
    }
    case u'-': {
        // Minus takes only up to the next "+" or "-" at bracket depth 0, and the rest starts at
        // that sign, which reads as a 0 operand: "10-2-3" is (10-2) plus (0-3), which is 5.
        const Scan s = ScanTerm(text, pos, "+-");
        const double term = checked(a - EvaluateFrom(s.term, 0));
        const double rest = EvaluateFrom(text, s.stopPos);
        return checked(term + rest);
    }
    case u'*': {
        // Times takes everything up to the next "+" or "-": "2*3*4" is 2 times the 12 of "3*4",
        // and "2*3-4" is 6 plus the -4 of "-4".
        const Scan s = ScanTerm(text, pos, "+-");
        const double term = checked(a * EvaluateFrom(s.term, 0));
        const double rest = EvaluateFrom(text, s.stopPos);
        return checked(term + rest);
    }
    case u'/': return DivisionChain(text, pos, a);
    case u'^': return PowerChain(text, pos, a);
    case u'%': {
        // Everything right of the sign is the base of the percentage.
        const double base = EvaluateFrom(text, pos + 1);
        return checked(a * (base / 100.0));
    }
    default:
        // A character that is no operator after an operand, such as a stray ")" or a "," outside a
        // call, flags SyntaxError and keeps the value reached: "2)" gives 2.
        SyntaxError = true;
        return a;
    }
}

// Returns the text from just after the operator at pos up to the first stop character at bracket
// depth 0, with that character and its index. Without one, stop is null and stopPos is the text
// length. For "2*(1+1)-3" from the "*", the term is "(1+1)", stop is "-" and stopPos is 7.
TFunctionParser::Scan TFunctionParser::ScanTerm(QStringView text, int pos, const char* stopChars)
{
    const int n = int(text.size());
    int depth = 0;
    for (int i = pos + 1; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'(')
            ++depth;
        else if (c == u')')
            --depth;
        // A NUL character is excluded because strchr finds the terminator of stopChars for it,
        // which would match every set.
        if (depth == 0 && c.unicode() != 0 && c.unicode() < 128 && std::strchr(stopChars, char(c.unicode())) != nullptr)
            return Scan{text.mid(pos + 1, i - pos - 1), c, i};
    }
    return Scan{text.mid(pos + 1), QChar(), n};
}

// Expects pos on an opening bracket, steps past it and returns the text up to the matching ")",
// leaving pos after it: "(1+(2))*3" from 0 gives "1+(2)" with pos 7.
QStringView TFunctionParser::ExtractBracket(QStringView text, int& pos)
{
    const int n = int(text.size());
    if (pos < n)
        ++pos; // normally the "(", whatever it is
    int depth = 1;
    const int start = pos;
    while (pos < n) {
        const QChar c = text[pos];
        if (c == u'(')
            ++depth;
        else if (c == u')')
            --depth;
        if (depth == 0) {
            const QStringView inner = text.mid(start, pos - start);
            ++pos;
            return inner;
        }
        ++pos;
    }
    SyntaxError = true; // unclosed: what was collected is used
    return text.mid(start);
}

double TFunctionParser::ReadNumber(QStringView text, int& pos)
{
    const int n = int(text.size());
    const int start = pos;
    while (pos < n && (isDigit(text[pos]) || text[pos] == u'.'))
        ++pos;
    QString number = text.mid(start, pos - start).toString();
    number.replace(u'.', FormatSettings().DecimalSeparator);
    double value = 0.0;
    if (!TryStrToFloat(number, value) || !std::isfinite(value)) {
        SyntaxError = true;
        return 0.0;
    }
    return value;
}

// Called with x as the dividend and pos on "/". Divisions chain left to right ("8/2/2" is 2), and
// a following "*" multiplies the quotient by the term up to the next "+" or "-" ("8/2*3" is 12).
// The text after the last term is added as the rest. An empty term evaluates to 0, so "6/-2" ends
// in the division by zero fault.
double TFunctionParser::DivisionChain(QStringView text, int pos, double x)
{
    Scan s = ScanTerm(text, pos, "+-*/");
    while (s.stop == u'/') {
        x = divide(x, EvaluateFrom(s.term, 0));
        s = ScanTerm(text, s.stopPos, "+-*/");
    }
    if (s.stop == u'*') {
        x = divide(x, EvaluateFrom(s.term, 0));
        const Scan s2 = ScanTerm(text, s.stopPos, "+-");
        const double product = checked(EvaluateFrom(s2.term, 0) * x);
        const double rest = EvaluateFrom(text, s2.stopPos);
        return checked(product + rest);
    }
    const double quotient = divide(x, EvaluateFrom(s.term, 0));
    const double rest = EvaluateFrom(text, s.stopPos);
    return checked(quotient + rest);
}

// Powers chain left to right, so "2^3^2" is 8^2 = 64. A "/" after the last exponent hands the
// power to DivisionChain as its dividend ("2^3/4" is 2), and a "*" multiplies it by the term up to
// the next "+" or "-".
double TFunctionParser::PowerChain(QStringView text, int pos, double x)
{
    Scan s = ScanTerm(text, pos, "+-*/^");
    while (s.stop == u'^') {
        x = power(x, EvaluateFrom(s.term, 0));
        s = ScanTerm(text, s.stopPos, "+-*/^");
    }
    if (s.stop == u'/') {
        x = power(x, EvaluateFrom(s.term, 0));
        return DivisionChain(text, s.stopPos, x);
    }
    if (s.stop == u'*') {
        x = power(x, EvaluateFrom(s.term, 0));
        const Scan s2 = ScanTerm(text, s.stopPos, "+-");
        const double product = checked(EvaluateFrom(s2.term, 0) * x);
        const double rest = EvaluateFrom(text, s2.stopPos);
        return checked(product + rest);
    }
    const double raised = power(x, EvaluateFrom(s.term, 0));
    const double rest = EvaluateFrom(text, s.stopPos);
    return checked(raised + rest);
}

bool TFunctionParser::IsVariable(const QString& name)
{
    // The list is compared without regard to case, as its IndexOf does.
    if (m_variablesChanged) {
        m_variableSet.clear();
        for (int i = 0; i < Variables.Count(); ++i)
            m_variableSet.insert(Variables[i].toCaseFolded());
        m_variablesChanged = false;
    }
    return m_variableSet.contains(name.toCaseFolded());
}

double TFunctionParser::Variable(const QString& name)
{
    double value = 0.0;
    // The handler starts from 0. A NaN or infinite value it leaves, or an exception it raises,
    // ends the evaluation, or only the argument list when this is inside a call.
    OnGetVariable(this, name, value);
    return checked(value);
}

double TFunctionParser::EvaluateCall(const QString& name, QStringView argumentText)
{
    const std::vector<QStringView> pieces = SplitArguments(argumentText);
    std::vector<double> args(pieces.size(), 0.0);
    try {
        for (size_t i = 0; i < pieces.size(); ++i)
            args[i] = EvaluateFrom(pieces[i], 0);
    } catch (...) {
        // A fault ends the list: the rest stays 0 and no flag is set.
    }
    return CallFunction(name, args);
}

// Splits at commas outside brackets and trims each piece. An empty piece between commas is kept
// and evaluates to 0, but an empty last piece is dropped: "1,,2" gives three pieces, "1," one and
// "" none.
std::vector<QStringView> TFunctionParser::SplitArguments(QStringView argumentText)
{
    std::vector<QStringView> pieces;
    int depth = 0;
    int start = 0;
    for (int i = 0; i < int(argumentText.size()); ++i) {
        const QChar c = argumentText[i];
        if (c == u'(')
            ++depth;
        else if (c == u')')
            --depth;
        else if (c == u',' && depth == 0) {
            pieces.push_back(trimControls(argumentText.mid(start, i - start)));
            start = i + 1;
        }
    }
    const QStringView last = trimControls(argumentText.mid(start));
    if (!last.isEmpty())
        pieces.push_back(last);
    return pieces;
}
