// Report throughput: recording, checking and playing a page of enhanced
// metafile records, and a default-style grid report over a large dataset
// into a saved report file, with its memory.
//
//   bench_report [--benchmark_filter=...]
//
// Counters: records/s and pages/s; for the report (run in a fresh process
// per case, rates by its wall time), the pages, the peak memory growth over
// the resident memory just before the case, and the memory the dataset
// holds, so that the report's own memory can be told from the dataset's.
#include "GeneratedDataSet.h"
#include "ChildRun.h"

#include "platform/report/EmfPlayer.h"
#include "platform/report/Metafile.h"
#include "platform/report/MetafileCanvas.h"
#include "platform/report/QRBands.h"
#include "platform/report/QRControls.h"
#include "platform/report/QRPrinter.h"
#include "platform/report/QuickRep.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>
#include <benchmark/benchmark.h>

#include <cstdio>

#include <cstdlib>
#include <cstring>

using reporttest::TGeneratedDataSet;

namespace {

constexpr int kColumns = 8;
// The column widths. Each cell is drawn 10 wider than its width, so a row spans 710 + 8 × 10 = 790
// units.
const int kWidths[kColumns] = {60, 140, 90, 90, 70, 80, 90, 90};

// One table row of a record, as the record painter draws it.
void paintRow(TCanvas& c, const QStringList& cells, bool grid)
{
    int x = 0;
    // The pen is set once for the whole row. The brush changes per cell, between the grid
    // rectangle and the clear text background.
    c.Pen.Color = clBlack;
    for (int i = 0; i < kColumns; ++i) {
        const int w = kWidths[i];
        if (grid) {
            c.Brush.Style = TCanvasBrush::bsSolid;
            c.Brush.Color = clWhite;
            // The grid cell is drawn filled in white first, so the text on the clear brush that
            // follows sits on it.
            c.Rectangle(x, 0, x + w + 10, 18);
        }
        c.Brush.Style = TCanvasBrush::bsClear;
        // The text starts 5 in and 3 down inside its cell. cells.value gives an empty string for a
        // missing cell, so short lists draw blank cells.
        c.TextRect(QRect(x, 0, w + 10, 18), x + 5, 3, cells.value(i));
        x += w + 10;
    }
}

// A page like the report's: 40 rows of 8 cells with a grid.
TMetafile recordPage()
{
    TMetafile page;
    page.SetMMWidth(21000);
    page.SetMMHeight(29700);
    TMetafileCanvas canvas(page);
    canvas.Font.SetName("Arial");
    canvas.Font.SetHeight(-11);
    // Rows are 22 units apart from y = 120, so the 40th row (row 39) starts at 978.
    for (int row = 0; row < 40; ++row) {
        QStringList cells;
        for (int col = 0; col < kColumns; ++col)
            cells << QStringLiteral("R%1 C%2 value").arg(row).arg(col);
        // Each row's clip is set between SaveState and RestoreState, so clips do not narrow one
        // another across rows.
        canvas.SaveState();
        canvas.IntersectClipRect(38, 120 + row * 22, 756, 140 + row * 22);
        int x = 38;
        for (int i = 0; i < kColumns; ++i) {
            canvas.Brush.Style = TCanvasBrush::bsSolid;
            canvas.Rectangle(x, 120 + row * 22, x + kWidths[i] + 10, 138 + row * 22);
            canvas.Brush.Style = TCanvasBrush::bsClear;
            canvas.TextRect(QRect(x, 120 + row * 22, kWidths[i] + 10, 18), x + 5, 123 + row * 22, cells.value(i));
            x += kWidths[i] + 10;
        }
        canvas.RestoreState();
    }
    // Finishes the recording before the page's data is read by callers.
    canvas.Finish();
    return page;
}

void BM_EmfRecordPage(benchmark::State& state)
{
    qint64 bytes = 0;
    for (auto _ : state) {
        TMetafile page = recordPage();
        // The bytes recorded are summed for the throughput that SetBytesProcessed reports.
        bytes += page.Data().size();
        benchmark::DoNotOptimize(page);
    }
    // Records per page, from the header of one.
    const QByteArray sample = recordPage().Data();
    // Reads a little-endian 32-bit count at byte 52 of the page data as the records per page.
    const quint32 records = qFromLittleEndian<quint32>(sample.constData() + 52);
    state.counters["records/page"] = double(records);
    state.counters["records/s"] = benchmark::Counter(double(records) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["pages/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_EmfRecordPage)->Unit(benchmark::kMillisecond);

void BM_EmfCheckPage(benchmark::State& state)
{
    // The page is recorded once before the loop, so only the check is timed.
    const QByteArray page = recordPage().Data();
    for (auto _ : state)
        benchmark::DoNotOptimize(TEmfPlayer::check(page));
    state.counters["pages/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(qint64(page.size()) * state.iterations());
}
BENCHMARK(BM_EmfCheckPage)->Unit(benchmark::kMillisecond);

void BM_EmfPlayPage(benchmark::State& state)
{
    const TMetafile page = recordPage();
    // One target image reused across iterations, so allocating it stays outside the timing.
    QImage target(794, 1123, QImage::Format_RGB32);
    for (auto _ : state) {
        // Each play starts on a blank page. The painter is scoped to the iteration and ends when
        // it is destroyed.
        target.fill(Qt::white);
        QPainter p(&target);
        page.Draw(p, QRectF(0, 0, 794, 1123));
    }
    const quint32 records = qFromLittleEndian<quint32>(page.Data().constData() + 52);
    state.counters["records/s"] = benchmark::Counter(double(records) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["pages/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EmfPlayPage)->Unit(benchmark::kMillisecond);

// The default grid report: page header with title, date and page number,
// a title band, a column header picture, one row picture per record drawn
// before the detail band prints, a page footer; the pages saved as a file.
//
// It runs in a fresh process per case (see main), from a memory baseline
// taken just before it, so that the peak is this case's alone.
int runDefaultReportCase(qint64 rows)
{
    QTemporaryDir dir;
    // Constructed before the dataset and report exist, so its baseline predates everything this
    // case allocates.
    const benchmem::PeakGrowth memory;
    QElapsedTimer wall;
    wall.start();
    {
        // Owns every component created below. They are destroyed at the end of the block, after
        // the figures are printed.
        TComponent owner;
        auto* data = new TGeneratedDataSet(&owner);
        std::vector<TGeneratedDataSet::Column> columns;
        for (int c = 0; c < kColumns; ++c)
            columns.push_back({QStringLiteral("FIELD%1").arg(c), c == 0 ? ftInteger : ftString, 20});
        // Row i gets id i+1 and texts that cycle over 9973 values, so row 9973 repeats row 0's
        // text.
        data->define(columns, rows, [](qint64 i, RowStore& s) {
            s.addInt(i + 1);
            for (int c = 1; c < kColumns; ++c)
                s.addText(QStringLiteral("Value %1-%2").arg(i % 9973).arg(c));
        });
        auto* report = new TQuickRep(&owner);
        report->SetDataSet(data);
        report->SetReportTitle("Benchmark");
        report->SetOptions(TQuickRep::FirstPageHeader | TQuickRep::LastPageFooter);
        report->Font()->SetHeight(-13);
        // Makes a band of the given type and height and attaches it to the report. Every band is
        // also owned by owner.
        auto band = [&](TQRBandType type, int height) {
            auto* b = new TQRBand(&owner);
            b->SetBandType(type);
            b->SetHeight(height);
            b->SetParentReport(report);
            return b;
        };
        TQRBand* header = band(TQRBandType::rbPageHeader, 51);
        auto* title = new TQRSysData(&owner);
        title->SetData(TQRSysDataType::qrsReportTitle);
        title->SetAutoSize(true);
        title->SetLeft(64);
        title->SetTop(22);
        title->SetParentBand(header);
        auto* when = new TQRSysData(&owner);
        when->SetData(TQRSysDataType::qrsDateTime);
        when->SetAlignment(TQRAlignment::taRightJustify);
        when->SetAlignToBand(true);
        when->SetParentBand(header);
        auto* page = new TQRSysData(&owner);
        page->SetData(TQRSysDataType::qrsPageNumber);
        page->SetText("Pagina: ");
        page->SetAlignment(TQRAlignment::taRightJustify);
        page->SetAlignToBand(true);
        page->SetTop(16);
        page->SetParentBand(header);
        auto* rule = new TQRShape(&owner);
        rule->SetTop(40);
        rule->SetHeight(5);
        // The rule spans the full band width.
        rule->SetWidth(report->BandWidth());
        rule->SetParentBand(header);
        TQRBand* titleBand = band(TQRBandType::rbTitle, 48);
        auto* bigTitle = new TQRSysData(&owner);
        bigTitle->SetData(TQRSysDataType::qrsReportTitle);
        bigTitle->SetAlignment(TQRAlignment::taCenter);
        bigTitle->SetAlignToBand(true);
        bigTitle->SetTop(12);
        bigTitle->Font()->SetName("Times New Roman");
        bigTitle->Font()->SetSize(14);
        bigTitle->Font()->SetStyle({fsBold, fsItalic});
        bigTitle->SetParentBand(titleBand);
        TQRBand* columnHeader = band(TQRBandType::rbColumnHeader, 22);
        auto* headImage = new TQRImage(&owner);
        headImage->SetWidth(report->BandWidth());
        headImage->SetHeight(18);
        headImage->SetStretch(true);
        headImage->SetParentBand(columnHeader);
        {
            // The column header picture is recorded once, as a bold row of "Field n" titles with
            // grid lines.
            TMetafile& mf = headImage->Picture()->Metafile();
            mf.SetWidth(report->BandWidth());
            mf.SetHeight(18);
            TMetafileCanvas c(mf);
            c.Font.SetStyle({fsBold});
            QStringList titles;
            for (int i = 0; i < kColumns; ++i)
                titles << QStringLiteral("Field %1").arg(i);
            paintRow(c, titles, true);
        }
        TQRBand* detail = band(TQRBandType::rbDetail, 18);
        auto* recImage = new TQRImage(&owner);
        recImage->SetWidth(report->BandWidth());
        recImage->SetHeight(18);
        recImage->SetStretch(true);
        recImage->SetParentBand(detail);
        // Before each detail band prints, this rerecords the row picture from the current record's
        // fields, without a grid. The captured pointers stay valid because owner outlives Prepare.
        detail->BeforePrint = [data, recImage, report](TQRBand*, bool&) {
            TMetafile& mf = recImage->Picture()->Metafile();
            mf.SetWidth(report->BandWidth());
            mf.SetHeight(18);
            TMetafileCanvas c(mf);
            QStringList cells;
            for (int i = 0; i < kColumns; ++i)
                cells << data->Fields(i)->AsString();
            paintRow(c, cells, false);
        };
        TQRBand* footer = band(TQRBandType::rbPageFooter, 40);
        auto* generated = new TQRLabel(&owner);
        generated->SetCaption("Report generated by Quarvel " QUARVEL_VERSION);
        generated->SetAlignment(TQRAlignment::taRightJustify);
        generated->SetAlignToBand(true);
        generated->SetTop(20);
        generated->SetParentBand(footer);

        // Prepare walks the whole dataset and builds the pages, and SaveReportFile writes them to
        // the temporary directory.
        report->Prepare();
        const QString path = dir.filePath("bench.QVR");
        report->QRPrinter()->SaveReportFile(path);
        // The wall time covers building the dataset and report, preparing it and saving the file.
        const double seconds = double(wall.nsecsElapsed()) / 1e9;
        // Each figure is printed by name for the parent process, which reads them back with
        // ChildFigures under the same keys.
        benchmem::PrintFigure("seconds", seconds);
        benchmem::PrintFigure("peak_growth_kib", double(memory.growthKiB()));
        // The parent uses this flag to choose which peak counter name to report.
        benchmem::PrintFigure("peak_reset", memory.peakWasReset() ? 1 : 0);
        benchmem::PrintFigure("pages", report->QRPrinter()->PageCount());
        benchmem::PrintFigure("file_bytes", double(QFileInfo(path).size()));
        // Reported so that the dataset's own row memory can be subtracted from the peak growth.
        benchmem::PrintFigure("dataset_rows_bytes", double(data->RowMemoryBytes()));
    }
    return 0;
}

void BM_DefaultReportToFile(benchmark::State& state)
{
    const qint64 rows = state.range(0);
    QMap<QString, double> f;
    for (auto _ : state) {
        // Starts a child with one argument, --report_case=rows, which is the form main checks for.
        f = benchmem::ChildFigures({QStringLiteral("--report_case=%1").arg(rows)});
        if (!f.contains("seconds"))
            return state.SkipWithError("the report case failed in its child process");
        // The child's wall seconds become this iteration's time, as UseManualTime requires.
        state.SetIterationTime(f.value("seconds"));
    }
    const double pages = f.value("pages");
    state.counters["pages"] = pages;
    // Rates by wall time: a rate counter would divide by the parent's CPU time.
    state.counters["pages/s"] = pages / f.value("seconds");
    state.counters["records/s"] = double(rows) / f.value("seconds");
    state.counters["file_MiB"] = f.value("file_bytes") / (1 << 20);
    // Without a reset peak, the growth is reported under a different counter name rather than
    // mixed with reset readings.
    state.counters[f.value("peak_reset") != 0 ? "peak_growth_MiB" : "peak_growth_unreset_MiB"]
        = f.value("peak_growth_kib") / 1024;
    state.counters["dataset_rows_MiB"] = f.value("dataset_rows_bytes") / (1 << 20);
}
// Runs 10000 and 100000 rows, each as one child run timed in seconds.
BENCHMARK(BM_DefaultReportToFile)->Arg(10000)->Arg(100000)->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Child mode: with exactly one argument that begins with the 14 characters of --report_case=,
    // the rest is read as the row count and the benchmark library is never started.
    if (argc == 2 && std::strncmp(argv[1], "--report_case=", 14) == 0)
        return runDefaultReportCase(std::atoll(argv[1] + 14));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // No ratio is printed here. The printed line says why there is no peer.
    std::printf("fair peer: none (the page records and the saved-report file are this program's own formats);\n"
                "the figures below are absolute: records/s, pages/s and memory, with no ratio\n");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
