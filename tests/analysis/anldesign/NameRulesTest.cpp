// What a name edit makes of what the user types, and the automatic names
// of new components.
#include "analysis/anldesign/NameRules.h"

#include "platform/classlib/Component.h"

#include <QLineEdit>
#include <gtest/gtest.h>

TEST(NameRules, ForbiddenCharactersBecomeUnderscores)
{
    struct Case {
        QString typed;
        QString clean;
    };
    const Case cases[] = {
        {"Sales Query", "Sales_Query"},
        {"a/b", "a_b"},
        {QString::fromUtf8("Price£"), "Price_"},
        {QString::fromUtf8("§1"), "_1"},
        {QString::fromUtf8("però.più"), "per__pi_"},
        {"x-y+z*w", "x_y_z_w"},
        {"[a]{b}@#;:", "_a__b_____"},
        {"Query_1", "Query_1"},
        // Letters outside the set stay (the component then refuses them).
        {QString::fromUtf8("Città"), QString::fromUtf8("Citt_")},
        {QString::fromUtf8("naïve"), QString::fromUtf8("naïve")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SanitizeComponentName(c.typed), c.clean) << c.typed.toStdString();
    EXPECT_EQ(kNameForbiddenChars.size(), 38);
}

TEST(NameRules, UniqueNameSkipsTakenNumbersWithoutRegardToCase)
{
    TComponent owner;
    EXPECT_EQ(UniqueComponentName(&owner, "Query"), "Query1");
    auto* first = new TComponent(&owner);
    first->SetName("query1");
    auto* third = new TComponent(&owner);
    third->SetName("QUERY3");
    EXPECT_EQ(UniqueComponentName(&owner, "Query"), "Query2");
    auto* second = new TComponent(&owner);
    second->SetName("Query2");
    EXPECT_EQ(UniqueComponentName(&owner, "Query"), "Query4");
}

struct RenameFixture : ::testing::Test {
    TComponent owner;
    TComponent* query = new TComponent(&owner);
    TComponent* table = new TComponent(&owner);
    QLineEdit edit;
    RenameFixture()
    {
        query->SetName("Query1");
        table->SetName("MemoTable1");
        edit.show();
    }
    // Types `text` with the caret left at `caret`.
    bool type(const QString& text, int caret)
    {
        edit.setText(text);
        edit.setCursorPosition(caret);
        return RenameComponentFromEdit(query, &edit);
    }
};

TEST_F(RenameFixture, TypedForbiddenCharacterLeavesUnderscoreAndTheCaret)
{
    EXPECT_TRUE(type("Sales Q", 6));
    EXPECT_EQ(query->Name(), "Sales_Q");
    EXPECT_EQ(edit.text(), "Sales_Q");
    EXPECT_EQ(edit.cursorPosition(), 6);
}

TEST_F(RenameFixture, RefusedNamesPutTheOldNameBack)
{
    // Another component's name in other letter case, an empty name and a
    // name that is no identifier are all refused.
    for (const QString& text : {QString("memotable1"), QString(), QString("1abc")}) {
        EXPECT_FALSE(type(text, int(text.size()))) << text.toStdString();
        EXPECT_EQ(query->Name(), "Query1");
        EXPECT_EQ(edit.text(), "Query1");
    }
    // A digit typed in front is refused: the text gets one character
    // shorter and the caret steps back over it.
    EXPECT_FALSE(type("9Query1", 1));
    EXPECT_EQ(edit.text(), "Query1");
    EXPECT_EQ(edit.cursorPosition(), 0);
}
