#pragma once
// TIniFile: reads the values of a small INI file (the program's Res files)
// as the class library's INI reader does: sections and keys matched
// without regard to letter case, values trimmed, the first of repeated
// keys winning; integers that do not read as numbers give the default.
// The file is read once, as code page 1252; a missing or unreadable file
// reads as empty.

#include <QHash>
#include <QString>

class TIniFile {
public:
    explicit TIniFile(const QString& path);

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;
    int ReadInteger(const QString& section, const QString& key, int defaultValue) const;

private:
    // section (case-folded) -> key (case-folded) -> value
    QHash<QString, QHash<QString, QString>> m_values;
};
