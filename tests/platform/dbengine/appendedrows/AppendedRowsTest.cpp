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

} // namespace
