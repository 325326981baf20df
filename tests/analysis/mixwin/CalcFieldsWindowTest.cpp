// The calculated fields window driven as a user drives it: columns copied
// and calculated over a query window, the editing aids, following the
// source, and its scheme record.
#include "MixWinFixture.h"

#include "platform/classlib/Exceptions.h"

#include "analysis/DBStatis.h"
#include "analysis/mixwin/FChlCalc.h"
#include "components/trees/ListView.h"
#include "core/childwin/MainServices.h"
#include "datasets/EnhQuery.h"
#include "datasets/memotab/MemoTab.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"

#include <QBuffer>
#include <QListWidget>

namespace {

// Each test opens the Orders query window on ORDERS ordered by ID, with rows (1,A,1), (2,B,2),
// (3,A,3). It then builds the calculated fields window and chooses Orders as its source.
class CalcFieldsWindowTest : public MixWinTest {
protected:
    void SetUp() override
    {
        MixWinTest::SetUp();
        orders = openQuery("Orders", "ORDERS", "ID");
        calc = special<TFormNVXChildCalcFields>("TFormNVXChildCalcFields");
        ASSERT_NE(calc, nullptr);
        choose(calc->CBDataSrc(), "Orders");
    }
    // With the default -1 no conversion is selected; items() then shows the column's conversion as
    // 0.
    void insert(const QString& name, const QString& function, int conversion = -1)
    {
        calc->EditFldName()->SetText(name);
        calc->EditFunc()->SetText(function);
        calc->CBConvert()->SetItemIndex(conversion);
        calc->BtnInsert()->Click();
    }
    // Each column reads as caption=function|conversion.
    QStringList items() const
    {
        QStringList list;
        TListView* view = calc->ListViewFields();
        for (int i = 0; i < view->ItemCount(); ++i)
            list << view->Item(i)->Caption() + u'=' + view->Item(i)->SubItems().join(u'|');
        return list;
    }
    // Emitting itemClicked directly runs the window's click handler without a mouse event. The
    // selection is set first so the handler finds the row.
    void clickField(const QString& name)
    {
        TListBox* fields = calc->ListBoxFields();
        const int row = fields->Items()->IndexOf(name);
        ASSERT_GE(row, 0);
        fields->SetItemIndex(row);
        emit fields->itemClicked(fields->item(row));
    }

    TFormNVXChildQuery* orders = nullptr;
    TFormNVXChildCalcFields* calc = nullptr;
};

TEST_F(CalcFieldsWindowTest, CopiedAndCalculatedColumnsFillOneRowPerRecord)
{
    EXPECT_EQ(calc->Caption(), "1 - Calculated Fields");
    EXPECT_EQ(calc->KindCode, 35);
    EXPECT_EQ(calc->ListBoxFields()->Items()->toQStringList(), (QStringList{"ID", "CUST", "QTY"}));

    insert("CUST", "");
    insert("Half", "QTY / 2", 2); // truncated
    insert("half", "QTY");        // the same name in other letters is refused
    insert("  ", "QTY");          // so is an empty one
    // Only the first two are kept, after the refused name and the blank name.
    EXPECT_EQ(items(), (QStringList{"CUST=|0", "Half=QTY / 2|2"}));

    calc->BtnCalculate()->Click();
    EXPECT_EQ(fieldNames(*calc->TableMaster()), (QStringList{"CUST", "Half"}));
    // Half truncates QTY / 2: 1 gives 0, 2 gives 1 and 3 gives 1, next to the copied CUST values
    // A, B, A.
    EXPECT_EQ(rows(*calc->TableMaster()), (QStringList{"A,0", "B,1", "A,1"}));
    // One calculation announces one change of the table.
    EXPECT_EQ(listener->changesOf(*calc->TableMaster()), 1);

    // The source changes: calculated again.
    execute("UPDATE ORDERS SET QTY = 9 WHERE ID = 1");
    ASSERT_TRUE(orders->QueryMaster()->ApplySQL(true));
    BroadcastDataChanged(orders, *orders->QueryMaster());
    // QTY 9 truncated by half gives 4; this happens without pressing Calculate.
    EXPECT_EQ(rows(*calc->TableMaster()), (QStringList{"A,4", "B,1", "A,1"}));

    // A copy of a field the source lacks: nothing is calculated at all.
    insert("MISSING", "");
    execute("UPDATE ORDERS SET QTY = 20 WHERE ID = 1");
    ASSERT_TRUE(orders->QueryMaster()->ApplySQL(true));
    calc->BtnCalculate()->Click();
    // Without the MISSING column QTY 20 would give 10. The rows stay as before, so nothing was
    // calculated.
    EXPECT_EQ(rows(*calc->TableMaster()), (QStringList{"A,4", "B,1", "A,1"}));

    // The source window closes: the source is cleared, Calculate computes nothing.
    calc->ListViewFields()->SetSelected(calc->ListViewFields()->Item(2));
    calc->BtnDelete()->Click();
    closeWindow(orders);
    EXPECT_EQ(calc->CurrentSource(), nullptr);
    EXPECT_EQ(calc->DBFieldsCalc()->DataSet(), nullptr);
    EXPECT_EQ(calc->ListBoxFields()->Items()->Count(), 0);
    const int before = listener->changesOf(*calc->TableMaster());
    calc->BtnCalculate()->Click();
    EXPECT_EQ(rows(*calc->TableMaster()), (QStringList{"A,4", "B,1", "A,1"}));
    // With no source, Calculate announces at most one change and leaves the rows as they were.
    EXPECT_LE(listener->changesOf(*calc->TableMaster()) - before, 1);
    calc->BtnEmpty()->Click();
    EXPECT_TRUE(items().isEmpty());
}

TEST_F(CalcFieldsWindowTest, PicksGoToTheYellowEdit)
{
    // Before any edit is chosen a field names the column; operators wait.
    clickField("QTY");
    EXPECT_EQ(calc->EditFldName()->GetText(), "QTY");
    calc->OperatorButton("+")->Click();
    EXPECT_EQ(calc->EditFunc()->GetText(), "");

    // From here on, picked fields, operators and functions go to the function edit.
    calc->EditFuncClick(calc->EditFunc());
    clickField("QTY");
    calc->OperatorButton("*")->Click();
    auto* sqrt = dynamic_cast<TMenuItem*>(calc->FindComponent("PopFuncSQRT"));
    ASSERT_NE(sqrt, nullptr);
    sqrt->Click();
    calc->OperatorButton("(")->Click();
    // The field, the operator, the menu's SQRT and the bracket are appended in the order they were
    // picked.
    EXPECT_EQ(calc->EditFunc()->GetText(), "QTY * SQRT( ");
    auto* hypot = dynamic_cast<TMenuItem*>(calc->FindComponent("PopFuncHYPOT"));
    EXPECT_EQ(hypot->Hint(), "Hypotenuse(<Width>, <Height>)");

    // Choosing the name edit sends picks there again; the function text keeps what it had.
    calc->EditFldNameClick(calc->EditFldName());
    clickField("CUST");
    EXPECT_EQ(calc->EditFldName()->GetText(), "CUST");
    EXPECT_EQ(calc->EditFunc()->GetText(), "QTY * SQRT( ");
}

TEST_F(CalcFieldsWindowTest, NamesTheSchemeCannotKeepAreRefusedWhereTyped)
{
    insert("A#B", "QTY");
    // A 300-character function is refused as well, giving the second message; only the first
    // message's text is checked.
    insert("OK", QString(300, u'1'));
    EXPECT_TRUE(items().isEmpty());
    ASSERT_EQ(messages().size(), 2);
    EXPECT_EQ(messages()[0], "The name \"A#B\" cannot contain \"#\".");
}

// A field whose name the scheme cannot hold is refused where it is picked;
// a source whose name it cannot hold makes the scheme refuse the window,
// naming the character, instead of writing an empty block.
TEST_F(CalcFieldsWindowTest, TextsTheSchemeCannotHoldAreRefusedNotLost)
{
    TFormNVXChildQuery* prices = openQuery(QStringLiteral(u"Prezzi \u4EF7"), "PRICES", "ID");
    calc->RefreshDataSources();
    choose(calc->CBDataSrc(), QStringLiteral(u"Prezzi \u4EF7"));
    calc->EditFuncClick(calc->EditFunc());
    TListBox* fields = calc->ListBoxFields();
    const int row = fields->Items()->IndexOf(QStringLiteral(u"\u4EF7\u683C"));
    ASSERT_GE(row, 0);
    fields->SetItemIndex(row);
    emit fields->itemClicked(fields->item(row));
    // The refused field is not added to the function edit; the message names its character by code
    // point.
    EXPECT_EQ(calc->EditFunc()->GetText(), QString());
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].contains(QStringLiteral(u"(U+4EF7)")));

    insert("CUST", "");
    QBuffer record;
    record.open(QIODevice::ReadWrite);
    // SaveState must throw EWriteError. ADD_FAILURE marks the test failed if it returns normally.
    try {
        calc->SaveState(record);
        ADD_FAILURE() << "a source name the scheme cannot hold was written";
    } catch (const EWriteError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral(u"(U+4EF7)"))) << e.message().toStdString();
    }
    (void)prices;
}

TEST_F(CalcFieldsWindowTest, SchemeRecordKeepsSourceColumnsAndTable)
{
    insert("CUST", "");
    insert("Twice", "QTY * 2", 1);
    calc->BtnCalculate()->Click();

    QBuffer record;
    record.open(QIODevice::ReadWrite);
    calc->SaveState(record);
    // The explicit size 10 keeps the zero bytes in the array. The prefix is the four-byte
    // little-endian length 6 of "Orders".
    EXPECT_TRUE(record.data().startsWith(QByteArray("\x06\x00\x00\x00" "Orders", 10)));
    EXPECT_TRUE(record.data().endsWith("CUST|1#11\r\nTwice|3#0\r\n"));

    auto* copy = special<TFormNVXChildCalcFields>("TFormNVXChildCalcFields");
    // Writing left the position at the end. atEnd after loading shows that LoadState read the
    // whole record.
    record.seek(0);
    copy->LoadState(record);
    EXPECT_TRUE(record.atEnd());
    EXPECT_EQ(copy->CBDataSrc()->GetText(), "Orders");
    EXPECT_EQ(copy->DBFieldsCalc()->DataSet(), orders->QueryMaster());
    ASSERT_EQ(copy->ListViewFields()->ItemCount(), 2);
    EXPECT_EQ(copy->ListViewFields()->Item(1)->SubItems(), (QStringList{"QTY * 2", "1"}));
    EXPECT_EQ(fieldNames(*copy->TableMaster()), (QStringList{"CUST", "Twice"}));
    EXPECT_EQ(rows(*copy->TableMaster()), QStringList{}); // nothing calculated on loading
}

} // namespace
