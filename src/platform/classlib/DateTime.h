#pragma once
// TDateTime: a date and time as a double counting days since 30 December
// 1899 (0.0), the time of day as the fraction (0.25 = 06:00). Before that
// day the value is negative: its integer part (toward zero) is the day and
// the absolute value of its fraction the time, so -1.25 is 29 December 1899
// at 06:00. Dates run from 1 January 0001 to 31 December 9999.
//
// Texts follow the format settings (FormatSettings.h): short date and long
// time. Format letters of FormatDateTime (letter case ignored):
//   c        short date, then a blank and the long time unless midnight
//   d dd     day without / with a leading zero; ddd dddd short / long day name
//   ddddd    short date format; dddddd long date format
//   m mm     month (or minutes right after an hour); mmm mmmm month names
//   yy yyyy  two-digit / four-digit year
//   h hh     hour (12-hour clock when the format holds am/pm, a/p or ampm)
//   n nn     minutes; s ss seconds; z zzz milliseconds
//   t tt     short / long time format
//   am/pm a/p ampm   the half-day marker ("ampm" takes the settings' texts)
//   /  :     date / time separator of the settings
//   "x" 'x'  literal text; every other character is copied as it is.

#include "platform/classlib/FormatSettings.h"

#include <QString>

class QDate;
class QDateTime;
class QTime;

using TDateTime = double;

constexpr double MSecsPerDay = 86400000.0;
constexpr double SecsPerDay = 86400.0;

bool IsLeapYear(int year);
int DaysInAMonth(int year, int month);

// EncodeDate raises EConvertError "Invalid argument to date encode" for a
// year outside 1..9999 or a month or day outside its range; EncodeTime
// raises "Invalid argument to time encode" unless hour < 24, minute < 60,
// second < 60 and msec < 1000.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int msec = 0);
bool TryEncodeDate(int year, int month, int day, TDateTime& result);
bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& result);
// A date plus a time of day, right for dates before 1899 as well.
TDateTime ComposeDateTime(TDateTime date, TDateTime time);

// The value is first rounded to the millisecond, so 0.99999999999 decodes
// as 31 December 1899 00:00:00.000. Values outside the date range, NaN and
// infinities raise EConvertError.
void DecodeDate(TDateTime value, int& year, int& month, int& day);
void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& msec);
void DecodeDateTime(TDateTime value, int& year, int& month, int& day, int& hour, int& minute, int& second,
                    int& msec);

// The date part (midnight) and the time part of a value.
TDateTime DateOf(TDateTime value);
TDateTime TimeOf(TDateTime value);

// 1 for Sunday to 7 for Saturday.
int DayOfWeek(TDateTime value);

// The local date and time now, today at midnight, the time of day now.
TDateTime Now();
TDateTime Date();
TDateTime Time();

// Qt conversions: local date-times without time zone conversion; a Qt value
// that is not valid raises EConvertError.
QDate toQDate(TDateTime value);
QTime toQTime(TDateTime value);
QDateTime toQDateTime(TDateTime value);
TDateTime fromQDate(const QDate& date);
TDateTime fromQTime(const QTime& time);
TDateTime fromQDateTime(const QDateTime& dateTime);

QString FormatDateTime(const QString& format, TDateTime value,
                       const TFormatSettings& settings = FormatSettings());
QString DateToStr(TDateTime value, const TFormatSettings& settings = FormatSettings());
QString TimeToStr(TDateTime value, const TFormatSettings& settings = FormatSettings());
// Short date and long time; the time is left out at midnight.
QString DateTimeToStr(TDateTime value, const TFormatSettings& settings = FormatSettings());

// Dates are read as day, month and year in the order of the short date
// format, numbers separated by the date separator; a missing year is the
// current one and a year of one or two digits falls in the two-digit year
// window. Times are hours, minutes and seconds separated by the time
// separator, optional milliseconds after "." or the decimal separator, and
// an optional AM/PM marker. A date and time is a date, blanks and a time.
// The raising forms raise EConvertError "'x' is not a valid date" (time,
// date and time).
TDateTime StrToDate(const QString& text, const TFormatSettings& settings = FormatSettings());
TDateTime StrToTime(const QString& text, const TFormatSettings& settings = FormatSettings());
TDateTime StrToDateTime(const QString& text, const TFormatSettings& settings = FormatSettings());
bool TryStrToDate(const QString& text, TDateTime& value, const TFormatSettings& settings = FormatSettings());
bool TryStrToTime(const QString& text, TDateTime& value, const TFormatSettings& settings = FormatSettings());
bool TryStrToDateTime(const QString& text, TDateTime& value, const TFormatSettings& settings = FormatSettings());
