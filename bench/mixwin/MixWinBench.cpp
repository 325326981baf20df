// The data mixer window mixing again, beside the mixer component alone.
//
// Four source windows each hold a memory table of 100,000 records (a text
// key, a city, two floats and an integer; each source's keys overlap the
// next one's by three quarters). The mixer window has one column from each
// source and the key ticked; a case is the user pressing "Mix Data" again:
// the window hands its column list and key to its mixer, which rebuilds the
// result columns and mixes, then the window announces the result to the
// other windows. There is no outside peer (no outside program mixes these
// windows); the figure is set, for reference and not as a peer, beside
// what a program would do with our mixer component alone at its best: the
// same column entries and key set directly, the same BuildResultFields and
// Mix, no window (the window's own cost). Both refill an equal result table
// from the same four sources; the results are checked equal before timing.
// The two cases run in alternating pairs; the ratio is the median of the
// pairs' ratios.
//
//   bench_mixwin [benchmark options]
//   (QV_BENCH_PAIRS=N runs N pairs instead of 9.)

#include "MedianRatios.h"
#include "NullMainServices.h"

#include "analysis/DatasetMixer.h"
#include "analysis/mixwin/FChlMixer.h"
#include "analysis/mixwin/RegisterMixWin.h"
#include "components/controls/RegisterSmallControls.h"
#include "components/pattern/PatPanel.h"
#include "components/trees/ListView.h"
#include "components/trees/RegisterTrees.h"
#include "core/CoreClasses.h"
#include "datasets/RegisterDatasets.h"
#include "datasets/memotab/MemoTab.h"
#include "platform/classlib/ComponentStream.h"
#include "platform/classlib/Variant.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/CheckLst.h"
#include "platform/controls/RegisterControls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/dbengine/Fields.h"
#include "platform/dbengine/Registration.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kRecords = 100000;
const char* const kColumns[4] = {"X", "Y", "QTY", "CITY"};

// A child window holding one source table, as the mixer lists it.
class SourceWindow : public TFormNVXChildVoid {
public:
    SourceWindow(const QString& caption, int keyOffset) : TFormNVXChildVoid(nullptr, true)
    {
        SetCaption(caption);
        table = new TMemoTable(this);
        table->SetName(QStringLiteral("TableSource"));
        table->SetCaption(QStringLiteral("Data"));
        table->FieldDefs().Add(QStringLiteral("KEY"), ftString, 12);
        table->FieldDefs().Add(QStringLiteral("CITY"), ftString, 12);
        table->FieldDefs().Add(QStringLiteral("X"), ftFloat, 0);
        table->FieldDefs().Add(QStringLiteral("Y"), ftFloat, 0);
        table->FieldDefs().Add(QStringLiteral("QTY"), ftInteger, 0);
        table->RebuildFields();
        table->Open();
        table->DisableControls();
        for (int i = 0; i < kRecords; ++i) {
            const double x = 1000.0 + (i % 1000) * 0.5;
            table->AppendRecord({Variant(QStringLiteral("K%1").arg(i + keyOffset)),
                                 Variant(QStringLiteral("City %1").arg(i % 100)), Variant(x),
                                 Variant(2.0 * x + (i % 7)), Variant(i % 500)});
        }
        table->EnableControls();
        table->First();
    }
    TMemoTable* table = nullptr;
};

// The main window's part here: an MDI area the windows live in, and the
// broadcast to every child window.
class BenchMainServices : public NullMainServices {
public:
    BenchMainServices() { setMainServices(this); }
    ~BenchMainServices() override { setMainServices(nullptr); }
    QMdiArea* MdiArea() const override { return const_cast<QMdiArea*>(&area); }
    void BroadcastNotify(TComponent* sender, const QString& action, const Variant& parms) override
    {
        for (QMdiSubWindow* sub : area.subWindowList())
            if (auto* child = dynamic_cast<TFormNVXChildVoid*>(sub->widget()))
                child->AppNotify(sender, action, parms);
    }
    QMdiArea area;
};

struct Setup {
    std::vector<std::unique_ptr<SourceWindow>> sources;
    std::unique_ptr<TFormNVXChildMixer> window;
    std::unique_ptr<TMemoTable> peerTable;
    std::unique_ptr<TDBDatasetMixer> peer;
};

Setup& setup()
{
    static Setup s;
    return s;
}

void chooseItem(TComboBox* combo, const QString& text)
{
    const int index = combo->Items()->IndexOf(text);
    combo->SetItemIndex(index);
    emit combo->activated(index);
}

// Builds the four sources, the window with its columns picked as a user
// picks them, and the peer mixer with the same entries.
bool prepare()
{
    Setup& s = setup();
    for (int i = 0; i < 4; ++i)
        s.sources.push_back(std::make_unique<SourceWindow>(QStringLiteral("Source %1").arg(i + 1), i * (kRecords / 4)));
    s.window = std::make_unique<TFormNVXChildMixer>();
    s.window->SetCaption(QStringLiteral("1 - Data Mixer"));
    s.window->Prepare();
    for (int i = 0; i < 4; ++i) {
        chooseItem(s.window->CBDataSrc(), QStringLiteral("Source %1->Data").arg(i + 1));
        chooseItem(s.window->CBField(), QString::fromLatin1(kColumns[i]));
        s.window->EditNewName()->SetText(QStringLiteral("C%1").arg(i + 1));
        s.window->BtnInsert()->Click();
    }
    TCheckListBox* keys = s.window->CLBKey();
    const int key = keys->Items()->IndexOf(QStringLiteral("KEY"));
    if (s.window->ListViewFields()->ItemCount() != 4 || key < 0)
        return false;
    keys->SetChecked(key, true);

    s.peerTable = std::make_unique<TMemoTable>();
    s.peer = std::make_unique<TDBDatasetMixer>();
    s.peer->SetResultTable(s.peerTable.get());
    return true;
}

void peerMix()
{
    Setup& s = setup();
    TDBDatasetMixer& mixer = *s.peer;
    mixer.Columns().Clear();
    for (int i = 0; i < 4; ++i)
        mixer.Columns().AddObject(QStringLiteral("%1=C%2").arg(QString::fromLatin1(kColumns[i])).arg(i + 1),
                                  s.sources[size_t(i)]->table);
    mixer.SetSIdxFields(QStringLiteral("KEY"));
    mixer.BuildResultFields();
    mixer.Mix();
}

void windowMix()
{
    setup().window->BtnDataMix()->Click();
}

// Row count and every cell's text of a result table.
QString contents(TMemoTable& table)
{
    QString text = QString::number(table.RecordCount()) + u'\n';
    for (int i = 0; i < table.FieldCount(); ++i)
        text += table.Fields(i)->FieldName() + u'|';
    for (table.First(); !table.Eof(); table.Next())
        for (int i = 0; i < table.FieldCount(); ++i)
            text += table.Fields(i)->AsString() + u'|';
    table.First();
    return text;
}

void BM_WindowRemix(benchmark::State& state)
{
    for (auto _ : state)
        windowMix();
    if (setup().window->TableMaster()->RecordCount() != kRecords * 7 / 4)
        state.SkipWithError("wrong number of rows");
}

void BM_MixerAlone(benchmark::State& state)
{
    for (auto _ : state)
        peerMix();
    if (setup().peerTable->RecordCount() != kRecords * 7 / 4)
        state.SkipWithError("wrong number of rows");
}

class MixRatios : public benchratio::MedianRatioReporter {
protected:
    void printRatios() override
    {
        printf("  no outside peer (no outside program mixes these windows). For reference, not a peer: our own\n"
               "  mixer component alone, same entries, key and sources, BuildResultFields and Mix: the window's own\n"
               "  cost, aimed at 1.2x at most\n");
        ratio("re-mix of four 100,000-row sources, window / mixer alone", "BM_WindowRemix", "BM_MixerAlone", 0);
    }
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerClasslibClasses();
    registerControlClasses();
    registerDbEngineClasses();
    registerFieldClasses();
    registerSmallControlClasses();
    registerTreeClasses();
    registerPatternClasses();
    registerCoreClasses();
    registerChildWinClasses();
    registerMemoTableClass();
    registerDatasetClasses();
    registerMixWinClasses();
    BenchMainServices mainServices;
    if (!prepare()) {
        fprintf(stderr, "the mixer window could not be set up\n");
        return 1;
    }
    // Both sides give the same result before anything is timed.
    windowMix();
    peerMix();
    if (contents(*setup().window->TableMaster()) != contents(*setup().peerTable)) {
        fprintf(stderr, "the window and the mixer alone give different results\n");
        return 1;
    }

    benchmark::RegisterBenchmark("BM_WindowRemix", BM_WindowRemix)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("BM_MixerAlone", BM_MixerAlone)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    MixRatios reporter;
    benchratio::RunPaired(reporter, benchratio::PairCount(9));
    benchmark::Shutdown();
    setup().window.reset();
    setup().sources.clear();
    return 0;
}
