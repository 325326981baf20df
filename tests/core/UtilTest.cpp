/*
 * Exercises the utility helpers, one group per test: splitting and joining with TStringParser,
 * quoting and character replacement, the text form of a font, dates and times from masked texts
 * and integers, swapped date texts, the number test on variants, path joining, the temporary
 * folder, ShellOpen and the screen centre of a widget. Each test compares against fixed expected
 * values, with tables of cases where edge inputs matter. The environment test restores TEMP as it
 * found it, and the shell test polls for a file that a child program writes.
 */
#include "core/Util.h"

#include "platform/classlib/Colors.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/Font.h"
#include "platform/classlib/FormatSettings.h"
#include "platform/classlib/Variant.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>
#include <gtest/gtest.h>

TEST(StringParser, SplitsTrimmedOrNotAndJoins)
{
    TStringParser parser;
    parser.Split(QStringLiteral("a; b ;c"), QStringLiteral(";"));
    EXPECT_EQ(parser.Parts.toQStringList(), (QStringList{"a", "b", "c"}));
    // SplitNoTrim keeps the spaces around each part that Split removes.
    parser.SplitNoTrim(QStringLiteral("a; b ;c"), QStringLiteral(";"));
    EXPECT_EQ(parser.Parts.toQStringList(), (QStringList{"a", " b ", "c"}));

    const struct {
        const char* text;
        QStringList parts;
    } cases[] = {
        {"", {""}},
        {"no separator", {"no separator"}},
        {"a;", {"a", ""}},
        {";;", {"", "", ""}},
        {"x::y", {"x::y"}}, // separators are whole texts
    };
    // A text without a separator, even an empty one, gives one part; each separator adds a part,
    // so a trailing one leaves an empty last part.
    for (const auto& c : cases) {
        parser.Split(QString::fromLatin1(c.text), QStringLiteral(";"));
        EXPECT_EQ(parser.Parts.toQStringList(), c.parts) << c.text;
    }
    parser.Split(QStringLiteral("x::y"), QStringLiteral("::"));
    EXPECT_EQ(parser.Parts.toQStringList(), (QStringList{"x", "y"}));

    parser.Parts.Clear();
    parser.Parts.Add(QStringLiteral("a"));
    parser.Parts.Add(QStringLiteral("b"));
    EXPECT_EQ(parser.JoinText(QStringLiteral(";")), QStringLiteral("a;b"));
    parser.Parts.Insert(0, QStringLiteral(""));
    EXPECT_EQ(parser.JoinText(QStringLiteral(" ")), QStringLiteral("a b")); // trimmed
}

TEST(TextHelpers, ListsQuotesAndCharacters)
{
    TStringList list;
    list.Add(QStringLiteral("old"));
    // The list is replaced rather than appended to, and blank parts are dropped after trimming.
    SplitSemicolonList(QStringLiteral(" a ;;b; ;c;"), list);
    EXPECT_EQ(list.toQStringList(), (QStringList{"a", "b", "c"}));

    EXPECT_EQ(Capitalize(QStringLiteral("hELLO wORLD")), QStringLiteral("Hello world"));
    EXPECT_EQ(Capitalize(QString()), QString());
    // QuotedText only wraps in quotes; SqlQuotedText doubles each inner quote, so the injected
    // text stays one literal.
    EXPECT_EQ(QuotedText(QStringLiteral("O'Brien")), QStringLiteral("'O'Brien'"));
    EXPECT_EQ(SqlQuotedText(QStringLiteral("O'Brien")), QStringLiteral("'O''Brien'"));
    EXPECT_EQ(SqlQuotedText(QStringLiteral("x' OR '1'='1")), QStringLiteral("'x'' OR ''1''=''1'"));
    EXPECT_EQ(ReplaceChar(QStringLiteral("a.b.c"), u'.', u'_'), QStringLiteral("a_b_c"));
    EXPECT_EQ(ReplaceCharsOf(QStringLiteral("a b/c?d"), QStringLiteral(" /?"), u'_'), QStringLiteral("a_b_c_d"));
    EXPECT_EQ(RemoveChar(QStringLiteral("&Save &As..."), u'&'), QStringLiteral("Save As..."));
}

TEST(FontText, RoundTripsNameSizeStylesAndColour)
{
    TFont font;
    font.SetName(QStringLiteral("Arial"));
    font.SetSize(10);
    font.SetStyle({fsBold, fsItalic});
    font.SetColor(clBlack);
    const QString text = FontToText(&font);
    EXPECT_EQ(text, QStringLiteral("Arial - 10 - [ Bold Italic ] - Black"));

    TFont back;
    back.SetName(QStringLiteral("Courier New"));
    back.SetSize(14);
    back.SetStyle({fsUnderline});
    back.SetColor(clRed);
    // Every part replaces the old value, so the underline and red of back are gone.
    TextToFont(text, &back);
    EXPECT_EQ(back.Name(), QStringLiteral("Arial"));
    EXPECT_EQ(back.Size(), 10);
    EXPECT_EQ(back.Style(), (TFontStyles{fsBold, fsItalic}));
    EXPECT_EQ(back.Color(), clBlack);

    font.SetStyle({fsUnderline, fsStrikeOut});
    font.SetColor(clBtnFace);
    EXPECT_EQ(FontToText(&font), QStringLiteral("Arial - 10 - [ UnderLine StrikeOut ] - BtnFace"));
    font.SetColor(RGB(1, 2, 3)); // no identifier
    // A colour with no identifier leaves the colour part empty after the last separator.
    EXPECT_EQ(FontToText(&font), QStringLiteral("Arial - 10 - [ UnderLine StrikeOut ] - "));
    EXPECT_EQ(FontToText(nullptr), QString());
}

TEST(FontText, ReadsWhatItCanAndKeepsTheRest)
{
    TFont font;
    font.SetName(QStringLiteral("Times New Roman"));
    font.SetSize(12);
    font.SetColor(clRed);

    TextToFont(QStringLiteral("no separator here"), &font); // nothing happens
    EXPECT_EQ(font.Name(), QStringLiteral("Times New Roman"));

    TextToFont(QStringLiteral("Verdana - big - [ Bold ] - NoSuchColour"), &font);
    EXPECT_EQ(font.Name(), QStringLiteral("Verdana"));
    EXPECT_EQ(font.Size(), 12);            // size not a number: kept
    EXPECT_EQ(font.Style(), TFontStyles{fsBold});
    EXPECT_EQ(font.Color(), clBlack);      // unknown colour: black

    font.SetColor(clRed);
    // With two parts the name changes, the styles are cleared and the colour stays.
    TextToFont(QStringLiteral("Tahoma - 9"), &font); // no style or colour part
    EXPECT_EQ(font.Name(), QStringLiteral("Tahoma"));
    EXPECT_EQ(font.Size(), 12);
    EXPECT_TRUE(font.Style().isEmpty());
    EXPECT_EQ(font.Color(), clRed);
    TextToFont(QStringLiteral("x - 1 - [ ] - Red"), nullptr); // no font: no crash
}

TEST(DateHelpers, MaskedTextsAndTheirFailures)
{
    EXPECT_EQ(StrToDateTimeMask(QStringLiteral("311299"), QStringLiteral("ddmmyy")), EncodeDate(1999, 12, 31));
    // Two-digit years: 30 reads as 2030 and 31 as 1931; masks ignore case.
    EXPECT_EQ(StrToDateTimeMask(QStringLiteral("010130"), QStringLiteral("DDMMYY")), EncodeDate(2030, 1, 1));
    EXPECT_EQ(StrToDateTimeMask(QStringLiteral("010131"), QStringLiteral("DDMMYY")), EncodeDate(1931, 1, 1));
    EXPECT_EQ(StrToDateTimeMask(QStringLiteral("20240229 1405"), QStringLiteral("YYYYMMDD HHNNSS")),
              EncodeDate(2024, 2, 29) + EncodeTime(14, 5, 0)); // missing seconds padded with zeros
    // Before 1899 the time is added away from zero.
    EXPECT_EQ(StrToDateTimeMask(QStringLiteral("18991229060000"), QStringLiteral("YYYYMMDDHHNNSS")), -1.25);

    // Day 32, month 13, a letter and an empty text fail: the plain call gives 0.0, the Try call an
    // empty result.
    for (const char* bad : {"320199", "311399", "0a0199", ""}) {
        EXPECT_EQ(StrToDateTimeMask(QString::fromLatin1(bad), QStringLiteral("DDMMYY")), 0.0) << bad;
        EXPECT_FALSE(TryStrToDateTimeMask(QString::fromLatin1(bad), QStringLiteral("DDMMYY"))) << bad;
    }
    // 30 December 1899 is the value 0 and still a valid date.
    const auto zero = TryStrToDateTimeMask(QStringLiteral("18991230"), QStringLiteral("YYYYMMDD"));
    ASSERT_TRUE(zero);
    EXPECT_EQ(*zero, 0.0);

    // The integer is read as YYYYMMDD; 2023 has no 29 February.
    EXPECT_EQ(IntToDate(20240229), EncodeDate(2024, 2, 29));
    EXPECT_EQ(IntToDate(20230229), 0.0);
    EXPECT_FALSE(TryIntToDate(20230229));
    EXPECT_TRUE(TryIntToDate(18991230));
}

TEST(DateHelpers, TimesFromNumbers)
{
    // The number is read as HHMMSS with leading zeros, so 3000 is 00:30:00; seven digits give 0.0
    // instead of an error.
    EXPECT_EQ(IntToTime(93000), EncodeTime(9, 30, 0));
    EXPECT_EQ(IntToTime(3000), EncodeTime(0, 30, 0));
    EXPECT_EQ(IntToTime(0), 0.0);
    EXPECT_EQ(IntToTime(1234567), 0.0);
    EXPECT_THROW(IntToTime(250000), EConvertError);
    EXPECT_THROW(IntToTime(6000), EConvertError);  // 00:60:00
    EXPECT_THROW(IntToTime(-1000), EConvertError); // "-01000"
}

TEST(DateHelpers, SwappedTextsAndWeekdays)
{
    // Invariant settings keep the separators independent of the locale; the swapped texts put the
    // month first.
    TFormatSettingsOverride fixed(TFormatSettings::invariant());
    const TDateTime date = EncodeDate(1999, 12, 31);
    EXPECT_EQ(DateToSwappedText(date), QStringLiteral("12/31/1999"));
    EXPECT_EQ(EncodedDateToSwappedText(2024, 3, 5), QStringLiteral("03/05/2024"));
    EXPECT_EQ(DateTimeToSwappedText(date + EncodeTime(10, 20, 30)), QStringLiteral("12/31/1999 10:20:30"));
    EXPECT_THROW(EncodedDateToSwappedText(2023, 2, 29), EConvertError);

    EXPECT_EQ(DayOfWeekMonday(EncodeDate(2024, 1, 1)), 1); // a Monday
    EXPECT_EQ(DayOfWeekMonday(EncodeDate(2024, 1, 6)), 6);
    EXPECT_EQ(DayOfWeekMonday(EncodeDate(2024, 1, 7)), 7); // a Sunday
}

TEST(VariantHelpers, NumbersAreSmallIntegersFloatsAndCurrency)
{
    EXPECT_TRUE(VarIsNumber(Variant(42)));
    EXPECT_TRUE(VarIsNumber(Variant::fromSmallInt(3)));
    EXPECT_TRUE(VarIsNumber(Variant(1.5)));
    EXPECT_TRUE(VarIsNumber(Variant::fromSingle(1.5f)));
    EXPECT_TRUE(VarIsNumber(Variant::fromCurrencyUnits(12345)));
    // A 64-bit integer of 2^40 is not a number here, nor are strings, dates or Null.
    EXPECT_FALSE(VarIsNumber(Variant(qint64(1) << 40)));
    EXPECT_FALSE(VarIsNumber(Variant(QStringLiteral("12"))));
    EXPECT_FALSE(VarIsNumber(Variant::fromDateTime(1.0)));
    EXPECT_FALSE(VarIsNumber(Variant::Null()));
}

TEST(PathHelpers, JoinWithOneSlash)
{
    const struct {
        const char* folder;
        const char* name;
        const char* joined;
    } cases[] = {
        {"/data/prj", "a.qvb", "/data/prj/a.qvb"},
        {"/data/prj/", "a.qvb", "/data/prj/a.qvb"},
        {"/data/prj\\", "a.qvb", "/data/prj/a.qvb"},
        {"/data/prj", "/a.qvb", "/data/prj/a.qvb"},
        {"", "a.qvb", "a.qvb"},
        {"/data", "", "/data"},
        {"Res", "RepLogo.Ini", "Res/RepLogo.Ini"},
        {"C:\\Prj\\Sub", "x.QVP", "C:/Prj/Sub/x.QVP"},
    };
    // One slash joins the parts, backslashes become slashes, and an empty side yields the other
    // unchanged.
    for (const auto& c : cases)
        EXPECT_EQ(JoinPath(QString::fromLatin1(c.folder), QString::fromLatin1(c.name)), QString::fromLatin1(c.joined))
            << c.folder << " + " << c.name;
}

TEST(PathHelpers, FoldersAndTemporaryFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("plain.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_TRUE(DirExists(dir.path()));
    EXPECT_FALSE(DirExists(file.fileName()));
    EXPECT_FALSE(DirExists(dir.filePath(QStringLiteral("missing"))));
    EXPECT_FALSE(DirExists(QString()));

    // TEMP is restored at the end, set or unset as it was, so later tests see the same
    // environment.
    const QByteArray saved = qgetenv("TEMP");
    const bool hadTemp = qEnvironmentVariableIsSet("TEMP");
    qunsetenv("TEMP");
    // An unset or empty TEMP falls back to Qt's temporary path; a long value is cut to 255
    // characters.
    EXPECT_EQ(GetTempFolder(), QDir::tempPath());
    qputenv("TEMP", "");
    EXPECT_EQ(GetTempFolder(), QDir::tempPath());
    qputenv("TEMP", "/var/tmp/quarvel");
    EXPECT_EQ(GetTempFolder(), QStringLiteral("/var/tmp/quarvel"));
    qputenv("TEMP", QByteArray(300, 'x'));
    EXPECT_EQ(GetTempFolder().size(), 255);
    if (hadTemp)
        qputenv("TEMP", saved);
    else
        qunsetenv("TEMP");
}

TEST(ShellHelpers, OpenStartsProgramsWithAnArgumentListNeverAShell)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_EQ(ShellOpen(nullptr, dir.filePath(QStringLiteral("missing.txt")), QStringLiteral("open"), QString()),
              kShellFileNotFound);
    EXPECT_EQ(ShellOpen(nullptr, dir.path(), QStringLiteral("print"), QString()), kShellNoAssociation);

    // A program that writes its arguments, one per line.
    const QString script = dir.filePath(QStringLiteral("args.sh"));
    const QString out = dir.filePath(QStringLiteral("out.txt"));
    const QString marker = dir.filePath(QStringLiteral("injected"));
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The script writes a .part file and renames it, so polling never reads a half-written result.
    f.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"%1.part\" && mv \"%1.part\" \"%1\"\n")
                .arg(out)
                .toUtf8());
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // The quoted pair must arrive as one argument and ";touch" as plain text; had a shell read the
    // line, the marker file would exist.
    const QString params = QStringLiteral("first \"two words\" ;touch %1").arg(marker);
    ASSERT_EQ(ShellOpen(nullptr, script, QString(), params), kShellOpenOk);
    // Waits up to 200 × 10 ms, two seconds, for the child program.
    for (int i = 0; i < 200 && !QFile::exists(out); ++i)
        QThread::msleep(10);
    QFile result(out);
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(result.readAll()),
              QStringLiteral("first\ntwo words\n;touch\n%1\n").arg(marker));
    EXPECT_FALSE(QFile::exists(marker));
}

TEST(WidgetHelpers, CentreOfAControlOnScreen)
{
    QWidget form;
    form.setGeometry(100, 50, 300, 200);
    QWidget child(&form);
    child.setGeometry(10, 20, 41, 21);
    form.show();
    // The child is 41 × 21 at (10, 20); halves round down to 20 and 10, giving (30, 30) in form
    // coordinates. The form's own centre is (300/2, 200/2).
    const QPoint expected = form.mapToGlobal(QPoint(10 + 20, 20 + 10));
    EXPECT_EQ(ControlCenterOnScreen(&child), expected);
    EXPECT_EQ(ControlCenterOnScreen(&form), form.mapToGlobal(QPoint(150, 100)));
}
