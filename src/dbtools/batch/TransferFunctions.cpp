/*
 * Computes a relation's value for one row from its function number, the source value and the
 * custom text, and decodes and tests relation conditions. TransferValueOf runs compute and turns
 * every other library error into a BatchValueError, so callers catch a single kind. compute reads
 * the custom text as a number only for the functions that need it. For functions 10 to 12 it first
 * replaces the custom text with the value of the source field it names.
 */
#include "dbtools/batch/TransferFunctions.h"

#include "core/Util.h"
#include "platform/classlib/DateTime.h"

#include <cmath>

namespace {

[[noreturn]] void fail(const QString& message) { throw BatchValueError(message); }

// Kept below the largest 64-bit integer, so a count clipped to it still converts to a qint64 in
// compute.
constexpr double kCountLimit = 9.0e18;
// Longer than any text field a target can hold.
constexpr qint64 kMaxPaddedLength = 65535;

// Functions that read the custom value as a number.
bool usesNumber(int f)
{
    // Matches the cases of compute that read k or n: 4 to 9 arithmetic, 12 adding, 13 to 16
    // rounding and substrings, 20 the counter and 25 padding.
    return (f >= 4 && f <= 9) || (f >= 12 && f <= 16) || f == 20 || f == 25;
}

QString customForField(const TransferInput& in)
{
    // Without a field reader, functions 10 to 12 cannot look up the field named by the custom
    // text, so the row fails.
    if (!in.fieldValue)
        fail(QStringLiteral("No source field named \"%1\" can be read.").arg(in.custom));
    const Variant v = in.fieldValue(in.custom);
    // A null or empty field value becomes an empty text; for function 12, CustomNumber then reads
    // it as 0.
    return v.isEmptyOrNull() ? QString() : v.toString();
}

Variant divide(const Variant& a, const Variant& b)
{
    // Null on either side gives null rather than an error; only a divisor that reads as 0 fails.
    if (a.isNull() || b.isNull())
        return Variant::Null();
    if (b.toDouble() == 0.0)
        fail(QStringLiteral("Division by zero."));
    return Variant(a.toDouble() / b.toDouble());
}

// Decimals a value can be rounded to, either side of the point: the
// powers of ten a double holds.
constexpr qint64 kMaxDecimals = 308;
// From 2^53 on a double has no fraction left to round.
constexpr double kWholeFrom = 9007199254740992.0;

// Rounds (or truncates) to `decimals` decimals; halves go to the even
// neighbour.
Variant roundTo(const Variant& v, qint64 decimals, const QString& custom, bool truncate)
{
    // The bound is checked before the null test, so an out-of-range custom value fails even on
    // rows whose source is null.
    if (decimals > kMaxDecimals || decimals < -kMaxDecimals)
        fail(QStringLiteral("The custom value \"%1\" asks for %2 decimals; a value is rounded to %3 to %4 decimals.")
                 .arg(custom)
                 .arg(decimals)
                 .arg(-kMaxDecimals)
                 .arg(kMaxDecimals));
    if (v.isNull())
        return v;
    const double value = v.toDouble();
    if (!std::isfinite(value))
        fail(QStringLiteral("The source value is not a number that can be rounded."));
    const double p = std::pow(10.0, double(decimals));
    const double scaled = value * p;
    // 1e300 at 20 decimals overflows to infinity, and 1e17 at 0 decimals is already past 2^53, so
    // both come back unchanged.
    if (!std::isfinite(scaled) || std::fabs(scaled) >= kWholeFrom)
        return Variant(value); // no digit that far after the point
    const double whole = truncate ? std::trunc(scaled) : RoundHalfEven(scaled);
    // Negative decimals round to tens, hundreds and so on. For 1234.5 at -2, p is 0.01, scaled is
    // 12.345, whole is 12 and the result is 1200.
    const double result = whole / p;
    // With large negative decimals p is tiny, so dividing the rounded whole by it can overflow.
    if (!std::isfinite(result))
        fail(QStringLiteral("%1 rounded to %2 decimals is larger than any number a field holds.")
                 .arg(value)
                 .arg(decimals));
    return Variant(result);
}

TDateTime dateOfNumber(qint64 n)
{
    const auto d = TryIntToDate(n);
    if (!d)
        fail(QStringLiteral("%1 is not a date written YYYYMMDD.").arg(n));
    return *d;
}

Variant compute(const TransferInput& in)
{
    const int f = in.function;
    QString c = in.custom;
    if (f >= 10 && f <= 12)
        c = customForField(in);
    // Only the functions that take the custom value as a number read it so
    // (once per row and relation: it is not parsed for the others).
    std::optional<double> number;
    if (usesNumber(f)) {
        // A number the caller parsed once (customNumber) is reused, except for 10 to 12, whose
        // custom text was just replaced by a field's value and must be parsed again.
        number = in.customNumber && !(f >= 10 && f <= 12) ? *in.customNumber : CustomNumber(c);
        if (!number)
            fail(QStringLiteral("The custom value \"%1\" is not a number.").arg(c));
    }
    const double k = number.value_or(0.0);
    // Functions that skip parsing get k = 0; this guards against a precomputed customNumber that
    // is not finite.
    if (!std::isfinite(k))
        fail(QStringLiteral("The custom value \"%1\" is not a number.").arg(c));
    // A whole count taken from the custom value, held to what a 64-bit
    // integer can take (a larger double would not convert).
    const bool countFits = std::fabs(k) < kCountLimit;
    // 12.7 gives n = 12 and -3.9 gives -3. 1e19 is clamped to 9e18 with countFits false, which
    // case 20 refuses.
    const qint64 n = countFits ? qint64(std::trunc(k)) : (k < 0 ? -qint64(kCountLimit) : qint64(kCountLimit));
    const Variant& v = in.source;
    const Variant cv{c};
    switch (f) {
    case 0: return v;
    case 1: return cv;
    case 2:
    // A null source gives the custom text alone instead of a null result; cases 3 and 11 put the
    // custom text first.
    case 10: return v.isNull() ? cv : v + cv;
    case 3:
    case 11: return v.isNull() ? cv : cv + v;
    case 4:
    case 12: return v + Variant(k);
    case 5: return Variant(k) - v;
    case 6: return v - Variant(k);
    case 7: return v * Variant(k);
    case 8: return divide(v, Variant(k));
    case 9: return divide(Variant(k), v);
    case 13: return roundTo(v, n, c, false);
    case 14: return roundTo(v, n, c, true);
    // n of 0 or less gives an empty text.
    case 15: return Variant(n <= 0 ? QString() : v.toString().left(n));
    // The position is 1-based: n = 3 on "abcdef" starts at index 2 and gives "cdef". Any n below 1
    // counts as 1 and keeps the whole text.
    case 16: return Variant(v.toString().mid(std::max<qint64>(n, 1) - 1));
    case 17: return v.isNull() ? v : Variant(v.toString().toUpper());
    case 18: return v.isNull() ? v : Variant(v.toString().toLower());
    case 19: return v.isNull() ? v : Variant(Capitalize(v.toString()));
    case 20: {
        qint64 counter = 0;
        // The counter is row + n - 1, so n = 100 gives row + 99. An overflowing sum, or an n
        // clamped above, fails the row instead of wrapping.
        if (!countFits || __builtin_add_overflow(qint64(in.row), n - 1, &counter))
            fail(QStringLiteral("The custom value \"%1\" is too large to start a counter.").arg(c));
        return Variant(counter);
    }
    case 21: return v.isNull() ? v : Variant(FormatDateTime(c, v.toDateTime()));
    case 22: {
        if (v.isNull())
            return v;
        const auto dt = TryStrToDateTimeMask(v.toString(), c);
        if (!dt)
            fail(QStringLiteral("\"%1\" does not match the date mask \"%2\".").arg(v.toString(), c));
        return Variant::fromDateTime(*dt);
    }
    case 23: return v.isNull() ? v : Variant::fromDateTime(dateOfNumber(v.toInt64()));
    case 24: {
        if (v.isNull())
            return v;
        const qint64 hms = v.toInt64();
        if (hms < 0 || hms > 235959)
            fail(QStringLiteral("%1 is not a time written HHMMSS.").arg(hms));
        return Variant::fromDateTime(IntToTime(hms));
    }
    case 25: {
        if (v.isNull())
            return v;
        // Only the upper bound is checked. A negative or small n leaves the text as it is, and n =
        // 5 turns 42 into "00042".
        if (n > kMaxPaddedLength)
            fail(QStringLiteral("The custom value \"%1\" asks for a text longer than the %2 characters a padded value may have.")
                     .arg(c)
                     .arg(kMaxPaddedLength));
        QString text = v.toString();
        if (text.size() < n)
            text.prepend(QString(qsizetype(n - text.size()), QLatin1Char('0')));
        return Variant(text);
    }
    case 26:
        if (v.isNull())
            return v;
        if (v.isDate())
            return Variant(DayOfWeekMonday(v.toDateTime()));
        if (v.isText())
            return Variant(DayOfWeekMonday(StrToDate(v.toString())));
        if (VarIsNumber(v))
            return Variant(DayOfWeekMonday(dateOfNumber(v.toInt64())));
        // A value that is neither a date, a text nor a number gives -1 rather than failing.
        return Variant(-1);
    case 27: return Variant::fromDateTime(Date());
    case 28: return Variant::fromDateTime(Time());
    case 29: return Variant::fromDateTime(Now());
    case 30: return Variant(FormatDateTime(c, Now()));
    default: fail(QStringLiteral("There is no transfer function number %1.").arg(f));
    }
}

} // namespace

std::optional<double> CustomNumber(const QString& custom)
{
    QString text = custom.trimmed();
    if (text.isEmpty())
        return 0.0;
    // A comma is read as the decimal point, so "1,5" gives 1.5. A blank text is 0, not an error.
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

Variant TransferValueOf(const TransferInput& in)
{
    try {
        Variant value = compute(in);
        // Arithmetic past what a double holds gives no number to write.
        if (value.isFloat() && !std::isfinite(value.toDouble()))
            fail(QStringLiteral("Function %1 with the custom value \"%2\" gives %3, which is no number a field holds.")
                     .arg(in.function)
                     .arg(in.custom)
                     .arg(value.toDouble()));
        return value;
    } catch (const BatchValueError&) {
        // Rethrown as it is, so the handler below does not wrap its message again.
        throw;
    } catch (const Exception& e) {
        // Conversions of the value (a text that is no number or date, ...).
        throw BatchValueError(e.message());
    }
}

ConditionCode ParseCondition(const QString& code)
{
    ConditionCode c;
    // Shorter codes, or a 0 in either of the first two places, return the default ConditionCode
    // with no further check: "05" and "7" both pass.
    if (code.size() < 2 || code[0] == QLatin1Char('0') || code[1] == QLatin1Char('0'))
        return c;
    if (!code[0].isDigit() || !code[1].isDigit())
        fail(QStringLiteral("The condition \"%1\" is not valid.").arg(code));
    c.always = false;
    // "13ABC" gives side 1, operator 3 (greater than) and the value "ABC"; "15" leaves the value
    // null.
    c.side = code[0].digitValue();
    c.op = code[1].digitValue();
    const QString rest = code.mid(2);
    c.value = rest.isEmpty() ? Variant::Null() : Variant(rest);
    return c;
}

bool ConditionHolds(const ConditionCode& code, const Variant& fieldValue)
{
    if (code.always)
        return true;
    try {
        switch (code.op) {
        case 1: return Variant::equals(fieldValue, code.value);
        case 2: return !Variant::equals(fieldValue, code.value);
        case 3: return Variant::compare(fieldValue, code.value) == TVarRelationship::Greater;
        case 4: return Variant::compare(fieldValue, code.value) == TVarRelationship::Less;
        case 5: return fieldValue.isNull();
        case 6: {
            const QString needle = code.value.toString();
            // Operator 6 tests whether the field contains the value; operator 7 tests the reverse.
            // An empty needle never matches.
            return !needle.isEmpty() && fieldValue.toString().contains(needle);
        }
        case 7: {
            const QString needle = fieldValue.toString();
            return !needle.isEmpty() && code.value.toString().contains(needle);
        }
        // Any other operator digit, such as 8 or 9, never holds.
        default: return false;
        }
    } catch (const Exception&) {
        // A comparison that throws counts as not holding, instead of failing the row.
        return false;
    }
}
