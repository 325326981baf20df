#pragma once
// Conversions between TDateTime values (days since 1899-12-30, the time of
// day as the fraction) and the ISO 8601 texts that SQLite and PostgreSQL
// read and write.

#include "platform/dbengine/FieldTypes.h"

#include <QDate>
#include <QString>
#include <QTime>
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
// Reads the month-first form that filter texts carry ("MM/DD/YYYY" with an
// optional time "HH:MM[:SS]").
std::optional<double> parseMonthFirst(QStringView text);

// Display texts used by fields: the short date of the locale, a 24-hour time.
QString dateText(double dateTime);
QString timeText(double dateTime);
QString dateTimeText(double dateTime);

} // namespace dbdt
