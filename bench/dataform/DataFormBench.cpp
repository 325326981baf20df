// A data form over a big SQLite table: the time to open it and show its
// first record, beside the raw SQLite C API doing the same, the memory the
// form takes at two table sizes, and the time of one step to the next
// record with the navigator (as key repeat does), against a frame of 16 ms.
//
// Both sides time the same steps. Open: open the database (the raw side
// as our driver opens it: SqliteLikeDriver.h),
// prepare the master statement, read the first record, show it in a
// window of labelled editors and paint it (the event loop run until
// nothing more is painted). The form is read from its stored definition,
// as the main window opens it (made without its design templates, which
// reading replaces); the raw side fills a plain Qt window with
// the same editors and a row of ten buttons, as a Qt program at its best
// practice would, and shows the date day/month/year as the form does.
// Step: move to the next record and paint it. The two
// cases of each ratio run in alternating pairs, the ratio is the median of
// the pairs' ratios, the records both sides show (the first one, and the
// one the steps reach) are checked equal, and memory
// is measured in a fresh child process per case, as growth over a
// baseline taken just before it.
//
// The tables (1,000,000 and 10,000,000 rows, shared with the grid
// benchmark) are made once and kept in /tmp/quarvel-gridbench-cache.
//
//   bench_dataform [--dataform_no_10m] [benchmark options]
//   (QV_BENCH_PAIRS=N runs N pairs instead of 9.)

#include "ItemsTable.h"
#include "MedianRatios.h"
#include "PaintSettle.h"
#include "SqliteLikeDriver.h"
#include "MemoryCases.h"
#include "analysis/dataform/FChlDFrm.h"
#include "components/controls/RegisterSmallControls.h"
#include "components/pattern/PatPanel.h"
#include "components/trees/RegisterTrees.h"
#include "core/CoreClasses.h"
#include "core/childwin/FChlVoid.h"
#include "datasets/DBCtrls.h"
#include "datasets/DBNavigator.h"
#include "datasets/EnhQuery.h"
#include "datasets/memotab/MemoTab.h"
#include "platform/classlib/ComponentStream.h"
#include "platform/controls/Panel.h"
#include "platform/controls/RegisterControls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/dbengine/Database.h"
#include "platform/dbengine/Fields.h"
#include "platform/dbengine/Registration.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

const char* const kSql = "SELECT ID, NAME, PRICE, QTY, D FROM ITEMS ORDER BY ID";
const char* const kFields[] = {"ID", "NAME", "PRICE", "QTY", "D"};
constexpr int kFieldCount = 5;
constexpr int kDateField = 4;
constexpr int kSteps = 200;

using benchpaint::settle;

// --- The data form ---------------------------------------------------------------

// The stored definition of a form over ITEMS: a label and an editor a field.
QByteArray formDefinition()
{
    TFormNVXChildDataForm form;
    delete form.PanelControls();
    form.SetBounds(0, 0, 420, 260);
    TEnhQuery* q = form.QueryMaster();
    q->SetDatabaseName(QStringLiteral("DFBENCH"));
    q->SetFreeSQL(true);
    q->SQL()->SetText(QString::fromLatin1(kSql));
    for (int i = 0; i < kFieldCount; ++i) {
        auto* label = new TLabel(&form);
        label->SetName(QStringLiteral("Label%1").arg(i));
        label->SetParent(form.PanelClient());
        label->SetBounds(8, 10 + 28 * i, 60, 13);
        label->SetCaption(QLatin1String(kFields[i]));
        auto* edit = new TDBEdit(&form);
        edit->SetName(QStringLiteral("Edit%1").arg(i));
        edit->SetParent(form.PanelClient());
        edit->SetBounds(72, 8 + 28 * i, 200, 21);
        edit->SetDataSource(form.DSMaster());
        edit->SetDataField(QLatin1String(kFields[i]));
    }
    return form.WriteDefinition();
}

QByteArray& definition()
{
    static QByteArray d;
    return d;
}

struct FormSide {
    std::unique_ptr<TDatabase> db;
    std::unique_ptr<TFormNVXChildDataForm> form;

    explicit FormSide(const QString& file)
    {
        db = std::make_unique<TDatabase>();
        db->SetDatabaseName(QStringLiteral("DFBENCH"));
        db->SetDriverName(QStringLiteral("SQLITE"));
        db->SetLoginPrompt(false);
        db->Params()->Add(QStringLiteral("DATABASE NAME=") + file);
        db->Open();
        {
            // As the main window makes a window to open a stored object.
            const TDefinitionReadScope readingOnly;
            form = std::make_unique<TFormNVXChildDataForm>();
        }
        form->ReadDefinition(definition());
        form->Prepare();
        form->show();
        settle();
    }
    ~FormSide()
    {
        form.reset();
        db.reset();
    }
    QStringList shown() const
    {
        QStringList texts;
        for (int i = 0; i < kFieldCount; ++i)
            texts << dynamic_cast<TDBEdit*>(form->FindComponent(QStringLiteral("Edit%1").arg(i)))->text();
        return texts;
    }
    void next()
    {
        form->DBNavigator1()->BtnClick(nbNext);
        settle();
    }
};

// --- The raw API -------------------------------------------------------------------

struct RawSide {
    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    std::unique_ptr<QWidget> window;
    QLineEdit* edits[kFieldCount] = {};

    explicit RawSide(const QString& file)
    {
        db = benchsqlite::OpenLikeOurDriver(file);
        sqlite3_prepare_v2(db, kSql, -1, &stmt, nullptr);
        window = std::make_unique<QWidget>();
        window->setGeometry(0, 0, 420, 260);
        auto* column = new QVBoxLayout(window.get());
        auto* buttons = new QHBoxLayout;
        for (const char* glyph : {"|<", "<", ">", ">|", "+", "-", "^", "ok", "x", "r"}) {
            auto* b = new QToolButton(window.get());
            b->setText(QLatin1String(glyph));
            buttons->addWidget(b);
        }
        column->addLayout(buttons);
        auto* grid = new QGridLayout;
        for (int i = 0; i < kFieldCount; ++i) {
            grid->addWidget(new QLabel(QLatin1String(kFields[i]), window.get()), i, 0);
            edits[i] = new QLineEdit(window.get());
            grid->addWidget(edits[i], i, 1);
        }
        column->addLayout(grid);
        column->addStretch();
        step();
        window->show();
        settle();
    }
    ~RawSide()
    {
        window.reset();
        sqlite3_finalize(stmt);
        sqlite3_close(db);
    }
    void step()
    {
        if (sqlite3_step(stmt) != SQLITE_ROW)
            return;
        for (int c = 0; c < kFieldCount; ++c) {
            const unsigned char* t = sqlite3_column_text(stmt, c);
            QString text = t ? QString::fromUtf8(reinterpret_cast<const char*>(t)) : QString();
            // The date as the form shows it: day/month/year, not SQLite's ISO text.
            if (c == kDateField && !text.isEmpty())
                text = QDate::fromString(text, Qt::ISODate).toString(QStringLiteral("dd/MM/yyyy"));
            edits[c]->setText(text);
        }
    }
    QStringList shown() const
    {
        QStringList texts;
        for (QLineEdit* e : edits)
            texts << e->text();
        return texts;
    }
    void next()
    {
        step();
        settle();
    }
};

// --- Timed runs --------------------------------------------------------------------

// Both sides must show the same record: the first run of a kind of case
// sets it for both sides (`seen` is the kind's, shared by its two cases).
void checkSameRecord(benchmark::State& state, QStringList& seen, const QStringList& shown, int id)
{
    if (seen.isEmpty())
        seen = shown;
    if (seen != shown) {
        fprintf(stderr, "shown: %s, the other side showed: %s\n", qPrintable(shown.join(u'|')),
                qPrintable(seen.join(u'|')));
        state.SkipWithError("the two sides show different records");
    }
    if (shown.value(0) != QString::number(id))
        state.SkipWithError("the expected record is not shown");
}

QStringList g_firstShown, g_lastStepShown;

template <class Side>
void openCase(benchmark::State& state, const QString& file)
{
    QStringList first;
    for (auto _ : state) {
        auto side = std::make_unique<Side>(file);
        state.PauseTiming();
        first = side->shown();
        side.reset();
        state.ResumeTiming();
    }
    checkSameRecord(state, g_firstShown, first, 1);
}

// The median of kSteps steps to the next record, each painted.
template <class Side>
void stepCase(benchmark::State& state, const QString& file)
{
    for (auto _ : state) {
        Side side(file);
        std::vector<qint64> ns;
        ns.reserve(kSteps);
        QElapsedTimer t;
        for (int i = 0; i < kSteps; ++i) {
            t.start();
            side.next();
            ns.push_back(t.nsecsElapsed());
        }
        checkSameRecord(state, g_lastStepShown, side.shown(), kSteps + 1);
        std::nth_element(ns.begin(), ns.begin() + ns.size() / 2, ns.end());
        state.SetIterationTime(double(ns[ns.size() / 2]) / 1e9);
    }
}

int memoryChild(const QString& file, const QString& who)
{
    {
        // The first window of a process loads fonts and styles: not the case's.
        if (who == QLatin1String("form"))
            FormSide warm(file);
        else
            RawSide warm(file);
    }
    return benchmem::PrintPeakGrowthOf([&] {
        if (who == QLatin1String("form"))
            FormSide side(file);
        else
            RawSide side(file);
        return true;
    });
}

void registerCases()
{
    for (const ItemsTableSize& size : ItemsTableSizes()) {
        const std::string at = std::string("/") + size.label;
        using Case = void (*)(benchmark::State&, const QString&);
        const std::pair<const char*, Case> opens[] = {{"form_open", openCase<FormSide>},
                                                      {"raw_open", openCase<RawSide>}};
        for (const auto& [name, run] : opens)
            benchratio::RegisterOnce(name + at, run, size.file);
        for (const char* who : {"form", "raw"})
            benchmem::RegisterChildMemoryCase(std::string("memory_") + who + at,
                                              {QStringLiteral("--dataform_memory_child"), size.file,
                                               QString::fromLatin1(who)});
    }
    // Stepping does not depend on the table's size: the biggest one.
    const ItemsTableSize& big = ItemsTableSizes().back();
    const std::pair<const char*, void (*)(benchmark::State&, const QString&)> steps[] = {
        {"form_step", stepCase<FormSide>}, {"raw_step", stepCase<RawSide>}};
    for (const auto& [name, run] : steps)
        benchratio::RegisterOnce(std::string(name) + "/" + big.label, run, big.file)->UseManualTime();
}

class DataFormRatios : public benchmem::MemoryRatioReporter {
protected:
    void printRatios() override
    {
        printf("  fair peer: the raw SQLite C API (%s),\n"
               "  prepare + first step, shown in a plain Qt window of the same editors\n",
               benchsqlite::SqliteOpenFlagsText());
        for (const ItemsTableSize& size : ItemsTableSizes()) {
            const std::string at = std::string("/") + size.label;
            ratio(("open and show the first record, form / raw, " + std::string(size.label)).c_str(),
                  "form_open" + at, "raw_open" + at, 1.5);
        }
        const std::string big = std::string("/") + ItemsTableSizes().back().label;
        ratio("step to the next record, form / raw", "form_step" + big, "raw_step" + big, 0);
        const double stepMs = medianOf("form_step" + big);
        if (stepMs > 0)
            printf("  %-50s %.3f ms, %.3fx of a 16 ms frame (target well under 1x: %s)\n",
                   "median navigator step, form", stepMs, stepMs / 16.0, stepMs < 8.0 ? "met" : "NOT met");
        PrintFlatAcrossSizes(memory(), "open memory growth, form", "memory_form");
    }
};

void registerClasses()
{
    registerClasslibClasses();
    registerControlClasses();
    registerDbEngineClasses();
    registerFieldClasses();
    registerSmallControlClasses();
    registerTreeClasses();
    registerChildWinClasses();
    registerMemoTableClass();
    registerDataFormClasses();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerClasses();
    definition() = formDefinition();
    if (argc == 4 && std::strcmp(argv[1], "--dataform_memory_child") == 0)
        return memoryChild(QString::fromLocal8Bit(argv[2]), QString::fromLatin1(argv[3]));
    benchratio::BenchArguments args(argc, argv);
    if (!MakeItemsTableSizes(!args.take("--dataform_no_10m")))
        return 1;
    {
        // Warms up what the first window of a process loads (fonts, styles).
        FormSide warmForm(ItemsTableSizes().front().file);
        RawSide warmRaw(ItemsTableSizes().front().file);
    }
    registerCases();
    DataFormRatios reporter;
    return args.runPaired(reporter, benchratio::PairCount(9)) ? 0 : 1;
}
