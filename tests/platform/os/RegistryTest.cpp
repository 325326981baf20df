/*
 * These tests check that TRegistry keeps values under a key in the settings file at the given
 * path. A key opens with a second argument of false only after it has been opened with true and
 * written to. A second TRegistry on the same path reads back what the first one wrote. Reading a
 * missing value, or a value stored as another type, throws ERegistryException.
 */
#include "platform/os/Registry.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// The key holds backslashes, spaces and a dot, and it must still match when another instance opens
// the file.
const QString kKey = QStringLiteral("SOFTWARE\\Vendor\\Product 1.1");
}

TEST(Registry, KeyDoesNotExistUntilWritten)
{
    QTemporaryDir dir;
    TRegistry reg(dir.filePath(QStringLiteral("s.conf")));
    EXPECT_FALSE(reg.OpenKey(kKey, false));
    ASSERT_TRUE(reg.OpenKey(kKey, true));
    // Opening a key adds no values, so reading an absent one throws instead of giving a default.
    EXPECT_THROW(reg.ReadInteger(QStringLiteral("MainLeft")), ERegistryException);
    reg.WriteInteger(QStringLiteral("MainLeft"), -12);
    reg.CloseKey();

    // A fresh instance on the same path can only see the value through the file.
    TRegistry again(dir.filePath(QStringLiteral("s.conf")));
    ASSERT_TRUE(again.OpenKey(kKey, false));
    EXPECT_EQ(again.ReadInteger(QStringLiteral("MainLeft")), -12);
}

TEST(Registry, ValuesKeepTheirTypes)
{
    QTemporaryDir dir;
    {
        // This inner scope destroys the writer before the reader is built.
        TRegistry reg(dir.filePath(QStringLiteral("s.conf")));
        reg.OpenKey(kKey, true);
        reg.WriteInteger(QStringLiteral("Width"), 640);
        reg.WriteBool(QStringLiteral("MainMaximized"), true);
        // The space, slashes and '=' must come back unchanged.
        reg.WriteString(QStringLiteral("LastProjectPath"), QStringLiteral("/home/u/a b/p=1.qvb"));
        // The value is stored as a string, so it is refused as an integer even though the text is
        // numeric.
        reg.WriteString(QStringLiteral("Number"), QStringLiteral("42"));
    }
    TRegistry reg(dir.filePath(QStringLiteral("s.conf")));
    ASSERT_TRUE(reg.OpenKey(kKey, false));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Width")), 640);
    EXPECT_TRUE(reg.ReadBool(QStringLiteral("MainMaximized")));
    EXPECT_EQ(reg.ReadString(QStringLiteral("LastProjectPath")), QStringLiteral("/home/u/a b/p=1.qvb"));
    // A value of another type is refused, as the settings reader relies on.
    EXPECT_THROW(reg.ReadInteger(QStringLiteral("Number")), ERegistryException);
    EXPECT_THROW(reg.ReadString(QStringLiteral("Width")), ERegistryException);
    // Deleting an existing value returns true.
    EXPECT_TRUE(reg.DeleteValue(QStringLiteral("Width")));
    EXPECT_FALSE(reg.ValueExists(QStringLiteral("Width")));
}
