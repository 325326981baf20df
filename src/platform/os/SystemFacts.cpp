/*
 * Gathers a snapshot of the host into a TSystemFacts: OS name and version, kernel, CPU model,
 * memory and swap, root file system size and the owner's name. ReadSystemFacts reads the Linux
 * text files /etc/os-release, /proc/cpuinfo and /proc/meminfo and hands their text to the parse
 * functions. Those functions take plain strings, so they can be fed any text. statvfs and the
 * password database supply the rest. A file that cannot be read gives empty text, which leaves the
 * matching fields as they were.
 */
#include "platform/os/SystemFacts.h"

#include <QFile>
#include <QRegularExpression>
#include <QSysInfo>

#include <pwd.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace systemfacts {

namespace {
QString unquote(QString v)
{
    v = v.trimmed();
    // Strips one pair of matching quotes, so "\"12\"" becomes 12, while a lone or unmatched quote
    // stays.
    if (v.size() >= 2 && (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\''))
        && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    return v;
}
} // namespace

void parseOsRelease(const QString& text, QString& name, QString& version)
{
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Lines with no '=' or beginning with one are skipped; a later line with the same key
        // overwrites an earlier one.
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        if (key == QLatin1String("NAME"))
            name = unquote(line.mid(eq + 1));
        else if (key == QLatin1String("VERSION_ID"))
            version = unquote(line.mid(eq + 1));
    }
}

QString parseCpuModel(const QString& text)
{
    // Keys in order of preference: each key is sought through the whole text before the next is
    // tried, so "model name" wins even when a "Model" line comes first. simplified collapses runs
    // of whitespace in the value.
    static const char* const keys[] = {"model name", "Hardware", "cpu model", "Model"};
    for (const char* key : keys) {
        for (const QString& line : text.split(QLatin1Char('\n'))) {
            const qsizetype colon = line.indexOf(QLatin1Char(':'));
            if (colon > 0 && line.left(colon).trimmed() == QLatin1String(key))
                return line.mid(colon + 1).simplified();
        }
    }
    return {};
}

void parseMemInfo(const QString& text, TSystemFacts& facts)
{
    // Only lines counted in kB are read: "MemTotal:  16384000 kB" gives 16777216000 bytes, while
    // counts with no unit, such as "HugePages_Total: 0", are skipped.
    static const QRegularExpression re(QStringLiteral("^(\\w+):\\s+(\\d+)\\s*kB"),
                                       QRegularExpression::MultilineOption);
    auto it = re.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        // 64-bit arithmetic throughout: machines have more than 4 GB.
        const std::uint64_t bytes = m.captured(2).toULongLong() * 1024ull;
        const QString key = m.captured(1);
        if (key == QLatin1String("MemTotal"))
            facts.totalMemoryBytes = bytes;
        else if (key == QLatin1String("MemAvailable"))
            facts.availMemoryBytes = bytes;
        else if (key == QLatin1String("SwapTotal"))
            facts.totalSwapBytes = bytes;
        else if (key == QLatin1String("SwapFree"))
            facts.freeSwapBytes = bytes;
    }
}

QString fullNameFromGecos(const QString& gecos)
{
    // Keeps the first comma-separated field of the comment field, so "A B,Room 1" gives "A B".
    return gecos.section(QLatin1Char(','), 0, 0).trimmed();
}

} // namespace systemfacts

namespace {
QString readTextFile(const char* path)
{
    QFile f(QString::fromLatin1(path));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}
} // namespace

TSystemFacts ReadSystemFacts()
{
    TSystemFacts facts;
    systemfacts::parseOsRelease(readTextFile("/etc/os-release"), facts.osName, facts.osVersion);
    // Without os-release values, Qt's own product type and version are used.
    if (facts.osName.isEmpty())
        facts.osName = QSysInfo::productType();
    if (facts.osVersion.isEmpty())
        facts.osVersion = QSysInfo::productVersion();
    facts.kernelRelease = QSysInfo::kernelVersion();
    facts.cpuModel = systemfacts::parseCpuModel(readTextFile("/proc/cpuinfo"));
    systemfacts::parseMemInfo(readTextFile("/proc/meminfo"), facts);

    struct statvfs fs {};
    if (statvfs("/", &fs) == 0)
        facts.rootFileSystemBytes = std::uint64_t(fs.f_blocks) * std::uint64_t(fs.f_frsize);

    if (const passwd* pw = getpwuid(getuid())) {
        facts.ownerFullName = systemfacts::fullNameFromGecos(QString::fromLocal8Bit(pw->pw_gecos));
        // An empty name field falls back to the login name.
        if (facts.ownerFullName.isEmpty())
            facts.ownerFullName = QString::fromLocal8Bit(pw->pw_name);
    }
    return facts;
}
