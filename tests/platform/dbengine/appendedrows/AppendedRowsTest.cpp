// Rows appended in bulk are kept as runs of ids and of store rows; edits,
// removals and inserts among them must still answer like a plain list.

#include "platform/dbengine/RowOverlay.h"

#include <gtest/gtest.h>
#include <map>
#include <random>

namespace {

TEST(AppendedRows, RunsAnswerLikeAListThroughEditsRemovalsAndInserts)
{
    const std::vector<TFieldType> types{ftInteger, ftMemo};
    const qint64 baseCount = 5;
    RowOverlay overlay(&types);
    std::vector<qint64> order;    // ids in visible order after the base rows
    std::map<qint64, int> latest; // id -> the number its values hold
    auto values = [](int n) { return std::vector<Variant>{Variant(n), Variant(QStringLiteral("row %1").arg(n))}; };
    RowOverlay::Element beyond;
    for (int n = 0; n < 3000; ++n) {
        const qint64 id = overlay.insert(beyond, values(n));
        order.push_back(id);
        latest[id] = n;
    }
    std::mt19937 random(11);
    for (int step = 0; step < 400; ++step) {
        const size_t at = size_t(random() % order.size());
        const qint64 id = order[at];
        switch (random() % 4) {
        case 0: { // written again
            const int n = 100000 + step;
            overlay.setInserted(id, values(n));
            latest[id] = n;
            break;
        }
        case 1: // removed
            overlay.removeInserted(id);
            order.erase(order.begin() + qint64(at));
            latest.erase(id);
            break;
        case 2: { // inserted before it
            const int n = 200000 + step;
            const qint64 added = overlay.insert(overlay.at(baseCount + qint64(at), baseCount), values(n));
            order.insert(order.begin() + qint64(at), added);
            latest[added] = n;
            break;
        }
        default: { // appended
            const int n = 300000 + step;
            const qint64 added = overlay.insert(beyond, values(n));
            order.push_back(added);
            latest[added] = n;
        }
        }
    }
    ASSERT_EQ(overlay.visibleCount(baseCount, true), baseCount + qint64(order.size()));
    std::vector<Variant> row;
    for (size_t i = 0; i < order.size(); ++i) {
        const RowOverlay::Element e = overlay.at(baseCount + qint64(i), baseCount);
        ASSERT_EQ(e.id, order[i]) << "position " << i;
        ASSERT_EQ(overlay.positionOfInserted(e.id, baseCount), baseCount + qint64(i));
        overlay.insertedValues(e.id, row);
        ASSERT_EQ(row[0].toInt64(), latest[e.id]);
        ASSERT_EQ(row[1].toString(), QStringLiteral("row %1").arg(latest[e.id]));
    }
    EXPECT_EQ(overlay.insertedIds(), order);
    // A removed row has no place and no values.
    const qint64 gone = order.front();
    overlay.removeInserted(gone);
    EXPECT_EQ(overlay.positionOfInserted(gone, baseCount), -1);
    EXPECT_TRUE(overlay.insertedValue(gone, 0).isNull());
}

// Rows the database holds are kept as runs of keys and read back through
// the reader; rows kept in the overlay, rows written again and removed rows
// answer as before among them.
TEST(AppendedRows, WrittenRowsKeepOnlyTheirKeysAndAreReadBack)
{
    const std::vector<TFieldType> types{ftInteger, ftMemo};
    RowOverlay overlay(&types);
    std::map<qint64, QString> database; // key -> name
    int reads = 0;
    overlay.setReader([&](qint64 key, std::vector<Variant>& out) {
        ++reads;
        auto it = database.find(key);
        if (it == database.end())
            return false;
        out = {Variant(key), Variant(it->second)};
        return true;
    });
    RowOverlay::Element beyond;
    const size_t empty = overlay.memoryBytes();
    // Keys 1..2000 in order, then a jump, then one row kept (a handler's
    // value the table cannot hold), then key 9000 again in order.
    std::vector<std::pair<qint64, std::vector<Variant>>> expected; // id -> values
    auto written = [&](qint64 key) {
        database[key] = QStringLiteral("db %1").arg(key);
        const qint64 id = overlay.insertWritten(beyond, key);
        expected.push_back({id, {Variant(key), Variant(database[key])}});
    };
    for (qint64 key = 1; key <= 2000; ++key)
        written(key);
    written(5000);
    const std::vector<Variant> keptValues{Variant(7), Variant(QStringLiteral("kept"))};
    expected.push_back({overlay.insert(beyond, keptValues), keptValues});
    written(9000);
    written(9001);
    EXPECT_LT(overlay.memoryBytes() - empty, size_t(16) << 10) << "2003 written rows take no room each";

    std::vector<Variant> row;
    for (size_t i = 0; i < expected.size(); ++i) {
        const RowOverlay::Element e = overlay.at(qint64(i), 0);
        ASSERT_EQ(e.id, expected[i].first) << "position " << i;
        overlay.insertedValues(e.id, row);
        ASSERT_EQ(row[0].toInt64(), expected[i].second[0].toInt64()) << "position " << i;
        ASSERT_EQ(row[1].toString(), expected[i].second[1].toString()) << "position " << i;
    }
    // A grid asks for one column at a time: the row is read once.
    const qint64 middle = expected[1000].first;
    reads = 0;
    EXPECT_EQ(overlay.insertedValue(middle, 0).toInt64(), 1001);
    EXPECT_EQ(overlay.insertedValue(middle, 1).toString(), QStringLiteral("db 1001"));
    EXPECT_EQ(reads, 1);

    // Written again by the dataset: its new values are kept and win.
    overlay.setInserted(middle, {Variant(1001), Variant(QStringLiteral("edited"))});
    EXPECT_EQ(overlay.insertedValue(middle, 1).toString(), QStringLiteral("edited"));
    // Gone from the database meanwhile: an empty row, not another's values.
    database.erase(1002);
    EXPECT_TRUE(overlay.insertedValue(expected[1001].first, 1).isNull());
    // Removed: no place, no values, and the rows after it move up.
    overlay.removeInserted(expected[0].first);
    EXPECT_EQ(overlay.positionOfInserted(expected[0].first, 0), -1);
    EXPECT_TRUE(overlay.insertedValue(expected[0].first, 0).isNull());
    EXPECT_EQ(overlay.at(0, 0).id, expected[1].first);
    EXPECT_EQ(overlay.visibleCount(0, true), qint64(expected.size()) - 1);
}

} // namespace
