#pragma once
// Conversions between TDateTime values (days since 1899-12-30, the time of
// day as the fraction) and the ISO 8601 texts that SQLite and PostgreSQL
// read and write.

#include "platform/dbengine/FieldTypes.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <cstdint>
#include <cstring>
#include <optional>

namespace dbdt {

double fromDate(const QDate& date);
double fromTime(const QTime& time);
QDate toDate(double dateTime);
// The time of day, rounded to the millisecond.
QTime toTime(double dateTime);

// "YYYY-MM-DD", "HH:MM:SS[.zzz]" or "YYYY-MM-DD HH:MM:SS[.zzz]" by the type.
QString toIso(double dateTime, TFieldType type);
// Reads an ISO 8601 date, time or date and time ("T" or blank between them,
// optional fraction, a time-zone suffix ignored). Nothing when it is none.
std::optional<double> parseIso(QStringView text);
std::optional<double> parseIsoAscii(const char* text, qsizetype length);
// parseIsoAscii for the values of one column read one after another. Dates
// of a column often follow each other within a month: a "YYYY-MM-DD" in the
// month of the one read before is counted from that month's first day
// without reading its year and month again.
class IsoDateReader {
public:
    // Inline: a date column reads it for every row.
    [[gnu::always_inline]] std::optional<double> read(const char* text, qsizetype length)
    {
        if (length == 10 && m_monthKey) {
            uint64_t key;
            std::memcpy(&key, text, sizeof key);
            const unsigned tens = unsigned(quint8(text[8])) - '0', ones = unsigned(quint8(text[9])) - '0';
            if (key == m_monthKey && tens <= 9 && ones <= 9) {
                const int day = int(tens * 10 + ones);
                if (day >= 1 && day <= m_monthDays)
                    return double(m_monthFirst + day - 1);
            }
        }
        return readNewMonth(text, length);
    }

private:
    std::optional<double> readNewMonth(const char* text, qsizetype length);
    uint64_t m_monthKey = 0; // the bytes "YYYY-MM-" of the month known, 0: none
    int m_monthFirst = 0;    // the date-time day of its first day
    int m_monthDays = 0;
};

// Reads the month-first form that filter texts carry ("MM/DD/YYYY" with an
// optional time "HH:MM[:SS]").
std::optional<double> parseMonthFirst(QStringView text);

// Display texts used by fields: the short date of the locale, a 24-hour time.
QString dateText(double dateTime);
QString timeText(double dateTime);
QString dateTimeText(double dateTime);

} // namespace dbdt
