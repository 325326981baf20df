#include "dbtools/textio/DelimitedText.h"

#include "platform/classlib/Cp1252.h"

#include <QFile>
#include <QIODevice>
#include <cstring>

namespace {

constexpr QChar kQuote = QLatin1Char('\'');
constexpr qint64 kChunk = 1 << 20;

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// A value that was written between quotes: never null, even when empty.
QString quotedValue(const QString& value)
{
    return value.isNull() ? QString::fromLatin1("") : value;
}

// A value written bare: empty means no value (null).
QString bareValue(QStringView text)
{
    const QStringView value = text.trimmed();
    return value.isEmpty() ? QString() : value.toString();
}

bool needsQuotes(const QString& value, const QString& separator)
{
    if (value.isEmpty())
        return false;
    if (value.front().isSpace() || value.back().isSpace())
        return true;
    for (QChar c : value)
        if (c == kQuote || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            return true;
    return !separator.isEmpty() && value.contains(separator);
}

// Splits `text`; `open` tells whether a quoted value was left unclosed.
QStringList splitRecord(const QString& text, const QString& separator, bool& open)
{
    QStringList values;
    open = false;
    const qsizetype n = text.size();
    qsizetype i = 0;
    for (;;) {
        qsizetype start = i;
        while (start < n && isBlank(text[start]) && !(separator.size() == 1 && text[start] == separator[0]))
            ++start;
        if (start < n && text[start] == kQuote) {
            QString value;
            qsizetype j = start + 1;
            bool closed = false;
            // Whole runs up to the next quote at a time.
            while (j < n) {
                const qsizetype quote = text.indexOf(kQuote, j);
                if (quote < 0) {
                    value += QStringView(text).mid(j);
                    j = n;
                    break;
                }
                value += QStringView(text).mid(j, quote - j);
                if (quote + 1 < n && text[quote + 1] == kQuote) {
                    value += kQuote;
                    j = quote + 2;
                    continue;
                }
                closed = true;
                j = quote + 1;
                break;
            }
            if (!closed) {
                open = true;
                values.append(quotedValue(value));
                return values;
            }
            // What follows the closing quote up to the separator is kept
            // (trimmed), so a stray text is not lost.
            const qsizetype next = separator.isEmpty() ? -1 : text.indexOf(separator, j);
            const QString rest = text.mid(j, next < 0 ? -1 : next - j).trimmed();
            values.append(quotedValue(value + rest));
            if (next < 0)
                return values;
            i = next + separator.size();
            continue;
        }
        const qsizetype next = separator.isEmpty() ? -1 : text.indexOf(separator, i);
        values.append(bareValue(QStringView(text).mid(i, next < 0 ? n - i : next - i)));
        if (next < 0)
            return values;
        i = next + separator.size();
    }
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
    bool open = false;
    return splitRecord(text, separator, open);
}

namespace {

// Validates UTF-8 bytes: the number of bytes that form whole valid
// sequences (a sequence cut at the end is left for the next call unless
// `final`), or -1 at the first invalid byte. Overlong forms, surrogates and
// values beyond U+10FFFF are invalid.
qsizetype validUtf8Prefix(const unsigned char* p, qsizetype n, bool final)
{
    qsizetype i = 0;
    while (i < n) {
        if (i + 8 <= n) {
            quint64 word;
            std::memcpy(&word, p + i, 8);
            if (!(word & 0x8080808080808080ULL)) {
                i += 8;
                continue;
            }
        }
        const unsigned c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int length = 0;
        if (c >= 0xC2 && c <= 0xDF)
            length = 2;
        else if (c >= 0xE0 && c <= 0xEF)
            length = 3;
        else if (c >= 0xF0 && c <= 0xF4)
            length = 4;
        else
            return -1;
        if (i + length > n)
            return final ? -1 : i;
        const unsigned c1 = p[i + 1];
        if ((c1 & 0xC0) != 0x80 || (c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 > 0x9F) || (c == 0xF0 && c1 < 0x90)
            || (c == 0xF4 && c1 > 0x8F))
            return -1;
        for (int k = 2; k < length; ++k)
            if ((p[i + k] & 0xC0) != 0x80)
                return -1;
        i += length;
    }
    return i;
}

} // namespace

TTextEncoding DetectTextEncoding(QIODevice& device)
{
    device.seek(0);
    QByteArray pending;
    bool valid = true;
    for (;;) {
        const QByteArray chunk = device.read(kChunk);
        const bool final = chunk.isEmpty();
        pending += chunk;
        const qsizetype done = validUtf8Prefix(reinterpret_cast<const unsigned char*>(pending.constData()),
                                               pending.size(), final);
        if (done < 0) {
            valid = false;
            break;
        }
        pending.remove(0, done);
        if (final)
            break;
    }
    device.seek(0);
    return valid ? TTextEncoding::Utf8 : TTextEncoding::Cp1252;
}

TDelimitedReader::TDelimitedReader(QIODevice& device, TTextEncoding encoding, const QString& separator)
    : m_device(device), m_encoding(encoding), m_separator(separator)
{
}

TDelimitedReader::~TDelimitedReader() = default;

bool TDelimitedReader::fillBuffer()
{
    if (m_atEnd)
        return false;
    m_buffer.remove(0, m_pos);
    m_pos = 0;
    const QByteArray more = m_device.read(kChunk);
    if (more.isEmpty()) {
        m_atEnd = true;
        return false;
    }
    m_bytesRead += more.size();
    m_buffer += more;
    if (m_first) {
        m_first = false;
        if (m_encoding == TTextEncoding::Utf8 && m_buffer.startsWith("\xEF\xBB\xBF"))
            m_pos = 3;
    }
    return true;
}

bool TDelimitedReader::readLine(QString& line)
{
    qsizetype nl = m_buffer.indexOf('\n', m_pos);
    while (nl < 0 && fillBuffer())
        nl = m_buffer.indexOf('\n', m_pos);
    if (nl < 0 && m_pos >= m_buffer.size())
        return false;
    const qsizetype stop = nl >= 0 ? nl : m_buffer.size();
    qsizetype len = stop - m_pos;
    m_crlf = len > 0 && m_buffer[m_pos + len - 1] == '\r';
    if (m_crlf)
        --len;
    const char* data = m_buffer.constData() + m_pos;
    line = m_encoding == TTextEncoding::Utf8 ? QString::fromUtf8(data, len) : cp1252::decode(data, len);
    m_pos = nl >= 0 ? nl + 1 : m_buffer.size();
    ++m_line;
    return true;
}

bool TDelimitedReader::Next(QStringList& values)
{
    QString line;
    if (!readLine(line))
        return false;
    m_recordLine = m_line;
    m_record = line;
    bool open = false;
    values = splitRecord(m_record, m_separator, open);
    // The line end inside a quoted value is part of it, as written.
    bool crlf = m_crlf;
    while (open && readLine(line)) {
        m_record += crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
        crlf = m_crlf;
        m_record += line;
        values = splitRecord(m_record, m_separator, open);
    }
    return true;
}

QStringList FirstDelimitedRecord(const QString& path, const QString& separator, bool* hasLines)
{
    if (hasLines)
        *hasLines = false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const TTextEncoding encoding = DetectTextEncoding(file);
    TDelimitedReader reader(file, encoding, separator);
    QStringList values;
    if (!reader.Next(values))
        return {};
    if (hasLines)
        *hasLines = true;
    return values;
}
