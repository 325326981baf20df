// The external source of an analysis module: the list follows the other
// windows ("OPEN", "CLOSE", refill), a choice feeds the calculators tagged
// -1, their changes recalculate it, and a source whose window closes is
// let go of everywhere.
#include "CustomFixture.h"

#include "analysis/DBStatis.h"
#include "datasets/EnhQuery.h"
#include "datasets/memotab/MemoTab.h"
#include "platform/controls/StdCtrls.h"

namespace {

// A module that uses an external source: its list shown, and a
// calculated-fields calculator tagged -1 copying ID into "ResExt".
TFormNVXChildCustom* useExternSource(TFormNVXChildCustom* window, TDBFieldsCalc** calcOut = nullptr,
                                     TMemoTable** resultOut = nullptr)
{
    // It reads nothing of its own.
    delete window->FindComponent(QStringLiteral("QueryMaster"));
    auto* result = new TMemoTable(window);
    result->SetName(QStringLiteral("ResExt"));
    auto* calc = new TDBFieldsCalc(window);
    calc->SetName(QStringLiteral("ExternCalc"));
    calc->SetTag(-1);
    calc->SetResultTable(result);
    calc->Functions()->Add(QStringLiteral("ID=0[]3") + QChar(0xA7) + QStringLiteral("0#0"));
    window->LabelExternSrc()->SetVisible(true);
    window->CBExternDataSrc()->SetVisible(true);
    if (calcOut)
        *calcOut = calc;
    if (resultOut)
        *resultOut = result;
    return window;
}

} // namespace

TEST_F(CustomTest, ExternListFollowsOpenAndCloseByExactCaption)
{
    TFormNVXChildCustom* module = useExternSource(newWindow(QStringLiteral("5 - Module")));
    module->Prepare();
    EXPECT_TRUE(module->CBExternDataSrc()->Enabled());
    EXPECT_TRUE(items(module->CBExternDataSrc()).isEmpty());

    TFormNVXChildCustom* one = newWindow(QStringLiteral("1 - A"));
    one->Prepare();
    TFormNVXChildCustom* eleven = newWindow(QStringLiteral("11 - A"));
    eleven->Prepare();
    // Only captioned queries and memory tables are offered.
    EXPECT_EQ(items(module->CBExternDataSrc()), (QStringList{"1 - A - Master", "11 - A - Master"}));

    closeWindow(one);
    EXPECT_EQ(items(module->CBExternDataSrc()), (QStringList{"11 - A - Master"}));

    // A second "OPEN" lists the window again until the next refill.
    eleven->Prepare();
    EXPECT_EQ(items(module->CBExternDataSrc()), (QStringList{"11 - A - Master", "11 - A - Master"}));
    module->RefreshExternSources();
    EXPECT_EQ(items(module->CBExternDataSrc()), (QStringList{"11 - A - Master"}));
}

TEST_F(CustomTest, ChosenSourceFeedsTaggedCalculatorsUntilItsWindowCloses)
{
    TModuleParts source = orderModule(QStringLiteral("2 - Source"));
    TDBFieldsCalc* calc = nullptr;
    TMemoTable* result = nullptr;
    TFormNVXChildCustom* module = useExternSource(newWindow(QStringLiteral("3 - Module")), &calc, &result);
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
