// A custom report of three levels (masters, 10 details each, 5 sub-details
// each) beside the default grid report printing the same number of record
// rows, both over SQLite through the database engine, each run to a saved
// report file in a fresh process.
//
// There is no outside peer (no outside program prints these reports). The
// figure is set, for reference and not as a peer, beside our own default
// grid report: pages per second, aimed at 0.7 of the default report's or
// more, although the custom report also runs a detail query for every
// master and every detail record.
// Memory: the custom report's peak growth over a baseline taken just before
// the run, at 10 times the rows, must stay within twice the growth of the
// smaller run.
//
//   bench_custom_report [--masters=N] [--repetitions=N]
//
// Both sides open the database in the same way (the engine's SQLite driver
// with its WAL mode and synchronous setting), read the same columns, write
// the same saved-report file, and their printed record rows are checked
// equal. The runs alternate sides in pairs; the figure is the median of the
// pairs' ratios.
#include "ChildRun.h"
#include "PairedRatios.h"

#include "datasets/EnhQuery.h"
#include "datasets/RegisterDatasets.h"
#include "platform/dbengine/Database.h"
#include "platform/dbengine/Query.h"
#include "platform/report/QRBands.h"
#include "platform/report/QRPrinter.h"
#include "platform/report/QuickRep.h"
#include "reports/CustRep.h"
#include "reports/DBRecPnt.h"
#include "reports/FDefRep.h"
#include "reports/RegisterReports.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kDetailsPerMaster = 10;
constexpr int kSubDetailsPerDetail = 5;

qint64 rowsFor(qint64 masters)
{
    return masters * (1 + kDetailsPerMaster + kDetailsPerMaster * kSubDetailsPerDetail);
}

QString series(qint64 count)
{
    return QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) ").arg(count);
}

void openDatabase(TDatabase& db, const QString& name, const QString& file)
{
    db.SetDatabaseName(name);
    db.SetDriverName(QStringLiteral("SQLITE"));
    db.Params()->Add(QStringLiteral("DATABASE NAME=") + file);
    db.SetLoginPrompt(false);
    db.SetCreateIfMissing(true);
    db.Open();
}

// The same three columns on every level and in the flat table.
void fillLevels(TDatabase& db, qint64 masters)
{
    const qint64 details = masters * kDetailsPerMaster;
    const qint64 subs = details * kSubDetailsPerDetail;
    db.Execute("CREATE TABLE MASTERS (ID INTEGER PRIMARY KEY, NAME VARCHAR(30), AMOUNT FLOAT)");
    db.Execute("CREATE TABLE DETAILS (ID INTEGER PRIMARY KEY, MASTER_ID INTEGER, NAME VARCHAR(30), AMOUNT FLOAT)");
    db.Execute("CREATE TABLE SUBS (ID INTEGER PRIMARY KEY, DETAIL_ID INTEGER, NAME VARCHAR(30), AMOUNT FLOAT)");
    db.Execute("CREATE INDEX DETAILS_MASTER ON DETAILS (MASTER_ID)");
    db.Execute("CREATE INDEX SUBS_DETAIL ON SUBS (DETAIL_ID)");
    db.Execute(series(masters) + "INSERT INTO MASTERS SELECT x, 'Master ' || x, x * 1.5 FROM c");
    db.Execute(series(details) +
               QStringLiteral("INSERT INTO DETAILS SELECT x, (x - 1) / %1 + 1, 'Detail ' || x, x * 0.5 FROM c")
                   .arg(kDetailsPerMaster));
    db.Execute(series(subs) +
               QStringLiteral("INSERT INTO SUBS SELECT x, (x - 1) / %1 + 1, 'Part ' || x, x * 0.25 FROM c")
                   .arg(kSubDetailsPerDetail));
}

void fillFlat(TDatabase& db, qint64 rows)
{
    db.Execute("CREATE TABLE FLAT (ID INTEGER PRIMARY KEY, NAME VARCHAR(30), AMOUNT FLOAT)");
    db.Execute(series(rows) + "INSERT INTO FLAT SELECT x, 'Row ' || x, x * 0.25 FROM c");
}

struct RunFigures {
    double seconds = 0;
    int pages = 0;
    qint64 printedRows = 0;
};

void countPrints(TQRBand* band, qint64& counter)
{
    band->AfterPrint = [&counter](TQRBand*, bool printed) {
        if (printed)
            ++counter;
    };
}

RunFigures runCustom(const QString& dbName, const QString& path)
{
    RunFigures f;
    TCustomReport report;
    report.Title = QStringLiteral("Three levels");
    report.Mode = 2;
    const char* tables[] = {"MASTERS", "DETAILS", "SUBS"};
    for (int level = 0; level < 3; ++level) {
        TEnhQuery* q = report.Queries[size_t(level)];
        q->SetDatabaseName(dbName);
        q->ZFrom()->Assign(QStringList{QString::fromLatin1(tables[level])});
        q->ZOrderBy()->Assign(QStringList{"ID"});
        report.Painters[size_t(level)]->FieldList()->Assign(QStringList{"NAME", "AMOUNT"});
        countPrints(report.RecordBands[size_t(level)], f.printedRows);
    }
    // Each level selects its own id under the name its details link on.
    report.Queries[0]->ZSelect()->Assign(QStringList{"ID AS MASTER_ID", "NAME", "AMOUNT"});
    report.Queries[1]->ZSelect()->Assign(QStringList{"ID AS DETAIL_ID", "NAME", "AMOUNT"});
    report.Queries[2]->ZSelect()->Assign(QStringList{"ID", "NAME", "AMOUNT"});
    report.Queries[0]->SetDetailIndex("MASTER_ID");
    report.Queries[1]->SetDetailIndex("DETAIL_ID");
    if (!report.Queries[0]->ApplySQL(false))
        throw EDatabaseError(report.Queries[0]->LastError());

    QElapsedTimer wall;
    wall.start();
    report.MakePages();
    report.QuickReport->QRPrinter()->SaveReportFile(path);
    f.seconds = double(wall.nsecsElapsed()) / 1e9;
    f.pages = report.QuickReport->QRPrinter()->PageCount();
    return f;
}

RunFigures runDefault(const QString& dbName, const QString& path)
{
    RunFigures f;
    TComponent owner;
    auto* query = new TQuery(&owner);
    query->SetDatabaseName(dbName);
    query->SQL()->SetText("SELECT NAME, AMOUNT FROM FLAT ORDER BY ID");
    auto* report = new TFormDefaultReport(&owner);
    countPrints(report->DetailBand, f.printedRows);
    report->SetReportDataSet(query);
    report->SetTitle("Flat");
    QElapsedTimer wall;
    wall.start();
    report->PrepareReport();
    report->QuickReport->Prepare();
    report->QuickReport->QRPrinter()->SaveReportFile(path);
    f.seconds = double(wall.nsecsElapsed()) / 1e9;
    f.pages = report->QuickReport->QRPrinter()->PageCount();
    return f;
}

// One run in this (fresh) process; prints its figures for the parent.
int runChild(const QString& side, qint64 masters)
{
    registerDatasetClasses();
    RegisterReportsClasses();
    QTemporaryDir dir;
    TDatabase db;
    const QString dbName = QStringLiteral("BENCHCUSTREP");
    openDatabase(db, dbName, dir.filePath("bench.sqlite"));
    if (side == QLatin1String("custom"))
        fillLevels(db, masters);
    else
        fillFlat(db, rowsFor(masters));
    const QString path = dir.filePath("Report.QVR");
    const benchmem::PeakGrowth memory;
    const RunFigures f = side == QLatin1String("custom") ? runCustom(dbName, path) : runDefault(dbName, path);
    benchmem::PrintFigure("growth_kib", double(memory.growthKiB()));
    benchmem::PrintFigure("seconds", f.seconds);
    benchmem::PrintFigure("pages", f.pages);
    benchmem::PrintFigure("rows", double(f.printedRows));
    return 0;
}

double median(const std::vector<double>& v) { return benchratio::MedianOf(v); }

QMap<QString, double> child(const QString& side, qint64 masters)
{
    const QMap<QString, double> f =
        benchmem::ChildFigures({QStringLiteral("--side=") + side, QStringLiteral("--masters=%1").arg(masters)});
    if (!f.contains("seconds")) {
        std::fprintf(stderr, "the %s run failed\n", qPrintable(side));
        std::exit(1);
    }
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QString side;
    qint64 masters = 1000;
    int repetitions = benchratio::PairCount(5);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--side=", 7) == 0)
            side = QString::fromLatin1(argv[i] + 7);
        else if (std::strncmp(argv[i], "--masters=", 10) == 0)
            masters = std::atoll(argv[i] + 10);
        else if (std::strncmp(argv[i], "--repetitions=", 14) == 0)
            repetitions = std::max(1, std::atoi(argv[i] + 14));
    }
    QApplication app(argc, argv);
    if (!side.isEmpty())
        return runChild(side, masters);

    std::printf("no outside peer (no outside program prints these reports). For reference, not a peer: our own\n"
                "default grid report (the same number of record rows, same database settings, same saved-report\n"
                "file); the runs alternate in %d pairs, the figure is the median of the pairs' ratios\n",
                repetitions);
    std::vector<double> customRate, defaultRate, rateRatios;
    for (int r = 0; r < repetitions; ++r) {
        const bool customFirst = r % 2 == 0;
        QMap<QString, double> c, d;
        if (customFirst) {
            c = child("custom", masters);
            d = child("default", masters);
        } else {
            d = child("default", masters);
            c = child("custom", masters);
        }
        if (c.value("rows") != d.value("rows") || c.value("rows") != double(rowsFor(masters))) {
            std::fprintf(stderr, "the two reports printed different rows: %.0f and %.0f (expected %lld)\n",
                         c.value("rows"), d.value("rows"), static_cast<long long>(rowsFor(masters)));
            return 1;
        }
        customRate.push_back(c.value("pages") / c.value("seconds"));
        defaultRate.push_back(d.value("pages") / d.value("seconds"));
        rateRatios.push_back(customRate.back() / defaultRate.back());
        std::printf("  run %d: custom %.0f pages in %.2f s, default %.0f pages in %.2f s (%lld rows each)\n", r + 1,
                    c.value("pages"), c.value("seconds"), d.value("pages"), d.value("seconds"),
                    static_cast<long long>(rowsFor(masters)));
    }
    const double customMedian = median(customRate), defaultMedian = median(defaultRate);
    const double rateRatio = median(rateRatios);
    std::printf("custom report:  %.1f pages/s (median)\n", customMedian);
    std::printf("default report: %.1f pages/s (median)\n", defaultMedian);
    std::printf("pages/s custom / default, median of %zu paired ratios: %.2f (for reference, our own code; aimed at "
                "0.70 or more: %s)\n",
                rateRatios.size(), rateRatio, rateRatio >= 0.7 ? "reached" : "not reached");

    const qint64 small = std::max<qint64>(1, masters / 10);
    std::vector<double> smallGrowth, largeGrowth;
    for (int r = 0; r < 3; ++r) {
        smallGrowth.push_back(child("custom", small).value("growth_kib"));
        largeGrowth.push_back(child("custom", masters).value("growth_kib"));
    }
    const double smallKiB = median(smallGrowth), largeKiB = median(largeGrowth);
    const double growthRatio = largeKiB / std::max(1.0, smallKiB);
    std::printf("custom report memory growth: %.1f MiB at %lld rows, %.1f MiB at %lld rows\n", smallKiB / 1024,
                static_cast<long long>(rowsFor(small)), largeKiB / 1024, static_cast<long long>(rowsFor(masters)));
    std::printf("memory growth at 10x the rows: %.2fx (goal at most 2.00x: %s)\n", growthRatio,
                growthRatio <= 2.0 ? "met" : "NOT met");
    return 0;
}
