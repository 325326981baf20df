// The graph window driven as a user drives it, over SQLite data shown by
// other child windows: choosing a source and adding graphs, paging, the
// broadcast (closing sources, changed data), window schemes and saving.
#include "DbTestSupport.h"
#include "NullMainServices.h"

#include "analysis/graph/FChlGraph.h"
#include "components/pattern/PatPanel.h"
#include "core/CoreClasses.h"
#include "core/childwin/WindowSources.h"
#include "components/trees/ListView.h"
#include "datasets/EnhQuery.h"
#include "platform/chart/ChartSeries.h"
#include "platform/chart/DBChart.h"
#include "platform/classlib/ComponentStream.h"
#include "platform/classlib/ScriptedUiService.h"
#include "platform/classlib/Variant.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/Menus.h"
#include "platform/controls/RangeControls.h"
#include "platform/controls/RegisterControls.h"
#include "platform/controls/StdCtrls.h"
#include "components/trees/RegisterTrees.h"
#include "components/controls/RegisterSmallControls.h"

#include <QBuffer>
#include <any>
#include <functional>
#include <map>
#include <QCoreApplication>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

// A main window with an MDI area: it finds windows and datasets by
// caption and passes broadcasts on, as the program's does.
class Services : public NullMainServices {
public:
    // The services object owns the MDI area, and child windows are found through its subwindow
    // list.
    QMdiArea area;
    // The override is const yet hands out a mutable area, hence the cast.
    QMdiArea* MdiArea() const override { return const_cast<QMdiArea*>(&area); }
    // Lists the child windows in the MDI area in subwindow order, skipping any subwindow whose
    // widget is not a child window.
    std::vector<TFormNVXChildVoid*> windows() const
    {
        std::vector<TFormNVXChildVoid*> out;
        for (QMdiSubWindow* sub : area.subWindowList())
            if (auto* w = dynamic_cast<TFormNVXChildVoid*>(sub->widget()))
                out.push_back(w);
        return out;
    }
    // Every listed window, the sender included, receives the notice.
    void BroadcastNotify(TComponent* sender, const QString& action, const Variant& parms) override
    {
        for (TFormNVXChildVoid* w : windows())
            w->AppNotify(sender, action, parms);
    }
    // Captions compare case-insensitively, and the first match in subwindow order wins.
    TFormNVXChildVoid* FindChildByCaption(const QString& caption) override
    {
        for (TFormNVXChildVoid* w : windows())
            if (w->Caption().compare(caption, Qt::CaseInsensitive) == 0)
                return w;
        return nullptr;
    }
    // A name is a window caption, optionally followed by "->" and a query caption. For example, "1
    // - Data Mixer->Master" finds the window "1 - Data Mixer" and its query captioned "Master".
    // Without an arrow, the window's first query is returned. The query caption is compared
    // exactly.
    TDataSet* FindDataSet(const QString& name) override
    {
        const qsizetype arrow = name.indexOf(QStringLiteral("->"));
        TFormNVXChildVoid* w = FindChildByCaption(arrow < 0 ? name : name.left(arrow));
        if (!w)
            return nullptr;
        for (int i = 0; i < w->ComponentCount(); ++i)
            if (auto* q = dynamic_cast<TEnhQuery*>(w->Components(i)))
                if (arrow < 0 || q->Caption() == name.mid(arrow + 2))
                    return q;
        return nullptr;
    }
};

class GraphWindow : public SqliteFixture {
protected:
    // Registration runs once for the whole suite, before any window is built or read from a
    // stream.
    static void SetUpTestSuite()
    {
        registerClasslibClasses();
        registerControlClasses();
        registerTreeClasses();
        registerSmallControlClasses();
        TClassRegistry::registerClass<TEnhQuery>();
        registerCoreClasses();
        registerChildWinClasses();
        registerPatternClasses();
        registerGraphClasses();
    }

    void SetUp() override
    {
        SqliteFixture::SetUp();
        // Ten rows: row i is named ci, with area i, people i*1000, born 40000+i and died 40010+i.
        // So c1 has died 40011 and c10 has area 10.
        exec(QStringLiteral("CREATE TABLE country (name TEXT, area REAL, people REAL, born REAL, died REAL)"));
        for (int i = 1; i <= 10; ++i)
            exec(QStringLiteral("INSERT INTO country VALUES ('c%1', %1, %2, %3, %4)")
                     .arg(i)
                     .arg(i * 1000)
                     .arg(40000 + i)
                     .arg(40010 + i));
        // Windows made from here on reach sources and broadcasts through this fixture's services.
        setMainServices(&services);
    }

    void TearDown() override
    {
        // The remaining windows are deleted while the services are still set.
        for (TFormNVXChildVoid* w : services.windows())
            delete w;
        setMainServices(nullptr);
        SqliteFixture::TearDown();
    }

    // A child window showing a query under the caption "Master".
    TFormNVXChildVoid* sourceWindow(const QString& caption, const QString& sql = QStringLiteral("SELECT * FROM country"))
    {
        auto* w = new TFormNVXChildVoid;
        w->SetCaption(caption);
        auto* q = new TEnhQuery(w);
        // QueryMaster is the name queryOf looks up.
        q->SetName(QStringLiteral("QueryMaster"));
        q->SetCaption(QStringLiteral("Master"));
        q->SetDatabaseName(QStringLiteral("TESTDB"));
        q->SQL()->SetText(sql);
        // The query is opened before Prepare, so the window is announced with an open dataset.
        q->Open();
        w->Prepare(); // announces the window ("OPEN"), as the main window has it do
        return w;
    }

    static TEnhQuery* queryOf(TFormNVXChildVoid* w)
    {
        return dynamic_cast<TEnhQuery*>(w->FindComponent(QStringLiteral("QueryMaster")));
    }

    TFormNVXChildGraphic* graphWindow()
    {
        auto* g = new TFormNVXChildGraphic;
        g->SetCaption(QStringLiteral("1 - Generic Graph"));
        // Fills the source list from the windows present now; a window made later appears only
        // through a broadcast or another refresh.
        g->RefreshDataSources();
        return g;
    }

    // As the user does it: picks the source, the fields and the type, then Add.
    static void addGraph(TFormNVXChildGraphic* g, const QString& source, int typeIndex, const QString& entity,
                         const QString& value1, const QString& value2 = QString())
    {
        // In Qt, setCurrentIndex alone does not emit activated, so the signal is emitted by hand,
        // as a user's choice would emit it.
        auto pick = [](TComboBox* combo, const QString& text) {
            const int i = combo->Items()->IndexOf(text);
            ASSERT_GE(i, 0) << text.toStdString();
            combo->setCurrentIndex(i);
            emit combo->activated(i);
        };
        // The source is picked first, because the field lists are filled from the chosen source.
        pick(g->CBDataSrc(), source);
        pick(g->CBFieldObj(), entity);
        pick(g->CBFieldVal1(), value1);
        if (!value2.isEmpty())
            pick(g->CBFieldVal2(), value2);
        // The type list index is the type number minus one: index 1 gives bars, 3 an area, 5 a pie
        // and 7 a Gantt.
        g->ListViewGrfType()->SetSelected(g->ListViewGrfType()->Item(typeIndex));
        // Insert adds one list item and one series for the picked source.
        g->BtnInsert()->click();
    }

    Services services;
};

// A name belongs to a caption only when it equals the caption or continues with "->" right after
// it. A longer number ("11 -") or extra text before the arrow ("Mixer 2") fails, and an empty
// caption matches nothing.
TEST(GraphSources, ACaptionMatchesItselfOrItselfWithArrowOnly)
{
    const struct {
        const char* name;
        const char* caption;
        bool belongs;
    } cases[] = {
        {"1 - Data Mixer", "1 - Data Mixer", true},
        {"1 - Data Mixer->Resulting Series", "1 - Data Mixer", true},
        {"11 - Data Mixer", "1 - Data Mixer", false},
        {"11 - Data Mixer->Resulting Series", "1 - Data Mixer", false},
        {"1 - Data Mixer 2->Master", "1 - Data Mixer", false},
        {"[Tab] DB.Country", "[Tab] DB.Country", true},
        {"[Tab] DB.Country2", "[Tab] DB.Country", false},
        {"1 - Data Mixer", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SourceOfCaption(QString::fromLatin1(c.name), QString::fromLatin1(c.caption)), c.belongs)
            << c.name << " / " << c.caption;
}

TEST_F(GraphWindow, AddsAGraphAndPagesThroughItsPoints)
{
    sourceWindow(QStringLiteral("1 - Data Mixer"));
    TFormNVXChildGraphic* g = graphWindow();
    // One source window with one query gives one entry: the window caption and the query caption
    // joined by "->".
    ASSERT_EQ(g->CBDataSrc()->Items()->Count(), 1);
    EXPECT_EQ(g->CBDataSrc()->Items()->Strings(0), QStringLiteral("1 - Data Mixer->Master"));

    addGraph(g, QStringLiteral("1 - Data Mixer->Master"), 1, QStringLiteral("name"), QStringLiteral("area"));
    TListView* list = g->ListViewGraph();
    ASSERT_EQ(list->ItemCount(), 1);
    EXPECT_EQ(list->Item(0)->Caption(), QStringLiteral("1 - Data Mixer->Master"));
    // The sub-items are the type name, the entity, value1 and an empty value2.
    EXPECT_EQ(list->Item(0)->SubItems(),
              QStringList({QStringLiteral("Bars"), QStringLiteral("name"), QStringLiteral("area"), QString()}));
    EXPECT_TRUE(list->Item(0)->Checked());
    TDBChart* chart = g->DBChart();
    ASSERT_EQ(chart->SeriesCount(), 1);
    TChartSeries* s = chart->Series(0);
    EXPECT_NE(dynamic_cast<TBarSeries*>(s), nullptr);
    EXPECT_EQ(s->Title(), QStringLiteral("1 - Data Mixer->Master"));
    EXPECT_TRUE(s->Active());
    EXPECT_TRUE(s->ColorEachPoint());
    // All ten rows are loaded while no page size is set, and the tenth label is c10.
    EXPECT_EQ(s->Count(), 10);
    EXPECT_EQ(s->Points()[9].label, QStringLiteral("c10"));
    EXPECT_EQ(chart->BottomAxis()->Title()->Caption(), QStringLiteral("name"));
    EXPECT_EQ(chart->LeftAxis()->Title()->Caption(), QStringLiteral("area"));

    g->PageControl()->setCurrentIndex(1); // the Graph page refreshes the series
    g->TrackBarPPP()->setValue(3);       // the user drags the points per page
    EXPECT_EQ(chart->MaxPointsPerPage(), 3);
    // Ten points at three per page split as 3+3+3+1, so four pages, and the series holds only the
    // current page's points.
    EXPECT_EQ(g->ScrollBarPage()->Max(), 4);
    EXPECT_EQ(s->Count(), 3);
    // The last page holds one point, row c10 with area 10.
    g->ScrollBarPage()->setValue(4);
    EXPECT_EQ(chart->Page(), 4);
    ASSERT_EQ(s->Count(), 1);
    EXPECT_EQ(s->Points()[0].y, 10);
    g->TrackBarPPP()->setValue(0); // every point on one page
    EXPECT_EQ(g->ScrollBarPage()->Max(), 1);
    EXPECT_EQ(s->Count(), 10);

    // Something is drawn: the bars' colours appear in the picture.
    const QImage picture = chart->ToImage(QSize(300, 200));
    // Every third pixel is sampled; more than five distinct colours shows that more than the
    // background was painted.
    QSet<QRgb> colours;
    for (int y = 0; y < picture.height(); y += 3)
        for (int x = 0; x < picture.width(); x += 3)
            colours.insert(picture.pixel(x, y));
    EXPECT_GT(colours.size(), 5);

    // Unticking a graph deactivates its series; Delete removes both.
    list->Item(0)->SetChecked(false);
    // The list's click handler is called by hand after unticking, as a user's click on the list
    // would trigger it.
    g->ListViewGraphClick(list);
    EXPECT_FALSE(s->Active());
    list->SetSelected(list->Item(0));
    // Delete acts on the selected item and frees its series with it.
    g->BtnDelete()->click();
    EXPECT_EQ(list->ItemCount(), 0);
    EXPECT_EQ(chart->SeriesCount(), 0);
}

// Sources listed before and after the chosen one: whichever goes, the list
// still shows the chosen source, and a graph added draws that source's rows
// under its name.
TEST_F(GraphWindow, ASourceListThatLosesAnItemKeepsTheChosenSource)
{
    // Each case closes one of three sources and keeps another one chosen. Together they cover
    // removal before the choice, removal after it, and removal of the first entry while the last
    // is chosen.
    const struct {
        const char* closed;
        const char* chosen;
    } cases[] = {
        {"Alpha", "Beta"},  // an item before the chosen one
        {"Gamma", "Beta"},  // an item after it
        {"Alpha", "Gamma"}, // the first, the last chosen
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.closed) + " closed, " + c.chosen + " chosen");
        std::map<QString, TFormNVXChildVoid*> windows;
        const struct {
            const char* caption;
            int most;
        } sources[] = {{"Alpha", 2}, {"Beta", 5}, {"Gamma", 8}};
        for (const auto& src : sources)
            windows[QString::fromLatin1(src.caption)] =
                sourceWindow(QString::fromLatin1(src.caption),
                             QStringLiteral("SELECT * FROM country WHERE area <= %1").arg(src.most));
        TFormNVXChildGraphic* g = graphWindow();
        const QString chosen = QString::fromLatin1(c.chosen) + QStringLiteral("->Master");
        const int index = g->CBDataSrc()->Items()->IndexOf(chosen);
        ASSERT_GE(index, 0);
        g->CBDataSrc()->setCurrentIndex(index);
        emit g->CBDataSrc()->activated(index);
        TFormNVXChildVoid* closing = windows[QString::fromLatin1(c.closed)];
        // The closing window's CLOSE is broadcast before the window is deleted, and then deferred
        // events run.
        services.BroadcastNotify(closing, QStringLiteral("CLOSE"), Variant::Null());
        delete closing;
        QCoreApplication::processEvents();

        EXPECT_EQ(g->CBDataSrc()->GetText(), chosen);
        // The current source is still the chosen window's query, not the neighbour that moved into
        // its index.
        EXPECT_EQ(g->CurrentSource(), queryOf(windows[QString::fromLatin1(c.chosen)]));
        addGraph(g, chosen, 1, QStringLiteral("name"), QStringLiteral("area"));
        ASSERT_EQ(g->ListViewGraph()->ItemCount(), 1);
        EXPECT_EQ(g->ListViewGraph()->Item(0)->Caption(), chosen);
        ASSERT_EQ(g->DBChart()->SeriesCount(), 1);
        EXPECT_EQ(g->DBChart()->Series(0)->Title(), chosen);
        const int rows = QString::fromLatin1(c.chosen) == QLatin1String("Beta") ? 5 : 8;
        EXPECT_EQ(g->DBChart()->Series(0)->Count(), rows);

        // The closed window was already deleted, so only the others are freed here.
        delete g;
        for (auto& [caption, w] : windows)
            if (w != closing)
                delete w;
    }
}

// The graph window reads a stored definition of itself (as a fuzzed one):
// the designed components go without their handlers calling into a chart
// that is gone, and the window works with the components read.
TEST_F(GraphWindow, ReadsItsOwnDefinitionWithoutCallingIntoFreedParts)
{
    sourceWindow(QStringLiteral("1 - Data Mixer"));
    TFormNVXChildGraphic* g = graphWindow();
    addGraph(g, QStringLiteral("1 - Data Mixer->Master"), 1, QStringLiteral("name"), QStringLiteral("area"));
    g->PageControl()->setCurrentIndex(1); // the Graph page: freeing the pages changes it
    const QByteArray definition = g->WriteDefinition();
    // The window reads the definition it just wrote into itself, replacing its designed components
    // in place.
    g->ReadDefinition(definition);
    ASSERT_NE(g->DBChart(), nullptr);
    ASSERT_NE(g->CBDataSrc(), nullptr);
    // The accessor returns the component just read, the same one found by name.
    EXPECT_EQ(g->CBDataSrc(), g->FindComponent(QStringLiteral("CBDataSrc")));
    // Both refreshes must work on the components read.
    g->RefreshSeries();
    g->RefreshDataSources();
    EXPECT_EQ(g->CBDataSrc()->Items()->toQStringList(), QStringList{"1 - Data Mixer->Master"});
    g->PageControl()->setCurrentIndex(0);
    // The list and the chart are in step, and the parts read work: a graph
    // added draws, and unticking it deactivates its series.
    EXPECT_EQ(g->ListViewGraph()->ItemCount(), g->DBChart()->SeriesCount());
    // Both are emptied, so the graph added next is the only one.
    g->ListViewGraph()->ClearItems();
    g->DBChart()->FreeAllSeries();
    addGraph(g, QStringLiteral("1 - Data Mixer->Master"), 1, QStringLiteral("name"), QStringLiteral("area"));
    ASSERT_EQ(g->ListViewGraph()->ItemCount(), 1);
    ASSERT_EQ(g->DBChart()->SeriesCount(), 1);
    EXPECT_EQ(g->DBChart()->Series(0)->Count(), 10);
    g->ListViewGraph()->Item(0)->SetChecked(false);
    g->ListViewGraphClick(g->ListViewGraph());
    EXPECT_FALSE(g->DBChart()->Series(0)->Active());
    delete g;
}

// The main window refreshes the source lists of dependent windows through
// the published handler "RefreshDataSources".
TEST_F(GraphWindow, PublishesRefreshDataSourcesForTheMainWindow)
{
    // The refresh ran before the late window existed, so the list starts empty.
    TFormNVXChildGraphic* g = graphWindow();
    EXPECT_EQ(g->CBDataSrc()->Items()->Count(), 0);
    // This window is built after the refresh and never goes through Prepare, so no OPEN broadcast
    // names it.
    auto* w = new TFormNVXChildVoid;
    w->SetCaption(QStringLiteral("Late"));
    auto* q = new TEnhQuery(w);
    q->SetCaption(QStringLiteral("Master"));
    (void)q; // never announced: only the refresh finds it
    // The handler is stored as a std::any holding a std::function that takes the sender; the
    // pointer form of any_cast gives null if the stored type differs.
    const std::any* handler = g->findHandler(QStringLiteral("RefreshDataSources"));
    ASSERT_NE(handler, nullptr);
    const auto* call = std::any_cast<std::function<void(TObject*)>>(handler);
    ASSERT_NE(call, nullptr);
    (*call)(g);
    // The refresh lists the late window as its caption, "->", and its query caption.
    EXPECT_EQ(g->CBDataSrc()->Items()->toQStringList(), QStringList{"Late->Master"});
}

TEST_F(GraphWindow, ThePageBarGetsItsEndOnceTheFirstPageIsShown)
{
    exec(QStringLiteral("CREATE TABLE many (name TEXT, value REAL)"));
    // A recursive query makes 300000 rows named n1 to n300000, each with a value equal to its
    // number.
    exec(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 300000) "
                        "INSERT INTO many SELECT 'n' || x, x FROM c"));
    sourceWindow(QStringLiteral("1 - Data Mixer"), QStringLiteral("SELECT * FROM many"));
    TFormNVXChildGraphic* g = graphWindow();
    addGraph(g, QStringLiteral("1 - Data Mixer->Master"), 6, QStringLiteral("name"), QStringLiteral("value"));
    // Ten points per page.
    g->TrackBarPPP()->setValue(10);
    EXPECT_EQ(g->DBChart()->Series(0)->Count(), 10);
    // The rows are not counted before the page is shown: one more page at first.
    EXPECT_EQ(g->ScrollBarPage()->Max(), 2);
    QCoreApplication::processEvents();
    // Once events run, the rows are counted: 300000 rows at 10 per page gives 30000 pages.
    EXPECT_EQ(g->ScrollBarPage()->Max(), 30000);
    g->ScrollBarPage()->setValue(30000);
    ASSERT_EQ(g->DBChart()->Series(0)->Count(), 10);
    // The last page's tenth point is row 300000, with value 300000.
    EXPECT_EQ(g->DBChart()->Series(0)->Points()[9].y, 300000);
}

TEST_F(GraphWindow, NothingIsAddedWithoutSourceOrType)
{
    sourceWindow(QStringLiteral("1 - Data Mixer"));
    TFormNVXChildGraphic* g = graphWindow();
    // A type is chosen but no source, so Insert stays disabled; with no graph yet, Delete and
    // Empty are disabled too.
    g->ListViewGrfType()->SetSelected(g->ListViewGrfType()->Item(0));
    EXPECT_FALSE(g->BtnInsert()->Enabled()); // no source chosen
    EXPECT_FALSE(g->BtnDelete()->Enabled());
    EXPECT_FALSE(g->BtnEmpty()->Enabled());
    // Clicking anyway adds neither an item nor a series.
    g->BtnInsert()->click();
    EXPECT_EQ(g->ListViewGraph()->ItemCount(), 0);
    EXPECT_EQ(g->DBChart()->SeriesCount(), 0);
}

TEST_F(GraphWindow, AClosingSourceTakesOnlyItsOwnGraphs)
{
    TFormNVXChildVoid* one = sourceWindow(QStringLiteral("1 - Data Mixer"));
    // This caption differs from the first only by its longer number, a case SourceOfCaption tells
    // apart.
    TFormNVXChildVoid* eleven = sourceWindow(QStringLiteral("11 - Data Mixer"));
    TFormNVXChildGraphic* g = graphWindow();
    addGraph(g, QStringLiteral("1 - Data Mixer->Master"), 0, QStringLiteral("name"), QStringLiteral("area"));
    addGraph(g, QStringLiteral("11 - Data Mixer->Master"), 6, QStringLiteral("name"), QStringLiteral("people"));
    ASSERT_EQ(g->DBChart()->SeriesCount(), 2);

    // Only the broadcast is sent here and the window is not deleted, yet the graph window still
    // drops that source's entry and its graph.
    services.BroadcastNotify(one, QStringLiteral("CLOSE"), Variant::Null());
    ASSERT_EQ(g->CBDataSrc()->Items()->Count(), 1);
    EXPECT_EQ(g->CBDataSrc()->Items()->Strings(0), QStringLiteral("11 - Data Mixer->Master"));
    EXPECT_EQ(g->CurrentSource(), queryOf(eleven)); // chosen last, and not the closing window's
    ASSERT_EQ(g->ListViewGraph()->ItemCount(), 1);
    EXPECT_EQ(g->ListViewGraph()->Item(0)->Caption(), QStringLiteral("11 - Data Mixer->Master"));
    ASSERT_EQ(g->DBChart()->SeriesCount(), 1);
    // The surviving graph is the one from "11 - Data Mixer", so the close matched the caption
    // exactly and not as a prefix.
    EXPECT_EQ(g->DBChart()->Series(0)->Title(), QStringLiteral("11 - Data Mixer->Master"));
    // One active series again: its titles.
    EXPECT_EQ(g->DBChart()->LeftAxis()->Title()->Caption(), QStringLiteral("people"));
}

TEST_F(GraphWindow, ASourceThatOpensAgainUnderItsCaptionKeepsItsGraphs)
{
    TFormNVXChildVoid* old = sourceWindow(QStringLiteral("[Qry] DB.Countries"));
    TFormNVXChildGraphic* g = graphWindow();
    addGraph(g, QStringLiteral("[Qry] DB.Countries->Master"), 0, QStringLiteral("name"), QStringLiteral("area"));
    // The object's window is opened again before the old one reports closing.
    TFormNVXChildVoid* anew = sourceWindow(QStringLiteral("[Qry] DB.Countries"));
    // The old window's CLOSE arrives after a window with the same caption was announced, so the
    // graph moves to the new query instead of being dropped.
    services.BroadcastNotify(old, QStringLiteral("CLOSE"), Variant::Null());
    delete old;
    ASSERT_EQ(g->ListViewGraph()->ItemCount(), 1);
    ASSERT_EQ(g->DBChart()->SeriesCount(), 1);
    // The graph follows the window that shows its source now.
    EXPECT_EQ(g->ListViewGraph()->Item(0)->Data(), queryOf(anew));
    EXPECT_EQ(g->DBChart()->Series(0)->DataSource(), queryOf(anew));
    // The series reloads all ten rows from the new query.
    EXPECT_EQ(g->DBChart()->Series(0)->Count(), 10);
    ASSERT_EQ(g->CBDataSrc()->Items()->Count(), 1);
    // The source list's single entry carries the new query as its object.
    EXPECT_EQ(g->CBDataSrc()->Items()->Objects(0), queryOf(anew));
}

TEST_F(GraphWindow, ChangedDataDropsAGanttWhoseEndFieldWentAndReloadsTheRest)
{
    TFormNVXChildVoid* w = sourceWindow(QStringLiteral("1 - Data Mixer"));
    TFormNVXChildGraphic* g = graphWindow();
    // Index 7 is a Gantt, with name as the entity, born as the start and died as the end.
    addGraph(g, QStringLiteral("1 - Data Mixer->Master"), 7, QStringLiteral("name"), QStringLiteral("born"),
             QStringLiteral("died"));
    addGraph(g, QStringLiteral("1 - Data Mixer->Master"), 6, QStringLiteral("name"), QStringLiteral("area"));
    ASSERT_EQ(g->DBChart()->SeriesCount(), 2);
    // The first point's z is c1's died value, 40010+1.
    EXPECT_EQ(g->DBChart()->Series(0)->Points()[0].z, 40011);

    TEnhQuery* q = queryOf(w);
    q->Close();
    // The new query drops the people and died columns and keeps only rows with area up to 4.
    q->SQL()->SetText(QStringLiteral("SELECT name, area, born FROM country WHERE area <= 4"));
    q->Open();
    // Tells the other windows that this query's data changed.
    BroadcastDataChanged(w, *q);
    // The Gantt's end field no longer exists, so the Gantt and its series go while the line graph
    // survives.
    ASSERT_EQ(g->ListViewGraph()->ItemCount(), 1);
    EXPECT_EQ(g->ListViewGraph()->Item(0)->SubItems().value(0), QStringLiteral("Line"));
    ASSERT_EQ(g->DBChart()->SeriesCount(), 1);
    EXPECT_EQ(g->DBChart()->Series(0)->Count(), 4); // read again
    // The field lists of the current source follow its new fields: every
    // field for the entity, the numeric ones where a value is asked.
    EXPECT_EQ(g->CBFieldObj()->Items()->toQStringList(), (QStringList{"name", "area", "born"}));
    EXPECT_EQ(g->CBFieldVal2()->Items()->toQStringList(), (QStringList{"area", "born"}));
}

TEST_F(GraphWindow, SchemeRestoresGraphsInStepWithTheirSeriesAndDropsGoneSources)
{
    sourceWindow(QStringLiteral("1 - Data Mixer"));
    TFormNVXChildVoid* other = sourceWindow(QStringLiteral("2 - Data Mixer"));
    TFormNVXChildGraphic* g = graphWindow();
    addGraph(g, QStringLiteral("1 - Data Mixer->Master"), 3, QStringLiteral("name"), QStringLiteral("area"));
    addGraph(g, QStringLiteral("2 - Data Mixer->Master"), 5, QStringLiteral("name"), QStringLiteral("people"));
    // The page size is part of the saved state.
    g->TrackBarPPP()->setValue(4);
    QBuffer record;
    record.open(QIODevice::ReadWrite);
    // Both graphs and the page size are written into the buffer.
    g->SaveState(record);

    // Each restore rewinds the same record, loads it with Loading set, and expects it to be read
    // to the last byte.
    auto restore = [&] {
        auto* restored = new TFormNVXChildGraphic;
        restored->Loading = true;
        record.seek(0);
        restored->LoadState(record);
        restored->Loading = false;
        EXPECT_EQ(record.bytesAvailable(), 0);
        return restored;
    };
    TFormNVXChildGraphic* r = restore();
    ASSERT_EQ(r->ListViewGraph()->ItemCount(), 2);
    ASSERT_EQ(r->DBChart()->SeriesCount(), 2);
    for (int i = 0; i < 2; ++i) {
        TChartSeries* s = r->DBChart()->Series(i);
        // Each list item matches its series both by title and by dataset.
        EXPECT_EQ(r->ListViewGraph()->Item(i)->Caption(), s->Title());
        EXPECT_EQ(r->ListViewGraph()->Item(i)->Data(), s->DataSource());
        EXPECT_NE(s->DataSource(), nullptr);
    }
    // Index 3 gave an area and index 5 a pie, and both come back as those classes.
    EXPECT_NE(dynamic_cast<TAreaSeries*>(r->DBChart()->Series(0)), nullptr);
    EXPECT_NE(dynamic_cast<TPieSeries*>(r->DBChart()->Series(1)), nullptr);
    EXPECT_EQ(r->DBChart()->MaxPointsPerPage(), 4);
    EXPECT_EQ(r->TrackBarPPP()->Position(), 4);

    delete other; // its graphs cannot come back
    // With "2 - Data Mixer" gone, only the first graph is restored; the second is dropped, not
    // left without a source.
    TFormNVXChildGraphic* r2 = restore();
    ASSERT_EQ(r2->ListViewGraph()->ItemCount(), 1);
    ASSERT_EQ(r2->DBChart()->SeriesCount(), 1);
    EXPECT_EQ(r2->DBChart()->Series(0)->Title(), QStringLiteral("1 - Data Mixer->Master"));

    // A record cut short is refused.
    QBuffer cut;
    // The first ten bytes alone are not a whole record, so loading them throws EReadError.
    cut.setData(record.data().left(10));
    cut.open(QIODevice::ReadOnly);
    auto* r3 = new TFormNVXChildGraphic;
    EXPECT_THROW(r3->LoadState(cut), EReadError);
}

TEST_F(GraphWindow, SavesByFilterIndexAndExtensionAndSaysWhenItCannot)
{
    sourceWindow(QStringLiteral("1 - Data Mixer"));
    TFormNVXChildGraphic* g = graphWindow();
    addGraph(g, QStringLiteral("1 - Data Mixer->Master"), 0, QStringLiteral("name"), QStringLiteral("area"));
    g->DBChart()->SetBounds(0, 0, 200, 120);
    // Filters 1 and 4 write BMP, 2 writes WMF and 3 writes EMF. A name without an extension takes
    // the filter's extension in upper case, and a trailing dot is not doubled, so "b." gives
    // b.WMF. A typed emf or wmf extension wins over the filter and keeps its case. A png name is
    // refused: nothing is written, false is returned, and one message names the file. magic is the
    // bytes each written file must start with.
    const struct {
        const char* name;
        int filter;
        const char* written; // nullptr: nothing written, a message instead
        const char* magic;
    } cases[] = {
        {"a", 1, "a.BMP", "BM"},
        {"b.", 2, "b.WMF", "\xD7\xCD\xC6\x9A"},
        {"c", 3, "c.EMF", "\x01\x00\x00\x00"},
        {"d", 4, "d.BMP", "BM"},
        {"e.emf", 1, "e.emf", "\x01\x00\x00\x00"},
        {"f.Wmf", 3, "f.Wmf", "\xD7\xCD\xC6\x9A"},
        {"g.png", 1, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedUiService ui;
        // For this scope the window's prompts go to the scripted service, whose questions record
        // what would have been shown.
        TUiServiceOverride use(ui);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        const bool saved = g->SaveChartAs(path, c.filter);
        EXPECT_EQ(saved, c.written != nullptr);
        if (c.written) {
            QFile file(dir.filePath(QString::fromLatin1(c.written)));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_TRUE(file.readAll().startsWith(QByteArray(c.magic)));
            EXPECT_TRUE(ui.questions().empty());
        } else {
            EXPECT_FALSE(QFile::exists(path));
            ASSERT_EQ(ui.questions().size(), 1u);
            EXPECT_TRUE(ui.questions()[0].text.contains(QStringLiteral("g.png")));
        }
    }

    // Through the options menu's Save and its dialog.
    ScriptedUiService ui;
    // The scripted save dialog answers with the path "menu" and filter 3, so the menu's Save
    // writes menu.EMF.
    ui.answerSave(dir.filePath(QStringLiteral("menu")), 3);
    TUiServiceOverride use(ui);
    g->PopSaveClick(nullptr);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("menu.EMF"))));
    ASSERT_FALSE(ui.questions().empty());
    // The dialog's filter starts with a bitmap entry, written as the description, a pipe, the
    // pattern and a pipe.
    EXPECT_TRUE(ui.questions()[0].fileOptions.filter.startsWith(QStringLiteral("Bitmap Files(*.bmp)|*.BMP|")));
}

TEST_F(GraphWindow, OptionsMenuTogglesTheView)
{
    sourceWindow(QStringLiteral("1 - Data Mixer"));
    TFormNVXChildGraphic* g = graphWindow();
    addGraph(g, QStringLiteral("1 - Data Mixer->Master"), 0, QStringLiteral("name"), QStringLiteral("area"));
    TDBChart* chart = g->DBChart();
    // Each option is found by its component name and clicked once; every check is the chart's
    // state after that one click.
    g->MenuItem(QStringLiteral("PopLegend"))->Click();
    EXPECT_TRUE(chart->Legend()->Visible());
    g->MenuItem(QStringLiteral("PopView3D"))->Click();
    EXPECT_FALSE(chart->View3D());
    g->MenuItem(QStringLiteral("PopLabels"))->Click();
    EXPECT_FALSE(chart->Series(0)->Marks()->Visible());
    g->MenuItem(QStringLiteral("PopLabelsXVert"))->Click();
    EXPECT_EQ(chart->BottomAxis()->LabelsAngle(), 90);
    QImage tile(8, 8, QImage::Format_RGB32);
    tile.fill(QColor(10, 200, 10));
    // A back image is set first, so PopBackGray has a picture to remove.
    chart->SetBackImage(tile);
    g->MenuItem(QStringLiteral("PopBackGray"))->Click();
    EXPECT_TRUE(chart->BackImage().isNull());
    // The grey the option names, not white.
    chart->SetBounds(0, 0, 300, 200);
    EXPECT_EQ(QColor(chart->ToImage(QSize(300, 200)).pixel(12, 12)), QColor(192, 192, 192));
}

} // namespace
