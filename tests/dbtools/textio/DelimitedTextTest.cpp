// Delimited text: what the writer quotes, what the reader gives back, line
// numbers of records that span lines, and the file's encoding.

#include "dbtools/textio/DelimitedText.h"
#include "datasets/memotab/MemoTab.h"
#include "platform/dbengine/Fields.h"
#include "reports/ExportRows.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace {

QStringList readAll(const QByteArray& bytes, const QString& separator, std::vector<qint64>* lines = nullptr,
                    std::vector<QStringList>* records = nullptr)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    TDelimitedReader reader(buffer, DetectTextEncoding(buffer), separator);
    QStringList values, all;
    while (reader.Next(values)) {
        all += values;
        if (lines)
            lines->push_back(reader.LineNumber());
        if (records)
            records->push_back(values);
    }
    return all;
}

} // namespace

TEST(DelimitedText, SeparatorText)
{
    EXPECT_EQ(SeparatorFromText(QStringLiteral("^t")), QStringLiteral("\t"));
    EXPECT_EQ(SeparatorFromText(QStringLiteral("^T")), QStringLiteral("\t"));
    EXPECT_EQ(SeparatorFromText(QStringLiteral(";")), QStringLiteral(";"));
    EXPECT_EQ(SeparatorFromText(QStringLiteral("^T^")), QStringLiteral("^T^"));
}

TEST(DelimitedText, WriterQuotesOnlyWhatTheReaderWouldNotGiveBack)
{
    struct Case {
        QString value;
        bool always;
        QString written;
    } cases[] = {
        {QStringLiteral("plain"), false, QStringLiteral("plain")},
        {QStringLiteral(""), false, QStringLiteral("")},
        {QStringLiteral("a;b"), false, QStringLiteral("'a;b'")},
        {QStringLiteral("it's"), false, QStringLiteral("'it''s'")},
        {QStringLiteral("two\nlines"), false, QStringLiteral("'two\nlines'")},
        {QStringLiteral(" padded"), false, QStringLiteral("' padded'")},
        {QStringLiteral("say \"hi\""), false, QStringLiteral("say \"hi\"")},
        {QStringLiteral("say \"hi\""), true, QStringLiteral("'say \"hi\"'")},
        {QStringLiteral(""), true, QStringLiteral("''")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DelimitedValue(c.value, QStringLiteral(";"), c.always), c.written) << c.value.toStdString();
}

TEST(DelimitedText, WrittenRecordsReadBackWhole)
{
    const QStringList values{QStringLiteral("a;b"),       QStringLiteral("say \"hi\""), QStringLiteral("two\r\nlines"),
                             QStringLiteral("  padded "), QStringLiteral(""),           QStringLiteral("Zürich €"),
                             QStringLiteral("\""), QStringLiteral("it's"), QStringLiteral("'"),
                             QStringLiteral("\"quoted\" first")};
    for (const QString& sep : {QStringLiteral(";"), QStringLiteral("\t"), QStringLiteral("||")}) {
        QByteArray file;
        for (int record = 0; record < 2; ++record) {
            QByteArray line;
            for (int i = 0; i < values.size(); ++i)
                AppendDelimitedValue(line, values[i], sep, false), line += (i + 1 < values.size() ? sep.toUtf8() : "");
            file += line + "\r\n";
        }
        std::vector<qint64> lines;
        std::vector<QStringList> records;
        readAll(file, sep, &lines, &records);
        ASSERT_EQ(records.size(), 2u) << sep.toStdString();
        EXPECT_EQ(records[0], values);
        EXPECT_EQ(records[1], values);
        EXPECT_EQ(lines, (std::vector<qint64>{1, 3})) << "the second record starts on line 3";
    }
}

TEST(DelimitedText, UnquotedValuesAreTrimmedAndEmptyValuesKept)
{
    EXPECT_EQ(SplitDelimitedRecord(QStringLiteral(" a ; b;;c ;"), QStringLiteral(";")),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QString(), QStringLiteral("c"), QString()}));
    // A bare empty value is no value; an empty one between quotes is an empty text.
    const QStringList empties = SplitDelimitedRecord(QStringLiteral(";''"), QStringLiteral(";"));
    ASSERT_EQ(empties.size(), 2);
    EXPECT_TRUE(empties[0].isNull());
    EXPECT_FALSE(empties[1].isNull());
    EXPECT_TRUE(empties[1].isEmpty());
    // An unclosed quote takes the rest of the record.
    EXPECT_EQ(SplitDelimitedRecord(QStringLiteral("x;'open;end"), QStringLiteral(";")),
              (QStringList{QStringLiteral("x"), QStringLiteral("open;end")}));
    // Double quotes as other programs write them, by the same rule.
    EXPECT_EQ(SplitDelimitedRecord(QStringLiteral("\"a;b\"; \"say \"\"hi\"\"\";\"it's\";\"\""), QStringLiteral(";")),
              (QStringList{QStringLiteral("a;b"), QStringLiteral("say \"hi\""), QStringLiteral("it's"), QStringLiteral("")}));
    // Tabs as separator are not blanks to skip.
    EXPECT_EQ(SplitDelimitedRecord(QStringLiteral("\t'q'\t"), QStringLiteral("\t")),
              (QStringList{QString(), QStringLiteral("q"), QString()}));
    // Each record's values are read into the storage of the record before:
    // nothing of it shows through an empty value, a file's last one too.
    std::vector<QStringList> records;
    readAll("long one;x;later\n;;'q'\nlong one;x\nz;", QStringLiteral(";"), nullptr, &records);
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[1], (QStringList{QString(), QString(), QStringLiteral("q")}));
    EXPECT_EQ(records[3], (QStringList{QStringLiteral("z"), QString()}));
    EXPECT_TRUE(records[3][1].isNull());
}

TEST(DelimitedText, EncodingIsUtf8WhenValidElseCp1252)
{
    // "café" in code page 1252 (0xE9) is not valid UTF-8.
    EXPECT_EQ(readAll(QByteArray("caf\xE9;\x80\r\n"), QStringLiteral(";")),
              (QStringList{QStringLiteral("café"), QStringLiteral("€")}));
    // UTF-8 with a byte-order mark: the mark is not part of the first value.
    EXPECT_EQ(readAll(QByteArray("\xEF\xBB\xBF" "caf\xC3\xA9;x\n"), QStringLiteral(";")),
              (QStringList{QStringLiteral("café"), QStringLiteral("x")}));
    // A UTF-8 sequence cut at the very end makes the file cp1252.
    QBuffer cut;
    cut.setData(QByteArray("ok\xC3"));
    cut.open(QIODevice::ReadOnly);
    EXPECT_EQ(DetectTextEncoding(cut), TTextEncoding::Cp1252);
    // A last line without a line end is a record too.
    EXPECT_EQ(readAll(QByteArray("a\nb"), QStringLiteral(";")), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}

// The reader takes the device in chunks of a mebibyte: a character whose
// bytes (or a UTF-16 pair) fall on both sides of a chunk's end, and a
// quoted value running across it, come back whole, in every encoding.
TEST(DelimitedText, RecordsAcrossTheReadersChunksComeBackWhole)
{
    const qsizetype chunk = 1 << 20;
    const QString tail = QStringLiteral("Z\u00fc\u20ac\U0001F600;\"across\nthe end\";\u00e9\n");
    QString text;
    int lines = 0;
    for (; text.size() < chunk / 2 - 200; ++lines)
        text += QStringLiteral("%1;plain \u00e9 value;%2\n").arg(lines).arg(lines * 7);
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    std::vector<Case> cases;
    // The tail starts a little before the chunk's end, so that each of its
    // characters and its quoted value in turn is cut by it.
    for (int before : {28, 20, 12, 9, 8, 7, 5, 4, 3, 2, 1, 0}) {
        QByteArray utf8 = text.toUtf8();
        utf8 += QByteArray(int(chunk - before - 1 - utf8.size()), 'x'); // a value of x's, its line end, the tail
        cases.push_back({"UTF-8", utf8 + "\n" + tail.toUtf8()});
    }
    for (int before : {8, 7, 6, 5, 4, 3, 2, 1}) {
        // In units after the byte-order mark; the chunk ends after unit (chunk - 2) / 2.
        const QString padded = text + QString(int((chunk - 2) / 2 - before - 1 - text.size()), QLatin1Char('x'))
                               + QLatin1Char('\n') + tail;
        QByteArray utf16("\xFF\xFE", 2);
        utf16 += QByteArray(reinterpret_cast<const char*>(padded.utf16()), padded.size() * 2);
        cases.push_back({"UTF-16", utf16});
    }
    for (const Case& c : cases) {
        std::vector<QStringList> records;
        readAll(c.bytes, QStringLiteral(";"), nullptr, &records);
        ASSERT_EQ(records.size(), size_t(lines + 2)) << c.what;
        EXPECT_EQ(records[0], (QStringList{QStringLiteral("0"), QStringLiteral("plain \u00e9 value"), QStringLiteral("0")})) << c.what;
        EXPECT_EQ(records.back(), (QStringList{QStringLiteral("Z\u00fc\u20ac\U0001F600"), QStringLiteral("across\nthe end"),
                                               QStringLiteral("\u00e9")}))
            << c.what;
    }
}

TEST(DelimitedText, LineEndsEncodingsAndQuotesNeverClosed)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        std::vector<QStringList> records;
        std::vector<qint64> lines;
    } cases[] = {
        {"CR alone ends lines", "a;1\rb;2\r\"x\ry\";3", {{"a", "1"}, {"b", "2"}, {"x\ry", "3"}}, {1, 2, 3}},
        {"UTF-16 LE by its mark", QByteArray("\xFF\xFE" "c\0i\0t\0t\0\xE0\0;\0x\0\r\0\n\0", 20), {{"città", "x"}}, {1}},
        {"UTF-16 BE by its mark", QByteArray("\xFE\xFF\0a\0;\x20\xAC", 8), {{"a", "€"}}, {1}},
        {"a mark inside a quoted value is text", "'x\n\xEF\xBB\xBFy';z\n", {{"x\n\xEF\xBB\xBFy", "z"}}, {1}},
        {"a quote never closed", "a\nb;\"open\nc\nd\n", {{"a"}, {"b", "open\nc\nd\n"}}, {1, 2}},
    };
    for (const Case& c : cases) {
        QBuffer buffer;
        buffer.setData(c.bytes);
        buffer.open(QIODevice::ReadOnly);
        TDelimitedReader reader(buffer, DetectTextEncoding(buffer), QStringLiteral(";"));
        std::vector<QStringList> records;
        std::vector<qint64> lines;
        QStringList values;
        qint64 unclosed = 0;
        while (reader.Next(values)) {
            records.push_back(values);
            lines.push_back(reader.LineNumber());
            unclosed = reader.UnclosedQuoteLine();
        }
        EXPECT_EQ(records, c.records) << c.what;
        EXPECT_EQ(lines, c.lines) << c.what;
        EXPECT_EQ(unclosed, QByteArray(c.what) == "a quote never closed" ? 2 : 0) << c.what;
    }
    EXPECT_FALSE(IsUsableSeparator(QStringLiteral("\"")));
    EXPECT_FALSE(IsUsableSeparator(QStringLiteral("'")));
    EXPECT_TRUE(IsUsableSeparator(QStringLiteral("\t")));
}

TEST(DelimitedText, ALineLimitStopsAQuoteNeverClosedWithoutReadingTheRest)
{
    // A quote opened on line 2 and never closed, then a few megabytes of lines.
    QByteArray bytes = "id;name\n7;'open\n";
    for (int i = 0; i < 300000; ++i)
        bytes += "row " + QByteArray::number(i) + ";x\n";
    struct Case {
        qint64 limit;
        bool stopped;
    } cases[] = {
        {50, true},
        {0, false}, // no limit: the open value takes the rest of the file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        TDelimitedReader reader(buffer, TTextEncoding::Utf8, QStringLiteral(";"));
        reader.SetLineLimit(c.limit);
        QStringList values;
        ASSERT_TRUE(reader.Next(values));
        EXPECT_EQ(values, QStringList({"id", "name"}));
        ASSERT_TRUE(reader.Next(values));
        EXPECT_EQ(reader.UnclosedQuoteLine(), 2);
        EXPECT_EQ(reader.StoppedAtLineLimit(), c.stopped);
        ASSERT_EQ(values.size(), 2);
        EXPECT_EQ(values[0], QStringLiteral("7"));
        const qint64 linesInValue = values[1].count(QLatin1Char('\n'));
        if (c.stopped) {
            EXPECT_LT(reader.BytesRead(), bytes.size()) << "read no further than needed";
            EXPECT_EQ(linesInValue, c.limit - 1) << "the value ends with the last line allowed";
        } else {
            EXPECT_EQ(reader.BytesRead(), bytes.size());
            EXPECT_EQ(linesInValue, 300001);
        }
        EXPECT_FALSE(reader.Next(values)) << "nothing after the open value";
    }
}

TEST(DelimitedText, TheGridExportReadsBackWholeThroughTheImportReader)
{
    // What the export and print dialog writes, values with separators,
    // quotes, line breaks and blanks among them, comes back value for value.
    const QStringList texts{QStringLiteral("a;b"),   QStringLiteral("it's"),  QStringLiteral("two\r\nlines"),
                            QStringLiteral(" pad "), QStringLiteral("say \"hi\""), QStringLiteral("Zürich €"),
                            QStringLiteral("'")};
    TMemoTable table;
    table.FieldDefs().Add(QStringLiteral("ID"), ftInteger, 0);
    table.FieldDefs().Add(QStringLiteral("TEXT"), ftString, 40);
    table.RebuildFields();
    table.Open();
    for (int i = 0; i < texts.size(); ++i)
        table.AppendRecord({Variant(i + 1), Variant(texts[i])});
    for (bool quoteStrings : {false, true}) {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        TExportProgress progress;
        const TExportResult written =
            WriteDelimitedText(&table, {{QStringLiteral("ID"), QStringLiteral("ID")}, {QStringLiteral("TEXT"), QStringLiteral("TEXT")}},
                               QStringLiteral(";"), quoteStrings, out, "\r\n", progress);
        ASSERT_TRUE(written.completed()) << written.error.toStdString();
        std::vector<QStringList> records;
        readAll(out.data(), QStringLiteral(";"), nullptr, &records);
        ASSERT_EQ(records.size(), size_t(texts.size()) + 1) << "the title line and one line per record";
        for (int i = 0; i < texts.size(); ++i)
            EXPECT_EQ(records[size_t(i) + 1], (QStringList{QString::number(i + 1), texts[i]})) << quoteStrings;
    }
}

