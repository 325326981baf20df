/*
 * Implements the variant value's conversions, arithmetic, comparison, arrays and fast loading of
 * UTF-8 text. Arithmetic and comparison first turn each side into an Operand, whose kinds are
 * ordered Int < Int64 < Currency < Float < Date. The higher kind of the two picks the path, and
 * integer or currency paths that overflow fall back to doubles. Text boxed by assignUtf8 is
 * rewritten in place when this variant alone holds it: ASCII is widened with SSE2 where available,
 * and any non-ASCII rest goes to a Qt decoder. Arrays share one atomically counted box between
 * copies, and operator[] and append detach it before changing items.
 */
#include "platform/classlib/Variant.h"

#include "platform/classlib/DateTime.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/NumberFormat.h"

#include <QStringDecoder>
#include <atomic>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <iterator>
#include <limits>
#include <optional>

namespace {

// Used for currency products, and for comparing currency with integers scaled to units, where 64
// bits can overflow.
__extension__ typedef __int128 Int128;

// Currency is kept as a count of 1/10000 units: 1.5 is stored as 15000.
constexpr qint64 kUnitsPerCurrency = 10000;
constexpr qint64 kInt64Min = std::numeric_limits<qint64>::min();
constexpr qint64 kInt64Max = std::numeric_limits<qint64>::max();

// Each raiser is noreturn, so a switch below may end in a call to one without a return after it.
[[noreturn]] void cannotConvert(TVarType from, TVarType to)
{
    throw EVariantError(QStringLiteral("Could not convert variant of type (%1) into type (%2)")
                            .arg(Variant::typeName(from), Variant::typeName(to)));
}

[[noreturn]] void overflowConverting(TVarType from, TVarType to)
{
    throw EVariantError(QStringLiteral("Overflow while converting variant of type (%1) into type (%2)")
                            .arg(Variant::typeName(from), Variant::typeName(to)));
}

[[noreturn]] void invalidOperation()
{
    throw EVariantError(QStringLiteral("Invalid variant operation"));
}

[[noreturn]] void divisionByZero()
{
    throw EVariantError(QStringLiteral("Division by zero"));
}

bool fitsInt32(qint64 v)
{
    return v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max();
}

// Integer results shrink back to Integer when they fit 32 bits: 2147483647 + 1 gives Int64
// 2147483648, while 5 + 1 gives Integer 6.
Variant integerResult(qint64 v)
{
    return fitsInt32(v) ? Variant(int(v)) : Variant(v);
}

// A double rounded to an Int64 (halves to even); nothing when out of range.
std::optional<qint64> roundedInt64(double d)
{
    // RoundHalfEven gives 2 for 2.5 and 4 for 3.5. The range test below is written negated so that
    // NaN, for which every comparison is false, also gives nothing.
    const double r = RoundHalfEven(d);
    // 2^63 is exactly representable; everything below it converts safely.
    if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0))
        return std::nullopt;
    return qint64(r);
}

// Currency units rounded to whole currency, halves to even.
qint64 unitsToInteger(qint64 units)
{
    // Division truncates toward zero, so the correction steps away from zero in the sign of units.
    // Trace: 25000 (2.5) gives q 2, r 5000, twice 10000, a tie with q even, so 2; 35000 gives 4;
    // -15000 gives q -1, odd, so -2.
    qint64 q = units / kUnitsPerCurrency;
    const qint64 r = units % kUnitsPerCurrency;
    const qint64 twice = 2 * (r < 0 ? -r : r);
    if (twice > kUnitsPerCurrency || (twice == kUnitsPerCurrency && q % 2 != 0))
        q += units < 0 ? -1 : 1;
    return q;
}

// A decimal integer text ([sign] digits), which arithmetic keeps integral.
bool isIntegerText(const QString& text)
{
    // Surrounding spaces are allowed. A sign alone, "", "1.0" and "1e3" are not integer texts, so
    // they go to the float reader.
    const QString t = text.trimmed();
    int i = (!t.isEmpty() && (t[0] == u'+' || t[0] == u'-')) ? 1 : 0;
    if (i >= t.size())
        return false;
    for (; i < t.size(); ++i)
        if (t[i].unicode() < '0' || t[i].unicode() > '9')
            return false;
    return true;
}

// --- Operands of arithmetic and comparison ---

enum class Num { Int = 0, Int64 = 1, Currency = 2, Float = 3, Date = 4 };

// Only one of the two value fields has meaning, chosen by kind; arithmetic and comparison take the
// maximum of two kinds in Num's enum order.
struct Operand {
    Num kind = Num::Int;
    qint64 i = 0;   // Int, Int64; Currency in units
    double d = 0.0; // Float, Date
};

double asDouble(const Operand& o)
{
    switch (o.kind) {
    case Num::Int:
    case Num::Int64: return double(o.i);
    // Currency to double: 12345 units gives 1.2345.
    case Num::Currency: return double(o.i) / double(kUnitsPerCurrency);
    default: return o.d;
    }
}

// The number a text holds: integers stay integers; beside a date-time a
// date text counts too.
std::optional<Operand> textOperand(const QString& text, bool dateContext)
{
    // An integer text is read exactly first, so 9007199254740993 keeps every digit. "12" gives
    // Int, "5000000000" Int64 and "2.5" Float. Date texts are tried only beside a date-time, so a
    // date text next to a plain number raises.
    qint64 iv = 0;
    if (isIntegerText(text) && TryStrToInt64(text, iv))
        return Operand{fitsInt32(iv) ? Num::Int : Num::Int64, iv, 0.0};
    double d = 0;
    if (TryStrToFloat(text, d))
        return Operand{Num::Float, 0, d};
    if (dateContext && TryStrToDateTime(text, d))
        return Operand{Num::Date, 0, d};
    return std::nullopt;
}

Operand operandOf(const Variant& v, bool dateContext)
{
    switch (v.type()) {
    // Empty counts as 0, and True as -1.
    case TVarType::Empty: return {Num::Int, 0, 0.0};
    case TVarType::Boolean: return {Num::Int, v.toBool() ? -1 : 0, 0.0};
    case TVarType::SmallInt:
    case TVarType::Integer: return {Num::Int, v.toInt64(), 0.0};
    case TVarType::Int64: return {Num::Int64, v.toInt64(), 0.0};
    case TVarType::Single:
    case TVarType::Double: return {Num::Float, 0, v.toDouble()};
    case TVarType::Currency: return {Num::Currency, v.currencyUnits(), 0.0};
    case TVarType::Date: return {Num::Date, 0, v.toDouble()};
    case TVarType::String:
        if (auto o = textOperand(v.toString(), dateContext))
            return *o;
        // cannotConvert never returns, so the String case does not fall into the Null case. The
        // message names Date as the target only beside a date-time.
        cannotConvert(TVarType::String, dateContext ? TVarType::Date : TVarType::Double);
    case TVarType::Null:
    case TVarType::Array: break;
    }
    // Null and Array reach here. intDiv and mod filter out Null but not arrays, so an Array
    // operand there raises here.
    invalidOperation();
}

enum class Op { Add, Sub, Mul, Div };

Variant floatResult(double v, bool date, double x, double y)
{
    // Raises only when finite operands give a non-finite result; an infinity already in an operand
    // passes through. 1e308 * 10 raises, while inf + 1 gives inf.
    if (!std::isfinite(v) && std::isfinite(x) && std::isfinite(y))
        throw EVariantError(QStringLiteral("Floating point overflow"));
    return date ? Variant::fromDateTime(v) : Variant(v);
}

Variant applyDouble(Op op, double x, double y, bool date)
{
    switch (op) {
    case Op::Add: return floatResult(x + y, date, x, y);
    case Op::Sub: return floatResult(x - y, date, x, y);
    case Op::Mul: return floatResult(x * y, date, x, y);
    case Op::Div:
        // The test also matches -0.0, so dividing by either zero raises rather than giving an
        // infinity.
        if (y == 0.0)
            divisionByZero();
        return floatResult(x / y, date, x, y);
    }
    return {};
}

std::optional<Variant> applyInt64(Op op, qint64 x, qint64 y)
{
    qint64 r = 0;
    bool overflow = false;
    switch (op) {
    // Each builtin stores the wrapped result and reports overflow. On overflow nothing is
    // answered, and arithmetic redoes the operation in doubles.
    case Op::Add: overflow = __builtin_add_overflow(x, y, &r); break;
    case Op::Sub: overflow = __builtin_sub_overflow(x, y, &r); break;
    case Op::Mul: overflow = __builtin_mul_overflow(x, y, &r); break;
    case Op::Div: return std::nullopt;
    }
    if (overflow)
        return std::nullopt;
    return Variant(r);
}

std::optional<Variant> applyCurrency(Op op, const Operand& a, const Operand& b)
{
    // Brings an integer operand into units; Int64 values beyond about 9.2e14 overflow when scaled
    // and answer nothing.
    auto units = [](const Operand& o, qint64& out) {
        if (o.kind == Num::Currency) {
            out = o.i;
            return true;
        }
        return !__builtin_mul_overflow(o.i, kUnitsPerCurrency, &out);
    };
    qint64 x = 0, y = 0, r = 0;
    switch (op) {
    case Op::Add:
    case Op::Sub:
        if (!units(a, x) || !units(b, y))
            return std::nullopt;
        if (op == Op::Add ? __builtin_add_overflow(x, y, &r) : __builtin_sub_overflow(x, y, &r))
            return std::nullopt;
        return Variant::fromCurrencyUnits(r);
    case Op::Mul: {
        if (a.kind != Num::Currency || b.kind != Num::Currency) {
            // Currency times an integer: exact in units.
            const qint64 cu = a.kind == Num::Currency ? a.i : b.i;
            const qint64 n = a.kind == Num::Currency ? b.i : a.i;
            // Units are multiplied by the plain integer with no rounding: 15000 (1.5) times 3
            // gives 45000 (4.5).
            if (__builtin_mul_overflow(cu, n, &r))
                return std::nullopt;
            return Variant::fromCurrencyUnits(r);
        }
        // Two unit counts multiply to 10^8 per currency, so the product is divided by 10000 in 128
        // bits and rounded halves to even. 15000 * 25000 = 375000000 gives 37500 (3.75). 1 * 5000
        // (0.0001 * 0.5) gives q 0 with remainder 5000, a tie with q even, so 0.
        const Int128 p = Int128(a.i) * Int128(b.i);
        Int128 q = p / kUnitsPerCurrency;
        const Int128 rem = p % kUnitsPerCurrency;
        const Int128 twice = 2 * (rem < 0 ? -rem : rem);
        if (twice > kUnitsPerCurrency || (twice == kUnitsPerCurrency && q % 2 != 0))
            q += p < 0 ? -1 : 1;
        // A product beyond 64-bit units answers nothing, and arithmetic then computes it as a
        // double.
        if (q < Int128(kInt64Min) || q > Int128(kInt64Max))
            return std::nullopt;
        return Variant::fromCurrencyUnits(qint64(q));
    }
    case Op::Div: break;
    }
    return std::nullopt;
}

Variant arithmetic(const Variant& a, const Variant& b, Op op)
{
    // Null wins over every other check, so Null plus an array gives Null rather than raising.
    if (a.isNull() || b.isNull())
        return Variant::Null();
    if (a.isArray() || b.isArray())
        invalidOperation();
    // Texts are joined only when neither side is a number: "1" + "2" gives "12" and Empty + "a"
    // gives "a", but "1" + 2 gives 3 and "1" - "2" gives -1.
    if (op == Op::Add && (a.isText() || b.isText()) && (a.isText() || a.isEmpty()) && (b.isText() || b.isEmpty()))
        return Variant(a.toString() + b.toString());

    const bool dateContext = a.isDate() || b.isDate();
    const Operand x = operandOf(a, dateContext);
    const Operand y = operandOf(b, dateContext);
    // The result kind is the higher operand kind. Int + Currency goes to currency; Currency +
    // Float and Int64 * Date go to doubles.
    const Num kind = std::max(x.kind, y.kind);

    // Division always goes through doubles, whatever the kinds; only a Date operand makes the
    // quotient a Date.
    if (op == Op::Div)
        return applyDouble(op, asDouble(x), asDouble(y), kind == Num::Date);

    switch (kind) {
    case Num::Int: {
        // 32-bit operands cannot overflow 64 bits.
        const qint64 r = op == Op::Add ? x.i + y.i : op == Op::Sub ? x.i - y.i : x.i * y.i;
        return integerResult(r);
    }
    case Num::Int64:
        if (auto r = applyInt64(op, x.i, y.i))
            return *r;
        // On overflow these breaks fall to the double path below: Int64 max + 1 gives a Double
        // near 9.22e18.
        break;
    case Num::Currency:
        if (auto r = applyCurrency(op, x, y))
            return *r;
        break;
    case Num::Float:
    case Num::Date: break;
    }
    // Float and Date kinds, and overflowed Int64 or currency results, end here.
    return applyDouble(op, asDouble(x), asDouble(y), kind == Num::Date);
}

// Both operands of div and mod as integers (halves to even).
qint64 integralOperand(const Variant& v)
{
    // Texts are read without the date context, so a date text raises. "2.5" rounds to 2 and "3.5"
    // to 4.
    const Operand o = operandOf(v, false);
    switch (o.kind) {
    case Num::Int:
    case Num::Int64: return o.i;
    case Num::Currency: return unitsToInteger(o.i);
    default:
        if (auto r = roundedInt64(o.d))
            return *r;
        overflowConverting(v.type(), TVarType::Int64);
    }
}

// Never answers NotEqual; only doubles with NaN and arrays give that.
template <class T>
TVarRelationship relationOf(const T& x, const T& y)
{
    if (x < y)
        return TVarRelationship::Less;
    if (y < x)
        return TVarRelationship::Greater;
    return TVarRelationship::Equal;
}

TVarRelationship compareDoubles(double x, double y)
{
    // A NaN on either side is neither less, equal nor greater, so it gives NotEqual.
    if (std::isnan(x) || std::isnan(y))
        return TVarRelationship::NotEqual;
    return relationOf(x, y);
}

TVarRelationship compareNumbers(const Operand& x, const Operand& y)
{
    const Num kind = std::max(x.kind, y.kind);
    // Int and Int64 compare exactly as 64-bit integers.
    if (kind == Num::Int || kind == Num::Int64)
        return relationOf(x.i, y.i);
    if (kind == Num::Currency) {
        // Integers are scaled to units in 128 bits, so the scaling cannot overflow: Int64 max
        // against a currency still compares exactly.
        auto units = [](const Operand& o) {
            return o.kind == Num::Currency ? Int128(o.i) : Int128(o.i) * kUnitsPerCurrency;
        };
        return relationOf(units(x), units(y));
    }
    return compareDoubles(asDouble(x), asDouble(y));
}

// The value Empty stands for beside a value of another kind.
Variant emptyLike(const Variant& other)
{
    // Empty against "abc" becomes "" against "abc" (Less), against True becomes False (Less), and
    // against any other kind 0.
    if (other.isText())
        return Variant(QString());
    if (other.isBoolean())
        return Variant(false);
    return Variant(0);
}

QString singleText(double value)
{
    // Singles print with at most 7 significant digits, so a float widened to double, such as 0.1f,
    // shows as 0.1.
    return FloatToStrF(value, TFloatFormat::General, 7, 0);
}

// Decimal digits of an integer without the locale machinery of
// QString::number (grids show integers for every row).
QString integerText(qint64 value)
{
    // 24 units hold the 19 digits of the largest magnitude plus a sign.
    char16_t out[24];
    int n = int(std::size(out));
    // Negating in unsigned arithmetic keeps Int64 min exact, whose magnitude 9223372036854775808
    // does not fit qint64. Digits are written from the end backwards: -42 writes '2', '4', then
    // '-'.
    quint64 magnitude = value < 0 ? 0 - quint64(value) : quint64(value);
    do {
        out[--n] = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    if (value < 0)
        out[--n] = u'-';
    return QString(reinterpret_cast<const QChar*>(out + n), qsizetype(std::size(out)) - n);
}

} // namespace

// --- Construction ---

namespace {
// Widens the ASCII run at the start of `in` into `out` (room for `length`
// units); answers its length. Short texts are the common case: their
// ends are read as overlapping 8- or 4-byte pieces. Inline: it runs for
// every text read into a record.
[[gnu::always_inline]] inline qsizetype widenAsciiPrefix(const unsigned char* in, qsizetype length, char16_t* out)
{
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    // Bytes are tested 8 at a time for a set top bit and widened by interleaving with zero bytes.
    // The loop stops at the first piece that holds a non-ASCII byte.
    if (length >= 8) {
        for (; i + 8 <= length; i += 8) {
            const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + i));
            if (_mm_movemask_epi8(bytes) & 0xFF)
                break;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(bytes, zero));
        }
        // Runs only when the loop reached within 8 of the end. The last 8 bytes are read again,
        // overwriting units already written with the same values; for length 13 the loop writes
        // 0..7 and this piece covers 5..12.
        if (i + 8 > length && i < length) {
            const qsizetype last = length - 8;
            const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + last));
            if (!(_mm_movemask_epi8(bytes) & 0xFF)) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + last), _mm_unpacklo_epi8(bytes, zero));
                return length;
            }
        }
    } else if (length >= 4) {
        // For lengths 4 to 7 the first and last 4 bytes cover every byte, so one OR tests them
        // all: length 6 reads 0..3 and 2..5.
        quint32 head, tail;
        std::memcpy(&head, in, 4);
        std::memcpy(&tail, in + length - 4, 4);
        if (!((head | tail) & 0x80808080u)) {
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(head)), zero));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + length - 4),
                             _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(tail)), zero));
            return length;
        }
    }
#endif
    // Handles lengths below 4, the bytes from a non-ASCII stop onward, and builds without SSE2.
    // The index answered is that of the first non-ASCII byte, or length.
    for (; i < length && in[i] < 0x80; ++i)
        out[i] = in[i];
    return i;
}
} // namespace

struct Variant::ArrayBox {
    // This count changes atomically, unlike the text box's. releaseOther deletes the box when the
    // last share lets go.
    std::atomic<int> refs{1};
    std::vector<Variant> items;
};

void Variant::deleteBox(TextBox* box) noexcept
{
    delete box;
}

void Variant::releaseOther() noexcept
{
    // A Text variant holds its QString constructed in place in the union, so its destructor is
    // called explicitly.
    if (m_held == Held::Text) {
        plainText().~QString();
    } else if (m_held == Held::Array) {
        // fetch_sub answers the count from before the decrement, so 1 means this was the last
        // share.
        if (m_v.array->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete m_v.array;
    }
}

void Variant::shareHeld(const Variant& other)
{
    // The union bytes are already copied by then. A text needs a real QString copy built over
    // them; an array pointer needs only its count raised.
    if (other.m_held == Held::Text)
        new (m_v.text) QString(other.plainText());
    else if (other.m_held == Held::Array)
        m_v.array->refs.fetch_add(1, std::memory_order_relaxed);
}

const QString& Variant::emptyText()
{
    // text() answers this for a variant that holds nothing, such as a String moved from.
    static const QString none;
    return none;
}

std::vector<Variant>& Variant::arrayItems() const
{
    return m_v.array->items;
}

void Variant::detachArray()
{
    // A sole share is changed in place. Otherwise the items are copied into a new box and this
    // variant's share of the old one is let go, so the other copies keep the old items.
    if (m_v.array->refs.load(std::memory_order_acquire) == 1)
        return;
    auto* own = new ArrayBox;
    own->items = m_v.array->items;
    // release resets m_held to None, so it is set back to Array after the pointer is replaced.
    release();
    m_v.array = own;
    m_held = Held::Array;
}

namespace {
// Decodes the UTF-8 text from byte `from` (a character boundary: the bytes
// before it were ASCII, already widened into `s`) as QString::fromUtf8
// does: invalid bytes replaced, a byte order mark dropped at the start of
// the text only. `s` has room for `length` units.
[[gnu::noinline]] void decodeUtf8Rest(QString& s, qsizetype from, const char* utf8, qsizetype length)
{
    // When from is not 0 the decoder starts mid-text, and ConvertInitialBom keeps a byte order
    // mark there as the character U+FEFF. Only a decode from byte 0 drops it.
    const auto bom = from == 0 ? QStringDecoder::Flag::Default : QStringDecoder::Flag::ConvertInitialBom;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | bom);
    // The decoder writes from the first non-ASCII position; truncate then cuts the string to the
    // units actually written.
    QChar* end = decoder.appendToBuffer(s.data() + from, QByteArrayView(utf8 + from, length - from));
    s.truncate(end - s.constData());
}
} // namespace

void Variant::assignUtf8(const char* utf8, qsizetype length)
{
    // The common case kept lean: the only copy of a text of the same length
    // (a column's texts, row after row), written over in place.
    if (m_held == Held::Box && m_v.box->refs == 1) {
        QString& s = m_v.box->text;
        // Writing through constData happens only when the string owns its data alone and already
        // has exactly length units. Nothing else then sees the change, and nothing is allocated:
        // ASCII rows "abc" then "xyz" reuse one buffer.
        if (s.size() == length && s.isDetached()) {
            auto* out = reinterpret_cast<char16_t*>(const_cast<QChar*>(s.constData()));
            const qsizetype ascii = widenAsciiPrefix(reinterpret_cast<const unsigned char*>(utf8), length, out);
            // After a non-ASCII byte the decoded text may be shorter than length; decodeUtf8Rest
            // truncates it.
            if (ascii != length)
                decodeUtf8Rest(s, ascii, utf8, length);
            return;
        }
    }
    assignUtf8Anew(utf8, length);
}

void Variant::assignUtf8Anew(const char* utf8, qsizetype length)
{
    TextBox* box = hasBox() ? m_v.box : nullptr;
    if (box && box->refs > 1) {
        // A copy holds this text: it keeps it, this variant takes a new box.
        --box->refs;
        m_held = Held::None;
        box = nullptr;
    }
    // A plain Text or an Array held before is let go. A box still shared was already given up
    // above without a release.
    if (!box && m_held != Held::None)
        release();
    m_type = TVarType::String;
    if (!box) {
        m_v.box = new TextBox{1, QString::fromUtf8(utf8, length)};
        m_held = Held::Box;
        return;
    }
    QString& s = box->text;
    // The buffer is reused only when the box's QString owns it alone with capacity for length
    // units; otherwise a freshly decoded QString replaces it.
    if (!s.isDetached() || s.capacity() < length) {
        s = QString::fromUtf8(utf8, length);
        return;
    }
    // A UTF-8 text never has more UTF-16 units than bytes.
    s.resize(length);
    auto* out = reinterpret_cast<char16_t*>(s.data());
    const qsizetype ascii = widenAsciiPrefix(reinterpret_cast<const unsigned char*>(utf8), length, out);
    if (ascii != length)
        decodeUtf8Rest(s, ascii, utf8, length);
}

Variant Variant::fromCurrency(double value)
{
    // Scaled and rounded halves to even in units: 1.5 gives 15000. A value beyond about ±9.2e14
    // has no 64-bit units and raises.
    const auto units = roundedInt64(value * double(kUnitsPerCurrency));
    if (!units)
        overflowConverting(TVarType::Double, TVarType::Currency);
    return fromCurrencyUnits(*units);
}

Variant Variant::fromArray(std::vector<Variant> items)
{
    Variant v;
    auto* box = new ArrayBox;
    box->items = std::move(items);
    v.m_type = TVarType::Array;
    v.m_v.array = box;
    v.m_held = Held::Array;
    return v;
}

Variant Variant::createArray(int count)
{
    // A negative count gives an empty array.
    return fromArray(std::vector<Variant>(size_t(std::max(0, count))));
}

// --- Kind tests ---

bool Variant::isOrdinal() const
{
    return m_type == TVarType::SmallInt || m_type == TVarType::Integer || m_type == TVarType::Int64;
}

bool Variant::isFloat() const
{
    return m_type == TVarType::Single || m_type == TVarType::Double || m_type == TVarType::Currency;
}

bool Variant::isNumber() const
{
    // Int64 and Date are not counted here; isNumeric counts both.
    switch (m_type) {
    case TVarType::SmallInt:
    case TVarType::Integer:
    case TVarType::Single:
    case TVarType::Double:
    case TVarType::Currency: return true;
    default: return false;
    }
}

bool Variant::isNumeric() const
{
    return isOrdinal() || isFloat() || isDate();
}

// --- Conversions ---

double Variant::convertToDouble() const
{
    switch (m_type) {
    case TVarType::Empty: return 0.0;
    case TVarType::SmallInt:
    case TVarType::Integer:
    case TVarType::Int64: return double(m_v.i);
    case TVarType::Single:
    case TVarType::Double:
    case TVarType::Date: return m_v.d;
    case TVarType::Currency: return double(m_v.i) / double(kUnitsPerCurrency);
    // True converts to -1.0, as it counts -1 in every numeric conversion.
    case TVarType::Boolean: return m_v.b ? -1.0 : 0.0;
    case TVarType::String: {
        double d = 0;
        // A text that TryStrToFloat rejects leaves the switch and raises.
        if (TryStrToFloat(text(), d))
            return d;
        break;
    }
    case TVarType::Null:
    case TVarType::Array: break;
    }
    cannotConvert(m_type, TVarType::Double);
}

qint64 Variant::convertToInt64() const
{
    switch (m_type) {
    case TVarType::Empty: return 0;
    case TVarType::SmallInt:
    case TVarType::Integer:
    case TVarType::Int64: return m_v.i;
    case TVarType::Boolean: return m_v.b ? -1 : 0;
    // Currency rounds to a whole number halves to even: 2.5 gives 2 and 3.5 gives 4.
    case TVarType::Currency: return unitsToInteger(m_v.i);
    case TVarType::Single:
    case TVarType::Double:
    case TVarType::Date:
        if (auto r = roundedInt64(m_v.d))
            return *r;
        overflowConverting(m_type, TVarType::Int64);
    case TVarType::String: {
        qint64 iv = 0;
        // Integer texts are read exactly; other numeric texts go through a double and are rounded.
        // "3.5" gives 4, while "1e30" overflows and raises.
        if (isIntegerText(text()) && TryStrToInt64(text(), iv))
            return iv;
        double d = 0;
        if (TryStrToFloat(text(), d)) {
            if (auto r = roundedInt64(d))
                return *r;
            overflowConverting(m_type, TVarType::Int64);
        }
        break;
    }
    case TVarType::Null:
    case TVarType::Array: break;
    }
    cannotConvert(m_type, TVarType::Int64);
}

int Variant::toInt() const
{
    const qint64 v = toInt64();
    // A value outside 32 bits raises rather than being cut: 3000000000 raises.
    if (!fitsInt32(v))
        overflowConverting(m_type, TVarType::Integer);
    return int(v);
}

bool Variant::toBool() const
{
    switch (m_type) {
    case TVarType::Empty: return false;
    case TVarType::Boolean: return m_v.b;
    case TVarType::SmallInt:
    case TVarType::Integer:
    case TVarType::Int64:
    case TVarType::Currency: return m_v.i != 0;
    case TVarType::Single:
    case TVarType::Double:
    case TVarType::Date: return m_v.d != 0.0;
    case TVarType::String: {
        // Case and surrounding spaces are ignored, so " true " gives true. Other texts count as
        // numbers: "0.0" gives false and "yes" raises.
        const QString t = text().trimmed();
        if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return false;
        double d = 0;
        if (TryStrToFloat(t, d))
            return d != 0.0;
        break;
    }
    case TVarType::Null:
    case TVarType::Array: break;
    }
    cannotConvert(m_type, TVarType::Boolean);
}

double Variant::convertToDateTime() const
{
    if (m_type == TVarType::String) {
        double d = 0;
        // A date-time text is tried first, then a plain number, so "2.5" is read as day 2.5.
        if (TryStrToDateTime(text(), d) || TryStrToFloat(text(), d))
            return d;
        cannotConvert(m_type, TVarType::Date);
    }
    if (m_type == TVarType::Null || m_type == TVarType::Array)
        cannotConvert(m_type, TVarType::Date);
    return toDouble();
}

qint64 Variant::currencyUnits() const
{
    switch (m_type) {
    case TVarType::Currency: return m_v.i;
    case TVarType::Empty: return 0;
    // True is -1 currency, that is -10000 units.
    case TVarType::Boolean: return m_v.b ? -kUnitsPerCurrency : 0;
    case TVarType::SmallInt:
    case TVarType::Integer:
    case TVarType::Int64: {
        qint64 r = 0;
        // Integers beyond about 9.2e14 cannot be scaled to units and raise.
        if (__builtin_mul_overflow(m_v.i, kUnitsPerCurrency, &r))
            overflowConverting(m_type, TVarType::Currency);
        return r;
    }
    case TVarType::Null:
    case TVarType::Array: cannotConvert(m_type, TVarType::Currency);
    default: break;
    }
    const double d = m_type == TVarType::String ? toDouble() : m_v.d;
    if (auto r = roundedInt64(d * double(kUnitsPerCurrency)))
        return *r;
    overflowConverting(m_type, TVarType::Currency);
}

QString Variant::convertToString() const
{
    switch (m_type) {
    case TVarType::Empty:
    // Null converts to "" here, though it raises in every numeric conversion.
    case TVarType::Null: return QString();
    case TVarType::SmallInt:
    case TVarType::Integer:
    case TVarType::Int64: return integerText(m_v.i);
    case TVarType::Single: return singleText(m_v.d);
    case TVarType::Double: return FloatToStr(m_v.d);
    case TVarType::Currency: return CurrToStr(m_v.i);
    case TVarType::Date: return DateTimeToStr(m_v.d);
    case TVarType::String: return text();
    case TVarType::Boolean: return m_v.b ? QStringLiteral("True") : QStringLiteral("False");
    case TVarType::Array: break;
    }
    cannotConvert(m_type, TVarType::String);
}

Variant Variant::convertedTo(TVarType type) const
{
    // The same kind answers a copy unchanged, so Null to Null and Array to Array succeed. Null
    // otherwise turns only into Empty.
    if (type == m_type)
        return *this;
    if (m_type == TVarType::Null && type != TVarType::Empty)
        cannotConvert(m_type, type);
    if (m_type == TVarType::Array)
        cannotConvert(m_type, type);
    switch (type) {
    case TVarType::Empty: return Variant();
    case TVarType::Null: return Variant::Null();
    case TVarType::SmallInt: {
        const qint64 v = toInt64();
        // The SmallInt range is -32768 to 32767; 40000 raises rather than wrapping.
        if (v < std::numeric_limits<qint16>::min() || v > std::numeric_limits<qint16>::max())
            overflowConverting(m_type, type);
        return fromSmallInt(qint16(v));
    }
    case TVarType::Integer: return Variant(toInt());
    case TVarType::Int64: return Variant(toInt64());
    case TVarType::Single: {
        const double d = toDouble();
        // Only finite values beyond the float range raise; infinities and NaN pass to float
        // unchanged.
        if (std::isfinite(d) && std::fabs(d) > double(std::numeric_limits<float>::max()))
            overflowConverting(m_type, type);
        return fromSingle(float(d));
    }
    case TVarType::Double: return Variant(toDouble());
    case TVarType::Currency: return fromCurrencyUnits(currencyUnits());
    case TVarType::Date: return fromDateTime(toDateTime());
    case TVarType::String: return Variant(toString());
    case TVarType::Boolean: return Variant(toBool());
    case TVarType::Array: break;
    }
    cannotConvert(m_type, type);
}

// --- Arrays ---

int Variant::arrayCount() const
{
    return isArray() ? int(arrayItems().size()) : 0;
}

const Variant& Variant::at(int index) const
{
    if (!isArray())
        throw EVariantError(QStringLiteral("Variant is not an array"));
    // An index of -1, or one equal to the count, raises.
    if (index < 0 || index >= int(arrayItems().size()))
        throw EVariantError(QStringLiteral("Variant array index out of bounds"));
    return arrayItems()[size_t(index)];
}

Variant& Variant::operator[](int index)
{
    (void)at(index); // checks
    // Detaching before the reference is answered keeps other copies of the array from seeing the
    // write.
    detachArray();
    return arrayItems()[size_t(index)];
}

const std::vector<Variant>& Variant::items() const
{
    static const std::vector<Variant> none;
    // A non-array answers a static empty vector rather than raising.
    return isArray() ? arrayItems() : none;
}

void Variant::append(const Variant& item)
{
    if (!isArray())
        throw EVariantError(QStringLiteral("Variant is not an array"));
    // Through a copy: `item` may be one of this array's own items.
    Variant copy(item);
    detachArray();
    arrayItems().push_back(std::move(copy));
}

// --- Arithmetic ---

Variant operator+(const Variant& a, const Variant& b)
{
    return arithmetic(a, b, Op::Add);
}

Variant operator-(const Variant& a, const Variant& b)
{
    return arithmetic(a, b, Op::Sub);
}

Variant operator*(const Variant& a, const Variant& b)
{
    return arithmetic(a, b, Op::Mul);
}

Variant operator/(const Variant& a, const Variant& b)
{
    return arithmetic(a, b, Op::Div);
}

Variant operator-(const Variant& a)
{
    switch (a.m_type) {
    case TVarType::Null: return a;
    case TVarType::Empty: return Variant(0);
    case TVarType::SmallInt:
        // -(-32768) does not fit 16 bits, so it becomes Integer 32768.
        return a.m_v.i == std::numeric_limits<qint16>::min() ? Variant(int(-a.m_v.i))
                                                             : Variant::fromSmallInt(qint16(-a.m_v.i));
    case TVarType::Single: return Variant::fromSingle(float(-a.m_v.d));
    case TVarType::Double: return Variant(-a.m_v.d);
    case TVarType::Date: return Variant::fromDateTime(-a.m_v.d);
    case TVarType::Currency:
        // The smallest currency has no negation in units, so it becomes a Double.
        return a.m_v.i == kInt64Min ? Variant(-(double(a.m_v.i) / double(kUnitsPerCurrency)))
                                    : Variant::fromCurrencyUnits(-a.m_v.i);
    // Integer, Int64, Boolean, String and Array go through subtraction from 0. That widens on
    // overflow (Integer min to Int64, Int64 min to Double), turns True into 1, reads texts as
    // numbers and raises for arrays.
    default: return Variant(0) - a;
    }
}

Variant Variant::abs() const
{
    switch (m_type) {
    case TVarType::Null: return *this;
    case TVarType::Empty: return Variant(0);
    // True (-1) gives 1 and False 0, both as Integers.
    case TVarType::Boolean: return Variant(m_v.b ? 1 : 0);
    case TVarType::Array: invalidOperation();
    case TVarType::String: {
        const Variant n = Variant(0) + *this; // the number the text holds
        // The number read from the text is made non-negative by the numeric cases below.
        return n.abs();
    }
    default: break;
    }
    // signbit counts -0.0 as negative too, so it becomes 0.0.
    const bool negative = m_type == TVarType::Single || m_type == TVarType::Double || m_type == TVarType::Date
                              ? std::signbit(m_v.d)
                              : m_v.i < 0;
    // Negation widens the smallest values, so abs of Integer min gives Int64 2147483648.
    return negative ? -*this : *this;
}

Variant Variant::intDiv(const Variant& a, const Variant& b)
{
    if (a.isNull() || b.isNull())
        return Null();
    // Both operands are rounded to integers first: intDiv(7.5, 2) divides 8 by 2, giving 4. The
    // quotient truncates toward zero, so -7 div 2 gives -3.
    const qint64 x = integralOperand(a);
    const qint64 y = integralOperand(b);
    if (y == 0)
        divisionByZero();
    // Int64 min divided by -1 has no 64-bit result, so it becomes the Double
    // 9.223372036854775808e18.
    if (x == kInt64Min && y == -1)
        return Variant(-double(kInt64Min));
    return integerResult(x / y);
}

Variant Variant::mod(const Variant& a, const Variant& b)
{
    if (a.isNull() || b.isNull())
        return Null();
    // Operands are rounded as in intDiv; the remainder takes the sign of the dividend, so -7 mod 2
    // gives -1.
    const qint64 x = integralOperand(a);
    const qint64 y = integralOperand(b);
    if (y == 0)
        divisionByZero();
    // Any x mod -1 is 0. Answering early keeps Int64 min % -1, whose quotient overflows, from
    // being evaluated.
    if (y == -1)
        return Variant(0);
    return integerResult(x % y);
}

// --- Comparison ---

TVarRelationship Variant::compare(const Variant& a, const Variant& b)
{
    if (a.isNull() || b.isNull()) {
        if (a.isNull() && b.isNull())
            return TVarRelationship::Equal;
        return a.isNull() ? TVarRelationship::Less : TVarRelationship::Greater;
    }
    if (a.isArray() || b.isArray()) {
        // Arrays against non-arrays, or of different lengths, are NotEqual. Items are matched with
        // equals, so an item whose conversion fails counts as unequal rather than raising.
        if (!a.isArray() || !b.isArray() || a.arrayCount() != b.arrayCount())
            return TVarRelationship::NotEqual;
        for (int i = 0; i < a.arrayCount(); ++i)
            if (!equals(a.at(i), b.at(i)))
                return TVarRelationship::NotEqual;
        return TVarRelationship::Equal;
    }
    if (a.isEmpty() && b.isEmpty())
        return TVarRelationship::Equal;
    // Empty takes the kind of the other side and the comparison is run again: Empty against 5
    // compares 0 with 5.
    if (a.isEmpty())
        return compare(emptyLike(b), b);
    if (b.isEmpty())
        return compare(a, emptyLike(a));
    if (a.isText() && b.isText()) {
        // A case-sensitive QString::compare orders by UTF-16 code units, so "B" is below "a".
        const int c = a.text().compare(b.text(), Qt::CaseSensitive);
        return c < 0 ? TVarRelationship::Less : c > 0 ? TVarRelationship::Greater : TVarRelationship::Equal;
    }
    if (a.isBoolean() || b.isBoolean())
        return relationOf(int(a.toBool()), int(b.toBool()));
    if (a.isDate() || b.isDate())
        return compareDoubles(a.toDateTime(), b.toDateTime());
    // Only numbers and texts against numbers remain. Texts are read as numbers, so a non-numeric
    // one raises.
    return compareNumbers(operandOf(a, false), operandOf(b, false));
}

bool Variant::equals(const Variant& a, const Variant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    try {
        return compare(a, b) == TVarRelationship::Equal;
    } catch (const Exception&) {
        return false;
    }
}

QString Variant::typeName(TVarType type)
{
    switch (type) {
    case TVarType::Empty: return QStringLiteral("Empty");
    case TVarType::Null: return QStringLiteral("Null");
    case TVarType::SmallInt: return QStringLiteral("SmallInt");
    case TVarType::Integer: return QStringLiteral("Integer");
    case TVarType::Int64: return QStringLiteral("Int64");
    case TVarType::Single: return QStringLiteral("Single");
    case TVarType::Double: return QStringLiteral("Double");
    case TVarType::Currency: return QStringLiteral("Currency");
    case TVarType::Date: return QStringLiteral("Date");
    case TVarType::String: return QStringLiteral("String");
    case TVarType::Boolean: return QStringLiteral("Boolean");
    case TVarType::Array: return QStringLiteral("Array");
    }
    // Values outside the named kinds give "Unknown".
    return QStringLiteral("Unknown");
}
