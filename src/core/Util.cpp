/*
 * Implements the helpers declared alongside: text trimming, splitting and quoting, a font's
 * one-line text form and its reverse, date texts and mask parsing, path joining and opening files
 * through the desktop. The file-local parseInteger reads integers strictly and underlies
 * integerOr, which the font and date readers use with a fallback, so there a bad number becomes a
 * default; only IntToTime raises EConvertError instead. The font text is written and read with the
 * same three separator constants, so FontToText and TextToFont must change together.
 */
#include "core/Util.h"

#include "platform/classlib/Colors.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/Font.h"
#include "platform/classlib/Variant.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#include <QWidget>
#include <climits>

// ---------------------------------------------------------------------------
// Texts

QString Trim(const QString& text)
{
    // Scans inward from both ends over every character whose code is at most a space's, so tabs
    // and line breaks go too: "\t ab \n" gives "ab", and an all-blank text gives "".
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first].unicode() <= u' ')
        ++first;
    while (last > first && text[last - 1].unicode() <= u' ')
        --last;
    return text.mid(first, last - first);
}

void TStringParser::SplitText(const QString& text, const QString& separator, bool trim)
{
    Parts.Clear();
    qsizetype from = 0;
    for (;;) {
        // An empty separator counts as never found, so the whole text becomes the single part.
        const qsizetype at = separator.isEmpty() ? -1 : text.indexOf(separator, from);
        const QString part = at < 0 ? text.mid(from) : text.mid(from, at - from);
        Parts.Add(trim ? Trim(part) : part);
        if (at < 0)
            break;
        // The search resumes after the whole separator: "a, b," split at "," gives "a", " b" ("b"
        // when trimmed) and a trailing "".
        from = at + separator.size();
    }
}

QString TStringParser::JoinText(const QString& separator) const
{
    // Only the joined text's outer ends are trimmed; blanks around inner separators stay as the
    // parts hold them.
    return Trim(Parts.toQStringList().join(separator));
}

void SplitSemicolonList(const QString& text, TStringList& list)
{
    list.Clear();
    // An empty text splits into one empty piece, which the emptiness check drops, so the list ends
    // up empty; "a; ;b" gives "a" and "b".
    const auto pieces = text.split(u';');
    for (const QString& piece : pieces) {
        const QString part = Trim(piece);
        if (!part.isEmpty())
            list.Add(part);
    }
}

QString Capitalize(const QString& text)
{
    if (text.isEmpty())
        return text;
    // "hELLO wORLD" gives "Hello world": only the very first character is raised.
    return text.left(1).toUpper() + text.mid(1).toLower();
}

QString QuotedText(const QString& text)
{
    return u'\'' + text + u'\'';
}

QString SqlQuotedText(const QString& text)
{
    QString inner = text;
    // With each inner quote doubled, only the added closing quote ends the literal: O'Brien
    // becomes 'O''Brien'.
    inner.replace(u'\'', QStringLiteral("''"));
    return u'\'' + inner + u'\'';
}

QString ReplaceChar(const QString& text, QChar from, QChar to)
{
    QString result = text;
    result.replace(from, to);
    return result;
}

QString ReplaceCharsOf(const QString& text, const QString& set, QChar to)
{
    QString result = text;
    // Each character is tested against the whole set: ReplaceCharsOf("a-b_c", "-_", ' ') gives "a
    // b c".
    for (QChar& ch : result)
        if (set.contains(ch))
            ch = to;
    return result;
}

QString RemoveChar(const QString& text, QChar ch)
{
    QString result = text;
    result.remove(ch);
    return result;
}

namespace {

// An integer as the platform reads one: leading blanks, an optional sign,
// decimal digits and nothing after them.
std::optional<qint64> parseInteger(const QString& text)
{
    // Only spaces are skipped in front, not tabs; blanks after the digits, or a sign with no
    // digits, make the text invalid.
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    if (i >= text.size())
        return std::nullopt;
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // Stopping once the value exceeds 10^17 keeps value * 10 + 9 within qint64, so overlong
        // digit strings are refused instead of overflowing.
        if (c < u'0' || c > u'9' || value > 100000000000000000LL)
            return std::nullopt;
        value = value * 10 + (c - u'0');
    }
    return negative ? -value : value;
}

int integerOr(const QString& text, int fallback)
{
    const auto value = parseInteger(text);
    // A number that parses but does not fit an int also gives the fallback.
    return value && *value >= INT_MIN && *value <= INT_MAX ? int(*value) : fallback;
}

// TextToFont finds the name, size, styles and colour by searching for these same separators that
// FontToText writes.
const QString kSizeSeparator = QStringLiteral(" - ");
const QString kStylesStart = QStringLiteral(" - [");
const QString kStylesEnd = QStringLiteral(" ] - ");

struct StyleWord {
    TFontStyle style;
    const char* word;
};
// The order in which FontToText writes the words; TextToFont finds each by a case-sensitive
// substring search.
constexpr StyleWord kStyleWords[] = {
    {fsBold, "Bold"}, {fsItalic, "Italic"}, {fsUnderline, "UnderLine"}, {fsStrikeOut, "StrikeOut"}};

} // namespace

// ---------------------------------------------------------------------------
// Fonts

QString FontToText(const TFont* font)
{
    if (font == nullptr)
        return QString();
    // Example: Arial, size 10, bold and italic, black gives "Arial - 10 - [ Bold Italic ] -
    // Black"; with no styles the brackets still appear, as " - [ ] - ".
    QString text = font->Name() + kSizeSeparator + QString::number(font->Size()) + kStylesStart;
    for (const StyleWord& w : kStyleWords)
        if (font->Style().contains(w.style))
            text += u' ' + QLatin1String(w.word);
    text += kStylesEnd;
    if (const auto ident = ColorToIdent(font->Color()))
        text += ident->startsWith(QLatin1String("cl")) ? ident->mid(2) : *ident;
    return text;
}

void TextToFont(const QString& text, TFont* font)
{
    if (font == nullptr)
        return;
    // The name is everything before the first " - "; a text without one leaves the font untouched.
    const qsizetype nameEnd = text.indexOf(kSizeSeparator);
    if (nameEnd < 0)
        return;
    font->SetName(text.left(nameEnd));

    const qsizetype stylesAt = text.indexOf(kStylesStart);
    if (stylesAt >= 0) {
        const qsizetype sizeFrom = nameEnd + kSizeSeparator.size();
        // For "Arial - 10 - [ Bold ] - Black" the name ends at 5, the size text starts at 8 and
        // the styles mark at 10, giving "10". Without the styles mark the size is not touched.
        const QString sizeText = stylesAt > sizeFrom ? text.mid(sizeFrom, stylesAt - sizeFrom) : QString();
        font->SetSize(integerOr(sizeText, font->Size()));
    }

    // The styles start empty and are always assigned, so a text without the styles mark clears the
    // font's styles.
    TFontStyles styles;
    if (stylesAt >= 0) {
        // Everything after " - [" is searched, the colour part included.
        const QString words = text.mid(stylesAt + kStylesStart.size());
        for (const StyleWord& w : kStyleWords)
            if (words.contains(QLatin1String(w.word)))
                styles = styles.with(w.style);
    }
    font->SetStyle(styles);

    const qsizetype colorAt = text.indexOf(kStylesEnd);
    if (colorAt >= 0) {
        // "cl" is put back in front before the lookup, reversing FontToText; the colour is left
        // unchanged only when the " ] - " mark is missing.
        const auto color = IdentToColor(QStringLiteral("cl") + text.mid(colorAt + kStylesEnd.size()));
        font->SetColor(color.value_or(clBlack));
    }
}

// ---------------------------------------------------------------------------
// Dates

namespace {

// Exchanges characters 0-2 with 3-5 and keeps tailLength characters from the seventh on (-1 keeps
// all): "25/12/2024" with 4 gives "12/25/2024". It works by fixed positions, so the fields change
// places only when day and month are two digits, each followed by one separator character.
QString swapFirstGroups(const QString& text, qsizetype tailLength)
{
    return text.mid(3, 3) + text.left(3) + text.mid(6, tailLength);
}

} // namespace

QString DateToSwappedText(TDateTime date)
{
    // Only four characters after the first two groups are kept, so anything the short date text
    // has after a four-digit year is cut.
    return swapFirstGroups(DateToStr(date), 4);
}

QString DateTimeToSwappedText(TDateTime dateTime)
{
    return swapFirstGroups(DateTimeToStr(dateTime), -1);
}

QString EncodedDateToSwappedText(int year, int month, int day)
{
    return DateToSwappedText(EncodeDate(year, month, day));
}

std::optional<TDateTime> TryStrToDateTimeMask(const QString& text, const QString& mask)
{
    // Padding with as many zeros as the mask is long means every field read at a mask position
    // finds digits, so a text shorter than the mask reads its missing fields as 0.
    const QString padded = text + QString(mask.size(), u'0');
    const QString upperMask = mask.toUpper();
    // The token's position in the mask is the position read from the text; a token absent from the
    // mask gives 0.
    const auto field = [&](const QString& token, qsizetype length) {
        const qsizetype at = upperMask.indexOf(token);
        return at < 0 ? 0 : integerOr(padded.mid(at, length), 0);
    };

    int year = 0;
    // YYYY is tested first because any mask holding it also holds YY.
    if (upperMask.contains(QLatin1String("YYYY"))) {
        year = field(QStringLiteral("YYYY"), 4);
    } else if (upperMask.contains(QLatin1String("YY"))) {
        const int y = field(QStringLiteral("YY"), 2);
        // Two-digit years pivot at 30: "30" gives 2030 and "31" gives 1931.
        year = y <= 30 ? 2000 + y : 1900 + y;
    }
    TDateTime date = 0;
    TDateTime time = 0;
    // Validity is left to TryEncodeDate and TryEncodeTime; either one failing gives nothing.
    if (!TryEncodeDate(year, field(QStringLiteral("MM"), 2), field(QStringLiteral("DD"), 2), date))
        return std::nullopt;
    if (!TryEncodeTime(field(QStringLiteral("HH"), 2), field(QStringLiteral("NN"), 2), field(QStringLiteral("SS"), 2),
                       0, time))
        return std::nullopt;
    return ComposeDateTime(date, time);
}

TDateTime StrToDateTimeMask(const QString& text, const QString& mask)
{
    return TryStrToDateTimeMask(text, mask).value_or(0.0);
}

std::optional<TDateTime> TryIntToDate(qint64 number)
{
    // Example: 20240315 gives 15 March 2024; 202403 is padded to "20240300000000", reads day 0 and
    // gives nothing.
    return TryStrToDateTimeMask(QString::number(number), QStringLiteral("YYYYMMDD"));
}

TDateTime IntToDate(qint64 number)
{
    return TryIntToDate(number).value_or(0.0);
}

TDateTime IntToTime(qint64 number)
{
    QString text = QString::number(number);
    // Lost leading zeros are restored: 93005 becomes "093005", that is 9:30:05.
    if (text.size() < 6)
        text = QString(6 - text.size(), u'0') + text;
    // More than six digits returns 0 rather than raising.
    if (text.size() != 6)
        return 0;
    const auto part = [&text](qsizetype at) {
        const QString digits = text.mid(at, 2);
        const auto value = parseInteger(digits);
        if (!value)
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(digits));
        return int(*value);
    };
    return EncodeTime(part(0), part(2), part(4), 0);
}

int DayOfWeekMonday(TDateTime date)
{
    // Shifts DayOfWeek's 1..7 by five places modulo 7: 2 gives 1 and 1 gives 7.
    return (DayOfWeek(date) + 5) % 7 + 1;
}

bool VarIsNumber(const Variant& value)
{
    return value.isNumber();
}

// ---------------------------------------------------------------------------
// Files and the shell

namespace {

bool isSlash(QChar ch)
{
    // Both slash kinds count, so paths stored with backslashes join without an added separator.
    return ch == u'/' || ch == u'\\';
}

QString normalizedPath(const QString& path)
{
    QString result = path;
    result.replace(u'\\', u'/');
    return result;
}

} // namespace

QString JoinPath(const QString& folder, const QString& name)
{
    // Examples: ("C:\data", "a.txt") gives "C:/data/a.txt"; ("dir/", "a") gives "dir/a"; ("",
    // "x\y") gives "x/y".
    if (folder.isEmpty())
        return normalizedPath(name);
    if (name.isEmpty())
        return normalizedPath(folder);
    if (isSlash(folder.back()) || isSlash(name.front()))
        return normalizedPath(folder + name);
    return normalizedPath(folder + u'/' + name);
}

bool DirExists(const QString& path)
{
    // An empty path gives false before QFileInfo is involved; backslashes become slashes first.
    return !path.isEmpty() && QFileInfo(normalizedPath(path)).isDir();
}

int ShellOpen(QWidget* window, const QString& file, const QString& verb, const QString& parameters)
{
    (void)window;
    // Any verb other than empty or "open" (in any letter case) returns kShellNoAssociation before
    // the file is looked at.
    if (!verb.isEmpty() && verb.compare(QLatin1String("open"), Qt::CaseInsensitive) != 0)
        return kShellNoAssociation;

    const QUrl asUrl(file);
    // A one-letter scheme is taken for a drive letter, so "C:/x.txt" is handled as a path, while a
    // web URL goes straight to the desktop.
    const bool isUrl = asUrl.isValid() && asUrl.scheme().size() > 1; // not a drive letter
    if (isUrl && !asUrl.isLocalFile())
        return QDesktopServices::openUrl(asUrl) ? kShellOpenOk : kShellNoAssociation;

    // A file URL is turned back into a local path and then checked like any other path.
    const QString path = normalizedPath(isUrl ? asUrl.toLocalFile() : file);
    const QFileInfo info(path);
    if (!info.exists())
        return kShellFileNotFound;
    // An executable is started detached, with its own folder as working directory; a failed start
    // gives kShellNoAssociation, not a file-not-found code.
    if (info.isFile() && info.isExecutable()) {
        const QStringList arguments = QProcess::splitCommand(parameters);
        return QProcess::startDetached(info.absoluteFilePath(), arguments, info.absolutePath()) ? kShellOpenOk
                                                                                                : kShellNoAssociation;
    }
    // Folders and non-executable files open with the desktop's default handler.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath())) ? kShellOpenOk
                                                                                    : kShellNoAssociation;
}

QString GetTempFolder()
{
    // TEMP is cut to 255 characters; an unset or empty variable falls back to QDir::tempPath().
    const QString temp = qEnvironmentVariable("TEMP").left(255);
    return temp.isEmpty() ? QDir::tempPath() : temp;
}

QPoint ControlCenterOnScreen(const QWidget* control)
{
    if (control == nullptr)
        return QPoint();
    // Half the width and height in the control's own coordinates, mapped to the screen; an absent
    // control gives (0, 0).
    return control->mapToGlobal(QPoint(control->width() / 2, control->height() / 2));
}
