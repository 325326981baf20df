#pragma once
// Small string, date, font, file and shell helpers used all over the program,
// and TStringParser, the text splitter.
//
// Text in SQL: QuotedText only puts a text between single quotes, for texts
// shown to the user. Every text that goes into an SQL statement or a filter
// expression goes through SqlQuotedText, which doubles the inner quotes, so
// that a value can never end the literal early.
//
// Paths: JoinPath joins with "/" and turns backslashes of stored paths into
// "/".

#include "platform/classlib/DateTime.h"
#include "platform/classlib/StringList.h"

#include <QPoint>
#include <QString>
#include <optional>

class QWidget;
class TFont;
class Variant;

// Splits a text at a separator into Parts (owned, read and filled by callers
// directly) and joins them back.
class TStringParser {
public:
    TStringList Parts;

    // Clears Parts and adds each piece of the text between separators
    // (empty pieces included: an empty text gives one empty part, a
    // trailing separator a trailing empty part), trimmed when asked.
    void SplitText(const QString& text, const QString& separator, bool trim);
    void Split(const QString& text, const QString& separator) { SplitText(text, separator, true); }
    void SplitNoTrim(const QString& text, const QString& separator) { SplitText(text, separator, false); }
    // The parts with the separator between them, trimmed.
    QString JoinText(const QString& separator) const;
};

// The text without leading and trailing blanks and control characters.
QString Trim(const QString& text);

// Clears the list, then adds each trimmed part between semicolons; empty and
// blank parts are dropped.
void SplitSemicolonList(const QString& text, TStringList& list);
// First character upper case, the rest lower case.
QString Capitalize(const QString& text);
// The text between single quotes, inner quotes left as they are: for display.
QString QuotedText(const QString& text);
// The text as an SQL string literal: between single quotes, each inner
// single quote doubled. Use it for every text put into SQL or filter text.
QString SqlQuotedText(const QString& text);
QString ReplaceChar(const QString& text, QChar from, QChar to);
// Every character that occurs in `set` replaced by `to`.
QString ReplaceCharsOf(const QString& text, const QString& set, QChar to);
QString RemoveChar(const QString& text, QChar ch);

// "Arial - 10 - [ Bold Italic ] - Black": name, size, styles and the
// colour's identifier without "cl" (empty for a colour without identifier).
// An absent font gives "".
QString FontToText(const TFont* font);
// The reverse; nothing happens for an absent font or a text without " - ".
// A size that is not a number keeps the font's size; an unknown colour
// (or none) gives black.
void TextToFont(const QString& text, TFont* font);

// The short date text with its first two three-character groups exchanged
// (day/month/year becomes month/day/year).
QString DateToSwappedText(TDateTime date);
// The same on the date-and-time text, everything from the seventh character
// kept.
QString DateTimeToSwappedText(TDateTime dateTime);
// DateToSwappedText of that date; an invalid date raises EConvertError.
QString EncodedDateToSwappedText(int year, int month, int day);

// A date and time read from a text by a mask of the tokens YYYY or YY, MM,
// DD, HH, NN and SS (letter case ignored); nothing when the values do not
// form a valid date and time. A two-digit year up to 30 is 20xx, else 19xx.
std::optional<TDateTime> TryStrToDateTimeMask(const QString& text, const QString& mask);
// The same, giving 0 for an invalid text. 0 is also a valid date
// (30 December 1899): callers that must tell them apart use the Try form.
TDateTime StrToDateTimeMask(const QString& text, const QString& mask);
// The date of a number written YYYYMMDD (TryStrToDateTimeMask of its
// decimal text): nothing when it is not a valid date.
std::optional<TDateTime> TryIntToDate(qint64 number);
// The same, 0 for an invalid date.
TDateTime IntToDate(qint64 number);
// The time of a number written HHMMSS (leading zeros may be missing). A
// number of more than six digits gives 0; an hour above 23 or a minute or
// second above 59 raises EConvertError.
TDateTime IntToTime(qint64 number);
// 1 for Monday to 7 for Sunday.
int DayOfWeekMonday(TDateTime date);

// True for 16- and 32-bit integers, single and double floats and currency.
bool VarIsNumber(const Variant& value);

// The folder and the name joined with one "/" (none added when the folder
// ends with "/" or "\" or the name begins with one); the name alone for an
// empty folder, the folder alone for an empty name. Backslashes become "/".
QString JoinPath(const QString& folder, const QString& name);
// True when the path names an existing folder.
bool DirExists(const QString& path);

// Result codes of ShellOpen, as the shell reports them: above 32 is success.
constexpr int kShellOpenOk = 42;
constexpr int kShellFileNotFound = 2;
constexpr int kShellNoAssociation = 31;
// Performs the verb ("open" or empty; other verbs are not supported and give
// kShellNoAssociation) on the file: an executable file is started with the
// parameters split into an argument list (never through a shell); any other
// file or URL is handed to the desktop's default application. The caller
// asks before running an executable named by stored data.
int ShellOpen(QWidget* window, const QString& file, const QString& verb, const QString& parameters);

// The folder named by the environment variable TEMP (at most 255
// characters), or the system's temporary folder when TEMP is unset or empty.
QString GetTempFolder();

// The screen point of the control's centre.
QPoint ControlCenterOnScreen(const QWidget* control);
