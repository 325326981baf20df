/*
 * Checks TLineStore against a plain vector of QString. Random inserts, removals and replacements
 * must leave the same lines, the same line start offsets and the same total length, where each
 * line counts its characters plus two for its break. A second test maps offsets to lines at and
 * around those breaks. A third expects EListError for indexes outside the lines.
 */
#include "components/editor/LineStore.h"
#include "platform/classlib/Exceptions.h"

#include <QString>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

// Sums each line's length plus two for its break over the lines before index. Index count
// therefore gives the whole text length, and a larger index stops at the vector's end.
int referenceStart(const std::vector<QString>& lines, int index)
{
    int offset = 0;
    for (int i = 0; i < index && i < int(lines.size()); ++i)
        offset += int(lines[std::size_t(i)].size()) + 2;
    return offset;
}

void expectSame(const TLineStore& store, const std::vector<QString>& reference)
{
    ASSERT_EQ(store.count(), int(reference.size()));
    for (int i = 0; i < store.count(); ++i)
        ASSERT_EQ(store.at(i), reference[std::size_t(i)]) << "line " << i;
    // Line starts are sampled at every 37th index; the total length is checked separately on the
    // next line.
    for (int i = 0; i <= store.count(); i += 37)
        ASSERT_EQ(store.lineStart(i), referenceStart(reference, i)) << "start of line " << i;
    ASSERT_EQ(store.textLength(), referenceStart(reference, int(reference.size())));
}

} // namespace

// Random edits across block boundaries, checked against a plain vector.
TEST(LineStore, RandomEditsMatchAPlainList)
{
    // A fixed seed replays the same edit sequence on every run, so a failure is reproducible.
    std::mt19937 random(20240611);
    TLineStore store;
    std::vector<QString> reference;
    auto randomLine = [&] { return QString(int(random() % 12), QChar('a' + int(random() % 26))); };

    for (int step = 0; step < 3000; ++step) {
        const int count = int(reference.size());
        switch (random() % 4) {
        case 0: { // insert a run of lines, sometimes a long one that splits blocks
            const int at = count == 0 ? 0 : int(random() % std::uint32_t(count + 1));
            // About one insert in ten adds 700 lines at once; the others add one to five lines.
            const int n = random() % 10 == 0 ? 700 : 1 + int(random() % 5);
            std::vector<QString> lines;
            for (int i = 0; i < n; ++i)
                lines.push_back(randomLine());
            reference.insert(reference.begin() + at, lines.begin(), lines.end());
            store.insert(at, std::move(lines));
            break;
        }
        case 1:
            if (count > 0) {
                const int at = int(random() % std::uint32_t(count));
                // n ranges from 1 to min(count - at, 300), so the removed range never passes the
                // last line.
                const int n = 1 + int(random() % std::uint32_t(std::min(count - at, 300)));
                reference.erase(reference.begin() + at, reference.begin() + at + n);
                store.remove(at, n);
            }
            break;
        // The default case takes remainders 2 and 3, so replacing a line is twice as likely as an
        // insert or a removal.
        default:
            if (count > 0) {
                const int at = int(random() % std::uint32_t(count));
                const QString line = randomLine();
                reference[std::size_t(at)] = line;
                store.set(at, line);
            }
            break;
        }
        // A full comparison runs every 100 steps, and once more after the loop so the final state
        // is checked too.
        if (step % 100 == 0)
            expectSame(store, reference);
    }
    expectSame(store, reference);
}

TEST(LineStore, OffsetsCountLineBreaksAsTwo)
{
    TLineStore store;
    store.assign({QStringLiteral("ab"), QString(), QStringLiteral("cde")});
    // "ab\r\n\r\ncde\r\n"
    const struct {
        int offset;
        int line;
    } cases[] = {{-5, 0}, {0, 0}, {2, 0}, {3, 0}, {4, 1}, {5, 1}, {6, 2}, {9, 2}, {10, 2}, {11, 3}, {99, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(store.lineAtOffset(c.offset), c.line) << "offset " << c.offset;
    EXPECT_EQ(store.lineStart(2), 6);
    EXPECT_EQ(store.textLength(), 11);
}

TEST(LineStore, IndexOutsideTheLinesIsAListError)
{
    TLineStore store;
    store.insert(0, QStringLiteral("only"));
    EXPECT_THROW(store.at(1), EListError);
    EXPECT_THROW(store.set(-1, QString()), EListError);
    // With one line, insert accepts index 0 or 1 only, so 3 throws; remove(0, 2) asks for one line
    // more than exists.
    EXPECT_THROW(store.insert(3, QString()), EListError);
    EXPECT_THROW(store.remove(0, 2), EListError);
}
