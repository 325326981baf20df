#pragma once
// Checks that two delimited-text files hold the same values whatever their
// writers' habits: which values they quote and with what quote, how they
// end their lines, and whether a whole floating-point number is written
// with ".0" (the sqlite3 shell does, "5.0"; our exports write "5"). The
// title line is left out (one side may title its columns with captions,
// the other with column names).

#include <QByteArray>
#include <QChar>
#include <QCryptographicHash>
#include <QFile>
#include <QString>
#include <QStringList>

#include <functional>

namespace benchtext {

// A whole number written as "5.0" becomes "5"; any other text stays.
inline QString WithoutPointZero(const QString& value)
{
    if (!value.endsWith(QLatin1String(".0")) || value.size() < 3)
        return value;
    for (qsizetype i = value.startsWith(QLatin1Char('-')) ? 1 : 0; i < value.size() - 2; ++i)
        if (!value.at(i).isDigit())
            return value;
    return value.chopped(2);
}

// The values of a line whose values may stand between `quote`s (a doubled
// quote inside stands for one); the data compared has no line breaks in
// its values.
inline QStringList DelimitedValues(const QString& line, QChar separator, QChar quote)
{
    QStringList values;
    QString value;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            if (c == quote && i + 1 < line.size() && line.at(i + 1) == quote) {
                value += quote;
                ++i;
            } else if (c == quote) {
                quoted = false;
            } else {
                value += c;
            }
        } else if (c == quote) {
            quoted = true;
        } else if (c == separator) {
            values << WithoutPointZero(value);
            value.clear();
        } else {
            value += c;
        }
    }
    values << WithoutPointZero(value);
    return values;
}

struct TextDigest {
    qint64 lines = 0; // data lines, a title left out
    QByteArray hash;  // empty when the file cannot be read
    bool operator==(const TextDigest&) const = default;
};

// `titled`: the first line is a title, left out; `normalize`, when given,
// turns each value into the form compared (a date in one side's display
// form into the other's).
inline TextDigest DelimitedDigest(const QString& path, QChar separator, QChar quote, bool titled = true,
                                  const std::function<QString(const QString&)>& normalize = {})
{
    QFile f(path);
    TextDigest d;
    if (!f.open(QIODevice::ReadOnly))
        return d;
    QCryptographicHash hash(QCryptographicHash::Sha1);
    if (titled)
        f.readLine();
    while (!f.atEnd()) {
        QByteArray line = f.readLine();
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        QStringList values = DelimitedValues(QString::fromUtf8(line), separator, quote);
        if (normalize)
            for (QString& v : values)
                v = normalize(v);
        hash.addData(values.join(QChar(0)).toUtf8() + '\n');
        ++d.lines;
    }
    d.hash = hash.result().toHex();
    return d;
}

} // namespace benchtext
