/*
 * Turns the class library's bar-separated filter text into Qt name filters, and adds a default
 * extension to a chosen file name. qtFileFilters reads the text two fields at a time: a
 * description, then its patterns. withDefaultExtension looks only at the part after the last slash
 * or backslash.
 */
#include "platform/classlib/FileDialogFilter.h"

#include <QRegularExpression>

QStringList qtFileFilters(const QString& filter)
{
    QStringList out;
    if (filter.trimmed().isEmpty())
        return out;
    // Matches a trailing "(...)" group, so "Text (*.txt)" loses it and later gets the normalised
    // patterns again as "Text (*.txt)".
    static const QRegularExpression ownPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    const QStringList parts = filter.split(u'|');
    // With an odd field count, the last description has no pattern field and falls through to "*".
    for (int i = 0; i < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        description.remove(ownPatterns);
        QStringList patterns;
        if (i + 1 < parts.size()) {
            for (const QString& p : parts[i + 1].split(u';', Qt::SkipEmptyParts)) {
                const QString pattern = p.trimmed().toLower();
                if (pattern.isEmpty())
                    continue;
                patterns << (pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern);
            }
        }
        if (patterns.isEmpty())
            patterns << QStringLiteral("*");
        patterns.removeDuplicates();
        // A description that was only its own "(...)" part falls back to the pattern list.
        if (description.isEmpty())
            description = patterns.join(u' ');
        out << QStringLiteral("%1 (%2)").arg(description, patterns.join(u' '));
    }
    return out;
}

QString withDefaultExtension(const QString& path, const QString& extension)
{
    QString ext = extension.trimmed();
    while (ext.startsWith(u'.'))
        ext.remove(0, 1);
    if (ext.isEmpty() || path.isEmpty())
        return path;
    const int slash = int(qMax(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\')));
    const QString name = path.mid(slash + 1);
    const int dot = int(name.lastIndexOf(u'.'));
    // A dot with characters after it counts as an extension; a leading dot as in ".cfg" counts
    // too. A final dot is dropped before the new one, so "a." with "txt" gives "a.txt".
    if (dot >= 0 && dot < name.size() - 1)
        return path;
    return (dot == name.size() - 1 ? path.chopped(1) : path) + u'.' + ext;
}
