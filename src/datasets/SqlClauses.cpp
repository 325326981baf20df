/*
 * Reads and writes the pieces of SQL filter clauses. It checks field references (plain,
 * double-quoted or bracketed names joined by dots), maps comparison operators to one spelling,
 * turns typed operand text into a typed Operand (escape forms such as {d '...'}, quoted strings,
 * NULL, booleans, numbers, month-first dates), and writes typed values back in the same escape
 * forms. The parsers in the anonymous namespace are tried by OperandFromText in a fixed order,
 * cheapest and most specific first.
 */
#include "datasets/SqlClauses.h"

#include "platform/classlib/DateTime.h"
#include "platform/classlib/NumberFormat.h"
#include "platform/dbengine/DbDateTime.h"
#include "platform/dbengine/SqlText.h"

#include <QRegularExpression>

namespace enhsql {
namespace {
// The code point at `i` (a surrogate pair read as one), moving `i` past
// it; false for a surrogate without its other half (no valid text).
bool readCodePoint(const QString& text, qsizetype end, qsizetype& i, char32_t& out)
{
    // Callers keep i < end; end may be short of the text's size when a final line feed was cut
    // off.
    const char16_t c = text[i].unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < end && QChar::isLowSurrogate(text[i + 1].unicode())) {
        out = QChar::surrogateToUcs4(c, text[i + 1].unicode());
        i += 2;
        return true;
    }
    // A lone surrogate leaves i unchanged and fails the read.
    if (QChar::isSurrogate(c))
        return false;
    out = c;
    ++i;
    return true;
}

bool startsName(char32_t c) { return c == U'_' || QChar::isLetter(c); }
// Digits, '$' and '#' may continue a name but not start one: "a1" is a name, "1a" is not.
bool continuesName(char32_t c) { return c == U'_' || c == U'$' || c == U'#' || QChar::isLetter(c) || QChar::isNumber(c); }
} // namespace

// Read by hand rather than by a regular expression: compiling one cost
// about half a million instructions the first time (the first sort by a
// click paid it), matching thousands each time. The language is the one of
// the pattern "^P(\.P)*$", P = [\p{L}_][\p{L}\p{N}_$#]* | "([^"]|"")+" |
// \[[^\]]+\], a lone surrogate anywhere failing it as invalid text, and a
// final line feed allowed as "$" allows it.
bool IsValidFieldReference(const QString& text)
{
    // Only one final line feed is dropped, as "$" allows; "a\n\n" fails.
    qsizetype end = text.size();
    if (end > 0 && text[end - 1] == QLatin1Char('\n'))
        --end;
    qsizetype i = 0;
    // Each pass reads one part, then needs the end or a dot before the next part.
    for (;;) {
        if (i >= end)
            return false; // a part is missing
        const QChar first = text[i];
        // A doubled quote inside counts as one character; inner counts them so that an empty ""
        // fails. Example: "a""b" reads a, the doubled quote and b, so inner is 3.
        if (first == QLatin1Char('"')) {
            ++i;
            qsizetype inner = 0;
            for (;;) {
                if (i >= end)
                    return false;
                if (text[i] == QLatin1Char('"')) {
                    if (i + 1 < end && text[i + 1] == QLatin1Char('"')) {
                        i += 2;
                        ++inner;
                        continue;
                    }
                    ++i;
                    break;
                }
                char32_t c;
                if (!readCodePoint(text, end, i, c))
                    return false;
                ++inner;
            }
            if (inner == 0)
                return false;
        } else if (first == QLatin1Char('[')) {
            // Anything but ']' may stand inside brackets, but "[]" and an unclosed "[a" both fail.
            const qsizetype start = ++i;
            char32_t c;
            while (i < end && text[i] != QLatin1Char(']'))
                if (!readCodePoint(text, end, i, c))
                    return false;
            if (i >= end || i == start)
                return false;
            ++i;
        } else {
            char32_t c;
            if (!readCodePoint(text, end, i, c) || !startsName(c))
                return false;
            while (i < end) {
                // Reads into a copy so that a character that ends the name is left for the dot
                // check below.
                qsizetype at = i;
                if (!readCodePoint(text, end, at, c) || !continuesName(c))
                    break;
                i = at;
            }
        }
        // Example "a.b": part a ends at 1, the dot moves i to 2, part b ends at 3 == end. "a."
        // fails at the top of the next pass.
        if (i == end)
            return true;
        if (text[i] != QLatin1Char('.'))
            return false;
        ++i;
    }
}

// Symbols must match exactly, untrimmed; words are trimmed, their inner spaces collapsed and
// upper-cased, so " not  like " gives "NOT LIKE". Anything else gives nullopt.
std::optional<QString> NormalizeOperator(const QString& op)
{
    static const QStringList symbols{QStringLiteral("="), QStringLiteral(">"), QStringLiteral("<"),
                                     QStringLiteral(">="), QStringLiteral("<="), QStringLiteral("<>")};
    static const QStringList words{QStringLiteral("IS"),      QStringLiteral("LIKE"),    QStringLiteral("NOT LIKE"),
                                   QStringLiteral("IN"),      QStringLiteral("NOT IN"),  QStringLiteral("BETWEEN"),
                                   QStringLiteral("NOT BETWEEN")};
    if (symbols.contains(op))
        return op;
    if (op == QLatin1String("!="))
        return QStringLiteral("<>");
    const QString upper = op.simplified().toUpper();
    if (words.contains(upper))
        return upper;
    return std::nullopt;
}

QString UnquoteSqlText(const QString& quoted)
{
    // Drops the first and last characters without looking at them, so callers must pass text that
    // starts and ends with a quote. Example: 'it''s' gives it's.
    QString inner = quoted.mid(1, quoted.size() - 2);
    inner.replace(QStringLiteral("''"), QStringLiteral("'"));
    return inner;
}

namespace {

std::optional<Operand> monthFirstDate(const QString& text)
{
    // The shape needs two-digit month and day, a four-digit year and an optional time;
    // dbdt::parseMonthFirst may still refuse text of that shape.
    static const QRegularExpression shape(QStringLiteral(R"(^\d{2}/\d{2}/\d{4}(?: \d{1,2}:\d{2}(?::\d{2})?)?$)"));
    if (!shape.match(text).hasMatch())
        return std::nullopt;
    auto value = dbdt::parseMonthFirst(text);
    if (!value)
        return std::nullopt;
    // A colon means a time was given, so the value is typed ftDateTime, otherwise ftDate.
    const bool hasTime = text.contains(QLatin1Char(':'));
    return Operand{Operand::Value, Variant::fromDateTime(*value), hasTime ? ftDateTime : ftDate};
}

// A sign and 1 to 18 ASCII digits, nothing else: what the integer pattern
// below matches, read without it (a link value is one at each master step).
bool plainInteger(const QString& text)
{
    const qsizetype n = text.size();
    qsizetype i = n > 0 && (text[0] == QLatin1Char('+') || text[0] == QLatin1Char('-')) ? 1 : 0;
    // 18 digits stay below the 19-digit qint64 maximum, so toLongLong cannot overflow; a bare sign
    // has no digits and fails.
    if (n - i < 1 || n - i > 18)
        return false;
    for (; i < n; ++i)
        if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9'))
            return false;
    return true;
}

std::optional<Operand> number(const QString& text)
{
    if (plainInteger(text))
        return Operand{Operand::Value, Variant(text.toLongLong()), ftLargeint};
    static const QRegularExpression integer(QStringLiteral(R"(^[+-]?\d{1,18}$)"));
    static const QRegularExpression decimal(QStringLiteral(R"(^[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?$)"));
    if (integer.match(text).hasMatch())
        return Operand{Operand::Value, Variant(text.toLongLong()), ftLargeint};
    // Also takes forms like "1.", ".5" and "1e5", all read as double.
    if (decimal.match(text).hasMatch())
        return Operand{Operand::Value, Variant(text.toDouble()), ftFloat};
    double value = 0;
    // Only with a decimal separator other than '.' is the text passed to TryStrToFloat, so text
    // such as "1,5" gets a second chance.
    if (FormatSettings().DecimalSeparator != QLatin1Char('.') && TryStrToFloat(text, value))
        return Operand{Operand::Value, Variant(value), ftFloat};
    return std::nullopt;
}

std::optional<Operand> typedForm(const QString& text)
{
    // The kind letter is case-insensitive; inside the quotes a doubled quote stands for one.
    static const QRegularExpression shape(QStringLiteral(R"(^\{(d|t|ts|s) '((?:[^']|'')*)'\}$)"),
                                          QRegularExpression::CaseInsensitiveOption);
    const auto m = shape.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QString kind = m.captured(1).toLower();
    QString inner = m.captured(2);
    inner.replace(QStringLiteral("''"), QStringLiteral("'"));
    if (kind == QLatin1String("s"))
        return Operand{Operand::Value, Variant(inner), ftString};
    static const QRegularExpression date(QStringLiteral(R"(^\d{4}-\d{2}-\d{2}$)"));
    static const QRegularExpression time(QStringLiteral(R"(^\d{2}:\d{2}:\d{2}(\.\d{1,3})?$)"));
    static const QRegularExpression stamp(QStringLiteral(R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}(\.\d{1,3})?$)"));
    // d, t and ts each need their exact ISO shape before dbdt::parseIso reads the text; s takes
    // any text.
    const QRegularExpression& form = kind == QLatin1String("d") ? date : kind == QLatin1String("t") ? time : stamp;
    const TFieldType type = kind == QLatin1String("d") ? ftDate : kind == QLatin1String("t") ? ftTime : ftDateTime;
    if (!form.match(inner).hasMatch())
        return std::nullopt;
    const auto value = dbdt::parseIso(inner);
    if (!value)
        return std::nullopt;
    return Operand{Operand::Value, Variant::fromDateTime(*value), type};
}

} // namespace

QString TypedValueText(const Variant& value, TFieldType type)
{
    // Empty or null values are written as the keyword, whatever the type.
    if (value.isEmptyOrNull())
        return QStringLiteral("NULL");
    auto quotedInner = [](QString text) { return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''); };
    // ftDate and ftTime are handled before the IsDateTimeType test so that they are not written as
    // {ts ...}.
    switch (type) {
    case ftDate: return QStringLiteral("{d %1}").arg(quotedInner(dbdt::toIso(value.toDateTime(), ftDate)));
    case ftTime: return QStringLiteral("{t %1}").arg(quotedInner(dbdt::toIso(value.toDateTime(), ftTime)));
    default: break;
    }
    if (IsDateTimeType(type))
        return QStringLiteral("{ts %1}").arg(quotedInner(dbdt::toIso(value.toDateTime(), ftDateTime)));
    if (type == ftBoolean)
        return value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    if (IsNumericType(type)) {
        if (value.isOrdinal())
            return value.toString();
        // Non-ordinal numbers get 17 significant digits, enough for a double to read back as the
        // same value.
        return QString::number(value.toDouble(), 'g', 17);
    }
    return QStringLiteral("{s %1}").arg(quotedInner(value.toString()));
}

std::optional<Operand> OperandFromText(const QString& raw)
{
    const QString text = raw.trimmed();
    // A brace that does not form a valid escape falls through and usually ends as plain string
    // text.
    if (text.startsWith(QLatin1Char('{')))
        if (auto typed = typedForm(text))
            return typed;
    if (text.startsWith(QLatin1Char('\''))) {
        // An opening quote without a closing one gives nullopt rather than a string.
        if (text.size() < 2 || !text.endsWith(QLatin1Char('\'')))
            return std::nullopt;
        const QString inner = UnquoteSqlText(text);
        // Quoted text of the month-first date shape becomes a date; any other quoted text stays a
        // string.
        if (auto date = monthFirstDate(inner))
            return date;
        return Operand{Operand::Value, Variant(inner), ftString};
    }
    if (plainInteger(text)) // no word below is a number: the common case first
        return number(text);
    // Upper-cased with spaces collapsed, so "not   null" is read as NOT NULL.
    const QString upper = text.toUpper().simplified();
    if (upper == QLatin1String("NULL"))
        return Operand{Operand::Null, Variant(), ftUnknown};
    if (upper == QLatin1String("NOT NULL"))
        return Operand{Operand::NotNull, Variant(), ftUnknown};
    if (upper == QLatin1String("TRUE") || upper == QLatin1String("FALSE"))
        return Operand{Operand::Value, Variant(upper == QLatin1String("TRUE")), ftBoolean};
    if (auto n = number(text))
        return n;
    // Bare text that is neither a keyword nor a number is taken as a string. Example: " -42 " is
    // trimmed to "-42" and becomes ftLargeint -42; abc becomes the string abc.
    return Operand{Operand::Value, Variant(text), ftString};
}

Operand OperandFromAskedDate(const QString& raw, TFieldType type)
{
    const QString text = raw.trimmed();
    TDateTime value = 0;
    // A time is read only by TryStrToTime; the date readers below are not tried for it.
    if (type == ftTime) {
        if (TryStrToTime(text, value))
            return Operand{Operand::Value, Variant::fromDateTime(value), ftTime};
    } else {
        // The month-first form is tried first; the asked type decides the result's type, ftDate
        // staying ftDate and any other type becoming ftDateTime.
        if (auto date = monthFirstDate(text))
            return Operand{Operand::Value, date->value, type == ftDate ? ftDate : ftDateTime};
        if ((type == ftDate ? TryStrToDate(text, value) : TryStrToDateTime(text, value)))
            return Operand{Operand::Value, Variant::fromDateTime(value), type};
        if (auto iso = dbdt::parseIso(text))
            return Operand{Operand::Value, Variant::fromDateTime(*iso), type};
    }
    // Text that no reader accepts is handed back as a string operand.
    return Operand{Operand::Value, Variant(text), ftString};
}

} // namespace enhsql
