/*
 * Checks the ProjectSecurity password helpers. A hashed value must verify only the exact,
 * case-sensitive password. It must not contain the password text, '=' or U+00A7. Salting makes it
 * differ from call to call. Values that IsHashed rejects are compared as plain strings, so only an
 * identical string matches.
 */
#include "core/project/ProjectSecurity.h"

#include <gtest/gtest.h>

using namespace ProjectSecurity;

TEST(ProjectSecurity, HashedPasswordsVerifyAndNeverHoldThePassword)
{
    const QString stored = HashPassword(QStringLiteral("SECRET"));
    EXPECT_TRUE(IsHashed(stored));
    EXPECT_FALSE(stored.contains(QStringLiteral("SECRET")));
    EXPECT_FALSE(stored.contains(QLatin1Char('=')));
    EXPECT_FALSE(stored.contains(QChar(0x00A7)));
    EXPECT_TRUE(VerifyPassword(QStringLiteral("SECRET"), stored));
    EXPECT_FALSE(VerifyPassword(QStringLiteral("SECRET2"), stored));
    EXPECT_FALSE(VerifyPassword(QStringLiteral("secret"), stored));
    // Salted: the same password hashes differently each time.
    EXPECT_NE(HashPassword(QStringLiteral("SECRET")), stored);
}

TEST(ProjectSecurity, LegacyValuesCompareExactly)
{
    EXPECT_FALSE(IsHashed(QStringLiteral("SECRET")));
    EXPECT_TRUE(VerifyPassword(QStringLiteral("SECRET"), QStringLiteral("SECRET")));
    EXPECT_FALSE(VerifyPassword(QStringLiteral("SECRE"), QStringLiteral("SECRET")));
    // Both a shorter and a longer candidate fail, so the plain comparison covers the whole string
    // and does not stop at a shared prefix.
    EXPECT_FALSE(VerifyPassword(QStringLiteral("SECRETX"), QStringLiteral("SECRET")));
    // A damaged hash is treated as a legacy value, never as a match.
    EXPECT_FALSE(VerifyPassword(QStringLiteral("X"), QStringLiteral("pbkdf2-sha256$0$00$00")));
}
