// The rollback journal on its own: ranges asked for more than once, or
// overlapping, keep each byte as it was before its first change.

#include "platform/dbengine/legacy/Journal.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>

TEST(Journal, OverlappingRangesKeepTheBytesOfBeforeTheirFirstChange)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    legacy::PosixFile file = legacy::PosixFile::create(dir.filePath(QStringLiteral("T.DAT")));
    std::string before(1000, '\0');
    for (size_t i = 0; i < before.size(); ++i)
        before[i] = char('a' + i % 26);
    file.writeAt(0, before.data(), int64_t(before.size()));

    legacy::Journal journal(dir.filePath(QStringLiteral("T.DAT.qvjournal")));
    journal.begin({&file});
    // A block inside the head is changed first; growing the file then keeps
    // the head, which must not take the block as it is now.
    journal.protect(0, 100, 50);
    file.writeAt(100, std::string(50, 'X').data(), 50);
    journal.protect(0, 1000, 10);
    file.writeAt(1000, std::string(10, 'Y').data(), 10);
    // A longer range over bytes kept already and bytes not kept yet.
    journal.protect(0, 120, 600);
    file.writeAt(120, std::string(600, 'Z').data(), 600);
    journal.rollback();

    std::string after(size_t(file.size()), '\0');
    file.readExactly(0, after.data(), file.size(), QStringLiteral("the file"));
    EXPECT_EQ(after, before);
    EXPECT_FALSE(legacy::Journal::exists(dir.filePath(QStringLiteral("T.DAT.qvjournal"))));
}
