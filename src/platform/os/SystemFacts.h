#pragma once
// Facts about this computer, read from the operating system: its name and
// version, the processor, memory and swap, the root file system's size and
// the account's full name. Every reader returns what it could read; a fact
// that cannot be read stays empty (or 0).

#include <QString>
#include <cstdint>

struct TSystemFacts {
    QString osName;        // "Debian GNU/Linux"
    QString osVersion;     // "12"
    QString kernelRelease; // "6.1.0-18-amd64"
    QString cpuModel;      // "Intel(R) Xeon(R) ..."
    std::uint64_t totalMemoryBytes = 0;
    std::uint64_t availMemoryBytes = 0;
    std::uint64_t totalSwapBytes = 0;
    std::uint64_t freeSwapBytes = 0;
    std::uint64_t rootFileSystemBytes = 0; // 0 when unknown
    QString ownerFullName; // the account's full name, else its login name
};

// Reads the facts of this machine.
TSystemFacts ReadSystemFacts();

// Parsers of the files the facts come from, separate so they can be tested
// on fixed texts.
namespace systemfacts {
// /etc/os-release: NAME and VERSION_ID (quotes removed).
void parseOsRelease(const QString& text, QString& name, QString& version);
// /proc/cpuinfo: the first "model name" (or "Hardware"/"cpu model" lines on
// other architectures).
QString parseCpuModel(const QString& text);
// /proc/meminfo: MemTotal, MemAvailable, SwapTotal, SwapFree in bytes.
void parseMemInfo(const QString& text, TSystemFacts& facts);
// The full name of a passwd GECOS field: the text before the first comma.
QString fullNameFromGecos(const QString& gecos);
} // namespace systemfacts
