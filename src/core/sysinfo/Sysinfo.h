#pragma once
// TSystemInformation: facts about the computer the program runs on, read
// once when the component is created: operating system, processor,
// memory and swap, the root file system's size, the owner, the
// organisation the program was registered to, and the program's version.
// A fact that cannot be read is left empty.
// Its published values always describe this computer: values assigned
// from outside, a stored form included, are ignored.

#include "platform/classlib/Component.h"
#include "platform/os/SystemFacts.h"

#include <QString>
#include <cstdint>

class TRegistry;

class TSystemInformation : public TComponent {
    QV_CLASS(TSystemInformation)
public:
    // The program's settings key and the value naming the organisation.
    static const QString kSettingsKey;
    static const QString kOrganisationValue;
    // The environment variable that names the organisation on Unix
    // systems (mail and news programs read it too).
    static const char* const kOrganisationVariable;

    // Reads this computer and the program's own settings.
    explicit TSystemInformation(TComponent* owner = nullptr);
    // Takes the facts and the settings given (tests, other sources).
    TSystemInformation(TComponent* owner, const TSystemFacts& facts, TRegistry& settings);

    const QString& Organisation() const { return m_organisation; }
    const QString& Owner() const { return m_owner; }
    const QString& CPU() const { return m_cpu; }
    const QString& OperatingSystem() const { return m_operatingSystem; }
    const QString& WinVersion() const { return m_winVersion; }
    const QString& Build() const { return m_build; }
    const QString& TotalMemory() const { return m_totalMemory; }
    const QString& AvailMemory() const { return m_availMemory; }
    const QString& SwapMemory() const { return m_swapMemory; }
    const QString& AvailSwapMemory() const { return m_availSwapMemory; }
    const QString& DriveC() const { return m_driveC; }
    const QString& FileVersion() const { return m_fileVersion; }
    // The writers keep what was read.
    void SetIgnored(const QString&) {}

    // "Debian GNU/Linux - V. 12 build 6.1.0-18-amd64".
    QString SystemLine() const;

    // A byte count as whole kilobytes, "%d KB" (the fraction cut off).
    static QString KiloBytes(std::uint64_t bytes);
    // A byte count as whole megabytes, "%d MB"; empty for 0 (unknown).
    static QString MegaBytes(std::uint64_t bytes);
    // "1.0.0" as the four parts of a file version, "1.0.0.0"; empty when
    // the text is not one to four numbers of 0 to 65535 joined by points.
    static QString FourPartVersion(const QString& version);
    // The organisation stored in the settings, else the one the environment
    // names; empty when neither says (never a placeholder text, since the
    // value is copied into the information lines of new forms and modules).
    static QString ReadOrganisation(TRegistry& settings);

private:
    void fill(const TSystemFacts& facts, TRegistry& settings);

    QString m_organisation;
    QString m_owner;
    QString m_cpu;
    QString m_operatingSystem;
    QString m_winVersion;
    QString m_build;
    QString m_totalMemory;
    QString m_availMemory;
    QString m_swapMemory;
    QString m_availSwapMemory;
    QString m_driveC;
    QString m_fileVersion;
};
