#pragma once

// The memory figures of this process that the benchmarks report, read
// from /proc (Linux).

#include <QByteArray>
#include <QFile>

namespace benchmem {

// A "Key:" line of /proc/self/status in KiB (VmRSS:, VmHWM: ...); -1 when
// it cannot be read.
inline qint64 StatusKiB(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Makes VmHWM start again from the current resident size (Linux 4.0+);
// false where the system does not allow it.
inline bool ResetPeakMemory()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

} // namespace benchmem
