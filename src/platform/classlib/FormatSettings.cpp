/*
 * Builds TFormatSettings, either from fixed English defaults or from a Qt locale, and keeps the
 * one program-wide instance. fromLocale starts from the invariant settings and replaces only what
 * the locale supplies in a usable form; the format texts always stay invariant. The instance is a
 * function-local static, made from the system locale on first use. SetFormatSettings and
 * TFormatSettingsOverride overwrite it in place. An override restores the copy it took when built,
 * so nested overrides must end in reverse order.
 */
#include "platform/classlib/FormatSettings.h"

#include <QLocale>
#include <optional>

namespace {

QStringList englishNames(std::initializer_list<const char*> names)
{
    QStringList out;
    for (const char* n : names)
        out << QString::fromLatin1(n);
    return out;
}

// A one-character separator of the locale, or nothing when the locale has
// none of one character.
std::optional<QChar> singleChar(const QString& text)
{
    // An empty or multi-character locale text leaves the invariant separator in place.
    if (text.size() == 1)
        return text.front();
    return std::nullopt;
}

// The first separator of a Qt date or time format: a character that is
// neither a format letter, a quote nor a blank.
std::optional<QChar> separatorOf(const QString& qtFormat)
{
    // "dd.MM.yyyy" gives '.', and "HH:mm" gives ':'.
    for (QChar c : qtFormat)
        if (!c.isLetter() && c != u'\'' && !c.isSpace())
            return c;
    return std::nullopt;
}

// Where the locale puts its currency symbol: 0 to 3 as in TFormatSettings.
int currencyFormatOf(const QLocale& locale, const QString& symbol)
{
    if (symbol.isEmpty())
        return 0;
    // Formats 1 with the symbol and compares where the symbol stands against the first digit. For
    // "$1.00": at 0, digit 1, nothing between, so 0. For "1.00 $": the symbol comes after, a blank
    // lies between the last digit and it, so 3.
    const QString sample = locale.toCurrencyString(1.0, symbol);
    const int at = sample.indexOf(symbol);
    int digit = 0;
    while (digit < sample.size() && !sample.at(digit).isDigit())
        ++digit;
    // A symbol missing from the sample, or a sample without digits, falls back to 0.
    if (at < 0 || digit >= sample.size())
        return 0;
    if (at < digit) {
        const QString between = sample.mid(at + symbol.size(), digit - at - symbol.size());
        // Only a blank-only gap selects the spaced form; any other character between counts as
        // adjacent.
        return between.trimmed().isEmpty() && !between.isEmpty() ? 2 : 0;
    }
    // Symbol after the number: look between the last digit and the symbol.
    int lastDigit = at - 1;
    while (lastDigit >= 0 && !sample.at(lastDigit).isDigit())
        --lastDigit;
    const QString between = sample.mid(lastDigit + 1, at - lastDigit - 1);
    return between.trimmed().isEmpty() && !between.isEmpty() ? 3 : 1;
}

TFormatSettings& current()
{
    static TFormatSettings settings = TFormatSettings::fromSystemLocale();
    return settings;
}

} // namespace

QStringList englishShortMonthNames()
{
    return englishNames({"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"});
}

QStringList englishLongMonthNames()
{
    return englishNames({"January", "February", "March", "April", "May", "June", "July", "August", "September",
                         "October", "November", "December"});
}

QStringList englishShortDayNames()
{
    return englishNames({"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"});
}

QStringList englishLongDayNames()
{
    return englishNames({"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"});
}

TFormatSettings TFormatSettings::invariant()
{
    return TFormatSettings{};
}

TFormatSettings TFormatSettings::fromLocale(const QLocale& locale)
{
    TFormatSettings s = invariant();
    if (auto c = singleChar(locale.decimalPoint()))
        s.DecimalSeparator = *c;
    if (auto c = singleChar(locale.groupSeparator()))
        s.ThousandSeparator = *c;
    // Equal separators would make numbers ambiguous, so the thousand separator gives way: '.' and
    // '.' turn the thousand separator into ','.
    if (s.ThousandSeparator == s.DecimalSeparator)
        s.ThousandSeparator = s.DecimalSeparator == u'.' ? u',' : u'.';
    if (auto c = separatorOf(locale.dateFormat(QLocale::ShortFormat)))
        s.DateSeparator = *c;
    if (auto c = separatorOf(locale.timeFormat(QLocale::ShortFormat)))
        s.TimeSeparator = *c;
    // A separator that is also the decimal separator would make times with
    // milliseconds ambiguous; keep the usual one then.
    if (s.TimeSeparator == s.DecimalSeparator)
        s.TimeSeparator = u':';

    // The C locale keeps the English names, "AM"/"PM" and "$1".
    if (locale.language() != QLocale::C) {
        for (int m = 1; m <= 12; ++m) {
            s.ShortMonthNames[m - 1] = locale.monthName(m, QLocale::ShortFormat);
            s.LongMonthNames[m - 1] = locale.monthName(m, QLocale::LongFormat);
        }
        for (int d = 0; d < 7; ++d) {
            // Index 0 is Sunday, which Qt numbers 7.
            const int qtDay = d == 0 ? 7 : d; // Qt counts Monday 1 ... Sunday 7
            s.ShortDayNames[d] = locale.dayName(qtDay, QLocale::ShortFormat);
            s.LongDayNames[d] = locale.dayName(qtDay, QLocale::LongFormat);
        }
        if (!locale.amText().isEmpty())
            s.TimeAMString = locale.amText();
        if (!locale.pmText().isEmpty())
            s.TimePMString = locale.pmText();
        const QString symbol = locale.currencySymbol(QLocale::CurrencySymbol);
        if (!symbol.isEmpty()) {
            s.CurrencyString = symbol;
            s.CurrencyFormat = currencyFormatOf(locale, symbol);
        }
    }
    return s;
}

TFormatSettings TFormatSettings::fromSystemLocale()
{
    return fromLocale(QLocale::system());
}

const TFormatSettings& FormatSettings()
{
    return current();
}

void SetFormatSettings(const TFormatSettings& settings)
{
    current() = settings;
}

// Copies the current settings before replacing them, so the destructor can put them back.
TFormatSettingsOverride::TFormatSettingsOverride(const TFormatSettings& settings) : m_previous(current())
{
    current() = settings;
}

TFormatSettingsOverride::~TFormatSettingsOverride()
{
    current() = m_previous;
}
