// The statistics window driven as a user drives it: a statistic of one and
// of two arguments, an argument that does not parse, following the source,
// and its scheme record.
#include "MixWinFixture.h"

#include "platform/classlib/Exceptions.h"

#include "analysis/DBStatis.h"
#include "analysis/mixwin/FChlStat.h"
#include "core/childwin/MainServices.h"
#include "datasets/EnhQuery.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/StdCtrls.h"

#include <QBuffer>
#include <QListWidget>

namespace {

constexpr int kCorrelation = 3;
constexpr int kMaximum = 8;
constexpr int kSum = 17;

class StatisticsWindowTest : public MixWinTest {
protected:
    void SetUp() override
    {
        MixWinTest::SetUp();
        orders = openQuery("Orders", "ORDERS", "ID");
        stat = special<TFormNVXChildStatistics>("TFormNVXChildStatistics");
        ASSERT_NE(stat, nullptr);
        choose(stat->CBDataSrc(), "Orders");
    }
    void clickField(const QString& name)
    {
        TListBox* fields = stat->ListBoxFields();
        const int row = fields->Items()->IndexOf(name);
        ASSERT_GE(row, 0);
        fields->SetItemIndex(row);
        emit fields->itemClicked(fields->item(row));
    }
    QString result() const { return stat->EditResult()->GetText(); }

    TFormNVXChildQuery* orders = nullptr;
    TFormNVXChildStatistics* stat = nullptr;
};

TEST_F(StatisticsWindowTest, StatisticsOfOneAndTwoArgumentsAndErrors)
{
    EXPECT_EQ(stat->Caption(), "1 - Statistics");
    EXPECT_EQ(stat->KindCode, 36);
    EXPECT_FALSE(stat->EditArg2()->isEnabled());

    choose(stat->CBFunction(), kSum);
    EXPECT_FALSE(stat->EditArg2()->isEnabled());
    clickField("QTY");
    EXPECT_EQ(stat->EditArg1()->GetText(), "QTY "); // the blank makes it an expression
    stat->BtnCalc()->Click();
    EXPECT_EQ(result(), "6");
    EXPECT_EQ(stat->DBStatistiCalc()->Parms().Parms(0)->Func, "QTY ");

    // Two arguments are kept apart by " | ".
    choose(stat->CBFunction(), kCorrelation);
    EXPECT_TRUE(stat->EditArg2()->isEnabled());
    stat->EditArg2Click(stat->EditArg2());
    clickField("ID");
    stat->BtnCalc()->Click();
    EXPECT_EQ(stat->DBStatistiCalc()->Parms().Parms(0)->Func, "QTY  | ID ");
    EXPECT_FALSE(result().isEmpty());
    EXPECT_NE(result(), TFormNVXChildStatistics::kErrorText);

    // An argument that does not parse shows the error, also after another conversion.
    choose(stat->CBFunction(), kMaximum);
    stat->EditArg1()->SetText("QTY * (");
    stat->BtnCalc()->Click();
    EXPECT_EQ(result(), "Error!");
    choose(stat->CBConvert(), 1);
    EXPECT_EQ(result(), "Error!");

    // A math error alone still gives a result text.
    stat->EditArg1()->SetText("QTY / 0");
    stat->BtnCalc()->Click();
    EXPECT_NE(result(), "Error!");
}

TEST_F(StatisticsWindowTest, TheResultFollowsTheSource)
{
    choose(stat->CBFunction(), kMaximum);
    stat->EditArg1()->SetText("QTY");
    choose(stat->CBConvert(), 0);
    stat->BtnCalc()->Click();
    EXPECT_EQ(result(), "3");
    execute("UPDATE ORDERS SET QTY = 50 WHERE ID = 2");
    ASSERT_TRUE(orders->QueryMaster()->ApplySQL(true));
    BroadcastDataChanged(orders, *orders->QueryMaster());
    EXPECT_EQ(result(), "50");

    // Reopened under its caption: still the source, the arguments kept.
    orders->Close();
    orders = openQuery("Orders", "ORDERS", "ID");
    processEvents();
    EXPECT_EQ(stat->DBStatistiCalc()->DataSet(), orders->QueryMaster());
    EXPECT_EQ(stat->EditArg1()->GetText(), "QTY");
    stat->BtnCalc()->Click();
    EXPECT_EQ(result(), "50");

    closeWindow(orders);
    EXPECT_EQ(stat->DBStatistiCalc()->DataSet(), nullptr);
    stat->BtnCalc()->Click();
    EXPECT_EQ(result(), "");
}

// A field whose name the scheme cannot hold is refused where it is picked;
// a source whose name it cannot hold makes the scheme refuse the window,
// naming the character, instead of writing an empty block that restores
// nothing without a word.
TEST_F(StatisticsWindowTest, TextsTheSchemeCannotHoldAreRefusedNotLost)
{
    openQuery(QStringLiteral(u"Prezzi \u4EF7"), "PRICES", "ID");
    stat->RefreshDataSources();
    choose(stat->CBDataSrc(), QStringLiteral(u"Prezzi \u4EF7"));
    choose(stat->CBFunction(), kMaximum);
    clickField(QStringLiteral(u"\u4EF7\u683C"));
    EXPECT_EQ(stat->EditArg1()->GetText(), QString());
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].contains(QStringLiteral(u"\"\u4EF7\" (U+4EF7)")));
    clickField("CUST");
    EXPECT_EQ(stat->EditArg1()->GetText(), "CUST ");
    QBuffer record;
    record.open(QIODevice::ReadWrite);
    EXPECT_THROW(stat->SaveState(record), EWriteError);
    EXPECT_EQ(record.size(), 0);
}

TEST_F(StatisticsWindowTest, SchemeRecordIsFiveLinesAndNothingElseRestores)
{
    choose(stat->CBFunction(), kCorrelation);
    stat->EditArg1()->SetText("QTY");
    stat->EditArg2()->SetText("ID");
    choose(stat->CBConvert(), 2);
    QBuffer record;
    record.open(QIODevice::ReadWrite);
    stat->SaveState(record);
    const QByteArray text("Orders\r\n3\r\nQTY\r\nID\r\n2\r\n");
    EXPECT_EQ(record.data(), QByteArray(1, char(text.size())) + QByteArray(3, '\0') + text);

    auto* copy = special<TFormNVXChildStatistics>("TFormNVXChildStatistics");
    record.seek(0);
    copy->LoadState(record);
    EXPECT_EQ(copy->CBDataSrc()->GetText(), "Orders");
    EXPECT_EQ(copy->DBStatistiCalc()->DataSet(), orders->QueryMaster());
    EXPECT_EQ(copy->CBFunction()->ItemIndex(), kCorrelation);
    EXPECT_TRUE(copy->EditArg2()->isEnabled());
    EXPECT_EQ(copy->EditArg1()->GetText(), "QTY");
    EXPECT_EQ(copy->EditArg2()->GetText(), "ID");
    EXPECT_EQ(copy->CBConvert()->ItemIndex(), 2);
    EXPECT_EQ(copy->EditResult()->GetText(), ""); // nothing computed on loading

    // A record of four or six lines restores nothing (and is read whole).
    for (const QByteArray& lines : {QByteArray("Orders\r\n3\r\nQTY\r\nID\r\n"),
                                    QByteArray("Orders\r\n3\r\nQTY\r\nID\r\n2\r\nmore\r\n")}) {
        auto* other = special<TFormNVXChildStatistics>("TFormNVXChildStatistics");
        QBuffer odd;
        odd.open(QIODevice::ReadWrite);
        TFormNVXChildSources::WriteBlock(odd, lines);
        odd.seek(0);
        other->LoadState(odd);
        EXPECT_TRUE(odd.atEnd());
        EXPECT_EQ(other->CBDataSrc()->ItemIndex(), -1);
        EXPECT_EQ(other->CBFunction()->ItemIndex(), -1);
        EXPECT_EQ(other->EditArg1()->GetText(), "");
    }
}

} // namespace
