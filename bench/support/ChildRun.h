#pragma once

// Runs one benchmark case in a fresh copy of this program, so that its
// peak memory starts from a clean process, and reads back the figures the
// child prints: one "key value" pair a line on its standard output.
//
// The child side measures with PeakGrowth: memory as growth over a baseline
// taken just before the case.

#include "ProcessMemory.h"

#include <QByteArray>
#include <QMap>
#include <QProcess>
#include <QStringList>

#include <cstdio>

namespace benchmem {

// Peak resident memory of the work that follows, over the resident memory
// just before it.
class PeakGrowth {
public:
    PeakGrowth()
        : m_reset(ResetPeakMemory())
        , m_baseline(StatusKiB("VmRSS:"))
    {
    }
    qint64 baselineKiB() const { return m_baseline; }
    // VmHWM less the baseline; without a peak reset the peak may predate
    // the baseline (only the child's start-up, in a fresh process).
    qint64 growthKiB() const { return StatusKiB("VmHWM:") - m_baseline; }
    bool peakWasReset() const { return m_reset; }

private:
    bool m_reset;
    qint64 m_baseline;
};

// Prints a figure for ChildFigures to read.
inline void PrintFigure(const char* key, double value)
{
    std::printf("%s %.9g\n", key, value);
    std::fflush(stdout);
}

// Runs /proc/self/exe with `args` and returns the "key value" lines it
// printed; empty when it failed (its standard error is passed on).
inline QMap<QString, double> ChildFigures(const QStringList& args, int timeoutMs = 3600000)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral("/proc/self/exe"), args);
    QMap<QString, double> figures;
    if (!p.waitForFinished(timeoutMs) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return figures;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.trimmed().split(' ');
        bool ok = false;
        const double value = parts.size() == 2 ? parts[1].toDouble(&ok) : 0;
        if (ok)
            figures.insert(QString::fromLatin1(parts[0]), value);
    }
    return figures;
}

} // namespace benchmem
