#pragma once
// Pieces of a stored batch definition's bytes, shared by its tests.

#include <QByteArray>
#include <QList>

// The marker that opens a stored batch definition.
inline const QByteArray kMarker("\x21\x22\xA3\x24\x25\x26\x2F\x28\x29\x3D", 10);

// Lines as the definition stores them, each ended by CR LF.
inline QByteArray crlf(const QList<QByteArray>& lines)
{
    QByteArray out;
    for (const QByteArray& l : lines)
        out += l + "\r\n";
    return out;
}
