// The system information: how facts become the texts shown, the
// organisation setting, and values that stored forms cannot override.
#include "core/sysinfo/RegisterSysinfo.h"
#include "core/sysinfo/Sysinfo.h"
#include "platform/classlib/ComponentStream.h"
#include "platform/os/Registry.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// Byte counts sit just off unit boundaries so that the expected texts show truncation. For
// example, 34359738368 + 1023 bytes gives 33554432 KB with the 1023 bytes dropped.
TSystemFacts sampleFacts()
{
    TSystemFacts f;
    f.osName = QStringLiteral("Debian GNU/Linux");
    f.osVersion = QStringLiteral("12");
    f.kernelRelease = QStringLiteral("6.1.0-18-amd64");
    f.cpuModel = QStringLiteral("Intel(R) Xeon(R) CPU E5-2680 v4 @ 2.40GHz");
    f.totalMemoryBytes = 34359738368ull + 1023; // 32 GB and a fraction of a kilobyte
    f.availMemoryBytes = 6442450944ull;         // 6 GB
    f.totalSwapBytes = 8589934592ull;           // 8 GB
    // Free swap is 3221224960 bytes, so swap in use is 5368709632 bytes. Divided by 1024 that is
    // 5242880.5, shown as 5242880 KB.
    f.freeSwapBytes = 8589934592ull - 5368709120ull - 512; // 5 GB and half a kilobyte in use
    // 536870912000 / 1048576 = 512000. The added 1048575 bytes are one short of another megabyte,
    // so the text stays 512000 MB.
    f.rootFileSystemBytes = 536870912000ull + 1048575;     // 500 GB and almost a megabyte
    f.ownerFullName = QStringLiteral("Maria Rossi");
    return f;
}

// Each test gets its own settings file in a fresh temporary directory, so organisation values
// written by one test cannot reach another.
class SystemInformation : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        settings = std::make_unique<TRegistry>(temp.filePath(QStringLiteral("settings.conf")));
    }
    QTemporaryDir temp;
    std::unique_ptr<TRegistry> settings;
};

TEST_F(SystemInformation, FactsBecomeTheTextsShown)
{
    // The organisation is written before the object is built, and Organisation() must then report
    // that stored value.
    settings->OpenKey(TSystemInformation::kSettingsKey, true);
    settings->WriteString(QStringLiteral("RegisteredOrganization"), QStringLiteral("Acme Data"));
    settings->CloseKey();

    TSystemInformation info(nullptr, sampleFacts(), *settings);
    EXPECT_EQ(info.OperatingSystem(), QStringLiteral("Debian GNU/Linux"));
    EXPECT_EQ(info.WinVersion(), QStringLiteral("12"));
    EXPECT_EQ(info.Build(), QStringLiteral("6.1.0-18-amd64"));
    EXPECT_EQ(info.SystemLine(), QStringLiteral("Debian GNU/Linux - V. 12 build 6.1.0-18-amd64"));
    EXPECT_EQ(info.CPU(), QStringLiteral("Intel(R) Xeon(R) CPU E5-2680 v4 @ 2.40GHz"));
    // Above 4 GB, in 64 bits, the fraction cut and never rounded.
    EXPECT_EQ(info.TotalMemory(), QStringLiteral("33554432 KB"));
    EXPECT_EQ(info.AvailMemory(), QStringLiteral("6291456 KB"));
    EXPECT_EQ(info.SwapMemory(), QStringLiteral("5242880 KB")) << "swap in use: total less free";
    // Free swap of 3221224960 bytes / 1024 = 3145727.5, cut to 3145727 KB.
    EXPECT_EQ(info.AvailSwapMemory(), QStringLiteral("3145727 KB"));
    EXPECT_EQ(info.DriveC(), QStringLiteral("512000 MB"));
    EXPECT_EQ(info.Owner(), QStringLiteral("Maria Rossi"));
    EXPECT_EQ(info.Organisation(), QStringLiteral("Acme Data"));
    // FileVersion must equal the build's version string expanded to four dot-separated parts.
    EXPECT_EQ(info.FileVersion(), TSystemInformation::FourPartVersion(QStringLiteral(QUARVEL_VERSION)));
    EXPECT_FALSE(info.FileVersion().isEmpty());
}

TEST_F(SystemInformation, KilobytesAndMegabytesAreCutNotRounded)
{
    // The last row, 2^64 - 1, shows that the division runs in full 64 bits: 18446744073709551615 /
    // 1024 = 18014398509481983, remainder dropped.
    const struct {
        std::uint64_t bytes;
        const char* kb;
    } table[] = {
        {0, "0 KB"}, {1023, "0 KB"}, {1024, "1 KB"}, {2047, "1 KB"},
        {4294967296ull, "4194304 KB"}, {4294967295ull, "4194303 KB"}, {0xFFFFFFFFFFFFFFFFull, "18014398509481983 KB"},
    };
    for (const auto& row : table)
        EXPECT_EQ(TSystemInformation::KiloBytes(row.bytes), QString::fromLatin1(row.kb)) << row.bytes;
    // 1048575 bytes is one byte short of a megabyte, so it gives "0 MB". Only an exact zero is
    // treated as unknown and shown as empty.
    EXPECT_EQ(TSystemInformation::MegaBytes(1048575), QStringLiteral("0 MB"));
    EXPECT_EQ(TSystemInformation::MegaBytes(5368709120ull + 1048575), QStringLiteral("5120 MB"));
    EXPECT_EQ(TSystemInformation::MegaBytes(0), QString()) << "an unknown size shows nothing";
}

TEST_F(SystemInformation, MissingValuesShowNothing)
{
    // Nothing could be read and the environment names no organisation:
    // every such value is empty, never a placeholder that would end up in
    // the information lines of new forms.
    const QByteArray savedOrganisation = qgetenv(TSystemInformation::kOrganisationVariable);
    // The variable is cleared so the result does not depend on the test machine's environment. Its
    // previous value is restored at the end.
    qunsetenv(TSystemInformation::kOrganisationVariable);
    TSystemFacts facts;
    TSystemInformation info(nullptr, facts, *settings);
    EXPECT_EQ(info.Organisation(), QString());
    EXPECT_EQ(info.Owner(), QString());
    EXPECT_EQ(info.CPU(), QString());
    EXPECT_EQ(info.DriveC(), QString());
    // Swap in use is still computed from zero facts, giving "0 KB" rather than empty. DriveC, by
    // contrast, goes through MegaBytes, where zero shows nothing.
    EXPECT_EQ(info.SwapMemory(), QStringLiteral("0 KB"));

    // A value of another type is no organisation either.
    settings->OpenKey(TSystemInformation::kSettingsKey, true);
    settings->WriteInteger(QStringLiteral("RegisteredOrganization"), 7);
    settings->CloseKey();
    // ReadOrganisation is static and reads directly from the settings, so each step is checked
    // without building another object.
    EXPECT_EQ(TSystemInformation::ReadOrganisation(*settings), QString());

    // What the environment says is used when the settings say nothing; the
    // settings win when they do.
    qputenv(TSystemInformation::kOrganisationVariable, "Veltrano Labs");
    EXPECT_EQ(TSystemInformation::ReadOrganisation(*settings), QStringLiteral("Veltrano Labs"));
    settings->OpenKey(TSystemInformation::kSettingsKey, true);
    settings->WriteString(QStringLiteral("RegisteredOrganization"), QStringLiteral("Acme Data"));
    settings->CloseKey();
    EXPECT_EQ(TSystemInformation::ReadOrganisation(*settings), QStringLiteral("Acme Data"));
    // A null saved value means the variable was unset before the test. It is unset again rather
    // than left set to an empty value.
    if (savedOrganisation.isNull())
        qunsetenv(TSystemInformation::kOrganisationVariable);
    else
        qputenv(TSystemInformation::kOrganisationVariable, savedOrganisation);
}

TEST_F(SystemInformation, FileVersionHasFourParts)
{
    // Missing parts are padded with zeros. A suffix, more than four parts, or a part such as 70000
    // gives an empty text rather than a partial version.
    const struct {
        const char* version;
        const char* fourParts;
    } table[] = {
        {"1.0.0", "1.0.0.0"}, {"1.1.1.123", "1.1.1.123"}, {"2", "2.0.0.0"}, {"", ""},
        {"1.0.0-beta", ""},   {"1.2.3.4.5", ""},          {"1.70000", ""},
    };
    for (const auto& row : table)
        EXPECT_EQ(TSystemInformation::FourPartVersion(QString::fromLatin1(row.version)),
                  QString::fromLatin1(row.fourParts))
            << row.version;
}

TEST_F(SystemInformation, StoredValuesAreIgnoredWhenRead)
{
    // Both class sets are registered before any component is streamed.
    registerClasslibClasses();
    registerSysinfoClasses();
    TSystemFacts other = sampleFacts();
    other.cpuModel = QStringLiteral("Another CPU");
    other.totalMemoryBytes = 1024 * 1024;
    TSystemInformation stored(nullptr, other, *settings);
    stored.SetName(QStringLiteral("SysInfo"));
    const QByteArray bytes = WriteComponent(&stored);
    // The stream does hold the other CPU text. The later checks therefore prove that reading
    // ignores it, not that it was never written.
    EXPECT_TRUE(bytes.contains("Another CPU"));

    TSystemInformation here(nullptr, sampleFacts(), *settings);
    // Reading restores the name but not the facts. CPU and memory still come from this object's
    // own facts, so the stored 1 MB does not replace 33554432 KB.
    ReadComponent(bytes, &here);
    EXPECT_EQ(here.Name(), QStringLiteral("SysInfo"));
    EXPECT_EQ(here.CPU(), sampleFacts().cpuModel);
    EXPECT_EQ(here.TotalMemory(), QStringLiteral("33554432 KB"));
}

TEST(SystemInformationOfThisMachine, ReadsTheRunningSystem)
{
    // Default construction reads the running machine, so only things true on any host are checked:
    // a non-empty OS name and total memory matching a fresh ReadSystemFacts.
    TSystemInformation info;
    const TSystemFacts facts = ReadSystemFacts();
    EXPECT_FALSE(info.OperatingSystem().isEmpty());
    EXPECT_EQ(info.TotalMemory(), TSystemInformation::KiloBytes(facts.totalMemoryBytes));
    EXPECT_NE(info.TotalMemory(), QStringLiteral("0 KB"));
    EXPECT_EQ(info.FileVersion(), TSystemInformation::FourPartVersion(QStringLiteral(QUARVEL_VERSION)));
}

} // namespace
