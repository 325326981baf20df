#include "core/StoredComponent.h"

#include "platform/classlib/Component.h"
#include "platform/classlib/Cp1252.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/Reader.h"

namespace {

constexpr int kResourceType = 10;

[[noreturn]] void invalidFormat()
{
    throw EReadError(QStringLiteral("Invalid stream format"));
}

void need(const QByteArray& bytes, qsizetype at, qsizetype count)
{
    if (at < 0 || count < 0 || at + count > bytes.size())
        invalidFormat();
}

quint32 littleEndian(const QByteArray& bytes, qsizetype at, int width)
{
    need(bytes, at, width);
    quint32 value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | quint8(bytes[at + i]);
    return value;
}

// The record with its root's stored name replaced by `name`, so that the
// reader finds the component already named as the record says. A record
// is "TPF0", a prefix for special flags (0xF0 with the flags, then the
// child position as an integer value when flag 2 is set), and the class
// and the name as short strings.
QByteArray withRootName(const QByteArray& record, const QString& name)
{
    need(record, 0, 4);
    if (!record.startsWith("TPF0"))
        invalidFormat();
    qsizetype at = 4;
    need(record, at, 1);
    if ((quint8(record[at]) & 0xF0) == 0xF0) {
        const int flags = quint8(record[at]) & 0x0F;
        ++at;
        if (flags & 2) {
            need(record, at, 1);
            const int kind = quint8(record[at]);
            const int width = kind == 2 ? 1 : kind == 3 ? 2 : kind == 4 ? 4 : -1;
            if (width < 0)
                invalidFormat();
            at += 1 + width;
        }
    }
    need(record, at, 1);
    at += 1 + quint8(record[at]); // the class
    need(record, at, 1);
    const qsizetype nameEnd = at + 1 + quint8(record[at]);
    need(record, at, nameEnd - at);
    const std::optional<QByteArray> own = cp1252::encode(name);
    if (!own || own->size() > 255)
        throw EReadError(QStringLiteral("The component name %1 cannot be read into").arg(name));
    return record.left(at) + char(own->size()) + *own + record.mid(nameEnd);
}

} // namespace

void ReadStoredComponent(const QByteArray& stored, TComponent* component)
{
    // The header: 0xFF, the 16-bit resource type, the name up to its zero
    // byte, 16-bit flags and the 32-bit size of the record.
    need(stored, 0, 3);
    if (quint8(stored[0]) != 0xFF || littleEndian(stored, 1, 2) != kResourceType)
        invalidFormat();
    const qsizetype nameEnd = stored.indexOf('\0', 3);
    if (nameEnd < 0)
        invalidFormat();
    const qsizetype sizeAt = nameEnd + 1 + 2;
    const quint32 size = littleEndian(stored, sizeAt, 4);
    const qsizetype recordAt = sizeAt + 4;
    const qsizetype available = stored.size() - recordAt;
    if (qsizetype(size) > available)
        throw EReadError(QStringLiteral("The stored component is cut short: %1 of its %2 bytes are there")
                             .arg(available)
                             .arg(size));
    if (qsizetype(size) < available)
        throw EReadError(QStringLiteral("%1 bytes follow the stored component").arg(available - qsizetype(size)));
    TReader reader(withRootName(stored.mid(recordAt, size), component->Name()));
    reader.ReadRootComponent(component);
    if (reader.Position() != reader.Size())
        throw EReadError(QStringLiteral("%1 bytes of the stored component were not read").arg(reader.Size() - reader.Position()));
}
