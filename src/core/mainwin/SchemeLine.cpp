/*
 * Writes and reads window scheme lines as comma-separated text. ParseSchemeLine reads back what
 * SchemeLineText writes, including captions that hold commas.
 */
#include "core/mainwin/SchemeLine.h"

#include <QStringList>

namespace {
constexpr int kBoundsFields = 4;
} // namespace

QString SchemeLineText(const TSchemeLine& line)
{
    QString caption = line.caption;
    // Line breaks become spaces, so each window takes exactly one line of the scheme.
    caption.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    QString text = line.className + QLatin1Char(',') + caption + QLatin1Char(',');
    for (int value : {line.left, line.top, line.width, line.height})
        text += QString::number(value) + QLatin1Char(',');
    return text;
}

std::optional<TSchemeLine> ParseSchemeLine(const QString& text)
{
    QStringList fields = text.split(QLatin1Char(','));
    // Every field is followed by a comma: the text after the last one is none.
    if (fields.size() > 1 && fields.last().trimmed().isEmpty())
        fields.removeLast();
    TSchemeLine line;
    line.className = fields.value(0).trimmed();
    if (line.className.isEmpty())
        return std::nullopt;
    // The bounds are the last four fields but never start before field 2. For example,
    // "Cls,a,b,1,2,3,4," leaves seven fields, so boundsAt is 3 and the caption is "a,b"; missing
    // bound fields read as 0.
    const int boundsAt = std::max(2, int(fields.size()) - kBoundsFields);
    line.caption = fields.mid(1, boundsAt - 1).join(QLatin1Char(','));
    int* bounds[kBoundsFields] = {&line.left, &line.top, &line.width, &line.height};
    for (int i = 0; i < kBoundsFields; ++i)
        *bounds[i] = fields.value(boundsAt + i).trimmed().toInt(); // not a number: 0
    return line;
}
