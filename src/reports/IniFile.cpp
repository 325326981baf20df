/*
 * Parses an INI file once in the constructor into sections of key/value pairs, decoding the bytes
 * as Windows-1252 text. Section and key names are trimmed and case-folded, so [Main] and [ main ]
 * are the same section. A file that cannot be opened gives an empty object whose reads all return
 * their defaults.
 */
#include "reports/IniFile.h"

#include "platform/classlib/Cp1252.h"
#include "platform/classlib/StringList.h"

#include <QFile>

namespace {
// A Res file is small; anything beyond this is not read.
constexpr qint64 kMaxIniBytes = 1 << 20;
// Used for both section and key names, e.g. " Width " and "WIDTH" both give "width".
QString keyOf(const QString& name) { return name.trimmed().toCaseFolded(); }
} // namespace

TIniFile::TIniFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // Lines end at CR LF, LF or a lone CR, as the string list reads them.
    TStringList lines;
    // Only the first kMaxIniBytes (1 MiB) are read; anything after is ignored.
    lines.SetText(cp1252::decode(file.read(kMaxIniBytes)));
    QHash<QString, QString>* section = nullptr;
    for (int i = 0; i < lines.Count(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype close = line.indexOf(QLatin1Char(']'));
            // A line that opens with '[' but has no ']' leaves the current section as it was.
            if (close > 0)
                section = &m_values[keyOf(line.mid(1, close - 1))];
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Lines before any section header are skipped, as are lines with no '=' or with '=' first
        // (an empty key).
        if (!section || equals <= 0)
            continue;
        const QString key = keyOf(line.left(equals));
        // The first value of a key in a section wins; later duplicates are ignored.
        if (!section->contains(key))
            section->insert(key, line.mid(equals + 1).trimmed());
    }
}

bool TIniFile::SectionExists(const QString& section) const { return m_values.contains(keyOf(section)); }

bool TIniFile::ValueExists(const QString& section, const QString& key) const
{
    const auto s = m_values.constFind(keyOf(section));
    return s != m_values.constEnd() && s->contains(keyOf(key));
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const auto s = m_values.constFind(keyOf(section));
    if (s == m_values.constEnd())
        return defaultValue;
    const auto v = s->constFind(keyOf(key));
    return v == s->constEnd() ? defaultValue : *v;
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const
{
    bool ok = false;
    // A missing key or text that is not an integer, e.g. "12px", gives defaultValue.
    const int value = ReadString(section, key, QString()).toInt(&ok);
    return ok ? value : defaultValue;
}
