// Collections: ownership of items, order, copies.

#include "StreamTestClasses.h"

#include <gtest/gtest.h>

TEST(Collection, ItemsAreOwnedOrderedAndCopied)
{
    TCollection items(TTestItem::staticClassInfo());
    auto* a = static_cast<TTestItem*>(items.Add());
    auto* b = static_cast<TTestItem*>(items.Insert(0));
    a->SetCaption(QStringLiteral("a"));
    b->SetCaption(QStringLiteral("b"));
    EXPECT_EQ(a->Index(), 1);
    EXPECT_EQ(b->Collection(), &items);
    EXPECT_NE(a->ID(), b->ID());

    a->SetIndex(0);
    EXPECT_EQ(items.ItemAs<TTestItem>(0), a);

    TCollection copy(TTestItem::staticClassInfo());
    copy.Add();
    copy.Assign(items);
    ASSERT_EQ(copy.Count(), 2);
    EXPECT_EQ(copy.ItemAs<TTestItem>(0)->Caption(), QStringLiteral("a"));
    EXPECT_EQ(copy.ItemAs<TTestItem>(1)->Caption(), QStringLiteral("b"));

    delete a; // an item freed on its own leaves the collection
    EXPECT_EQ(items.Count(), 1);
    items.Delete(0);
    EXPECT_EQ(items.Count(), 0);
    EXPECT_THROW(items.Items(0), EListError);
}

namespace {

// Reads, as the leaving item's class, the item that leaves.
class TWatchingCollection : public TCollection {
public:
    TWatchingCollection() : TCollection(TTestItem::staticClassInfo()) {}
    std::vector<bool> leavingWasTyped;

protected:
    void Notify(TCollectionItem* item, TCollectionNotification action) override
    {
        if (action == TCollectionNotification::Extracting)
            leavingWasTyped.push_back(ItemAs<TTestItem>(item->Index()) != nullptr);
    }
};

} // namespace

TEST(Collection, TypedReadsFollowItemsThatJoinMoveAndLeave)
{
    TWatchingCollection items;
    auto* a = static_cast<TTestItem*>(items.Add());
    auto* b = static_cast<TTestItem*>(items.Add());
    for (int round = 0; round < 2; ++round) { // read once, then read again as known
        EXPECT_EQ(items.ItemAs<TTestItem>(0), a);
        EXPECT_EQ(items.ItemAs<TTestItem>(1), b);
    }

    // An item of another class joins at the end, then moves to the front.
    auto* plain = new TCollectionItem;
    plain->SetCollection(&items);
    EXPECT_EQ(items.ItemAs<TTestItem>(2), nullptr);
    plain->SetIndex(0);
    EXPECT_EQ(items.ItemAs<TTestItem>(0), nullptr);
    EXPECT_EQ(items.ItemAs<TTestItem>(1), a);
    EXPECT_EQ(items.ItemAs<TTestItem>(2), b);
    EXPECT_EQ(items.ItemAs<TCollectionItem>(0), plain); // read as another type meanwhile

    // Moved back behind the others: the typed items are read as such again.
    plain->SetIndex(2);
    EXPECT_EQ(items.ItemAs<TTestItem>(0), a);
    EXPECT_EQ(items.ItemAs<TTestItem>(1), b);
    EXPECT_EQ(items.ItemAs<TTestItem>(2), nullptr);

    // An item freed on its own is, while it leaves, no longer of its class.
    delete a;
    ASSERT_EQ(items.leavingWasTyped.size(), 1u);
    EXPECT_FALSE(items.leavingWasTyped[0]);
    EXPECT_EQ(items.ItemAs<TTestItem>(0), b);
    EXPECT_EQ(items.ItemAs<TTestItem>(1), nullptr);

    // Inserted before the known ones, a foreign item is seen at once.
    auto* other = new TCollectionItem;
    other->SetCollection(&items);
    other->SetIndex(0);
    EXPECT_EQ(items.ItemAs<TTestItem>(0), nullptr);
    EXPECT_EQ(items.ItemAs<TTestItem>(1), b);
    items.Clear();
    EXPECT_EQ(items.Count(), 0);
}
