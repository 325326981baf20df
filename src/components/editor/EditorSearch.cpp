// The editor model: finding a text without joining the lines.
#include "components/editor/EditorModel.h"

#include <QStringMatcher>

int TEditorModel::FindText(const QString& text, int fromOffset, bool matchCase) const
{
    if (text.isEmpty())
        return -1;
    const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    fromOffset = std::max(fromOffset, 0);
    if (text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'))) {
        // A text across lines: rare enough to search the joined text.
        const qsizetype at = m_lines->Text().indexOf(text, fromOffset, cs);
        return at < 0 ? -1 : int(at);
    }
    const QStringMatcher matcher(text, cs);
    const TLineStore& store = m_lines->store();
    const TEditorPos start = PositionOfOffset(fromOffset);
    for (int line = start.line; line < store.count(); ++line) {
        const qsizetype at = matcher.indexIn(store.at(line), line == start.line ? start.column : 0);
        if (at >= 0)
            return store.lineStart(line) + int(at);
    }
    return -1;
}
