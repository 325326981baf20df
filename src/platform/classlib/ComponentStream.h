#pragma once
// Writing and reading components as component streams, the form every
// stored definition of the program takes.
//
// A resource stream is a header followed by the component record:
//   0xFF, 16-bit resource type 10, the resource name upper-cased (at most
//   63 characters) and a zero byte, 16-bit flags 0x1030, 32-bit size of
//   the record; all little-endian.
// The record alone starts with "TPF0" (see TWriter for its layout).
//
// Writing raises EEncodingError for a text that code page 1252 cannot hold
// and EWriteError when the device refuses the bytes; nothing is written to
// the device unless the whole stream could be produced. Reading raises
// EReadError (EClassNotFound for an unknown class); a stream that does not
// start as expected gives "Invalid stream format".

#include <QByteArray>
#include <QString>

class QIODevice;
class TComponent;

// Header and record, the header's size fixed after the record is written.
void WriteComponentRes(QIODevice& device, const QString& resourceName, TComponent* component);
QByteArray WriteComponentRes(const QString& resourceName, TComponent* component);
// The record alone.
void WriteComponent(QIODevice& device, TComponent* component);
QByteArray WriteComponent(TComponent* component);

// Reads a record alone into `instance` (see TReader::ReadRootComponent;
// nullptr creates the component from the record's registered class and
// hands it to the caller). Returns the component read. The device is left
// just after the record when it can seek.
TComponent* ReadComponent(QIODevice& device, TComponent* instance);
TComponent* ReadComponent(const QByteArray& data, TComponent* instance);
// Reads a header and its record. Only the marker and the resource type of
// the header are checked; the record must lie within the header's size,
// and the device is left just after it.
TComponent* ReadComponentRes(QIODevice& device, TComponent* instance);
TComponent* ReadComponentRes(const QByteArray& data, TComponent* instance);

// Registers the classes of the class-library layer that streams may create
// by name. Other layers register theirs likewise. Safe to call repeatedly.
void registerClasslibClasses();
