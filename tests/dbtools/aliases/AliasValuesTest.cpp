// The fixed value cycles of alias parameters and which parameters each of
// our drivers reads.
#include "dbtools/aliases/AliasValues.h"

#include <QStringList>
#include <gtest/gtest.h>

// Each list is walked in pairs: the value at i must lead to the one at i + 1. Each list ends where
// it starts, so every cycle is shown to close.
TEST(AliasValues, CyclesWalkTheirValuesAndComeBack)
{
    struct Cycle {
        const char* name;
        QStringList values;
    };
    const Cycle cycles[] = {
        {"ENABLE BCD", {"FALSE", "TRUE", "FALSE"}},
        {"ENABLE SCHEMA CACHE", {"TRUE", "FALSE", "TRUE"}},
        {"OPEN MODE", {"READ/WRITE", "READ ONLY", "READ/WRITE"}},
        {"SQLPASSTHRU MODE", {"NOT SHARED", "SHARED AUTOCOMMIT", "SHARED NOAUTOCOMMIT", "NOT SHARED"}},
        {"SQLQRYMODE", {"", "SERVER", "LOCAL", ""}},
    };
    for (const Cycle& c : cycles)
        for (int i = 0; i + 1 < c.values.size(); ++i) {
            std::optional<QString> next = NextParamValue(QString::fromLatin1(c.name), c.values[i]);
            ASSERT_TRUE(next.has_value()) << c.name;
            EXPECT_EQ(*next, c.values[i + 1]) << c.name << " after " << c.values[i].toStdString();
        }
    // Unknown values start the cycle; names count letter case.
    EXPECT_EQ(NextParamValue("ENABLE BCD", "yes"), QString("FALSE"));
    EXPECT_EQ(NextParamValue("SQLQRYMODE", "remote"), QString());
    EXPECT_FALSE(NextParamValue("open mode", "READ ONLY").has_value());
    EXPECT_FALSE(NextParamValue("PORT", "5432").has_value());
}

TEST(AliasValues, ParametersReadPerDriver)
{
    struct Case {
        const char* driver;
        const char* param;
        bool used;
    };
    const Case cases[] = {
        {"STANDARD", "PATH", true},          {"STANDARD", "DEFAULT DRIVER", true},
        {"STANDARD", "ENABLE BCD", false},   {"STANDARD", "SERVER NAME", false},
        {"SQLITE", "DATABASE NAME", true},   {"SQLITE", "OPEN MODE", true},
        {"SQLITE", "USER NAME", false},      {"SQLITE", "DEFAULT DRIVER", false},
        {"POSTGRESQL", "SERVER NAME", true}, {"POSTGRESQL", "port", true},
        {"POSTGRESQL", "USER NAME", true},   {"POSTGRESQL", "SQLQRYMODE", false},
        {"POSTGRESQL", "SQLPASSTHRU MODE", false}, {"POSTGRESQL", "ENABLE BCD", false},
    };
    // The lower-case "port" is still reported as used by POSTGRESQL, unlike the case-sensitive
    // names of NextParamValue.
    for (const Case& c : cases)
        EXPECT_EQ(DriverUsesParam(c.driver, c.param), c.used) << c.driver << " " << c.param;
}

TEST(AliasValues, FolderDriverShownAsParadoxDBase)
{
    // STANDARD is the only driver here whose shown name differs; the other names pass through
    // unchanged in both directions.
    EXPECT_EQ(ShownDriverName("STANDARD"), QString("Paradox / dBase"));
    EXPECT_EQ(EngineDriverName("Paradox / dBase"), QString("STANDARD"));
    EXPECT_EQ(ShownDriverName("SQLITE"), QString("SQLITE"));
    EXPECT_EQ(EngineDriverName("POSTGRESQL"), QString("POSTGRESQL"));
}
