#pragma once
// Variant: the value type of field values, parameters, definition values and
// statistic results. Kinds: Empty, Null, small integer, integer, 64-bit
// integer, single, double, currency, date-time, string, Boolean and array.
//
// Rules the program relies on:
// - Null in arithmetic makes the result Null; Empty counts as 0 (or "").
// - A date-time combined with a number or a date-time gives a date-time;
//   integers with floats give floats; a text operand is read as a number
//   and a text that is not one raises EVariantError.
// - intDiv rounds both operands to integers (halves to even) and divides,
//   truncating toward zero; "/" divides as doubles. Division by zero raises.
// - Conversions to double: numbers and date-times directly, Empty 0, Null
//   and non-numeric text raise EVariantError.
// - Text form: Null and Empty give ""; floats their general form with up to
//   15 significant digits and the format settings' decimal separator;
//   date-times the short date and long time (time left out at midnight).
//
// Kind of an arithmetic result (+ - *), the highest of the operands' kinds
// in the order integer < Int64 < currency < double < date-time, where
// Empty, Boolean and small integers count as integers, singles as doubles,
// and a text as the number it holds (an integer text as an integer; beside
// a date-time a date text is read as a date-time):
// - two texts (or a text and Empty) joined by "+" give their concatenation;
// - integer results that leave 32 bits become Int64, Int64 results that
//   overflow become doubles, currency results that overflow become doubles;
// - currency * currency and currency with integers stay currency (exact to
//   1/10000, products rounded halves to even); currency with a double gives
//   a double;
// - "/" gives a double (a date-time beside a date-time operand);
// - a double result that overflows to infinity raises EVariantError.
// Booleans count as -1 (True) and 0 (False) in arithmetic and conversions
// to numbers; their text is "True" or "False".
//
// Comparison (compare, equals): Null is below everything and equal only to
// Null; Empty is compared as 0, "" or False against the other kind; two
// texts by UTF-16 code units (case counted); a text against a number,
// date-time or Boolean is converted to that kind, which raises
// EVariantError when it has no such value (equals then answers false);
// integers and currency compare exactly, other numbers as doubles; a
// Boolean against a number compares the number's truth (False < True);
// arrays are only Equal (same length, equal items) or NotEqual.
//
// Arrays share their items until one copy is changed through operator[] or
// append (copy on write), so changing one copy never changes another.
//
// A text read into a record (assignUtf8) is kept in a box shared by the
// variant's copies with a plain, not atomic, count: reading a field of
// every row copies its value, and an atomic count would cost more than the
// rest of the copy. Such a variant (like the program's other values) is
// used by one thread at a time; a QString taken from it (toString) is an
// ordinary one.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

enum class TVarType {
    Empty,
    Null,
    SmallInt,  // 16-bit
    Integer,   // 32-bit
    Int64,
    Single,
    Double,
    Currency,  // fixed point, 4 decimals
    Date,      // TDateTime: days since 1899-12-30, time of day as the fraction
    String,
    Boolean,
    Array,
};

// Result of comparing two values.
enum class TVarRelationship { Less, Equal, Greater, NotEqual };

class Variant {
public:
    Variant() = default; // Empty
    Variant(const Variant& other);
    Variant(Variant&& other) noexcept;
    Variant& operator=(const Variant& other);
    Variant& operator=(Variant&& other) noexcept;
    ~Variant()
    {
        if (m_held != Held::None)
            release();
    }
    void swap(Variant& other) noexcept;
    Variant(bool value);
    Variant(int value);
    Variant(qint64 value);
    Variant(double value);
    Variant(const QString& value);
    Variant(QString&& value) noexcept;
    Variant(const char* value) = delete; // say QStringLiteral

    static Variant Null();
    static Variant fromSmallInt(qint16 value);
    static Variant fromSingle(float value);
    // Currency from its units of 1/10000 (exact), or from a double (rounded).
    static Variant fromCurrencyUnits(qint64 units);
    static Variant fromCurrency(double value);
    static Variant fromDateTime(double dateTime);
    static Variant fromArray(std::vector<Variant> items);

    TVarType type() const { return m_type; }
    bool isEmpty() const { return m_type == TVarType::Empty; }
    bool isNull() const { return m_type == TVarType::Null; }
    bool isEmptyOrNull() const { return isEmpty() || isNull(); }
    bool isArray() const { return m_type == TVarType::Array; }
    bool isText() const { return m_type == TVarType::String; }
    bool isDate() const { return m_type == TVarType::Date; }
    bool isBoolean() const { return m_type == TVarType::Boolean; }
    bool isOrdinal() const; // SmallInt, Integer, Int64
    bool isFloat() const;   // Single, Double, Currency
    // SmallInt, Integer, Single, Double or Currency (the helper VarIsNumber).
    bool isNumber() const;
    // Any numeric kind, Int64 included, or a date-time.
    bool isNumeric() const;

    // Makes this a String holding the UTF-8 text (read as QString::fromUtf8
    // reads it). When this variant holds the only copy of a string with room
    // enough, its storage is reused: reading row after row into the same
    // record then allocates nothing.
    void assignUtf8(const char* utf8, qsizetype length);
    // In-place forms of Null() and of the number constructors, for filling
    // records in bulk: no temporary is made, and a text or array held
    // before is let go.
    void setNull() { replaceBy(TVarType::Null, 0); }
    void setInteger(int value) { replaceBy(TVarType::Integer, value); }
    void setInt64(qint64 value) { replaceBy(TVarType::Int64, value); }
    void setDouble(double value)
    {
        replaceBy(TVarType::Double, 0);
        m_v.d = value;
    }
    void setDateTime(double dateTime)
    {
        replaceBy(TVarType::Date, 0);
        m_v.d = dateTime;
    }

    // --- Conversions (raise EVariantError where the value has none) ---
    // The common kinds inline: a field's value of every row read goes
    // through them.
    double toDouble() const
    {
        if (m_type == TVarType::Double || m_type == TVarType::Date)
            return m_v.d;
        if (m_type == TVarType::Integer || m_type == TVarType::Int64)
            return double(m_v.i);
        return convertToDouble();
    }
    qint64 toInt64() const // floats round half to even
    {
        if (m_type == TVarType::Integer || m_type == TVarType::Int64)
            return m_v.i;
        return convertToInt64();
    }
    int toInt() const;
    bool toBool() const;       // numbers: non-zero; texts "True"/"False" (case ignored)
    double toDateTime() const // numbers and texts (short date and time format)
    {
        return m_type == TVarType::Date || m_type == TVarType::Double ? m_v.d : convertToDateTime();
    }
    qint64 currencyUnits() const;
    // A text read into a record inline: callers take the text of a field
    // of every row.
    QString toString() const { return m_held == Held::Box ? m_v.box->text : convertToString(); }
    // The text of a String without a copy (only when isText()).
    const QString& textRef() const { return text(); }
    // The value converted to the kind given (a text to a number, ...).
    Variant convertedTo(TVarType type) const;

    // --- Arrays ---
    int arrayCount() const;
    const Variant& at(int index) const;
    Variant& operator[](int index);
    const std::vector<Variant>& items() const;
    // An array of `count` Empty items; appending to a non-array raises.
    static Variant createArray(int count);
    void append(const Variant& item);

    // --- Arithmetic (see the rules above) ---
    friend Variant operator+(const Variant& a, const Variant& b);
    friend Variant operator-(const Variant& a, const Variant& b);
    friend Variant operator*(const Variant& a, const Variant& b);
    friend Variant operator/(const Variant& a, const Variant& b);
    friend Variant operator-(const Variant& a);
    static Variant intDiv(const Variant& a, const Variant& b);
    static Variant mod(const Variant& a, const Variant& b);
    Variant abs() const;

    // --- Comparison ---
    // Texts with texts by letters (case counted); a text against a number,
    // date or Boolean is converted to that kind first. Null equals Null and
    // is less than any other value; Empty equals Empty, 0 and "".
    static TVarRelationship compare(const Variant& a, const Variant& b);
    // Equality as the platform compares variants: false when a conversion
    // fails, Null equal only to Null.
    static bool equals(const Variant& a, const Variant& b);
    friend bool operator==(const Variant& a, const Variant& b) { return equals(a, b); }
    friend bool operator!=(const Variant& a, const Variant& b) { return !equals(a, b); }

    // Name of the kind, for messages ("String", "Double" ...).
    static QString typeName(TVarType type);

private:
    // A text of assignUtf8: shared by copies, counted without atomics.
    struct TextBox {
        int refs = 1;
        QString text;
    };
    // The items of an array, shared by copies until one is changed.
    struct ArrayBox;
    // What the value holds outside itself. The common kinds (numbers,
    // dates, Null) hold nothing, so copying or dropping them is a copy of
    // the bytes and one test.
    enum class Held : quint8 { None, Text, Box, Array };

    bool hasBox() const { return m_held == Held::Box; }
    double convertToDouble() const;
    qint64 convertToInt64() const;
    double convertToDateTime() const;
    QString convertToString() const;
    // assignUtf8 where the text held cannot simply be written over.
    void assignUtf8Anew(const char* utf8, qsizetype length);
    // The QString of a String held as one (Held::Text).
    QString& plainText() { return *std::launder(reinterpret_cast<QString*>(m_v.text)); }
    const QString& plainText() const { return *std::launder(reinterpret_cast<const QString*>(m_v.text)); }
    // Lets go of what the value holds outside itself; it then holds nothing.
    void release() noexcept
    {
        if (m_held == Held::Box) {
            if (--m_v.box->refs == 0)
                deleteBox(m_v.box);
        } else {
            releaseOther();
        }
        m_held = Held::None;
    }
    void releaseOther() noexcept;
    // After the bytes of `other` were copied: takes a share of what it holds.
    void shareHeld(const Variant& other);
    static void deleteBox(TextBox* box) noexcept;
    // The text of a String, whichever way it is held.
    const QString& text() const
    {
        if (m_held == Held::Box)
            return m_v.box->text;
        return m_held == Held::Text ? plainText() : emptyText();
    }
    static const QString& emptyText();
    std::vector<Variant>& arrayItems() const;
    // Makes the array this variant's own before it is changed.
    void detachArray();

    // Forced inline: records are filled through it, value by value.
    [[gnu::always_inline]] void replaceBy(TVarType type, qint64 bits)
    {
        if (m_held != Held::None)
            release();
        m_type = type;
        m_v.i = bits;
    }

    TVarType m_type = TVarType::Empty;
    Held m_held = Held::None;
    // Trivial members only: a value that holds nothing is copied as bytes.
    // A QString is kept in `text` (moved between variants as bytes, as Qt
    // itself moves it: it holds no pointer to itself).
    union {
        qint64 i;
        double d;
        bool b;
        TextBox* box;
        ArrayBox* array;
        alignas(QString) unsigned char text[sizeof(QString)];
    } m_v{0};
};

// The plain constructors are inline: rows of values are built from them in
// bulk.
inline Variant::Variant(bool value) : m_type(TVarType::Boolean) { m_v.b = value; }
inline Variant::Variant(int value) : m_type(TVarType::Integer) { m_v.i = value; }
inline Variant::Variant(qint64 value) : m_type(TVarType::Int64) { m_v.i = value; }
inline Variant::Variant(double value) : m_type(TVarType::Double) { m_v.d = value; }
inline Variant::Variant(const QString& value) : m_type(TVarType::String), m_held(Held::Text)
{
    new (m_v.text) QString(value);
}
inline Variant::Variant(QString&& value) noexcept : m_type(TVarType::String), m_held(Held::Text)
{
    new (m_v.text) QString(std::move(value));
}

inline Variant::Variant(const Variant& other) : m_type(other.m_type), m_held(other.m_held), m_v(other.m_v)
{
    if (m_held == Held::None)
        return; // a number, a date, Null: the value is all there is
    if (m_held == Held::Box)
        ++m_v.box->refs;
    else
        shareHeld(other);
}

inline Variant::Variant(Variant&& other) noexcept : m_type(other.m_type), m_held(other.m_held), m_v(other.m_v)
{
    other.m_held = Held::None; // a String left so is an empty text
}

inline void Variant::swap(Variant& other) noexcept
{
    std::swap(m_type, other.m_type);
    std::swap(m_held, other.m_held);
    std::swap(m_v, other.m_v);
}

inline Variant& Variant::operator=(const Variant& other)
{
    if (m_held == Held::None && other.m_held == Held::None) {
        // Numbers, dates, Null over the same: records are filled so.
        m_type = other.m_type;
        m_v = other.m_v;
        return *this;
    }
    // Through a copy made first: `other` may be an item of this variant's
    // own array, which the assignment lets go.
    Variant copy(other);
    swap(copy);
    return *this;
}

inline Variant& Variant::operator=(Variant&& other) noexcept
{
    Variant taken(std::move(other));
    swap(taken);
    return *this;
}

inline Variant Variant::Null()
{
    Variant v;
    v.m_type = TVarType::Null;
    return v;
}

inline Variant Variant::fromSmallInt(qint16 value)
{
    Variant v;
    v.m_type = TVarType::SmallInt;
    v.m_v.i = value;
    return v;
}

inline Variant Variant::fromSingle(float value)
{
    Variant v;
    v.m_type = TVarType::Single;
    v.m_v.d = double(value);
    return v;
}

inline Variant Variant::fromCurrencyUnits(qint64 units)
{
    Variant v;
    v.m_type = TVarType::Currency;
    v.m_v.i = units;
    return v;
}

inline Variant Variant::fromDateTime(double dateTime)
{
    Variant v;
    v.m_type = TVarType::Date;
    v.m_v.d = dateTime;
    return v;
}

// Rounds to the nearest integer, halves to the even neighbour
// (also declared in NumberFormat.h).
double RoundHalfEven(double value);
