/*
 * Turns integers, doubles and currency units into text, and reads integer and float text back,
 * using the separators of a TFormatSettings. Most floats are first rendered by std::to_chars into
 * a Decimal of significant digits and an exponent. roundToDecimals, integerPart and fixed then lay
 * those digits out, so rounding works on the decimal digits, not on the binary value. General
 * format with at most eight exponent digits takes generalText instead, which does the same layout
 * in a stack buffer. The int and 64-bit parsers share parseInteger and differ only in range and
 * hexadecimal width.
 */
#include "platform/classlib/NumberFormat.h"

#include "platform/classlib/Exceptions.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {

// A finite double as decimal digits: value = d0.d1d2... x 10^exponent,
// digits without trailing zeros ("0" for zero).
struct Decimal {
    // Taken from std::signbit, so negative zero sets it too; withSign and the currency branch
    // print no minus for a zero result.
    bool negative = false;
    // Most significant digit first, with no decimal point; after stripTrailingZeros it never ends
    // in '0' unless it is exactly "0".
    std::string digits;
    // Power of ten of digits[0]: 1234.5 is "12345" with exponent 3, and 0.05 is "5" with exponent
    // -2.
    int exponent = 0;

    bool isZero() const { return digits == "0"; }
};

// Keeps at least one digit, and turns a string of only zeros into the canonical zero ("0",
// exponent 0) that isZero tests for.
void stripTrailingZeros(Decimal& d)
{
    while (d.digits.size() > 1 && d.digits.back() == '0')
        d.digits.pop_back();
    // Rounding can leave only zeros; the exponent is reset as well, so every zero lays out alike.
    if (d.digits.find_first_not_of('0') == std::string::npos) {
        d.digits = "0";
        d.exponent = 0;
    }
}

// Scientific form with precision - 1 digits after the point gives exactly precision significant
// digits, already rounded by to_chars. For 1234.5 at precision 15 the text is
// "1.23450000000000e+03", which becomes digits "12345" and exponent 3. The absolute value is
// printed, so the sign lives only in negative.
Decimal toDecimal(double value, int precision)
{
    precision = qBound(1, precision, 17);
    Decimal d;
    d.negative = std::signbit(value);
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific,
                                   precision - 1);
    const std::string text(buf, res.ptr);
    // A finite value in scientific form always carries an 'e'; the digits before it, minus the
    // point, form the mantissa, and the signed text after it is the exponent.
    const auto e = text.find('e');
    for (size_t i = 0; i < e; ++i)
        if (text[i] != '.')
            d.digits += text[i];
    d.exponent = std::stoi(text.substr(e + 1));
    stripTrailingZeros(d);
    return d;
}

// Rounds to `decimals` digits after the point, halves away from zero.
void roundToDecimals(Decimal& d, int decimals)
{
    if (d.isZero())
        return;
    // keep counts the digits that stay: for 1234.567 ("1234567", exponent 3) with two decimals it
    // is 3 + 1 + 2 = 6.
    const long keep = long(d.exponent) + 1 + decimals; // significant digits kept
    // Already short enough: no stored digit lies beyond the requested decimals.
    if (keep >= long(d.digits.size()))
        return;
    // The first dropped digit lies more than one place left of digits[0] (0.0004 to two decimals
    // gives keep -1), so the value is below half a unit and becomes zero.
    if (keep < 0) {
        d.digits = "0";
        d.exponent = 0;
        return;
    }
    // Only the first dropped digit decides, and because the magnitude is stored without a sign,
    // halves round away from zero. With keep 0 the kept string becomes empty, and this digit alone
    // decides between zero and a carried 1.
    const bool up = d.digits[size_t(keep)] >= '5';
    d.digits.resize(size_t(keep));
    if (up) {
        int i = int(keep) - 1;
        // Carry: trailing nines turn into zeros until some digit can be raised; "1996" kept to 3
        // digits becomes "199" and then "200".
        while (i >= 0 && d.digits[size_t(i)] == '9') {
            d.digits[size_t(i)] = '0';
            --i;
        }
        if (i >= 0) {
            ++d.digits[size_t(i)];
        } else {
            // Every kept digit was a nine, or none were kept. A new leading 1 raises the exponent:
            // 9.96 to one decimal becomes "1" with exponent 1, printed as 10.0.
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        }
    }
    // keep 0 without rounding up leaves no digits, which means zero.
    if (d.digits.empty())
        d.digits = "0";
    stripTrailingZeros(d);
}

// Positions outside the stored digits read as '0'. This gives the zeros after the point (0.05 with
// two decimals reads index -1, then 0, giving "05") and pads after the last significant digit.
char digitAt(const Decimal& d, long index)
{
    if (index < 0 || index >= long(d.digits.size()))
        return '0';
    return d.digits[size_t(index)];
}

// Writes positions 0 through exponent. A separator goes before each position that leaves a
// multiple of three digits to its right, so 1234567 prints as 1,234,567. A null separator groups
// nothing.
QString integerPart(const Decimal& d, QChar thousandSeparator)
{
    QString out;
    // A value below one still shows its leading zero.
    if (d.exponent < 0)
        return QStringLiteral("0");
    for (long i = 0; i <= d.exponent; ++i) {
        if (!thousandSeparator.isNull() && i > 0 && (d.exponent + 1 - i) % 3 == 0)
            out += thousandSeparator;
        out += QLatin1Char(digitAt(d, i));
    }
    return out;
}

// Decimal j is the digit at exponent + j, so this only copies digits: the Decimal must already be
// rounded to the wanted places, and missing places pad with zeros.
QString fixed(const Decimal& d, int decimals, QChar decimalSeparator, QChar thousandSeparator)
{
    QString out = integerPart(d, thousandSeparator);
    if (decimals > 0) {
        out += decimalSeparator;
        for (int j = 1; j <= decimals; ++j)
            out += QLatin1Char(digitAt(d, long(d.exponent) + j));
    }
    return out;
}

// Pads the exponent digits to minDigits: (-7, 3, true) gives "E-007", and (5, 0, true) gives
// "E+5".
QString exponentText(int exponent, int minDigits, bool plusSign)
{
    QString digits = QString::number(std::abs(exponent));
    while (digits.size() < minDigits)
        digits.prepend(u'0');
    QString out = QStringLiteral("E");
    if (exponent < 0)
        out += u'-';
    else if (plusSign)
        out += u'+';
    return out + digits;
}

// Called only for non-finite values; the sign of an infinity picks between INF and -INF.
QString specialText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

QString withSign(const Decimal& d, const QString& text)
{
    return d.negative && !d.isZero() ? QStringLiteral("-") + text : text;
}

// CurrencyFormat 1 puts the symbol right after the amount, 2 puts it before with a space, and 3
// after with a space; 0 and every other value put it directly before.
QString currencyText(const QString& amount, const TFormatSettings& s)
{
    switch (s.CurrencyFormat) {
    case 1: return amount + s.CurrencyString;
    case 2: return s.CurrencyString + u' ' + amount;
    case 3: return amount + u' ' + s.CurrencyString;
    default: return s.CurrencyString + amount;
    }
}

// Hexadecimal digits as an unsigned number of at most `maxDigits` digits.
bool parseHex(QStringView digits, int maxDigits, quint64& out)
{
    // Fails on empty digit text or on more digits than the width holds (8 for int, 16 for 64-bit),
    // so the magnitude never exceeds the width.
    if (digits.isEmpty() || digits.size() > maxDigits)
        return false;
    out = 0;
    for (QChar c : digits) {
        const char16_t u = c.unicode();
        const int v = (u >= '0' && u <= '9')   ? u - '0'
                      : (u >= 'a' && u <= 'f') ? u - 'a' + 10
                      : (u >= 'A' && u <= 'F') ? u - 'A' + 10
                                               : -1;
        if (v < 0)
            return false;
        out = out * 16 + quint64(v);
    }
    return true;
}

// Takes an optional sign followed by either "$"/"0x" hexadecimal or decimal digits, after trimming
// blanks. The sign applies to both forms, so "-$10" is -16. The result must lie within [min, max].
bool parseInteger(const QString& text, int hexDigits, qint64 min, qint64 max, qint64& value)
{
    const QString t = text.trimmed();
    QStringView v(t);
    bool negative = false;
    if (!v.isEmpty() && (v.front() == u'-' || v.front() == u'+')) {
        negative = v.front() == u'-';
        v = v.mid(1);
    }
    quint64 magnitude = 0;
    if (v.startsWith(u'$') || v.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        if (!parseHex(v.mid(v.front() == u'$' ? 1 : 2), hexDigits, magnitude))
            return false;
        // Hexadecimal fills the width: the top bit is the sign.
        const qint64 wrapped = hexDigits == 8 ? qint64(qint32(quint32(magnitude))) : qint64(magnitude);
        // Negating the smallest 64-bit value would overflow, so "-$8000000000000000" fails.
        if (negative && wrapped == std::numeric_limits<qint64>::min())
            return false;
        value = negative ? -wrapped : wrapped;
        return value >= min && value <= max;
    }
    if (v.isEmpty())
        return false;
    // Only ASCII digits count; a second sign, an inner blank or any other character fails the
    // text.
    for (QChar c : v) {
        if (c.unicode() < '0' || c.unicode() > '9')
            return false;
        const quint64 d = c.unicode() - '0';
        // Checks before multiplying that magnitude * 10 + d still fits in 64 unsigned bits.
        if (magnitude > (std::numeric_limits<quint64>::max() - d) / 10)
            return false;
        magnitude = magnitude * 10 + d;
    }
    if (negative) {
        // A negative value may reach one past the largest positive one, which is the smallest
        // 64-bit value. That value is built directly, since negating it as qint64 would overflow.
        if (magnitude > quint64(std::numeric_limits<qint64>::max()) + 1)
            return false;
        value = magnitude == quint64(std::numeric_limits<qint64>::max()) + 1 ? std::numeric_limits<qint64>::min()
                                                                              : -qint64(magnitude);
    } else {
        if (magnitude > quint64(std::numeric_limits<qint64>::max()))
            return false;
        value = qint64(magnitude);
    }
    return value >= min && value <= max;
}

[[noreturn]] void notAnInteger(const QString& text)
{
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

} // namespace

QString IntToStr(qint64 value)
{
    return QString::number(value);
}

// Hexadecimal here wraps at 32 bits, so "$FFFFFFFF" yields -1, while "4294967295" is out of range
// and fails.
bool TryStrToInt(const QString& text, int& value)
{
    qint64 v = 0;
    if (!parseInteger(text, 8, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), v))
        return false;
    value = int(v);
    return true;
}

// Hexadecimal takes up to 16 digits and wraps at 64 bits.
bool TryStrToInt64(const QString& text, qint64& value)
{
    return parseInteger(text, 16, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(), value);
}

int StrToInt(const QString& text)
{
    int v = 0;
    if (!TryStrToInt(text, v))
        notAnInteger(text);
    return v;
}

qint64 StrToInt64(const QString& text)
{
    qint64 v = 0;
    if (!TryStrToInt64(text, v))
        notAnInteger(text);
    return v;
}

// Any text that TryStrToInt rejects, including empty or out-of-range text, yields defaultValue.
int StrToIntDef(const QString& text, int defaultValue)
{
    int v = 0;
    return TryStrToInt(text, v) ? v : defaultValue;
}

namespace {

// The general form written straight into a small buffer: grids show a
// float this way for every row, where the digit string and the pieces
// joined as QStrings cost several allocations a value. The same text as
// the Decimal path (digits rounded by to_chars, trailing zeros dropped,
// scientific when the exponent is outside -5 .. precision - 1).
QString generalText(double value, int precision, int exponentDigits, QChar decimalSeparator)
{
    char buf[48];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific,
                                   precision - 1);
    // Precision is at most 17, so 20 entries hold every significant digit.
    char digits[20];
    int count = 0;
    const char* p = buf;
    for (; p < res.ptr && *p != 'e'; ++p)
        if (*p != '.')
            digits[count++] = *p;
    int exponent = 0;
    bool negativeExponent = false;
    // Reads the exponent after 'e' by hand, sign first.
    if (p < res.ptr) {
        ++p;
        negativeExponent = *p == '-';
        if (*p == '-' || *p == '+')
            ++p;
        for (; p < res.ptr; ++p)
            exponent = exponent * 10 + (*p - '0');
    }
    if (negativeExponent)
        exponent = -exponent;
    while (count > 1 && digits[count - 1] == '0')
        --count;
    // Zero of either sign prints as "0", without a minus.
    if (count == 1 && digits[0] == '0')
        return QStringLiteral("0");

    char16_t out[64];
    int n = 0;
    if (std::signbit(value))
        out[n++] = u'-';
    // Scientific when the exponent reaches the precision or falls below -5. At precision 15, 1e20
    // gives "1E20" and 1e-7 gives "1E-7", while 0.00001 (exponent -5) stays fixed.
    if (exponent >= precision || exponent < -5) {
        out[n++] = char16_t(digits[0]);
        if (count > 1) {
            out[n++] = decimalSeparator.unicode();
            for (int i = 1; i < count; ++i)
                out[n++] = char16_t(digits[i]);
        }
        out[n++] = u'E';
        if (exponent < 0)
            out[n++] = u'-';
        char e[8];
        int en = 0;
        // Exponent digits come out lowest first; they are written back reversed, after the padding
        // zeros.
        for (int v = std::abs(exponent); v > 0 || en == 0; v /= 10)
            e[en++] = char('0' + v % 10);
        for (int pad = en; pad < exponentDigits; ++pad)
            out[n++] = u'0';
        while (en > 0)
            out[n++] = char16_t(e[--en]);
    } else {
        // The same fixed layout as fixed(): 1234.5 has digits "12345" and exponent 3, giving
        // "1234" and then 5 - 1 - 3 = 1 decimal, "5".
        auto digitAt = [&](int i) { return i >= 0 && i < count ? char16_t(digits[i]) : u'0'; };
        // For a negative exponent the loop below writes nothing, so this supplies the leading zero
        // of 0.1.
        if (exponent < 0)
            out[n++] = u'0';
        for (int i = 0; i <= exponent; ++i)
            out[n++] = digitAt(i);
        const int decimals = std::max(0, count - 1 - exponent);
        if (decimals > 0) {
            out[n++] = decimalSeparator.unicode();
            for (int j = 1; j <= decimals; ++j)
                out[n++] = digitAt(exponent + j);
        }
    }
    return QString(reinterpret_cast<const QChar*>(out), n);
}

} // namespace

// Precision is clamped to 1..17 for every path. In General and Exponent format, digits is the
// minimum exponent width (clamped to 0..4 for Exponent). In Fixed, Number and Currency it is the
// number of decimals, clamped to 0..18. General with digits up to 8 takes the buffer path.
QString FloatToStrF(double value, TFloatFormat format, int precision, int digits, const TFormatSettings& s)
{
    if (!std::isfinite(value))
        return specialText(value);
    precision = qBound(1, precision, 17);
    if (format == TFloatFormat::General && digits <= 8)
        return generalText(value, precision, digits, s.DecimalSeparator);
    Decimal d = toDecimal(value, precision);

    switch (format) {
    case TFloatFormat::General: {
        if (d.isZero())
            return QStringLiteral("0");
        QString body;
        // The same switch to scientific as in generalText, here for exponent widths above 8.
        if (d.exponent >= precision || d.exponent < -5) {
            body = QLatin1Char(d.digits[0]);
            if (d.digits.size() > 1)
                body += s.DecimalSeparator + QString::fromLatin1(d.digits.c_str() + 1);
            body += exponentText(d.exponent, digits, false);
        } else {
            // Shows exactly the significant digits past the point: "12345" at exponent 1 gives 5 -
            // 1 - 1 = 3 decimals, 12.345.
            const int decimals = qMax(0, int(d.digits.size()) - 1 - d.exponent);
            body = fixed(d, decimals, s.DecimalSeparator, QChar());
        }
        return withSign(d, body);
    }
    case TFloatFormat::Exponent: {
        // The mantissa always has precision digits, padded with zeros: 1500 at precision 3 with
        // digits 4 gives "1.50E+0003".
        QString body(QLatin1Char(digitAt(d, 0)));
        body += s.DecimalSeparator;
        for (int i = 1; i < precision; ++i)
            body += QLatin1Char(digitAt(d, i));
        body += exponentText(d.isZero() ? 0 : d.exponent, qBound(0, digits, 4), true);
        return withSign(d, body);
    }
    case TFloatFormat::Fixed:
    case TFloatFormat::Number:
    case TFloatFormat::Currency: {
        digits = qBound(0, digits, 18);
        // Rounding must come before layout because fixed() only copies digits. 1234.567 with two
        // decimals rounds to "123457" and, as Number with ',' grouping, prints 1,234.57.
        roundToDecimals(d, digits);
        const QChar group = format == TFloatFormat::Fixed ? QChar() : s.ThousandSeparator;
        const QString amount = fixed(d, digits, s.DecimalSeparator, group);
        if (format == TFloatFormat::Currency) {
            const QString text = currencyText(amount, s);
            // The minus goes before the whole currency text, symbol included. It is dropped when
            // rounding reached zero, so -0.004 with two decimals prints without a sign.
            return d.negative && !d.isZero() ? QStringLiteral("-") + text : text;
        }
        return withSign(d, amount);
    }
    }
    return {};
}

QString FloatToStr(double value, const TFormatSettings& settings)
{
    return FloatToStrF(value, TFloatFormat::General, 15, 0, settings);
}

// Copies the accepted text into an ASCII string in the form std::from_chars reads, with '.' in
// place of the settings' separator, so the C locale plays no part. A leading '+' is dropped
// because from_chars does not take it. Mantissa digits on both sides of the separator count, so
// ".5" and "5." pass but "." fails.
bool TryStrToFloat(const QString& text, double& value, const TFormatSettings& s)
{
    const QString t = text.trimmed();
    std::string ascii;
    ascii.reserve(size_t(t.size()));
    int i = 0;
    const int n = int(t.size());
    if (i < n && (t[i] == u'+' || t[i] == u'-')) {
        if (t[i] == u'-')
            ascii += '-';
        ++i;
    }
    int mantissaDigits = 0;
    while (i < n && t[i].unicode() >= '0' && t[i].unicode() <= '9') {
        ascii += char(t[i].unicode());
        ++i;
        ++mantissaDigits;
    }
    if (i < n && t[i] == s.DecimalSeparator) {
        ascii += '.';
        ++i;
        while (i < n && t[i].unicode() >= '0' && t[i].unicode() <= '9') {
            ascii += char(t[i].unicode());
            ++i;
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0)
        return false;
    if (i < n && (t[i] == u'e' || t[i] == u'E')) {
        ascii += 'e';
        ++i;
        if (i < n && (t[i] == u'+' || t[i] == u'-')) {
            ascii += char(t[i].unicode());
            ++i;
        }
        int expDigits = 0;
        while (i < n && t[i].unicode() >= '0' && t[i].unicode() <= '9') {
            ascii += char(t[i].unicode());
            ++i;
            ++expDigits;
        }
        if (expDigits == 0)
            return false;
    }
    // Anything left over, such as a thousand separator or trailing letters, fails the whole text.
    if (i != n)
        return false;
    double parsed = 0;
    const auto res = std::from_chars(ascii.data(), ascii.data() + ascii.size(), parsed);
    // from_chars reports an error for out-of-range text such as "1E999", so it is rejected rather
    // than read as infinity.
    if (res.ec != std::errc() || res.ptr != ascii.data() + ascii.size())
        return false;
    value = parsed;
    return true;
}

double StrToFloat(const QString& text, const TFormatSettings& settings)
{
    double v = 0;
    if (!TryStrToFloat(text, v, settings))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return v;
}

// Whole units are magnitude / 10000. The remainder is padded to four digits and loses its trailing
// zeros: -12340 gives "-1.234".
QString CurrToStr(qint64 units, const TFormatSettings& s)
{
    const bool negative = units < 0;
    // Negating in unsigned arithmetic also covers the smallest 64-bit value.
    const quint64 magnitude = negative ? quint64(0) - quint64(units) : quint64(units);
    QString out = QString::number(magnitude / 10000);
    quint64 fraction = magnitude % 10000;
    if (fraction != 0) {
        QString f = QString::number(fraction).rightJustified(4, u'0');
        while (f.endsWith(u'0'))
            f.chop(1);
        out += s.DecimalSeparator + f;
    }
    return negative ? QStringLiteral("-") + out : out;
}

// Works from the floor: a fractional part of exactly 0.5 goes to whichever of floor and floor + 1
// is even. -2.5 has floor -3, which is odd, so it gives -2.
double RoundHalfEven(double value)
{
    if (!std::isfinite(value))
        return value;
    const double below = std::floor(value);
    const double diff = value - below;
    if (diff < 0.5)
        return below;
    if (diff > 0.5)
        return below + 1.0;
    return std::fmod(below, 2.0) == 0.0 ? below : below + 1.0;
}
