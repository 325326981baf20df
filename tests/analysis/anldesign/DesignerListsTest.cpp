// The component lists of the inspector pages and the source choice they
// give a calculator.
#include "analysis/anldesign/DesignerLists.h"
#include "analysis/anldesign/DesignerPage.h"
#include "datasets/memotab/MemoTab.h"

#include <QComboBox>
#include <gtest/gtest.h>

namespace {

// The three components are created in this order under `owner`, and the expected item lists below
// keep that order after the leading empty item.
struct ListsFixture : ::testing::Test {
    TComponent owner;
    TComponent* plain = new TComponent(&owner);
    TMemoTable* first = new TMemoTable(&owner);
    TMemoTable* second = new TMemoTable(&owner);
    QComboBox list;

    ListsFixture()
    {
        plain->SetName("Plain");
        first->SetName("First");
        second->SetName("Second");
    }
    // Collects every item text in index order, the leading empty item included, so a whole list
    // can be compared in one check.
    QStringList texts() const
    {
        QStringList all;
        for (int i = 0; i < list.count(); ++i)
            all << list.itemText(i);
        return all;
    }
};

TEST_F(ListsFixture, ListsTheAcceptedComponentsAfterAnEmptyItemAndSelectsTheCurrent)
{
    // `plain` is a bare component and is left out of the dataset list. `second` lands at index 2
    // because the empty item holds index 0.
    FillDataSetList(&list, &owner, second);
    EXPECT_EQ(texts(), (QStringList{"", "First", "Second"}));
    EXPECT_EQ(list.currentIndex(), 2);
    EXPECT_EQ(SelectedComponent(&list), second);

    // An empty filter accepts every component, so `plain` now appears at index 1, ahead of the two
    // tables.
    FillComponentList(&list, &owner, {}, plain);
    EXPECT_EQ(texts(), (QStringList{"", "Plain", "First", "Second"}));
    EXPECT_EQ(SelectedComponent(&list), plain);

    // A current value that is not listed selects the empty item.
    FillDataSetList(&list, &owner, plain);
    EXPECT_EQ(list.currentIndex(), 0);
    // The empty item stands for no component, so the selection reads back as null.
    EXPECT_EQ(SelectedComponent(&list), nullptr);
}

TEST_F(ListsFixture, ExternSourceChoiceGivesMinusTheItemIndexAsTag)
{
    // With no dataset, the tag -1 selects item 1, the external source entry, which sits between
    // the empty item and the datasets.
    FillExternSourceList(&list, &owner, nullptr, -1);
    EXPECT_EQ(texts(), (QStringList{"", "Sorgente Esterna", "First", "Second"}));
    EXPECT_EQ(list.currentIndex(), 1);

    // Each case pairs an item index with the dataset and tag that choosing it should give. The tag
    // is minus the index, and the empty item gives 0.
    struct Case {
        int index;
        TDataSet* dataSet;
        int tag;
    };
    // For example, index 2 is "First", so the choice is `first` with tag -2. Index 1 is the
    // external source, with no dataset and tag -1.
    for (const Case& c : {Case{0, nullptr, 0}, Case{1, nullptr, -1}, Case{2, first, -2}, Case{3, second, -3}}) {
        list.setCurrentIndex(c.index);
        const TSourceChoice choice = ExternSourceChoice(&list);
        EXPECT_EQ(choice.dataSet, c.dataSet) << c.index;
        EXPECT_EQ(choice.tag, c.tag) << c.index;
    }

    // A calculator over a dataset shows that dataset, not the external source.
    FillExternSourceList(&list, &owner, second, -3);
    // When a dataset is given, it wins over the tag: "Second" is current, not the external source
    // entry.
    EXPECT_EQ(list.currentText(), "Second");
}

TEST(InspectorPageRegistry, FindsPagesByInspectorAndName)
{
    // TabSB is registered before TabSA, yet TabSA is expected first in the names. Both factories
    // return null pages, because only their presence is checked.
    RegisterInspectorPage("TestInspector", "TabSB", [](IInspectorHost&, QWidget*) { return nullptr; });
    RegisterInspectorPage("TestInspector", "TabSA", [](IInspectorHost&, QWidget*) { return nullptr; });
    EXPECT_EQ(InspectorPageNames("TestInspector"), (QStringList{"TabSA", "TabSB"}));
    EXPECT_TRUE(bool(InspectorPageFactory("TestInspector", "TabSA")));
    // Lookups need both the inspector and the page name to match. An unknown name under a known
    // inspector finds nothing, and so does a known name under another inspector.
    EXPECT_FALSE(bool(InspectorPageFactory("TestInspector", "TabSQuery")));
    EXPECT_FALSE(bool(InspectorPageFactory("OtherInspector", "TabSA")));
}

} // namespace
