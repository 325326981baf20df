/*
 * Writes and reads a batch definition as CR LF lines. First come ten header lines: three mode
 * flags, two option flags, three names or the no-selection marker, and two key lists. Then come a
 * counted block of source SQL lines, a counted block of target SQL lines, and a count of relation
 * lines, each holding nine parts joined by the separator. save refuses any part that could not be
 * split back the same way. load parses into a copy and assigns it only at the end, so a refused
 * load leaves the object as it was.
 */
#include "dbtools/batch/BatchDefinition.h"

#include "dbtools/batch/BatchTexts.h"
#include "platform/classlib/Cp1252.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/StringList.h"

namespace {

const QString kTrue = QStringLiteral("TRUE");
const QString kFalse = QStringLiteral("FALSE");
constexpr int kRelationParts = 9;

QString flag(bool on) { return on ? kTrue : kFalse; }
QString nameOrMarker(const QString& name) { return name.isEmpty() ? NoSelectionMarker() : name; }
QString markerToEmpty(const QString& line) { return line == NoSelectionMarker() ? QString() : line; }

} // namespace

QString NoSelectionMarker()
{
    // Decoded from code page 1252 once and kept in a function-local static, so every call returns
    // the same text.
    static const QString marker = cp1252::decode(QByteArray("\x21\x22\xA3\x24\x25\x26\x2F\x28\x29\x3D", 10));
    return marker;
}

void CheckRelationPart(const QString& text, const QString& what)
{
    // A part holding the separator would split into extra parts on load, and a line break would
    // cut the stored line in two.
    if (text.contains(RelationPartSeparator) || text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')))
        throw EConvertError(BatchText::SeparatorInPart.arg(what));
}

void TransferRelation::setCustomValue(const QString& text)
{
    CheckRelationPart(text, QStringLiteral("custom value"));
    m_customValue = text;
}

void TransferRelation::setCondition(int side, int op, const QString& value)
{
    CheckRelationPart(value, QStringLiteral("condition value"));
    // Both side and operator must be in range for the readable text; otherwise it stays empty,
    // which reads as "always".
    const bool chosen = side >= 1 && side <= BatchText::ConditionSides.size() && op >= 1 &&
                        op <= BatchText::ConditionOperators.size();
    conditionText = chosen ? QStringList{BatchText::TheField, BatchText::ConditionSides[side - 1], BatchText::Is,
                                         BatchText::ConditionOperators[op - 1], value}
                                 .join(QLatin1Char(' '))
                           : QString();
    // An out-of-range number is stored as the digit 0. For example, side 1 with operator 0 and
    // value "x" gives condition "10x" and an empty conditionText.
    const auto digit = [](int n, int max) { return QString::number(n >= 1 && n <= max ? n : 0); };
    condition = digit(side, int(BatchText::ConditionSides.size())) +
                digit(op, int(BatchText::ConditionOperators.size())) + value;
}

QStringList TransferRelation::parts() const
{
    // This order must match the indexes that fromParts reads.
    return {sourceField, m_customValue, functionCaption, targetField, conditionText,
            functionNumber, condition, sourceType, targetType};
}

TransferRelation TransferRelation::fromParts(const QStringList& parts)
{
    TransferRelation r;
    // value() gives an empty text for a missing index; load passes only lists of nine or more
    // parts.
    r.sourceField = parts.value(0);
    r.m_customValue = parts.value(1); // as stored: the load keeps what the file holds
    r.functionCaption = parts.value(2);
    r.targetField = parts.value(3);
    r.conditionText = parts.value(4);
    r.functionNumber = parts.value(5);
    r.condition = parts.value(6);
    r.sourceType = parts.value(7);
    r.targetType = parts.value(8);
    return r;
}

QByteArray BatchDefinition::save() const
{
    QStringList lines{flag(mode == BatchMode::Transfer), flag(mode == BatchMode::Update),
                      flag(mode == BatchMode::UpdateTarget), flag(emptyTarget), flag(breakOnError),
                      nameOrMarker(sourceDatabase), nameOrMarker(targetDatabase), nameOrMarker(targetTable),
                      sourceKeyFields, targetKeyFields};
    // Each block is preceded by its line count so that load can find where the next block starts.
    lines << QString::number(sourceSql.size()) << sourceSql;
    lines << QString::number(targetSql.size()) << targetSql;
    lines << QString::number(relations.size());
    for (size_t i = 0; i < relations.size(); ++i) {
        const QStringList parts = relations[i].parts();
        for (const QString& part : parts) {
            // Relations are numbered from 1 in the message.
            CheckRelationPart(part, QStringLiteral("relation %1").arg(i + 1));
            // "a#|" joined with the separator gives "a#|#|#", which splits
            // one character early when read back.
            if (part.endsWith(RelationPartSeparator.left(2)))
                throw EConvertError(BatchText::SeparatorEndsPart.arg(i + 1).arg(part));
        }
        lines << parts.join(RelationPartSeparator);
    }
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    // On failure, encode gives no value and sets bad to the index of the first character it cannot
    // map; that character is quoted in the error.
    qsizetype bad = -1;
    const auto bytes = cp1252::encode(text, &bad);
    if (!bytes)
        throw EEncodingError(QStringLiteral("The batch definition holds the character \"%1\", which cannot be stored.")
                                 .arg(text.mid(bad, 1)));
    return *bytes;
}

BatchDefinition::LoadResult BatchDefinition::load(const QByteArray& bytes)
{
    LoadResult result;
    TStringList list;
    list.LoadFromBytes(bytes);
    const QStringList lines = list.toQStringList();
    // The smallest valid file has 13 lines: the ten header lines plus three count lines of "0".
    if (lines.size() <= 12) {
        result.error = QStringLiteral("The batch definition is too short (%1 lines).").arg(lines.size());
        return result;
    }
    // All fields are set on this copy; a failed block returns before it is assigned.
    BatchDefinition d = *this;
    // The last mode line saying TRUE wins; none keeps the mode.
    const BatchMode modes[3] = {BatchMode::Transfer, BatchMode::Update, BatchMode::UpdateTarget};
    for (int i = 0; i < 3; ++i)
        if (lines[i] == kTrue)
            d.mode = modes[i];
    d.emptyTarget = lines[3] == kTrue;
    d.breakOnError = lines[4] == kTrue;
    d.sourceDatabase = markerToEmpty(lines[5]);
    d.targetDatabase = markerToEmpty(lines[6]);
    d.targetTable = markerToEmpty(lines[7]);
    d.sourceKeyFields = lines[8];
    d.targetKeyFields = lines[9];

    // at is the index of the next unread line. readBlock returns the index of the block's first
    // line, or -1 after setting result.error.
    qsizetype at = 10;
    // Reads a count line and the lines it counts.
    const auto readBlock = [&](const QString& what, QStringList* into) -> qsizetype {
        if (at >= lines.size()) {
            result.error = QStringLiteral("The batch definition is cut short before the %1.").arg(what);
            return -1;
        }
        bool ok = false;
        // Surrounding spaces are allowed; a negative count is refused like text that is no number.
        const qsizetype count = lines[at].trimmed().toLongLong(&ok);
        if (!ok || count < 0) {
            result.error = QStringLiteral("The count of the %1 (line %2) is not a number: \"%3\".")
                               .arg(what).arg(at + 1).arg(lines[at]);
            return -1;
        }
        ++at;
        // The count is checked against the lines that remain: with 20 lines and at 15, a count of
        // 6 is refused because only 5 lines remain.
        if (count > lines.size() - at) {
            result.error = QStringLiteral("The batch definition is cut short: %1 %2 announced, %3 present.")
                               .arg(count).arg(what).arg(lines.size() - at);
            return -1;
        }
        // Relations pass nullptr: only the block's position is needed, and its lines are split
        // below.
        if (into)
            *into = lines.mid(at, count);
        const qsizetype first = at;
        at += count;
        return first;
    };
    if (readBlock(QStringLiteral("source SQL lines"), &d.sourceSql) < 0 ||
        readBlock(QStringLiteral("target SQL lines"), &d.targetSql) < 0)
        return result;
    const qsizetype first = readBlock(QStringLiteral("relations"), nullptr);
    if (first < 0)
        return result;
    d.relations.clear();
    for (qsizetype i = first; i < at; ++i) {
        // A line with fewer than nine parts is dropped with a warning; a longer line keeps its
        // first nine parts.
        const QStringList parts = lines[i].split(RelationPartSeparator);
        if (parts.size() < kRelationParts) {
            result.warnings << QStringLiteral("Relation %1 has %2 parts instead of 9 and was dropped.")
                                   .arg(i - first + 1).arg(parts.size());
            continue;
        }
        if (parts.size() > kRelationParts)
            result.warnings << QStringLiteral("Relation %1 has %2 parts instead of 9: the parts after the ninth were ignored.")
                                   .arg(i - first + 1).arg(parts.size());
        d.relations.push_back(TransferRelation::fromParts(parts));
    }
    *this = std::move(d);
    // Set only here, after the copy has replaced this definition.
    result.loaded = true;
    return result;
}
