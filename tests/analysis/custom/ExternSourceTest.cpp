// The external source of an analysis module: the list follows the other
// windows ("OPEN", "CLOSE", refill), a choice feeds the calculators tagged
// -1, their changes recalculate it, and a source whose window closes is
// let go of everywhere.
#include "CustomFixture.h"

#include "analysis/DBStatis.h"
#include "datasets/EnhQuery.h"
#include "datasets/memotab/MemoTab.h"
#include "platform/controls/StdCtrls.h"

TEST_F(CustomTest, ExternListFollowsOpenAndCloseByExactCaption)
{
    TFormNVXChildCustom* module = newWindow(QStringLiteral("5 - Module"));
    useExternSource(module);
    module->Prepare();
    EXPECT_TRUE(module->CBExternDataSrc()->Enabled());
    EXPECT_TRUE(items(module->CBExternDataSrc()).isEmpty());

    TFormNVXChildCustom* one = newWindow(QStringLiteral("1 - A"));
    one->Prepare();
    // A caption that begins with the other's and " - ": only the exact
    // caption's entries are the window's.
    TFormNVXChildCustom* longer = newWindow(QStringLiteral("1 - A - B"));
    longer->Prepare();
    // Only captioned queries and memory tables are offered.
    EXPECT_EQ(items(module->CBExternDataSrc()), (QStringList{"1 - A - Master", "1 - A - B - Master"}));

    closeWindow(one);
    EXPECT_EQ(items(module->CBExternDataSrc()), (QStringList{"1 - A - B - Master"}));

    // A second "OPEN" lists the window again until the next refill.
    longer->Prepare();
    EXPECT_EQ(items(module->CBExternDataSrc()), (QStringList{"1 - A - B - Master", "1 - A - B - Master"}));
    module->RefreshExternSources();
    EXPECT_EQ(items(module->CBExternDataSrc()), (QStringList{"1 - A - B - Master"}));
}

TEST_F(CustomTest, ChosenSourceFeedsTaggedCalculatorsUntilItsWindowCloses)
{
    TModuleParts source = orderModule(QStringLiteral("2 - Source"));
    TFormNVXChildCustom* module = newWindow(QStringLiteral("3 - Module"));
    TDBFieldsCalc* calc = useExternSource(module);
    TMemoTable* result = calc->ResultTable();
    module->Prepare();
    source.query->Open();
    TComboBox* combo = module->CBExternDataSrc();
    ASSERT_EQ(items(combo), (QStringList{"2 - Source - Master", "2 - Source - Calc", "2 - Source - Stat",
                                         "2 - Source - Mix"}));

    choose(combo, 0);
    EXPECT_EQ(module->ExternDataSet(), source.query);
    EXPECT_EQ(calc->DataSet(), source.query);
    EXPECT_EQ(column(*result, QStringLiteral("ID")), (QStringList{"1", "2", "3"}));

    // A refill keeps the choice; a change of the source recalculates.
    module->RefreshExternSources();
    EXPECT_EQ(combo->GetText(), QStringLiteral("2 - Source - Master"));
    db->Execute(QStringLiteral("INSERT INTO ORDERS VALUES (4, 'C', 4, '2024-03-04')"));
    ASSERT_TRUE(source.query->ApplySQL(true));
    EXPECT_EQ(column(*result, QStringLiteral("ID")), (QStringList{"1", "2", "3", "4"}));
    // Also while the module is being designed.
    module->DesignMode = true;
    db->Execute(QStringLiteral("DELETE FROM ORDERS WHERE ID = 1"));
    ASSERT_TRUE(source.query->ApplySQL(true));
    EXPECT_EQ(column(*result, QStringLiteral("ID")), (QStringList{"2", "3", "4"}));
    module->DesignMode = false;

    closeWindow(source.window);
    EXPECT_TRUE(items(combo).isEmpty());
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(module->ExternDataSet(), nullptr);
    EXPECT_EQ(calc->DataSet(), nullptr);
    // Nothing left points at the freed query.
    calc->Calculate();
    module->RefreshAll();
    module->RefreshExternSources();
    EXPECT_EQ(combo->ItemIndex(), -1);
}
