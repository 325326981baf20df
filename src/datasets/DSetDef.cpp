/*
 * Reads and writes the stored forms of a dataset window: counted code-page-1252 strings, the
 * definition (name, caption and seven component resources) and the scheme block of flag and leaf
 * lines. The definition writer builds all its bytes in memory and writes them once. The reader
 * reads each part with the referenced components lent to it through TLentComponents, and puts the
 * part's own name back when reading fails or finds another name. The scheme reader answers nothing
 * for an empty count and skips leaf lines it cannot read.
 */
#include "datasets/DSetDef.h"

#include "platform/classlib/ComponentStream.h"
#include "platform/classlib/Cp1252.h"
#include "platform/classlib/Exceptions.h"

#include "platform/classlib/Component.h"

#include <QIODevice>
#include <QtEndian>

namespace {

// The number of parts checkParts demands, in the stored order.
constexpr int kDefinitionParts = 7;

void writeInt32(QIODevice& stream, qint32 value)
{
    char bytes[4];
    qToLittleEndian<qint32>(value, bytes);
    if (stream.write(bytes, 4) != 4)
        throw EWriteError(QStringLiteral("Stream write error"));
}

qint32 readInt32(QIODevice& stream)
{
    char bytes[4];
    // Fewer than four bytes left means the stream was cut off.
    if (stream.read(bytes, 4) != 4)
        throw EReadError(QStringLiteral("The stored window is damaged: it ends too early."));
    return qFromLittleEndian<qint32>(bytes);
}

QByteArray readCounted(QIODevice& stream, qint32 count)
{
    // The count is checked before anything is read, so a damaged length raises instead of asking
    // for a huge buffer.
    if (count < 0 || count > kMaxStoredTextBytes)
        throw EReadError(QStringLiteral("The stored window is damaged: a text length of %1 bytes.").arg(count));
    // Only a device that is not sequential knows its size, so a count beyond the remaining bytes
    // is caught here. A sequential device is caught by the size check after the read.
    if (!stream.isSequential() && count > stream.size() - stream.pos())
        throw EReadError(QStringLiteral("The stored window is damaged: a text runs past its end."));
    const QByteArray bytes = stream.read(count);
    if (bytes.size() != count)
        throw EReadError(QStringLiteral("The stored window is damaged: a text runs past its end."));
    return bytes;
}

void checkParts(const QList<TComponent*>& parts)
{
    // Exactly seven parts, none null, before anything is written or read.
    if (parts.size() != kDefinitionParts || parts.contains(nullptr))
        throw EInvalidOperation(QStringLiteral("A dataset window lacks one of its stored components."));
}

} // namespace

void WriteStreamString(QIODevice& stream, const QString& text)
{
    qsizetype bad = -1;
    const std::optional<QByteArray> bytes = cp1252::encode(text, &bad);
    if (!bytes)
        throw EEncodingError(QStringLiteral("The text \"%1\" holds a character that cannot be stored.").arg(text));
    // The count is the number of encoded bytes, which for code page 1252 is one per character.
    writeInt32(stream, qint32(bytes->size()));
    if (stream.write(*bytes) != bytes->size())
        throw EWriteError(QStringLiteral("Stream write error"));
}

QString ReadStreamString(QIODevice& stream)
{
    // The count is read first, then bounded by readCounted, then the bytes are decoded.
    return cp1252::decode(readCounted(stream, readInt32(stream)));
}

void WriteDataSetDefinition(QIODevice& stream, const QString& name, const QString& caption,
                            const QList<TComponent*>& parts)
{
    checkParts(parts);
    // Everything is produced first, so that a failing part leaves the
    // stream as it was.
    QByteArray all;
    {
        QByteArray head;
        // Encodes into the buffer rather than the stream, so a name or caption the code page
        // cannot hold raises before any byte reaches the device.
        auto append = [&head](const QString& text) {
            const std::optional<QByteArray> bytes = cp1252::encode(text);
            if (!bytes)
                throw EEncodingError(
                    QStringLiteral("The text \"%1\" holds a character that cannot be stored.").arg(text));
            char count[4];
            qToLittleEndian<qint32>(qint32(bytes->size()), count);
            head.append(count, 4).append(*bytes);
        };
        append(name);
        append(caption);
        all = head;
    }
    // Each part is written as a resource with an empty name. A part that raises here also leaves
    // the stream untouched.
    for (TComponent* part : parts)
        all += WriteComponentRes(QString(), part);
    if (stream.write(all) != all.size())
        throw EWriteError(QStringLiteral("Stream write error"));
}

namespace {

// Lends components to a part while it is read; gives them back however
// the reading ends.
class TLentComponents {
public:
    // A component is lent only when it has an owner that is not the borrower and the borrower
    // holds no component of that name yet. Its owner is recorded so the component can be returned.
    TLentComponents(TComponent* borrower, const QList<TComponent*>& components)
    {
        for (TComponent* c : components)
            if (c && c->Owner() && c->Owner() != borrower && !borrower->FindComponent(c->Name())) {
                m_lent.append(std::make_pair(c, c->Owner()));
                borrower->InsertComponent(c);
            }
    }
    // Runs when the reading scope ends, also when ReadComponentRes raises, and puts each lent
    // component back into its recorded owner.
    ~TLentComponents()
    {
        for (const auto& [component, owner] : m_lent)
            owner->InsertComponent(component);
    }

private:
    QList<std::pair<TComponent*, TComponent*>> m_lent;
};

} // namespace

void ReadDataSetDefinition(QIODevice& stream, QString& name, QString& caption, const QList<TComponent*>& parts,
                           const QList<TComponent*>& referenced)
{
    checkParts(parts);
    // Name and caption are assigned before the parts are read, so a part that fails leaves them
    // already overwritten.
    name = ReadStreamString(stream);
    caption = ReadStreamString(stream);
    for (TComponent* part : parts) {
        const QString expected = part->Name();
        // The window finds its parts by name: whatever the reading does, the
        // part keeps its own.
        auto keepName = [part, &expected] {
            try {
                part->SetName(expected);
            } catch (const Exception&) {
            }
        };
        try {
            // The lent components are back with their owners before the catch runs keepName,
            // because lent is destroyed on leaving the try.
            TLentComponents lent(part, referenced);
            ReadComponentRes(stream, part);
        } catch (...) {
            keepName();
            throw;
        }
        // A part stored under another name is another window's definition.
        if (part->Name().compare(expected, Qt::CaseInsensitive) != 0) {
            // Kept before keepName restores the name, for the message.
            const QString stored = part->Name();
            keepName();
            throw EReadError(QStringLiteral("The stored part \"%1\" is not the window's \"%2\"").arg(stored, expected));
        }
    }
}

void WriteDataSetScheme(QIODevice& stream, const TDataSetSchemeState& state)
{
    QStringList lines;
    lines << (state.dynamic ? QStringLiteral("DYNAMIC=1") : QStringLiteral("DYNAMIC=0"));
    lines << (state.joinOr ? QStringLiteral("JOINOR=1") : QStringLiteral("JOINOR=0"));
    for (const TSchemeCheckedLeaf& leaf : state.checked)
        lines << QString::number(leaf.group) + QLatin1Char('#') + leaf.text;
    // Every line, the last one too, ends in CR LF. dynamic true, joinOr false and a leaf {1,
    // "Open"} give "DYNAMIC=1\r\nJOINOR=0\r\n1#Open\r\n".
    WriteStreamString(stream, lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

std::optional<TDataSetSchemeState> ReadDataSetScheme(QIODevice& stream)
{
    const qint32 count = readInt32(stream);
    // No bytes follow a count of 0 or less, so nothing more is read.
    if (count <= 0)
        return std::nullopt;
    QString text = cp1252::decode(readCounted(stream, count));
    // After the CR LF ends become single line ends, the empty piece left by the final line end is
    // removed.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();

    TDataSetSchemeState state;
    // The two flag lines are recognised by their keys; they set the items
    // only in a block that holds more (a block of just the two leaves both
    // items as they are).
    int first = 0;
    // Both flag lines must lead the block. With exactly two lines, dynamic and joinOr are still
    // parsed, but hasFlags stays false.
    if (lines.size() >= 2 && lines[0].startsWith(QLatin1String("DYNAMIC=")) &&
        lines[1].startsWith(QLatin1String("JOINOR="))) {
        state.hasFlags = lines.size() > 2;
        state.dynamic = lines[0] == QLatin1String("DYNAMIC=1");
        state.joinOr = lines[1] == QLatin1String("JOINOR=1");
        first = 2;
    }
    for (int i = first; i < lines.size(); ++i) {
        const QString& line = lines[i];
        const int hash = line.indexOf(QLatin1Char('#'));
        // Skips lines with no '#' (-1) or with nothing before it (0).
        if (hash < 1)
            continue;
        bool ok = false;
        // Only groups 0 to 2 are kept: "2#Mine" gives {2, "Mine"}, while "3#x" and "x#y" are
        // skipped. Text after the first '#' may hold more '#'.
        const int group = line.left(hash).toInt(&ok);
        if (!ok || group < 0 || group > 2)
            continue;
        state.checked.append({group, line.mid(hash + 1)});
    }
    return state;
}
