// The viewer on a saved report of 10,000 pages, beside reading the file's
// bytes with plain system calls, in the same run (medians of alternating
// runs, on one CPU):
// - opening the file and showing page 1 (the page in the preview, and the
//   page painted) beside opening the file and reading page 1's bytes;
// - turning to pages all over the report (the page fetched and painted),
//   each under 50 ms;
// - memory: peak growth over the resident size just before opening, for
//   opening and turning through a report of 1,000 and one of 10,000 pages,
//   each in a fresh process: it must not grow with the pages.
// Options: --quick (1,000 pages only for the timings, fewer runs).
// The generated reports are kept in /tmp/quarvel-skellan-cache.

#include "AlternatingRuns.h"
#include "BenchTiming.h"
#include "ChildRun.h"
#include "SameCpu.h"

#include "platform/report/Metafile.h"
#include "platform/report/MetafileCanvas.h"
#include "platform/report/QRPreview.h"
#include "platform/report/QRPrinter.h"
#include "viewer/FMainPrv.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPixmap>
#include <QtEndian>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

// A listing page: a title and 40 lines of text, as a plain report prints.
TMetafile listingPage(int number)
{
    TMetafile page;
    page.SetMMWidth(21000);
    page.SetMMHeight(29700);
    TMetafileCanvas canvas(page);
    canvas.Brush.Style = TCanvasBrush::bsClear;
    canvas.Font.SetName(QStringLiteral("Arial"));
    canvas.Font.SetHeight(-16);
    canvas.TextOut(60, 40, QStringLiteral("Stock listing - page %1").arg(number));
    canvas.Font.SetHeight(-12);
    for (int line = 0; line < 40; ++line) {
        const int item = (number - 1) * 40 + line + 1;
        canvas.TextOut(60, 90 + line * 22,
                       QStringLiteral("%1  item number %1  store %2  quantity %3  price %4.%5")
                           .arg(item)
                           .arg(item % 13)
                           .arg(item % 97)
                           .arg(item % 500)
                           .arg(item % 100, 2, 10, QLatin1Char('0')));
    }
    canvas.Pen.Color = clBlack;
    canvas.MoveTo(60, 80);
    canvas.LineTo(740, 80);
    canvas.Finish();
    return page;
}

QString cachedReport(int pages)
{
    const QString folder = QStringLiteral("/tmp/quarvel-skellan-cache");
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/listing%1.QVR").arg(pages);
    if (QFile::exists(path))
        return path;
    QElapsedTimer timer;
    timer.start();
    TQRPrinter printer;
    printer.BeginDoc(false);
    for (int i = 1; i <= pages; ++i)
        printer.AddPage(listingPage(i));
    printer.EndDoc();
    const QString part = path + QStringLiteral(".part");
    printer.SaveReportFile(part);
    QFile::rename(part, path);
    fprintf(stderr, "made %s in %.1f s\n", qPrintable(path), double(timer.elapsed()) / 1000.0);
    return path;
}

// Reads a report whole once, so that both sides time it from the page
// cache: a report just made or just opened is there, and a first jump deep
// into a report that is not is bound by the disk (a walk from page 1 to
// page 5,000 of an evicted file took 164 ms), on either side alike.
void warmPageCache(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    while (file.read(chunk.data(), chunk.size()) > 0) {
    }
}

[[noreturn]] void fail(const char* what)
{
    fprintf(stderr, "%s\n", what);
    exit(1);
}

qint32 le32At(int fd, qint64 offset)
{
    uchar b[4];
    if (pread(fd, b, 4, offset) != 4)
        fail("short read");
    return qFromLittleEndian<qint32>(b);
}

// The peer: the file opened and page `n`'s bytes read with pread, walking
// the page records from the first (n = 1: the header and one record).
QByteArray rawPageBytes(const QString& path, int n)
{
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        fail("cannot open the report");
    uchar header[128];
    if (pread(fd, header, sizeof header, 0) != qint64(sizeof header) || qFromLittleEndian<qint32>(header + 8) < n)
        fail("not a report of that many pages");
    qint64 at = 128;
    for (int page = 1; page < n; ++page)
        at = le32At(fd, at + 4);
    const qint64 next = le32At(fd, at + 4);
    QByteArray bytes(next - at - 12, Qt::Uninitialized);
    if (pread(fd, bytes.data(), size_t(bytes.size()), at + 8) != bytes.size())
        fail("short read");
    ::close(fd);
    return bytes;
}

struct Viewer {
    skellan::TFormReportPreview window;
    Viewer()
    {
        window.resize(1000, 800);
        window.show();
        QCoreApplication::processEvents();
    }
    const TMetafile* shown() const { return window.QRPreview->CurrentPage(); }
    // The page as the user sees it: painted.
    void paint() { (void)window.QRPreview->viewport()->grab(); }
};

void openAndShowFirstPage(const QString& path, int reps)
{
    std::vector<double> fetched, painted, peer;
    const QByteArray expected = rawPageBytes(path, 1);
    for (int rep = 0; rep < reps; ++rep) {
        auto ours = [&] {
            Viewer v;
            QElapsedTimer t;
            t.start();
            if (!v.window.OpenReportFile(path) || !v.shown())
                fail("the viewer did not open the report");
            fetched.push_back(double(t.nsecsElapsed()) / 1e9);
            v.paint();
            painted.push_back(double(t.nsecsElapsed()) / 1e9);
            if (v.shown()->Data() != expected)
                fail("the viewer showed other bytes than page 1's");
        };
        auto raw = [&] {
            QByteArray bytes;
            peer.push_back(seconds([&] { bytes = rawPageBytes(path, 1); }));
            if (bytes != expected)
                fail("the raw read differs");
        };
        benchratio::RunAlternately(rep, ours, raw);
    }
    benchratio::PrintRatio("open + page 1 in the preview", median(fetched), median(peer), 2.0);
    // Painting 40 lines of text has no counterpart in reading bytes: the
    // figure is printed as it is, without a ratio.
    printf("  %-52s ours %9.3f ms  (no peer: the raw side paints nothing)\n", "open + page 1 painted",
           median(painted) * 1e3);
    fflush(stdout);
}

void turnPages(const QString& path, int pages, int reps)
{
    const std::vector<int> targets = {pages / 2, 2, pages - 1, pages / 4, (3 * pages) / 4, pages / 2 + 1, pages, 1};
    std::vector<double> all;
    double worst = 0;
    for (int rep = 0; rep < reps; ++rep) {
        Viewer v;
        if (!v.window.OpenReportFile(path))
            fail("the viewer did not open the report");
        v.paint();
        for (int n : targets) {
            const double s = seconds([&] {
                v.window.QRPreview->SetPageNumber(n);
                v.paint();
            });
            if (!v.shown() || v.shown()->Data() != rawPageBytes(path, n))
                fail("the viewer showed another page than the one turned to");
            all.push_back(s);
            worst = std::max(worst, s);
        }
    }
    printf("  %-52s median %6.2f ms  slowest %6.2f ms (goal under 50 ms: %s)\n",
           qPrintable(QStringLiteral("turn to a page of %1 (fetched + painted)").arg(pages)), median(all) * 1e3, worst * 1e3,
           worst < 0.050 ? "met" : "NOT MET");
    fflush(stdout);
}

// Child side of the memory case.
int memoryChild(const QString& path, int pages)
{
    Viewer v;
    benchmem::PeakGrowth growth;
    if (!v.window.OpenReportFile(path))
        return 1;
    v.paint();
    for (int n : {pages / 2, pages, pages / 4, 1, pages - 1}) {
        v.window.QRPreview->SetPageNumber(n);
        v.paint();
    }
    benchmem::PrintFigure("peak_growth_kib", double(growth.growthKiB()));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("--memory-child"))
        return memoryChild(args[2], args[3].toInt());
    const bool quick = args.contains(QStringLiteral("--quick"));
    benchcpu::PinToCurrentCpu();
    const int pages = quick ? 1000 : 10000;
    const QString small = cachedReport(1000);
    const QString big = pages == 1000 ? small : cachedReport(pages);
    warmPageCache(small);
    warmPageCache(big);
    printf("The viewer on a saved report of %d pages (medians of alternating runs), read once before\n"
           "the timings so that both sides find it in the page cache\n",
           pages);
    printf("fair peer: the file opened and page 1's bytes read with pread (header, record, picture)\n");
    fflush(stdout);
    openAndShowFirstPage(big, quick ? 5 : 15);
    turnPages(big, pages, quick ? 2 : 5);
    double kib[2] = {-1, -1};
    const int sizes[2] = {1000, 10000};
    for (int i = 0; i < 2; ++i) {
        const QMap<QString, double> f = benchmem::ChildFigures(
            {QStringLiteral("--memory-child"), i == 0 ? small : cachedReport(sizes[i]), QString::number(sizes[i])});
        kib[i] = f.value(QStringLiteral("peak_growth_kib"), -1);
    }
    if (kib[0] > 0 && kib[1] >= 0)
        printf("  %-52s %.2f MB at 1,000, %.2f MB at 10,000 pages: %.2fx (flat: at most 1.1x: %s)\n",
               "memory to open and turn through the report", kib[0] / 1024, kib[1] / 1024, kib[1] / kib[0],
               kib[1] <= 1.1 * kib[0] ? "met" : "NOT MET");
    else
        printf("  memory case failed in its child process\n");
    return 0;
}
