// The viewer on a saved report of 10,000 pages, in the same run
// (alternating pairs on one CPU, the median of the pairs' ratios):
// - opening the file and showing page 1, from the call that opens the file
//   to the page painted (the preview's visible part grabbed into a
//   pixmap), beside poppler (Debian libpoppler-cpp-dev), an outside reader,
//   opening the PDF of page 1 and rendering its same visible part at the
//   same size into an image (and, for reference, the PDF of all 10,000
//   pages, whose table of objects a PDF reader reads first). The PDFs are
//   made once from the same page records (our metafiles played into Qt's
//   PDF writer, not timed). Both pictures are checked to hold ink where text is, and the
//   page is checked to be page 1 on both sides (its bytes, its text).
//   Beside it, for reference: page 1 fetched into the preview but not yet
//   painted, against reading page 1's bytes with pread;
// - turning to pages all over the report (the page fetched and painted),
//   each under 50 ms;
// - memory: peak growth over the resident size just before opening, for
//   opening and turning through a report of 1,000 and one of 10,000 pages,
//   each in a fresh process: it must not grow with the pages.
// Options: --quick (1,000 pages only for the timings, fewer runs).
// The generated reports are kept in /tmp/quarvel-skellan-cache.

#include "AlternatingRuns.h"
#include "BenchTiming.h"
#include "PairedRatios.h"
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
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPixmap>
#include <QtEndian>

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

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

// The same pages as a PDF, for the outside reader: our page records played
// into Qt's PDF writer, page for page (made once, kept beside the report).
QString cachedPdf(int pages)
{
    const QString path = QStringLiteral("/tmp/quarvel-skellan-cache/listing%1.pdf").arg(pages);
    if (QFile::exists(path))
        return path;
    QElapsedTimer timer;
    timer.start();
    const QString part = path + QStringLiteral(".part");
    {
        QPdfWriter writer(part);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(300);
        QPainter painter(&writer);
        for (int i = 1; i <= pages; ++i) {
            if (i > 1)
                writer.newPage();
            listingPage(i).Draw(painter, QRectF(0, 0, writer.width(), writer.height()));
        }
    }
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
    QPixmap paint() { return window.QRPreview->viewport()->grab(); }
};

// The share of dark pixels in a picture: text was drawn where it is well
// above nothing.
double inkShare(const QImage& image)
{
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    qint64 dark = 0;
    for (int y = 0; y < gray.height(); ++y) {
        const uchar* line = gray.constScanLine(y);
        for (int x = 0; x < gray.width(); ++x)
            dark += line[x] < 128;
    }
    return gray.isNull() ? 0 : double(dark) / (double(gray.width()) * gray.height());
}

// The peer's side: the PDF opened and page 1's area of `size` pixels (from
// its top left corner) rendered at `dpi`, as the viewer shows it.
QImage popplerFirstPage(const std::string& pdf, double dpi, QSize size)
{
    std::unique_ptr<poppler::document> doc(poppler::document::load_from_file(pdf));
    if (!doc)
        fail("poppler could not open the PDF");
    std::unique_ptr<poppler::page> page(doc->create_page(0));
    poppler::page_renderer renderer;
    renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
    renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
    const poppler::image image = renderer.render_page(page.get(), dpi, dpi, 0, 0, size.width(), size.height());
    if (!image.is_valid())
        fail("poppler could not render page 1");
    return QImage(reinterpret_cast<const uchar*>(image.const_data()), image.width(), image.height(),
                  image.bytes_per_row(), QImage::Format_ARGB32)
        .copy();
}

// `pagePdf`: page 1 alone as a PDF, the goal's peer; `reportPdf`: all the
// report's pages, for reference (a PDF reader reads the whole file's table
// of objects before it shows a page).
void openAndShowFirstPage(const QString& path, const QString& pagePdf, const QString& reportPdf, int reps)
{
    std::vector<double> fetched, painted, raw, drawn, drawnFromReport;
    const QByteArray expected = rawPageBytes(path, 1);
    // The part of page 1 the viewer shows and its zoom, once, outside the
    // timings: the peer renders the same part at the same size.
    QSize visible;
    double dpi = 0;
    {
        Viewer v;
        if (!v.window.OpenReportFile(path))
            fail("the viewer did not open the report");
        const QSize page = v.window.QRPreview->PageSizeOnScreen();
        visible = page.boundedTo(v.window.QRPreview->viewport()->size());
        dpi = page.width() / (210.0 / 25.4);
    }
    for (const QString& pdf : {pagePdf, reportPdf}) {
        std::unique_ptr<poppler::document> doc(poppler::document::load_from_file(pdf.toStdString()));
        std::unique_ptr<poppler::page> first(doc ? doc->create_page(0) : nullptr);
        const poppler::byte_array utf8 = first ? first->text().to_utf8() : poppler::byte_array();
        const QString text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
        if (!text.contains(QStringLiteral("Stock listing - page 1")) || text.contains(QStringLiteral("page 2")))
            fail("the PDF's first page is not page 1 of the listing");
    }
    const std::string pagePath = pagePdf.toStdString(), reportPath = reportPdf.toStdString();
    double oursInk = 0, peerInk = 0;
    for (int rep = 0; rep < reps; ++rep) {
        auto ours = [&] {
            Viewer v;
            QElapsedTimer t;
            t.start();
            if (!v.window.OpenReportFile(path) || !v.shown())
                fail("the viewer did not open the report");
            fetched.push_back(double(t.nsecsElapsed()) / 1e9);
            const QPixmap shown = v.paint();
            painted.push_back(double(t.nsecsElapsed()) / 1e9);
            if (v.shown()->Data() != expected)
                fail("the viewer showed other bytes than page 1's");
            oursInk = inkShare(shown.toImage());
        };
        auto peer = [&] {
            QImage image;
            drawn.push_back(seconds([&] { image = popplerFirstPage(pagePath, dpi, visible); }));
            peerInk = inkShare(image);
            drawnFromReport.push_back(seconds([&] { image = popplerFirstPage(reportPath, dpi, visible); }));
            if (inkShare(image) != peerInk)
                fail("poppler drew page 1 of the two PDFs differently");
            QByteArray bytes;
            raw.push_back(seconds([&] { bytes = rawPageBytes(path, 1); }));
            if (bytes != expected)
                fail("the raw read differs");
        };
        benchratio::RunAlternately(rep, ours, peer);
        // Both drew the page's text: some ink, and about as much.
        if (oursInk < 0.002 || peerInk < 0.002 || oursInk > 3 * peerInk || peerInk > 3 * oursInk)
            fail(qPrintable(QStringLiteral("the two pictures of page 1 differ: %1 and %2 of their pixels dark")
                                .arg(oursInk)
                                .arg(peerInk)));
    }
    printf("  fair peer: poppler (libpoppler-cpp) opening the PDF of page 1 and rendering its visible %dx%d pixels\n"
           "  at the viewer's zoom (%.0f dpi) into an image; dark pixels: ours %.1f%%, poppler %.1f%%\n",
           visible.width(), visible.height(), dpi, 100 * oursInk, 100 * peerInk);
    benchratio::PrintRatio("open + page 1 painted / poppler, page 1's PDF", painted, drawn, 2.0);
    benchratio::PrintRatio("  the same / poppler, the whole report's PDF", painted, drawnFromReport, 0);
    // Fetched, not yet painted, beside reading page 1's bytes alone: how
    // much of it is the viewer's own opening.
    benchratio::PrintRatio("open + page 1 fetched, not painted / pread", fetched, raw, 0);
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
    printf("The viewer on a saved report of %d pages (medians of alternating pairs' ratios), read once before\n"
           "the timings so that both sides find it in the page cache\n",
           pages);
    fflush(stdout);
    const QString pagePdf = cachedPdf(1), reportPdf = cachedPdf(pages);
    warmPageCache(pagePdf);
    warmPageCache(reportPdf);
    openAndShowFirstPage(big, pagePdf, reportPdf, benchratio::PairCount(quick ? 5 : 15));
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
