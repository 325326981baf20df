#pragma once
// The program-wide format settings: separators and date, time and currency
// formats that "the locale's" texts of the program follow (number and date
// texts, value conversions, SQL date texts).
//
// Date order is always day/month/year: stored date texts and the SQL date
// text (which swaps day and month by character position) rely on a short
// date made of a two-digit day, a two-digit month and a four-digit year. The
// separators, names and currency symbol come from the system locale.
//
// In format texts "/" stands for DateSeparator and ":" for TimeSeparator, so
// ShortDateFormat "dd/mm/yyyy" with DateSeparator "." gives "25.03.2024".
//
// The settings are read and written in the GUI thread; worker threads may
// read them while nobody changes them.

#include <QChar>
#include <QString>
#include <QStringList>

class QLocale;

// English month names January first and day names Sunday first.
QStringList englishShortMonthNames();
QStringList englishLongMonthNames();
QStringList englishShortDayNames();
QStringList englishLongDayNames();

struct TFormatSettings {
    QChar DecimalSeparator{u'.'};
    QChar ThousandSeparator{u','};
    QChar DateSeparator{u'/'};
    QChar TimeSeparator{u':'};
    QString ShortDateFormat{QStringLiteral("dd/mm/yyyy")};
    QString LongDateFormat{QStringLiteral("dddd, d mmmm yyyy")};
    QString ShortTimeFormat{QStringLiteral("hh:nn")};
    QString LongTimeFormat{QStringLiteral("hh:nn:ss")};
    QString TimeAMString{QStringLiteral("AM")};
    QString TimePMString{QStringLiteral("PM")};
    // Month names January first (12), day names Sunday first (7).
    QStringList ShortMonthNames = englishShortMonthNames();
    QStringList LongMonthNames = englishLongMonthNames();
    QStringList ShortDayNames = englishShortDayNames();
    QStringList LongDayNames = englishLongDayNames();
    // Currency symbol and its place: 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $".
    // Negative amounts put a minus sign in front of the whole text.
    QString CurrencyString{QStringLiteral("$")};
    int CurrencyFormat = 0;
    int CurrencyDecimals = 2;
    // Two-digit years read from texts fall within this many years before
    // the current year and the years after (0: the current century).
    int TwoDigitYearCenturyWindow = 50;

    // Fixed settings independent of the machine (also those of a default
    // constructed TFormatSettings): "." and ",", "/" and ":", "dd/mm/yyyy",
    // "hh:nn:ss", English names, "$1".
    static TFormatSettings invariant();
    // Separators, names and currency of the locale; formats as above.
    static TFormatSettings fromLocale(const QLocale& locale);
    static TFormatSettings fromSystemLocale();
};

// The current settings (from the system locale until set).
const TFormatSettings& FormatSettings();
void SetFormatSettings(const TFormatSettings& settings);

// Replaces the settings for its lifetime and puts the previous ones back
// (tests, and code that must write a fixed form).
class TFormatSettingsOverride {
public:
    explicit TFormatSettingsOverride(const TFormatSettings& settings);
    ~TFormatSettingsOverride();
    TFormatSettingsOverride(const TFormatSettingsOverride&) = delete;
    TFormatSettingsOverride& operator=(const TFormatSettingsOverride&) = delete;

private:
    TFormatSettings m_previous;
};
