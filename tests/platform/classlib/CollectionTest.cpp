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
