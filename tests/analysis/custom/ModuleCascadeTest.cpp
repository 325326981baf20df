// An analysis module keeping its results current: the order of the
// cascade when data change, design mode, the date range, a stored module
// read back, cycles that must end, and a close in the middle of a refresh.
#include "CustomFixture.h"

#include "analysis/DBStatis.h"
#include "analysis/DatasetMixer.h"
#include "components/pattern/PatPanel.h"
#include "datasets/EnhQuery.h"
#include "datasets/memotab/MemoTab.h"
#include "platform/chart/ChartSeries.h"
#include "platform/chart/DBChart.h"
#include "platform/classlib/DateTime.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/Menus.h"

#include <QPointer>

// Opening the query runs the whole cascade: the mixer, statistics and fields calculators, then the
// chart, then the query's own announcement.
TEST_F(CustomTest, ChangeRunsMixersStatisticsFieldsSeriesThenAnnounces)
{
    TModuleParts m = orderModule(QStringLiteral("1 - Orders"));
    // The mixer's result fields are built before the open, so the test's checks on the mixer's
    // result run against a built table.
    m.mixer->BuildResultFields();
    // Once a chart is watched, the recorder also notes that chart's point count at each
    // announcement it hears, alongside the announcing dataset's serial.
    recorder->watched = m.chart;

    m.query->Open();

    // Each result is announced as its calculator finishes, the query last;
    // the chart reads its points after the calculators, before that.
    EXPECT_EQ(recorder->serials, (QList<int>{m.mixResult->SerialId(), m.statsResult->SerialId(),
                                             m.fieldsResult->SerialId(), m.query->SerialId()}));
    // The three calculator announcements find the chart still empty; by the query's announcement
    // it holds the query's three rows.
    EXPECT_EQ(recorder->points, (QList<int>{0, 0, 0, 3}));
    EXPECT_EQ(column(*m.fieldsResult, QStringLiteral("TWICE")), (QStringList{"2", "4", "6"}));
    // Statistics over the three orders give two rows, as does the mixer below.
    EXPECT_EQ(column(*m.statsResult, QStringLiteral("TOT")), (QStringList{"4", "2"}));
    EXPECT_EQ(m.mixResult->RecordCount(), 2);

    // A sort of the query in a grid carries the change along as well.
    recorder->serials.clear();
    // Called directly with the query as sender, as a grid's sort would call it.
    m.query->AfterSort(m.query);
    // Four again: three calculator results and the query, the query still last.
    EXPECT_EQ(recorder->serials.size(), 4);
    EXPECT_EQ(recorder->serials.last(), m.query->SerialId());
}

TEST_F(CustomTest, DesignModeBlocksRefreshChangesAndClose)
{
    TModuleParts m = orderModule(QStringLiteral("1 - Orders"));
    // The QPointer turns null if the window is freed, so the test can tell a refused close from
    // one that went through.
    QPointer<TFormNVXChildCustom> window(m.window);
    window->DesignMode = true;

    // In design mode a refresh does not open the query.
    window->RefreshAll();
    EXPECT_FALSE(m.query->Active());
    // Opened by hand, the query still announces nothing, and no calculator fills its result.
    m.query->Open();
    EXPECT_TRUE(recorder->serials.isEmpty());
    EXPECT_EQ(m.fieldsResult->RecordCount(), 0);
    // The close is refused outright: the window survives, is not marked as closing and stays among
    // the main window's children.
    closeWindow(window);
    ASSERT_TRUE(window);
    EXPECT_FALSE(window->Closing);
    EXPECT_TRUE(main->MDIChildren().contains(window.data()));

    window->DesignMode = false;
    // Out of design mode the same refresh fills the results, and the next close frees the window.
    window->RefreshAll();
    EXPECT_EQ(column(*m.fieldsResult, QStringLiteral("TWICE")), (QStringList{"2", "4", "6"}));
    closeWindow(window);
    EXPECT_FALSE(window);
}

// Widths 100 and 101 sit on either side of the limit; 44 and 240 lie well outside it.
TEST_F(CustomTest, DateRangeIsUsedOnlyWhenTheDatePanelIsWiderThan100)
{
    const TDateTime untouched = EncodeDate(2000, 1, 1);
    const struct {
        int width;
        bool used;
    } cases[] = {{44, false}, {100, false}, {101, true}, {240, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        TModuleParts m = partsOf(newWindow(QStringLiteral("Dates %1").arg(c.width)));
        useSql(m.query, QStringLiteral("SELECT ID FROM ORDERS"));
        // Both defaults start at a marker date, so the test can tell whether the refresh wrote the
        // pickers' dates into the query.
        m.query->SetDefDTFrom(untouched);
        m.query->SetDefDTTo(untouched);
        // The width is set before Prepare, which is where the pickers get enabled or left
        // disabled.
        m.window->PatPanelDTPick()->SetWidth(c.width);
        m.window->Prepare();

        EXPECT_EQ(m.window->DTPickBeg()->Enabled(), c.used);
        EXPECT_EQ(m.window->DTPickEnd()->Enabled(), c.used);
        // The refresh button is enabled in every case; only the pickers depend on the width.
        EXPECT_TRUE(m.window->BtnRefresh()->Enabled());
        // Times of day are added on purpose: 18:00 on the first day and 06:00 on the second.
        m.window->DTPickBeg()->SetDateTime(EncodeDate(2024, 3, 2) + 0.75);
        m.window->DTPickEnd()->SetDateTime(EncodeDate(2024, 3, 3) + 0.25);
        m.window->RefreshAll();

        EXPECT_TRUE(m.query->Active());
        // Only the date part reaches the query: 2024-03-02 18:00 is stored as 2024-03-02, and the
        // marker stays when the pickers are unused.
        EXPECT_EQ(m.query->DefDTFrom(), c.used ? EncodeDate(2024, 3, 2) : untouched);
        EXPECT_EQ(m.query->DefDTTo(), c.used ? EncodeDate(2024, 3, 3) : untouched);
    }
}

TEST_F(CustomTest, StoredModuleReadsBackIntoAFreshWindowAndRefreshes)
{
    TModuleParts m = orderModule(QStringLiteral("1 - Orders"));
    m.window->DesignMode = true; // never stored
    const QByteArray stored = m.window->WriteDefinition();
    m.window->DesignMode = false;
    // The original is closed before the read, so the copy cannot lean on any part of it.
    closeWindow(m.window);

    TFormNVXChildCustom* copy = newWindow(QStringLiteral("2 - Orders"));
    // The definition is read into a window with another caption; parts are then found by name
    // through partsOf.
    copy->ReadDefinition(stored);
    TModuleParts c = partsOf(copy);
    ASSERT_TRUE(c.query && c.fields && c.fieldsResult && c.stats && c.statsResult && c.mixer && c.mixResult
                && c.chart);
    EXPECT_FALSE(copy->DesignMode);
    // The events and menus stored by name bind to the fresh window's own.
    EXPECT_EQ(c.query->AfterOpen.handlerName(), QStringLiteral("QueryAfterOpen"));
    EXPECT_EQ(c.fields->OnAfterCalc.handlerName(), QStringLiteral("CalcAfterCalc"));
    EXPECT_EQ(c.chart->PopupMenu(), copy->PopupMenuDefGraph());

    // The kind code is set by hand before Prepare; the refresh button is then checked as enabled
    // after Prepare.
    copy->KindCode = TFormNVXChildCustom::kKindCode;
    copy->Prepare();
    EXPECT_TRUE(copy->BtnRefresh()->Enabled());
    // A click on the refresh button refreshes and leaves the button enabled again afterwards.
    copy->BtnRefreshClick(copy);
    EXPECT_TRUE(copy->BtnRefresh()->Enabled());

    EXPECT_EQ(column(*c.fieldsResult, QStringLiteral("TWICE")), (QStringList{"2", "4", "6"}));
    EXPECT_EQ(column(*c.statsResult, QStringLiteral("TOT")), (QStringList{"4", "2"}));
    EXPECT_EQ(c.mixResult->RecordCount(), 2);
    // The read-back chart's second series is filled with the query's three rows.
    EXPECT_EQ(c.chart->Series(1)->Count(), 3);
}

TEST_F(CustomTest, CalculatorOverItsOwnResultStopsAtTheSecondVisit)
{
    TModuleParts m = partsOf(newWindow(QStringLiteral("1 - Loop")));
    useSql(m.query, QStringLiteral("SELECT ID, QTY FROM ORDERS"));
    m.fieldsResult->SetCaption(QStringLiteral("Calc"));
    // The calculator both reads from and writes to the same table, so each calculation changes its
    // own input.
    m.fields->SetDataSet(m.fieldsResult);
    m.fields->SetResultTable(m.fieldsResult);
    m.fields->Functions()->Add(QStringLiteral("ID=0[]3") + QChar(0xA7) + QStringLiteral("0#0"));
    m.window->Prepare();

    // Exactly one announcement: the calculation that its own result change would start again is
    // not run a second time.
    m.fields->Calculate();

    EXPECT_EQ(recorder->serials, (QList<int>{m.fieldsResult->SerialId()}));
}

TEST_F(CustomTest, ModulesUsingEachOtherAsExternalSourceStop)
{
    auto module = [this](const char* caption, const char* result) {
        TFormNVXChildCustom* w = newWindow(QString::fromLatin1(caption));
        // The second argument sets the result's caption, which is what other modules list; the
        // component itself is found below as "ResExt".
        useExternSource(w, QString::fromLatin1(result));
        return w;
    };
    TFormNVXChildCustom* a = module("1 - A", "ResA");
    TFormNVXChildCustom* b = module("2 - B", "ResB");
    a->Prepare();
    b->Prepare();
    // A's list is refilled once both modules are prepared, before either list is checked.
    a->RefreshExternSources();
    ASSERT_EQ(items(a->CBExternDataSrc()), (QStringList{"2 - B - ResB"}));
    ASSERT_EQ(items(b->CBExternDataSrc()), (QStringList{"1 - A - ResA"}));

    choose(a->CBExternDataSrc(), 0);
    // Cleared after A's choice, so only what B's choice sets off is counted.
    recorder->serials.clear();
    choose(b->CBExternDataSrc(), 0);

    // B's result changes once, A's once from it (heard first: A hears B's
    // broadcast before the recorder does), and A's change stops at B: two
    // broadcasts, no more.
    const auto serialOf = [](TFormNVXChildCustom* w) {
        return dynamic_cast<TDataSet*>(w->FindComponent(QStringLiteral("ResExt")))->SerialId();
    };
    // B's result, then A's: A's recalculation runs inside B's broadcast, before the recorder sees
    // it.
    EXPECT_EQ(recorder->serials, (QList<int>{serialOf(a), serialOf(b)}));
    EXPECT_EQ(a->ExternDataSet(), b->FindComponent(QStringLiteral("ResExt")));
}

TEST_F(CustomTest, ClosedDuringARefreshTheWindowStopsAndGoesAfterwards)
{
    TModuleParts m = orderModule(QStringLiteral("1 - Orders"));
    // A second query owned by the window, which the refresh would reach only after the first
    // query's results.
    auto* second = new TEnhQuery(m.window);
    second->SetName(QStringLiteral("QuerySecond"));
    useSql(second, QStringLiteral("SELECT ID FROM ORDERS"));
    QPointer<TFormNVXChildCustom> window(m.window);
    // The user closes the window while the first query's results are computed.
    recorder->onChange = [window] {
        if (window && !window->Closing)
            window->Close();
    };

    window->RefreshAll();

    // The window must outlive the RefreshAll call that was closing it; freeing it then would leave
    // the refresh on a dead object.
    ASSERT_TRUE(window) << "freed while its refresh was still running";
    EXPECT_TRUE(window->Closing);
    // The refresh stops at the close, so the second query is never opened.
    EXPECT_FALSE(second->Active());
    // The freeing is deferred and only happens once events are processed.
    processEvents();
    EXPECT_FALSE(window);
}

TEST_F(CustomTest, F5RefreshesOnceTheWindowIsPrepared)
{
    TModuleParts m = partsOf(newWindow(QStringLiteral("1 - Keys")));
    useSql(m.query, QStringLiteral("SELECT ID FROM ORDERS"));
    constexpr quint16 kF5 = 0x74;
    quint16 key = kF5;
    // Before Prepare the key leaves the query closed.
    m.window->FormKeyDown(m.window, key, 0);
    EXPECT_FALSE(m.query->Active()) << "the refresh button is not enabled before Prepare";

    m.window->Prepare();
    key = kF5;
    m.window->FormKeyDown(m.window, key, 0);
    EXPECT_TRUE(m.query->Active());
    // A handled F5 is set to zero, so it goes no further.
    EXPECT_EQ(key, 0);
}
