/*
 * Parses the grid's signal and function lines into objects once, then tests them for each painted
 * cell. ParseColorCond and ParseConversion split a line at "|" and turn the operator text into 1
 * to 6 and the function name into 1 to 19. TestCellCondition compares the cell's field value with
 * VALUE: string fields compare their edit text, other fields go through Variant::compare.
 * GetSignalColors keeps the colours of the last matching signal. GetConvertedText applies each
 * matching function line in turn. CellRecord subclasses supply the record's values and field
 * lookup, and every read failure becomes a fallback result.
 */
#include "datasets/GridConditions.h"

#include "core/MessRes.h"
#include "platform/classlib/DateTime.h"
#include "platform/classlib/NumberFormat.h"
#include "platform/dbengine/Fields.h"

#include <cmath>

namespace gridcond {

namespace {
const QStringList& operators()
{
    // The position of each operator fixes its number (index + 1), which holds() relies on.
    static const QStringList ops{QStringLiteral("="), QStringLiteral(">"), QStringLiteral("<"),
                                 QStringLiteral(">="), QStringLiteral("<="), QStringLiteral("<>")};
    return ops;
}

// Splits at "|" into at most `count` trimmed parts.
QStringList parts(const QString& line, int count)
{
    // Empty parts are kept, so "A||5" still has its value in the third place.
    QStringList out = line.split(QLatin1Char('|'));
    // Surplus parts are dropped: with count 5, "A|=|1|x|y|z" loses "z".
    while (out.size() > count)
        out.removeLast();
    for (QString& p : out)
        p = p.trimmed();
    return out;
}

// An empty colour part means no colour; any other text goes to StringToColor.
TColor colorPart(const QString& text) { return text.isEmpty() ? clNone : StringToColor(text); }

// Operator numbers outside 1..6 never hold.
bool holds(int op, TVarRelationship r)
{
    switch (op) {
    case 1: return r == TVarRelationship::Equal;
    case 2: return r == TVarRelationship::Greater;
    case 3: return r == TVarRelationship::Less;
    case 4: return r == TVarRelationship::Greater || r == TVarRelationship::Equal;
    case 5: return r == TVarRelationship::Less || r == TVarRelationship::Equal;
    // "<>" holds for any relationship other than Equal, not only Less or Greater.
    case 6: return r != TVarRelationship::Equal;
    default: return false;
    }
}
} // namespace

int OperatorNumber(const QString& text)
{
    // The match is exact and case-sensitive: "=>" or " =" gives -1.
    const int i = int(operators().indexOf(text));
    return i < 0 ? -1 : i + 1;
}

QString OperatorText(int number) { return number >= 1 && number <= 6 ? operators()[number - 1] : QString(); }

const QStringList& FunctionNames()
{
    // The list order is the numbering that the switch in GetConvertedText uses, so an inserted
    // name shifts every later function.
    static const QStringList names{
        Msg::FuncReplaceWith, Msg::FuncStringOnHead, Msg::FuncStringOnTail, Msg::FuncMultiplyFor,
        Msg::FuncDivideFor, Msg::FuncAdd, Msg::FuncSubtract, Msg::FuncPercentOf,
        QStringLiteral("sec. --> hh.mm.ss"), QStringLiteral("sec. --> HHH,cc"), QStringLiteral("sec. --> GGG HH"),
        QStringLiteral("Parm1 * Parm2"), QStringLiteral("Parm1 / Parm2"), QStringLiteral("Parm1 + Parm2"),
        QStringLiteral("Parm1 - Parm2"), QStringLiteral("Parm1 % Parm2"), QStringLiteral("Parm1 --> hh.mm.ss"),
        QStringLiteral("Parm1 --> HHH,cc"), QStringLiteral("Parm1 --> GGG HH"),
    };
    return names;
}

int FunctionNumber(const QString& name)
{
    const int i = int(FunctionNames().indexOf(name));
    return i < 0 ? -1 : i + 1;
}

TColorCondObj ParseColorCond(const QString& line)
{
    TColorCondObj c;
    // QStringList::value gives an empty string for a missing part, so a short line leaves Operator
    // at -1 and the colours at clNone.
    const QStringList p = parts(line, 5);
    // The column is stored in capitals because titles are upper-cased before matching, which makes
    // the match case-insensitive.
    c.Column = p.value(0).toUpper();
    c.Operator = OperatorNumber(p.value(1));
    c.Value = p.value(2);
    if (p.size() > 3)
        c.BackColor = colorPart(p[3]);
    if (p.size() > 4)
        c.TextColor = colorPart(p[4]);
    return c;
}

TConversionObj ParseConversion(const QString& line)
{
    TConversionObj c;
    const QStringList p = parts(line, 6);
    c.Column = p.value(0).toUpper();
    c.Operator = OperatorNumber(p.value(1));
    c.Value = p.value(2);
    // An unknown name leaves Function at -1, which the switch in GetConvertedText ignores.
    c.Function = FunctionNumber(p.value(3));
    c.Parm1 = p.value(4);
    c.Parm2 = p.value(5);
    return c;
}

// --- Records ------------------------------------------------------------

QString CellRecord::text(const TField* field) const
{
    // Without a field there is no text, and a value that cannot be formatted also gives an empty
    // string.
    if (!field)
        return QString();
    try {
        return field->FormatValue(value(field), false);
    } catch (const Exception&) {
        return QString();
    }
}

QString CellRecord::displayText(const TField* field) const
{
    if (!field)
        return QString();
    try {
        // The true flag asks for the shown form, where text() above asks for the edit form.
        return field->FormatValue(value(field), true);
    } catch (const Exception&) {
        return QString();
    }
}

Variant CellRecord::operand(const QString& part) const
{
    // Only a leading "@" refers to a field, so "x@y" stays literal text.
    if (!part.startsWith(QLatin1Char('@')))
        return Variant(part);
    try {
        // "@ Price" and "@Price" name the same field because the name is trimmed.
        const TField* f = findField(part.mid(1).trimmed());
        return f ? value(f) : Variant();
    } catch (const Exception&) {
        return Variant();
    }
}

// --- Conditions ---------------------------------------------------------

bool TestCellCondition(const CellRecord& record, const TField* field, int op, bool fallback, const QString& value)
{
    // With no field or an unknown operator the caller's fallback decides, which is false for
    // signals and true for functions.
    if (!field || op < 1 || op > 6)
        return fallback;
    // String fields compare as text, so "10" is less than "9".
    if (IsStringType(field->DataType())) {
        QString compared;
        // A field reference is compared through that field's edit text, and an unknown field
        // compares as an empty string.
        if (value.startsWith(QLatin1Char('@'))) {
            const TField* other = record.findField(value.mid(1).trimmed());
            compared = other ? record.text(other) : QString();
        } else {
            compared = value;
        }
        // Case counts: "abc" and "ABC" are unequal and ordered by QString::compare.
        const int c = record.text(field).compare(compared, Qt::CaseSensitive);
        return holds(op, c < 0 ? TVarRelationship::Less : c > 0 ? TVarRelationship::Greater : TVarRelationship::Equal);
    }
    Variant compared = record.operand(value);
    // An empty operand becomes an empty string, so a missing field is compared as text instead of
    // as Empty.
    if (compared.isEmpty())
        compared = Variant(QString());
    try {
        // A comparison that raises, such as a number against non-numeric text, yields the
        // fallback.
        return holds(op, Variant::compare(record.value(field), compared));
    } catch (const Exception&) {
        return fallback;
    }
}

void GetSignalColors(const std::vector<TColorCondObj>& signalList, const QString& columnTitle,
                     const CellRecord& record, const TField* field, TColor& back, TColor& text)
{
    // Both colours are reset first, so a cell with no matching signal shows no signal colours.
    back = clNone;
    text = clNone;
    const QString title = columnTitle.toUpper();
    // There is no break: every matching line overwrites the colours, so the last match in the list
    // wins.
    for (const TColorCondObj& s : signalList) {
        if (s.Column != title)
            continue;
        if (TestCellCondition(record, field, s.Operator, false, s.Value)) {
            back = s.BackColor;
            text = s.TextColor;
        }
    }
}

// --- Numbers and durations ----------------------------------------------

QString FormatConvertedNumber(const TField* field, const Variant& value, int decimals)
{
    // With a field, its type decides the format; without one, the value itself decides.
    const TFieldType type = field ? field->DataType() : ftUnknown;
    const TFormatSettings& fs = FormatSettings();
    if (field) {
        if (type == ftCurrency)
            return FloatToStrF(value.toDouble(), TFloatFormat::Currency, 16, 4, fs);
        if (type == ftFloat)
            return FloatToStrF(value.toDouble(), TFloatFormat::Number, 16, decimals, fs);
        // Other field types show a whole number, rounded half to even: 2.5 gives "2" and 3.5 gives
        // "4".
        return IntToStr(qint64(RoundHalfEven(value.toDouble())));
    }
    if (value.type() == TVarType::Currency)
        return FloatToStrF(value.toDouble(), TFloatFormat::Currency, 16, 4, fs);
    const double d = value.toDouble();
    // A value without a fraction shows as an integer: 3.0 gives "3", while 3.25 is written with
    // `decimals` places.
    if (d != std::trunc(d))
        return FloatToStrF(d, TFloatFormat::Number, 16, decimals, fs);
    return IntToStr(qint64(RoundHalfEven(d)));
}

namespace {

QString daysAndTime(const Variant& seconds)
{
    // Fractions of a second are dropped. For example, 90061 gives 1 day and 3661 seconds left,
    // which is 1 hour, 1 minute and 1 second.
    const qint64 total = qint64(std::trunc(seconds.toDouble()));
    const qint64 days = total / 86400;
    qint64 rest = total % 86400;
    const int hours = int(rest / 3600);
    rest %= 3600;
    const QString time = TimeToStr(EncodeTime(hours, int(rest / 60), int(rest % 60), 0));
    // The day count appears only from one full day on, so 3661 seconds shows the time alone.
    if (days > 0)
        return QStringLiteral("%1 %2  + %3").arg(days).arg(Msg::WordDay, time);
    return time;
}

QString asHours(const Variant& seconds)
{
    // 5400 seconds shows as 1.50 hours.
    return FloatToStrF(seconds.toDouble() / 3600.0, TFloatFormat::Number, 16, 2) + QLatin1Char(' ') + Msg::WordHours;
}

QString daysAndHours(const Variant& seconds)
{
    const qint64 total = qint64(std::trunc(seconds.toDouble()));
    const qint64 days = total / 86400;
    // For example, 91800 seconds is 1 day plus 5400 seconds, and 1.5 hours rounds half to even to
    // 2.
    const double hours = RoundHalfEven(double(total % 86400) / 3600.0);
    return QStringLiteral("%1 %2  & %3 %4").arg(days).arg(Msg::WordDay).arg(qint64(hours)).arg(Msg::WordHours);
}

QString percent(const TField* field, const Variant& a, const Variant& b)
{
    // For example, a = 25 and b = 200 gives 12.5, which is written with two decimals and a
    // trailing "%".
    return FormatConvertedNumber(field, a * Variant(100) / b, 2) + QLatin1Char('%');
}

} // namespace

QString GetConvertedText(const std::vector<TConversionObj>& conversions, const QString& columnTitle,
                         const CellRecord& record, const TField* field)
{
    // Functions 2 and 3 always join to this original shown text, not to the result of an earlier
    // line.
    const QString display = record.displayText(field);
    QString text = display;
    const QString title = columnTitle.toUpper();
    for (const TConversionObj& c : conversions) {
        // With the fallback true, a line with an unknown operator applies to every cell of its
        // column.
        if (c.Column != title || !TestCellCondition(record, field, c.Operator, true, c.Value))
            continue;
        const Variant p1 = record.operand(c.Parm1);
        const Variant p2 = record.operand(c.Parm2);
        // A parameter that cannot become text is treated as empty text.
        auto p1Text = [&] {
            try {
                return p1.toString();
            } catch (const Exception&) {
                return QString();
            }
        };
        try {
            // With no field the cell's own value is Empty, and only the parameter-only functions
            // 12 to 19 have defined operands.
            const Variant v = field ? record.value(field) : Variant();
            switch (c.Function) {
            case 1: text = p1Text(); break;
            case 2: text = p1Text() + display; break;
            case 3: text = display + p1Text(); break;
            // Functions 4 to 7 combine the cell's value with Parm1, and functions 12 to 15 combine
            // Parm1 with Parm2; results go out with up to 5 decimals for float fields.
            case 4: text = FormatConvertedNumber(field, v * p1, 5); break;
            case 5: text = FormatConvertedNumber(field, v / p1, 5); break;
            case 6: text = FormatConvertedNumber(field, v + p1, 5); break;
            case 7: text = FormatConvertedNumber(field, v - p1, 5); break;
            case 8: text = percent(field, v, p1); break;
            case 9: text = daysAndTime(v); break;
            case 10: text = asHours(v); break;
            case 11: text = daysAndHours(v); break;
            case 12: text = FormatConvertedNumber(field, p1 * p2, 5); break;
            case 13: text = FormatConvertedNumber(field, p1 / p2, 5); break;
            case 14: text = FormatConvertedNumber(field, p1 + p2, 5); break;
            case 15: text = FormatConvertedNumber(field, p1 - p2, 5); break;
            case 16: text = percent(field, p1, p2); break;
            case 17: text = daysAndTime(p1); break;
            case 18: text = asHours(p1); break;
            case 19: text = daysAndHours(p1); break;
            default: break;
            }
        } catch (const Exception&) {
            // When the arithmetic raises, prefix and suffix lines fall back to the bare parameter,
            // and other functions keep the text from the previous line.
            if (c.Function == 2 || c.Function == 3)
                text = p1Text();
        }
    }
    return text;
}

void GetFrameColors(TColor cell, TColor& highlight, TColor& shadow)
{
    struct Row {
        TColor cell, highlight, shadow;
    };
    // The first row whose cell colour equals `cell` gives the frame colours.
    static const Row rows[] = {
        {clBtnFace, clBtnHighlight, clBtnShadow}, {clBlack, clWhite, clWhite},   {clMaroon, clRed, clBlack},
        {clRed, clWhite, clMaroon},               {clGreen, clLime, clBlack},    {clOlive, clYellow, clBlack},
        {clLime, clWhite, clGreen},               {clYellow, clWhite, clOlive},  {clNavy, clBlue, clBlack},
        {clBlue, clAqua, clNavy},                 {clPurple, clFuchsia, clBlack}, {clTeal, clAqua, clNavy},
        {clGray, clSilver, clBlack},              {clSilver, clWhite, clBlack},  {clFuchsia, clWhite, clPurple},
        {clAqua, clWhite, clTeal},                {clWhite, clBlack, clBlack},
    };
    for (const Row& r : rows)
        if (r.cell == cell) {
            highlight = r.highlight;
            shadow = r.shadow;
            return;
        }
    // Colours not in the table get a black highlight and a white shadow.
    highlight = clBlack;
    shadow = clWhite;
}

} // namespace gridcond
