/*
 * Implements the two calculator bases. The constructor routes the evaluator's variable lookups to
 * the virtual GetFieldValue, PrepareVariables hands the evaluator the capitalized field names, and
 * ConvertValue turns numbers into the display forms of modes 1 to 9 through the helpers below.
 * Each helper converts through toInteger, which throws EMathError on values it cannot hold.
 * ConvertValue catches any Exception and returns its input, so a failed conversion never reaches
 * the caller. The statistic side maps statistic numbers to argument counts and captions, packs and
 * unpacks two-argument function texts, and passes the computation to statistics::Compute.
 */
#include "analysis/FunctionCalc.h"

#include "analysis/MathFault.h"
#include "analysis/Statistics.h"
#include "platform/classlib/DateTime.h"
#include "platform/classlib/NumberFormat.h"
#include "platform/dbengine/FieldTypes.h"

#include <cmath>

QV_DEFINE_CLASS_NOPROPS(TCustomFunctionCalc, TComponent)
QV_DEFINE_CLASS_NOPROPS(TCustomStatistiCalc, TCustomFunctionCalc)

namespace {

// A double rounded (halves to even) or truncated to a 64-bit integer; a
// value outside that range cannot be converted.
qint64 toInteger(double value, bool round)
{
    const double r = round ? RoundHalfEven(value) : std::trunc(value);
    // The range test is negated so that NaN, which fails every comparison, is refused along with
    // values at or beyond 2^63 in magnitude; -2^63 itself is allowed.
    if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0))
        throw EMathError(QStringLiteral("Invalid floating point operation"));
    return qint64(r);
}

// Whole days of `seconds` and the seconds left over (the first steps of
// modes 3 and 5).
void splitDays(double seconds, qint64& days, double& rest)
{
    // Integer division truncates toward zero, so only whole days of the rounded value count: 90061
    // seconds give 1 day and 3661 seconds left over.
    days = toInteger(seconds, true) / 86400;
    rest = seconds - 86400.0 * double(days);
}

QString secondsAsTime(double v)
{
    qint64 d = 0;
    double r = 0.0;
    splitDays(v, d, r);
    // Hours, minutes and seconds are taken off the remainder in turn, each rounded before
    // dividing; 3661 seconds give 1, 1 and 1.
    const qint64 h = toInteger(r, true) / 3600;
    const qint64 m = toInteger(r - 3600.0 * double(h), true) / 60;
    const qint64 s = toInteger(r - 3600.0 * double(h) - 60.0 * double(m), true);
    // A negative remainder, as from negative input such as -10 seconds, gives a negative part and
    // throws here; ConvertValue then returns its input unchanged.
    if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59)
        throw EMathError(QStringLiteral("Invalid argument to time encode"));
    const QString time = TimeToStr(EncodeTime(int(h), int(m), int(s), 0));
    // The day count is prefixed only when positive: 3661 seconds show just the time, while 90061
    // seconds show "1 days " before it.
    return d > 0 ? QString::number(d) + QStringLiteral(" days ") + time : time;
}

QString secondsAsDaysAndHours(double v)
{
    qint64 d = 0;
    double r = 0.0;
    splitDays(v, d, r);
    // Hours are rounded from the whole remainder, minutes included. 90000 seconds give "1 days   &
    // 1hours", because the two literals join into three spaces before the ampersand.
    const qint64 h = toInteger(r / 3600.0, true);
    return QString::number(d) + QStringLiteral(" days ") + QStringLiteral("  & ") + QString::number(h)
        + QStringLiteral("hours");
}

QString dateAsDaysAndTime(double v)
{
    // The value is truncated toward zero, so the fraction passed to TimeToStr keeps the value's
    // sign; 2.25 gives "2 days " and the time of day of 0.25.
    const qint64 whole = toInteger(v, false);
    return QString::number(whole) + QStringLiteral(" days ") + TimeToStr(v - double(whole));
}

// Days, hours, minutes and seconds of a date-time in seconds (milliseconds
// dropped). The value is rounded to the millisecond first, as its time of
// day is, so that day and time agree.
double dateTimeAsSeconds(double v)
{
    const double scaled = v * MSecsPerDay;
    const qint64 ms = toInteger(scaled, true);
    const qint64 days = ms / qint64(MSecsPerDay);
    // The remainder takes the sign of ms, so its absolute value is used; for a negative value the
    // days carry the sign while the time part is added as a positive amount.
    const qint64 timeMs = std::llabs(ms % qint64(MSecsPerDay));
    return double(days) * 86400.0 + double(timeMs / 1000);
}

} // namespace

TCustomFunctionCalc::TCustomFunctionCalc(TComponent* owner) : TComponent(owner)
{
    // The lambda captures this and calls the virtual GetFieldValue, so a subclass supplies the
    // value of each variable the evaluator asks for.
    m_parser.OnGetVariable = [this](TFunctionParser*, const QString& name, double& value) {
        // Null or a text that is not a number raises: a fault of the evaluation.
        value = GetFieldValue(name).toDouble();
    };
}

TCustomFunctionCalc::~TCustomFunctionCalc() = default;

Variant TCustomFunctionCalc::GetFieldValue(const QString& name)
{
    (void)name;
    // The name is ignored, so every variable evaluates to 0 unless a subclass overrides this.
    return Variant(0);
}

void TCustomFunctionCalc::PrepareVariables()
{
    // The list is upper-cased in place before Assign, so the stored field names themselves change
    // and the evaluator receives the capitalized names.
    for (int i = 0; i < m_fieldNames.Count(); ++i)
        m_fieldNames.SetStrings(i, m_fieldNames[i].toUpper());
    m_parser.Variables.Assign(m_fieldNames);
}

double TCustomFunctionCalc::EvaluateExpression(const QString& text)
{
    return m_parser.Evaluate(text);
}

Variant TCustomFunctionCalc::ConvertValue(const Variant& value, int mode)
{
    // This test comes before the mode, so Null and text values skip every mode.
    if (value.isNull() || value.isText())
        return value;
    try {
        switch (mode) {
        // Modes 1 and 2 return the integer as a double: 2.5 rounds to 2.0 (half to even) and -2.7
        // truncates to -2.0.
        case 1: return Variant(double(toInteger(value.toDouble(), true)));
        case 2: return Variant(double(toInteger(value.toDouble(), false)));
        case 3: return Variant(secondsAsTime(value.toDouble()));
        // For example, 5400 seconds give 1.5.
        case 4: return Variant(value.toDouble() / 3600.0);
        case 5: return Variant(secondsAsDaysAndHours(value.toDouble()));
        case 6: return Variant(dateAsDaysAndTime(value.toDouble()));
        case 7: return Variant(dateTimeAsSeconds(value.toDouble()));
        case 8: return Variant(dateTimeAsSeconds(value.toDouble()) / 3600.0);
        case 9: return Variant(value.toDouble());
        // Mode 0 and any number outside 1 to 9 return the input.
        default: return value;
        }
    } catch (const Exception&) {
        return value; // a value the mode cannot convert passes unchanged
    }
}

const QStringList& TCustomFunctionCalc::ConversionCaptions()
{
    // Each caption's index is its mode number, so the ten captions must stay in order 0 to 9.
    static const QStringList captions{
        QStringLiteral("Value"),
        QStringLiteral("Round"),
        QStringLiteral("Trunc"),
        QStringLiteral("sec.  --> hh.mm.ss"),
        QStringLiteral("sec.  --> HHH,cc"),
        QStringLiteral("sec.  --> DAYS HH"),
        QStringLiteral("Date --> DAYS hh.mm.ss"),
        QStringLiteral("Time --> Seconds"),
        QStringLiteral("Time --> HHH,cc"),
        QStringLiteral("Date --> Day Number"),
    };
    return captions;
}

void TCustomFunctionCalc::ResultColumnType(const TDBCalcParm& parm, int& fieldType, int& size)
{
    // Mode 0 and unknown modes keep the definition's own DataType and DataSize; a size of 0 goes
    // with the integer and float types.
    switch (parm.Conversion) {
    case 1:
    case 2:
        fieldType = ftInteger;
        size = 0;
        break;
    case 3:
    case 5:
    case 6:
        fieldType = ftString;
        size = 32;
        break;
    case 4:
    case 7:
    case 8:
    case 9:
        fieldType = ftFloat;
        size = 0;
        break;
    default:
        fieldType = parm.DataType;
        size = parm.DataSize;
        break;
    }
}

QString TCustomFunctionCalc::ValueText(const Variant& value)
{
    try {
        return value.toString();
    } catch (const Exception&) {
        return {};
    }
}

// --- TCustomStatistiCalc ---

TCustomStatistiCalc::TCustomStatistiCalc(TComponent* owner) : TCustomFunctionCalc(owner) {}

int TCustomStatistiCalc::StatArgCount(int stat)
{
    // Only 0, 3, 4 and 15 are tested, so numbers outside 0 to 18 also count as one argument.
    if (stat == 0)
        return 0;
    if (stat == 3 || stat == 4 || stat == 15)
        return 2;
    return 1;
}

const QStringList& TCustomStatistiCalc::StatisticCaptions()
{
    // Each caption's index is its statistic number: entry 0 is empty, and 3, 4 and 15 are the
    // two-argument statistics of StatArgCount.
    static const QStringList captions{
        QString(),
        QStringLiteral("ASIMMETRIA"),
        QStringLiteral("CONTEGGIO"),
        QStringLiteral("CORRELAZIONE"),
        QStringLiteral("COVARIANZA"),
        QStringLiteral("CURTOSI"),
        QStringLiteral("DEV. QUAD. (Somma dei quadrati delle deviazioni)"),
        QStringLiteral("DEV. STAND. (Deviazione standard)"),
        QStringLiteral("MASSIMO"),
        QStringLiteral("MEDIA (Media aritmetica)"),
        QStringLiteral("MEDIA ARMON. (Media armonica)"),
        QStringLiteral("MEDIA DEV. (Media delle deviazioni assolute rispetto alla media)"),
        QStringLiteral("MEDIA DIST. (Media delle distanze)"),
        QStringLiteral("MEDIA GEOM. (Media geometrica)"),
        QStringLiteral("MINIMO"),
        QStringLiteral("PENDENZA"),
        QStringLiteral("PRODOTTO"),
        QStringLiteral("SOMMA"),
        QStringLiteral("VARIANZA"),
    };
    return captions;
}

QString TCustomStatistiCalc::JoinArguments(int stat, const QString& first, const QString& second)
{
    return StatArgCount(stat) == 2 ? first + QStringLiteral(" | ") + second : first;
}

std::pair<QString, QString> TCustomStatistiCalc::SplitArguments(int stat, const QString& func)
{
    // Only the first bar counts. For stat 3, "A | B" gives "A" and "B", each trimmed. For
    // one-argument statistics, or a text without a bar, the whole text is returned untrimmed with
    // an empty second part.
    const qsizetype bar = func.indexOf(u'|');
    if (StatArgCount(stat) != 2 || bar < 0)
        return {func, QString()};
    return {func.left(bar).trimmed(), func.mid(bar + 1).trimmed()};
}

Variant TCustomStatistiCalc::ComputeStatistic(const TDBCalcParm& parm)
{
    // Dispatch by statistic number over the values collected in parm.Args is left to
    // statistics::Compute.
    return statistics::Compute(parm.Stat, parm.Args);
}
