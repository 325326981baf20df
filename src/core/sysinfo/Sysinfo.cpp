/*
 * Gathers this computer's facts into one component of display strings. Both constructors end in
 * fill, which copies the facts and takes the organisation from the settings or the environment. It
 * formats memory, disk and version numbers through the static helpers. Each published property has
 * SetIgnored as its writer, so a stream that reads stored values leaves what fill found.
 */
#include "core/sysinfo/Sysinfo.h"

#include "platform/classlib/ClassInfo.h"
#include "platform/os/Registry.h"

#include <QStringList>
#include <QSysInfo>

#ifndef QUARVEL_VERSION
// Without a build-time version the text is empty, and FourPartVersion turns it into an empty file
// version.
#define QUARVEL_VERSION ""
#endif

const QString TSystemInformation::kSettingsKey = QStringLiteral("SOFTWARE\\Veltrano\\Quarvel 1.1");
const QString TSystemInformation::kOrganisationValue = QStringLiteral("RegisteredOrganization");
const char* const TSystemInformation::kOrganisationVariable = "ORGANIZATION";

QV_DEFINE_CLASS(TSystemInformation, TComponent, [](TClassBuilder<TSystemInformation>& b) {
    const auto set = &TSystemInformation::SetIgnored;
    b.string(QStringLiteral("Organisation"), &TSystemInformation::Organisation, set);
    b.string(QStringLiteral("Owner"), &TSystemInformation::Owner, set);
    b.string(QStringLiteral("CPU"), &TSystemInformation::CPU, set);
    b.string(QStringLiteral("OperatingSystem"), &TSystemInformation::OperatingSystem, set);
    b.string(QStringLiteral("WinVersion"), &TSystemInformation::WinVersion, set);
    b.string(QStringLiteral("Build"), &TSystemInformation::Build, set);
    b.string(QStringLiteral("TotalMemory"), &TSystemInformation::TotalMemory, set);
    b.string(QStringLiteral("AvailMemory"), &TSystemInformation::AvailMemory, set);
    b.string(QStringLiteral("SwapMemory"), &TSystemInformation::SwapMemory, set);
    b.string(QStringLiteral("AvailSwapMemory"), &TSystemInformation::AvailSwapMemory, set);
    b.string(QStringLiteral("DriveC"), &TSystemInformation::DriveC, set);
    b.string(QStringLiteral("FileVersion"), &TSystemInformation::FileVersion, set);
})

TSystemInformation::TSystemInformation(TComponent* owner) : TComponent(owner)
{
    // A settings object that lives only while the constructor runs, and the facts read from the
    // running system.
    TRegistry settings;
    fill(ReadSystemFacts(), settings);
}

TSystemInformation::TSystemInformation(TComponent* owner, const TSystemFacts& facts, TRegistry& settings)
    : TComponent(owner)
{
    fill(facts, settings);
}

void TSystemInformation::fill(const TSystemFacts& facts, TRegistry& settings)
{
    m_cpu = facts.cpuModel;
    m_operatingSystem = facts.osName;
    // When the facts give no name, the kernel type is used with its first letter raised, so
    // "linux" becomes "Linux".
    if (m_operatingSystem.isEmpty()) {
        m_operatingSystem = QSysInfo::kernelType();
        if (!m_operatingSystem.isEmpty())
            m_operatingSystem[0] = m_operatingSystem[0].toUpper();
    }
    m_winVersion = facts.osVersion;
    m_build = facts.kernelRelease;
    m_organisation = ReadOrganisation(settings);
    m_owner = facts.ownerFullName; // empty when the system does not say

    m_totalMemory = KiloBytes(facts.totalMemoryBytes);
    m_availMemory = KiloBytes(facts.availMemoryBytes);
    // Used swap is total minus free, held at 0 when free reaches total, so the unsigned
    // subtraction cannot wrap.
    const std::uint64_t usedSwap =
        facts.totalSwapBytes > facts.freeSwapBytes ? facts.totalSwapBytes - facts.freeSwapBytes : 0;
    m_swapMemory = KiloBytes(usedSwap);
    m_availSwapMemory = KiloBytes(facts.freeSwapBytes);
    m_driveC = MegaBytes(facts.rootFileSystemBytes);
    m_fileVersion = FourPartVersion(QStringLiteral(QUARVEL_VERSION));
}

QString TSystemInformation::SystemLine() const
{
    return m_operatingSystem + QStringLiteral(" - V. ") + m_winVersion + QStringLiteral(" build ") + m_build;
}

QString TSystemInformation::KiloBytes(std::uint64_t bytes)
{
    // Whole kilobytes by integer division: 1536 bytes give "1 KB", and 0 gives "0 KB", not an
    // empty string.
    return QStringLiteral("%1 KB").arg(quint64(bytes / 1024u));
}

QString TSystemInformation::MegaBytes(std::uint64_t bytes)
{
    // Zero counts as unknown, so no "0 MB" is shown.
    if (bytes == 0)
        return QString();
    return QStringLiteral("%1 MB").arg(quint64(bytes / 1024u / 1024u));
}

QString TSystemInformation::FourPartVersion(const QString& version)
{
    const QStringList parts = version.trimmed().split(QLatin1Char('.'));
    if (version.trimmed().isEmpty() || parts.size() > 4)
        return QString();
    QStringList out;
    for (const QString& part : parts) {
        bool ok = false;
        const uint value = part.toUInt(&ok);
        if (!ok || value > 0xFFFFu || part.startsWith(QLatin1Char('+')))
            return QString();
        out << QString::number(value);
    }
    while (out.size() < 4)
        out << QStringLiteral("0");
    return out.join(QLatin1Char('.'));
}

QString TSystemInformation::ReadOrganisation(TRegistry& settings)
{
    QString value;
    try {
        // The value is read only when the key opens, and the key is closed afterwards; an
        // Exception on the way closes it too and discards anything read.
        if (settings.OpenKey(kSettingsKey, false)) {
            value = settings.ReadString(kOrganisationValue);
            settings.CloseKey();
        }
    } catch (const Exception&) {
        settings.CloseKey();
        value.clear();
    }
    // A blank stored value falls back to the environment variable; either result is returned
    // trimmed, and is empty when both are blank.
    if (value.trimmed().isEmpty())
        value = qEnvironmentVariable(kOrganisationVariable);
    return value.trimmed();
}
