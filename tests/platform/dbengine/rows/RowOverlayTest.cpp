// RowOverlay maps visible positions to base rows and inserted rows: checked
// against a plain list of ids changed by the same random edits.

#include "platform/dbengine/RowOverlay.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <map>
#include <random>

namespace {

// Removes the row at `pos` from the overlay (a base row is deleted) and
// from the plain list that models it.
void removeOverlayRowAt(RowOverlay& overlay, std::vector<qint64>& model, qint64 pos, qint64 baseCount)
{
    RowOverlay::Element e = overlay.at(pos, baseCount);
    ASSERT_EQ(e.id, model[size_t(pos)]);
    if (e.kind == RowOverlay::Element::Base)
        overlay.deleteBase(e.base);
    else
        overlay.removeInserted(e.id);
    model.erase(model.begin() + pos);
}

TEST(RowOverlay, PositionsFollowInsertsAndDeletesLikeAList)
{
    const std::vector<TFieldType> types{ftInteger};
    for (const qint64 baseCount : {qint64(0), qint64(1), qint64(40), qint64(1000)}) {
        SCOPED_TRACE(baseCount);
        RowOverlay overlay(&types);
        std::vector<qint64> model; // ids in visible order
        for (qint64 b = 0; b < baseCount; ++b)
            model.push_back(b + 1);
        std::mt19937 random(unsigned(baseCount) + 3);
        for (int step = 0; step < 300; ++step) {
            const int what = int(random() % 3);
            const qint64 at = model.empty() ? 0 : qint64(random() % (model.size() + 1));
            if (what < 2) { // insert before `at` (at the end: append)
                RowOverlay::Element before = overlay.at(at, baseCount);
                const qint64 id = overlay.insert(before, {Variant(int(step))});
                model.insert(model.begin() + at, id);
            } else if (!model.empty()) {
                const qint64 pos = at == qint64(model.size()) ? at - 1 : at;
                removeOverlayRowAt(overlay, model, pos, baseCount);
            }
            ASSERT_EQ(overlay.visibleCount(baseCount, true), qint64(model.size()));
        }
        for (qint64 p = 0; p < qint64(model.size()); ++p) {
            RowOverlay::Element e = overlay.at(p, baseCount);
            ASSERT_EQ(e.id, model[size_t(p)]) << "position " << p;
            const qint64 back = RowOverlay::isInsertedId(e.id) ? overlay.positionOfInserted(e.id, baseCount)
                                                                 : overlay.positionOfBase(e.base);
            EXPECT_EQ(back, p);
        }
        EXPECT_EQ(overlay.at(qint64(model.size()), baseCount).kind, RowOverlay::Element::Beyond);
    }
}

TEST(RowOverlay, EditedValuesAndInsertedValuesComeBack)
{
    const std::vector<TFieldType> types{ftInteger, ftString};
    RowOverlay overlay(&types);
    overlay.setEdited(5, {Variant(50), Variant(QStringLiteral("five"))});
    const qint64 id = overlay.insert(overlay.at(3, 10), {Variant(30), Variant(QStringLiteral("new"))});
    overlay.setInserted(id, {Variant(31), Variant(QStringLiteral("newer"))});
    std::vector<Variant> values;
    overlay.insertedValues(id, values);
    EXPECT_EQ(values[1].toString(), QStringLiteral("newer"));
    EXPECT_EQ(overlay.insertedValue(id, 0).toInt64(), 31);
    ASSERT_NE(overlay.editedValues(5), nullptr);
    EXPECT_EQ((*overlay.editedValues(5))[1].toString(), QStringLiteral("five"));
    EXPECT_TRUE(overlay.isTouched(5));
    EXPECT_EQ(overlay.touchedBefore(6), 1);
    overlay.deleteBase(5); // a deleted row keeps no edit
    EXPECT_EQ(overlay.editedValues(5), nullptr);
    EXPECT_EQ(overlay.touchedBefore(6), 1);
    overlay.shiftBase(100);
    EXPECT_TRUE(overlay.isDeleted(105));
    EXPECT_EQ(overlay.positionOfInserted(id, 110), 103);
}

// Appended rows beyond the first megabytes go into large blocks whose row
// indexes are mapped on their own and grow when the rows get shorter than
// the ones before them: every row must still read back as written.
TEST(RowOverlay, ManyAppendedRowsOfChangingLengthsComeBackAsWritten)
{
    const std::vector<TFieldType> types{ftInteger, ftString, ftFloat};
    RowOverlay overlay(&types);
    auto textOf = [](int i) {
        // Short rows, then long ones, then short again.
        const int length = i < 60000 ? 2 : i < 90000 ? 200 : 1;
        return QString(length, QChar(u'a' + i % 26));
    };
    const int rows = 200000;
    std::vector<qint64> ids;
    ids.reserve(rows);
    for (int i = 0; i < rows; ++i)
        ids.push_back(overlay.insert(RowOverlay::Element{}, {Variant(i), Variant(textOf(i)), Variant(i * 0.5)}));
    EXPECT_GT(overlay.memoryBytes(), size_t(4) << 20);
    std::vector<Variant> values;
    for (int i = 0; i < rows; ++i) {
        overlay.insertedValues(ids[size_t(i)], values);
        ASSERT_EQ(values[0].toInt64(), i);
        ASSERT_EQ(values[1].toString(), textOf(i)) << i;
        ASSERT_EQ(values[2].toDouble(), i * 0.5) << i;
    }
    EXPECT_EQ(overlay.visibleCount(0, true), rows);
}

// Rows written to the database and kept only by their key: appended one
// after another under consecutive keys (the quick path), under a key that
// jumps, or put among other rows, with rows deleted between. Positions
// and the key each row reads back by must follow a plain list.
TEST(RowOverlay, WrittenRowsKeepTheirPlacesAndKeysAmongOtherChanges)
{
    const std::vector<TFieldType> types{ftLargeint};
    for (const qint64 baseCount : {qint64(0), qint64(25)}) {
        SCOPED_TRACE(baseCount);
        RowOverlay overlay(&types);
        overlay.setReader([](qint64 key, std::vector<Variant>& out) {
            out.assign(1, Variant(key));
            return true;
        });
        std::vector<qint64> model; // ids in visible order
        std::map<qint64, qint64> keyOf;
        for (qint64 b = 0; b < baseCount; ++b)
            model.push_back(b + 1);
        std::mt19937 random(unsigned(baseCount) + 11);
        qint64 nextKey = 1000;
        for (int step = 0; step < 400; ++step) {
            const int what = int(random() % 8);
            if (what < 5 || model.empty()) { // appended; now and then under a key further on
                nextKey += what == 0 ? 7 : 1;
                const qint64 id = overlay.insertWritten(RowOverlay::Element{}, nextKey);
                model.push_back(id);
                keyOf[id] = nextKey;
            } else if (what < 7) { // put before a row
                const qint64 at = qint64(random() % model.size());
                nextKey += 1;
                const qint64 id = overlay.insertWritten(overlay.at(at, baseCount), nextKey);
                model.insert(model.begin() + at, id);
                keyOf[id] = nextKey;
            } else {
                const qint64 pos = qint64(random() % model.size());
                removeOverlayRowAt(overlay, model, pos, baseCount);
            }
            ASSERT_EQ(overlay.visibleCount(baseCount, true), qint64(model.size()));
            ASSERT_EQ(overlay.visibleCount(baseCount, false),
                      qint64(std::count_if(model.begin(), model.end(), [&](qint64 id) {
                          return !RowOverlay::isInsertedId(id) || overlay.positionOfInserted(id, -1) >= 0;
                      })));
        }
        for (qint64 p = 0; p < qint64(model.size()); ++p) {
            const qint64 id = model[size_t(p)];
            ASSERT_EQ(overlay.at(p, baseCount).id, id) << "position " << p;
            if (!RowOverlay::isInsertedId(id))
                continue;
            EXPECT_EQ(overlay.positionOfInserted(id, baseCount), p);
            EXPECT_EQ(overlay.insertedValue(id, 0).toInt64(), keyOf[id]) << "position " << p;
        }
    }
}

} // namespace
