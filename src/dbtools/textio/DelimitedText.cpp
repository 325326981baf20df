#include "dbtools/textio/DelimitedText.h"

#include "platform/classlib/Cp1252.h"

#include <QFile>
#include <QIODevice>
#include <QStringDecoder>
#include <algorithm>
#include <cstring>

namespace {

constexpr QChar kQuote = QLatin1Char('\'');
constexpr qint64 kChunk = 1 << 20;

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

bool needsQuotes(const QString& value, const QString& separator)
{
    if (value.isEmpty())
        return false;
    // A leading double quote would open a quoted value when read back.
    if (value.front().isSpace() || value.back().isSpace() || value.front() == QLatin1Char('"'))
        return true;
    for (QChar c : value)
        if (c == kQuote || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            return true;
    return !separator.isEmpty() && value.contains(separator);
}

bool isQuote(QChar c)
{
    return c == kQuote || c == QLatin1Char('"');
}

bool isLineEnd(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

// The line ends within `text`: CR LF, LF and a lone CR count one each.
qint64 lineEndsIn(QStringView text)
{
    qint64 count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\n'))
            ++count;
        else if (text[i] == QLatin1Char('\r') && (i + 1 >= text.size() || text[i + 1] != QLatin1Char('\n')))
            ++count;
    }
    return count;
}

// QStringView::trimmed's result (the same blanks taken off), without its
// call for each value.
QStringView trimmedRun(QStringView run)
{
    const QChar* begin = run.data();
    const QChar* end = begin + run.size();
    while (begin < end && begin->isSpace())
        ++begin;
    while (end > begin && end[-1].isSpace())
        --end;
    return QStringView(begin, end);
}

} // namespace

void AppendDelimitedValue(QByteArray& out, const QString& value, const QString& separator, bool alwaysQuote)
{
    if (!alwaysQuote && !needsQuotes(value, separator)) {
        out += value.toUtf8();
        return;
    }
    out += '\'';
    QByteArray utf8 = value.toUtf8();
    for (char c : utf8) {
        if (c == '\'')
            out += '\'';
        out += c;
    }
    out += '\'';
}

QStringList SplitDelimitedRecord(const QString& text, const QString& separator)
{
    TDelimitedReader reader(text, separator);
    QStringList values;
    reader.Next(values);
    return values;
}


TDelimitedReader::TDelimitedReader(QIODevice& device, TTextEncoding encoding, const QString& separator)
    : m_device(&device), m_encoding(encoding), m_separator(separator), m_decoder(TextDecoderFor(encoding))
{
}

TDelimitedReader::TDelimitedReader(const QString& text, const QString& separator)
    : m_encoding(TTextEncoding::Utf8), m_separator(separator), m_text(text), m_atEnd(true)
{
}

TDelimitedReader::~TDelimitedReader() = default;

bool TDelimitedReader::fill()
{
    while (!m_atEnd) {
        // The bytes and the text keep their storage from chunk to chunk: a
        // large file costs no allocation (and no fresh pages) per chunk.
        m_bytes.resize(kChunk);
        const qint64 got = m_device->read(m_bytes.data(), kChunk);
        if (got <= 0) {
            m_atEnd = true;
            break;
        }
        m_bytes.resize(got);
        m_bytesRead += got;
        // The text not read yet moves to the front, the new text after it.
        const qsizetype rest = m_text.size() - m_pos;
        if (m_pos > 0) {
            QChar* const text = m_text.data();
            std::memmove(text, text + m_pos, size_t(rest) * sizeof(QChar));
            m_text.resize(rest);
            m_pos = 0;
        }
        if (m_decoder) {
            m_text.resize(rest + m_decoder->requiredSpace(got));
            const QChar* const end = m_decoder->appendToBuffer(m_text.data() + rest, m_bytes);
            m_text.resize(end - m_text.constData());
        } else {
            m_text += cp1252::decode(m_bytes.constData(), got);
        }
        if (m_text.size() == rest)
            continue; // half a character: it comes whole with the next bytes
        return true;
    }
    return false;
}

bool TDelimitedReader::have(qsizetype count)
{
    while (m_pos + count > m_text.size())
        if (!fill())
            return false;
    return true;
}

bool TDelimitedReader::atSeparator()
{
    if (m_separator.size() == 1)
        return have(1) && m_text.constData()[m_pos] == m_separator.front();
    if (m_separator.isEmpty() || !have(m_separator.size()))
        return false;
    return QStringView(m_text).mid(m_pos, m_separator.size()) == m_separator;
}

// Reads from just after the opening quote to just after the closing one;
// whole runs between quotes are copied at a time.
void TDelimitedReader::readQuoted(QChar quote, QString& value)
{
    const qint64 openLine = m_line;
    qint64 linesIn = 0; // counted as the runs come (a CR LF split between two runs counts twice)
    const auto passesLimit = [&](QStringView run) {
        if (m_lineLimit <= 0)
            return false;
        linesIn += lineEndsIn(run);
        return openLine + linesIn > m_lineLimit;
    };
    for (;;) {
        if (!have(1)) {
            m_unclosedLine = openLine;
            break;
        }
        const qsizetype at = m_text.indexOf(quote, m_pos);
        if (at < 0) {
            const QStringView run = QStringView(m_text).mid(m_pos);
            value += run;
            m_pos = m_text.size();
            if (passesLimit(run)) {
                stopAtLimit(openLine, value);
                return;
            }
            continue;
        }
        const QStringView run = QStringView(m_text).mid(m_pos, at - m_pos);
        value += run;
        if (passesLimit(run)) {
            stopAtLimit(openLine, value);
            return;
        }
        m_pos = at + 1;
        if (have(1) && m_text.at(m_pos) == quote) {
            value += quote;
            ++m_pos;
            continue;
        }
        break;
    }
    m_line += lineEndsIn(value);
    // What follows the closing quote up to the separator is kept (trimmed),
    // so a stray text is not lost.
    QString rest;
    readBare(rest);
    value += rest;
}

// Ends the reading with the value opened on `openLine` still open; the
// value keeps its text up to the end of the last line allowed.
void TDelimitedReader::stopAtLimit(qint64 openLine, QString& value)
{
    qint64 line = openLine;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (!isLineEnd(value[i]) || (value[i] == QLatin1Char('\r') && i + 1 < value.size() && value[i + 1] == QLatin1Char('\n')))
            continue;
        if (++line > m_lineLimit) {
            value.truncate(i + 1);
            break;
        }
    }
    m_unclosedLine = openLine;
    m_stoppedAtLimit = true;
    m_atEnd = true;
    m_text.clear();
    m_pos = 0;
}

void TDelimitedReader::readBare(QString& value, bool replace)
{
    // Most values are taken whole below, where a resize to the value's
    // size replaces the old text; only the slow way empties it first.
    const qsizetype start = replace ? 0 : value.size();
    const QChar first = m_separator.isEmpty() ? QChar() : m_separator.front();
    while (have(1)) {
        const qsizetype from = m_pos;
        // Read through a const pointer: the string's own operator[] checks
        // whether to detach at every character.
        const QChar* const text = m_text.constData();
        const qsizetype size = m_text.size();
        // Most characters lie above CR and are no separator: one test each.
        while (m_pos < size) {
            const char16_t c = text[m_pos].unicode();
            if (c == first.unicode() || (c <= u'\r' && isLineEnd(QChar(c))))
                break;
            ++m_pos;
        }
        const QStringView run = QStringView(m_text).mid(from, m_pos - from);
        // Most values lie whole in the text read, ended by a line end or a
        // separator of one character: taken trimmed at once.
        if (start == 0 && (replace || value.isEmpty()) && m_pos < size && (isLineEnd(text[m_pos]) || m_separator.size() == 1)) {
            const QStringView trimmed = trimmedRun(run);
            value.resize(trimmed.size()); // its own storage kept where it has room
            std::copy(trimmed.begin(), trimmed.end(), value.begin());
            return;
        }
        if (replace) {
            if (!value.isNull())
                value.resize(0);
            replace = false;
        }
        value += run;
        if (m_pos < m_text.size()) {
            if (isLineEnd(m_text.at(m_pos)) || atSeparator())
                break;
            value += m_text.at(m_pos++); // the separator's first character alone
        }
    }
    if (replace && !value.isNull())
        value.resize(0); // nothing left to read
    const QStringView trimmed = QStringView(value).mid(start).trimmed();
    value = value.left(start) + trimmed.toString();
}

// Takes the line end at the reading position, if any.
bool TDelimitedReader::endOfLine()
{
    if (!have(1) || !isLineEnd(m_text.at(m_pos)))
        return false;
    const bool cr = m_text.at(m_pos) == QLatin1Char('\r');
    ++m_pos;
    if (cr && have(1) && m_text.at(m_pos) == QLatin1Char('\n'))
        ++m_pos;
    ++m_line;
    return true;
}

bool TDelimitedReader::Next(QStringList& values)
{
    m_unclosedLine = 0;
    if (!have(1)) {
        values.clear();
        return false;
    }
    m_recordLine = m_line;
    const bool separatorIsBlank = m_separator.size() == 1 && isBlank(m_separator[0]);
    // Each value is read into the storage of the value read before at its
    // place, where nothing else holds it any more: reading record after
    // record then allocates nothing.
    qsizetype count = 0;
    const auto done = [&] {
        if (values.size() > count)
            values.resize(count);
        return true;
    };
    for (;;) {
        // Blanks before an opening quote are not part of the value.
        qsizetype blanks = 0;
        while (have(blanks + 1) && isBlank(m_text.at(m_pos + blanks)) && !(separatorIsBlank && m_text.at(m_pos + blanks) == m_separator[0]))
            ++blanks;
        if (count == values.size())
            values.emplace_back();
        QString& value = values[count]; // the reading below leaves the list alone
        if (have(blanks + 1) && isQuote(m_text.at(m_pos + blanks))) {
            const QChar quote = m_text.at(m_pos + blanks);
            m_pos += blanks + 1;
            if (!value.isNull())
                value.resize(0);
            if (value.isNull())
                value = QString::fromLatin1(""); // never null, even when empty
            readQuoted(quote, value);
        } else {
            readBare(value, true);
            if (value.isEmpty())
                value = QString(); // empty written bare: no value
        }
        ++count;
        if (m_unclosedLine)
            return done();
        if (atSeparator()) {
            m_pos += m_separator.size();
            continue;
        }
        endOfLine();
        return done();
    }
}
QStringList FirstDelimitedRecord(const QString& path, const QString& separator, bool* hasLines,
                                 qint64* unclosedQuoteLine)
{
    if (hasLines)
        *hasLines = false;
    if (unclosedQuoteLine)
        *unclosedQuoteLine = 0;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const TTextEncoding encoding = DetectTextEncoding(file);
    TDelimitedReader reader(file, encoding, separator);
    reader.SetLineLimit(kFirstRecordLineLimit);
    QStringList values;
    if (!reader.Next(values))
        return {};
    if (hasLines)
        *hasLines = true;
    if (reader.UnclosedQuoteLine() > 0) {
        values.removeLast(); // the open value: the rest of what was read, no column
        if (unclosedQuoteLine)
            *unclosedQuoteLine = reader.UnclosedQuoteLine();
    }
    return values;
}
