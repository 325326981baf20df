// The check list box: checks that travel with their items, the user's
// clicks, and the stored form (the list box's lines).
#include "platform/classlib/ComponentStream.h"
#include "platform/controls/CheckLst.h"
#include "platform/controls/RegisterControls.h"

#include <gtest/gtest.h>

#include <QListWidgetItem>

namespace {

// The checks go to NAME and ZIP. After Exchange, CITY is at index 0 (unchecked) and NAME at index
// 1 (checked), so the checks moved with their strings.
TEST(CheckListBox, ChecksTravelWithTheirItems)
{
    TCheckListBox box;
    TObject name, city, zip;
    box.Items()->AddObject(QStringLiteral("NAME"), &name);
    box.Items()->AddObject(QStringLiteral("CITY"), &city);
    box.Items()->AddObject(QStringLiteral("ZIP"), &zip);
    box.SetChecked(0, true);
    box.SetChecked(2, true);

    box.Items()->Exchange(0, 1); // "Move Down" of NAME
    EXPECT_EQ(box.Items()->Strings(1), QStringLiteral("NAME"));
    EXPECT_FALSE(box.Checked(0));
    EXPECT_TRUE(box.Checked(1));
    EXPECT_TRUE(box.Checked(2));

    // Deleting CITY and inserting PHONE at 0 leaves NAME and ZIP checked at indices 1 and 2.
    box.Items()->Delete(0);
    box.Items()->InsertObject(0, QStringLiteral("PHONE"), nullptr);
    EXPECT_FALSE(box.Checked(0)) << "a new item comes unchecked";
    EXPECT_TRUE(box.Checked(1));
    EXPECT_TRUE(box.Checked(2));
    // An index past the end reads as unchecked rather than failing.
    EXPECT_FALSE(box.Checked(7));
    EXPECT_EQ(box.item(1)->checkState(), Qt::Checked);
}

TEST(CheckListBox, AClickOnABoxIsTold)
{
    TCheckListBox box;
    box.Items()->Add(QStringLiteral("A"));
    int clicks = 0;
    box.OnClickCheck = [&](TObject*) { ++clicks; };
    // Changing the widget item's state directly is treated as a user click and fires OnClickCheck.
    // SetChecked from code does not fire it.
    box.item(0)->setCheckState(Qt::Checked); // what the user's click does
    EXPECT_TRUE(box.Checked(0));
    EXPECT_EQ(clicks, 1);
    box.SetChecked(0, false); // from code: no event
    EXPECT_EQ(clicks, 1);
}

TEST(CheckListBox, StoredWithItsLinesAndCreatedByName)
{
    registerClasslibClasses();
    registerControlClasses();
    TCheckListBox box;
    box.SetName(QStringLiteral("CLBKey"));
    box.SetItemHeight(18);
    box.Items()->Add(QStringLiteral("CUSTNO"));
    box.Items()->Add(QStringLiteral("ORDERNO"));
    box.SetChecked(1, true);
    // The written stream begins with the signature, then the class name, then the component name.
    const QByteArray stream = WriteComponent(&box);
    EXPECT_TRUE(stream.startsWith("TPF0\x0dTCheckListBox\x06" "CLBKey"));

    std::unique_ptr<TComponent> made(ReadComponent(stream, nullptr));
    auto* copy = dynamic_cast<TCheckListBox*>(made.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Items()->toQStringList(), QStringList({"CUSTNO", "ORDERNO"}));
    EXPECT_EQ(copy->ItemHeight(), 18);
    // Checks are not stored, so the read copy has its items but no checks.
    EXPECT_FALSE(copy->Checked(1)) << "checks are run-time state";
    EXPECT_EQ(copy->item(0)->checkState(), Qt::Unchecked) << "every item shows its box";
}

} // namespace
