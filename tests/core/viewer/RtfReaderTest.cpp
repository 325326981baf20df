// The viewer's RTF reader: text and breaks, character formats, colours and
// sizes, unicode and code page 1252 escapes, skipped groups, and damaged or
// hostile documents that must neither crash nor hang.

#include "core/viewer/RtfReader.h"

#include <QElapsedTimer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

#include <ostream>
#include "support/QStringPrinter.h"

namespace {

// The text as read: paragraphs end with "\n", line breaks and
// no-break spaces stay what they are.
QString plain(const QByteArray& rtf)
{
    QTextDocument document;
    rtf::ReadRtf(rtf, document);
    return document.toRawText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

// The character format of the first occurrence of `word`.
QTextCharFormat formatOf(const QTextDocument& document, const QString& word)
{
    QTextCursor found = document.find(word);
    EXPECT_FALSE(found.isNull()) << word.toStdString();
    found.setPosition(found.selectionStart() + 1);
    return found.charFormat();
}

TEST(RtfReader, TextBreaksAndSpecialCharacters)
{
    const struct {
        QByteArray rtf;
        QString text;
    } cases[] = {
        {"{\\rtf1\\ansi Hello world}", "Hello world"},
        {"{\\rtf1 one\\par two\\par\r\nthree}", "one\ntwo\nthree"},
        {"{\\rtf1 a\\line b\\tab c}", QString("a") + QChar::LineSeparator + "b\tc"},
        {"{\\rtf1 line\r\nends\nin the source}", "lineendsin the source"},
        {"{\\rtf1 \\{braces\\} and \\\\ back}", "{braces} and \\ back"},
        {"{\\rtf1 a\\~b\\-c\\_d}", QString("a") + QChar(0xA0) + "bc" + QChar(0x2011) + "d"},
        {"{\\rtf1 \\emdash\\endash\\bullet\\lquote\\rquote\\ldblquote\\rdblquote}",
         QString::fromUtf8("\u2014\u2013\u2022\u2018\u2019\u201C\u201D")},
        {"{\\rtf1 x\\unknownword y}", "xy"},
        {"{\\rtf1 \\b1bold\\b0 }", "bold"}, // the number ends the word, the text starts after
        {"{\\rtf1 a\\par}", "a\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plain(c.rtf), c.text) << c.rtf.constData();
}

TEST(RtfReader, CharacterFormatsColoursAndSizes)
{
    QTextDocument document;
    rtf::ReadRtf("{\\rtf1{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
                 "plain \\b bold\\b0  \\i italic\\i0  \\ul under\\ulnone  \\cf1 red\\cf0  \\fs40 big\\fs24  "
                 "{\\b\\cf2 group}after \\b\\i\\ul all\\plain  reset}",
                 document);
    EXPECT_EQ(document.toRawText(), "plain bold italic under red big groupafter all reset");

    const QTextCharFormat plainFormat = formatOf(document, "plain");
    EXPECT_EQ(plainFormat.fontWeight(), QFont::Normal);
    EXPECT_FALSE(plainFormat.fontItalic());
    EXPECT_FALSE(plainFormat.fontUnderline());
    EXPECT_DOUBLE_EQ(plainFormat.fontPointSize(), 12.0);
    EXPECT_FALSE(plainFormat.hasProperty(QTextFormat::ForegroundBrush));

    EXPECT_EQ(formatOf(document, "bold").fontWeight(), QFont::Bold);
    EXPECT_TRUE(formatOf(document, "italic").fontItalic());
    EXPECT_TRUE(formatOf(document, "under").fontUnderline());
    EXPECT_EQ(formatOf(document, "red").foreground().color(), QColor(255, 0, 0));
    EXPECT_DOUBLE_EQ(formatOf(document, "big").fontPointSize(), 20.0);
    const QTextCharFormat group = formatOf(document, "group");
    EXPECT_EQ(group.fontWeight(), QFont::Bold);
    EXPECT_EQ(group.foreground().color(), QColor(0, 0, 255));
    // The group's formats end with it.
    EXPECT_EQ(formatOf(document, "after").fontWeight(), QFont::Normal);
    EXPECT_FALSE(formatOf(document, "after").hasProperty(QTextFormat::ForegroundBrush));
    const QTextCharFormat all = formatOf(document, "all");
    EXPECT_TRUE(all.fontWeight() == QFont::Bold && all.fontItalic() && all.fontUnderline());
    const QTextCharFormat reset = formatOf(document, "reset");
    EXPECT_FALSE(reset.fontWeight() == QFont::Bold || reset.fontItalic() || reset.fontUnderline());
}

TEST(RtfReader, ColourIndicesOutsideTheTableAndAlignment)
{
    QTextDocument document;
    rtf::ReadRtf("{\\rtf1{\\colortbl;\\red0\\green128\\blue0;}\\cf7 far \\cf-3 below \\cf1 green\\par"
                 "\\qc centred\\par\\pard left\\par\\qr right}",
                 document);
    EXPECT_FALSE(formatOf(document, "far").hasProperty(QTextFormat::ForegroundBrush));
    EXPECT_FALSE(formatOf(document, "below").hasProperty(QTextFormat::ForegroundBrush));
    EXPECT_EQ(formatOf(document, "green").foreground().color(), QColor(0, 128, 0));
    EXPECT_EQ(document.findBlockByNumber(1).blockFormat().alignment(), Qt::AlignHCenter);
    EXPECT_EQ(document.findBlockByNumber(2).blockFormat().alignment(), Qt::AlignLeft);
    EXPECT_EQ(document.findBlockByNumber(3).blockFormat().alignment(), Qt::AlignRight);
}

TEST(RtfReader, UnicodeAndCodePageEscapes)
{
    const struct {
        QByteArray rtf;
        QString text;
    } cases[] = {
        {"{\\rtf1 caf\\'e9}", QString::fromUtf8("café")},
        {"{\\rtf1 \\'80 \\'93q\\'94}", QString::fromUtf8("€ “q”")},
        {"{\\rtf1 caf\xe9}", QString::fromUtf8("café")}, // a raw byte of code page 1252
        {"{\\rtf1 \\u8364?}", QString::fromUtf8("€")},
        {"{\\rtf1 \\u8364\\'80 end}", QString::fromUtf8("€ end")}, // the fallback is an escape
        {"{\\rtf1\\uc2 \\u20320\\'c4\\'e3 x}", QString::fromUtf8("你 x")},
        {"{\\rtf1\\uc0 \\u937 x}", QString::fromUtf8("Ωx")}, // the blank ends the word
        {"{\\rtf1 \\u-3913?}", QString(QChar(char16_t(0xF0B7)))}, // above 32767: negative
        {"{\\rtf1 {\\uc3 \\u937 abcd}e}", QString::fromUtf8("Ωde")},
        {"{\\rtf1 \\u937{x}y}", QString::fromUtf8("Ωxy")}, // a brace ends the fallback
        {"{\\rtf1 \\'zz \\'4}", QString("zz 4")},            // broken escapes are dropped
    };
    for (const auto& c : cases)
        EXPECT_EQ(plain(c.rtf), c.text) << c.rtf.constData();
}

TEST(RtfReader, GroupsThatAreNotShownAreSkipped)
{
    const QByteArray rtf =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1 Times;}}"
        "{\\stylesheet{\\s0 Normal;}}{\\info{\\title The Title}{\\author Someone}}"
        "{\\*\\generator Writer 1.0;}{\\*\\unknowndest hidden text}"
        "{\\pict\\wmetafile8\\picw100 0123456789abcdef}"
        "{\\header page header}{\\footer page footer}"
        "{\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt link text}}"
        " {\\*\\deeper{\\b x}{{{y}}}}body\\bin4 {}}! end}";
    EXPECT_EQ(plain(rtf), "link text body end");
}

TEST(RtfReader, DamagedAndHostileDocumentsEndQuickly)
{
    QElapsedTimer clock;
    clock.start();

    // Unbalanced braces: extra closing ones are ignored, missing ones do not matter.
    EXPECT_EQ(plain("{\\rtf1 a}}} b {{ c"), "a b  c");
    EXPECT_EQ(plain("{\\rtf1 {\\b open"), "open");

    // Deep nesting: the text inside still shows, and a skipped group stays
    // skipped however deep it goes.
    const int deep = 200000;
    EXPECT_EQ(plain("{\\rtf1 " + QByteArray(deep, '{') + "x" + QByteArray(deep, '}') + "}"), "x");
    EXPECT_EQ(plain("{\\rtf1 {\\fonttbl" + QByteArray(5000, '{') + "hidden" + QByteArray(5000, '}') + "}shown}"),
              "shown");

    // Numbers, words and binary lengths beyond every bound.
    // (\uc is bounded to 16 fallback characters: "d" is one of them.)
    EXPECT_EQ(plain("{\\rtf1 a\\u99999999999999999999 b\\fs99999999999 c\\uc2147483647 \\u65 d}"), "abcA");
    EXPECT_EQ(plain("{\\rtf1 w\\" + QByteArray(100000, 'a') + " v}"), "wv");
    EXPECT_EQ(plain("{\\rtf1 x\\bin999999999 abc}"), "x");
    EXPECT_EQ(plain("{\\rtf1 x\\bin-5 y}"), "xy");
    QByteArray colours = "{\\rtf1{\\colortbl";
    for (int i = 0; i < 20000; ++i)
        colours += "\\red1;";
    EXPECT_EQ(plain(colours + "}\\cf19999 t}"), "t");

    // Cut anywhere and scrambled: never a crash.
    const QByteArray good = "{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red9\\green8\\blue7;}"
                            "\\b b\\b0\\cf1 c\\u8364?\\'e9{\\*\\x y}\\par\\qc z\\bin2 ab}";
    for (qsizetype n = 0; n <= good.size(); ++n)
        plain(good.left(n));
    quint32 state = 5;
    for (int i = 0; i < 2000; ++i) {
        QByteArray bad = good;
        for (int k = 0; k < 4; ++k) {
            state = state * 1664525u + 1013904223u;
            bad[qsizetype((state >> 8) % quint32(bad.size()))] = char(state >> 24);
        }
        plain(bad);
    }
    EXPECT_LT(clock.elapsed(), 20000);
}

TEST(RtfReader, RecognisesRichTextByItsStart)
{
    EXPECT_TRUE(rtf::IsRtf("{\\rtf1 x}"));
    EXPECT_TRUE(rtf::IsRtf(" \r\n{\\rtf"));
    EXPECT_FALSE(rtf::IsRtf("plain {\\rtf1 later}"));
    EXPECT_FALSE(rtf::IsRtf("{\\rt"));
    EXPECT_FALSE(rtf::IsRtf(""));
}

} // namespace
