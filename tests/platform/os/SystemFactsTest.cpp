/*
 * These tests feed fixed text to the systemfacts parsers, so their results do not depend on the
 * host: os-release lines, cpuinfo, meminfo and a GECOS field. The last test runs ReadSystemFacts
 * on the real machine. It checks only that the values are present, since they differ from host to
 * host.
 */
#include "platform/os/SystemFacts.h"

#include <gtest/gtest.h>

using namespace systemfacts;

TEST(SystemFacts, ParsesOsRelease)
{
    QString name, version;
    // NAME is expected rather than PRETTY_NAME, and the quotes are stripped from both values.
    parseOsRelease(QStringLiteral("PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\n"
                                  "VERSION_ID=\"12\"\nID=debian\n"),
                   name, version);
    EXPECT_EQ(name, QStringLiteral("Debian GNU/Linux"));
    EXPECT_EQ(version, QStringLiteral("12"));
}

TEST(SystemFacts, ParsesCpuModel)
{
    // The tab before the colon is skipped, and the double space inside the model name becomes one
    // space.
    EXPECT_EQ(parseCpuModel(QStringLiteral("processor\t: 0\nvendor_id\t: GenuineIntel\n"
                                           "model name\t: Intel(R)  Xeon(R) CPU @ 2.20GHz\n")),
              QStringLiteral("Intel(R) Xeon(R) CPU @ 2.20GHz"));
    // With no "model name" line, the Hardware value is used.
    EXPECT_EQ(parseCpuModel(QStringLiteral("processor : 0\nHardware : BCM2835\n")), QStringLiteral("BCM2835"));
    EXPECT_EQ(parseCpuModel(QString()), QString());
}

TEST(SystemFacts, MemoryIsCountedIn64Bits)
{
    TSystemFacts facts;
    // Each kB figure is multiplied by 1024. For example, 65843792 kB is 67424043008 bytes, which
    // overflows a 32-bit count. The available memory is taken from MemAvailable, not MemFree.
    parseMemInfo(QStringLiteral("MemTotal:       65843792 kB\nMemFree:  100 kB\nMemAvailable:   5000000 kB\n"
                                "SwapTotal:       8388604 kB\nSwapFree:        8388000 kB\n"),
                 facts);
    EXPECT_EQ(facts.totalMemoryBytes, 65843792ull * 1024ull); // above 4 GB
    EXPECT_EQ(facts.availMemoryBytes, 5000000ull * 1024ull);
    EXPECT_EQ(facts.totalSwapBytes, 8388604ull * 1024ull);
    EXPECT_EQ(facts.freeSwapBytes, 8388000ull * 1024ull);
}

TEST(SystemFacts, FullNameIsTheFirstGecosField)
{
    // The GECOS fields are separated by commas, and only the first one is kept.
    EXPECT_EQ(fullNameFromGecos(QStringLiteral("Ada Lovelace,Room 1,555,")), QStringLiteral("Ada Lovelace"));
    EXPECT_EQ(fullNameFromGecos(QString()), QString());
}

TEST(SystemFacts, ThisMachineHasMemoryAndAnOs)
{
    const TSystemFacts facts = ReadSystemFacts();
    EXPECT_GT(facts.totalMemoryBytes, 0u);
    EXPECT_FALSE(facts.osName.isEmpty());
    EXPECT_GT(facts.rootFileSystemBytes, 0u);
}
