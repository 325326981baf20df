/*
 * Turns a component into a component record or a resource stream and back, with TWriter and
 * TReader doing the record itself. Writers build the whole stream in a QByteArray and then give it
 * to the device in a single write, so a failure in the middle leaves the device untouched. For a
 * resource, the header's size field is first written as four zero bytes and filled in once the
 * record's length is known. Readers of a bare record take everything left on the device and move
 * back to just after what TReader used; resource readers check the marker and type, skip the name
 * and flags, and read exactly the stated number of bytes.
 */
#include "platform/classlib/ComponentStream.h"

#include "platform/classlib/ClassInfo.h"
#include "platform/classlib/Component.h"
#include "platform/classlib/Cp1252.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/Reader.h"
#include "platform/classlib/Writer.h"

#include <QBuffer>
#include <QIODevice>
#include <limits>

namespace {

constexpr quint16 kResourceType = 10;
constexpr quint16 kResourceFlags = 0x1030;
constexpr int kMaxResourceName = 63;

// Writes the lowest byte first: 0x1030 with two bytes gives 0x30, then 0x10.
void appendLittleEndian(QByteArray& out, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

// The header's name: up to the first zero character, at most 63
// characters, letters a to z upper-cased.
QByteArray resourceNameBytes(const QString& name)
{
    // Cuts to 63 characters before looking for a zero character, so a zero past that point has no
    // effect.
    QString text = name.left(kMaxResourceName);
    if (const qsizetype zero = text.indexOf(QChar(0)); zero >= 0)
        text.truncate(zero);
    // Raises EEncodingError for any character code page 1252 cannot hold. Only ASCII a to z are
    // upper-cased below, so bytes from 0x80 up stay as they are.
    QByteArray bytes = cp1252::encodeChecked(text);
    for (char& c : bytes)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return bytes;
}

void writeAll(QIODevice& device, const QByteArray& bytes)
{
    // A short write counts as a failure, just like a refused one.
    if (device.write(bytes) != bytes.size())
        throw EWriteError(QStringLiteral("Stream write error: %1").arg(device.errorString()));
}

[[noreturn]] void invalidFormat()
{
    throw EReadError(QStringLiteral("Invalid stream format"));
}

// Reads exactly `count` bytes, growing the buffer only as data arrives, so
// that a huge stated size never allocates more than the device holds.
QByteArray readExactly(QIODevice& device, qint64 count)
{
    // On a seekable device, a stated size larger than what is left fails before any reading, so a
    // corrupt size cannot make the loop run to the end.
    if (!device.isSequential() && count > device.size() - device.pos())
        throw EReadError(QStringLiteral("Stream read error (the component is cut short)"));
    QByteArray bytes;
    constexpr qint64 kChunk = 64 * 1024;
    while (bytes.size() < count) {
        // Reads at most 64 KiB at a time. On a sequential device an empty read waits up to 30000
        // ms for more data before giving up.
        const qint64 wanted = std::min(kChunk, count - bytes.size());
        const QByteArray chunk = device.read(wanted);
        if (chunk.isEmpty() && !device.waitForReadyRead(30000))
            throw EReadError(QStringLiteral("Stream read error (the component is cut short)"));
        bytes.append(chunk);
    }
    return bytes;
}

quint32 readHeaderNumber(QIODevice& device, int bytes)
{
    // Fewer bytes than asked for means the header is cut off.
    const QByteArray data = device.read(bytes);
    if (data.size() != bytes)
        invalidFormat();
    quint32 value = 0;
    // Builds the number from the last byte back to the first (little-endian): the bytes 0x0A 0x00
    // give 10.
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | quint8(data[i]);
    return value;
}

void requireReadable(QIODevice& device)
{
    if (!device.isReadable())
        throw EReadError(QStringLiteral("Stream read error: %1").arg(device.errorString()));
}

} // namespace

QByteArray WriteComponent(TComponent* component)
{
    QByteArray out;
    TWriter writer(out);
    writer.WriteRootComponent(component);
    return out;
}

QByteArray WriteComponentRes(const QString& resourceName, TComponent* component)
{
    QByteArray out;
    out.append(char(0xFF));
    appendLittleEndian(out, kResourceType, 2);
    out.append(resourceNameBytes(resourceName));
    out.append('\0');
    appendLittleEndian(out, kResourceFlags, 2);
    // Remembers where the four placeholder size bytes start, so they can be overwritten after the
    // record is written.
    const qsizetype sizeAt = out.size();
    appendLittleEndian(out, 0, 4);
    TWriter writer(out);
    writer.WriteRootComponent(component);
    // The size counts only the record, not the size field itself. A record longer than qint32 can
    // hold is refused, so the value always fits the 32-bit field.
    const qsizetype recordSize = out.size() - sizeAt - 4;
    if (recordSize > std::numeric_limits<qint32>::max())
        throw EWriteError(QStringLiteral("The component is too large to be stored"));
    for (int i = 0; i < 4; ++i)
        out[sizeAt + i] = char((quint32(recordSize) >> (8 * i)) & 0xFF);
    return out;
}

void WriteComponent(QIODevice& device, TComponent* component)
{
    writeAll(device, WriteComponent(component));
}

void WriteComponentRes(QIODevice& device, const QString& resourceName, TComponent* component)
{
    writeAll(device, WriteComponentRes(resourceName, component));
}

TComponent* ReadComponent(QIODevice& device, TComponent* instance)
{
    requireReadable(device);
    // Keeps the starting position so a failed read can put a seekable device back where it was.
    const qint64 start = device.pos();
    // Reads the whole rest of the device. Only a seekable device can be moved back afterwards; on
    // a sequential one, anything after the record is used up.
    const QByteArray data = device.readAll();
    TReader reader(data);
    TComponent* result = nullptr;
    try {
        result = reader.ReadRootComponent(instance);
    } catch (...) {
        if (!device.isSequential())
            device.seek(start);
        throw;
    }
    // Moves the device to just past the bytes TReader used, so another record or data after this
    // one can be read next.
    if (!device.isSequential())
        device.seek(start + reader.Position());
    return result;
}

TComponent* ReadComponent(const QByteArray& data, TComponent* instance)
{
    TReader reader(data);
    return reader.ReadRootComponent(instance);
}

TComponent* ReadComponentRes(QIODevice& device, TComponent* instance)
{
    requireReadable(device);
    char marker = 0;
    // The first byte must be the 0xFF marker, and the next two must hold the resource type;
    // anything else gives "Invalid stream format".
    if (!device.getChar(&marker) || quint8(marker) != 0xFF)
        invalidFormat();
    if (readHeaderNumber(device, 2) != kResourceType)
        invalidFormat();
    // The name, up to its zero byte (not checked).
    for (char c = 1; c != 0;)
        if (!device.getChar(&c))
            invalidFormat();
    readHeaderNumber(device, 2); // flags
    // A size above the qint32 maximum is refused before any buffer is allocated.
    const quint32 size = readHeaderNumber(device, 4);
    if (size > quint32(std::numeric_limits<qint32>::max()))
        throw EReadError(QStringLiteral("Invalid component size %1").arg(size));
    // The record is read into its own buffer, so TReader cannot read past the size given in the
    // header.
    const QByteArray record = readExactly(device, qint64(size));
    TReader reader(record);
    return reader.ReadRootComponent(instance);
}

TComponent* ReadComponentRes(const QByteArray& data, TComponent* instance)
{
    // Wraps the bytes in a read-only QBuffer so the same header checks as for a device apply.
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    return ReadComponentRes(buffer, instance);
}

void registerClasslibClasses()
{
    // Registers TComponent by name so a stream can create it.
    TClassRegistry::registerClass<TComponent>();
}
