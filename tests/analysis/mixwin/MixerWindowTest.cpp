// The data mixer window driven as a user drives it: columns picked from two
// query windows, keys ticked, mixed and looked up; following its sources
// through the broadcast; stopping a cycle of windows feeding each other;
// its scheme record.
#include "MixWinFixture.h"

#include "analysis/DatasetMixer.h"
#include "analysis/mixwin/FChlCalc.h"
#include "analysis/mixwin/FChlMixer.h"
#include "components/trees/ListView.h"
#include "core/childwin/LayerServices.h"
#include "core/childwin/MainServices.h"
#include "datasets/EnhDBGrd.h"
#include "datasets/EnhQuery.h"
#include "datasets/memotab/MemoTab.h"
#include "platform/classlib/Variant.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/CheckLst.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "platform/dbengine/Fields.h"

#include <QBuffer>

namespace {

class MixerWindowTest : public MixWinTest {
protected:
    void SetUp() override
    {
        MixWinTest::SetUp();
        orders = openQuery("Orders", "ORDERS", "ID");
        names = openQuery("Names", "NAMES", "ID");
        mixer = special<TFormNVXChildMixer>("TFormNVXChildMixer");
        ASSERT_NE(mixer, nullptr);
    }
    // Each mix announces the result table once.
    int mixes() const { return listener->changesOf(*mixer->TableMaster()); }

    // Picks a source and a field as the user does, types a new name and
    // presses Insert.
    void insert(const QString& source, const QString& field, const QString& newName = QString())
    {
        choose(mixer->CBDataSrc(), source);
        choose(mixer->CBField(), field);
        if (!newName.isEmpty())
            mixer->EditNewName()->SetText(newName);
        mixer->BtnInsert()->Click();
    }
    void tick(const QString& key, bool on = true)
    {
        const int index = mixer->CLBKey()->Items()->IndexOf(key);
        ASSERT_GE(index, 0) << key.toStdString();
        mixer->CLBKey()->SetChecked(index, on);
    }
    QStringList columns() const
    {
        QStringList list;
        TListView* view = mixer->ListViewFields();
        for (int i = 0; i < view->ItemCount(); ++i)
            list << view->Item(i)->Caption() + u'.' + view->Item(i)->SubItems().join(u'=');
        return list;
    }
    QStringList result() { return rows(*mixer->TableMaster()); }

    TFormNVXChildQuery* orders = nullptr;
    TFormNVXChildQuery* names = nullptr;
    TFormNVXChildMixer* mixer = nullptr;
};

TEST_F(MixerWindowTest, ColumnsFromTwoWindowsAreMixedAndLookedUpOnTheTickedKey)
{
    EXPECT_EQ(mixer->Caption(), "1 - Data Mixer");
    EXPECT_EQ(mixer->KindCode, 34);
    EXPECT_EQ(mixer->Height(), TFormNVXChildMixer::kFixedHeight);

    insert("Orders", "QTY");
    EXPECT_EQ(mixer->EditNewName()->GetText(), "QTY"); // a chosen field is the name offered
    insert("Names", "NAME", "Who");
    insert("Names", "NAME", "who"); // the same new name in other letters is refused
    EXPECT_EQ(columns(), (QStringList{"Orders.QTY=QTY", "Names.NAME=Who"}));
    // The keys offered are the names every picked dataset has.
    EXPECT_EQ(mixer->CLBKey()->Items()->toQStringList(), (QStringList{"ID", "CUST"}));

    // Without a ticked key nothing is mixed.
    mixer->BtnDataMix()->Click();
    EXPECT_EQ(mixes(), 0);
    EXPECT_EQ(result(), QStringList{"<closed>"});

    tick("CUST");
    mixer->BtnDataMix()->Click();
    EXPECT_EQ(fieldNames(*mixer->TableMaster()), (QStringList{"CUST", "QTY", "Who"}));
    EXPECT_EQ(result(), (QStringList{"A,3,Ann", "B,2,", "C,,Carl"}));
    mixer->BtnLookUp()->Click();
    EXPECT_EQ(result(), (QStringList{"A,1,Ann", "B,2,", "A,3,Ann"}));
    EXPECT_EQ(mixes(), 2);

    // Inserting before the selected column; a key equal to a column's new
    // name takes that column's place when mixing.
    mixer->ListViewFields()->SetSelected(mixer->ListViewFields()->Item(1));
    insert("Names", "ID", "NID");
    EXPECT_EQ(columns(), (QStringList{"Orders.QTY=QTY", "Names.ID=NID", "Names.NAME=Who"}));
    mixer->ListViewFields()->SetSelected(nullptr);
    insert("Orders", "CUST", "cust");
    mixer->BtnDataMix()->Click();
    EXPECT_EQ(columns(), (QStringList{"Orders.QTY=QTY", "Names.ID=NID", "Names.NAME=Who"}));
    EXPECT_EQ(result(), (QStringList{"A,3,1,Ann", "B,2,,", "C,,2,Carl"}));

    // Delete and Empty; the ticks survive a rebuild of the key list.
    mixer->ListViewFields()->SetSelected(mixer->ListViewFields()->Item(1));
    mixer->BtnDelete()->Click();
    EXPECT_EQ(columns(), (QStringList{"Orders.QTY=QTY", "Names.NAME=Who"}));
    EXPECT_EQ(mixer->TickedKeys(), QStringList{"CUST"});
    mixer->BtnEmpty()->Click();
    EXPECT_TRUE(columns().isEmpty());
    EXPECT_EQ(mixer->CLBKey()->Items()->Count(), 0);
}

TEST_F(MixerWindowTest, NamesTheSchemeCannotKeepAreRefusedWhereTyped)
{
    insert("Orders", "QTY", "Q#1");
    insert("Orders", "QTY", "Q|1");
    EXPECT_TRUE(columns().isEmpty());
    EXPECT_EQ(messages(), (QStringList{"The name \"Q#1\" cannot contain \"#\".",
                                       "The name \"Q|1\" cannot contain \"|\"."}));
}

// A field whose name the scheme cannot hold is refused where it is picked,
// naming its character: no column is kept as "?" and dropped later.
TEST_F(MixerWindowTest, AFieldWhoseNameTheSchemeCannotHoldIsRefusedWherePicked)
{
    openQuery("Prices", "PRICES", "ID");
    mixer->RefreshDataSources();
    insert("Prices", QStringLiteral(u"\u4EF7\u683C"));
    EXPECT_TRUE(columns().isEmpty());
    ASSERT_FALSE(messages().isEmpty());
    EXPECT_TRUE(messages()[0].contains(QStringLiteral(u"\"\u4EF7\" (U+4EF7)"))) << messages()[0].toStdString();
    EXPECT_EQ(mixer->EditNewName()->GetText(), QString());
    insert("Prices", "CUST");
    EXPECT_EQ(columns(), QStringList{"Prices.CUST=CUST"});
}

TEST_F(MixerWindowTest, TheGridIsExportedUnderTheCaptionAfterItsNumber)
{
    QString title;
    TComponent* grid = nullptr;
    LayerServices().ExportPrintGrid = [&](TComponent* g, QIODevice* filters, const QString& caption) {
        grid = g;
        title = caption;
        EXPECT_EQ(filters, nullptr);
        return false;
    };
    auto* item = dynamic_cast<TMenuItem*>(mixer->FindComponent("PopDefGridExport"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Caption(), "&Data Export / Print");
    item->Click();
    LayerServices().ExportPrintGrid = nullptr;
    EXPECT_EQ(grid, mixer->DBGridMix());
    EXPECT_EQ(title, "Data Mixer");
}

TEST_F(MixerWindowTest, TheMixFollowsItsSources)
{
    insert("Orders", "QTY");
    insert("Names", "NAME");
    tick("CUST");
    mixer->BtnDataMix()->Click();
    ASSERT_EQ(mixes(), 1);

    // A change of a dataset no column uses mixes nothing; one of a source does.
    auto* other = openQuery("Names 2", "NAMES", "ID");
    BroadcastDataChanged(other, *other->QueryMaster());
    EXPECT_EQ(mixes(), 1);
    execute("UPDATE ORDERS SET QTY = 30 WHERE ID = 3");
    ASSERT_TRUE(orders->QueryMaster()->ApplySQL(true));
    BroadcastDataChanged(orders, *orders->QueryMaster());
    EXPECT_EQ(mixes(), 2);
    EXPECT_EQ(result(), (QStringList{"A,30,Ann", "B,2,", "C,,Carl"}));

    // A source closed for the moment keeps its columns.
    names->QueryMaster()->Close();
    BroadcastDataChanged(orders, *orders->QueryMaster());
    EXPECT_EQ(columns(), (QStringList{"Orders.QTY=QTY", "Names.NAME=NAME"}));
    ASSERT_TRUE(names->QueryMaster()->ApplySQL(true));

    EXPECT_EQ(mixes(), 3); // the change above mixed once more

    // The source closes: its columns go and the rest is mixed again; a
    // window whose caption only starts like the source's keeps its own.
    insert("Names 2", "ID", "N2ID");
    closeWindow(names);
    EXPECT_EQ(mixer->CBDataSrc()->Items()->toQStringList(), (QStringList{"Orders", "Names 2"}));
    EXPECT_EQ(columns(), (QStringList{"Orders.QTY=QTY", "Names 2.ID=N2ID"}));
    EXPECT_EQ(mixes(), 4);
    EXPECT_EQ(result(), (QStringList{"A,30,1", "B,2,", "C,,2"}));
}

TEST_F(MixerWindowTest, AWindowReopenedUnderItsCaptionKeepsItsColumns)
{
    insert("Orders", "QTY");
    insert("Names", "NAME");
    tick("CUST");
    mixer->BtnDataMix()->Click();
    ASSERT_EQ(mixes(), 1);

    // Closed and opened again in one go, as reverting a window does.
    execute("UPDATE NAMES SET NAME = 'Anna' WHERE ID = 1");
    names->Close();
    TFormNVXChildQuery* again = openQuery("Names", "NAMES", "ID");
    processEvents();
    EXPECT_EQ(columns(), (QStringList{"Orders.QTY=QTY", "Names.NAME=NAME"}));
    EXPECT_EQ(mixer->ListViewFields()->Item(1)->Data(), again->QueryMaster());
    EXPECT_EQ(mixer->TickedKeys(), QStringList{"CUST"});
    EXPECT_EQ(mixes(), 2);
    EXPECT_EQ(result(), (QStringList{"A,3,Anna", "B,2,", "C,,Carl"}));
    // The source chosen in the list is the reopened window's.
    EXPECT_EQ(mixer->CBDataSrc()->GetText(), "Names");
    EXPECT_EQ(mixer->CurrentSource(), again->QueryMaster());
}

TEST_F(MixerWindowTest, TwoWindowsFeedingEachOtherStopAtTheSecondVisit)
{
    insert("Orders", "QTY");
    tick("CUST");
    mixer->BtnDataMix()->Click();
    ASSERT_EQ(mixes(), 1);

    // Calculated fields over the mix; the mixer then takes a column of theirs.
    auto* calc = special<TFormNVXChildCalcFields>("TFormNVXChildCalcFields");
    ASSERT_NE(calc, nullptr);
    auto calculations = [&] { return listener->changesOf(*calc->TableMaster()); };
    choose(calc->CBDataSrc(), "1 - Data Mixer->Resulting Series");
    calc->EditFldName()->SetText("CUST");
    calc->BtnInsert()->Click();
    calc->EditFldName()->SetText("TWICE");
    calc->EditFunc()->SetText("QTY * 2");
    calc->BtnInsert()->Click();
    calc->BtnCalculate()->Click();
    ASSERT_EQ(calculations(), 1);
    ASSERT_EQ(mixes(), 1); // the mixer does not use the calculation yet
    listener->clear();

    mixer->RefreshDataSources();
    insert("1 - Calculated Fields->Calculated Fields", "TWICE");
    mixer->BtnDataMix()->Click();
    // Mix -> calculation -> mix again refused: each ran once.
    EXPECT_EQ(mixes(), 1);
    EXPECT_EQ(calculations(), 1);
    EXPECT_EQ(result(), (QStringList{"A,3,6", "B,2,4"}));
}

TEST_F(MixerWindowTest, SchemeRecordKeepsColumnsTicksAndTableAndDropsVanishedSources)
{
    insert("Orders", "QTY", "Amount");
    insert("Names", "NAME");
    tick("CUST");
    tick("ID", false);
    mixer->BtnDataMix()->Click();

    QBuffer record;
    record.open(QIODevice::ReadWrite);
    mixer->SaveState(record);
    // The third block: the result table's definitions.
    const QByteArray bytes = record.data();
    const QByteArray defs("CUST|1#32\r\nAmount|3#0\r\nNAME|1#21\r\n");
    EXPECT_TRUE(bytes.endsWith(QByteArray(1, char(defs.size())) + QByteArray(3, '\0') + defs));
    // The ticks are back on the saver's list, without marks.
    EXPECT_EQ(mixer->CLBKey()->Items()->toQStringList(), (QStringList{"ID", "CUST"}));
    EXPECT_EQ(mixer->TickedKeys(), QStringList{"CUST"});

    auto* copy = special<TFormNVXChildMixer>("TFormNVXChildMixer");
    record.seek(0);
    copy->LoadState(record);
    EXPECT_TRUE(record.atEnd());
    TListView* view = copy->ListViewFields();
    ASSERT_EQ(view->ItemCount(), 2);
    EXPECT_EQ(view->Item(0)->Caption(), "Orders");
    EXPECT_EQ(view->Item(0)->SubItems(), (QStringList{"QTY", "Amount"}));
    EXPECT_EQ(view->Item(0)->Data(), orders->QueryMaster());
    EXPECT_EQ(view->Item(1)->Data(), names->QueryMaster());
    EXPECT_EQ(copy->CLBKey()->Items()->toQStringList(), (QStringList{"ID", "CUST"}));
    EXPECT_EQ(copy->TickedKeys(), QStringList{"CUST"});
    EXPECT_EQ(fieldNames(*copy->TableMaster()), (QStringList{"CUST", "Amount", "NAME"}));
    EXPECT_EQ(rows(*copy->TableMaster()), QStringList{}); // nothing is mixed on loading

    // A source that is not open any more loses its columns on loading.
    closeWindow(names);
    auto* third = special<TFormNVXChildMixer>("TFormNVXChildMixer");
    record.seek(0);
    third->LoadState(record);
    ASSERT_EQ(third->ListViewFields()->ItemCount(), 1);
    EXPECT_EQ(third->ListViewFields()->Item(0)->Caption(), "Orders");
}

} // namespace
