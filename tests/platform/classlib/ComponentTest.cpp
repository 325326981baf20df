// The component core: names unique among an owner's components without
// regard to letter case, kept through renames and removals.

#include "platform/classlib/Component.h"
#include "platform/classlib/Exceptions.h"

#include <gtest/gtest.h>

// A name is found as case folding matches it: ASCII capitals, and other
// characters folded whole (the Kelvin sign folds to "k").
TEST(Component, FindComponentMatchesNamesAsCaseFoldingDoes)
{
    TComponent owner;
    auto* key = new TComponent(&owner);
    key->SetName(QStringLiteral("Key_1"));
    auto* lower = new TComponent(&owner);
    lower->SetName(QStringLiteral("abc"));
    const struct {
        QString sought;
        TComponent* found;
    } cases[] = {
        {QStringLiteral("Key_1"), key},       {QStringLiteral("KEY_1"), key},
        {QStringLiteral("kEy_1"), key},       {QString::fromUtf8("\u212Aey_1"), key},
        {QStringLiteral("ABC"), lower},       {QStringLiteral("abc"), lower},
        {QStringLiteral("Key_2"), nullptr},   {QStringLiteral("Key") + QChar(0x7F) + QLatin1Char('1'), nullptr},
        {QStringLiteral("Key_1 "), nullptr},  {QString::fromUtf8("\u00C4bc"), nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(owner.FindComponent(c.sought), c.found) << c.sought.toStdString();
}

TEST(Component, NamesAreUniquePerOwnerIgnoringCase)
{
    TComponent owner;
    auto* a = new TComponent(&owner);
    a->SetName(QStringLiteral("Query1"));
    auto* b = new TComponent(&owner);
    EXPECT_THROW(b->SetName(QStringLiteral("QUERY1")), EComponentError);
    EXPECT_THROW(b->SetName(QStringLiteral("1Query")), EComponentError);
    b->SetName(QStringLiteral("Query2"));
    EXPECT_EQ(owner.FindComponent(QStringLiteral("query2")), b);

    // Renaming frees the old name and takes the new one.
    a->SetName(QStringLiteral("Renamed"));
    EXPECT_EQ(owner.FindComponent(QStringLiteral("Query1")), nullptr);
    EXPECT_EQ(owner.FindComponent(QStringLiteral("RENAMED")), a);
    b->SetName(QStringLiteral("Query1"));
    EXPECT_EQ(owner.FindComponent(QStringLiteral("query1")), b);

    // A component that leaves takes its name along.
    TComponent other;
    other.InsertComponent(a);
    EXPECT_EQ(owner.FindComponent(QStringLiteral("Renamed")), nullptr);
    EXPECT_EQ(other.FindComponent(QStringLiteral("renamed")), a);
    auto* clash = new TComponent(&owner);
    clash->SetName(QStringLiteral("Renamed"));
    EXPECT_THROW(owner.InsertComponent(a), EComponentError);

    delete b;
    EXPECT_EQ(owner.FindComponent(QStringLiteral("Query1")), nullptr);
    owner.DestroyComponents();
    EXPECT_EQ(owner.FindComponent(QStringLiteral("Renamed")), nullptr);
    EXPECT_EQ(owner.ComponentCount(), 0);
}
